// A castle layout on the castle editor's map: its components made in the
// editor's battle and on the map, and its ground shown on the map's tiles.
#include <algorithm>

#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "maps/cBaseMap.h"
#include "resource/cServerResourceBattleSystem.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kEditorProgressSection = 32;
constexpr int32_t kDirtLayer = 4;
constexpr int32_t kCobblestoneLayer = 10;
}  // namespace

// Pieces are made in list order through CreateComponent, and a failure does not stop the run. The
// result is true only if every piece with a kind and a type got its client object, so an empty
// layout gives true, while skip gives false with nothing made.
bool cCastleLayout::BuildOnMap(int32_t originX, int32_t originY, bool skip, int32_t createFlags)
{
    if (skip)
        return false;
    const cBaseMap* pMap = gGame.GetCurrentMap();
    if (gpCurrentProgressBar)
        gpCurrentProgressBar->SetupSection(GetPieceCount(), kEditorProgressSection);
    bool all = true;
    for (int32_t i = 0; i < GetPieceCount(); ++i)
    {
        const cCastleLayoutPiece& piece = m_Pieces[size_t(i)];
        if (piece.m_iKind == -1 || !piece.m_pComponentType)
            continue;
        // The index comes from the piece's own layout cell; the origin shifts only the world
        // position. With origin (32, 64), the piece of cell (3, 6) is placed at map tile (35, 70).
        // Without a map the position stays zero.
        const int32_t index = CellIndex(piece.m_iX, piece.m_iY);
        float position[3] = {0.0f, 0.0f, 0.0f};
        if (pMap)
            pMap->GetTileWorldPosition(piece.m_iX + originX, piece.m_iY + originY, position);
        if (index < 0 || !CreateComponent(index, position, createFlags, 1))
        {
            all = false;
            continue;
        }
        if (gpCurrentProgressBar)
        {
            gpCurrentProgressBar->Iterate(1);
            gpCurrentProgressBar->Update();
        }
    }
    return all;
}

cClientGameObject* cCastleLayout::CreateComponent(int32_t index, const float position[3], int32_t createFlags,
                                                  int32_t clientFlag)
{
    MarkFootprint(index);
    cMapEditor& editor = GetMapEditor();
    // While the map editor is active only its own battle is used, even when that is null; there is
    // no fall back to the stand-alone battle.
    cServerBattle* battle = gGame.IsMapEditorActive()                ? editor.m_pBattle
                            : g_pResourceBattleSystem ? g_pResourceBattleSystem->m_pStandAloneBattle
                                                      : nullptr;
    cServerBattleCastleComponent* component =
        CreateBattleComponent(battle, nullptr, index, position, (createFlags & 16) != 0, false);
    if (!component)
        return nullptr;
    // Recorded before the client object is made, so FindCastlePieceAt can find the component even
    // when null is returned below.
    if (gGame.IsMapEditorActive())
        editor.m_Pieces.push_back(component);
    const cCastleLayoutPiece* piece = GetPiece(index);
    cClientGameObject* object =
        g_pClientGame ? g_pClientGame->CreateCastleComponent(component, piece->m_pComponentType, gGame.GetCurrentMap(),
                                                             clientFlag != 0)
                      : nullptr;
    if (!object)
        return nullptr;
    // The last argument lets the siege weapons show outside the castle editor too; the cauldron
    // still needs the castle editor.
    DressClientComponent(object, *piece, m_iCulturalVariance, true);
    return object;
}

void cCastleLayout::ApplyGroundLayers() const
{
    cBaseMap* pMap = gGame.GetCurrentMap();
    if (!pMap)
        return;
    const bool castleEditor = GetMapEditor().m_cEditMode == cMapEditor::kCastleEditMode;
    int32_t originX = 0, originY = 0;
    GetMapEditor().GetCastleOrigin(originX, originY);
    for (const cCastleLayoutPiece& piece : m_Pieces)
    {
        const int32_t x = piece.m_iX + originX, y = piece.m_iY + originY;
        if (!pMap->ContainsTile(x, y))
            continue;
        const bool dirt = (piece.m_uFlags & cCastleLayoutPiece::FLAG_DIRT) != 0;
        const bool cobble = (piece.m_uFlags & cCastleLayoutPiece::FLAG_COBBLESTONE) != 0;
        // A piece with both flags sets both layers. One with neither writes layer 0, but only in
        // the castle editor; in other modes its tile is left as it was.
        if (dirt)
            pMap->SetTileLayer(x, y, kDirtLayer, 2);
        if (cobble)
            pMap->SetTileLayer(x, y, kCobblestoneLayer, 2);
        if (!dirt && !cobble && castleEditor)
            pMap->SetTileLayer(x, y, 0, 1);
    }
}
