/*
 * Holds what the local house has selected and turns clicks and interface commands into requests to
 * the message system. The selection arrays store IDs, so orders resolve each ID through Army or
 * UserParcel and skip those that give null. Appending an army or adding a parcel also extends the
 * bounds and sets its marker or flag. Ground moves use the centre of those bounds to keep a
 * group's formation. A mercenary or agent action lives beside the selection: SetMercenaryAction
 * starts it, and UpdateMercenaryAction repeats its prompt or cancels it.
 */
#include "interface/User.h"

#include "battle/cServerBattleGameObject.h"
#include "client/cClientBattle.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cKingdomGraphics.h"
#include "core/cLogFile.h"
#include "houses/cPlayer.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "interface/cUIMessageSystem.h"
#include "maps/cKingdomMap.h"
#include "render/cParticleEmitter.h"
#include "resource/cKnightData.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceSystems.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

#include <algorithm>

User* g_pUser = nullptr;

namespace
{
constexpr uint32_t kParcelSelectedFlag = 0x1;
// Voice events of the kingdom-map orders and their counts.
constexpr int32_t kGroundOrderVoice = 3, kGroundOrderVoiceCount = 3;
constexpr const char16_t* kCallToArmsSound = u"Audio\\Wavs\\Interface\\click.wav";
constexpr double kPromptRepeatSeconds = 15.0;
constexpr int32_t kPhraseKeywordVassal = 15;

cServerArmyList& Armies() { return GetServerGame().GetResourceLevel().m_Armies; }

// The selection ring of the army's figure on the kingdom map.
void ShowArmyMarker(const cServerResourceArmy* army, bool bSelected)
{
    // An army with no client object, no graphic or a graphic of another type leaves graphic null
    // and is passed over.
    cClientGameObject* object = army ? army->m_pClientObject : nullptr;
    if (auto* graphic = object ? dynamic_cast<cClientResourceArmyGraphic*>(object->m_pGraphic) : nullptr)
        graphic->SetResourceObjectSelected(bSelected);
}
cServerParcelTable& Parcels() { return GetServerGame().GetResourceLevel().m_Parcels; }
cServerResourceArmy* Army(int32_t id) { return id == -1 ? nullptr : Armies().GetArmy(id); }
cServerResourceParcel* UserParcel(int32_t id)
{
    return Parcels().GetParcel(id);
}
cMessageSystem& Messages() { return *gGame.GetMessageSystem(); }
cKingdomMap* KingdomMap() { return static_cast<cKingdomMap*>(gGame.GetKingdomMap()); }
bool IsKingdomMapCurrent() { return gGame.IsKingdomMapCurrent(); }

bool HasGarrisonBits(const cServerResourceArmy& a)
{
    return (a.GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_GARRISONS) != 0;
}
bool IsOnShip(const cServerResourceArmy& a) { return a.IsOnShip(); }
bool IsCommandable(const cServerResourceArmy& a) { return a.GetArmyData().IsCommandable(); }
}  // namespace

void PostNoOrdersReason(const cServerResourceArmy& a)
{
    const char16_t* pReason = a.GetArmyData().GetNoOrdersReason();
    if (!pReason)
        return;
    const cKnight* pKnight = a.GetArmyData().GetLeadingKnight();
    SetKeywordValue(kPhraseKeywordVassal, pKnight ? pKnight->GetData().GetVassalID() : -1);
    cUIMessageSystem::Get().PostUIMessage(pReason, true);
}

namespace
{
// A parcel with an assigned vassal whose knight is not called to arms yet, or,
// without such a knight, with a garrison army to send.
bool CanAnswerCallToArms(cServerResourceParcel& p)
{
    if (p.GetVassal() == -1 || !g_pVassalSystem || !g_pVassalSystem->FindVassal(p.GetVassal()))
        return false;
    // A knight already called to arms does not end the test: the parcel can still qualify through
    // a garrison, as one with no knight does.
    if (const cKnight* pKnight = p.GetFiefKnight();
        pKnight && !(pKnight->GetData().m_uFlags & cKnightData::FLAG_CALLED_TO_ARMS))
        return true;
    return p.GetGarrisonList().GetGarrisonCount() > 0;
}
}  // namespace

