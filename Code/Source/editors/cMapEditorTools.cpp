// The map editor's brushes, mouse dispatch and tools: elevation, terrain,
// border posts and parcel sites, the scenario tools, objects, roads, rivers,
// fords, the level fill, the highlight and the debug lines.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "client/cClientCastleComponentASM.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectList.h"
#include "core/CrtRand.h"
#include "core/GSInterpreter.h"
#include "core/RandomGenerator.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSlider.h"
#include "dialog/DlgSys.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "maps/cBaseMap.h"
#include "maps/cDecorationSprites.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapObjectDatabase.h"
#include "maps/cOverviewMap.h"
#include "maps/cTileMap.h"
#include "render/cModelInstance.h"
#include "render/gfx_Graphics.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceObject.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "editors/cRiverEditor.h"
#include "terrain/ter_River.h"

// Turns mouse events into edits of the current map and shows what the next click would touch. Each
// handler stores the cursor tile, then picks one tool from the bits of m_iEditActions; the tools
// take no coordinates and read that stored tile. The painting tools ask for the brush rectangle
// and its tiles, hand a tile's former value to m_pUndo before or beside the write, and then have
// the map refreshed. m_iSpriteTypeID is shared and changes its meaning with the active tool. This
// flag is zero while a mouse move is handled, which keeps the undo number from advancing between
// the steps of a drag.
uint8_t gUndoStrokeClosed = 1;
uint8_t gShowRoads = 0;
// The last mark handed out by Fill. Every fill takes the next number, so the stamps of earlier
// fills go stale by themselves and need no clearing; zero is the value of a tile not yet visited.
int32_t cTerrainLevelFill::s_iStamp = 0;

int32_t gTileGridMode = 0;

// Returns the variable itself, so a caller can change the mode as well as read it.
int32_t& TileGridMode() { return gTileGridMode; }

void CycleTileGridMode()
{
    int32_t& mode = TileGridMode();
    // The cycle runs 0, 2, 3 and back to 0. A mode of 1, or any other value, also falls back to 0.
    mode = mode == 0 ? 2 : mode == 2 ? 3 : 0;
}

namespace
{
// The brush start columns and widths by brush index.
constexpr int32_t kBrushStart[5][2] = {{0, 1}, {1, 1}, {2, 1}, {3, 4}, {5, 10}};
constexpr uint16_t kRoadBit = TILE_FLAG_EDITOR_ROAD;
constexpr uint16_t kRiverBit = TILE_FLAG_RIVER;
constexpr uint16_t kFordBit = TILE_FLAG_FORD;
// A tile with this bit is skipped by DrawRoads both when adding and when removing.
constexpr uint16_t kNoRoadBit = TILE_FLAG_IMPORTED_ROAD;
// The page says which overlay of the tile map is written, the tileset what is stored there; -1 in
// place of the tileset takes the overlay off.
constexpr int32_t kRoadPage = 6, kRoadTileset = 6;
// DrawFords recognises a river tile by finding this tileset on this page, not by the river flag,
// so the flag and the overlay have to change together.
constexpr int32_t kRiverPage = 5, kRiverTileset = 5;

// Null outside the map editor, even when a map is loaded. The tools start with this test, so a
// stray call during play changes nothing.
cBaseMap* EditorMap() { return gGame.IsMapEditorActive() ? gGame.GetCurrentMap() : nullptr; }

void CloseStrokeGroup()
{
    // Called at the end of a painting pass. During OnMouseMove the flag is zero and the number
    // stays, so the passes of successive moves share one undo number; a pass run from a button
    // press advances it.
    if (gUndoStrokeClosed)
        ++cUndo::m_UndoNumber;
}

void RedrawOverview(cBaseMap& map, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    // A map may have no overview, in which case there is nothing to redraw.
    if (cOverviewMap* pOverview = map.GetOverviewMap())
        pOverview->RedrawRegion(x0, x1, y0, y1);
}

cParcelRegion* ParcelRecord(int32_t parcel)
{
    cParcelRegionlist* pList = gGame.GetParcelRegionList();
    // Valid parcel numbers run from 1 to 499. The 0 or -1 that CursorParcel can give ends here as
    // null, so callers pass its result on without a test of their own.
    if (!pList || parcel < 1 || parcel > 499)
        return nullptr;
    cParcelRegion* pRecord = pList->Get(parcel);
    // An entry whose own id is -1 counts as no parcel, although the list holds an object for it.
    return pRecord && pRecord->m_iParcelId != -1 ? pRecord : nullptr;
}

int32_t CursorParcel(const cMapEditor& editor)
{
    // This reads the current map directly, so unlike EditorMap it does not ask whether the editor
    // is active. On a map other than the kingdom map the answer is -1.
    const cBaseMap* pMap = gGame.GetCurrentMap();
    return pMap && pMap->IsKingdomMap() ? pMap->GetParcelAtTile(editor.m_iCursorX, editor.m_iCursorY) : -1;
}

void HighlightParcelBorders(int32_t parcel)
{
    // The cast is valid only because IsKingdomMap is tested first. The number goes through
    // unchanged, so a cursor over no parcel replaces the former highlight too.
    if (cBaseMap* pMap = gGame.GetCurrentMap(); pMap && pMap->IsKingdomMap())
        static_cast<cKingdomMap*>(pMap)->GetBorderSystem().SetHighlightValue(parcel);
}

DlgItem* EditorItem(const char16_t* pName)
{
    // Null when the dialog system is not up or the item is not found, so each user tests the
    // result before touching the item.
    return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr;
}

bool SameText(const char* a, const char* b)
{
    // The casts matter: std::tolower is undefined for a negative char other than EOF, and plain
    // char may be signed.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // The loop ends at the shorter text, so the ends are compared too: "Add_Road" against
    // "Add_Roads" leaves a zero against an 's' and is unequal.
    return *a == *b;
}

float RandomFloat(RandomGenerator& random, float lo, float hi) { return float(random.FloatRange(lo, hi)); }

// The remainder runs from 0 to 10000, so both ends can be reached. From -3 to 3, a draw of 5000
// gives 0.
float RandomIn(float lo, float hi) { return lo + (hi - lo) * float(CrtRand() % 10001) / 10000.0f; }

// A terrain brush code of a type (editor types of kind 10 carry one in their
// option value); -1 for the objects.
int32_t TerrainBrushCode(const cMapObjectType* pType)
{
    // A null type and an option value outside 0 to 16 give -1 as well. PlaceAtBrush splits the
    // accepted range into 0 to 5, 6 to 11 and 12 to 16.
    return pType && pType->category == MAPOBJ_EDITOR_OTHER && pType->optionValue >= 0 && pType->optionValue <= 16
               ? pType->optionValue
               : -1;
}
}  // namespace

// ---------------------------------------------------------------------------
// Brushes

void cEditorBrush::Build(int32_t c, int32_t w0)
{
    // Lists the tiles of a round outline row by row, relative to its top left corner. Each row
    // starts one column further left and is two wider until it spans the diameter, so the start
    // values fit when 2 * c + w0 equals the diameter. With c = 1, w0 = 1 and a diameter of 3 the
    // rows are 1, 3 and 1 tiles wide. A diameter of zero or less leaves the list empty.
    m_Points.clear();
    const int32_t D = m_iDiameter;
    if (D <= 0)
        return;
    int32_t x = c, w = w0, full = 0;
    bool growing = true;
    for (int32_t j = 0; j < D; ++j)
    {
        for (int32_t i = 0; i < w; ++i)
            m_Points.emplace_back(x + i, j);
        if (w == D)
        {
            // As many full rows are kept as the first row has tiles, which makes the outline as
            // tall as it is wide. With c = 3, w0 = 4 and a diameter of 10 the widths are 4, 6, 8,
            // then 10 four times, then 8, 6, 4: ten rows.
            if (++full >= w0)
                growing = false, x += 1, w -= 2;
        }
        else if (growing)
            x -= 1, w += 2;
        else
            x += 1, w -= 2;
    }
}

bool cEditorBrush::Contains(int32_t x, int32_t y) const
{
    // The coordinates count from the brush's corner, not from the map's; BrushCovers does the
    // subtraction. The search is linear in the number of points.
    return std::find(m_Points.begin(), m_Points.end(), cEditorTile(x, y)) != m_Points.end();
}

void cMapEditor::RebuildBrush(int32_t index)
{
    if (index < 0 || index >= 5)
        return;
    // Build reads the brush's m_iDiameter, so a new diameter has to be stored before this call, or
    // the points keep the old outline.
    m_Brushes[index].Build(kBrushStart[index][0], kBrushStart[index][1]);
}

bool cMapEditor::GetBrushRect(const cBaseMap& map, int32_t& x0, int32_t& x1, int32_t& y0, int32_t& y1) const
{
    // The size is clamped to the five brushes before it is used as an index.
    const int32_t D = m_Brushes[std::clamp<int32_t>(m_cBrushSize, 0, 4)].m_iDiameter;
    x0 = m_iCursorX - D / 2;
    y0 = m_iCursorY - D / 2;
    // Both ends are inclusive. A diameter of 3 with the cursor on column 10 gives 9 to 12, so the
    // rectangle is four tiles across, one more than the diameter.
    x1 = x0 + D;
    y1 = y0 + D;
    x0 = std::max(x0, 0);
    y0 = std::max(y0, 0);
    x1 = std::min(x1, map.GetWidthInTiles() - 1);
    y1 = std::min(y1, map.GetHeightInTiles() - 1);
    // False when the clamped rectangle is empty, as with a cursor far off the map. The four
    // outputs are written in either case.
    return x0 <= x1 && y0 <= y1;
}

bool cMapEditor::BrushCovers(int32_t x, int32_t y, int32_t x0, int32_t y0) const
{
    // Any shape but the round one fills the whole rectangle. The round points span 0 to the
    // diameter less one, so the far row and column of the rectangle are not covered by a round
    // brush.
    return m_iBrushShape != BRUSH_ROUND || m_Brushes[std::clamp<int32_t>(m_cBrushSize, 0, 4)].Contains(x - x0, y - y0);
}

std::vector<cEditorTile> cMapEditor::GetBrushTiles(const cBaseMap& map) const
{
    std::vector<cEditorTile> tiles;
    int32_t x0, x1, y0, y1;
    // The negative test is needed beside the rectangle: with the cursor at -1 a brush can still
    // reach column 0, and the clamped rectangle would not be empty.
    if (m_iCursorX < 0 || m_iCursorY < 0 || !GetBrushRect(map, x0, x1, y0, y1))
        return tiles;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            if (BrushCovers(x, y, x0, y0))
                tiles.emplace_back(x, y);
    return tiles;
}

// ---------------------------------------------------------------------------
// Mouse dispatch

