// The battle screen's combat rating panel, unit portrait and formation dialog
// with the staged dialog project: the rating bands, the special-ability
// markers by the company's mode and the knights' scopes, the averages of the
// units past the first, the formation dialog's row of buttons and the
// formation requests behind it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../BattleOnGrid.h"
#include "../ShownClientBattle.h"
#include "../shell/ShellFixture.h"
#include "battle/cServerBattleCompany.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/ResItem.h"
#include "houses/cColorSystem.h"
#include "houses/cPlayer.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/User.h"
#include "interface/cBattleLevelInterface.h"
#include "interface/cCombatRating.h"
#include "interface/cFormationDialog.h"
#include "interface/cUnitPortrait.h"
#include "net/cMessageSystem.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cNamedCache.h"
#include "sound/cSoundManager.h"

namespace combat_rating_test
{
// Rates companies, draws their portraits and asks for formations against a server battle and a
// client record of it, joined by one fixture. Company() makes the server company first and then a
// client company that points at it; Knight() registers the vassal whose abilities the rating looks
// up by the client company's vassal ID. A formation request runs from a dialog button or slot key
// through the battle interface into a message system that only records it. Much of the state is
// global (gGame, the vassal system pointer, the formation buttons, the portrait variables), so
// what a test replaces has to be put back before the fixture's own members are destroyed.
constexpr int32_t kUser = 0, kEnemy = 1, kBattle = 1;

// Stands in for the game's message system and notes a formation request without carrying it out,
// so a company's formation stays as it was however often a test asks.
struct RecordingMessages : cMessageSystemSinglePlayer
{
    std::vector<std::vector<int32_t>> formations;  // battle, company, formation
    void RequestChangeFormation(int32_t battle, int32_t company, int32_t formation) override
    {
        formations.push_back({battle, company, formation});
    }
};

// The name of the first bitmap an item holds ("" for none).
std::u16string BitmapOf(const DlgItem* pItem)
{
    // A missing item gives a text of its own, so a failed comparison tells it apart from an item
    // that exists but holds no bitmap.
    if (!pItem)
        return u"<no item>";
    // An item can hold resources of other types as well, so the walk passes over those and stops
    // at the first bitmap.
    for (const auto* pNode = pItem->Resources().Head(); pNode; pNode = pNode->next)
        if (pNode->item->GetType() == ResItem::RES_BITMAP)
            return pNode->item->GetName();
    return u"";
}

class CombatRatingTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // A fatal failure inside the helper leaves only the helper; the wrapper makes SetUp stop
        // as well instead of going on without the dialogs.
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
        LoadShippedUnitTypes();
        // Emptied first so that the two players added next are numbered 0 and 1, as kUser and
        // kEnemy expect.
        gGame.m_PlayerList.Clear();
        for (int32_t i = 0; i < 2; ++i)
            gGame.m_PlayerList.Add();
        gGame.m_User.SetPlayerID(kUser);
        m_pSavedVassals = g_pVassalSystem;
        g_pVassalSystem = &m_Vassals;
        m_pSavedMessages = std::move(gGame.m_pMessageSystem);
        auto messages = std::make_unique<RecordingMessages>();
        // The raw pointer is taken before ownership moves to gGame; it holds until TearDown puts
        // the former message system back.
        m_pMessages = messages.get();
        gGame.m_pMessageSystem = std::move(messages);
        m_pBattle = GetServerGame().AddServerBattle(MakeBattleOnGrid(kUser, kEnemy));
        m_pShown = std::make_unique<ShownClientBattle>();
        // Set by hand to the number the requests are expected to carry; with 2 in its place
        // ChangeFormation sends nothing, as the clamping test shows.
        m_pShown->Battle().m_iBattleID = kBattle;
        // The last voice is global, so it is set back to a blank record; what a test reads later
        // then comes from its own request.
        LastBattleObjectVoice() = sBattleObjectVoice();
    }
    void TearDown() override
    {
        // OpenFormationDialog fills these global pointers with items of this test's dialogs, so
        // they are emptied before the next test.
        gFormationButtons[0] = gFormationButtons[1] = gFormationButtons[2] = gFormationButtons[3] = nullptr;
        // The client companies keep plain pointers to the server's companies, so the client side
        // goes before the server game is reset.
        m_pShown.reset();
        ResetServerGame();
        // The companies of both battles were made with pointers to these types, so the types go
        // last of the three.
        gGame.m_pUnitTypes.reset();
        // Destroys the recording message system; m_pMessages must not be used after this line.
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        // The global pointer still leads to m_Vassals, which dies with the fixture, so it has to
        // be turned back here.
        g_pVassalSystem = m_pSavedVassals;
        gGame.m_User.SetPlayerID(-1);
        gGame.m_PlayerList.Clear();
        ShellTest::TearDown();
    }

    // Tests compare the result by address, which works because the types belong to
    // gGame.m_pUnitTypes and stay in place until TearDown.
    static const cUnitType* Type(const char* name) { return gGame.m_pUnitTypes->FindUnitType(name); }

    // A company of the type with n units of 100 hit points, its client record
    // led by the vassal's knight (-1 none).
    cClientCompany* Company(int32_t player, const char* type, int32_t n, int32_t vassal = -1)
    {
        std::vector<cVector2f> at;
        // Units stand 3 apart in a row and each player has a row of his own: the third unit of
        // player 1 stands at (106, 110).
        for (int32_t i = 0; i < n; ++i)
            at.push_back(cVector2f(100.0f + 3.0f * float(i), 100.0f + 10.0f * float(player)));
        cServerBattleCompany* server = CompanyAtPoints(*m_pBattle, player, Type(type), at, 100);
        // With the start count equal to the present count no man counts as fallen, and the
        // averages test relies on this for health class 4.
        server->m_iStartUnitCount = server->m_iUnitCount;
        // The client record takes the server's company ID, so one number finds the company on
        // either side.
        cClientCompany* client = m_pShown->Battle().CreateCompany(Type(type), server->GetCompanyID());
        client->m_pServerCompany = server;
        client->m_iVassalID = vassal;
        return client;
    }
    // A knight's vassal with abilities {id, value, scope}.
    int32_t Knight(int32_t id, const std::vector<std::vector<int32_t>>& abilities)
    {
        auto v = std::make_unique<cVassal>(u"Sir Test", 0, 1, 0, nullptr, 30, 10);
        // The rows are added in the order given, which matters where one ability ID occurs twice.
        for (const auto& a : abilities)
            v->AddAbility(a[0], a[1], 0, a[2], -1);
        // The vassal system takes the knight over; only the ID goes back, ready to be handed to
        // Company().
        m_Vassals.AddInGameVassal(std::move(v), id);
        return id;
    }
    DlgItem* Item(const char16_t* name) { return m_pDlg->FindItem(name, false); }
    cBattleLevelInterface& Bli() { return *gGame.m_User.m_pBattleInterface; }

    cVassalSystem m_Vassals;
    cVassalSystem* m_pSavedVassals = nullptr;
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
    // Not owned: gGame.m_pMessageSystem holds the object.
    RecordingMessages* m_pMessages = nullptr;
    cServerBattle* m_pBattle = nullptr;
    std::unique_ptr<ShownClientBattle> m_pShown;
};

