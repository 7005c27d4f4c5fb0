// The knight registry and the knight record: IDs, garrison knights, companies
// and their men, release and death, the "GameKnightList" chunk and the
// registry's script functions.
#include <gtest/gtest.h>

#include "KnightFixture.h"
#include "core/ByteStream.h"
#include "interface/cUIMessageSystem.h"
#include "resource/cServerResourceFiefParcel.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceParcelKinds.h"
#include "shell/cSerializeGame.h"
#include "TokenTexts.h"
#include "interface/PhraseKeywords.h"

namespace
{
// Reads the current men of the companies in index order, so one comparison checks the whole spread
// of a knight's strength, as in {5, 0, 0} after a removal.
std::vector<int32_t> Men(const cKnightData& d)
{
    std::vector<int32_t> men;
    for (int32_t i = 0; i < d.GetCompanyCount(); ++i)
        men.push_back(d.GetCompanyMen(i));
    return men;
}

// IDs come from a counter in the list. DeleteAll sets it back, and Save and Load carry it along
// with the knights, so an ID handed out after a load cannot collide with one in the saved records.
TEST_F(KnightTest, KnightIDsCountFromZeroAndComeBackWithTheChunk)
{
    cKnightList& list = GetKnightList();
    EXPECT_EQ(list.CreateKnight(0, -1)->GetID(), 0);
    cKnight* second = list.CreateKnight(cKnightData::FLAG_MERCENARY, -1);
    EXPECT_EQ(second->GetID(), 1);
    EXPECT_EQ(second->GetData().GetFlags(), uint32_t(cKnightData::FLAG_MERCENARY));
    EXPECT_EQ(list.FindKnight(1), second);
    EXPECT_EQ(list.FindKnight(7), nullptr);

    // A knight built outside the list is not one of its records, so DeleteKnight must refuse him
    // and leave the two listed knights alone.
    cKnight stranger(-1);
    EXPECT_FALSE(list.DeleteKnight(&stranger));
    EXPECT_EQ(list.GetCount(), 2);

    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    EXPECT_TRUE(list.Save(out));
    // The list is emptied and given one plain knight before the load. That knight has to disappear
    // again: the count of 2 below proves that Load replaces the content and does not append to it.
    list.DeleteAll();
    EXPECT_EQ(list.CreateKnight(0, -1)->GetID(), 0) << "a new game counts from 0 again";

    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(list.Load(in, 7));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.FindKnight(1)->GetData().GetFlags(), uint32_t(cKnightData::FLAG_MERCENARY));
    // IDs 0 and 1 were in use at the time of the save, so the counter comes back as 2, although
    // the emptied list had meanwhile counted only to 1.
    EXPECT_EQ(list.CreateKnight(0, -1)->GetID(), 2) << "the saved counter goes on";
}

// Runs the list through the whole game file instead of through its own Save and Load. The first
// check ties the game's chunk owners to the same list that GetKnightList returns; the rest uses a
// small owner set with just the general info and the knights.
TEST_F(KnightTest, ASavedGameCarriesTheKnightList)
{
    EXPECT_EQ(gGame.GetChunkOwners().pKnightList, &GetKnightList());
    cGameGeneralInfo info;
    cChunkOwners owners;
    owners.pGeneralInfo = &info;
    owners.pKnightList = &GetKnightList();
    for (int32_t i = 0; i < 3; ++i)
        GetKnightList().CreateKnight(0, -1);
    std::vector<uint8_t> file;
    {
        // The writer lives in its own block, so a fresh serializer with newly set owners does the
        // reading and nothing can carry over except the bytes.
        cSerializeGame s(u"test");
        s.SetOwners(owners);
        ASSERT_TRUE(s.SaveToBytes(file));
    }
    GetKnightList().DeleteAll();
    cSerializeGame s(u"test");
    s.SetOwners(owners);
    ASSERT_TRUE(s.LoadFromBytes(file.data(), file.size()));
    EXPECT_EQ(GetKnightList().GetCount(), 3);
    EXPECT_EQ(GetKnightList().GetNextKnightID(), 3);
}

