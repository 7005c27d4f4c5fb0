// Phrase keywords: the {keyword} fields of interface texts filled from the
// keyword values, with a small world of houses, vassals, a castle parcel and
// texts for the tokens the keywords name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../houses/HousesFixture.h"
#include "TokenTexts.h"
#include "core/TextUtil.h"
#include "interface/PhraseKeywords.h"

namespace
{
constexpr int32_t kKnightVassal = 301;

// The keyword values, the version text and the user's house are globals shared by all tests, so
// the fixture puts them into a known state before each test. Version and user are saved and put
// back afterwards. The keyword values are not restored; the next SetUp zeroes them instead.
class PhraseTest : public HousesVassalsTest
{
protected:
    void SetUp() override
    {
        HousesVassalsTest::SetUp();
        std::fill(std::begin(gPhraseKeywordValues), std::end(gPhraseKeywordValues), 0);
        m_SavedVersion = gGame.m_ShortVersionText;
        gGame.m_ShortVersionText = u"1.05";
        m_SavedUser = gGame.m_User.m_iPlayerID;
        // No house has the index -1, so neither of the two houses below counts as the user's own.
        gGame.m_User.m_iPlayerID = -1;
        // Houses are addressed by the order of adding: a keyword value of 0 gives Harrow and 1
        // gives Oakheart. Swapping these two lines would break the expected names.
        AddHouse().SetName(u"Harrow");
        AddHouse().SetName(u"Oakheart");
        AddVassal(kKnightVassal, VASSAL_KNIGHT, 0).SetName(u"Sir Edric");
        AddParcel(12, cServerResourceParcel::KIND_CASTLE);
        AddRegion(4, {12}).SetName(u"Greywater");
        cKingdom& kingdom = *Kingdoms().GetKingdom(2);
        // The keywords take a kingdom's name only with this flag set. Kingdom 3 is left without it
        // and serves as the case for the "Unnamed" fallback.
        kingdom.m_uFlags |= cKingdom::FLAG_DEFINED;
        kingdom.SetName(u"Vael");
        kingdom.m_FullName = u"the Kingdom of Vael";
    }
    void TearDown() override
    {
        gGame.m_ShortVersionText = m_SavedVersion;
        gGame.m_User.m_iPlayerID = m_SavedUser;
        HousesVassalsTest::TearDown();
    }
    // Returns the output up to its terminator, so capacity must be at least 1: with 0 nothing is
    // written and the conversion would run past the single '#'. The '#' filling keeps stray zeros
    // in the buffer from passing for a terminator written by Substitute.
    static std::string Substituted(const char16_t* pSource, int32_t capacity, bool* pAnswer = nullptr)
    {
        std::vector<char16_t> out(size_t(std::max(capacity, 1)), u'#');
        const bool answer = PhraseKeywordTable::Substitute(pSource, out.data(), capacity);
        if (pAnswer)
            *pAnswer = answer;
        return U16ToUtf8(out.data());
    }