bool cMapEditor::OnLeftButtonDown(int32_t x, int32_t y)
{
    // The cursor has to be stored before the dispatch, since the tools find their tile there.
    m_iCursorX = x, m_iCursorY = y;
    // Several bits may be set together, and the first match in this chain wins. Moving a test
    // changes which tool runs for such a combination.
    const int32_t a = m_iEditActions;
    if (a & EDIT_ELEVATION)
        ElevationTool();
    else if (a & EDIT_TERRAIN)
        PaintTerrain();
    else if (a & EDIT_BUILDINGS)
    {
        // In the other edit modes a press with the buildings bit places nothing here, but it still
        // keeps the later tools from running.
        if (GetEditMode() == EDIT_CASTLE)
            OnCastleEditorClick();
    }
    else if (a & EDIT_BORDER_POSTS)
        BorderPostTool();
    else if (a & EDIT_ACTION_CREATE_REGIONS)
        RegionTool();
    else if (a & EDIT_ACTION_PARCEL_DEVELOPMENT)
        ShowParcelValues();
    else if (a & EDIT_ACTION_CREATE_KINGDOMS)
        KingdomTool();
    else if (a & EDIT_ACTION_CREATE_ESTATES)
        EstateTool();
    else if (a & EDIT_ACTION_CREATE_HOUSES)
        HouseTool();
    else if (a & EDIT_ACTION_SCENARIO_VASSAL)
        VassalTool();
    else if (a & EDIT_ACTION_KNIGHT_PLACEMENT)
        PlaceKnightStart();
    else if (a & EDIT_ACTION_CASTLE_PLACEMENT)
        CastlePlacementTool();
    else if (a & EDIT_SPRITES)
        PlaceAtBrush();
    else if (a & EDIT_RIVER_PROPERTIES)
        m_pRiverEditor->OnClick();
    else if (a & EDIT_OTHERS)
        AddRoadRiverFord();
    else if (a & EDIT_DELETE)
    {
        // Selecting only adds, and skips what is already selected. Without the clear, objects
        // picked earlier would be deleted along with those under the cursor.
        m_Selection.clear();
        SelectObjectsAtTile(x, y);
        DeleteSelected(true);
    }
    // Runs after every press, even when no tool matched.
    RunEditCallback();
    return true;
}

bool cMapEditor::OnMouseMove(int32_t x, int32_t y)
{
    // Holds the undo number for the whole handler. There must be no early return before the flag
    // is set again below, or later presses would stop closing their groups.
    gUndoStrokeClosed = 0;
    m_iCursorX = x, m_iCursorY = y;
    const bool left = gGame.m_Mouse.m_bLeftDown != 0;
    const bool right = gGame.m_Mouse.m_bButtonDown != 0;
    // Only the tools that paint or place along a drag have a branch here. The region, kingdom,
    // house and vassal tools toggle something, so they act on the press alone; otherwise a drag
    // inside one parcel would flip it at each move.
    const int32_t a = m_iEditActions;
    if (a & EDIT_ELEVATION)
    {
        if (left)
            ElevationTool();
    }
    else if (a & EDIT_TERRAIN)
    {
        if (left)
            PaintTerrain();
        else if (right)
            PickTileLayer();
    }
    else if (a & (EDIT_BUILDINGS | EDIT_BORDER_POSTS))
        ;
    else if (a & EDIT_SPRITES)
        OnEditorLeftDrag();
    else if (a & EDIT_OTHERS)
        OnEditorRightDrag();
    // The callback follows each move, whether or not a button is down.
    RunEditCallback();
    gUndoStrokeClosed = 1;
    return true;
}

bool cMapEditor::OnLeftButtonUp(int32_t x, int32_t y)
{
    m_iCursorX = x, m_iCursorY = y;
    if (m_iEditActions & EDIT_BORDER_POSTS)
        return true;
    // The press already deleted its selection and left the list empty, so this takes only what has
    // been selected since.
    if (m_iEditActions & EDIT_DELETE)
        DeleteSelected(true);
    else if (m_iEditActions & EDIT_RIVER_PROPERTIES)
        m_pRiverEditor->OnRelease();
    return true;
}

bool cMapEditor::OnEditorRightClick(int32_t x, int32_t y)
{
    m_iCursorX = x, m_iCursorY = y;
    const int32_t a = m_iEditActions;
    // The elevation tools have no right click action, and in castle mode this return also keeps
    // the click from ending the placement.
    if (a & EDIT_ELEVATION)
        return true;
    // Tells whether a branch took the click. It decides only whether a castle placement ends; the
    // return value is true in any case.
    bool handled = true;
    if (a & EDIT_TERRAIN)
        PickTileLayer();
    else if ((a & EDIT_BUILDINGS) && GetEditMode() == EDIT_KINGDOM_MAP)
        ;
    else if (a & EDIT_BUILDINGS)
        handled = false;
    else if ((a & EDIT_BORDER_POSTS) && !(a & EDIT_BUILDINGS))
        PickParcel();
    else if ((a & EDIT_SPRITES) && !(a & EDIT_BUILDINGS))
    {
        // The button is marked as released so that the next mouse move does not go on deleting
        // through OnEditorLeftDrag.
        gGame.m_Mouse.m_bButtonDown = 0;
        DeleteObjectsAtCursor();
    }
    else if ((a & EDIT_OTHERS) && !(a & EDIT_BUILDINGS))
        RemoveRoadRiverFord();
    else if ((a & (EDIT_ACTION_SCENARIO_VASSAL | EDIT_ACTION_KNIGHT_PLACEMENT)) && !(a & EDIT_BUILDINGS))
        SelectKnightForPlacement();
    else
        handled = false;
    // In castle mode a right click that no tool used puts down the piece being placed.
    if (!handled && GetEditMode() == EDIT_CASTLE)
        EndPlacement();
    return true;
}

void cMapEditor::RunEditCallback()
{
    // A null script value means that no callback is set.
    if (m_EditCallback.m_uType == GS_NULL)
        return;
    GSInterpreter* pInterp = gGame.GetInterpreter();
    if (!pInterp)
        return;
    // The argument has to be on the interpreter's stack before the call.
    pInterp->PushInteger(CB_UNDOBUTTON);
    pInterp->CallChecked(m_EditCallback.m_uType, m_EditCallback.m_uValue, -1);
}

// ---------------------------------------------------------------------------
// Elevation

void cMapEditor::ElevationTool()
{
    if (!EditorMap())
        return;
    // For the elevation tools this member holds the mode. PaintTerrain reads the same member as a
    // layer, the border post tools as the kind of site, so it has to be set anew when the tool
    // changes.
    switch (m_iSpriteTypeID)
    {
    case ELEVATION_NORMAL: SetBrushElevation(m_fEditorElevation); break;
    case ELEVATION_AUTOSMOOTH:
        // The brush area gets its height first; the rings that follow lie around it and are
        // computed from the same value.
        SetBrushElevation(m_fEditorElevation);
        AutoSmoothElevation(m_fEditorElevation);
        break;
    case ELEVATION_SMOOTH: SmoothElevation(); break;
    case ELEVATION_NOISE: NoiseElevation(); break;
    case ELEVATION_EYEDROPPER: PickElevation(); break;
    // An unknown mode leaves before the group is closed, so the undo number does not move.
    default: return;
    }
    CloseStrokeGroup();
}

void cMapEditor::SetBrushElevation(float E)
{
    cBaseMap* pMap = EditorMap();
    if (!pMap)
        return;
    int32_t x0, x1, y0, y1;
    if (!GetBrushRect(*pMap, x0, x1, y0, y1))
        return;
    pMap->InvalidateTileRect(x0, y0, x1, y1);
    bool any = false;
    for (const auto& [x, y] : GetBrushTiles(*pMap))
    {
        // The former height is read and recorded before the write, which would destroy it.
        m_pUndo->AddElevation(x, y, pMap->GetTileElevation(x, y));
        pMap->SetTileElevation(x, y, E);
        any = true;
    }
    // The terrain is invalidated once after the loop, and not at all when the brush covered no
    // tile.
    if (any)
        pMap->InvalidateTerrain(true);
}

void cMapEditor::SmoothElevation()
{
    // Gives every tile of the brush rectangle, grown by one tile, the mean height of that area.
    // The brush shape plays no part. A brush of diameter 1 away from the map's edge takes 16
    // tiles; with fifteen at 2 and one at 18 the sum is 48 and all become 3.
    cBaseMap* pMap = EditorMap();
    int32_t x0, x1, y0, y1;
    if (!pMap || !GetBrushRect(*pMap, x0, x1, y0, y1))
        return;
    x0 = std::max(x0 - 1, 0), y0 = std::max(y0 - 1, 0);
    x1 = std::min(x1 + 1, pMap->GetWidthInTiles() - 1), y1 = std::min(y1 + 1, pMap->GetHeightInTiles() - 1);
    pMap->InvalidateTileRect(x0, y0, x1, y1);
    double sum = 0;
    int32_t count = 0;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
            sum += pMap->GetTileElevation(x, y), ++count;
    // An area whose heights sum to zero or less is left as it is, and nothing is recorded.
    if (sum <= 0 || count <= 0)
        return;
    const float mean = float(sum / count);
    // This needs a second walk: writing while summing would mix new heights into the mean.
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x)
        {
            m_pUndo->AddElevation(x, y, pMap->GetTileElevation(x, y));
            pMap->SetTileElevation(x, y, mean);
        }
    pMap->InvalidateTerrain(true);
}

void cMapEditor::NoiseElevation()
{
    cBaseMap* pMap = EditorMap();
    int32_t x0, x1, y0, y1;
    if (!pMap || !GetBrushRect(*pMap, x0, x1, y0, y1))
        return;
    // A displacement field over the brush from its current whole elevations:
    // 400 random lines, each raising one side and lowering the other by a
    // step that shrinks with the roughness.
    const int32_t W = x1 - x0 + 1, H = y1 - y0 + 1;
    // One value per tile of the rectangle, row after row, so the tile at (x, y) is found at (y -
    // y0) * W + (x - x0).
    std::vector<float> field(size_t(W * H));
    for (int32_t y = 0; y < H; ++y)
        for (int32_t x = 0; x < W; ++x)
            field[size_t(y * W + x)] = std::trunc(pMap->GetTileElevation(x0 + x, y0 + y));
    const int seed = std::rand();
    // The shared generator is seeded here too, so later draws from CrtRand follow on from this
    // seed.
    CrtSrand(unsigned(seed));
    RandomGenerator random(seed > 1 ? seed : 2);
    constexpr int32_t kIterations = 400;
    constexpr float kRoughness = 0.2f;
    for (int32_t i = 0; i < kIterations; ++i)
    {
        // A random point inside the rectangle and a random direction fix the line of this round.
        const float px = RandomFloat(random, 0.0f, float(W)), py = RandomFloat(random, 0.0f, float(H));
        const float a = RandomFloat(random, 0.0f, 6.2831853f);
        const float dx = std::cos(a), dy = std::sin(a);
        // The step falls in a straight line from 0.2 in the first round to 0.1 in round 200 and
        // 0.0005 in the last. Summed up, no height can move by more than about 40.1.
        const float step = kRoughness * (1.0f - float(i) / kIterations);
        for (int32_t y = 0; y < H; ++y)
            for (int32_t x = 0; x < W; ++x)
                field[size_t(y * W + x)] += ((float(x) - px) * dy - (float(y) - py) * dx) > 0 ? step : -step;
    }
    // The field was worked out for the whole rectangle, but only the tiles the brush covers are
    // recorded and written.
    for (const auto& [x, y] : GetBrushTiles(*pMap))
    {
        m_pUndo->AddElevation(x, y, pMap->GetTileElevation(x, y));
        pMap->SetTileElevation(x, y, field[size_t((y - y0) * W + (x - x0))]);
        pMap->InvalidateTileRect(x0, y0, x1, y1);
    }
    pMap->InvalidateTerrain(true);
}

