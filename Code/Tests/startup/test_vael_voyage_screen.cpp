// A voyage on "Vael" as the player gives it, in this process: house A's knight
// of parcel 2 clicked and marched to the port town (parcel 3) with a right
// click on it; there a right click on the sea puts his army aboard a ship of
// the port, which sails out; a right click on the ground of house C's port
// city (parcel 9) sends the ship there, along the sea, and the army lands on the city's
// quay. The kingdom is shot at the port, at sea and at the landing (written
// beside the tests).
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "GlScreen.h"
#include "StartupRun.h"
#include "TestTime.h"
#include "VaelInProcess.h"
#include "XShot.h"
#include "houses/cParcelRegion.h"
#include "interface/User.h"
#include "maps/cKingdomMap.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerShipList.h"
#include "shell/util_Game.h"

namespace vael_voyage
{
using namespace startup_run;

constexpr int32_t kKnightVassal = 3, kPortTown = 3, kPortCity = 9, kHouseA = 0, kHouseC = 2;
constexpr int kClientWidth = 800, kClientHeight = 600;
// The map's tile flags: land, open sea a ship can be sent to, a tile a tree
// or building blocks, a building's tile.
constexpr uint32_t kLandTile = 0x10, kSeaTile = 0x1000, kBlockedTile = 0x20, kBuildingTile = 0x200;

struct VoyageSeen
{
    int32_t townKind = -1, cityKind = -1, townOwner = -1, cityOwner = -1;
    bool bTownPort = false, bCityPort = false;
    bool bArmy = false, bInView = false, bSelected = false, bAtPort = false, bSeaFound = false, bSeaInView = false,
         bSeaTile = false, bAboard = false,
         bCityInView = false, bSentToCity = false, bLanded = false;
    std::array<int32_t, 2> knightTile{-1, -1}, townSite{-1, -1}, citySite{-1, -1}, seaTile{-1, -1}, pickedSea{-1, -1}, cityGround{-1, -1},
        landedTile{-1, -1};
    int32_t parcelAtPort = -1, landedParcel = -1, boardTick = -1, landTick = -1, shipsAtSea = -1;
    // The army's tiles while it was aboard, looked at twice a second.
    std::vector<std::array<int32_t, 2>> aboard;
    int32_t aboardOnWater = 0;
    bool bShotPort = false, bShotSea = false, bShotLanded = false;
    gl_screen::Image atPort, atSea, landed;
};

bool ShootClient(gl_screen::Image* shot) { return x_shot::ShootRoot(32, 32, kClientWidth, kClientHeight, shot); }

std::array<int32_t, 2> TileOf(cBaseMap& map, const cServerResourceArmy& army)
{
    std::array<int32_t, 2> t{-1, -1};
    army.GetArmyData().cServerResourceObjectData::GetTilePosition(&map, t[0], t[1]);
    return t;
}

int32_t Distance2(std::array<int32_t, 2> a, std::array<int32_t, 2> b)
{
    return (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]);
}

bool IsOpenSea(cKingdomMap& map, std::array<int32_t, 2> t)
{
    return map.ContainsTile(t[0], t[1]) && (map.GetTileFlags(t[0], t[1]) & kSeaTile) &&
           !(map.GetTileFlags(t[0], t[1]) & kLandTile) && map.GetMoveCost(false, t[0], t[1]) != kMoveBlocked;
}

// The open sea nearest the port whose tiles around are sea too (of two
// equally near, the one nearer the port city): where the first right click
// sends the ship, on its way.
bool SeaTileOffThePort(cKingdomMap& map, std::array<int32_t, 2> port, std::array<int32_t, 2> city,
                       std::array<int32_t, 2>& sea)
{
    int32_t best = -1, bestCity = -1;
    for (int32_t y = port[1] - 20; y <= port[1] + 20; ++y)
        for (int32_t x = port[0] - 20; x <= port[0] + 20; ++x)
        {
            bool open = true;
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    open = open && IsOpenSea(map, {x + dx, y + dy});
            if (!open)
                continue;
            const int32_t d = Distance2({x, y}, port), c = Distance2({x, y}, city);
            if (best < 0 || d < best || (d == best && c < bestCity))
                best = d, bestCity = c, sea = {x, y};
        }
    return best >= 0;
}

