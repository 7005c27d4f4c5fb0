// The server objects of the kingdom map's parcels and the table that owns them.
//
// Every parcel has one object of a kind class (codes 0..9: normal, estate, fief,
// castle, farm, manor house, town, city, church, cathedral) over the base class
// cServerResourceParcel, with one state record (cServerResourceParcelData). When
// a vassal is assigned to a parcel or taken from it the object is replaced by one
// of the kind his type gives; the new object takes over the record's ID,
// position, level and productivity and the region link.
//
// The table (cServerParcelTable, reached through g_pServerParcelTable) keeps the
// objects in 500 slots by parcel ID and in a list in the order they were filed,
// through which every per-tick pass runs; its chunk "GameParcelList" is: int32
// version (0), int32 highest ID, int32 port count N and N port parcel IDs, then
// for each slot 0..499 an int32 kind code (-1 empty) followed by the parcel's own
// record. A kind outside -1..9, a record whose parcel ID is not its slot or a
// port count beyond the bytes fails the load and leaves the table empty.
//
// The fortified kinds (fief, castle, town, city) are kind codes with the base
// behaviour so far. A few fields the interface and the cursor read of a parcel
// that no part of the parcel classes computes yet (its building square, its
// defending strength, the highlight byte) are plain members.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "resource/BuildingTypes.h"
#include "resource/cParcelGarrisonList.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceObjectData.h"

class cByteReader;
class cByteWriter;
class cCastleLayout;
class cKnight;
class cMercenary;
struct cMapTile;
class cParcelRegion;
class cPlayer;
class cRegion;
class cServerResourceArmy;
class cServerResourceArmyData;
class cServerResourceBuilding;
class cVassal;

// Set while a multiplayer client cleans up or replaces parcels: the parcel
// constructors and destructors then skip their server-side work.
extern bool gbNetworkClient;

// The process-wide parcel save version: written 7; while a game is read, the
// version its general-information chunk records.
extern int32_t g_iParcelSaveVersion;

// The enfeoffment member of the fief, castle and city kinds.
class cServerResourceFief
{
public:
    void Init(class cServerResourceParcel* parcel)
    {
        m_pKnight = nullptr;
        m_pParcel = parcel;
        m_iValue = 0;
        m_iKnightID = -1;
    }
    // As Init, with the knight and the counter of another parcel's member.
    void InitFrom(class cServerResourceParcel* parcel, const cServerResourceFief& other)
    {
        Init(parcel);
        m_pKnight = other.m_pKnight;
        m_iValue = other.m_iValue;
    }
    void SetKnight(cKnight* knight) { m_pKnight = knight; }
    // The knight, unless already called to arms, leaves with a new army on
    // the tile, which marches to the destination when it differs (without
    // tiles: on the parcel's seed tile, staying there); the army, or null.
    cServerResourceArmy* CallToArms(int32_t x, int32_t y, int32_t destX, int32_t destY);
    cServerResourceArmy* CallToArms();
    // The knight leaves the holding: his parcel link goes, and his army out of
    // combat lets him go (an army left without knights leaves every building
    // and the clients remove it); a combat of his army without a tactical
    // battle ends at once, any other combat goes on as it is.
    void DoDisenfeoffment();
    // int32 value, int32 knight ID (-1 none, taken from the knight at save time).
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);
    // The knight of the loaded ID from the knight list (null for -1 or none).
    void PostLoad();

    cKnight* m_pKnight = nullptr;
    class cServerResourceParcel* m_pParcel = nullptr;
    int32_t m_iValue = 0;
    int32_t m_iKnightID = -1;
};

