#include "resource/cServerResourceBattleData.h"

#include "battle/cServerBattle.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/ByteStream.h"
#include "editors/cCastleLayoutList.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "shell/ShellUtil.h"
#include "shell/cGameClock.h"
#include "shell/util_Game.h"

namespace
{
using Army = cServerResourceArmyData;

// Statistics of cPlayer::AddStatistic.
enum : int32_t
{
    STAT_BATTLES_WON = 0,
    STAT_BATTLES_LOST = 1,
    STAT_MEN_KILLED = 2,
    STAT_KNIGHTS_KILLED = 3,
    STAT_MEN_LOST = 4,
    STAT_KNIGHTS_LOST = 5,
    STAT_CASTLES_TAKEN = 10,
};

void AddHouseStatistic(int32_t player, int32_t stat, int32_t amount)
{
    if (cPlayer* p = gGame.GetPlayer(player))
        p->AddStatistic(stat, amount);
}

int32_t CombatRecordTick() { return GetServerGame().m_iTick; }

// Unit class below 6 with men: a company that can fight.
bool HasTroopCompanyWithMen(const Army& army)
{
    for (int32_t k = 0; k < army.GetKnightCount(); ++k)
    {
        const cKnightData& knight = army.GetKnight(k)->GetData();
        for (int32_t c = 0; c < knight.GetCompanyCount(); ++c)
            if (const cKnightCompany* company = knight.GetCompany(c); company->m_iCurrentMen > 0 && company->IsTroop())
                return true;
    }
    return false;
}

void LogCombatArmyCompanies(const Army& army)
{
    for (int32_t k = 0; k < army.GetKnightCount(); ++k)
    {
        const cKnightData& knight = army.GetKnight(k)->GetData();
        ArmiesLog(u"\t iKnightID = %d has %d \n", knight.GetID(), knight.GetCompanyCount());
        for (int32_t c = 0; c < knight.GetCompanyCount(); ++c)
            if (const cKnightCompany* company = knight.GetCompany(c); company->m_pUnitType)
                ArmiesLog(u"\t\t iCompanyIndex = %d : %s %d (%d)\n", c,
                          company->m_pUnitType->GetDisplayName().c_str(), company->m_iCurrentMen,
                          company->m_iFullMen);
    }
}
}  // namespace

cServerResourceBattleData::~cServerResourceBattleData()
{
    if (m_pCombatMap && g_pResourceBattleSystem)
        g_pResourceBattleSystem->RemoveCombatMap(m_pCombatMap);
}

// ---------------------------------------------------------------------------
// saving

bool cServerResourceBattleData::Load(cByteReader& in, int32_t version)
{
    uint32_t flags = 0;
    int32_t count = 0, phase = 0, parcel = -1, n = 0;
    int8_t announced = 0, kind = 0;
    if (!cServerResourceObjectData::Load(in, version) || !in.ReadU32(flags) || !in.ReadS32(count) ||
        !in.ReadS32(phase) || !in.ReadS32(parcel) || !in.ReadS8(announced) || !in.ReadS8(kind) || !in.ReadS32(n))
        return false;
    // The army count is the number of army IDs; an ID names one army once.
    if (n < 0 || n > kMaxSavedArmies || count != n || size_t(n) * 4 > in.Remaining())
        return false;
    std::vector<int32_t> ids(static_cast<size_t>(n));
    for (int32_t& id : ids)
        if (!in.ReadS32(id) || id < 0 || std::find(ids.data(), &id, id) != &id)
            return false;
    m_uFlags = flags;
    m_iPhaseCounter = phase;
    SetParcelID(parcel);
    m_iAnnouncedArmies = announced;
    m_iKind = kind;
    // The armies come back with ResolveAfterLoad.
    m_Armies.clear();
    m_iArmyCount = 0;
    m_LoadedArmyIDs = std::move(ids);
    return true;
}

void cServerResourceBattleData::Save(cByteWriter& out) const
{
    cServerResourceObjectData::Save(out);
    out.WriteU32(m_uFlags);
    out.WriteS32(m_iArmyCount);
    out.WriteS32(m_iPhaseCounter);
    out.WriteS32(m_iParcelID);
    out.WriteS8(m_iAnnouncedArmies);
    out.WriteS8(int8_t(m_iKind));
    out.WriteS32(int32_t(m_Armies.size()));
    for (const Army* army : m_Armies)
        out.WriteS32(army->GetID());
}

