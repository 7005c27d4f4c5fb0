// The click road of the kingdom map against recording fakes. A 16 x 16 map:
// parcel 1 (x < 8) is the user's city with its seed tile and building at (0, 0) and its castle
// site at (6, 12); parcel 2 (x >= 8) belongs to house 1, building at (10, 0).
// The user's armies 7 and 8 stand at (2, 10) and (3, 10), house 1's army 9 at
// (12, 10).
#include "KingdomFixture.h"

#include <functional>
#include "TestArmies.h"
#include "TestUser.h"
#include "houses/cVassalSystem.h"
#include "sound/cSoundManager.h"

class KingdomClickTest : public KingdomTest
{
protected:
    void SetUp() override
    {
        KingdomTest::SetUp();
        BuildMap(16, [](int32_t x, int32_t) { return x < 8 ? 1 : 2; });
        static constexpr float kOrigin[3] = {0, 0, 0};
        cServerResourceParcel& own =
            *GetServerGame().GetResourceLevel().m_Parcels.CreateParcel(cServerResourceParcel::KIND_CITY, 1, kOrigin);
        own.m_iOwner = 0;
        own.m_pParcelRegion = &m_OwnRecord;
        m_OwnRecord.m_uFlags = PARCEL_REGION_ON_MAP;
        m_OwnRecord.SetCastleSite(0, 6, 12);
        m_OwnRecord.SetSeedTile(0, 0, 0);
        cServerResourceParcel& foreign = GetServerGame().GetResourceLevel().m_Parcels.Add(2);
        foreign.m_iOwner = 1;
        AddTestArmy(GetServerGame().GetResourceLevel().m_Armies, 7, 0, 2, 10);
        AddTestArmy(GetServerGame().GetResourceLevel().m_Armies, 8, 0, 3, 10);
        AddTestArmy(GetServerGame().GetResourceLevel().m_Armies, 9, 1, 12, 10);
        // Land everywhere; both parcels have a seed tile, so armies may go there.
        MakeLandWithSeeds(16, {{1, 4, 4}, {2, 10, 0}});
    }

    void SelectBoth()
    {
        gGame.m_User.AddSelectedArmy(0, 7, true);
        gGame.m_User.AddSelectedArmy(0, 8, true);
    }

    // The parcel region record of the own city (its seed tile and castle site).
    cParcelRegion m_OwnRecord;
};

TEST_F(KingdomClickTest, RightClickRoadSendsTheOrderOfTheFirstTaker)
{
    struct Case
    {
        const char* name;
        std::function<void(KingdomClickTest&)> setup;
        int32_t x, y, button;
        bool used;
        std::vector<std::string> requests;
    };
    const auto none = [](KingdomClickTest&) {};
    const std::vector<Case> cases = {
        {"own parcel building", none, 1, 1, 1, true, {"MoveToParcel 7 1", "MoveToParcel 8 1"}},
        {"foreign parcel building", none, 11, 1, 1, true, {"AttackParcel 7 2", "AttackParcel 8 2"}},
        {"foreign army", none, 12, 10, 1, true, {"AttackArmy 7 9", "AttackArmy 8 9"}},
        {"own army merges the others", none, 3, 10, 1, true, {"Merge 7 8"}},
        {"landing site of an own town", none, 6, 12, 1, true, {"SeaTravelToParcel 7 1", "SeaTravelToParcel 8 1"}},
        // The selection keeps its shape: centre (2, 10) goes to (1, 8).
        {"plain ground", none, 1, 8, 1, true, {"Move 7 1 8", "Move 8 2 8"}},
        {"paused", [](KingdomClickTest&) { gGame.m_uFlags |= GAME_FLAG_GAME_PAUSED; }, 1, 1, 1, true, {}},
        {"paused on ground", [](KingdomClickTest&) { gGame.m_uFlags |= GAME_FLAG_GAME_PAUSED; }, 1, 8, 1, true, {}},
        {"troop movement disabled", [](KingdomClickTest& t) { t.m_Script.m_bNoTroops = true; }, 11, 1, 1, true, {}},
        {"troops disabled at an army", [](KingdomClickTest& t) { t.m_Script.m_bNoTroops = true; }, 12, 10, 1, true,
         {}},
        {"nothing selected", [](KingdomClickTest&) { gGame.m_User.ClearSelection(); }, 1, 1, 1, true, {}},
        // The scenario script sees the click first, then the blocking dialogs.
        {"script consumes", [](KingdomClickTest& t) { t.m_Script.m_bConsume = true; t.m_Map.m_bDialog = true; }, 1, 1,
         1, true, {}},
        {"blocking dialog", [](KingdomClickTest& t) { t.m_Map.m_bDialog = true; }, 1, 1, 1, false, {}},
        {"no tile", none, -1, 3, 1, false, {}},
        // A pending mercenary target takes the click before the armies.
        {"mercenary right click", [](KingdomClickTest&) { gGame.m_User.SetMercenaryAction(7, 5, 33); }, 12, 10, 1,
         true, {}},
        {"retainer parcel target", [](KingdomClickTest&) { gGame.m_User.SetMercenaryAction(7, 5, 33); }, 12, 10, 0,
         true, {"MercenaryTarget 0 7 5 33 2 0"}},
        {"agent army target", [](KingdomClickTest&) { gGame.m_User.SetMercenaryAction(6, 3, 4); }, 12, 10, 0,
         true, {"MercenaryTarget 0 6 3 4 9 0"}},
        {"agent house target", [](KingdomClickTest&) { gGame.m_User.SetMercenaryAction(6, 7, 4); }, 11, 1, 0,
         true, {"MercenaryTarget 0 6 7 4 1 0"}},
        {"agent region without one", [](KingdomClickTest&) { gGame.m_User.SetMercenaryAction(6, 0, 4); }, 11, 1,
         0, true, {}},
        // The vassal assignment mode takes the click after the mercenary.
        {"vassal mode", [](KingdomClickTest&) { gGame.m_User.m_bVassalAssignMode = true; }, 11, 1, 1, true, {}},
    };
    for (const Case& c : cases)
    {
        SetUp();
        SelectBoth();
        c.setup(*this);
        EXPECT_EQ(c.used, m_Map.HandleClick(c.x, c.y, c.button)) << c.name;
        EXPECT_EQ(c.requests, m_pMessages->m_Lines) << c.name;
        TearDown();
    }
}