// Class numbers are places in the image list, not ranks. As the value rises the classes run 1, 2,
// 5, 3, 4, that is Panic, Low, Average, High, Fanatical, because Average stands last in the list.
TEST(CombatRatingBands, ValuesFallInTheFirstBandThatHoldsThem)
{
    const struct
    {
        float value;
        // Health changes band slightly later than offence: 30 is already class 2 for offence but
        // still 1 for health, and 75 is 3 for offence but still 5 for health.
        int32_t offence, health;
    } kCases[] = {
        {0.0f, 1, 1},   {25.0f, 1, 1},  {30.0f, 2, 1},  {31.0f, 2, 2},   {50.0f, 2, 2},  {60.0f, 5, 5},
        {70.0f, 5, 5},  {75.0f, 3, 5},  {76.0f, 3, 3},  {99.0f, 3, 3},   {99.5f, 4, 3},  {100.0f, 4, 4},
        {250.0f, 4, 4},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(GetOffenceRatingClass(c.value), c.offence) << c.value;
        // Defence has no column of its own because it must fall in the same bands as offence.
        EXPECT_EQ(GetDefenceRatingClass(c.value), c.offence) << c.value;
        // Health is rated from a whole number, so 99.5 is left out here and its health column is
        // not compared.
        if (c.value == float(int32_t(c.value)))
        {
            EXPECT_EQ(GetHealthRatingClass(int32_t(c.value)), c.health) << c.value;
        }
    }
    // The place in this list is the class number. Class 0, Weak, is the one image that no value in
    // the table above leads to.
    const char16_t* const kImages[] = {u"CombatRating_Weak", u"CombatRating_Panic", u"CombatRating_Low",
                                       u"CombatRating_High", u"CombatRating_Fanatical", u"CombatRating_Average"};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(std::u16string(CombatRatingImage(i)), kImages[i]);
    // A class on either side of the list gives null, not a neighbouring image.
    EXPECT_EQ(CombatRatingImage(6), nullptr);
    EXPECT_EQ(CombatRatingImage(-1), nullptr);
}