void cServerResourceBattleData::ResolveAfterLoad()
{
    for (int32_t id : m_LoadedArmyIDs)
        if (cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->GetArmy(id) : nullptr;
            army && !HasArmy(&army->GetArmyData()))
        {
            m_Armies.push_back(&army->GetArmyData());
            ++m_iArmyCount;
        }
    m_LoadedArmyIDs.clear();
    m_LoadedArmyIDs.shrink_to_fit();
    if (m_uFlags & FLAG_BATTLE_OVER_DONE)
        return;
    // The combat starts again from its announcement.
    m_pBattle = nullptr;
    m_pCombatMap = nullptr;
    m_uFlags = 0;
    m_iAnnouncedArmies = 0;
    m_iPhaseCounter = 0;
    for (Army* army : m_Armies)
        army->m_uFlags &= ~uint32_t(ARMY_HANDED_TO_BATTLE | ARMY_DEPLOYED | ARMY_CELEBRATING | ARMY_BATTLE_WINNER |
                                    ARMY_PAUSE_OVER);
}

// ---------------------------------------------------------------------------
// armies

void cServerResourceBattleData::AddArmy(cServerResourceArmyData* army)
{
    if (!army || HasArmy(army))
        return;
    army->ClearCompanyLinks();
    if (ArmiesLogOn())
    {
        ArmiesLog(u"Tick = %d cServerResourceBattleData::AddArmy Add iArmyID = %d (iPlayerID=%d) to iCombatID = %d\n",
                  CombatRecordTick(), army->GetID(), army->m_iOwnerPlayerId, GetID());
        LogCombatArmyCompanies(*army);
    }
    m_Armies.push_back(army);
    ++m_iArmyCount;
    army->m_uFlags |= ARMY_IN_COMBAT;
    army->m_uFlags &= ~uint32_t(ARMY_CELEBRATING | ARMY_BATTLE_WINNER | ARMY_PAUSE_OVER);
}

void cServerResourceBattleData::ClearArmyList()
{
    if (m_iArmyCount <= 0)
        return;
    m_iArmyCount = 0;
    m_Armies.clear();
}

void cServerResourceBattleData::ClearArmyCombatIDs()
{
    for (Army* army : m_Armies)
        army->m_iCombatID = -1;
}

bool cServerResourceBattleData::AllArmiesAttacking() const
{
    return !m_Armies.empty() &&
           std::all_of(m_Armies.begin(), m_Armies.end(), [](const Army* a) { return (a->m_uFlags & ARMY_ATTACKING) != 0; });
}

cServerResourceArmyData* cServerResourceBattleData::GetFirstAttackingArmy()
{
    for (Army* army : m_Armies)
        if ((army->m_uFlags & ARMY_ATTACKING) && !(army->m_uFlags & ARMY_HANDED_TO_BATTLE))
            return army;
    m_uFlags |= FLAG_NO_ATTACKER_LEFT;
    return nullptr;
}

bool cServerResourceBattleData::AnyArmyCelebrating() const
{
    return std::any_of(m_Armies.begin(), m_Armies.end(), [](const Army* a) { return (a->m_uFlags & ARMY_CELEBRATING) != 0; });
}

int32_t cServerResourceBattleData::GetOtherPlayer(int32_t player) const
{
    for (const Army* army : m_Armies)
        if (army->m_iOwnerPlayerId != player)
            return army->m_iOwnerPlayerId;
    return -1;
}

int32_t cServerResourceBattleData::GetPlayerLeaderVassal(int32_t player) const
{
    for (const Army* army : m_Armies)
        if (army->m_iOwnerPlayerId == player && army->IsFieldArmy())
        {
            const cKnight* leader = army->GetLeadingKnight();
            return leader ? leader->GetData().GetVassalID() : -3;
        }
    return -3;
}

void cServerResourceBattleData::GetCombatSides(int32_t& sideA, int32_t& sideB) const
{
    sideA = m_Armies.empty() ? -1 : m_Armies.front()->m_iOwnerPlayerId;
    sideB = GetOtherPlayer(sideA);
}

// ---------------------------------------------------------------------------
// parcel

cServerResourceParcel* cServerResourceBattleData::GetParcel() const
{
    return g_pServerParcelTable && m_iParcelID >= 0 && m_iParcelID < cServerParcelTable::kSlots
               ? g_pServerParcelTable->GetParcel(m_iParcelID)
               : nullptr;
}

