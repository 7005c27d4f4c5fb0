// The buildings of a parcel's cultivation (its main building at the seed
// tile, the port building at the castle site and the field buildings on its
// grown tile groups) and the script tuning commands of the cultivation.
#include <algorithm>
#include <cmath>

#include "client/cClientGame.h"
#include "core/GSInterpreter.h"
#include "core/GSObject.h"
#include "core/RandomGenerator.h"
#include "core/TuningCommands.h"
#include "houses/cParcelRegion.h"
#include "maps/cBaseMap.h"
#include "maps/cMapObjectDatabase.h"
#include "net/cMessageSystem.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/cGameClock.h"
#include "shell/util_Game.h"

cCultivationTuning g_CultivationTuning;

// Finds the lowest and highest number in each set of chance ranges, the limits between which
// PlaceTileGroups draws. Ranges of 0-50, 51-80 and 81-100 give 0 and 100. Run it after each change
// of a range, or numbers of the new range that lie outside the old limits are never drawn.
void cCultivationTuning::RecomputeChanceBounds()
{
    const auto bounds = [](const int32_t (*ranges)[2], int32_t n, int32_t& lo, int32_t& hi) {
        // Starting from the first row and not from the old bounds lets the limits shrink as well
        // as grow. Both ends of a row are compared for both limits, so a row given as high, low
        // still counts correctly.
        lo = ranges[0][0], hi = ranges[0][1];
        for (int32_t i = 0; i < n; ++i)
            lo = std::min({lo, ranges[i][0], ranges[i][1]}), hi = std::max({hi, ranges[i][0], ranges[i][1]});
    };
    bounds(m_GroupChance, 3, m_iGroupChanceMin, m_iGroupChanceMax);
    bounds(m_FootprintChance, 5, m_iFootprintChanceMin, m_iFootprintChanceMax);
}

// Converts each stored time from seconds to game ticks with the current clock. The commands that
// set times write just the seconds, so a changed time has no effect on the tick fields until this
// has run.
void cCultivationTuning::SetRealTimeVars2TickTime()
{
    const auto ticks = [](float seconds) { return gGame.m_Clock.ToTicks(seconds); };
    for (int32_t i = 0; i < kRates; ++i)
        m_StageTicks[i] = ticks(m_StageSeconds[i]);
    for (int32_t i = 0; i < kReductionTimes; ++i)
        m_ReductionTicks[i] = ticks(m_ReductionSeconds[i]);
    for (int32_t i = 0; i < kRazeTimes; ++i)
        m_RazeTicks[i] = ticks(m_RazeSeconds[i]);
    m_iGraceTicks = ticks(m_fGraceSeconds);
    m_iNoVassalGraceTicks = ticks(m_fNoVassalGraceSeconds);
}

