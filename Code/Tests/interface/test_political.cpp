// The political screen on the staged dialog project: refusal texts by code,
// the offers addressed to the user as rows of the agreement screen and their
// answers, the confirmation of an action before its send, the setters as
// requests, the gift of crowns from a click on the overview, and the scroll
// rules of the house and relation lists. Houses 0 (the user), 1 and 2.
#include "shell/ShellFixture.h"

#include <string>
#include <vector>

#include "dialog/DlgButton.h"
#include "dialog/DlgHelpCtrl.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "interface/AgreementRefusal.h"
#include "interface/User.h"
#include "interface/cPoliticalLevelInterface.h"
#include "interface/cUIMessageSystem.h"
#include "net/cMessageSystem.h"
#include "shell/FrontEndItems.h"

namespace
{
constexpr int32_t kPliUser = 0, kHouse1 = 1, kHouse2 = 2;

// The requests of the political screen, one line each.
class cPoliticalRequests : public cMessageSystemSinglePlayer
{
public:
    int32_t RequestProposeAgreement(int32_t id, int32_t type, int32_t from, int32_t to, int32_t, int32_t v1,
                                    int32_t v2, int32_t v3) override
    {
        return Add("propose", {id, type, from, to, v1, v2, v3}), 0;
    }
    int32_t RequestAgreementResponse(int32_t id, int32_t accept) override { return Add("answer", {id, accept}), 0; }
    void RequestSetDisposition(int32_t player, int32_t other, int32_t value) override
    {
        Add("disposition", {player, other, value});
    }
    void RequestSetFightingModes(int32_t player, const int32_t modes[16]) override
    {
        Add("modes", {player, modes[0], modes[1], modes[2]});
    }
    std::vector<std::string> m_Lines;

private:
    void Add(const char* name, const std::vector<int32_t>& args)
    {
        std::string line = name;
        for (int32_t a : args)
            line += " " + std::to_string(a);
        m_Lines.push_back(line);
    }
};

class PoliticalTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
        m_pSavedMessages = std::move(gGame.m_pMessageSystem);
        auto pRequests = std::make_unique<cPoliticalRequests>();
        m_pRequests = pRequests.get();
        gGame.m_pMessageSystem = std::move(pRequests);
        m_pSavedAgreements = g_pAgreementSystem;
        g_pAgreementSystem = &m_Agreements;
        gGame.m_PlayerList.Clear();
        for (int32_t i = 0; i < 3; ++i)
            gGame.m_PlayerList.Add();
        GetPoliticalRelationships().Reset();
        gGame.m_User.m_iPlayerID = kPliUser;
        cUIMessageSystem::Get().Clear();
        g_DialogCallQueue.Clear();
    }
    void TearDown() override
    {
        gGame.m_User.m_pPoliticalInterface = std::make_unique<cPoliticalLevelInterface>();
        gGame.m_User.m_iPlayerID = -1;
        gGame.m_PlayerList.Clear();
        GetPoliticalRelationships().Reset();
        cUIMessageSystem::Get().Clear();
        g_pAgreementSystem = m_pSavedAgreements;
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        ShellTest::TearDown();
    }

    static cPoliticalLevelInterface& Pli() { return *gGame.m_User.m_pPoliticalInterface; }
    DlgItem* Item(const char16_t* pName) { return m_pDlg->FindItem(pName, false); }
    DlgItem* Row(const char16_t* pPattern, int32_t row)
    {
        return m_pDlg->FindItem(Utf8ToU16(U16ToUtf8(pPattern) + std::to_string(row)).c_str(), false);
    }
    // An agreement of the type from the house to the user, as the server
    // list holds it.
    cAgreement* Offer(int32_t type, int32_t from)
    {
        auto p = std::make_unique<cAgreement>();
        p->m_iType = type, p->m_iFromPlayer = from, p->m_iToPlayer = kPliUser, p->m_iID = m_iNextID++;
        cAgreement* pRaw = p.get();
        m_Agreements.AddAgreement(std::move(p));
        return pRaw;
    }
    std::vector<std::u16string> PendingTexts()
    {
        std::vector<std::u16string> out;
        for (const auto& m : cUIMessageSystem::Get().GetPending())
            out.push_back(m.m_Text);
        return out;
    }

    cPoliticalRequests* m_pRequests = nullptr;
    cAgreementSystem m_Agreements;
    int32_t m_iNextID = 10;

