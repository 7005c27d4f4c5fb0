// The secondary info panel's choices and lists: the tab it opens on, the tab
// a new selection moves it to and the tabs it keeps enabled, as a table of
// selections and tabs; what a selection's vassal tells those choices; the
// company rows' indicator frames; the merging of special-ability bonuses; the
// vassal lists' items; the realm list's paging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "houses/cVassal.h"
#include "houses/cVassalAbility.h"
#include "houses/cVassalSystem.h"
#include "interface/User.h"
#include "interface/cSecondaryInfoLists.h"
#include "interface/cSecondaryInfoPanel.h"
#include "shell/util_Game.h"

namespace
{
using Panel = cSecondaryInfoPanel;
using Facts = cSecondaryInfoPanel::SelectionFacts;

// Facts by letters: v known vassal, p assigned parcel, m mercenary, a leads
// an army, b a tactical battle open.
Facts F(const char* pLetters)
{
    Facts f;
    for (const char* c = pLetters; *c; ++c)
        switch (*c)
        {
        case 'v': f.bKnownVassal = true; break;
        case 'p': f.bHasParcel = true; break;
        case 'm': f.bMercenary = true; break;
        case 'a': f.bLeadsArmy = true; break;
        case 'b': f.bBattleOpen = true; break;
        default: break;
        }
    return f;
}

// Tabs by letters: V vassal, P parcel, A army, B battles, R realm.
uint32_t Tabs(const char* pLetters)
{
    uint32_t tabs = 0;
    for (const char* c = pLetters; *c; ++c)
        tabs |= Panel::TabBit(std::string("VPABR").find(*c));
    return tabs;
}

TEST(SecondaryInfoTabs, TheSelectionChoosesTheTabThePanelOpensOn)
{
    const struct
    {
        int32_t kind;
        const char* facts;
        int32_t tab;
    } kCases[] = {
        {-1, "", Panel::TAB_REALM},          // nothing selected
        {0, "vpa", Panel::TAB_VASSAL},       // an army of the user
        {1, "vp", Panel::TAB_PARCEL},        // a town with its burgher
        {2, "v", Panel::TAB_VASSAL},         // a clergyman without a parcel
        {3, "", Panel::TAB_VASSAL},          // an unknown vassal ID
        {4, "vp", Panel::TAB_PARCEL},        // a vassal of a button, assigned
        {5, "vpa", Panel::TAB_PARCEL},       // a castle with its knight
        {6, "", Panel::TAB_PARCEL},          // a parcel without a vassal
        {7, "va", Panel::TAB_ARMY},          // another house's army
        {9, "", Panel::TAB_REALM},           // a kind that does not exist
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Panel::ChooseOpenTab(c.kind, F(c.facts)), c.tab) << "kind " << c.kind << " " << c.facts;
}

TEST(SecondaryInfoTabs, ASelectionChangesTheTabOnlyWhenTheCurrentOneCannotShowIt)
{
    const struct
    {
        int32_t current, kind;
        const char* facts;
        int32_t tab;
    } kCases[] = {
        // Nothing selected moves to the realm unless battles or realm are shown.
        {Panel::TAB_VASSAL, -1, "", Panel::TAB_REALM},
        {Panel::TAB_BATTLES, -1, "", Panel::TAB_BATTLES},
        // The realm stays when one of the user's armies is selected.
        {Panel::TAB_REALM, 0, "vpa", Panel::TAB_REALM},
        // The army tab with a knight who leads no army: the parcel tab, or
        // the vassal tab without a parcel (or for a mercenary).
        {Panel::TAB_ARMY, 0, "vp", Panel::TAB_PARCEL},
        {Panel::TAB_ARMY, 0, "v", Panel::TAB_VASSAL},
        {Panel::TAB_ARMY, 4, "vpm", Panel::TAB_VASSAL},
        {Panel::TAB_ARMY, 0, "vpa", Panel::TAB_ARMY},
        // A parcel without a vassal keeps the parcel, battles and realm tabs
        // and moves the vassal and army tabs to the parcel.
        {Panel::TAB_BATTLES, 6, "", Panel::TAB_BATTLES},
        {Panel::TAB_REALM, 6, "", Panel::TAB_REALM},
        {Panel::TAB_VASSAL, 6, "", Panel::TAB_PARCEL},
        {Panel::TAB_ARMY, 6, "", Panel::TAB_PARCEL},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Panel::ChooseFollowTab(c.current, c.kind, F(c.facts)), c.tab)
            << "from tab " << c.current << ", kind " << c.kind << " " << c.facts;
}

TEST(SecondaryInfoTabs, TheTabsThatCannotShowTheSelectionAreDisabled)
{
    const struct
    {
        int32_t kind;
        const char* facts;
        const char* enabled;
    } kCases[] = {
        {6, "", "PBR"},        // a parcel without a vassal
        {6, "b", "PBR"},
        {0, "vpa", "VPABR"},   // a knight with a fief and an army
        {0, "vp", "VPBR"},     // without an army
        {4, "va", "VABR"},     // without a parcel
        {4, "vpam", "VABR"},   // a mercenary's parcel is not his
        {0, "vpab", "V"},      // during a tactical battle only the vassal tab
        {-1, "", "BR"},        // nothing selected: no vassal to show
        {3, "b", "BR"},        // an unknown vassal ID
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Panel::EnabledTabs(c.kind, F(c.facts)), Tabs(c.enabled)) << "kind " << c.kind << " " << c.facts;
}

class SecondaryInfoSelection : public testing::Test
{
protected:
    void SetUp() override
    {
        g_pVassalSystem = &m_Vassals;
        gGame.m_User.SetPlayerID(kMe);
    }
    void TearDown() override
    {
        g_pVassalSystem = nullptr;
        gGame.m_User.SetPlayerID(-1);
    }
    cVassal& Add(int32_t id, int32_t house)
    {
        m_Vassals.AddInGameVassal(std::make_unique<cVassal>(), id);
        cVassal& v = *m_Vassals.FindVassal(id);
        v.SetPlayerID(house);
        return v;
    }
    static constexpr int32_t kMe = 0, kOther = 1;
    cVassalSystem m_Vassals;
};

TEST_F(SecondaryInfoSelection, TheVassalOfTheSelectionGivesItsParcelMercenaryRecordAndTheBattle)
{
    Add(5, kMe).m_iAssignedParcel = 12;
    Add(6, kMe).m_iMercenaryID = 3;
    Add(7, kOther);
    const struct
    {
        int32_t id, kind;
        bool known, parcel, mercenary;
    } kCases[] = {
        {5, 1, true, true, false},
        {6, 4, true, false, true},
        {7, 7, true, false, false},
        {8, 0, false, false, false},   // not in the vassal table
        {5, 6, false, false, false},   // kind 6 names a parcel, not the vassal
    };
    for (const auto& c : kCases)
    {
        const Facts f = Panel::ReadSelection(c.id, c.kind);
        EXPECT_EQ(f.bKnownVassal, c.known) << c.id << " " << c.kind;
        EXPECT_EQ(f.bHasParcel, c.parcel) << c.id << " " << c.kind;
        EXPECT_EQ(f.bMercenary, c.mercenary) << c.id << " " << c.kind;
        EXPECT_FALSE(f.bLeadsArmy) << "no knight of these vassals leads an army";
    }
    gGame.m_bTacticalBattleOpen = 1;
    EXPECT_TRUE(Panel::ReadSelection(-1, -1).bBattleOpen);
    gGame.m_bTacticalBattleOpen = 0;
}

TEST_F(SecondaryInfoSelection, TheVassalListsShowTheUsersVassalsAndNoneForAnotherHouse)
{
    cVassal& mine = Add(5, kMe);
    cVassal& region = Add(6, kMe);
    region.MakeRegionVassal(3);
    cVassal& theirs = Add(7, kOther);
    mine.AddAbility(6, 1, 0, 2, -1);
    mine.AddAbility(7, 1, 0, 3, -1);
    cVassalSpecialAbilitiesList& abilities = GetVassalSpecialAbilitiesList();
    cVassalRequirementList& requirements = GetVassalRequirementList();
    const struct
    {
        cVassal* vassal;
        std::vector<int32_t> abilities, requirements;
    } kCases[] = {
        {&mine, {0, 1}, {-4}},    // two abilities, no requirement
        {&region, {-4}, {-3}},    // none, and the region he must hold
        {&theirs, {-5}, {-5}},    // he does not serve the user
        {nullptr, {}, {}},
    };
    for (const auto& c : kCases)
    {
        abilities.m_pVassal = requirements.m_pVassal = c.vassal;
        abilities.Fill();
        requirements.Fill();
        EXPECT_EQ(std::vector<int32_t>(abilities.Items().begin(), abilities.Items().end()), c.abilities);
        EXPECT_EQ(std::vector<int32_t>(requirements.Items().begin(), requirements.Items().end()), c.requirements);
    }
    abilities.m_pVassal = requirements.m_pVassal = nullptr;
    abilities.Reset();
    requirements.Reset();
}

TEST(SecondaryInfoLists, CompanyIndicatorsTakeTheFrameOfTheirValue)
{
    const struct
    {
        int32_t (*frame)(int32_t);
        int32_t value, expected;
    } kCases[] = {
        {HealthFrame, 100, 4}, {HealthFrame, 99, 3}, {HealthFrame, 75, 5}, {HealthFrame, 50, 2},
        {HealthFrame, 31, 2},  {HealthFrame, 30, 1}, {HealthFrame, 0, 1},
        {MoraleFrame, 50, 1},  {MoraleFrame, 60, 0}, {MoraleFrame, 70, 2}, {MoraleFrame, 80, 5},
        {MoraleFrame, 90, 3},  {MoraleFrame, 91, 4},
        {RatingFrame, 25, 1},  {RatingFrame, 26, 2}, {RatingFrame, 70, 5}, {RatingFrame, 99, 3},
        {RatingFrame, 100, 4},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.frame(c.value), c.expected) << c.value;
    EXPECT_EQ(std::u16string(RatingFrameBitmap(4)), u"CombatRating_Fanatical");
    EXPECT_EQ(std::u16string(RatingFrameBitmap(1)), u"CombatRating_Panic");
    EXPECT_EQ(RatingFrameBitmap(6), nullptr);
}

// The first ability ID of a scope class.
int32_t AbilityOfClass(int32_t scopeClass)
{
    for (int32_t id = 0; id < kAbilityCount; ++id)
        if (GetAbilityScopeClass(id) == scopeClass)
            return id;
    return -1;
}

TEST(SecondaryInfoLists, BonusesOfOneAbilityAddUpOrKeepTheLargerByTheirScopeClass)
{
    const int32_t summed = AbilityOfClass(2), largest = AbilityOfClass(1), listed = AbilityOfClass(0);
    ASSERT_NE(summed, -1);
    ASSERT_NE(largest, -1);
    ASSERT_NE(listed, -1);
    auto add = [](int32_t ability, int32_t amount) {
        int32_t parameters[kAbilityKeywordCount] = {amount};
        AddBonusEntry(ability, parameters);
    };
    CurrentBonusList().clear();
    add(summed, 3);
    add(largest, 4);
    add(summed, 5);
    add(largest, 2);
    add(listed, 1);
    add(listed, 6);
    const std::vector<sBonusEntry>& list = CurrentBonusList();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].m_iAbility, summed);
    EXPECT_EQ(list[0].Amount(), 8);
    EXPECT_EQ(list[1].m_iAbility, largest);
    EXPECT_EQ(list[1].Amount(), 4);
    EXPECT_EQ(list[2].Amount(), 1);
    EXPECT_EQ(list[3].Amount(), 6);
    CurrentBonusList().clear();
}

TEST(SecondaryInfoLists, TheRealmListPagesByTenAndStaysOnItsLastPage)
{
    cRealmList& realm = GetRealmList();
    realm.Fill();
    // Lines 0..22 and the siege line; no house, so no unit type lines.
    ASSERT_EQ(realm.Items().Count(), 24);
    EXPECT_EQ(realm.Items()[22], 22);
    EXPECT_EQ(realm.Items()[23], cRealmList::kSiegeLine);
    realm.Refresh();
    std::vector<int32_t> firsts;
    for (int i = 0; i < 3; ++i)
    {
        realm.PageDown();
        realm.Refresh();
        firsts.push_back(realm.FirstVisible());
    }
    EXPECT_EQ(firsts, (std::vector<int32_t>{10, 14, 14}));
    EXPECT_GE(realm.Count() - realm.FirstVisible(), realm.VisibleRows()) << "every page shows ten lines";
    realm.Reset();
}
}  // namespace
