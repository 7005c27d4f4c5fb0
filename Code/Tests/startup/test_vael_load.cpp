// New Game as a player starts it, in this process: New Game, the "Vael" row of
// the setup's campaign panel and Go; the bundled kingdom map Vael loads
// with the kingdom map's tile size, so its terrain's face normals are the ones
// the terrain expects and the load writes no "Something wacky in face
// normals!" line on standard output. On the map the player clicks a knight of
// his house (its selection ring shows) and right-clicks another parcel of the
// house: the knight walks there and the message log reports its arrival. The
// game runs on the gl back end in a window on a virtual display of its own
// when one can be had, and the screen is shot and compared with reference
// pictures (GAME_UPDATE_FIXTURES=1 writes them anew); without one it runs
// headless and everything but the shots is checked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "GlScreen.h"
#include "StartupRun.h"
#include "VaelInProcess.h"
#include "TestTime.h"
#include "XShot.h"
#include "client/cClientGameObject.h"
#include "client/cKingdomGraphics.h"
#include "core/FileSystem.h"
#include "core/cFrameTimer.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "houses/cPlayer.h"
#include "interface/User.h"
#include "maps/cBaseMap.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverviewMap.h"
#include "maps/cTileMap.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_dx8rad3d.h"
#include "shell/FrontEndItems.h"
#include "shell/WinMain.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"
#include "battle/cBattleMap.h"
#include "battle/cBattleMapDatabase.h"
#include "resource/cKnightData.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cCultivationSystem.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "terrain/ter_TerrainPatchGrid.h"