class cServerResourceParcel : public virtual cServerResourceObject
{
public:
    enum : int32_t
    {
        KIND_NORMAL = 0,
        KIND_ESTATE = 1,
        KIND_FIEF = 2,
        KIND_CASTLE = 3,
        KIND_FARM = 4,
        KIND_MANOR = 5,
        KIND_TOWN = 6,
        KIND_CITY = 7,
        KIND_CHURCH = 8,
        KIND_CATHEDRAL = 9,
        KIND_COUNT = 10,
    };
    enum : int32_t
    {
        VASSAL_KNIGHT = 0,
        VASSAL_CLERGY = 1,
        VASSAL_BURGHER = 2,
        VASSAL_SERF = 3,
    };
    static constexpr int32_t kLevels = 5;
    // Bit 7 of the flag byte the cursor reads: no siege cursor is offered.
    static constexpr uint8_t kNoSiegeFlag = 0x80;
    static constexpr uint32_t kOccupationFlags = cServerResourceParcelData::FLAGS_OCCUPATION;
    static constexpr uint32_t kOwnerArmyFlag = 0x20;
    static constexpr uint32_t kOccupierArmyFlag = 0x40;

    // A new state record; with id -1 the record keeps its initial ID.
    explicit cServerResourceParcel(int32_t kind, int32_t id = -1);
    // From an existing parcel: the record keeps ID, position, level and productivity.
    cServerResourceParcel(int32_t kind, const cServerResourceParcel& from);
    virtual ~cServerResourceParcel();
    cServerResourceParcel(const cServerResourceParcel&) = delete;
    cServerResourceParcel& operator=(const cServerResourceParcel&) = delete;

    // ---- the operations of every kind, in slot order
    virtual cServerResourceFief* GetFief() { return nullptr; }
    virtual int32_t GetClassNameSize() const { return 44; }
    virtual const char16_t* GetClassName() const { return u"cServerResourceParcel"; }
    virtual int32_t GetKind() const { return m_iKind; }
    virtual int32_t GetVassalType() const { return -1; }
    virtual int32_t GetAssignableVassalType() const { return -1; }
    virtual void PlaceBuildings() {}
    virtual bool CanRaiseArmy() const { return false; }
    virtual bool IsNotProducing() const;
    virtual bool IsOccupied() const;
    virtual bool IsManorLevel() const { return false; }
    virtual bool IsEstate() const { return false; }
    // The trading kinds hire out mercenaries; the base has none for hire.
    virtual bool CanHireMercenary(const cMercenary* /*mercenary*/) const { return false; }
    virtual bool CanHireAnyMercenary() const { return false; }
    virtual void HireMercenary(cMercenary* /*mercenary*/) {}
    virtual void HireFirstAffordableMercenary() {}
    virtual int32_t GetMercenaryCapacity() const { return 0; }
    virtual bool IsSelectable() const { return true; }
    // The fortified kinds keep field armies in their building; the base keeps none.
    virtual bool CanMergeKeptArmiesWith(const cServerResourceArmy* /*army*/) const { return false; }
    virtual void MoveAllKingdomArmiesOutOfBuilding() {}
    virtual void RemoveFieldArmiesFromList() {}
    // The kept-army count as a multiplayer client last received it.
    virtual int32_t GetKeptArmyCountMirror() const { return 0; }
    virtual void SetKeptArmyCountMirror(int32_t /*count*/) {}
    virtual int32_t GetKeptArmyCount() const { return 0; }
    virtual bool IsFree() const;
    // The armies kept inside the parcel's building (fief, castle and city);
    // the base keeps none: adding does nothing, removing answers false, and
    // its list is one shared empty list.
    virtual void AddKingdomArmyToBuilding(cServerResourceArmy* /*army*/) {}
    virtual bool RemoveKingdomArmyFromBuilding(cServerResourceArmy* /*army*/, bool /*notify*/) { return false; }
    virtual cParcelGarrisonList& GetGarrisonList();
    virtual bool DestroyGarrisonArmy() { return false; }
    virtual void DetachGarrisonArmy() {}
    virtual cServerResourceArmy* GetGarrisonArmy() const { return nullptr; }
    virtual void SetGarrisonArmy(cServerResourceArmy* /*army*/) {}
    virtual cKnight* GetFiefKnight() const { return nullptr; }
    virtual void DoNothing34(int32_t, int32_t) {}
    virtual void SetLevel(int32_t level) { m_pParcelData->m_iLevel = level; }
    virtual bool IsPortTown() const;
    virtual bool HasCastleSite() const;
    virtual int32_t GetMainBuildingType() const;
    virtual int32_t GetPortBuildingType() const { return HasCastleSite() ? eBuilding_Port : -1; }
    // The further building types the parcel may show.
    virtual std::vector<int32_t> GetAllowedBuildingTypes() const;
    virtual int32_t GetBuildingSpawnChanceModifier() const;
    virtual int32_t GetFoodStorageCapacity() const { return 0; }
    virtual int32_t GetConstructionPoints() const { return 0; }
    virtual int32_t GetMoneyProduction() { return 0; }
    virtual float GetFoodProduced() const { return 0.0f; }
    virtual float GetProductivityBonus() const { return 0.0f; }
    virtual int32_t GetParcelGrowthIncrease() const { return 0; }
    virtual float GetMaxProductivityBonus() const { return 0.0f; }
    virtual void CheckLiberation() {}
    virtual void ClearOccupationFlags() { m_pParcelData->m_uFlags &= ~kOccupationFlags; }
    // Counts the tick counter down while above 0.
    virtual bool Tick(double dSecondsPerTick);
    virtual void PrepareForNewGame() {}
    virtual void PrepareForReplacement() { MoveAllKingdomArmiesOutOfBuilding(); }
    // The castle layout the parcel stands in, and its mercenaries for hire.
    virtual const cCastleLayout* GetCastleLayout() const { return nullptr; }
    virtual cServerResourceParcelMercenaryData* GetMercenaryData() { return nullptr; }
    // Food and crowns an army takes when it razes the parcel.
    virtual void GetRazeLoot(int32_t& food, int32_t& crowns) const
    {
        food = 0;
        crowns = 0;
    }
    // A castle builds or repairs its layout from the treasury.
    virtual bool CanAffordConstruction(int32_t /*cost*/) const { return false; }
    virtual void StartConstruction(int32_t /*layoutID*/, int32_t /*cost*/) {}
    virtual void AddConstructionPoints(int32_t /*points*/) {}
    // The common part: the state record; a parcel save version below 1 holds two
    // more int32 values, which are dropped.
    virtual bool Load(cByteReader& in);
    virtual void Save(cByteWriter& out) const;
    virtual void PostLoad() {}
    virtual void RemoveBuilding() {}
    virtual void ClearBuildings() {}
    virtual cServerResourceObject* GetOwnBuilding() const { return nullptr; }
    virtual void DoNothing66(int32_t) {}