// Damages a valid chunk holding one knight in three ways. Load has to report failure for a count
// it cannot accept and for a record that ends early.
TEST_F(KnightTest, ChunkWithABadCountOrAShortRecordFails)
{
    GetKnightList().CreateKnight(0, -1);
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    GetKnightList().Save(out);
    struct sCase
    {
        const char* what;
        int32_t count;
        size_t cut;
    } cases[] = {{"negative count", -1, 0}, {"count beyond the bytes", 100000, 0}, {"short record", 1, 10}};
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Copies the intact bytes anew for each case and drops the cut from the end. In the last
        // case the count stays a true 1, so the 10 missing bytes alone must make the load fail.
        std::vector<uint8_t> bad(bytes.begin(), bytes.end() - ptrdiff_t(c.cut));
        // The knight count is stored as a 32-bit little-endian number at offset 8 of the chunk, so
        // this overwrites the count and nothing else.
        PutLE32(bad.data() + 8, uint32_t(c.count));
        cByteReader in(bad.data(), bad.size());
        EXPECT_FALSE(GetKnightList().Load(in, 7));
    }
}

// A garrison knight is looked up by kind and reserved through FLAG_IN_USE. Clearing that flag is
// what gives him back to the list; the next request of the same kind then takes him before a new
// knight is made.
TEST_F(KnightTest, GarrisonKnightsTakeTheirMenAndAreNotHandedOutTwice)
{
    cKnightList& list = GetKnightList();
    cKnight* castle = list.GetCastleGarrisonKnight(u"Footmen", 200);
    const cKnightData& c = castle->GetData();
    EXPECT_EQ(c.GetFullStrength(), 200);
    // A castle garrison knight starts with one man and has his strength of 200 as the full count
    // to grow to, while the fief garrison knight below starts complete.
    EXPECT_EQ(c.GetCurrentStrength(), 1);
    EXPECT_EQ(c.GetCompany(0)->m_iUnitTypeID, TypeID("Footmen"));
    EXPECT_EQ(c.GetFlags(), uint32_t(cKnightData::FLAG_CASTLE_GARRISON | cKnightData::FLAG_IN_USE));

    cKnight* fief = list.GetFiefGarrisonKnight(u"Footmen", 200);
    EXPECT_EQ(fief->GetData().GetFullStrength(), 200);
    EXPECT_EQ(fief->GetData().GetCurrentStrength(), 200);
    // An unknown unit name still yields a knight with a company 0. Its type pointer is null, so
    // callers must check the pointer before they use it.
    EXPECT_EQ(list.GetCityGarrisonKnight(u"Nobody", 50)->GetData().GetCompany(0)->m_pUnitType, nullptr);

    cKnight* second = list.GetCastleGarrisonKnight(u"Footmen", 80);
    EXPECT_NE(second, castle) << "the first is still in use";
    castle->GetData().ClearFlags(cKnightData::FLAG_IN_USE);
    EXPECT_EQ(list.GetCastleGarrisonKnight(u"Peasants", 40), castle) << "a free one is reused";
    // Reuse does not stack companies: the 200 Footmen of the first use are gone and a single
    // company of 40 is left.
    EXPECT_EQ(castle->GetData().GetCompanyCount(), 1);
    EXPECT_EQ(castle->GetData().GetFullStrength(), 40);
    // Castle, fief, city and the second castle knight make four; the reused one added no record.
    EXPECT_EQ(list.GetCount(), 4);
}

// Even a record whose companies were all deleted has company 0 again after Reset, with type ID -1
// for no type. The getters accept an index out of range and answer 0 or null.
TEST_F(KnightTest, ResetLeavesOneEmptyCompany)
{
    cKnightData& d = GetKnightList().CreateKnight(0, -1)->GetData();
    d.DeleteCompanies();
    d.Reset();
    ASSERT_EQ(d.GetCompanyCount(), 1);
    EXPECT_EQ(d.GetCompany(0)->m_iUnitTypeID, -1);
    EXPECT_EQ(d.GetCompanyMen(5), 0) << "an index outside reads 0";
    EXPECT_EQ(d.GetCompanyUnitType(-1), nullptr);
}