User::User()
{
    std::fill(std::begin(m_aiSelectedArmies), std::end(m_aiSelectedArmies), -1);
    std::fill(std::begin(m_aiSelectedParcels), std::end(m_aiSelectedParcels), -1);
}

void User::SetPlayerID(int32_t player)
{
    if (player == m_iPlayerID)
        return;
    m_iPlayerID = player;
    ClearSelection();
}

bool User::IsInGame() const { return gGame.IsMapEditorActive() || m_iPlayerID != -1; }

// ---- selection ----------------------------------------------------------------------------

void User::ClearSelection()
{
    // Markers go off while the IDs are still in the array; once it is filled with -1 the figures
    // can no longer be found.
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
        ShowArmyMarker(Army(m_aiSelectedArmies[i]), false);
    std::fill(std::begin(m_aiSelectedArmies), std::end(m_aiSelectedArmies), -1);
    m_iSelectedArmyCount = 0;
    for (int32_t& id : m_aiSelectedParcels)
    {
        // The flag must go with the ID: AddSelectedParcel refuses a flagged parcel, so one left
        // set would keep that parcel from being selected again.
        if (cServerResourceParcel* p = UserParcel(id))
            p->GetParcelData().m_uFlags &= ~kParcelSelectedFlag;
        id = -1;
    }
    m_iSelectedParcelCount = 0;
    m_iArmyCursor = m_iParcelCursor = 0;
    ResetSelectionBounds();
    // The battle screen's companies are deselected with the armies.
    if (m_pBattleInterface)
        m_pBattleInterface->DeselectAll();
}

bool User::IsArmySelected(int32_t army) const
{
    return std::find(m_aiSelectedArmies, m_aiSelectedArmies + m_iSelectedArmyCount, army) !=
           m_aiSelectedArmies + m_iSelectedArmyCount;
}

// Adds at the end without checking for room or duplicates: AddSelectedArmy tests both first, and
// SelectArmy empties the arrays. The point is added and the count raised before
// ComputeSelectionCenter, which reads both and gives (-1, -1) at a count of zero.
void User::AppendArmy(cServerResourceArmy& army)
{
    int32_t x = 0, y = 0;
    army.GetTilePosition(x, y);
    m_SelectionBounds.AddPoint(x, y);
    m_aiSelectedArmies[m_iSelectedArmyCount++] = army.GetID();
    ComputeSelectionCenter();
    ShowArmyMarker(&army, true);
}

// The resource interface is given an army only when exactly one is selected; with none or several
// its own selection is cleared.
void User::ShowSingleSelection()
{
    if (m_iSelectedArmyCount == 1)
        m_pResourceInterface->SelectArmy(m_aiSelectedArmies[0]);
    else
        m_pResourceInterface->ClearSelection();
}

// One pass over the selection covers both duplicates and shared tiles, and the first entry that
// matches either decides. With armies 4 and 7 selected on different tiles, adding 7 returns true.
// Adding a field army 9 on the tile of 4 puts 9 in slot 0 if 4 is a garrison army, and returns
// false if 4 is a field army. Only an army that meets no match is appended, which extends the
// bounds and informs the resource interface.
bool User::AddSelectedArmy(int32_t player, int32_t army, bool bKeepAll)
{
    cServerResourceArmy* a = Army(army);
    if (!IsUsersPlayer(player) || m_iSelectedArmyCount >= kMaxSelection || !a || a->GetOwnerPlayerID() != player)
        return false;
    int32_t x = 0, y = 0;
    a->GetTilePosition(x, y);
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
    {
        if (m_aiSelectedArmies[i] == army)
            return true;
        // Keep-all leaves s null, so only the duplicate test above still counts.
        const cServerResourceArmy* s = bKeepAll ? nullptr : Army(m_aiSelectedArmies[i]);
        if (!s || !s->IsOnTile(x, y))
            continue;
        // A field army takes the place of a garrison army on its tile.
        if (!HasGarrisonBits(*a) && HasGarrisonBits(*s))
        {
            ShowArmyMarker(s, false);
            ShowArmyMarker(a, true);
            m_aiSelectedArmies[i] = army;
            return true;
        }
        return false;
    }
    AppendArmy(*a);
    ShowSingleSelection();
    return true;
}

