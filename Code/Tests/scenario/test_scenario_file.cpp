// Scenario files: the rows the reader takes, the text the writer makes, the
// cycle of both, the names that may not leave their folder, the house records
// and the chunk "GameScenarioLoadInfo".
#include <gtest/gtest.h>

#include <functional>

#include "ScenarioFileFixture.h"
#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "scenario/cScenarioLoad.h"
#include "scenario/cTriggerLibrary.h"

namespace scenario_file
{
namespace
{
// Writes tab-separated scenario files, loads them through the map editor and checks the game's
// globals, lists and records against the rows. Row() joins cells with TABs, and an empty last cell
// leaves a trailing TAB, which the reader treats differently from a missing cell. The fixture
// supplies the tables and folders. A load fills shared state such as gGame, the gScenario...
// globals and the vassal pool, so vassals must be added before the load that names them.
// Describe() turns that state into text so that two loads can be compared. Later tests cover
// keywords, full tables, refused names, script operators, the writer and the binary info chunk.
std::string Row(std::initializer_list<std::string> cells)
{
    std::string row;
    for (const std::string& c : cells)
        row += (row.empty() ? "" : "\t") + c;
    return row;
}

// The rows of three houses on five regions of two kingdoms.
const std::initializer_list<std::string> kWorld = {
    "; a comment row",
    "RESOURCE_SCENARIO",
    Row({"MAP_NAME", "Vael.qxm"}),
    Row({"TRIGGER_EVENT_NAME", "FieldLesson1"}),
    Row({"REGION", "North", "Lord", "Lady", "1", "1", "2", "-1", "-1", "-1", "-1", "-1", "-1", "-1", "10", "20", "30",
         "40", "50", "T_Region"}),
    Row({"REGION", "South", "Baron", "Baroness", "3", "3", "4"}),
    Row({"REGION", "East", "", "", "5", "5"}),
    Row({"KINGDOM", "Highland", "King", "Queen", "2", "North", "South"}),
    Row({"ADDITIONAL_KINGDOM_DATA", "Highland", "T_Kingdom"}),
    Row({"KINGDOM", "Lowland", "", "", "1", "East"}),
    Row({"HOUSE", "Aldwyn", "HUMAN", "", "1500", "4", "5", "6", "0", ""}),
    Row({"HOUSE_REGION_LIST", "Aldwyn", "North"}),
    Row({"HOUSE_KINGDOM_LIST", "Aldwyn", "Highland"}),
    Row({"HOUSE_SPECIAL_ABILITIES", "Aldwyn", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13",
         "14"}),
    Row({"HOUSE", "Brennar", "AI", "Aggressive.aip", "900", "1", "2", "3", "1", "", "", "South"}),
    Row({"HOUSE", "Corvel", "AI", "Cautious.aip", "700", "2", "2", "2", "2"}),
    Row({"HOUSE_REGION_LIST", "Corvel", "East"}),
    Row({"HOUSE_POLITICAL_AT_WAR", "Aldwyn", "Brennar"}),
    Row({"HOUSE_POLITICAL_ALLY", "Aldwyn", "Corvel"}),
    Row({"HOUSE_POLITICAL_AT_PEACE", "Brennar", "Corvel"}),
    Row({"HOUSE_FRIEND_VALUES", "Aldwyn", "Brennar", "50", "Corvel", "12.75"}),
    Row({"HOUSE_FRIEND_VALUES", "Brennar", "Aldwyn", "3", "Corvel", "40"}),
    Row({"HOUSE_FRIEND_VALUES", "Corvel", "Aldwyn", "1", "Brennar", "2"}),
    Row({"HOUSE_POLITICAL_NOQUARTER", "Aldwyn", "Brennar"}),
    Row({"HOUSE_POLITICAL_HONORABLEFIGHTING", "Aldwyn", "Corvel"}),
    Row({"SCENARIO_VASSAL_POOL", "1", "2", "3", "99"}),
    Row({"REGION_VASSAL_LIST", "North", "1"}),
    Row({"KINGDOM_VASSAL_LIST", "Highland", "2"}),
    Row({"HOUSE_VASSAL_LIST", "Brennar", "3"}),
    Row({"PARCEL_INFO", "1", "3", "11", "12", "13", "14", "15", "16", "17", "Castle_Starter.cas"}),
    Row({"PARCEL_INFO", "2", "", "1", "2", "3", "4", "5", "6", "7", "NO_CASTLE_HERE"}),
    Row({"KNIGHT_STARTS", "3", "10", "11", "1", "20", "21"}),
    Row({"MERC_RETAINER_VALUES", "1", "2", "3", "4", "5", "6", "7", "8"}),
    Row({"MERC_AGENT_VALUES", "10", "20", "30", "40", "50", "60", "70", "80", "90", "100", "110"}),
    "DISABLE_IN_GAME_MERCENARIES",
    "DISABLE_CHECK_MIN_VASSALS",
};

// What a load made of the world, for comparing two loads.
std::string Describe()
{
    std::string out;
    auto add = [&](const std::u16string& s) { out += U16ToUtf8(s) + "|"; };
    // Regions are listed in the order of the defined list, so a region that came back under
    // another ID or in another order would change the text even if its contents were the same.
    for (int32_t id : gGame.GetRegionList()->GetDefined())
        if (const cRegion* r = gGame.GetRegion(id))
        {
            add(r->m_Name + u" " + r->m_MaleTitle + u" " + r->m_FemaleTitle + u" " + r->m_TitleType);
            out += std::to_string(r->m_iEstateParcelId) + " o" + std::to_string(r->m_iOwner) + " k";
            // The kingdom is described by its name because its ID differs after a save and load. A
            // region without a kingdom gives "-", which keeps the columns in place.
            const cKingdom* k = gGame.GetKingdom(r->GetKingdomID());
            add(k ? k->m_Name : u"-");
            for (int32_t p : r->m_Parcels)
                out += std::to_string(p) + ",";
            for (int32_t v : r->m_LocationVariables)
                out += std::to_string(v) + ",";
            for (const cVassal* v : r->m_Vassals)
                out += "v" + std::to_string(v->m_iVassalID);
            out += "\n";
        }
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
    {
        const cPlayer& h = *gGame.GetPlayer(i);
        add(h.m_Name);
        add(h.m_AIFile.empty() ? std::u16string(u"Random.aip") : h.m_AIFile);  // as the writer names it
        out += std::to_string(h.IsComputerControlled()) + " " + std::to_string(h.m_iStartingTreasury) + " " +
               std::to_string(h.m_iNationality) + " ";
        // The ratings come from the rating system, not from the house object, so the text also
        // notices a load that leaves the ratings of house i unset.
        for (int32_t t = 0; t < 3; ++t)
            out += std::to_string(g_pRatingSystem->GetRatingLevel(i, t)) + ",";
        for (int32_t a : h.m_SpecialAbilities)
            out += std::to_string(a) + ",";
        // The relation is read from the shared table, while fighting mode and disposition come
        // from the house's own arrays at index j. The latter two have a direction: what house 0
        // holds about house 1 may differ from what house 1 holds about house 0.
        for (int32_t j = 0; j < gGame.GetPlayerCount(); ++j)
            out += " r" + std::to_string(GetPoliticalRelationships().GetRelation(i, j)) + "m" +
                   std::to_string(h.m_FightingModes[j]) + "d" + std::to_string(h.m_Dispositions[j]);
        out += " flags" + std::to_string(h.m_uFlags) + "\n";
    }
    // Parcels 1 and 2 are the ones that have PARCEL_INFO rows in kWorld: one with a castle and a
    // start vassal, the other with neither.
    for (int32_t id = 1; id <= 2; ++id)
    {
        const cParcelRegion* r = gGame.GetParcelRegion(id);
        out += std::to_string(r->m_iStartVassal) + " " + std::to_string(r->m_iDevelopment) + " " +
               std::to_string(r->m_iCastleConstruction) + " " + (r->GetCastleName() ? "castle" : "none") + "\n";
    }
    // The pool is walked in its stored order, so a cycle that shuffled the vassals would show up
    // as a difference.
    for (const cVassal* v : g_pVassalSystem->GetAvailablePool())
    {
        // A kingdom vassal's home is his kingdom's ID, which the cycle renumbers.
        const cKingdom* k = v->IsKingdomVassal() ? gGame.GetKingdom(v->m_iHomeID) : nullptr;
        out += "pool" + std::to_string(v->m_iVassalID) + " h" + (k ? U16ToUtf8(k->m_Name) : std::to_string(v->m_iHomeID)) + " ";
    }
    out += "\nstarts" + std::to_string(gGame.GetParcelRegionList()->GetKnightStartCount());
    // Index 6 is the last of the 7 retainer values and index 9 the last of the 10 agent values, so
    // a row that was written too short changes these two numbers first.
    out += " merc" + std::to_string(GetMercenaryRetainerValue(6)) + "," + std::to_string(GetMercenaryAgentValue(9)) +
           "," + std::to_string(cMercenarySystem::s_bDisabledInGame);
    return out;
}

TEST_F(ScenarioFileTest, RowsOfEveryKindAreRead)
{
    // The vassals must exist before the load, because the pool and vassal list rows refer to them
    // by ID. No vassal 99 is added, although the pool row names one.
    AddVassal(1);
    AddVassal(2);
    AddVassal(3);
    ASSERT_TRUE(Load(kWorld));

    EXPECT_EQ(std::u16string(gScenarioFileName), u"Test");
    EXPECT_EQ(std::u16string(gScenarioMapName), u"Vael.qxm");
    EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), u"FieldLesson1");
    EXPECT_EQ(gScenarioType, eScenarioType_Resource);
    EXPECT_EQ(gScenarioHumanHouseCount, 1);
    EXPECT_EQ(gScenarioAIHouseCount, 2);
    EXPECT_EQ(gScenarioDefaultHouse, 0);
    EXPECT_EQ(gbRelationsInitialised, 1);

