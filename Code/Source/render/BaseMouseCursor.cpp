/*
 * Chooses and draws the mouse cursor: a sprite, a 3D model standing on the map, or a temporary
 * picture, along with the help balloon and the political map's hover text. Update drops what it
 * cached last time, collects facts about what lies under the mouse and passes them to rule
 * functions that return a cursor number, where -1 mostly means "leave it as it is". Draw then
 * shows what currentSprite or current3D points to. setCursorActive is false while a temporary
 * picture is in place, and SetCursor ends that state.
 */
#include "render/BaseMouseCursor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleGameObject.h"
#include "client/cClientBattle.h"
#include "client/cClientGameObject.h"
#include "core/GSInterpreter.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgHelpCtrl.h"
#include "dialog/DlgSys.h"
#include "interface/cSecondaryInfoPanel.h"
#include "dialog/DlgMouseState.h"
#include "editors/cMapEditor.h"
#include "houses/cParcelRegion.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRegion.h"
#include "houses/cRatingSystem.h"
#include "maps/cBaseMap.h"
#include "maps/cOverviewMap.h"
#include "render/cBillboardSprite.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "resource/cServerGame.h"
#include "resource/cArmyTuning.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

namespace {

// The position in this table is the cursor number, and the rules further down use many of these as
// plain numbers: 23 is RLCursor_Siege and 24 is RLCursor_Raze. Inserting an entry anywhere but at
// the end would shift them.
constexpr const char16_t* kCursorFiles[BaseMouseCursor::kCursorCount] = {
    u"Graphics/Interface/Cursors/cursors.gr2",
    u"Graphics/Interface/Cursors/Arrow_ValidTarget.gr2",
    u"Graphics/Interface/Cursors/Arrow_InvalidTarget.gr2",
    u"Graphics/Interface/Cursors/FlamingArrow_ValidTarget.gr2",
    u"Graphics/Interface/Cursors/FlamingArrow_InvalidTarget.gr2",
    u"Graphics/Interface/Cursors/Rock_ValidTarget.gr2",
    u"Graphics/Interface/Cursors/Rock_InvalidTarget.gr2",
    u"Graphics/Interface/Cursors/Fire_ValidTarget.gr2",
    u"Graphics/Interface/Cursors/Fire_InvalidTarget.gr2",
    u"Graphics/Interface/Cursors/Melee attack cursor.gr2",
    u"Graphics/Interface/Cursors/ChargePossible.gr2",
    u"Graphics/Interface/Cursors/Info Cursor.gr2",
    u"Graphics/Interface/Cursors/Ladder_ValidTarget.gr2",
    u"Graphics/Interface/Cursors/Ladder_InvalidTarget.gr2",
    u"Graphics/Interface/Cursors/Entry_Valid.gr2",
    u"Graphics/Interface/Cursors/Entry_Invalid.gr2",
    u"Graphics/Interface/Cursors/Cursor_DeclareWar_Valid.gr2",
    u"Graphics/Interface/Cursors/Cursor_DeclareCrusade_Valid.gr2",
    u"Graphics/Interface/Cursors/Cursor_DeclareWar_Invalid.gr2",
    u"Graphics/Interface/Cursors/Cursor_SiegeTowerEnter.gr2",
    u"Graphics/Interface/Cursors/Cursor_SiegeTowerDock.gr2",
    u"Graphics/Interface/Cursors/RLCursor_Merge.gr2",
    u"Graphics/Interface/Cursors/RLCursor_CannotMerge.gr2",
    u"Graphics/Interface/Cursors/RLCursor_Siege.gr2",
    u"Graphics/Interface/Cursors/RLCursor_Raze.gr2",
    u"Graphics/Interface/Cursors/RLCursor_Dock.gr2",
    u"Graphics/Interface/Cursors/RLCursor_Embark.gr2",
    u"Graphics/Interface/Cursors/RLCursor_Disembark.gr2",
    u"Graphics/Interface/Cursors/RLCursor_ForceMarch.gr2",
    u"Graphics/Interface/Cursors/RLCursor_Withdrawn.gr2",
    u"Graphics/Interface/Cursors/Cursor_Gatehouse Door.gr2",
    u"Graphics/Interface/Cursors/Cursor_OfferPeace_Valid.gr2",
    u"Graphics/Interface/Cursors/Cursor_OfferPeace_Invalid.gr2",
    u"Graphics/Interface/Cursors/Cursor_Alliance_Valid.gr2",
    u"Graphics/Interface/Cursors/Cursor_Alliance_Invalid.gr2",
};

// Indexed the same way. Model 0 is special in Draw, where it stands on the anchor tile and turns
// towards the mouse.
constexpr const char16_t* kModelFiles[BaseMouseCursor::kModelCount] = {
    u"Graphics/Battle Level/ENVIRONMENT/Special Effects/Orientation Arrow.gr2",
    u"Graphics/Interface/Cursors/Aim Cursor.gr2",
    u"Graphics/Interface/Cursors/Into_SiegeTower Cursor.gr2",
};

constexpr uint32_t kDialogOpenFlag = 0x400;
constexpr uint32_t kPauseCursorFlag = 0x8;  // tick-pause bit that freezes the cursor

// Compares the text, not the pointers. Neither argument may be null.
bool Same(const char16_t* a, const char16_t* b)
{
    return std::u16string_view(a) == std::u16string_view(b);
}

// A dialog that cannot be found counts as closed, as does the lack of a dialog system.
bool IsDialogOpen(const char16_t* pName)
{
    if (!g_pDlgSys)
        return false;
    DlgItem* item = g_pDlgSys->FindItem(pName, true);
    return item && item->TestFlag(kDialogOpenFlag);
}

// The caller owns the returned sprite and has to delete it.
cBillboardSprite* LoadPicture(const char16_t* pFile)
{
    auto* sprite = new cBillboardSprite;
    sprite->Load(pFile, nullptr);
    sprite->m_bScaleToScreen = false;  // cursors are drawn in screen pixels
    return sprite;
}

}  // namespace

BaseMouseCursor::~BaseMouseCursor() { Release(); }

