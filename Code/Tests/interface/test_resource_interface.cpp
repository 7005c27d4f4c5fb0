// The kingdom-map screen's state with the staged dialog project: the strip's
// lists, their order and scrolling, the action bar's button sets, the
// information rows of an empty parcel and of another house's army, and the
// save chunk "GameResourceInterface" with its older versions and cut copies.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../TestArmies.h"
#include "../shell/ShellFixture.h"
#include "core/ByteStream.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/User.h"
#include "interface/cRansomOffer.h"
#include "interface/cResourceInterfaceInfo.h"
#include "interface/cResourceLevelActionButton.h"
#include "interface/cResourceLevelInterface.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"

namespace resource_interface_test
{
// kUser becomes the local user's house through SetPlayerID in SetUp. kOther is a second house in
// the same list, used where a test needs something the user does not own.
constexpr int32_t kUser = 0, kOther = 1;
using RLI = cResourceLevelInterface;

// Both lists are taken by value and moved in, so callers can pass braces. The result is pushed
// straight into one of the two global offer vectors, which then own it until ClearRansomOffers.
std::unique_ptr<cRansomOffer> Offer(std::vector<int32_t> knights, std::vector<int32_t> chosen, int32_t key,
                                    uint8_t timedOut, int32_t second)
{
    auto offer = std::make_unique<cRansomOffer>();
    offer->m_Knights = std::move(knights);
    offer->m_Chosen = std::move(chosen);
    offer->m_iKey = key;
    offer->m_bTimedOut = timedOut;
    offer->m_iSecondValue = second;
    return offer;
}

// The tests put state into the user's resource interface, either through its methods or by writing
// its fields, then call UpdateMultiPanels or RefreshInfoRows and read the outcome from the dialog
// items. Writing a field alone is not relied on to change the dialog. The interface, the parcels,
// armies, knights and ransom offers are reached through globals, so TearDown has to empty each of
// them for the next test.
class ResourceInterfaceTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadStagedProject());
        StartKingdomGame();
        // The list is emptied first so that the three houses added here are the ones found at 0, 1
        // and 2, whatever starting the game left in it.
        gGame.m_PlayerList.Clear();
        for (int32_t i = 0; i < 3; ++i)
            gGame.m_PlayerList.Add();
        gGame.m_User.SetPlayerID(kUser);
        // The global pointer is redirected to the fixture's own vassal system, so the IDs the
        // tests choose cannot meet vassals from elsewhere. The old pointer is kept for TearDown.
        m_pSavedVassals = g_pVassalSystem;
        g_pVassalSystem = &m_Vassals;
        ASSERT_TRUE(Parcels().Allocate());
        // This assigns a default value over the existing object. The user's pointer to it stays
        // the same, so nothing that holds the pointer needs updating.
        Ui() = RLI();
    }
    void TearDown() override
    {
        Ui() = RLI();
        gGame.m_User.ClearSelection();
        gGame.m_User.SetPlayerID(-1);
        // Armies go before the knights: AddArmy stores a knight pointer in the army and an army
        // pointer in the knight, so the two must be taken down together.
        GetServerGame().GetResourceLevel().m_Armies.Clear();
        GetKnightList().DeleteAll();
        Parcels().DeleteAll();
        // The houses hold plain pointers to vassals that m_Vassals owns, so both lists are emptied
        // here, while the houses still exist and before the fixture destroys the vassals.
        for (int32_t i = 0; i < gGame.m_PlayerList.GetCount(); ++i)
            House(i).m_AssignedVassals.clear(), House(i).m_UnassignedVassals.clear();
        gGame.m_PlayerList.Clear();
        // This must happen before the fixture is destroyed, because until then the global points
        // at its member m_Vassals.
        g_pVassalSystem = m_pSavedVassals;
        ClearRansomOffers();
        gRLIReselectKnights.clear();
        ShellTest::TearDown();
    }

    static RLI& Ui() { return *gGame.m_User.m_pResourceInterface; }
    static cServerParcelTable& Parcels() { return GetServerGame().GetResourceLevel().m_Parcels; }
    static cPlayer& House(int32_t i) { return *gGame.GetPlayer(i); }
    DlgItem* Item(const std::u16string& name) { return m_pDlg->FindItem(name.c_str(), false); }
    // A name missing from the project records a failure and returns false. Without that check, a
    // misspelt name would let every EXPECT_FALSE(Shown(...)) pass unnoticed.
    bool Shown(const std::u16string& name)
    {
        const DlgItem* p = Item(name);
        EXPECT_NE(p, nullptr) << U16ToUtf8(name);
        return p && p->IsVisible();
    }
    // A missing item and an item without text both give an empty string, so the tests pair this
    // with Shown where the difference matters.
    std::string Text(const std::u16string& name)
    {
        const DlgItem* p = Item(name);
        return p && p->GetText() ? U16ToUtf8(p->GetText()) : std::string();
    }

    // A vassal of the house (unassigned unless given a parcel).
    cVassal& AddVassal(int32_t id, int32_t house, int32_t type, int32_t power, const char16_t* name)
    {
        auto v = std::make_unique<cVassal>(name, type, power, 0, nullptr, 30, 10);
        // The plain pointer is taken before the move, which leaves v empty. It stays usable
        // because the vassal system now owns the object.
        cVassal* p = v.get();
        m_Vassals.AddInGameVassal(std::move(v), id);
        p->m_iPlayerID = house;
        House(house).m_UnassignedVassals.push_back(p);
        return *p;
    }
    // Only the parcel's side of the link is set. A test that needs the vassal to hold the parcel
    // must also set the vassal's m_iAssignedParcel, as the test of another house's army does.
    cServerResourceParcel& AddParcel(int32_t id, int32_t kind, int32_t owner, int32_t vassal)
    {
        const float origin[3] = {0, 0, 0};
        cServerResourceParcel* p = Parcels().CreateParcel(kind, id, origin);
        p->m_iOwner = owner;
        p->GetParcelData().m_iVassalID = vassal;
        return *p;
    }
    // An army of the house led by the knight of the vassal, with `companies`
    // troop companies in all.
    cServerResourceArmy& AddArmy(int32_t id, cVassal& leader, int32_t companies)
    {
        // The army's house is read from the leader, so the leader must come from AddVassal with
        // its owner already set.
        cServerResourceArmy& a = AddTestArmy(GetServerGame().GetResourceLevel().m_Armies, id, leader.m_iPlayerID, 3, 4);
        cKnight* k = GetKnightList().CreateKnight(0, leader.m_iVassalID);
        // The links run from vassal to knight by ID, and between knight and army by pointer in
        // both directions. A selected army can then be traced to its vassal's name.
        leader.m_iKnightID = k->GetID();
        a.GetArmyData().AddKnight(k);
        k->GetData().SetArmy(&a.GetArmyData());
        // Companies the army counts without unit types of their own.
        a.GetArmyData().m_iCompanies = a.GetArmyData().m_iTroopCompanies = companies;
        return a;
    }

    cVassalSystem m_Vassals;
    cVassalSystem* m_pSavedVassals = nullptr;
};

