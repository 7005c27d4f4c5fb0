// The cultivation system: the per-tick growth and reduction of every parcel's
// fields, foraging, pillage and sabotage, the changed-tile hand-over to the
// renderer, the tile flags of a saved game and the chunk. The generation of
// the tile groups is in cCultivationGroups.cpp, the buildings and the tuning
// commands in cCultivationBuildings.cpp.
#include "resource/cCultivationSystem.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/CrtRand.h"
#include "core/RandomGenerator.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "maps/cBaseMap.h"
#include "maps/cMapList.h"
#include "maps/cTileMap.h"
#include "maps/cTileRenderMap.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace
{

// Pages 0 to 2 of a tile's overlay hold crops. Rubble and stumps have a page each, so clearing a
// crop leaves them alone.
constexpr int32_t kRubblePage = 3;
constexpr int32_t kStumpPage = 4;
constexpr uint16_t kTreeFlag = 0x100;
constexpr uint32_t kParcelNotProducing = 0x100;
constexpr uint32_t kParcelOccupied = 0x10;
constexpr uint32_t kParcelRazedFlag = 0x10000;
// Growth stops once the count is above this. Since the count rises by a whole group, it can pass
// the limit by part of a group.
constexpr int32_t kMaxCultivated = 1000;
constexpr int32_t kTilesPerFrame = 21;

// Yields the map only once it has tiles. Callers take null as "nothing to do this time", so
// updates that come before the map is ready change nothing.
cBaseMap* Map()
{
    cBaseMap* map = gGame.GetKingdomMap();
    return map && map->GetTileMap().HasTiles() ? map : nullptr;
}

// Tileset -1 with graphic 0xFFFF marks an empty overlay page. All three crop pages are emptied, so
// the caller needn't know which page the group was planted on.
void ClearCrop(cTileMap& tiles, int32_t x, int32_t y)
{
    for (int32_t page = 0; page < 3; ++page)
    {
        tiles.SetOverlayTileset(x, y, page, -1);
        tiles.SetOverlayGraphic(x, y, page, uint16_t(0xFFFF));
    }
}

// Here the tileset number equals the page number, and the graphic is one of eight variants picked
// at random: base 240 gives 240 to 247, base 248 gives 248 to 255.
void DrawOn(cTileMap& tiles, int32_t x, int32_t y, int32_t page, int32_t base)
{
    tiles.SetOverlayTileset(x, y, page, page);
    tiles.SetOverlayGraphic(x, y, page, uint16_t(base + CrtRand() % 8));
}

bool IsCastleCathedralOrCity(int32_t kind) { return kind == 3 || kind == 7 || kind == 9; }

}  // namespace

cCultivationSystem* g_pCultivationSystem = nullptr;

// A crop at stage s on page p is stored as tileset p + s, so tileset 3 on page 1 is stage 2, which
// is ripe. The first page holding a tileset decides. The result is -1 off the map or without a
// crop.
int32_t GetTileCropStage(const cBaseMap& map, int32_t x, int32_t y)
{
    if (!map.ContainsTile(x, y))
        return -1;
    const cTileMap& tiles = map.GetTileMap();
    for (int32_t page = 0; page < 3; ++page)
        if (const int32_t set = tiles.GetOverlayTileset(x, y, page); set >= 0)
            return set - page;
    return -1;
}

// ---- cParcelCultivation: the parcel and its counts

cServerResourceParcel* cParcelCultivation::GetParcel()
{
    // The parcel is looked up on first use and then kept. It stays null while the table or the
    // parcel is missing, so callers check the result; RelinkAfterLoad drops the kept pointer to
    // force a new lookup.
    if (!m_pParcel && g_pServerParcelTable)
        m_pParcel = g_pServerParcelTable->GetParcel(m_Entry.m_iParcelID);
    return m_pParcel;
}

int32_t cParcelCultivation::Usage() const { return KindCategory(m_iKind); }

void cParcelCultivation::StoreCount(cServerResourceParcel& parcel) const
{
    parcel.SetProductivity(m_iCultivatedTiles);
}

// Counts a cell with a crop at any stage, not just a ripe one. KindChangeReduction uses this to
// measure what a group can lose, Recovery to find its empty cells.
int32_t cParcelCultivation::CountCrops(const cCultivationTileGroup& group) const
{
    const cBaseMap* map = Map();
    if (!map)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < group.GetCellCount(); ++i)
    {
        int32_t x, y;
        group.GetCell(i, x, y);
        n += GetTileCropStage(*map, x, y) >= 0;
    }
    return n;
}

// ---- growth

bool cParcelCultivation::WaitForStart(int32_t elapsed, int32_t grace)
{
    // True means the caller must still wait. That includes the call that sets FLAG_RUNNING: with a
    // grace of 10, the call at 11 starts the run with a zeroed counter, and the work begins on a
    // later call.
    if (m_uFlags & FLAG_RUNNING)
        return false;
    if (elapsed > grace)
    {
        m_uFlags |= FLAG_RUNNING;
        m_iTickCounter = 0;
    }
    return true;
}

// The rate is an index into m_StageTicks, built from the level's base value, the region's
// development and the owner's seneschal bonus. The cathedral bonus is handed back separately
// because Grow applies it to elapsed time, not to the rate.
int32_t cParcelCultivation::GrowthRate(cServerResourceParcel& parcel, float& cathedralBonus) const
{
    const int32_t level = std::clamp(parcel.GetParcelData().m_iLevel, 0, cCultivationTuning::kStages - 1);
    int32_t rate = g_CultivationTuning.m_BaseGrowthRate[level];
    cathedralBonus = 0.0f;
    if (cRegion* region = parcel.m_pRegion)
    {
        rate += region->m_iDevelopment;
        cathedralBonus = region->GetCathedralBonus();
    }
    if (const cPlayer* owner = parcel.GetOwnerPlayer())
        rate += owner->GetSeneschalBonus(parcel.GetId());
    // Development and bonuses can push the sum outside the tick table, so it is clamped to a valid
    // index.
    return std::clamp(rate, 0, cCultivationTuning::kRates - 1);
}