// Null for a number outside the table.
const char16_t* BaseMouseCursor::CursorFile(int32_t n)
{
    return n >= 0 && n < kCursorCount ? kCursorFiles[n] : nullptr;
}

const char16_t* BaseMouseCursor::ModelFile(int32_t n) { return n >= 0 && n < kModelCount ? kModelFiles[n] : nullptr; }

void BaseMouseCursor::LoadCursorSet()
{
    for (int32_t n = 0; n < kCursorCount; ++n)
        LoadCursor(kCursorFiles[n], n);
}

bool BaseMouseCursor::LoadCursor(const char16_t* pFile, int32_t n)
{
    if (n < 0 || n >= kCursorCount)
        return false;
    // Lets go of the sprite before it is deleted; otherwise Draw would use a dangling pointer
    // until the next SetCursor.
    if (currentSprite == sprites[n])
        currentSprite = nullptr;
    delete sprites[n];
    sprites[n] = LoadPicture(pFile);
    return true;
}

void BaseMouseCursor::Load3DCursorSet()
{
    for (int32_t n = 0; n < kModelCount; ++n)
        Load3DCursor(kModelFiles[n], n);
}

bool BaseMouseCursor::Load3DCursor(const char16_t* pFile, int32_t n)
{
    if (n < 0 || n >= kModelCount)
        return false;
    // Without a file or a model system nothing is replaced, yet the call still returns true; false
    // stands for a bad index only.
    if (pFile && g_pGrannySystem) {
        // A counted reference, no basis of its own.
        cModel* model = g_pGrannySystem->LoadModel(pFile, nullptr, nullptr, nullptr, true);
        // The same precaution as for sprites: current3D must not outlive the instance deleted on
        // the next line.
        if (current3D == models3D[n])
            current3D = nullptr;
        delete models3D[n];
        models3D[n] = g_pGrannySystem->CreateModelInstance(model);
    }
    return true;
}

// Drops the temporary picture and gives control back to SetCursor by raising setCursorActive. If
// the picture was on show, no sprite is current until one is chosen, so callers follow up with a
// choice or a release.
void BaseMouseCursor::DeleteTemporary()
{
    if (currentSprite == m_pTemporary)
        currentSprite = nullptr;
    delete m_pTemporary;
    m_pTemporary = nullptr;
    temporaryName[0] = 0;
    setCursorActive = true;
}

// Returns n whether or not it was in range, so the result does not tell success. A valid number
// always ends a temporary cursor, which is why Update tests setCursorActive before it falls back
// on the default.
int32_t BaseMouseCursor::SetCursor(int32_t n)
{
    if (n < 0 || n >= kCursorCount)
        return n;
    if (!setCursorActive)
        DeleteTemporary();
    currentSprite = sprites[n];
    cursorIndex = n;
    return n;
}

void BaseMouseCursor::SetTemporaryCursor(const char16_t* pFile)
{
    if (!pFile)
        return;
    // The same picture again costs nothing, so this can be called repeatedly without reloading the
    // file.
    if (!setCursorActive && Same(temporaryName, pFile))
        return;
    if (!setCursorActive)
        DeleteTemporary();
    setCursorActive = false;
    // Leaves room for the terminating zero within kTemporaryNameLength.
    const size_t length = std::min(std::char_traits<char16_t>::length(pFile), size_t(kTemporaryNameLength - 1));
    std::memcpy(temporaryName, pFile, length * sizeof(char16_t));
    temporaryName[length] = 0;
    m_pTemporary = LoadPicture(temporaryName);
    currentSprite = m_pTemporary;
}

// Any number out of range, -1 by custom, removes the 3D cursor.
void BaseMouseCursor::Set3DCursor(int32_t n) { current3D = n >= 0 && n < kModelCount ? models3D[n] : nullptr; }

// Has a meaning only during a facing drag, while holdStart is above -1.
float BaseMouseCursor::GetHoldTime() const { return ModelDrawState().modelClock - holdStart; }

// With no current dialog the name is empty and the panel is asked about null.
bool BaseMouseCursor::BalloonMayStay() const
{
    const DlgItem* current = g_pDlgSys ? g_pDlgSys->GetCurrentDialog() : nullptr;
    const std::u16string_view name = current && current->GetName() ? current->GetName() : u"";
    return name == u"Resource_Interface_dlg" || GetSecondaryInfoPanel().IsPanelDialog(current ? current->GetName() : nullptr);
}

// The victory conditions dialog takes precedence over the political map when both are open.
bool BaseMouseCursor::PoliticalMapShown() const
{
    return IsDialogOpen(u"pli_dlg") && !IsDialogOpen(u"VictoryConditions");
}