private:
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
    cAgreementSystem* m_pSavedAgreements = nullptr;
};

// ---- refusals ---------------------------------------------------------------------------------

TEST_F(PoliticalTest, EachRefusalCodePostsItsTextAndCodesUpToTwoPostNothing)
{
    InstallTexts({{u"T_AM_AlreadyAtWar", u"at war"}, {u"T_AM_GiftAmountZero", u"no crowns"}});
    struct Case
    {
        int32_t code;
        std::u16string text;  // empty: nothing posted
    };
    const Case kCases[] = {{0, u""}, {1, u""}, {2, u""}, {5, u"at war"}, {19, u"no crowns"}, {20, u""}, {-3, u""}};
    for (const Case& c : kCases)
    {
        cUIMessageSystem::Get().Clear();
        ShowAgreementRefusalMessage(c.code);
        const std::vector<std::u16string> posted = PendingTexts();
        SCOPED_TRACE(c.code);
        if (c.text.empty())
            EXPECT_TRUE(posted.empty());
        else
            EXPECT_EQ(posted, std::vector<std::u16string>{c.text});
    }
    // Every code 3..19 has a token of its own.
    for (int32_t code = 3; code <= 19; ++code)
    {
        const char16_t* pKey = GetAgreementRefusalKey(code);
        ASSERT_NE(pKey, nullptr) << code;
        EXPECT_EQ(std::u16string(pKey).rfind(u"T_AM_", 0), 0u) << code;
    }
}

// ---- the agreement screen ---------------------------------------------------------------------

TEST_F(PoliticalTest, NineOffersFillTheEightRowsAndTheTradeButtonFlashes)
{
    InstallTexts({{u"T_PHRASE_PlayerPeaceOffer", u"peace from {player_id}"}});
    for (int32_t i = 0; i < 9; ++i)
        Offer(AGREEMENT_OFFER_PEACE, i % 2 ? kHouse1 : kHouse2);
    // One offer between two other houses is not the user's.
    auto foreign = std::make_unique<cAgreement>();
    foreign->m_iType = AGREEMENT_GIFT, foreign->m_iFromPlayer = kHouse1, foreign->m_iToPlayer = kHouse2;
    m_Agreements.AddAgreement(std::move(foreign));
    Pli().UpdateAgreementScreen();

    ASSERT_EQ(Pli().m_aAgreements.Count(), 8);
    for (int32_t k = 0; k < 8; ++k)
    {
        const DlgItem* pRow = Row(u"PLIAgreementButton", k);
        ASSERT_NE(pRow, nullptr);
        EXPECT_TRUE(pRow->IsVisible()) << k;
        EXPECT_EQ(pRow->GetUserValue(), k);
        EXPECT_EQ(Pli().m_aAgreements[k], 10 + k) << "rows follow the list's order";
        EXPECT_EQ(std::u16string(pRow->GetText()), k % 2 ? u"peace from 1" : u"peace from 2") << k;
        EXPECT_TRUE(Row(u"PLIAgreementHeraldryButton", k)->IsVisible());
    }
    auto* pTrade = dynamic_cast<DlgButton*>(Item(u"PLI_TradeButton"));
    ASSERT_NE(pTrade, nullptr);
    EXPECT_TRUE(pTrade->IsFlashing());

    // Without offers the rows hide and the flashing stops.
    m_Agreements.Clear();
    Pli().UpdateAgreementScreen();
    EXPECT_EQ(Pli().m_aAgreements.Count(), 0);
    for (int32_t k = 0; k < 8; ++k)
    {
        EXPECT_FALSE(Row(u"PLIAgreementButton", k)->IsVisible()) << k;
        EXPECT_EQ(Row(u"PLIAgreementButton", k)->GetUserValue(), -1);
    }
    EXPECT_FALSE(pTrade->IsFlashing());
}