TEST_F(CombatRatingTest, MarkersFollowTheCompanysModeAndTheKnightsScopes)
{
    // As the rows show, ability 55 marks offence in melee and 56 when firing, while footmen count
    // as melee without the mode being set. Ability 57 marks defence. Ability 90 marks both, but
    // only for the ram and only with a value above 0, and the ram takes nothing from 55.
    const struct
    {
        const char* what;
        const char* type;
        bool melee;
        // Scope 1 works for the knight's own company; another knight's ability reaches the rated
        // company with scope 2 or 3. Scope 0 marks nothing, and standing first it also hides a
        // later record of the same ID.
        std::vector<std::vector<int32_t>> own, other;  // {ability, value, scope}
        bool offence, defence;
    } kCases[] = {
        {"archers firing, own knight fierce in melee", "Bowmen", false, {{55, 3, 1}}, {}, false, false},
        {"archers in melee, own knight fierce in melee", "Bowmen", true, {{55, 3, 1}}, {}, true, false},
        {"archers firing, own knight a marksman", "Bowmen", false, {{56, 3, 1}}, {}, true, false},
        {"footmen, own knight a defender", "Footmen", false, {{57, 3, 1}}, {}, false, true},
        {"footmen, another knight defends his own company only", "Footmen", false, {}, {{57, 3, 1}}, false, false},
        {"footmen, another knight defends the army", "Footmen", false, {}, {{57, 3, 2}}, false, true},
        {"footmen, another knight fierce for the army", "Footmen", false, {}, {{55, 2, 3}}, true, false},
        {"only the first record of an ID counts", "Footmen", false, {{57, 3, 0}, {57, 3, 1}}, {}, false, false},
        {"a ram, own knight an engineer", "BATTERING_RAM_UNIT", false, {{90, 2, 1}}, {}, true, true},
        {"a ram, own knight an engineer of value 0", "BATTERING_RAM_UNIT", false, {{90, 0, 1}}, {}, false, false},
        {"a ram, own knight fierce", "BATTERING_RAM_UNIT", false, {{55, 2, 1}}, {}, false, false},
        {"footmen, own knight an engineer", "Footmen", false, {{90, 2, 1}}, {}, false, false},
    };
    // The vassals stay registered from case to case, so each case takes three new IDs: 100 to 102
    // for the first, 133 to 135 for the twelfth.
    int32_t id = 100;
    for (const auto& c : kCases)
    {
        cClientCompany* pOwn = Company(kUser, c.type, 3, Knight(id++, c.own));
        // The mode lives on the server company; the rating reaches it through the client record's
        // pointer.
        pOwn->m_pServerCompany->m_bMeleeMode = c.melee;
        cClientCompany* pOther = Company(kUser, "Footmen", 3, Knight(id++, c.other));
        // An enemy knight with every ability never marks the user's company.
        Company(kEnemy, "Footmen", 3, Knight(id++, {{55, 3, 3}, {56, 3, 3}, {57, 3, 3}, {90, 3, 3}}));
        const cCombatRating r = RateCompany(m_pShown->Battle(), *pOwn, kUser);
        EXPECT_EQ(r.m_bOffenceMarker, c.offence) << c.what;
        EXPECT_EQ(r.m_bDefenceMarker, c.defence) << c.what;
        // The panel shows them; the morale and health stars never show.
        Bli().UpdateCombatRating(&m_pShown->Battle(), pOwn);
        // The panel rates the company again by itself, so this checks the way from rating to item
        // as well as the rating.
        EXPECT_EQ(Item(u"BLI_CR_Off_SpAb")->IsVisible(), c.offence) << c.what;
        EXPECT_EQ(Item(u"BLI_CR_Def_SpAb")->IsVisible(), c.defence) << c.what;
        EXPECT_FALSE(Item(u"BLI_CR_Morale_SpAb")->IsVisible());
        EXPECT_FALSE(Item(u"BLI_CR_Health_SpAb")->IsVisible());
        // The next case's companies stand alone.
        m_pShown->Battle().m_Companies.clear();
        (void)pOther;
    }
}