bool User::SelectArmy(int32_t player, int32_t army)
{
    cServerResourceArmy* a = Army(army);
    if (!IsUsersPlayer(player) || !a || a->GetOwnerPlayerID() != player)
        return false;
    // The army is checked before clearing, so a refused call leaves the old selection as it was.
    ClearSelection();
    AppendArmy(*a);
    m_pResourceInterface->SelectArmy(army);
    return true;
}

bool User::RemoveSelectedArmy(int32_t player, int32_t army)
{
    if (!IsUsersPlayer(player))
        return false;
    int32_t* const end = m_aiSelectedArmies + m_iSelectedArmyCount;
    int32_t* const it = std::find(m_aiSelectedArmies, end, army);
    if (it == end)
        return false;
    // Moves the later IDs down one slot: removing 5 from 3, 5, 8 gives 3, 8 and a freed last slot
    // of -1.
    std::copy(it + 1, end, it);
    m_aiSelectedArmies[--m_iSelectedArmyCount] = -1;
    ShowSingleSelection();
    return true;
}

// Starts the walk that GetNextSelectedArmy continues. Both share m_iArmyCursor, so a second walk
// begun inside the first moves the first one's position, and ClearSelection sends it back to the
// start.
cServerResourceArmy* User::GetFirstSelectedArmy()
{
    m_iArmyCursor = 0;
    return GetNextSelectedArmy();
}

cServerResourceArmy* User::GetNextSelectedArmy()
{
    while (m_iArmyCursor < m_iSelectedArmyCount)
        if (cServerResourceArmy* a = Army(m_aiSelectedArmies[m_iArmyCursor++]))
            return a;
    return nullptr;
}

cServerResourceArmy* User::GetSelectedArmy() const
{
    if (!IsKingdomMapCurrent())
        return nullptr;
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
        if (cServerResourceArmy* a = Army(m_aiSelectedArmies[i]))
            return a;
    return nullptr;
}

bool User::ForEachSelectedArmy(bool (*fn)(cServerResourceArmy*, void*), void* pData)
{
    if (!IsKingdomMapCurrent())
        return false;
    // A callback should not remove armies from the selection: later IDs would move down one slot
    // and the next army would be passed over.
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
        if (cServerResourceArmy* a = Army(m_aiSelectedArmies[i]); a && !fn(a, pData))
            return true;
    return false;
}

bool User::AddSelectedParcel(int32_t player, int32_t parcel)
{
    cServerResourceParcel* p = UserParcel(parcel);
    // The parcel's own flag serves as the duplicate test, so the array is not searched.
    if (!IsUsersPlayer(player) || m_iSelectedParcelCount >= kMaxSelection || !p ||
        p->GetOwnerPlayerID() != player || (p->GetParcelData().m_uFlags & kParcelSelectedFlag))
        return false;
    m_aiSelectedParcels[m_iSelectedParcelCount++] = parcel;
    p->GetParcelData().m_uFlags |= kParcelSelectedFlag;
    int32_t x = -1, y = -1;
    p->GetSeedColRow(x, y);
    m_SelectionBounds.AddPoint(x, y);
    ComputeSelectionCenter();
    return true;
}

cServerResourceParcel* User::GetFirstSelectedParcel()
{
    // The cursor stays on the entry returned, not past it as in the army walk.
    for (m_iParcelCursor = 0; m_iParcelCursor < m_iSelectedParcelCount; ++m_iParcelCursor)
        if (cServerResourceParcel* p = UserParcel(m_aiSelectedParcels[m_iParcelCursor]))
            return p;
    if (m_iSelectedParcelCount == 0)
        m_iParcelCursor = 0;
    return nullptr;
}

// ---- bounds and centre --------------------------------------------------------------------

void User::ResetSelectionBounds()
{
    m_SelectionBounds.Reset();
    m_iCenterX = m_iCenterY = -1;
}

void User::RecomputeSelectionBounds()
{
    // Built afresh from the armies' present tiles, since they may have moved after being selected.
    // Selected parcels are not counted, and off the kingdom map the bounds stay empty.
    ResetSelectionBounds();
    if (IsKingdomMapCurrent())
        for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
            if (const cServerResourceArmy* a = Army(m_aiSelectedArmies[i]))
            {
                int32_t x = 0, y = 0;
                a->GetTilePosition(x, y);
                m_SelectionBounds.AddPoint(x, y);
            }
    ComputeSelectionCenter();
}