TEST_F(PoliticalTest, AnAnsweredOfferIsSentByItsIdAndLeavesTheRowsByIt)
{
    Offer(AGREEMENT_OFFER_ALLIANCE, kHouse1);
    cAgreement* pPeace = Offer(AGREEMENT_OFFER_PEACE, kHouse2);
    Offer(AGREEMENT_GIFT, kHouse1);
    Pli().UpdateAgreementScreen();

    // Row 1 selected, then deselected by a second click, then selected again.
    Pli().SelectAgreementRow(1);
    EXPECT_EQ(Pli().m_iSelectedAgreement, 1);
    Pli().SelectAgreementRow(1);
    EXPECT_EQ(Pli().m_iSelectedAgreement, -1);
    Pli().SelectAgreementRow(1);

    // The refusal: the offer is marked answered and shows the messenger
    // (it stays in the list until the server drops it), the answer goes out by
    // its ID, and its row entry goes by that ID, not by its place.
    Pli().AnswerSelectedAgreement(false);
    EXPECT_EQ(m_pRequests->m_Lines, std::vector<std::string>{"answer 11 0"});
    EXPECT_EQ(pPeace->m_uFlag, 1);
    EXPECT_EQ(Pli().m_iSelectedAgreement, -1);
    const DlgItem* pRow = Row(u"PLIAgreementButton", 1);
    EXPECT_EQ(std::u16string(pRow->GetText()), u"T_MessengerDispatched");
    EXPECT_TRUE(pRow->IsUnselectable());

    // Nothing is selected now: a second answer sends nothing.
    Pli().AnswerSelectedAgreement(true);
    EXPECT_EQ(m_pRequests->m_Lines.size(), 1u);
    // A selection beyond the rows is dropped.
    Pli().m_iSelectedAgreement = 7;
    Pli().AnswerSelectedAgreement(true);
    EXPECT_EQ(Pli().m_iSelectedAgreement, -1);
    EXPECT_EQ(m_pRequests->m_Lines.size(), 1u);
}

// ---- confirmations before sends ---------------------------------------------------------------

TEST_F(PoliticalTest, BreakingAnAllianceFromTheListSendsOnlyAfterTheConfirmation)
{
    GetPoliticalRelationships().ClientSetRelation(kPliUser, kHouse1, cPoliticalRelationships::RELATION_ALLIANCE);
    ASSERT_TRUE(Run("PLIPopulatePLIBreakAllianceListbox"));
    FrontEndList list(u"PLIBreakAllianceListbox");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Data(0), kHouse1);
    list.Select(0);

    ASSERT_TRUE(Run("PLIBreakAlliance"));
    EXPECT_TRUE(m_pRequests->m_Lines.empty()) << "nothing is sent before the answer";
    ASSERT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_PLVERIFY_BREAKALLIANCE);

    // The confirmation asks; its yes calls the send with the callback's values.
    ASSERT_TRUE(Run("0 1 2 \"PLIBreakAllianceCallback\" \"T_PLI_ConfirmBreakAlliance\" PLIAskConfirmation"));
    EXPECT_TRUE(IsOpen(u"pli_Confirm_dlg"));
    EXPECT_TRUE(m_pRequests->m_Lines.empty());
    ASSERT_TRUE(Run("1 PLIConfirmationAnswer"));
    EXPECT_FALSE(IsOpen(u"pli_Confirm_dlg"));
    EXPECT_EQ(m_pRequests->m_Lines, std::vector<std::string>{"propose -1 3 0 1 -1 -1 -1"});

    // A no sends nothing.
    m_pRequests->m_Lines.clear();
    ASSERT_TRUE(Run("0 1 2 \"PLIBreakAllianceCallback\" \"T_PLI_ConfirmBreakAlliance\" PLIAskConfirmation 0 PLIConfirmationAnswer"));
    EXPECT_TRUE(m_pRequests->m_Lines.empty());
}