// Decides the cursor for this update. The cases A to G are tried in order and the first that
// applies returns, so moving one changes which wins. For example, info mode comes after the facing
// drag and so cannot interrupt it.
bool BaseMouseCursor::Update(Scene* pScene)
{
    ++m_iUpdates;
    // 1. a facing drag ends with the right button
    if (!gGame.m_Mouse.m_bButtonDown)
        holdStart = -1.0f;
    // 2.
    if (gGame.m_uTickPauseFlags & kPauseCursorFlag)
        return true;
    // 3.
    companyCached = pieceCached = commandCached = false;
    // Chosen anew each time: a model stays only if a branch below sets it again.
    Set3DCursor(-1);
    cBaseMap* map = gGame.GetCurrentMap();
    const bool battle = map && map->IsCombatMap() && g_pClientBattle;
    // 4.
    if (g_pDlgSys && g_pDlgSys->GetMouseInfo()) {
        overInterface = true;
        // A temporary picture is kept even over the interface.
        if (setCursorActive)
            SetCursor(CURSOR_DEFAULT);
    }
    // 5.
    HideMouseHelp();
    const bool paused = (gGame.m_uFlags & GAME_FLAG_GAME_PAUSED) != 0;

    // A: the political map
    if (PoliticalMapShown()) {
        // A false answer means the player is no longer active; the mouse position is then not
        // kept.
        if (ChooseOnPoliticalMap())
            KeepMousePosition();
        return true;
    }
    // B: a facing drag
    if (holdStart > -1.0f) {
        // The arrow appears only after the button has been held for kFacingHoldSeconds, so a short
        // right click does not flash it. The flat cursor stays untouched here.
        if (!GetScriptInterface().IsFacingDisabled() && GetHoldTime() >= kFacingHoldSeconds)
            Set3DCursor(0);
        KeepMousePosition();
        return true;
    }
    // C: info mode
    if (gGame.m_bInfoMode) {
        SetCursor(CURSOR_INFO);
        KeepMousePosition();
        return true;
    }
    // D: an editor
    if (gGame.IsMapEditorActive()) {
        // In melee mode the cursor is forced, which also ends a temporary picture; otherwise such
        // a picture stays.
        if (GetMapEditor().m_uModeFlags & cMapEditor::kMeleeMode)
            SetCursor(CURSOR_MELEE);
        else if (setCursorActive)
            SetCursor(CURSOR_DEFAULT);
        KeepMousePosition();
        return true;
    }
    // E: a battle
    if (battle && !paused) {
        int32_t kind = 0;
        bool valid = true;
        // Must come before the reads below: it fills allCanCharge, and it clears the company
        // highlights before the search under the mouse sets them again.
        GetBattleCommand(kind, valid);
        int32_t cursor = CursorForBattleCommand(kind, valid, allCanCharge);
        const cServerBattleCastleComponent* piece = GetCastlePieceUnderMouse();
        // The player's own gatehouse overrides the command cursor, but only while its flag byte is
        // 0.
        if (piece && piece->GetPlayerID() == gGame.m_User.m_iPlayerID &&
            piece->m_iComponentKind == cServerBattleCastleComponent::kGatehouse && piece->m_uFlagByte == 0)
            cursor = CURSOR_GATEHOUSE_DOOR;
        // The interface wins over everything chosen for the battle.
        SetCursor(overInterface ? CURSOR_DEFAULT : cursor);
        Set3DCursor(-1);
        KeepMousePosition();
        return true;
    }
    // F: any other map than the kingdom map
    if (!gGame.IsKingdomMapCurrent()) {
        if (setCursorActive)
            SetCursor(CURSOR_DEFAULT);
        KeepMousePosition();
        return true;
    }
    // G: the kingdom map; a vassal being assigned keeps its portrait
    if (gGame.m_bVassalAssignMode)
        return true;
    if (setCursorActive) {
        SetCursor(CURSOR_DEFAULT);
    } else if (gGame.IsMultiplayer() && gGame.GetMessageSystem()->m_bStopped) {
        // A lost game drops the vassal being assigned.
        if (g_pDlgSys)
            g_pDlgSys->SetAssigning(false);
        SetCursor(CURSOR_DEFAULT);
    }
    // Without a scene the tile is -1, -1. Help texts appear even while paused; the cursor rules do
    // not run then.
    ChooseOnKingdomMap(pScene ? pScene->m_iPickedTileX : -1, pScene ? pScene->m_iPickedTileY : -1, paused);
    // The map's choice is made first and then withdrawn over the interface, since that step also
    // refreshes highlights and help.
    if (setCursorActive && overInterface) {
        SetCursor(CURSOR_DEFAULT);
        Set3DCursor(-1);
        HideMouseHelp();
    }
    // The balloon stays only over the resource interface or its secondary panel.
    if (!BalloonMayStay())
        HideMouseHelp();
    KeepMousePosition();
    return true;
}

// The tile is to be used only when this returns true; on any map other than a combat map it is
// left unset.
bool BaseMouseCursor::PickBattleTile(int32_t tile[2]) const
{
    cBaseMap* map = gGame.GetCurrentMap();
    return map && map->IsCombatMap() && map->PickTile(mouseX, mouseY, tile);
}

namespace {

// The ground point of a battle tile, 0.1 above it (game axes, z up): the
// tile's centre, at the ground height of that tile of the combat map.
void BattleTilePoint(const cBaseMap* map, const int32_t tile[2], float point[3])
{
    // Half a tile is added to reach the centre: tile 3 lies at 3.5 tile sizes.
    point[0] = (float(tile[0]) + 0.5f) * BaseMouseCursor::kBattleTileSize;
    point[1] = (float(tile[1]) + 0.5f) * BaseMouseCursor::kBattleTileSize;
    point[2] = 0.1f;
    // Outside the map there is no ground height, and the point stays at 0.1.
    if (map && map->ContainsTile(tile[0], tile[1]))
        point[2] += map->GetTileMap().GetTile(tile[0], tile[1]).z;
}

// Objects without a company rank as 0.
int32_t Ordering(const cServerBattleGameObject* o) { return o->m_pCompany ? o->m_pCompany->m_iOrdering : 0; }

}  // namespace

// Finds the battle object under the mouse and, on the way, highlights the player's companies
// inside the drag rectangle or under the pointer. The result is cached until Update clears
// companyCached, so the highlights are set once per update.
cServerBattleGameObject* BaseMouseCursor::GetCompanyUnderMouse()
{
    if (companyCached)
        return hoverCompany;
    // Marked before the early returns, so that a miss is remembered too.
    companyCached = true;
    hoverCompany = nullptr;
    int32_t tile[2];
    if (!g_pClientBattle || !PickBattleTile(tile))
        return nullptr;
    float point[3];
    BattleTilePoint(gGame.GetCurrentMap(), tile, point);
    const int32_t me = gGame.m_User.m_iPlayerID;
    const int32_t siege = cServerBattleGameObject::kFirstSiegeClass;
    cServerBattleGameObject* kept = nullptr;
    cBaseMap* map = gGame.GetCurrentMap();
    // Runs through the whole list without stopping at a hit, because the highlights need every
    // object.
    for (cServerBattleGameObject* o : g_pClientBattle->m_Objects) {
        const bool mine = o->GetPlayerID() == me;
        if (mine && o->m_pCompany && IsTileInDragRect(map, o->m_iTileX, o->m_iTileY))
            o->m_pCompany->m_bHighlight = true;
        if (!o->IsWithinRange(kBattleTileSize, point))
            continue;
        if (mine && o->m_pCompany)
            o->m_pCompany->m_bHighlight = true;
        if (!kept) {
            kept = o;
            continue;
        }
        const bool keptMine = kept->GetPlayerID() == me;
        // When several objects are in range, another player's object beats one's own. Between two
        // of one's own, the first siege class wins over other classes. Between two of other
        // players, a siege class beats a lower one, and otherwise the higher ordering wins: 5
        // replaces 3, while a tie keeps the earlier object.
        const bool replace =
            (keptMine && !mine) || (keptMine && mine && kept->m_iUnitClass != siege && o->m_iUnitClass == siege) ||
            (!keptMine && !mine &&
             ((o->m_iUnitClass > siege - 1 && kept->m_iUnitClass < siege) || Ordering(kept) < Ordering(o)));
        if (replace)
            kept = o;
    }
    hoverCompany = kept;
    return kept;
}

