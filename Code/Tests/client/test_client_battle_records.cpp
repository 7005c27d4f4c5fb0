// The client side's battle records: the client game's list of client battles,
// the company records the battle interface reads, the companies added after
// a battle opened and the battle list with its current battle.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompanyParts.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"

namespace
{
// The kind is settled while the record is constructed, from the type's m_WideName. The rows pin
// the rules: the word "Garrison" may stand anywhere in the name, its capital counts, a troop word
// beside it picks 1 to 5, a garrison of unlisted troops gets 255, and a name without the word gets
// -1.
TEST(ClientBattleRecords, TheGarrisonKindComesFromTheWideName)
{
    struct
    {
        const char16_t* name;
        int32_t kind;
    } cases[] = {
        {u"Garrison Spearmen", 3},       {u"Garrison Bowmen", 4},  {u"Old Garrison Crossbowmen", 2},
        {u"Garrison Footmen", 5},        {u"Garrison Swordsmen", 1}, {u"Garrison Pikemen", 255},
        {u"Garrison", 255},              {u"Crossbowmen", -1},     {u"garrison Bowmen", -1},
    };
    for (const auto& c : cases)
    {
        // The name has to be in the type before the company is built, because the expectation
        // reads the kind straight off the constructed temporary.
        cUnitType type;
        type.m_WideName = c.name;
        EXPECT_EQ(cClientCompany(&type, 1).m_iGarrisonKind, c.kind) << std::string(c.name, c.name + 1);
    }
    // A record may be made without a unit type. It then counts as no garrison, the same -1 that
    // plain "Crossbowmen" gets.
    EXPECT_EQ(cClientCompany(nullptr, 1).m_iGarrisonKind, -1);
}

TEST(ClientBattleRecords, FormationButtonsAreSwitchedOffOneByOne)
{
    cUnitType type;
    // Two numberings meet here. The values are formation ids, while the switches go by the place
    // in this list: id 4 stands at index 2, so FindFormationButton(4) gives 2, and id 5 is not in
    // the list and gives -1.
    type.m_Formations = {0, 1, 4, 9};
    cClientCompany company(&type, 3);
    EXPECT_EQ(company.CountDisabledFormations(), 0);
    EXPECT_FALSE(company.IsFormationButtonDisabled(2));
    // Enabling before anything was disabled must be harmless, since no switch has been stored at
    // this point.
    company.EnableFormation(2);  // nothing to clear yet
    company.DisableFormation(2);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(company.IsFormationButtonDisabled(i), i == 2) << i;
    EXPECT_EQ(company.CountDisabledFormations(), 1);
    // The type has four formations, so the valid buttons are 0 to 3. Both 4 and -1 are ignored,
    // and the count stays at the 1 left by button 2.
    company.DisableFormation(4);   // past the type's formations
    company.DisableFormation(-1);
    EXPECT_EQ(company.CountDisabledFormations(), 1);
    EXPECT_EQ(company.FindFormationButton(4), 2);
    EXPECT_EQ(company.FindFormationButton(5), -1);
    // A copy keeps the switches.
    cClientCompany copy = company;
    // Only the original is switched back on. The copy still counts 1 afterwards, which proves that
    // it holds its own switches and does not share them with the record it came from.
    company.EnableFormation(2);
    EXPECT_EQ(company.CountDisabledFormations(), 0);
    EXPECT_EQ(copy.CountDisabledFormations(), 1);
}

TEST(ClientBattleRecords, TheRecordReadsItsServerCompany)
{
    // The server company has id 4 and owner 2. The record is made with the same id but knows no
    // owner until m_pServerCompany is set, hence the -1 before and the 2 after.
    cServerBattleCompany server(4, 2, nullptr);
    server.m_iUnitCount = 17;
    cClientCompany company(nullptr, 4);
    EXPECT_EQ(company.GetOwner(), -1);
    company.m_pServerCompany = &server;
    EXPECT_EQ(company.GetOwner(), 2);
    EXPECT_EQ(company.GetUnitCount(), 17);
    // The count is changed behind the record's back. GetUnitCount must read the server company
    // afresh, 3 and not the earlier 17, and the record's own m_iUnitCount must hold that 3 once
    // the call has returned.
    server.m_iUnitCount = 3;
    EXPECT_EQ(company.GetUnitCount(), 3);
    EXPECT_EQ(company.m_iUnitCount, 3) << "what the combat map counts follows";
    // The morale indicator reads the whole percentage: 73.9 is 73.
    struct
    {
        float morale;
        // The frames do not rise with morale, so each band needs its own rows. The fraction is
        // cut, not rounded: 50.9 counts as 50 and keeps frame 1 while 51 starts frame 0, and 90.5
        // counts as 90 and keeps frame 3 while 91 starts frame 4.
        int32_t frame;
    } frames[] = {{10.0f, 1}, {50.9f, 1}, {51.0f, 0}, {60.0f, 0}, {70.0f, 2}, {73.9f, 5}, {80.0f, 5},
                  {90.5f, 3}, {91.0f, 4}, {100.0f, 4}};
    for (const auto& f : frames)
    {
        server.m_fMorale = f.morale;
        EXPECT_EQ(company.GetMoraleLevel(), f.frame) << f.morale;
    }
    // Starting from zero shows that the call itself writes both coordinates. Here -1, -1 is the
    // answer for a company whose place can't be found.
    float x = 0.0f, y = 0.0f;
    company.GetPosition(x, y);
    EXPECT_EQ(x, -1.0f);
    EXPECT_EQ(y, -1.0f);
}

TEST(ClientBattleRecords, TheClientGameListsItsBattlesNewestFirst)
{
    cClientGame game;
    cClientBattle* five = game.CreateClientBattle(5);
    // Each new battle goes in at the head and links to the former head, so after 5 and 7 the list
    // reads 7, 5.
    cClientBattle* seven = game.CreateClientBattle(7);
    EXPECT_EQ(game.m_pClientBattles, seven);
    EXPECT_EQ(seven->m_pNext, five);
    EXPECT_EQ(game.FindClientBattle(5), five);
    EXPECT_EQ(game.FindClientBattle(6), nullptr);
    // The record is unlinked as well as freed, so the head moves on to battle 5. The pointer seven
    // must not be followed after this call.
    game.DeleteClientBattle(seven);
    EXPECT_EQ(game.m_pClientBattles, five);
    EXPECT_EQ(game.FindClientBattle(7), nullptr);
    // A record the list does not hold is freed all the same.
    game.DeleteClientBattle(new cClientBattle(9));
    game.DeleteClientBattle(five);
    EXPECT_EQ(game.m_pClientBattles, nullptr);
}

TEST(ClientBattleRecords, CompaniesGoAtTheHeadAndAddedOnesGetTheirRecordsOnce)
{
    cUnitType archers, knight;
    // The name is set before CreateCompany, as the garrison kind is read when the record is made.
    // That gives the first company kind 4.
    archers.m_WideName = u"Garrison Bowmen";
    cClientResourceBattleInfo info;
    cClientBattle* battle = info.CreateClientBattle(3);
    ASSERT_NE(battle, nullptr);
    // The second call hands back the battle that already exists and ignores the new id, which is
    // why the battle's id is still 3 afterwards.
    EXPECT_EQ(info.CreateClientBattle(4), battle) << "one client battle per info";
    EXPECT_EQ(battle->m_iBattleID, 3);

    cClientCompany* first = battle->CreateCompany(&archers, 1);
    cClientCompany* second = battle->CreateCompany(&knight, 2);
    EXPECT_EQ(battle->m_Companies.front(), second);
    EXPECT_EQ(battle->FindCompany(1), first);
    EXPECT_EQ(battle->FindCompany(8), nullptr);
    EXPECT_EQ(first->m_iGarrisonKind, 4);

    cServerBattleCompany tower(10, 1, nullptr), cauldron(11, 1, nullptr);
    // AddCompany only queues the server company with its types and leader value. No client record
    // exists for it until CreateAddedClientCompanies runs.
    battle->AddCompany(&tower, &archers, &knight, 5);
    battle->AddCompany(&cauldron, &knight, nullptr, 0);
    ASSERT_EQ(battle->GetAddedCompanies().Count(), 2);
    EXPECT_EQ(battle->GetAddedCompanies()[0]->m_pServerCompany, &tower);

    // The queue is worked through in order and each record goes to the head: the two companies
    // made by hand plus 10 and 11 make four, with 11 in front. The flag m_bCompaniesCreated is set
    // along the way.
    CreateAddedClientCompanies(nullptr, info);
    EXPECT_EQ(info.m_bCompaniesCreated, 1);
    ASSERT_EQ(battle->m_Companies.size(), 4u);
    const cClientCompany* t = battle->FindCompany(10);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_pServerCompany, &tower);
    EXPECT_EQ(t->m_iLeaderValue, 5);
    EXPECT_EQ(t->m_iVassalID, -1);
    EXPECT_EQ(battle->m_Companies.front()->m_iCompanyId, 11) << "added in order, so the last is the head";
    // The queue still has its two entries, so without the flag a second call would add companies
    // 10 and 11 again and bring the size to 6.
    CreateAddedClientCompanies(nullptr, info);
    EXPECT_EQ(battle->m_Companies.size(), 4u) << "only the first showing makes them";
    // Without a server company no record is made and the call returns null, so a caller has to
    // test the result.
    EXPECT_EQ(CreateClientCompany(nullptr, &info, nullptr, &archers, nullptr, 0, -1), nullptr);
}