// One tick for one parcel. The order of the tests is a priority: razing comes before a kind
// change, that before the loss of the vassal, and all three before recovery and growth. A flag of
// lower priority stays set and gets its turn when the higher one is cleared.
void cParcelCultivation::Update(bool authoritative)
{
    m_bAuthoritative = authoritative;
    cServerResourceParcel* parcel = GetParcel();
    if (!parcel || !Map())
        return;
    float cathedralBonus = 0.0f;
    int32_t rate = GrowthRate(*parcel, cathedralBonus);
    // Returning before the counter is raised freezes the parcel's time, so growth or a reduction
    // resumes where it stood.
    if (authoritative && (parcel->GetParcelData().m_uFlags & kParcelNotProducing))
        return;
    ++m_iTickCounter;
    if (m_uFlags & FLAG_RAZED)
        return RazedReduction(*parcel);
    if (m_uFlags & FLAG_KIND_REDUCTION)
        return KindChangeReduction(*parcel);
    if (m_uFlags & FLAG_NO_VASSAL_REDUCTION)
        return NoVassalReduction(*parcel);
    // An index past the last group means every group was visited. Recovery then sets the index
    // back to 0, and later ticks reach it through the test on the recovery flags below.
    if (m_iGroupIndex >= int32_t(m_Groups.size()))
    {
        m_uFlags |= FLAG_ALL_GROWN;
        if (m_uFlags & FLAG_TILES_LOST)
            Recovery(*parcel, rate);
        return;
    }
    if (m_uFlags & (FLAG_RECOVERY_RUBBLE | FLAG_RECOVERY_REGROW))
        return Recovery(*parcel, rate);
    // Without authority the parcel follows the stored count: it grows only while its own count is
    // behind. A gap of 10 or more tiles switches to the last rate index to catch up; a gap of 9
    // keeps the normal rate.
    if (!authoritative)
    {
        const int32_t stored = parcel->GetCultivatedCount();
        if (m_iCultivatedTiles >= stored)
            return;
        if (stored - m_iCultivatedTiles > 9)
            rate = cCultivationTuning::kRates - 1;
    }
    Grow(*parcel, rate, cathedralBonus);
}

// Sets up the group at m_iGroupIndex once before its first step: crop stage, trees and time per
// step. FLAG_PREPARED keeps this from being repeated until StepGroup finishes the group.
void cParcelCultivation::PrepareGroup(cServerResourceParcel& parcel, int32_t rate)
{
    if (m_iGroupIndex < 0 || m_iGroupIndex >= int32_t(m_Groups.size()))
        return;
    cCultivationTileGroup& g = m_Groups[size_t(m_iGroupIndex)];
    const int32_t stage = parcel.GetLevelForProductivity(m_iCultivatedTiles);
    const cBaseMap* map = Map();
    int32_t inside = 0, trees = 0;
    for (int32_t i = 0; map && i < g.GetCellCount(); ++i)
    {
        int32_t x, y;
        g.GetCell(i, x, y);
        if (!map->ContainsTile(x, y))
            continue;
        ++inside;
        trees += (map->GetTileFlags(x, y) & kTreeFlag) != 0;
    }
    // A group of n cells takes n + 2 visits to ripen and each tree takes one more, so the group's
    // time is spread over them. With 4 cells and 60 ticks a step lasts 4 * 60 / 6 = 40 ticks; with
    // 2 trees as well, 240 / 8 = 30. The 2 also keeps the divisor above zero when no cell lies on
    // the map.
    m_iStepTime = inside * g_CultivationTuning.m_StageTicks[rate] / (inside + trees + 2);
    // Bit 0 of the state tells StepGroup that trees must go before planting starts.
    if (trees > 0)
        g.m_uState |= 1;
    g.SetStage(stage);
    m_uFlags |= FLAG_PREPARED;
    m_uTilesPerStep = 1;
    m_HighestGroup[stage] = std::max(m_HighestGroup[stage], m_iGroupIndex);
    EnterStage(stage);
}

// Does one visit to the current group and returns true only on the visit that completes it, after
// moving the index on. Growth runs in a wave: each visit reaches one cell more and raises the
// cells already reached by one stage. With 4 cells, visits 1 to 6 change something and the 7th,
// finding nothing to change, completes the group.
bool cParcelCultivation::StepGroup(cServerResourceParcel& parcel, bool clearTrees)
{
    cBaseMap* map = Map();
    if (!map || m_iGroupIndex < 0 || m_iGroupIndex >= int32_t(m_Groups.size()))
        return false;
    cTileMap& tiles = map->GetTileMap();
    cCultivationTileGroup& g = m_Groups[size_t(m_iGroupIndex)];
    const int32_t page = g.GetPage();
    // One tree is felled per call, leaving a stump. When a call finds none left it clears the bit
    // and still returns false, so planting starts on the next visit.
    if (clearTrees && (g.m_uState & 1))
    {
        for (int32_t i = 0; i < g.GetCellCount(); ++i)
        {
            int32_t x, y;
            g.GetCell(i, x, y);
            if (map->ContainsTile(x, y) && (map->GetTileFlags(x, y) & kTreeFlag))
            {
                DrawOn(tiles, x, y, kStumpPage, 248);
                map->RemoveTileObject(x, y);
                if (g_pCultivationSystem)
                    g_pCultivationSystem->RecordChangedTile(x, y);
                return false;
            }
        }
        g.m_uState &= uint8_t(~1);
        return false;
    }
    bool changed = false;
    // The visit count can exceed the group's size while the last cells ripen, so it is capped at
    // the cell count.
    const int32_t visit = std::min<int32_t>(m_uTilesPerStep, g.GetCellCount());
    for (int32_t i = 0; i < visit; ++i)
    {
        int32_t x, y;
        g.GetCell(i, x, y);
        if (!map->ContainsTile(x, y))
            continue;
        const int32_t set = tiles.GetOverlayTileset(x, y, page);
        // An empty cell is planted at stage 0 and loses its stump. A planted one moves up by
        // raising its tileset, from page to page + 2 at most; a cell already there counts as
        // unchanged.
        if (set < 0)
        {
            tiles.SetOverlayTileset(x, y, kStumpPage, -1);
            tiles.SetOverlayGraphic(x, y, kStumpPage, uint16_t(0xFFFF));
            tiles.SetOverlayTileset(x, y, page, page);
            tiles.SetOverlayGraphic(x, y, page, uint16_t(g.GetCropGraphic(i)));
        }
        else if (set == page || set == page + 1)
            tiles.SetOverlayTileset(x, y, page, set + 1);
        else
            continue;
        changed = true;
        if (g_pCultivationSystem)
            g_pCultivationSystem->RecordChangedTile(x, y);
    }
    ++m_uTilesPerStep;
    if (changed)
        return false;
    // The count rises by the whole group here and not cell by cell, so tiles of a half-grown group
    // aren't in m_iCultivatedTiles yet. Recovery relies on this when it takes a group's standing
    // crops out of the count first.
    m_iCultivatedTiles += g.GetCellCount();
    OnGroupGrown(g);
    m_uTilesPerStep = 1;
    ++m_iGroupIndex;
    // The next group has its own cells and trees, so its step time must be worked out anew.
    m_uFlags &= ~uint32_t(FLAG_PREPARED);
    (void)parcel;
    return true;
}