// Cached like the company, with null remembered as well.
cServerBattleCastleComponent* BaseMouseCursor::GetCastlePieceUnderMouse()
{
    if (!pieceCached) {
        pieceCached = true;
        hoverPiece = nullptr;
        int32_t tile[2];
        if (PickBattleTile(tile)) {
            const cMapEditor& editor = GetMapEditor();
            int32_t ox = 0, oy = 0;
            editor.GetCastleOrigin(ox, oy);
            // The editor looks pieces up relative to the castle: tile (40, 52) with the origin at
            // (32, 48) asks for (8, 4).
            hoverPiece = editor.FindCastlePieceAt(tile[0] - ox, tile[1] - oy);
        }
    }
    return hoverPiece;
}

// A company attached to the castle piece under the mouse goes before one found among the objects.
cClientCompany* BaseMouseCursor::GetTargetCompany()
{
    if (const cServerBattleCastleComponent* piece = GetCastlePieceUnderMouse(); piece && piece->m_pCompany)
        return piece->m_pCompany;
    const cServerBattleGameObject* company = GetCompanyUnderMouse();
    return company ? company->m_pCompany : nullptr;
}

// Asks every selected company of the player what it would do at the tile under the mouse and
// merges the answers into one command. Without a battle or a tile the result is kind 0, valid,
// with no charge.
void BaseMouseCursor::GetBattleCommand(int32_t& kind, bool& valid)
{
    if (!commandCached) {
        commandCached = true;
        commandKind = 0;
        commandValid = true;
        allCanCharge = false;
        int32_t tile[2];
        if (g_pClientBattle && PickBattleTile(tile)) {
            // Has to precede GetTargetCompany, which leads to GetCompanyUnderMouse and the new
            // highlights; clearing afterwards would wipe them.
            for (cClientCompany* c : g_pClientBattle->m_Companies)
                c->m_bHighlight = false;
            const int32_t me = gGame.m_User.m_iPlayerID;
            std::vector<cClientCompany*> selected;
            // Companies with no units left are passed over even if still selected.
            for (cClientCompany* c : g_pClientBattle->m_Companies)
                if (c->m_bSelected && c->GetOwner() == me && c->GetUnitCount() >= 1)
                    selected.push_back(c);
            // Starts true only if something is selected; otherwise an empty selection would show
            // the charge cursor.
            allCanCharge = !selected.empty();
            cClientCompany* target = GetTargetCompany();
            cServerBattleCastleComponent* piece = GetCastlePieceUnderMouse();
            float point[3];
            BattleTilePoint(gGame.GetCurrentMap(), tile, point);
            for (cClientCompany* c : selected) {
                int32_t k = 0;
                bool v = true;
                c->GetCommandForTarget(target, piece, point, k, v);
                allCanCharge = allCanCharge && c->m_bCanCharge;
                // Validity is taken in before the merge, so the company that breaks the merge
                // still counts.
                commandValid = commandValid && v;
                // Answers that do not fit together settle on kind 0, and the remaining companies
                // are not asked.
                if (!CombineBattleCommand(commandKind, k))
                    break;
            }
        }
    }
    kind = commandKind;
    valid = commandValid;
}

// Finds the region under the mouse for the hover text and picks the cursor for the diplomatic
// action in progress. It returns false only when the player is no longer active.
bool BaseMouseCursor::ChooseOnPoliticalMap()
{
    if (gGame.m_bInfoMode)
        SetCursor(CURSOR_INFO);
    // Cleared first, so that each early return below leaves no old region on display.
    hoverRegion = -1;
    cBaseMap* kingdom = gGame.GetKingdomMap();
    cOverviewMap* overview = kingdom ? kingdom->GetOverviewMap() : nullptr;
    cBaseMap* map = gGame.GetCurrentMap();
    if (!overview || !overview->GetDialogItem() || !overview->GetMap() || !map || !g_pDlgSys ||
        !g_pDlgSys->GetMouseState())
        return true;
    const POINT mouse = g_pDlgSys->GetMouseState()->m_Position;
    const RECT& r = overview->GetDialogItem()->GetRect();
    const int32_t widthInTiles = overview->GetMap()->GetWidthInTiles();
    const int32_t heightInTiles = overview->GetMap()->GetHeightInTiles();
    // An empty rectangle would divide by zero below.
    if (r.right == r.left || r.bottom == r.top)
        return true;
    // Scales from dialog pixels to tiles: 50 pixels into a rectangle 200 wide showing 100 tiles
    // gives tile 25. The right edge itself, 200, gives 100 and is rejected as past tile 99.
    const double tx = std::trunc(double(mouse.x - r.left) * widthInTiles / double(r.right - r.left));
    const double ty = std::trunc(double(mouse.y - r.top) * heightInTiles / double(r.bottom - r.top));
    if (tx < 0 || ty < 0 || tx > widthInTiles - 1 || ty > heightInTiles - 1)
        return true;
    const int32_t id = map->GetParcelAtTile(int32_t(tx), int32_t(ty));
    const cServerResourceParcel* parcel =
        GetServerGame().GetResourceLevel().m_Parcels.GetParcel(id);
    if (!parcel)
        return true;
    hoverRegion = parcel->m_iRegionId;
    const int32_t me = gGame.m_User.m_iPlayerID;
    if (!gGame.IsPlayerActive(me))
        return false;  // stop: no house of the player
    const int32_t owner = parcel->GetOwnerPlayerID();
    const bool own = owner == me;
    // The player's own parcels get relation 0; the relation table is not asked about a player with
    // himself.
    const int32_t relation = own ? 0 : GetPoliticalRelationships().GetRelation(me, owner);
    const bool crusade = !own && g_pRatingSystem && g_pRatingSystem->GetCrusadingHouse(me, owner, false) == me;
    const int32_t cursor = PoliticalCursor(overview->m_iPoliticalActionMode, own, relation, crusade);
    if (cursor != -1)
        SetCursor(cursor);
    return true;
}