// The bytes are whatever Save writes now, so tests can compare two states by comparing their
// chunks.
std::vector<uint8_t> Saved()
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    gGame.m_User.m_pResourceInterface->Save(out);
    return bytes;
}

bool Load(const std::vector<uint8_t>& bytes)
{
    cByteReader in(bytes.data(), bytes.size());
    return gGame.m_User.m_pResourceInterface->Load(in);
}

// The seven vassals of the user differ in one respect at a time, so each rule decides at least one
// place. Number 16 belongs to another house and must never appear, and 17 has power level 0, which
// keeps it out of group 2.
TEST_F(ResourceInterfaceTest, VassalPanelsFollowTheSortOrderThenPowerThenName)
{
    AddVassal(10, kUser, VASSAL_SERF, 1, u"serf");
    AddVassal(11, kUser, VASSAL_CLERGY, 1, u"abbot");
    AddVassal(12, kUser, VASSAL_BURGHER, 2, u"mayor");
    AddVassal(13, kUser, VASSAL_BURGHER, 1, u"Alderman");
    AddVassal(14, kUser, VASSAL_BURGHER, 1, u"alder");
    AddVassal(15, kUser, VASSAL_KNIGHT, 1, u"knight");
    AddVassal(16, kOther, VASSAL_SERF, 1, u"foreign serf");
    AddVassal(17, kUser, VASSAL_SERF, 0, u"lesser serf");
    Ui().SetShowType(RLI::SHOW_VASSALS);
    EXPECT_EQ(Ui().m_iVassalGroup, 1) << "the knights first";
    EXPECT_EQ(Ui().m_aPanelItems, std::vector<int32_t>{15});
    // The other vassals (group 2) by each order: type rank, power down, name
    // without case.
    const struct
    {
        int32_t order;
        std::vector<int32_t> ids;
    } cases[] = {
        {0, {10, 11, 12, 14, 13}},  // serfs, clergy, burghers
        {1, {10, 11, 12, 14, 13}},
        {2, {11, 12, 14, 13, 10}},  // clergy, burghers, serfs
        {3, {12, 14, 13, 10, 11}},  // burghers, serfs, clergy
    };
    for (const auto& c : cases)
    {
        Ui().m_iVassalGroup = 2;
        Ui().m_iSortOrder = c.order;
        Ui().UpdateMultiPanels();
        EXPECT_EQ(Ui().m_aPanelItems, c.ids) << "order " << c.order;
    }
    // Passing 2 here is not the same as storing 2 in m_iVassalGroup. The loop stored 2 and got the
    // five ordinary vassals, while this call leads to the list that holds only 17.
    Ui().SetVassalGroup(2);
    Ui().UpdateMultiPanels();
    EXPECT_EQ(Ui().m_aPanelItems, std::vector<int32_t>{17}) << "power level 0 only";
    // A panel shows its vassal's ID, small portrait and name with title.
    const DlgItem* p0 = Item(u"rli_multi_0");
    ASSERT_NE(p0, nullptr);
    EXPECT_EQ(p0->GetUserValue(), 17);
    EXPECT_TRUE(p0->IsVisible());
    EXPECT_FALSE(Shown(u"rli_multi_1"));
    EXPECT_TRUE(p0->IsMoveable()) << "a spare ordinary vassal may be dragged";
}