void cParcelCultivation::Grow(cServerResourceParcel& parcel, int32_t rate, float cathedralBonus)
{
    if (m_bAuthoritative)
    {
        if (m_Entry.m_iPreviousKind == -1 && (m_iKind == 0 || m_iKind == 1))
            return;
        if (parcel.GetParcelData().m_uFlags & kParcelOccupied)
        {
            // Takes back the tick that Update added, so an occupied parcel neither grows nor gains
            // time towards its next step.
            --m_iTickCounter;
            return;
        }
    }
    if (m_iKind == 0 || m_iKind == 1 || (m_uFlags & FLAG_STOPPED))
        return;
    // The bonus stretches time: with a bonus of 0.25, 40 ticks count as 50, for the grace period
    // as well as for the step time.
    const int32_t elapsed = int32_t(float(m_iTickCounter) * (1.0f + cathedralBonus));
    if (WaitForStart(elapsed, g_CultivationTuning.m_iGraceTicks))
        return;
    if (!(m_uFlags & FLAG_PREPARED))
        PrepareGroup(parcel, rate);
    if (elapsed < m_iStepTime)
        return;
    StepGroup(parcel, true);
    // The counter restarts after each step, whether or not the group was completed, since
    // m_iStepTime is the time for a single visit.
    m_iTickCounter = 0;
    if (m_bAuthoritative)
        StoreCount(parcel);
    // The flag halts Grow on later ticks. NoVassalReduction clears it once the fields are gone.
    if (m_iCultivatedTiles > kMaxCultivated)
        m_uFlags |= FLAG_STOPPED;
}

// Grows the fields of a new parcel at once, without waiting for ticks, until their share of all
// tiles passes m_iStartValue percent.
void cParcelCultivation::PreGrow()
{
    cServerResourceParcel* parcel = GetParcel();
    if (!parcel || m_iTotalTiles <= 0)
        return;
    const int32_t rate = cCultivationTuning::kRates - 1;
    m_bAuthoritative = true;
    // The share is rounded down and must exceed the start value. With 200 tiles and a start value
    // of 30, 61 tiles still give 30 and another group is grown, while 62 give 31 and end the loop.
    while (m_iGroupIndex < int32_t(m_Groups.size()) &&
           m_iStartValue >= m_iCultivatedTiles * 100 / m_iTotalTiles)
    {
        if (!(m_uFlags & FLAG_PREPARED))
            PrepareGroup(*parcel, rate);
        // A group completes within a few visits more than its cells and trees.
        for (int32_t guard = 0; guard < 64 && !StepGroup(*parcel, true); ++guard)
        {
        }
        StoreCount(*parcel);
    }
    // Marking the parcel as running lets growth go on in play without the grace period. The next
    // group is prepared again at the parcel's real rate.
    m_uFlags |= FLAG_RUNNING;
    m_uFlags &= ~uint32_t(FLAG_PREPARED);
    m_iTickCounter = 0;
}

// ---- reductions

void cParcelCultivation::TakeTile(cServerResourceParcel& parcel)
{
    cBaseMap* map = Map();
    if (!map || m_Groups.empty())
        return;
    // After full growth the index lies one past the last group, so it is brought back to a real
    // one before the reduction starts.
    m_iGroupIndex = std::clamp(m_iGroupIndex, 0, int32_t(m_Groups.size()) - 1);
    const cCultivationTileGroup& g = m_Groups[size_t(m_iGroupIndex)];
    // Cells are taken from last to first, the reverse of the planting order, one per call. A group
    // is therefore empty when cell 0 has been taken.
    for (int32_t i = g.GetCellCount(); i-- > 0;)
    {
        int32_t x, y;
        g.GetCell(i, x, y);
        if (GetTileCropStage(*map, x, y) < 0)
            continue;
        ClearCrop(map->GetTileMap(), x, y);
        DrawOn(map->GetTileMap(), x, y, kRubblePage, 240);
        if (g_pCultivationSystem)
            g_pCultivationSystem->RecordChangedTile(x, y);
        --m_iCultivatedTiles;
        m_uFlags |= FLAG_TILES_LOST;
        ++m_iTilesLost;
        StoreCount(parcel);
        // Moving on at cell 0 saves a call on an emptied group. The index may become -1 here,
        // which the callers read as "no group left" or set back to 0.
        if (i == 0)
            --m_iGroupIndex;
        return;
    }
    // This group had no crop to take. The call uses up its step and the next one looks at the
    // group before it.
    --m_iGroupIndex;
}

// Removes a share of the fields after a change of kind. The first call past the grace period works
// out how far down the groups the loss reaches; later calls take one tile per step time until the
// index gets there.
void cParcelCultivation::KindChangeReduction(cServerResourceParcel& parcel)
{
    if (WaitForStart(m_iTickCounter, g_CultivationTuning.m_iGraceTicks))
        return;
    if (!(m_uFlags & FLAG_PREPARED))
    {
        m_iStepTime = g_CultivationTuning.m_ReductionTicks[4];
        const int32_t before = KindCategory(m_Entry.m_iPreviousKind), after = Usage();
        // The category without a vassal isn't used as an index into the loss table and counts as
        // no loss. NoVassalReduction clears fields on its own path.
        const int32_t percent =
            before == CATEGORY_NO_VASSAL || after == CATEGORY_NO_VASSAL ? 0 : g_CultivationTuning.m_TilesLost[before][after];
        int32_t loss = percent * m_iCultivatedTiles / 100;
        if (loss <= 0 || m_Groups.empty())
        {
            // With nothing to lose the reduction ends at once. FLAG_RUNNING stays set, so growth
            // continues without another grace period.
            m_uFlags &= ~uint32_t(FLAG_PREPARED | FLAG_KIND_REDUCTION);
            return;
        }
        int32_t i = std::clamp(m_iGroupIndex, 0, int32_t(m_Groups.size()) - 1);
        // Walks down from the current group until the crops passed cover the loss. A 30 percent
        // loss of 50 tiles is 15; with 4 crops per group and index 10, groups 10, 9, 8 and 7 cover
        // it and the stop is 6. The loss is thus rounded up to whole groups. A walk from group 1
        // or higher doesn't reach group 0, which keeps its crops.
        for (;;)
        {
            loss -= CountCrops(m_Groups[size_t(i)]);
            if (loss <= 0 || i <= 1)
                break;
            --i;
        }
        m_iReductionStop = i - 1;
        m_uFlags |= FLAG_PREPARED;
    }
    if (m_iTickCounter >= m_iStepTime)
    {
        TakeTile(parcel);
        m_iTickCounter = 0;
    }
    if (m_iGroupIndex < 0)
        m_iGroupIndex = 0;
    if (m_iGroupIndex <= m_iReductionStop || (m_iGroupIndex == 0 && m_iReductionStop < 0))
    {
        // Growth goes on with the first group the reduction emptied.
        if (m_iReductionStop >= 0)
            m_iGroupIndex = m_iReductionStop + 1;
        // Clearing FLAG_RUNNING makes the new kind wait out the grace period before it plants.
        m_uFlags &= ~uint32_t(FLAG_RUNNING | FLAG_PREPARED | FLAG_KIND_REDUCTION);
        m_iTickCounter = 0;
        parcel.GetParcelData().m_uFlags &= ~kParcelRazedFlag;
    }
}