// Works on values that would come out differently if the first unit were counted or the wrong
// attack were taken.
TEST_F(CombatRatingTest, AveragesCountTheUnitsPastTheFirstWithTheAttackOfTheCompanysMode)
{
    const cUnitType* pBowmen = Type("Bowmen");
    ASSERT_NE(pBowmen, nullptr);
    // Without a range the type would have no firing mode to tell apart from melee, and the first
    // half of the test would prove nothing.
    ASSERT_GT(pBowmen->m_Stats.m_iRange, 0);
    cClientCompany* pArchers = Company(kUser, "Bowmen", 4);
    // Units past the first with other defences: the first is left out.
    cServerBattleUnit* first = pArchers->m_pServerCompany->GetFirstUnit();
    // Counted in, this unit would raise the mean to (500 + 10 + 20 + 30) / 4 = 140, class 4; left
    // out, the mean is 60 / 3 = 20, class 1.
    first->GetData()->m_Defense = cFixed::FromInt(500);
    int32_t d = 10;
    // Starts at the second unit, so the three units get 10, 20 and 30.
    for (cServerBattleUnit* u = first->m_pNextInCompany; u; u = u->m_pNextInCompany, d += 10)
        u->GetData()->m_Defense = cFixed::FromInt(d);
    cCombatRating firing = RateCompany(m_pShown->Battle(), *pArchers, kUser);
    ASSERT_TRUE(firing.m_bRated);
    // All the archers are of one type and unaltered in attack, so their average equals the type's
    // own value.
    EXPECT_FLOAT_EQ(firing.m_fOffence, pBowmen->m_Stats.m_RangedAttack.ToFloat());
    EXPECT_FLOAT_EQ(firing.m_fDefence, 20.0f) << "10, 20 and 30; not the first unit's 500";
    EXPECT_EQ(firing.m_iDefenceClass, 1);
    pArchers->m_pServerCompany->m_bMeleeMode = true;
    const cCombatRating melee = RateCompany(m_pShown->Battle(), *pArchers, kUser);
    EXPECT_FLOAT_EQ(melee.m_fOffence, pBowmen->m_Stats.m_MeleeAttack.ToFloat()) << "no formation, nothing adds";
    // The attack comes from the shipped unit data, so the expected class is worked out from the
    // value and not written as a number.
    EXPECT_EQ(melee.m_iOffenceClass, GetOffenceRatingClass(melee.m_fOffence));
    EXPECT_EQ(melee.m_iHealthClass, 4) << "every man stands";
    EXPECT_EQ(melee.m_iMoraleClass, pArchers->GetMoraleLevel());

    // The panel's images are those of the classes.
    Bli().UpdateCombatRating(&m_pShown->Battle(), pArchers);
    EXPECT_EQ(BitmapOf(Item(u"BLI_CR_Off_Rating")), CombatRatingImage(melee.m_iOffenceClass));
    // Defence class 1 from the mean of 20; the change to melee left the defences alone.
    EXPECT_EQ(BitmapOf(Item(u"BLI_CR_Def_Rating")), u"CombatRating_Panic");
    EXPECT_EQ(BitmapOf(Item(u"BLI_CR_Health_Rating")), u"CombatRating_Fanatical");
    EXPECT_EQ(BitmapOf(Item(u"BLI_CR_Morale_Rating")), CombatRatingImage(melee.m_iMoraleClass));

    // A company of one unit changes no image.
    cClientCompany* pAlone = Company(kUser, "Footmen", 1);
    // With one unit nobody is left past the first, so there is nothing to average and the result
    // is marked as not rated.
    EXPECT_FALSE(RateCompany(m_pShown->Battle(), *pAlone, kUser).m_bRated);
    Bli().UpdateCombatRating(&m_pShown->Battle(), pAlone);
    // These are still the archers' images: an unrated company leaves the panel as it was and does
    // not blank it.
    EXPECT_EQ(BitmapOf(Item(u"BLI_CR_Def_Rating")), u"CombatRating_Panic");
    EXPECT_EQ(BitmapOf(Item(u"BLI_CR_Health_Rating")), u"CombatRating_Fanatical");
}

