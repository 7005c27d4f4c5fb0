// The castle upgrade panel and the ransom dialogs with the staged dialog
// project: the rows a castle can be rebuilt in and what OK asks the server,
// the OK button against the treasury; the knights of a ransom offer with
// their costs, the totals and honor the marks give, what each send and decline
// asks the server, the knights that leave the negotiations, the offers as the
// notifications bring them, and the offers' save record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../shell/ShellFixture.h"
#include "TestCastleLayouts.h"
#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "dialog/DlgListbox.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/CastleRansomDialogs.h"
#include "interface/cRansomOffer.h"
#include "interface/cUIMessageSystem.h"
#include "net/RecordingGames.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceCastleParcel.h"
#include "shell/cGameCallbackTable.h"

namespace
{
using C = cServerResourceCastleParcel;
// The ids match the order in which SetUp adds the two houses, so kUser is the first and kCaptor
// the second. The castle's vassal shares one database with the test knights, and 7 stays clear of
// their ids 1 to 3.
constexpr int32_t kUser = 0, kCaptor = 1, kCastleVassal = 7;
constexpr int32_t kCastleParcel = 12;
constexpr float kCastleOrigin[3] = {0, 0, 0};

// Layouts are given the address of this component type, so it has static storage and outlives each
// layout the tests build from it.
const cCastleComponentType kCastleWall = TestComponentType("Wall_Stone", 0, 10, 4);

// Points the game's global vassal and rating systems at members of the fixture for the length of
// one test. As gtest builds a new fixture for each test, ids such as knight 1 can be registered
// again in the next one.
class CastleRansomTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
        // These words appear in the listbox rows, so the row texts the tests expect, such as "Sir
        // 1|100|Abandon", depend on them.
        InstallTexts({{u"T_RepairCurrentCastle", u"Repair"}, {u"T_Ransom", u"Ransom"}, {u"T_Execute", u"Execute"},
                      {u"T_Abandon", u"Abandon"}});
        // The list has to be empty before the two houses are added, or their ids would not be 0
        // and 1.
        gGame.m_PlayerList.Clear();
        gGame.m_PlayerList.Add();
        gGame.m_PlayerList.Add();
        gGame.m_User.m_iPlayerID = kUser;
        m_pSavedVassals = g_pVassalSystem;
        g_pVassalSystem = &m_Vassals;
        m_pSavedRatings = g_pRatingSystem;
        g_pRatingSystem = &m_Ratings;
        GetKnightList().DeleteAll();
        g_KnightTuning = cKnightTuning();
        // Round costs that tell the three power levels apart: lesser 100, common 200, regional
        // 300. Tests that run start.gs get the game's own costs in their place.
        g_KnightTuning.m_RansomCost[0] = 100, g_KnightTuning.m_RansomCost[1] = 200, g_KnightTuning.m_RansomCost[2] = 300;
        cCastleLayoutList::Get().Clear();
        GetServerGame().GetResourceLevel().m_Parcels.Clear();
        // The offers and the current-offer pointers are globals, so a test must not start with
        // what another one left there.
        ClearRansomOffers();
        cUIMessageSystem::Get().Clear();
    }
    void TearDown() override
    {
        ClearRansomOffers();
        cUIMessageSystem::Get().Clear();
        GetServerGame().GetResourceLevel().m_Parcels.Clear();
        cCastleLayoutList::Get().Clear();
        GetKnightList().DeleteAll();
        g_KnightTuning = cKnightTuning();
        // The members these globals point to die with the fixture, so the former systems have to
        // be back in place before that.
        g_pVassalSystem = m_pSavedVassals;
        g_pRatingSystem = m_pSavedRatings;
        RI().m_iSelectedParcel = -1;
        gGame.m_User.m_iPlayerID = -1;
        gGame.m_PlayerList.Clear();
        // Empty unless the test called RecordRequests; moving it back without the check would
        // leave the game with no message system. The recording one points at m_Server, so it must
        // not outlive the fixture.
        if (m_pSavedMessages)
            gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        ShellTest::TearDown();
    }

    static cResourceLevelInterface& RI() { return *gGame.m_User.m_pResourceInterface; }
    // Dereferences without a check, so the id must be one of the houses SetUp added.
    static cPlayer& House(int32_t id) { return *gGame.m_PlayerList.GetPlayer(id); }

    // Requests reach a server that writes them down.
    void RecordRequests()
    {
        // Call it at most once in a test, before the first request: a second call would put the
        // recording system where the original is kept. Requests are then only logged, so a test
        // that expects the castle or treasury to change must not use it.
        m_pSavedMessages = std::move(gGame.m_pMessageSystem);
        gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>(&m_Server);
    }

    // A knight of the other house of that power level (ransom 100, 200, 300).
    int32_t Knight(int32_t id, int32_t power)
    {
        // Builds the vassal and the knight record it refers to, both from the same id, and returns
        // the id so that calls can stand inside an offer's knight list. The name "Sir" plus id is
        // what the rows show. An id may be used once per test, since the vassals last until the
        // fixture goes.
        auto v = std::make_unique<cVassal>(Utf8ToU16("Sir " + std::to_string(id)).c_str(), VASSAL_KNIGHT, power, -1,
                                           nullptr, 30, 10);
        v->m_iPlayerID = kCaptor;
        // The move into the database empties v, so the plain pointer is taken first to set the
        // knight id afterwards. The database owns the vassal from then on.
        cVassal* p = v.get();
        m_Vassals.GetDB().RegisterVassal(std::move(v), id);
        p->m_iKnightID = GetKnightList().CreateKnight(0, id)->GetID();
        return id;
    }

    // A castle of the user held by a vassal, standing in that layout.
    C& Castle(const char16_t* layout)
    {
        // The cast relies on KIND_CASTLE making a castle parcel. The parcel id is always the same,
        // so a test that calls this again clears the parcels first.
        auto* castle = static_cast<C*>(
            GetServerGame().GetResourceLevel().m_Parcels.CreateParcel(cServerResourceParcel::KIND_CASTLE, kCastleParcel, kCastleOrigin));
        castle->m_iOwner = kUser;
        castle->GetParcelData().m_iVassalID = kCastleVassal;
        // A test may build several castles in turn, clearing only the parcels between them; the
        // vassal is still registered then and is used again.
        if (!m_Vassals.FindVassal(kCastleVassal))
        {
            auto v = std::make_unique<cVassal>(u"Lord of the castle", VASSAL_KNIGHT, 1, -1, nullptr, 30, 10);
            v->m_iPlayerID = kUser;
            v->m_iAssignedParcel = kCastleParcel;
            m_Vassals.GetDB().RegisterVassal(std::move(v), kCastleVassal);
        }
        // With null the castle stands in no layout, so no layout is left out of the list as the
        // present one. A named layout must have been added with AddTestCastleLayout before, or the
        // expectation below fails.
        if (layout)
        {
            EXPECT_TRUE(castle->SetCastleLayout(layout));
        }
        // Selected as the player selects it on the map: the parcel, by its vassal.
        RI().SelectParcel(castle);
        RI().m_iSelectedParcel = kCastleParcel;
        return *castle;
    }

    DlgListbox& List(const char16_t* name)
    {
        DlgItem* p = m_pDlg->FindItem(name, false);
        EXPECT_TRUE(p && p->GetItemType() == DLG_KIND_LISTBOX) << U16ToUtf8(name);
        return *static_cast<DlgListbox*>(p);
    }
    // Each row as its columns joined by "|".
    std::vector<std::string> Rows(const char16_t* name)
    {
        // A column without text counts as empty, so a row with no name and a cost of 500 reads
        // "|500".
        std::vector<std::string> rows;
        DlgListbox& list = List(name);
        for (int32_t r = 0; r < list.GetItemCount(); ++r)
        {
            std::string row;
            for (int32_t c = 0; c < list.GetColumnCount(); ++c)
            {
                const char16_t* t = list.GetItemColumnText(r, c);
                row += (c ? "|" : "") + (t ? U16ToUtf8(t) : std::string());
            }
            rows.push_back(row);
        }
        return rows;
    }
    // A missing item and an item without text both give an empty string, so compare the result
    // with a text that is not empty.
    std::string Text(const char16_t* name)
    {
        const DlgItem* p = m_pDlg->FindItem(name, false);
        return p && p->GetText() ? U16ToUtf8(p->GetText()) : std::string();
    }
    bool Enabled(const char16_t* name) { return !m_pDlg->FindItem(name, false)->IsUnselectable(); }

    // The captive demand of the knights shown in its open dialog.
    cRansomOffer& ShowCaptive(int32_t key, const std::vector<int32_t>& knights)
    {
        // OpenRansomDialog makes the offer the current one but only queues the call for its
        // dialog, so the dialog is opened here by script. The reference returned belongs to the
        // global offer list and is dead once the offer is sent, declined or dropped.
        RI().AddRansomCaptiveOffer(key, 9, kUser, knights.data(), int32_t(knights.size()));
        RI().OpenRansomDialog(key);
        EXPECT_TRUE(Run("\"Ransom_Captive_Dialog\" Dlg_Open"));
        return *gCurrentRansomOffers.m_pCaptive;
    }
    cRansomOffer& ShowCaptor(int32_t key, const std::vector<int32_t>& knights)
    {
        // Same steps as ShowCaptive for the captor's side: the offer goes to the captor list and
        // becomes m_pCaptor.
        RI().AddRansomCaptorOffer(key, 0, kCaptor, knights.data(), int32_t(knights.size()));
        RI().OpenRansomDialog(key);
        EXPECT_TRUE(Run("\"Ransom_Captor_Dialog\" Dlg_Open"));
        return *gCurrentRansomOffers.m_pCaptor;
    }

    cVassalSystem m_Vassals;
    cRatingSystem m_Ratings;
    // The recording message system keeps a pointer to this server, which logs each request as one
    // line of text.
    cRecordingServerGame m_Server;
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
    cVassalSystem* m_pSavedVassals = nullptr;
    cRatingSystem* m_pSavedRatings = nullptr;
};