// Takes every group down to the first, one tile per step time, with a grace period and step time
// of its own. It ends when TakeTile has moved the index below 0.
void cParcelCultivation::NoVassalReduction(cServerResourceParcel& parcel)
{
    if (WaitForStart(m_iTickCounter, g_CultivationTuning.m_iNoVassalGraceTicks))
        return;
    m_iStepTime = g_CultivationTuning.m_ReductionTicks[2];
    if (m_iTickCounter >= m_iStepTime)
    {
        TakeTile(parcel);
        m_iTickCounter = 0;
    }
    if (m_iGroupIndex < 0 || m_Groups.empty())
    {
        m_iGroupIndex = 0;
        // FLAG_STOPPED goes too: the count that set it is gone, and a later kind must be able to
        // grow again.
        m_uFlags &= ~uint32_t(FLAG_RUNNING | FLAG_PREPARED | FLAG_NO_VASSAL_REDUCTION | FLAG_STOPPED);
        m_iTickCounter = 0;
        parcel.GetParcelData().m_uFlags &= ~kParcelRazedFlag;
    }
}

// Runs two clocks from the first tick, with no grace period: the countdown for the razed state and
// the step time for taking tiles. The tiles taken depend on how long the countdown lasts, so
// fields may be left when it ends.
void cParcelCultivation::RazedReduction(cServerResourceParcel& parcel)
{
    if (!(m_uFlags & FLAG_PREPARED))
    {
        const int32_t level = std::clamp(parcel.GetParcelData().m_iLevel, 0, 4);
        // Castles, cathedrals and cities use the entry one level higher: at level 2 they take
        // entry 3, other kinds entry 2.
        m_iRazeCountdown = g_CultivationTuning.m_RazeTicks[IsCastleCathedralOrCity(m_iKind) ? level + 1 : level];
        m_iStepTime = g_CultivationTuning.m_ReductionTicks[4];
        m_uFlags |= FLAG_PREPARED;
    }
    --m_iRazeCountdown;
    if (m_iTickCounter >= m_iStepTime && m_iGroupIndex > 0)
    {
        TakeTile(parcel);
        m_iTickCounter = 0;
    }
    if (m_iRazeCountdown <= 0)
    {
        m_uFlags &= ~uint32_t(FLAG_RAZED | FLAG_KIND_REDUCTION | FLAG_PREPARED);
        // What is left of the fields goes to NoVassalReduction. FLAG_RUNNING is set with it, so
        // that reduction starts without its grace period.
        m_uFlags |= FLAG_RUNNING | FLAG_NO_VASSAL_REDUCTION;
    }
}

// Repairs lost tiles in two passes over the groups, both from index 0. The first clears rubble one
// tile at a time, the second replants the cells that are empty. The two phase flags make Update
// come back here instead of going on to Grow.
void cParcelCultivation::Recovery(cServerResourceParcel& parcel, int32_t rate)
{
    cBaseMap* map = Map();
    if (!map || m_iKind < 2 || m_iKind > 9 || m_Groups.empty())
        return;
    cTileMap& tiles = map->GetTileMap();
    if (!(m_uFlags & FLAG_RECOVERY))
    {
        m_uFlags |= FLAG_RECOVERY | FLAG_RECOVERY_RUBBLE;
        m_uFlags &= ~uint32_t(FLAG_PREPARED);
        m_iGroupIndex = 0;
    }
    const int32_t count = int32_t(m_Groups.size());
    const int32_t stageTicks = g_CultivationTuning.m_StageTicks[rate];
    if (m_uFlags & FLAG_RECOVERY_RUBBLE)
    {
        // The first group from the index that still has rubble.
        for (; m_iGroupIndex < count; ++m_iGroupIndex)
        {
            const cCultivationTileGroup& g = m_Groups[size_t(m_iGroupIndex)];
            for (int32_t i = 0; i < g.GetCellCount(); ++i)
            {
                int32_t x, y;
                g.GetCell(i, x, y);
                if (map->ContainsTile(x, y) && tiles.GetOverlayTileset(x, y, kRubblePage) >= 0)
                {
                    m_iStepTime = stageTicks;
                    // The index stays on this group while the time runs, so the next tick finds
                    // the same tile again.
                    if (m_iTickCounter < m_iStepTime)
                        return;
                    tiles.SetOverlayTileset(x, y, kRubblePage, -1);
                    tiles.SetOverlayGraphic(x, y, kRubblePage, uint16_t(0xFFFF));
                    g_pCultivationSystem->RecordChangedTile(x, y);
                    m_iTilesLost = std::max(0, m_iTilesLost - 1);
                    m_iTickCounter = 0;
                    return;
                }
            }
        }
        m_uFlags &= ~uint32_t(FLAG_RECOVERY_RUBBLE);
        m_uFlags |= FLAG_RECOVERY_REGROW;
        m_iGroupIndex = 0;
        return;
    }
    if (!(m_uFlags & FLAG_RECOVERY_REGROW))
        return;
    for (; m_iGroupIndex < count; ++m_iGroupIndex)
    {
        cCultivationTileGroup& g = m_Groups[size_t(m_iGroupIndex)];
        const int32_t empty = g.GetCellCount() - CountCrops(g);
        // A prepared group must not be skipped: CountCrops includes young crops, so no cell is
        // empty any more some visits before the group is ripe.
        if (empty == 0 && !(m_uFlags & FLAG_PREPARED))
            continue;
        if (!(m_uFlags & FLAG_PREPARED))
        {
            m_iStepTime = empty * stageTicks / (empty + 2);
            m_uFlags |= FLAG_PREPARED;
            m_uTilesPerStep = 1;
            // StepGroup adds the full cell count at the end, so the crops still standing are taken
            // out first. For 4 cells with 1 empty, 3 go off and 4 come back, a net gain of 1. The
            // lower count isn't stored in between.
            m_iCultivatedTiles -= g.GetCellCount() - empty;
        }
        if (m_iTickCounter < m_iStepTime)
            return;
        m_iTickCounter = 0;
        // Trees are left alone here; only the empty and unripe cells of the group are worked on.
        if (StepGroup(parcel, false))
        {
            StoreCount(parcel);
            if (m_iGroupIndex >= count)
                m_uFlags &= ~uint32_t(FLAG_RECOVERY_REGROW | FLAG_RECOVERY);
            else
                m_uFlags |= FLAG_RECOVERY_REGROW;
        }
        return;
    }
    m_uFlags &= ~uint32_t(FLAG_RECOVERY_REGROW);
}