namespace
{

// Adds the entries of stages 0 up to and including the given one: counts of 1, 2, 3 and stage 1
// give 3. The stage is clamped, so a negative one still counts entry 0 and one past the end sums
// the whole table.
int32_t SumTo(const uint8_t* values, int32_t stage)
{
    int32_t n = 0;
    for (int32_t s = 0; s <= std::clamp(stage, 0, cParcelCultivation::kStages - 1); ++s)
        n += values[s];
    return n;
}

// Keeps the usage inside the rows of the min/max tables, so callers can use the result as a
// subscript without a test.
int32_t RowOf(int32_t usage) { return std::clamp(usage, 0, cCultivationTuning::kUsages - 1); }

// A building of the map-object type at the position, server object and
// client object, owned by the house; null when the server made none.
cServerResourceObject* MakeBuilding(int32_t sprite, const float position[3], int32_t owner)
{
    cServerResourceObject* building = GetServerGame().ServerCreateBuilding(sprite, position, 0);
    // The client object is made only if this process has a client game and the server object
    // exists. Without a client the server object is still returned.
    if (building && g_pClientGame)
        g_pClientGame->CreateResourceBuildingObject(cClientGame::KIND_BUILDING, building, sprite, position, owner,
                                                    false);
    return building;
}

// Removes both halves of a building and clears the caller's pointer, which is why it is taken by
// reference. A null pointer is accepted and does nothing.
void RemoveObject(cServerResourceObject*& object)
{
    if (!object)
        return;
    // The ID is read first because it is needed for both removals, and the object must not be
    // touched after the server has removed it.
    const int32_t id = object->GetData().GetID();
    if (g_pClientGame)
        g_pClientGame->RemoveClientObject(id);
    GetServerGame().RemoveResourceObject(id);
    object = nullptr;
}

// The world position of a tile's centre moved by the sprite's centre offset,
// at the ground there (or the given height).
bool TilePosition(int32_t sprite, int32_t x, int32_t y, float out[3], const float* height = nullptr)
{
    // On false the output is left unset, so callers must test the result before they use the
    // position.
    const cBaseMap* map = gGame.GetKingdomMap();
    if (!map || !map->ContainsTile(x, y))
        return false;
    float dx = 0.0f, dy = 0.0f;
    GetMapObjectCenterOffset(sprite, 0, dx, dy);
    const cMapTile& tile = map->GetTileMap().GetTile(x, y);
    out[0] = tile.x + dx;
    out[1] = tile.y + dy;
    // The ground is sampled at the shifted point and not at the tile's centre, so on a slope the
    // height belongs to the place where the building stands.
    out[2] = height ? *height : map->GetElevationAtPoint(out[0], out[1]);
    return true;
}

// Gives 0 for a type outside the table, including the -1 that stands for no building. The main and
// the port building treat sprite 0 as nothing to build.
int32_t SpriteOf(int32_t type)
{
    return type >= 0 && type < cCultivationTuning::kBuildingTypes ? g_CultivationTuning.m_BuildingSprite[type] : 0;
}

}  // namespace

// Gives the base chance of a field building: the width of the current productivity step times 100,
// divided by the spawning divisor, rounded up. A step of 250 and a divisor of 4000 give 6.25 and
// so 7. A positive result is at least 1; a zero divisor, or a quotient that is not positive, gives
// 0.
int32_t cParcelCultivation::SpawnBase(const cServerResourceParcel& parcel, int32_t count)
{
    // The level is capped at 3 because the entry after it is read too, which makes 4 the highest
    // index used.
    const int32_t t = std::min(parcel.GetLevelForProductivity(count), 3);
    const int32_t* thresholds =
        parcel.IsManorLevel() ? cServerResourceParcel::s_ManorProductivityLevels : cServerResourceParcel::s_ProductivityLevels;
    const int32_t divisor = g_CultivationTuning.m_iSpawningDivisor;
    if (divisor == 0)
        return 0;
    const double c = double(thresholds[t + 1] - thresholds[t]) * 100.0 / double(divisor);
    if (c <= 0.0)
        return 0;
    return c < 1.0 ? 1 : int32_t(std::ceil(c));
}

