// The army record: its knights and size class, the no-orders reasons, the
// merge test, its orders and save record, supply, forced march and going home.
#include <gtest/gtest.h>

#include "KnightFixture.h"
#include "core/ByteStream.h"
#include "interface/cUIMessageSystem.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "TokenTexts.h"

namespace
{
using ArmyDataTest = KnightTest;

// Adds a knight with one Footmen company at full strength. The army lists the knight and the
// knight points back at the army; both links are set here, because the queries in these tests go
// either way.
cKnight* Join(cServerResourceArmyData& army, int32_t men = 10, int32_t vassal = -1)
{
    cKnight* k = GetKnightList().CreateKnight(0, vassal);
    k->GetData().SetLeaderUnitType(u"Footmen");
    // Full strength is set before the current men, so the company is complete and men is also the
    // knight's troop count.
    k->GetData().SetCompanyFullStrength(men, 0);
    k->GetData().SetCompanyMen(men, 0);
    army.AddKnight(k);
    k->GetData().SetArmy(&army);
    return k;
}

// The class changes between 6 and 7 knights: 3 knights give class 0, 6 give 1 and 7 give 2. An
// army without knights is in class 0 too.
TEST_F(ArmyDataTest, SizeClassFollowsTheKnightCount)
{
    cServerResourceArmyData army;
    std::vector<cKnight*> knights;
    for (int32_t i = 0; i < 3; ++i)
        knights.push_back(Join(army));
    EXPECT_EQ(army.GetSizeClass(), 0);
    // Iterates over the test's own vector, because RemoveKnight changes the army's list. With true
    // as second argument the knight also loses his link to the army, as checked on the first one.
    for (cKnight* k : knights)
        army.RemoveKnight(k, true);
    EXPECT_EQ(army.GetSizeClass(), 0);
    EXPECT_EQ(knights[0]->GetData().GetArmy(), nullptr) << "released";
    for (int32_t i = 0; i < 6; ++i)
        Join(army);
    EXPECT_EQ(army.GetSizeClass(), 1);
    Join(army);
    EXPECT_EQ(army.GetSizeClass(), 2);

    // A knight joining from another army leaves it.
    cServerResourceArmyData other;
    // One call updates both armies: the first falls from 7 knights to 6 and with that from class 2
    // back to class 1.
    other.AddKnight(army.GetKnight(0));
    EXPECT_EQ(army.GetKnightCount(), 6);
    EXPECT_EQ(army.GetSizeClass(), 1);
}

// Each of the first three cases sets two flags, and the second of them is the winner of the next
// case. Together they fix the order: combat, ship, wooed, victory.
TEST_F(ArmyDataTest, NoOrdersReasonsInTheirOrder)
{
    using A = cServerResourceArmyData;
    struct sCase
    {
        uint32_t flags;
        const char16_t* reason;
    } cases[] = {
        {A::FLAG_IN_COMBAT | A::FLAG_ON_SHIP, u"T_No_Orders_InCombat"},
        {A::FLAG_ON_SHIP | A::FLAG_WOOED, u"T_No_Orders_OnShip"},
        {A::FLAG_WOOED | A::FLAG_POST_COMBAT, u"T_No_Orders_Wooed"},
        {A::FLAG_POST_COMBAT, u"T_No_Orders_CelebrateVictory"},
        {0, nullptr},
    };
    for (const sCase& c : cases)
    {
        A army;
        army.m_uFlags = c.flags;
        const char16_t* reason = army.GetNoOrdersReason();
        // A null reason means orders are allowed. It is turned into an empty string on both sides,
        // so no string is built from null.
        EXPECT_EQ(reason ? std::u16string(reason) : u"", c.reason ? std::u16string(c.reason) : u"");
    }
    A retreating;
    // Retreating comes from the current order and not from a flag, so it needs a case of its own.
    // AddOrder takes over the order.
    retreating.AddOrder(CreateArmyOrder(cServerArmyOrder::KIND_RETREAT));
    EXPECT_EQ(std::u16string(retreating.GetNoOrdersReason()), u"T_No_Orders_Retreating");
}

// The limit is 10 troop companies together: 5 + 5 merge, 6 + 5 do not. The two flag cases use 1 +
// 1, far below the limit, so the flag alone refuses. An army in combat is refused without a
// message, which is why merges and posted are separate columns.
TEST_F(ArmyDataTest, ArmiesOverTheCompanyLimitDoNotMerge)
{
    cUIMessageSystem::Get().Clear();
    struct sCase
    {
        int32_t troopsA, troopsB;
        uint32_t flagsB;
        bool merges;
        bool posted;
    } cases[] = {
        {6, 5, 0, false, true},
        {5, 5, 0, true, false},
        {1, 1, cServerResourceArmyData::FLAG_ON_SHIP, false, true},
        {1, 1, cServerResourceArmyData::FLAG_IN_COMBAT, false, false},
    };
    // Makes the token stand for its own text, so the posted message can be compared with the token
    // name.
    const ScopedTokenTexts texts(ScopedTokenTexts::Identity({u"T_Cannot_Merge_Armies"}));
    for (const sCase& c : cases)
    {
        cUIMessageSystem::Get().Clear();
        cServerResourceArmyData a, b;
        // The counts are set directly and no knights are joined, since the test needs only the
        // totals.
        a.m_iTroopCompanies = a.m_iCompanies = c.troopsA;
        b.m_iTroopCompanies = b.m_iCompanies = c.troopsB;
        b.m_uFlags = c.flagsB;
        int32_t troops = 0, others = 0;
        EXPECT_EQ(a.CanMergeWith(b, troops, others, 1), c.merges);
        const std::vector<std::u16string> posted = PendingUIMessages();
        EXPECT_EQ(!posted.empty(), c.posted);
        if (!posted.empty())
        {
            EXPECT_EQ(posted[0], u"T_Cannot_Merge_Armies");
        }
    }
    cUIMessageSystem::Get().Clear();
}

// Saves an army with two knights and four orders and reads it back. Then one byte of the same
// record is changed, to show that Load checks the order kind.
TEST_F(ArmyDataTest, OrdersAndKnightsReadBack)
{
    cServerResourceArmyData army;
    army.m_iObjectId = 40;
    Join(army);
    Join(army);
    auto* move = static_cast<cServerArmyOrderMove*>(CreateArmyOrder(cServerArmyOrder::KIND_MOVE));
    move->m_iTargetColumn = 7;
    army.AddOrder(move);
    army.AddOrder(CreateArmyOrder(cServerArmyOrder::KIND_PILLAGING));
    auto* first = static_cast<cServerArmyOrderGotoCombat*>(CreateArmyOrder(cServerArmyOrder::KIND_GOTO_COMBAT));
    auto* later = static_cast<cServerArmyOrderGotoCombat*>(CreateArmyOrder(cServerArmyOrder::KIND_GOTO_COMBAT));
    // The IDs tell the two combat orders apart. The one added last, with ID 2, ends up in front of
    // everything added before it.
    first->m_iCombatID = 1, later->m_iCombatID = 2;
    army.AddOrder(first);
    army.AddOrder(later);
    EXPECT_TRUE(army.CurrentOrderIs(cServerArmyOrder::KIND_GOTO_COMBAT, 2)) << "the later GotoCombat comes first";
    army.SetSupplyStage(5);
    army.m_iCombatID = 3;

    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    army.Save(out);
    cServerResourceArmyData back;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Load(in, 7));
    // Nothing may be left over, otherwise whatever follows an army in a save would be read from
    // the wrong place.
    EXPECT_EQ(in.Remaining(), 0u);
    // Needed before the knights are read. The checks below compare pointers, so the loaded army
    // must refer to the same knight objects and not to copies.
    back.ResolveAfterLoad();
    EXPECT_EQ(back.GetID(), 40);
    EXPECT_EQ(back.GetKnightCount(), 2);
    EXPECT_EQ(back.GetKnight(1), army.GetKnight(1));
    ASSERT_EQ(back.GetOrderCount(), 4);
    EXPECT_TRUE(back.CurrentOrderIs(cServerArmyOrder::KIND_GOTO_COMBAT, 2));
    EXPECT_EQ(back.m_iSupplyStage, 5);
    EXPECT_EQ(back.m_iCombatID, 3);

