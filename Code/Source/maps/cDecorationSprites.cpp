/*
 * Picks sprite types and jittered positions for the trees and scrub of a tile, and holds the type
 * tables that map scripts fill through the operators registered here. SetupTile shuffles grid
 * points in a shared permutation and stores the chosen offsets in slots; GetTree and GetScrub then
 * turn a slot into a type id and an offset, so setup must come first. The permutation is shared by
 * trees and scrub and the random draws run in sequence, so the order of calls affects the result.
 */
#include "maps/cDecorationSprites.h"

#include "core/CrtRand.h"
#include "core/GSInterpreter.h"
#include "core/cLogFile.h"
#include "maps/MapScriptFunctions.h"
#include "shell/ShellUtil.h"

namespace
{

cTreeSpriteTypes s_Trees;
cScrubSpriteTypes s_Scrub;
int32_t s_ScrubTable[kScrubEntries] = {};
int32_t s_MapSprites[kMapSpriteRows * kMapSpritesPerRow] = {};
// Refilled by each SetupTile, so its contents last only until the next tile is set up; what must
// survive is kept in the slots.
int32_t s_Permutation[kMaxDecorationPoints + 1] = {};

// The coordinate of point i of an n x n grid with the given first value and step.
float GridCoord(int32_t i, float first, float step)
{
    return first + float(i) * step;
}

void LogOutOfRange(const char16_t* table, int32_t a, int32_t b)
{
    LogPrintf(kMessagesLog, u"a", u"%s: index %d, %d outside the table, ignored\n", table, a, b);
}

int32_t SF_set_tree_density_spritetype(GSInterpreter* p)
{
    int32_t v[4];   // kind, row, column, type id
    // The pop is tested first, so v is not read when the numbers could not be taken. A refused
    // entry is only logged and the script goes on.
    if (PopMapScriptNumbers(p, v, 4) && !s_Trees.SetType(v[0], v[1], v[2], v[3]))
        LogOutOfRange(u"set_tree_density_spritetype", v[1], v[2]);
    return 0;
}

int32_t SF_set_scrub_spritetype(GSInterpreter* p)
{
    int32_t v[3];   // row, index, type id
    if (PopMapScriptNumbers(p, v, 3) && !SetScrubSpriteType(v[0], v[1], v[2]))
        LogOutOfRange(u"set_scrub_spritetype", v[0], v[1]);
    return 0;
}

int32_t SF_set_map_spritetype(GSInterpreter* p)
{
    int32_t v[3];   // row, index, type id
    if (PopMapScriptNumbers(p, v, 3) && !SetMapSpriteType(v[0], v[1], v[2]))
        LogOutOfRange(u"set_map_spritetype", v[0], v[1]);
    return 0;
}
}  // namespace

// The null pair ends the table, so new operators go before it.
const GSOperatorEntry g_DecorationFunctions[] = {
    {"set_tree_density_spritetype", SF_set_tree_density_spritetype},
    {"set_scrub_spritetype", SF_set_scrub_spritetype},
    {"set_map_spritetype", SF_set_map_spritetype},
    {nullptr, nullptr},
};

bool GetDecorationGridPoint(int32_t countClass, int32_t index, float& dx, float& dy)
{
    dx = dy = 0.0f;
    if (index < 0 || index >= countClass)
        return false;
    switch (countClass)
    {
    case 5:
        // Indices 0 to 3 are the corners, with bit 0 choosing the side in x and bit 1 in y: index
        // 1 is (0.25, -0.25). Index 4 keeps the centre set above.
        if (index < 4)
        {
            dx = (index & 1) ? 0.25f : -0.25f;
            dy = (index & 2) ? 0.25f : -0.25f;
        }
        return true;
    case 9:
        // Points run row by row: index 5 is column 2 of row 1, at (1/3, 0).
        dx = GridCoord(index % 3, -1.0f / 3.0f, 1.0f / 3.0f);
        dy = GridCoord(index / 3, -1.0f / 3.0f, 1.0f / 3.0f);
        return true;
    case 16:
        dx = GridCoord(index % 4, -0.375f, 0.25f);
        dy = GridCoord(index / 4, -0.375f, 0.25f);
        return true;
    case 25:
        dx = GridCoord(index % 5, -0.4f, 0.2f);
        dy = GridCoord(index / 5, -0.4f, 0.2f);
        return true;
    default:
        return false;
    }
}

// In hundredths, shrinking as the grid gets denser. In the grids of 9, 16 and 25 twice the jitter
// stays below the spacing, as 0.10 against 0.20 for 25, so neighbouring points cannot meet.
int32_t GetDecorationJitter(int32_t countClass)
{
    switch (countClass)
    {
    case 5: return 20;
    case 9: return 15;
    case 16: return 10;
    case 25: return 5;
    default: return 0;
    }
}

void JitterDecorationPoint(int32_t countClass, int32_t index, int32_t k, float& dx, float& dy)
{
    GetDecorationGridPoint(countClass, index, dx, dy);
    // Separate statements fix the order of the draws, x before y; inside one expression the
    // compiler could choose it.
    const int32_t jx = RandomIntInRange(-k, k);
    const int32_t jy = RandomIntInRange(-k, k);
    dx += float(jx) * 0.01f;
    dy += float(jy) * 0.01f;
}

int32_t* GetDecorationPermutation()
{
    return s_Permutation;
}

// ---- trees

void cTreeSpriteTypes::Clear()
{
    *this = cTreeSpriteTypes();
}

