// The castle editor (edit mode 3): the palette, the placement rules for walls,
// towers, gatehouses, the keep and the buildings, attachments, ground, wall
// flips, deletion, the preview and the layout kept in step with the castle
// components standing on the editor's 64 x 64 map.
//
// Pieces are found through the editor's layout: the record at a piece's
// anchor cell carries its type and rotation, and its footprint covers the
// cells below and to the right of the anchor.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>

#include "battle/cBattleGrid.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "client/cClientCastleComponentASM.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectList.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "maps/cBaseMap.h"
#include "maps/cOverviewMap.h"
#include "render/cModelInstance.h"
#include "shell/ShellUtil.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
// Rotations are raw cFixed values in which 0x10000 is one full turn, so a quarter turn is 0x4000.
constexpr int32_t kHalfTurn = 0x8000;
constexpr int32_t kFullTurn = 0x10000;
// How far back from a cell a piece's anchor can lie (the largest footprint).
constexpr int32_t kMaxReach = 16;
// Cells from one wall anchor to the next in a run: a wall anchored at y 10 is followed by one at y
// 16. The neighbour searches and FlipWallRun step by this length.
constexpr int32_t kWallLength = 6;

struct sCell
{
    int32_t dx, dy;
};
// The order matters: entry (i + 4) % 8 is the opposite of entry i, 1 and 5 lie along y, 3 and 7
// along x. NeighbourAllows and FlipWallRun pick entries by these numbers.
constexpr sCell kDirections[8] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}};
// Offsets from a tower's anchor to the two middle cells beyond each side of a 4 x 4 footprint. A
// wall may touch a tower only there.
constexpr sCell kTowerConnections[8] = {{1, -1}, {2, -1}, {4, 1}, {4, 2}, {2, 4}, {1, 4}, {-1, 2}, {-1, 1}};
// A gatehouse turned neither 0 nor one half turn, and one turned so.
constexpr sCell kGateConnectionsAcross[4] = {{6, 1}, {6, 2}, {-1, 2}, {-1, 1}};
// The end cells lie at y -1 and y 6, in line with the gatehouse's six-cell side. Callers read
// exactly four entries from whichever table they get.
constexpr sCell kGateConnectionsAlong[4] = {{1, -1}, {2, -1}, {2, 6}, {1, 6}};
// The other twelve cells of the border ring around a 4 x 4 tower: three at each corner. Together
// with the eight connection cells they make up the ring's twenty cells.
constexpr sCell kTowerCorners[12] = {{-1, 0}, {-1, -1}, {0, -1}, {3, -1}, {4, -1}, {4, 0},
                                     {4, 3},  {4, 4},   {3, 4},  {0, 4},  {-1, 4}, {-1, 3}};

// Type flags the rules read.
constexpr uint32_t kTypeAttachment = 0x02;
// A bit of the component type, not of a placed piece; a TowerCap goes only on a tower whose type
// has it.
constexpr uint32_t kTypeAcceptsCap = 0x04;
// These are flags of a placed piece, unlike the two above. The cauldron is not among them, so a
// rule that means it too has to add FLAG_CAULDRON.
constexpr uint32_t kWeapons = cCastleLayoutPiece::FLAG_BALLISTA | cCastleLayoutPiece::FLAG_CATAPULT |
                              cCastleLayoutPiece::FLAG_MANGONEL;

// Names the palette never lists.
constexpr const char* kHiddenTypes[] = {"Well",    "CelticCross",    "Kitchen",   "Granary",      "Blacksmith",
                                        "OpenAir_Market", "GreatHall", "EscapeTunnel", "Chapel", "Brewery"};

// The preview of the chosen component, and the flag that asks for a new one.
cClientGameObject* s_pPreview = nullptr;
// Says that a preview is in use. It can be true while s_pPreview is null, because CreatePreview
// sets it before it tries to make the object.
bool s_bPreview = false;
// Set when another component is chosen. UpdatePreview then replaces the preview, and CreatePreview
// clears the flag.
bool s_bRebuildPreview = false;
// The world position under which the preview was last added to the map's patches. Taking it out
// again needs the same position, so this changes only together with a new add.
float s_PreviewAt[2] = {0.0f, 0.0f};

// Null for a null name and while the component table is not there, so callers test the result
// before they read the type.
const cCastleComponentType* CastleTypeNamed(const char* pName)
{
    return pName && gGame.m_pCastleComponents ? gGame.m_pCastleComponents->FindComponent(pName) : nullptr;
}

// Compares without regard to case. A null name equals nothing, not even another null.
bool SameName(const char* a, const char* b)
{
    if (!a || !b)
        return false;
    // The cast keeps a character above 127 from reaching tolower as a negative number, for which
    // its result is undefined.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
            return false;
    // Both texts must end together: after the shared letters, "BL" against "BL_" compares the
    // terminator with the underscore and fails.
    return *a == *b;
}

// Unlike SameName this minds the case, and it finds the part anywhere in the name.
bool HasText(const char* pName, const char* pPart) { return pName && std::strstr(pName, pPart) != nullptr; }

// The height class (column 14) and the size value (column 16) of a type.
int32_t HeightClass(const cCastleComponentType& type) { return type.m_iColumns11To14[3]; }
// The value 4 marks the towers that can carry a ballista, catapult or mangonel; CanPlace and
// ToggleAttachment both test for it.
int32_t SizeValue(const cCastleComponentType& type) { return type.m_iColumn16; }

// The unsigned cast makes negative rotations wrap properly, since 2^32 is a multiple of a full
// turn: raw -0x4000 becomes 0xFFFFC000, and the remainder is 0xC000, three quarters.
int32_t TurnOf(cFixed rotation) { return int32_t(uint32_t(rotation.raw) % uint32_t(kFullTurn)); }
// Walls run along y at 0 or one half turn, along x otherwise.
bool AlongY(cFixed rotation)
{
    // The comparison is exact, so a rotation that is even one raw unit off 0 or 0x8000 counts as
    // running along x.
    const int32_t t = TurnOf(rotation);
    return t == 0 || t == kHalfTurn;
}

// Answers -1 for no piece and for a record without a type, so callers can switch on the kind
// without a null test.
int32_t KindOf(const cCastleLayoutPiece* p) { return p && p->m_pComponentType ? p->m_pComponentType->m_iKind : -1; }

// Neither side comes out below 1, so a piece covers at least its anchor cell and loops over the
// footprint run at least once.
void Footprint(const cCastleComponentType& type, cFixed rotation, int32_t& w, int32_t& d)
{
    type.GetFootprint(rotation, w, d);
    w = std::max(w, 1);
    d = std::max(d, 1);
}

// The result points at four cells, given as offsets from the gatehouse's anchor.
const sCell* GateConnections(cFixed rotation) { return AlongY(rotation) ? kGateConnectionsAlong : kGateConnectionsAcross; }

// The border cells of ring r around the footprint (w, d) at (x0, y0): left and
// right columns first, then the top and bottom rows; false when f refuses one.
template <typename tFn>
bool ForRing(int32_t x0, int32_t y0, int32_t w, int32_t d, int32_t r, tFn f)
{
    // The corners of the ring, inclusive. For a 4 x 4 footprint at (10, 10) and r = 1 they are 9
    // and 14 on both axes, just outside the covered cells 10 to 13.
    const int32_t xa = x0 - r, ya = y0 - r, xb = x0 + w + r - 1, yb = y0 + d + r - 1;
    for (int32_t y = ya; y <= yb; ++y)
        if (!f(xa, y) || !f(xb, y))
            return false;
    // The corner cells were tested with the columns, so the rows start one cell in and stop one
    // cell short.
    for (int32_t x = xa + 1; x < xb; ++x)
        if (!f(x, ya) || !f(x, yb))
            return false;
    return true;
}

// Rings 1 to 6 around the type's footprint at the editor's cursor, each cell
// passing ringOk (ring, x, y).
template <typename tFn>
bool RingsPass(const cMapEditor& e, const cCastleComponentType& type, tFn ringOk)
{
    // Cursor and rotation come from the editor, not from arguments. CanPlace stores the tested
    // place there before it calls the checks.
    int32_t w, d;
    Footprint(type, e.m_Rotation, w, d);
    // Goes from the nearest ring outward and stops at the first refusal. Ring numbers are
    // therefore 1 to 6, and a test such as ring > 5 lets pass only the outermost ring.
    for (int32_t r = 1; r <= 6; ++r)
        if (!ForRing(e.m_iCursorX, e.m_iCursorY, w, d, r, [&](int32_t x, int32_t y) { return ringOk(r, x, y); }))
            return false;
    return true;
}