TEST_F(ResourceInterfaceTest, SortStepsWrapToZeroOrToOneForTheOtherVassals)
{
    // Each entry starts at order 3, the last one, and gives the group and the order expected after
    // one step.
    for (const auto& [group, after] : std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {2, 1}, {3, 0}})
    {
        Ui().m_iVassalGroup = group;
        Ui().m_iSortOrder = 3;
        Ui().NextSortOrder();
        EXPECT_EQ(Ui().m_iSortOrder, after) << "group " << group;
    }
    // Rows are sort orders, columns are vassal types, and a lower rank comes first. Row 0 puts the
    // types in the order 0, 3, 1, 2 and row 1 in the order 3, 1, 2, 0. With type 0, the knights,
    // left out, both run 3, 1, 2, so for the other vassals order 0 would only repeat order 1.
    const std::vector<std::vector<int32_t>> ranks = {{0, 2, 3, 1}, {3, 1, 2, 0}, {2, 0, 1, 3}, {1, 3, 0, 2}};
    for (int32_t order = 0; order < 4; ++order)
        for (int32_t type = 0; type < 4; ++type)
            EXPECT_EQ(GetVassalSortRank(order, type), ranks[size_t(order)][size_t(type)]) << order << " " << type;
    // A type beyond the four in the table ranks after all of them in this order.
    EXPECT_EQ(GetVassalSortRank(0, VASSAL_MERCENARY_CAPTAIN), 4);
}