// Men are removed from the highest index down to company 0. For 30 men over 10, 5 and 20, the last
// company gives 20, the middle one 5 and the first the remaining 5, which leaves 5, 0, 0.
TEST_F(KnightTest, MenAreTakenFromTheLastCompanyFirst)
{
    struct sCase
    {
        const char* what;
        int32_t take;
        bool troopsOnly;
        int32_t leaderBase;
        std::vector<int32_t> after;
    } cases[] = {
        {"30 over 10 5 20", 30, false, 0, {5, 0, 0}},
        {"less than the last", 4, false, 0, {10, 5, 16}},
        {"more than all", 99, false, 0, {0, 0, 0}},
        // The catapult in the middle is no troop company; the leader keeps his base men.
        {"troops only, base 8", 30, true, 8, {8, 5, 0}},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cKnight* k = KnightWith({{"Footmen", 10}, {c.troopsOnly ? "Catapult" : "Footmen", 5}, {"Light Cavalry", 20}});
        cKnightData& d = k->GetData();
        // The men come first and the company index second, here and in SetCompanyMen. With a base
        // of 8 the leader gives 2 of his 10 men, and the 8 men still asked for after that are
        // simply not taken.
        d.SetCompanyBaseMen(c.leaderBase, 0);
        if (c.troopsOnly)
            d.RemoveTroopMen(c.take);
        else
            d.RemoveMenFromEnd(c.take);
        EXPECT_EQ(Men(d), c.after);
    }
}

// The siege count goes by full strength and the current count by the men present, so the shortfall
// is 2 - 1 = 1 once one engine is lost.
TEST_F(KnightTest, CompanyClassesCountTroopsAndSiegeApart)
{
    cKnightData& d = KnightWith({{"Footmen", 10}, {"Catapult", 2}, {"Light Cavalry", 20}})->GetData();
    d.AddCompany();  // without a type: counted in neither
    d.SetCompanyMen(1, 1);
    EXPECT_EQ(d.GetTroopCompanyCount(), 2);
    EXPECT_EQ(d.GetSiegeEngineCount(), 2);
    EXPECT_EQ(d.GetSiegeEngineCurrent(), 1);
    EXPECT_EQ(d.GetSiegeShortfall(), 1);
    d.ReduceToLeader();
    EXPECT_EQ(Men(d), (std::vector<int32_t>{1, 0, 0, 0}));
    // Three of the four companies stand at 0 men here, yet one goes. Having no men is therefore
    // not enough to make a company unused.
    d.RemoveUnusedCompanies();
    EXPECT_EQ(d.GetCompanyCount(), 3);
}

// ReleaseFromArmy treats the two kinds of knight differently. A garrison knight loses the call to
// arms but keeps his garrison and in-use flags; a fief's knight loses flags, player and parcel,
// and the fief forgets him too.
TEST_F(KnightTest, ReleaseKeepsAGarrisonKnightReservedAndUnbindsAFiefKnight)
{
    cKnight* garrison = GetKnightList().GetCastleGarrisonKnight(u"Footmen", 10);
    cKnightData& g = garrison->GetData();
    g.SetCalledToArms();
    g.ReleaseFromArmy();
    EXPECT_EQ(g.GetFlags(), uint32_t(cKnightData::FLAG_CASTLE_GARRISON | cKnightData::FLAG_IN_USE));

    cServerResourceFiefParcel fief(12);
    cKnight* k = GetKnightList().CreateKnight(0, -1);
    fief.GetFief()->SetKnight(k);
    cKnightData& d = k->GetData();
    // Despite its name, the call leaves the record pointing at the parcel it is given. The castle
    // test below uses it to place a knight in a castle.
    d.ClearParcelLink(&fief);
    EXPECT_EQ(d.GetParcel(), &fief) << "the link is kept";
    d.SetFlags(cKnightData::FLAG_CALLED_TO_ARMS | cKnightData::FLAG_IN_USE);
    d.m_iPlayer = 3;
    d.ReleaseFromArmy();
    EXPECT_EQ(fief.GetFiefKnight(), nullptr) << "the fief holding loses its knight";
    EXPECT_EQ(d.GetParcel(), nullptr);
    EXPECT_EQ(d.GetFlags(), 0u);
    EXPECT_EQ(d.GetPlayerID(), -1);
}

// Killed works out whom to tell from the knight's player and his parcel, so both are set before
// the call. The message queue is shared by the whole process and is therefore cleared at the start
// and at the end.
TEST_F(KnightTest, AKnightKilledInACastleTellsHisHouse)
{
    cUIMessageSystem::Get().Clear();
    const ScopedTokenTexts texts(ScopedTokenTexts::Identity({u"T_Message_CastleLostKnight"}));
    const int32_t local = gGame.m_User.m_iPlayerID;
    // The local user is made player 2, the knight's own house, because the message is meant for
    // that house's user. The old ID is put back before the checks.
    gGame.m_User.m_iPlayerID = 2;
    cServerResourceParcel castle(cServerResourceParcel::KIND_CASTLE);
    castle.m_iKind = cServerResourceParcel::KIND_CASTLE;
    castle.m_iRegionId = 17;
    cKnightData& d = GetKnightList().CreateKnight(0, -1)->GetData();
    d.m_iPlayer = 2;
    d.ClearParcelLink(&castle);
    d.Killed();
    // The house's user sees the castle's line with the castle's region.
    gGame.m_User.m_iPlayerID = local;
    EXPECT_EQ(PendingUIMessages(), std::vector<std::u16string>{u"T_Message_CastleLostKnight"});
    EXPECT_EQ(GetKeywordValue(5), 17);
    EXPECT_TRUE(d.GetFlags() & cKnightData::FLAG_DEAD);
    cUIMessageSystem::Get().Clear();
}

