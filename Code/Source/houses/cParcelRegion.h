// The political geography kept inside the kingdom map: parcel region records
// (index = parcel ID 1..499), the region table (IDs 1..100) and the kingdom
// table (30 slots, slot i holding kingdom ID i), with their save chunks.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "houses/cRegion.h"

struct GSOperatorEntry;
struct cMoveGrid;
class cByteReader;
class cByteWriter;
class cVassal;
class DlgCombobox;
class DlgListbox;

constexpr int32_t kParcelRegionCount = 500;
constexpr int32_t kRegionCount = 101;
constexpr int32_t kKingdomCount = 30;

enum : uint32_t
{
    PARCEL_REGION_ON_MAP = 0x1,
    PARCEL_REGION_ESTATE = 0x4,  // the estate parcel of its region
};

// A 32-bit count and that many IDs, each in least..most and at most limit of them;
// false (out emptied or partial) otherwise.
bool ReadIdList(cByteReader& in, std::vector<int32_t>& out, int32_t least, int32_t most, size_t limit);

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
    static constexpr int32_t kChunkVersion = 11;
    static constexpr int32_t kOldHeaderCount = 25;  // the headers of a version 0 chunk

    cRegionList();
    cRegionList(const cRegionList&) = delete;
    cRegionList& operator=(const cRegionList&) = delete;
    // The record of region 1..100 (defined or not), else null. A game-state load
    // replaces the records: a pointer holds until then.
    cRegion* GetRegion(int32_t id) { return id >= 1 && id < kRegionCount ? &m_Regions[id] : nullptr; }
    const cRegion* GetRegion(int32_t id) const { return id >= 1 && id < kRegionCount ? &m_Regions[id] : nullptr; }
    // Defines region id (1..100): flag 0x04 and the head of the defined list; null outside.
    cRegion* CreateRegion(int32_t id);
    // createnewregion: the first region ID 1..100 not defined, with the name; null
    // when all 100 are defined.
    cRegion* CreateNewRegion(const char16_t* pName);
    // clearregiontypes: empties the defined list and resets every record.
    void ClearRegionTypes();
    // Puts the region at the head of the defined list; with bUnique a region
    // already listed is not added.
    bool AddRegion(int32_t id, bool bUnique);
    void RemoveRegion(int32_t id);
    bool Contains(int32_t id) const;
    cRegion* FindRegionByName(const char16_t* pName);
    void ClearDefined() { m_Defined.clear(); }
    const std::vector<int32_t>& GetDefined() const { return m_Defined; }
    // Calls fn on each defined region in list order until it answers false.
    template <class tFn>
    void ForEachRegion(tFn fn)
    {
        for (int32_t id : m_Defined)
            if (!fn(m_Regions[id]))
                return;
    }
    void PaintAllParcelColors();
    // The per-tick recount of every defined region's parcels.
    void UpdateAllParcelStatistics();
    void RebuildAllParcelObjects();
    void AfterLoad() { RebuildAllParcelObjects(); }
    void WriteRegionRecords(std::u16string& out) const;
    bool Validate(std::u16string& report) const;

    // "RegionList" (with the map): version, then the 101 headers (25 for version 0).
    // A failed load leaves the table as it was.
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);
    // "GameRegionList" (with a game): version, the 101 full records, the number of
    // defined regions and their IDs in list order. A failed load leaves the table as it was.
    void SaveGameState(cByteWriter& out) const;
    bool LoadGameState(cByteReader& in);

private:
    std::unique_ptr<cRegion[]> m_Regions = std::make_unique<cRegion[]>(size_t(kRegionCount));
    std::vector<int32_t> m_Defined;
    // The records a game state is read into; a load that succeeds trades them for
    // the table's (so both keep their texts' and lists' storage between loads).
    std::unique_ptr<cRegion[]> m_pLoadScratch;
};

class cKingdom
{
public:
    enum : uint8_t
    {
        FLAG_DEFINED = 0x02,
    };
    static constexpr int32_t kMaxRegions = 30;

    // Owner -1, no name, no regions, reserved value 0, no titles or full name.
    void Reset();
    // Reset, and flags 0, title type, vassals and values emptied too.
    void Clear();
    bool IsDefined() const { return (m_uFlags & FLAG_DEFINED) != 0; }

    // Each region ID 1..100 of the kingdom gets the kingdom's ID.
    void PropagateKingdomID(cRegionList& regions) const;
    // False at 30 regions; otherwise appended and the borders built if needed.
    bool AddRegion(int32_t id);
    void RemoveRegion(int32_t id);
    // One of the kingdom's regions has the house as owner.
    bool HasRegionOfHouse(int32_t player) const;
    // The parcels of each region take the colour of the region owner.
    void PaintParcelColors() const;
    // Editor: the region of the parcel leaves this kingdom (kingdom 255) or joins it
    // (leaving its old kingdom); it takes this kingdom's ID even when 30 are held.
    void ToggleRegionOfParcel(int32_t parcel);
    // Editor: cRegion::ToggleHomeHouse of every region of the kingdom.
    void ToggleRegionsHomeHouse(int32_t player);
    // Editor: the house becomes the holder (home and owned kingdom), or stops being it.
    void ToggleHomeHouse(int32_t player);