// The names all have three-digit numbers and the power is equal, so the sorted list runs in the
// order of the IDs and entry n is vassal 100 + n.
TEST_F(ResourceInterfaceTest, TwentyThreeEntriesScrollByNineToTheRightAndTenToTheLeft)
{
    for (int32_t i = 0; i < 23; ++i)
        AddVassal(100 + i, kUser, VASSAL_KNIGHT, 1, (u"knight " + WidenBytes(std::to_string(100 + i))).c_str());
    Ui().SetShowType(RLI::SHOW_VASSALS);
    ASSERT_EQ(Ui().m_iPanelCount, 23);
    EXPECT_EQ(Item(u"rli_multi_0")->GetUserValue(), 100);
    EXPECT_FALSE(Shown(u"rli_scroll_l"));
    EXPECT_TRUE(Shown(u"rli_scroll_r"));
    // Ten panels show 23 entries, so the first panel can be at most 23 - 10 = 13. To the right: 0
    // + 9 = 9, then 18 is held to 13, and 13 stays. To the left: 13 - 10 = 3, then -7 is held to
    // 0, and 0 stays.
    const std::vector<int32_t> right = {9, 13, 13}, left = {3, 0, 0};
    for (int32_t expected : right)
    {
        Ui().ScrollPanelsRight();
        EXPECT_EQ(Ui().m_iFirstPanel, expected);
    }
    // Panel 9 shows entry 13 + 9 = 22, which is vassal 122.
    EXPECT_EQ(Item(u"rli_multi_9")->GetUserValue(), 122) << "the last panel shows the last entry";
    EXPECT_FALSE(Shown(u"rli_scroll_r"));
    for (int32_t expected : left)
    {
        Ui().ScrollPanelsLeft();
        EXPECT_EQ(Ui().m_iFirstPanel, expected);
    }
    // Eight entries gone while at 13: the refresh moves back to 15 - 10.
    Ui().m_iFirstPanel = 13;
    // Only the house's pointers are dropped. The vassals themselves remain in m_Vassals.
    House(kUser).m_UnassignedVassals.resize(15);
    Ui().UpdateMultiPanels();
    EXPECT_EQ(Ui().m_iFirstPanel, 5);
    EXPECT_EQ(Ui().m_iPanelCount, 15);
}

// The size of the button set depends on the kind of selection, while the visibility of each button
// depends on whether it applies. The two are checked separately, since a set can have buttons and
// show none.
TEST_F(ResourceInterfaceTest, TheBarHasFiveArmyButtonsOneVassalButtonTwoParcelButtonsOrNone)
{
    cVassal& knight = AddVassal(20, kUser, VASSAL_KNIGHT, 1, u"knight");
    cVassal& pair = AddVassal(21, kUser, VASSAL_KNIGHT, 1, u"pair");
    cVassal& spare = AddVassal(22, kUser, VASSAL_SERF, 1, u"serf");
    cServerResourceArmy& one = AddArmy(30, knight, 1);
    cServerResourceArmy& two = AddArmy(31, pair, 2);
    AddParcel(5, cServerResourceParcel::KIND_CASTLE, kUser, -1);
    AddParcel(6, cServerResourceParcel::KIND_NORMAL, kOther, -1);
    Ui().m_iShowType = RLI::SHOW_ARMIES;

    // The company count decides the kind: one company gives KIND_ARMY, two already give
    // KIND_LARGE_ARMY. GetSelectedArmy must find the army under either kind.
    Ui().SelectArmy(&one);
    EXPECT_EQ(Ui().m_iSelectionKind, RLI::KIND_ARMY) << "one company";
    EXPECT_EQ(Ui().GetSelectedArmy(), &one);
    Ui().SelectArmy(&two);
    EXPECT_EQ(Ui().m_iSelectionKind, RLI::KIND_LARGE_ARMY) << "two companies";
    EXPECT_EQ(Ui().GetSelectedArmy(), &two);
    const struct
    {
        const char* name;
        // The functions capture nothing and receive the interface as their argument. The first
        // case reselects the army chosen just above, so it has to run before the other cases
        // replace that selection.
        void (*select)(RLI&);
        int32_t count;
        std::vector<bool> shown;  // rli_button_0 .. 4
    } cases[] = {
        {"army on show type 1", [](RLI& ui) { ui.SelectArmy(ui.GetSelectedArmy()); }, 5,
         {true, true, true, true, false}},
        {"spare vassal", [](RLI& ui) { ui.SetSelection(22, RLI::KIND_FARM); }, 1, {true, false, false, false, false}},
        {"own castle", [](RLI& ui) { ui.SelectParcel(5); }, 2, {true, true, false, false, false}},
        {"another house's parcel", [](RLI& ui) { ui.SelectParcel(6); }, 2, {false, false, false, false, false}},
        {"nothing", [](RLI& ui) { ui.ClearSelection(); }, 0, {false, false, false, false, false}},
    };
    for (const auto& c : cases)
    {
        c.select(Ui());
        Ui().UpdateMultiPanels();
        EXPECT_EQ(Ui().GetButtonCount(), c.count) << c.name;
        for (int32_t i = 0; i < 5; ++i)
            EXPECT_EQ(Shown(u"rli_button_" + WidenBytes(std::to_string(i))), c.shown[size_t(i)]) << c.name << " " << i;
    }
    (void)spare;
    // Indexes outside the set give no button and do nothing.
    Ui().SelectParcel(5);
    for (int32_t index : {-1, 2, 5, 1000})
    {
        EXPECT_EQ(Ui().GetButton(index), nullptr) << index;
        Ui().ExecuteButton(index);
    }
    EXPECT_EQ(GetResourceButtonOfSet(RLI_BUTTONS_ARMY, 5), nullptr);
    EXPECT_EQ(GetResourceButtonOfSet(99, 0), nullptr);
    // The index stands before the command in the script. Both 7 and -1 lie outside the castle's
    // set of two, and the script must still run to its end without an error.
    ASSERT_TRUE(Run("7 performresourceaction -1 performresourceaction"));
    // A house out of the game has no bar.
    House(kUser).MarkOutOfGame();
    // The castle is still selected and had two buttons a moment ago, so the zero comes from the
    // house's state and not from an empty selection.
    EXPECT_EQ(Ui().GetButtonCount(), 0);
}