    // Regions in row order from ID 1, parcels toggled in, the padding skipped.
    EXPECT_EQ(Regions().GetDefined(), (std::vector<int32_t>{1, 2, 3}));
    // The name is given in lower case on purpose: the row says "North", and the look-up takes
    // letters in either case.
    cRegion& north = *Region(u"north");
    EXPECT_EQ(north.m_iId, 1);
    EXPECT_EQ(north.m_Parcels, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(north.m_iEstateParcelId, 1);
    EXPECT_EQ(north.m_MaleTitle, u"Lord");
    EXPECT_EQ(north.m_TitleType, u"T_Region");
    // In the row for North the nine cells after the estate parcel are parcels, here 1, 2 and seven
    // times -1. The next five are the location variables 10 to 50, so index 4 holds 50, and the
    // title type follows them.
    EXPECT_EQ(north.GetLocationVariable(4), 50);
    // Membership is kept on both sides: the region lists the parcel and the parcel holds the
    // region's ID. Code that changes one must change the other.
    EXPECT_EQ(ParcelRegions().Get(2)->GetRegionID(), 1);
    // The owner is the index of the house, not an ID from 1: Aldwyn is the first HOUSE row and
    // therefore 0. It comes from HOUSE_REGION_LIST, not from the REGION row.
    EXPECT_EQ(north.m_iOwner, 0);
    ASSERT_EQ(north.m_Vassals.size(), 1u);
    EXPECT_EQ(north.m_Vassals[0]->m_iVassalID, 1);

    // Kingdoms from ID 1, each put at the head of the defined list.
    EXPECT_EQ(Kingdoms().GetDefined(), (std::vector<int32_t>{2, 1}));
    cKingdom& highland = *Kingdoms().FindKingdomByName(u"Highland");
    EXPECT_EQ(highland.m_iId, 1);
    EXPECT_EQ(highland.m_Regions, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(std::u16string(highland.GetTitleType()), u"T_Kingdom");
    EXPECT_EQ(highland.m_iOwner, 0);
    // The KINGDOM row also writes the kingdom's ID into each region it names, so it has to come
    // after the REGION rows.
    EXPECT_EQ(north.GetKingdomID(), 1);
    EXPECT_EQ(Region(u"East")->GetKingdomID(), 2);

    // Houses.
    ASSERT_EQ(Houses().GetCount(), 3);
    // Houses are numbered from 0 in row order, so a, b and c are players 0, 1 and 2 in the
    // ratings, relations and modes below.
    cPlayer& a = *House(u"Aldwyn");
    cPlayer& b = *House(u"BRENNAR");
    cPlayer& c = *House(u"Corvel");
    EXPECT_FALSE(a.IsComputerControlled());
    EXPECT_TRUE(b.IsComputerControlled());
    EXPECT_EQ(a.m_SecondName, u"Aldwyn");
    EXPECT_EQ(b.GetAIFileName(), u"Aggressive.aip");
    EXPECT_EQ(a.m_iTreasury, 1500);
    EXPECT_EQ(a.m_iStartingTreasury, 1500);
    // The order of the cells is not the order of the ratings. Aldwyn's row has 4, 5, 6 after the
    // treasury: the first goes to rating 1, the second to rating 0 and the third to rating 2.
    EXPECT_EQ(m_Ratings.GetRatingLevel(0, 1), 4);  // christianity
    EXPECT_EQ(m_Ratings.GetRatingLevel(0, 0), 5);  // chivalry
    EXPECT_EQ(m_Ratings.GetRatingLevel(0, 2), 6);  // honor
    EXPECT_EQ(b.m_iNationality, 1);
    EXPECT_EQ(b.GetHomeRegions(), std::vector<int32_t>{2});  // column 11 onward
    EXPECT_EQ(a.m_HomeKingdoms, std::vector<int32_t>{1});
    EXPECT_EQ(a.GetSpecialAbility(13), 14);
    // The DISABLE_CHECK_MIN_VASSALS row stands last in kWorld, after the three HOUSE rows, which
    // is why the flag is found on the first house and on the last.
    EXPECT_EQ(a.m_uFlags & cPlayer::FLAG_NO_VASSAL_TOP_UP, cPlayer::FLAG_NO_VASSAL_TOP_UP);
    EXPECT_EQ(c.m_uFlags & cPlayer::FLAG_NO_VASSAL_TOP_UP, cPlayer::FLAG_NO_VASSAL_TOP_UP);

    // Politics: the reader's codes 1, 2, 3 are war, peace and alliance.
    const cPoliticalRelationships& rel = GetPoliticalRelationships();
    EXPECT_EQ(rel.GetRelation(0, 1), cPoliticalRelationships::RELATION_WAR);
    EXPECT_EQ(rel.GetRelation(0, 2), cPoliticalRelationships::RELATION_ALLIANCE);
    EXPECT_EQ(rel.GetRelation(1, 2), cPoliticalRelationships::RELATION_PEACE);
    // A fighting mode holds in one direction. 0 is no quarter, 1 is honorable fighting and 2 is
    // neutral, so Brennar stays at 2 towards Aldwyn although Aldwyn gives him no quarter.
    EXPECT_EQ(a.m_FightingModes[1], 0);
    EXPECT_EQ(a.m_FightingModes[2], 1);
    EXPECT_EQ(b.m_FightingModes[0], 2);
    // The reader keeps the integer part of the cell and adds 0.5: "50" gives 50.5 and "12.75"
    // gives 12.5.
    EXPECT_FLOAT_EQ(a.m_Dispositions[1], 50.5f);
    EXPECT_FLOAT_EQ(a.m_Dispositions[2], 12.5f);

    // Vassals: the unknown ID 99 is skipped.
    ASSERT_EQ(m_Vassals.GetAvailablePool().size(), 3u);
    EXPECT_TRUE(m_Vassals.FindVassal(1)->IsRegionVassal());
    // What m_iHomeID means depends on the kind of vassal. For vassal 1 it is the ID of region
    // North, counted from 1; for vassal 3 below it is the index of house Brennar, counted from 0.
    // Both happen to be 1.
    EXPECT_EQ(m_Vassals.FindVassal(1)->m_iHomeID, 1);
    EXPECT_TRUE(m_Vassals.FindVassal(2)->IsKingdomVassal());
    EXPECT_TRUE(m_Vassals.FindVassal(3)->IsHouseVassal());
    EXPECT_EQ(m_Vassals.FindVassal(3)->m_iHomeID, 1);

    // Parcels and knight starts.
    const cParcelRegion& p1 = *ParcelRegions().Get(1);
    EXPECT_EQ(p1.m_iStartVassal, 3);
    // The start vassal is linked from both ends: the parcel keeps his ID and he keeps the
    // parcel's.
    EXPECT_EQ(m_Vassals.FindVassal(3)->m_iAssignedParcel, 1);
    EXPECT_EQ(p1.m_iDevelopment, 11);
    EXPECT_EQ(p1.m_iFarm, 16);
    EXPECT_EQ(p1.m_iCastleConstruction, 17);
    EXPECT_EQ(std::u16string(p1.GetCastleName()), u"Castle_Starter.cas");
    // Parcel 2 shows the two ways of saying nothing: NO_CASTLE_HERE gives a null castle name
    // rather than that text, and an empty vassal cell gives -1 rather than 0.
    EXPECT_EQ(ParcelRegions().Get(2)->GetCastleName(), nullptr);
    EXPECT_EQ(ParcelRegions().Get(2)->m_iStartVassal, -1);
    // The six cells of the row are two triples, {3, 10, 11} and {1, 20, 21}, kept in row order.
    ASSERT_EQ(ParcelRegions().GetKnightStartCount(), 2);
    EXPECT_EQ(*ParcelRegions().GetKnightStart(1), (cKnightStart{1, 20, 21}));

    // Mercenaries: cells beyond 7 and 10 values are ignored.
    EXPECT_EQ(GetMercenaryRetainerValue(6), 7);
    EXPECT_EQ(GetMercenaryAgentValue(9), 100);
    EXPECT_TRUE(cMercenarySystem::s_bDisabledInGame);
}

TEST_F(ScenarioFileTest, SaveAndLoadAgainKeepsTheWorldAndRenumbersTheKingdoms)
{
    AddVassal(1);
    AddVassal(2);
    AddVassal(3);
    ASSERT_TRUE(Load(kWorld));
    // The description is taken before the text is built and before the second load, which replaces
    // the whole world that Describe() reads.
    const std::string first = Describe();
    const std::string text = BuildScenarioText();
    EXPECT_NE(text.find("\r\nMAP_NAME\tVael.qxm\r\n"), std::string::npos);
    // An empty line with CR LF ends reads "\r\n\r\n", which has no two LF side by side. Finding
    // "\n\n" would mean that a bare LF slipped in.
    EXPECT_EQ(text.find("\n\n"), std::string::npos) << "line ends are CR LF";
    // The friend value 50.5 goes out as 50.50 and reads again as 50.5.
    EXPECT_NE(text.find("HOUSE_FRIEND_VALUES\tAldwyn\tBrennar\t50.50\tCorvel\t12.50\t\r\n"), std::string::npos);

    // The file is written as "Again" and loaded as "Again.txt": the loader accepts the name with
    // its extension and keeps it without.
    WriteScenarioText("Again", text);
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"Again.txt"));
    EXPECT_EQ(std::u16string(gScenarioFileName), u"Again");
    // The kingdoms were written from the head of the defined list, the last
    // read first: their IDs turn round, their names and regions stay.
    EXPECT_EQ(Kingdoms().FindKingdomByName(u"Highland")->m_iId, 2);
    EXPECT_EQ(Kingdoms().FindKingdomByName(u"Lowland")->m_iId, 1);
    EXPECT_EQ(Kingdoms().FindKingdomByName(u"Highland")->m_Regions, (std::vector<int32_t>{1, 2}));
    std::string second = Describe();
    // Apart from the kingdom IDs the world is the same.
    EXPECT_EQ(first, second);

