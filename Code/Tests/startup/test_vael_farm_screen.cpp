// A farm of "Vael" growing in the running game, in this process: house A's
// farm (parcel 4, its serf given at the start) is looked at from close by and
// watched over game minutes. Its crops come on and its fields spread (the
// cultivated tiles of its record rise) among its buildings; the kingdom is
// shot at each look (written beside the tests).
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "houses/cParcelRegion.h"
#include "maps/cKingdomMap.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace vael_farm
{
using namespace startup_run;

constexpr int32_t kFarm = 4, kFarmSerf = 9, kHouseA = 0;
// The looks at the farm: one as the map shows, then one every kLookSeconds.
constexpr int kLooks = 4;
constexpr int kLookSeconds = 50;
constexpr int kClientWidth = 800, kClientHeight = 600;

struct FarmLook
{
    int32_t tick = -1, cultivated = -1, total = -1, groups = -1, buildings = -1, cropStages = -1;
    bool bShot = false;
    gl_screen::Image shot;
};

struct FarmSeen
{
    int32_t kind = -1, vassal = -1, owner = -1;
    bool bRecord = false, bInView = false;
    std::array<int32_t, 2> centre{-1, -1};
    std::vector<FarmLook> looks;
};

bool ShootClient(gl_screen::Image* shot) { return x_shot::ShootRoot(32, 32, kClientWidth, kClientHeight, shot); }

// The farm's buildings: the field buildings of its record and the further
// pieces each put up.
int32_t CountBuildings(const cParcelCultivation& c)
{
    int32_t n = 0;
    for (const cCultivationBuilding& b : c.m_Buildings)
        n += (b.m_pBuilding ? 1 : 0) + int32_t(b.m_Further.size());
    return n;
}

// How far the crops of the farm's fields have come: over every cell of its
// groups, the crop stage the tile shows (0..2) and one, 0 for a cell not sown.
int32_t SumCropStages(const cBaseMap& map, const cParcelCultivation& c)
{
    int32_t sum = 0;
    for (const cCultivationTileGroup& g : c.m_Groups)
        for (int32_t i = 0; i < g.GetCellCount(); ++i)
        {
            int32_t x = 0, y = 0;
            g.GetCell(i, x, y);
            if (map.ContainsTile(x, y))
                sum += GetTileCropStage(map, x, y) + 1;
        }
    return sum;
}

void WatchTheFarm(bool bOnScreen, FarmSeen& s)
{
    auto& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    const cServerResourceParcel* farm = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(kFarm) : nullptr;
    const cParcelRegion* region = map.GetParcelRegions().Get(kFarm);
    if (!farm || !region)
        return;
    s.kind = farm->GetKind();
    s.vassal = farm->GetVassal();
    s.owner = farm->GetOwnerPlayerID();
    s.bRecord = g_pCultivationSystem && g_pCultivationSystem->GetParcelCultivation(kFarm);
    if (!s.bRecord)
        return;
    region->GetCenterTile(s.centre[0], s.centre[1]);

    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    // The view brought close over the farm (its middle in the view).
    s.bInView = BringCloserUntil(map, s.centre, s.centre, [&] {
        const DesignPoint at = TileOnScreen(map, s.centre);
        return map.IsInView(at.x, at.y);
    });
    MovePointer(kPointerAside);
    if (!s.bInView)
        return;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kLooks; ++i)
    {
        std::this_thread::sleep_until(start + std::chrono::seconds(i * kLookSeconds));
        WaitForFrames(3);
        FarmLook look;
        look.tick = GetServerGame().m_iTick;
        // The record is looked up again: a kind change would replace it.
        if (const cParcelCultivation* c = g_pCultivationSystem->GetParcelCultivation(kFarm))
        {
            look.cultivated = c->GetCultivatedTileCount();
            look.total = c->m_iTotalTiles;
            look.groups = int32_t(c->m_Groups.size());
            look.buildings = CountBuildings(*c);
            look.cropStages = SumCropStages(map, *c);
        }
        look.bShot = bOnScreen && ShootClient(&look.shot);
        s.looks.push_back(std::move(look));
    }
}

