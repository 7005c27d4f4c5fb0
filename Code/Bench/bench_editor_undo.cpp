// Map editor benchmark on a 512 x 512 kingdom map:
// - one stroke step of a round elevation brush of diameter 20 (340 tiles,
//   each recorded for undo), in microseconds per step;
// - one level fill of a water variant region of 128 x 128 tiles, in
//   microseconds per fill;
// - undoing a group of 1,250 terrain actions with its one batched repaint,
//   beside the same 1,250 actions each in a group of its own (one repaint per
//   action), rounds alternating; the ratio of the two (goal: the batched undo
//   at least 10x faster).
//
//   bench_editor_undo [rounds]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "BestSeconds.h"

#include "editors/cMapEditor.h"
#include "editors/cUndo.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kSide = 512;
constexpr int32_t kActions = cUndo::kMaxActions;

class BenchMap : public cKingdomMap
{
public:
    int32_t GetMapKind() const override { return KINGDOM; }
    bool IsKingdomMap() const override { return true; }
};

BenchMap* BuildMap()
{
    auto map = std::make_unique<BenchMap>();
    map->CreateTileMap(kSide, kSide);
    map->CreateTileIdGrid(kSide, kSide, false);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            map->SetTileLayer(x, y, 0, 1);
    BenchMap* p = map.get();
    gGame.GetMapList().SetMap(KINGDOM, std::move(map));
    gGame.GetMapList().SetCurrentMap(KINGDOM);
    return p;
}

// kActions terrain actions over a 50-tile wide band, in one group or each in
// its own.
void PushTerrainActions(cUndo& undo, bool oneGroup)
{
    undo.Clear();
    for (int32_t i = 0; i < kActions; ++i)
    {
        if (!oneGroup)
            ++cUndo::m_UndoNumber;
        undo.AddTerrain(100 + i % 50, 100 + i / 50, 0);
    }
    ++cUndo::m_UndoNumber;
}
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    BenchMap* map = BuildMap();
    GetMapEditor().m_cEditMode = EDIT_KINGDOM_MAP;
    cMapEditor& editor = GetMapEditor();
    cUndo& undo = *editor.m_pUndo;

    // The elevation stroke: a round brush of diameter 20 dragged along a row.
    editor.m_Brushes[BRUSH_XXLARGE].m_iDiameter = 20;
    editor.RebuildBrush(BRUSH_XXLARGE);
    editor.m_cBrushSize = BRUSH_XXLARGE;
    editor.m_iBrushShape = BRUSH_ROUND;
    editor.m_iEditActions = EDIT_ELEVATION;
    editor.m_iSpriteTypeID = ELEVATION_NORMAL;
    editor.m_fEditorElevation = 8.0f;
    gGame.m_Mouse.m_bLeftDown = 1;
    constexpr long kSteps = 200;
    int32_t step = 0;
    const double stroke = BestSeconds(rounds, kSteps, [&] {
        editor.OnMouseMove(40 + step % 400, 256);
        ++step;
        if (undo.GetCount() > kActions - 400)
            undo.Clear();
    });
    gGame.m_Mouse.m_bLeftDown = 0;
    undo.Clear();

    // The level fill over a square of the deep water variant.
    for (int32_t y = 200; y < 328; ++y)
        for (int32_t x = 200; x < 328; ++x)
            map->SetTerrain(x, y, 0, 0x40);
    constexpr long kFills = 20;
    const double fill = BestSeconds(rounds, kFills, [&] { editor.m_LevelFill.Fill(map, 260, 260, 0x40); });

    // Undo of 1,250 terrain actions: batched beside one repaint per action.
    const auto [batched, single] = BestSecondsAlternating(
        rounds, 1,
        [&] {
            PushTerrainActions(undo, true);
            undo.DoUndo();
        },
        [&] {
            PushTerrainActions(undo, false);
            while (undo.CanUndo())
                undo.DoUndo();
        });
    GetMapEditor().m_cEditMode = 0;

    std::printf("elevation stroke step (round brush 20, 340 tiles): %.1f us\n", stroke / kSteps * 1e6);
    std::printf("level fill (128 x 128 region): %.1f us\n", fill / kFills * 1e6);
    std::printf("undo of %d terrain actions: batched %.3f ms, one repaint per action %.3f ms\n", kActions,
                batched * 1e3, single * 1e3);
    std::printf("ratio %.1fx (goal: at least 10x)\n", single / batched);
    return 0;
}
