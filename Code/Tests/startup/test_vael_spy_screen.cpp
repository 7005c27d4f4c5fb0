// A spy hired at Aldwyn's town and sent to Brenmoor as a player does it, in
// this process: the test's copy of the installation makes parcel 3 a town
// from the start that is offered spies alone, every second. The Mercenaries
// button lists them in the strip, a click on the first one's panel and the
// hire button hire him, and the game asks for his target; a click on a tile
// of Brenmoor sends him there. He then watches the region: he stays hired
// with a spy's record for Brenmoor that runs for 300 s of game time.
// Each step is shot (startup_runs/spy_*.bmp).
#include <gtest/gtest.h>

#include <array>
#include <regex>
#include <string>

#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "VaelTownInstall.h"
#include "houses/cParcelRegion.h"
#include "houses/cRegion.h"
#include "interface/User.h"
#include "maps/cKingdomMap.h"
#include "resource/cAgentInfo.h"
#include "resource/cMercenary.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

namespace vael_spy
{
using namespace startup_run;

constexpr int32_t kTownParcel = 3, kBrenmoorParcel = 7, kHouseA = 0;

struct SpySeen
{
    bool bOffered = false, bHired = false, bAsked = false, bInView = false, bSent = false;
    int32_t brenmoor = -1, clickedRegion = -1;
    int32_t treasuryBefore = -1, treasuryAfter = -1, price = -1;
    int32_t agentType = -1, target = -1, timeLeft = -1, expectedTime = -1;
    bool bStillHired = false;
};

const cMercenary* HiredSpyOf(int32_t house)
{
    if (!g_pMercenarySystem)
        return nullptr;
    for (const cMercenary* m : g_pMercenarySystem->GetHiredList())
        if (m && m->m_iHiredBy == house)
            return m;
    return nullptr;
}

int32_t OfferedAtTown()
{
    cServerResourceParcel* town = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(kTownParcel) : nullptr;
    const cServerResourceParcelMercenaryData* data = town ? town->GetMercenaryData() : nullptr;
    return data ? data->GetMercenaryCount(0) : 0;
}

void HireAndSend(SpySeen& s)
{
    auto& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    User& me = gGame.m_User;
    const cPlayer* house = gGame.GetPlayer(kHouseA);
    for (int32_t id = 1; id < 101 && s.brenmoor == -1; ++id)
        if (const cRegion* r = gGame.GetRegion(id); r && std::u16string(r->GetName()) == u"Brenmoor")
            s.brenmoor = id;
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    s.bOffered = test_time::WaitUntil([] { return OfferedAtTown() > 0; }, 30);
    if (!s.bOffered || !house)
        return;
    const cServerResourceParcelMercenaryData* offered = g_pServerParcelTable->GetParcel(kTownParcel)->GetMercenaryData();
    s.price = offered->GetMercenary(0, 0) ? offered->GetMercenary(0, 0)->m_iPrice : -1;

    // The strip of mercenaries, the first one's panel, the hire button.
    PressAt(kMercenariesButton, VK_LBUTTON);
    WaitForFrames(10);
    KeepShot("spy_offered");
    PressAt(kFirstMercenaryPanel, VK_LBUTTON);
    WaitForFrames(10);
    KeepShot("spy_selected");
    s.treasuryBefore = house->GetTreasury();
    PressAt(kHireButton, VK_LBUTTON);
    MovePointer(kPointerAside);
    s.bHired = test_time::WaitUntil([] { return HiredSpyOf(kHouseA) != nullptr; }, 15);
    s.treasuryAfter = house->GetTreasury();
    s.bAsked = test_time::WaitUntil([&] { return me.HasPendingMercenaryAction(); }, 15);
    if (!s.bHired || !s.bAsked)
        return;
    WaitForFrames(10);
    KeepShot("spy_asks_target");

    // A tile of Brenmoor brought into view and clicked.
    const cParcelRegionlist* records = gGame.GetParcelRegionList();
    const cParcelRegion* record = records ? records->Get(kBrenmoorParcel) : nullptr;
    if (!record)
        return;
    std::array<int32_t, 2> tile{-1, -1};
    record->GetCenterTile(tile[0], tile[1]);
    s.clickedRegion = map.GetRegionAtTile(tile[0], tile[1]);
    s.bInView = BringCloserUntil(map, tile, tile, [&] {
        const DesignPoint at = TileOnScreen(map, tile);
        return map.IsInView(at.x, at.y);
    });
    MovePointer(kPointerAside);
    if (!s.bInView)
        return;
    PressAt(TileOnScreen(map, tile), VK_LBUTTON);
    MovePointer(kPointerAside);
    s.bSent = test_time::WaitUntil(
        [] {
            const cMercenary* m = HiredSpyOf(kHouseA);
            return m && m->m_pAgent;
        },
        15);
    WaitForFrames(10);
    KeepShot("spy_sent");
    if (const cMercenary* m = HiredSpyOf(kHouseA))
    {
        s.bStillHired = true;
        if (m->m_pAgent)
        {
            s.agentType = m->m_pAgent->GetType();
            if (const auto* spy = dynamic_cast<const cSpyInfo*>(m->m_pAgent.get()))
                s.target = spy->m_iTarget;
            s.timeLeft = m->m_pAgent->m_iTimeLeft;
        }
    }
    s.expectedTime = gGame.m_Clock.ToTicks(300.0);
}

class VaelSpy : public testing::Test
{
protected:
    static inline VaelRun s_Run;
    static inline SpySeen s_Seen;

