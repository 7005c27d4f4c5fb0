// The cultivation of the kingdom map's parcels: each parcel's free land is cut
// into tile groups (fields of one to nine tiles) that are cultivated one after
// another, shown as crop overlays on the map's tiles, with field buildings on
// them as the parcel passes from stage to stage. Kind changes, a lost vassal
// and razing turn part or all of the crops to rubble; armies forage and
// pillage them and saboteurs ruin half of them.
//
// Chunk "GameCultivationSystem", version 2 (little-endian): int32 version;
// uint8 levels-re-applied flag (from 1); uint8 started flag (from 2); int32
// tile group ID counter; int32 queued entries, each int32 parcel, int8
// previous kind, int8 kind, int32 value, uint8 razed; int32 records, each its
// kind entry, int32 group count and per group uint8 shape, int32 x, int32 y,
// uint8 state, uint32 ID; int32 group index, tick counter, step time, uint32
// flags, uint8 tiles per step, int32 cultivated, int32 reduction stop index,
// 5 bytes groups with building per stage, 5 bytes buildings per stage, 5 bytes
// buildings of types 0..4, int32 building records (uint8 stage, int32 object
// ID, int32 n and n object IDs, int32 group ID), 5 x int32 highest group per
// stage, int32 tiles lost, total tiles, start value, raze countdown, and the
// object IDs of the parcel, the main building and the port building (-1 none).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cBaseMap;
class cByteReader;
class cByteWriter;
class cParcelRegion;
class cServerResourceObject;
class cServerResourceParcel;
struct GSConstantEntry;
struct GSOperatorEntry;

// The process-wide tuning of the cultivation, set by the configuration scripts.
struct cCultivationTuning
{
    static constexpr int32_t kRates = 5;
    static constexpr int32_t kStages = 5;
    static constexpr int32_t kReductionTimes = 5;
    static constexpr int32_t kRazeTimes = 6;
    static constexpr int32_t kTerrainTypes = 8;
    static constexpr int32_t kUsages = 5;  // Military, Economic, Social, Farm, NoVassal (row 4)
    static constexpr int32_t kBuildingTypes = 84;

    float m_StageSeconds[kRates] = {25.0f, 0.0f, 15.0f, 10.0f, 5.0f};
    float m_ReductionSeconds[kReductionTimes] = {25.0f, 20.0f, 15.0f, 10.0f, 5.0f};
    float m_RazeSeconds[kRazeTimes] = {4.0f, 9.0f, 17.0f, 34.0f, 68.0f, 136.0f};
    float m_fGraceSeconds = 0.0f;
    float m_fNoVassalGraceSeconds = 0.0f;
    // The same in ticks (SetRealTimeVars2TickTime).
    int32_t m_StageTicks[kRates] = {};
    int32_t m_ReductionTicks[kReductionTimes] = {};
    int32_t m_RazeTicks[kRazeTimes] = {};
    int32_t m_iGraceTicks = 0;
    int32_t m_iNoVassalGraceTicks = 0;

    int32_t m_BaseGrowthRate[kStages] = {};
    uint8_t m_CultivableTerrain[kTerrainTypes] = {};
    int32_t m_iSpawningDivisor = 1000;
    int32_t m_iForagingRadius = 5;
    // Percent of the cultivated tiles lost, by land usage before and after.
    int32_t m_TilesLost[4][4] = {{10, 33, 50, 25}, {33, 10, 33, 25}, {50, 33, 10, 25}, {25, 25, 25, 10}};
    // (min, max) by land usage row and stage.
    uint8_t m_GroupMinMax[kUsages][kStages][2] = {
        {{1, 1}, {1, 3}, {2, 3}, {3, 4}, {5, 5}},       {{1, 5}, {1, 10}, {2, 15}, {3, 20}, {5, 25}},
        {{1, 1}, {1, 4}, {2, 4}, {3, 5}, {5, 5}},       {{1, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 5}},
        {{1, 1}, {1, 2}, {2, 3}, {3, 4}, {5, 5}}};
    uint8_t m_TotalMinMax[kUsages][kStages][2] = {
        {{1, 4}, {2, 7}, {4, 14}, {9, 28}, {13, 36}},   {{1, 4}, {10, 30}, {20, 62}, {41, 125}, {58, 175}},
        {{1, 4}, {3, 10}, {6, 20}, {13, 40}, {16, 50}}, {{1, 4}, {1, 5}, {3, 9}, {6, 20}, {8, 25}},
        {{1, 4}, {1, 5}, {3, 9}, {6, 20}, {8, 25}}};
    int32_t m_BuildingSprite[kBuildingTypes] = {};
    uint8_t m_BuildingFlag[kBuildingTypes] = {};
    // Chance ranges (lo, hi) of the proximity classes and footprint types, with
    // their overall minimum and maximum.
    int32_t m_GroupChance[3][2] = {{1, 45}, {46, 78}, {79, 100}};
    int32_t m_iGroupChanceMin = 1, m_iGroupChanceMax = 100;
    int32_t m_FootprintChance[5][2] = {{1, 29}, {30, 54}, {55, 74}, {75, 89}, {90, 100}};
    int32_t m_iFootprintChanceMin = 1, m_iFootprintChanceMax = 100;