// Writes a record in the current layout, reads it back, then rebuilds its tail in the version 2
// layout from the same company bytes, so both readers are held to the same data.
TEST_F(KnightTest, RecordsReadBackAtEitherCompanyLayout)
{
    cKnightData& d = KnightWith({{"Footmen", 10}, {"Catapult", 2}, {"Light Cavalry", 20}})->GetData();
    d.SetCompanyBaseMen(4, 0);
    d.SetCompanyMen(7, 0);
    // Set to a value other than the default so the check below can show that the source of a
    // company is not saved: it reads back as -1, and the source ability as 255.
    d.GetCompany(1)->m_iSourceVassalID = 9;
    d.m_fMorale = 42.5f;
    d.m_iMoraleLevel = 6;
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    d.Save(out);

    cKnight copy(-1);
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(copy.Load(in, 7));
    EXPECT_EQ(in.Remaining(), 0u);
    cKnightData& c = copy.GetData();
    // The file holds type IDs and no pointers. RelinkAfterLoad must run before m_pUnitType can be
    // compared or used.
    c.RelinkAfterLoad();
    ASSERT_EQ(c.GetCompanyCount(), 3);
    EXPECT_EQ(Men(c), (std::vector<int32_t>{7, 2, 20}));
    EXPECT_EQ(c.GetCompany(0)->m_iBaseMen, 4);
    for (int32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(c.GetCompany(i)->m_iUnitTypeID, d.GetCompany(i)->m_iUnitTypeID);
        EXPECT_EQ(c.GetCompany(i)->m_pUnitType, d.GetCompany(i)->m_pUnitType);
        EXPECT_EQ(c.GetCompany(i)->m_iSourceVassalID, -1);
        EXPECT_EQ(c.GetCompany(i)->m_uSourceAbility, 255);
    }
    EXPECT_EQ(c.m_fMorale, 42.5f);
    EXPECT_EQ(c.m_iMoraleLevel, 6);

    // Version 2: no count, three slots of a presence byte and a record.
    std::vector<uint8_t> old(bytes.begin(), bytes.end() - 4 - 3 * 20);
    // The current record ends with a 4-byte count and three companies of 20 bytes each. Both were
    // cut from the copy above, and the company bytes are kept here to be put into slots.
    const std::vector<uint8_t> companies(bytes.end() - 3 * 20, bytes.end());
    old.push_back(1);
    old.insert(old.end(), companies.begin(), companies.begin() + 20);
    // The middle slot is marked absent and has no record bytes after it. The reader closes the
    // gap, so the company of 20 men moves from index 2 to index 1.
    old.push_back(0);
    old.push_back(1);
    old.insert(old.end(), companies.begin() + 40, companies.end());
    cByteReader oldIn(old.data(), old.size());
    ASSERT_TRUE(copy.Load(oldIn, 2));
    EXPECT_EQ(oldIn.Remaining(), 0u);
    EXPECT_EQ(Men(c), (std::vector<int32_t>{7, 20}));
}