    // ---- factories
    static std::unique_ptr<cServerResourceParcel> CreateByKind(int32_t kind, int32_t id);
    static std::unique_ptr<cServerResourceParcel> CreateReplacement(const cServerResourceParcel& old, int32_t kind);
    static int32_t ParcelKindForVassal(int32_t vassalType, bool isEstate);
    static int32_t VassalTypeForParcelKind(int32_t kind);
    bool IsNormalOrEstate() const { return GetKind() == KIND_NORMAL || GetKind() == KIND_ESTATE; }
    // An estate-type parcel: a castle, city, cathedral or estate.
    bool IsEstateType() const
    {
        return GetKind() == KIND_CASTLE || GetKind() == KIND_CITY || GetKind() == KIND_CATHEDRAL ||
               GetKind() == KIND_ESTATE;
    }
    bool IsTownOrCity() const { return GetKind() == KIND_TOWN || GetKind() == KIND_CITY; }
    // A parcel whose building keeps armies: a fief, castle, town or city (the
    // argument is the kind of keeping asked about; only 0 is used).
    bool CanHoldArmy(int32_t /*kind*/) const
    {
        return GetKind() == KIND_FIEF || GetKind() == KIND_CASTLE || GetKind() == KIND_TOWN || GetKind() == KIND_CITY;
    }
    // The kinds whose regions a house can occupy: estate, castle, city and cathedral.
    bool CanRegionBeOccupied() const
    {
        const int32_t kind = GetKind();
        return kind == KIND_ESTATE || kind == KIND_CASTLE || kind == KIND_CITY || kind == KIND_CATHEDRAL;
    }

