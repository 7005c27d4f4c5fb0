// The parcel borders of the kingdom map.
//
// Border posts stand on tile edges wherever two parcels, or a parcel and land or
// sea without a parcel, meet: kind 26 on the east edge of its tile (between (x, y)
// and (x + 1, y)), kind 29 on the south edge (between (x, y) and (x, y + 1)), and
// the editor's diagonals of kinds 32 and 35, each of which replaces one kind-26 and
// one kind-29 post. For every parcel the system keeps its posts, its neighbouring
// parcels (8-neighbourhood of tiles), its bounding rectangle and its tile count;
// for every region the regions it shares an outline post with. It owns the parcel
// distance table (a triangle of hop counts, one byte per unordered pair) and the
// parcel path table.
//
// The parcel colour table numbers a parcels bitmap: a parcel's id is the 1-based
// rank of its colour among the recorded colours in ascending order. Parcel ids are
// 1..499, so the table records at most 499 colours; further colours are counted as
// left out (and their tiles get no parcel).
//
// Record (chunks BorderSystem of map files and GameBorderSystem of saved games),
// version 9: post count, posts (flags u8, x, y, kind s8, position 3 x f32 and tilt
// f32, parcel count, parcel ids), 500 rectangles, 500 tile counts, 500 neighbour
// lists, the distance table (side, then the triangle), the path table. Older
// versions are read as they were written. A record is outside input: counts,
// parcel ids (1..499) and the table side (at most 500, above the highest parcel
// id with tiles) are checked, and a bad record leaves the system as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/cParcelPathTable.h"

class cByteReader;
class cByteWriter;
class cKingdomMap;
class cTexture;

constexpr int32_t kMaxParcelColors = 500;
constexpr int32_t kNoColourKey = 0xfa042c;  // the colour cache's key when it holds none
constexpr int32_t kBorderParcelSlots = 500;
constexpr int32_t kBorderRecordVersion = 9;
constexpr int32_t kBorderPostTypes = 62;

enum : uint8_t
{
    BORDER_POST_DECORATION_A = 0x01,
    BORDER_POST_HIGHLIGHTED = 0x02,
    BORDER_POST_REGION_OUTLINE = 0x04,
    BORDER_POST_KINGDOM_OUTLINE = 0x08,
    BORDER_POST_DECORATION_B = 0x10,
    BORDER_POST_DIAGONAL_32 = 0x20,
    BORDER_POST_DIAGONAL_35 = 0x40,
    BORDER_POST_NEAR_WATER = 0x80,
};

enum : int8_t
{
    BORDER_POST_EAST = 26,
    BORDER_POST_SOUTH = 29,
    BORDER_POST_DIAGONAL_A = 32,
    BORDER_POST_DIAGONAL_B = 35,
};

struct cBorderRect
{
    int32_t minX = 0x0fffffff, minY = 0x0fffffff;
    int32_t maxX = int32_t(0xf0000001), maxY = int32_t(0xf0000001);
    bool IsEmpty() const { return maxX < minX || maxY < minY; }
};

class cBorderPost
{
public:
    bool HasSideA() const { return m_iSideA > 0; }
    bool HasSideB() const { return m_iSideB > 0; }
    bool HasRegion(int32_t id) const;
    bool HasParcel(int32_t id) const;

    uint8_t m_uFlags = 0;
    int32_t m_iX = 0, m_iY = 0;
    int8_t m_iKind = -1;
    float m_fTilt = 0.0f;
    float m_Position[3] = {};
    std::vector<int32_t> m_Parcels;
    std::vector<uint8_t> m_Regions;
    std::vector<uint8_t> m_Kingdoms;
    int32_t m_iSideA = -1, m_iSideB = -1;
    int32_t m_iCounter = 0;
    // The post's model: its border post type index, -1 when it has none.
    int32_t m_iModel = -1;
    // House colours given to the two sides' decorations (0 none).
    uint32_t m_uColorA = 0, m_uColorB = 0;
};

class cBorderSystem
{
public:
    cBorderSystem();
    ~cBorderSystem();
    cBorderSystem(const cBorderSystem&) = delete;
    cBorderSystem& operator=(const cBorderSystem&) = delete;

    // The map whose parcel grid, regions and kingdoms the borders describe.
    void SetMap(cKingdomMap* pMap) { m_pMap = pMap; }
    cKingdomMap* GetMap() const { return m_pMap; }

    // ---- parcel colour registry (used while a parcels bitmap is read): 500
    // records of a colour key and a used mark, and a one-entry cache.
    // Registers a colour (0xRRGGBB): the cached or a used record that holds it,
    // else the lowest unused record; false when all 500 are used by others.
    bool RegisterColour(uint32_t rgb);
    // Used records first, by ascending colour value; unused ones after.
    void SortColours();
    // The cache forgets its colour (last key 0xfa042c, no result).
    void ResetColourCache();
    // The 1-based index of the first record holding the colour (the cached one
    // when it is the last key), 0 when none.
    int32_t FindColour(uint32_t rgb);
    int32_t GetParcelColorCount() const;
    // Distinct colours offered while the registry was full.
    int32_t GetLeftOutColorCount() const { return int32_t(m_LeftOut.size()); }
    // Counts the tile for the parcel (1..499) and widens the parcel's rectangle.
    void RecordParcelTile(int32_t parcel, int32_t x, int32_t y);
    void ClearTileCounts();
    int32_t GetParcelTileCount(int32_t parcel) const;
    const int32_t* GetTileCounts() const { return m_TileCounts; }