// Creating a knight for a vassal builds his companies from the vassal's troop and abilities. Each
// ability company remembers the vassal and the position of the ability in his list, which is how a
// second build recognises it.
TEST_F(KnightTest, AVassalsAbilitiesAddTheirCompanies)
{
    cVassal* v = Vassal(5, VASSAL_KNIGHT, POWER_COMMON);
    // An additional company (level: men, second: full men), a siege train of two
    // engines and a garrison company, which a field knight does not take.
    cVassalAbility troop, siege, garrisonOnly;
    troop.Set(28, 12, 30, 1, TypeID("Light Cavalry"));
    siege.Set(5, 2, 0, 6, TypeID("Catapult"));
    garrisonOnly.Set(30, 40, 40, 1, TypeID("Footmen"));
    // Guards the test data: if IDs 28 and 5 belonged to other ability types, the company checks
    // below would say nothing.
    ASSERT_EQ(GetAbilityType(troop.m_iID), ABILITY_ADDITIONAL_COMPANY);
    ASSERT_EQ(GetAbilityType(siege.m_iID), ABILITY_SIEGE_TRAIN);
    v->m_Abilities = {troop, siege, garrisonOnly};

    cKnightData& d = GetKnightList().CreateKnight(0, 5)->GetData();
    ASSERT_EQ(d.GetCompanyCount(), 3);
    EXPECT_EQ(d.GetCompanyUnitType(0), Type("Footmen")) << "company 0 takes the vassal's troop";
    // The arguments are source vassal, position in his ability list and whether a siege company is
    // wanted. The cavalry has position 0 and the catapults position 1.
    const cKnightCompany* cavalry = d.FindCompany(5, 0, false);
    ASSERT_NE(cavalry, nullptr);
    EXPECT_EQ(cavalry->m_iCurrentMen, 12);
    EXPECT_EQ(cavalry->m_iFullMen, 30);
    const cKnightCompany* engines = d.FindCompany(5, 1, true);
    ASSERT_NE(engines, nullptr);
    // The siege ability's level of 2 fills base, full and current men alike, hence 2 + 2 + 2 = 6.
    EXPECT_EQ(engines->m_iBaseMen + engines->m_iFullMen + engines->m_iCurrentMen, 6);
    d.BuildCompaniesFromVassal();
    EXPECT_EQ(d.GetCompanyCount(), 3) << "no company twice";

    // Abilities of another vassal go when the knight is idle.
    d.GetCompany(1)->m_iSourceVassalID = 99;
    // Company 1 now claims vassal 99 as its source, which is not this knight's vassal 5, so it
    // counts as foreign and is dropped.
    d.RemoveForeignAbilityCompanies();
    EXPECT_EQ(d.GetCompanyCount(), 2);
}

// Results are popped in the reverse order of the script: the answer for knight 9 comes first and
// the first command's 35 men, 10 + 25, last. Each Run starts with an empty error list.
TEST_F(KnightTest, ScriptFunctionsAnswerForKnightsAndReportBadOperands)
{
    cVassal* v = Vassal(5, VASSAL_KNIGHT, POWER_COMMON);
    cKnight* k = KnightWith({{"Footmen", 10}, {"Light Cavalry", 25}}, 5);
    Run(u"0 GetKnightNumCompanyMaxUnits 0 GetKnightCompanyName 9.0 GetKnightNumCompanyMaxUnits");
    EXPECT_TRUE(m_Errors.empty());
    EXPECT_EQ(PopResult(), 0) << "no knight 9";
    EXPECT_EQ(PopResult(), 0) << "a knight serving no house has no name";
    EXPECT_EQ(PopResult(), 35);

    // The name is found through the house, so the vassal must be in the player's assigned pool and
    // the knight must carry that player's ID.
    gGame.m_PlayerList.Add();
    gGame.GetPlayer(0)->AddVassal2AssignedPool(v);
    k->GetData().m_iPlayer = 0;
    Run(u"0 GetKnightCompanyName");
    EXPECT_EQ(std::u16string(m_pInterp->PopString()), u"Sir Test");

    // A failed command still pushes 0, so a script that goes on finds a result on the stack.
    Run(u"\"x\" GetKnightNumCompanyMaxUnits");
    ASSERT_EQ(m_Errors.size(), 1u);
    EXPECT_NE(m_Errors[0].find("Invalid Operand Type"), std::string::npos);
    EXPECT_EQ(PopResult(), 0);

    // The second operand has to be a procedure in braces; a number there is refused, while an
    // empty procedure is accepted.
    Run(u"1 2 enum_knight_formations");
    ASSERT_FALSE(m_Errors.empty());
    EXPECT_NE(m_Errors[0].find("Invalid Operand"), std::string::npos);
    Run(u"1 { } enum_knight_formations");
    EXPECT_TRUE(m_Errors.empty());
}