void cMapEditor::BlendTileElevation(cBaseMap& map, int32_t x, int32_t y, float target, float weight)
{
    // The rings of AutoSmoothElevation run over the map's edge, and those tiles are dropped here.
    if (!map.ContainsTile(x, y))
        return;
    // The undo record keeps the exact height, while the blend below works with its whole part.
    const float h = map.GetTileElevation(x, y);
    m_pUndo->AddElevation(x, y, h);
    // The weight is the share of the old height, not of the target. For a target of 6, an old
    // height of 2.7 and a weight of 0.25 the result is 0.75 * 6 + 0.25 * 2 = 5.
    map.SetTileElevation(x, y, std::trunc((1.0f - weight) * target + weight * std::trunc(h)));
}

void cMapEditor::AutoSmoothElevation(float E)
{
    // Slopes the ground around the brush by walking one ring of tiles for each whole unit of the
    // height, from the brush outwards. SetBrushElevation is expected to have set the brush itself
    // before.
    cBaseMap* pMap = EditorMap();
    int32_t x0, x1, y0, y1;
    if (!pMap || !GetBrushRect(*pMap, x0, x1, y0, y1))
        return;
    // A height of 4.5 or -4.5 gives four rings. Below 1 in size there is no ring, and the
    // surroundings stay as they are.
    const int32_t n = int32_t(std::fabs(E));
    if (n == 0)
        return;
    // The step keeps the sign of E, so a pit is sloped in the same way as a hill. For 4.5 it is
    // 1.125.
    const float step = E / float(n);
    pMap->InvalidateTileRect(x0 - n, y0 - n, x1 + n, y1 + n);
    // The rings lie along the brush rectangle grown by i tiles (the round
    // brushes take the same rings).
    for (int32_t i = 1; i <= n; ++i)
    {
        // The targets fall while the old ground gains weight. With E = 4, ring 1 aims at 2 and
        // keeps a quarter of the old height; ring 4 aims at -1 with a weight of 1, so it keeps its
        // old heights, cut to whole numbers.
        const float target = E - float(i + 1) * step, weight = float(i) / float(n);
        for (int32_t x = x0 - i; x <= x1 + i; ++x)
            BlendTileElevation(*pMap, x, y0 - i, target, weight);
        for (int32_t y = y0 - i + 1; y <= y1 + i - 1; ++y)
            BlendTileElevation(*pMap, x0 - i, y, target, weight);
        // The bottom and right sides lie one tile closer in than the top and left ones, so ring 1
        // runs along the rectangle's own last row and column.
        for (int32_t x = x0 - i + 1; x <= x1 + i; ++x)
            BlendTileElevation(*pMap, x, y1 + i - 1, target, weight);
        for (int32_t y = y0 - i + 1; y <= y1 + i; ++y)
            BlendTileElevation(*pMap, x1 + i - 1, y, target, weight);
    }
    pMap->InvalidateTerrain(true);
}

void cMapEditor::PickElevation()
{
    // Reads the height under the cursor into the dialog and changes nothing on the map.
    cBaseMap* pMap = EditorMap();
    if (!pMap || !pMap->ContainsTile(m_iCursorX, m_iCursorY))
        return;
    const float e = pMap->GetTileElevation(m_iCursorX, m_iCursorY);
    // The item's kind is checked before the cast. The slider counts from 10 below zero, so a
    // height of 3 sets position 13.
    if (DlgItem* pSlider = EditorItem(u"Map_Editor_Elevation_Height"); pSlider && pSlider->GetItemType() == DLG_KIND_SLIDER)
        static_cast<DlgSlider*>(pSlider)->SetPosition(int32_t(e + 10.0f));
    ShowElevationReading(int32_t(e));
}

void cMapEditor::ShowElevationReading(int32_t value)
{
    // The button is optional; without it the reading is simply not shown.
    if (DlgItem* pButton = EditorItem(u"Map_Editor_Elevation_ReadingButton"))
        pButton->SetText(WFormat(u"%d", value).c_str(), false, true);
}

// ---------------------------------------------------------------------------
// Terrain

void cMapEditor::PaintTerrain()
{
    cBaseMap* pMap = EditorMap();
    // The layer to paint; -1 means that none is chosen.
    const int32_t L = m_iSpriteTypeID;
    int32_t x0, x1, y0, y1;
    if (!pMap || L == -1 || !GetBrushRect(*pMap, x0, x1, y0, y1))
        return;
    m_Points.clear();
    // The generator lives across calls and starts from a fixed value, so each pass seeds CrtRand
    // differently while the row of seeds is the same in every run.
    static RandomGenerator s_Seeds(7);
    CrtSrand(unsigned(s_Seeds.NextSeed()));
    for (const auto& [x, y] : GetBrushTiles(*pMap))
    {
        const int32_t former = pMap->GetTopTileLayer(x, y);
        // A tile already on the layer gets no write and no undo record, so dragging over painted
        // ground does not pile up actions.
        if (former == L)
            continue;
        m_pUndo->AddTerrain(x, y, former);
        pMap->SetTileLayer(x, y, L);
    }
    // A square brush's edge takes the higher layer of the tiles just outside
    // it; each changed edge tile is recorded, so that an undo restores it.
    if (!(x1 - x0 == 1 && y1 - y0 == 1))
    {
        // Takes a tile just outside the rectangle and the edge tile facing it. Outside tiles that
        // are off the map are ignored.
        auto raiseEdge = [&](int32_t ox, int32_t oy, int32_t ix, int32_t iy) {
            if (!pMap->ContainsTile(ox, oy) || !BrushCovers(ix, iy, x0, y0))
                return;
            if (m_iBrushShape == BRUSH_ROUND && BrushCovers(ox, oy, x0, y0))
                return;
            const int32_t outside = pMap->GetTopTileLayer(ox, oy);
            // Only a higher layer outside counts, and a round brush stops here at the latest.
            // Painting layer 2 beside a tile of layer 5 turns the edge tile to 5; beside layer 1
            // it stays at 2.
            if (m_iBrushShape == BRUSH_ROUND || outside <= L)
                return;
            const int32_t inside = pMap->GetTopTileLayer(ix, iy);
            if (inside == outside)
                return;
            // This is a second record for a tile that the loop above may have recorded already.
            // Undoing the newest first passes through the painted layer back to the original one.
            m_pUndo->AddTerrain(ix, iy, inside);
            pMap->SetTileLayer(ix, iy, outside);
        };
        for (int32_t x = x0; x <= x1; ++x)
            raiseEdge(x, y0 - 1, x, y0), raiseEdge(x, y1 + 1, x, y1);
        for (int32_t y = y0; y <= y1; ++y)
            raiseEdge(x0 - 1, y, x0, y), raiseEdge(x1 + 1, y, x1, y);
    }
    // The matching waits until the brush and its edges are final, since a tile's look depends on
    // its neighbours' layers.
    pMap->RematchTiles(x0, x1, y0, y1);
    CloseStrokeGroup();
    RedrawOverview(*pMap, x0 - 2, x1 + 2, y0 - 2, y1 + 2);
}

void cMapEditor::PickTileLayer()
{
    // The picked layer goes into the member that PaintTerrain reads, so the next stroke paints
    // with it.
    if (cBaseMap* pMap = EditorMap())
        m_iSpriteTypeID = pMap->GetTopTileLayer(m_iCursorX, m_iCursorY);
}

void cMapEditor::PaintTerrainVariant(int32_t code)
{
    // Writes the terrain byte of each brush tile on the kingdom map. As used here, the byte holds
    // a level in its low five bits, the variant in 0x60 and a 0x80 mark that makes the level fill
    // leave it alone.
    cBaseMap* pMap = EditorMap();
    if (!pMap || !pMap->IsKingdomMap())
        return;
    const int32_t v = code <= 5 ? 0x40 : 0x20;
    // The caller must set this member first: PlaceAtBrush derives it from the same code.
    const int32_t L = m_iEditorDensity;
    const std::vector<cEditorTile> tiles = GetBrushTiles(*pMap);
    // Codes 0 and 6 are the erasing ones; the others write a fixed level. Code 3 comes with L = 1
    // and gives 0x40 | 1 | 0x80 = 0xC1, while code 2 comes with L = 0 and writes a plain zero.
    if (code != 0 && code != 6)
    {
        for (const auto& [x, y] : tiles)
            pMap->SetTerrainByte(x, y, L == 0 ? uint8_t(0) : uint8_t(((v | L) & 0xFF) | 0x80));
        return;
    }
    // Erasing: the tiles just outside the brush of the same variant lose their
    // levels too, and the regions left are filled anew.
    m_Points.clear();
    int32_t x0, x1, y0, y1;
    // The result can be ignored: when there is no rectangle the tile list is empty too, and the
    // loops below have nothing to do.
    GetBrushRect(*pMap, x0, x1, y0, y1);
    auto inBrush = [&](int32_t x, int32_t y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1 && BrushCovers(x, y, x0, y0); };
    for (const auto& [x, y] : tiles)
    {
        if (pMap->GetTerrainType(x, y) == 0)
            continue;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
            {
                const int32_t nx = x + dx, ny = y + dy;
                // Brush tiles are handled on their own, so only neighbours outside the brush are
                // gathered.
                if (inBrush(nx, ny) || !pMap->ContainsTile(nx, ny))
                    continue;
                const uint8_t b = pMap->GetTerrainByte(nx, ny);
                // A neighbour joins when it has the same variant, a level above zero and no 0x80
                // mark. Beside a tile of variant 0x40 a byte of 0x43 joins; 0x23 has another
                // variant and 0xC3 carries the mark. The search keeps out a neighbour already
                // found from another brush tile.
                if ((b & 0x60) == pMap->GetTerrainVariant(x, y) && (b & 0x1F) > 0 && !(b & 0x80) &&
                    std::find(m_Points.begin(), m_Points.end(), cEditorTile(nx, ny)) == m_Points.end())
                    m_Points.emplace_back(nx, ny);
            }
    }
    for (const auto& [x, y] : tiles)
        pMap->SetTerrain(x, y, 0, v);
    for (const auto& [x, y] : m_Points)
        pMap->SetTerrain(x, y, 0, pMap->GetTerrainVariant(x, y));
    // The fills start only when both lists have been reset. A fill spreads to every connected tile
    // of its variant, and a reset coming later would wipe out levels it had just assigned.
    for (const auto& [x, y] : tiles)
        if (pMap->GetTerrainType(x, y) == 0)
            m_LevelFill.Fill(pMap, x, y, pMap->GetTerrainVariant(x, y));
    for (const auto& [x, y] : m_Points)
        if (pMap->GetTerrainType(x, y) == 0)
            m_LevelFill.Fill(pMap, x, y, pMap->GetTerrainVariant(x, y));
    // The list is only a working store for this pass and is not left filled for the next tool.
    m_Points.clear();
}