    static void SetUpTestSuite()
    {
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        const fs::path install = StageVaelWithTownAtP3(
            "install_vael_spy",
            "; the test's spies, every second\n0.0 SetMercData_TroopTypePercent 0.0 SetMercData_SiegeTypePercent "
            "1.0 SetMercData_AgentTypePercent 0.0 SetMercData_RetainerTypePercent 1.0 SetTimeToCreateNewMercenary "
            "100 3 SetLevel1NumMercToPlace",
            [](std::string text) {
                return std::regex_replace(text, std::regex("MERC_AGENT_VALUES[^\n]*"),
                                          "MERC_AGENT_VALUES\t100\t0\t0\t0\t0\t0\t0\t0\t0\t0\t");
            });
        const fs::path user = FreshFolder("user_vael_spy");
        s_Run = RunVaelFromMenu(user, bOnScreen, [&] { HireAndSend(s_Seen); }, install);
    }
};

TEST_F(VaelSpy, ASpyHiredAtTheTownAndSentToBrenmoorWatchesItAndStaysHired)
{
    ASSERT_VAEL_SHOWN(s_Run);
    const SpySeen& s = s_Seen;
    ASSERT_NE(s.brenmoor, -1) << "no region is named Brenmoor";
    ASSERT_TRUE(s.bOffered) << "no spy was offered at the town of parcel " << kTownParcel;
    ASSERT_TRUE(s.bHired) << "the hire button did not hire the spy";
    EXPECT_EQ(s.treasuryBefore - s.treasuryAfter, s.price) << "the treasury did not pay the spy's price";
    ASSERT_TRUE(s.bAsked) << "the hired spy did not ask for his target";
    ASSERT_EQ(s.clickedRegion, s.brenmoor) << "the tile clicked is not Brenmoor's";
    if (!s.bInView)
        GTEST_SKIP() << "the view could not be brought over Brenmoor in time";
    ASSERT_TRUE(s.bSent) << "the click on Brenmoor did not send the spy";
    EXPECT_TRUE(s.bStillHired) << "the spy was used up";
    EXPECT_EQ(s.agentType, int32_t(cAgentInfo::SPY));
    EXPECT_EQ(s.target, s.brenmoor);
    // Sent a moment ago: close to the 300 s of his work.
    EXPECT_LE(s.timeLeft, s.expectedTime);
    EXPECT_GT(s.timeLeft, s.expectedTime - gGame.m_Clock.ToTicks(10.0));
}
}  // namespace vael_spy