// The time is kept in seconds and the tick count separately, so setting the time has no effect
// until the conversion command runs. At 15 ticks a second, 2.5 s make 37.5 ticks, stored as 38,
// whereas 3.9 men are cut to 3.
TEST_F(KnightTest, DriftTimeBecomesTicksOnlyWhenConverted)
{
    Run(u"2.5 KnightSetUnassignedDriftTime 3.9 KnightUnassignedDriftMen");
    EXPECT_EQ(g_KnightTuning.m_iDriftMen, 3);
    EXPECT_EQ(g_KnightTuning.m_iDriftTicks, 900) << "not converted yet";
    Run(u"KnightSetRealTimeVars2TickTime");
    EXPECT_EQ(g_KnightTuning.m_iDriftTicks, 38);
    Run(u"KnightSetUnassignedDriftTime");
    EXPECT_EQ(g_KnightTuning.m_fDriftTime, 2.5f) << "a missing operand changes nothing";
    // The single missing operand leaves two entries in the error list.
    EXPECT_EQ(m_Errors.size(), 2u);
}

// Four men stand above the base: three cavalry and one footman. A single drift of 4 removes them,
// and the second period within the six calls must then leave the leader's base of 5 untouched.
TEST_F(KnightTest, AnIdleKnightDriftsDownToHisBaseMen)
{
    g_KnightTuning.m_iDriftTicks = 3;
    g_KnightTuning.m_iDriftMen = 4;
    cKnight* k = KnightWith({{"Footmen", 6}, {"Light Cavalry", 3}});
    k->GetData().SetCompanyBaseMen(5, 0);
    for (int32_t i = 0; i < 6; ++i)
        k->UpdateIdle();
    EXPECT_EQ(Men(k->GetData()), (std::vector<int32_t>{5, 0}));
    // A period of 0 switches drifting off; it does not mean a drift at each call. The sixth man
    // above the base of 5 makes a wrong drift visible.
    g_KnightTuning.m_iDriftTicks = 0;  // never
    k->GetData().SetCompanyMen(6, 0);
    for (int32_t i = 0; i < 6; ++i)
        k->UpdateIdle();
    EXPECT_EQ(k->GetData().GetCompanyMen(0), 6);
}
}

namespace
{
// A knight also gets companies from abilities of other vassals in his vassal's house. Some are
// lent wherever the lender is, others only when the lender's assigned parcel is the one passed in,
// which is why one lender sits at parcel 40 and the other at 41.
TEST_F(KnightTest, OtherVassalsOfTheHouseLendTheirCompanies)
{
    gGame.m_PlayerList.Add();
    cPlayer* house = gGame.GetPlayer(0);
    cVassal* own = Vassal(1, VASSAL_KNIGHT, POWER_COMMON);
    cVassal* lender = Vassal(2, VASSAL_KNIGHT, POWER_COMMON);
    cVassal* far = Vassal(3, VASSAL_KNIGHT, POWER_COMMON);
    own->m_iPlayerID = lender->m_iPlayerID = far->m_iPlayerID = 0;
    lender->m_iAssignedParcel = 40;
    far->m_iAssignedParcel = 41;
    cVassalAbility everywhere, atHome, garrisonOnly;
    everywhere.Set(28, 12, 30, 6, TypeID("Light Cavalry"));
    atHome.Set(5, 2, 0, 3, TypeID("Catapult"));
    garrisonOnly.Set(30, 40, 40, 6, TypeID("Footmen"));
    lender->m_Abilities = {everywhere, atHome, garrisonOnly};
    far->m_Abilities = {atHome};
    for (cVassal* v : {own, lender, far})
        house->AddVassal2AssignedPool(v);

    cKnightData& d = GetKnightList().CreateKnight(0, 1)->GetData();
    // Parcel 40 matches the lender, so his catapults join along with his cavalry. The vassal at 41
    // has the same siege ability but gives nothing, and the garrison ability is not lent to this
    // knight.
    d.AddAbilityCompanies(own, 40);
    ASSERT_EQ(d.GetCompanyCount(), 3) << "his own, the lent cavalry and the engines at parcel 40";
    EXPECT_EQ(d.FindCompany(2, 0, false)->m_iFullMen, 30);
    EXPECT_EQ(d.FindCompany(2, 1, true)->m_iCurrentMen, 2);
    EXPECT_EQ(d.FindCompany(3, 0, true), nullptr) << "the other vassal's parcel is not this one";
    d.AddAbilityCompanies(own, 40);
    EXPECT_EQ(d.GetCompanyCount(), 3) << "the companies of the same keys are reused";

    // The lender leaves the house: his companies go with him.
    house->RemoveAssignedVassal(lender);
    d.m_iPlayer = 0;
    // The knight is given house 0 so that the sources can be compared with that house's vassals.
    // Both companies of the departed lender go, 3 - 2 = 1, and the knight's own stays.
    d.RemoveCompaniesBySource(-1);
    EXPECT_EQ(d.GetCompanyCount(), 1);
}
}