void cMapEditor::PaintTerrainLevel()
{
    cBaseMap* pMap = EditorMap();
    if (!pMap || !pMap->IsKingdomMap())
        return;
    // Changes the level and keeps the tile's variant. The clamp holds the level within the five
    // bits it has in the byte; from PlaceAtBrush it arrives as 0 to 4.
    for (const auto& [x, y] : GetBrushTiles(*pMap))
        pMap->SetTerrain(x, y, std::clamp(m_iEditorDensity, 0, 31), pMap->GetTerrainVariant(x, y));
}

bool DecodeWaterLevelLayer(int32_t& value, int32_t& level, int32_t& variant)
{
    // Splits a combined layer number: 16 to 23 give levels 1 to 8 of variant 64, and 24 to 31 give
    // levels 2 to 9 of variant 32. So 18 becomes level 3 of variant 64, and 26 becomes level 4 of
    // variant 32. For other values nothing is written and the result is false.
    if (value >= 16 && value <= 23)
        level = value - 15, variant = 64;
    else if (value >= 24 && value <= 31)
        level = value - 22, variant = 32;
    else
        return false;
    // On success the combined number is replaced by the plain layer, so the caller's value must
    // not be decoded twice.
    value = 4;
    return true;
}

// For any other variant the count is zero, which makes Fill stop once it has cleared the levels.
int32_t GetWaterLevelCount(int32_t variant) { return variant == 64 || variant == 32 ? 8 : 0; }

void cTerrainLevelFill::Free()
{
    m_Stamps.clear(), m_Queue.clear(), m_Levels.clear(), m_FormerTypes.clear();
    // The impossible size forces the next Fill to allocate again, even for a map of the same size.
    m_iWidth = m_iHeight = -1;
    s_iStamp = 0;
}

