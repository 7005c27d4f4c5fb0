// The combat map's click road: the right-button order drag and its release, the
// left-button selection, the double click and the hover label.
#include "maps/cCombatMap.h"

#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleGameObject.h"
#include "client/cClientBattle.h"
#include "interface/cBattleLevelInterface.h"
#include "core/TextUtil.h"
#include "net/cMessageSystem.h"
#include "render/BaseMouseCursor.h"
#include "render/cGrannySystem.h"
#include "render/ter_BaseScene.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

#include <vector>

bool cCombatMap::s_bRightButtonHeld = false;
bool cCombatMap::s_bSiegeSelection = false;
// RightClickGround writes both values before it sets the held flag, and HandleRightButtonUp reads
// them only while that flag is set, so the -1 start values do not reach the facing and target
// arithmetic.
int32_t cCombatMap::s_PressTile[2] = {-1, -1};

namespace
{
// Null without a current scene or without a cursor in it, so callers test the result before use.
BaseMouseCursor* CombatClickCursor()
{
    BaseScene* scene = GetCurrentBaseScene();
    return scene ? scene->m_pCursor : nullptr;
}

bool CombatClickPaused() { return (gGame.m_uFlags & GAME_FLAG_GAME_PAUSED) != 0; }

// The strip and the action buttons follow a selection made on the map.
void RefreshBattleStrip()
{
    cBattleLevelInterface& ui = *gGame.m_User.m_pBattleInterface;
    ui.UpdateCompanyPanels(ui.m_iSortOrder, gBLIShowSiege);
    gGame.m_User.UpdateCompanySelectionMarkers();
}
}  // namespace

bool cCombatMap::HandleClick(int32_t x, int32_t y, int32_t button)
{
    // This test lets RightClickGround store the pair as a press tile without checking it again.
    if (x == -1 || y == -1)
        return false;
    if (button == 0)
        return LeftClickGround(x, y);
    if (button == 1)
        return RightClickGround(x, y);
    return false;
}

// The press only reports itself as handled; the selection is made when the button comes up, in
// HandleLeftButtonUp.
bool cCombatMap::LeftClickGround(int32_t, int32_t)
{
    return true;
}

bool cCombatMap::RightClickGround(int32_t x, int32_t y)
{
    bool selected = false;
    for (const cCombatCompany& c : GetUserOrderCompanies())
        if (c.alive && c.selected)
        {
            selected = true;
            break;
        }
    s_PressTile[0] = x;
    s_PressTile[1] = y;
    if (BaseMouseCursor* cursor = CombatClickCursor())
    {
        cursor->anchorX = x;
        cursor->anchorY = y;
        // When this is skipped, holdStart keeps its former value, -1 after a completed release.
        // HandleRightButtonUp then counts zero held seconds, which means an order without a
        // facing.
        if (!CombatClickPaused() && selected)
            cursor->holdStart = ModelDrawState().modelClock;
    }
    // Set even when nothing is selected, so the release still reports the click to the scenario
    // script.
    s_bRightButtonHeld = true;
    return true;
}