// Looks for an army first, then a parcel, then a port, and treats the tile as open ground if none
// is found. Later searches are skipped once one has succeeded.
void BaseMouseCursor::ChooseOnKingdomMap(int32_t x, int32_t y, bool paused)
{
    const int32_t me = gGame.m_User.m_iPlayerID;
    cServerResourceArmyData* army = GetArmyUnderMouse(x, y);
    cServerResourceParcel* parcel = army ? nullptr : GetParcelUnderMouse(x, y);
    cServerResourceParcel* port = army || parcel ? nullptr : FindPortParcelNear(x, y);
    if (army)
        ShowArmyHelp(army);
    else if (parcel)
        ShowParcelHelp(parcel);
    if (paused)
        return;
    User& user = gGame.m_User;
    int32_t cursor = -1;
    if (army && army->m_iOwnerPlayerId == me) {
        cursor = GetMergeCursor(army);
    } else if (army) {
        // One selected army that is free of combat is enough for the attack cursor.
        for (const cServerResourceArmy* a = user.GetFirstSelectedArmy(); a; a = user.GetNextSelectedArmy())
            if (!(a->GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_IN_COMBAT)) {
                cursor = CURSOR_MELEE;
                break;
            }
    } else if (parcel) {
        cursor = ParcelCursor(parcel);
    } else if (port) {
        // Only the player's own port offers docking, and only with a commandable army selected.
        // Otherwise the cursor stays as it is, and the ground rules are not tried.
        if (port->GetOwnerPlayerID() == me)
            for (const cServerResourceArmy* a = user.GetFirstSelectedArmy(); a; a = user.GetNextSelectedArmy())
                if (a->GetArmyData().IsCommandable()) {
                    cursor = 25;  // dock
                    break;
                }
    } else {
        cursor = GroundCursor(x, y);
    }
    if (cursor != -1)
        SetCursor(cursor);
}

// Judges a parcel by the first commandable army of the selection alone; the others do not matter.
// Without one the answer is -1.
int32_t BaseMouseCursor::ParcelCursor(cServerResourceParcel* pParcel)
{
    const int32_t me = gGame.m_User.m_iPlayerID;
    User& user = gGame.m_User;
    cServerResourceArmy* pSelected = user.GetFirstSelectedArmy();
    while (pSelected && !pSelected->GetArmyData().IsCommandable())
        pSelected = user.GetNextSelectedArmy();
    if (!pSelected)
        return -1;
    cServerResourceArmyData* army = &pSelected->GetArmyData();
    // A parcel whose region already holds the player shows no special cursor.
    const cParcelRegion* region = pParcel->GetParcelRegion();
    if (region && region->HasPlayer(me))
        return -1;
    if (pParcel->GetOwnerPlayerID() == me) {
        if (pParcel->CanEnter(*army))
            return CURSOR_ENTRY_VALID;
        // An own parcel that cannot be entered may be under siege by an army; the cursor then
        // tells whether the selection can join it.
        cServerResourceArmyData* besieger = FindBesiegingArmy(pParcel->GetId());
        return besieger ? GetMergeCursor(besieger) : -1;
    }
    // A multiplayer client takes the defenders' value from its own function; the server and
    // single-player games use the regular one.
    const bool client = gGame.IsMultiplayer() && gGame.m_pMessageSystem && !gGame.m_pMessageSystem->IsServer();
    const int32_t defenders = client ? pParcel->GetDefenderValueClient() : pParcel->GetDefenderValue();
    // Defended parcels can be besieged unless their flag forbids it. Undefended ones can be razed,
    // except those for which IsNormalOrEstate holds.
    if (defenders > 0)
        return pParcel->m_uFlagByte & cServerResourceParcel::kNoSiegeFlag ? -1 : 23;  // siege
    return pParcel->IsNormalOrEstate() ? -1 : 24;                                     // raze
}

// Collects facts about the selection and the tile, and leaves the decision to EmptyGroundCursor.
int32_t BaseMouseCursor::GroundCursor(int32_t x, int32_t y)
{
    User& user = gGame.m_User;
    const cServerResourceArmy* pSelected = user.GetFirstSelectedArmy();
    if (!pSelected)
        return -1;
    GroundFacts f;
    for (; pSelected; pSelected = user.GetNextSelectedArmy()) {
        const cServerResourceArmyData* army = &pSelected->GetArmyData();
        // Each fact is true if it holds for any selected army, so a mixed selection can set
        // several at once.
        f.onFriendlyParcel = f.onFriendlyParcel || army->IsOnFriendlyParcel();
        f.onShip = f.onShip || (army->m_uFlags & cServerResourceArmyData::FLAG_ON_SHIP);
        f.forceMarch = f.forceMarch || (army->m_uFlags & cServerResourceArmyData::FLAG_FORCE_MARCH);
        f.retreating = f.retreating || army->IsRetreating();
    }
    const cBaseMap* map = gGame.GetKingdomMap();
    f.tileInMap = map && map->ContainsTile(x, y);
    // Tile data is read only inside the map; outside, the tile facts keep their initial values.
    if (f.tileInMap) {
        f.tileMovable = map->GetMoveCost(true, x, y) != 0xFF;
        f.tileWater = map->TestTileFlags(x, y, 0x1000);
        const int32_t id = map->GetParcelAtTile(x, y);
        const cServerResourceParcel* parcel =
            GetServerGame().GetResourceLevel().m_Parcels.GetParcel(id);
        const cParcelRegion* region = parcel ? parcel->GetParcelRegion() : nullptr;
        f.tileLanding = map->TestTileFlags(x, y, 0x10) && region && region->HasCastleSite();
    }
    return EmptyGroundCursor(f);
}

