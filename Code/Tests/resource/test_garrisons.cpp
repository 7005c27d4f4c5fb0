// The garrisons of cities and fiefs: building the garrison of a level,
// recruitment with its points and carries, morale recovery, a garrison that
// fights, the kept field armies, replacement and destruction, the points
// arithmetic and the garrison commands. The shared cases run for both kinds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GarrisonFixture.h"
#include "core/FileSystem.h"
#include "core/TempFolder.h"
#include "core/TextUtil.h"
#include "resource/cGarrisonParcel.h"
#include "resource/cServerResourceFiefParcel.h"
#include "TestUser.h"

namespace
{
using garrisontest::TestCity;
using F = cServerResourceFiefParcel;

// Maps a parcel class to the settings, flag bits and logged class name of its kind. The primary
// template has no definition, so a shared case run for a class without a specialisation fails to
// compile instead of testing against the wrong kind's values.
template <class tParcel> struct KindOf;
template <> struct KindOf<F>
{
    static cGarrisonSettings& Settings() { return g_FiefGarrison; }
    // The army bit is a plain number here and is compared with what the code under test sets, so
    // changing the bit's value in the army data makes the strength test fail until this constant
    // follows.
    static constexpr uint32_t kArmyFlag = 0x04;
    static constexpr uint32_t kKnightFlag = cKnightData::FLAG_FIEF_GARRISON;
    static constexpr const char* kName = "cServerResourceFiefParcel";
};
template <> struct KindOf<TestCity>
{
    static cGarrisonSettings& Settings() { return g_CityGarrison; }
    static constexpr uint32_t kArmyFlag = 0x08;
    static constexpr uint32_t kKnightFlag = cKnightData::FLAG_CITY_GARRISON;
    // The cases create a TestCity, but the armies log carries the name cServerResourceCityParcel,
    // so the expected name differs from the type the trait is specialised for.
    static constexpr const char* kName = "cServerResourceCityParcel";
};

// Fixture of the cases that run once for a fief and once for a city. Its base depends on the
// template parameter, so inherited members have to be reached through this-> and the kind's
// constants through KindOf<TypeParam>; a bare name would not be looked up in the base.
template <class tParcel> class BothKinds : public GarrisonTest
{
protected:
    using Kind = KindOf<tParcel>;
    cGarrisonSettings& Settings() { return Kind::Settings(); }
    // Parcel 1 of the house in a region of the house, held by vassal 8.
    tParcel& Held()
    {
        // The region has its owner before the parcel is made in it, and the vassal follows last.
        // Later cases count on the result: garrison army and knights belong to kHouse.
        m_Region.m_iOwner = kHouse;
        tParcel& p = this->template Make<tParcel>(1, &m_Region);
        this->HoldBy(p, 8);
        return p;
    }
    const std::vector<std::string>& Told() const { return m_pMessages->told; }
    // The parcel is made with the address of this region, so the region must outlast every use of
    // the parcel. As a fixture member it lives through the whole test body.
    cRegion m_Region;
};
using Kinds = ::testing::Types<F, TestCity>;
TYPED_TEST_SUITE(BothKinds, Kinds);

TYPED_TEST(BothKinds, ALevelWithoutDefinitionRaisesNothing)
{
    // The parcel is made before any garrison is defined. A fief whose level already has a
    // definition raises its garrison while being made, which would put a create message in the
    // list before the case starts.
    TypeParam& p = this->Held();
    // The parcel stands at level 0 and the definition is for level 1, so there is nothing to build
    // from. The call must fail without leaving an army, listed knights or a message behind.
    this->Define(this->Settings(), 1, u"Footmen", 20);
    EXPECT_FALSE(p.CreateGarrisonArmy());
    EXPECT_EQ(p.GetGarrisonArmy(), nullptr);
    EXPECT_TRUE(p.m_GarrisonKnightIDs.empty());
    EXPECT_TRUE(this->Told().empty());
}

TYPED_TEST(BothKinds, TheGarrisonOfTheLevelStandsAtFullStrengthInsideTheBuilding)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 2, u"Footmen", 20);
    this->Define(this->Settings(), 2, u"Peasants", 15);
    // The level is written straight into the parcel data, which rebuilds nothing by itself. The
    // explicit CreateGarrisonArmy call after it therefore does the work and sends the single
    // message counted below.
    p.GetParcelData().m_iLevel = 2;
    ASSERT_TRUE(p.CreateGarrisonArmy());
    cServerResourceArmy* army = p.GetGarrisonArmy();
    ASSERT_NE(army, nullptr);
    const cServerResourceArmyData& d = army->GetArmyData();
    // Masking with FLAG_GARRISONS and comparing for equality shows two things at once: the bit of
    // this kind is set and no other bit in the mask is.
    EXPECT_EQ(d.m_uFlags & cServerResourceArmyData::FLAG_GARRISONS, KindOf<TypeParam>::kArmyFlag);
    // This flag together with the target parcel marks an army standing inside the building.
    // MovingTheArmiesOutKeepsTheGarrison shows the counterpart: an army that leaves loses the flag
    // and its target becomes -1.
    EXPECT_TRUE(d.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING);
    EXPECT_EQ(d.m_iTargetParcelId, 1);
    EXPECT_EQ(d.m_iOwnerPlayerId, GarrisonTest::kHouse);
    ASSERT_EQ(d.GetKnightCount(), 2);
    // One knight is made for each definition of the level, with all his men from the start: 20
    // Footmen + 15 Peasants = 35.
    EXPECT_EQ(this->Men(*army), 35);
    for (int32_t i = 0; i < 2; ++i)
    {
        const cKnightData& k = d.GetKnight(i)->GetData();
        EXPECT_EQ(k.GetFlags() & (KindOf<TypeParam>::kKnightFlag | cKnightData::FLAG_IN_USE | cKnightData::FLAG_CALLED_TO_ARMS),
                  KindOf<TypeParam>::kKnightFlag | cKnightData::FLAG_IN_USE | cKnightData::FLAG_CALLED_TO_ARMS);
        EXPECT_EQ(k.GetPlayerID(), GarrisonTest::kHouse);
    }
    EXPECT_EQ(p.m_iGarrisonLevel, 2);
    EXPECT_EQ(p.GetKeptArmyCount(), 1);
    EXPECT_EQ(p.GetFirstFieldArmyInBuilding(), -1) << "a garrison army is no field army";
    EXPECT_EQ(this->Told(), (std::vector<std::string>{"create " + std::to_string(army->GetID()) + " 0"}));
    // Asking again at an unchanged level succeeds but changes nothing, so callers may repeat the
    // call. The message count staying at 1 proves that no second army was made.
    EXPECT_TRUE(p.CreateGarrisonArmy()) << "the garrison of this level exists";
    EXPECT_EQ(this->Told().size(), 1u);
    EXPECT_TRUE(p.CanRaiseArmy());
}