// The point of the view a click on the tile takes: the tile's middle when the
// map picks open sea there (the picking meets the water, not the sea bed).
bool SeaPointOnScreen(cKingdomMap& map, std::array<int32_t, 2> sea, DesignPoint& at, std::array<int32_t, 2>& picked)
{
    at = TileOnScreen(map, sea);
    int32_t tile[2] = {-1, -1};
    const bool bPicked = map.IsInView(at.x, at.y) && map.PickTile(at.x, at.y, tile);
    picked = {tile[0], tile[1]};
    return bPicked && IsOpenSea(map, picked);
}

// Open ground of the port city a few tiles from its quay, where no building
// stands: a right click there sends the ship to the city (a click on a
// foreign quay itself is no order).
bool CityGroundNearTheQuay(cKingdomMap& map, std::array<int32_t, 2> quay, std::array<int32_t, 2>& ground)
{
    int32_t best = -1;
    for (int32_t y = quay[1] - 8; y <= quay[1] + 8; ++y)
        for (int32_t x = quay[0] - 8; x <= quay[0] + 8; ++x)
        {
            if (!map.ContainsTile(x, y) || map.GetParcelAtTile(x, y) != kPortCity)
                continue;
            const uint32_t flags = map.GetTileFlags(x, y);
            const int32_t d = Distance2({x, y}, quay);
            if (!(flags & kLandTile) || (flags & (kBlockedTile | kBuildingTile)) || d < 9)
                continue;
            if (best < 0 || d < best)
                best = d, ground = {x, y};
        }
    return best >= 0;
}

