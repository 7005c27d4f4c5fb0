/*
 * Carries the shared behaviour of kingdom map parcels: ownership, occupation, food, garrison
 * knights, and the change of a parcel's kind when a vassal arrives or leaves. A change of kind
 * builds a new object from the old one, so callers pass their pointer as a slot and must use the
 * slot, not a saved copy, afterwards. On the server, AssignVassal and UnassignVassal first settle
 * the old vassal's army, then ReplaceByKind moves him between pools and InstallReplacement swaps
 * the object in the region, the parcel table and the cultivation system. The client functions
 * reach the same swap without the server's army handling and messages.
 */
#include "resource/cServerResourceParcel.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/RandomGenerator.h"
#include "houses/cParcelRegion.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "maps/cBaseMap.h"
#include "maps/cTileMap.h"
#include "net/cMessageSystem.h"
#include "resource/cCultivationSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceCityParcel.h"
#include "resource/cServerResourceFiefParcel.h"
#include "resource/cServerResourceParcelKinds.h"
#include "resource/cServerResourceTownParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

// InstallReplacement raises this while it builds the new parcel and swaps out the old one, and
// puts back the former value each time. Code run from the constructors or from the swap can
// therefore see it set.
bool gbNetworkClient = false;
// Load hands this to the record and also decides by it whether two extra integers follow, so it
// must hold the version of the saved game before any parcel is read.
int32_t g_iParcelSaveVersion = kResourceDataVersion;

// The index of an entry is the level, and a value must be above the entry to reach it: 25 is still
// level 0, 26 is level 1, 200 is level 3 and 201 is level 4. Entries must ascend, because
// LevelForProductivity keeps the last one that matches.
int32_t cServerResourceParcel::s_ProductivityLevels[kLevels] = {0, 25, 50, 99, 200};
// Used instead of the table above when IsManorLevel holds. A value of 100 is level 1 here, since
// it does not exceed 100, but level 3 in the common table.
int32_t cServerResourceParcel::s_ManorProductivityLevels[kLevels] = {0, 50, 100, 200, 400};
int32_t cServerResourceParcel::s_iMaxParcelProductivity = 250;
int32_t cServerResourceParcel::s_iMaxEstateParcelProductivity = 500;
int32_t cServerResourceParcel::s_iBuildingSpawnChanceModifier = 1;

namespace
{
constexpr uint32_t kFlagOccupied = cServerResourceParcelData::FLAG_OCCUPIED;
constexpr uint32_t kFlagCombat = cServerResourceParcelData::FLAG_COMBAT;
constexpr uint32_t kFlagNotProducing = cServerResourceParcelData::FLAG_NOT_PRODUCING;
}  // namespace

// ---- the enfeoffment member ----------------------------------------------------------

void cServerResourceFief::Save(cByteWriter& out) const
{
    // Load reads the two values back in this order. The knight is written as an ID, with -1 for
    // none, because a pointer means nothing in a saved game.
    out.WriteS32(m_iValue);
    out.WriteS32(m_pKnight ? m_pKnight->GetID() : -1);
}

// Only the ID of the knight is read; m_pKnight keeps its old value until PostLoad looks the knight
// up.
bool cServerResourceFief::Load(cByteReader& in)
{
    in.ReadS32(m_iValue);
    in.ReadS32(m_iKnightID);
    return !in.Failed();
}

// Takes the knight off the fief and, if his army is free to change, out of that army as well. The
// link between knight and parcel is cut in every case, even when the army is fighting.
void cServerResourceFief::DoDisenfeoffment()
{
    cKnight* knight = m_pKnight;
    if (!knight)
        return;
    cKnightData& d = knight->GetData();
    d.ClearParcelLink(nullptr);
    m_pKnight = nullptr;
    cServerResourceArmyData* army = d.GetArmy();
    // An army in combat stays as it is; the combats of the kingdom map end
    // their own way once the combat registry keeps them.
    if (!army || army->IsInCombat())
        return;
    // The called-to-arms flag has to go, or CallToArms would refuse this knight when he is
    // enfeoffed again.
    d.ClearCalledToArms();
    army->RemoveKnight(knight, true);
    // An army with other knights left goes on without him. Only one that is now empty and has a
    // map object is removed and reported.
    if (army->GetKnightCount() != 0 || !army->m_pObject)
        return;
    // ID and owner are copied before the object leaves its building, so the log line and the
    // message no longer read the army record.
    const int32_t armyID = army->GetID();
    const int32_t owner = army->m_iOwnerPlayerId;
    army->m_pObject->RemoveFromParcelBuilding();
    ArmiesLog(u"cServerResourceFief::DoDisenfeoffment GameServerMessageResourceRemoveArmy iArmyID = %d \n", armyID);
    if (cMessageSystem* ms = gGame.GetMessageSystem())
        ms->GameServerMessageResourceRemoveArmy(owner, armyID);
}

// Gives null when the fief has no knight or he is already called to arms, so a second call raises
// no second army.
cServerResourceArmy* cServerResourceFief::CallToArms(int32_t x, int32_t y, int32_t destX, int32_t destY)
{
    if (!m_pKnight || (m_pKnight->GetData().GetFlags() & cKnightData::FLAG_CALLED_TO_ARMS))
        return nullptr;
    cServerResourceArmy* army = m_pKnight->DoCallToArms(x, y, destX, destY);
    if (army)
    {
        // The new army has just appeared on the map, so its nearest parcels and armies are worked
        // out at once rather than left unset.
        army->GetArmyData().FindNearestParcels();
        army->GetArmyData().FindNearestArmies();
    }
    return army;
}

// Start and destination are both the seed tile, so the army stands still at its parcel. Without a
// parcel both are -1, -1.
cServerResourceArmy* cServerResourceFief::CallToArms()
{
    int32_t x = -1, y = -1;
    if (m_pParcel)
        m_pParcel->GetSeedColRow(x, y);
    return CallToArms(x, y, x, y);
}