// A level change rebuilds the garrison, unless the garrison army fights.
TYPED_TEST(BothKinds, ALevelChangeRebuildsTheGarrisonButNotDuringAFight)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Footmen", 20);
    this->Define(this->Settings(), 1, u"Footmen", 30);
    ASSERT_TRUE(p.CreateGarrisonArmy());
    cServerResourceArmy* first = p.GetGarrisonArmy();
    // The ID is kept because the rebuild further down removes this army. From then on the old army
    // can be looked up by ID, but the pointer must not be followed.
    const int32_t firstID = first->GetID();
    first->GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
    p.GetParcelData().m_iLevel = 1;
    EXPECT_TRUE(p.CreateGarrisonArmy());
    EXPECT_EQ(p.GetGarrisonArmy(), first) << "the fighting army is kept";
    // The stored garrison level stays at the old value while the army fights. The mismatch of 0
    // against parcel level 1 is what lets the next call after the fight still rebuild.
    EXPECT_EQ(p.m_iGarrisonLevel, 0);

    first->GetArmyData().m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_IN_COMBAT);
    EXPECT_TRUE(p.CreateGarrisonArmy());
    ASSERT_NE(p.GetGarrisonArmy(), nullptr);
    EXPECT_NE(p.GetGarrisonArmy()->GetID(), firstID);
    EXPECT_EQ(GetServerGame().GetResourceLevel().m_Armies.GetArmy(firstID), nullptr) << "the old army is removed";
    EXPECT_EQ(this->Men(*p.GetGarrisonArmy()), 30);
    EXPECT_EQ(p.m_iGarrisonLevel, 1);
    // Three messages in a fixed order: create the first army, remove it, create the second.
    // Clients hear of the removal before the replacement arrives.
    ASSERT_EQ(this->Told().size(), 3u);
    EXPECT_EQ(this->Told()[1], "remove " + std::to_string(firstID));
}

// The destruction comes in two steps when the army is fighting: the first call releases the
// knights and clears their list, and a later call, once the fight is over, removes the army
// itself.
TYPED_TEST(BothKinds, DestroyingAFightingGarrisonEmptiesOnlyTheKnightList)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Footmen", 20);
    ASSERT_TRUE(p.CreateGarrisonArmy());
    cServerResourceArmy* army = p.GetGarrisonArmy();
    // Read before the destruction, since the list is emptied by it. The knight stays in the knight
    // list and just loses FLAG_IN_USE, so he can still be found by this ID.
    const int32_t knightID = p.m_GarrisonKnightIDs[0];
    army->GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
    EXPECT_TRUE(p.DestroyGarrisonArmy());
    EXPECT_EQ(p.GetGarrisonArmy(), army);
    EXPECT_EQ(p.GetKeptArmyCount(), 1);
    EXPECT_TRUE(p.m_GarrisonKnightIDs.empty());
    EXPECT_FALSE(GetKnightList().FindKnight(knightID)->GetData().GetFlags() & cKnightData::FLAG_IN_USE);
    EXPECT_EQ(this->Told().size(), 1u) << "nothing removed";

    army->GetArmyData().m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_IN_COMBAT);
    // The knight list is already empty at this point, so the second call must not take an empty
    // list as a sign that there is no garrison left to remove.
    EXPECT_TRUE(p.DestroyGarrisonArmy());
    EXPECT_EQ(p.GetGarrisonArmy(), nullptr);
    EXPECT_EQ(p.GetKeptArmyCount(), 0);
    EXPECT_EQ(p.m_iGarrisonLevel, -1);
    // Searching backwards from position 0 can match at the very start alone, so this checks that
    // the last message begins with "remove ".
    EXPECT_EQ(this->Told().back().rfind("remove ", 0), 0u);
}