// One script function does both, so the result depends on the state before; the first check makes
// sure that the panel starts closed.
TEST_F(CombatRatingTest, TheRatingToggleOpensAndClosesThePanel)
{
    ASSERT_FALSE(IsOpen(u"BLI_CombatRating_Dlg"));
    ASSERT_TRUE(Run("toggle_combatrating_info"));
    EXPECT_TRUE(IsOpen(u"BLI_CombatRating_Dlg"));
    EXPECT_EQ(m_pDlg->GetCurrentDialog(), Item(u"BLI_CombatRating_Dlg"));
    ASSERT_TRUE(Run("toggle_combatrating_info"));
    EXPECT_FALSE(IsOpen(u"BLI_CombatRating_Dlg"));
}

TEST_F(CombatRatingTest, TheFormationDialogShowsARowOfTheEnabledFormationsAboveTheCompanyButton)
{
    // Swiss Pikemen: Phalanx, Hedgehog, Line, Column; the second switched off.
    cClientCompany* pPikes = Company(kUser, "Swiss Pikemen", 3);
    // DisableFormation takes a place in this list, not a formation number: place 1 is formation 8,
    // the Hedgehog, while formation 1, the Line, stands at place 2.
    ASSERT_EQ(pPikes->m_pUnitType->m_Formations, (std::vector<int32_t>{4, 8, 1, 9}));
    pPikes->DisableFormation(1);
    DlgItem* pCompanyButton = AddButton(u"Test_company_button");
    pCompanyButton->SetRect(RECT{200, 500, 260, 560}, false, false);
    // The button's user value is how the dialog learns which company it is opened for.
    pCompanyButton->SetUserValue(pPikes->m_iCompanyId);
    OpenFormationDialog(pCompanyButton);

    DlgItem* pDialog = Item(u"Formation_Dlg");
    ASSERT_TRUE(pDialog->IsOpen());
    const RECT r = pDialog->GetRect();
    // The size is read from a button, so the expected rectangles follow the staged dialog's
    // measures.
    const int32_t w = gFormationButtons[0]->GetWidth(), h = gFormationButtons[0]->GetHeight();
    EXPECT_EQ(r.left, 200);
    // The dialog's lower edge lies on the upper edge of the company button, 500, and the left
    // edges agree.
    EXPECT_EQ(r.top, 500 - h);
    EXPECT_EQ(r.right, 200 + 3 * w) << "three buttons wide";
    EXPECT_EQ(r.bottom, 500);
    const struct
    {
        int32_t formation;
        // The enabled formations close up without a gap: Column, at place 3 of the company's list,
        // moves to the third button.
        const char16_t* bitmap;
    } kShown[] = {{4, u"Formation_Phalanx"}, {1, u"Formation_Line"}, {9, u"Formation_Column"}};
    for (int32_t i = 0; i < 3; ++i)
    {
        DlgButton* b = gFormationButtons[i];
        EXPECT_TRUE(b->IsVisible()) << i;
        EXPECT_EQ(b->GetParent(), pDialog) << i;
        EXPECT_EQ(b->GetUserValue(), pPikes->m_iCompanyId) << i;
        // The formation number travels in this base value and the company in the user value, so a
        // button holds all that a request needs.
        EXPECT_EQ(b->GetBaseImpId(DLG_BASE_IMP_2), kShown[i].formation) << i;
        EXPECT_EQ(BitmapOf(b), kShown[i].bitmap) << i;
        EXPECT_EQ(b->GetRect().left, 200 + i * w) << i;
        EXPECT_EQ(b->GetRect().top, 500 - h) << i;
    }
    // The fourth button has no formation left to show and is hidden.
    EXPECT_FALSE(gFormationButtons[3]->IsVisible());
    EXPECT_FALSE(Item(u"Formation_Button")->IsVisible()) << "the template stays hidden";

    // The company button's handler closes the open dialog.
    g_pDlgEventItem = pCompanyButton;
    // The script takes the clicked item from g_pDlgEventItem, which the test sets in place of a
    // real click.
    ASSERT_TRUE(Run("open_formation_dialog"));
    EXPECT_FALSE(pDialog->IsOpen());
    // A company with every formation switched off opens nothing.
    for (int32_t i = 0; i < 4; ++i)
        pPikes->DisableFormation(i);
    // The dialog is closed at this point, so the same call would open it again if a formation were
    // left.
    ASSERT_TRUE(Run("open_formation_dialog"));
    g_pDlgEventItem = nullptr;
    EXPECT_FALSE(pDialog->IsOpen());
}

