/*
 * Keeps the map editors' changes as a stack of small action objects, each holding what it needs to
 * put one change back. The Add methods build an action stamped with the current group number and
 * hand it to AddAction, which pushes it on the vector and makes room when that is full. DoUndo
 * finds the highest group number, runs the Undo of its actions from the back of the vector, erases
 * them and then refreshes the map once. Sprite and river actions hold raw pointers, so their
 * entries must be removed or retargeted before such an object is freed or moved.
 */
#include "editors/cUndo.h"

#include <algorithm>
#include <climits>
#include <cctype>

#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectList.h"
#include "core/CrtRand.h"
#include "core/RandomGenerator.h"
#include "editors/cMapEditor.h"
#include "maps/cBaseMap.h"
#include "maps/cMapObjectDatabase.h"
#include "maps/cOverviewMap.h"
#include "maps/cTileMap.h"
#include "render/cModelInstance.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceObject.h"
#include "shell/util_Game.h"
#include "editors/cRiverEditor.h"
#include "terrain/ter_River.h"

// Static, so it does not belong to one stack. The value -1 must not be used for a group: DoUndo
// and DropOldestGroup both take it to mean that there is none.
int32_t cUndo::m_UndoNumber = 0;

namespace
{
bool UndoEditorActive() { return gGame.IsMapEditorActive() != 0; }

cBaseMap* UndoCurrentMap() { return gGame.GetCurrentMap(); }

// The standard library generator takes a fresh seed before a tile's graphics
// are chosen anew.
void UndoReseedTileChoice()
{
    // Static so that successive calls draw successive seeds instead of starting over from the same
    // one.
    static RandomGenerator s_Seeds(1);
    CrtSrand(unsigned(s_Seeds.NextSeed()));
}

// The model position of a client object; false without a model.
bool UndoObjectPosition(const cClientGameObject& object, float out[3])
{
    // On failure the output stays untouched, so a caller must test the result, as
    // cUndoSprite::Undo does, or fill the array beforehand, as AddRedoSprite does.
    if (!object.m_pGraphic)
        return false;
    const cModelInstance* pInstance = object.m_pGraphic->GetModelInstance();
    if (!pInstance)
        return false;
    const float* p = pInstance->GetPosition();
    out[0] = p[0], out[1] = p[1], out[2] = p[2];
    return true;
}
}  // namespace

bool cUndoRoad::Undo()
{
    // An action without a tile counts as done, so DoUndo drops it and goes on with the rest of the
    // group.
    if (m_iX == -1 || m_iY == -1)
        return true;
    if (cBaseMap* pMap = UndoCurrentMap(); pMap && pMap->ContainsTile(m_iX, m_iY))
    {
        pMap->SetTileFlags(m_iX, m_iY, TILE_FLAG_EDITOR_ROAD, m_bFormer != 0);
        // The road's graphic page follows its bit.
        pMap->GetTileMap().SetOverlayTileset(m_iX, m_iY, 6, m_bFormer ? 6 : -1);
        // The arguments run x0, x1, y0, y1, so a single tile gives each coordinate twice.
        pMap->RematchTiles(m_iX, m_iX, m_iY, m_iY);
    }
    return true;
}

bool cUndoRiverTile::Undo()
{
    if (m_iX == -1 || m_iY == -1)
        return true;
    if (cBaseMap* pMap = UndoCurrentMap(); pMap && pMap->ContainsTile(m_iX, m_iY))
    {
        // Both bits are cleared first because the next call only sets bits. A tile that was river
        // (0x0040) and became ford (0x0080) would otherwise end with both.
        pMap->SetTileFlags(m_iX, m_iY, TILE_FLAG_RIVER | TILE_FLAG_FORD, false);
        pMap->SetTileFlags(m_iX, m_iY, m_uFormerBits, true);
        pMap->GetTileMap().SetOverlayTileset(m_iX, m_iY, 5, m_iFormerPage);
        pMap->RematchTiles(m_iX, m_iX, m_iY, m_iY);
    }
    return true;
}

bool cUndoElevation::Undo()
{
    if (m_iX == -1 || m_iY == -1)
        return true;
    // Only the value goes back here; DoUndo rebuilds the elevations once over the rectangle of all
    // tiles in the group.
    if (cBaseMap* pMap = UndoCurrentMap())
        pMap->SetTileElevation(m_iX, m_iY, float(m_dFormer));
    return true;
}

bool cUndoTerrain::Undo()
{
    if (m_iX == -1 || m_iY == -1 || m_iFormer == -1)
        return true;
    if (cBaseMap* pMap = UndoCurrentMap())
    {
        UndoReseedTileChoice();
        pMap->SetTileLayer(m_iX, m_iY, m_iFormer);
        if (cOverviewMap* pOverview = pMap->GetOverviewMap())
            pOverview->RedrawRegion(-1, -1, -1, -1);
    }
    return true;
}