TYPED_TEST(BothKinds, MovingTheArmiesOutKeepsTheGarrison)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Footmen", 20);
    ASSERT_TRUE(p.CreateGarrisonArmy());
    const float at[3] = {0, 0, 0};
    cServerResourceArmy* field = GetServerGame().GetResourceLevel().m_Armies.ServerCreateArmy(at);
    field->GetArmyData().m_iOwnerPlayerId = GarrisonTest::kHouse;
    // The local user is made a player of the owning house and selects the field army, so that
    // there is a selection for the entering army to drop out of.
    gGame.m_User.m_iPlayerID = GarrisonTest::kHouse;
    SetSelectedArmies(gGame.m_User, {field->GetID()});
    p.AddKingdomArmyToBuilding(field);
    EXPECT_EQ(0, gGame.m_User.GetSelectedArmyCount()) << "an army entering leaves the selection";
    // The kept armies are the garrison and the field army together, while
    // GetFirstFieldArmyInBuilding passes over the garrison and returns the other one.
    EXPECT_EQ(p.GetKeptArmyCount(), 2);
    EXPECT_EQ(p.GetFirstFieldArmyInBuilding(), field->GetID());

    p.MoveAllKingdomArmiesOutOfBuilding();
    EXPECT_EQ(p.GetKeptArmyCount(), 1);
    EXPECT_TRUE(p.GetGarrisonList().Contains(p.GetGarrisonArmy()));
    EXPECT_TRUE(p.GetGarrisonArmy()->GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_BESIEGING);
    EXPECT_FALSE(field->GetArmyData().m_uFlags & cServerResourceArmyData::FLAG_BESIEGING);
    EXPECT_EQ(field->GetArmyData().m_iTargetParcelId, -1);
    EXPECT_EQ(p.GetFirstFieldArmyInBuilding(), -1);
    // gGame is global and outlives the test, so the player set above is taken back to -1 for the
    // cases that run later.
    gGame.m_User.m_iPlayerID = -1;
}

TYPED_TEST(BothKinds, KeptArmiesMergeOnlyWhenEveryFieldArmyCan)
{
    TypeParam& p = this->Held();
    const float at[3] = {0, 0, 0};
    cServerResourceArmy* kept = GetServerGame().GetResourceLevel().m_Armies.ServerCreateArmy(at);
    cServerResourceArmy* comer = GetServerGame().GetResourceLevel().m_Armies.ServerCreateArmy(at);
    // With no field army inside there is none that could refuse, so the answer is yes even without
    // a joining army. Once one is kept, a null joining army gives no.
    EXPECT_TRUE(p.CanMergeKeptArmiesWith(nullptr)) << "no kept field army";
    p.AddKingdomArmyToBuilding(kept);
    EXPECT_FALSE(p.CanMergeKeptArmiesWith(nullptr));
    EXPECT_TRUE(p.CanMergeKeptArmiesWith(comer));
    kept->GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_IN_COMBAT;
    EXPECT_FALSE(p.CanMergeKeptArmiesWith(comer));
    kept->GetArmyData().m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_IN_COMBAT);
    // The army's own combat flag has been cleared just before, so the refusal that follows can
    // come from the parcel's combat flag alone.
    p.GetParcelData().m_uFlags |= cServerResourceParcelData::FLAG_COMBAT;
    EXPECT_FALSE(p.CanMergeKeptArmiesWith(comer));
}