void User::ComputeSelectionCenter()
{
    if (m_iSelectedArmyCount == 0 || !m_SelectionBounds.IsSet())
    {
        m_iCenterX = m_iCenterY = -1;
        return;
    }
    // Integer division drops the half: columns 10 and 15 give 12.
    m_iCenterX = (m_SelectionBounds.m_iMinX + m_SelectionBounds.m_iMaxX) / 2;
    m_iCenterY = (m_SelectionBounds.m_iMinY + m_SelectionBounds.m_iMaxY) / 2;
}

// Gives each army the same offset from the target that it has from the selection's centre. Armies
// at (10, 10) and (14, 10) have the centre (12, 10); sent to (30, 20) they get (28, 20) and (32,
// 20). On entry x and y hold the army's tile, on return its destination. The centre must be
// current, which is why OrderSelectionToTile recomputes the bounds first.
void User::OffsetFromSelectionCenter(int32_t& x, int32_t& y, int32_t tx, int32_t ty) const
{
    const cKingdomMap* pMap = KingdomMap();
    const int32_t w = pMap ? pMap->GetWidthInTiles() : 0, h = pMap ? pMap->GetHeightInTiles() : 0;
    // On a map 100 tiles wide, 0 or less becomes 1 and 99 or more becomes 98.
    auto keepInside = [](int32_t v, int32_t size) { return v <= 0 ? 1 : v >= size - 1 ? size - 2 : v; };
    x = keepInside(x + tx - m_iCenterX, w);
    y = keepInside(y + ty - m_iCenterY, h);
}

// ---- orders -------------------------------------------------------------------------------

void User::OrderSelectionToTile(int32_t tx, int32_t ty, uint8_t* pVoicePlayed)
{
    *pVoicePlayed = 0;
    RecomputeSelectionBounds();
    cKingdomMap* pMap = KingdomMap();
    if (!pMap)
        return;
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
    {
        cServerResourceArmy* a = Army(m_aiSelectedArmies[i]);
        if (!a)
            continue;
        const cServerResourceArmyData& data = a->GetArmyData();
        const int32_t id = a->GetID();
        bool bOrdered = false;
        // An army that is ashore and takes no orders can still lead the user to its battle;
        // failing that, the reason it stays put is posted.
        if (!IsOnShip(*a) && !IsCommandable(*a))
        {
            // The army's combat may take it instead: its battle can be joined.
            cServerResourceBattleData* pCombat =
                data.IsInCombat() && !(data.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) &&
                        GetServerGame().GetResourceLevel().m_pBattleSystem
                    ? GetServerGame().GetResourceLevel().m_pBattleSystem->GetCombat(data.m_iCombatID)
                    : nullptr;
            if (pCombat && pCombat->CanPlayerJoinBattle(m_iPlayerID))
            {
                const int32_t values[3] = {data.m_iCombatID, 1, id};
                QueueDialogCallback(kGoToBattleCall, nullptr, values, 3, false);
                bOrdered = true;
            }
            else
                PostNoOrdersReason(*a);
        }
        else
        {
            int32_t x = 0, y = 0;
            a->GetTilePosition(x, y);
            OffsetFromSelectionCenter(x, y, tx, ty);
            // The checks use the army's own shifted destination, not the clicked tile, so within
            // one group some armies may get an order and others none.
            const int32_t parcel = pMap->GetParcelAtTile(x, y);
            const cParcelRegion* pRegion = pMap->GetParcelRegions().GetUsed(parcel);
            const bool bLand = (pMap->GetTileFlags(x, y) & 0x10) != 0;
            if (IsOnShip(*a))
            {
                // A ship lands when its destination is land in a parcel with a castle site.
                // Otherwise it sails there only if layer 8 of the tile is in use and the move cost
                // is not blocked. When neither holds, the army gets no request and no message.
                if (bLand && pRegion && pRegion->HasCastleSite())
                    Messages().RequestShipToParcel(id, parcel), bOrdered = true;
                else if (pMap->IsTileLayerUsed(x, y, 8) && pMap->GetMoveCost(false, x, y) != kMoveBlocked)
                    Messages().RequestArmySeaTravelTo(id, x, y), bOrdered = true;
            }
            else if (bLand && pRegion && pRegion->HasSeedTile())
                Messages().RequestArmyMove(id, x, y), bOrdered = true;
        }
        // Only the first army that took an order speaks; opening the battle dialog counts as one.
        // With no order at all the flag stays 0 for the caller.
        if (bOrdered && !*pVoicePlayed)
        {
            PlayArmyVoice(id, kGroundOrderVoice, kGroundOrderVoiceCount);
            *pVoicePlayed = 1;
        }
    }
}