TEST_F(CombatRatingTest, AFormationButtonAsksForItsFormationUnlessTheGameIsPaused)
{
    cClientCompany* pPikes = Company(kUser, "Swiss Pikemen", 3);
    DlgItem* pCompanyButton = AddButton(u"Test_company_button");
    pCompanyButton->SetUserValue(pPikes->m_iCompanyId);
    OpenFormationDialog(pCompanyButton);
    // Nothing is switched off here, so button 1 is place 1 of the list, formation 8.
    g_pDlgEventItem = gFormationButtons[1];  // Hedgehog
    gGame.m_uFlags |= GAME_FLAG_GAME_PAUSED;
    ASSERT_TRUE(Run("set_knight_formation"));
    EXPECT_TRUE(m_pMessages->formations.empty()) << "paused";
    EXPECT_FALSE(IsOpen(u"Formation_Dlg")) << "the dialog closes all the same";
    gGame.m_uFlags &= ~uint32_t(GAME_FLAG_GAME_PAUSED);
    // The dialog is closed by now, yet the button still serves, because the handler works from the
    // event item.
    ASSERT_TRUE(Run("set_knight_formation"));
    g_pDlgEventItem = nullptr;
    ASSERT_EQ(m_pMessages->formations.size(), 1u);
    EXPECT_EQ(m_pMessages->formations[0], (std::vector<int32_t>{kBattle, pPikes->m_iCompanyId, 8}));
    const sBattleObjectVoice& voice = LastBattleObjectVoice();
    EXPECT_EQ(voice.m_iEvent, 8);
    // The voice belongs to the company's leader, and its event number is the 8 that was asked for.
    EXPECT_EQ(voice.m_iUnitObjectID, pPikes->m_pServerCompany->GetLeader()->m_iObjectID);
}