// Raises the parcel to a higher stage; an equal or lower stage is ignored. The stage being left
// first gets the field buildings it still lacks, then the level is written. OnGroupGrown places
// buildings by chance, and this call makes up for what chance left out.
void cParcelCultivation::EnterStage(int32_t stage)
{
    cServerResourceParcel* parcel = GetParcel();
    if (!parcel)
        return;
    // An authoritative record compares with the parcel's own level. Another one compares with the
    // stage it recorded itself, which ApplyParcelKind sets back to 0 when the kind changes.
    const int32_t previous = m_bAuthoritative ? parcel->GetParcelData().m_iLevel : m_iRecordedStage;
    if (stage <= previous)
        return;
    const cCultivationTuning& t = g_CultivationTuning;
    const int32_t row = RowOf(Usage()), p = std::clamp(previous, 0, kStages - 1);
    if (!(m_uFlags & FLAG_NO_MORE_BUILDINGS))
    {
        // The buildings of all stages up to the one being left are counted against that stage's
        // minimum. With 2 built, a minimum of 5 and a total limit of 8, three more are asked for;
        // with 5 built the difference is 0 and nothing is spawned.
        const int32_t built = SumTo(m_BuildingsPerStage, p);
        const int32_t groupMin = t.m_GroupMinMax[row][p][0], totalMax = t.m_TotalMinMax[row][p][1];
        if (built <= groupMin && built < totalMax)
        {
            const int32_t n = groupMin > totalMax ? totalMax - groupMin : groupMin - built;
            if (n > 0)
                SpawnStageBuildings(p, n);
        }
    }
    if (m_bAuthoritative)
    {
        // On a multiplayer client the level is written straight into the parcel data. The server
        // and a single-player game go through SetLevel instead.
        const cMessageSystem* messages = gGame.GetMessageSystem();
        if (messages && messages->IsMultiplayer() && !messages->IsServer())
            parcel->GetParcelData().m_iLevel = stage;
        else
            parcel->SetLevel(stage);
        // Must follow the level change, because the rebuild asks the parcel again which main
        // building it has.
        RefreshBuildings();
    }
    else
    {
        parcel->GetParcelData().m_iLevel = stage;
        m_iRecordedStage = stage;
    }
    // The new stage has limits of its own, so a stop set under the old ones must not carry over.
    m_uFlags &= ~uint32_t(FLAG_NO_MORE_BUILDINGS);
}

// Gives buildings to at most n groups of the stage that have none yet. The stage is used as a
// subscript without a clamp, so it must be valid; EnterStage passes a clamped one.
void cParcelCultivation::SpawnStageBuildings(int32_t stage, int32_t n)
{
    // The groups of a stage lie between the boundary of the stage before and its own, with the
    // upper end excluded. A negative lower boundary counts as 0.
    const int32_t from = stage == 0 ? 0 : std::max(m_HighestGroup[stage - 1], 0);
    const int32_t to = m_HighestGroup[stage];
    std::vector<int32_t> candidates;
    for (int32_t i = from; i < to && i < int32_t(m_Groups.size()); ++i)
        if (!m_Groups[size_t(i)].HasBuilding() && m_Groups[size_t(i)].GetStage() == stage)
            candidates.push_back(i);
    if (n < int32_t(candidates.size()))
    {
        // Shuffling and then cutting the list picks n different groups at random. If there are no
        // more than n candidates, all are taken in index order and no random number is spent.
        g_randomGenerator.Shuffle(candidates.data(), int32_t(candidates.size()));
        candidates.resize(size_t(n));
    }
    for (int32_t i : candidates)
        SpawnBuilding(m_Groups[size_t(i)]);
}

// Decides whether a freshly grown group gets a building. The counts up to its stage must be within
// the limits for the land usage, and then a random draw must not exceed the base chance times the
// parcel's modifier: a base of 5 and a modifier of 3 compare the draw with 15.
void cParcelCultivation::OnGroupGrown(cCultivationTileGroup& group)
{
    if (m_uFlags & FLAG_NO_MORE_BUILDINGS)
        return;
    cServerResourceParcel* parcel = GetParcel();
    if (!parcel)
        return;
    const cCultivationTuning& t = g_CultivationTuning;
    const int32_t s = std::clamp(group.GetStage(), 0, kStages - 1), row = RowOf(Usage());
    if (SumTo(m_GroupsWithBuilding, s) <= t.m_GroupMinMax[row][s][1] && SumTo(m_BuildingsPerStage, s) < t.m_TotalMinMax[row][s][1])
    {
        const int32_t c = SpawnBase(*parcel, parcel->GetParcelData().m_uHalfScale);
        const int32_t f = parcel->GetBuildingSpawnChanceModifier();
        if (g_randomGenerator.Next(100) <= c * f)
            SpawnBuilding(group);
    }
    else if (s > 3)
        m_uFlags |= FLAG_NO_MORE_BUILDINGS;
}