bool User::OrderSelectionSeaTravelToTile(int32_t x, int32_t y)
{
    int32_t sent[kMaxSelection];
    int32_t count = 0;
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
        if (const cServerResourceArmy* a = Army(m_aiSelectedArmies[i]);
            a && IsCommandable(*a) && a->GetArmyData().IsOnFriendlyParcel())
        {
            Messages().RequestArmySeaTravelTo(a->GetID(), x, y);
            sent[count++] = a->GetID();
        }
    if (count == 0)
        return false;
    ClearSelection();
    for (int32_t i = 0; i < count; ++i)
        SelectArmy(m_iPlayerID, sent[i]);
    return true;
}

void User::OrderSelectionToParcel(int32_t parcel) { OrderSelectionParcel(parcel, false); }

void User::OrderSelectionAttackParcel(int32_t parcel) { OrderSelectionParcel(parcel, true); }

// Armies aboard ships land at a parcel with a castle site; commandable armies
// on land march to the parcel or attack it.
void User::OrderSelectionParcel(int32_t parcel, bool bAttack)
{
    // May be null: armies at sea then get no request, while those of land armies carry the ID as
    // given.
    const cServerResourceParcel* p = UserParcel(parcel);
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
        if (const cServerResourceArmy* a = Army(m_aiSelectedArmies[i]))
        {
            if (IsOnShip(*a))
            {
                if (p && p->HasCastleSite())
                    Messages().RequestShipToParcel(a->GetID(), parcel);
            }
            else if (IsCommandable(*a))
                bAttack ? Messages().RequestArmyAttackParcel(a->GetID(), parcel)
                        : Messages().RequestArmyMoveToParcel(a->GetID(), parcel);
        }
}

void User::OrderSelectionSeaTravelToParcel(int32_t parcel)
{
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
        if (const cServerResourceArmy* a = Army(m_aiSelectedArmies[i]); a && (IsOnShip(*a) || IsCommandable(*a)))
            Messages().RequestArmySeaTravelToParcel(a->GetID(), parcel);
}

void User::OrderSelectionAttackArmy(int32_t target)
{
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
        if (const cServerResourceArmy* a = Army(m_aiSelectedArmies[i]); a && IsCommandable(*a))
            Messages().RequestArmyAttackArmy(a->GetID(), target);
}

void User::OrderSelectionMergeInto(int32_t target)
{
    // The target may itself be selected and must not be asked to merge into itself.
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
        if (const cServerResourceArmy* a = Army(m_aiSelectedArmies[i]);
            a && a->GetID() != target && IsCommandable(*a))
            Messages().RequestArmyMerge(a->GetID(), target);
}

void User::SplitSelectedArmies()
{
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
        if (const cServerResourceArmy* a = Army(m_aiSelectedArmies[i]); a && IsCommandable(*a))
            Messages().RequestArmySplit(a->GetID());
    m_pResourceInterface->UpdateMultiPanels();
}

void User::RazeWithSelectedArmies()
{
    for (int32_t i = 0; i < m_iSelectedArmyCount; ++i)
    {
        const cServerResourceArmy* a = Army(m_aiSelectedArmies[i]);
        if (!a || !IsCommandable(*a))
            continue;
        // An army that is on no parcel, or on one that is not an estate, is skipped.
        const cServerResourceParcel* p = a->GetArmyData().GetParcel();
        if (!p || p->GetId() < 0 || p->GetId() >= cServerParcelTable::kSlots || !p->IsEstateType())
            continue;
        const cRegion* pRegion = p->m_pRegion;
        // The region must be occupied by the army's own house; a parcel without a region pointer
        // fails the test.
        if (pRegion && pRegion->m_iOccupier == a->GetOwnerPlayerID())
            Messages().RequestArmyRaze(a->GetID(), p->GetId());
    }
}

