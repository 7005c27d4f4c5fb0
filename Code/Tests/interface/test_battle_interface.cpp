// The battle screen: its company strip, the selection and groups, the save
// chunk and the action buttons' requests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "../ShownClientBattle.h"
#include "../fuzz/ChunkFileFuzz.h"
#include "battle/cServerBattle.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgSys.h"
#include "interface/cBattleLevelActionButton.h"
#include "interface/cBattleLevelInterface.h"
#include "net/cMessageSystem.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"

namespace
{
struct OrderLog : cMessageSystemSinglePlayer
{
    std::vector<std::vector<int32_t>> requests;  // kind, battle, company
    void RequestAttack(int32_t b, int32_t c) override { requests.push_back({0, b, c}); }
    void RequestCharge(int32_t b, int32_t c) override { requests.push_back({1, b, c}); }
    void RequestHold(int32_t b, int32_t c) override { requests.push_back({2, b, c}); }
    void RequestMoveCompany(int32_t b, int32_t c, const float*, int32_t, uint8_t, float) override
    {
        requests.push_back({3, b, c});
    }
    void RequestWithdrawOrSurrender(int32_t b, int32_t p, bool s) override { requests.push_back({9, b, p, s}); }
};

class BattleInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gGame.m_User.m_iPlayerID = 0;
        m_Ui.Reset();
        for (int32_t c = 0; c < 12; ++c)
        {
            auto type = std::make_unique<cUnitType>();
            type->m_iID = 100 + c;
            type->m_Stats.m_iBasicType = c;
            m_Types.push_back(std::move(type));
        }
    }
    // A company of the user (or another player) with men, of a unit class.
    cClientCompany* Add(int32_t id, int32_t unitClass, int32_t men = 10, int32_t owner = 0)
    {
        cClientCompany* c = m_Shown.Battle().CreateCompany(m_Types[size_t(unitClass)].get(), id);
        c->m_iOwnerPlayerId = owner;
        c->m_iUnitCount = men;
        return c;
    }
    std::vector<int32_t> Selected() const
    {
        std::vector<int32_t> ids;
        for (const cClientCompany* c : m_Shown.Battle().m_Companies)
            if (c->m_bSelected)
                ids.push_back(c->m_iCompanyId);
        return ids;
    }

    ShownClientBattle m_Shown;
    cBattleLevelInterface m_Ui;
    std::vector<std::unique_ptr<cUnitType>> m_Types;
};
}  // namespace