bool cUndoSprite::Undo()
{
    cClientGameObject* pObject = m_pObject;
    if (!pObject)
        return true;
    cMapEditor& editor = GetMapEditor();
    // Castle pieces are handed to the editor whole; the patch and list handling below is for the
    // other modes.
    if (gGame.IsMapEditorActive() == cMapEditor::kCastleEditMode)
    {
        editor.UndoCastlePiece(pObject);
        return true;
    }
    cBaseMap* pMap = UndoCurrentMap();
    if (!pMap)
        return true;
    // Cleared before the object goes. RemoveSpriteActions compares this pointer, so a call for the
    // object while this Undo runs cannot erase the running action.
    m_pObject = nullptr;
    // A tree of the kingdom map is a server object too: both go.
    if (pObject->IsResourceObject())
        if (const cServerResourceObject* pServer = static_cast<cClientResourceObject*>(pObject)->GetServerObject();
            pServer && pServer->HasData() && g_pClientGame)
        {
            // The ID is read first, since the server object was reached through the client object
            // that the next line removes.
            const int32_t id = pServer->GetData().GetID();
            g_pClientGame->RemoveClientObject(id);
            GetServerGame().RemoveResourceObject(id);
            return true;
        }
    float p[3];
    // The patches are looked up by position, which comes from the model, so this has to precede
    // the delete. An object without a model skips the step.
    if (UndoObjectPosition(*pObject, p))
        pMap->RemoveObjectFromPatches(pObject, p[0], p[1]);
    // The action does not record which list holds the object, so both are tried; a list still
    // holding it after the delete would keep a dangling pointer.
    for (int32_t list = 0; list < 2; ++list)
        if (cClientObjectList* pList = pMap->GetClientObjectList(list))
            pList->Remove(pObject);
    delete pObject;
    return true;
}

bool cRedoSprite::Undo()
{
    cBaseMap* pMap = UndoCurrentMap();
    const int32_t mode = gGame.IsMapEditorActive();
    if (mode == 1)
    {
        if (!pMap || !g_pClientGame)
            return true;
        // The height is taken from the terrain as it is now; the recorded one is a fixed 12
        // outside castle mode.
        float p[3] = {m_Position[0], m_Position[1], pMap->GetElevationAtPoint(m_Position[0], m_Position[1])};
        // The name is cut and lowered before hashing, so the hash does not depend on its case. The
        // cast to unsigned char is needed because tolower is undefined for negative values other
        // than EOF.
        std::string lower = m_Name.substr(0, kMaxMapObjectName);
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        g_pClientGame->CreateTree(HashMapObjectName(lower.c_str()), p);
        return true;
    }
    if (mode == 2)
    {
        // A name the database does not know places nothing, yet the action still counts as done.
        const cMapObjectType* pType = GetMapObjectDatabase().FindObjectTypeByName(m_Name.c_str());
        float p[3] = {m_Position[0], m_Position[1], m_Position[2]};
        if (pType && pType->category == MAPOBJ_BL_BUILDING)
            PlaceMapObject(p, m_Rotation, m_Scale, pType, pMap);
        else if (pType)
            PlaceMapSprite(p, m_Rotation, m_Scale, pType, pMap);
        return true;
    }
    // A castle piece is placed by its cell, not by the recorded position.
    GetMapEditor().PlaceCastlePiece(m_Name.c_str(), m_iCellX, m_iCellY, m_iPieceKind, m_Rotation, 0);
    return true;
}

bool cUndoRiverMove::Undo()
{
    // RetargetRiverActions with a null target clears both pointers; the action then does nothing
    // and is still dropped as done.
    if (m_pRiver && m_pSegment)
        m_pRiver->MoveControlPoint(m_pSegment, m_iPoint, sRiverPoint{m_fX, m_fY});
    return true;
}

bool cUndoRiverAdd::Undo()
{
    // No segment is recorded, so this relies on the reverse order of undoing: segments appended
    // later are gone by then, and the last one is the one meant.
    if (m_pRiver && m_pRiver->GetSegmentCount() > 0)
    {
        if (GetMapEditor().m_pRiverEditor)
            GetMapEditor().m_pRiverEditor->RemoveLastSegment(m_pRiver);
        else
            m_pRiver->RemoveLastSegment();
    }
    return true;
}

// ---------------------------------------------------------------------------

cUndoAction* cUndo::AddRoad(int32_t x, int32_t y, bool bFormer)
{
    // The caller passes the state before its change. The returned pointer does not own the action,
    // which dies with its stack entry.
    return UndoEditorActive() ? AddAction(std::make_unique<cUndoRoad>(m_UndoNumber, x, y, bFormer)) : nullptr;
}