    // Written again, the text differs only in the kingdom order.
    const std::string third = BuildScenarioText();
    WriteScenarioText("Third", third);
    ASSERT_TRUE(GetMapEditor().LoadScenario(u"Third"));
    EXPECT_EQ(Kingdoms().FindKingdomByName(u"Highland")->m_iId, 1);
    // Two reversals cancel out. The first text has Lowland before Highland, the second has
    // Highland first, and loading that one gives Highland ID 1 again, as in kWorld. The text built
    // from it must therefore equal the first byte for byte.
    EXPECT_EQ(BuildScenarioText(), text);
}

// One file's rows and what must hold after loading them.
struct sRowCase
{
    // Shown through SCOPED_TRACE when a check fails, so it states the rule that the case stands
    // for.
    const char* name;
    std::vector<std::string> rows;
    // The checks capture nothing and read the loaded state through the global accessors. An ASSERT
    // inside one leaves just that check, and the loop goes on with the next case.
    std::function<void()> check;
};

TEST_F(ScenarioFileTest, EdgesOfTheRows)
{
    const std::string houseAB[] = {Row({"HOUSE", "A", "HUMAN", "", "0", "0", "0", "0", "0"}),
                                   Row({"HOUSE", "B", "AI", "", "0", "0", "0", "0", "0"})};
    const std::vector<sRowCase> cases = {
        {"a parcel twice in a REGION row ends outside",
         {Row({"REGION", "R", "", "", "1", "1", "2", "1"})},
         [] {
             // The cells after the estate parcel toggle membership: 1 goes in, 2 goes in, and the
             // second 1 takes parcel 1 out again. The parcel's own region ID must go back to -1
             // with it.
             EXPECT_EQ(Region(u"R")->m_Parcels, std::vector<int32_t>{2});
             EXPECT_EQ(ParcelRegions().Get(1)->GetRegionID(), -1);
         }},
        {"a parcel of another region moves over",
         {Row({"REGION", "R", "", "", "1", "1", "2"}), Row({"REGION", "S", "", "", "2", "2"})},
         [] {
             // Parcel 2 was in R until the row of S named it. It has to leave R's list when it
             // joins S, or two regions would hold the same parcel.
             EXPECT_EQ(Region(u"R")->m_Parcels, std::vector<int32_t>{1});
             EXPECT_EQ(Region(u"S")->m_Parcels, std::vector<int32_t>{2});
         }},
        {"the HOUSE row's trailing TAB makes every fighting mode neutral",
         {Row({"HOUSE", "A", "AI", "", "0", "0", "0", "0", "0", "NO QUARTER"}),
          Row({"HOUSE", "B", "AI", "", "0", "0", "0", "0", "0", ""}),
          Row({"HOUSE_POLITICAL_NOQUARTER", "B", "A"}),
          Row({"HOUSE", "C", "AI", "", "0", "0", "0", "0", "0", "FIGHTING HONORABLY"}),
          Row({"HOUSE", "A", "AI", "", "0", "0", "0", "0", "0", "no quarter"})},
         [] {
             // Index 5 has no house behind it, since the file makes four. Column 9 fills the whole
             // array, so a house that is defined later meets the mode that was set here.
             EXPECT_EQ(House(u"A")->m_FightingModes[5], 0);
             EXPECT_EQ(House(u"B")->m_FightingModes[0], 0);
             // The empty column 9 of B sets neutral, 2, and the later NOQUARTER row changes just
             // the entry for A, so the entry for C remains 2.
             EXPECT_EQ(House(u"B")->m_FightingModes[2], 2);
             EXPECT_EQ(House(u"C")->m_FightingModes[7], 1);
             EXPECT_EQ(Houses().GetPlayer(3)->m_FightingModes[1], 2);  // the comparison heeds case
         }},
        {"a HOUSE row without column 9 leaves the modes",
         {Row({"HOUSE", "A", "AI", "", "0", "0", "0", "0"})},
         [] { EXPECT_EQ(House(u"A")->m_FightingModes[3], 2); }},
        {"relations before the first AT_WAR cell are overwritten by the set-up",
         {Row({"REGION", "R", "", "", "1", "1"}), Row({"REGION", "S", "", "", "2", "2"}),
          Row({"KINGDOM", "K", "", "", "2", "R", "S"}), houseAB[0], houseAB[1], Row({"HOUSE", "C", "AI"}),
          Row({"HOUSE_REGION_LIST", "A", "R"}), Row({"HOUSE_REGION_LIST", "B", "S"}),
          Row({"HOUSE_POLITICAL_AT_PEACE", "A", "B"}), Row({"HOUSE_POLITICAL_ALLY", "A", "C"}),
          Row({"HOUSE_POLITICAL_AT_WAR", "C"}), Row({"HOUSE_POLITICAL_AT_WAR", "C", "nobody"}),
          Row({"HOUSE_POLITICAL_ALLY", "B", "C"})},
         [] {
             // A and B share the kingdom: at war again; A and C back at peace.
             EXPECT_EQ(GetPoliticalRelationships().GetRelation(0, 1), cPoliticalRelationships::RELATION_WAR);
             EXPECT_EQ(GetPoliticalRelationships().GetRelation(0, 2), cPoliticalRelationships::RELATION_PEACE);
             // The set-up is set off by the AT_WAR rows of C even though neither names a known
             // house. The alliance of B and C is read after them, so nothing overwrites it.
             EXPECT_EQ(GetPoliticalRelationships().GetRelation(1, 2), cPoliticalRelationships::RELATION_ALLIANCE);
         }},
        {"without an AT_WAR cell the set-up runs after the reading",
         {Row({"REGION", "R", "", "", "1", "1"}), Row({"REGION", "S", "", "", "2", "2"}),
          Row({"KINGDOM", "K", "", "", "2", "R", "S"}), houseAB[0], houseAB[1], Row({"HOUSE_REGION_LIST", "A", "R"}),
          Row({"HOUSE_REGION_LIST", "B", "S"}),
          Row({"HOUSE_POLITICAL_AT_PEACE", "A", "B"})},
         [] {
             // The peace between A and B was read, but the file has no AT_WAR row, so the set-up
             // runs at the end and puts two houses that share kingdom K at war.
             EXPECT_EQ(GetPoliticalRelationships().GetRelation(0, 1), cPoliticalRelationships::RELATION_WAR);
             EXPECT_EQ(gbRelationsInitialised, 1);
         }},
        {"no HUMAN house leaves no default house",
         {Row({"HOUSE", "A", "AI"}), Row({"HOUSE", "B", "Human"})},
         [] {
             // "Human" is not "HUMAN": unlike keywords, this cell heeds case. House B is then
             // counted neither as human nor as AI, which leaves one AI house and no default.
             EXPECT_EQ(gScenarioDefaultHouse, -1);
             EXPECT_EQ(gScenarioHumanHouseCount, 0);
             EXPECT_EQ(gScenarioAIHouseCount, 1);
         }},
        {"of two HUMAN houses the first is the default",
         {Row({"HOUSE", "A", "AI"}), Row({"HOUSE", "B", "HUMAN"}), Row({"HOUSE", "C", "HUMANE"})},
         [] {
             EXPECT_EQ(gScenarioDefaultHouse, 1);
             // "HUMANE" counts as human as well, because the cell only has to begin with HUMAN.
             // The default stays with the first such house, index 1.
             EXPECT_EQ(gScenarioHumanHouseCount, 2);
         }},
        {"an incomplete KNIGHT_STARTS triple is dropped",
         {Row({"KNIGHT_STARTS", "1", "2", "3", "4", "5", "6", "7", "8"}), Row({"KNIGHT_STARTS", "9"}),
          Row({"KNIGHT_STARTS", "1", "2", "3"})},
         [] {
             // The first row gives {1, 2, 3} and {4, 5, 6} and drops the 7 and 8 left over, the
             // second row is too short for a triple, and the third repeats the first start and
             // adds none. That leaves two.
             ASSERT_EQ(ParcelRegions().GetKnightStartCount(), 2);
             EXPECT_EQ(*ParcelRegions().GetKnightStart(1), (cKnightStart{4, 5, 6}));
         }},
        {"a region defined twice makes two regions; names find the first",
         {Row({"REGION", "R", "", "", "1", "1"}), Row({"REGION", "r", "", "", "2", "2"}),
          Row({"KINGDOM", "K", "", "", "1", "R"})},
         [] {
             EXPECT_EQ(Regions().GetDefined(), (std::vector<int32_t>{1, 2}));
             EXPECT_EQ(Region(u"R")->m_iId, 1);
             // The second region, "r", matches "R" when case is ignored, so the KINGDOM row
             // reaches the first one and region 2 stays without a kingdom.
             EXPECT_EQ(Regions().GetRegion(2)->GetKingdomID(), cRegion::kNoKingdom);
             EXPECT_EQ(Regions().GetRegion(1)->GetKingdomID(), 1);
         }},
        {"a house or region named twice: later rows find the first, in any case",
         {Row({"REGION", "\xC6rby"}), Row({"REGION", "\xE6RBY"}), Row({"HOUSE", "\xC6lf", "AI"}),
          Row({"HOUSE", "\xE6LF", "AI"}), Row({"HOUSE_REGION_LIST", "\xE6lf", "\xE6rby"}),
          Row({"HOUSE_KINGDOM_LIST", "\xC6LF"}), Row({"REGION", "Late"}), Row({"HOUSE", "Newer", "AI"}),
          Row({"REGION", "Q@"}), Row({"HOUSE_REGION_LIST", "newer", "LATE", "\xC6RBY", "q`"})},
         [] {
             // The bytes C6 and E6 are one letter in its two cases, so case is also ignored
             // outside ASCII. Both houses and both regions match the names in the row, and the
             // first of each is taken.
             EXPECT_EQ(Houses().GetPlayer(0)->GetHomeRegions(), std::vector<int32_t>{1});
             EXPECT_TRUE(Houses().GetPlayer(1)->GetHomeRegions().empty());
             // Regions and houses defined after the first look-up are found too;
             // only letters match in another case ('@' is not '`').
             EXPECT_EQ(Houses().GetPlayer(2)->GetHomeRegions(), (std::vector<int32_t>{3, 1}));
             // Two houses now list region 1, but it has a single owner, the house whose row came
             // last. The list of house 0 is left as it was.
             EXPECT_EQ(Regions().GetRegion(1)->m_iOwner, 2);
         }},
        {"CASTLE_NAME before BATTLE_SCENARIO keeps no castle",
         {Row({"CASTLE_NAME", "Keep.cas", "", "2"}), "BATTLE_SCENARIO"},
         [] {
             // The castle's name is kept only when the scenario is already known to be a battle,
             // so the order of the two rows matters. The owner in the third cell is taken in
             // either order.
             EXPECT_EQ(gScenarioCastleName[0], 0);
             EXPECT_EQ(gScenarioCastleOwner, 2);
             EXPECT_EQ(gScenarioType, eScenarioType_Battle);
         }},
        {"CASTLE_NAME None keeps no castle",
         {"BATTLE_SCENARIO", Row({"CASTLE_NAME", "NONE"})},
         [] { EXPECT_EQ(gScenarioCastleName[0], 0); }},
        {"CASTLE_NAME of a battle scenario",
         {"battle_scenario_tutorial", Row({"CASTLE_NAME", "Keep.cas", "x", "1"})},
         [] {
             EXPECT_EQ(std::u16string(gScenarioCastleName), u"Keep.cas");
             EXPECT_EQ(gbBattleTutorial, 1);
             EXPECT_EQ(gbBattleMultiplayer, 0);
         }},
        {"DISABLE_CHECK_MIN_VASSALS marks only the houses before it",
         {Row({"HOUSE", "A", "AI"}), "DISABLE_CHECK_MIN_VASSALS", Row({"HOUSE", "B", "AI"})},
         [] {
             EXPECT_TRUE(House(u"A")->m_uFlags & cPlayer::FLAG_NO_VASSAL_TOP_UP);
             EXPECT_FALSE(House(u"B")->m_uFlags & cPlayer::FLAG_NO_VASSAL_TOP_UP);
         }},
        {"a seventeenth house is not made",
         {Row({"HOUSE", "H1"}), Row({"HOUSE", "H2"}), Row({"HOUSE", "H3"}), Row({"HOUSE", "H4"}),
          Row({"HOUSE", "H5"}), Row({"HOUSE", "H6"}), Row({"HOUSE", "H7"}), Row({"HOUSE", "H8"}),
          Row({"HOUSE", "H9"}), Row({"HOUSE", "H10"}), Row({"HOUSE", "H11"}), Row({"HOUSE", "H12"}),
          Row({"HOUSE", "H13"}), Row({"HOUSE", "H14"}), Row({"HOUSE", "H15"}), Row({"HOUSE", "H16"}),
          Row({"HOUSE", "H17", "HUMAN"})},
         [] {
             // Sixteen houses are the limit. The extra row is passed over without stopping the
             // load, and its HUMAN cell is not counted, so the human count agrees with the houses
             // that exist.
             EXPECT_EQ(Houses().GetCount(), 16);
             EXPECT_EQ(House(u"H17"), nullptr);
             EXPECT_EQ(gScenarioHumanHouseCount, 0);
         }},
        {"friend values: the integer part of the number, plus 0.5",
         {Row({"HOUSE", "A"}), Row({"HOUSE", "B"}), Row({"HOUSE", "C"}), Row({"HOUSE", "D"}), Row({"HOUSE", "E"}),
          Row({"HOUSE", "F"}), Row({"HOUSE", "G"}), Row({"HOUSE", "H"}), Row({"HOUSE", "I"}),
          Row({"HOUSE_FRIEND_VALUES", "A", "B", "40.50", "C", "-3.7", "D", "0.99999999999999999999", "E", "1e1",
               "F", "12.5x", "G", " 3.5", "H", "+2.25", "I", "-0.5"})},
         [] {
             // 0.999... has more digits than a double keeps: it reads as 1.
             const float expected[] = {40.5f, -2.5f, 1.5f, 10.5f, 12.5f, 3.5f, 2.5f, 0.5f};
             // House 0 is A, who gives the values, so entry i belongs to house i + 1. The fraction
             // is cut towards zero before 0.5 is added: "-3.7" becomes -3 and then -2.5, and
             // "-0.5" becomes 0 and then 0.5.
             for (int32_t i = 0; i < 8; ++i)
                 EXPECT_FLOAT_EQ(House(u"A")->m_Dispositions[i + 1], expected[i]) << i;
         }},
        {"unknown keywords and names are skipped, keywords in any case",
         {Row({"REGION", "R"}), Row({"NO_SUCH_ROW", "x"}), Row({"house", "A", "AI"}),
          Row({"House_Region_List", "A", "nowhere"}), Row({"HOUSE_REGION\x7FLIST", "A", "R"}),
          Row({"HOUSE_REGION_LIST", "nobody", "R"}), Row({"SPECIAL_SCENARIO_GOAL", "1", "2"}),
          Row({"SCENARIO_GOAL", "99", "WIN", "3"}), Row({"PARCEL_INFO", "400", "1", "50"}),
          Row({"HOUSE_FRIEND_VALUES", "A", "nobody", "7", "A", "inf"})},
         [] {
             ASSERT_NE(House(u"A"), nullptr);
             // Three rows try to give A or another house a region and none succeeds: the region
             // "nowhere" is unknown, the keyword has byte 7F in place of an underscore, and the
             // house "nobody" does not exist.
             EXPECT_TRUE(House(u"A")->GetHomeRegions().empty());
             // The row for parcel 400 carries a development of 50 and must have no effect.
             EXPECT_EQ(ParcelRegions().Get(400)->m_iDevelopment, 0);
             EXPECT_FLOAT_EQ(House(u"A")->m_Dispositions[0], 0.5f);  // no number reads as 0
         }},
        {"cells over 259 characters are cut, also where they name a region",
         {Row({"REGION", std::string(300, 'n')}), Row({"MAP_NAME", std::string(400, 'm')}),
          Row({"HOUSE", "A", "AI"}), Row({"HOUSE_REGION_LIST", "A", std::string(259, 'N') + "x"})},
         [] {
             EXPECT_EQ(Regions().GetRegion(1)->m_Name.size(), 259u);
             EXPECT_EQ(WStrLen(gScenarioMapName), 259u);
             // The cell has 259 letters N and an x. Cutting it at 259 removes the x, and what is
             // left equals the name of the region, itself cut from 300 letters, when case is
             // ignored.
             EXPECT_EQ(House(u"A")->GetHomeRegions(), std::vector<int32_t>{1});
         }},
    };
    for (const sRowCase& c : cases)
    {
        // Adds the case's name to any failure below, since the checks share one loop and could not
        // be told apart by their place alone.
        SCOPED_TRACE(c.name);
        std::string text;
        for (const std::string& r : c.rows)
            text += r + "\r\n";
        WriteScenarioText("Case", text);
        // The cases share one fixture, so the parcels are reset and marked again before each load.
        // Marking has to follow the reset. Without this, the region links or knight starts of one
        // case could reach into the next.
        ParcelRegions().Reset();
        for (int32_t id = 1; id <= kParcels; ++id)
            MarkParcel(id);
        // Also part of what is tested: even the cases with unknown names, cut cells or a
        // seventeenth house must load successfully.
        EXPECT_TRUE(GetMapEditor().LoadScenario(u"Case"));
        c.check();
    }
}