TEST_F(KingdomClickTest, PendingModesAreClearedByTheirClick)
{
    gGame.m_User.SetMercenaryAction(7, 5, 33);
    EXPECT_TRUE(m_Map.HandleClick(11, 1, 0));
    EXPECT_FALSE(gGame.m_User.HasPendingMercenaryAction());

    // The vassal assignment click drops the selected spare vassal on the
    // parcel whose building it hits: the parcel is asked to take him.
    m_pMessages->m_Lines.clear();
    cVassalSystem vassals;
    cVassalSystem* const pSaved = g_pVassalSystem;
    g_pVassalSystem = &vassals;
    vassals.AddInGameVassal(std::make_unique<cVassal>(), 41);
    gGame.m_User.m_pResourceInterface->SelectVassal(vassals.FindVassal(41));
    gGame.m_User.m_bVassalAssignMode = true;
    EXPECT_TRUE(m_Map.HandleClick(1, 1, 0));
    EXPECT_FALSE(gGame.m_User.m_bVassalAssignMode);
    EXPECT_EQ(41, gGame.m_User.m_pResourceInterface->m_iAssignObject);
    EXPECT_EQ(1, gGame.m_User.m_pResourceInterface->m_AssignTile[0]);
    EXPECT_EQ(std::vector<std::string>{"AssignVassal 0 1 41"}, m_pMessages->m_Lines);
    // Without a vassal selected the click only ends the mode.
    m_pMessages->m_Lines.clear();
    gGame.m_User.m_pResourceInterface->ClearSelection();
    gGame.m_User.m_bVassalAssignMode = true;
    EXPECT_TRUE(m_Map.HandleClick(1, 1, 0));
    EXPECT_FALSE(gGame.m_User.m_bVassalAssignMode);
    EXPECT_TRUE(m_pMessages->m_Lines.empty());
    g_pVassalSystem = pSaved;
}

TEST_F(KingdomClickTest, LeftClicksSelect)
{
    User& user = gGame.m_User;
    // An own army: it alone is selected; with shift another is added.
    EXPECT_TRUE(m_Map.HandleClick(2, 10, 0));
    EXPECT_EQ(std::vector<int32_t>{7}, SelectedArmies(user));
    gGame.m_bShift = 1;
    EXPECT_TRUE(m_Map.HandleClick(3, 10, 0));
    EXPECT_EQ((std::vector<int32_t>{7, 8}), SelectedArmies(user));
    gGame.m_bShift = 0;
    // A foreign army is only shown.
    EXPECT_TRUE(m_Map.HandleClick(12, 10, 0));
    EXPECT_EQ(9, user.m_pResourceInterface->m_iSelectedArmy);
    EXPECT_EQ(2u, size_t(user.GetSelectedArmyCount()));
    // An own parcel's building replaces the selection with the parcel.
    EXPECT_TRUE(m_Map.HandleClick(1, 1, 0));
    EXPECT_TRUE(user.GetSelectedArmyCount() == 0);
    EXPECT_EQ(std::vector<int32_t>{1}, SelectedParcels(user));
    EXPECT_EQ(1, user.m_pResourceInterface->m_iSelectedParcel);
    // A left click next to the landing site is no landing click: plain ground
    // clears the selection.
    EXPECT_TRUE(m_Map.HandleClick(6, 12, 0));
    EXPECT_TRUE(user.GetSelectedParcelCount() == 0);
    EXPECT_TRUE(m_pMessages->m_Lines.empty());
}