cUndoAction* cUndo::AddElevation(int32_t x, int32_t y, double former)
{
    return UndoEditorActive() ? AddAction(std::make_unique<cUndoElevation>(m_UndoNumber, x, y, former)) : nullptr;
}

cUndoAction* cUndo::AddTerrain(int32_t x, int32_t y, int32_t formerLayer)
{
    return UndoEditorActive() ? AddAction(std::make_unique<cUndoTerrain>(m_UndoNumber, x, y, formerLayer)) : nullptr;
}

cUndoAction* cUndo::AddSprite(cClientGameObject* pObject)
{
    return UndoEditorActive() ? AddAction(std::make_unique<cUndoSprite>(m_UndoNumber, pObject)) : nullptr;
}

cUndoAction* cUndo::AddRiverMove(cRiver* pRiver, cRiverSegment* pSegment, int32_t point)
{
    if (!UndoEditorActive() || !pRiver || !pSegment)
        return nullptr;
    // The former place is read from the segment here, so the call must come before the tool moves
    // the point.
    const sRiverPoint former = pSegment->CopyControlPoint(point);
    return AddAction(std::make_unique<cUndoRiverMove>(m_UndoNumber, pRiver, pSegment, point, former.x, former.y));
}

cUndoAction* cUndo::AddRiverAdd(cRiver* pRiver)
{
    return UndoEditorActive() && pRiver ? AddAction(std::make_unique<cUndoRiverAdd>(m_UndoNumber, pRiver)) : nullptr;
}

cUndoAction* cUndo::AddRedoSprite(cClientGameObject* pObject, int32_t kind, cFixed rotation, const float scale[3])
{
    // Everything needed to rebuild the object is copied and no pointer to it is kept, so this must
    // run while the object still exists.
    if (!UndoEditorActive() || !pObject)
        return nullptr;
    auto pAction = std::make_unique<cRedoSprite>(m_UndoNumber);
    float p[3] = {0, 0, 0};
    UndoObjectPosition(*pObject, p);
    if (gGame.IsMapEditorActive() == cMapEditor::kCastleEditMode)
    {
        if (cBaseMap* pMap = UndoCurrentMap())
        {
            float ground[3];
            pMap->GetObjectGroundPosition(p, ground);
            p[0] = ground[0], p[1] = ground[1], p[2] = ground[2];
        }
        GetMapEditor().GetCastlePieceCell(pObject, pAction->m_iCellX, pAction->m_iCellY);
    }
    else
        p[2] = 12.0f;
    pAction->m_Position[0] = p[0], pAction->m_Position[1] = p[1], pAction->m_Position[2] = p[2];
    if (const char* pName = pObject->GetName())
        pAction->m_Name = pName;
    pAction->m_Rotation = rotation;
    for (int32_t i = 0; i < 3; ++i)
        pAction->m_Scale[i] = scale ? scale[i] : 1.0f;
    pAction->m_iPieceKind = kind;
    return AddAction(std::move(pAction));
}

cUndoAction* cUndo::AddAction(std::unique_ptr<cUndoAction> pAction)
{
    if (!pAction || !UndoEditorActive())
        return nullptr;
    // With 1250 actions of which 40 belong to the oldest group, the drop leaves 1210 and the push
    // makes 1211. If the whole stack is one group, the drop empties it, including earlier actions
    // of the current stroke.
    if (GetCount() >= kMaxActions)
    {
        DropOldestGroup();
        if (GetCount() >= kMaxActions)
        {
            m_Actions.clear();
            m_iNextKey = 1;
        }
    }
    ++m_iNextKey;
    // New content makes a later Release clear the stack again.
    m_bReleased = false;
    m_Actions.push_back(std::move(pAction));
    return m_Actions.back().get();
}

void cUndo::DropOldestGroup()
{
    // The search starts from the current number. Were that below every recorded one, the erase
    // would match nothing, and AddAction would then empty the stack.
    int32_t lowest = m_UndoNumber;
    for (const auto& pAction : m_Actions)
        lowest = std::min(lowest, pAction->m_iUndoNumber);
    if (lowest == -1)
        return;
    std::erase_if(m_Actions, [lowest](const auto& pAction) { return pAction->m_iUndoNumber == lowest; });
}