// False when no drag is active or when either corner of it does not hit a tile.
bool BaseMouseCursor::IsTileInDragRect(cBaseMap* pMap, int32_t x, int32_t y)
{
    if (!pMap || !pMap->m_bSelectionDragActive)
        return false;
    const int32_t* r = pMap->m_SelectionRect;
    int32_t a[2], b[2];
    if (!pMap->PickTile(r[0], r[1], a) || !pMap->PickTile(r[2], r[3], b))
        return false;
    // The drag may run in any direction, so the corners are sorted first: from (9, 2) to (4, 7)
    // becomes (4, 2) to (9, 7). Both ends are included.
    int32_t x0 = std::min(a[0], b[0]), y0 = std::min(a[1], b[1]);
    int32_t x1 = std::max(a[0], b[0]), y1 = std::max(a[1], b[1]);
    pMap->ClampTileRect(x0, y0, x1, y1);
    return x0 <= x && x <= x1 && y0 <= y && y <= y1;
}

// Returns the first army in the list standing on the tile, garrisons excepted. It also sets every
// army's highlight afresh, for the pointer and the drag rectangle, and so must not stop at the
// first hit.
cServerResourceArmyData* BaseMouseCursor::GetArmyUnderMouse(int32_t x, int32_t y)
{
    cBaseMap* kingdom = gGame.GetKingdomMap();
    cServerResourceArmyData* found = nullptr;
    for (auto* node = GetServerGame().GetResourceLevel().m_Armies.GetArmies().Head(); node; node = node->next) {
        cServerResourceArmyData* army = &node->item->GetArmyData();
        army->m_bHighlight = 0;
        int32_t tx = -1, ty = -1;
        army->GetTilePosition(tx, ty);
        if (!found && tx == x && ty == y && !army->IsGarrison()) {
            found = army;
            army->m_bHighlight = 1;
        }
        if (IsTileInDragRect(kingdom, tx, ty))
            army->m_bHighlight = 1;
    }
    return found;
}

// Resets the highlight of each parcel and marks the one found, which is why the loop runs to the
// end.
cServerResourceParcel* BaseMouseCursor::GetParcelUnderMouse(int32_t x, int32_t y)
{
    cServerResourceParcel* found = nullptr;
    for (cServerResourceParcel* parcel : GetServerGame().GetResourceLevel().m_Parcels.GetParcelList()) {
        parcel->m_bHighlight = 0;
        int32_t tx = 0, ty = 0;
        parcel->GetTilePosition(tx, ty);
        // A parcel covers 5 by 5 tiles from its position: one at (10, 20) takes x from 10 to 14
        // and y from 20 to 24. The first match in the list wins.
        if (!found && tx <= x && x <= tx + 4 && ty <= y && y <= ty + 4) {
            found = parcel;
            parcel->m_bHighlight = 1;
        }
    }
    return found;
}

cServerResourceParcel* BaseMouseCursor::FindPortParcelNear(int32_t x, int32_t y)
{
    for (cServerResourceParcel* parcel : GetServerGame().GetResourceLevel().m_Parcels.GetParcelList()) {
        if (!parcel->HasPort())
            continue;
        int32_t sx = -1, sy = -1;
        parcel->GetCastleSiteTile(sx, sy);
        // The site's tile and its eight neighbours count, so the pointer need not be exact.
        if (std::abs(sx - x) <= 1 && std::abs(sy - y) <= 1)
            return parcel;
    }
    return nullptr;
}

cServerResourceBattleObject* BaseMouseCursor::FindCombatNear(const cBaseMap* pMap, int32_t x, int32_t y, int32_t& outX,
                                                       int32_t& outY)
{
    // The tile itself comes first and then its neighbours, so a combat right under the pointer
    // goes before one beside it.
    static constexpr int32_t kSteps[9][2] = {{0, 0},  {-1, -1}, {0, -1}, {1, -1}, {1, 0},
                                             {1, 1},  {0, 1},   {-1, 1}, {-1, 0}};
    if (!pMap || !g_pResourceBattleSystem)
        return nullptr;
    for (const auto& step : kSteps) {
        const int32_t tx = x + step[0], ty = y + step[1];
        if (!pMap->ContainsTile(tx, ty))
            continue;
        // Written for each tile tried, so the values mean something only when a combat is
        // returned.
        outX = tx;
        outY = ty;
        if (cServerResourceBattleObject* combat = g_pResourceBattleSystem->GetCombatAtTile(tx, ty))
            return combat;
    }
    return nullptr;
}

// Garrisons are left out; the first matching army in the list is returned.
cServerResourceArmyData* BaseMouseCursor::FindBesiegingArmy(int32_t parcelId)
{
    for (auto* node = GetServerGame().GetResourceLevel().m_Armies.GetArmies().Head(); node; node = node->next)
        if (cServerResourceArmyData* army = &node->item->GetArmyData();
            !army->IsGarrison() && (army->m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) &&
            army->m_iTargetParcelId == parcelId)
            return army;
    return nullptr;
}

// Tests whether the selected armies can join the target and passes the outcome to MergeCursor. The
// loop ends at the first army that cannot, since one refusal decides the answer.
int32_t BaseMouseCursor::GetMergeCursor(cServerResourceArmyData* pTarget)
{
    int32_t troops = pTarget->GetTroopCompanyCount();
    int32_t others = pTarget->GetCompanyCount() - troops;
    bool anyOther = false, allMerge = true;
    User& user = gGame.m_User;
    for (cServerResourceArmy* pSelected = user.GetFirstSelectedArmy(); pSelected && allMerge;
         pSelected = user.GetNextSelectedArmy()) {
        const cServerResourceArmyData* a = &pSelected->GetArmyData();
        // The target may be selected itself, and an army does not merge with itself. If nothing
        // else is selected, anyOther stays false and no cursor results.
        if (a == pTarget)
            continue;
        anyOther = true;
        allMerge = a->CanMergeWith(*pTarget, troops, others, 0);
    }
    return MergeCursor(anyOther, allMerge, (pTarget->m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) != 0,
                       troops, others, g_ArmyTuning.m_iMaxCompaniesPerArmy, g_ArmyTuning.m_iMaxSiegeCompaniesPerArmy);
}