TEST_F(ResourceInterfaceTest, AnEmptyParcelShowsOnlyItsNameRowAndItsPictures)
{
    AddParcel(7, cServerResourceParcel::KIND_NORMAL, kUser, -1);
    InstallTexts({{u"T_NormalParcel", u"Parcel"}});
    Ui().SelectParcel(7);
    EXPECT_EQ(Ui().m_iSelectionKind, RLI::KIND_EMPTY_PARCEL);
    Ui().UpdateMultiPanels();
    EXPECT_TRUE(Shown(u"rli_info_1"));
    // The row holds the text's key, not the installed translation "Parcel", so the comparison is
    // with the key.
    EXPECT_EQ(Text(u"rli_info_1"), "T_NormalParcel");
    EXPECT_TRUE(Shown(u"rli_info_5")) << "the parcel's picture";
    for (const char16_t* hidden : {u"rli_info_2", u"rli_info_3", u"rli_info_4", u"rli_info_7", u"rli_info_8",
                                   u"rli_info_9", u"rli_info_10", u"rli_info_11", u"rli_info_12"})
        EXPECT_FALSE(Shown(hidden)) << U16ToUtf8(hidden);
    // Gone from the table, the parcel takes the selection with it.
    Parcels().DeleteAll();
    // The selection stores an ID and not a pointer, so a refresh can notice that parcel 7 no
    // longer exists and clear the selection itself. No separate call is needed after a parcel is
    // removed.
    Ui().RefreshInfoRows();
    EXPECT_EQ(Ui().m_iSelectionKind, RLI::KIND_NONE);
    EXPECT_FALSE(Shown(u"rli_info_1"));
}