// ---- the castle upgrade panel -------------------------------------------------------------

TEST_F(CastleRansomTest, ACastleInOneStandardLayoutListsItsRepairAndTheOtherTen)
{
    // Each layout's cost carries its index, so a row shows which layout it came from: index 4
    // costs 1004 and index 6 costs 1006.
    for (int32_t i = 0; i < kStandardCastleLayoutCount; ++i)
        AddTestCastleLayout(kStandardCastleLayouts[i], {{0, &kCastleWall}}, 1000 + i);
    AddTestCastleLayout(u"Mine.cas", {{0, &kCastleWall}}, 77).m_pLayout->m_iUserMade = 1;
    C& castle = Castle(u"Castle_Stone_M_1.cas");
    // Damage to the only component is what puts a repair row with a cost at the top of the list.
    castle.MarkComponentDamaged(0);

    ASSERT_TRUE(Run("\"Upgrade_Castle_Panel\" Dlg_Open"));
    const std::vector<std::string> rows = Rows(u"Upgrade_Castle_Listbox");
    ASSERT_EQ(rows.size(), 12u);
    EXPECT_EQ(rows[0], "Repair|10");
    // The row count runs apart from the index because the present layout gets no row: index 4 is
    // in row 5, index 5 is skipped, and index 6 is in row 6. With the repair row first, the ten
    // others fill rows 1 to 10 and the user-made layout comes last in row 11.
    for (int32_t i = 0, row = 1; i < kStandardCastleLayoutCount; ++i)
    {
        if (i == 5)  // the present layout
            continue;
        EXPECT_EQ(rows[row], "|" + std::to_string(1000 + i)) << U16ToUtf8(kStandardCastleLayouts[i]);
        // The layout's id is kept as the row's data, which identifies the layout even though the
        // name column is empty here.
        EXPECT_EQ(List(u"Upgrade_Castle_Listbox").GetItemData(row), cCastleLayoutList::Get().FindByName(kStandardCastleLayouts[i]).m_iID);
        ++row;
    }
    EXPECT_EQ(rows[11], "Mine|77");
}