TEST_F(PoliticalTest, ConfirmedActionsSendFromTheUserToTheOtherHouse)
{
    struct Case
    {
        const char* script;
        std::string sent;
    };
    const Case kCases[] = {
        {"0 2 2 \"PLIDeclareWar\" \"T_PLI_ConfirmDeclareWar\"", "propose -1 0 0 2 -1 -1 -1"},
        {"0 2 2 \"PLIWarn\" \"T_PLI_ConfirmWarn\"", "propose -1 6 0 2 -1 -1 -1"},
        {"0 1 2 \"PLIOfferPeace\" \"T_PLI_ConfirmOfferPeace\"", "propose -1 5 0 1 -1 -1 -1"},
        {"0 1 2 \"PLIOfferAlliance\" \"T_PLI_ConfirmOfferAlliance\"", "propose -1 4 0 1 -1 -1 -1"},
        {"0 2 3 3 \"PLIRequestHelp\" \"T_PLI_ConfirmRequestHelp\"", "propose -1 8 0 2 3 -1 -1"},
        {"0 2 3 3 \"PLIInviteAttack\" \"T_PLI_ConfirmInviteAttack\"", "propose -1 7 0 2 3 -1 -1"},
    };
    for (const Case& c : kCases)
    {
        m_pRequests->m_Lines.clear();
        ASSERT_TRUE(Run(std::string(c.script) + " PLIAskConfirmation")) << c.script;
        EXPECT_TRUE(IsOpen(u"pli_Confirm_dlg")) << c.script;
        EXPECT_EQ(Stack(), "");
        ASSERT_TRUE(Run("1 PLIConfirmationAnswer")) << c.script;
        EXPECT_EQ(m_pRequests->m_Lines, std::vector<std::string>{c.sent}) << c.script;
    }
    // The game's help and attack confirmations ask the ally chosen in the
    // page's list box, not the owner of the clicked parcel.
    FrontEndList allies(u"PLIRequestHelpListbox");
    allies.Add(u"house 2", kHouse2);
    allies.Select(0);
    m_pRequests->m_Lines.clear();
    ASSERT_TRUE(Run("0 1 3 exch pop \"PLIRequestHelpListbox\" dup Dlg_GetSelectedItem Dlg_GetListItemData exch "
                    "3 \"PLIRequestHelp\" \"T_PLI_ConfirmRequestHelp\" PLIAskConfirmation 1 PLIConfirmationAnswer"));
    EXPECT_EQ(m_pRequests->m_Lines, std::vector<std::string>{"propose -1 8 0 2 3 -1 -1"});

    // A house out of the game is sent nothing.
    gGame.GetPlayer(kHouse2)->m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
    m_pRequests->m_Lines.clear();
    ASSERT_TRUE(Run("2 0 PLIDeclareWar"));
    EXPECT_TRUE(m_pRequests->m_Lines.empty());
}

// ---- attitudes as requests --------------------------------------------------------------------