TEST_F(KingdomClickTest, ClicksPlayTheFirstSelectedArmysVoice)
{
    struct Case
    {
        const char* name;
        int32_t x, y, button;
        std::vector<int32_t> voice;   // army, first event, count; empty for none
    };
    const std::vector<Case> cases = {
        {"selecting an army", 3, 10, 0, {8, 0, 3}},
        {"an order to a parcel", 11, 1, 1, {7, 7, 2}},
        {"a move on open ground", 1, 8, 1, {7, 3, 3}},
        {"merging into an own army", 3, 10, 1, {}},
    };
    for (const Case& c : cases)
    {
        SetUp();
        SelectBoth();
        GetSoundManager().m_iArmyVoiceRequests = 0;
        EXPECT_TRUE(m_Map.HandleClick(c.x, c.y, c.button)) << c.name;
        const int32_t* v = GetSoundManager().m_LastArmyVoice;
        EXPECT_EQ(c.voice.empty() ? 0 : 1, GetSoundManager().m_iArmyVoiceRequests) << c.name;
        if (!c.voice.empty())
        {
            EXPECT_EQ(c.voice, (std::vector<int32_t>{v[0], v[1], v[2]})) << c.name;
        }
        TearDown();
    }
}

TEST_F(KingdomClickTest, RightClickOnGroundCallsSelectedParcelsToArms)
{
    // The city has a vassal and a garrison army to send.
    cVassalSystem vassals;
    cVassalSystem* const pSaved = g_pVassalSystem;
    g_pVassalSystem = &vassals;
    vassals.AddInGameVassal(std::make_unique<cVassal>(), 40);
    cServerResourceParcel& town = *GetServerGame().GetResourceLevel().m_Parcels.GetParcel(1);
    town.GetParcelData().m_iVassalID = 40;
    cServerResourceArmy& garrison = AddTestArmy(GetServerGame().GetResourceLevel().m_Armies, 20, 0, 1, 1);
    garrison.GetArmyData().m_uFlags |= 0x4;
    town.GetGarrisonList().Add(&garrison);
    gGame.m_User.AddSelectedParcel(0, 1);
    EXPECT_TRUE(m_Map.HandleClick(4, 9, 1));
    town.GetGarrisonList().Clear();
    g_pVassalSystem = pSaved;
    EXPECT_EQ(std::vector<std::string>{"CallToArms 1 4 9"}, m_pMessages->m_Lines);
}

TEST_F(KingdomClickTest, SelectionBoxSelectsWhatItCovers)
{
    // A picking map: screen point (x, y) is tile (x / 10, y / 10).
    class cPickMap : public cTestKingdomMap
    {
    public:
        bool PickTile(int32_t x, int32_t y, int32_t tile[2]) override
        {
            tile[0] = x / 10, tile[1] = y / 10;
            return x >= 0 && y >= 0 && x < 160 && y < 160;
        }
    };
    cPickMap map;
    ASSERT_TRUE(map.CreateTileMap(16, 16));
    ASSERT_TRUE(map.CreateTileIdGrid(16, 16, false));
    m_OwnRecord.SetSeedTile(0, 5, 11);
    gGame.m_PlayerList.Clear();
    gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());

    // A press and release on one tile: the quad is opened to the tile's size.
    gGame.m_Mouse.m_bLeftDown = 1;
    EXPECT_TRUE(map.OnLeftButtonDown(35, 105));
    EXPECT_TRUE(map.OnMouseMove(36, 106));
    EXPECT_TRUE(map.GetSelectionBox().active);
    EXPECT_TRUE(map.OnLeftButtonUp(36, 106, 0));
    EXPECT_FALSE(map.GetSelectionBox().active);
    EXPECT_EQ(std::vector<int32_t>{8}, SelectedArmies(gGame.m_User));

    // A drag over several tiles takes every army and seed tile inside.
    gGame.m_User.ClearSelection();
    // The box starts where the first move finds the button held.
    EXPECT_TRUE(map.OnLeftButtonDown(15, 95));
    EXPECT_TRUE(map.OnMouseMove(16, 96));
    EXPECT_TRUE(map.OnMouseMove(75, 125));
    const auto& box = map.GetSelectionBox();
    EXPECT_EQ((std::vector<int32_t>{16, 96, 75, 125}), (std::vector<int32_t>{box.left, box.top, box.right, box.bottom}));
    EXPECT_TRUE(map.OnLeftButtonUp(75, 125, 0));
    gGame.m_Mouse.m_bLeftDown = 0;
    EXPECT_EQ((std::vector<int32_t>{7, 8}), SelectedArmies(gGame.m_User));
    EXPECT_EQ(std::vector<int32_t>{1}, SelectedParcels(gGame.m_User));

    // Outside the view nothing is taken; in help mode a press shows the help.
    EXPECT_FALSE(map.OnLeftButtonDown(900, 10));
    gGame.SetHelpMessageMode(true);
    EXPECT_TRUE(map.OnLeftButtonDown(121, 11));
    gGame.SetHelpMessageMode(false);
    EXPECT_TRUE(m_pMessages->m_Lines.empty());
    gGame.m_PlayerList.Clear();
}