TEST_F(CastleRansomTest, OnlyAnUnoccupiedCastleOfTheUserWithAVassalAndNoCombatGetsRows)
{
    AddTestCastleLayout(u"Castle_Wood_S_1.cas", {{0, &kCastleWall}}, 500);
    struct Case
    {
        const char* what;
        // Each case spoils one condition of an otherwise valid castle. The lambdas capture
        // nothing, so they convert to plain function pointers.
        void (*change)(C&);
    } cases[] = {
        {"another house's", [](C& c) { c.m_iOwner = kCaptor; }},
        {"a combat site", [](C& c) { c.GetParcelData().m_uFlags |= 0x80; }},
        {"without a vassal", [](C& c) { c.GetParcelData().m_iVassalID = -1; }},
    };
    for (const Case& c : cases)
    {
        GetServerGame().GetResourceLevel().m_Parcels.Clear();
        C& castle = Castle(nullptr);
        c.change(castle);
        RI().FillCastleUpgradeList(kCastleParcel);
        EXPECT_TRUE(Rows(u"Upgrade_Castle_Listbox").empty()) << c.what;
    }
    // The same castle left unchanged does get its row, which shows that the empty lists above come
    // from the changes and not from the setup.
    GetServerGame().GetResourceLevel().m_Parcels.Clear();
    Castle(nullptr);
    RI().FillCastleUpgradeList(kCastleParcel);
    EXPECT_EQ(Rows(u"Upgrade_Castle_Listbox"), std::vector<std::string>{"|500"});
}