// Chooses a building type for the group, makes the building and records it. Types whose footprint
// fits the group are preferred; if none fits, a type is chosen from all allowed ones and another
// group of the same stage is sought for it. It can return without building, so callers must not
// count on a result.
void cParcelCultivation::SpawnBuilding(cCultivationTileGroup& group)
{
    cServerResourceParcel* parcel = GetParcel();
    if (!parcel)
        return;
    const int32_t s = std::clamp(group.GetStage(), 0, kStages - 1);
    std::vector<int32_t> types = parcel->GetAllowedBuildingTypes();
    if (types.empty())
        return;
    const cMapObjectDatabase& db = GetMapObjectDatabase();
    int32_t gw = 1, gh = 1;
    group.GetSize(gw, gh);
    // Width is compared with width and depth with height, without turning the building: a 2x1
    // footprint fits a group 2 wide and 1 high but not one 1 wide and 2 high. A type without a
    // map-object entry never fits.
    const auto fits = [&](int32_t type, int32_t w, int32_t h) {
        const cMapObjectType* mo = db.FindObjectType(SpriteOf(type));
        int32_t fw = 0, fd = 0;
        if (mo)
            mo->GetFootprint(fw, fd, false);
        return mo && fw <= w && fd <= h;
    };
    std::vector<int32_t> candidates;
    for (int32_t type : types)
        if (fits(type, gw, gh))
            candidates.push_back(type);
    const bool fallback = candidates.empty();
    if (fallback)
        candidates = types;
    if (candidates.size() > 1)
        g_randomGenerator.Shuffle(candidates.data(), int32_t(candidates.size()));
    // After the shuffle the first type the parcel does not have yet wins, which spreads the kinds
    // of buildings. If each candidate is already present, the first of the shuffled list is used.
    int32_t chosen = candidates.front();
    for (int32_t type : candidates)
        if (type >= 0 && type < kBuildingTypes && m_BuildingsPerType[type] == 0)
        {
            chosen = type;
            break;
        }
    const int32_t sprite = SpriteOf(chosen);
    cCultivationTileGroup* target = &group;
    if (fallback && db.FindObjectType(sprite))
    {
        target = nullptr;
        // Searches downwards from the current group index and gives up at the first group of a
        // lower stage. This relies on the groups standing in the order of their stages.
        for (int32_t i = std::min(m_iGroupIndex, int32_t(m_Groups.size()) - 1); i >= 0; --i)
        {
            cCultivationTileGroup& g = m_Groups[size_t(i)];
            int32_t w, h;
            g.GetSize(w, h);
            if (g.GetStage() == s && !g.HasBuilding() && fits(chosen, w, h))
            {
                target = &g;
                break;
            }
            if (g.GetStage() < s)
                break;
        }
        if (!target)
            return;
    }
    // A group can extend left of or above its anchor, so the building is placed at the top-left
    // cell and not at the anchor.
    int32_t x, y;
    target->GetTopLeft(x, y);
    float position[3];
    if (!TilePosition(sprite, x, y, position))
        return;
    cServerResourceObject* building = MakeBuilding(sprite, position, parcel->GetOwnerPlayerID());
    if (!building)
        return;
    // The group is marked and the counters raised only once the building exists, so none of the
    // early returns above uses up a place in the limits.
    target->m_uState |= 2;
    const int32_t ts = std::clamp(target->GetStage(), 0, kStages - 1);
    ++m_GroupsWithBuilding[ts];
    ++m_BuildingsPerStage[ts];
    if (chosen >= 0 && chosen < kBuildingTypes)
        ++m_BuildingsPerType[chosen];
    cCultivationBuilding record;
    record.m_pBuilding = building;
    // The record refers to the group by its ID and not by its position in m_Groups.
    record.m_iGroupID = int32_t(target->m_uID);
    record.m_uStage = uint8_t(ts);
    m_Buildings.push_back(std::move(record));
}