// The ring test of a tower or gatehouse about to be placed: a wall within five
// rings must pass wallOk and stand no higher than the new type; a keep within
// five rings, a gatehouse or tower within four refuse it.
template <typename tFn>
bool GuardRing(const cMapEditor& e, int32_t ring, int32_t x, int32_t y, tFn wallOk)
{
    // The same piece is met once for each of its cells that lies on a ring, so its nearest cell
    // decides whether it is too close.
    const cCastleLayoutPiece* p = e.FindLayoutPieceAt(x, y);
    if (!p)
        return true;
    const cCastleComponentType* pNew = CastleTypeNamed(e.GetEditName());
    if (!pNew)
        return false;
    // Kinds without a case, such as buildings, never stand in the way of a tower or gatehouse.
    switch (KindOf(p))
    {
    case cCastleComponentType::KIND_WALL:
        // The height test compares classes: a new tower of class 2 near a wall of class 3 is
        // refused, one of class 3 is accepted.
        return ring > 5 || (wallOk(*p) && HeightClass(*pNew) >= HeightClass(*p->m_pComponentType));
    case cCastleComponentType::KIND_KEEP: return ring > 5;
    case cCastleComponentType::KIND_GATE:
    case cCastleComponentType::KIND_TOWER: return ring > 4;
    default: return true;
    }
}

cBaseMap* CurrentMap() { return gGame.GetCurrentMap(); }

// Does nothing without a current map or without an overview map.
void RedrawCastleOverview()
{
    if (cBaseMap* pMap = CurrentMap())
        if (cOverviewMap* pOverview = pMap->GetOverviewMap())
            pOverview->RedrawRegion(-1, -1, -1, -1);
}

// The castle component machines of the current object list.
template <typename tFn>
void ForCastleObjects(tFn f)
{
    // The visitor must not add or remove objects, because the loop walks the live list by index
    // and a removal would make it step over the next object.
    cBaseMap* pMap = CurrentMap();
    cClientObjectList* pList = pMap ? pMap->GetClientObjectList(0) : nullptr;
    // While the map editor is not active, the objects of a combat map are not visited.
    if (!pList || (!gGame.IsMapEditorActive() && pMap->IsCombatMap()))
        return;
    // Objects driven by another kind of machine are passed over. So is the preview, which stands
    // for no layout piece.
    for (int32_t i = 0; i < pList->Count(); ++i)
        if (cClientGameObject* pObject = pList->GetAt(i))
            if (auto* pMachine = dynamic_cast<cClientCastleComponentASM*>(pObject->m_pASM))
                if (pObject != s_pPreview)
                    f(*pObject, *pMachine);
}

// The client object showing the layout piece, null when none.
cClientGameObject* ObjectOf(const cCastleLayoutPiece& piece, cClientCastleComponentASM** ppMachine = nullptr)
{
    cClientGameObject* found = nullptr;
    ForCastleObjects([&](cClientGameObject& object, cClientCastleComponentASM& machine) {
        // An object is matched by the tile in its own copy of the layout record, which counts only
        // once m_bLayoutCopied is set. The first match stays; the walk cannot be cut short, so
        // later objects are merely ignored.
        if (!found && machine.m_bLayoutCopied && machine.m_Layout.m_iTileX == piece.m_iX &&
            machine.m_Layout.m_iTileY == piece.m_iY)
        {
            found = &object;
            if (ppMachine)
                *ppMachine = &machine;
        }
    });
    // ppMachine is written only when an object was found, so callers start it at null.
    return found;
}

// The model of the attachment follows the flag.
void ShowAttachment(const cCastleLayoutPiece& piece, const char* pName, bool bShown)
{
    // Without a client object for the piece there is no model to change; the flag stored in the
    // layout is not affected by that.
    cClientCastleComponentASM* pMachine = nullptr;
    cClientGameObject* pObject = ObjectOf(piece, &pMachine);
    if (!pObject)
        return;
    // The machine holds its own copy of the record. It is renewed along with the model, so that
    // the two do not disagree about the flags.
    pMachine->CopyLayoutPiece(piece);
    if (bShown)
        cCastleLayout::AttachModel(pObject, pName);
    else
        cCastleLayout::DetachModel(pObject, pName);
}

// Takes the preview out of the patches and out of object list 1 before deleting it, so that the
// map keeps no pointer to a deleted object. s_bPreview is left alone; ReleasePreview clears it.
void RemovePreviewObject()
{
    if (!s_pPreview)
        return;
    if (cBaseMap* pMap = CurrentMap())
    {
        pMap->RemoveObjectFromPatches(s_pPreview, s_PreviewAt[0], s_PreviewAt[1]);
        if (cClientObjectList* pList = pMap->GetClientObjectList(1))
            pList->Remove(s_pPreview);
    }
    delete s_pPreview;
    s_pPreview = nullptr;
}
}  // namespace

// Creates the layout on first use, so the reference can be used without a test. Code that must not
// create one, such as FindLayoutPieceAt, tests m_pCastleLayout instead.
cEditorCastleLayout& cMapEditor::CastleLayout()
{
    if (!m_pCastleLayout)
        m_pCastleLayout = std::make_unique<cEditorCastleLayout>();
    return *m_pCastleLayout;
}

// ---------------------------------------------------------------------------
// Palette

int32_t cMapEditor::FillComponentList(int32_t kind)
{
    // Emptied first, so that a missing component table leaves an empty palette and the answer 0
    // instead of the former list.
    m_ObjectList.clear();
    if (!gGame.m_pCastleComponents)
        return 0;
    std::vector<const cCastleComponentType*> types;
    for (const auto& pType : gGame.m_pCastleComponents->GetTypes())
    {
        // Hidden names are compared letter for letter, case included.
        if (!pType || pType->m_iKind != kind ||
            std::any_of(std::begin(kHiddenTypes), std::end(kHiddenTypes),
                        [&](const char* hidden) { return pType->m_Name == hidden; }))
            continue;
        // Buildings whose name starts with BL_, in upper or lower case, are left out. The prefix
        // is not tested for the other kinds.
        if (kind == cCastleComponentType::KIND_BUILDING && pType->m_Name.size() >= 3 &&
            SameName(pType->m_Name.substr(0, 3).c_str(), "BL_"))
            continue;
        types.push_back(pType.get());
    }
    // The stable sort keeps types with equal column 15 in table order, so the palette comes out
    // the same on each fill.
    std::stable_sort(types.begin(), types.end(), [](const cCastleComponentType* a, const cCastleComponentType* b) {
        return a->m_iColumn15 < b->m_iColumn15;
    });
    // The positions in this list are the indices that SelectComponent and the script function
    // getcomponentlistname take.
    for (const cCastleComponentType* pType : types)
        m_ObjectList.push_back(pType->m_Name.c_str());
    return int32_t(m_ObjectList.size());
}

// Makes a palette row the current component. An index outside the list changes nothing, so an
// index kept from a longer list does no harm.
void cMapEditor::SelectComponent(int32_t index)
{
    if (index < 0 || index >= int32_t(m_ObjectList.size()))
        return;
    SetSelectedName(m_ObjectList[size_t(index)]);
    const char* pName = GetEditName();
    // Moat entries are settings of the layout and not pieces to place. They take effect at once
    // and return before the preview and the rotation are touched.
    if (HasText(pName, "Moat"))
    {
        cEditorCastleLayout& layout = CastleLayout();
        // The names are compared whole, because all three contain "Moat". Another name with that
        // word keeps the present moat kind but still refreshes.
        if (std::strcmp(pName, "Moat") == 0)
            layout.m_iMoatKind = 1;
        else if (std::strcmp(pName, "Double Thick Moat") == 0)
            layout.m_iMoatKind = 2;
        else if (std::strcmp(pName, "Clear Moat") == 0)
            layout.m_iMoatKind = 0;
        m_bLayoutDirty = 1;
        RefreshCastlePieces(true, true);
        return;
    }
    // The preview is not rebuilt here; the next UpdatePreview does it. Until then the object of
    // the former component stays.
    s_bRebuildPreview = true;
    m_Rotation = cFixed::FromRaw(kHalfTurn);
    m_fPlacementScale[0] = m_fPlacementScale[1] = m_fPlacementScale[2] = 1.0f;
    m_fPlacementOffset[0] = m_fPlacementOffset[1] = 0.0f;
}