TEST_F(CastleRansomTest, OkStartsTheChosenLayoutAndTheCastleIsUnderUpgrade)
{
    // The layout costs 500 crowns and takes 100 construction points.
    cCastleLayoutEntry& wood = AddTestCastleLayout(u"Castle_Wood_S_1.cas", {{0, &kCastleWall}}, 500, 100);
    C& castle = Castle(nullptr);
    House(kUser).m_iTreasury = 499;
    ASSERT_TRUE(Run("\"Upgrade_Castle_Panel\" Dlg_Open"));
    EXPECT_FALSE(Enabled(u"Upgrade_Castle_Ok")) << "no row is chosen";
    List(u"Upgrade_Castle_Listbox").SelectItem(0);
    // The button's state is worked out by this command, so the test runs it after each change to
    // the selection or the treasury.
    ASSERT_TRUE(Run("\"Upgrade_Castle_Ok\" UpdateCastleUpgradeOkButton"));
    EXPECT_FALSE(Enabled(u"Upgrade_Castle_Ok")) << "500 crowns with 499 in the treasury";
    House(kUser).m_iTreasury = 500;
    ASSERT_TRUE(Run("\"Upgrade_Castle_Ok\" UpdateCastleUpgradeOkButton"));
    EXPECT_TRUE(Enabled(u"Upgrade_Castle_Ok"));

    // Requests are not recorded in this test, so the order is carried out: the castle gets its
    // target layout and the 500 crowns are paid, leaving 0.
    ASSERT_TRUE(Run("OnUpgradeCastleOk"));
    EXPECT_FALSE(IsOpen(u"Upgrade_Castle_Panel"));
    EXPECT_EQ(castle.m_pTargetLayout, wood.m_pLayout.get());
    EXPECT_EQ(House(kUser).GetTreasury(), 0);
    // 75 of the 100 points built: a quarter of the work is left.
    castle.AddConstructionPoints(75);
    // With 25 of 100 points left this is (1 - 0.25) * 100 = 75. These values are exact in a float,
    // so the cast to an integer cuts nothing off.
    EXPECT_EQ(int32_t((1.0f - castle.m_fConstructionPointsLeft / castle.m_fConstructionPointsTotal) * 100), 75);
}

TEST_F(CastleRansomTest, AServersListTakesItsPairsAndTheRepairRow)
{
    cCastleLayoutEntry& wood = AddTestCastleLayout(u"Castle_Wood_S_1.cas", {{0, &kCastleWall}}, 500);
    Castle(nullptr);
    // A flat list of layout id and cost, where id 0 stands for the repair. The server's cost wins
    // over the layout's own, 650 and not 500, and the id 12345, which no layout here was given,
    // still gets a row with an empty name. The count passed below is in pairs, not in integers.
    const int32_t pairs[] = {0, 40, wood.m_iID, 650, 12345, 9};
    RI().FillCastleUpgradeListFromServer(kCastleParcel, pairs, 3);
    EXPECT_EQ(Rows(u"Upgrade_Castle_Listbox"), (std::vector<std::string>{"Repair|40", "|650", "|9"}));
    RI().FillCastleUpgradeListFromServer(kCastleParcel, pairs, 0);
    EXPECT_EQ(Rows(u"Upgrade_Castle_Listbox").size(), 3u) << "an empty answer changes nothing";
}

// ---- the ransom dialogs -------------------------------------------------------------------