// Must run after the knight list is filled, since the ID read by Load is looked up there. An ID of
// -1 gives no knight without a search.
void cServerResourceFief::PostLoad()
{
    m_pKnight = m_iKnightID == -1 ? nullptr : GetKnightList().FindKnight(m_iKnightID);
}

// ---- construction ---------------------------------------------------------------------

namespace
{
// The record of a new parcel object: owned by the object's base, reached
// through the parcel's typed pointer.
cServerResourceParcelData* NewParcelRecord(std::unique_ptr<cServerResourceObjectData>& owner)
{
    // The raw pointer is taken before the move. It stays valid because moving a unique_ptr hands
    // over the same record without relocating it.
    auto data = std::make_unique<cServerResourceParcelData>();
    cServerResourceParcelData* p = data.get();
    owner = std::move(data);
    return p;
}

// The list of the kinds that keep no armies: always empty.
cParcelGarrisonList s_EmptyGarrisonList;
}  // namespace

// One static list serves all parcels that do not override this. It is emptied on each call, so
// nothing a caller puts into it lasts or reaches another parcel's caller.
cParcelGarrisonList& cServerResourceParcel::GetGarrisonList()
{
    s_EmptyGarrisonList.Clear();
    return s_EmptyGarrisonList;
}

// m_pData belongs to the base class and so exists before NewParcelRecord fills it in the
// initializer list. The typed pointer refers to that same record and must not be freed separately.
cServerResourceParcel::cServerResourceParcel(int32_t kind, int32_t id)
    : m_iKind(kind), m_pParcelData(NewParcelRecord(m_pData))
{
    // An ID of -1 leaves the record's own default, which is also -1.
    if (id != -1)
        m_pParcelData->m_iObjectId = id;
}

// Builds a parcel of another kind in the place of an existing one. It takes over place, region and
// owner, while InitFrom resets the flags, the vassal ID and the food to their initial values.
// Whoever replaces a parcel must therefore set the vassal and recompute the occupation afterwards.
cServerResourceParcel::cServerResourceParcel(int32_t kind, const cServerResourceParcel& from)
    : m_pRegion(from.m_pRegion), m_iKind(kind), m_pParcelData(NewParcelRecord(m_pData))
{
    m_pParcelData->InitFrom(*from.m_pParcelData);
    m_iOwner = from.m_iOwner;
    m_iRegionId = from.m_iRegionId;
    m_iTileX = from.m_iTileX, m_iTileY = from.m_iTileY;
    m_pParcelRegion = from.m_pParcelRegion;
}

cServerResourceParcel::~cServerResourceParcel() = default;

// Towns and cities of one region share its trade: one or none gives 1.0, two give 0.75, three give
// 0.5 and four or more give 0.25. Two towns and a city thus count as three, for 0.5. A parcel
// without a region is not reduced.
float cServerResourceParcel::GetRegionTradeFactor() const
{
    if (!m_pRegion)
        return 1.0f;
    const int32_t c = m_pRegion->GetParcelCountOfKind(KIND_TOWN) + m_pRegion->GetParcelCountOfKind(KIND_CITY);
    return c <= 1 ? 1.0f : c == 2 ? 0.75f : c == 3 ? 0.5f : 0.25f;
}

// The caller owns the result. A kind outside the list gives null, so a kind read from elsewhere
// needs a check.
std::unique_ptr<cServerResourceParcel> cServerResourceParcel::CreateByKind(int32_t kind, int32_t id)
{
    switch (kind)
    {
    case KIND_NORMAL: return std::make_unique<cServerResourceNormalParcel>(id);
    case KIND_ESTATE: return std::make_unique<cServerResourceEstateParcel>(id);
    case KIND_FIEF: return std::make_unique<cServerResourceFiefParcel>(id);
    case KIND_CASTLE: return std::make_unique<cServerResourceCastleParcel>(id);
    case KIND_FARM: return std::make_unique<cServerResourceFarmParcel>(id);
    case KIND_MANOR: return std::make_unique<cServerResourceManorHouse>(id);
    case KIND_TOWN: return std::make_unique<cServerResourceTownParcel>(id);
    case KIND_CITY: return std::make_unique<cServerResourceCityParcel>(id);
    case KIND_CHURCH: return std::make_unique<cServerResourceChurchParcel>(id);
    case KIND_CATHEDRAL: return std::make_unique<cServerResourceCathedralParcel>(id);
    default: return nullptr;
    }
}

// Only constructs the new object; the old parcel is left unchanged and still in place.
// InstallReplacement does the actual swap. A new kind has to be added both here and in
// CreateByKind.
std::unique_ptr<cServerResourceParcel> cServerResourceParcel::CreateReplacement(const cServerResourceParcel& old,
                                                                                int32_t kind)
{
    switch (kind)
    {
    case KIND_NORMAL: return std::make_unique<cServerResourceNormalParcel>(old);
    case KIND_ESTATE: return std::make_unique<cServerResourceEstateParcel>(old);
    case KIND_FIEF: return std::make_unique<cServerResourceFiefParcel>(old);
    case KIND_CASTLE: return std::make_unique<cServerResourceCastleParcel>(old);
    case KIND_FARM: return std::make_unique<cServerResourceFarmParcel>(old);
    case KIND_MANOR: return std::make_unique<cServerResourceManorHouse>(old);
    case KIND_TOWN: return std::make_unique<cServerResourceTownParcel>(old);
    case KIND_CITY: return std::make_unique<cServerResourceCityParcel>(old);
    case KIND_CHURCH: return std::make_unique<cServerResourceChurchParcel>(old);
    case KIND_CATHEDRAL: return std::make_unique<cServerResourceCathedralParcel>(old);
    default: return nullptr;
    }
}

