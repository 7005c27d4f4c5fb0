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

enum : uint8_t
{
    PARCEL_REGION_ON_MAP = 0x1,
    PARCEL_REGION_ESTATE = 0x4,  // the estate parcel of its region
};
constexpr int32_t MAX_PARCEL_REGIONS = kParcelRegionCount;
constexpr uint8_t kNoRegionByte = 255;  // the region or kingdom byte of none

class cBaseMap;
class cServerResourceParcel;

// A 32-bit count and that many IDs, each in least..most and at most limit of them;
// false (out emptied or partial) otherwise.
bool ReadIdList(cByteReader& in, std::vector<int32_t>& out, int32_t least, int32_t most, size_t limit);

// One parcel ID's record of the kingdom map: where the parcel lies (seed tile,
// castle site with the site chosen near it at game start, region and kingdom,
// the terrain patches holding its tiles), the scenario's start values for it and
// which houses see it.
//
// A footprint is a square of S tiles whose smallest corner is the seed tile (or
// the castle site); S is 4 for size code 0 and 5 for codes 1 and 2. A size code
// above 2 is stored as 2.
class cParcelRegion
{
public:
    static constexpr uint8_t kMaxSizeCode = 2;
    static constexpr int32_t kNeighbourGrowStep = 32;
    // GetRandomTileNearCenter gives up after this many draws and answers the centre.
    static constexpr int32_t kMaxRandomDraws = 1000;

    // Flags 0, parcel ID -1, region and kingdom 255, sites cleared, start vassal -1,
    // start values and visibility 0, patch list and castle layout name released.
    void Init();
    // New map or loaded game: flags 0, sites cleared unless bKeepSites, the four start
    // values, patch list and visibility emptied. ID, region, kingdom, start vassal,
    // development, food, castle construction and the layout name stay.
    void Clear(bool bKeepSites);
    // On the map: flag bit 0.
    bool IsUsed() const { return (m_uFlags & PARCEL_REGION_ON_MAP) != 0; }
    bool HasSeedTile() const { return IsUsed() && m_Seed[0] != -1 && m_Seed[1] != -1; }
    bool HasCastleSite() const { return IsUsed() && m_Castle[0] != -1 && m_Castle[1] != -1; }
    void SetSeedTile(int32_t sizeCode, int32_t x, int32_t y);
    void ClearSeedTile();
    void SetCastleSite(int32_t sizeCode, int32_t x, int32_t y);
    // Clears the castle site and the placed site.
    void ClearCastleSite();
    static int32_t FootprintSide(uint8_t sizeCode) { return sizeCode == 0 ? 4 : 5; }
    bool IsInSeedFootprint(int32_t x, int32_t y) const { return InSquare(m_Seed, m_uSeedSize, x, y); }
    bool IsInCastleFootprint(int32_t x, int32_t y) const { return InSquare(m_Castle, m_uCastleSize, x, y); }
    // The seed tile, else the castle site, else the centre of the parcel's tile
    // rectangle of the map's border system ((-1, -1) without one).
    void GetCenterTile(int32_t& x, int32_t& y) const;
    // The highest tile elevation over the castle (bCastle) or seed footprint, from -0.1.
    float GetSiteHeight(bool bCastle) const;
    // Radians from the castle site to the placed site.
    float GetCastleFacing() const;
    // A tile 2..7 tiles from the centre (see the source) drawn from the game's shared
    // generator; after kMaxRandomDraws failed draws the centre tile itself.
    void GetRandomTileNearCenter(int32_t& x, int32_t& y) const;
    // Adds a terrain patch index unless present.
    void AddNeighbour(int32_t value);
    // Stores the per-house visibility word (bit n: house n sees the parcel); when the
    // house's bit changed the kingdom overview redraws the parcel. True then.
    bool SetFlags(uint32_t visibility, int32_t player);
    bool HasPlayer(int32_t playerId) const
    {
        return playerId >= 0 && playerId < 32 && (m_uPlayerMask & (1u << playerId)) != 0;
    }
    void SetCastleName(const char16_t* pName);
    void FreeCastleName() { m_CastleName.reset(); }
    const char16_t* GetCastleName() const { return m_CastleName ? m_CastleName->c_str() : nullptr; }
    // The server parcel of the record's ID, null outside 0..499.
    cServerResourceParcel* GetParcel() const;
    // The region ID, -1 for none (255).
    int32_t GetRegionID() const { return m_uRegionID == kNoRegionByte ? -1 : m_uRegionID; }
    int32_t GetKingdomID() const { return m_uKingdomID == kNoRegionByte ? -1 : m_uKingdomID; }
    cRegion* GetRegion() const;