TEST_F(CastleRansomTest, ACaptiveDemandOf600WithOnly500CrownsCannotBeSent)
{
    RecordRequests();
    House(kUser).m_iTreasury = 500;
    // The three costs add up to 600, which is 100 more than the treasury holds. No knight is
    // marked at first, so each row says Abandon and the total is 0.
    cRansomOffer& offer = ShowCaptive(4, {Knight(1, POWER_LESSER), Knight(2, POWER_COMMON), Knight(3, POWER_REGIONAL)});
    EXPECT_EQ(Rows(u"Ransom_Captive_Ransom_Listbox"),
              (std::vector<std::string>{"Sir 1|100|Abandon", "Sir 2|200|Abandon", "Sir 3|300|Abandon"}));
    EXPECT_EQ(Text(u"Ransom_Captive_Total_Crowns_Edit"), "0");

    ASSERT_TRUE(Run("OnRansomCaptiveClickRansomAll"));
    EXPECT_EQ(Text(u"Ransom_Captive_Total_Crowns_Edit"), "600");
    EXPECT_EQ(Rows(u"Ransom_Captive_Ransom_Listbox")[2], "Sir 3|300|Ransom");
    EXPECT_FALSE(Enabled(u"Ransom_Captive_Send"));
    // Running the command directly goes round the disabled button, so this checks that the handler
    // itself refuses and asks the server nothing.
    ASSERT_TRUE(Run("OnRansomCaptiveClickSend"));
    EXPECT_TRUE(IsOpen(u"Ransom_Captive_Dialog")) << "the send is refused";
    EXPECT_TRUE(m_Server.m_Log.m_Lines.empty());

    // Unmarking the dearest knight brings the total within the treasury.
    List(u"Ransom_Captive_Ransom_Listbox").SelectItem(2);
    // The handler toggles the selected row, here Sir 3, and the total falls from 600 to 300.
    ASSERT_TRUE(Run("OnDoubleClickSomeoneInRansomCaptiveRansomList"));
    EXPECT_EQ(Text(u"Ransom_Captive_Total_Crowns_Edit"), "300");
    EXPECT_TRUE(Enabled(u"Ransom_Captive_Send"));
    EXPECT_EQ(offer.m_Chosen, (std::vector<int32_t>{1, 2}));
    ASSERT_TRUE(Run("OnRansomCaptiveClickSend"));
    EXPECT_FALSE(IsOpen(u"Ransom_Captive_Dialog"));
    // The line holds the offer's key 4 and the marked knights. Sending also drops the offer, so
    // the reference from ShowCaptive must not be used from here on.
    EXPECT_EQ(m_Server.m_Log.m_Lines, std::vector<std::string>{"ProcessMessageRansomAnswer 4 0 [1 2]"});
    EXPECT_TRUE(gRansomCaptiveOffers.empty());
    EXPECT_EQ(gCurrentRansomOffers.m_pCaptive, nullptr);
}

TEST_F(CastleRansomTest, OfferingAllThenExecutingAllShowsTheHonorOfEveryExecution)
{
    RecordRequests();
    House(kUser).m_FightingModes[kCaptor] = cPlayer::kFightingNeutral;
    // Thresholds far off, so that the points show each change.
    const sRatingThresholds saved = g_RatingThresholds;
    g_RatingThresholds.m_fLow = -1000.0f, g_RatingThresholds.m_fHigh = 1000.0f;
    const float before = m_Ratings.GetHouseRatings(kUser)->GetPoints(RATING_HONOR);
    // On this side m_Chosen holds the knights offered for ransom, and those not in it are to be
    // executed. It starts empty, so the dialog opens with the full penalty of 5 + 25 = 30.
    cRansomOffer& offer = ShowCaptor(6, {Knight(1, POWER_LESSER), Knight(2, POWER_REGIONAL)});
    EXPECT_EQ(Rows(u"Ransom_Captor_Offer_Listbox"), (std::vector<std::string>{"Sir 1|100|Execute", "Sir 2|300|Execute"}));
    const std::string full = Text(u"Ransom_Captor_Penalty_Edit");
    EXPECT_EQ(full, "30.00") << "5 and 25 honor for a lesser and a regional knight";

    ASSERT_TRUE(Run("OnRansomCaptorClickOfferAll"));
    EXPECT_EQ(Text(u"Ransom_Captor_Penalty_Edit"), "0.00");
    EXPECT_EQ(Rows(u"Ransom_Captor_Offer_Listbox")[0], "Sir 1|100|Ransom");
    ASSERT_TRUE(Run("OnRansomCaptorClickExecuteAll"));
    EXPECT_TRUE(offer.m_Chosen.empty());
    EXPECT_EQ(Text(u"Ransom_Captor_Penalty_Edit"), full);
    EXPECT_EQ(m_Ratings.GetHouseRatings(kUser)->GetPoints(RATING_HONOR), before) << "only a preview";

    // Offering the regional knight spares the most of it.
    List(u"Ransom_Captor_Offer_Listbox").SelectItem(1);
    // Sir 2 is now offered, which takes his 25 off the 30 and leaves 5.00 for Sir 1.
    ASSERT_TRUE(Run("OnDoubleClickSomeoneInRansomCaptorOfferList"));
    EXPECT_EQ(Text(u"Ransom_Captor_Penalty_Edit"), "5.00");
    ASSERT_TRUE(Run("OnRansomCaptorClickSend"));
    // TearDown does not restore the thresholds, so the test puts them back itself.
    g_RatingThresholds = saved;
    EXPECT_FALSE(IsOpen(u"Ransom_Captor_Dialog"));
    EXPECT_EQ(m_Server.m_Log.m_Lines, std::vector<std::string>{"ProcessMessageRansomChoice 6 0 [2]"});
    EXPECT_TRUE(gRansomCaptorOffers.empty());
}