TEST_F(PoliticalTest, TheSettersAndTheCycleSendRequestsAndLeaveTheHouseAlone)
{
    cPlayer& me = *gGame.GetPlayer(kPliUser);
    for (int32_t i = 0; i < cPlayer::kHouses; ++i)
        me.m_FightingModes[i] = 2;
    ASSERT_TRUE(Run("\"PLI_NobleHouseListbox\" showPLIhouselist"));
    FrontEndList houses(u"PLI_NobleHouseListbox");
    ASSERT_EQ(houses.Count(), 2) << "every house but the user's";
    houses.Select(0);  // house 1
    struct Case
    {
        const char* function;
        std::string sent;
    };
    for (const Case& c : {Case{"PLIHousePoliticalStatesSetNoQuarter", "modes 0 2 0 2"},
                          Case{"PLIHousePoliticalStatesSetFightingHonorably", "modes 0 2 1 2"},
                          Case{"PLIHousePoliticalStatesSetNeutral", "modes 0 2 2 2"}})
    {
        m_pRequests->m_Lines.clear();
        ASSERT_TRUE(Run(c.function));
        EXPECT_EQ(m_pRequests->m_Lines, std::vector<std::string>{c.sent}) << c.function;
        EXPECT_EQ(me.m_FightingModes[kHouse1], 2) << "the house is not written by the interface";
    }

    // Three steps of the attitude toward house 1 (row 1) return to the start
    // and send three requests.
    ASSERT_TRUE(Run("PLIPopulatePoliticalAttitudeCache PLIPopulateNobleHouseMainScreen"));
    m_pRequests->m_Lines.clear();
    ASSERT_TRUE(Run("1 PLIHandleDispositionTowardPlayer 1 PLIHandleDispositionTowardPlayer 1 PLIHandleDispositionTowardPlayer"));
    EXPECT_EQ(m_pRequests->m_Lines,
              (std::vector<std::string>{"disposition 0 1 0", "disposition 0 1 1", "disposition 0 1 2"}));
    EXPECT_EQ(gPLIAttitudeCache[kHouse1], 2);
    // The user's own row does not cycle.
    m_pRequests->m_Lines.clear();
    ASSERT_TRUE(Run("0 PLIHandleDispositionTowardPlayer"));
    EXPECT_TRUE(m_pRequests->m_Lines.empty());
}

// ---- the gift of crowns -----------------------------------------------------------------------

TEST_F(PoliticalTest, AGiftClickOpensTheGiftAndSendSendsTheTypedCrowns)
{
    // Gift mode: a click on house 2's parcel opens the gift for it.
    gGame.GetPlayer(kPliUser)->m_iTreasury = 1000;
    Pli().OnOverviewClick(PLI_CLICK_GIFT, 11, kHouse2, kPliUser);
    EXPECT_TRUE(IsOpen(u"pli_Gift_dlg"));
    EXPECT_EQ(gPLIGiftTarget, kHouse2);
    EXPECT_EQ(Item(u"PLIGiftHeraldryButton")->GetUserValue(), kHouse2);
    EXPECT_TRUE(Item(u"pli_Gift_amt")->IsNumericOnly());

    struct Case
    {
        const char16_t* typed;
        int32_t amount;
    };
    for (const Case& c : {Case{u"250", 250}, Case{u"", 0}, Case{u"99999999999", INT32_MAX}})
    {
        gPLIGiftTarget = kHouse2;
        m_pRequests->m_Lines.clear();
        SetFrontEndItemText(u"pli_Gift_amt", c.typed, false);
        ASSERT_TRUE(Run("PLIOfferGiftSend"));
        EXPECT_EQ(m_pRequests->m_Lines,
                  std::vector<std::string>{"propose -1 14 0 2 -1 -1 " + std::to_string(c.amount)});
        EXPECT_EQ(gPLIGiftTarget, -1);
    }
    EXPECT_FALSE(IsOpen(u"pli_Gift_dlg"));

    // A gift to the own house is refused at the click with its text.
    InstallTexts({{u"T_AM_CantGiveGiftToSelf", u"not to yourself"}});
    Pli().OnOverviewClick(PLI_CLICK_GIFT, 1, kPliUser, kPliUser);
    EXPECT_FALSE(IsOpen(u"pli_Gift_dlg"));
    EXPECT_EQ(PendingTexts(), std::vector<std::u16string>{u"not to yourself"});
}

// ---- scrolling --------------------------------------------------------------------------------