// Garrison knights the knight list no longer holds are passed over.
TYPED_TEST(BothKinds, AMissingGarrisonKnightIsSkipped)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Footmen", 20);
    this->Define(this->Settings(), 0, u"Peasants", 10);
    // Setting the level and building the knight list by hand leaves listed knights without an
    // army. CreateGarrisonArmy would raise them at full strength at once; this way the recruitment
    // has to form the army itself.
    p.m_iGarrisonLevel = 0;
    p.BuildGarrisonKnightList();
    ASSERT_EQ(p.m_GarrisonKnightIDs.size(), 2u);
    // 999 is an ID the knight list does not hold. It goes to the front so that the search meets it
    // first and has to step over it to the knight now at index 1.
    p.m_GarrisonKnightIDs.insert(p.m_GarrisonKnightIDs.begin(), 999);
    EXPECT_EQ(p.GetNextGarrisonKnightID(), p.m_GarrisonKnightIDs[1]);
    const std::vector<int32_t> listed = p.m_GarrisonKnightIDs;

    // Recruitment grows the garrison past the missing knight.
    this->Settings().m_iRecruitmentTicks = 1;
    // 100 points at cost 1 per man cover both companies, 20 + 10 = 30 men, so a single period is
    // enough to bring in both knights.
    this->Settings().m_BaseRecruitmentRevenue[0] = 100;
    p.DoGarrisonRecruitment();
    ASSERT_NE(p.GetGarrisonArmy(), nullptr);
    EXPECT_EQ(p.GetGarrisonArmy()->GetArmyData().GetKnightCount(), 2);
    // With both real knights in the army no candidate is left and the result is -1. The missing
    // knight is passed over but not erased, as the unchanged list shows.
    EXPECT_EQ(p.GetNextGarrisonKnightID(), -1);
    EXPECT_EQ(p.m_GarrisonKnightIDs, listed);
}

// Grown from nothing: knights join at starting strength as the points allow;
// a knight still short of men drops what is left, one that cannot be paid
// carries it to the next period.
TYPED_TEST(BothKinds, RecruitmentPointsAndTheirCarry)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Footmen", 10);
    this->Define(this->Settings(), 0, u"Veterans", 10);
    // The cost is changed on the unit type itself, not on a knight of this test, so it is set back
    // to 1 at the end for whatever uses Veterans next.
    this->MutableType("Veterans").m_fUnitCost = 50.0f;
    p.m_iGarrisonLevel = 0;
    p.BuildGarrisonKnightList();
    // With a period of 2 ticks the recruitment acts on every second call, which is why the calls
    // below come in pairs.
    this->Settings().m_iRecruitmentTicks = 2;
    this->Settings().m_BaseRecruitmentRevenue[0] = 6;

    p.DoGarrisonRecruitment();
    EXPECT_EQ(p.GetGarrisonArmy(), nullptr) << "not a recruitment tick";
    p.DoGarrisonRecruitment();
    cServerResourceArmy* army = p.GetGarrisonArmy();
    ASSERT_NE(army, nullptr);
    EXPECT_EQ(this->Men(*army), 6) << "6 men of cost 1 from no men";
    EXPECT_EQ(p.m_iGarrisonRecruitCarry, 0);
    EXPECT_EQ(this->Told(), (std::vector<std::string>{"create " + std::to_string(army->GetID()) + " 0"}));

    // 6 points: 4 men make the Footmen full, 2 points cannot pay a Veteran.
    p.DoGarrisonRecruitment();
    p.DoGarrisonRecruitment();
    EXPECT_EQ(this->Men(*army), 10);
    EXPECT_EQ(army->GetArmyData().GetKnightCount(), 1);
    EXPECT_EQ(p.m_iGarrisonRecruitCarry, 2);
    // The carry joins the next period's points: 8 still cannot pay 50.
    p.DoGarrisonRecruitment();
    p.DoGarrisonRecruitment();
    EXPECT_EQ(p.m_iGarrisonRecruitCarry, 8);
    // 100 new points and the carry of 8 make 108. That pays at least one Veteran at 50 but not all
    // ten, which would need 500, so he joins short of men and the rest is dropped instead of
    // carried.
    this->Settings().m_BaseRecruitmentRevenue[0] = 100;
    p.DoGarrisonRecruitment();
    p.DoGarrisonRecruitment();
    EXPECT_EQ(army->GetArmyData().GetKnightCount(), 2) << "108 points pay the Veteran";
    EXPECT_EQ(p.m_iGarrisonRecruitCarry, 0) << "what he left while short of men is dropped";
    this->MutableType("Veterans").m_fUnitCost = 1.0f;
}

// While no garrison army stands, points that cannot pay the first knight are lost. Two periods are
// run because a carry would show in the second: 30 + 30 = 60 would pay a man at 50.
TYPED_TEST(BothKinds, AFirstKnightTooDearRaisesNothingAndKeepsNothing)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Veterans", 10);
    this->MutableType("Veterans").m_fUnitCost = 50.0f;
    p.m_iGarrisonLevel = 0;
    p.BuildGarrisonKnightList();
    this->Settings().m_iRecruitmentTicks = 1;
    this->Settings().m_BaseRecruitmentRevenue[0] = 30;
    p.DoGarrisonRecruitment();
    p.DoGarrisonRecruitment();
    EXPECT_EQ(p.GetGarrisonArmy(), nullptr);
    EXPECT_EQ(p.m_iGarrisonRecruitCarry, 0);
    EXPECT_TRUE(this->Told().empty());
    this->MutableType("Veterans").m_fUnitCost = 1.0f;
}