// Keywords of every length the reader compares in whole words and a last
// partial one: any case of a letter, nothing else.
TEST(ScenarioKeywords, AnyCaseOfTheLettersOnly)
{
    using L = cScenarioLoad;
    // Matches come first, then near misses. A whole word is 8 bytes: HOUSE is a partial word
    // alone, HOUSE_REGION_LIST is two words and one byte, and the longest keyword, with 33 letters
    // and underscores, is four words and one byte. The misses put the difference in a whole word,
    // in the last partial word or in the length.
    const struct
    {
        const char* cell;
        L::eMode mode;
    } cases[] = {
        {"HOUSE", L::MODE_HOUSE},
        {"house", L::MODE_HOUSE},
        {"hOuSe", L::MODE_HOUSE},
        {"MAP_NAME", L::MODE_MAP_NAME},  // one whole word
        {"map_name", L::MODE_MAP_NAME},
        {"Parcel_Info", L::MODE_PARCEL_INFO},
        {"house_region_LIST", L::MODE_HOUSE_REGION_LIST},
        {"battle_scenario_TUTORIAL", L::MODE_BATTLE_SCENARIO_TUTORIAL},  // three whole words
        {"house_political_honorablefighting", L::MODE_HOUSE_POLITICAL_HONORABLEFIGHTING},  // the longest
        {"", L::MODE_NONE},
        {"HOUS", L::MODE_NONE},
        {"HOUSEX", L::MODE_NONE},
        {"HOUSE ", L::MODE_NONE},
        {"MAP\x7FNAME", L::MODE_NONE},  // '_' is compared exactly
        {"MAP_NAMF", L::MODE_NONE},
        {"MAP_NAME_", L::MODE_NONE},
        {"HOUSE_REGION_LISU", L::MODE_NONE},
        {"HOUSE_REGION_LIS\x14", L::MODE_NONE},  // 'T' with another bit than the case bit cleared
        {"BATTLE_SCENARIO_TUTORIAl\x01", L::MODE_NONE},
        {"HOUSE_POLITICAL_HONORABLEFIGHTIN", L::MODE_NONE},
        {"HOUSE_POLITICAL_HONORABLEFIGHTINGS", L::MODE_NONE},
        {"REGION\xC9", L::MODE_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(L::FindKeyword(c.cell), c.mode) << c.cell;
    // A null cell is allowed and gives the same answer as an empty one, so callers need not test
    // for it.
    EXPECT_EQ(L::FindKeyword(nullptr), L::MODE_NONE);
}

TEST_F(ScenarioFileTest, RegionAndKingdomTablesFullStopTheReading)
{
    std::string text;
    // One row more than the region table holds. The 101st stops the reading, and the HOUSE row
    // behind it shows this by never becoming a house.
    for (int32_t i = 1; i <= 101; ++i)
        text += "REGION\tR" + std::to_string(i) + "\r\n";
    text += "HOUSE\tlate\r\n";
    WriteScenarioText("Full", text);
    EXPECT_FALSE(GetMapEditor().LoadScenario(u"Full"));
    EXPECT_EQ(std::u16string(GetMapEditor().GetLoadFailure()), u"T_Scenario_Damaged");
    // A stopped load does not clear what it had read: the 100 regions remain until the next load
    // begins.
    EXPECT_EQ(Regions().GetDefined().size(), 100u);
    EXPECT_EQ(Houses().GetCount(), 0);

    text.clear();
    // The kingdom table takes 29, so the thirtieth row is the one that fails.
    for (int32_t i = 1; i <= 30; ++i)
        text += "KINGDOM\tK" + std::to_string(i) + "\r\n";
    WriteScenarioText("Full", text);
    EXPECT_FALSE(GetMapEditor().LoadScenario(u"Full"));
    EXPECT_EQ(Kingdoms().GetDefined().size(), 29u);
    // A new load starts from empty tables.
    WriteScenario("Full", {Row({"REGION", "Only"})});
    EXPECT_TRUE(GetMapEditor().LoadScenario(u"Full"));
    EXPECT_EQ(Regions().GetDefined(), std::vector<int32_t>{1});
    EXPECT_TRUE(Kingdoms().GetDefined().empty());
}

TEST_F(ScenarioFileTest, ALoadStartsFromAnEmptyWorld)
{
    ASSERT_TRUE(Load({Row({"REGION", "R", "", "", "1", "1", "2"}), Row({"HOUSE", "A", "HUMAN"}),
                      Row({"TRIGGER_EVENT_NAME", "Lib"})}));
    // The same parcels go into the new region again, the old houses are gone.
    ASSERT_TRUE(Load({Row({"REGION", "S", "", "", "1", "1", "2"})}));
    // Parcels are toggled, so leftovers would do harm here: had parcels 1 and 2 still been in
    // region 1, naming them again would have taken them out.
    EXPECT_EQ(Regions().GetRegion(1)->m_Parcels, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Houses().GetCount(), 0);
    // Both are reset although the second file has no row for them, so values of an earlier
    // scenario cannot last into one that leaves them out.
    EXPECT_EQ(gScenarioDefaultHouse, -1);
    EXPECT_EQ(gScenarioTriggerLibrary[0], 0);
}

TEST_F(ScenarioFileTest, MissingFileFailsWithAnEmptyWorld)
{
    ASSERT_TRUE(Load({Row({"REGION", "R"}), Row({"HOUSE", "A", "HUMAN"})}));
    // A successful load leaves no failure text, so null here tells success from the text keys of
    // the failures below.
    EXPECT_EQ(GetMapEditor().GetLoadFailure(), nullptr);
    EXPECT_FALSE(GetMapEditor().LoadScenario(u"NoSuchScenario"));
    EXPECT_EQ(std::u16string(GetMapEditor().GetLoadFailure()), u"T_Scenario_Not_Found");
    // The old world is cleared before the file is found to be missing. A caller whose load fails
    // cannot go on with the previous scenario.
    EXPECT_TRUE(Regions().GetDefined().empty());
    EXPECT_EQ(Houses().GetCount(), 0);
    // The name of the scenario is set even when the load fails, and so is the mark below that the
    // relations were set up.
    EXPECT_EQ(std::u16string(gScenarioFileName), u"NoSuchScenario");
    EXPECT_EQ(gbRelationsInitialised, 1);
    // A folder of that name is no scenario either.
    fs::create_directories(m_User / "Scenarios" / "Folder.txt");
    // The folder was made directly on the disk, behind the back of the game's file system, so its
    // cache must be dropped before the look-up.
    cFileSystem::InvalidateCache();
    EXPECT_FALSE(GetMapEditor().LoadScenario(u"Folder"));
    EXPECT_EQ(std::u16string(GetMapEditor().GetLoadFailure()), u"T_Scenario_Not_Found");
}

TEST_F(ScenarioFileTest, NamesThatLeaveTheirFolderAreRefused)
{
    // The names cover a step to the parent folder, a drive letter, both kinds of slash, and two
    // dots inside an otherwise plain name.
    for (const char* bad : {"..\\Saves\\x", "C:x", "a/b", "a\\b", "up..there"})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(IsPlainScenarioName(Utf8ToU16(bad).c_str()));
        // A row naming such a file refuses the scenario: the reading stops there.
        for (const char* keyword : {"MAP_NAME", "TRIGGER_EVENT_NAME", "CASTLE_NAME"})
        {
            EXPECT_FALSE(Load({Row({keyword, bad}), Row({"HOUSE", "after"})})) << keyword;
            // The HOUSE row comes after the refused one. No house means that the reading really
            // stopped there and did not just skip the row.
            EXPECT_EQ(Houses().GetCount(), 0) << keyword;
            EXPECT_EQ(std::u16string(GetMapEditor().GetLoadFailure()), u"T_Scenario_Bad_File_Name");
        }
        // A good load in between shows that the refusal does not stick, and it clears the failure
        // text so that the next check sees a new one.
        EXPECT_TRUE(Load({Row({"HOUSE", "fine"})}));
        EXPECT_FALSE(GetMapEditor().LoadScenario(Utf8ToU16(bad).c_str()));
        EXPECT_EQ(std::u16string(GetMapEditor().GetLoadFailure()), u"T_Scenario_Bad_File_Name");
        EXPECT_FALSE(SaveScenarioFile(Utf8ToU16(bad).c_str()));
    }
    EXPECT_TRUE(IsPlainScenarioName(u"Vael.qxm"));
    // An empty name counts as plain, so a row or a global without a name is not refused by this
    // test.
    EXPECT_TRUE(IsPlainScenarioName(u""));

    // The script operators change nothing for such a name.
    GSInterpreter* p = gGame.GetInterpreter() ? gGame.GetInterpreter() : gGame.CreateInterpreter();
    ASSERT_NE(p, nullptr);
    // Known values are put in first, so that an operator which cleared the name instead of leaving
    // it alone would be noticed.
    WStrCopy(gScenarioMapName, kScenarioInfoChars, u"Kept");
    WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"KeptLib");
    // The script as a whole still succeeds: a refused name makes the operator do nothing, and the
    // ones after it run. The operands stand before their operator.
    ASSERT_TRUE(p->ExecuteString(u"\"..\\\\up\" setscenariofilename \"x/y\" setscenariotriggerfilename "
                                 u"\"..\\\\Saves\\\\x\" savescenario"));
    EXPECT_EQ(std::u16string(gScenarioMapName), u"Kept");
    EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), u"KeptLib");
    // The save aimed at a folder beside Scenarios, so not even that folder may have been created.
    EXPECT_FALSE(fs::exists(m_User / "Saves"));
}