// Type -1 is what stops clicks and preview updates, so it is set along with clearing the edit
// actions and dropping the preview.
void cMapEditor::EndPlacement()
{
    m_iSpriteTypeID = -1;
    m_iEditActions &= ~(EDIT_BUILDINGS | EDIT_DELETE);
    ReleasePreview();
    CallGameCallback(CB_CLEAR_CE_COMPONENT_LIST, nullptr, 0);
}

// Adds a quarter turn and wraps: from 0x8000 to 0xC000, then to 0, then to 0x4000.
void cMapEditor::TurnCastlePlacement()
{
    m_Rotation = cFixed::FromRaw((TurnOf(m_Rotation) + kFullTurn / 4) % kFullTurn);
}

// ---------------------------------------------------------------------------
// Clicks

void cMapEditor::OnCastleEditorClick()
{
    if (m_iSpriteTypeID == -1)
        return;
    // Tested again at the click, since the cursor may have moved after the last preview update.
    m_bPlacementValid = CanPlaceAtCursor(m_iCursorX, m_iCursorY) ? 1 : 0;
    // With Ctrl held a click never places anything. It turns a wall run when the wall group, type
    // 0, is chosen, and does nothing in the other groups.
    if (gGame.m_bCtrl)
    {
        if (m_iSpriteTypeID == 0)
            FlipWallRun(m_iCursorX, m_iCursorY);
        return;
    }
    const char* pName = GetEditName();
    const cCastleComponentType* pType = CastleTypeNamed(pName);
    if (!m_bPlacementValid || !pType)
        return;
    // Ground names are sorted out before the attachment flag is read, so they reach ToggleGround
    // whatever their type flags say. What is left is a piece of its own.
    if (std::strcmp(pName, "Cobblestone") == 0 || std::strcmp(pName, "Dirt") == 0)
        ToggleGround(pName, m_iCursorX, m_iCursorY);
    else if (pType->m_uFlags & kTypeAttachment)
        ToggleAttachment(pName, m_iCursorX, m_iCursorY);
    else
        PlaceCastlePiece(pName, m_iCursorX, m_iCursorY, m_iSpriteTypeID, m_Rotation, 1);
}

// ---------------------------------------------------------------------------
// Placement rules

const cCastleLayoutPiece* cMapEditor::FindLayoutPieceAt(int32_t x, int32_t y) const
{
    // Takes map cells, not layout cells. A cell outside the grid, or an editor without a layout,
    // has no piece.
    if (!m_pCastleLayout || CellIndexAt(x, y) < 0)
        return nullptr;
    // Looks up and to the left for an anchor whose footprint reaches the cell. For a 4 x 4 tower
    // anchored at (10, 10) the cell (12, 13) finds it at dx 2, dy 3, both below 4. A footprint
    // larger than kMaxReach would be missed at its far cells.
    for (int32_t dy = 0; dy < kMaxReach; ++dy)
        for (int32_t dx = 0; dx < kMaxReach; ++dx)
        {
            const cCastleLayoutPiece* p = m_pCastleLayout->GetPiece(CellIndexAt(x - dx, y - dy));
            // Kind -1 marks a layout record where no piece is anchored.
            if (!p || p->m_iKind == -1 || !p->m_pComponentType)
                continue;
            int32_t w, d;
            Footprint(*p->m_pComponentType, p->m_Rotation, w, d);
            if (dx < w && dy < d)
                return p;
        }
    return nullptr;
}

std::pair<const cCastleLayoutPiece*, const cCastleLayoutPiece*> cMapEditor::GetWallEnds(
    const cCastleLayoutPiece& wall) const
{
    // Layout records count from the castle's origin while FindLayoutPieceAt takes map cells. The
    // origin is added only in castle edit mode and stays 0 otherwise.
    int32_t ox = 0, oy = 0;
    if (GetMapEditor().m_cEditMode == kCastleEditMode)
        GetCastleOrigin(ox, oy);
    const int32_t x = wall.m_iX + ox, y = wall.m_iY + oy;
    if (AlongY(wall.m_Rotation))
    {
        // For a wall at y 20, covering 20 to 25, this asks for cell 19, then for cell 14 when 19
        // is empty. The far end is cell 26, the first one past the wall.
        const cCastleLayoutPiece* before = FindLayoutPieceAt(x, y - 1);
        if (!before)
            before = FindLayoutPieceAt(x, y - kWallLength);
        return {before, FindLayoutPieceAt(x, y + kWallLength)};
    }
    // The same search along x for a wall turned the other way.
    const cCastleLayoutPiece* before = FindLayoutPieceAt(x - 1, y);
    if (!before)
        before = FindLayoutPieceAt(x - kWallLength, y);
    return {before, FindLayoutPieceAt(x + kWallLength, y)};
}

// The counterpart of GetWallEnds for a wall not yet placed. The cursor is already in map cells, so
// no origin is added, and only the cells directly at the two ends are asked.
std::pair<const cCastleLayoutPiece*, const cCastleLayoutPiece*> cMapEditor::GetCursorEnds() const
{
    const int32_t x = m_iCursorX, y = m_iCursorY;
    if (AlongY(m_Rotation))
        return {FindLayoutPieceAt(x, y - 1), FindLayoutPieceAt(x, y + kWallLength)};
    return {FindLayoutPieceAt(x - 1, y), FindLayoutPieceAt(x + kWallLength, y)};
}

// Needs a preview in use as well as castle edit mode, so before CreatePreview has run no place is
// valid.
bool cMapEditor::CanPlaceAtCursor(int32_t x, int32_t y)
{
    if (GetMapEditor().m_cEditMode != kCastleEditMode || !HasPreview())
        return false;
    return CanPlace(x, y, m_Rotation);
}

// Tests one place without changing the layout. The general rules come first: on the map, inside
// the grid and, except for attachments, free of other pieces. Then the rules of the chosen group
// apply.
bool cMapEditor::CanPlace(int32_t x, int32_t y, cFixed rotation)
{
    cBaseMap* pMap = CurrentMap();
    const char* pName = GetEditName();
    const cCastleComponentType* pType = CastleTypeNamed(pName);
    if (!pMap || !pMap->ContainsTile(x, y) || !pType)
        return false;
    const bool attachment = (pType->m_uFlags & kTypeAttachment) != 0;
    int32_t w, d;
    Footprint(*pType, rotation, w, d);
    // An attachment goes onto an existing piece, so for it only the grid limits count. A piece of
    // its own needs each footprint cell free.
    for (int32_t j = 0; j < d; ++j)
        for (int32_t i = 0; i < w; ++i)
            if (CellIndexAt(x + i, y + j) < 0 || (!attachment && FindLayoutPieceAt(x + i, y + j)))
                return false;
    // For anything but an attachment this is null by now, since the loop above has refused
    // occupied cells.
    const cCastleLayoutPiece* under = FindLayoutPieceAt(x, y);
    if (attachment)
    {
        if (!under)
            return false;
        int32_t ox = 0, oy = 0;
        GetCastleOrigin(ox, oy);
        // A mangonel or catapult must be aimed at the anchor cell of the piece below it; other
        // attachments may be aimed at any cell it covers.
        if ((under->m_iX + ox != x || under->m_iY + oy != y) &&
            (std::strcmp(pName, "Mangonel") == 0 || std::strcmp(pName, "Catapult") == 0))
            return false;
    }
    const int32_t underKind = KindOf(under);
    const char* underName = under ? under->GetComponentName() : "";

    // The checks below read the cursor and the rotation.
    const int32_t savedX = m_iCursorX, savedY = m_iCursorY;
    const cFixed savedRotation = m_Rotation;
    // Each path from here has to reach the restore at the end. An early return would leave the
    // editor's own cursor and rotation at the tested place.
    m_iCursorX = x, m_iCursorY = y, m_Rotation = rotation;
    bool ok = true;
    // The numbers are the palette groups: 0 walls, 1 towers, 2 gatehouses, 3 the keep, 4
    // buildings, 5 the attachments with rules of their own. An unlisted group passes with the
    // general rules alone.
    switch (m_iSpriteTypeID)
    {
    case 0:
        // In this group an attachment needs a wall below it. A buttress further needs "Single" in
        // the wall's name, and machicolations refuse the wall named WoodenWall.
        if (!attachment)
            ok = CheckWallPlacement();
        else if (underKind != cCastleComponentType::KIND_WALL)
            ok = false;
        else if (std::strcmp(pName, "Buttress") == 0)
            ok = HasText(underName, "Single");
        else if (std::strcmp(pName, "Machicolations") == 0)
            ok = std::strcmp(underName, "WoodenWall") != 0;
        break;
    case 1:
        // A cap needs a tower whose type accepts one and which carries no ballista, catapult or
        // mangonel.
        if (!attachment)
            ok = CheckTowerPlacement();
        else if (underKind != cCastleComponentType::KIND_TOWER)
            ok = false;
        else if (std::strcmp(pName, "TowerCap") == 0)
            ok = (under->m_pComponentType->m_uFlags & kTypeAcceptsCap) && !(under->m_uFlags & kWeapons);
        break;
    case 2: ok = CheckGatePlacement(); break;
    case 3: ok = CheckKeepPlacement(); break;
    case 4:
        // With four garrisons standing the count is above 3 and a fifth is refused. CountGarrisons
        // also empties the selection, so merely testing a place for a garrison does that too.
        if (HasText(pName, "Garrison") && CountGarrisons() > 3)
            ok = false;
        break;
    case 5:
        // The rule uses plain kind numbers, so renumbering the kinds of cCastleComponentType would
        // change its meaning. The same holds for Ground_Door below.
        if (std::strcmp(pName, "Cauldron_Main") == 0)
            ok = !(underKind >= 1 && underKind <= 4);
        else if (std::strcmp(pName, "Mangonel") == 0 || std::strcmp(pName, "Ballista") == 0 ||
                 std::strcmp(pName, "Catapult") == 0)
        {
            // Weapons need an uncapped tower of size value 4. The test of under comes first
            // because the flags and the type are read through it.
            ok = under && !(under->m_uFlags & cCastleLayoutPiece::FLAG_TOWER_CAP) &&
                 underKind == cCastleComponentType::KIND_TOWER && SizeValue(*under->m_pComponentType) == 4;
            // Round towers take a ballista but neither of the two larger engines.
            if (ok && std::strcmp(pName, "Ballista") != 0 && HasText(underName, "RoundTower"))
                ok = false;
        }
        else if (std::strcmp(pName, "Ground_Door") == 0)
            ok = !(underKind >= 2 && underKind <= 4);
        else if (std::strcmp(pName, "Tower_Flag") == 0)
            ok = underKind == cCastleComponentType::KIND_TOWER;
        break;
    default: break;
    }
    m_iCursorX = savedX, m_iCursorY = savedY, m_Rotation = savedRotation;
    return ok;
}