TYPED_TEST(BothKinds, NoRecruitmentWithoutVassalWhileFoughtOverOrWithoutFrequency)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Footmen", 10);
    p.m_iGarrisonLevel = 0;
    p.BuildGarrisonKnightList();
    this->Settings().m_BaseRecruitmentRevenue[0] = 50;
    for (int32_t i = 0; i < 5; ++i)
        p.DoGarrisonRecruitment();
    EXPECT_EQ(p.GetGarrisonArmy(), nullptr) << "a frequency of 0 ticks never recruits";
    // The tick counter goes on counting with a frequency of 0; it is the recruiting that stays
    // off. Zero therefore means "off" and not "every tick".
    EXPECT_EQ(p.m_iGarrisonRecruitTick, 5);

    // From here a call would recruit if nothing barred it, with 50 points against 10 men of cost
    // 1. Each case below sets a single obstacle and leaves the others out, so each has to stop the
    // recruitment on its own.
    this->Settings().m_iRecruitmentTicks = 1;
    struct Case
    {
        const char* what;
        uint32_t flags;
        int32_t vassal;
        int32_t combatAt;
    };
    const Case cases[] = {
        {"fought over", cServerResourceParcelData::FLAG_COMBAT, 8, -1},
        {"occupied", cServerResourceParcelData::FLAG_OCCUPIED, 8, -1},
        {"without vassal", 0, -1, -1},
        {"a combat at the parcel", 0, 8, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        p.GetParcelData().m_uFlags = c.flags;
        p.GetParcelData().m_iVassalID = c.vassal;
        // The last case reports a combat at parcel 1 while the parcel carries no combat flag, so
        // the combats have to be asked as well as the flags. -1 stands for no combat at any
        // parcel.
        this->m_Combats.iParcel = c.combatAt;
        p.DoGarrisonRecruitment();
        EXPECT_EQ(p.GetGarrisonArmy(), nullptr);
    }
}

TYPED_TEST(BothKinds, MoraleRecoveryEveryPeriodCappedAtTheMaximum)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Footmen", 10);
    ASSERT_TRUE(p.CreateGarrisonArmy());
    cKnightData& k = p.GetGarrisonArmy()->GetArmyData().GetKnight(0)->GetData();
    // A maximum of 80 and a start of 70 leave room for two and a half steps of 4. One period of 3
    // ticks gives 74; two more would give 82 and stop at 80.
    k.m_fMaxMorale = 80.0f;
    k.m_fMorale = 70.0f;
    this->Settings().m_iMoraleRecoveryTicks = 3;
    this->Settings().m_BaseMoraleRecovery[0] = 4;
    for (int32_t i = 0; i < 3; ++i)
        p.DoGarrisonRecruitment();
    EXPECT_FLOAT_EQ(k.m_fMorale, 74.0f);
    for (int32_t i = 0; i < 6; ++i)
        p.DoGarrisonRecruitment();
    EXPECT_FLOAT_EQ(k.m_fMorale, 80.0f);
}

TYPED_TEST(BothKinds, ReplacingTheParcelRemovesTheGarrisonAndReleasesItsKnights)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Footmen", 10);
    ASSERT_TRUE(p.CreateGarrisonArmy());
    const int32_t armyID = p.GetGarrisonArmy()->GetID();
    const int32_t knightID = p.m_GarrisonKnightIDs[0];
    // Army and knight are looked up by their saved IDs afterwards: the army must be gone from the
    // army list, while the knight still exists and is merely no longer in use.
    p.PrepareForReplacement();
    EXPECT_EQ(p.GetGarrisonArmy(), nullptr);
    EXPECT_TRUE(p.m_GarrisonKnightIDs.empty());
    EXPECT_EQ(GetServerGame().GetResourceLevel().m_Armies.GetArmy(armyID), nullptr);
    EXPECT_FALSE(GetKnightList().FindKnight(knightID)->GetData().GetFlags() & cKnightData::FLAG_IN_USE);
}

TYPED_TEST(BothKinds, ADestroyedParcelTakesItsGarrisonArmyAlong)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Footmen", 10);
    ASSERT_TRUE(p.CreateGarrisonArmy());
    const int32_t armyID = p.GetGarrisonArmy()->GetID();
    // The reference p is dead after this line. What follows uses the saved ID, the army list and
    // the fixture's messages, none of which belong to the parcel.
    GetServerGame().GetResourceLevel().m_Parcels.DeleteAll();
    EXPECT_EQ(GetServerGame().GetResourceLevel().m_Armies.GetArmy(armyID), nullptr);
    EXPECT_EQ(this->Told().back(), "remove " + std::to_string(armyID));
}

// The end of a game takes the parcels before the armies: the garrison army
// is let go while it still exists.
TYPED_TEST(BothKinds, TheEndOfAGameLetsTheGarrisonArmyGoFirst)
{
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Footmen", 10);
    ASSERT_TRUE(p.CreateGarrisonArmy());
    const int32_t armyID = p.GetGarrisonArmy()->GetID();
    gGame.EndGame();
    EXPECT_EQ(GetServerGame().GetResourceLevel().m_Parcels.GetParcel(1), nullptr);
    // An army missing after the end of a game would prove little, since the armies go too. The
    // remove message is what shows that the parcel let its army go itself.
    EXPECT_EQ(this->Told().back(), "remove " + std::to_string(armyID));
}