TEST_F(ScenarioFileTest, ScriptOperators)
{
    GSInterpreter* p = gGame.GetInterpreter() ? gGame.GetInterpreter() : gGame.CreateInterpreter();
    ASSERT_NE(p, nullptr);
    WriteScenario("Script", {Row({"MAP_NAME", "Vael.qxm"}), Row({"HOUSE", "A", "HUMAN"})});
    ASSERT_TRUE(p->ExecuteString(u"\"Script.txt\" loadscenario"));
    EXPECT_EQ(std::u16string(gScenarioFileName), u"Script");
    ASSERT_NE(House(u"A"), nullptr);

    // setscenariofilename names the map, not the scenario.
    ASSERT_TRUE(p->ExecuteString(u"\"Other.qxm\" setscenariofilename \"Lesson\" setscenariotriggerfilename"));
    EXPECT_EQ(std::u16string(gScenarioMapName), u"Other.qxm");
    EXPECT_EQ(std::u16string(gScenarioFileName), u"Script");
    EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), u"Lesson");
    ASSERT_TRUE(p->ExecuteString(u"setnulltrigger"));
    // The operator stores the word NULL as the library's name and does not empty the string. The
    // writer puts that word into the file as it stands, as the saved text below shows.
    EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), u"NULL");

    // The extension ".x" is not kept: the file is read back under the plain name "Saved".
    ASSERT_TRUE(p->ExecuteString(u"\"Saved.x\" savescenario"));
    const std::string text = ReadScenarioText("Saved");
    // With position 0, rfind looks only at the start of the text, so this checks that the file
    // begins with these three rows in this order.
    EXPECT_EQ(text.rfind("RESOURCE_SCENARIO\r\nMAP_NAME\tOther.qxm\r\nTRIGGER_EVENT_NAME\tNULL\r\n", 0), 0u);
    // The house was loaded without an AI file or a treasury. The writer fills these in as
    // Random.aip and 0 and does not leave the cells empty.
    EXPECT_NE(text.find("HOUSE\tA\tHUMAN\tRandom.aip\t0\t"), std::string::npos);
}