    // ---- vassals (server); the slot is the table's, as the object may be replaced
    static bool AssignVassal(cServerResourceParcel*& slot, int32_t vassalID, int32_t development);
    static bool UnassignVassal(cServerResourceParcel*& slot);
    // The fief or castle given to a knight's vassal raises his army on its seed
    // tile and keeps it in its building (nothing when it holds him already).
    void RaiseFiefKnightArmy(const cVassal& vassal, int32_t knightID);
    static cServerResourceParcel* ReplaceByKind(cServerResourceParcel*& slot, int32_t kind, int32_t vassalID,
                                                int32_t development);
    // Cuts the link between the parcel and its vassal without replacing the
    // object: his knight leaves the parcel (and his army, or the army's ship),
    // and his house takes him back among its unassigned vassals.
    static void UnlinkVassalFromParcel(cServerResourceParcel* parcel);
    // Settles the old vassal's army before the parcel's vassal changes.
    static void mCheckParcelBeforeChangedVassal(cServerResourceParcel* parcel);
    // Client mirrors: no pools changed, nothing sent; an unknown vassal is ignored.
    static bool ClientAssignVassal(cServerResourceParcel*& slot, int32_t vassalID, int32_t development);
    static void ClientMakePlain(cServerResourceParcel*& slot);
    static cServerResourceParcel* ClientReplaceByKind(cServerResourceParcel*& slot, int32_t kind, int32_t vassalID,
                                                      int32_t development);
    static void ClientUnlinkVassal(cServerResourceParcel* parcel);

    // ---- queries
    cServerResourceParcelData& GetParcelData() const { return *m_pParcelData; }
    int32_t GetId() const { return m_pParcelData->m_iObjectId; }
    cParcelRegion* GetParcelRegion() const;
    // The region's owner; a parcel without a region link answers the owner it keeps.
    virtual int32_t GetOwnerPlayerID() const;
    cPlayer* GetOwnerPlayer() const;
    int32_t GetControllingPlayerID() const;
    int32_t GetVassal() const { return m_pParcelData->m_iVassalID; }
    void GetSeedColRow(int32_t& x, int32_t& y) const;
    // The seed tile's column and row, as GetSeedColRow.
    void GetSeedPoint(int32_t& x, int32_t& y) const { GetSeedColRow(x, y); }
    // The kingdom map's tile under the seed; null without a map or a seed on it.
    const cMapTile* GetSeedTile() const;
    // The seed tile with the row + 3.
    void GetApproachTile(int32_t& x, int32_t& y) const;
    void GetCastleSiteTile(int32_t& x, int32_t& y) const;
    void GetPlacedSiteTile(int32_t& x, int32_t& y) const;
    const char16_t* GetKindText() const;
    bool IsOccupiedBy(int32_t playerID) const;
    // A town or city whose parcel region has its castle site set.
    bool HasPort() const { return IsPortTown(); }
    // The parcel's cultivated count: the half-scale field of its record, doubled.
    int32_t GetCultivatedCount() const { return int32_t(m_pParcelData->m_uHalfScale) * 2; }
    int32_t GetProductivity() const { return GetCultivatedCount(); }
    void SetProductivity(int32_t value) { m_pParcelData->m_uHalfScale = uint16_t(int32_t(value * 0.5)); }
    int32_t GetLevelForProductivity(int32_t value) const;
    // The share of a town's or city's income its region's trading parcels
    // leave it: 1.0 for one town or city (or none, or no region), 0.75 for
    // two, 0.5 for three, 0.25 for four or more.
    float GetRegionTradeFactor() const;
    static int32_t LevelForProductivity(const int32_t thresholds[kLevels], int32_t value);
    // Clears the occupation flags and lets the army list mark them again.
    void RecomputeOccupation();
    // The food store grows by the amount, never beyond the storage capacity (a
    // store already above it keeps what it has).
    void StoreFood(int32_t food);
    // The player holds the parcel: not razed, he controls it, and while it is
    // occupied his armies dominate it.
    bool IsHeldByPlayer(int32_t playerID) const;
    // A razed parcel serves no house: the AI counts it nowhere.
    bool IsOutOfUse() const { return (m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_RAZED) != 0; }
    // The main building shows the owner, whether the parcel is an estate, and
    // the parcel as held or as vacant.
    void UpdateMainBuilding() { RefreshMainBuilding(false); }
    // The parcel's own building, else the one of its cultivation record; null when none.
    cServerResourceObject* GetMainBuilding() const;
    // No enemy occupies it, and it is a port town of the player's own house or an ally's.
    bool IsFriendlyLandingParcel(int32_t playerID) const;
    void UpdateMainBuildingVacant() { RefreshMainBuilding(true); }
    // The army whose ID the parcel keeps as the first field army in its building.
    int32_t GetFirstFieldArmyInBuilding() const { return m_iFirstFieldArmy; }
    // The armies on the parcel as the army list marked them this tick: a
    // hostile army (state flag 0x10), an army of the owner (0x20), an army of
    // the house occupying its region (0x40).
    bool HasHostileArmy() const { return (m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_OCCUPIED) != 0; }
    bool HasOwnerArmy() const { return (m_pParcelData->m_uFlags & kOwnerArmyFlag) != 0; }
    bool HasOccupierArmy() const { return (m_pParcelData->m_uFlags & kOccupierArmyFlag) != 0; }
    // The resource level's battle system holds a combat at the parcel.
    bool HasCombatAtParcel() const;
    // The parcel's building holds armies (its defenders).
    bool HasDefenders() { return GetGarrisonList().GetArmyCount() > 0; }
    // The army may enter the parcel.
    virtual bool CanEnter(const cServerResourceArmyData&) const { return m_bEnterable; }
    // The defending strength as the server and as a multiplayer client know it.
    virtual int32_t GetDefenderValue() const { return m_iDefenderValue; }
    virtual int32_t GetDefenderValueClient() const { return m_iDefenderValue; }
    // The tile the cursor and the clicks treat as the building square's corner.
    void GetTilePosition(int32_t& x, int32_t& y) const
    {
        x = m_iTileX;
        y = m_iTileY;
    }
    // The garrison knights. The next one to join the garrison army: the first
    // listed knight the knight list holds that is not in the garrison army
    // (the first listed one held without a garrison army); -1 when none is
    // left. IDs the knight list no longer holds are passed over.
    int32_t GetNextGarrisonKnightID() const;
    // Only while there is a garrison army: the knight serves the parcel's
    // owner, his first company at its maximum men (fullStrength) or its
    // starting men, called to arms and in use, in the garrison army.
    void AddKnightToGarrisonArmy(cKnight* knight, bool fullStrength);
    // The listed knights the knight list still holds are no longer in use; the
    // list is emptied.
    void ReleaseGarrisonKnights();