TEST_F(BattleInterfaceTest, TheStripShowsTenPanelsAndScrollsByEight)
{
    struct Case
    {
        int32_t companies;
        int32_t scrolls;
        int32_t offset;
        std::vector<int32_t> panels;  // the list index each panel shows, -1 none
    };
    const Case cases[] = {
        {12, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, -1}},
        {12, 1, 2, {-1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {12, 2, 2, {-1, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {9, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, -1}},
        {10, 1, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {20, 1, 8, {-1, 9, 10, 11, 12, 13, 14, 15, 16, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.companies * 10 + c.scrolls);
        m_Shown.Battle().m_Companies.clear();
        for (int32_t i = 0; i < c.companies; ++i)
            Add(i, 0);
        m_Ui.m_iScrollOffset = 0;
        m_Ui.UpdateCompanyPanels(0, 0);
        EXPECT_EQ(m_Ui.m_iCompanyCount, c.companies);
        for (int32_t s = 0; s < c.scrolls; ++s)
            m_Ui.Scroll(false);
        EXPECT_EQ(m_Ui.m_iScrollOffset, c.offset);
        for (int32_t p = 0; p < 10; ++p)
            EXPECT_EQ(m_Ui.PanelCompanyIndex(p), c.panels[size_t(p)]) << "panel " << p;
    }
    // Scrolling left goes back to the start.
    m_Ui.Scroll(true);
    EXPECT_EQ(m_Ui.m_iScrollOffset, 0);
}

TEST_F(BattleInterfaceTest, TheStripListsTheShownKindAndSortsBothWays)
{
    // Troops, a cauldron, siege engines, a dead company and another house's.
    Add(1, 0);
    Add(2, 2);
    Add(3, kBLICauldronClass);
    Add(4, 7);
    Add(5, 9);
    Add(6, 1, 0);
    Add(7, 0, 10, 1);
    std::vector<cClientCompany*> list;
    cClientCompany* pSingle = nullptr;
    auto ids = [&](int32_t order, int32_t siege) {
        m_Ui.BuildStripList(order, siege, list, pSingle);
        std::vector<int32_t> out;
        for (const cClientCompany* c : list)
            out.push_back(c->m_iCompanyId);
        return out;
    };
    EXPECT_EQ(ids(-1, 0), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(ids(-1, 1), (std::vector<int32_t>{5, 4}));
    // The health button: ascending, descending, ascending.
    m_Ui.m_iSortOrder = 4;
    for (int32_t expected : {0, 1, 0})
        EXPECT_EQ(m_Ui.SetSortOrder(0), expected);
    // The type order: the unit types' sort values, closer than 1 equal.
    m_Types[0]->m_fSortKey = 1.0f;
    m_Types[2]->m_fSortKey = 3.0f;
    EXPECT_EQ(ids(4, 0), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(ids(5, 0), (std::vector<int32_t>{2, 1}));
    // Asking for a descending order directly keeps it.
    EXPECT_EQ(m_Ui.SetSortOrder(3), 3);
    EXPECT_EQ(m_Ui.SetSortOrder(3), 3);
}

TEST_F(BattleInterfaceTest, SelectionRulesAndGroups)
{
    cClientCompany* a = Add(1, 0);
    cClientCompany* b = Add(2, 0);
    cClientCompany* cauldron = Add(3, kBLICauldronClass);
    cClientCompany* ram = Add(4, 7);

    // A box never takes a cauldron; a click does.
    for (cClientCompany* c : {a, cauldron, ram})
        m_Ui.AddToSelection(c);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{4, 1}));
    m_Ui.ClickCompany(cauldron);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{3}));
    // Shift toggles; a click on nothing deselects.
    gGame.m_bShift = true;
    m_Ui.ClickCompany(b);
    m_Ui.ClickCompany(cauldron);
    gGame.m_bShift = false;
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2}));
    m_Ui.ClickCompany(nullptr);
    EXPECT_TRUE(Selected().empty());

    // Group 3 holds the living selected companies; selecting it again later
    // restores them, and once they died it selects nothing.
    a->m_bSelected = b->m_bSelected = true;
    m_Ui.SaveGroup(3);
    m_Ui.DeselectAll();
    m_Ui.SelectGroup(3);
    EXPECT_EQ(Selected(), (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(m_Ui.m_iLastGroup, 3);
    m_Ui.SaveGroup(10);  // outside the ten groups: nothing
    m_Ui.DeselectAll();
    a->m_iUnitCount = b->m_iUnitCount = 0;
    m_Ui.SaveGroup(5);
    EXPECT_EQ(m_Shown.Battle().m_Groups[5].Count(), 0);
    m_Ui.SelectGroup(5);
    EXPECT_TRUE(Selected().empty());
    m_Ui.SelectGroup(5);
    EXPECT_TRUE(Selected().empty());
}

TEST_F(BattleInterfaceTest, TheKnightBlockNeedsOneSelectedCompany)
{
    cClientCompany* troop = Add(1, 0);
    cClientCompany* siege = Add(2, 8);
    struct Case
    {
        bool troop, siege;
        int32_t shownKind;
        uint8_t portrait;
    };
    for (const Case& c : {Case{true, false, 0, 1}, Case{true, true, 0, 0}, Case{true, true, 1, 0},
                          Case{false, true, 0, 1}, Case{false, false, 0, 0}})
    {
        troop->m_bSelected = c.troop;
        siege->m_bSelected = c.siege;
        m_Ui.UpdateCompanyPanels(0, c.shownKind);
        EXPECT_EQ(gBLIShowUnitPortrait, c.portrait) << c.troop << c.siege << c.shownKind;
    }
}

TEST_F(BattleInterfaceTest, TheSaveChunkRestoresTheSelection)
{
    for (int32_t id = 1; id <= 5; ++id)
        Add(id, 0)->m_bSelected = id != 2 && id != 4;
    Add(6, 0, 10, 1)->m_bSelected = true;  // another house's: not saved
    m_Ui.m_iSortOrder = 3;
    m_Ui.m_iLastGroup = 7;
    m_Ui.m_pFocusCompany = m_Shown.Battle().FindCompany(4);
    gBLIShowSiege = 1;
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    m_Ui.Save(out);
    ASSERT_EQ(bytes.size(), size_t(4 + 1 + 1 + 4 + 4 + 4 + 1 + 4 + 3 * 4 + 4));

    cBattleLevelInterface loaded;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(in));
    EXPECT_EQ(gBLIShowSiege, 1);
    EXPECT_EQ(loaded.m_iSortOrder, 3);
    EXPECT_EQ(loaded.m_iLastGroup, 7);
    EXPECT_EQ(gBLISavedSelection, (std::set<int32_t>{1, 3, 5}));
    m_Ui.DeselectAll();
    m_Shown.Battle().FindCompany(6)->m_bSelected = false;
    loaded.RestoreSelection();
    EXPECT_EQ(Selected(), (std::vector<int32_t>{5, 3, 1}));
    EXPECT_EQ(loaded.m_pFocusCompany, m_Shown.Battle().FindCompany(4));

    // A chunk that ends without its end mark keeps the IDs read; a cut one
    // before the fixed fields fails; a negative version reads nothing more.
    bytes.resize(bytes.size() - 8);
    cByteReader cut(bytes.data(), bytes.size());
    ASSERT_TRUE(loaded.Load(cut));
    EXPECT_EQ(gBLISavedSelection, (std::set<int32_t>{3, 5}));
    cByteReader shortChunk(bytes.data(), 8);
    EXPECT_FALSE(loaded.Load(shortChunk));
    const uint8_t negative[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    cByteReader none(negative, 4);
    EXPECT_TRUE(loaded.Load(none));
}

TEST_F(BattleInterfaceTest, ActionButtonsSendOneRequestPerSelectedCompanyOfTheUser)
{
    std::unique_ptr<cMessageSystem> saved = std::move(gGame.m_pMessageSystem);
    auto log = std::make_unique<OrderLog>();
    OrderLog* pLog = log.get();
    gGame.m_pMessageSystem = std::move(log);
    m_Shown.Battle().m_iBattleID = 4;
    Add(1, 0)->m_bSelected = true;
    Add(2, 0, 10, 1)->m_bSelected = true;  // another house's
    Add(3, 0, 0)->m_bSelected = true;      // dead
    Add(4, 0);
    for (int32_t button = 0; button < 4; ++button)
        m_Ui.PressActionButton(button);
    m_Ui.PressActionButton(6);
    EXPECT_EQ(pLog->requests,
              (std::vector<std::vector<int32_t>>{{0, 4, 1}, {1, 4, 1}, {2, 4, 1}, {3, 4, 1}}));

    // No battle shown: no request.
    pLog->requests.clear();
    cClientBattle* pBattle = g_pClientBattle;
    g_pClientBattle = nullptr;
    for (int32_t button = 0; button < kBattleActionButtonCount; ++button)
        m_Ui.PressActionButton(button);
    g_pClientBattle = pBattle;
    EXPECT_TRUE(pLog->requests.empty());
    gGame.m_pMessageSystem = std::move(saved);
}

// The questions' buttons: withdrawing sends the request with the surrender
// flag false, surrendering with it true, each for the player popped and the
// shown battle; without a battle shown neither sends anything.
TEST_F(BattleInterfaceTest, WithdrawAndSurrenderSendTheirOwnFlagForThePlayer)
{
    std::unique_ptr<cMessageSystem> saved = std::move(gGame.m_pMessageSystem);
    auto log = std::make_unique<OrderLog>();
    OrderLog* pLog = log.get();
    gGame.m_pMessageSystem = std::move(log);
    GSInterpreter interp(GetGameOperatorTable(), GetGameConstantTable(), 0, 0, GS_NAME_CAPACITY);
    m_Shown.Battle().m_iBattleID = 4;
    EXPECT_TRUE(interp.ExecuteString(u"3 withdraw_army 2 surrender_army"));
    EXPECT_EQ(pLog->requests, (std::vector<std::vector<int32_t>>{{9, 4, 3, 0}, {9, 4, 2, 1}}));

    pLog->requests.clear();
    cClientBattle* pBattle = g_pClientBattle;
    g_pClientBattle = nullptr;
    EXPECT_TRUE(interp.ExecuteString(u"3 withdraw_army 2 surrender_army"));
    g_pClientBattle = pBattle;
    EXPECT_TRUE(pLog->requests.empty());
    gGame.m_pMessageSystem = std::move(saved);
}

// The questions: a party of the shown combat may surrender and any other
// player withdraw, while the battle screen is up and the battle undecided;
// the answers -1 (true) and 0 (false) of both, for the party 1 and player 3.
TEST_F(BattleInterfaceTest, APartyOfTheShownCombatMaySurrenderAndAnyOtherPlayerWithdraw)
{
    DlgSys dlg(nullptr, nullptr, SIZE{800, 600});
    DlgSys* pSavedDlg = std::exchange(g_pDlgSys, &dlg);
    DlgItem* pScreen = dlg.CreateItem(DLG_KIND_PANEL, u"Battle_Interface_dlg1");
    DlgItem* pButtons = dlg.CreateItem(DLG_KIND_PANEL, u"Gen2Buttons_dlg");
    dlg.OpenDialog(pButtons);
    cServerResourceBattleSystem system;
    cServerResourceBattleSystem* pSavedSystem = std::exchange(g_pResourceBattleSystem, &system);
    cServerResourceBattleObject combat;
    cServerBattle* pBattle = combat.GetBattleData().CreateTacticalBattle(1, 2, 0, 0);
    ASSERT_NE(pBattle, nullptr);
    GSInterpreter interp(GetGameOperatorTable(), GetGameConstantTable(), 0, 0, GS_NAME_CAPACITY);
    auto answers = [&] {
        interp.ClearOperands();
        EXPECT_TRUE(interp.ExecuteString(u"1 canplayersurrender 1 canplayerwithdraw 3 canplayersurrender 3 canplayerwithdraw"));
        std::string out;
        for (int32_t i = interp.OperandCount() - 1; i >= 0; --i)
            out += (out.empty() ? "" : " ") + U16ToUtf8(interp.ObjectToText(interp.OperandAt(i), false));
        return out;
    };

    // The battle screen closed: no question, and the buttons' panel closes.
    EXPECT_EQ(answers(), "0 0 0 0");
    EXPECT_FALSE(pButtons->IsOpen());
    dlg.OpenDialog(pScreen);
    EXPECT_EQ(answers(), "0 0 0 0") << "no combat shown";
    system.m_pCurrentCombat = &combat;
    EXPECT_EQ(answers(), "-1 0 0 -1");
    pBattle->m_iWinner = 2;
    EXPECT_EQ(answers(), "0 0 0 0") << "the battle is decided";

    system.m_pCurrentCombat = nullptr;
    combat.GetBattleData().DestroyTacticalBattle();
    g_pResourceBattleSystem = pSavedSystem;
    g_pDlgSys = pSavedDlg;
}

// The saved game's reader reaches the chunk: the savegame fuzz target's seed
// with a "GameBattleInterface" chunk loads it, and saving writes it back.
TEST(BattleInterfaceChunk, TheSavedGameReaderReachesTheChunk)
{
    const std::filesystem::path seed =
        std::filesystem::path(GAME_SOURCE_DIR) / "Code/Tests/fuzz/corpus/fuzz_savegame/game_battle_interface.sav";
    std::ifstream in(seed, std::ios::binary);
    ASSERT_TRUE(in) << seed;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    chunkfuzz::sOwners owners;
    ASSERT_TRUE(chunkfuzz::Load<cSerializeGame>(owners, bytes.data(), bytes.size()));
    EXPECT_EQ(owners.battleInterface.m_iCompanyCount, 12);
    EXPECT_EQ(owners.battleInterface.m_iScrollOffset, 2);
    EXPECT_EQ(owners.battleInterface.m_iSortOrder, 3);
    EXPECT_EQ(owners.battleInterface.m_iLastGroup, 4);
    EXPECT_EQ(gBLISavedSelection, (std::set<int32_t>{5, 9}));
    const std::vector<uint8_t> saved = chunkfuzz::Save<cSerializeGame>(owners);
    const std::string text(saved.begin(), saved.end());
    EXPECT_NE(text.find("GameBattleInterface"), std::string::npos);
    gBLIShowSiege = 0;
    gBLISavedSelection.clear();
}