TEST(ClientBattleRecords, TheBattleListOwnsTheCombatsObjectsAndTheCurrentBattle)
{
    cServerResourceBattleSystem combats;
    cServerResourceBattleSystem* pSavedCombats = g_pResourceBattleSystem;
    // The battle list reaches the combats through this global, so a local system takes its place
    // for the test. Both globals get their old values back at the end, because the locals they
    // point to die with the test.
    g_pResourceBattleSystem = &combats;
    cClientBattleList list;
    cClientBattleList* pSavedList = g_pClientBattleList;
    g_pClientBattleList = &list;

    list.Rebuild();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.m_pCurrentObject, nullptr);

    const float at[3] = {10.0f, 20.0f, 0.0f};
    cServerResourceBattleObject* a = combats.CreateAndAddCombat(0, 21, at, -1);
    cServerResourceBattleObject* b = combats.CreateAndAddCombat(0, 22, at, -1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Rebuild makes one client object for each combat and ties the two together in both
    // directions: the object knows its server combat, and the combat's m_pClientObject points
    // back.
    list.Rebuild();
    ASSERT_EQ(list.GetCount(), 2);
    cClientResourceBattleObject* objectA = list.FindBattleObject(21);
    ASSERT_NE(objectA, nullptr);
    EXPECT_EQ(objectA->GetServerObject(), a);
    EXPECT_EQ(a->m_pClientObject, objectA);
    // An id that already has its object must yield that same object. A second one for combat 21
    // would leave the combat's back pointer matching only one of them.
    EXPECT_EQ(list.FindOrCreateBattleObject(21), objectA);
    EXPECT_EQ(list.FindBattleObject(23), nullptr);

    // Showing a battle makes its client battle current.
    cClientBattle* battle = objectA->GetBattleInfo()->CreateClientBattle(21);
    list.SetCurrentBattle(objectA);
    EXPECT_EQ(list.m_pCurrentInfo, objectA->GetBattleInfo());
    EXPECT_EQ(list.m_pCurrentBattle, battle);
    EXPECT_EQ(g_pClientBattle, battle);
    // Removing the shown combat's object leaves no battle current.
    list.RemoveBattleObject(21);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.FindBattleObject(21), nullptr);
    EXPECT_EQ(list.m_pCurrentObject, nullptr);
    EXPECT_EQ(g_pClientBattle, nullptr);
    // Removing an id that is already gone changes nothing, and the object of combat 22 stays.
    list.RemoveBattleObject(21);
    EXPECT_EQ(list.GetCount(), 1);
    // A combat the resource level does not know gets an object without one.
    cClientResourceBattleObject* loose = list.CreateBattleObject(40);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetServerObject(), nullptr);
    // The list is emptied while both globals still point at this test's objects.
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);

    g_pClientBattleList = pSavedList;
    g_pResourceBattleSystem = pSavedCombats;
}
}  // namespace