// Two stages: the rings judge what stands within six cells, then the neighbour test judges how the
// wall touches what is next to it.
bool cMapEditor::CheckWallPlacement()
{
    const cCastleComponentType* pType = CastleTypeNamed(GetEditName());
    if (!pType)
        return false;
    if (pType->m_uFlags & kTypeAttachment)
        return true;
    if (!RingsPass(*this, *pType, [&](int32_t r, int32_t x, int32_t y) { return CheckWallRing(r, x, y); }))
        return false;
    int32_t w, d;
    Footprint(*pType, m_Rotation, w, d);
    // Asks about the eight neighbours of each footprint cell. Neighbours inside the footprint are
    // empty, because CanPlace has already refused occupied cells, and so they always pass.
    for (int32_t j = 0; j < d; ++j)
        for (int32_t i = 0; i < w; ++i)
            for (int32_t k = 0; k < 8; ++k)
                if (!NeighbourAllows(m_iCursorX + i + kDirections[k].dx, m_iCursorY + j + kDirections[k].dy, pType, k,
                                     m_Rotation))
                    return false;
    return true;
}

bool cMapEditor::CheckWallRing(int32_t ring, int32_t x, int32_t y)
{
    const cCastleLayoutPiece* p = FindLayoutPieceAt(x, y);
    if (!p)
        return true;
    // The pieces at the two ends of the new wall. They are compared by address below, which works
    // because FindLayoutPieceAt answers the layout's own records.
    const auto [a, b] = GetCursorEnds();
    switch (KindOf(p))
    {
    case cCastleComponentType::KIND_WALL:
    {
        if (ring > 6)
            return true;
        // A wall this near is accepted only if it belongs to the same chain: it is itself at an
        // end of the new wall, or one of its own ends is the piece the new wall ends at. Two walls
        // meeting at one tower pass this way.
        const auto ends = GetWallEnds(*p);
        auto joins = [&](const cCastleLayoutPiece* end) {
            return end && (end == p || end == ends.first || end == ends.second);
        };
        return joins(a) || joins(b);
    }
    // Rings run from 1 to 6, so a keep found on any of them refuses the wall.
    case cCastleComponentType::KIND_KEEP: return ring > 6;
    case cCastleComponentType::KIND_GATE:
    // A tower or gatehouse closer than ring 6 is accepted only as an end of the new wall, not
    // beside it.
    case cCastleComponentType::KIND_TOWER: return ring > 5 || p == a || p == b;
    default: return true;
    }
}

// Judges one cell next to a new wall. The direction is the kDirections entry that led from the new
// wall's cell to this one; an empty cell never objects.
bool cMapEditor::NeighbourAllows(int32_t x, int32_t y, const cCastleComponentType* pNewType, int32_t direction,
                                 cFixed rotation)
{
    const cCastleLayoutPiece* p = FindLayoutPieceAt(x, y);
    if (!p || !pNewType)
        return true;
    const cCastleComponentType& type = *p->m_pComponentType;
    int32_t ox = 0, oy = 0;
    GetCastleOrigin(ox, oy);
    // The cell one step back toward the new piece, as an offset from p's anchor.
    const sCell back = kDirections[(direction + 4) % 8];
    // Steps back to the new wall's cell and expresses it from p's anchor. For a tower at (14, 10),
    // reached at (14, 11) in direction 3, the cell is (13, 11) and the offset (-1, 1), which
    // kTowerConnections lists.
    const int32_t bx = x + back.dx - (p->m_iX + ox), by = y + back.dy - (p->m_iY + oy);
    auto listed = [&](const sCell* cells, int32_t n) {
        return std::any_of(cells, cells + n, [&](const sCell& c) { return c.dx == bx && c.dy == by; });
    };
    switch (type.m_iKind)
    {
    case cCastleComponentType::KIND_WALL:
    {
        // Walls join only with walls of the same type name, upper and lower case being equal.
        if (!SameName(type.m_Name.c_str(), pNewType->m_Name.c_str()))
            return false;
        // The two walls must face the same way or exactly opposite ways. A wall at a quarter turn
        // to the other is refused, so a change of direction needs a tower between them.
        const int32_t facing = TurnOf(p->m_Rotation), turn = TurnOf(rotation);
        if (facing != turn && facing != (turn + kHalfTurn) % kFullTurn)
            return false;
        // Walls may touch end to end but not side by side: a neighbour above or below is fine only
        // for a wall along y, one to the left or right only for a wall along x. Diagonal contact
        // passes.
        if (direction == 1 || direction == 5)
            return AlongY(rotation);
        if (direction == 3 || direction == 7)
            return !AlongY(rotation);
        return true;
    }
    case cCastleComponentType::KIND_TOWER:
        // The tower must be at least as high as the wall, and the wall may touch it only in the
        // middle of a side.
        return HeightClass(type) >= HeightClass(*pNewType) && listed(kTowerConnections, 8);
    case cCastleComponentType::KIND_GATE:
        return HeightClass(type) >= HeightClass(*pNewType) && listed(GateConnections(p->m_Rotation), 4);
    default: return true;
    }
}

bool cMapEditor::CheckTowerPlacement()
{
    const cCastleComponentType* pType = CastleTypeNamed(GetEditName());
    if (!pType)
        return false;
    if (!RingsPass(*this, *pType, [&](int32_t r, int32_t x, int32_t y) { return CheckTowerRing(r, x, y); }))
        return false;
    // Walls at the corner cells refuse the tower, which leaves the two middle cells of each side
    // for walls to join at.
    for (const sCell& c : kTowerCorners)
        if (KindOf(FindLayoutPieceAt(m_iCursorX + c.dx, m_iCursorY + c.dy)) == cCastleComponentType::KIND_WALL)
            return false;
    return true;
}

bool cMapEditor::CheckTowerRing(int32_t ring, int32_t x, int32_t y)
{
    // A wall near the new tower may touch no corner cell but its own.
    return GuardRing(*this, ring, x, y, [&](const cCastleLayoutPiece& wall) {
        // A corner cell may be empty or belong to the wall being judged; a piece of another kind
        // there makes the test fail as well.
        return std::none_of(std::begin(kTowerCorners), std::end(kTowerCorners), [&](const sCell& c) {
            const cCastleLayoutPiece* q = FindLayoutPieceAt(m_iCursorX + c.dx, m_iCursorY + c.dy);
            return q && q != &wall;
        });
    });
}