// A goal kind of the test: its row as it was read.
class cEchoGoal : public cMissionGoal
{
public:
    int32_t GetTypeID() const override { return 7; }
    // Each goal writes its own row, line end included. The fixed text lets the order test below
    // find it without depending on a real goal's format.
    void WriteScenarioRecord(std::string& text) const override { text += "SCENARIO_GOAL\t7\tWIN\techo\r\n"; }
    void ReadCell(const char*, int32_t) override {}
    bool IsMet(int32_t, bool) const override { return false; }
};

TEST_F(ScenarioFileTest, WriterOrdersItsRows)
{
    ASSERT_TRUE(Load({Row({"HOUSE", "A", "AI", "", "10"}), Row({"KNIGHT_STARTS", "1", "2", "3"})}));
    // The goal is added directly and not through a row of the file, and the list is handed
    // ownership of it.
    GetScenarioGoalList().AddGoal(std::make_unique<cEchoGoal>(), true);
    House(u"A")->m_uFlags |= cPlayer::FLAG_NO_VASSAL_TOP_UP;
    const std::string text = BuildScenarioText();
    // The keys are listed in the order the writer must keep. "HOUSE" is searched with its TAB,
    // since without it the key would also match the longer HOUSE_ keywords.
    const std::vector<std::string> order = {"RESOURCE_SCENARIO", "MAP_NAME",        "TRIGGER_EVENT_NAME",
                                            "HOUSE\t",           "HOUSE_REGION_LIST", "HOUSE_POLITICAL_AT_WAR",
                                            "SCENARIO_VASSAL_POOL", "PARCEL_INFO",   "KNIGHT_STARTS\t1\t2\t3\t\r\n",
                                            "SCENARIO_GOAL\t7",  "MERC_RETAINER_VALUES", "MERC_AGENT_VALUES",
                                            "DISABLE_CHECK_MIN_VASSALS\r\n"};
    size_t at = 0;
    for (const std::string& key : order)
    {
        // The search begins where the previous key was found, so a key that appears only earlier
        // in the text counts as missing. That is how the order is checked.
        const size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key;
        at = found;
    }
    // The writer never writes the battle rows.
    EXPECT_EQ(text.find("CASTLE_NAME"), std::string::npos);
    EXPECT_EQ(text.find("BATTLE_"), std::string::npos);
    EXPECT_NE(text.find("\r\n\r\nPARCEL_INFO"), std::string::npos) << "the vassal records end with an empty line";
}