void cServerResourceBattleData::SetParcelID(int32_t id)
{
    m_iParcelID = id;
    m_pParcel = GetParcel();
}

cParcelRegion* cServerResourceBattleData::GetParcelRegionAtPosition() const
{
    const int32_t id = IsAtParcel() ? m_iParcelID : GetParcelIDUnder();
    return id >= 0 ? gGame.GetParcelRegion(id) : nullptr;
}

const cCastleLayout* cServerResourceBattleData::GetCastleLayout() const
{
    const cServerResourceParcel* parcel = m_iParcelID >= 0 && m_iParcelID < 500 ? GetParcel() : nullptr;
    return parcel ? parcel->GetCastleLayout() : nullptr;
}

// ---------------------------------------------------------------------------
// the tactical battle

bool cServerResourceBattleData::IsBattleDecided() const { return m_pBattle && m_pBattle->m_iWinner != -1; }

int32_t cServerResourceBattleData::GetBattleWinner() const
{
    return m_iWinner != -1 || !m_pBattle ? m_iWinner : m_pBattle->m_iWinner;
}

int32_t cServerResourceBattleData::GetBattleLoser() const
{
    return m_iLoser != -1 || !m_pBattle ? m_iLoser : m_pBattle->m_iLoser;
}

bool cServerResourceBattleData::IsBattleAttacker(int32_t player) const
{
    return m_pBattle && m_pBattle->m_iAttackerPlayerID == player;
}

void cServerResourceBattleData::ForgetArmy(const cServerResourceArmyData* army)
{
    const auto it = std::find(m_Armies.begin(), m_Armies.end(), army);
    if (it == m_Armies.end())
        return;
    m_Armies.erase(it);
    --m_iArmyCount;
}

bool cServerResourceBattleData::IsPlayerInBattle(int32_t player) const
{
    return std::find(m_Participants.begin(), m_Participants.end(), player) != m_Participants.end();
}

bool cServerResourceBattleData::CanPlayerJoinBattle(int32_t player) const
{
    if (!m_pBattle || !m_pCombatMap)
        return false;
    if (const cMessageSystem* messages = gGame.GetMessageSystem();
        messages && messages->IsMultiplayer() && CombatRecordTick() < m_pBattle->m_iStartTick)
        return false;
    if (AnyArmyCelebrating() || (m_uFlags & FLAG_OVER))
        return false;
    if (player == -1 || IsPlayerInBattle(player))
        return true;
    return std::any_of(m_Armies.begin(), m_Armies.end(), [player](const Army* a) { return a->m_iOwnerPlayerId == player; });
}

void cServerResourceBattleData::GetBattleSetup(int32_t& besieged, int32_t& siegeTicks, int32_t& sideA,
                                               int32_t& supplyA, int32_t& sideB, int32_t& supplyB) const
{
    besieged = siegeTicks = sideA = sideB = -1;
    supplyA = supplyB = 0;
    if (IsAtParcel())
    {
        int32_t defenders = 0;
        for (const Army* army : m_Armies)
            if (army->m_uFlags & ARMY_KEPT_IN_BUILDING)
            {
                besieged = sideB = army->m_iOwnerPlayerId;
                supplyB = army->m_iSupplyState;
                defenders += army->GetKnightCount();
            }
            else
            {
                sideA = army->m_iOwnerPlayerId;
                supplyA = army->m_iSupplyState;
            }
        // Without a defending knight the food is counted for one.
        const cServerResourceParcel* parcel = GetParcel();
        const int32_t food = parcel ? int32_t(parcel->GetParcelData().m_fFoodStored) : 0;
        const double seconds = (double(food) / double(std::max(defenders, 1)) + 1.0) * 60.0;
        siegeTicks = SecondsToTicks(seconds, gGame.m_Clock.m_dSecondsPerTick);
        return;
    }
    if (m_Armies.empty())
        return;
    sideA = m_Armies.front()->m_iOwnerPlayerId;
    supplyA = m_Armies.front()->m_iSupplyState;
    for (const Army* army : m_Armies)
        if (army->m_iOwnerPlayerId != sideA)
        {
            sideB = army->m_iOwnerPlayerId;
            supplyB = army->m_iSupplyState;
            break;
        }
}

