// The wooden castle "MyKeep" as a user builds it in the castle editor, piece
// by piece in the order of the clicks: the keep in the middle, a tower at each
// corner of a square of 26 cells, three walls along each side joining the
// towers at their connection cells, a gatehouse in place of the middle wall of
// the south side, and a garrison barracks in the bailey. Each piece's
// rotation is the half turn a newly chosen component starts with, turned a
// quarter turn further for each press of R: the walls and the gatehouse
// face out of the castle.
#pragma once

#include <cstdint>

namespace my_keep
{
// The palette categories of the castle editor.
enum Category : int32_t
{
    kWalls = 0,
    kTowers = 1,
    kGates = 2,
    kKeep = 3,
    kBuildings = 4
};

struct Piece
{
    const char* name;
    int32_t category;
    int32_t x, y;  // cell of the piece's anchor, from the castle's north-west corner
    int32_t turns;  // presses of R after the component is chosen
};

// The castle's north-west corner on the editor's 64 x 64 square: the castle
// stands in its middle.
constexpr int32_t kLeft = 19, kTop = 19;

constexpr Piece kPieces[] = {
    {"Keep_Wood", kKeep, 10, 9, 0},
    {"Tower_Wood", kTowers, 0, 0, 0},
    {"Tower_Wood", kTowers, 22, 0, 0},
    {"Tower_Wood", kTowers, 0, 22, 0},
    {"Tower_Wood", kTowers, 22, 22, 0},
    // West, along y.
    {"Wall_Wood", kWalls, 1, 4, 0},
    {"Wall_Wood", kWalls, 1, 10, 0},
    {"Wall_Wood", kWalls, 1, 16, 0},
    // North, along x.
    {"Wall_Wood", kWalls, 4, 1, 1},
    {"Wall_Wood", kWalls, 10, 1, 1},
    {"Wall_Wood", kWalls, 16, 1, 1},
    // East.
    {"Wall_Wood", kWalls, 23, 4, 2},
    {"Wall_Wood", kWalls, 23, 10, 2},
    {"Wall_Wood", kWalls, 23, 16, 2},
    // South, either side of the gatehouse.
    {"Wall_Wood", kWalls, 4, 23, 3},
    {"Wall_Wood", kWalls, 16, 23, 3},
    {"Gatehouse_Wood", kGates, 10, 22, 3},
    {"GarrisonBarracks_HeavyInfantry", kBuildings, 5, 6, 0},
};

// The rotation (16.16 turn fraction) that `turns` presses of R give.
constexpr int32_t Rotation(int32_t turns) { return (0x8000 + turns * 0x4000) % 0x10000; }
}  // namespace my_keep