    // An order kind the game does not know fails the load.
    std::vector<uint8_t> bad = bytes;
    // The four orders are the last part of the record: two of 11 bytes, one of 18 and one of 22,
    // 62 in all. The first order therefore starts 62 bytes before the end. The assertion below
    // checks this by finding the kind there, so a changed order layout stops the test here.
    const size_t firstOrder = bytes.size() - 2 * (2 + 9) - (2 + 16) - (2 + 20);
    ASSERT_EQ(bad[firstOrder], cServerArmyOrder::KIND_GOTO_COMBAT);
    bad[firstOrder] = 12;
    cServerResourceArmyData broken;
    cByteReader badIn(bad.data(), bad.size());
    EXPECT_FALSE(broken.Load(badIn, 7));
}

// Stages are held within 1 to 7: 0 and -3 become 1, 9 becomes 7. The scrounger bonus is not
// symmetric in its arithmetic: +50 multiplies by 1.5 (4 to 6), while -50 divides by 1.5 (4 to
// about 2.67).
TEST_F(ArmyDataTest, SupplyStagesAndPenalties)
{
    cServerResourceArmyData army;
    struct sStage
    {
        int32_t given, stored;
    } stages[] = {{0, 1}, {-3, 1}, {4, 4}, {9, 7}};
    for (const sStage& s : stages)
    {
        army.SetSupplyStage(s.given);
        EXPECT_EQ(army.m_iSupplyStage, s.stored) << s.given;
    }
    EXPECT_FLOAT_EQ(cServerResourceArmyData::ApplyScroungerBonus(4.0f, -50), 4.0f / 1.5f);
    EXPECT_FLOAT_EQ(cServerResourceArmyData::ApplyScroungerBonus(4.0f, 50), 6.0f);
    EXPECT_FLOAT_EQ(cServerResourceArmyData::ApplyScroungerBonus(4.0f, 0), 4.0f);

    // Foraging: 300 men owe 1.5 food a tick in state 1, the fraction carried.
    Join(army, 150);
    Join(army, 150);
    army.SetForaging(1, 4);
    EXPECT_EQ(army.m_iSupplyMoraleTimer, 1);
    // The first call owes 1.5, returns 1 and keeps 0.5; the second owes 1.5 + 0.5 and returns 2.
    EXPECT_EQ(army.ForagingFoodDue(), 1);
    EXPECT_EQ(army.ForagingFoodDue(), 2);
    // Clears the supply state, after which no food is due.
    army.ResetSupply();
    EXPECT_EQ(army.m_iSupplyState, 0);
    EXPECT_EQ(army.ForagingFoodDue(), 0);
}