cServerBattle* cServerResourceBattleData::CreateTacticalBattle(int32_t attacker, int32_t defender, int32_t seed,
                                                               int32_t startTick)
{
    if (m_pBattle)
        return m_pBattle;
    m_pBattle = GetServerGame().CreateServerBattle(GetID(), startTick, seed, 0, 0, attacker, 0, defender, 0);
    m_pBattle->m_iBattleType = m_iKind;
    for (int32_t player : {attacker, defender})
        if (player != -1 && !IsPlayerInBattle(player))
            m_Participants.push_back(player);
    return m_pBattle;
}

bool cServerResourceBattleData::LoadCombatMap(const char* fileName)
{
    if (!g_pResourceBattleSystem || !fileName)
        return false;
    g_pResourceBattleSystem->m_pLoadingBattle = m_pBattle;
    if (m_pCombatMap)
        g_pResourceBattleSystem->RemoveCombatMap(m_pCombatMap);
    m_pCombatMap = g_pResourceBattleSystem->LoadCombatMap(fileName);
    if (m_pBattle)
    {
        m_pBattle->m_BattleRect[0] = m_pBattle->m_BattleRect[1] = 0.0f;
        m_pBattle->m_BattleRect[2] = float(m_pCombatMap->GetWidth() * 6);
        m_pBattle->m_BattleRect[3] = float(m_pCombatMap->GetHeight() * 6);
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->BuildBattleGridFromCombatMap(m_pBattle->GetBattleID(), m_pCombatMap);
    }
    return m_pCombatMap->GetWidth() > 0;
}

void cServerResourceBattleData::SetUpCastle(const cCastleLayout* layout, bool)
{
    // The castle builder places a layout's components in the battle; the
    // battle records whose castle it is.
    if (IsAtParcel() && layout && m_pBattle)
        if (const cServerResourceParcel* parcel = GetParcel())
            m_pBattle->m_iCastleOwner = parcel->GetOwnerPlayerID();
    if (layout && m_pBattle)
        BuildCombatCastle(*this);
    if (m_pBattle)
        m_pBattle->LinkCastleComponents();
}

void cServerResourceBattleData::DestroyTacticalBattle()
{
    if (!m_pBattle)
        return;
    GetServerGame().DestroyServerBattle(m_pBattle);
    m_pBattle = nullptr;
}

// ---------------------------------------------------------------------------
// the combat AI's tests

void cServerResourceBattleData::FeedBesiegedKnights()
{
    if ((m_uFlags & FLAG_OVER) || !IsAtParcel())
        return;
    cServerResourceParcel* parcel = GetParcel();
    if (!parcel)
        return;
    cServerResourceParcelData& data = parcel->GetParcelData();
    for (Army* army : m_Armies)
        if ((army->m_uFlags & ARMY_KEPT_IN_BUILDING) && (army->m_uFlags & ARMY_DEPLOYED))
            army->FeedKnightsFromParcel(data.m_fFoodRation, data.m_fFoodStored);
}

cServerResourceArmyData* cServerResourceBattleData::FaceOff()
{
    if (m_iKind != KIND_OPEN_FIELD)
        return nullptr;
    for (Army* army : m_Armies)
        if (!(army->m_uFlags & ARMY_ATTACKING))
            return army;
    if (m_Armies.size() < 2)
        return nullptr;
    Army& p = *m_Armies[0];
    Army& q = *m_Armies[1];
    int32_t px = 0, py = 0, qx = 0, qy = 0;
    p.GetTilePosition(px, py);
    q.GetTilePosition(qx, qy);
    if (px == qx && py == qy)
    {
        int32_t heading = p.m_iHeading + 180;
        if (heading > 360)
            heading -= 360;
        q.m_iHeading = heading;
        return nullptr;
    }
    const int32_t toQ = int32_t(DirectionToDegrees(Direction8(px, py, qx, qy)));
    if (p.m_iHeading != toQ)
        p.TurnTo(toQ);
    p.m_iTargetHeading = toQ;
    const int32_t toP = int32_t(DirectionToDegrees(Direction8(qx, qy, px, py)));
    if (q.m_iHeading != toP)
        q.TurnTo(toP);
    q.m_iTargetHeading = toP;
    return nullptr;
}