bool cMapEditor::CheckGatePlacement()
{
    const cCastleComponentType* pType = CastleTypeNamed(GetEditName());
    if (!pType || !CurrentMap())
        return false;
    if (!RingsPass(*this, *pType, [&](int32_t r, int32_t x, int32_t y) { return CheckGateRing(r, x, y); }))
        return false;
    int32_t w, d;
    Footprint(*pType, m_Rotation, w, d);
    const sCell* connections = GateConnections(m_Rotation);
    // Covers the border around the footprint and the footprint itself, whose cells CanPlace has
    // already found empty. A wall may touch the gatehouse only at its four connection cells.
    for (int32_t y = m_iCursorY - 1; y <= m_iCursorY + d; ++y)
        for (int32_t x = m_iCursorX - 1; x <= m_iCursorX + w; ++x)
        {
            const int32_t dx = x - m_iCursorX, dy = y - m_iCursorY;
            if (std::any_of(connections, connections + 4, [&](const sCell& c) { return c.dx == dx && c.dy == dy; }))
                continue;
            if (KindOf(FindLayoutPieceAt(x, y)) == cCastleComponentType::KIND_WALL)
                return false;
        }
    return true;
}

bool cMapEditor::CheckGateRing(int32_t ring, int32_t x, int32_t y)
{
    // A wall near the new gatehouse must be one that meets its connections.
    return GuardRing(*this, ring, x, y, [&](const cCastleLayoutPiece& wall) {
        const sCell* connections = GateConnections(m_Rotation);
        // Being near is not enough: the wall must already cover a connection cell, or the
        // gatehouse is refused.
        return std::any_of(connections, connections + 4, [&](const sCell& c) {
            return FindLayoutPieceAt(m_iCursorX + c.dx, m_iCursorY + c.dy) == &wall;
        });
    });
}

bool cMapEditor::CheckKeepPlacement()
{
    // A layout has one keep at most, so m_bHasKeep refuses a second before any ring is looked at.
    const cCastleComponentType* pType = CastleTypeNamed(GetEditName());
    if (!pType || CastleLayout().m_bHasKeep)
        return false;
    return RingsPass(*this, *pType, [&](int32_t r, int32_t x, int32_t y) { return CheckKeepRing(r, x, y); });
}

bool cMapEditor::CheckKeepRing(int32_t ring, int32_t x, int32_t y)
{
    switch (KindOf(FindLayoutPieceAt(x, y)))
    {
    // No wall may lie on rings 1 to 6, whereas a tower or gatehouse may stand on ring 6. Walls
    // thus need more distance than towers.
    case cCastleComponentType::KIND_WALL: return ring > 6;
    case cCastleComponentType::KIND_GATE:
    case cCastleComponentType::KIND_TOWER: return ring > 5;
    default: return true;
    }
}

// ---------------------------------------------------------------------------
// Attachments, ground and wall flips

void cMapEditor::ToggleAttachment(const char* pName, int32_t x, int32_t y)
{
    // Any cell of the piece will do, not just its anchor. Where no piece stands, nothing changes
    // and the layout is not marked dirty.
    const cCastleLayoutPiece* found = FindLayoutPieceAt(x, y);
    if (!pName || !found)
        return;
    m_bLayoutDirty = 1;
    // The changes are made on a copy, and Place writes it into the layout. A flag changed without
    // a later Place is lost.
    cCastleLayoutPiece piece = *found;
    const cCastleComponentType& type = *piece.m_pComponentType;
    const int32_t kind = type.m_iKind;
    const bool capped = (piece.m_uFlags & cCastleLayoutPiece::FLAG_TOWER_CAP) != 0;
    // Turns one flag over, stores the record, then adds or removes the model according to the new
    // state, so a second click undoes the first.
    auto flip = [&](uint32_t bit, const char* model) {
        piece.m_uFlags ^= bit;
        piece.Place(CastleLayout());
        ShowAttachment(piece, model, (piece.m_uFlags & bit) != 0);
    };
    // Takes off those of the four weapons that are both asked for and present, then stores the
    // record even if none was. Flags other than these four are ignored.
    auto clear = [&](uint32_t bits) {
        for (const auto& [bit, model] : {std::pair{uint32_t(cCastleLayoutPiece::FLAG_MANGONEL), "Mangonel"},
                                         std::pair{uint32_t(cCastleLayoutPiece::FLAG_CATAPULT), "Catapult"},
                                         std::pair{uint32_t(cCastleLayoutPiece::FLAG_BALLISTA), "Ballista"},
                                         std::pair{uint32_t(cCastleLayoutPiece::FLAG_CAULDRON), "Cauldron_Main"}})
            if ((bits & bit) && (piece.m_uFlags & bit))
            {
                piece.m_uFlags &= ~bit;
                ShowAttachment(piece, model, false);
            }
        piece.Place(CastleLayout());
    };
    const bool wall = kind == cCastleComponentType::KIND_WALL;
    const bool tower = kind == cCastleComponentType::KIND_TOWER;
    const bool weaponTower = tower && SizeValue(type) == 4;
    if (std::strcmp(pName, "Machicolations") == 0)
    {
        if (wall)
            flip(cCastleLayoutPiece::FLAG_MACHICOLATIONS, pName);
    }
    else if (std::strcmp(pName, "Buttress") == 0)
    {
        if (wall)
        {
            // A wall carries a buttress or a ground door, not both, so putting on one takes the
            // other off. The removal is stored by the Place inside flip.
            if (piece.m_uFlags & cCastleLayoutPiece::FLAG_GROUND_DOOR)
            {
                piece.m_uFlags &= ~uint32_t(cCastleLayoutPiece::FLAG_GROUND_DOOR);
                ShowAttachment(piece, "Ground_Door", false);
            }
            flip(cCastleLayoutPiece::FLAG_BUTTRESS, pName);
        }
    }
    else if (std::strcmp(pName, "Ground_Door") == 0)
    {
        if (wall)
        {
            if (piece.m_uFlags & cCastleLayoutPiece::FLAG_BUTTRESS)
            {
                piece.m_uFlags &= ~uint32_t(cCastleLayoutPiece::FLAG_BUTTRESS);
                ShowAttachment(piece, "Buttress", false);
            }
            flip(cCastleLayoutPiece::FLAG_GROUND_DOOR, pName);
        }
        else if (tower || kind == cCastleComponentType::KIND_GATE)
        {
            // On towers and gatehouses the clicked cell decides which door changes. No layout flag
            // is used; the client machine does the toggling, so without a client object nothing
            // happens.
            cClientCastleComponentASM* pMachine = nullptr;
            if (ObjectOf(piece, &pMachine))
            {
                pMachine->ToggleGroundDoorAt(x, y);
                pMachine->RebuildAttachments();
            }
        }
    }
    else if (std::strcmp(pName, "Cauldron_Main") == 0)
    {
        if (kind != cCastleComponentType::KIND_KEEP)
        {
            // Weapons come off first, even on a capped tower; the cap only stops the cauldron from
            // being toggled.
            clear(kWeapons);
            if (!capped)
                flip(cCastleLayoutPiece::FLAG_CAULDRON, pName);
        }
    }
    else if (std::strcmp(pName, "Ballista") == 0)
    {
        if (weaponTower)
        {
            // The ballista's own bit is not in the list. Were it cleared here, flip would put the
            // ballista straight back and a second click could never remove it.
            clear(cCastleLayoutPiece::FLAG_MANGONEL | cCastleLayoutPiece::FLAG_CATAPULT |
                  cCastleLayoutPiece::FLAG_CAULDRON);
            if (!capped)
                flip(cCastleLayoutPiece::FLAG_BALLISTA, pName);
        }
    }
    else if (std::strcmp(pName, "Catapult") == 0 || std::strcmp(pName, "Mangonel") == 0)
    {
        // Neither fits a round tower: nothing changes, nothing is refreshed.
        if (HasText(type.m_Name.c_str(), "RoundTower"))
            return;
        // Only two names get this far, so the first letter tells them apart.
        const bool catapult = pName[0] == 'C';
        if (weaponTower)
        {
            // On a tower with a mangonel, a click with Catapult clears the mangonel and sets the
            // catapult. The next click finds nothing to clear and takes the catapult off.
            clear((catapult ? cCastleLayoutPiece::FLAG_MANGONEL : cCastleLayoutPiece::FLAG_CATAPULT) |
                  cCastleLayoutPiece::FLAG_BALLISTA | cCastleLayoutPiece::FLAG_CAULDRON);
            if (!capped)
                flip(catapult ? cCastleLayoutPiece::FLAG_CATAPULT : cCastleLayoutPiece::FLAG_MANGONEL, pName);
        }
    }
    else if (std::strcmp(pName, "Tower_Flag") == 0)
    {
        cClientCastleComponentASM* pMachine = nullptr;
        // The tower test comes first, so ObjectOf fills pMachine whenever the block is entered.
        if (tower && ObjectOf(piece, &pMachine))
        {
            pMachine->ToggleFlagAt(x, y);
            pMachine->RebuildAttachments();
        }
    }
    else if (std::strcmp(pName, "TowerCap") == 0)
    {
        // The cap does not push weapons off: while one of them or a cauldron is present, the tower
        // stays as it is.
        if (tower && (type.m_uFlags & kTypeAcceptsCap) &&
            !(piece.m_uFlags & (kWeapons | cCastleLayoutPiece::FLAG_CAULDRON)))
        {
            flip(cCastleLayoutPiece::FLAG_TOWER_CAP, pName);
            cClientCastleComponentASM* pMachine = nullptr;
            if (ObjectOf(piece, &pMachine))
                pMachine->RebuildAttachments();
        }
    }
    // Reached even when the piece did not suit the attachment, so such a click still refreshes and
    // leaves the layout marked dirty.
    RefreshCastlePieces(true, true);
}