TEST_F(ArmyDataTest, ForagingTakesMoraleEveryFifteenSeconds)
{
    cServerResourceArmyData army;
    cKnightData& d = Join(army, 100)->GetData();
    d.m_iMoraleLevel = 4;  // factor 1.0
    d.m_fMorale = d.m_fMaxMorale = 90.0f;
    army.SetForaging(2, 7);
    // The change comes on the 225th call. After 224 the morale must be exactly 90, so the
    // comparison is exact and not approximate.
    for (int32_t i = 0; i < 224; ++i)
        army.SupplyMoraleTick();
    EXPECT_EQ(d.m_fMorale, 90.0f);
    army.SupplyMoraleTick();
    EXPECT_FLOAT_EQ(d.m_fMorale, 86.0f) << "the out-of-supply penalty";
}

// The start costs 5 at once (90 to 85) and the 225th tick another 5 (85 to 80). The tick after
// that must cost nothing, which shows that the counter starts again.
TEST_F(ArmyDataTest, AForcedMarchChangesMoraleAtTheStartAndEveryFifteenSeconds)
{
    cServerResourceArmyData army;
    cKnightData& d = Join(army, 100)->GetData();
    d.m_iMoraleLevel = 4;  // factor 1.0, -5 a change
    d.m_fMorale = d.m_fMaxMorale = 90.0f;
    army.SetForcedMarch(true);
    EXPECT_FLOAT_EQ(d.m_fMorale, 85.0f);
    for (int32_t i = 0; i < 224; ++i)
        army.ForcedMarchTick(true);
    EXPECT_FLOAT_EQ(d.m_fMorale, 85.0f);
    army.ForcedMarchTick(true);
    EXPECT_FLOAT_EQ(d.m_fMorale, 80.0f);
    army.ForcedMarchTick(true);
    EXPECT_FLOAT_EQ(d.m_fMorale, 80.0f) << "not on every tick after";
    army.SetForcedMarch(false);
    EXPECT_FALSE(army.m_uFlags & cServerResourceArmyData::FLAG_FORCE_MARCH);

    // A foraging army ignores the request without an error, so a caller has to look at the flag to
    // know whether the march began.
    army.SetForaging(1, 4);
    army.SetForcedMarch(true);
    EXPECT_FALSE(army.m_uFlags & cServerResourceArmyData::FLAG_FORCE_MARCH) << "not while foraging";
}