// The armies log names the kind's class in each line.
TYPED_TEST(BothKinds, TheArmiesLogNamesTheKind)
{
    cTempFolder folder("garrison-log");
    // User folder, debug bit and tick are global state. The test points the log into a temporary
    // folder and puts all three back, so that later tests do not log into a folder that is gone.
    const std::string userFolder = cFileSystem::UserFolder();
    cFileSystem::SetUserFolder(folder.Path().string());
    // The bit switches the armies log on. It is set before the garrison is raised and cleared
    // before the file is read, so the lines of the creation and the destruction are both in it.
    gGame.m_uDebugFlags |= 0x400000u;
    TypeParam& p = this->Held();
    this->Define(this->Settings(), 0, u"Footmen", 10);
    GetServerGame().m_iTick = 42;
    ASSERT_TRUE(p.CreateGarrisonArmy());
    const int32_t army = p.GetGarrisonArmy()->GetID();
    p.DestroyGarrisonArmy();
    gGame.m_uDebugFlags &= ~0x400000u;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(cFileSystem::ReadWholeFile(u"armies_debug.txt", bytes));
    const std::string log(bytes.begin(), bytes.end());
    const std::string name = KindOf<TypeParam>::kName;
    const std::string a = std::to_string(army);
    // The texts are compared exactly, including the blank before some of the line ends. They also
    // show the path taken: the creation goes through AddKingdomArmyToBuilding and the destruction
    // through RemoveKingdomArmyFromBuilding. The order of the lines in the file is not checked.
    for (const std::string& line : {
             "Tick = 42 " + name + "::CreateGarrisonArmy iParcelID = 1\n",
             name + "::AddKingdomArmyToBuilding - iArmyID = " + a + " is in iParcelID = 1 \n",
             name + "::CreateGarrisonArmy - Server sends message to create an army iParcelID = 1 \n",
             name + "::DestroyGarrisonArmy GameServerMessageResourceRemoveArmy iArmyID = " + a + "\n",
             name + "::RemoveKingdomArmyFromBuilding - iArmyID = " + a + " is out from iParcelID = 1 \n",
         })
        EXPECT_NE(log.find(line), std::string::npos) << line;
    GetServerGame().m_iTick = 0;
    cFileSystem::SetUserFolder(userFolder);
}

// The city refuses while its region is occupied; the fief acts regardless.
TEST_F(GarrisonTest, OnlyTheCityRefusesInAnOccupiedRegion)
{
    cRegion region;
    region.m_iOwner = kHouse;
    region.m_iOccupier = kOtherHouse;
    TestCity& city = Make<TestCity>(1, &region);
    F& fief = Make<F>(2, &region);
    HoldBy(city, 8);
    HoldBy(fief, 9);
    Define(g_CityGarrison, 0, u"Footmen", 10);
    Define(g_FiefGarrison, 0, u"Footmen", 10);
    g_CityGarrison.m_iRecruitmentTicks = g_FiefGarrison.m_iRecruitmentTicks = 1;
    g_CityGarrison.m_BaseRecruitmentRevenue[0] = g_FiefGarrison.m_BaseRecruitmentRevenue[0] = 5;

    EXPECT_FALSE(city.CreateGarrisonArmy());
    EXPECT_TRUE(city.m_GarrisonKnightIDs.empty());
    // The knights are listed by hand, as the refused creation left none. Without them the
    // recruitment would have nobody to raise and the check would hold for the wrong reason.
    city.m_iGarrisonLevel = 0;
    city.BuildGarrisonKnightList();
    city.DoGarrisonRecruitment();
    EXPECT_EQ(city.GetGarrisonArmy(), nullptr);
    // The city turns back before it counts the tick, so an occupation does not use up part of a
    // recruitment period. That differs from a frequency of 0, where the counter runs on.
    EXPECT_EQ(city.m_iGarrisonRecruitTick, 0);
    EXPECT_FALSE(city.CanMergeKeptArmiesWith(nullptr));

    EXPECT_TRUE(fief.CreateGarrisonArmy());
    cServerResourceArmy* army = fief.GetGarrisonArmy();
    ASSERT_NE(army, nullptr);
    // Company 0 drops to 5 of its 10 men. The 5 points of one period at cost 1 refill it exactly,
    // which shows the fief recruiting in the same occupied region.
    army->GetArmyData().GetKnight(0)->GetData().SetCompanyMen(5, 0);
    fief.DoGarrisonRecruitment();
    EXPECT_EQ(Men(*army), 10);
    EXPECT_TRUE(fief.CanMergeKeptArmiesWith(nullptr));
}