// ----- house records ----------------------------------------------------------------------

TEST_F(ScenarioFileTest, HouseRecords)
{
    ASSERT_TRUE(Load({Row({"REGION", "R"}), Row({"REGION", "Shared"}), Row({"HOUSE", "A", "HUMAN", "", "5", "0", "0", "0"}),
                      Row({"HOUSE", "B", "AI", "Bold.aip", "6", "1", "2", "3", "4"}), Row({"HOUSE", "C", "AI"}),
                      Row({"HOUSE_REGION_LIST", "B", "R", "Shared"}), Row({"HOUSE_REGION_LIST", "C", "Shared"}),
                      Row({"HOUSE_POLITICAL_AT_WAR", "A", "B", "C"}), Row({"HOUSE_POLITICAL_AT_WAR", "B", "C"})}));
    cPlayer& a = *House(u"A");
    cPlayer& b = *House(u"B");
    // The values are set directly because the reader would round them: a cell "3.25" would come in
    // as 3.5. The records below can then show that the writer keeps two decimals.
    a.m_Dispositions[1] = 3.25f;
    a.m_Dispositions[2] = 2.0f;

    std::u16string out;
    a.WriteHouseRecord(out);
    // A's row stops before the nationality, which is therefore written as -1. The lists are
    // written even when they are empty, the 14 abilities are written as zeros, and the lines end
    // in a bare LF here, unlike the CR LF of the finished file.
    EXPECT_EQ(out, u"HOUSE\tA\tHUMAN\tRandom.aip\t5\t0\t0\t0\t-1\t\n"
                   u"HOUSE_REGION_LIST\tA\t\n"
                   u"HOUSE_KINGDOM_LIST\tA\t\n"
                   u"HOUSE_SPECIAL_ABILITIES\tA\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t\n");
    out.clear();
    b.WriteHouseRecord(out);
    // B still lists the region Shared, though C was given it later: the record is written from the
    // house's own list, not from the owner of the region.
    EXPECT_EQ(out.substr(0, out.find(u"HOUSE_KINGDOM")),
              u"HOUSE\tB\tAI\tBold.aip\t6\t1\t2\t3\t4\t\nHOUSE_REGION_LIST\tB\tR\tShared\t\n");

    // Three houses at war with each other: each lists the other two.
    for (const char16_t* name : {u"A", u"B", u"C"})
    {
        out.clear();
        House(name)->WritePoliticalRecords(out);
        // War holds in both directions. The file has rows only for A against B and C and for B
        // against C, yet C must list A and B too. The names come in house order.
        const std::u16string others = name == std::u16string(u"A") ? u"B\tC\t" : name == std::u16string(u"B") ? u"A\tC\t" : u"A\tB\t";
        EXPECT_NE(out.find(u"HOUSE_POLITICAL_AT_WAR\t" + std::u16string(name) + u"\t" + others + u"\n"),
                  std::u16string::npos)
            << U16ToUtf8(out);
    }
    out.clear();
    a.WritePoliticalRecords(out);
    EXPECT_NE(out.find(u"HOUSE_FRIEND_VALUES\tA\tB\t3.25\tC\t2.00\t\n"), std::u16string::npos) << U16ToUtf8(out);
    // Relations that apply to nobody still get a row with just the house's own name.
    EXPECT_NE(out.find(u"HOUSE_POLITICAL_AT_PEACE\tA\t\nHOUSE_POLITICAL_ALLY\tA\t\n"), std::u16string::npos);
    EXPECT_NE(out.find(u"HOUSE_POLITICAL_NEUTRAL\tA\tB\tC\t\n"), std::u16string::npos);

    // The region given to two houses belongs to the last; the first reports it,
    // and a house without a nationality is reported too.
    std::u16string report;
    // B fails because Shared is in its list while the region's owner is C. The messages are added
    // to the text, which is why the report is cleared before the next check.
    EXPECT_FALSE(b.ValidateHouse(report));
    EXPECT_EQ(report, u"\nRegion Shared is assigned to more than one House!");
    report.clear();
    EXPECT_FALSE(Houses().ValidateHouses(report));
    EXPECT_NE(report.find(u"\nA has no nationality assigned, this will cause a crash!"), std::u16string::npos);
    EXPECT_NE(report.find(u"\nRegion Shared is assigned to more than one House!"), std::u16string::npos);
    // Nationality -1 counts as 0 wherever it is used; 4 stays 4.
    EXPECT_EQ(a.GetNationality(), 0);
    EXPECT_EQ(b.GetNationality(), 4);
    a.m_iNationality = 1000;
    // A number out of range is treated like the missing one and gives 0. GetNationality() does
    // this on reading, so code should use it and not the field.
    EXPECT_EQ(a.GetNationality(), 0);
}