// An estate gets the larger seat of the vassal's class, any other parcel the smaller: a knight
// makes an estate a castle and a normal parcel a fief. The -1 for an unknown type matches no kind,
// so CreateReplacement answers it with null.
int32_t cServerResourceParcel::ParcelKindForVassal(int32_t vassalType, bool isEstate)
{
    switch (vassalType)
    {
    case VASSAL_KNIGHT: return isEstate ? KIND_CASTLE : KIND_FIEF;
    case VASSAL_CLERGY: return isEstate ? KIND_CATHEDRAL : KIND_CHURCH;
    case VASSAL_BURGHER: return isEstate ? KIND_CITY : KIND_TOWN;
    case VASSAL_SERF: return isEstate ? KIND_MANOR : KIND_FARM;
    default: return -1;
    }
}

// The reverse of ParcelKindForVassal, with the estate distinction dropped. Normal and estate
// parcels, which stand for no vassal class, give -1.
int32_t cServerResourceParcel::VassalTypeForParcelKind(int32_t kind)
{
    switch (kind)
    {
    case KIND_FIEF:
    case KIND_CASTLE: return VASSAL_KNIGHT;
    case KIND_FARM:
    case KIND_MANOR: return VASSAL_SERF;
    case KIND_TOWN:
    case KIND_CITY: return VASSAL_BURGHER;
    case KIND_CHURCH:
    case KIND_CATHEDRAL: return VASSAL_CLERGY;
    default: return -1;
    }
}

// ---- the base operations ----------------------------------------------------------------

bool cServerResourceParcel::IsNotProducing() const
{
    // Combat or occupation stops production even when the flag for it is not set, so the flag
    // alone does not tell whether a parcel produces.
    if (m_pParcelData->m_uFlags & (kFlagCombat | kFlagOccupied))
        return true;
    return (m_pParcelData->m_uFlags & kFlagNotProducing) != 0;
}

bool cServerResourceParcel::IsOccupied() const
{
    // A parcel under combat counts as occupied here, whoever wins later.
    if (m_pParcelData->m_uFlags & kFlagCombat)
        return true;
    return (m_pParcelData->m_uFlags & kFlagOccupied) != 0;
}

bool cServerResourceParcel::IsFree() const
{
    // An estate is not free while its region has an occupier, even if no army stands on it. Combat
    // is not looked at, so this is not the opposite of IsOccupied: a parcel with only the combat
    // flag passes both tests.
    if (IsEstate() && m_pRegion && m_pRegion->m_iOccupier != -1)
        return false;
    return (m_pParcelData->m_uFlags & kFlagOccupied) == 0;
}

bool cServerResourceParcel::HasCastleSite() const
{
    const cParcelRegion* r = GetParcelRegion();
    return r && r->HasCastleSite();
}

bool cServerResourceParcel::IsPortTown() const { return IsTownOrCity() && HasCastleSite(); }

int32_t cServerResourceParcel::GetMainBuildingType() const
{
    // Drawn from the game's seeded generator so that every run of a game agrees.
    return g_randomGenerator.Next(1) ? eBuilding_UnassignedParcel_2 : eBuilding_UnassignedParcel_1;
}

std::vector<int32_t> cServerResourceParcel::GetAllowedBuildingTypes() const
{
    std::vector<int32_t> types;
    // Takes the whole range of building types, both ends included, so the result depends on the
    // order of the enumeration. A type inserted between the two ends becomes allowed here as well.
    for (int32_t t = eBuilding_Farmhouse1; t <= eBuilding_Residence2; ++t)
        types.push_back(t);
    return types;
}

int32_t cServerResourceParcel::GetBuildingSpawnChanceModifier() const { return s_iBuildingSpawnChanceModifier; }

bool cServerResourceParcel::Tick(double)
{
    // Counts down by one per call, whatever time has passed, and stops at 0.
    if (m_pParcelData->m_iTickCounter > 0)
        --m_pParcelData->m_iTickCounter;
    return true;
}

bool cServerResourceParcel::Load(cByteReader& in)
{
    if (!m_pParcelData->Load(in, g_iParcelSaveVersion))
        return false;
    // Saved games older than version 1 hold two more integers after the record. They must be read
    // though unused, or everything that follows in the stream would be shifted by eight bytes.
    if (g_iParcelSaveVersion < 1)
    {
        int32_t dropped = 0;
        in.ReadS32(dropped);
        in.ReadS32(dropped);
    }
    return !in.Failed();
}

void cServerResourceParcel::Save(cByteWriter& out) const { m_pParcelData->Save(out); }

// ---- queries ---------------------------------------------------------------------------------

cParcelRegion* cServerResourceParcel::GetParcelRegion() const
{
    // The stored region is preferred; without one the game is asked by parcel ID on each call, and
    // the answer is not kept.
    return m_pParcelRegion ? m_pParcelRegion : gGame.GetParcelRegion(GetId());
}

// The region's owner decides as soon as there is a region. The parcel's own m_iOwner counts only
// without one, so changing it on a parcel within a region has no effect here.
int32_t cServerResourceParcel::GetOwnerPlayerID() const { return m_pRegion ? m_pRegion->m_iOwner : m_iOwner; }

cPlayer* cServerResourceParcel::GetOwnerPlayer() const { return gGame.GetPlayer(GetOwnerPlayerID()); }

int32_t cServerResourceParcel::GetControllingPlayerID() const
{
    // Occupation of a region passes control of its estate alone. With owner 2 and occupier 5, the
    // estate answers 5 while a farm in the same region still answers 2.
    if (IsEstate() && m_pRegion && m_pRegion->m_iOccupier != -1)
        return m_pRegion->m_iOccupier;
    return GetOwnerPlayerID();
}

void cServerResourceParcel::GetSeedColRow(int32_t& x, int32_t& y) const
{
    // A parcel without region data gives -1, -1, which callers have to expect.
    const cParcelRegion* r = GetParcelRegion();
    x = r ? r->m_Seed[0] : -1;
    y = r ? r->m_Seed[1] : -1;
}