void SailToTheCity(bool bOnScreen, VoyageSeen& s)
{
    auto& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    const cServerResourceParcel* town = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(kPortTown) : nullptr;
    const cServerResourceParcel* city = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(kPortCity) : nullptr;
    if (!town || !city)
        return;
    s.townKind = town->GetKind(), s.cityKind = city->GetKind();
    s.townOwner = town->GetOwnerPlayerID(), s.cityOwner = city->GetOwnerPlayerID();
    s.bTownPort = town->IsPortTown(), s.bCityPort = city->IsPortTown();
    cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kKnightVassal) : nullptr;
    if (!army || !s.bTownPort || !s.bCityPort)
        return;
    s.bArmy = true;
    s.knightTile = TileOf(map, *army);
    town->GetCastleSiteTile(s.townSite[0], s.townSite[1]);
    city->GetCastleSiteTile(s.citySite[0], s.citySite[1]);

    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    auto inView = [&](std::array<int32_t, 2> tile) {
        const DesignPoint at = TileOnScreen(map, tile);
        return map.IsInView(at.x, at.y);
    };
    s.bInView = BringCloserUntil(map, s.knightTile, s.townSite,
                                 [&] { return inView(s.knightTile) && inView(s.townSite); });
    MovePointer(kPointerAside);
    if (!s.bInView)
        return;

    // The knight clicked, then his house's port town right-clicked: he marches there.
    User& me = gGame.m_User;
    PressAt(TileOnScreen(map, s.knightTile), VK_LBUTTON);
    MovePointer(kPointerAside);
    s.bSelected = test_time::WaitUntil(
        [&] { return me.GetSelectedArmyCount() == 1 && me.m_aiSelectedArmies[0] == army->GetID(); }, 15);
    if (!s.bSelected)
        return;
    PressAt(TileOnScreen(map, s.townSite), VK_RBUTTON);
    MovePointer(kPointerAside);
    auto onTheTown = [&] {
        const std::array<int32_t, 2> t = TileOf(map, *army);
        return map.GetParcelAtTile(t[0], t[1]) == kPortTown;
    };
    s.bAtPort = test_time::WaitUntil(onTheTown, 150, std::chrono::milliseconds(200));
    // There he halts (his march ends at the parcel's building).
    test_time::WaitUntil([&] { return army->GetArmyData().GetOrderCount() == 0; }, 20, std::chrono::milliseconds(200));
    s.bAtPort = s.bAtPort && onTheTown();
    const std::array<int32_t, 2> port = TileOf(map, *army);
    s.parcelAtPort = map.GetParcelAtTile(port[0], port[1]);
    if (!s.bAtPort)
        return;

    // The view over the sea off the port, then a right click on the sea: a
    // ship of the port takes the army aboard and sails there.
    DesignPoint seaPoint{};
    s.bSeaFound = SeaTileOffThePort(map, port, s.citySite, s.seaTile);
    s.bSeaInView = s.bSeaFound &&
                   BringCloserUntil(map, s.seaTile, s.seaTile, [&] { return inView(s.seaTile); });
    s.bSeaTile = s.bSeaInView && SeaPointOnScreen(map, s.seaTile, seaPoint, s.pickedSea);
    MovePointer(kPointerAside);
    if (!s.bSeaTile)
        return;
    WaitForFrames(3);
    s.bShotPort = bOnScreen && ShootClient(&s.atPort);
    PressAt(seaPoint, VK_RBUTTON);
    MovePointer(kPointerAside);
    s.bAboard = test_time::WaitUntil([&] { return army->IsOnShip(); }, 30);
    if (!s.bAboard)
        return;
    s.boardTick = GetServerGame().m_iTick;
    std::atomic<bool> bWatching{true};
    std::thread watch([&] {
        while (bWatching && army->IsOnShip())
        {
            const std::array<int32_t, 2> t = TileOf(map, *army);
            if (s.aboard.empty() || s.aboard.back() != t)
                s.aboard.push_back(t);
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    // The ship out at sea, off the port, shot there.
    test_time::WaitUntil([&] { return Distance2(TileOf(map, *army), port) >= 9; }, 30);
    WaitForFrames(3);
    s.bShotSea = bOnScreen && army->IsOnShip() && ShootClient(&s.atSea);

    // The view over the port city, then a right click on its ground.
    s.bCityInView = CityGroundNearTheQuay(map, s.citySite, s.cityGround) &&
                    BringCloserUntil(map, s.cityGround, s.cityGround, [&] { return inView(s.cityGround); });
    MovePointer(kPointerAside);
    if (s.bCityInView && army->IsOnShip())
    {
        PressAt(TileOnScreen(map, s.cityGround), VK_RBUTTON);
        MovePointer(kPointerAside);
        s.bSentToCity = test_time::WaitUntil(
            [&] {
                const cServerResourceShip* ship = g_pServerShipList ? g_pServerShipList->GetShipCarryingArmy(army) : nullptr;
                return (ship && ship->GetShipData().m_iDestinationParcelID == kPortCity) || !army->IsOnShip();
            },
            15);
        s.bLanded = test_time::WaitUntil([&] { return !army->IsOnShip(); }, 120, std::chrono::milliseconds(100));
    }
    bWatching = false;
    watch.join();
    if (!s.bLanded)
        return;
    s.landTick = GetServerGame().m_iTick;
    s.landedTile = TileOf(map, *army);
    s.landedParcel = map.GetParcelAtTile(s.landedTile[0], s.landedTile[1]);
    s.shipsAtSea = 0;
    if (g_pServerShipList)
        for (const auto& ship : g_pServerShipList->GetShips())
            s.shipsAtSea += ship && ship->GetShipData().GetArmyAboard() ? 1 : 0;
    for (const auto& t : s.aboard)
        s.aboardOnWater += (map.GetTileFlags(t[0], t[1]) & kLandTile) ? 0 : 1;
    WaitForFrames(5);
    s.bShotLanded = bOnScreen && ShootClient(&s.landed);
}

class VaelVoyage : public testing::Test
{
protected:
    static inline VaelRun s_Run;
    static inline VoyageSeen s_Seen;

    static void SetUpTestSuite()
    {
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        const fs::path user = FreshFolder("user_vael_voyage");
        s_Run = RunVaelFromMenu(user, bOnScreen, [&] { SailToTheCity(bOnScreen, s_Seen); });
        const std::string dir = std::string(GAME_BINARY_DIR) + "/startup_vael_voyage_";
        if (s_Seen.bShotPort)
            gl_screen::WriteBmp(dir + "port.bmp", s_Seen.atPort);
        if (s_Seen.bShotSea)
            gl_screen::WriteBmp(dir + "sea.bmp", s_Seen.atSea);
        if (s_Seen.bShotLanded)
            gl_screen::WriteBmp(dir + "landed.bmp", s_Seen.landed);
    }
};

TEST_F(VaelVoyage, HouseAHoldsAPortTownAndHouseCAPortCity)
{
    ASSERT_VAEL_SHOWN(s_Run);
    EXPECT_EQ(s_Seen.townKind, int32_t(cServerResourceParcel::KIND_TOWN));
    EXPECT_EQ(s_Seen.cityKind, int32_t(cServerResourceParcel::KIND_CITY));
    EXPECT_EQ(s_Seen.townOwner, kHouseA);
    EXPECT_EQ(s_Seen.cityOwner, kHouseC);
    EXPECT_TRUE(s_Seen.bTownPort);
    EXPECT_TRUE(s_Seen.bCityPort);
}

TEST_F(VaelVoyage, TheKnightMarchesToThePortBoardsAShipOnARightClickOnTheSeaAndLandsAtThePortCity)
{
    ASSERT_VAEL_SHOWN(s_Run);
    const VoyageSeen& s = s_Seen;
    ASSERT_TRUE(s.bArmy) << "no army holds vassal " << kKnightVassal << " or the ports are none";
    if (!s.bInView)
        GTEST_SKIP() << "the view could not be brought over the knight and the port in time";
    ASSERT_TRUE(s.bSelected) << "the click did not select the knight";
    ASSERT_TRUE(s.bAtPort) << "the knight did not reach the port town; he stands on parcel " << s.parcelAtPort;
    ASSERT_TRUE(s.bSeaFound) << "no open sea off the port";
    if (!s.bSeaInView)
        GTEST_SKIP() << "the view could not be brought over the sea off the port in time";
    ASSERT_TRUE(s.bSeaTile) << "the view's point of the sea at (" << s.seaTile[0] << "," << s.seaTile[1]
                            << ") picks the tile (" << s.pickedSea[0] << "," << s.pickedSea[1] << ")";
    ASSERT_TRUE(s.bAboard) << "the right click on the sea at (" << s.seaTile[0] << "," << s.seaTile[1]
                           << ") put the army on no ship";
    if (!s.bCityInView)
        GTEST_SKIP() << "the view could not be brought over the port city in time";
    ASSERT_TRUE(s.bSentToCity) << "the right click on the port city did not send the ship there";
    ASSERT_TRUE(s.bLanded) << "the army is still at sea";
    // Landed on the city's quay, its ship gone from the sea.
    EXPECT_EQ(s.landedParcel, kPortCity);
    EXPECT_EQ(s.landedTile, s.citySite);
    EXPECT_EQ(s.shipsAtSea, 0);
    // The voyage went over water, and took game time.
    EXPECT_GE(s.aboard.size(), 3u);
    EXPECT_GE(s.aboardOnWater * 2, int32_t(s.aboard.size())) << s.aboardOnWater << " of " << s.aboard.size();
    EXPECT_GT(s.landTick, s.boardTick);

    if (!s.bShotPort)
        GTEST_SKIP() << "no display: the voyage was checked headless, without shots";
    EXPECT_TRUE(s.bShotSea) << "the ship was not shot at sea off the port";
    ASSERT_TRUE(s.bShotLanded);
    // The landing is far from the port: another part of the kingdom shows.
    EXPECT_GT(gl_screen::DifferingPixels(s.landed, s.atPort), kClientWidth * kClientHeight / 20);
}

}  // namespace vael_voyage