// ---- foraging, pillage, sabotage

int32_t cParcelCultivation::TakeAround(int32_t x, int32_t y, int32_t amount, int32_t radius)
{
    cBaseMap* map = Map();
    cServerResourceParcel* parcel = GetParcel();
    // No more is taken than the parcel counts as cultivated, and an amount of zero or less returns
    // 0 without touching a tile.
    amount = std::min(amount, m_iCultivatedTiles);
    if (!map || amount <= 0)
        return 0;
    const int32_t id = GetParcelID();
    int32_t taken = 0;
    // Takes a tile only if it is ripe and belongs to this parcel, so a ring that crosses the
    // border leaves the neighbour's fields alone. The test on taken ends the harvest in the middle
    // of a ring.
    const auto take = [&](int32_t tx, int32_t ty, bool lost) {
        if (taken >= amount || !map->ContainsTile(tx, ty) || map->GetParcelAtTile(tx, ty) != id ||
            GetTileCropStage(*map, tx, ty) != 2)
            return;
        ClearCrop(map->GetTileMap(), tx, ty);
        DrawOn(map->GetTileMap(), tx, ty, kRubblePage, 240);
        if (g_pCultivationSystem)
            g_pCultivationSystem->RecordChangedTile(tx, ty);
        ++taken;
        if (lost)
            m_uFlags |= FLAG_TILES_LOST;
    };
    take(x, y, false);
    // Works outwards in square rings up to radius - 1, but at least one: a radius of 4 covers
    // rings 1 to 3, and 0, 1 or 2 cover ring 1.
    for (int32_t r = 1; r <= std::max(radius - 1, 1) && taken < amount; ++r)
    {
        for (int32_t cx = x - r; cx <= x + r; ++cx)
        {
            take(cx, y - r, false);
            take(cx, y + r, true);
        }
        // The rows above already covered the corners, so the sides leave them out.
        for (int32_t cy = y - r + 1; cy <= y + r - 1; ++cy)
        {
            take(x - r, cy, true);
            take(x + r, cy, true);
        }
    }
    m_iTilesLost += taken;
    m_iCultivatedTiles -= taken;
    if (parcel)
    {
        StoreCount(*parcel);
        // The level follows the smaller count at once.
        parcel->SetLevel(parcel->GetLevelForProductivity(m_iCultivatedTiles));
    }
    return taken;
}

int32_t cParcelCultivation::Forage(int32_t x, int32_t y, int32_t amount)
{
    return TakeAround(x, y, amount, g_CultivationTuning.m_iForagingRadius);
}

int32_t cParcelCultivation::Pillage(int32_t x, int32_t y, int32_t amount, int32_t radius)
{
    return TakeAround(x, y, amount, radius);
}

// Takes x and y as the starting point and overwrites them with the first ripe tile of this parcel,
// looking ring by ring. They keep their values when the result is false. Distance is counted in
// square rings, so a diagonal neighbour is as near as a straight one; within a ring the upper row
// comes first.
bool cParcelCultivation::FindNearestCultivatedTile(int32_t& x, int32_t& y, int32_t rings) const
{
    const cBaseMap* map = Map();
    if (!map || m_iCultivatedTiles < 0)
        return false;
    const int32_t id = m_Entry.m_iParcelID;
    const auto ripe = [&](int32_t tx, int32_t ty) {
        return map->ContainsTile(tx, ty) && map->GetParcelAtTile(tx, ty) == id && GetTileCropStage(*map, tx, ty) == 2;
    };
    if (ripe(x, y))
        return true;
    for (int32_t r = 1; r <= std::max(rings - 1, 1); ++r)
        for (int32_t cy = y - r; cy <= y + r; ++cy)
            for (int32_t cx = x - r; cx <= x + r; ++cx)
                if ((cy == y - r || cy == y + r || cx == x - r || cx == x + r) && ripe(cx, cy))
                {
                    x = cx, y = cy;
                    return true;
                }
    return false;
}

// Ruins half of the cultivated tiles, picked at random among the ripe ones rather than around a
// point.
void cParcelCultivation::Sabotage()
{
    cBaseMap* map = Map();
    cServerResourceParcel* parcel = GetParcel();
    if (!map || !parcel)
        return;
    const int32_t n = m_iCultivatedTiles;
    m_iCultivatedTiles = n / 2;
    StoreCount(*parcel);
    parcel->SetLevel(parcel->GetLevelForProductivity(m_iCultivatedTiles));
    // Gathered as tile indices, so a single shuffle puts the candidates in random order and the
    // first ones can be ruined.
    std::vector<int32_t> ripe;
    const int32_t id = GetParcelID();
    for (const cCultivationTileGroup& g : m_Groups)
        for (int32_t i = 0; i < g.GetCellCount(); ++i)
        {
            int32_t x, y;
            g.GetCell(i, x, y);
            if (map->ContainsTile(x, y) && map->GetParcelAtTile(x, y) == id && GetTileCropStage(*map, x, y) == 2)
                ripe.push_back(map->GetTileIndex(x, y));
        }
    if (ripe.size() > 1)
        g_randomGenerator.Shuffle(ripe.data(), int32_t(ripe.size()));
    const int32_t ruin = n - n / 2;
    const int32_t done = std::min<int32_t>(ruin, int32_t(ripe.size()));
    for (int32_t i = 0; i < done; ++i)
    {
        int32_t x, y;
        map->GetTileCoords(ripe[size_t(i)], x, y);
        ClearCrop(map->GetTileMap(), x, y);
        DrawOn(map->GetTileMap(), x, y, kRubblePage, 240);
        if (g_pCultivationSystem)
            g_pCultivationSystem->RecordChangedTile(x, y);
    }
    m_iTilesLost += done;
    // Gives back the part that found no ripe tile. With 7 tiles, 3 remain and 4 should go; if just
    // 2 are ripe, the count ends at 3 + 2 = 5.
    m_iCultivatedTiles += ruin - done;
}