    // The level thresholds of the kinds that are not of manor level (set by the
    // script functions) and of those that are.
    static int32_t s_ProductivityLevels[kLevels];
    static int32_t s_ManorProductivityLevels[kLevels];
    static int32_t s_iMaxParcelProductivity;
    static int32_t s_iMaxEstateParcelProductivity;
    static int32_t s_iBuildingSpawnChanceModifier;

    std::vector<int32_t> m_GarrisonKnightIDs;
    int32_t m_iGarrisonRecruitTick = 0;
    cRegion* m_pRegion = nullptr;

    int32_t m_iKind = KIND_NORMAL;
    int32_t m_iOwner = -1;  // the owner of a parcel without region link
    int32_t m_iFirstFieldArmy = -1;
    int32_t m_iRegionId = -1;
    uint8_t m_uFlagByte = 0;
    int32_t m_iDefenderValue = 0;
    bool m_bEnterable = true;
    int32_t m_iTileX = 0, m_iTileY = 0;
    cParcelRegion* m_pParcelRegion = nullptr;  // a record of its own instead of the map's
    uint8_t m_bHighlight = 0;  // the highlight byte of the main building's graphic
    // A city's level field, and the construction cost in crowns of a castle's
    // layout (what the end of a siege weighs).
    int32_t m_iCityLevel = 0;
    int32_t m_iCastleLayoutCost = 0;

protected:
    void RefreshMainBuilding(bool vacant);
    // The replacement's steps shared by the server and a client: the new object
    // made from the old one, filed in the region's list and the table (the old
    // one deleted), the cultivation told and the vassal set. A client makes and
    // files it with gbNetworkClient set. Null leaves the old object in place.
    static cServerResourceParcel* InstallReplacement(cServerResourceParcel*& slot, int32_t kind, int32_t vassalID,
                                                     int32_t development, bool client);
    // The knight of the vassal, null when none.
    static cKnight* KnightOfVassal(const cVassal* vassal);
    // The parcel's building shows it vacant, and the parcel and its fief member
    // let go of the vassal; answers him (null without one or when unknown).
    static cVassal* DetachVassal(cServerResourceParcel* parcel);