void cMapEditor::ToggleGround(const char* pName, int32_t x, int32_t y)
{
    uint32_t bit = 0;
    if (pName && std::strcmp(pName, "Cobblestone") == 0)
        bit = cCastleLayoutPiece::FLAG_COBBLESTONE;
    else if (pName && std::strcmp(pName, "Dirt") == 0)
        bit = cCastleLayoutPiece::FLAG_DIRT;
    cEditorCastleLayout& layout = CastleLayout();
    // Reads the record of this very cell instead of searching for a piece that covers it, since
    // ground belongs to the cell and not to what is built over it.
    cCastleLayoutPiece* p = layout.GetPiece(CellIndexAt(x, y));
    if (!bit || !p)
        return;
    m_bLayoutDirty = 1;
    cCastleLayoutPiece piece = *p;
    // Each name turns over only its own bit, so a second click with the same ground takes it away
    // again.
    piece.m_uFlags ^= bit;
    piece.Place(layout);
    layout.ApplyGroundLayers();
}

// Turns a straight run of walls to its other side: walks back to the first wall of the run, then
// forward, giving each wall the same new rotation.
void cMapEditor::FlipWallRun(int32_t x, int32_t y)
{
    const cCastleLayoutPiece* clicked = FindLayoutPieceAt(x, y);
    if (KindOf(clicked) != cCastleComponentType::KIND_WALL)
        return;
    m_bLayoutDirty = 1;
    cEditorCastleLayout& layout = CastleLayout();
    // Taken from the clicked wall and given to the whole run, so walls that faced different ways
    // before agree afterwards.
    const cFixed facing = cFixed::FromRaw((TurnOf(clicked->m_Rotation) + kHalfTurn) % kFullTurn);
    const bool alongY = AlongY(clicked->m_Rotation);
    // Entries 1 and 5 step along y, 7 and 3 along x. Multiplied by kWallLength they lead from one
    // wall's anchor to the next.
    const sCell backStep = kDirections[alongY ? 1 : 7], forwardStep = kDirections[alongY ? 5 : 3];
    int32_t ox = 0, oy = 0;
    GetCastleOrigin(ox, oy);
    // Null for an empty cell or another kind of piece, which ends the run: a tower or gatehouse
    // separates two runs.
    auto wallAt = [&](int32_t cx, int32_t cy) {
        const cCastleLayoutPiece* p = FindLayoutPieceAt(cx, cy);
        return KindOf(p) == cCastleComponentType::KIND_WALL ? p : nullptr;
    };
    const cCastleLayoutPiece* start = clicked;
    // With walls at y 10, 16 and 22 and a click on the last, start moves to 16 and then 10, and
    // the look at y 4 ends the loop. Meeting the clicked wall again also ends it.
    for (const cCastleLayoutPiece* p = start; p;
         p = wallAt(p->m_iX + ox + backStep.dx * kWallLength, p->m_iY + oy + backStep.dy * kWallLength))
    {
        if (p != start && p == clicked)
            break;
        start = p;
    }
    // Bounds the forward walk so that it ends even if the steps should lead back to a wall already
    // turned.
    int32_t guard = cCastleLayout::kSide;
    for (const cCastleLayoutPiece* p = start; p && guard-- > 0;
         p = wallAt(p->m_iX + ox + forwardStep.dx * kWallLength, p->m_iY + oy + forwardStep.dy * kWallLength))
    {
        cCastleLayoutPiece piece = *p;
        piece.m_Rotation = facing;
        piece.Place(layout);
        cClientCastleComponentASM* pMachine = nullptr;
        // The layout is changed in any case; the client object follows only where there is one.
        if (ObjectOf(piece, &pMachine))
        {
            pMachine->CopyLayoutPiece(piece);
            pMachine->RebuildAttachments();
        }
    }
}

// ---------------------------------------------------------------------------
// Selection and deletion

int32_t cMapEditor::SelectPiece(int32_t index)
{
    // The index counts in the client object list, not in the layout. The answer is the position in
    // the selection, or -1 without an object; an object already selected is not added twice.
    cBaseMap* pMap = CurrentMap();
    cClientObjectList* pList = pMap ? pMap->GetClientObjectList(0) : nullptr;
    cClientGameObject* pObject = pList ? pList->GetAt(index) : nullptr;
    if (!pObject)
        return -1;
    auto at = std::find(m_Selection.begin(), m_Selection.end(), pObject);
    if (at != m_Selection.end())
        return int32_t(at - m_Selection.begin());
    m_Selection.push_back(pObject);
    return int32_t(m_Selection.size()) - 1;
}

bool cMapEditor::RemoveAllPieces()
{
    // Starts at the largest value so that the first round always counts as progress.
    size_t last = SIZE_MAX;
    for (;;)
    {
        m_Selection.clear();
        cBaseMap* pMap = CurrentMap();
        cClientObjectList* pList = pMap ? pMap->GetClientObjectList(0) : nullptr;
        // The selection is collected anew each round, because deleting changes the list and its
        // indices. Objects without a server battle object or a known component name are left
        // alone.
        for (int32_t i = 0; pList && i < pList->Count(); ++i)
            if (cClientGameObject* pObject = pList->GetAt(i);
                pObject && pObject->m_pServerBattleObject && CastleTypeNamed(pObject->GetName()))
                SelectPiece(i);
        const size_t count = m_Selection.size();
        if (count == 0)
            return true;
        // A delete that takes nothing away would repeat for ever.
        if (count >= last)
        {
            m_Selection.clear();
            return false;
        }
        // Each round must leave fewer pieces than the one before: 12 and then 5 goes on, 12 and
        // then 12 gives up with false.
        last = count;
        DeleteSelected(false);
    }
}

int32_t cMapEditor::CountGarrisons()
{
    // Cleared before anything is counted, so asking for the number costs the user's selection even
    // when there is no layout.
    m_Selection.clear();
    if (!m_pCastleLayout)
        return 0;
    int32_t n = 0;
    for (const cCastleLayoutPiece& p : m_pCastleLayout->GetPieces())
        if (p.m_iKind != -1 && p.m_pComponentType && HasText(p.m_pComponentType->m_Name.c_str(), "Garrison"))
            ++n;
    return n;
}

// ---------------------------------------------------------------------------
// Refreshes and the whole layout

void cMapEditor::RefreshCastlePieces(bool traceMoat, bool applyVariance)
{
    // Brings markings, client objects, moat and ground back in step with the layout. The selection
    // is emptied on the way, so callers must not rely on it afterwards.
    ++m_iCastlePieceRefreshes;
    m_Selection.clear();
    cEditorCastleLayout& layout = CastleLayout();
    for (const cCastleLayoutPiece& p : layout.GetPieces())
        if (p.m_iKind != -1 && p.m_pComponentType)
            p.MarkSurroundings(layout, true);
    const int32_t variance = layout.m_iCulturalVariance;
    ForCastleObjects([&](cClientGameObject&, cClientCastleComponentASM& machine) {
        machine.RebuildAttachments();
        if (applyVariance)
            machine.SetMaterialVariant(machine.GetComponentName().c_str(), variance);
    });
    // The moat is traced from the layout, and in castle edit mode the ground layers are applied
    // after it. Without traceMoat neither step runs.
    if (traceMoat)
    {
        layout.TraceMoat();
        if (GetMapEditor().m_cEditMode == kCastleEditMode)
            layout.ApplyGroundLayers();
    }
}