// ---- saving

namespace
{
// Takes 11 bytes, the size LoadBody gives to ReadCount for the queue. The kinds go out as signed
// bytes so that -1 survives.
void WriteEntry(cByteWriter& out, const cParcelKindEntry& e)
{
    out.WriteS32(e.m_iParcelID);
    out.WriteS8(int8_t(e.m_iPreviousKind));
    out.WriteS8(int8_t(e.m_iKind));
    out.WriteS32(e.m_iValue);
    out.WriteU8(e.m_uRazed);
}
}  // namespace

// Load reads the fields in exactly this order, so a change here needs the same change there and a
// new version. The parcel is found again by its ID, and the tile overlays aren't written here:
// RestoreOverlays draws them from the map's tile flags.
void cParcelCultivation::Save(cByteWriter& out) const
{
    WriteEntry(out, m_Entry);
    out.WriteS32(int32_t(m_Groups.size()));
    for (const cCultivationTileGroup& g : m_Groups)
    {
        out.WriteU8(g.m_uShape);
        out.WriteS32(g.m_iX);
        out.WriteS32(g.m_iY);
        out.WriteU8(g.m_uState);
        out.WriteU32(g.m_uID);
    }
    out.WriteS32(m_iGroupIndex);
    out.WriteS32(m_iTickCounter);
    out.WriteS32(m_iStepTime);
    out.WriteU32(m_uFlags);
    out.WriteU8(m_uTilesPerStep);
    out.WriteS32(m_iCultivatedTiles);
    out.WriteS32(m_iReductionStop);
    for (uint8_t v : m_GroupsWithBuilding)
        out.WriteU8(v);
    for (uint8_t v : m_BuildingsPerStage)
        out.WriteU8(v);
    for (int32_t t = 0; t < 5; ++t)
        out.WriteU8(m_BuildingsPerType[t]);
    out.WriteS32(int32_t(m_Buildings.size()));
    // Pointers are saved as object IDs, with -1 for none. RelinkAfterLoad turns them back into
    // pointers.
    const auto idOf = [](const cServerResourceObject* o) { return o ? o->GetData().GetID() : -1; };
    for (const cCultivationBuilding& b : m_Buildings)
    {
        out.WriteU8(b.m_uStage);
        out.WriteS32(idOf(b.m_pBuilding));
        out.WriteS32(int32_t(b.m_Further.size()));
        for (const cServerResourceObject* o : b.m_Further)
            out.WriteS32(idOf(o));
        out.WriteS32(b.m_iGroupID);
    }
    for (int32_t v : m_HighestGroup)
        out.WriteS32(v);
    out.WriteS32(m_iTilesLost);
    out.WriteS32(m_iTotalTiles);
    out.WriteS32(m_iStartValue);
    out.WriteS32(m_iRazeCountdown);
    out.WriteS32(m_Entry.m_iParcelID);
    out.WriteS32(idOf(m_pMainBuilding));
    out.WriteS32(idOf(m_pPortBuilding));
}

namespace
{
bool ReadEntry(cByteReader& in, cParcelKindEntry& e)
{
    int8_t previous = -1, kind = -1;
    in.ReadS32(e.m_iParcelID);
    in.ReadS8(previous);
    in.ReadS8(kind);
    in.ReadS32(e.m_iValue);
    in.ReadU8(e.m_uRazed);
    e.m_iPreviousKind = previous, e.m_iKind = kind;
    return !in.Failed();
}

// A count the bytes left can hold at the given size per item.
bool ReadCount(cByteReader& in, int32_t& n, size_t itemBytes)
{
    return in.ReadS32(n) && n >= 0 && size_t(n) <= in.Remaining() / itemBytes;
}
}  // namespace

// Reads into this record directly, so after a false result it is half filled and must be dropped,
// as LoadBody does. Object IDs are set aside until RelinkAfterLoad.
bool cParcelCultivation::Load(cByteReader& in)
{
    if (!ReadEntry(in, m_Entry))
        return false;
    int32_t n = 0;
    // A saved group is 1 + 4 + 4 + 1 + 4 = 14 bytes. Checking the count against the bytes left
    // keeps a damaged count from causing a huge resize.
    if (!ReadCount(in, n, 14))
        return false;
    m_Groups.resize(size_t(n));
    for (cCultivationTileGroup& g : m_Groups)
    {
        in.ReadU8(g.m_uShape);
        in.ReadS32(g.m_iX);
        in.ReadS32(g.m_iY);
        in.ReadU8(g.m_uState);
        in.ReadU32(g.m_uID);
        // Both halves of the shape byte have a limited range, and a value outside it fails the
        // load.
        if ((g.m_uShape >> 4) > 4 || (g.m_uShape & 0x0F) > 3)
            return false;
    }
    in.ReadS32(m_iGroupIndex);
    in.ReadS32(m_iTickCounter);
    in.ReadS32(m_iStepTime);
    in.ReadU32(m_uFlags);
    in.ReadU8(m_uTilesPerStep);
    in.ReadS32(m_iCultivatedTiles);
    in.ReadS32(m_iReductionStop);
    for (uint8_t& v : m_GroupsWithBuilding)
        in.ReadU8(v);
    for (uint8_t& v : m_BuildingsPerStage)
        in.ReadU8(v);
    // Five entries are saved; any beyond them start at zero.
    std::fill(std::begin(m_BuildingsPerType), std::end(m_BuildingsPerType), uint8_t(0));
    for (int32_t t = 0; t < 5; ++t)
        in.ReadU8(m_BuildingsPerType[t]);
    // 13 bytes is the least a building takes: stage, building ID, a further count of 0 and the
    // group ID.
    if (!ReadCount(in, n, 13))
        return false;
    m_Buildings.resize(size_t(n));
    for (cCultivationBuilding& b : m_Buildings)
    {
        int32_t further = 0;
        in.ReadU8(b.m_uStage);
        in.ReadS32(b.m_iLoadedBuildingID);
        if (!ReadCount(in, further, 4))
            return false;
        b.m_LoadedFurtherIDs.resize(size_t(further));
        for (int32_t& id : b.m_LoadedFurtherIDs)
            in.ReadS32(id);
        in.ReadS32(b.m_iGroupID);
    }
    for (int32_t& v : m_HighestGroup)
        in.ReadS32(v);
    in.ReadS32(m_iTilesLost);
    in.ReadS32(m_iTotalTiles);
    in.ReadS32(m_iStartValue);
    in.ReadS32(m_iRazeCountdown);
    in.ReadS32(m_iLoadedParcelID);
    in.ReadS32(m_iLoadedMainID);
    in.ReadS32(m_iLoadedPortID);
    // Keeps the loaded values usable as group numbers, with -1 left as it is. With 12 groups a
    // value of 40 becomes 11.
    for (int32_t& v : m_HighestGroup)
        v = std::clamp(v, -1, std::max(0, int32_t(m_Groups.size()) - 1));
    return !in.Failed();
}