TEST_F(GarrisonTest, AFiefRaisesTheGarrisonOfEachNewLevel)
{
    // Here the definitions come before the fief is made, the reverse of the shared cases, because
    // the garrison raised during the making is what is tested.
    Define(g_FiefGarrison, 0, u"Footmen", 10);
    Define(g_FiefGarrison, 3, u"Footmen", 40);
    F& fief = Make<F>(1);
    ASSERT_NE(fief.GetGarrisonArmy(), nullptr) << "made with its garrison";
    EXPECT_EQ(Men(*fief.GetGarrisonArmy()), 10);
    // SetLevel replaces the garrison along with the level, 10 men by 40, with no separate
    // CreateGarrisonArmy call.
    fief.SetLevel(3);
    EXPECT_EQ(fief.GetParcelData().m_iLevel, 3);
    ASSERT_NE(fief.GetGarrisonArmy(), nullptr);
    EXPECT_EQ(Men(*fief.GetGarrisonArmy()), 40);
}

// A garrison company ability of a vassal of the owner reaches every garrison
// knight of the parcel.
TEST_F(GarrisonTest, TheOwnersGarrisonCompanyAbilitiesJoinTheGarrison)
{
    Define(g_FiefGarrison, 0, u"Footmen", 10);
    Define(g_FiefGarrison, 0, u"Peasants", 10);
    F& fief = Make<F>(1);
    ASSERT_NE(fief.GetGarrisonArmy(), nullptr);
    EXPECT_EQ(fief.GetGarrisonArmy()->GetArmyData().GetKnight(0)->GetData().GetCompanyCount(), 1);
    // The garrison has to go first. A second CreateGarrisonArmy at the same level would just
    // confirm the existing one, and its knights would stay without the extra company.
    fief.DestroyGarrisonArmy();

    cVassal* captain = Vassal(20, VASSAL_KNIGHT, POWER_COMMON);
    captain->m_Abilities.emplace_back();
    // The 5 and the 8 return below as the current and the full men of the added company, which
    // follows the knight's own company at index 1.
    captain->m_Abilities.back().Set(29, 5, 8, 6, TypeID("Light Cavalry"));  // a garrison company everywhere
    cPlayer& house = *gGame.m_PlayerList.GetPlayer(kHouse);
    house.m_AssignedVassals.push_back(captain);
    EXPECT_TRUE(house.HasVassalWithExtraUnits());
    ASSERT_TRUE(fief.CreateGarrisonArmy());
    const cServerResourceArmyData& army = fief.GetGarrisonArmy()->GetArmyData();
    ASSERT_EQ(army.GetKnightCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        const cKnightData& k = army.GetKnight(i)->GetData();
        ASSERT_EQ(k.GetCompanyCount(), 2);
        EXPECT_EQ(k.GetCompany(1)->m_pUnitType, Type("Light Cavalry"));
        EXPECT_EQ(k.GetCompany(1)->m_iCurrentMen, 5);
        EXPECT_EQ(k.GetCompany(1)->m_iFullMen, 8);
    }
    // The player list is global and holds a plain pointer to the captain, so he is taken out again
    // before the test ends.
    house.m_AssignedVassals.clear();
}

// The chivalry level of the vassal's house changes the recruitment points.
TEST_F(GarrisonTest, TheHousesChivalryChangesTheGarrisonPoints)
{
    struct Case
    {
        int32_t house;
        int32_t level;
        int32_t men;
    };
    // Without a house nothing changes the points.
    const Case cases[] = {{kHouse, 0, 75}, {kHouse, 1, 90}, {kHouse, 3, 100}, {kHouse, 6, 125}, {-1, 0, 100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.house << " " << c.level);
        // The settings start empty in every round because Define adds to a level instead of
        // replacing it. Being reset before Make, they also keep the new fief from raising a
        // garrison of its own.
        g_FiefGarrison = cGarrisonSettings();
        F& fief = Make<F>(1);
        HoldBy(fief, 8 + c.level + (c.house < 0 ? 10 : 0), c.house);
        // 200 men are more than the largest result of 125, so the company never fills up and, at
        // cost 1, its men equal the points of the period.
        Define(g_FiefGarrison, 0, u"Footmen", 200);
        g_FiefGarrison.m_iRecruitmentTicks = 1;
        g_FiefGarrison.m_BaseRecruitmentRevenue[0] = 100;
        fief.m_iGarrisonLevel = 0;
        fief.BuildGarrisonKnightList();
        m_Ratings.GetHouseRatings(kHouse)->SetRatingLevel(0, c.level, false);
        fief.DoGarrisonRecruitment();
        ASSERT_NE(fief.GetGarrisonArmy(), nullptr);
        EXPECT_EQ(Men(*fief.GetGarrisonArmy()), c.men);
        // Each round makes parcel 1 anew, so the parcel of the last round and its garrison are
        // cleared away first.
        Level().m_Parcels.DeleteAll();
    }
}