bool cTerrainLevelFill::Fill(cBaseMap* pMap, int32_t x, int32_t y, int32_t V)
{
    // Finds the connected region of variant V around a tile and numbers its tiles by their
    // distance from the region's edge. False means only that there was no map or no such tile; a
    // start tile of another variant returns true with nothing changed.
    if (!pMap)
        return false;
    const int32_t W = pMap->GetWidthInTiles(), H = pMap->GetHeightInTiles();
    if (W <= 0 || H <= 0 || !pMap->ContainsTile(x, y))
        return false;
    // The buffers hold one entry per tile and are kept between fills; only a map of another size
    // replaces them. New stamps are zero, so the counter may start over with them.
    if (W != m_iWidth || H != m_iHeight)
    {
        const size_t n = size_t(W) * size_t(H);
        m_Stamps.assign(n, 0), m_Queue.assign(n, 0), m_Levels.assign(n, 0), m_FormerTypes.assign(n, 0);
        m_iWidth = W, m_iHeight = H;
        s_iStamp = 0;
    }
    m_pMap = pMap;
    const int32_t stamp = ++s_iStamp;
    const int32_t start = pMap->GetTileIndex(x, y);
    if ((pMap->GetTerrainByte(x, y) & 0x60) != V)
        return true;
    // The region: a breadth-first walk over the eight neighbours.
    int32_t head = 0, tail = 0;
    // A tile is stamped when it is queued, not when it is taken out. So it enters once at most,
    // and the queue cannot outgrow one entry per tile.
    m_Queue[size_t(tail++)] = start;
    m_Stamps[size_t(start)] = stamp;
    while (head < tail)
    {
        const int32_t index = m_Queue[size_t(head++)];
        int32_t tx, ty;
        pMap->GetTileCoords(index, tx, ty);
        const uint8_t b = pMap->GetTerrainByte(tx, ty);
        // The level a tile had before the fill is kept beside the new one, since the next steps
        // overwrite it in the map.
        m_FormerTypes[size_t(index)] = b & 0x1F;
        m_Levels[size_t(index)] = 0;
        // Clears the level and keeps the variant. A tile with the 0x80 mark keeps its byte but
        // still belongs to the region and passes the walk on.
        if (!(b & 0x80))
            pMap->SetTerrainByte(tx, ty, uint8_t(b & 0x60));
        for (int32_t d = 0; d < 8; ++d)
        {
            // The directions go clockwise from 0, straight up: 1 is up and right, 2 right, 4 down,
            // 6 left and 7 up and left.
            int32_t nx = tx + (d == 1 || d == 2 || d == 3 ? 1 : d >= 5 ? -1 : 0);
            int32_t ny = ty + (d == 7 || d == 0 || d == 1 ? -1 : d >= 3 && d <= 5 ? 1 : 0);
            if (!pMap->ContainsTile(nx, ny))
                continue;
            const int32_t n = pMap->GetTileIndex(nx, ny);
            // Tiles of another variant are not stamped, and that is what later marks the region's
            // edge.
            if (m_Stamps[size_t(n)] == stamp || (pMap->GetTerrainByte(nx, ny) & 0x60) != V)
                continue;
            m_Stamps[size_t(n)] = stamp;
            m_Queue[size_t(tail++)] = n;
        }
    }
    const int32_t L = GetWaterLevelCount(V);
    if (tail == 0 || L == 0)
        return true;
    // Levels from the edge inwards, one pass per level over the tiles left.
    auto inRegion = [&](int32_t nx, int32_t ny) {
        // A stamp of this fill is the test for belonging to the region. A place off the map counts
        // as outside, so tiles along the map's border are edge tiles.
        return pMap->ContainsTile(nx, ny) && m_Stamps[size_t(pMap->GetTileIndex(nx, ny))] == stamp;
    };
    auto levelOf = [&](int32_t nx, int32_t ny) { return m_Levels[size_t(pMap->GetTileIndex(nx, ny))]; };
    auto assign = [&](int32_t index, int32_t k) {
        int32_t tx, ty;
        pMap->GetTileCoords(index, tx, ty);
        // The level is stored even for a marked tile whose byte stays, so that the tiles further
        // in can still count on from it.
        m_Levels[size_t(index)] = uint8_t(k);
        const uint8_t b = pMap->GetTerrainByte(tx, ty);
        if (!(b & 0x80))
            pMap->SetTerrainByte(tx, ty, uint8_t((b & 0x60) | k));
    };
    int32_t left = tail;
    // Level 1 goes to tiles with an outside neighbour, level k to tiles beside one of level k - 1,
    // diagonals included. A region of five by five tiles gets 16 tiles of level 1, a ring of 8 at
    // level 2 and one of level 3 in the middle.
    for (int32_t k = 1; k <= L && left > 0; ++k)
    {
        std::vector<int32_t> picked;
        for (int32_t i = 0; i < left; ++i)
        {
            const int32_t index = m_Queue[size_t(i)];
            int32_t tx, ty;
            pMap->GetTileCoords(index, tx, ty);
            // The last level takes everything still left, so the inside of a wide region is flat
            // at level 8.
            bool take = k == L;
            for (int32_t dy = -1; dy <= 1 && !take; ++dy)
                for (int32_t dx = -1; dx <= 1 && !take; ++dx)
                {
                    if (!dx && !dy)
                        continue;
                    if (k == 1)
                        take = !inRegion(tx + dx, ty + dy);
                    else
                        take = inRegion(tx + dx, ty + dy) && levelOf(tx + dx, ty + dy) == k - 1;
                }
            // Positions in the list are noted, not tile numbers, because the removal below works
            // on positions.
            if (take)
                picked.push_back(i);
        }
        // The tiles of this level leave the list at once after the pass.
        for (auto it = picked.rbegin(); it != picked.rend(); ++it)
        {
            // Each hole is filled with the last entry still in the list. Going from the highest
            // position down keeps the lower noted positions valid; in rising order a moved entry
            // could land where a later step expects another tile.
            assign(m_Queue[size_t(*it)], k);
            m_Queue[size_t(*it)] = m_Queue[size_t(--left)];
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Border posts, parcel sites and the scenario tools

void cMapEditor::BorderPostTool()
{
    cBaseMap* pMap = EditorMap();
    if (!pMap || !pMap->IsKingdomMap())
        return;
    const int32_t p = CursorParcel(*this);
    // The highlight follows the click even when there is no parcel under it or no site is being
    // set.
    HighlightParcelBorders(p);
    if (m_iSpriteTypeID == 1 && p > 0)
    {
        // The cap at 2 applies to seed tiles alone, and it stays in the brush size after the
        // click.
        m_cBrushSize = int8_t(std::min<int32_t>(m_cBrushSize, 2));
        SetParcelSeedTile(p, m_cBrushSize, m_iCursorX, m_iCursorY);
    }
    else if (m_iSpriteTypeID == 2 && p > 0)
        SetParcelCastleSite(p, m_cBrushSize, m_iCursorX, m_iCursorY);
}

void cMapEditor::SetParcelSeedTile(int32_t parcel, int32_t sizeCode, int32_t x, int32_t y)
{
    // A parcel without a record is ignored, here and in the three functions that follow.
    if (cParcelRegion* pRecord = ParcelRecord(parcel))
        pRecord->SetSeedTile(sizeCode, x, y);
}

void cMapEditor::SetParcelCastleSite(int32_t parcel, int32_t sizeCode, int32_t x, int32_t y)
{
    if (cParcelRegion* pRecord = ParcelRecord(parcel))
        pRecord->SetCastleSite(sizeCode, x, y);
}

void cMapEditor::ClearParcelSeedTile(int32_t parcel)
{
    if (cParcelRegion* pRecord = ParcelRecord(parcel))
        pRecord->ClearSeedTile();
}

void cMapEditor::ClearParcelCastleSite(int32_t parcel)
{
    if (cParcelRegion* pRecord = ParcelRecord(parcel))
        pRecord->ClearCastleSite();
}

void cMapEditor::PickParcel()
{
    cBaseMap* pMap = EditorMap();
    if (!pMap || !pMap->IsKingdomMap())
        return;
    const int32_t p = CursorParcel(*this);
    // The right click counterpart of BorderPostTool: it moves the highlight in the same way, but
    // clears the site that the left click would set.
    HighlightParcelBorders(p);
    if (p <= 0)
        return;
    if (m_iSpriteTypeID == 1)
        ClearParcelSeedTile(p);
    else if (m_iSpriteTypeID == 2)
        ClearParcelCastleSite(p);
}

void cMapEditor::RegionTool()
{
    cRegion* pRegion = gGame.GetRegion(m_iSelectedRegion);
    const int32_t p = CursorParcel(*this);
    // Needs both a selected region and a parcel under the cursor; the numbers 0 and -1 mean no
    // parcel.
    if (!pRegion || p <= 0)
        return;
    pRegion->ToggleParcel(p);
    // The rebuild follows the toggle so that it draws the new membership.
    if (cBaseMap* pMap = gGame.GetKingdomMap())
        if (cOverviewMap* pOverview = pMap->GetOverviewMap())
            pOverview->Rebuild();
}

void cMapEditor::KingdomTool()
{
    cKingdom* pKingdom = gGame.GetKingdom(m_iSelectedKingdom);
    const int32_t p = CursorParcel(*this);
    if (pKingdom && p > 0)
        pKingdom->ToggleRegionOfParcel(p);
}

void cMapEditor::EstateTool()
{
    cRegion* pRegion = gGame.GetRegion(m_iSelectedRegion);
    const int32_t p = CursorParcel(*this);
    cParcelRegion* pRecord = ParcelRecord(p);
    // A parcel can become the estate only of the region it belongs to, so a click in a
    // neighbouring region has no effect.
    if (!pRegion || !pRecord || pRecord->GetRegion() != pRegion)
        return;
    // The estate is noted twice, as a flag on the parcel and as a number in the region.
    // CastlePlacementTool later asks for the flag.
    pRecord->m_uFlags |= PARCEL_REGION_ESTATE;
    pRegion->m_iEstateParcelId = p;
    pRegion->UpdateParcelRecords();
}

void cMapEditor::ShowParcelValues()
{
    cParcelRegion* pRecord = ParcelRecord(CursorParcel(*this));
    if (!pRecord)
        return;
    // The record stays selected after the click; a click without a parcel leaves the former one in
    // place.
    m_pParcelRecord = pRecord;
    // Pairs each edit box with its value. A box that the open dialogs lack is passed over without
    // stopping the others.
    const std::pair<const char16_t*, int32_t> boxes[] = {
        {u"ParcelDevEditBox", pRecord->m_iDevelopment},   {u"MilitaryValueEditBox", pRecord->m_iMilitary},
        {u"EconomicValueEditBox", pRecord->m_iEconomic},  {u"SocialValueEditBox", pRecord->m_iSocial},
        {u"FarmValueEditBox", pRecord->m_iFarm},          {u"ConstructionValueEditbox", pRecord->m_iCastleConstruction},
    };
    for (const auto& [name, value] : boxes)
        if (DlgItem* pBox = EditorItem(name))
            pBox->SetText(WFormat(u"%d", value).c_str(), false, true);
    if (DlgItem* pFood = EditorItem(u"FoodValueEditBox"))
    {
        // Food is shown only for a parcel with a starting vassal; -1 stands for none, and the box
        // is then hidden rather than set to zero.
        if (pRecord->m_iStartVassal != -1)
        {
            pFood->SetText(WFormat(u"%d", pRecord->m_iFood).c_str(), false, true);
            pFood->SetVisible(true);
        }
        else
            pFood->SetVisible(false);
    }
}

void cMapEditor::HouseTool()
{
    const cPlayer* pHouse = gGame.GetPlayer(m_iSelectedHouse);
    const cParcelRegion* pRecord = ParcelRecord(CursorParcel(*this));
    cRegion* pRegion = pRecord ? pRecord->GetRegion() : nullptr;
    // A parcel outside any region stops the tool, since both the region and the kingdom are
    // reached through it.
    if (!pHouse || !pRegion)
        return;
    const int32_t house = pHouse->GetPlayerId();
    cKingdom* pKingdom = gGame.GetKingdom(pRegion->GetKingdomID());
    // One click acts on one of three scopes: the kingdom itself when the region level is off, the
    // single region when it is on, and all regions through the kingdom when Ctrl is held as well.
    if (!m_bRegionLevel)
    {
        if (pKingdom)
            pKingdom->ToggleHomeHouse(house);
    }
    else if (!gGame.m_bCtrl)
        pRegion->ToggleHomeHouse(house);
    else if (pKingdom)
        pKingdom->ToggleRegionsHomeHouse(house);
}

void cMapEditor::CastlePlacementTool()
{
    cParcelRegion* pRecord = ParcelRecord(CursorParcel(*this));
    if (!pRecord)
        return;
    m_pParcelRecord = pRecord;
    // On a parcel that already has a castle layout the click takes it away and ends there, before
    // the estate and knight tests below.
    if (pRecord->m_bHasCastleLayout)
    {
        pRecord->m_bHasCastleLayout = 0;
        pRecord->FreeCastleName();
        return;
    }
    // The order decides which message appears: a parcel that lacks both the estate flag and a
    // vassal is reported as no estate first.
    if (!(pRecord->m_uFlags & PARCEL_REGION_ESTATE))
        return QueueMessageBoxCall(u"You can only place a castle on an estate parcel!", false, false, nullptr, false);
    if (pRecord->m_iStartVassal == -1)
        return QueueMessageBoxCall(u"You can only place a castle on a parcel that has a knight!", false, false, nullptr,
                                   false);
    // A vassal number of zero or below gives no message and opens no list.
    if (pRecord->m_iStartVassal <= 0 || !g_pDlgSys)
        return;
    if (DlgItem* pList = g_pDlgSys->FindItem(u"ScenarioEditor_CastleList_dlg", false))
    {
        // A list that is already open is only brought forward, not opened again.
        if (!pList->IsOpen())
            g_pDlgSys->OpenDialog(pList);
        g_pDlgSys->SetCurrentDialog(pList);
        g_pDlgSys->UpdateFullScreenDialog();
    }
    // This replaces the whole set of action bits, so no other tool stays active beside the castle
    // placement.
    m_iEditActions = EDIT_ACTION_CASTLE_PLACEMENT;
}

void cMapEditor::VassalTool()
{
    cPlayer* pHouse = gGame.GetPlayer(m_iSelectedHouse);
    const int32_t p = CursorParcel(*this);
    cParcelRegion* pRecord = ParcelRecord(p);
    if (!pHouse || !pRecord || !g_pVassalSystem)
        return;
    const int32_t region = pRecord->GetRegionID();
    const auto& home = pHouse->GetOwnedRegions();
    // Vassals can be placed only in regions that the selected house owns.
    if (region < 0 || std::find(home.begin(), home.end(), region) == home.end())
        return;
    // The cast gives null for a missing item or one of another kind; the row and the vassal number
    // then become -1.
    const auto* pList = dynamic_cast<const DlgListbox*>(EditorItem(u"Scenario_House_Vassals_Listbox"));
    const int32_t row = pList ? pList->GetSelectedIndex() : -1;
    const int32_t id = row >= 0 ? pList->GetItemData(row) : -1;
    cVassal* pVassal = g_pVassalSystem->FindVassal(id);
    if (!pVassal || pVassal->m_iVassalID <= 0)
        return;
    bool takenHere = false;
    // The link is stored on both sides, in the parcel and in the vassal, and both have to change
    // together. With vassal 7 on parcel 20 and vassal 9 on parcel 30, placing 7 on 30 first frees
    // parcel 20, then takes 9 off parcel 30, and last links 7 with 30.
    if (cParcelRegion* pHeld = ParcelRecord(pVassal->m_iAssignedParcel))
    {
        // Remembered before the link is cut, because afterwards nothing tells that the vassal
        // stood here.
        takenHere = pHeld == pRecord;
        pHeld->m_iStartVassal = -1;
        pVassal->m_iAssignedParcel = -1;
    }
    if (pRecord->m_iStartVassal != -1)
    {
        if (cVassal* pOther = g_pVassalSystem->FindVassal(pRecord->m_iStartVassal))
            pOther->m_iAssignedParcel = -1;
        pRecord->m_iStartVassal = -1;
    }
    // Clicking the parcel where the vassal already stands only takes him off.
    if (!takenHere)
    {
        pRecord->m_iStartVassal = pVassal->m_iVassalID;
        pVassal->m_iAssignedParcel = p;
    }
}

void cMapEditor::SelectKnightForPlacement()
{
    // Cleared first, so that a failed pick leaves no earlier knight for the next placement.
    m_iKnightVassalID = 0;
    cParcelRegion* pRecord = ParcelRecord(CursorParcel(*this));
    if (!pRecord || pRecord->m_iStartVassal == -1 || !g_pVassalSystem)
        return;
    const cVassal* pVassal = g_pVassalSystem->FindVassal(pRecord->m_iStartVassal);
    if (!pVassal || pVassal->m_iVassalID <= 0)
        return;
    // Only type 0 can be placed; other vassals get the second message and the tool does not
    // change.
    if (pVassal->m_iType == 0)
    {
        m_iKnightVassalID = pVassal->m_iVassalID;
        // The vassal bit must go, because OnLeftButtonDown tests it first and the next click would
        // otherwise never reach the knight placement.
        m_iEditActions &= ~EDIT_ACTION_SCENARIO_VASSAL;
        m_iEditActions |= EDIT_ACTION_KNIGHT_PLACEMENT;
        QueueMessageBoxCall(u"Please select a location on the map to place this Knight.", false, false, nullptr, false);
    }
    else
        QueueMessageBoxCall(u"You can only right click on Knights.", false, false, nullptr, false);
}

void cMapEditor::PlaceKnightStart()
{
    cParcelRegionlist* pList = gGame.GetParcelRegionList();
    // No knight picked means a number of 0, and the lookup then decides that nothing is placed.
    if (!pList || !g_pVassalSystem || !g_pVassalSystem->FindVassal(m_iKnightVassalID))
        return;
    const cKnightStart* pStart = pList->FindKnightStart(m_iKnightVassalID);
    if (!pStart)
    {
        pList->AddKnightStart(cKnightStart{m_iKnightVassalID, m_iCursorX, m_iCursorY});
        return;
    }
    // A copy is needed, since the pointer may not outlive the removal and the old position is
    // still compared below.
    const cKnightStart old = *pStart;
    pList->RemoveKnightStart(old);
    // A click within two tiles of the old start on both axes only removes it. With a start at (50,
    // 50), a click on (52, 49) takes it away, while (53, 50) moves it there.
    if (std::abs(old.m_iX - m_iCursorX) <= 2 && std::abs(old.m_iY - m_iCursorY) <= 2)
        return;
    pList->AddKnightStart(cKnightStart{m_iKnightVassalID, m_iCursorX, m_iCursorY});
}

// ---------------------------------------------------------------------------
// Objects, roads, rivers and fords

void cMapEditor::OnEditorLeftDrag()
{
    // With both buttons down placing wins over deleting.
    if (gGame.m_Mouse.m_bLeftDown)
        PlaceAtBrush();
    else if (gGame.m_Mouse.m_bButtonDown)
        DeleteObjectsAtCursor();
}

void cMapEditor::OnEditorRightDrag()
{
    if (gGame.m_Mouse.m_bLeftDown)
        AddRoadRiverFord();
    else if (gGame.m_Mouse.m_bButtonDown)
        RemoveRoadRiverFord();
}

void cMapEditor::AddRoadRiverFord()
{
    const char* pName = GetEditName();
    if (!pName)
        return;
    // The names must match exactly here, case included, whereas the highlight compares them
    // without regard to case. Any other name is taken as an object to place.
    if (!std::strcmp(pName, "Add_Roads"))
        DrawRoads(true);
    else if (!std::strcmp(pName, "Add_River"))
        DrawRiver(true);
    else if (!std::strcmp(pName, "Add_Fords"))
        DrawFords(true);
    else
        PlaceAtBrush();
}

void cMapEditor::RemoveRoadRiverFord()
{
    const char* pName = GetEditName();
    if (!pName)
        return;
    // The same names as for adding, so a right click removes the kind of thing that a left click
    // draws.
    if (!std::strcmp(pName, "Add_Roads"))
        DrawRoads(false);
    else if (!std::strcmp(pName, "Add_River"))
        DrawRiver(false);
    else if (!std::strcmp(pName, "Add_Fords"))
        DrawFords(false);
    else
        DeleteObjectsAtCursor();
}

namespace
{
// The end of a road, river or ford pass: tiles matched anew, the group
// closed outside a stroke, the overview redrawn around the rectangle.
void FinishOverlayPass(cBaseMap& map, int32_t x0, int32_t x1, int32_t y0, int32_t y1)
{
    map.RematchTiles(x0, x1, y0, y1);
    CloseStrokeGroup();
    RedrawOverview(map, x0 - 2, x1 + 2, y0 - 2, y1 + 2);
}
}  // namespace

void cMapEditor::DrawRoads(bool bAdd)
{
    cBaseMap* pMap = EditorMap();
    int32_t x0, x1, y0, y1;
    if (!pMap || !GetBrushRect(*pMap, x0, x1, y0, y1))
        return;
    cTileMap& tiles = pMap->GetTileMap();
    for (const auto& [x, y] : GetBrushTiles(*pMap))
    {
        const int32_t flags = pMap->GetTileFlags(x, y);
        if (flags & kNoRoadBit)
            continue;
        const bool has = (flags & kRoadBit) != 0;
        // A tile already in the wanted state is left out, which keeps repeated passes over it out
        // of the undo list.
        if (bAdd == has)
            continue;
        pMap->SetTileFlags(x, y, kRoadBit, bAdd);
        // The state passed on is the one from before the flag was changed above.
        m_pUndo->AddRoad(x, y, has);
        // The flag alone would leave the drawn road as it was, so the overlay is changed along
        // with it.
        tiles.SetOverlayTileset(x, y, kRoadPage, bAdd ? kRoadTileset : -1);
    }
    FinishOverlayPass(*pMap, x0, x1, y0, y1);
}

void cMapEditor::DrawRiver(bool bAdd)
{
    cBaseMap* pMap = EditorMap();
    int32_t x0, x1, y0, y1;
    if (!pMap || !GetBrushRect(*pMap, x0, x1, y0, y1))
        return;
    cTileMap& tiles = pMap->GetTileMap();
    for (const auto& [x, y] : GetBrushTiles(*pMap))
    {
        constexpr int32_t kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
        bool fordBeside = false;
        // A river tile directly beside a ford is neither added nor removed. A ford needs exactly
        // two opposite river neighbours, and a change here would break that. The test for a
        // positive value keeps a negative result, whose ford bit could read as set, from counting
        // as a ford.
        for (const auto& s : kSteps)
            fordBeside = fordBeside || (pMap->GetTileFlags(x + s[0], y + s[1]) > 0 &&
                                        (pMap->GetTileFlags(x + s[0], y + s[1]) & kFordBit));
        if (fordBeside)
            continue;
        const int32_t flags = pMap->GetTileFlags(x, y);
        const bool has = (flags & kRiverBit) != 0;
        if (bAdd == has)
            continue;
        // The river bit goes with the road bit's undo record: the road action
        // of the tile restores nothing of the road and the river is recorded
        // as a terrain-free change of its own.
        m_pUndo->AddAction(std::make_unique<cUndoRiverTile>(cUndo::m_UndoNumber, x, y, uint16_t(flags & (kRiverBit | kFordBit)),
                                                           tiles.GetOverlayTileset(x, y, kRiverPage)));
        if (bAdd)
        {
            pMap->SetTileFlags(x, y, kRiverBit, true);
            tiles.SetOverlayTileset(x, y, kRiverPage, kRiverTileset);
        }
        else
        {
            // The ford bit goes with the river, since a ford may stand only on a river tile.
            pMap->SetTileFlags(x, y, kRiverBit | kFordBit, false);
            tiles.SetOverlayTileset(x, y, kRiverPage, -1);
        }
    }
    FinishOverlayPass(*pMap, x0, x1, y0, y1);
}

void cMapEditor::DrawFords(bool bAdd)
{
    cBaseMap* pMap = EditorMap();
    int32_t x0, x1, y0, y1;
    if (!pMap || !GetBrushRect(*pMap, x0, x1, y0, y1))
        return;
    const cTileMap& tiles = pMap->GetTileMap();
    // Off the map there is no river, so the neighbour tests below can step over the border.
    auto isRiver = [&](int32_t x, int32_t y) {
        return pMap->ContainsTile(x, y) && tiles.GetOverlayTileset(x, y, kRiverPage) == kRiverTileset;
    };
    for (const auto& [x, y] : GetBrushTiles(*pMap))
    {
        const int32_t flags = pMap->GetTileFlags(x, y);
        bool set = false;
        if (bAdd)
        {
            // Fords are added on river tiles only. Removing skips this and the neighbour test, so
            // an existing ford can be taken away whatever surrounds it.
            if (!isRiver(x, y))
                continue;
            constexpr int32_t kSteps[4][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
            int32_t found[3], count = 0;
            // Counting stops at three neighbours: that is already too many, and the array has room
            // for no more.
            for (int32_t d = 0; d < 4 && count < 3; ++d)
                if (isRiver(x + kSteps[d][0], y + kSteps[d][1]))
                    found[count++] = d;
            // The directions are numbered clockwise, so opposite ones differ by 2. North and south
            // are 0 and 2 and pass; north and east are 0 and 1, north and west 0 and 3, and both
            // fail. Bends, ends and junctions therefore get no ford.
            set = count == 2 && found[1] - found[0] == 2;
            if (!set)
                continue;
        }
        if (bool(flags & kFordBit) == bAdd)
            continue;
        // Holds the river and ford bits and the overlay as they are before the flag changes.
        m_pUndo->AddAction(std::make_unique<cUndoRiverTile>(cUndo::m_UndoNumber, x, y, uint16_t(flags & (kRiverBit | kFordBit)),
                                                           tiles.GetOverlayTileset(x, y, kRiverPage)));
        pMap->SetTileFlags(x, y, kFordBit, bAdd);
    }
    FinishOverlayPass(*pMap, x0, x1, y0, y1);
}

void cMapEditor::PlaceAtBrush()
{
    // With nothing chosen both buttons are marked as released, so the rest of the drag does not
    // keep coming back here.
    if (m_iSpriteTypeID == -1)
    {
        gGame.m_Mouse.m_bLeftDown = 0;
        gGame.m_Mouse.m_bButtonDown = 0;
        return;
    }
    cBaseMap* pMap = EditorMap();
    const char* pName = GetEditName();
    if (!pMap || !pName)
        return;
    const cMapObjectType* pType = GetMapObjectDatabase().FindObjectTypeByName(pName);
    if (pMap->IsKingdomMap())
    {
        // On the kingdom map some entries of the object list are brushes in disguise and are told
        // apart by this code. The level is stored before the paint call, which reads it: code 4
        // gives 2, code 6 gives -2 and code 14 gives 2.
        const int32_t c = TerrainBrushCode(pType);
        if (c >= 0 && c <= 5)
            m_iEditorDensity = c - 2, PaintTerrainVariant(c);
        else if (c >= 6 && c <= 11)
            m_iEditorDensity = c - 8, PaintTerrainVariant(c);
        else if (c >= 12 && c <= 16)
            m_iEditorDensity = c - 12, PaintTerrainLevel();
        else if (pType && g_pClientGame)
        {
            // The type number is the hash of the name in lower case and cut to the maximum length;
            // hashing the name as typed could give a different number.
            std::string lower = std::string(pName).substr(0, kMaxMapObjectName);
            for (char& ch : lower)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
            const int32_t typeId = HashMapObjectName(lower.c_str());
            for (const auto& [x, y] : GetBrushTiles(*pMap))
            {
                float p[3];
                pMap->GetTileWorldPosition(x, y, p);
                // The height of the ground at the exact point replaces the one that came with the
                // tile's position.
                p[2] = pMap->GetElevationAtPoint(p[0], p[1]);
                // Only objects that were really created get an undo record.
                if (cClientGameObject* pObject = g_pClientGame->CreateTree(typeId, p))
                    m_pUndo->AddSprite(pObject);
            }
        }
        return;
    }
    // Off the kingdom map one object is placed at the cursor, whatever the size of the brush.
    if (!pType || !pMap->ContainsTile(m_iCursorX, m_iCursorY))
        return;
    float p[3];
    pMap->GetTileWorldPosition(m_iCursorX, m_iCursorY, p);
    // The offset was drawn after the previous placement, so it already belongs to this one.
    p[0] += m_fPlacementOffset[0], p[1] += m_fPlacementOffset[1], p[2] += m_fPlacementOffset[2];
    if (m_iEditActions & EDIT_SPRITES)
    {
        PlaceMapSprite(p, m_Rotation, m_fPlacementScale, pType, pMap);
        // New random values are drawn for the next placement: a rotation of 0 to 360 degrees, one
        // scale for all three axes and a shift of up to 3 units each way. Types that cannot be
        // scaled leave the current values alone.
        if (pType->scaleable)
        {
            m_Rotation = cFixed::FromInt(CrtRand() % 361);
            const float s = RandomIn(0.95f, 1.05f);
            m_fPlacementScale[0] = m_fPlacementScale[1] = m_fPlacementScale[2] = s;
            m_fPlacementOffset[0] = RandomIn(-3.0f, 3.0f), m_fPlacementOffset[1] = RandomIn(-3.0f, 3.0f);
            m_fPlacementOffset[2] = 0.0f;
        }
    }
    else
        PlaceMapObject(p, m_Rotation, m_fPlacementScale, pType, pMap);
}

namespace
{
// A selectable object of the map's first client list: its origin tile, its
// model position, its map object type (null when unknown) and, for a castle
// component, its footprint for its facing.
struct sSelectable
{
    cClientGameObject* pObject;
    // Points into the object's model, so it holds only while the object is being visited.
    const float* pPosition;
    int32_t ox, oy;
    const cMapObjectType* pType;
    int32_t pieceW, pieceD;
    bool bPiece;
};

// Visits the objects that a selection may take: not yet selected, no border
// pieces, each with a model.
template <typename F>
void ForEachSelectable(cBaseMap& map, const std::vector<cClientGameObject*>& selection, F visit)
{
    cClientObjectList* pList = map.GetClientObjectList(0);
    if (!pList)
        return;
    float sx, sy;
    map.GetTileSize(sx, sy);
    // The list is walked by index, so a visitor must not add or remove map objects; adding to the
    // selection is fine.
    for (int32_t i = 0; i < pList->Count(); ++i)
    {
        cClientGameObject* pObject = pList->GetAt(i);
        if (!pObject || !pObject->m_pGraphic || !pObject->m_pGraphic->GetModelInstance())
            continue;
        // The visitors below add to this same list, so an object met twice in the walk is still
        // taken once.
        if (std::find(selection.begin(), selection.end(), pObject) != selection.end())
            continue;
        if (pObject->IsResourceObject() &&
            static_cast<cClientResourceObject*>(pObject)->GetKind() == cClientResourceObject::KIND_BORDER_PIECE)
            continue;
        sSelectable item{pObject, pObject->m_pGraphic->GetModelInstance()->GetPosition(), 0, 0, nullptr, 0, 0, false};
        // A position is turned into a tile by dropping the fraction, and a model beyond the map
        // counts as standing on the nearest border tile. With tiles 10 units wide, a position of
        // 37 falls on tile 3.
        item.ox = std::clamp(int32_t(item.pPosition[0] / sx), 0, map.GetWidthInTiles() - 1);
        item.oy = std::clamp(int32_t(item.pPosition[1] / sy), 0, map.GetHeightInTiles() - 1);
        const char* pName = pObject->GetName();
        item.pType = pName ? GetMapObjectDatabase().FindObjectTypeByName(pName) : nullptr;
        if (!item.pType)
        {
            // Only an object without a known map type is tried as a castle component. The
            // footprint is fetched for its present rotation, since turning a piece can swap its
            // sides.
            auto* pMachine = dynamic_cast<cClientCastleComponentASM*>(pObject->m_pASM);
            if (pMachine && pMachine->GetType())
            {
                item.bPiece = true;
                pMachine->GetType()->GetFootprint(pMachine->GetRotation(), item.pieceW, item.pieceD);
            }
        }
        visit(item);
    }
}
}  // namespace

void cMapEditor::SelectObjectsAtTile(int32_t x, int32_t y)
{
    cBaseMap* pMap = EditorMap();
    if (!pMap || !pMap->ContainsTile(x, y))
        return;
    ForEachSelectable(*pMap, m_Selection, [&](const sSelectable& item) {
        const int32_t ox = item.ox, oy = item.oy;
        if (item.bPiece)
        {
            // A castle component stands at the middle of its footprint.
            const int32_t x0 = ox - item.pieceW / 2, y0 = oy - item.pieceD / 2;
            // The far ends are outside. A piece four tiles wide with its middle on tile 10 covers
            // 8 to 11.
            if (x0 <= x && x < x0 + item.pieceW && y0 <= y && y < y0 + item.pieceD)
                m_Selection.push_back(item.pObject);
            return;
        }
        // A model of no known type covers its origin tile alone.
        const int32_t w = item.pType ? std::max(item.pType->footprintWidth - 1, 0) : 0;
        const int32_t d = item.pType ? std::max(item.pType->footprintDepth - 1, 0) : 0;
        // A typed object spreads from its origin tile towards higher numbers: a width of 3 at tile
        // 5 covers 5 to 7. A footprint of zero still covers the origin.
        if (ox <= x && x <= ox + w && oy <= y && y <= oy + d)
            m_Selection.push_back(item.pObject);
    });
}

void cMapEditor::SelectObjectsInScreenRect(const float corners[4][3], cBaseMap* pMap)
{
    if (!pMap)
        return;
    // Only the ground coordinates of the corners are used, so the frame is tested as a four-sided
    // figure on the map, whatever its corners' heights.
    auto inside = [&](float px, float py) {
        return PointInQuad(px, py, corners[0][0], corners[0][1], corners[1][0], corners[1][1], corners[2][0],
                           corners[2][1], corners[3][0], corners[3][1]);
    };
    ForEachSelectable(*pMap, m_Selection, [&](const sSelectable& item) {
        if (item.bPiece)
        {
            // A castle component's position is already its middle, so it is tested as it stands.
            if (inside(item.pPosition[0], item.pPosition[1]))
                m_Selection.push_back(item.pObject);
            return;
        }
        // The middle of the footprint, just above the ground.
        float at[3];
        const int32_t w = item.pType ? item.pType->footprintWidth : 0, d = item.pType ? item.pType->footprintDepth : 0;
        pMap->GetTileWorldPosition(item.ox + w / 2, item.oy + d / 2, at);
        at[2] += 0.1f;
        if (inside(at[0], at[1]))
            m_Selection.push_back(item.pObject);
    });
}

void cMapEditor::DeleteSelected(bool bRecord)
{
    cBaseMap* pMap = EditorMap();
    std::vector<cClientGameObject*> selection;
    // The selection is emptied before anything can return, so m_Selection keeps no pointer to an
    // object that is freed below.
    selection.swap(m_Selection);
    if (!pMap)
        return;
    if (GetEditMode() == EDIT_CASTLE)
    {
        // Castle components, last first: the layout loses the footprint (and
        // with bRecord the piece), the battle its server object.
        for (auto it = selection.rbegin(); it != selection.rend(); ++it)
        {
            cClientGameObject* pObject = *it;
            // Undo actions that name this object must go before it is freed, or an undo would
            // reach a dead pointer.
            m_pUndo->RemoveSpriteActions(pObject);
            if (auto* pMachine = dynamic_cast<cClientCastleComponentASM*>(pObject->m_pASM);
                pMachine && pObject->m_pServerBattleObject)
            {
                const cCastleComponentType* pType = pMachine->GetType();
                if (bRecord)
                {
                    const float one[3] = {1.0f, 1.0f, 1.0f};
                    m_pUndo->AddRedoSprite(pObject, pType ? pType->m_iKind : 0, pMachine->GetRotation(), one);
                }
                // The layout is keyed by the cell of the piece, which has to be read while the
                // object's state machine is still there.
                const int32_t cell = cCastleLayout::CellIndex(pMachine->m_Layout.m_iTileX, pMachine->m_Layout.m_iTileY);
                CastleLayout().UnmarkFootprint(cell);
                if (bRecord)
                    CastleLayout().ClearPieceAt(cell);
            }
            if (cServerBattleGameObject* pServer = pObject->m_pServerBattleObject)
            {
                // The editor's own list lets go of the server object before the battle removes it.
                m_Pieces.erase(std::remove(m_Pieces.begin(), m_Pieces.end(), pServer), m_Pieces.end());
                if (m_pBattle)
                    m_pBattle->RemoveObject(pServer);
            }
            if (const cModelInstance* pInstance =
                    pObject->m_pGraphic ? pObject->m_pGraphic->GetModelInstance() : nullptr)
            {
                const float* pos = pInstance->GetPosition();
                // The patch is found by the model's position, so this has to happen while the
                // model still exists.
                pMap->RemoveObjectFromPatches(pObject, pos[0], pos[1]);
            }
            // The object may stand in either of the map's two client lists, so both are searched
            // before it is freed.
            for (int32_t list = 0; list < 2; ++list)
                if (cClientObjectList* pList = pMap->GetClientObjectList(list))
                    pList->Remove(pObject);
            delete pObject;
        }
        // The pieces are refreshed once, after the last removal.
        RefreshCastlePieces(false, true);
        if (cOverviewMap* pOverview = pMap->GetOverviewMap())
            pOverview->RedrawRegion(-1, -1, -1, -1);
        m_bLayoutDirty = 1;
        return;
    }
    for (cClientGameObject* pObject : selection)
    {
        m_pUndo->RemoveSpriteActions(pObject);
        if (bRecord)
            m_pUndo->AddRedoSprite(pObject, 0, m_Rotation, m_fPlacementScale);
        if (pObject->IsResourceObject())
            if (const cServerResourceObject* pServer = static_cast<cClientResourceObject*>(pObject)->GetServerObject();
                pServer && pServer->HasData() && g_pClientGame)
            {
                // The number is read first, because the server object it comes from is reached
                // through the client object about to be removed.
                const int32_t id = pServer->GetData().GetID();
                g_pClientGame->RemoveClientObject(id);
                GetServerGame().RemoveResourceObject(id);
                // The patch, list and delete steps below are for objects without server data;
                // after the removal by number pObject must not be used again.
                continue;
            }
        const float* pos = pObject->m_pGraphic && pObject->m_pGraphic->GetModelInstance()
                               ? pObject->m_pGraphic->GetModelInstance()->GetPosition()
                               : nullptr;
        if (pos)
            pMap->RemoveObjectFromPatches(pObject, pos[0], pos[1]);
        for (int32_t list = 0; list < 2; ++list)
            if (cClientObjectList* pList = pMap->GetClientObjectList(list))
                pList->Remove(pObject);
        delete pObject;
    }
}

void cMapEditor::DeleteObjectsAtCursor()
{
    // Starting from an empty selection limits the deletion to what stands under the cursor.
    m_Selection.clear();
    SelectObjectsAtTile(m_iCursorX, m_iCursorY);
    DeleteSelected(true);
}

int32_t cMapEditor::FillMapObjectList(int32_t key, int32_t kind)
{
    // Collects the names of map object types for a list. The key counts only when the kind is -1
    // and is then matched with the map kind; kind 9 takes categories 9 and 10 together, and any
    // other kind takes its own category.
    m_ObjectList.clear();
    std::vector<const cMapObjectType*> types;
    for (const auto& pType : GetMapObjectDatabase().GetRecords())
    {
        if (!pType || pType->name.empty())
            continue;
        const bool take = kind == -1  ? pType->mapKind == key
                          : kind == 9 ? (pType->category == 9 || pType->category == 10)
                                      : pType->category == kind;
        if (take)
            types.push_back(pType.get());
    }
    // By sort order; equal orders keep the database's order, so the list does
    // not depend on how qsort splits its ranges.
    struct sEntry
    {
        const cMapObjectType* pType;
        size_t index;
    };
    // qsort moves the entries as raw bytes, so sEntry has to stay a plain pair without members
    // that need copying.
    std::vector<sEntry> entries;
    entries.reserve(types.size());
    for (const cMapObjectType* pType : types)
        entries.push_back({pType, entries.size()});
    if (!entries.empty())
        std::qsort(entries.data(), entries.size(), sizeof(sEntry), [](const void* pa, const void* pb) {
            const sEntry& a = *static_cast<const sEntry*>(pa);
            const sEntry& b = *static_cast<const sEntry*>(pb);
            if (a.pType->sequence != b.pType->sequence)
                return a.pType->sequence < b.pType->sequence ? -1 : 1;
            return a.index < b.index ? -1 : a.index > b.index ? 1 : 0;
        });
    // The list borrows the text of the database's names, so it is valid only as long as those
    // records stay unchanged.
    for (const sEntry& entry : entries)
        m_ObjectList.push_back(entry.pType->name.c_str());
    return int32_t(m_ObjectList.size());
}

bool cMapEditor::s_bOriginReported = false;

void cMapEditor::CheckObjectsAtOrigin()
{
    // After the first report the check is off for the rest of the run, so a call in every frame
    // does not fill the screen with messages.
    if (s_bOriginReported)
        return;
    cBaseMap* pMap = gGame.GetCombatMap();
    cClientObjectList* pList = pMap ? pMap->GetClientObjectList(0) : nullptr;
    if (!pList)
        return;
    for (int32_t i = 0; i < pList->Count(); ++i)
    {
        cClientGameObject* pObject = pList->GetAt(i);
        if (!pObject || !pObject->m_pGraphic || !pObject->m_pGraphic->GetModelInstance())
            continue;
        const float* pos = pObject->m_pGraphic->GetModelInstance()->GetPosition();
        // An object is reported when neither coordinate is above zero, so negative positions count
        // as well.
        if (pos[0] > 0.0f || pos[1] > 0.0f)
            continue;
        QueueMessageBoxCall(u"GREAT SCOTT!\n\nSome objects just went to 0, 0, look at \\Master\\Logs\\main_log.txt for the "
                            u"culprit!!",
                            false, false, nullptr, false);
        // The flag is set inside the loop without leaving it, so one pass still reports every
        // object it finds at the origin.
        s_bOriginReported = true;
        const char* pName = pObject->GetName();
        gGame.m_MainLog.Printf(u"\nObject %hs just went to 0, 0 at index %d, %g %g\r", pName ? pName : "", i,
                               double(pos[0]), double(pos[1]));
    }
}

void cMapEditor::DeleteCurrentRiver()
{
    m_pRiverEditor->DeleteCurrentRiver();
    // The river editor clears its side first; without a current river there is nothing more to
    // release.
    if (!m_pCurrentRiver)
        return;
    // No undo may reach the freed river.
    m_pUndo->RemoveRiverActions(m_pCurrentRiver);
    // The river object is reset and not deleted here; only the pointer to it is dropped.
    m_pCurrentRiver->Init();
    m_pCurrentRiver = nullptr;
}

// ---------------------------------------------------------------------------
// Highlight and debug lines

void cMapEditor::HighlightBrush(const cBaseMap& map, std::vector<cEditorTile>& tiles) const
{
    // Adds to the list instead of replacing it, as the other highlight functions do.
    const std::vector<cEditorTile> brush = GetBrushTiles(map);
    tiles.insert(tiles.end(), brush.begin(), brush.end());
}

// The tile is not checked here; GetHighlightTiles has already made sure that the cursor is on the
// map.
void cMapEditor::HighlightCursorTile(std::vector<cEditorTile>& tiles) const { tiles.emplace_back(m_iCursorX, m_iCursorY); }

void cMapEditor::HighlightCastlePiece(const cBaseMap& map, std::vector<cEditorTile>& tiles) const
{
    const char* pName = GetEditName();
    // Without the component database, a chosen name or a preview there is no type, and nothing is
    // highlighted.
    const cCastleComponentType* pType =
        gGame.m_pCastleComponents && pName && HasPreview() ? gGame.m_pCastleComponents->FindComponent(pName) : nullptr;
    if (!pType)
        return;
    int32_t w = 0, d = 0;
    pType->GetFootprint(m_Rotation, w, d);
    // The cursor is the corner with the lowest numbers. A side of zero still shows one tile, and
    // tiles beyond the map are left out.
    for (int32_t y = m_iCursorY; y < m_iCursorY + std::max(d, 1); ++y)
        for (int32_t x = m_iCursorX; x < m_iCursorX + std::max(w, 1); ++x)
            if (map.ContainsTile(x, y))
                tiles.emplace_back(x, y);
}

void cMapEditor::HighlightObjectFootprint(const cBaseMap& map, std::vector<cEditorTile>& tiles) const
{
    if (GetEditMode() == EDIT_CASTLE && (m_iEditActions & EDIT_BUILDINGS) && m_iSpriteTypeID != -1)
        return HighlightCastlePiece(map, tiles);
    const char* pName = GetEditName();
    const cMapObjectType* pType = pName ? GetMapObjectDatabase().FindObjectTypeByName(pName) : nullptr;
    if (!pType)
        return HighlightCursorTile(tiles);
    int32_t w = pType->footprintWidth, d = pType->footprintDepth;
    // The sides are exchanged at exactly 0 or 360 degrees, so a type 3 wide and 2 deep is shown 2
    // wide and 3 deep. Both values are tested because the random rotation can be 360.
    if (m_Rotation.raw == 0 || m_Rotation.raw == cFixed::FromInt(360).raw)
        std::swap(w, d);
    // The footprint lies around the cursor, with the extra tile of an even side towards higher
    // numbers: a side of 4 at tile 10 covers 9 to 12.
    const int32_t x0 = m_iCursorX - (w - 1) / 2, y0 = m_iCursorY - (d - 1) / 2;
    for (int32_t y = y0; y < y0 + d; ++y)
        for (int32_t x = x0; x < x0 + w; ++x)
            if (map.ContainsTile(x, y))
                tiles.emplace_back(x, y);
}

void cMapEditor::HighlightSprites(const cBaseMap& map, std::vector<cEditorTile>& tiles) const
{
    const bool kingdom = map.IsKingdomMap();
    int32_t x0, x1, y0, y1;
    if (m_iSpriteTypeID == 0)
    {
        // The brush rectangle without its far ends; off the kingdom map the
        // shape applies.
        if (GetBrushRect(map, x0, x1, y0, y1))
            for (int32_t y = y0; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x)
                    if (kingdom || BrushCovers(x, y, x0, y0))
                        tiles.emplace_back(x, y);
        return;
    }
    // The kingdom map places the type chosen by name; the other maps the type
    // their sprite table gives the sprite id.
    const char* pName = GetEditName();
    // A sprite id packs two numbers, the hundreds and the rest: 1207 is looked up as 12 and 7.
    const cMapObjectType* pType =
        kingdom ? (pName ? GetMapObjectDatabase().FindObjectTypeByName(pName) : nullptr)
                : GetMapObjectDatabase().FindObjectType(GetMapSpriteType(m_iSpriteTypeID / 100, m_iSpriteTypeID % 100));
    if (!pType || (pType->footprintWidth <= 1 && pType->footprintDepth <= 1))
        return HighlightCursorTile(tiles);
    const int32_t w = pType->footprintWidth, d = pType->footprintDepth;
    // On the kingdom map the footprint is centred on the cursor, on the others it starts there.
    x0 = kingdom ? m_iCursorX - w / 2 : m_iCursorX;
    y0 = kingdom ? m_iCursorY - d / 2 : m_iCursorY;
    for (int32_t y = y0; y < y0 + d; ++y)
        for (int32_t x = x0; x < x0 + w; ++x)
            if (map.ContainsTile(x, y) && (kingdom || BrushCovers(x, y, x0, y0)))
                tiles.emplace_back(x, y);
}

std::vector<cEditorTile> cMapEditor::GetHighlightTiles() const
{
    std::vector<cEditorTile> tiles;
    const cBaseMap* pMap = EditorMap();
    // The functions called below rely on this test for a map and a cursor tile that exists.
    if (!pMap || !pMap->ContainsTile(m_iCursorX, m_iCursorY))
        return tiles;
    const int32_t a = m_iEditActions;
    const char* pName = GetEditName();
    if (a & (EDIT_ELEVATION | EDIT_TERRAIN))
        HighlightBrush(*pMap, tiles);
    else if (a & EDIT_OTHERS)
    {
        // Roads, rivers and fords are painted with the brush, so they show its tiles; other names
        // show the footprint of one object. Without a name nothing is shown.
        if (pName && (SameText(pName, "Add_Roads") || SameText(pName, "Add_River") || SameText(pName, "Add_Fords")))
            HighlightBrush(*pMap, tiles);
        else if (pName)
            HighlightObjectFootprint(*pMap, tiles);
    }
    else if (a & EDIT_BUILDINGS)
        HighlightObjectFootprint(*pMap, tiles);
    else if (a & EDIT_BORDER_POSTS)
        HighlightCursorTile(tiles);
    else if (a & EDIT_SPRITES)
        HighlightSprites(*pMap, tiles);
    return tiles;
}

void cMapEditor::Render()
{
    cBaseMap* pMap = EditorMap();
    if (!pMap)
        return;
    constexpr int32_t kHighlightTools =
        EDIT_ELEVATION | EDIT_TERRAIN | EDIT_OTHERS | EDIT_BUILDINGS | EDIT_BORDER_POSTS | EDIT_SPRITES;
    // The river view is drawn only when no tool with a tile highlight is active at the same time.
    if ((m_iEditActions & EDIT_RIVER_PROPERTIES) && !(m_iEditActions & kHighlightTools))
        return RenderRiverMode();
    UpdatePreview();
    const std::vector<cEditorTile> tiles = GetHighlightTiles();
    // With nothing to show, the drawing pass is neither begun nor ended.
    if (tiles.empty())
        return;
    // A castle piece that does not fit shows red.
    const bool refused = GetEditMode() == EDIT_CASTLE && (m_iEditActions & EDIT_BUILDINGS) && !m_bPlacementValid;
    pMap->BeginTileDrawing();
    for (const auto& [x, y] : tiles)
        pMap->DrawTileQuad(x, y, refused ? 0xFFFF0000u : 0xFF00FF00u);
    pMap->EndTileDrawing();
}

void cMapEditor::FormatDebugLines(std::u16string& first, std::u16string& second) const
{
    // Both texts are emptied first. An empty first line tells DrawDebugInfo that there is no map
    // or no tile to report on.
    first.clear(), second.clear();
    const cBaseMap* pMap = EditorMap();
    if (!pMap || !pMap->ContainsTile(m_iCursorX, m_iCursorY))
        return;
    const int32_t x = m_iCursorX, y = m_iCursorY;
    const int32_t top = pMap->GetTopTileLayer(x, y);
    const int32_t road = (pMap->GetTileFlags(x, y) & TILE_FLAG_ROAD_MASK) ? 1 : 0;
    const int32_t parcel = pMap->IsKingdomMap() ? pMap->GetParcelAtTile(x, y) : -1;
    // On the kingdom map this becomes the parcel's seed size, or stays 0 without a record; on the
    // other maps it repeats the top layer.
    int32_t size = pMap->IsKingdomMap() ? 0 : top, regionId = -1, kingdomId = -1;
    // The names start as empty texts, so the format below has something to print when there is no
    // parcel, region or kingdom.
    const char16_t *pRegionName = u"", *pKingdomName = u"", *pHouseName = u"";
    if (const cParcelRegionlist* pList = gGame.GetParcelRegionList(); pList && parcel >= 0)
        if (const cParcelRegion* pRecord = pList->Get(parcel); pRecord && pRecord->m_iParcelId != -1)
        {
            size = pRecord->m_uSeedSize;
            regionId = pRecord->GetRegionID();
            kingdomId = pRecord->GetKingdomID();
            if (const cRegion* pRegion = gGame.GetRegion(regionId))
            {
                pRegionName = pRegion->GetName();
                // The display name can be null, and the empty text then stays in place.
                if (const char16_t* pName = cPlayer::GetDisplayName(gGame.GetPlayer(pRegion->m_iOwner)))
                    pHouseName = pName;
            }
            if (const cKingdom* pKingdom = gGame.GetKingdom(kingdomId))
                pKingdomName = pKingdom->GetName();
        }
    first = WFormat(u"x=%d,y=%d,terrain=%d(id=%d),road=%d,parcel_id=%d(Size=%d,R=%d,RN=%s,K=%d,KN=%s,HN=%s),elev=%3.3f,"
                    u"cUndo::m_UndoNumber=%d",
                    x, y, top, int32_t(pMap->GetTileId(x, y)), road, parcel, size, regionId, pRegionName, kingdomId,
                    pKingdomName, pHouseName, double(pMap->GetTileElevation(x, y)), cUndo::m_UndoNumber);
    second = WFormat(u"mode=%d,brush=%d,spriteid=%d (x=%d,y=%d)", m_iEditActions, int32_t(m_cBrushSize), m_iSpriteTypeID,
                     x, y);
}

void cMapEditor::DrawDebugInfo()
{
    std::u16string first, second;
    FormatDebugLines(first, second);
    if (first.empty())
        return;
    gGraphics.DrawDebugText(10, 450, first.c_str());
    gGraphics.DrawDebugText(10, 470, second.c_str());
}