    uint8_t m_uFlags = 0;
    int32_t m_iParcelId = -1;
    uint8_t m_uRegionID = kNoRegionByte;
    uint8_t m_uKingdomID = kNoRegionByte;
    int32_t m_Seed[2] = {-1, -1};
    uint8_t m_uSeedSize = 0;
    int32_t m_Castle[2] = {-1, -1};
    uint8_t m_uCastleSize = 0;
    int32_t m_Placed[2] = {-1, -1};
    int32_t m_iStartVassal = -1;
    int32_t m_iDevelopment = 0;
    int32_t m_iFood = 0;
    int32_t m_iCastleConstruction = 0;
    std::unique_ptr<std::u16string> m_CastleName;
    uint8_t m_bHasCastleLayout = 0;
    std::vector<uint16_t> m_Neighbours;  // terrain patch indexes (capacity grows by 32)
    uint32_t m_uVisibility = 0;          // per-house visibility bits of the fog of war
    int32_t m_iMilitary = 0, m_iEconomic = 0, m_iSocial = 0, m_iFarm = 0;
    uint32_t m_uPlayerMask = 0;  // the houses the mouse cursor treats as holding the parcel

private:
    static bool InSquare(const int32_t site[2], uint8_t sizeCode, int32_t x, int32_t y)
    {
        const int32_t s = FootprintSide(sizeCode);
        return site[0] != -1 && site[1] != -1 && x >= site[0] && x < site[0] + s && y >= site[1] && y < site[1] + s;
    }
};

// A scenario knight's start tile.
struct cKnightStart
{
    int32_t m_iVassalID = -1;
    int32_t m_iX = -1;
    int32_t m_iY = -1;
    void Reset() { m_iVassalID = m_iX = m_iY = -1; }
    bool operator==(const cKnightStart&) const = default;
    // Cell k >= 1 of a KNIGHT_STARTS row: (k - 1) mod 3 is 0 the vassal, 1 x, 2 y,
    // after which a copy is added to the table.
    void SetCell(const char16_t* pText, int32_t cell);
};

class cParcelRegionlist
{
public:
    // A knight start table never holds more than this (a bound on outside rows).
    static constexpr size_t kMaxKnightStarts = 4096;

    cParcelRegionlist();
    // Empties the active list; every record gets flags 0 and parcel ID = its index;
    // empties the knight start table.
    void Reset();
    // Map import: the same after cParcelRegion::Clear on every record (sites kept
    // while m_bKeepSites is set).
    void Clear();
    // UpdateHighestParcelID, then for IDs 1..499 rising: bit 0 set and the record at
    // the head of the active list when the parcel has tiles, else bit 0 cleared. The
    // active list runs from the highest ID down.
    void MarkParcelsOnMap(const int32_t* tileCounts);
    // The highest ID 1..499 with tiles, -1 when none.
    int32_t UpdateHighestParcelID(const int32_t* tileCounts);
    // Records without bit 0 get parcel ID -1.
    void ClearUnusedParcelIDs();
    // fn on records 0..499 in order until it answers false.
    template <class tFn>
    void ForEach(tFn fn)
    {
        for (cParcelRegion& r : m_Records)
            if (!fn(r))
                return;
    }
    cParcelRegion* Get(int32_t id) { return id >= 0 && id < kParcelRegionCount ? &m_Records[id] : nullptr; }
    const cParcelRegion* Get(int32_t id) const
    {
        return id >= 0 && id < kParcelRegionCount ? &m_Records[id] : nullptr;
    }
    // A record of a parcel ID 1..499 on the map, else null.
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
    // Game start: castle sites placed, start vassals handed to their parcels, knights
    // put on their start tiles (see the source).
    void AssignVassals(cBaseMap& map);