TEST_F(CastleRansomTest, ADeclineAnswersEachSideWithNothingChosen)
{
    RecordRequests();
    struct Case
    {
        bool bCaptive;
        const char* dialog;
        const char* line;
    } cases[] = {
        {true, "Ransom_Captive", "ProcessMessageRansomAnswer 8 0 []"},
        {false, "Ransom_Captor", "ProcessMessageRansomChoice 8 0 []"},
    };
    for (const Case& c : cases)
    {
        m_Server.m_Log.m_Lines.clear();
        // The vassals last through both cases, so each case needs a knight id of its own.
        const std::vector<int32_t> knights{Knight(c.bCaptive ? 1 : 2, POWER_LESSER)};
        cRansomOffer& offer = c.bCaptive ? ShowCaptive(8, knights) : ShowCaptor(8, knights);
        // All knights are marked before the decline, so the empty brackets in the expected line
        // show that the marks are not sent.
        offer.m_Chosen = knights;
        // The dialog's Decline button, as the player presses it.
        const std::string decline = std::string("\"") + c.dialog + "_Key\" Dlg_GetDlgItemText cvi OnRansomDecline \"" +
                                    c.dialog + "_Dialog\" Dlg_Close";
        ASSERT_TRUE(Run(decline));
        EXPECT_EQ(m_Server.m_Log.m_Lines, std::vector<std::string>{c.line});
        EXPECT_TRUE(gRansomCaptiveOffers.empty() && gRansomCaptorOffers.empty()) << c.dialog;
        EXPECT_FALSE(IsOpen(Utf8ToU16(std::string(c.dialog) + "_Dialog").c_str()));
    }
    // The log was cleared at the start of the second case, so the one line counted here is that
    // case's own decline.
    ASSERT_TRUE(Run("99 OnRansomDecline"));
    EXPECT_EQ(m_Server.m_Log.m_Lines.size(), 1u) << "an unknown key asks nothing";
}

TEST_F(CastleRansomTest, KnightsLeavingTheNegotiationsCloseTheDialogsOnlyAfterTheCaptiveOne)
{
    const int32_t a = Knight(1, POWER_LESSER), b = Knight(2, POWER_LESSER);
    // The captor dialog was opened last: emptying its offer leaves both open.
    ShowCaptive(3, {a});
    // The captive dialog is closed and later reopened with Dlg_Open, not through OpenRansomDialog,
    // so both dialogs are open while the captor's offer still counts as the last one opened.
    ASSERT_TRUE(Run("\"Ransom_Captive_Dialog\" Dlg_Close"));
    ShowCaptor(4, {b});
    ASSERT_TRUE(Run("\"Ransom_Captive_Dialog\" Dlg_Open"));
    RI().RemoveKnightFromRansomOffers(b);
    EXPECT_EQ(gCurrentRansomOffers.m_pCaptor, nullptr);
    EXPECT_TRUE(IsOpen(u"Ransom_Captor_Dialog") && IsOpen(u"Ransom_Captive_Dialog"));
    EXPECT_EQ(FindRansomOffer(gRansomCaptorOffers, 4), nullptr) << "an emptied offer is dropped";

    // The captive dialog opened last, no captor offer shown: both close.
    gCurrentRansomOffers.m_iLastOpened = 0;
    const int32_t c = Knight(3, POWER_LESSER);
    // Offer 5 is in the list but not shown; the dialog still belongs to demand 3 with knight 1.
    // Emptying offer 5 closes both dialogs all the same, while the shown demand stays current.
    RI().AddRansomCaptiveOffer(5, 0, kCaptor, &c, 1);
    RI().RemoveKnightFromRansomOffers(c);
    EXPECT_FALSE(IsOpen(u"Ransom_Captor_Dialog") || IsOpen(u"Ransom_Captive_Dialog"));
    EXPECT_NE(gCurrentRansomOffers.m_pCaptive, nullptr) << "the shown demand keeps its knight";
    EXPECT_EQ(FindRansomOffer(gRansomCaptiveOffers, 5), nullptr);
}