TEST_F(CombatRatingTest, FormationRequestsAreClampedAndNeedTheCompanyInTheShownBattle)
{
    cClientCompany* pPikes = Company(kUser, "Swiss Pikemen", 3);
    const int32_t id = pPikes->m_iCompanyId;
    const struct
    {
        // A number outside 0 to 20 becomes 0 and not the nearest limit: 21 is sent as 0, not 20.
        // The request still goes out.
        int32_t asked, sent;
    } kCases[] = {{0, 0}, {8, 8}, {20, 20}, {21, 0}, {25, 0}, {-1, 0}};
    for (const auto& c : kCases)
    {
        m_pMessages->formations.clear();
        Bli().ChangeFormation(id, c.asked);
        // Has to be fatal, since the next line reads the first record.
        ASSERT_EQ(m_pMessages->formations.size(), 1u) << c.asked;
        EXPECT_EQ(m_pMessages->formations[0][2], c.sent) << c.asked;
    }
    m_pMessages->formations.clear();
    Bli().ChangeFormation(id + 99, 1);
    // The company is still there for the second call; only the battle number no longer fits, so
    // the two reasons for refusal are tried apart.
    m_pShown->Battle().m_iBattleID = kBattle + 1;
    Bli().ChangeFormation(id, 1);
    EXPECT_TRUE(m_pMessages->formations.empty()) << "no such company; no such battle";
}

TEST_F(CombatRatingTest, TheFormationSlotKeyNeedsExactlyOneSelectedTroopCompany)
{
    cClientCompany* pPikes = Company(kUser, "Swiss Pikemen", 3);
    cClientCompany* pFootmen = Company(kUser, "Footmen", 3);
    cClientCompany* pRam = Company(kUser, "BATTERING_RAM_UNIT", 1);
    cClientCompany* pEnemy = Company(kEnemy, "Footmen", 3);
    const struct
    {
        const char* what;
        std::vector<cClientCompany*> selected;
        // Slots count from 0 along the company's list: for the pikes' 4, 8, 1, 9, slot 1 sends 8,
        // slot 3 sends 9 and slot 4 lies past the end.
        int32_t slot;
        std::vector<int32_t> sent;  // company, formation; empty for nothing
    } kCases[] = {
        {"one pike company, slot 1", {pPikes}, 1, {pPikes->m_iCompanyId, 8}},
        {"one pike company, slot 3", {pPikes}, 3, {pPikes->m_iCompanyId, 9}},
        {"past the list", {pPikes}, 4, {}},
        {"a ram beside it counts for nothing", {pPikes, pRam}, 0, {pPikes->m_iCompanyId, 4}},
        {"another house's company counts for nothing", {pFootmen, pEnemy}, 2, {pFootmen->m_iCompanyId, 7}},
        {"two troop companies", {pPikes, pFootmen}, 0, {}},
        {"none", {}, 0, {}},
    };
    for (const auto& c : kCases)
    {
        // The cases share the four companies, so each case starts by clearing the selection of the
        // one before.
        for (cClientCompany* p : {pPikes, pFootmen, pRam, pEnemy})
            p->m_bSelected = false;
        for (cClientCompany* p : c.selected)
            p->m_bSelected = true;
        m_pMessages->formations.clear();
        Bli().UseFormationSlot(c.slot);
        // The whole list is compared, so a second request fails the case as surely as a missing
        // one.
        std::vector<std::vector<int32_t>> expected;
        if (!c.sent.empty())
            expected.push_back({kBattle, c.sent[0], c.sent[1]});
        EXPECT_EQ(m_pMessages->formations, expected) << c.what;
    }
}