// Called for two passes: the 3D cursor is queued in the world pass, the sprite drawn in the other.
// While a model is set the sprite is suppressed in both.
bool BaseMouseCursor::Draw(bool bWorldPass)
{
    if (current3D) {
        cBaseMap* map = gGame.GetCurrentMap();
        int32_t tile[2];
        if (bWorldPass && map && map->PickTile(gGame.m_Mouse.m_iX, gGame.m_Mouse.m_iY, tile)) {
            float facing = 0.0f;
            int32_t at[2] = {tile[0], tile[1]};
            // The arrow stands where the drag began and turns towards the mouse; the other models
            // stand on the tile under the mouse with facing 0.
            if (current3D == models3D[0]) {
                facing = FacingAngle(anchorX, anchorY, tile[0], tile[1]);
                at[0] = anchorX;
                at[1] = anchorY;
            }
            // The tile's world position (centre and ground height) in game
            // order; the instance turns it into the renderer's axes itself.
            if (map->ContainsTile(at[0], at[1])) {
                float wx = 0.0f, wy = 0.0f, wz = 0.0f;
                map->GetTileMap().GetTileCenter(at[0], at[1], wx, wy, wz);
                current3D->SetFacing(facing);
                current3D->SetPosition(wx, wy, wz);
                if (g_pGrannySystem)
                    g_pGrannySystem->QueueForRender(current3D, kCursorRenderList);
            }
        }
    } else if (!bWorldPass && currentSprite) {
        // Shifts the picture so that its hot spot, not its corner, lies on the mouse position.
        currentSprite->SetPosition(mouseX - kHotSpotX, mouseY - kHotSpotY);
        currentSprite->Draw(nullptr);
    }
    DrawPoliticalHoverText();
    return true;
}

// Empty unless a region is known and the current dialog is one of the political ones. The dialog
// test is needed because hoverRegion keeps its value after the political map closes.
std::u16string BaseMouseCursor::PoliticalHoverText() const
{
    static constexpr const char16_t* kPoliticalDialogs[] = {
        u"pli_dlg", u"pli_SubPolitics", u"pli_SubNobleHouse_dlg", u"pli_SubNobleHouseInfo_dlg",
        u"pli_SubOfferManager_dlg", u"pli_SubBreakAlliance_dlg", u"pli_Gift_dlg",
    };
    if (hoverRegion == -1 || !g_pDlgSys)
        return {};
    const DlgItem* current = g_pDlgSys->GetCurrentDialog();
    const std::u16string_view name = current && current->GetName() ? current->GetName() : u"";
    if (std::find(std::begin(kPoliticalDialogs), std::end(kPoliticalDialogs), name) == std::end(kPoliticalDialogs))
        return {};
    const cRegion* region = gGame.GetRegion(hoverRegion);
    if (!region)
        return {};
    const cKingdom* kingdom = gGame.GetKingdom(region->GetKingdomID());
    // Region on the first line, kingdom on the second; the second is empty when the region has no
    // kingdom.
    return WFormat(u"%s\n%s", region->GetName(), kingdom ? kingdom->GetName() : u"");
}

void BaseMouseCursor::DrawPoliticalHoverText() const
{
    const std::u16string text = PoliticalHoverText();
    if (text.empty())
        return;
    // g_pDlgSys needs no test here: PoliticalHoverText returns an empty string without it.
    const float scaleX = g_pDlgSys->GetDrawScaleX(), scaleY = g_pDlgSys->GetDrawScaleY();
    // Converts screen pixels back to dialog units: 300 pixels at a scale of 1.5 give 200. A scale
    // of zero or less counts as 1, so there is no division by zero.
    const int32_t x = int32_t(float(mouseX - kHotSpotX) / (scaleX > 0.0f ? scaleX : 1.0f));
    const int32_t y = int32_t(float(mouseY - kHotSpotY) / (scaleY > 0.0f ? scaleY : 1.0f)) - 32;
    gGraphics.DrawDebugText(x, y, text.c_str());
}

void BaseMouseCursor::ShowMouseHelp(const char16_t* pText)
{
    // No balloon appears once a victory candidate is set; -1 stands for none.
    if (!pText || !g_pDlgSys || GetServerGame().m_iVictoryCandidate != -1)
        return;
    const DlgHelpInfo info(pText, g_pDlgSys->FindResource(u"balloon_silver"), nullptr, 0x8080FF, 50, false, nullptr,
                           g_pDlgSys->GetCurrentDelay());
    if (DlgHelp* balloon = g_pDlgSys->ShowHelpBalloon(&info)) {
        balloon->SetJustification(1);
        // Remembered only when one was really shown, so that HideMouseHelp takes down nothing but
        // this cursor's balloon.
        helpBalloon = balloon;
    }
}

void BaseMouseCursor::HideMouseHelp()
{
    if (!helpBalloon)
        return;
    if (g_pDlgSys)
        g_pDlgSys->HideHelpBalloon();
    // Forgotten even if the dialog system is gone, as the pointer is of no more use then.
    helpBalloon = nullptr;
}

void BaseMouseCursor::ShowArmyHelp(cServerResourceArmyData* pArmy)
{
    std::u16string text;
    // An army without a client object, or one that supplies no text, simply gets no balloon.
    if (pArmy && pArmy->m_pClientObject && pArmy->m_pClientObject->GetMouseHelpText(text))
        ShowMouseHelp(text.c_str());
}

void BaseMouseCursor::ShowParcelHelp(cServerResourceParcel* pParcel)
{
    if (!pParcel)
        return;
    const cRegion* region = gGame.GetRegion(pParcel->m_iRegionId);
    std::u16string text = region ? region->GetName() : u"";
    const cParcelRegion* parcelRegion = pParcel->GetParcelRegion();
    // A port goes before a castle site when the parcel has both. The word follows the region's
    // name in brackets, and a token without text leaves the brackets empty.
    const char16_t* token = pParcel->HasPort()                                    ? u"T_MOUSEHELP_Port"
                            : parcelRegion && parcelRegion->HasCastleSite() ? u"T_Landing"
                                                                            : nullptr;
    if (token) {
        const char16_t* suffix = DlgSys::GetTokenText(token);
        text += u" (" + std::u16string(suffix ? suffix : u"") + u")";
    }
    ShowMouseHelp(text.c_str());
}