    // One PARCEL_INFO row per record 0..499, then the KNIGHT_STARTS row.
    void WriteScenarioRecords(std::u16string& out) const;
    // Appends the problems of every record with a region; true when there were none.
    bool ValidateScenario(std::u16string& report) const;

    // Knight starts.
    void AddKnightStart(const cKnightStart& start);
    const cKnightStart* FindKnightStart(int32_t vassalID) const;
    const cKnightStart* GetKnightStart(int32_t index) const
    {
        return index >= 0 && size_t(index) < m_KnightStarts.size() ? &m_KnightStarts[size_t(index)] : nullptr;
    }
    int32_t GetKnightStartCount() const { return int32_t(m_KnightStarts.size()); }
    void RemoveKnightStart(const cKnightStart& start);

    // "ParcelRegionList" (with the map), version 1: per record 0..499 flags, parcel
    // ID, seed tile, seed size code, castle site, castle size code; version 0 holds
    // 241 records. Records are Init first; a size code above 2 is read as 2.
    static constexpr uint32_t kChunkVersion = 1;
    static constexpr int32_t kOldRecordCount = 241;
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);
    // "GameParcelRegionList" (with a game), version 1: the highest ID, the 500 full
    // records and the active list. Records are Cleared first; a bad ID in the
    // active list or a truncated chunk fails the load.
    void SaveGameState(cByteWriter& out) const;
    bool LoadGameState(cByteReader& in);
    // While set, clearing the records keeps their sites.
    bool m_bKeepSites = false;

private:
    // Every knight start's army goes to its tile (a usable tile of the same
    // parcel when armies cannot stand there) and merges into an army of its
    // house already there.
    void PlaceKnightStarts(cBaseMap& map);
    cParcelRegion m_Records[kParcelRegionCount];
    std::vector<int32_t> m_Active;
    int32_t m_iHighest = -1;
    std::vector<cKnightStart> m_KnightStarts;
};

// The current kingdom map's list, null without one.
cParcelRegionlist* GetParcelRegionlist();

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
    // Puts the region at the end of the defined list unless it is listed (the
    // scenario reader keeps the file's order); false then or outside 1..100.
    bool AppendRegion(int32_t id);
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
    // The same without building the borders, for a caller that adds many
    // regions and builds them once afterwards (the scenario reader).
    bool AddRegionWithoutBorders(int32_t id);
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
    // Kingdom i is no longer one of the defined kingdoms.
    void RemoveDefined(int32_t i) { std::erase(m_Defined, i); }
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

// What HousesShareKingdom answers for houses 0..15, for every pair at the cost
// of one walk over the defined kingdoms' regions: each house's kingdoms as a
// mask of kingdom IDs.
class cHouseKingdoms
{
public:
    explicit cHouseKingdoms(const cKingdomList& kingdoms);
    bool HousesShareKingdom(int32_t a, int32_t b) const
    {
        return a >= 0 && b >= 0 && a < kHouses && b < kHouses && (m_Kingdoms[a] & m_Kingdoms[b]) != 0;
    }

private:
    static constexpr int32_t kHouses = 16;
    static_assert(kKingdomCount <= 32, "a kingdom ID is a bit of the mask");
    uint32_t m_Kingdoms[kHouses] = {};
};

// createnewregion, clearregiontypes, createnewkingdom and clearkingdomtypes.
extern const GSOperatorEntry g_RegionKingdomFunctions[];