void cUndo::DoUndo()
{
    m_iLastRepaints = 0;
    int32_t newest = -1;
    for (const auto& pAction : m_Actions)
        newest = std::max(newest, pAction->m_iUndoNumber);
    if (!m_Actions.empty() && newest != -1)
    {
        // The rectangles start inverted, so the first tile sets all four sides and an untouched
        // one is known by its INT32_MAX. Tiles (4,7) and (6,5) give 4, 5, 6, 7.
        int32_t elev[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};  // x0, y0, x1, y1
        int32_t terr[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        auto widen = [](int32_t (&r)[4], int32_t x, int32_t y) {
            r[0] = std::min(r[0], x), r[1] = std::min(r[1], y);
            r[2] = std::max(r[2], x), r[3] = std::max(r[3], y);
        };
        // Newest first: a tile changed twice in the stroke ends at its value
        // before the stroke.
        for (size_t i = m_Actions.size(); i-- > 0;)
        {
            cUndoAction& action = *m_Actions[i];
            if (action.m_iUndoNumber != newest)
                continue;
            int32_t x, y;
            if (action.IsElevation() && action.GetTile(x, y))
                widen(elev, x, y);
            if (action.IsTerrain() && action.GetTile(x, y))
                widen(terr, x, y);
            if (!action.Undo())
            {
                // A failed action stays on the stack, and the repaints and the edit callback are
                // skipped.
                gGame.MessageBox(u"cUndo::DoUndo - can't undo action", u"Critical Error", 0, false);
                return;
            }
            // Erasing at i leaves the lower indices unchanged, so the backward loop stays valid.
            // The action reference is dead from here on.
            m_Actions.erase(m_Actions.begin() + std::ptrdiff_t(i));
        }
        if (cBaseMap* pMap = UndoCurrentMap())
        {
            if (terr[0] != INT32_MAX)
            {
                // The area is one tile wider on each side: a single tile (10,20) rematches 9 to 11
                // by 19 to 21.
                pMap->RematchTiles(terr[0] - 1, terr[2] + 1, terr[1] - 1, terr[3] + 1);
                ++m_iLastRepaints;
            }
            if (elev[0] != INT32_MAX)
            {
                // The arguments run x0, y0, x1, y1 here, unlike RematchTiles. The rectangle must
                // be marked before the grid update that works it off.
                pMap->InvalidateTileRect(elev[0], elev[1], elev[2], elev[3]);
                pMap->GetTerrainPatchGrid().UpdateDirtyRect();
                ++m_iLastRepaints;
            }
            if (gGame.IsMapEditorActive() == cMapEditor::kCastleEditMode)
                if (cOverviewMap* pOverview = pMap->GetOverviewMap())
                    pOverview->RedrawRegion(-1, -1, -1, -1);
        }
    }
    GetMapEditor().RunEditCallback();
}

void cUndo::Clear()
{
    m_Actions.clear();
    m_iNextKey = 1;
}

void cUndo::RemoveSpriteActions(const cClientGameObject* pObject)
{
    std::erase_if(m_Actions, [pObject](const auto& pAction) {
        // The IsSprite test guards the cast. A cRedoSprite answers false and stays, as it holds no
        // object pointer.
        return pAction->IsSprite() && static_cast<const cUndoSprite&>(*pAction).m_pObject == pObject;
    });
}

void cUndo::RemoveRiverActions(const cRiver* pRiver)
{
    // GetRiver is null for actions without a river, so without the null test a null argument would
    // erase all of those.
    std::erase_if(m_Actions, [pRiver](const auto& pAction) { return pRiver && pAction->GetRiver() == pRiver; });
}

void cUndo::RetargetRiverActions(cRiver* pFrom, cRiver* pTo, bool bSwap)
{
    if (!pFrom || pFrom == pTo)
        return;
    // A river moved in its array: a segment keeps its place in the river.
    auto retarget = [](cRiver* pOld, cRiver* pNew, cRiver*& pRiver, cRiverSegment** ppSegment) {
        // The segment's index is looked up in the old river, which must therefore still be intact
        // during the call.
        if (ppSegment && *ppSegment)
            *ppSegment = pNew ? pNew->GetSegmentSlot(pOld->IndexOfSlot(*ppSegment)) : nullptr;
        pRiver = pNew;
    };
    for (const auto& pAction : m_Actions)
    {
        cRiver** ppRiver = nullptr;
        cRiverSegment** ppSegment = nullptr;
        if (pAction->IsRiverMove())
        {
            auto& move = static_cast<cUndoRiverMove&>(*pAction);
            ppRiver = &move.m_pRiver, ppSegment = &move.m_pSegment;
        }
        else if (pAction->IsRiverAdd())
            ppRiver = &static_cast<cUndoRiverAdd&>(*pAction).m_pRiver;
        if (!ppRiver || !*ppRiver)
            continue;
        // The else keeps a swap to one step per action: one moved from pFrom to pTo is not sent
        // back by the second test.
        if (*ppRiver == pFrom)
            retarget(pFrom, pTo, *ppRiver, ppSegment);
        else if (bSwap && pTo && *ppRiver == pTo)
            retarget(pTo, pFrom, *ppRiver, ppSegment);
    }
}

void cUndo::Release()
{
    if (m_bReleased)
        return;
    m_bReleased = true;
    m_Actions.clear();
    m_iNextKey = 1;
}

cUndo* GetEditorUndo() { return GetMapEditor().m_pUndo.get(); }