const cMapTile* cServerResourceParcel::GetSeedTile() const
{
    int32_t x = -1, y = -1;
    GetSeedColRow(x, y);
    const cBaseMap* map = gGame.GetKingdomMap();
    // The seed can be -1, -1 or lie off the loaded map, and the tile array must not be indexed
    // with that. Callers get null instead.
    if (!map || x < 0 || y < 0 || x >= map->GetTileMap().GetWidth() || y >= map->GetTileMap().GetHeight())
        return nullptr;
    return &map->GetTileMap().GetTile(x, y);
}

void cServerResourceParcel::GetApproachTile(int32_t& x, int32_t& y) const
{
    // The approach lies three rows further than the seed in the same column: seed 40, 17 gives 40,
    // 20. The test keeps a missing seed at -1 instead of turning it into row 2.
    GetSeedColRow(x, y);
    if (y != -1)
        y += 3;
}

void cServerResourceParcel::GetCastleSiteTile(int32_t& x, int32_t& y) const
{
    const cParcelRegion* r = GetParcelRegion();
    x = r ? r->m_Castle[0] : -1;
    y = r ? r->m_Castle[1] : -1;
}

void cServerResourceParcel::GetPlacedSiteTile(int32_t& x, int32_t& y) const
{
    const cParcelRegion* r = GetParcelRegion();
    x = r ? r->m_Placed[0] : -1;
    y = r ? r->m_Placed[1] : -1;
}

const char16_t* cServerResourceParcel::GetKindText() const
{
    // The second half repeats the kinds of the first for parcels with a castle site, KIND_COUNT
    // entries further on: T_Town at index 6 pairs with T_PortTown at index 16. The order must
    // match the kind values, and both halves must grow together.
    static const char16_t* const kKeys[20] = {
        u"T_NormalParcel",     u"T_EstateParcel",     u"T_Fief",       u"T_Castle",       u"T_Farm",
        u"T_ManorHouse",       u"T_Town",             u"T_City",       u"T_Church",       u"T_Cathedral",
        u"T_NormalParcelport", u"T_EstateParcelport", u"T_Fiefport",   u"T_Castleport",   u"T_Farmport",
        u"T_ManorHouseport",   u"T_PortTown",         u"T_PortCity",   u"T_Churchport",   u"T_Cathedralport",
    };
    const int32_t kind = GetKind();
    // Rejects a kind outside the table before it is used as an index.
    if (kind < 0 || kind >= KIND_COUNT)
        return nullptr;
    return kKeys[kind + (HasCastleSite() ? KIND_COUNT : 0)];
}

int32_t cServerResourceBattleSystem::CombatKindForParcel(const cServerResourceParcel* parcel)
{
    // Only castle, fief and city have a combat kind of their own. Everything else, including a
    // null parcel, a town or a church, is fought as an open field.
    switch (parcel ? parcel->GetKind() : -1)
    {
    case cServerResourceParcel::KIND_CASTLE:
        return cServerResourceBattleData::KIND_CASTLE;
    case cServerResourceParcel::KIND_FIEF:
        return cServerResourceBattleData::KIND_FIEF;
    case cServerResourceParcel::KIND_CITY:
        return cServerResourceBattleData::KIND_CITY;
    default:
        return cServerResourceBattleData::KIND_OPEN_FIELD;
    }
}

bool cServerResourceParcel::HasCombatAtParcel() const
{
    return g_pResourceBattleSystem && g_pResourceBattleSystem->GetCombatAtParcel(GetId());
}

bool cServerResourceParcel::IsOccupiedBy(int32_t playerID) const
{
    // Pass a real player ID: an unoccupied region stores -1 as its occupier, which would match an
    // argument of -1.
    return IsEstate() && m_pRegion && m_pRegion->m_iOccupier == playerID;
}

// Walks the whole table and keeps the last entry that lies strictly below the value. A value of 0
// or less matches none and gives level 0; one above the last entry gives the top level.
int32_t cServerResourceParcel::LevelForProductivity(const int32_t thresholds[kLevels], int32_t value)
{
    int32_t level = 0;
    for (int32_t i = 0; i < kLevels; ++i)
        if (thresholds[i] < value)
            level = i;
    return level;
}

int32_t cServerResourceParcel::GetLevelForProductivity(int32_t value) const
{
    return LevelForProductivity(IsManorLevel() ? s_ManorProductivityLevels : s_ProductivityLevels, value);
}

void cServerResourceParcel::RecomputeOccupation()
{
    // The old marks are wiped first, because MarkOccupiedParcels starts from the armies and a mark
    // left by one that has gone would otherwise remain. Without an army list the parcel ends up
    // unoccupied.
    m_pParcelData->m_uFlags &= ~kOccupationFlags;
    if (g_pServerArmyList)
        g_pServerArmyList->MarkOccupiedParcels();
}

// Fills the store up to its capacity and drops the surplus: with 90 stored and room for 100, a
// delivery of 25 leaves 100. Zero or negative amounts are ignored, and a stock already at or above
// the capacity is not cut down.
void cServerResourceParcel::StoreFood(int32_t food)
{
    float& stored = m_pParcelData->m_fFoodStored;
    const float capacity = float(GetFoodStorageCapacity());
    if (food > 0 && stored < capacity)
        stored = std::min(stored + float(food), capacity);
}

// ---- vassals ------------------------------------------------------------------------------