bool cServerResourceBattleData::CheckForOverwhelming()
{
    if (IsAtParcel() || (m_uFlags & FLAG_OVERWHELM_TESTED))
        return false;
    int32_t a = -1, b = -1;
    GetCombatSides(a, b);
    if (!CanPlayerJoinBattle(a) && !CanPlayerJoinBattle(b))
        return false;
    float sa = 0.0f, sb = 0.0f;
    for (const Army* army : m_Armies)
    {
        if (army->m_iOwnerPlayerId == a)
            sa += army->GetStrength();
        else if (army->m_iOwnerPlayerId == b)
            sb += army->GetStrength();
    }
    const float threshold = g_KnightTuning.m_fOverwhelmThreshold;
    int32_t stronger = -1, weaker = -1;
    if (sa > sb && sa / sb >= threshold)
        stronger = a, weaker = b;
    else if (sb > sa && sb / sa >= threshold)
        stronger = b, weaker = a;
    if (weaker != -1)
    {
        ArmiesLog(u"cServerResourceBattleData::CheckForOverwhelming iBattleID = %d iPlayer = %d is overwhelmed over "
                  u"iPlayer = %d\n",
                  GetID(), stronger, weaker);
        m_uFlags |= FLAG_OVERWHELMED;
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->RequestWithdrawOrSurrender(GetID(), weaker, true);
    }
    m_uFlags |= FLAG_OVERWHELM_TESTED;
    return true;
}

void cServerResourceBattleData::KillKnightInCombat(cServerResourceArmyData* army, cKnight* knight, int32_t killer, const char16_t* unlinkLog,
                                                   const char16_t* removedLog, const char16_t* killedLog,
                                                   bool unlinkCastle)
{
    cKnightData& kd = knight->GetData();
    const int32_t owner = army ? army->m_iOwnerPlayerId : kd.GetPlayerID();
    cMessageSystem* messages = gGame.GetMessageSystem();
    if (cVassal* vassal = kd.GetVassal())
    {
        if (cServerResourceParcel* parcel =
                g_pServerParcelTable ? g_pServerParcelTable->GetParcel(vassal->m_iAssignedParcel) : nullptr)
        {
            const int32_t parcelID = parcel->GetId();
            if (unlinkCastle && parcel->GetKind() == cServerResourceParcel::KIND_CASTLE)
            {
                cServerResourceParcel::UnlinkVassalFromParcel(parcel);
                if (gGame.m_uDebugFlags & GAME_FLAG_DEBUG_VASSALS)
                    LogPrintf(u"vassals_debug.txt", u"a", unlinkLog, parcelID);
                if (messages)
                    messages->GameServerMessageUnlinkVassalFromParcel(parcelID, 0);
            }
            else
            {
                cServerResourceParcel::UnassignVassal(g_pServerParcelTable->Slot(parcelID));
                if (gGame.m_uDebugFlags & GAME_FLAG_DEBUG_VASSALS)
                    LogPrintf(u"vassals_debug.txt", u"a", removedLog, parcelID);
                if (messages)
                    messages->GameServerMessageRemovedFromParcel(parcelID);
            }
        }
        vassal->m_iKilledBy = killer;
        const int32_t vassalID = vassal->m_iVassalID;
        if (g_pVassalSystem)
            g_pVassalSystem->KillVassal(vassal);
        if (gGame.m_uDebugFlags & GAME_FLAG_DEBUG_VASSALS)
            LogPrintf(u"vassals_debug.txt", u"a", killedLog, vassalID, owner);
        if (messages)
            messages->GameServerMessageVassalKilled(vassalID, owner, killer);
    }
    const int32_t men = kd.GetCurrentStrength();
    AddHouseStatistic(owner, STAT_MEN_LOST, men);
    AddHouseStatistic(owner, STAT_KNIGHTS_LOST, 1);
    AddHouseStatistic(killer, STAT_MEN_KILLED, men);
    AddHouseStatistic(killer, STAT_KNIGHTS_KILLED, 1);
    kd.Killed();
    if (army)
        army->RemoveKnight(knight, false);
}

void cServerResourceBattleData::KillArmiesOfPlayer(int32_t player, int32_t killer, const char16_t* unlinkLog,
                                                   const char16_t* removedLog, const char16_t* killedLog,
                                                   bool unlinkCastle)
{
    for (Army* army : m_Armies)
        if (army->m_iOwnerPlayerId == player)
            for (int32_t k = army->GetKnightCount() - 1; k >= 0; --k)
                if (cKnight* knight = army->GetKnight(k))
                    KillKnightInCombat(army, knight, killer, unlinkLog, removedLog, killedLog, unlinkCastle);
}