TEST_F(CastleRansomTest, TheNotificationsBringOffersTheMessageAndTheDemandsCall)
{
    const int32_t knights[] = {Knight(1, POWER_LESSER), Knight(2, POWER_COMMON)};
    cClientGame client;
    cClientGame* saved = g_pClientGame;
    // The notifications are delivered with this local client in place. The global must be set back
    // before the function ends, or it would point at a dead object.
    g_pClientGame = &client;
    cMessageSystem& ms = *gGame.GetMessageSystem();
    ms.GameServerMessageRansomCaptor(11, kUser, kCaptor, knights, 2);
    // The same array with a count of 1, so this demand holds only knight 1. The next call swaps
    // the two houses: both demands are stored, but only 12 is for the user.
    ms.GameServerMessageRansomCaptive(12, kCaptor, kUser, knights, 1);
    ms.GameServerMessageRansomCaptive(13, kUser, kCaptor, knights, 1);
    g_pClientGame = saved;

    ASSERT_EQ(gRansomCaptorOffers.size(), 1u);
    EXPECT_EQ(gRansomCaptorOffers[0]->m_Knights, (std::vector<int32_t>{1, 2}));
    ASSERT_EQ(cUIMessageSystem::Get().GetPending().size(), 1u);
    EXPECT_EQ(cUIMessageSystem::Get().GetPending().front().m_iCategory, -9);
    ASSERT_EQ(gRansomCaptiveOffers.size(), 2u);
    EXPECT_EQ(gRansomCaptiveOffers[0]->m_iSecondValue, kCaptor);
    // Only the demand for the user's own knights asks the player.
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    const DialogCallRecord& call = *g_DialogCallQueue.At(0);
    EXPECT_EQ(call.m_iEvent, 50);
    // The call carries the offer's key and then the other house, which is what the script needs to
    // open the right demand.
    EXPECT_EQ(call.m_Args[0].m_iValue, 12);
    EXPECT_EQ(call.m_Args[1].m_iValue, kCaptor);

    // The time runs out: opening it only tells the cost.
    ms.GameServerMessageRansomDialog(kUser, 12);
    EXPECT_TRUE(gRansomCaptiveOffers[0]->m_bTimedOut);
    // Emptied so that the one call counted next can only come from OpenRansomDialog.
    g_DialogCallQueue.Clear();
    RI().OpenRansomDialog(12);
    EXPECT_EQ(gCurrentRansomOffers.m_pCaptive, nullptr);
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_OK_DIALOG);
    // A live offer queues its dialog's call at the front.
    g_DialogCallQueue.Clear();
    ASSERT_TRUE(Run("11 0 openransom"));
    // The current offer is the list's own entry and not a copy, so marks made in the dialog change
    // the stored offer.
    EXPECT_EQ(gCurrentRansomOffers.m_pCaptor, gRansomCaptorOffers[0].get());
    EXPECT_EQ(gCurrentRansomOffers.m_iLastOpened, 1);
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_RANSOM_CAPTOR_DIALOG);
}

TEST_F(CastleRansomTest, TheStartScriptOpensTheCaptiveDialogWhenADemandArrives)
{
    // The script supplies what the queued calls run and also replaces the costs set in SetUp, so
    // it must run before the demand arrives.
    Interp()->RunFile(u"start.gs");
    House(kUser).m_iTreasury = 1000;
    const int32_t knights[] = {Knight(1, POWER_LESSER), Knight(2, POWER_REGIONAL)};
    cClientGame client;
    cClientGame* saved = g_pClientGame;
    g_pClientGame = &client;
    gGame.GetMessageSystem()->GameServerMessageRansomCaptive(21, kCaptor, kUser, knights, 2);
    g_pClientGame = saved;

    // The demand's call opens the offer, whose call opens its dialog.
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    // Two calls run one after the other: the demand's call makes the offer current and queues the
    // dialog's call, which the second RunNext carries out.
    g_DialogCallQueue.RunNext();
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_RANSOM_CAPTIVE_DIALOG);
    g_DialogCallQueue.RunNext();
    EXPECT_TRUE(IsOpen(u"Ransom_Captive_Dialog"));
    // The costs of the game's own knight tuning.
    EXPECT_EQ(Rows(u"Ransom_Captive_Ransom_Listbox"),
              (std::vector<std::string>{"Sir 1|500|Abandon", "Sir 2|1500|Abandon"}));
    EXPECT_EQ(Text(u"Ransom_Captive_Key"), "21");
}

