// The political geography kept inside the kingdom map: parcel region records
// (index = parcel ID 1..499), regions (IDs 1..100) and kingdoms (0..29). Only
// what the kingdom map and its borders read and write is here so far: a
// record's parcel, region and kingdom, its sites, and the region and kingdom
// member lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "houses/cRegion.h"

struct cMoveGrid;
class cByteReader;
class cByteWriter;

constexpr int32_t kParcelRegionCount = 500;
constexpr int32_t kRegionCount = 101;
constexpr int32_t kKingdomCount = 30;

enum : uint32_t
{
    PARCEL_REGION_ON_MAP = 0x1,
};

class cParcelRegion
{
public:
    // Flags 0, parcel ID -1, region and kingdom 255, sites cleared.
    void Init();
    // Empties the record; with bKeepSites the seed tile and castle site stay.
    void Clear(bool bKeepSites);
    bool IsUsed() const { return m_iParcelId != -1; }
    // Flag bit 0 set and a seed tile set.
    bool HasSeedTile() const { return (m_uFlags & PARCEL_REGION_ON_MAP) != 0 && m_Seed[0] >= 0 && m_Seed[1] >= 0; }
    bool HasCastleSite() const { return m_Castle[0] >= 0 && m_Castle[1] >= 0; }
    // The 5 x 5 tile square starting at the seed tile, resp. the castle site.
    bool IsInSeedFootprint(int32_t x, int32_t y) const { return InSquare(m_Seed, x, y); }
    bool IsInCastleFootprint(int32_t x, int32_t y) const { return InSquare(m_Castle, x, y); }
    int32_t GetRegion() const { return m_iRegion; }
    bool HasPlayer(int32_t playerId) const
    {
        return playerId >= 0 && playerId < 32 && (m_uPlayerMask & (1u << playerId)) != 0;
    }
    // Adds the value unless present.
    void AddNeighbour(int32_t value);
    // Stores the per-player visibility word (bit n: player n sees the parcel); true
    // when the player's bit changed (the overview then redraws the parcel).
    bool SetFlags(uint32_t visibility, int32_t player)
    {
        const uint32_t bit = player >= 0 && player < 32 ? 1u << player : 0u;
        const bool changed = ((m_uVisibility ^ visibility) & bit) != 0;
        m_uVisibility = visibility;
        return changed;
    }

    int32_t m_iParcelId = -1;
    uint32_t m_uFlags = 0;
    uint32_t m_uVisibility = 0;   // per-player visibility bits of the fog of war
    int8_t m_iRegion = -1;
    int8_t m_iKingdom = -1;
    int32_t m_Seed[2] = {-1, -1};
    int32_t m_Castle[2] = {-1, -1};
    uint32_t m_uPlayerMask = 0;  // one bit per player ID
    std::vector<uint16_t> m_Neighbours;  // 8 x 8 terrain block indexes

private:
    static bool InSquare(const int32_t site[2], int32_t x, int32_t y)
    {
        return site[0] >= 0 && site[1] >= 0 && x >= site[0] && x < site[0] + 5 && y >= site[1] && y < site[1] + 5;
    }
};

class cParcelRegionlist
{
public:
    cParcelRegionlist();
    // Empties the lists of the 500 records.
    void Reset();
    // Clears every record (keeping the sites while m_bKeepSites is set) and the
    // active list; run before a parcels bitmap is read.
    void Clear();
    // Every record whose parcel has tiles (tileCounts[n] > 0) is used, flagged
    // PARCEL_REGION_ON_MAP and listed as active; the others lose the flag.
    void MarkParcelsOnMap(const int32_t* tileCounts);
    // The highest parcel ID 1..499 with tiles, 0 when none.
    int32_t UpdateHighestParcelID(const int32_t* tileCounts);
    // The record of the parcel ID 0..499, else null.
    cParcelRegion* Get(int32_t id) { return id >= 0 && id < kParcelRegionCount ? &m_Records[id] : nullptr; }
    const cParcelRegion* Get(int32_t id) const
    {
        return id >= 0 && id < kParcelRegionCount ? &m_Records[id] : nullptr;
    }
    // A used record of a parcel ID 1..499, else null.
    const cParcelRegion* GetUsed(int32_t id) const
    {
        return id >= 1 && id < kParcelRegionCount && m_Records[id].IsUsed() ? &m_Records[id] : nullptr;
    }
    const std::vector<int32_t>& GetActive() const { return m_Active; }
    int32_t GetHighestParcelId() const { return m_iHighest; }
    // For every active record with a seed tile: 14 cells of the army grid set to 255,
    // the 4 x 4 block at the seed tile without its corners (0, 0) and (0, 3); cells off
    // the grid are skipped. The caller holds the grid against the path finder.
    void BlockSeedTiles(cMoveGrid& army) const;

    // The "ParcelRegionList" chunk body: version (1), the count of used records,
    // then per record its parcel ID (1..499), flags, region and kingdom bytes, seed
    // tile and castle site (x, y each; -1 for none). Load replaces every record;
    // an ID outside 1..499, a repeated ID, a site outside -1..511 or a count the
    // chunk cannot hold fails it and leaves the records empty.
    static constexpr int32_t kChunkVersion = 1;
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);
    // While set, clearing the records keeps their sites.
    bool m_bKeepSites = false;

private:
    cParcelRegion m_Records[kParcelRegionCount];
    std::vector<int32_t> m_Active;
    int32_t m_iHighest = 0;
};

class cRegionList
{
public:
    cRegionList();
    // The existing region 1..100, else null.
    cRegion* GetRegion(int32_t id)
    {
        return id >= 1 && id < kRegionCount && m_Regions[id].m_bExists ? &m_Regions[id] : nullptr;
    }
    // Makes region id exist (1..100); null outside.
    cRegion* CreateRegion(int32_t id);
    // Appends to the defined list; with bRefuseDuplicates a listed region is refused.
    bool AddRegion(int32_t id, bool bRefuseDuplicates);
    void ClearDefined() { m_Defined.clear(); }
    const std::vector<int32_t>& GetDefined() const { return m_Defined; }
    void RebuildAllParcelObjects() {}
    void PaintAllParcelColors() {}
    // The per-tick recount of every region's parcels (the parcel values it counts
    // come with the parcel kinds).
    void UpdateAllParcelStatistics() {}

private:
    cRegion m_Regions[kRegionCount];
    std::vector<int32_t> m_Defined;
};

class cKingdom
{
public:
    void Init();

    // Each region ID 1..100 of the kingdom that exists gets the kingdom's ID.
    void PropagateKingdomID(cRegionList& regions) const;

    // The kingdom's name (empty until the kingdom records give it one).
    const char16_t* GetName() const { return m_Name.c_str(); }

    int32_t m_iId = -1;
    uint32_t m_uFlags = 0;  // 0x4: on the map
    std::vector<int32_t> m_Regions;
    std::u16string m_Name;
};

class cKingdomList
{
public:
    cKingdomList();
    // The existing kingdom 0..29 (ID not -1), else null.
    cKingdom* GetKingdom(int32_t i)
    {
        return i >= 0 && i < kKingdomCount && m_Kingdoms[i].m_iId != -1 ? &m_Kingdoms[i] : nullptr;
    }
    cKingdom* CreateKingdom(int32_t i);
    void ClearDefined() { m_Defined.clear(); }
    void AddDefinedAtHead(int32_t i);
    const std::vector<int32_t>& GetDefined() const { return m_Defined; }
    void PaintAllParcelColors() {}

private:
    cKingdom m_Kingdoms[kKingdomCount];
    std::vector<int32_t> m_Defined;
};