TEST_F(PoliticalTest, TheHouseAndRelationListsScrollByTheirSteps)
{
    // Nine houses: down shows 1..8, up returns to 0; eight houses do not scroll.
    for (int32_t i = 3; i < 9; ++i)
        gGame.m_PlayerList.Add();
    Pli().ScrollHouseButtonsDown();
    EXPECT_EQ(Pli().m_iHouseScroll, 1);
    Pli().ScrollHouseButtonsDown();
    EXPECT_EQ(Pli().m_iHouseScroll, 1);
    Pli().ScrollHouseButtonsUp();
    EXPECT_EQ(Pli().m_iHouseScroll, 0);
    Pli().PopulateNobleHouseMainScreen();
    EXPECT_TRUE(Item(u"PLIHouseScrollDownButton")->IsVisible());

    // Seven houses at war with house 0: right moves to 1, left back to 0.
    for (int32_t i = 9; i < 11; ++i)
        gGame.m_PlayerList.Add();
    for (int32_t i = 1; i < 8; ++i)
        GetPoliticalRelationships().ClientSetRelation(kPliUser, i, cPoliticalRelationships::RELATION_WAR);
    Pli().BuildRelationLists(kPliUser);
    ASSERT_EQ(Pli().GetListCount(1), 7);
    Pli().ScrollListRight(1);
    EXPECT_EQ(Pli().m_aiListScroll[1], 1);
    Pli().ScrollListLeft(1);
    EXPECT_EQ(Pli().m_aiListScroll[1], 0);
    EXPECT_EQ(Pli().GetListHouse(1, 0), 1);
    EXPECT_EQ(Pli().GetListHouse(3, 0), -1);
}
}  // namespace

namespace
{
// The relation as the user sees it: a crusade is the user's only when the
// user is the crusader of the pair's code; the icons follow the pair code.
TEST_F(PoliticalTest, TheUsersRelationAndTheRelationIconFollowThePairCode)
{
    struct Case
    {
        int32_t me, other, code, relation;
        const char16_t* icon;
    };
    const Case kCases[] = {
        {0, 1, cPoliticalRelationships::RELATION_CRUSADE_BY_LOWER, USER_RELATION_CRUSADE, u"T_PLI_War"},
        {1, 0, cPoliticalRelationships::RELATION_CRUSADE_BY_LOWER, USER_RELATION_WAR, u"T_PLI_War"},
        {1, 0, cPoliticalRelationships::RELATION_CRUSADE_BY_HIGHER, USER_RELATION_CRUSADE, u"T_PLI_War"},
        {0, 2, cPoliticalRelationships::RELATION_CRUSADE_BY_HIGHER, USER_RELATION_WAR, u"T_PLI_War"},
        {0, 1, cPoliticalRelationships::RELATION_WAR, USER_RELATION_WAR, u"T_PLI_War"},
        {0, 1, cPoliticalRelationships::RELATION_PEACE, USER_RELATION_PEACE, u"T_PLI_Peace"},
        {0, 1, cPoliticalRelationships::RELATION_ALLIANCE, USER_RELATION_ALLY, u"T_PLI_Ally"},
    };
    DlgItem* pButton = Row(u"PLIHouseStateButton", 1);
    ASSERT_NE(pButton, nullptr);
    for (const Case& c : kCases)
    {
        GetPoliticalRelationships().ClientSetRelation(c.me, c.other, c.code);
        SCOPED_TRACE(std::to_string(c.me) + " " + std::to_string(c.other) + " code " + std::to_string(c.code));
        EXPECT_EQ(UserRelation(c.me, c.other), c.relation);
        Pli().ShowRelationIcon(pButton, c.me, c.other);
        ASSERT_NE(pButton->GetHelp(), nullptr);
        EXPECT_EQ(pButton->GetHelp()->m_Text, c.icon);
    }
    EXPECT_EQ(UserRelation(1, 1), USER_RELATION_NONE);
    // A defeated house: no icon help but "T_Defeated".
    gGame.GetPlayer(kHouse2)->m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
    Pli().ShowRelationIcon(pButton, kPliUser, kHouse2);
    ASSERT_NE(pButton->GetHelp(), nullptr);
    EXPECT_EQ(pButton->GetHelp()->m_Text, u"T_Defeated");
}
}  // namespace