    void RecomputeChanceBounds();
    // Every time in seconds into ticks of the game clock.
    void SetRealTimeVars2TickTime();
    // The starting values.
    void Reset() { *this = cCultivationTuning(); }
};
extern cCultivationTuning g_CultivationTuning;
extern const GSOperatorEntry g_CultivationFunctions[];
extern const GSConstantEntry g_CultivationConstants[];

// One field: footprint type (high four bits of the shape) and variant (low
// four), anchor tile, state (bit 0 a tree to clear, bit 1 a building on it,
// bits 3..5 the stage it was started at, bits 6..7 its overlay page) and ID.
struct cCultivationTileGroup
{
    uint8_t m_uShape = 0;
    int32_t m_iX = 0, m_iY = 0;
    uint8_t m_uState = 0;
    uint32_t m_uID = 0;

    int32_t GetType() const { return m_uShape >> 4; }
    int32_t GetVariant() const { return m_uShape & 0x0F; }
    int32_t GetStage() const { return (m_uState >> 3) & 7; }
    void SetStage(int32_t s) { m_uState = uint8_t((m_uState & ~0x38) | ((s & 7) << 3)); }
    int32_t GetPage() const { return (m_uState >> 6) & 3; }
    bool HasBuilding() const { return (m_uState & 2) != 0; }
    int32_t GetCellCount() const;
    // Cell i of the group as a tile.
    void GetCell(int32_t i, int32_t& x, int32_t& y) const;
    // The crop graphic a cell gets when it is first cultivated.
    int32_t GetCropGraphic(int32_t i) const;
    void GetSize(int32_t& width, int32_t& height) const;
    // The cell with the smallest x and y.
    void GetTopLeft(int32_t& x, int32_t& y) const;
};

// Cells of a footprint type 0..4 in variant 0..3, in their order.
int32_t FootprintCellCount(int32_t type);
void FootprintCell(int32_t type, int32_t variant, int32_t i, int32_t& dx, int32_t& dy);

// A parcel's kind change waiting to be applied to its cultivation; a razed
// parcel's entry has its razed flag set.
struct cParcelKindEntry
{
    int32_t m_iParcelID = -1;
    int32_t m_iPreviousKind = -1;
    int32_t m_iKind = -1;
    int32_t m_iValue = 0;
    uint8_t m_uRazed = 0;
};

// A field building of a parcel: the building, the group it stands on, the
// stage it was placed at and a list of further objects that is saved and
// relinked (nothing fills it).
struct cCultivationBuilding
{
    cServerResourceObject* m_pBuilding = nullptr;
    int32_t m_iGroupID = -1;
    uint8_t m_uStage = 0;
    std::vector<cServerResourceObject*> m_Further;
    // Between loading and relinking.
    int32_t m_iLoadedBuildingID = -1;
    std::vector<int32_t> m_LoadedFurtherIDs;
};

// The crop stage of a tile: 0..2 from the first page 0..2 that holds a tile
// set, -1 for none.
int32_t GetTileCropStage(const cBaseMap& map, int32_t x, int32_t y);

class cParcelCultivation
{
public:
    // Land usage of a parcel kind.
    enum : int32_t
    {
        CATEGORY_MILITARY = 0,
        CATEGORY_ECONOMIC = 1,
        CATEGORY_SOCIAL = 2,
        CATEGORY_FARM = 3,
        CATEGORY_NO_VASSAL = 4,
    };
    enum : uint32_t
    {
        FLAG_RUNNING = 0x1,
        FLAG_PREPARED = 0x2,
        FLAG_KIND_REDUCTION = 0x4,
        FLAG_NO_VASSAL_REDUCTION = 0x8,
        FLAG_NO_MORE_BUILDINGS = 0x10,
        FLAG_STOPPED = 0x20,
        FLAG_TILES_LOST = 0x40,
        FLAG_RECOVERY = 0x80,
        FLAG_RECOVERY_RUBBLE = 0x100,
        FLAG_RECOVERY_REGROW = 0x200,
        FLAG_RAZED = 0x800,
        FLAG_ALL_GROWN = 0x1000,
    };
    static constexpr int32_t kStages = 5;
    static constexpr int32_t kBuildingTypes = 84;

    cParcelCultivation() = default;
    virtual ~cParcelCultivation() = default;
    cParcelCultivation(const cParcelCultivation&) = delete;
    cParcelCultivation& operator=(const cParcelCultivation&) = delete;