class VaelFarm : public testing::Test
{
protected:
    static inline VaelRun s_Run;
    static inline FarmSeen s_Seen;

    static void SetUpTestSuite()
    {
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        const fs::path user = FreshFolder("user_vael_farm");
        s_Run = RunVaelFromMenu(user, bOnScreen, [&] { WatchTheFarm(bOnScreen, s_Seen); });
        for (size_t i = 0; i < s_Seen.looks.size(); ++i)
            if (s_Seen.looks[i].bShot)
                gl_screen::WriteBmp(std::string(GAME_BINARY_DIR) + "/startup_vael_farm_" + std::to_string(i) + ".bmp",
                                    s_Seen.looks[i].shot);
    }
};

TEST_F(VaelFarm, TheSerfOfTheScenarioMakesParcelFourAFarmOfHouseAWithFields)
{
    ASSERT_VAEL_SHOWN(s_Run);
    EXPECT_EQ(s_Seen.kind, int32_t(cServerResourceParcel::KIND_FARM));
    EXPECT_EQ(s_Seen.vassal, kFarmSerf);
    EXPECT_EQ(s_Seen.owner, kHouseA);
    EXPECT_TRUE(s_Seen.bRecord) << "the farm has no cultivation record";
}

TEST_F(VaelFarm, OverGameMinutesTheFarmsCropsComeOnAndItsFieldsSpreadAmongItsBuildings)
{
    ASSERT_VAEL_SHOWN(s_Run);
    const FarmSeen& s = s_Seen;
    if (!s.bRecord)
        GTEST_SKIP() << "the farm has no cultivation record (see the test of its kind)";
    if (!s.bInView)
        GTEST_SKIP() << "the view could not be brought over the farm in time";
    ASSERT_EQ(s.looks.size(), size_t(kLooks));
    const FarmLook &first = s.looks.front(), &last = s.looks.back();
    // The game ran on between the looks: minutes of its clock, not frames.
    EXPECT_GE(last.tick - first.tick, (kLooks - 1) * kLookSeconds * cServerGame::kTicksPerSecond / 2);
    for (size_t i = 1; i < s.looks.size(); ++i)
    {
        SCOPED_TRACE("look " + std::to_string(i) + " at tick " + std::to_string(s.looks[i].tick));
        // Nothing takes land from an untouched farm; its groups stay the ones cut at the start.
        EXPECT_GE(s.looks[i].cultivated, s.looks[i - 1].cultivated);
        EXPECT_GE(s.looks[i].cropStages, s.looks[i - 1].cropStages);
        EXPECT_GE(s.looks[i].buildings, s.looks[i - 1].buildings);
        EXPECT_EQ(s.looks[i].groups, first.groups);
        EXPECT_LE(s.looks[i].cultivated, s.looks[i].total);
    }
    // The crops come on step by step (a tree cleared, a tile sown, a crop
    // ripened), and whole fields join the cultivated land.
    EXPECT_GT(last.cropStages, first.cropStages) << "the crops did not come on from " << first.cropStages;
    EXPECT_GT(last.cultivated, first.cultivated) << "the fields did not spread from " << first.cultivated;
    // The farm's buildings stand among its fields (a new one goes up by
    // chance as a field is grown: the minutes watched need not see one).
    EXPECT_GE(first.buildings, 1) << "no building stands on the farm";
    std::printf("The farm grew from %d to %d of %d tiles (crop stages %d to %d) over %d ticks; %d to %d buildings\n",
                first.cultivated, last.cultivated, last.total, first.cropStages, last.cropStages,
                last.tick - first.tick, first.buildings, last.buildings);

    bool bShots = true;
    for (const FarmLook& look : s.looks)
        bShots = bShots && look.bShot;
    if (!bShots)
        GTEST_SKIP() << "no display: the farm was watched headless, without shots";
    // The growth shows: the last look at the farm differs from the first.
    EXPECT_GT(gl_screen::DifferingPixels(last.shot, first.shot), 0);
}

}  // namespace vael_farm