// Reads the pointer directly instead of calling CastleLayout, so no layout is created just for
// this; without one the variance is 0.
void cMapEditor::ApplyCulturalVariance()
{
    const int32_t variance = m_pCastleLayout ? m_pCastleLayout->m_iCulturalVariance : 0;
    ForCastleObjects([&](cClientGameObject&, cClientCastleComponentASM& machine) {
        machine.SetMaterialVariant(machine.GetComponentName().c_str(), variance);
    });
    m_Selection.clear();
}

// Tears down what stands on the map and builds the layout again. The order matters: new battle
// grid, old pieces out, occupied marks cleared, then the build.
void cMapEditor::PlaceCurrentLayout()
{
    if (m_pBattle)
        m_pBattle->SetBattleGrid(std::make_unique<cBattleGrid>(cCastleLayout::kSide, cCastleLayout::kSide));
    RemoveAllPieces();
    // Components whose client side never came (or went) leave the battle too.
    for (cServerBattleCastleComponent* piece : m_Pieces)
        if (m_pBattle)
            m_pBattle->RemoveObject(piece);
    // The pointers are dropped only after the loop has used them to take the components out of the
    // battle.
    m_Pieces.clear();
    int32_t ox = 0, oy = 0;
    GetCastleOrigin(ox, oy);
    cEditorCastleLayout& layout = CastleLayout();
    // The marks date from the pieces just removed; they are cleared so that the build starts from
    // unoccupied cells.
    for (cCastleLayoutPiece& p : const_cast<std::vector<cCastleLayoutPiece>&>(layout.GetPieces()))
        p.m_uFlags &= ~uint32_t(cCastleLayoutPiece::FLAG_OCCUPIED);
    layout.BuildOnMap(ox, oy, false, 16);
    RedrawCastleOverview();
    RefreshCastlePieces(true, true);
    // Earlier undo steps concern pieces that no longer stand, so they are discarded. m_pUndo must
    // exist by now, as it is used without a test.
    m_pUndo->Clear();
    RedrawCastleOverview();
}

bool cMapEditor::SaveLayout(const char16_t* path) { return CastleLayout().Save(path); }

bool cMapEditor::LoadLayout(const char16_t* path)
{
    const bool ok = CastleLayout().Load(path);
    if (DlgItem* pItem = g_pDlgSys ? g_pDlgSys->FindItem(u"Castle_Editor_Flatten_Edit", false) : nullptr)
        pItem->SetText(CastleLayout().m_bFlatten ? u"On" : u"Off", false, true);
    // Runs after a failed load too, so the map shows whatever the layout then holds; the caller
    // learns of the failure from the answer.
    PlaceCurrentLayout();
    return ok;
}

// ---------------------------------------------------------------------------
// Preview

bool cMapEditor::HasPreview() const { return s_bPreview; }

void cMapEditor::CreatePreview()
{
    // Does nothing while a preview is in use, so replacing one takes a ReleasePreview first.
    if (s_bPreview || !GetEditName())
        return;
    // Puts the rotation back to one half turn. Callers that only renew the object save the
    // rotation before and restore it after.
    m_Rotation = cFixed::FromRaw(kHalfTurn);
    m_fPlacementScale[0] = m_fPlacementScale[1] = m_fPlacementScale[2] = 1.0f;
    m_fPlacementOffset[0] = m_fPlacementOffset[1] = 0.0f;
    s_bRebuildPreview = false;
    // Set before the object is tried, so placement can be tested even when no object could be
    // made.
    s_bPreview = true;
    if (GetMapEditor().m_cEditMode != kCastleEditMode || !g_pClientGame)
        return;
    const cCastleComponentType* pType = CastleTypeNamed(GetEditName());
    cBaseMap* pMap = CurrentMap();
    if (!pType || !pMap)
        return;
    s_pPreview = g_pClientGame->CreateBattleCastleComponent(nullptr, pType, nullptr, 0);
    if (!s_pPreview)
        return;
    if (auto* pMachine = dynamic_cast<cClientCastleComponentASM*>(s_pPreview->m_pASM))
        pMachine->SetMaterialVariant(pType->m_Name.c_str(), CastleLayout().m_iCulturalVariance);
    // The object first goes into the patches at the origin, and that place is noted so that
    // MovePreview can take it out again.
    s_PreviewAt[0] = s_PreviewAt[1] = 0.0f;
    pMap->AddObjectToPatches(s_pPreview, 0.0f, 0.0f);
    // List 1 keeps the preview apart from list 0, which the piece searches and the selection walk.
    if (cClientObjectList* pList = pMap->GetClientObjectList(1))
        pList->Add(s_pPreview);
}

void cMapEditor::ReleasePreview()
{
    RemovePreviewObject();
    s_bPreview = false;
}

void cMapEditor::MovePreview(const float position[3], cFixed rotation)
{
    const char* pName = GetEditName();
    // For these names the preview object is not moved with the cursor.
    for (const char* fixed : {"Cobblestone", "Dirt", "Tower_Flag", "Ground_Door", "TowerCap"})
        if (pName && std::strcmp(pName, fixed) == 0)
            return;
    cModelInstance* pInstance =
        s_pPreview && s_pPreview->m_pGraphic ? s_pPreview->m_pGraphic->GetModelInstance() : nullptr;
    cBaseMap* pMap = CurrentMap();
    if (!pInstance || !pMap)
        return;
    // Must come before the move, with the old position; afterwards the object is added at the new
    // one and that position is remembered.
    pMap->RemoveObjectFromPatches(s_pPreview, s_PreviewAt[0], s_PreviewAt[1]);
    pInstance->SetPosition(position[0], position[1], position[2]);
    // The rotation is a fraction of a turn and becomes radians here: raw 0x8000 is 0.5, which
    // gives about 3.14.
    pInstance->SetFacing(rotation.ToFloat() * 6.2831853f);
    s_PreviewAt[0] = position[0], s_PreviewAt[1] = position[1];
    pMap->AddObjectToPatches(s_pPreview, position[0], position[1]);
}

void cMapEditor::UpdatePreview()
{
    const char* pName = GetEditName();
    // Moats have no preview, and the other tests keep this idle outside castle placement.
    if (GetMapEditor().m_cEditMode != kCastleEditMode || !(m_iEditActions & EDIT_BUILDINGS) || m_iSpriteTypeID == -1 ||
        !pName || HasText(pName, "Moat"))
        return;
    if (s_bRebuildPreview)
    {
        // CreatePreview resets the rotation, so a turn made by the user since the choice is
        // carried over.
        const cFixed rotation = m_Rotation;
        ReleasePreview();
        CreatePreview();
        m_Rotation = rotation;
    }
    if (!s_bPreview)
        CreatePreview();
    m_bPlacementValid = CanPlaceAtCursor(m_iCursorX, m_iCursorY) ? 1 : 0;
    cBaseMap* pMap = CurrentMap();
    const cCastleComponentType* pType = CastleTypeNamed(pName);
    // Over an invalid place the preview is not moved and so stays at the last valid one.
    if (!m_bPlacementValid || !pMap || !pType)
        return;
    int32_t w, d;
    Footprint(*pType, m_Rotation, w, d);
    float p[3];
    pMap->GetTileWorldPosition(m_iCursorX, m_iCursorY, p);
    float sx = 0.0f, sy = 0.0f;
    pMap->GetTileSize(sx, sy);
    // Moves from the anchor tile to the middle of the footprint: with w 4 and a tile size of 2 the
    // shift is 3 * 2 * 0.5 = 3. A piece one cell wide is not shifted.
    p[0] += float(w - 1) * sx * 0.5f;
    p[1] += float(d - 1) * sy * 0.5f;
    MovePreview(p, m_Rotation);
}

// ---------------------------------------------------------------------------
// Script functions