    // Some of these texts hold fields themselves, so one keyword can expand in several levels.
    // With value 19 at 250, {Battle_Outcome} brings in {Loot_Won}, which brings in {loot_crowns}
    // and ends as "Loot 250 crowns."; with -1 the loot sentence vanishes and only the blank before
    // it stays.
    ScopedTokenTexts m_Texts{{
        {u"T_crown", u"crown"},
        {u"T_crowns_lower", u"crowns"},
        {u"T_second", u"second"},
        {u"T_seconds", u"seconds"},
        {u"T_month", u"month"},
        {u"T_months", u"months"},
        {u"T_No_Name_Assigned", u"Unnamed"},
        {u"T_NoRegion", u"no region"},
        {u"T_RegionSea", u"the sea"},
        {u"T_YourGarrison", u"your garrison"},
        {u"T_ParcelType_Castle", u"Castle land"},
        {u"T_Castle", u"Castle"},
        {u"T_Franciscan", u"Franciscans"},
        {u"T_RatingType_Christianity", u"Christianity"},
        {u"T_All", u"All"},
        {u"T_space", u" "},
        {u"T_Won", u"won"},
        {u"T_Lost", u"lost"},
        {u"T_Loot_Won", u"Loot {loot_crowns}."},
        {u"T_Battle_Outcome", u"The battle was {won_lost}. {Loot_Won}"},
        {u"T_PHRASE_Parcel_Mouse_Help", u"<{parcel_mouse_info}>"},
        {u"T_Greeting", u"Hail, {player_housename}!"},
    }};
    std::u16string m_SavedVersion;
    int32_t m_SavedUser = -1;
};

// Every kind of keyword: numbers, counted words, names from the houses and
// vassals, texts of tokens by value, and the fallbacks for missing objects.
TEST_F(PhraseTest, FieldsTakeTheTextOfTheirKeyword)
{
    struct Case
    {
        // A field matches the first keyword that begins with its name, so the order of the keyword
        // table matters: {kingdom} lands on kingdom_id, and the empty name in {} fits every
        // keyword and takes the first.
        const char16_t* source;
        // Values stay set from one row to the next, so a row has to set each value its result
        // depends on. Keywords may share an index: 13 feeds both {minutes}, where 125 gives 2
        // minutes and 5 seconds as "2:05", and {seconds}.
        std::vector<std::pair<int32_t, int32_t>> values;   // (index, value)
        const char* expected;
    } cases[] = {
        {u"{amount} {crowns}", {{0, 1}}, "1 1 crown"},
        {u"{amount} {crowns}", {{0, 5}}, "5 5 crowns"},
        {u"{percentage}", {{0, 40}}, "40%"},
        {u"{cost}/{max_amount}", {{1, 9}, {16, 12}}, "9/12"},
        {u"{kingdom}", {{4, 7}}, "7"},                       // kingdom_id, not kingdoms
        {u"{}", {}, "1.05"},                                  // the first keyword: version
        {u"{milestone}", {}, "1"},
        {u"{minutes}", {{13, 125}}, "2:05"},
        {u"{minutes}", {{13, 59}}, "0:59"},
        {u"{seconds}", {{13, 1}}, "1 second"},
        {u"{seconds}", {{13, 30}}, "30 seconds"},
        {u"{agreement_months}", {{10, 1}}, "1 month"},
        {u"{player_housename} and {other_player_housename}", {{2, 0}, {3, 1}}, "Harrow and Oakheart"},
        {u"[{player_housename}]", {{2, 9}}, "[]"},            // no such house: nothing
        {u"{kingdom_full_name}", {{4, 3}}, "Unnamed"},   // not defined on the map
        {u"{kingdom_name}: {kingdom_full_name}", {{4, 2}}, "Vael: the Kingdom of Vael"},
        {u"{region_full_name} {region_id}", {{5, 4}}, "Greywater 4"},
        {u"{region_full_name}", {{5, -2}}, "no region"},
        {u"{region_full_name}", {{5, -4}}, "the sea"},
        {u"{region_full_name}", {{5, 55}}, "Unnamed"},
        {u"{vassal_name}", {{15, -3}}, "your garrison"},
        {u"{vassal_name}", {{15, kKnightVassal}}, "Sir Edric"},
        {u"{knight0}{knight1}", {{20, kKnightVassal}, {21, -1}}, "Sir Edric\n"},
        {u"{parcel_type}", {{7, 12}}, "Castle land"},
        {u"[{parcel_type}]", {{7, 600}}, "[]"},
        {u"{parcel_name}", {{7, 600}}, " "},
        {u"{buildingtype}", {{33, 3}}, "Castle"},
        {u"[{buildingtype}]", {{33, 1}}, "[]"},
        {u"{ordertype}", {{31, 13}}, "Franciscans"},
        {u"[{ordertype}]", {{31, 20}}, "[]"},
        {u"{rating_type}", {{17, 1}}, "Christianity"},
        {u"{rating_type}", {{17, 4}}, "All"},
        {u"[{rating_type}]", {{17, 3}}, "[ ]"},
        {u"{won_lost}", {{18, 1}}, "won"},
        {u"{won_lost}", {{18, 0}}, "lost"},
        {u"{Battle_Outcome}", {{18, 1}, {19, -1}}, "The battle was won. "},
        {u"{Battle_Outcome}", {{18, 0}, {19, 250}}, "The battle was lost. Loot 250 crowns."},
        {u"[{army_companies}]", {{0, -1}}, "[]"},
        {u"{ability_level}", {{38, 3}}, "3"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.source));
        for (const auto& [index, value] : c.values)
            SetKeywordValue(index, value);
        bool answer = false;
        EXPECT_EQ(Substituted(c.source, 200, &answer), c.expected);
        EXPECT_TRUE(answer);
    }
}