    int32_t GetCultivatedTileCount() const { return m_iCultivatedTiles; }
    // Fief and castle military, manor house and town economic, church and
    // cathedral social, farm and city farm land; any other kind none.
    virtual int32_t GetKindCategory() const { return KindCategory(m_iKind); }
    static int32_t KindCategory(int32_t kind)
    {
        switch (kind)
        {
        case 2: case 3: return CATEGORY_MILITARY;
        case 5: case 6: return CATEGORY_ECONOMIC;
        case 8: case 9: return CATEGORY_SOCIAL;
        case 4: case 7: return CATEGORY_FARM;
        default: return CATEGORY_NO_VASSAL;
        }
    }
    // The parcel object of the record's ID, looked up once and kept.
    cServerResourceParcel* GetParcel();
    void ForgetParcel() { m_pParcel = nullptr; }
    int32_t GetParcelID() const { return m_Entry.m_iParcelID; }

    // One tick of growth or reduction.
    void Update(bool authoritative);
    // Grows the groups at once while the start value is ahead of the cultivated share.
    void PreGrow();
    // Up to amount stage-2 crops around (x, y) within the radius turned to rubble; the tiles taken.
    int32_t Forage(int32_t x, int32_t y, int32_t amount);
    // The nearest cultivated tile of the parcel to (x, y) within rings - 1
    // tiles (at least 1), written back; false when there is none.
    virtual bool FindNearestCultivatedTile(int32_t& x, int32_t& y, int32_t rings) const;
    virtual int32_t Pillage(int32_t x, int32_t y, int32_t amount, int32_t radius);
    // Half the cultivated tiles turned to rubble at random.
    void Sabotage();

    // ---- buildings
    void EnterStage(int32_t stage);
    void OnGroupGrown(cCultivationTileGroup& group);
    void SpawnBuilding(cCultivationTileGroup& group);
    void RebuildMainBuilding();
    void BuildPortBuilding();
    void RefreshBuildings();
    void RemoveBuildings();
    // The chance base of a field building at a half-scale count.
    static int32_t SpawnBase(const cServerResourceParcel& parcel, int32_t count);

    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);
    void RelinkAfterLoad();
    // The crops of the groups written back to the tiles from their flag words.
    void RestoreOverlays(cBaseMap& map);

    // ---- state (see the chunk layout above)
    cServerResourceParcel* m_pParcel = nullptr;
    cParcelKindEntry m_Entry;
    std::vector<cCultivationTileGroup> m_Groups;
    int32_t m_iGroupIndex = 0;
    int32_t m_iTickCounter = 0;
    int32_t m_iStepTime = 0;
    uint32_t m_uFlags = 0;
    uint8_t m_uTilesPerStep = 1;
    int32_t m_iCultivatedTiles = 0;
    int32_t m_iReductionStop = 0;
    uint8_t m_GroupsWithBuilding[kStages] = {};
    uint8_t m_BuildingsPerStage[kStages] = {};
    uint8_t m_BuildingsPerType[kBuildingTypes] = {};
    std::vector<cCultivationBuilding> m_Buildings;
    cServerResourceObject* m_pMainBuilding = nullptr;
    cServerResourceObject* m_pPortBuilding = nullptr;
    int32_t m_HighestGroup[kStages] = {-1, -1, -1, -1, -1};
    int32_t m_iTilesLost = 0;
    int32_t m_iTotalTiles = 0;
    int32_t m_iStartValue = 0;
    int32_t m_iRazeCountdown = 0;
    int32_t m_iRecordedStage = 0;
    // The kind the record keeps (the kind entry's).
    int32_t& m_iKind = m_Entry.m_iKind;
    int32_t m_iLoadedParcelID = -1, m_iLoadedMainID = -1, m_iLoadedPortID = -1;

private:
    int32_t GrowthRate(cServerResourceParcel& parcel, float& cathedralBonus) const;
    // Until the wait is over the step waits (true); then the record runs.
    bool WaitForStart(int32_t elapsed, int32_t grace);
    void Grow(cServerResourceParcel& parcel, int32_t rate, float cathedralBonus);
    void PrepareGroup(cServerResourceParcel& parcel, int32_t rate);
    // One visit of the current group; true when it completed.
    bool StepGroup(cServerResourceParcel& parcel, bool clearTrees);
    void KindChangeReduction(cServerResourceParcel& parcel);
    void NoVassalReduction(cServerResourceParcel& parcel);
    void RazedReduction(cServerResourceParcel& parcel);
    void Recovery(cServerResourceParcel& parcel, int32_t rate);
    // The crop of the current group's last cultivated cell turned to rubble.
    void TakeTile(cServerResourceParcel& parcel);
    int32_t CountCrops(const cCultivationTileGroup& group) const;
    int32_t TakeAround(int32_t x, int32_t y, int32_t amount, int32_t radius);
    void StoreCount(cServerResourceParcel& parcel) const;
    void SpawnStageBuildings(int32_t stage, int32_t n);
    int32_t Usage() const;
    bool m_bAuthoritative = true;
};