namespace
{
constexpr int32_t kCloseCastleEditorCall = 27;
constexpr int32_t kSaveBeforeLoadCall = 56;
constexpr int32_t kSaveBeforeExitCall = 57;
constexpr int32_t kLoadCastleCall = 59;
// Counts the terminator, so a longer name is cut to 259 characters.
constexpr size_t kComponentNameChars = 260;

// One number operand (integer, 8.8 fixed or real, truncated); error 14 for
// another type, error 6 for none.
bool PopCastleNumber(GSInterpreter* p, int32_t& out)
{
    // Tested before the pop, so that a missing operand is told apart from one of the wrong type.
    if (p->OperandCount() < 1)
    {
        p->RaiseErrorCode(6);
        return false;
    }
    // The operand is off the stack even when it turns out to be no number.
    if (GSObject::ToInteger(p->PopObject(), out))
        return true;
    p->RaiseErrorCode(14);
    return false;
}

DlgItem* CastleDialogItem(const char16_t* pName) { return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr; }

// Writes the layout's flatten switch into the dialog; without the dialog item nothing happens.
void ShowFlattenText()
{
    if (DlgItem* pItem = CastleDialogItem(u"Castle_Editor_Flatten_Edit"))
        pItem->SetText(GetMapEditor().CastleLayout().m_bFlatten ? u"On" : u"Off", false, true);
}

int32_t SF_fillcomponentlist(GSInterpreter* p)
{
    int32_t kind = 0;
    // Pushes the number of palette rows. After an operand error nothing is pushed.
    if (PopCastleNumber(p, kind))
        p->PushInteger(GetMapEditor().FillComponentList(kind));
    return 0;
}

int32_t SF_getcomponentlistname(GSInterpreter* p)
{
    int32_t index = 0;
    if (!PopCastleNumber(p, index))
        return 0;
    const cMapEditor& editor = GetMapEditor();
    // An index outside the palette answers the integer -1 in place of a text, so a script can tell
    // the end of the list by it.
    if (index < 0 || index >= int32_t(editor.m_ObjectList.size()))
    {
        p->PushInteger(-1);
        return 0;
    }
    // Static so that the characters outlive this call; the next call overwrites them.
    static std::u16string s_Name;
    s_Name = WidenBytes(editor.m_ObjectList[size_t(index)]);
    if (s_Name.size() >= kComponentNameChars)
        s_Name.resize(kComponentNameChars - 1);
    p->PushString(s_Name.c_str());
    return 0;
}

int32_t SF_selectcomponent(GSInterpreter* p)
{
    int32_t index = 0;
    if (PopCastleNumber(p, index))
        GetMapEditor().SelectComponent(index);
    return 0;
}

int32_t SF_place_current_layout(GSInterpreter*)
{
    GetMapEditor().PlaceCurrentLayout();
    ShowFlattenText();
    return 0;
}

int32_t SF_CastleEditorFlattenClick(GSInterpreter*)
{
    cMapEditor& editor = GetMapEditor();
    cEditorCastleLayout& layout = editor.CastleLayout();
    // Only the switch and its text change here. The pieces on the map are not placed again.
    layout.m_bFlatten = layout.m_bFlatten ? 0 : 1;
    editor.m_bLayoutDirty = 1;
    ShowFlattenText();
    return 0;
}

int32_t SF_HideCEDlgsIfFinal(GSInterpreter*)
{
    for (const char16_t* pName : {u"Castle_Editor_Flatten", u"Castle_Editor_Flatten_Edit", u"Castle_Editor_Position"})
        if (DlgItem* pItem = CastleDialogItem(pName))
            pItem->SetVisible(false);
    return 0;
}

int32_t SF_showmoat(GSInterpreter*)
{
    cMapEditor& editor = GetMapEditor();
    cEditorCastleLayout& layout = editor.CastleLayout();
    // A moat of either kind is switched off; with none, a click gives kind 1, or kind 2 with Shift
    // held.
    layout.m_iMoatKind = layout.m_iMoatKind != 0 ? 0 : gGame.m_bShift ? 2 : 1;
    editor.m_bLayoutDirty = 1;
    editor.RefreshCastlePieces(true, true);
    return 0;
}

int32_t SF_OnSelectCulturalVariance(GSInterpreter* p)
{
    int32_t variance = 0;
    if (!PopCastleNumber(p, variance))
        return 0;
    cMapEditor& editor = GetMapEditor();
    editor.CastleLayout().m_iCulturalVariance = variance;
    editor.m_bLayoutDirty = 1;
    editor.RefreshCastlePieces(true, true);
    // The preview is made anew so that it takes the new variance too, and the rotation is saved
    // around that because CreatePreview resets it.
    if (GetMapEditor().m_cEditMode == cMapEditor::kCastleEditMode && editor.HasPreview())
    {
        const cFixed rotation = editor.m_Rotation;
        editor.ReleasePreview();
        editor.CreatePreview();
        editor.m_Rotation = rotation;
    }
    return 0;
}

int32_t SF_OnSelectCastlePosition(GSInterpreter* p)
{
    if (p->OperandCount() < 1)
    {
        p->RaiseErrorCode(6);
        return 0;
    }
    const GSObject o = p->PopObject();
    // The type is checked by hand, and the operand is then pushed back so that PopString receives
    // a string.
    if (o.Code() != GS_STRING)
    {
        p->RaiseErrorCode(14);
        return 0;
    }
    p->PushObject(o);
    const char16_t* pName = p->PopString();
    int32_t row = -1;
    if (DlgItem* pItem = pName ? CastleDialogItem(pName) : nullptr)
    {
        // The item type is checked before each static_cast, so an item of another kind keeps row
        // at -1.
        if (pItem->GetItemType() == DLG_KIND_LISTBOX)
            row = static_cast<DlgListbox*>(pItem)->GetSelectedIndex();
        else if (pItem->GetItemType() == DLG_KIND_COMBOBOX)
            row = static_cast<DlgCombobox*>(pItem)->GetSelectedItem();
    }
    cMapEditor& editor = GetMapEditor();
    // No selection, an unknown item and a missing dialog all leave row at -1, which is stored as
    // position 0.
    editor.CastleLayout().m_iCastlePosition = std::max(row, 0);
    editor.m_bLayoutDirty = 1;
    return 0;
}

int32_t SF_removeallcastlepieces(GSInterpreter*)
{
    if (gGame.GetCurrentMap())
        GetMapEditor().RemoveAllPieces();
    return 0;
}

int32_t SF_CloseCastleEditor(GSInterpreter*)
{
    // The close is queued, not called directly from within the script.
    QueueDialogCallback(kCloseCastleEditorCall, nullptr, nullptr, 0, false);
    return 0;
}

int32_t SF_CECheckForSaveBeforeLoad(GSInterpreter*)
{
    // With unsaved changes the callback for saving comes first; otherwise loading starts right
    // away.
    CallGameCallback(GetMapEditor().m_bLayoutDirty ? kSaveBeforeLoadCall : kLoadCastleCall, nullptr, 0);
    return 0;
}

int32_t SF_CECheckForSaveBeforeExit(GSInterpreter*)
{
    // Unlike the check before loading, this one does not look at m_bLayoutDirty.
    CallGameCallback(kSaveBeforeExitCall, nullptr, 0);
    return 0;
}

int32_t SF_CECheckForGarrisonsBeforeSave(GSInterpreter*)
{
    // With at least one garrison there is nothing to report. The count also empties the selection.
    if (GetMapEditor().CountGarrisons() > 0)
        return 0;
    const char16_t* pText = DlgSys::GetTokenText(u"T_CE_NoGarrisonBuildings");
    // When the token has no text, its name is shown instead, so the box is not empty.
    ShowOkMessageBox(pText ? pText : u"T_CE_NoGarrisonBuildings", false, false);
    return 0;
}
}  // namespace

// Maps script names to the functions above. The null pair ends the table, so new entries go before
// it.
const GSOperatorEntry g_CastleEditorFunctions[] = {
    {"fillcomponentlist", SF_fillcomponentlist},
    {"getcomponentlistname", SF_getcomponentlistname},
    {"selectcomponent", SF_selectcomponent},
    {"place_current_layout", SF_place_current_layout},
    {"CastleEditorFlattenClick", SF_CastleEditorFlattenClick},
    {"HideCEDlgsIfFinal", SF_HideCEDlgsIfFinal},
    {"showmoat", SF_showmoat},
    {"OnSelectCulturalVariance", SF_OnSelectCulturalVariance},
    {"OnSelectCastlePosition", SF_OnSelectCastlePosition},
    {"removeallcastlepieces", SF_removeallcastlepieces},
    {"CloseCastleEditor", SF_CloseCastleEditor},
    {"CECheckForSaveBeforeLoad", SF_CECheckForSaveBeforeLoad},
    {"CECheckForSaveBeforeExit", SF_CECheckForSaveBeforeExit},
    {"CECheckForGarrisonsBeforeSave", SF_CECheckForGarrisonsBeforeSave},
    {nullptr, nullptr},
};