// ----- the chunk "GameScenarioLoadInfo" ------------------------------------------------------

TEST_F(ScenarioFileTest, ScenarioInfoChunkRoundTripAndDamage)
{
    WStrCopy(gScenarioMapName, kScenarioInfoChars, u"Vael.qxm");
    WStrCopy(gScenarioFileName, kScenarioInfoChars, u"Vael");
    WStrCopy(gScenarioCastleName, kScenarioInfoChars, u"");
    WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, u"FieldLesson1");
    gbRelationsInitialised = 1;
    gbBattleMultiplayer = 0;
    gbBattleTutorial = 1;
    gScenarioType = 1;
    gScenarioCastleOwner = 3;
    gScenarioAIHouseCount = 2;
    gScenarioHumanHouseCount = 1;
    gScenarioDefaultHouse = 0;
    std::vector<uint8_t> body;
    cByteWriter w(body);
    SaveScenarioInfo(w);
    // 4 bytes of version, 3 flag bytes, four strings with a 4-byte count each, 2 bytes for each of
    // their 8, 4, 12 and 0 characters, and five 4-byte numbers: 4 + 3 + 16 + 48 + 20 = 91. No
    // terminators are stored.
    ASSERT_EQ(body.size(), 4u + 3u + 4 * (4 + 2 * 0) + 2 * (8 + 4 + 12) + 20);

    // The globals are changed before reading back, otherwise the checks would pass on the values
    // still there from the save.
    gbBattleTutorial = 0;
    gScenarioMapName[0] = gScenarioTriggerLibrary[0] = 0;
    gScenarioDefaultHouse = -1;
    {
        cByteReader r(body.data(), body.size());
        ASSERT_TRUE(LoadScenarioInfo(r));
    }
    EXPECT_EQ(std::u16string(gScenarioMapName), u"Vael.qxm");
    EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), u"FieldLesson1");
    EXPECT_EQ(gbBattleTutorial, 1);
    EXPECT_EQ(gScenarioCastleOwner, 3);
    EXPECT_EQ(gScenarioDefaultHouse, 0);

    // Version 1 has no tutorial byte.
    std::vector<uint8_t> v1 = body;
    v1[0] = 1;
    // After the version in bytes 0 to 3 come the flags in bytes 4, 5 and 6. Byte 6 is the tutorial
    // flag, and removing it gives the older layout.
    v1.erase(v1.begin() + 6);
    // Set to 1 so that the check below can tell whether loading version 1 resets the flag to 0 or
    // just leaves it alone.
    gbBattleTutorial = 1;
    {
        cByteReader r(v1.data(), v1.size());
        ASSERT_TRUE(LoadScenarioInfo(r));
    }
    EXPECT_EQ(gbBattleTutorial, 0);
    EXPECT_EQ(std::u16string(gScenarioFileName), u"Vael");

    // Damaged chunks fail and change nothing: a count over 259, a negative one, a short body.
    auto withCount = [&](int32_t n) {
        std::vector<uint8_t> b = body;
        for (int i = 0; i < 4; ++i)
            b[size_t(7 + i)] = uint8_t(uint32_t(n) >> (8 * i));
        return b;
    };
    // The chunk holds 0 for the default house, near its end. If 9 is still there after a failed
    // load, nothing was stored before the whole chunk had been read and checked.
    gScenarioDefaultHouse = 9;
    // Besides the bad counts there are two cut bodies: one lacks the last byte, so only the final
    // number is incomplete, and one has 20 bytes and ends among the strings.
    for (const std::vector<uint8_t>& bad :
         {withCount(260), withCount(-1), withCount(0x7fffffff), std::vector<uint8_t>(body.begin(), body.end() - 1),
          std::vector<uint8_t>(body.begin(), body.begin() + 20)})
    {
        cByteReader r(bad.data(), bad.size());
        EXPECT_FALSE(LoadScenarioInfo(r));
        EXPECT_EQ(gScenarioDefaultHouse, 9);
        EXPECT_EQ(std::u16string(gScenarioMapName), u"Vael.qxm");
    }
    // 259 characters are allowed.
    std::u16string longName(259, u'x');
    WStrCopy(gScenarioMapName, kScenarioInfoChars, longName);
    body.clear();
    // Saving adds to the vector, so it is emptied first. The reader is made only after the save,
    // because the vector may move its bytes while it grows.
    cByteWriter w2(body);
    SaveScenarioInfo(w2);
    cByteReader r(body.data(), body.size());
    ASSERT_TRUE(LoadScenarioInfo(r));
    EXPECT_EQ(std::u16string(gScenarioMapName), longName);
}
}  // namespace
}  // namespace scenario_file