// P + P x A / 100, then + P x C / 100, both truncated, then the carry.
TEST(GarrisonPoints, ArmorerThenChivalryThenCarry)
{
    struct Case
    {
        int32_t base, armorer, chivalry, carry, expected;
    };
    const Case cases[] = {
        {100, 10, -25, 0, 83},  // 110, then 110 - 27
        {100, 0, 0, 7, 107},
        {100, 0, 25, 0, 125},
        {7, 10, 10, 0, 7},      // 7 + 0, then 7 + 0
        {-10, 50, 0, 3, -12},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GarrisonRecruitmentPoints(c.base, c.armorer, c.chivalry, c.carry), c.expected)
            << c.base << " " << c.armorer << " " << c.chivalry << " " << c.carry;
}

// level, number, unit type name, men; a bad operand or level stores nothing.
TEST_F(GarrisonTest, GarrisonCommandsRefuseBadLevelsAndNames)
{
    struct Case
    {
        const char16_t* text;
        bool errors;
        size_t stored;
    };
    // Two kinds of refusal are told apart. A level outside the table, 5 or -1, is ignored without
    // an error, while an operand of the wrong type or a missing one reports an error. Neither
    // stores an entry.
    const Case cases[] = {
        {u"2 7 \"Footmen\" 30 SetFiefGarrison", false, 1},
        {u"5 7 \"Footmen\" 30 SetFiefGarrison", false, 0},
        {u"-1 7 \"Footmen\" 30 SetFiefGarrison", false, 0},
        {u"2 7 12 30 SetFiefGarrison", true, 0},
        {u"2 7 \"Footmen\" \"x\" SetFiefGarrison", true, 0},
        {u"\"Footmen\" 30 SetFiefGarrison", true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(U16ToUtf8(c.text));
        g_FiefGarrison = cGarrisonSettings();
        Run(c.text);
        EXPECT_EQ(!m_Errors.empty(), c.errors);
        size_t stored = 0;
        // Entries are counted over all levels, so one stored at a wrong level would be noticed
        // too.
        for (const auto& level : g_FiefGarrison.m_Levels)
            stored += level.size();
        EXPECT_EQ(stored, c.stored);
    }
    ASSERT_EQ(g_FiefGarrison.m_Levels[2].size(), 0u);
    // Two commands in one script add two entries to the same level in the order they are given.
    // The men are cut to a whole number, 12.5 to 12.
    Run(u"2 7 \"Footmen\" 30 SetCityGarrison 2 8 \"Peasants\" 12.5 SetCityGarrison");
    ASSERT_EQ(g_CityGarrison.m_Levels[2].size(), 2u);
    const cGarrisonEntry& e = g_CityGarrison.m_Levels[2][1];
    EXPECT_EQ(e.m_iNumber, 8);
    EXPECT_EQ(e.m_UnitType, u"Peasants");
    EXPECT_EQ(e.m_iMen, 12);
}

TEST_F(GarrisonTest, GarrisonSettingsAndTheirConversion)
{
    Run(u"3 SetCityGarrisonRecruitmentFrequency 0.5 SetCityGarrisonMoraleRecoveryFrequency "
        u"1 2 3 4 5 SetCityGarrisonBaseRecruitmentRevenue 5 4 3 2 1 SetFiefGarrisonBaseMoraleRecovery "
        u"0 SetFiefGarrisonRecruitmentFrequency 10 SetFiefGarrisonMoraleRecoveryFrequency "
        u"9 9 9 9 9 SetFiefGarrisonBaseRecruitmentRevenue 6 6 6 6 6 SetCityGarrisonBaseMoraleRecovery");
    EXPECT_TRUE(m_Errors.empty());
    // Operands land in the order they are written: the first belongs to level 0, the last to level
    // 4. The rising and the falling row would expose a reversed order.
    EXPECT_EQ(g_CityGarrison.m_BaseRecruitmentRevenue[0], 1);
    EXPECT_EQ(g_CityGarrison.m_BaseRecruitmentRevenue[4], 5);
    EXPECT_EQ(g_FiefGarrison.m_BaseMoraleRecovery[0], 5);
    EXPECT_EQ(g_FiefGarrison.m_BaseRecruitmentRevenue[2], 9);
    EXPECT_EQ(g_CityGarrison.m_BaseMoraleRecovery[3], 6);
    g_CityGarrison.ConvertRealTimeVars();
    // The frequencies are given in seconds and become ticks here at 15 ticks a second: 3 x 15 =
    // 45.
    EXPECT_EQ(g_CityGarrison.m_iRecruitmentTicks, 45);
    EXPECT_EQ(g_CityGarrison.m_iMoraleRecoveryTicks, 8);  // 7.5 ticks rounded up
    Run(u"FiefSetRealTimeVars2TickTime");
    // Zero stays zero in the conversion and is not raised to one tick, so a frequency of 0 keeps
    // recruitment switched off.
    EXPECT_EQ(g_FiefGarrison.m_iRecruitmentTicks, 0);
    EXPECT_EQ(g_FiefGarrison.m_iMoraleRecoveryTicks, 150);
}
}  // namespace