TEST_F(ResourceInterfaceTest, TheRatingsButtonFlashesWhileAnOfferAwaitsTheUser)
{
    cAgreementSystem agreements;
    cAgreementSystem* pSaved = g_pAgreementSystem;
    g_pAgreementSystem = &agreements;
    // The cast gives null both for a missing item and for one that is not a button, so the check
    // below covers either.
    auto* pRatings = dynamic_cast<DlgButton*>(Item(u"rli_ratings"));
    ASSERT_NE(pRatings, nullptr);
    auto offer = [&](int32_t from, int32_t to) {
        auto p = std::make_unique<cAgreement>();
        // The ID is built from both houses to stay distinct: 0 to 1 gives 101, and 1 to 0 gives
        // 116.
        p->m_iType = 5, p->m_iFromPlayer = from, p->m_iToPlayer = to, p->m_iID = 100 + from * 16 + to;
        agreements.AddAgreement(std::move(p));
    };
    Ui().UpdateMultiPanels();
    EXPECT_FALSE(pRatings->IsFlashing());
    offer(kUser, kOther);  // the user's own offer waits on the other house
    Ui().UpdateMultiPanels();
    EXPECT_FALSE(pRatings->IsFlashing());
    offer(kOther, kUser);
    Ui().UpdateMultiPanels();
    EXPECT_TRUE(pRatings->IsFlashing());
    agreements.Clear();
    Ui().UpdateMultiPanels();
    EXPECT_FALSE(pRatings->IsFlashing());
    // The system is a local variable, so the global must stop pointing at it before the test
    // returns.
    g_pAgreementSystem = pSaved;
}

TEST_F(ResourceInterfaceTest, AnotherHousesArmyShowsNameAndLocationButNotWhatOnlyItsOwnerKnows)
{
    cVassal& knight = AddVassal(40, kOther, VASSAL_KNIGHT, 1, u"Sir Other");
    AddParcel(8, cServerResourceParcel::KIND_FIEF, kOther, 40);
    // This completes the link from the vassal's side. The location row depends on it, as the end
    // of the test shows by setting it back to -1.
    knight.m_iAssignedParcel = 8;
    cServerResourceArmy& army = AddArmy(41, knight, 1);
    Ui().SelectArmy(&army);
    Ui().UpdateMultiPanels();
    EXPECT_TRUE(Shown(u"rli_info_1"));
    EXPECT_EQ(Text(u"rli_info_1"), "Sir Other");
    EXPECT_TRUE(Shown(u"rli_info_3")) << "the location of a knight who holds a parcel";
    for (const char16_t* hidden : {u"rli_info_2", u"rli_info_4", u"rli_info_7"})
        EXPECT_FALSE(Shown(hidden)) << U16ToUtf8(hidden) << ": the power level, supply and ability are the owner's";
    EXPECT_EQ(Ui().GetButtonCount(), 5) << "the set is the army's";
    EXPECT_FALSE(Shown(u"rli_button_0")) << "but none of it applies to another house's army";
    // Without a parcel the knight's location is hidden too.
    knight.m_iAssignedParcel = -1;
    Ui().RefreshInfoRows();
    EXPECT_FALSE(Shown(u"rli_info_3"));
}

TEST_F(ResourceInterfaceTest, TheSelectionLockKeepsTheShowTypeAndTheSelection)
{
    Ui().SetShowType(RLI::SHOW_ARMIES);
    Ui().SetSelection(5, RLI::KIND_EMPTY_PARCEL);
    // The lock is set last, because once it is on SetShowType is refused and the starting state
    // could not be made.
    Ui().m_bSelectionLocked = true;
    Ui().SetShowType(RLI::SHOW_MERCENARIES);
    Ui().ClearSelection();
    EXPECT_EQ(Ui().m_iShowType, RLI::SHOW_ARMIES);
    EXPECT_EQ(Ui().m_iSelectedID, 5);
}