namespace
{
TEST(ClientBattleRecords, ACompletedMoveRedrawsTheMarkersOfItsPath)
{
    cServerBattleCompany server(6, 0, nullptr);
    cClientCompany company(nullptr, 6);
    company.m_pServerCompany = &server;
    // With no path on the server company there is nothing to mark, and the call has to cope with
    // the null m_pPath.
    company.UpdateWaypointMarkers();
    EXPECT_EQ(company.GetWaypointMarkerCount(), 0);

    server.m_pPath = std::make_unique<cCompanyPath>();
    const float to[2] = {30.0f, 42.0f};
    server.m_pPath->SetDestination(to, nullptr);
    server.m_pPath->ResizeWaypoints(2, false);
    company.UpdateWaypointMarkers();
    EXPECT_EQ(company.GetWaypointMarkerCount(), 0) << "only a completed move renews them";
    // The flag works as a one-time signal from the server company to the record.
    // UpdateWaypointMarkers redraws when it is set and then clears it, and the two waypoints of
    // this path give one marker.
    server.SetMoveCompleted(true);
    company.UpdateWaypointMarkers();
    EXPECT_EQ(company.GetWaypointMarkerCount(), 1);
    EXPECT_FALSE(server.IsMoveCompleted()) << "the record clears the flag";
    // The flag is clear by now, so the existing marker is kept as it is, neither dropped nor
    // doubled.
    company.UpdateWaypointMarkers();
    EXPECT_EQ(company.GetWaypointMarkerCount(), 1);
    server.m_pPath->Clear();
    // Emptying the path alone does not touch the markers. The flag must be raised again before the
    // next update takes the old marker away.
    server.SetMoveCompleted(true);
    company.UpdateWaypointMarkers();
    EXPECT_EQ(company.GetWaypointMarkerCount(), 0);
}
}  // namespace