// A counted keyword given a value below 0 repeats its last text; the counter
// counts on with each use.
TEST_F(PhraseTest, CountedWordsKeepTheirLastTextAndTheCounterCountsOn)
{
    SetKeywordValue(10, 3);
    EXPECT_EQ(Substituted(u"{agreement_months}", 100), "3 months");
    // The order matters here: -1 repeats "3 months" only because the substitution above has just
    // produced that text.
    SetKeywordValue(10, -1);
    EXPECT_EQ(Substituted(u"{agreement_months}", 100), "3 months");
    // The counter lives outside the value array and SetUp does not clear it, hence the explicit
    // start. Each use writes the current number and then adds one: 7, 8, and 9 is left.
    gPhraseCounter = 7;
    EXPECT_EQ(Substituted(u"{counter} {counter}", 100), "7 8");
    EXPECT_EQ(gPhraseCounter, 9);
}

// Unknown and unclosed fields and full outputs stop the substitution with
// false and a terminated output of what was written.
TEST_F(PhraseTest, BadFieldsAndFullOutputsStopEarly)
{
    // Six digits make the limits easy to count: capacity 4 leaves room for "123" and the
    // terminator, while "x123456" needs exactly 8.
    SetKeywordValue(0, 123456);
    struct Case
    {
        const char16_t* source;
        // Counted in characters including the terminator.
        int32_t capacity;
        const char* expected;
        bool answer;
    } cases[] = {
        {u"{nosuch} tail", 50, "", false},        // no keyword begins with the name
        {u"ab {amounts}", 50, "ab ", false},      // a name longer than every keyword
        {u"ab {amount", 50, "ab ", false},        // not closed
        {u"abcdef", 4, "abc", false},             // cut to capacity - 1
        {u"abc", 4, "abc", true},                 // the terminator just fits
        {u"{amount}", 4, "123", false},           // a keyword's text that does not fit
        {u"x{amount}", 8, "x123456", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.source));
        // Starts as the opposite of the expected answer, so a result that was never stored would
        // fail the check.
        bool answer = !c.answer;
        EXPECT_EQ(Substituted(c.source, c.capacity, &answer), c.expected);
        EXPECT_EQ(answer, c.answer);
    }
    // Substitute is called directly because an output of capacity 0 has no terminator for
    // Substituted to read up to. The '#' must survive, which shows that not even a terminator is
    // written.
    char16_t none[1] = {u'#'};
    EXPECT_FALSE(PhraseKeywordTable::Substitute(u"abc", none, 0)) << "nothing written for no capacity";
    EXPECT_EQ(none[0], u'#');
}

// Both functions look the token up and fill the fields of its text. They differ when the token is
// missing: both return false, but one leaves a single blank and the other the key itself.
TEST_F(PhraseTest, PhraseTextsResolveTheirTokenOrGiveABlank)
{
    SetKeywordValue(2, 1);
    char16_t out[64];
    EXPECT_TRUE(GetPhraseText(u"T_Greeting", out, 64));
    EXPECT_EQ(std::u16string(out), u"Hail, Oakheart!");
    EXPECT_FALSE(GetPhraseText(u"T_NotInTheTable", out, 64));
    EXPECT_EQ(std::u16string(out), u" ");
    EXPECT_FALSE(GetPhraseTextOrKey(u"T_NotInTheTable", out, 64));
    EXPECT_EQ(std::u16string(out), u"T_NotInTheTable");
    // A phrase whose keyword names the phrase again ends at the nesting limit.
    SetKeywordValue(7, 12);
    // Each level writes "<", expands the phrase again and closes with ">". Four levels give four
    // pairs, and the innermost field adds nothing. The answer is still true, and 64 characters are
    // far more than needed, so it is the nesting limit that ends it and not a full output.
    EXPECT_TRUE(GetPhraseText(u"T_PHRASE_Parcel_Mouse_Help", out, 64));
    EXPECT_EQ(std::u16string(out), u"<<<<>>>>");
}

// Writing to an index outside the array has no effect and reading one gives 0, at either end.
TEST_F(PhraseTest, ValuesOutsideTheArrayAreIgnored)
{
    SetKeywordValue(41, 5);
    SetKeywordValue(-1, 5);
    EXPECT_EQ(GetKeywordValue(41), 0);
    EXPECT_EQ(GetKeywordValue(-1), 0);
    int32_t block[kPhraseKeywordCount] = {};
    // Index 40 is the highest one used, so its value arriving shows that the block copies reach
    // that far in both directions.
    block[40] = 17;
    SetAllKeywordData(block);
    EXPECT_EQ(GetKeywordValue(40), 17);
    // Zeroed first, so the 17 can only come from the save.
    int32_t saved[kPhraseKeywordCount] = {};
    SaveKeywordValues(saved);
    EXPECT_EQ(saved[40], 17);
}
}  // namespace