    // The state record, owned by the object's base.
    cServerResourceParcelData* m_pParcelData;
};

// The table of the server game's parcels.
class cServerParcelTable
{
public:
    static constexpr int32_t kSlots = 500;
    cServerParcelTable();
    virtual ~cServerParcelTable();
    cServerParcelTable(const cServerParcelTable&) = delete;
    cServerParcelTable& operator=(const cServerParcelTable&) = delete;

    bool Allocate();
    void DeleteAll();
    cServerResourceParcel* GetParcel(int32_t id) const
    {
        return m_ppParcels && id >= 0 && id < kSlots ? m_ppParcels[id] : nullptr;
    }
    // A new object of the kind in slot id at the world position; null for a bad
    // kind or ID.
    cServerResourceParcel* CreateParcel(int32_t kind, int32_t id, const float position[3]);
    // A normal parcel in slot id at the origin (tests and the editor).
    cServerResourceParcel& Add(int32_t id);
    void ReplaceParcel(cServerResourceParcel* pOld, cServerResourceParcel* pNew);
    void RemoveFromList(cServerResourceParcel* parcel);
    // A new game: a plain parcel for every parcel region on the map with a seed tile
    // and a region; the others get region and kingdom 255.
    void BuildForMap();
    cServerResourceParcel* FirstParcelOnMap();
    cServerResourceParcel* NextParcelOnMap();
    // Parcel operations 50, 49, 51, 52 and 62 on the list in order.
    virtual void ClearOccupationAll();
    virtual void CheckLiberationAll();
    virtual void TickAll(double dSecondsPerTick);
    void PrepareAllForNewGame();
    void PostLoadAll();
    // The table's slot of a filled parcel ID, for the operations that replace it.
    cServerResourceParcel*& Slot(int32_t id) { return m_ppParcels[id]; }
    bool AssignVassal(int32_t parcelID, int32_t vassalID, int32_t development);
    bool ClientAssignVassal(int32_t parcelID, int32_t vassalID, int32_t development);
    bool ClientUnlinkVassal(int32_t parcelID);
    // Every main building shows its owner again; a castle without vassal as vacant.
    void RefreshMainBuildings();
    // After a load: a castle whose layout was missing queues the notice (game event 71).
    void ReportMissingCastleLayouts();
    void Clear() { DeleteAll(); }
    // The objects in the order they were filed.
    const std::list<cServerResourceParcel*>& GetParcelList() const { return m_ParcelList; }
    std::vector<cServerResourceParcel*> GetAll() const { return {m_ParcelList.begin(), m_ParcelList.end()}; }
    const std::vector<int32_t>& GetPortParcelIDs() const { return m_PortParcelIDs; }
    int32_t GetHighestParcelID() const { return m_iHighestParcelID; }
    int32_t GetCursor() const { return m_iCursor; }

    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);

    int32_t m_iVersion = 0;
    int32_t m_iMissingCastleLayout = 0;

private:
    std::unique_ptr<cServerResourceParcel*[]> m_ppParcels;
    std::list<cServerResourceParcel*> m_ParcelList;
    int32_t m_iHighestParcelID = -1;
    int32_t m_iCursor = 0;
    std::vector<int32_t> m_PortParcelIDs;
};

// The supply stage of a food percentage and the supply state of a stage.
int32_t FoodPercentToSupplyStage(int32_t percent);
int32_t SupplyStateForStage(int32_t stage);

// The resource level's parcel table; null until the server game creates its
// resource level.
extern cServerParcelTable* g_pServerParcelTable;
// The parcel script functions.
struct GSOperatorEntry;
extern const GSOperatorEntry g_ParcelFunctions[];