// Does nothing while there is no main building. Otherwise it removes that one, and the port
// building only if the parcel no longer has a port; the field buildings in m_Buildings are not
// touched.
void cParcelCultivation::RemoveBuildings()
{
    if (!m_pMainBuilding)
        return;
    RemoveObject(m_pMainBuilding);
    cServerResourceParcel* parcel = GetParcel();
    if (m_pPortBuilding && !(parcel && parcel->HasPort()))
    {
        // The ship at the parcel is dealt with by its own message, sent before the port building
        // goes.
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->GameServerMessageRemoveEmptyParcelShip(GetParcelID());
        RemoveObject(m_pPortBuilding);
    }
}

// Takes the old main building down and puts up the one that matches the parcel now. Whenever the
// parcel exists, each path ends in BuildPortBuilding, so a parcel without a main building can
// still get its port.
void cParcelCultivation::RebuildMainBuilding()
{
    RemoveBuildings();
    cServerResourceParcel* parcel = GetParcel();
    if (!parcel)
        return;
    parcel->UpdateMainBuilding();
    const cParcelRegion* region = parcel->GetParcelRegion();
    // A parcel that keeps its own building needs none from here.
    if (parcel->GetOwnBuilding() || !region || !region->HasSeedTile())
        return BuildPortBuilding();
    const int32_t sprite = SpriteOf(parcel->GetMainBuildingType());
    float position[3];
    // The site height of the region is used instead of the ground under the sprite's centre.
    const float height = region->GetSiteHeight(false);
    if (sprite != 0 && GetMapObjectDatabase().FindObjectType(sprite) &&
        TilePosition(sprite, region->m_Seed[0], region->m_Seed[1], position, &height))
    {
        cServerResourceObject* building = MakeBuilding(sprite, position, parcel->GetOwnerPlayerID());
        if (building && building->GetType() == cServerResourceObject::TYPE_BUILDING)
            m_pMainBuilding = building;
    }
    BuildPortBuilding();
}

// Can be called repeatedly: a port building that already stands ends the call. That lets
// CreateParcelCultivation call it right after RebuildMainBuilding, which has called it too.
void cParcelCultivation::BuildPortBuilding()
{
    cServerResourceParcel* parcel = GetParcel();
    if (m_pPortBuilding || !parcel || !parcel->HasPort())
        return;
    // A ship is made here only before the cultivation system has started. This comes ahead of the
    // building checks, so the ship does not depend on a valid port sprite or site.
    if (g_pCultivationSystem && !g_pCultivationSystem->m_bStarted && g_pServerShipList)
        g_pServerShipList->CreateShipAtParcel(GetParcelID());
    const int32_t type = parcel->GetPortBuildingType();
    const cParcelRegion* region = parcel->GetParcelRegion();
    const int32_t sprite = SpriteOf(type);
    float position[3];
    if (type == -1 || !region || sprite == 0 || !GetMapObjectDatabase().FindObjectType(sprite) ||
        !TilePosition(sprite, region->m_Castle[0], region->m_Castle[1], position))
        return;
    if (cServerResourceObject* building = MakeBuilding(sprite, position, parcel->GetOwnerPlayerID()))
        m_pPortBuilding = building;
}

// The entry for callers that changed the level or the kind: it brings the parcel's main building
// up to date and then replaces the objects on the map.
void cParcelCultivation::RefreshBuildings()
{
    if (cServerResourceParcel* parcel = GetParcel())
        parcel->UpdateMainBuilding();
    RebuildMainBuilding();
}

// ---- the tuning commands