// Needs the resource level's objects to be loaded already, since each saved ID is looked up there.
// An ID that isn't found gives a null pointer for a main, port or group building and is left out
// of the further ones.
void cParcelCultivation::RelinkAfterLoad()
{
    m_pParcel = nullptr;
    GetParcel();
    cServerResourceLevel* level = &GetServerGame().GetResourceLevel();
    const auto find = [level](int32_t id) -> cServerResourceObject* {
        cServerResourceObject* o = level && id != -1 ? level->GetResourceObject(id) : nullptr;
        // An ID that now belongs to something other than a building is treated as not found.
        return o && o->GetType() == cServerResourceObject::TYPE_BUILDING ? o : nullptr;
    };
    m_pMainBuilding = find(m_iLoadedMainID);
    m_pPortBuilding = find(m_iLoadedPortID);
    for (cCultivationBuilding& b : m_Buildings)
    {
        b.m_pBuilding = find(b.m_iLoadedBuildingID);
        b.m_Further.clear();
        for (int32_t id : b.m_LoadedFurtherIDs)
            if (cServerResourceObject* o = level && id != -1 ? level->GetResourceObject(id) : nullptr)
                b.m_Further.push_back(o);
        b.m_LoadedFurtherIDs.clear();
        // A building whose group doesn't exist any more is kept but gets -1 as its group.
        if (std::none_of(m_Groups.begin(), m_Groups.end(),
                         [&](const cCultivationTileGroup& g) { return int32_t(g.m_uID) == b.m_iGroupID; }))
            b.m_iGroupID = -1;
    }
}

// Rebuilds the overlays from the tile flags that MarkMapTiles wrote. The flags hold the stage but
// not the page or graphic, so those come from the group; rubble and stumps get a new random
// variant.
void cParcelCultivation::RestoreOverlays(cBaseMap& map)
{
    cTileMap& tiles = map.GetTileMap();
    const int32_t count = int32_t(m_Groups.size());
    if (count == 0)
        return;
    // Crops come back on the groups grown so far; rubble and stumps on every
    // group, since a reduction leaves its rubble on groups past the index and
    // the flags of the next save would lose it otherwise.
    const int32_t last = m_iGroupIndex >= count ? count - 1 : std::min(m_iGroupIndex, count - 2);
    for (int32_t gi = 0; gi < count; ++gi)
    {
        const cCultivationTileGroup& g = m_Groups[size_t(gi)];
        const bool bCrops = gi <= last;
        const int32_t page = g.GetPage();
        for (int32_t i = 0; i < g.GetCellCount(); ++i)
        {
            int32_t x, y;
            g.GetCell(i, x, y);
            if (!map.ContainsTile(x, y))
                continue;
            const int32_t flags = map.GetTileFlags(x, y);
            ClearCrop(tiles, x, y);
            if (flags & 0x4)
                DrawOn(tiles, x, y, kRubblePage, 240);
            if (flags & 0x2)
                DrawOn(tiles, x, y, kStumpPage, 248);
            // Uses the same bits as MarkMapTiles, tested from the ripest down, so a tile with more
            // than one set shows the highest stage.
            const int32_t stage = (flags & 0x8000) ? 2 : (flags & 0x4000) ? 1 : (flags & 0x400) ? 0 : -1;
            if (bCrops && stage >= 0)
            {
                tiles.SetOverlayTileset(x, y, page, page + stage);
                tiles.SetOverlayGraphic(x, y, page, uint16_t(g.GetCropGraphic(i)));
            }
        }
    }
}

// ---- cCultivationSystem

cCultivationSystem::~cCultivationSystem() = default;

// Queues the change instead of applying it; InitParcels or Update does that later. A parcel has
// one entry at most, so a second change before then replaces the kinds and value of the first.
void cCultivationSystem::SetParcelKind(int32_t parcel, int32_t oldKind, int32_t newKind, int32_t value)
{
    if (cParcelCultivation* record = GetParcelCultivation(parcel))
        record->ForgetParcel();
    if (cParcelKindEntry* e = FindParcelEntry(parcel))
    {
        e->m_iPreviousKind = oldKind, e->m_iKind = newKind, e->m_iValue = value;
        return;
    }
    m_Queue.push_back({parcel, oldKind, newKind, value, 0});
}

// The pointer leads into m_Queue and is valid only until an entry is added or removed.
cParcelKindEntry* cCultivationSystem::FindParcelEntry(int32_t parcel)
{
    for (cParcelKindEntry& e : m_Queue)
        if (e.m_iParcelID == parcel)
            return &e;
    return nullptr;
}

// The record still belongs to m_Records; Clear destroys it.
cParcelCultivation* cCultivationSystem::GetParcelCultivation(int32_t parcel) const
{
    for (const auto& r : m_Records)
        if (r->GetParcelID() == parcel)
            return r.get();
    return nullptr;
}

// Applies all the queued kinds in one go and then grows the fields of parcels with a start value.
void cCultivationSystem::InitParcels()
{
    std::vector<cParcelKindEntry> queue;
    // The queue is emptied first, so an entry added while the kinds are applied stays for Update
    // and doesn't disturb this loop.
    queue.swap(m_Queue);
    for (const cParcelKindEntry& e : queue)
        ApplyParcelKind(e.m_iParcelID, e.m_iPreviousKind, e.m_iKind, e.m_iValue, false);
    for (const auto& r : m_Records)
        if (r->m_iStartValue > 0)
            r->PreGrow();
    const cMessageSystem* messages = gGame.GetMessageSystem();
    if (!messages || !messages->IsServer())
        m_bStarted = true;
}

int32_t cCultivationSystem::Forage(int32_t parcel, int32_t x, int32_t y, int32_t amount)
{
    cParcelCultivation* record = amount < 0 ? nullptr : GetParcelCultivation(parcel);
    return record ? record->Forage(x, y, amount) : 0;
}