cServerResourceParcel* cServerResourceParcel::ReplaceByKind(cServerResourceParcel*& slot, int32_t kind,
                                                            int32_t vassalID, int32_t development)
{
    // The server's replacement: the old parcel gets its chance to prepare, its vassal returns to
    // his house's unassigned pool and the clients are told, and only then is the object swapped.
    // All this needs the old object, which is gone after InstallReplacement.
    cServerResourceParcel* old = slot;
    old->PrepareForReplacement();
    if (const int32_t oldVassal = old->m_pParcelData->m_iVassalID; oldVassal != -1)
    {
        const cVassal* v = old->m_pParcelData->GetVassal();
        if (cPlayer* house = v ? gGame.GetPlayer(v->m_iPlayerID) : nullptr)
        {
            const int32_t player = house->GetPlayerId();
            if (cVassal* moved = house->RemoveAssignedVassal2UnassignedVassal(oldVassal, true))
            {
                VassalLog("Server sends message VassalMovedFromAssigned2UnassignedPool VassalID = %d iPlayer = %d\n",
                          oldVassal, player);
                if (cMessageSystem* ms = gGame.GetMessageSystem())
                    ms->GameServerMessageVassalMovedFromAssigned2UnassignedPool(oldVassal, player);
                // Cleared only when the house really gave up an assigned vassal, so the record and
                // the pool stay in step.
                moved->m_iAssignedParcel = -1;
            }
        }
        // The parcel forgets the vassal and the fief its knight even if no house was found for
        // him.
        old->m_pParcelData->m_iVassalID = -1;
        if (cServerResourceFief* fief = old->GetFief())
            fief->SetKnight(nullptr);
    }
    return InstallReplacement(slot, kind, vassalID, development, false);
}

// Puts a new parcel of the given kind in the place of the old one and points the slot to it. The
// new object has to be known to the region and the table before the old one disappears. The client
// argument raises gbNetworkClient during the construction and the swap. Null means that the kind
// is unknown; old parcel and slot are then unchanged.
cServerResourceParcel* cServerResourceParcel::InstallReplacement(cServerResourceParcel*& slot, int32_t kind,
                                                                 int32_t vassalID, int32_t development, bool client)
{
    cServerResourceParcel* old = slot;
    const bool wasClient = gbNetworkClient;
    gbNetworkClient = wasClient || client;
    std::unique_ptr<cServerResourceParcel> made = CreateReplacement(*old, kind);
    gbNetworkClient = wasClient;
    if (!made)
        return nullptr;
    cServerResourceParcel* pNew = made.release();
    // Read now, because the old parcel may be destroyed a few lines below and the cultivation
    // system still needs its kind.
    const int32_t oldKind = old->GetKind();
    const int32_t id = pNew->GetId();
    gbNetworkClient = wasClient || client;
    // The region lets go of the old pointer first, so that it never refers to a deleted parcel.
    if (old->m_pRegion)
        old->m_pRegion->SwapParcelObject(old, pNew);
    // If the table holds the old parcel, the exchange is left to it; a parcel the table does not
    // hold is deleted here. From this point on the old pointer must not be used.
    if (g_pServerParcelTable && g_pServerParcelTable->GetParcel(id) == old)
        g_pServerParcelTable->ReplaceParcel(old, pNew);
    else
        delete old;
    gbNetworkClient = wasClient;
    slot = pNew;
    // Told only after the swap, so a lookup by parcel ID from there finds the new object.
    if (g_pCultivationSystem)
        g_pCultivationSystem->SetParcelKind(id, oldKind, kind, development);
    // The constructor left the vassal ID at -1. It is set last, so SetParcelKind above still sees
    // a parcel without a vassal.
    pNew->m_pParcelData->m_iVassalID = vassalID;
    return pNew;
}

bool cServerResourceParcel::UnassignVassal(cServerResourceParcel*& slot)
{
    // Has to run while the old vassal is still entered on the parcel, since his army is found
    // through him.
    mCheckParcelBeforeChangedVassal(slot);
    const int32_t kind = slot->IsEstate() ? KIND_ESTATE : KIND_NORMAL;
    cServerResourceParcel* pNew = ReplaceByKind(slot, kind, -1, 0);
    if (!pNew)
        return true;
    // The new record starts with no flags at all, so armies standing on the parcel must be marked
    // again.
    pNew->RecomputeOccupation();
    if (pNew->m_pRegion)
        pNew->m_pRegion->UpdateParcelStatistics();
    return true;
}