bool cCombatMap::HandleRightButtonUp(int32_t x, int32_t y)
{
    if (!s_bRightButtonHeld || CombatClickPaused())
        return false;
    BaseMouseCursor* cursor = CombatClickCursor();
    const int32_t pressX = s_PressTile[0], pressY = s_PressTile[1];
    cRightDragRelease r;
    r.buttonHeld = true;
    r.paused = false;
    // The script is asked about the press tile, not the tile of the release. If it takes the
    // click, IssueRightDragOrders reports success without sending an order.
    r.consumedByScript = GetScriptInterface().OnMapClick(pressX, pressY, false);
    r.movementDisabled = GetScriptInterface().IsTroopMovementDisabled();
    const double held = cursor && cursor->holdStart > -1.0f ? double(cursor->GetHoldTime()) : 0.0;
    // Press and release tiles give the facing: from (10, 10) to (10, 14) after 0.8 s is a quarter
    // turn, 0.25.
    r.tilePicked = GetDragFacing(pressX, pressY, true, x, y, held, r.facing);
    // A facing drag is no order while the scenario script forbids facing.
    if (GetScriptInterface().IsFacingDisabled())
        r.tilePicked = false;
    GetScriptInterface().SetRightDragFlag(r.tilePicked);
    // Half a tile is added to aim at the tile's centre: tile 3 with a tile size of 10 gives 35.
    r.pressPoint[0] = (float(pressX) + 0.5f) * m_fTileSizeX;
    r.pressPoint[1] = (float(pressY) + 0.5f) * m_fTileSizeY;
    // Without a cursor the kind stays 0, which IssueRightDragOrders treats as a move.
    if (cursor)
    {
        bool valid = true;
        cursor->GetBattleCommand(r.targetKind, valid);
        if (const cClientCompany* target = cursor->GetTargetCompany())
            r.targetId = target->m_iCompanyId;
    }
    // Passed as pointers because IssueRightDragOrders clears the pressed byte in the game object
    // once it has used it.
    r.wHeld = &gGame.m_bWHeld;
    r.wPressed = &gGame.m_bWPressed;
    // The minimum corner stays at 0, so the area spans the whole map.
    cBattleArea area;
    area.maxX = float(GetWidthInTiles()) * m_fTileSizeX;
    area.maxY = float(GetHeightInTiles()) * m_fTileSizeY;
    bool ok = true;
    if (g_pClientBattle)
        r.battle = g_pClientBattle->m_iBattleID;
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        ok = IssueRightDragOrders(*messages, area, GetUserOrderCompanies(), r);
    // Cleared whatever the orders returned: r.buttonHeld is only a copy, and the static flag would
    // otherwise outlive the release.
    s_bRightButtonHeld = false;
    if (!ok)
        return false;
    if (cursor)
    {
        cursor->holdStart = -1.0f;
        cursor->SetCursor(0);
    }
    return true;
}

bool cCombatMap::HandleLeftButtonUp(int32_t x, int32_t y)
{
    // The script comes first; a click it takes leaves the selection as it was.
    if (GetScriptInterface().OnMapClick(x, y, true))
        return true;
    if (!g_pClientBattle)
        return true;
    const int32_t me = gGame.m_User.m_iPlayerID;
    int32_t counted = 0;
    for (cClientCompany* c : g_pClientBattle->m_Companies)
    {
        if (!c || c->m_iOwnerPlayerId != me || c->m_iUnitCount < 1)
            continue;
        // This only adds companies: one that was selected before stays selected without a
        // highlight.
        if (c->m_bHighlight && !c->m_bSelected)
            c->m_bSelected = true;
        if (c->m_bSelected)
            ++counted;
    }
    // The unit classes of the companies come with the battle simulation; until
    // then every selected company counts as one below the siege classes.
    if (counted > 0)
        s_bSiegeSelection = false;
    RefreshBattleStrip();
    return true;
}

void cCombatMap::SelectInQuad(const float p0[3], const float p1[3], const float p2[3], const float p3[3], int32_t)
{
    if (gGame.IsMapEditorActive() || !g_pClientBattle)
        return;
    const int32_t me = gGame.m_User.m_iPlayerID;
    // One object inside the quad is enough to select its whole company; several objects of a
    // company pass the same company to AddToSelection again.
    for (const cServerBattleGameObject* o : g_pClientBattle->m_Objects)
    {
        cClientCompany* c = o ? o->m_pCompany : nullptr;
        if (!c || c->m_iOwnerPlayerId != me)
            continue;
        float ground[3];
        GetObjectGroundPosition(o->m_Position, ground);
        if (PointInQuad(ground[0], ground[1], p0[0], p0[1], p1[0], p1[1], p2[0], p2[1], p3[0], p3[1]))
            gGame.m_User.m_pBattleInterface->AddToSelection(c);
    }
    RefreshBattleStrip();
}

bool cCombatMap::HandleDoubleClick(int32_t sx, int32_t sy)
{
    int32_t tile[2];
    if (!PickTile(sx, sy, tile))
        return false;
    // A gate of the user's castle under the tile opens or closes once castles
    // stand on the battle map.
    return true;
}

bool cCombatMap::ShowHoverInfo(int32_t, int32_t)
{
    BaseMouseCursor* cursor = CombatClickCursor();
    // Stays -1 without a cursor or a castle piece, and GetHoverLabel then falls back to the
    // terrain label.
    int32_t pieceKind = -1;
    if (cursor)
        if (const cServerBattleCastleComponent* piece = cursor->GetCastlePieceUnderMouse())
            pieceKind = piece->m_iComponentKind;
    // The unit type names of companies come with the battle simulation.
    m_HoverLabel = GetHoverLabel(nullptr, pieceKind);
    if (cursor)
        cursor->ShowMouseHelp(Utf8ToU16(m_HoverLabel).c_str());
    return true;
}