// Frees all models and sprites and the temporary picture. While the shutdown guard is set it frees
// nothing and returns false, and this holds for the call from the destructor too. Each pointer is
// nulled, so a second call does no harm.
bool BaseMouseCursor::Release()
{
    if (gGame.m_bShutdownGuard)
        return false;
    for (cModelInstance*& model : models3D) {
        delete model;
        model = nullptr;
    }
    for (cBillboardSprite*& sprite : sprites) {
        delete sprite;
        sprite = nullptr;
    }
    DeleteTemporary();
    currentSprite = nullptr;
    current3D = nullptr;
    // The cached results point at objects of the game, so they are dropped along with the cursors.
    companyCached = pieceCached = commandCached = false;
    hoverRegion = -1;
    return true;
}

// ---- the rules of the choice

int32_t BaseMouseCursor::CursorForBattleCommand(int32_t kind, bool valid, bool charge)
{
    // Kinds that aim at something come in pairs of a valid and an invalid cursor: kind 4 gives 1
    // or 2 and kind 16 gives 12 or 13. Kinds 14 and 15 have no invalid picture and use the
    // default. A possible charge changes kinds 0, 2 and 8 only.
    switch (kind) {
    case 0: return charge ? CURSOR_CHARGE : CURSOR_DEFAULT;
    case 2:
    case 8: return charge ? CURSOR_CHARGE : CURSOR_MELEE;
    case 3:
    case 10: return valid ? 5 : 6;
    case 4: return valid ? 1 : 2;
    case 5:
    case 11: return valid ? 3 : 4;
    case 9: return CURSOR_MELEE;
    case 13: return valid ? 14 : 15;
    case 14: return valid ? 19 : 0;
    case 15: return valid ? 20 : 0;
    case 16: return valid ? 12 : 13;
    default: return CURSOR_DEFAULT;
    }
}

// Merges the next company's command k into kind and returns false when the two do not fit. Equal
// kinds stay, different ones within 8 to 11 become 8, and different ones within 2 to 5 become 2.
// So 9 and 10 give 8, 3 and 4 give 2, but 3 and 9 give 0 and stop the caller.
bool BaseMouseCursor::CombineBattleCommand(int32_t& kind, int32_t k)
{
    const auto within = [](int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; };
    // A kind of 0 gives way to whatever comes next, while a k of 0 after another kind ends the
    // merge below.
    if (kind == 0 || kind == k)
        kind = k;
    else if (within(kind, 8, 11) && within(k, 8, 11))
        kind = 8;
    else if (within(kind, 2, 5) && within(k, 2, 5))
        kind = 2;
    else {
        kind = 0;
        return false;
    }
    return true;
}

// Maps the action in progress and the relation with the parcel's owner to a cursor; a mode without
// a rule gives -1. In mode 1, relation 3 gives 16, or 17 if the crusade is the player's own, and
// relation 1 gives 18. In mode 8, relation 3 gives 33 and relation 1 gives 34.
int32_t BaseMouseCursor::PoliticalCursor(int32_t mode, bool ownParcel, int32_t relation, bool crusadeForMe)
{
    switch (mode) {
    case 1:  // declare war
        if (ownParcel)
            return 0;
        if (relation == 3 || relation == 4)
            return crusadeForMe ? 17 : 16;
        return 18;
    case 7:  // offer peace
        if (ownParcel || relation == 3)
            return 0;
        return relation == 4 ? 32 : 31;
    case 8:  // alliance
        if (ownParcel || relation == 4)
            return 0;
        return relation == 3 ? 33 : 34;
    default: return -1;
    }
}

// A target that is besieging uses the entry cursors instead of the merge ones. Say one other army
// is selected: if it cannot merge, the result is 15 for a besieging target and 22 for any other;
// if it can, 14 and 21, unless both company counts exceed their limits.
int32_t BaseMouseCursor::MergeCursor(bool anyOtherSelected, bool allMerge, bool besieging, int32_t troops,
                                     int32_t others, int32_t maxTroops, int32_t maxSiege)
{
    if (anyOtherSelected && !allMerge)
        return besieging ? CURSOR_ENTRY_INVALID : 22;
    if (!anyOtherSelected || (troops > maxTroops && others > maxSiege))
        return -1;
    return besieging ? CURSOR_ENTRY_VALID : 21;
}

// The order sets the priority for mixed selections. If one army is on a friendly parcel and
// another on a forced march, the first test decides: movable water gives 26, any other tile -1,
// and 28 is not reached.
int32_t BaseMouseCursor::EmptyGroundCursor(const GroundFacts& f)
{
    if (f.onFriendlyParcel)
        return f.tileInMap && f.tileMovable && f.tileWater ? 26 : -1;
    if (f.onShip)
        return f.tileInMap && f.tileLanding ? 27 : -1;
    if (f.forceMarch)
        return 28;
    if (f.retreating)
        return 29;
    return -1;
}

// The angle in radians from the anchor tile to the pointed one, with x mirrored. From (10, 10),
// the tile (5, 10) gives 0, (10, 15) gives half pi and (15, 10) gives pi.
float BaseMouseCursor::FacingAngle(int32_t ax, int32_t ay, int32_t px, int32_t py)
{
    return std::atan2(float(py - ay), -float(px - ax));
}

// ---- script function

namespace {

// obj setcursorcallback: keeps a non-null object as the cursor's callback.
int32_t SetCursorCallback(GSInterpreter* p)
{
    const GSObject o = p->PopObject();  // an empty stack raises error 6
    BaseScene* scene = GetCurrentBaseScene();
    // A null object leaves the previous callback in place, so a script cannot clear it this way.
    if (o.IsNull() || !scene || !scene->m_pCursor)
        return 0;
    scene->m_pCursor->callbackType = o.m_uType;
    scene->m_pCursor->callbackValue = o.m_uValue;
    return 0;
}

}  // namespace

// The entry with two nulls marks the end of the table and has to stay last.
const GSOperatorEntry g_CursorFunctions[] = {
    {"setcursorcallback", SetCursorCallback},
    {nullptr, nullptr},
};