TEST_F(CastleRansomTest, ABattlesReportWithKnightsTakenOpensTheCaptorsDialogFromItsButton)
{
    Interp()->RunFile(u"start.gs");
    const int32_t knights[] = {Knight(1, POWER_LESSER)};
    cClientGame client;
    cClientGame* saved = g_pClientGame;
    g_pClientGame = &client;
    cMessageSystem& messages = *gGame.GetMessageSystem();
    // A report without knights taken opens nothing.
    const int32_t none[] = {0, 1, 0, 0, 0};
    messages.GameServerMessagePostBattleInfo(kUser, none, 5, 20);
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    g_DialogCallQueue.RunNext();
    EXPECT_FALSE(IsOpen(u"Post_Battle_Captured_Dialog"));

    // The report of a battle that took a knight, and the captor's offer.
    const int32_t taken[] = {0, 1, 0, 1, 0};
    messages.GameServerMessagePostBattleInfo(kUser, taken, 5, 21);
    // The offer has the same key, 21, as the battle's report, and the dialog shows that key. The
    // offer queues no call of its own, so only the report's call is waiting afterwards.
    messages.GameServerMessageRansomCaptor(21, kUser, kCaptor, knights, 1);
    g_pClientGame = saved;
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    g_DialogCallQueue.RunNext();
    ASSERT_TRUE(IsOpen(u"Post_Battle_Captured_Dialog"));
    EXPECT_EQ(Text(u"Post_Battle_Captured_Key"), "21");

    DlgItem* button = g_pDlgSys->FindItem(u"Post_Battle_Captured_Ransom", false);
    ASSERT_NE(button, nullptr);
    // Firing the event runs the script attached to the button in the dialog project, so the test
    // covers that script as well as the commands behind it.
    button->FireEvent(DLG_MOUSE_LBUTTONUP);
    EXPECT_FALSE(IsOpen(u"Post_Battle_Captured_Dialog"));
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_RANSOM_CAPTOR_DIALOG);
    g_DialogCallQueue.RunNext();
    EXPECT_TRUE(IsOpen(u"Ransom_Captor_Dialog"));
    EXPECT_EQ(Rows(u"Ransom_Captor_Offer_Listbox"), (std::vector<std::string>{"Sir 1|500|Execute"}));
}

// ---- the save record ------------------------------------------------------------------------

std::vector<uint8_t> SavedOffers()
{
    // Writes both global offer lists as they stand, so two results can be compared to see whether
    // a load brought back the same state.
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    SaveRansomOffers(out);
    return bytes;
}

TEST_F(CastleRansomTest, OffersRoundTripAndACutRecordFailsWithoutOverrun)
{
    auto captor = std::make_unique<cRansomOffer>();
    captor->m_Knights = {1, 2, 3};
    captor->m_Chosen = {2};
    captor->m_iKey = 7;
    captor->m_bTimedOut = 1;
    gRansomCaptorOffers.push_back(std::move(captor));
    auto captive = std::make_unique<cRansomOffer>();
    captive->m_Knights = {9};
    captive->m_iKey = 8;
    captive->m_iSecondValue = -4;
    gRansomCaptiveOffers.push_back(std::move(captive));
    const std::vector<uint8_t> bytes = SavedOffers();
    // Each list starts with a 4-byte count. The captor's offer takes 29 bytes: 4 + 12 for three
    // knights, 4 + 4 for one chosen, 4 for the key and 1 for the time-out flag. The captive's
    // takes 21, with no chosen knight but 4 more for its second value. In all 4 + 29 + 4 + 21 =
    // 58.
    EXPECT_EQ(bytes.size(), size_t(4 + (4 + 12 + 4 + 4 + 4 + 1) + 4 + (4 + 4 + 4 + 4 + 1 + 4)));

    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(LoadRansomOffers(in));
    EXPECT_EQ(in.Remaining(), 0u);
    // Equal bytes also show that loading replaces the offers already in the lists; adding to them
    // would make the second record longer.
    EXPECT_EQ(SavedOffers(), bytes);
    ASSERT_EQ(gRansomCaptiveOffers.size(), 1u);
    EXPECT_EQ(gRansomCaptiveOffers[0]->m_iSecondValue, -4);

    // Each length from 0 to 57 bytes must fail, including a cut right between the two lists, where
    // the captors alone are complete.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
    {
        cByteReader part(bytes.data(), cut);
        EXPECT_FALSE(LoadRansomOffers(part)) << cut;
    }
    // A count beyond the bytes is refused before anything is made of it.
    std::vector<uint8_t> huge(bytes);
    // The first four bytes are the number of captor offers, lowest byte first, so this makes it
    // 0x7fffffff, or 2147483647. The refused load leaves the captor list empty.
    huge[0] = huge[1] = huge[2] = 0xff, huge[3] = 0x7f;
    cByteReader bad(huge.data(), huge.size());
    EXPECT_FALSE(LoadRansomOffers(bad));
    EXPECT_TRUE(gRansomCaptorOffers.empty());
}
}  // namespace