void User::CallSelectedParcelsToArms(int32_t x, int32_t y, uint8_t* pVoicePlayed)
{
    int32_t called[kMaxSelection];
    int32_t count = 0;
    for (int32_t i = 0; i < m_iSelectedParcelCount; ++i)
        if (cServerResourceParcel* p = UserParcel(m_aiSelectedParcels[i]); p && CanAnswerCallToArms(*p))
            called[count++] = p->GetId();
    // A voice flag already set stops the request as well as the sound.
    if (count == 0 || *pVoicePlayed)
        return;
    Messages().RequestBatchCallToArms(count, called, x, y);
    GetSoundManager().PlayRealmSoundFile(kCallToArmsSound, 80);
    *pVoicePlayed = 1;
}

// ---- mercenary and agent actions ----------------------------------------------------------

int32_t User::GetMercenaryTargetMode() const
{
    // A retainer is always aimed at a parcel, whatever its sub-type.
    if (m_iMercenaryKind == VASSAL_RETAINER)
        return 1;
    if (m_iMercenaryKind != VASSAL_AGENT)
        return -1;
    switch (m_iMercenarySubType)
    {
    case 0: return 0;
    case 1:
    case 2:
    case 9: return 1;
    case 3: return 2;
    case 7:
    case 8: return 3;
    default: return -1;
    }
}

void User::SetMercenaryAction(int32_t kind, int32_t subType, int32_t vassal)
{
    m_iMercenaryKind = kind, m_iMercenarySubType = subType, m_iMercenaryVassalID = vassal;
    // Reads the kind and sub-type just stored, so it has to follow them. For kind -1 it gives -1
    // as well.
    m_iMercenaryTargetMode = GetMercenaryTargetMode();
    m_iMercenaryPromptTicks = 0;
    if (kind == -1)
        return;
    PostPrompt();
}

// Posts the message for the pending kind and sub-type; with no name for them nothing is posted.
// With a name but target mode -1, as for agent sub-type 5, there is no target to wait for, so the
// kind is set back to -1 and HasPendingMercenaryAction turns false.
void User::PostPrompt()
{
    const char16_t* pName = GetMercenarySubtypeName(m_iMercenaryKind, m_iMercenarySubType);
    if (gGame.m_uFlags & GAME_FLAG_DEBUG_MERCS)
        LogPrintf(u"Merc_debug.txt", u"a", u"User::SetMercenaryAction iPlayerID = %d iMercenaryVassalID = %d %s\n",
                  m_iPlayerID, m_iMercenaryVassalID, pName ? pName : u"");
    if (!pName)
        return;
    cUIMessageSystem::Get().PostUIMessage(pName, true);
    if (m_iMercenaryTargetMode == -1)
        m_iMercenaryKind = -1;
}

void User::UpdateMercenaryAction()
{
    if (m_iMercenaryKind == -1)
        return;
    const cPlayer* pHouse = gGame.GetPlayer(m_iPlayerID);
    const bool bGone = !g_pVassalSystem || !g_pVassalSystem->FindVassal(m_iMercenaryVassalID);
    // A victory candidate, a house out of the game or a vanished vassal ends the action. The bGone
    // test also covers the lookup below, whose result is used without a null check.
    if (GetServerGame().m_iVictoryCandidate != -1 || (pHouse && !pHouse->IsInGame()) || bGone)
    {
        SetMercenaryAction(-1, -1, -1);
        return;
    }
    const cVassal* pVassal = g_pVassalSystem->FindVassal(m_iMercenaryVassalID);
    // A mercenary with no target left is released by request before the action is cleared; one
    // that is not found skips this check.
    if (const cMercenary* pMercenary =
            g_pMercenarySystem ? g_pMercenarySystem->FindMercenaryByID(pVassal->m_iMercenaryID) : nullptr;
        pMercenary && !MercenaryHasTarget(m_iPlayerID, pMercenary))
    {
        Messages().RequestReleaseMercenary(pVassal->m_iMercenaryID, m_iPlayerID);
        SetMercenaryAction(-1, -1, -1);
        return;
    }
    // Repeats by starting the same action anew, which sets the counter back to 0. Were the 15
    // seconds 150 ticks, the prompt would come on the 151st call.
    if (++m_iMercenaryPromptTicks > gGame.m_Clock.ToTicks(kPromptRepeatSeconds))
        SetMercenaryAction(m_iMercenaryKind, m_iMercenarySubType, m_iMercenaryVassalID);
}

