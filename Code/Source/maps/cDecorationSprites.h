// Trees and scrub scattered on kingdom map tiles: the decoration tables of map
// object type ids, and the preset grid points (plus a random jitter) where the
// sprites of one tile stand. Every random number comes from the C runtime's
// generator, so a seed gives the same tiles on every machine.
#pragma once

#include <cstdint>

constexpr int32_t kTreeKinds = 2;      // 0 pine, 1 deciduous
constexpr int32_t kTreeRows = 4;
constexpr int32_t kTreeColumns = 4;
constexpr int32_t kScrubEntries = 40;  // 0..19 variants, 20..39 kingdom map
constexpr int32_t kScrubPerRow = 20;
constexpr int32_t kMapSpriteRows = 4;
constexpr int32_t kMapSpritesPerRow = 100;
constexpr int32_t kMaxDecorationPoints = 25;

constexpr uint32_t kTileFlagDeciduous = 0x20;
constexpr uint32_t kTileFlagPine = 0x40;

// The grid point `index` of a count class (5, 9, 16 or 25), in tile units from the
// tile centre; false for another class or index.
bool GetDecorationGridPoint(int32_t countClass, int32_t index, float& dx, float& dy);
// The jitter of a count class: 20, 15, 10 or 5 hundredths of a tile.
int32_t GetDecorationJitter(int32_t countClass);
// The point plus a jitter of RandomIntInRange(-k, k) hundredths, x first.
void JitterDecorationPoint(int32_t countClass, int32_t index, int32_t k, float& dx, float& dy);

// The shared permutation of the tile being decorated.
int32_t* GetDecorationPermutation();

class cTreeSpriteTypes
{
public:
    struct sSlot
    {
        int32_t column = 0;
        int32_t row = 0;
        float dx = 0.0f, dy = 0.0f;
    };

    void Clear();
    // tree[kind][row][column - 1] = typeId (column counted from 1); false and
    // nothing stored outside the table.
    bool SetType(int32_t kind, int32_t row, int32_t column, int32_t typeId);
    int32_t GetType(int32_t kind, int32_t row, int32_t column) const;
    static int32_t IsDeciduousFlag(uint32_t tileFlag) { return tileFlag == kTileFlagDeciduous ? 1 : 0; }
    static int32_t ChooseCountClass(int32_t density);
    // Prepares one tree of the tile (column 0..3 of the tree table).
    void SetupTile(uint32_t tileFlag, int32_t column);
    void ComputeOffset(int32_t slot, int32_t point);
    bool GetTree(int32_t slot, int32_t& typeId, float& dx, float& dy) const;
    int32_t GetDensity() const { return m_iDensity; }
    int32_t GetKind() const { return m_iKind; }
    int32_t GetCountClass() const { return m_iCountClass; }

private:
    int32_t m_Types[kTreeKinds][kTreeRows][kTreeColumns] = {};
    int32_t m_iDensity = 1;
    int32_t m_iCountClass = 5;
    int32_t m_iKind = 0;
    sSlot m_Slots[kMaxDecorationPoints];
};

class cScrubSpriteTypes
{
public:
    struct sSlot
    {
        int32_t variant = 0;
        float dx = 0.0f, dy = 0.0f;
    };

    // n scrub slots (at most the 9 points of the 3 x 3 grid).
    void SetupTile(int32_t n);
    bool GetScrub(int32_t row, int32_t slot, int32_t& typeId, float& dx, float& dy) const;
    int32_t GetCount() const { return m_iCount; }

private:
    int32_t m_iCount = 0;
    sSlot m_Slots[9];
};

// The scrub table: entry 20 + 20 x row + index, row -1 variants, 0 kingdom map.
bool SetScrubSpriteType(int32_t row, int32_t index, int32_t typeId);
int32_t GetScrubSpriteType(int32_t row, int32_t index);
// The map editor's sprite table: entry row x 100 + index.
bool SetMapSpriteType(int32_t row, int32_t index, int32_t typeId);
int32_t GetMapSpriteType(int32_t row, int32_t index);
void ClearDecorationTables();

cTreeSpriteTypes& GetTreeSpriteTypes();
cScrubSpriteTypes& GetScrubSpriteTypes();

struct GSOperatorEntry;
// set_tree_density_spritetype, set_scrub_spritetype, set_map_spritetype.
extern const GSOperatorEntry g_DecorationFunctions[];