class cCultivationSystem
{
public:
    static constexpr const char* kChunkName = "GameCultivationSystem";
    static constexpr int32_t kVersion = 2;

    cCultivationSystem() = default;
    virtual ~cCultivationSystem();
    cCultivationSystem(const cCultivationSystem&) = delete;
    cCultivationSystem& operator=(const cCultivationSystem&) = delete;

    // The server tick (iGrowth 1) and a client's mirror tick (0).
    virtual void Tick(int32_t iGrowth) { Update(iGrowth != 0); }
    void Update(bool authoritative);
    // A parcel changed kind (old kind -1 at game start) with its start value.
    virtual void SetParcelKind(int32_t parcel, int32_t oldKind, int32_t newKind, int32_t value);
    // Game start, after the vassals are placed.
    virtual void InitParcels();
    virtual cParcelCultivation* GetParcelCultivation(int32_t parcel) const;
    virtual cParcelKindEntry* FindParcelEntry(int32_t parcel);
    virtual int32_t Forage(int32_t parcel, int32_t x, int32_t y, int32_t amount);
    void ApplyParcelKind(int32_t parcel, int32_t previousKind, int32_t kind, int32_t value, bool razed);
    void RecordChangedTile(int32_t x, int32_t y);
    // Hands recorded tiles to the tile render map: 21 a call, or all.
    void DrawDebugTiles(bool all);
    void MarkMapTiles();
    void RelinkAfterLoad();
    void PrepareForNewGame();
    void Clear();
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);

    // ---- tile group generation
    bool PrepareGrid(const cParcelRegion& region, int32_t parcel, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    void PlaceTileGroups();
    void CreateParcelCultivation();
    int32_t GetCandidateCapacity(int32_t list) const { return int32_t(m_Candidates[list].capacity); }
    int32_t GetTilesPlaced() const { return m_iTilesPlaced; }

    const std::vector<std::unique_ptr<cParcelCultivation>>& GetRecords() const { return m_Records; }
    const std::vector<cParcelKindEntry>& GetQueue() const { return m_Queue; }
    // Recorded tiles not yet handed to the renderer.
    size_t GetChangedTileCount() const { return m_ChangedTiles.size() - m_iChangedHead; }
    uint32_t m_uNextGroupID = 0;
    bool m_bLevelsReapplied = false;
    bool m_bStarted = false;
    bool m_bAuthoritative = true;
    bool m_bRecordTiles = true;

private:
    struct sCandidateList
    {
        std::vector<int32_t> cells;  // tile indexes
        size_t capacity = 0;
    };
    int8_t& GridAt(int32_t x, int32_t y) { return m_Grid[size_t(y) * size_t(m_iGridWidth) + size_t(x)]; }
    bool InRect(int32_t x, int32_t y) const { return x >= m_iX0 && x < m_iX1 && y >= m_iY0 && y < m_iY1; }
    bool IsUsed(int32_t x, int32_t y) { return InRect(x, y) && GridAt(x, y) == -1; }
    // A cell of the rectangle that is cultivable or a candidate.
    bool IsOpen(int32_t x, int32_t y) { return InRect(x, y) && GridAt(x, y) >= 0; }
    int32_t ProximityClass(int32_t x, int32_t y);
    void AddCandidate(int32_t x, int32_t y, int32_t cls);
    void RemoveCandidate(int32_t x, int32_t y);
    void PlaceGroup(int32_t x, int32_t y, int32_t type, int32_t variant);
    bool StopPlacing() const;
    void SizeGrid(int32_t width, int32_t height);
    bool LoadBody(cByteReader& in);

    std::vector<std::unique_ptr<cParcelCultivation>> m_Records;
    std::vector<cParcelKindEntry> m_Queue;
    std::vector<std::pair<int32_t, int32_t>> m_ChangedTiles;
    size_t m_iChangedHead = 0;
    // Generation state.
    std::vector<int8_t> m_Grid;
    std::vector<int32_t> m_ListPos;  // each candidate's position in its list
    int32_t m_iGridWidth = 0, m_iGridHeight = 0;
    sCandidateList m_Candidates[4];
    int32_t m_iX0 = 0, m_iY0 = 0, m_iX1 = 0, m_iY1 = 0;
    int32_t m_iTilesPlaced = 0;
    int32_t m_iCultivableCells = 0;
    std::vector<cCultivationTileGroup> m_NewGroups;
    int32_t m_iNewGroupCount = 0;
    cParcelKindEntry m_Applying;
};

extern cCultivationSystem* g_pCultivationSystem;