namespace
{

cCultivationTuning& Tuning() { return g_CultivationTuning; }

// index lo hi into a table of chance ranges.
template <int32_t Size>
bool SetChanceRange(GSInterpreter* p, int32_t (*ranges)[2])
{
    // A failed pop returns before the table is written, so the range and its bounds stay as they
    // were.
    int32_t v[3] = {};
    if (!PopIndexed<Size>(p, v, 3))
        return false;
    ranges[v[0]][0] = v[1], ranges[v[0]][1] = v[2];
    Tuning().RecomputeChanceBounds();
    return true;
}

int32_t SF_CultivationSetTileGroupSelectingChance(GSInterpreter* p)
{
    SetChanceRange<3>(p, Tuning().m_GroupChance);
    return 0;
}
int32_t SF_CultivationSetFootPrintSelectingChance(GSInterpreter* p)
{
    SetChanceRange<5>(p, Tuning().m_FootprintChance);
    return 0;
}

// index seconds into a table of times.
template <int32_t Size>
void SetIndexedSeconds(GSInterpreter* p, float* table)
{
    // The operands come off in reverse order, the seconds before the index. The index is popped
    // even when the seconds were bad, so one wrong operand does not leave the other on the stack.
    float seconds = 0.0f;
    int32_t index = 0;
    const bool good = p->PopReal(seconds);
    if (!p->PopInteger(index) || !good)
        return;
    // An index outside the table raises an error and writes nothing.
    if (index < 0 || index >= Size)
    {
        p->RaiseErrorCode(18);
        return;
    }
    table[index] = seconds;
}

int32_t SF_CultivationSetStageBaseTime(GSInterpreter* p)
{
    SetIndexedSeconds<cCultivationTuning::kRates>(p, Tuning().m_StageSeconds);
    return 0;
}
int32_t SF_SetReductionStageBaseTime(GSInterpreter* p)
{
    SetIndexedSeconds<cCultivationTuning::kReductionTimes>(p, Tuning().m_ReductionSeconds);
    return 0;
}
int32_t SF_SetRazeParcelReductionBaseTime(GSInterpreter* p)
{
    SetIndexedSeconds<cCultivationTuning::kRazeTimes>(p, Tuning().m_RazeSeconds);
    return 0;
}

int32_t SF_CultivationSetParcelBaseGrowthRate(GSInterpreter* p)
{
    int32_t v[2] = {};
    if (PopIndexed<cCultivationTuning::kStages>(p, v, 2))
        Tuning().m_BaseGrowthRate[v[0]] = v[1];
    return 0;
}

// Only switches a terrain on, so repeating it changes nothing. PrepareGrid reads the table by the
// top layer of a tile.
int32_t SF_CultivationSetTerrainType(GSInterpreter* p)
{
    int32_t v[1] = {};
    if (PopIndexed<cCultivationTuning::kTerrainTypes>(p, v, 1))
        Tuning().m_CultivableTerrain[v[0]] = 1;
    return 0;
}

int32_t SF_CultivationSetCultivateTilesLost(GSInterpreter* p)
{
    int32_t v[16] = {};
    // The sixteen values fill the 4x4 table row by row: value 6 goes to row 1, column 2.
    if (PopIntegers(p, v, 16))
        for (int32_t i = 0; i < 16; ++i)
            Tuning().m_TilesLost[i / 4][i % 4] = v[i];
    return 0;
}

int32_t SF_CultivationSetGracePeriod(GSInterpreter* p) { return PopRealSetting(p, Tuning().m_fGraceSeconds); }
int32_t SF_CultivationSetNoVassalGracePeriod(GSInterpreter* p)
{
    return PopRealSetting(p, Tuning().m_fNoVassalGraceSeconds);
}
int32_t SF_CultivationSetRealTime2GameTick(GSInterpreter*)
{
    Tuning().SetRealTimeVars2TickTime();
    return 0;
}
// SpawnBase divides by this number, so a larger divisor makes field buildings rarer, and 0 gives a
// base chance of 0.
int32_t SF_CultivationSetBuildingSpawningDivisor(GSInterpreter* p)
{
    return PopIntegerSetting(p, Tuning().m_iSpawningDivisor);
}
int32_t SF_SetForagingRadius(GSInterpreter* p) { return PopIntegerSetting(p, Tuning().m_iForagingRadius); }

// land usage (-1 for NoVassal) stage min max into a (min, max) table.
void SetMinMax(GSInterpreter* p, uint8_t (*table)[cCultivationTuning::kStages][2])
{
    int32_t v[4] = {};
    if (!PopIntegers(p, v, 4))
        return;
    // The usage and the stage are both checked before either is used as a subscript; -1 is the one
    // negative usage allowed.
    if (v[0] < -1 || v[0] > 3 || v[1] < 0 || v[1] >= cCultivationTuning::kStages)
    {
        p->RaiseErrorCode(18);
        return;
    }
    // NoVassal has row 4, behind the four land usages. The table holds bytes, so the minimum and
    // maximum have to lie between 0 and 255.
    const int32_t row = v[0] == -1 ? 4 : v[0];
    table[row][v[1]][0] = uint8_t(v[2]);
    table[row][v[1]][1] = uint8_t(v[3]);
}
int32_t SF_CultivationSetMinMaxBuildingGroup(GSInterpreter* p)
{
    SetMinMax(p, Tuning().m_GroupMinMax);
    return 0;
}
int32_t SF_CultivationSetTotalMinMaxBuildings(GSInterpreter* p)
{
    SetMinMax(p, Tuning().m_TotalMinMax);
    return 0;
}

// building type, sprite type ID, flag.
int32_t SF_BuildingSetSpriteTypeID(GSInterpreter* p)
{
    int32_t v[3] = {};
    if (PopIndexed<cCultivationTuning::kBuildingTypes>(p, v, 3))
    {
        Tuning().m_BuildingSprite[v[0]] = v[1];
        // Any flag other than 0 is stored as 1.
        Tuning().m_BuildingFlag[v[0]] = uint8_t(v[2] != 0);
    }
    return 0;
}

}  // namespace