// Gives the parcel a vassal, or takes him away when the ID is -1. On the way an estate may change
// the ownership of its whole region. False means that the vassal is unknown or that the slot
// became empty during that change.
bool cServerResourceParcel::AssignVassal(cServerResourceParcel*& slot, int32_t vassalID, int32_t development)
{
    if (vassalID == -1)
        return UnassignVassal(slot);
    cVassal* vassal = g_pVassalSystem ? g_pVassalSystem->FindVassal(vassalID) : nullptr;
    if (!vassal)
        return false;
    const int32_t kind = ParcelKindForVassal(vassal->m_iType, slot->IsEstate());
    cRegion* region = slot->m_pRegion;
    // The house occupying an estate's region that places its vassal there takes the region.
    const bool takesRegion = slot->IsEstate() && region && region->m_iOccupier != -1 &&
                             region->m_iOccupier == vassal->m_iPlayerID;
    // Both player IDs are saved before the region is altered, since GainRegion and the AddRegionID
    // near the end still need them. With owner 2, occupier 5 and a vassal of house 5, former is 2,
    // the region then belongs to 5 and its occupier becomes -1.
    const int32_t occupier = takesRegion ? region->m_iOccupier : -1;
    const int32_t former = takesRegion ? region->m_iOwner : -1;
    if (takesRegion)
    {
        // The owner loses the region, the occupier becomes its owner and gains it.
        if (cPlayer* pFormer = gGame.GetPlayer(former))
            pFormer->LoseRegion(slot);
        // The order matters: the former owner gives up the region while it still names him, and
        // the new owner gains it once it names himself.
        region->m_iOwner = occupier;
        if (cPlayer* pOccupier = gGame.GetPlayer(occupier))
            pOccupier->GainRegion(slot, former);
        region->SetOccupyingPlayer(-1);
        // Both calls above receive the slot, which may be empty afterwards; the rest of the method
        // needs a parcel.
        if (!slot)
            return false;
    }
    mCheckParcelBeforeChangedVassal(slot);
    const int32_t knightID = vassal->m_iKnightID;
    cServerResourceParcel* pNew = ReplaceByKind(slot, kind, vassalID, development);
    if (!pNew)
        return true;
    // Done after the replacement, because only the new fief or castle has a place for the knight.
    if ((kind == KIND_FIEF || kind == KIND_CASTLE) && knightID != -1)
        pNew->RaiseFiefKnightArmy(*vassal, knightID);
    pNew->RecomputeOccupation();
    if (pNew->m_pRegion)
        pNew->m_pRegion->UpdateParcelStatistics();
    if (takesRegion)
        if (cPlayer* pOccupier = gGame.GetPlayer(occupier))
            pOccupier->AddRegionID(region->m_iId);
    // The pools are changed only if the vassal belongs to the house that owns the parcel. After a
    // takeover this holds, since the region's owner has been replaced above.
    cPlayer* owner = pNew->GetOwnerPlayer();
    if (!owner || vassal->m_iPlayerID != owner->GetPlayerId())
        return true;
    VassalLog("cServerResourceParcel::AssignVassal iVassalID = %d iParcelID = %d \n", vassalID, pNew->GetId());
    vassal->m_iAssignedParcel = pNew->GetId();
    owner->RemoveUnassignedVassal2AssignedVassal(vassalID);
    const cMessageSystem* ms = gGame.GetMessageSystem();
    // A multiplayer client stops here; fresh vassals are drawn by the server or in a single-player
    // game.
    if (ms && ms->IsMultiplayer() && !ms->IsServer())
        return true;
    owner->ReplenishUnassignedVassals();
    return true;
}

bool cServerResourceParcel::IsHeldByPlayer(int32_t playerID) const
{
    // A razed parcel is held by nobody. On an occupied one, control by title is not enough: the
    // player's armies must also be dominant there.
    const uint32_t flags = m_pParcelData->m_uFlags;
    if ((flags & cServerResourceParcelData::FLAG_RAZED) || GetControllingPlayerID() != playerID)
        return false;
    if (flags & cServerResourceParcelData::FLAG_OCCUPIED)
        return g_pServerArmyList && g_pServerArmyList->IsPlayerDominantOnParcel(playerID, GetId(), false);
    return true;
}

void cServerResourceParcel::RefreshMainBuilding(bool vacant)
{
    cServerResourceObject* building = GetMainBuilding();
    // The type is tested before the cast, because GetMainBuilding returns the general object type
    // and may return null.
    if (building && building->GetType() == cServerResourceObject::TYPE_BUILDING)
        static_cast<cServerResourceBuilding*>(building)->UpdateGraphic(GetOwnerPlayerID(), IsEstate(), vacant);
}

void cServerResourceParcel::RaiseFiefKnightArmy(const cVassal& vassal, int32_t knightID)
{
    // A fief that already holds this knight is left alone, so his companies are not added a second
    // time and no further army is raised.
    const cKnight* held = GetFiefKnight();
    if (held && held->GetID() == knightID)
        return;
    cKnight* knight = GetKnightList().FindKnight(knightID);
    if (!knight)
        return;
    cKnightData& d = knight->GetData();
    d.AddAbilityCompanies(&vassal, GetId());
    cServerResourceFief* fief = GetFief();
    if (!fief)
        return;
    d.SetPlayer(GetOwnerPlayerID());
    // The knight becomes the fief's before he is called to arms. If no army results, he still
    // holds the fief.
    fief->SetKnight(knight);
    int32_t x = -1, y = -1;
    GetSeedColRow(x, y);
    if (cServerResourceArmy* army = knight->DoCallToArms(x, y, x, y))
    {
        AddKingdomArmyToBuilding(army);
        army->GetArmyData().FindNearestParcels();
        army->GetArmyData().FindNearestArmies();
    }
}

void cServerResourceParcel::ReleaseGarrisonKnights()
{
    // Frees the knights for use elsewhere. IDs that no longer lead to a knight are skipped, and
    // the list is emptied in any case.
    for (int32_t id : m_GarrisonKnightIDs)
        if (cKnight* knight = GetKnightList().FindKnight(id))
            knight->GetData().ClearFlags(cKnightData::FLAG_IN_USE);
    m_GarrisonKnightIDs.clear();
}

int32_t cServerResourceParcel::GetNextGarrisonKnightID() const
{
    // Returns the first listed knight who still exists and does not already serve in the garrison
    // army, or -1. Without a garrison army the first existing knight will do.
    const cServerResourceArmy* garrison = GetGarrisonArmy();
    for (int32_t id : m_GarrisonKnightIDs)
    {
        const cKnight* knight = GetKnightList().FindKnight(id);
        if (!knight)
            continue;
        if (!garrison)
            return id;
        const cServerResourceArmyData& army = garrison->GetArmyData();
        bool inArmy = false;
        for (int32_t i = 0; i < army.GetKnightCount() && !inArmy; ++i)
            inArmy = army.GetKnight(i)->GetID() == id;
        if (!inArmy)
            return id;
    }
    return -1;
}

void cServerResourceParcel::AddKnightToGarrisonArmy(cKnight* knight, bool fullStrength)
{
    cServerResourceArmy* garrison = GetGarrisonArmy();
    if (!garrison || !knight)
        return;
    cKnightData& d = knight->GetData();
    d.SetPlayer(GetOwnerPlayerID());
    // The knight's first company starts with its full number of men or only with its base number,
    // whatever it had before.
    if (cKnightCompany* own = d.GetCompany(0))
        own->m_iCurrentMen = fullStrength ? own->m_iFullMen : own->m_iBaseMen;
    // The called-to-arms flag also keeps the knight from raising a separate army through a fief
    // while he serves here.
    d.SetFlags(cKnightData::FLAG_CALLED_TO_ARMS | cKnightData::FLAG_IN_USE);
    // Army and knight each refer to the other, so both sides must be set together.
    garrison->GetArmyData().AddKnight(knight);
    d.SetArmy(&garrison->GetArmyData());
}