TEST_F(ResourceInterfaceTest, TheChunkRoundTripsAtVersionFiveAndVersionFourHasNoSelection)
{
    Ui().m_bScriptedButtons = true;
    Ui().m_bSelectionLocked = true;
    Ui().m_iFirstPanel = 9;
    Ui().m_iPanelCount = 23;
    Ui().m_iShowType = RLI::SHOW_MERCENARIES;
    Ui().m_iSelectionKind = RLI::KIND_FIEF;
    Ui().m_iSelectedID = 77;
    Ui().m_bEnabled = false;
    Ui().m_iVassalGroup = 3;
    Ui().m_iSortOrder = 2;
    // The two offers differ in which list they belong to, in an empty chosen list, in the flag and
    // in the second value, so mixing up the lists or fields would change the bytes.
    gRansomCaptorOffers.push_back(Offer({1, 2}, {2}, 40, 1, 0));
    gRansomCaptiveOffers.push_back(Offer({3}, {}, 41, 0, 600));
    const std::vector<uint8_t> first = Saved();
    // State and offers are wiped before loading, so what is found afterwards can only have come
    // from the chunk.
    Ui() = RLI();
    ClearRansomOffers();
    ASSERT_TRUE(Load(first));
    // Saving again and comparing bytes covers every value Save writes. A new field left out of
    // Save would not be noticed here and needs its own check.
    EXPECT_EQ(Saved(), first);
    EXPECT_EQ(Ui().m_iSelectedID, 77);
    ASSERT_EQ(gRansomCaptiveOffers.size(), 1u);
    EXPECT_EQ(gRansomCaptiveOffers[0]->m_iSecondValue, 600);

    // Version 4: three values where the selection is, read past; no selection.
    cByteWriter v4;
    for (int32_t v : {4})
        v4.WriteS32(v);
    v4.WriteU8(0), v4.WriteU8(0);
    v4.WriteS32(0), v4.WriteS32(3), v4.WriteU8(1);
    // These take 12 bytes, where version 5 has 8 for the kind and ID of the selection. Reading the
    // wrong number would shift everything after them.
    v4.WriteS32(8), v4.WriteS32(9), v4.WriteS32(10);
    v4.WriteU8(1), v4.WriteU8(1), v4.WriteS32(1), v4.WriteS32(0);
    // The knight list has no count: it runs until -1, so this one holds only knight 12. The two
    // zeros that follow are the counts of the captor and captive offers.
    v4.WriteS32(12), v4.WriteS32(-1);
    v4.WriteS32(0), v4.WriteS32(0);
    ASSERT_TRUE(Load(v4.Buffer()));
    // The version 5 load above left a fief with ID 77 selected, so Load has to reset the selection
    // for an old chunk and not merely leave it alone.
    EXPECT_EQ(Ui().m_iSelectionKind, RLI::KIND_NONE);
    EXPECT_EQ(Ui().m_iSelectedID, -1);
    EXPECT_EQ(Ui().m_iShowType, RLI::SHOW_ARMIES);
    EXPECT_EQ(gRLIReselectKnights, std::vector<int32_t>{12});
}

TEST_F(ResourceInterfaceTest, ACutOrBadChunkStopsAtItsEnd)
{
    gRansomCaptorOffers.push_back(Offer({1, 2, 3}, {1}, 40, 0, 0));
    const std::vector<uint8_t> whole = Saved();
    // Every cut of the chunk fails cleanly, never reading past its end.
    for (size_t n = 0; n < whole.size(); ++n)
        EXPECT_FALSE(Load(std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(n)))) << n;
    // A knight list without its -1 ends with the chunk; a count larger than
    // the bytes left is refused before anything is made of it.
    std::vector<uint8_t> huge = whole;
    // The sum is 37, and the last 4 is the -1 of an empty knight list. Each knight in that list
    // would move the count by 4 bytes, and any change to the chunk's layout must be repeated here.
    const size_t offers = 4 + 2 + 8 + 1 + 8 + 2 + 4 + 4 + 4;  // the captor count follows the list's -1
    ASSERT_LT(offers + 4, huge.size());
    // The low byte comes first, so the count becomes 0x7FFFFFFF, or 2147483647, the largest
    // positive 32-bit value. A check for negative counts alone would let it through.
    huge[offers] = 0xFF, huge[offers + 1] = 0xFF, huge[offers + 2] = 0xFF, huge[offers + 3] = 0x7F;
    EXPECT_FALSE(Load(huge));
    EXPECT_TRUE(gRansomCaptorOffers.empty());
}
}  // namespace resource_interface_test