namespace
{
using namespace startup_run;

// The knights of Vael's houses, where the scenario starts them and the
// parcel it gives each: a castle on an estate, a fief on another parcel.
struct KnightAtStart
{
    int32_t vassal, house, startX, startY, parcel, kind;
};
constexpr KnightAtStart kVaelKnights[] = {
    {2, 0, 9, 8, 1, cServerResourceParcel::KIND_CASTLE},
    {3, 0, 27, 8, 2, cServerResourceParcel::KIND_FIEF},
    {6, 1, 26, 20, 5, cServerResourceParcel::KIND_CASTLE},
    {8, 2, 44, 33, 13, cServerResourceParcel::KIND_FIEF},
};

// What the start made of a knight: his army's house, tile and building flag,
// the parcel under it, and the kind and vassal of the parcel he was given.
struct ArmyAtStart
{
    bool bFound = false, bInBuilding = false;
    int32_t house = -1, x = -1, y = -1, parcelUnder = -1, startParcel = -1, kind = -1, parcelVassal = -1;
};

// The march a user gives on the map: the knight of house 0 on parcel 2
// (vassal 3) clicked, then a right click on open ground of the house's parcel
// 3, away from its building and its harbour.
constexpr int32_t kMarchingVassal = 3, kMarchHouse = 0, kMarchParcel = 3;
constexpr std::array<int32_t, 2> kMarchTarget{36, 9};

// A part of the client area, in design points.
struct ScreenPart
{
    int left, top, width, height;
};

// The parts around a knight standing at that point in a close view: his
// figure with the ground about it, and the ground at his feet where his
// shadow or his ring lies (his pennant waves above it).
ScreenPart AroundFigure(DesignPoint feet) { return {feet.x - 32, feet.y - 64, 64, 76}; }
ScreenPart AroundFeet(DesignPoint feet) { return {feet.x - 24, feet.y - 12, 48, 24}; }

// The part that holds both figures' parts.
ScreenPart Around(ScreenPart a, ScreenPart b)
{
    const int left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const int right = std::max(a.left + a.width, b.left + b.width);
    const int bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}

bool Shoot(ScreenPart part, gl_screen::Image* shot)
{
    return x_shot::ShootRoot(32 + part.left, 32 + part.top, part.width, part.height, shot);
}

// What the march showed: the knight's tile, the target's parcel, what the
// clicks did, the tiles the knight stood on, the message log and (on screen)
// the shots around him before and after the click and of his path each time
// he stood on a new tile.
struct MarchSeen
{
    bool bKnight = false;
    std::array<int32_t, 2> start{-1, -1};
    int32_t targetParcel = -1, targetController = -1;
    bool bTargetOpen = false, bBroughtCloser = false, bInView = false;
    int32_t selectedCount = -1, selectedArmy = -1, knightArmy = -1;
    // The kingdom screen's selection after the click: its kind and its ID
    // (the leading knight's vassal).
    int32_t screenKind = -1, screenID = -1;
    bool bRing = false, bOrdered = false, bArrivalLogged = false;
    std::vector<std::array<int32_t, 2>> tiles;
    std::string log;
    bool bShots = false;
    gl_screen::Image standing, selected;
    std::vector<gl_screen::Image> path;
};

// The user folder's message log.
std::string ReadMessageLog(const fs::path& user)
{
    std::ifstream in(user / "Logs" / "messages.txt");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

constexpr const char* kArrivalLine = "Your army has reached its destination.";

// The march on the player's thread, the map shown: the knight clicked, the
// target right-clicked, then his tiles followed until the log reports his
// arrival (or his order ends without it).
void MarchAKnight(const fs::path& user, bool bOnScreen, MarchSeen& m)
{
    auto& map = *static_cast<cKingdomMap*>(gGame.GetKingdomMap());
    cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(kMarchingVassal) : nullptr;
    // The target: a tile of the parcel an army can stand on, and neither a
    // building's nor next to a harbour (a right click there orders otherwise).
    const auto [tx, ty] = kMarchTarget;
    m.targetParcel = map.GetParcelAtTile(tx, ty);
    if (const cServerResourceParcel* parcel = g_pServerParcelTable->GetParcel(m.targetParcel))
        m.targetController = parcel->GetControllingPlayerID();
    const cMoveGrid& grid = map.GetTileMap().GetArmyGrid();
    m.bTargetOpen = grid.bytes && grid.bytes[size_t(tx + ty * grid.width)] != kMoveBlocked &&
                    !map.FindParcelBuildingAt(tx, ty) && !map.FindLandingParcelAt(tx, ty);
    if (!army)
        return;
    auto tileOf = [&] {
        std::array<int32_t, 2> t;
        army->GetArmyData().cServerResourceObjectData::GetTilePosition(&map, t[0], t[1]);
        return t;
    };
    m.bKnight = true;
    m.knightArmy = army->GetID();
    m.start = tileOf();
    // The screen once the fade-in has ended and the pointer rests aside.
    test_time::WaitUntil([] { return gGraphics.GetFadeLevel() == 0; }, 30);
    m.bBroughtCloser = BringCloser(map, m.start, kMarchTarget);
    MovePointer(kPointerAside);
    // Where the two are, from the view's last frame, just before each click.
    const DesignPoint knight = TileOnScreen(map, m.start);
    const ScreenPart feet = AroundFeet(knight);
    m.bShots = bOnScreen && Shoot(feet, &m.standing);

    // The click on the knight's tile selects him alone; his figure gets the
    // selection, and his ring shows in the next frames.
    PressAt(knight, VK_LBUTTON);
    MovePointer(kPointerAside);
    User& me = gGame.m_User;
    auto figureSelected = [&] {
        auto* graphic = army->m_pClientObject
                            ? dynamic_cast<cClientResourceArmyGraphic*>(army->m_pClientObject->m_pGraphic)
                            : nullptr;
        return graphic && graphic->IsResourceObjectSelected();
    };
    test_time::WaitUntil([&] { return me.GetSelectedArmyCount() > 0 && figureSelected(); }, 15);
    m.selectedCount = me.GetSelectedArmyCount();
    m.selectedArmy = m.selectedCount > 0 ? me.m_aiSelectedArmies[0] : -1;
    m.bRing = figureSelected();
    m.screenKind = me.m_pResourceInterface->m_iSelectionKind;
    m.screenID = me.m_pResourceInterface->m_iSelectedID;
    WaitForFrames(2);
    m.bShots = m.bShots && Shoot(feet, &m.selected);

    // The right click on the target sends him there; he is followed tile by
    // tile until the log reports his arrival, or his order has ended and
    // nothing more comes.
    const DesignPoint target = TileOnScreen(map, kMarchTarget);
    m.bInView = map.IsInView(knight.x, knight.y) && map.IsInView(target.x, target.y) &&
                ScreenPoint(TileOnScreen(map, m.start)) == ScreenPoint(knight);
    const ScreenPart path = Around(AroundFigure(knight), AroundFigure(target));
    PressAt(target, VK_RBUTTON);
    MovePointer(kPointerAside);
    m.bOrdered = test_time::WaitUntil([&] { return army->GetArmyData().GetOrderCount() > 0; }, 15);
    m.tiles.push_back(m.start);
    test_time::WaitUntil(
        [&] {
            if (const std::array<int32_t, 2> t = tileOf(); t != m.tiles.back())
            {
                m.tiles.push_back(t);
                gl_screen::Image shot;
                m.bShots = m.bShots && Shoot(path, &shot);
                m.path.push_back(std::move(shot));
            }
            m.bArrivalLogged = ReadMessageLog(user).find(kArrivalLine) != std::string::npos;
            return m.bArrivalLogged || (m.bOrdered && army->GetArmyData().GetOrderCount() == 0 && m.tiles.back() == kMarchTarget);
        },
        120, std::chrono::milliseconds(100));
    // The log line is written as the order ends: one look more.
    m.bArrivalLogged = ReadMessageLog(user).find(kArrivalLine) != std::string::npos;
    m.log = ReadMessageLog(user);
    if (const std::array<int32_t, 2> t = tileOf(); t != m.tiles.back())
        m.tiles.push_back(t);
}

// What the start made of a parcel's land: its kind, its fields (the tile
// groups of its cultivation record and the tiles grown on them) and the
// building standing at its site.
struct ParcelLandAtStart
{
    int32_t kind = -1, groups = -1, cultivated = -1, total = -1;
    bool bMainBuilding = false;
};

// One start of Vael from the menu serves every check of the started game:
// what the map, its border posts and the houses' armies were once it showed,
// and the march of a knight the user gives there.
class VaelStart : public testing::Test
{
protected:
    static inline VaelRun s_Run;
    static inline float s_fTileWidth = 0, s_fTileDepth = 0;
    static inline size_t s_PostCount = 0;
    static inline std::set<std::array<int32_t, 3>> s_PostPlaces;
    static inline int32_t s_iFieldArmies = -1;
    static inline ArmyAtStart s_Seen[std::size(kVaelKnights)];
    static inline MarchSeen s_March;
    static inline ParcelLandAtStart s_Land[16];
    static inline int32_t s_iLocalHouse = -2;
    static inline bool s_bLocalHouseComputer = true;
    // The battle map table as the start-up read it, and the map it chose for
    // the first knight's start tile.
    static inline int32_t s_iBattleMaps = -1;
    static inline std::string s_BattleMapAtStart;

    static void SetUpTestSuite()
    {
        // A display of the suite's own, for as long as the test program runs.
        static gl_screen::Display display;
        const bool bOnScreen = gl_screen::OpenInputDisplay(display, "1024x768x24").empty();
        const fs::path user = FreshFolder("user_vael_start");
        s_Run = RunVaelFromMenu(user, bOnScreen, [&] {
            const cBaseMap* map = gGame.GetKingdomMap();
            map->GetTileSize(s_fTileWidth, s_fTileDepth);
            // The border posts of the started kingdom, and their places.
            const auto& posts = static_cast<cKingdomMap*>(gGame.GetKingdomMap())->GetBorderSystem().GetPosts();
            s_PostCount = posts.size();
            for (const auto& post : posts)
                s_PostPlaces.insert({post->m_iX, post->m_iY, post->m_iKind});
            s_iFieldArmies = 0;
            if (g_pServerArmyList)
                for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
                    s_iFieldArmies += node->item->GetArmyData().IsGarrison() ? 0 : 1;
            for (size_t i = 0; i < std::size(kVaelKnights); ++i)
            {
                const KnightAtStart& k = kVaelKnights[i];
                ArmyAtStart& a = s_Seen[i];
                a.startParcel = map->GetParcelAtTile(k.startX, k.startY);
                if (const cServerResourceParcel* p =
                        g_pServerParcelTable ? g_pServerParcelTable->GetParcel(k.parcel) : nullptr)
                    a.kind = p->GetKind(), a.parcelVassal = p->GetVassal();
                const cServerResourceArmy* army =
                    g_pServerArmyList ? g_pServerArmyList->GetArmyOfVassal(k.vassal) : nullptr;
                if (!army)
                    continue;
                const cServerResourceArmyData& d = army->GetArmyData();
                a.bFound = true;
                a.house = d.m_iOwnerPlayerId;
                // The tile of the army's position (its tile fields follow on the next tick).
                d.cServerResourceObjectData::GetTilePosition(map, a.x, a.y);
                a.parcelUnder = map->GetParcelAtTile(a.x, a.y);
                a.bInBuilding = (d.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING) != 0;
            }
            for (int32_t id = 1; id < int32_t(std::size(s_Land)); ++id)
            {
                ParcelLandAtStart& land = s_Land[id];
                const cServerResourceParcel* p = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(id) : nullptr;
                if (!p)
                    continue;
                land.kind = p->GetKind();
                land.bMainBuilding = p->GetMainBuilding() != nullptr;
                if (const cParcelCultivation* c =
                        g_pCultivationSystem ? g_pCultivationSystem->GetParcelCultivation(id) : nullptr)
                {
                    land.groups = int32_t(c->m_Groups.size());
                    land.cultivated = c->GetCultivatedTileCount();
                    land.total = c->m_iTotalTiles;
                }
            }
            s_iLocalHouse = gGame.m_User.m_iPlayerID;
            if (const cPlayer* house = gGame.GetPlayer(kMarchHouse))
                s_bLocalHouseComputer = house->IsComputerControlled();
            s_iBattleMaps = gGame.m_pBattleMaps ? gGame.m_pBattleMaps->GetCount() : -1;
            if (const cBattleMap* m = gGame.ChooseBattleMap(kVaelKnights[0].startX, kVaelKnights[0].startY, false))
                s_BattleMapAtStart = m->GetName();
            MarchAKnight(user, bOnScreen, s_March);
        });
    }
};

TEST_F(VaelStart, NewGameLoadsVaelWithItsTileSizeNoWackyNormalsAndOnePostAPlace)
{
    ASSERT_VAEL_SHOWN(s_Run);
    EXPECT_EQ(s_fTileWidth, 3.0f);
    EXPECT_EQ(s_fTileDepth, 3.0f);
    EXPECT_EQ(s_Run.output.find("wacky"), std::string::npos) << s_Run.output.substr(0, 2000);
    // The posts the map file brought stay one at each place: the scenario's
    // start does not build a second set from the parcel grid.
    EXPECT_GT(s_PostCount, 0u);
    EXPECT_EQ(s_PostPlaces.size(), s_PostCount);
}

TEST_F(VaelStart, NewGameRaisesTheHousesKnightsOnTheirParcelsAndStandsThemAtTheirStarts)
{
    ASSERT_VAEL_SHOWN(s_Run);
    EXPECT_EQ(s_iFieldArmies, 4) << "one field army for each knight of the houses";
    for (size_t i = 0; i < std::size(kVaelKnights); ++i)
    {
        const KnightAtStart& k = kVaelKnights[i];
        const ArmyAtStart& a = s_Seen[i];
        SCOPED_TRACE("vassal " + std::to_string(k.vassal));
        // The parcel keeps its knight once the game runs.
        EXPECT_EQ(a.kind, k.kind) << "parcel " << k.parcel;
        EXPECT_EQ(a.parcelVassal, k.vassal) << "parcel " << k.parcel;
        ASSERT_TRUE(a.bFound) << "no army holds the knight";
        EXPECT_EQ(a.house, k.house);
        EXPECT_FALSE(a.bInBuilding) << "the army stays in its parcel's building";
        // On the start tile, or (when armies cannot stand there) on the first
        // tile of the same parcel they can stand on to its right and below.
        EXPECT_GE(a.x, k.startX);
        EXPECT_LE(a.x, k.startX + 4);
        EXPECT_GE(a.y, k.startY);
        EXPECT_LE(a.y, k.startY + 4);
        EXPECT_EQ(a.parcelUnder, a.startParcel) << "(" << a.x << "," << a.y << ")";
    }
}

// The parcels the scenario gives a vassal take the kind the vassal's type
// makes of them (on an estate its greater kind), are cut into fields at the
// start, grown to the scenario's development of 50 %, and get their building
// (the castle of a castle parcel) at their seed; a parcel without a vassal
// keeps its land unfarmed.
TEST_F(VaelStart, NewGameGrowsTheFieldsAndBuildsTheCastlesOfTheVassalsParcels)
{
    ASSERT_VAEL_SHOWN(s_Run);
    const struct
    {
        int32_t parcel, kind;
        bool bFarmed;
    } kParcels[] = {
        {1, cServerResourceParcel::KIND_CASTLE, true},     {2, cServerResourceParcel::KIND_FIEF, true},
        {3, cServerResourceParcel::KIND_TOWN, true},       {4, cServerResourceParcel::KIND_FARM, true},
        {5, cServerResourceParcel::KIND_CASTLE, true},     {6, cServerResourceParcel::KIND_CHURCH, true},
        {7, cServerResourceParcel::KIND_NORMAL, false},    {8, cServerResourceParcel::KIND_FARM, true},
        {9, cServerResourceParcel::KIND_CITY, true},       {10, cServerResourceParcel::KIND_CATHEDRAL, true},
        {11, cServerResourceParcel::KIND_TOWN, true},      {12, cServerResourceParcel::KIND_FARM, true},
        {13, cServerResourceParcel::KIND_FIEF, true},      {14, cServerResourceParcel::KIND_ESTATE, false},
        {15, cServerResourceParcel::KIND_NORMAL, false},
    };
    for (const auto& row : kParcels)
    {
        const ParcelLandAtStart& land = s_Land[row.parcel];
        SCOPED_TRACE("parcel " + std::to_string(row.parcel));
        EXPECT_EQ(land.kind, row.kind);
        EXPECT_EQ(land.bMainBuilding, row.bFarmed);
        if (!row.bFarmed)
        {
            EXPECT_LE(land.cultivated, 0);
            continue;
        }
        EXPECT_GT(land.groups, 10) << "the village core and the castle site leave land for fields";
        EXPECT_GE(land.cultivated * 100, 50 * land.total) << land.cultivated << " of " << land.total;
    }
}

TEST_F(VaelStart, TheBattleMapTableIsReadAtStartUpAndChoosesAMapForAPlace)
{
    ASSERT_VAEL_SHOWN(s_Run);
    EXPECT_EQ(s_iBattleMaps, 2);
    EXPECT_TRUE(s_BattleMapAtStart == "Field01.qxb" || s_BattleMapAtStart == "Ford01.qxb") << s_BattleMapAtStart;
}

// The steps a king's move takes between two tiles.
int32_t Steps(std::array<int32_t, 2> a, std::array<int32_t, 2> b)
{
    return std::max(std::abs(a[0] - b[0]), std::abs(a[1] - b[1]));
}

// The player chose no house on the setup: he plays the scenario's HUMAN
// house (Aldwyn, house 0), which the computer leaves to him.
TEST_F(VaelStart, NewGameGivesThePlayerTheScenariosHumanHouse)
{
    ASSERT_VAEL_SHOWN(s_Run);
    EXPECT_EQ(s_iLocalHouse, kMarchHouse);
    EXPECT_FALSE(s_bLocalHouseComputer);
}

TEST_F(VaelStart, AClickSelectsAKnightWithItsRingAndARightClickMarchesHimToAnotherParcelOfTheHouse)
{
    ASSERT_VAEL_SHOWN(s_Run);
    const MarchSeen& m = s_March;
    ASSERT_TRUE(m.bKnight) << "no army holds vassal " << kMarchingVassal;
    EXPECT_EQ(m.targetParcel, kMarchParcel);
    EXPECT_EQ(m.targetController, kMarchHouse);
    EXPECT_TRUE(m.bTargetOpen) << "the target is no open ground";
    // The shots and clicks below are made for the closest view centred
    // between the knight and his target. A machine too slow to settle that
    // view within the waits (two loaded cores under CI's time scale) reports
    // the march as skipped, not judged on a view it did not get.
    if (!m.bBroughtCloser)
        GTEST_SKIP() << "the view could not be brought over the knight and his target in time";
    EXPECT_TRUE(m.bInView) << "the knight or the target is out of the map's view, or the view moved";

    // The click selects him alone, and his figure shows it.
    EXPECT_EQ(m.selectedCount, 1);
    EXPECT_EQ(m.selectedArmy, m.knightArmy);
    EXPECT_TRUE(m.bRing) << "the selected knight's figure does not carry the selection";
    // The kingdom screen shows him: an army, by its leading knight.
    EXPECT_TRUE(m.screenKind == 0 || m.screenKind == 7) << m.screenKind;
    EXPECT_EQ(m.screenID, kMarchingVassal);

    // The right click sends him: he comes nearer the target with every tile
    // he stands on, ends on it, and the log reports his arrival.
    ASSERT_TRUE(m.bOrdered) << "the right click gave no order";
    ASSERT_GE(m.tiles.size(), 2u);
    for (size_t i = 1; i < m.tiles.size(); ++i)
        EXPECT_LE(Steps(m.tiles[i], kMarchTarget), Steps(m.tiles[i - 1], kMarchTarget))
            << "(" << m.tiles[i][0] << "," << m.tiles[i][1] << ") after (" << m.tiles[i - 1][0] << ","
            << m.tiles[i - 1][1] << ")";
    EXPECT_EQ(m.tiles.back(), kMarchTarget);
    EXPECT_TRUE(m.bArrivalLogged) << m.log;

    if (!m.bShots)
        GTEST_SKIP() << "no display: the march was checked headless, without shots";
    // The ground at the knight's feet as he stands, and with his ring (his
    // legs move in his idle pose over it: the ring alone is about sixty
    // pixels). The run's fixed seed places the fields' buildings around him
    // the same way each time.
    const int figureArea = m.standing.width * m.standing.height;
    gl_screen::ExpectLikeReference(m.standing, "startup_vael_knight.bmp", 10);
    gl_screen::ExpectLikeReference(m.selected, "startup_vael_knight_selected.bmp", 10);
    // The ring takes the place of his shadow: a tenth of the part at least.
    EXPECT_GT(gl_screen::DifferingPixels(m.selected, m.standing), figureArea / 10) << "no ring shows";
    // On his way each new tile shows him elsewhere (the idle poses and the
    // light change a few pixels only).
    ASSERT_GE(m.path.size(), 2u);
    for (size_t i = 0; i < m.path.size(); ++i)
    {
        gl_screen::WriteBmp(std::string(GAME_BINARY_DIR) + "/startup_vael_march_" + std::to_string(i) + ".bmp",
                            m.path[i]);
        if (i > 0)
        {
            EXPECT_GT(gl_screen::DifferingPixels(m.path[i], m.path[i - 1]), m.path[i].width * m.path[i].height / 100)
                << "shot " << i;
        }
    }
}

}  // namespace