// The names the scripts call; the null row marks the end.
const GSOperatorEntry g_CultivationFunctions[] = {
    {"CultivationSetTileGroupSelectingChance", SF_CultivationSetTileGroupSelectingChance},
    {"CultivationSetFootPrintSelectingChance", SF_CultivationSetFootPrintSelectingChance},
    {"CultivationSetStageBaseTime", SF_CultivationSetStageBaseTime},
    {"SetReductionStageBaseTime", SF_SetReductionStageBaseTime},
    {"SetRazeParcelReductionBaseTime", SF_SetRazeParcelReductionBaseTime},
    {"CultivationSetParcelBaseGrowthRate", SF_CultivationSetParcelBaseGrowthRate},
    {"CultivationSetTerrainType", SF_CultivationSetTerrainType},
    {"CultivationSetCultivateTilesLost", SF_CultivationSetCultivateTilesLost},
    {"CultivationSetGracePeriod", SF_CultivationSetGracePeriod},
    {"CultivationSetNoVassalGracePeriod", SF_CultivationSetNoVassalGracePeriod},
    {"CultivationSetRealTime2GameTick", SF_CultivationSetRealTime2GameTick},
    {"CultivationSetBuildingSpawningDivisor", SF_CultivationSetBuildingSpawningDivisor},
    {"CultivationSetMinMaxBuildingGroup", SF_CultivationSetMinMaxBuildingGroup},
    {"CultivationSetTotalMinMaxBuildings", SF_CultivationSetTotalMinMaxBuildings},
    {"BuildingSetSpriteTypeID", SF_BuildingSetSpriteTypeID},
    {"SetForagingRadius", SF_SetForagingRadius},
    {nullptr, nullptr},
};