cKnight* cServerResourceParcel::KnightOfVassal(const cVassal* vassal)
{
    return vassal && vassal->m_iKnightID != -1 ? GetKnightList().FindKnight(vassal->m_iKnightID) : nullptr;
}

namespace
{
// A vassal whose knight's army is held in a combat loses his home for good:
// out of his house's assigned pool into the homeless pool, the clients told.
void SendVassalHomeless(cVassal* vassal, const char* removeLine, const char* sendLine)
{
    cPlayer* house = gGame.GetPlayer(vassal->m_iPlayerID);
    if (!house)
        return;
    // The house's ID is kept here because it is written back to the vassal at the end, after the
    // pools have handled him.
    const int32_t player = house->GetPlayerId();
    VassalLog(removeLine, vassal->m_iVassalID);
    house->RemoveAssignedVassal(vassal);
    if (g_pVassalSystem)
        g_pVassalSystem->AddHomelessVassal(vassal);
    VassalLog(sendLine, vassal->m_iVassalID, player);
    if (cMessageSystem* ms = gGame.GetMessageSystem())
        ms->GameServerMessageVassalMovedToHomelessPool(vassal->m_iVassalID, player);
    vassal->m_iPlayerID = player;
}

void LogGarrisonStillInCombat(const cServerResourceParcel* parcel, const char16_t* line)
{
    const cServerResourceArmy* garrison = parcel->GetGarrisonArmy();
    if (garrison && garrison->GetArmyData().IsInCombat())
        ArmiesLog(line, garrison->GetArmyData().GetID());
}
}  // namespace

cVassal* cServerResourceParcel::DetachVassal(cServerResourceParcel* parcel)
{
    // The building turns vacant even when the parcel turns out to have no vassal.
    parcel->UpdateMainBuildingVacant();
    const int32_t vassalID = parcel->m_pParcelData->m_iVassalID;
    if (vassalID == -1)
        return nullptr;
    // Cut before the lookup, so the parcel is free even if the vassal system does not know the ID.
    // The record is returned for the callers, which decide what becomes of him.
    parcel->m_pParcelData->m_iVassalID = -1;
    if (cServerResourceFief* fief = parcel->GetFief())
        fief->SetKnight(nullptr);
    return g_pVassalSystem ? g_pVassalSystem->FindVassal(vassalID) : nullptr;
}

// Separates vassal and parcel without changing the parcel's kind, unlike UnassignVassal. What
// happens to his knight depends on the army: in combat the vassal becomes homeless, on a ship the
// ship list takes the knight out, otherwise the knight leaves the army.
void cServerResourceParcel::UnlinkVassalFromParcel(cServerResourceParcel* parcel)
{
    cVassal* vassal = parcel ? DetachVassal(parcel) : nullptr;
    if (!vassal)
        return;
    const int32_t vassalID = vassal->m_iVassalID;
    if (cKnight* knight = KnightOfVassal(vassal))
    {
        cKnightData& d = knight->GetData();
        d.ClearParcelLink(nullptr);
        if (cServerResourceArmyData* army = d.GetArmy())
        {
            if (army->IsInCombat())
                SendVassalHomeless(vassal, "cServerResourceParcel::UnlinkVassalFromParcel calls RemoveAssignedVassal VassalID = %d\n",
                                   "cServerResourceParcel::UnlinkVassalFromParcel - Server sends message VassalMovedToHomeless "
                                   "VassalID = %d iFromPlayer = %d\n");
            else if (army->m_uFlags & cServerResourceArmyData::FLAG_ON_SHIP)
            {
                if (g_pServerShipList)
                    g_pServerShipList->RemoveArmyShip(knight);
            }
            else
            {
                army->RemoveKnight(knight, true);
                if (army->GetKnightCount() == 0 && army->m_pObject)
                {
                    const int32_t armyID = army->GetID();
                    army->m_pObject->RemoveFromParcelBuilding();
                    ArmiesLog(u"cServerResourceParcel::UnlinkVassalFromParcel GameServerMessageResourceRemoveArmy "
                              u"iArmyID = %d\n",
                              armyID);
                    if (cMessageSystem* ms = gGame.GetMessageSystem())
                        ms->GameServerMessageResourceRemoveArmy(army->m_iOwnerPlayerId, armyID);
                }
            }
        }
    }
    // A vassal made homeless above has already left the assigned pool and must not enter the
    // unassigned one as well.
    if (!vassal->IsHomeless())
        if (cPlayer* house = gGame.GetPlayer(vassal->m_iPlayerID))
            house->RemoveAssignedVassal2UnassignedVassal(vassalID, false);
}