// Mercenaries at 32.9 leave with or without a battle. Other knights leave at 33 only after a
// battle, and at 34 they stay even then.
TEST_F(ArmyDataTest, WhoGoesHomeAfterABattleAndWithoutOne)
{
    struct sCase
    {
        const char* what;
        uint32_t flags;
        float morale;
        bool afterBattle;
        bool goes;
    } cases[] = {
        {"mercenary at 32.9", cKnightData::FLAG_MERCENARY, 32.9f, false, true},
        {"mercenary at 32.9 after a battle", cKnightData::FLAG_MERCENARY, 32.9f, true, true},
        {"knight at 33 after a battle", 0, 33.0f, true, true},
        {"knight at 33 without a battle", 0, 33.0f, false, false},
        {"knight at 34 after a battle", 0, 34.0f, true, false},
    };
    for (const sCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        cServerResourceArmyData army;
        // This knight stays in every case. With a second man in the army the leaver just drops
        // out, and the count falls from 2 to 1.
        Join(army, 100);
        cKnightData& d = Join(army, 100)->GetData();
        d.SetFlags(c.flags);
        d.m_iMoraleLevel = 3;
        d.m_fMorale = c.morale;
        army.KnightsMayGoHome(c.afterBattle);
        EXPECT_EQ(army.GetKnightCount(), c.goes ? 1 : 2);
    }
}

// With no one else to leave behind, the knight's army goes with him into his fief. If the fief
// cannot take him, the army is marked for removal instead. KnightGoHome sets only the mark; the
// object remains usable for the checks.
TEST_F(ArmyDataTest, ALoneKnightTakesHisArmyHomeOrDisbandsIt)
{
    cServerParcelTable* saved = g_pServerParcelTable;
    cServerParcelTable parcels;
    g_pServerParcelTable = &parcels;
    const float origin[3] = {0, 0, 0};
    cServerResourceParcel& fief = *parcels.CreateParcel(cServerResourceParcel::KIND_FIEF, 30, origin);
    cVassal* v = Vassal(8, VASSAL_KNIGHT, POWER_COMMON);
    // The assigned parcel is the home he looks for; it has to be the fief's ID.
    v->m_iAssignedParcel = 30;

    cServerResourceArmyData army;
    cKnight* k = Join(army, 50, 8);
    army.KnightGoHome(k, true);
    EXPECT_EQ(k->GetData().GetParcel(), &fief);
    EXPECT_EQ(fief.GetFiefKnight(), k);
    EXPECT_EQ(fief.GetVassal(), 8);
    EXPECT_FALSE(army.m_uFlags & cServerResourceArmyData::FLAG_TO_BE_REMOVED);

    fief.GetParcelData().m_iVassalID = 99;  // held by another: he cannot enter
    cServerResourceArmyData lost;
    // Taken out without being released in full, then put into a second army, so that the refused
    // case starts from an army that has not yet entered a building.
    army.RemoveKnight(k, false);
    lost.AddKnight(k);
    lost.KnightGoHome(k, false);
    EXPECT_TRUE(lost.m_uFlags & cServerResourceArmyData::FLAG_TO_BE_REMOVED);
    // Put back before parcels goes out of scope. No assertion above returns early, so this line is
    // reached.
    g_pServerParcelTable = saved;
}
}