void cCultivationSystem::Update(bool authoritative)
{
    if (!Map())
        return;
    // Done once, on the first authoritative update. The flag is saved, so a loaded game that has
    // done this doesn't repeat it.
    if (authoritative && !m_bLevelsReapplied)
    {
        m_bLevelsReapplied = true;
        for (const auto& r : m_Records)
            if (cServerResourceParcel* p = r->GetParcel())
                p->SetLevel(p->GetLevelForProductivity(r->m_iCultivatedTiles));
    }
    m_bAuthoritative = authoritative;
    if (!m_Queue.empty())
    {
        // One change is applied per update, copied before the erase because the entry goes away
        // with it. The start value is passed as 0, unlike in InitParcels.
        const cParcelKindEntry e = m_Queue.front();
        m_Queue.erase(m_Queue.begin());
        ApplyParcelKind(e.m_iParcelID, e.m_iPreviousKind, e.m_iKind, 0, e.m_uRazed != 0);
    }
    for (const auto& r : m_Records)
        r->Update(authoritative);
    m_bAuthoritative = true;
}

// A tile that changes several times is listed each time. Nothing is gathered while m_bRecordTiles
// is off.
void cCultivationSystem::RecordChangedTile(int32_t x, int32_t y)
{
    if (m_bRecordTiles)
        m_ChangedTiles.push_back({x, y});
}

// Hands changed tiles to the renderer in the order they were recorded, at most kTilesPerFrame per
// call unless all are asked for: 50 tiles go out as 21, 21 and 8. Without a render map they are
// still used up, so the list can't pile up.
void cCultivationSystem::DrawDebugTiles(bool all)
{
    cTileRenderMap* render = nullptr;
    if (cBaseMap* map = Map())
        render = map->GetOwnRenderMap();
    int32_t handed = 0;
    while (m_iChangedHead < m_ChangedTiles.size() && (all || handed < kTilesPerFrame))
    {
        const auto [x, y] = m_ChangedTiles[m_iChangedHead++];
        if (render)
            render->RefreshTile(x, y);
        ++handed;
    }
    if (render && handed > 0)
        render->RedrawDirtyBlocks();
    // The head moves through the list instead of erasing from its front; the storage is reset once
    // everything has been handed over.
    if (m_iChangedHead >= m_ChangedTiles.size())
    {
        m_ChangedTiles.clear();
        m_iChangedHead = 0;
    }
}

// Writes each tile's overlays into its flags, from which RestoreOverlays draws them again. It has
// to run before the flags are saved, or they show an older state of the fields.
void cCultivationSystem::MarkMapTiles()
{
    cBaseMap* map = Map();
    if (!map)
        return;
    for (int32_t y = 0; y < map->GetHeightInTiles(); ++y)
        for (int32_t x = 0; x < map->GetWidthInTiles(); ++x)
        {
            const cTileMap& tiles = map->GetTileMap();
            uint16_t bits = 0;
            if (tiles.GetOverlayTileset(x, y, kRubblePage) >= 0)
                bits |= 0x4;
            if (tiles.GetOverlayTileset(x, y, kStumpPage) >= 0)
                bits |= 0x2;
            static constexpr uint16_t kStageBits[3] = {0x400, 0x4000, 0x8000};
            if (const int32_t stage = GetTileCropStage(*map, x, y); stage >= 0 && stage <= 2)
                bits |= kStageBits[stage];
            // 0xC406 is the sum of the five bits used here. Clearing them first keeps a tile from
            // holding on to a crop or rubble that is gone.
            map->SetTileFlags(x, y, 0xC406, false);
            map->SetTileFlags(x, y, bits, true);
        }
}

void cCultivationSystem::RelinkAfterLoad()
{
    if (cBaseMap* map = Map())
        SizeGrid(map->GetWidthInTiles(), map->GetHeightInTiles());
    for (const auto& r : m_Records)
        r->RelinkAfterLoad();
}

// Sizes the grid and redraws every record's overlays from the map's tile flags, so both the
// records and the flags must be in place.
void cCultivationSystem::PrepareForNewGame()
{
    cBaseMap* map = Map();
    if (!map)
        return;
    SizeGrid(map->GetWidthInTiles(), map->GetHeightInTiles());
    for (const auto& r : m_Records)
        r->RestoreOverlays(*map);
}

void cCultivationSystem::Clear()
{
    m_Records.clear();
    m_Queue.clear();
    m_ChangedTiles.clear();
    m_iChangedHead = 0;
    m_Grid.clear();
    m_ListPos.clear();
    m_iGridWidth = m_iGridHeight = 0;
    for (sCandidateList& l : m_Candidates)
        l = sCandidateList();
    m_NewGroups.clear();
    m_uNextGroupID = 0;
    m_bStarted = m_bLevelsReapplied = false;
    m_bAuthoritative = true;
}

// The version comes first because LoadBody decides by it which flags follow.
void cCultivationSystem::Save(cByteWriter& out) const
{
    // A game without cultivation writes nothing (its chunk is left out).
    if (m_Records.empty() && m_Queue.empty() && m_uNextGroupID == 0 && !m_bStarted && !m_bLevelsReapplied)
        return;
    out.WriteS32(kVersion);
    out.WriteU8(m_bLevelsReapplied ? 1 : 0);
    out.WriteU8(m_bStarted ? 1 : 0);
    out.WriteU32(m_uNextGroupID);
    out.WriteS32(int32_t(m_Queue.size()));
    for (const cParcelKindEntry& e : m_Queue)
        WriteEntry(out, e);
    out.WriteS32(int32_t(m_Records.size()));
    for (const auto& r : m_Records)
        r->Save(out);
}

// Either the whole state is loaded or none: a failure part of the way clears what was read so far.
bool cCultivationSystem::Load(cByteReader& in)
{
    Clear();
    if (LoadBody(in))
        return true;
    Clear();
    return false;
}

bool cCultivationSystem::LoadBody(cByteReader& in)
{
    int32_t version = 0;
    if (!in.ReadS32(version) || version < 0 || version > kVersion)
        return false;
    uint8_t flag = 0;
    // Version 0 has neither flag and version 1 just the first. A flag that isn't there keeps the
    // false that Clear gave it.
    if (version >= 1 && in.ReadU8(flag))
        m_bLevelsReapplied = flag != 0;
    if (version >= 2 && in.ReadU8(flag))
        m_bStarted = flag != 0;
    in.ReadU32(m_uNextGroupID);
    int32_t n = 0;
    if (!ReadCount(in, n, 11))
        return false;
    m_Queue.resize(size_t(n));
    for (cParcelKindEntry& e : m_Queue)
        if (!ReadEntry(in, e))
            return false;
    if (!ReadCount(in, n, 100))
        return false;
    for (int32_t i = 0; i < n; ++i)
    {
        // A record joins the list only after it has loaded completely.
        auto record = std::make_unique<cParcelCultivation>();
        if (!record->Load(in))
            return false;
        m_Records.push_back(std::move(record));
    }
    return !in.Failed();
}