namespace
{
TEST(ClientBattleRecords, TheRecordKnowsItsUnitsAndTheLeadUnitsPlace)
{
    cServerResourceBattleSystem combats;
    cServerResourceBattleSystem* pSavedCombats = std::exchange(g_pResourceBattleSystem, &combats);
    cServerBattle battle(0, 0, 0, 0, 0);
    // The record looks its company up in the battle that is running, so this battle must be the
    // current one before GetPosition can find anything.
    combats.m_pStandAloneBattle = &battle;
    cUnitType type;
    cServerBattleCompany* company = battle.AddCompany(1);
    company->m_pUnitType = &type;
    company->SetFormation(FORMATION_BOX);
    // The units stand at x 60, 61 and 62 with the same y of 90, so x tells which of them the
    // record reports while y is the same whichever one leads.
    for (int32_t i = 0; i < 3; ++i)
    {
        auto* u = new cServerBattleUnit;
        u->SetData(new cServerBattleUnitData);
        u->GetData()->m_Position[0] = 60.0f + float(i);
        u->GetData()->m_Position[1] = 90.0f;
        u->m_pServerCompany = company;
        // A unit has to be known in several places: the battle's master list, the battle's units
        // and the company's units, besides its own pointer back to the company.
        battle.AddObjectToMasterList(u);
        battle.AddUnit(u);
        company->AddUnit(u);
    }
    company->m_iUnitCount = 3;

    cClientResourceBattleInfo info;
    cClientBattle* client = info.CreateClientBattle(0);
    // Given a server company, the call also enters its units in the client battle's m_Objects and
    // points each unit's m_pCompany at the new record.
    cClientCompany* record = CreateClientCompany(nullptr, &info, company, &type, nullptr, 0, -1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetOwner(), 1);
    ASSERT_EQ(client->m_Objects.size(), 3u) << "the cursor picks among the company's units";
    for (const cServerBattleGameObject* o : client->m_Objects)
        EXPECT_EQ(o->m_pCompany, record);

    float x = 0.0f, y = 0.0f;
    record->GetPosition(x, y);
    const cServerBattleUnit* lead = company->GetLeadUnit();
    ASSERT_NE(lead, nullptr);
    // The expected x comes from the lead unit itself and not from a fixed number, so the test does
    // not depend on which of the three the formation puts in the lead.
    EXPECT_EQ(x, lead->GetData()->m_Position[0]);
    EXPECT_EQ(y, 90.0f);
    // Another battle shown: the company is not found there.
    cServerBattle other(1, 0, 0, 0, 0);
    combats.m_pStandAloneBattle = &other;
    record->GetPosition(x, y);
    EXPECT_EQ(x, -1.0f);
    // The system must not keep a pointer to a battle that is about to be destroyed, and the global
    // is put back before the local system goes.
    combats.m_pStandAloneBattle = nullptr;
    g_pResourceBattleSystem = pSavedCombats;
}
}  // namespace