TEST(FormationTable, EveryFormationHasItsButtonAndAnUnknownNumberShowsBox)
{
    EXPECT_EQ(std::u16string(FormationRecord(8).m_pBitmap), u"Formation_Hedgehog");
    EXPECT_EQ(std::u16string(FormationRecord(8).m_pHelpKey), u"T_HedgehogFormation");
    // Compared by address: an unknown number yields the first row itself. ChangeFormation lets 20
    // pass, yet the table has no row for it.
    for (int32_t f : {-1, 10, 12, 20})
        EXPECT_EQ(&FormationRecord(f), &gFormationTable[0]) << f;
}

TEST_F(CombatRatingTest, ThePortraitTakesItsPictureInTheHouseColourOncePerUnitType)
{
    EXPECT_EQ(UnitPortraitFile(*Type("Light Cavalry")),
              u"Graphics\\Interface\\Battle Level\\Unit portraits\\Light Cavalry_portrait.gr2");
    EXPECT_EQ(UnitPortraitFile(*Type("CAULDRON_UNIT")),
              u"Graphics\\Interface\\Battle Level\\Unit portraits\\CAULDRON_UNIT_portrait.gr2");
    // The file is normally named after the unit type; the catapult takes the engineers' picture.
    EXPECT_EQ(UnitPortraitFile(*Type("CATAPULT_UNIT")),
              u"Graphics\\Interface\\Battle Level\\Unit portraits\\Engineers.gr2");
    // Goes over every shipped type, so a new type without a portrait file fails here by name.
    for (const auto& type : gGame.m_pUnitTypes->GetTypes())
        EXPECT_TRUE(AssetFileExists(UnitPortraitFile(*type).c_str())) << type->m_Name;

    cMaterialManager materials;
    gGame.GetPlayer(kUser)->SetColorIndex(3);
    cColorRecord* pColour = GetColorSystem().GetColor(3);
    ASSERT_NE(pColour, nullptr);
    // The colour record is shared by the whole program, so a copy is kept to restore at the end.
    const cColorRecord saved = *pColour;
    pColour->m_uRed = 30, pColour->m_uGreen = 90, pColour->m_uBlue = 200;
    gBLIShowUnitPortrait = 0;
    Bli().m_pPortraitUnitType = Type("Footmen");
    Bli().DrawUnitPortrait();
    EXPECT_EQ(gBLIPortraitMaterial, nullptr) << "nothing while no single company is selected";
    gBLIShowUnitPortrait = 1;
    Bli().DrawUnitPortrait();
    ASSERT_NE(gBLIPortraitMaterial, nullptr);
    ASSERT_NE(gBLIPortraitSprite, nullptr);
    EXPECT_EQ(gBLIPortraitUnitType, Type("Footmen"));
    // The tint packs red, green and blue from the high byte down: 30 is 1E, 90 is 5A and 200 is
    // C8.
    EXPECT_EQ(gBLIPortraitMaterial->m_uTint, 0x1E5AC8u) << "the house's colour 3";
    // Kept only to compare addresses: the same type must keep this material and another type must
    // get a new one.
    const cMaterial* pFootmen = gBLIPortraitMaterial;
    Bli().DrawUnitPortrait();
    EXPECT_EQ(gBLIPortraitMaterial, pFootmen) << "the same type keeps its material";
    Bli().m_pPortraitUnitType = Type("BALLISTA_UNIT");
    Bli().DrawUnitPortrait();
    EXPECT_NE(gBLIPortraitMaterial, pFootmen);
    EXPECT_EQ(gBLIPortraitUnitType, Type("BALLISTA_UNIT"));
    // The portrait's type, material and sprite are reached through globals, so they are let go
    // here before the unit types are released in TearDown.
    Bli().m_pPortraitUnitType = nullptr;
    ReleaseUnitPortrait();
    gBLIShowUnitPortrait = 0;
    *pColour = saved;
}
}  // namespace combat_rating_test