void User::SetPendingRetainerReplacement(int32_t kind, int32_t subType, int32_t vassal, int32_t target)
{
    m_iRetainerKind = kind, m_iRetainerSubType = subType, m_iRetainerVassalID = vassal, m_iRetainerTarget = target;
}

// With nothing remembered the kind is -1, so this clears the pending action.
void User::ResumeMercenaryTargeting() { SetMercenaryAction(m_iRetainerKind, m_iRetainerSubType, m_iRetainerVassalID); }

// ---- the view -----------------------------------------------------------------------------

void User::ShowNextArmy(bool bInCombatOnly)
{
    cKingdomMap* pMap = KingdomMap();
    if (!pMap || !IsKingdomMapCurrent())
        return;
    const cServerResourceArmy *pFirst = nullptr, *pNext = nullptr;
    // Stops at the first fitting army, in list order, whose ID is above the last one shown, and
    // remembers the house's first field army to wrap round to.
    for (auto* node = Armies().GetArmies().Head(); node && !pNext; node = node->next)
    {
        const cServerResourceArmy* a = node->item;
        if (a->GetOwnerPlayerID() != m_iPlayerID || HasGarrisonBits(*a))
            continue;
        if (!pFirst)
            pFirst = a;
        if (a->GetID() > m_iLastArmyShown && (!bInCombatOnly || a->GetArmyData().IsInCombat()))
            pNext = a;
    }
    if (!pNext)
        pNext = pFirst;
    if (!pNext)
        return;
    m_iLastArmyShown = pNext->GetID();
    int32_t x = 0, y = 0;
    pNext->GetTilePosition(x, y);
    pMap->PlayerLookAtTile(x, y);
}

namespace
{
// Shows the next parcel that the player controls and test accepts. If parcels 5, 12 and 20 qualify
// in that order and 12 was last shown, the view goes to 20, and on the next call back to 5. A
// single match is shown again each time; with none, the view and lastShown stay as they are.
template <class tTest>
void ShowNextParcelWhere(int32_t& lastShown, int32_t player, tTest&& test)
{
    cKingdomMap* pMap = KingdomMap();
    if (!pMap || !IsKingdomMapCurrent())
        return;
    cServerResourceParcel *pFirst = nullptr, *pNext = nullptr;
    for (cServerResourceParcel* p = Parcels().FirstParcelOnMap(); p && !pNext; p = Parcels().NextParcelOnMap())
    {
        if (p->GetControllingPlayerID() != player || !test(*p))
            continue;
        if (!pFirst)
            pFirst = p;
        if (p->GetId() > lastShown)
            pNext = p;
    }
    if (!pNext)
        pNext = pFirst;
    if (!pNext)
        return;
    lastShown = pNext->GetId();
    int32_t x = -1, y = -1;
    pNext->GetSeedColRow(x, y);
    pMap->PlayerLookAtTile(x, y);
}
}

void User::ShowNextParcel()
{
    ShowNextParcelWhere(m_iLastParcelShown, m_iPlayerID, [](const cServerResourceParcel&) { return true; });
}

void User::ShowNextMercenaryParcel()
{
    // Shares m_iLastParcelShown with ShowNextParcel, so changing from one to the other goes on
    // from the last parcel shown.
    ShowNextParcelWhere(m_iLastParcelShown, m_iPlayerID, [](cServerResourceParcel& p) {
        const cServerResourceParcelMercenaryData* pData = p.GetMercenaryData();
        return pData && pData->GetMercenaryCount(false) > 0;
    });
}

// ---------------------------------------------------------------------------
// the battle map

void User::UpdateCompanySelectionMarkers()
{
    if (!gGame.IsCombatMapCurrent() || !g_pClientBattle)
        return;
    // Every unit of the user's companies follows its company, so that a
    // company that was deselected loses its marks too.
    for (const cServerBattleGameObject* o : g_pClientBattle->m_Objects)
    {
        const cClientCompany* c = o ? o->m_pCompany : nullptr;
        cClientGraphic* pGraphic = o && o->m_pClientObject ? o->m_pClientObject->m_pGraphic : nullptr;
        // Other houses' units, and those of companies with no units left, keep the marks they
        // have.
        if (c && pGraphic && c->m_iOwnerPlayerId == m_iPlayerID && c->m_iUnitCount > 0)
            pGraphic->SetMarks(c->m_bSelected, c->m_bHighlight);
    }
}