// These values are used as plain subscripts by the commands above, so they must match the tables:
// the footprints follow the order of kFootprints, and the buildings index m_BuildingSprite. Main
// buildings come in runs of five, and numbers 45 to 54 have no name here.
const GSConstantEntry g_CultivationConstants[] = {
    {"eTileGroup_1", 0}, {"eTileGroup_2", 1}, {"eTileGroup_3", 2},
    {"eFootPrint_1x1", 0}, {"eFootPrint_1x2", 1}, {"eFootPrint_2x2", 2}, {"eFootPrint_3x2", 3}, {"eFootPrint_3x3", 4},
    {"eCultivationStage_1", 0}, {"eCultivationStage_2", 1}, {"eCultivationStage_3", 2}, {"eCultivationStage_4", 3},
    {"eCultivationStage_5", 4},
    {"eLandUsage_NoVassal", -1}, {"eLandUsage_Military", 0}, {"eLandUsage_Economic", 1}, {"eLandUsage_Social", 2},
    {"eLandUsage_Farm", 3},
    {"eBuilding_Farmstead_1", 0}, {"eBuilding_Farmstead_2", 1}, {"eBuilding_Farmstead_3", 2},
    {"eBuilding_Farmstead_4", 3}, {"eBuilding_Farmstead_5", 4},
    {"eBuilding_ManorHouse_1", 5}, {"eBuilding_ManorHouse_2", 6}, {"eBuilding_ManorHouse_3", 7},
    {"eBuilding_ManorHouse_4", 8}, {"eBuilding_ManorHouse_5", 9},
    {"eBuilding_Town_Hall_1", 10}, {"eBuilding_Town_Hall_2", 11}, {"eBuilding_Town_Hall_3", 12},
    {"eBuilding_Town_Hall_4", 13}, {"eBuilding_Town_Hall_5", 14},
    {"eBuilding_City_Hall_1", 15}, {"eBuilding_City_Hall_2", 16}, {"eBuilding_City_Hall_3", 17},
    {"eBuilding_City_Hall_4", 18}, {"eBuilding_City_Hall_5", 19},
    {"eBuilding_Church_1", 20}, {"eBuilding_Church_2", 21}, {"eBuilding_Church_3", 22}, {"eBuilding_Church_4", 23},
    {"eBuilding_Church_5", 24},
    {"eBuilding_Cathedral_1", 25}, {"eBuilding_Cathedral_2", 26}, {"eBuilding_Cathedral_3", 27},
    {"eBuilding_Cathedral_4", 28}, {"eBuilding_Cathedral_5", 29},
    {"eBuilding_Fief_Stronghold_1", 30}, {"eBuilding_Fief_Stronghold_2", 31}, {"eBuilding_Fief_Stronghold_3", 32},
    {"eBuilding_Fief_Stronghold_4", 33}, {"eBuilding_Fief_Stronghold_5", 34},
    {"eBuilding_Fief_Castle1_1", 35}, {"eBuilding_Fief_Castle1_2", 36}, {"eBuilding_Fief_Castle1_3", 37},
    {"eBuilding_Fief_Castle1_4", 38}, {"eBuilding_Fief_Castle1_5", 39},
    {"eBuilding_Fief_Castle2_1", 40}, {"eBuilding_Fief_Castle2_2", 41}, {"eBuilding_Fief_Castle2_3", 42},
    {"eBuilding_Fief_Castle2_4", 43}, {"eBuilding_Fief_Castle2_5", 44},
    {"eBuilding_Farmhouse1", 55}, {"eBuilding_Farmhouse2", 56}, {"eBuilding_Farmhouse3", 57},
    {"eBuilding_Farmhouse4", 58}, {"eBuilding_VillageHouse", 59}, {"eBuilding_Silo", 60}, {"eBuilding_Barn1", 61},
    {"eBuilding_Barn2", 62}, {"eBuilding_WindMill", 63}, {"eBuilding_WaterMill", 64}, {"eBuilding_LumberMill", 65},
    {"eBuilding_Quarry", 66}, {"eBuilding_Vineyard", 67}, {"eBuilding_BoardPen", 68}, {"eBuilding_CowPen", 69},
    {"eBuilding_DeerGroup", 70}, {"eBuilding_SheepGroup", 71}, {"eBuilding_Monastery", 72},
    {"eBuilding_Graveyard", 73}, {"eBuilding_Inn", 74}, {"eBuilding_Hospital", 75}, {"eBuilding_OpenAirMarket", 76},
    {"eBuilding_Tavern", 77}, {"eBuilding_Blacksmith", 78}, {"eBuilding_Residence1", 79},
    {"eBuilding_Residence2", 80}, {"eBuilding_Port", 81}, {"eBuilding_UnassignedParcel_1", 82},
    {"eBuilding_UnassignedParcel_2", 83},
    {nullptr, 0},
};