namespace
{
// Each knight joins after the check on the one before, so every step shows one rule beating the
// last. The vassal with requirements and the region vassal have the same power level, so that
// level does not decide between them.
TEST_F(ArmyDataTest, TheLeadingKnightRanksByRequirementsThenTitle)
{
    cServerResourceArmyData army;
    EXPECT_EQ(army.GetLeadingKnight(), nullptr);
    Vassal(1, VASSAL_KNIGHT, POWER_KINGDOM);
    cVassal* region = Vassal(2, VASSAL_KNIGHT, POWER_LESSER);
    region->MakeRegionVassal(4);
    cVassal* special = Vassal(3, VASSAL_KNIGHT, POWER_LESSER);
    Join(army, 10, -1);
    cKnight* kingdomLevel = Join(army, 10, 1);
    EXPECT_EQ(army.GetLeadingKnight(), kingdomLevel) << "a vassal beats none";
    cKnight* regionVassal = Join(army, 10, 2);
    EXPECT_EQ(army.GetLeadingKnight(), regionVassal) << "rank 9 over power level 3";
    // One default entry is enough: having any requirement counts, not what it says.
    special->m_Requirements.emplace_back();
    cKnight* specialVassal = Join(army, 10, 3);
    EXPECT_EQ(army.GetLeadingKnight(), specialVassal) << "requirements first";
}

// Knights beyond the count are dropped from the end and released, so 4 trimmed to 2 keeps the
// first two. A count above the present one adds nothing to a field army, but a castle's army is
// filled up with garrison knights.
TEST_F(ArmyDataTest, AMirrorArmyTrimsToTheServersKnightCount)
{
    cServerResourceArmyData mirror;
    std::vector<cKnight*> knights;
    for (int32_t i = 0; i < 4; ++i)
    {
        knights.push_back(GetKnightList().CreateKnight(0, -1));
        mirror.ClientAddKnight(knights.back());
    }
    mirror.ClientTrimKnights(2);
    ASSERT_EQ(mirror.GetKnightCount(), 2);
    EXPECT_EQ(mirror.GetKnight(0), knights[0]);
    EXPECT_EQ(mirror.GetKnight(1), knights[1]);
    EXPECT_EQ(knights[3]->GetData().GetArmy(), nullptr);
    mirror.ClientTrimKnights(3);
    EXPECT_EQ(mirror.GetKnightCount(), 2) << "a field army gets no garrison knights";

    cServerResourceArmyData castle;
    // With this flag the empty army grows from 0 to 2 knights, which the field army above did not
    // do.
    castle.m_uFlags = 0x10;
    castle.ClientTrimKnights(2);
    ASSERT_EQ(castle.GetKnightCount(), 2);
    EXPECT_TRUE(castle.GetKnight(1)->GetData().GetFlags() & cKnightData::FLAG_CASTLE_GARRISON);
    EXPECT_TRUE(castle.ClientRemoveKnight(castle.GetKnight(0)));
    // That knight belongs to the other army; removing a knight who is not listed returns false.
    EXPECT_FALSE(castle.ClientRemoveKnight(knights[0]));
}

// A new player order clears the earlier ones, while AppendOrderOfKind queues behind them. This is
// why the count stays 1 after the attack and the combat order, and why the retreat appears only
// once the order in front is popped.
TEST_F(ArmyDataTest, OrdersReplaceEachOtherAndAnswerTheStateQueries)
{
    cServerResourceArmyData army;
    army.m_iTileX = 3, army.m_iTileY = 4;
    army.OrderMove(9, 9);
    auto* move = static_cast<cServerArmyOrderMove*>(army.GetCurrentOrder());
    ASSERT_NE(move, nullptr);
    // OrderMove takes the start from the army's tile at that moment, so the tile has to be set
    // first.
    EXPECT_EQ(move->m_iStartColumn, 3);
    EXPECT_EQ(move->m_iStartRow, 4);
    army.OrderAttackParcel(12, 1, 1);
    EXPECT_EQ(army.GetOrderCount(), 1);
    EXPECT_TRUE(army.CurrentOrderIs(cServerArmyOrder::KIND_ATTACK_PARCEL, 12));
    EXPECT_TRUE(army.CanReceiveOrders());
    army.AddOrder(CreateArmyOrder(cServerArmyOrder::KIND_PILLAGING));
    // Replaces two waiting orders at once and also stores the combat's ID in the army itself.
    army.OrderGotoCombat(6);
    EXPECT_EQ(army.m_iCombatID, 6);
    EXPECT_EQ(army.GetOrderCount(), 1);
    army.AppendOrderOfKind(cServerArmyOrder::KIND_RETREAT);
    army.PopOrder();
    EXPECT_TRUE(army.IsRetreating());
    EXPECT_FALSE(army.CanReceiveOrders());
    EXPECT_FALSE(army.IsFreeToMove());
    // From tile (3, 4) the tile (4, 5) is 1 + 1 = 2 away in squares, and (5, 5) is 4 + 1 = 5.
    EXPECT_TRUE(army.IsNearTile(4, 5));
    EXPECT_FALSE(army.IsNearTile(5, 5)) << "a squared distance of 5 is not near";
}
}