bool cTreeSpriteTypes::SetType(int32_t kind, int32_t row, int32_t column, int32_t typeId)
{
    // Columns count from 1 here but from 0 in GetType, so script column 1 is read back as column
    // 0.
    if (kind < 0 || kind >= kTreeKinds || row < 0 || row >= kTreeRows || column < 1 || column > kTreeColumns)
        return false;
    m_Types[kind][row][column - 1] = typeId;
    return true;
}

int32_t cTreeSpriteTypes::GetType(int32_t kind, int32_t row, int32_t column) const
{
    if (kind < 0 || kind >= kTreeKinds || row < 0 || row >= kTreeRows || column < 0 || column >= kTreeColumns)
        return 0;
    return m_Types[kind][row][column];
}

int32_t cTreeSpriteTypes::ChooseCountClass(int32_t density)
{
    // The limits are exclusive: densities 2, 3, 7 and 13 give 5, 9, 16 and 25 points.
    if (density > 12)
        return 25;
    if (density > 6)
        return 16;
    if (density > 2)
        return 9;
    return 5;
}

void cTreeSpriteTypes::ComputeOffset(int32_t slot, int32_t point)
{
    if (slot < 0 || slot >= kMaxDecorationPoints)
        return;
    JitterDecorationPoint(m_iCountClass, point, GetDecorationJitter(m_iCountClass), m_Slots[slot].dx,
                          m_Slots[slot].dy);
}

void cTreeSpriteTypes::SetupTile(uint32_t tileFlag, int32_t column)
{
    // One tree per tile, which selects the five-point grid. The count class must be set before
    // ComputeOffset, which takes both grid and jitter from it.
    m_iDensity = 1;
    m_iKind = IsDeciduousFlag(tileFlag);
    m_iCountClass = ChooseCountClass(m_iDensity);
    FillIdentity(s_Permutation, m_iCountClass);
    ShuffleIndices(s_Permutation, m_iCountClass);
    m_Slots[0].column = column;
    m_Slots[0].row = CrtRand() % kTreeRows;
    ComputeOffset(0, s_Permutation[0]);
}

bool cTreeSpriteTypes::GetTree(int32_t slot, int32_t& typeId, float& dx, float& dy) const
{
    typeId = 0;
    dx = dy = 0.0f;
    // Slots from the density upwards return false, so a caller can count up from 0 until that
    // happens.
    if (slot < 0 || slot >= m_iDensity)
        return false;
    const sSlot& s = m_Slots[slot];
    typeId = GetType(m_iKind, s.row, s.column);
    dx = s.dx;
    dy = s.dy;
    return true;
}

// ---- scrub

void cScrubSpriteTypes::SetupTile(int32_t n)
{
    // The grid has nine points, so a request for 12 is cut to 9 and a negative one to 0.
    n = n < 0 ? 0 : (n > 9 ? 9 : n);
    m_iCount = n;
    FillIdentity(s_Permutation, 9);
    ShuffleIndices(s_Permutation, 9);
    // Each slot takes its own entry of the shuffled permutation, so no two scrubs start from the
    // same grid point.
    for (int32_t i = 0; i < n; ++i)
    {
        m_Slots[i].variant = CrtRand() % kScrubPerRow;
        JitterDecorationPoint(9, s_Permutation[i], 5, m_Slots[i].dx, m_Slots[i].dy);
    }
}

bool cScrubSpriteTypes::GetScrub(int32_t row, int32_t slot, int32_t& typeId, float& dx, float& dy) const
{
    typeId = 0;
    dx = dy = 0.0f;
    if (slot < 0 || slot >= m_iCount)
        return false;
    // The row enters only at this lookup, so one setup can be read with either row.
    typeId = GetScrubSpriteType(row, m_Slots[slot].variant);
    dx = m_Slots[slot].dx;
    dy = m_Slots[slot].dy;
    return true;
}

bool SetScrubSpriteType(int32_t row, int32_t index, int32_t typeId)
{
    if (row < -1 || row > 0 || index < 0 || index >= kScrubPerRow)
        return false;
    // Rows are -1 and 0, and the added kScrubPerRow keeps the position from going negative: row
    // -1, index 2 lands at 2, and row 0, index 2 at kScrubPerRow + 2.
    s_ScrubTable[kScrubPerRow + kScrubPerRow * row + index] = typeId;
    return true;
}

int32_t GetScrubSpriteType(int32_t row, int32_t index)
{
    if (row < -1 || row > 0 || index < 0 || index >= kScrubPerRow)
        return 0;
    return s_ScrubTable[kScrubPerRow + kScrubPerRow * row + index];
}

bool SetMapSpriteType(int32_t row, int32_t index, int32_t typeId)
{
    if (row < 0 || row >= kMapSpriteRows || index < 0 || index >= kMapSpritesPerRow)
        return false;
    s_MapSprites[row * kMapSpritesPerRow + index] = typeId;
    return true;
}

int32_t GetMapSpriteType(int32_t row, int32_t index)
{
    // The table starts zeroed, so 0 means either an entry that was not set or an index out of
    // range.
    if (row < 0 || row >= kMapSpriteRows || index < 0 || index >= kMapSpritesPerRow)
        return 0;
    return s_MapSprites[row * kMapSpritesPerRow + index];
}

// The permutation is left alone because SetupTile refills it before reading it.
void ClearDecorationTables()
{
    s_Trees.Clear();
    s_Scrub = cScrubSpriteTypes();
    for (int32_t& v : s_ScrubTable)
        v = 0;
    for (int32_t& v : s_MapSprites)
        v = 0;
}

cTreeSpriteTypes& GetTreeSpriteTypes()
{
    return s_Trees;
}

cScrubSpriteTypes& GetScrubSpriteTypes()
{
    return s_Scrub;
}