void cServerResourceParcel::mCheckParcelBeforeChangedVassal(cServerResourceParcel* parcel)
{
    // Combats on the kingdom map settle before the vassal changes; none stand
    // on a parcel until the combat registry keeps them.
    cVassal* vassal = parcel->m_pParcelData->m_iVassalID != -1 && g_pVassalSystem
                          ? g_pVassalSystem->FindVassal(parcel->m_pParcelData->m_iVassalID)
                          : nullptr;
    // Settles the army of the vassal's knight ahead of a change. An army that is neither fighting
    // nor aboard a ship is left as it is.
    cKnight* knight = KnightOfVassal(vassal);
    if (cServerResourceArmyData* army = knight ? knight->GetData().GetArmy() : nullptr)
    {
        if (army->IsInCombat())
        {
            // The army's combat goes on: the parcel loses the vassal now.
            parcel->m_pParcelData->m_iVassalID = -1;
            // The vassal ID is already -1 at this point, so ReplaceByKind later skips its own step
            // and does not move the now homeless vassal into the unassigned pool. In the ship case
            // the ID stays and ReplaceByKind does move him.
            if (cServerResourceFief* fief = parcel->GetFief())
                fief->SetKnight(nullptr);
            knight->GetData().ClearParcelLink(nullptr);
            SendVassalHomeless(vassal, "mCheckParcelBeforeChangedVassal calls RemoveAssignedVassal VassalID = %d\n",
                               "Server sends message VassalMovedToHomeless VassalID = %d iFromPlayer = %d\n");
        }
        else if (army->m_uFlags & cServerResourceArmyData::FLAG_ON_SHIP)
        {
            if (g_pServerShipList)
                g_pServerShipList->RemoveArmyShip(knight);
        }
    }
    // Only writes a log line; a garrison still in combat does not stop the change.
    LogGarrisonStillInCombat(parcel,
                             u"cServerResourceParcel::mCheckParcelBeforeChangedVassal iGarrisonID = %d is still in combat#4\n");
}

cServerResourceObject* cServerResourceParcel::GetMainBuilding() const
{
    // A kind that keeps its own building takes precedence over the cultivation record.
    if (cServerResourceObject* own = GetOwnBuilding())
        return own;
    // Otherwise the building the parcel's cultivation record placed at its site.
    const cParcelCultivation* record = g_pCultivationSystem ? g_pCultivationSystem->GetParcelCultivation(GetId()) : nullptr;
    return record ? record->m_pMainBuilding : nullptr;
}

bool cServerResourceParcel::IsFriendlyLandingParcel(int32_t playerID) const
{
    // Landing needs an unoccupied port town whose owner stands at least in alliance with the
    // player. The comparison relies on friendlier relations having higher values. Parcels or
    // players without a valid ID are refused before the relation is looked up.
    if (m_pParcelData->m_uFlags & cServerResourceParcelData::FLAG_OCCUPIED)
        return false;
    const int32_t owner = GetOwnerPlayerID();
    if (owner < 0 || playerID < 0)
        return false;
    return GetPoliticalRelationships().GetRelation(owner, playerID) >= cPoliticalRelationships::RELATION_ALLIANCE &&
           IsPortTown();
}

void cServerResourceParcel::ClientMakePlain(cServerResourceParcel*& slot)
{
    // The client's counterpart of UnassignVassal: the object is swapped, but no pool is touched
    // and no message sent.
    ClientReplaceByKind(slot, slot->IsEstate() ? KIND_ESTATE : KIND_NORMAL, -1, 0);
}

bool cServerResourceParcel::ClientAssignVassal(cServerResourceParcel*& slot, int32_t vassalID, int32_t development)
{
    if (vassalID == -1)
    {
        ClientMakePlain(slot);
        return true;
    }
    cVassal* vassal = g_pVassalSystem ? g_pVassalSystem->FindVassal(vassalID) : nullptr;
    cPlayer* house = vassal ? gGame.GetPlayer(vassal->m_iPlayerID) : nullptr;
    // A notice naming a vassal the client does not know, or one in neither pool
    // of his house, is ignored.
    if (!vassal || !house || (!house->HasUnassignedVassal(vassal) && !house->GetAssignedVassal(vassalID)))
        return false;
    const int32_t kind = ParcelKindForVassal(vassal->m_iType, slot->IsEstate());
    // Cleared on the old object, as the slot refers to a different parcel after the next call.
    slot->ClearBuildings();
    cServerResourceParcel* pNew = ClientReplaceByKind(slot, kind, vassalID, development);
    if (!pNew)
        return false;
    // He may already be in the assigned pool, in which case there is nothing to move.
    if (house->HasUnassignedVassal(vassal))
        house->RemoveUnassignedVassal2AssignedVassal(vassalID);
    vassal->m_iAssignedParcel = pNew->GetId();
    return true;
}

cServerResourceParcel* cServerResourceParcel::ClientReplaceByKind(cServerResourceParcel*& slot, int32_t kind,
                                                                  int32_t vassalID, int32_t development)
{
    // Drops the vassal without moving him between pools, which is left to the caller, and then
    // swaps with the client flag raised.
    slot->m_pParcelData->m_iVassalID = -1;
    return InstallReplacement(slot, kind, vassalID, development, true);
}

void cServerResourceParcel::ClientUnlinkVassal(cServerResourceParcel* parcel)
{
    // Same detachment as on the server, but the knight's army is left alone; only his link to the
    // parcel is cut and the vassal moved in his house's pools.
    cVassal* vassal = DetachVassal(parcel);
    if (!vassal)
        return;
    if (cKnight* knight = KnightOfVassal(vassal))
        knight->GetData().ClearParcelLink(nullptr);
    if (cPlayer* house = gGame.GetPlayer(vassal->m_iPlayerID); house && !vassal->IsHomeless())
        house->ClientRemoveAssignedVassal2UnassignedVassal(vassal);
}

// ---- supply stages --------------------------------------------------------------------------

int32_t FoodPercentToSupplyStage(int32_t percent)
{
    // Bands are closed at the bottom: 100 and more gives stage 0, 75 to 99 stage 1, 50 to 74 stage
    // 6 and less stage 7. The stages between 1 and 6 do not come from here.
    if (percent >= 100)
        return 0;
    if (percent >= 75)
        return 1;
    if (percent >= 50)
        return 6;
    return 7;
}

int32_t SupplyStateForStage(int32_t stage)
{
    // Groups stages into three states. Together with the function above, 80 percent gives stage 1
    // and state 0, 60 percent gives stage 6 and state 1, and 30 percent gives stage 7 and state 2.
    if (stage <= 3)
        return 0;
    if (stage <= 6)
        return 1;
    return 2;
}