bool cServerResourceBattleData::CheckForNoDefender()
{
    if (!IsAtParcel())
        return false;
    cServerResourceParcel* parcel = GetParcel();
    const int32_t owner = parcel ? parcel->GetOwnerPlayerID() : -1;
    int32_t attacker = -1;
    for (const Army* army : m_Armies)
        if (army->m_iOwnerPlayerId != owner)
            attacker = army->m_iOwnerPlayerId;
    for (const Army* army : m_Armies)
        if (army->m_iOwnerPlayerId == owner &&
            (army->IsGarrison() ? army->GetTotalMen() > 0 : HasTroopCompanyWithMen(*army)))
            return false;
    ArmiesLog(u"cServerResourceBattleData::CheckForNoDefender iBattleID = %d iPlayer = %d has no one to defending "
              u"iParcelID = %d\n",
              GetID(), owner, m_iParcelID);
    ClearArmyCombatIDs();
    KillArmiesOfPlayer(owner, attacker, u"",
                       u"cServerResourceBattleData::CheckForNoDefender - Server sends message RemovedFromParcel "
                       u"ParcelID = %d\n",
                       u"cServerResourceBattleData::CheckForNoDefender#1 Server sends message VassalKilled VassalID = "
                       u"%d PlayerID = %d\n",
                       false);
    AddHouseStatistic(attacker, STAT_BATTLES_WON, 1);
    AddHouseStatistic(owner, STAT_BATTLES_LOST, 1);
    if (m_iKind == KIND_CASTLE || m_iKind == KIND_CITY)
        AddHouseStatistic(attacker, STAT_CASTLES_TAKEN, 1);
    ArmiesLog(u"cServerResourceBattleData::CheckForNoDefender calls DoPostCombat\n");
    const int32_t parcelID = m_iParcelID;
    // The combat is deleted by its post-combat step: nothing of it is read after.
    DoPostCombat(false);
    if (cServerResourceParcel* estate = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(parcelID) : nullptr;
        estate && IsEstateParcelKind(estate->GetKind()))
        if (cPlayer* house = gGame.GetPlayer(attacker))
            house->OccupyRegion(estate, true, nullptr);
    return true;
}

bool cServerResourceBattleData::CheckForSeigeUnitsInOpenField()
{
    if (IsAtParcel())
        return false;
    int32_t side[2] = {-1, -1};
    GetCombatSides(side[0], side[1]);
    bool troops[2] = {false, false};
    for (const Army* army : m_Armies)
        for (int32_t s = 0; s < 2; ++s)
            if (army->m_iOwnerPlayerId == side[s] && HasTroopCompanyWithMen(*army))
                troops[s] = true;
    if (troops[0] && troops[1])
        return false;
    static const char16_t* const kLogs[2][3] = {
        {u"cServerResourceBattleData::CheckForSeigeUnitsInOpenField#1 - Server sends message UnlinkVassalFromParcel "
         u"ParcelID = %d\n",
         u"cServerResourceBattleData::CheckForSeigeUnitsInOpenField#1 - Server sends message RemovedFromParcel "
         u"ParcelID = %d\n",
         u"CheckForSeigeUnitsInOpenField#1 Server sends message VassalKilled VassalID = %d PlayerID = %d\n"},
        {u"cServerResourceBattleData::CheckForSeigeUnitsInOpenField#2- Server sends message UnlinkVassalFromParcel "
         u"ParcelID = %d\n",
         u"cServerResourceBattleData::CheckForSeigeUnitsInOpenField#2- Server sends message RemovedFromParcel "
         u"ParcelID = %d\n",
         u"CheckForSeigeUnitsInOpenField#2 Server sends message VassalKilled VassalID = %d PlayerID = %d\n"},
    };
    for (int32_t s = 0; s < 2; ++s)
    {
        if (troops[s])
            continue;
        ArmiesLog(u"CheckForSeigeUnitsInOpenField : BattleID = %d PlayerID = %d has siege army\n", GetID(), side[s]);
        ClearArmyCombatIDs();
        KillArmiesOfPlayer(side[s], side[1 - s], kLogs[s][0], kLogs[s][1], kLogs[s][2], true);
    }
    if (troops[0] != troops[1])
    {
        const int32_t winner = troops[0] ? side[0] : side[1];
        AddHouseStatistic(winner, STAT_BATTLES_WON, 1);
        AddHouseStatistic(winner == side[0] ? side[1] : side[0], STAT_BATTLES_LOST, 1);
    }
    ArmiesLog(u"cServerResourceBattleData::CheckForSeigeUnitsInOpenField calls DoPostCombat\n");
    DoPostCombat(false);
    return true;
}