    const char16_t* GetName() const { return m_Name.c_str(); }
    void SetName(const char16_t* p) { m_Name = p ? p : u""; }
    void SetMaleTitle(const char16_t* p) { m_MaleTitle = p ? p : u""; }
    void SetFemaleTitle(const char16_t* p) { m_FemaleTitle = p ? p : u""; }
    void SetTitleType(const char16_t* p) { m_TitleType = p ? p : u""; }
    const char16_t* GetMaleTitle() const { return m_MaleTitle.empty() ? nullptr : m_MaleTitle.c_str(); }
    const char16_t* GetFemaleTitle() const { return m_FemaleTitle.empty() ? nullptr : m_FemaleTitle.c_str(); }
    const char16_t* GetTitleType() const { return m_TitleType.empty() ? nullptr : m_TitleType.c_str(); }
    const char16_t* GetFullName() const { return m_FullName.empty() ? nullptr : m_FullName.c_str(); }
    void FreeMaleTitle() { m_MaleTitle.clear(); }
    void FreeFemaleTitle() { m_FemaleTitle.clear(); }
    void FreeFullName() { m_FullName.clear(); }

    // The vassal's placement becomes this kingdom; he is appended.
    void AddKingdomVassal(cVassal* vassal);
    // The first kingdom vassal with the ID, unlinked when remove is set (his placement stays).
    cVassal* FindKingdomVassal(int32_t id, bool remove);
    // Unlinks every kingdom vassal; each one's placement becomes -1.
    void ClearKingdomVassals();

    // One kingdom of "GameKingdomList".
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in, int32_t version);

    int32_t m_iOwner = -1;
    uint8_t m_uFlags = 0;
    int32_t m_iId = -1;
    std::u16string m_Name;
    std::vector<int32_t> m_Regions;  // region IDs, at most 30
    int32_t m_iReserved = 0;
    std::u16string m_MaleTitle, m_FemaleTitle, m_TitleType, m_FullName;
    std::vector<cVassal*> m_Vassals;   // the kingdom vassals (not owned)
    std::vector<int32_t> m_Values;     // kept empty; nothing reads it
};

class cKingdomList
{
public:
    static constexpr int32_t kChunkVersion = 5;

    cKingdomList();
    cKingdomList(const cKingdomList&) = delete;
    cKingdomList& operator=(const cKingdomList&) = delete;
    // The slot 0..29 (defined or not), else null.
    cKingdom* GetKingdom(int32_t i) { return i >= 0 && i < kKingdomCount ? &m_Kingdoms[i] : nullptr; }
    const cKingdom* GetKingdom(int32_t i) const { return i >= 0 && i < kKingdomCount ? &m_Kingdoms[i] : nullptr; }
    cKingdom* CreateKingdom(int32_t i) { return GetKingdom(i); }
    // createnewkingdom: the lowest slot 1..29 not defined gets the name, flag 0x02
    // and the head of the defined list; null when all are defined.
    cKingdom* CreateNewKingdom(const char16_t* pName);
    // clearkingdomtypes: every slot cleared, the defined list emptied, slot count 0.
    void ClearKingdomTypes();
    void ClearDefined() { m_Defined.clear(); }
    void AddDefinedAtHead(int32_t i);
    const std::vector<int32_t>& GetDefined() const { return m_Defined; }
    cKingdom* FindKingdomByName(const char16_t* pName);
    // Some defined kingdom has a region of each house.
    bool HousesShareKingdom(int32_t a, int32_t b) const;
    void PaintAllParcelColors();
    int32_t GetSlotCount() const { return m_iSlotCount; }
    void SetSlotCount(int32_t n) { m_iSlotCount = n; }
    int32_t GetLoadedVersion() const { return m_iLoadedVersion; }
    // Every defined kingdom's name with its kingdom ID as the item value.
    void FillListBox(DlgListbox& list) const;
    void FillComboBox(DlgCombobox& combo) const;
    void WriteKingdomRecords(std::u16string& out) const;
    void WriteKingdomVassalRecords(std::u16string& out) const;
    bool Validate(std::u16string& report) const;

    // "GameKingdomList": version, slot count, the 30 kingdoms, the number of defined
    // kingdoms and their IDs in list order. A failed load leaves the table as it was.
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);

private:
    int32_t m_iLoadedVersion = 0;
    std::unique_ptr<cKingdom[]> m_Kingdoms = std::make_unique<cKingdom[]>(size_t(kKingdomCount));
    int32_t m_iSlotCount = 0;
    std::vector<int32_t> m_Defined;
    std::unique_ptr<cKingdom[]> m_pLoadScratch;  // as cRegionList's
};

// createnewregion, clearregiontypes, createnewkingdom and clearkingdomtypes.
extern const GSOperatorEntry g_RegionKingdomFunctions[];