    // ---- posts
    // Neighbours, straight posts, post parcel lists, parcel post lists and
    // rectangles from the map's parcel grid, then the distance table.
    void RebuildFromParcelGrid();
    // After a game or map was loaded: neighbour lists pruned to parcels with a
    // record, outlines, region neighbours, sides and decorations, post models.
    // Answers whether the map editor is active.
    bool RebuildAfterLoad();
    // Region and kingdom outlines of every post.
    void BuildBordersIfNeeded();
    void BuildRegionNeighbours();
    void ComputeSidesAndDecorations();
    bool AreRegionsAdjacent(int32_t a, int32_t b) const;
    void SetHighlightValue(int32_t value);
    int32_t GetHighlightValue() const { return m_iHighlightValue; }
    // The editor's diagonal toggle at a tile; false when nothing changed.
    bool ToggleDiagonal(int32_t x, int32_t y);
    void RecordDiagonals();
    void ReapplyDiagonals();
    // Colours of the posts of one parcel (0..499): side A or B by the parcel.
    void ColorParcelBorders(int32_t parcel, uint32_t colour);
    void ColorKingdomBorders(int32_t parcel, uint32_t colour);
    // Post models with their positions and types; with bKeepPositions the stored
    // positions stay.
    void CreatePostModels(bool bKeepPositions);
    void RemovePostModels();
    void RecalculatePositions();
    // The borders drawn into the overview texture, one texel per tile. In the
    // political view every post with a model is black (a kingdom-outline post
    // as 2 x 2 texels); otherwise kingdom-outline posts are black texels and
    // the other region-outline posts white ones.
    void DrawOnOverview(cTexture& texture, bool bPoliticalView) const;
    // Resets the colour registry, removes the models when asked, deletes every post.
    void DestroyPosts(bool bRemoveModels);
    // Tile counts, highlight, parcel post lists, rectangles, posts (their models are
    // left to the map's clear) and the colour registry.
    void Reset();

    const std::vector<std::unique_ptr<cBorderPost>>& GetPosts() const { return m_Posts; }
    // Posts of a kind at a tile (the first), null when none.
    cBorderPost* FindPost(int32_t x, int32_t y, int32_t kind) const;
    const std::vector<cBorderPost*>& GetParcelPosts(int32_t parcel) const;
    const std::vector<int32_t>& GetParcelNeighbours(int32_t parcel) const;
    const std::vector<uint8_t>& GetRegionNeighbours(int32_t region) const;
    // The parcel's rectangle; false when the parcel has none.
    bool GetParcelRect(int32_t parcel, cBorderRect& rect) const;

    // ---- distance table
    void ComputeDistanceTable();
    int32_t GetDistanceSide() const { return m_iDistanceSide; }
    // Hops between two parcels (0..100), 255 none or outside the table.
    uint8_t GetDistance(int32_t a, int32_t b) const;
    cParcelPathTable& GetPathTable() { return *m_pPathTable; }

    // ---- record
    // bForGame: the saved-game chunk writes the tables as they are; the map-file
    // chunk recomputes the distance table and generates the path table first.
    void Save(cByteWriter& out, bool bForGame);
    bool Load(cByteReader& in);

    // Types of the border post models, filled from the map object table.
    static int32_t s_BorderPostTypes[kBorderPostTypes];

private:
    cBorderPost* NewPost(int32_t x, int32_t y, int32_t kind);
    void DeletePost(cBorderPost* pPost);
    void FillStraightParcels(cBorderPost& post, int32_t x, int32_t y, int32_t kind) const;
    void FillDiagonalParcels(cBorderPost& post) const;
    void RebuildParcelPostLists();
    void PlacePost(cBorderPost& post) const;
    void ResetColorTable();
    int32_t ParcelAt(int32_t x, int32_t y) const;
    bool InGrid(int32_t x, int32_t y) const;
    bool HasPostOf(int32_t x, int32_t y, std::initializer_list<int32_t> kinds) const;

    cKingdomMap* m_pMap = nullptr;
    std::vector<std::unique_ptr<cBorderPost>> m_Posts;
    std::vector<cBorderPost*> m_ParcelPosts[kBorderParcelSlots];
    std::vector<int32_t> m_ParcelNeighbours[kBorderParcelSlots];
    std::vector<uint8_t> m_RegionNeighbours[101];
    cBorderRect m_Rects[kBorderParcelSlots];
    int32_t m_TileCounts[kBorderParcelSlots] = {};
    int32_t m_iDistanceSide = 0;
    std::vector<uint8_t> m_Distance;
    struct sColourRecord
    {
        int32_t key = 0;
        bool used = false;
    };
    sColourRecord m_ColourRecords[kMaxParcelColors];
    int32_t m_iLastColourKey = kNoColourKey;
    int32_t m_iLastColourResult = -1;
    std::vector<uint32_t> m_LeftOut;
    int32_t m_iHighlightValue = 0;
    std::unique_ptr<cParcelPathTable> m_pPathTable;
    std::vector<std::pair<int32_t, int32_t>> m_PendingDiagonals;
};
