// The local user: selection limits and replacements, the selection's shape on
// a ground order, the request each order sends, one voice per order, and the
// mercenary target modes. A 64 x 64 kingdom map of land; parcel 1 (x < 32) is
// the user's (house 0), parcel 2 house 1's; both have a seed tile.
#include "TokenTexts.h"
#include "maps/KingdomFixture.h"

#include <functional>

#include "TestArmies.h"
#include "TestUser.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassalSystem.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceSystems.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "interface/cUIMessageSystem.h"
#include "scenario/cScenarioInfo.h"
#include "shell/GameOperatorTable.h"
#include "sound/cSoundManager.h"

namespace
{
constexpr int32_t kMe = 0, kOther = 1;
// An army with this bit set stays out of moves, attacks, merges and splits in the tests below;
// flags of 0 make a plain field army.
constexpr uint32_t kGarrison = 0x4;

// Base fixture for tests that drive gGame.m_User against the server game's army and parcel tables,
// with sent requests collected as text lines in m_pMessages. Table tests call SetUp and TearDown
// by hand around each case, inside the pair the framework runs itself, so both must stand being
// repeated. m_Vassals is a plain member and is not rebuilt by SetUp.
class UserTest : public KingdomTest
{
protected:
    void SetUp() override
    {
        KingdomTest::SetUp();
        BuildMap(64, [](int32_t x, int32_t) { return x < 32 ? 1 : 2; });
        MakeLandWithSeeds(64, {{1, 4, 4}, {2, 40, 4}});
        // The parcel's owner decides whom it belongs to; without it neither parcel would count as
        // the user's or as house 1's.
        for (int32_t id : {1, 2})
            Parcels().Add(id).m_iOwner = id == 1 ? kMe : kOther;
        // The sound manager is global, so its count would otherwise run on from the case before
        // and the voice checks would add up across cases.
        GetSoundManager().m_iArmyVoiceRequests = 0;
        g_pVassalSystem = &m_Vassals;
    }
    void TearDown() override
    {
        // The global points at this fixture's member, which dies with the fixture, so it must be
        // reset before then.
        g_pVassalSystem = nullptr;
        KingdomTest::TearDown();
    }

    static cServerParcelTable& Parcels() { return GetServerGame().GetResourceLevel().m_Parcels; }
    // Puts an army straight into the server's table. The flags are assigned, not merged, so the
    // army has just the bits given here. The reference is into that table and belongs to it.
    static cServerResourceArmy& Army(int32_t id, int32_t owner, int32_t x, int32_t y, uint32_t flags = 0)
    {
        cServerResourceArmy& a = AddTestArmy(GetServerGame().GetResourceLevel().m_Armies, id, owner, x, y);
        a.GetArmyData().m_uFlags = flags;
        return a;
    }
    static User& Me() { return gGame.m_User; }

    cVassalSystem m_Vassals;
};

// ---- selection --------------------------------------------------------------------------

TEST_F(UserTest, TheHundredFirstArmyAndParcelAreRefused)
{
    // The remainder and quotient by 60 give every army its own tile: 59 stands at (60, 1), 60 at
    // (1, 2), 101 at (42, 2). The rule for two armies on one tile therefore plays no part, and
    // only the limit can refuse.
    for (int32_t id = 1; id <= 101; ++id)
        Army(id, kMe, id % 60 + 1, id / 60 + 1);
    for (int32_t id = 1; id <= 100; ++id)
        ASSERT_TRUE(Me().AddSelectedArmy(kMe, id, true)) << id;
    EXPECT_FALSE(Me().AddSelectedArmy(kMe, 101, true));
    EXPECT_EQ(100, Me().GetSelectedArmyCount());
    // The selection is filled in the order of the calls, so slot 99 holds the hundredth army
    // added.
    EXPECT_EQ(100, Me().m_aiSelectedArmies[99]);
    // Already selected: still refused at the limit, nothing changes.
    EXPECT_FALSE(Me().AddSelectedArmy(kMe, 5, true));

    // Parcels 1 and 2 exist from SetUp, so 3 to 103 are 101 new ones; the first hundred fill the
    // selection and 103 is one too many.
    for (int32_t id = 3; id <= 103; ++id)
        Parcels().Add(id).m_iOwner = kMe;
    for (int32_t id = 3; id <= 102; ++id)
        ASSERT_TRUE(Me().AddSelectedParcel(kMe, id)) << id;
    EXPECT_FALSE(Me().AddSelectedParcel(kMe, 103));
    EXPECT_EQ(100, Me().GetSelectedParcelCount());
    // Bit 1 of the parcel's flags marks it as selected. A refused parcel must not get the mark, or
    // it would look selected without being in the list.
    EXPECT_FALSE(Parcels().GetParcel(103)->GetParcelData().m_uFlags & 1);
    EXPECT_TRUE(Parcels().GetParcel(102)->GetParcelData().m_uFlags & 1);
}

TEST_F(UserTest, AddingAnArmyOnTheTileOfASelectedOne)
{
    struct Case
    {
        const char* name;
        uint32_t selectedFlags, addedFlags;
        int32_t player, owner;
        // With keepAll the same-tile rule is not applied, so both armies stay selected. It does
        // not lift the checks on the asking player and the army's owner.
        bool keepAll;
        bool result;
        std::vector<int32_t> selection;
    };
    // Army 1 is selected at (5, 5); army 2 is added on the same tile.
    const std::vector<Case> cases = {
        {"field army replaces a garrison in place", kGarrison, 0, kMe, kMe, false, true, {2}},
        {"garrison beside a field army refused", 0, kGarrison, kMe, kMe, false, false, {1}},
        {"second field army refused", 0, 0, kMe, kMe, false, false, {1}},
        {"keep-all adds it", 0, 0, kMe, kMe, true, true, {1, 2}},
        {"another player asks", 0, 0, kOther, kOther, true, false, {1}},
        {"another house's army", 0, 0, kMe, kOther, true, false, {1}},
    };
    for (const Case& c : cases)
    {
        // A fresh game for each case: armies 1 and 2 are created again with other flags, and the
        // selection has to start empty.
        SetUp();
        Army(1, kMe, 5, 5, c.selectedFlags);
        Army(2, c.owner, 5, 5, c.addedFlags);
        // The selection is empty here, so keepAll makes no difference to this first army.
        ASSERT_TRUE(Me().AddSelectedArmy(kMe, 1, true));
        EXPECT_EQ(c.result, Me().AddSelectedArmy(c.player, 2, c.keepAll)) << c.name;
        EXPECT_EQ(c.selection, SelectedArmies(Me())) << c.name;
        TearDown();
    }
    // The loop ended with TearDown, so the game is set up once more for the missing army; the
    // framework's own TearDown then matches this call.
    SetUp();
    EXPECT_FALSE(Me().AddSelectedArmy(kMe, 77, true)) << "a missing army";
    EXPECT_EQ(0, Me().GetSelectedArmyCount());
}

TEST_F(UserTest, RemovingArmiesKeepsTheOrderAndTheShownArmy)
{
    for (int32_t id : {1, 2, 3})
    {
        Army(id, kMe, id * 3, 3);
        Me().AddSelectedArmy(kMe, id, true);
    }
    // An army is shown only while it is the sole one selected; with several or none the value is
    // -1.
    EXPECT_EQ(-1, Me().m_pResourceInterface->m_iSelectedArmy) << "three selected: none shown";
    // Two refusals that must leave the selection as it is: a player other than the user, and an
    // army that is not selected.
    EXPECT_FALSE(Me().RemoveSelectedArmy(kOther, 2));
    EXPECT_FALSE(Me().RemoveSelectedArmy(kMe, 9));
    EXPECT_TRUE(Me().RemoveSelectedArmy(kMe, 1));
    // The later entries move up to close the gap, so the order in which the armies were selected
    // survives.
    EXPECT_EQ((std::vector<int32_t>{2, 3}), SelectedArmies(Me()));
    EXPECT_TRUE(Me().RemoveSelectedArmy(kMe, 3));
    EXPECT_EQ(2, Me().m_pResourceInterface->m_iSelectedArmy) << "the one left is shown";
    // The slot freed at the end goes back to -1, so no stale ID is left behind the count.
    EXPECT_EQ(-1, Me().m_aiSelectedArmies[1]);
    EXPECT_TRUE(Me().RemoveSelectedArmy(kMe, 2));
    EXPECT_EQ(-1, Me().m_pResourceInterface->m_iSelectedArmy);
    EXPECT_EQ(0, Me().GetSelectedArmyCount());
}

TEST_F(UserTest, ChangingThePlayerClearsTheSelection)
{
    Army(1, kMe, 3, 3);
    Me().AddSelectedArmy(kMe, 1, true);
    Me().AddSelectedParcel(kMe, 1);
    // Setting the player already set must do nothing. This has to come before the real change,
    // which empties the selection.
    Me().SetPlayerID(kMe);
    EXPECT_EQ(1, Me().GetSelectedArmyCount()) << "the same player keeps it";
    Me().SetPlayerID(kOther);
    EXPECT_EQ(0, Me().GetSelectedArmyCount());
    EXPECT_EQ(0, Me().GetSelectedParcelCount());
    // Clearing must also take the selection mark off the parcel itself, not just empty the user's
    // list.
    EXPECT_FALSE(Parcels().GetParcel(1)->GetParcelData().m_uFlags & 1);
    EXPECT_EQ(-1, Me().m_iCenterX);
}

// ---- ground orders ----------------------------------------------------------------------

TEST_F(UserTest, AGroundOrderKeepsTheSelectionsShape)
{
    // Armies get the IDs 1, 2 and so on in the order listed; a request reads as the army, then its
    // column and row.
    struct Case
    {
        const char* name;
        std::vector<std::array<int32_t, 2>> armies;
        int32_t tx, ty;
        std::vector<std::string> requests;
    };
    // The centre is the middle of the bounding box, not the mean: rows 10, 10 and 14 give 12,
    // where the mean would give 11. Each army keeps its offset from it, so army 1 at (-1, -2) goes
    // from target (40, 40) to (39, 38). Each result is then held within 1 to 62 by itself: with
    // centre 12 and target column 1, army 1 would land on -1 and gets 1, while army 2 still gets
    // 3. Near the border the shape is squeezed.
    const std::vector<Case> cases = {
        {"three armies, centre (11, 12)",
         {{10, 10}, {12, 10}, {11, 14}},
         40,
         40,
         {"Move 1 39 38", "Move 2 41 38", "Move 3 40 42"}},
        {"one army goes to the target", {{20, 20}}, 30, 31, {"Move 1 30 31"}},
        {"column 0 becomes 1", {{10, 10}, {14, 10}}, 1, 10, {"Move 1 1 10", "Move 2 3 10"}},
        {"the last column becomes width - 2", {{10, 10}, {14, 10}}, 62, 10, {"Move 1 60 10", "Move 2 62 10"}},
        {"rows are kept off the border too", {{10, 10}, {10, 16}}, 20, 62, {"Move 1 20 59", "Move 2 20 62"}},
    };
    for (const Case& c : cases)
    {
        SetUp();
        int32_t id = 1;
        for (const auto& at : c.armies)
        {
            Army(id, kMe, at[0], at[1]);
            Me().AddSelectedArmy(kMe, id++, true);
        }
        // The order reads this byte to learn whether a voice has already played for the click, so
        // it starts at 0.
        uint8_t voice = 0;
        Me().OrderSelectionToTile(c.tx, c.ty, &voice);
        EXPECT_EQ(c.requests, m_pMessages->m_Lines) << c.name;
        TearDown();
    }
}

TEST_F(UserTest, OneClickPlaysOneVoice)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> flags;   // one army each
        int32_t voices;
        // The army that speaks, or -1 if none does. In the second case army 1 is a garrison and
        // takes no order, so army 2 is the first to speak.
        int32_t voicedArmy;
    };
    const std::vector<Case> cases = {
        {"five armies move", {0, 0, 0, 0, 0}, 1, 1},
        {"the first that is ordered speaks", {kGarrison, 0, 0}, 1, 2},
        {"no army takes the order", {kGarrison, kGarrison}, 0, -1},
    };
    for (const Case& c : cases)
    {
        SetUp();
        for (int32_t i = 0; i < int32_t(c.flags.size()); ++i)
        {
            Army(i + 1, kMe, 10 + i, 10, c.flags[size_t(i)]);
            Me().AddSelectedArmy(kMe, i + 1, true);
        }
        // The last voice is kept in the global sound manager; presetting -1 shows that a case
        // without an order leaves it untouched.
        GetSoundManager().m_LastArmyVoice[0] = -1;
        uint8_t voice = 0;
        Me().OrderSelectionToTile(20, 20, &voice);
        EXPECT_EQ(c.voices, GetSoundManager().m_iArmyVoiceRequests) << c.name;
        EXPECT_EQ(c.voicedArmy, GetSoundManager().m_LastArmyVoice[0]) << c.name;
        // Only entry 0 was preset above, so the other two mean something only if this case
        // requested a voice.
        if (c.voices)
        {
            EXPECT_EQ((std::vector<int32_t>{3, 3}),
                      (std::vector<int32_t>{GetSoundManager().m_LastArmyVoice[1], GetSoundManager().m_LastArmyVoice[2]}))
                << c.name;
        }
        // The order sets the byte to 1 once it has played a voice and leaves it at 0 otherwise, so
        // it equals the number of voices, which is 0 or 1 here.
        EXPECT_EQ(c.voices, int32_t(voice)) << c.name;
        TearDown();
    }
}

TEST_F(UserTest, AnArmyThatTakesNoOrdersSaysWhy)
{
    // An army in combat can be selected but takes no orders, which is what makes the reason below
    // non-null.
    Army(1, kMe, 10, 10, cServerResourceArmyData::FLAG_IN_COMBAT);
    Me().AddSelectedArmy(kMe, 1, true);
    const char16_t* reason = GetServerGame().GetResourceLevel().m_Armies.GetArmy(1)->GetArmyData().GetNoOrdersReason();
    ASSERT_NE(nullptr, reason);
    // The reason is a text key. Mapping it to itself lets the posted message be compared with the
    // key, and the mapping has to stay in force until the order has posted.
    const ScopedTokenTexts texts(ScopedTokenTexts::Identity({reason}));
    // The message system is shared by all tests, so earlier messages are dropped before the exact
    // list is compared.
    cUIMessageSystem::Get().Clear();
    uint8_t voice = 0;
    Me().OrderSelectionToTile(20, 20, &voice);
    EXPECT_TRUE(m_pMessages->m_Lines.empty());
    EXPECT_EQ(PendingUIMessages(), std::vector<std::u16string>{reason});
}

// ---- every order's request --------------------------------------------------------------

TEST_F(UserTest, EachOrderSendsItsRequest)
{
    constexpr uint32_t kShip = cServerResourceArmyData::FLAG_ON_SHIP;
    struct Case
    {
        const char* name;
        std::vector<uint32_t> flags;   // armies 1, 2, ... at (10 + i, 10)
        // The order runs on the user after all armies of the case are selected; the requests must
        // then match exactly, in order and number.
        std::function<void(User&)> order;
        std::vector<std::string> requests;
    };
    // Armies that cannot take an order are passed over without stopping the rest: with flags 0,
    // garrison, 0 the parcel order goes out for 1 and 3. An army aboard ship takes sea travel, but
    // sends nothing for plain open water or for a parcel without a castle site. Army 9 is never
    // created; the attack request still carries its ID.
    const std::vector<Case> cases = {
        {"to a parcel", {0, kGarrison, 0}, [](User& u) { u.OrderSelectionToParcel(2); },
         {"MoveToParcel 1 2", "MoveToParcel 3 2"}},
        {"aboard a ship to a parcel without castle site", {kShip}, [](User& u) { u.OrderSelectionToParcel(2); }, {}},
        {"attack a parcel", {0, 0}, [](User& u) { u.OrderSelectionAttackParcel(2); },
         {"AttackParcel 1 2", "AttackParcel 2 2"}},
        {"sea travel to a parcel, aboard or commandable", {kShip, kGarrison, 0},
         [](User& u) { u.OrderSelectionSeaTravelToParcel(2); }, {"SeaTravelToParcel 1 2", "SeaTravelToParcel 3 2"}},
        {"attack an army", {0, kGarrison}, [](User& u) { u.OrderSelectionAttackArmy(9); }, {"AttackArmy 1 9"}},
        {"merge skips the target", {0, 0, 0}, [](User& u) { u.OrderSelectionMergeInto(2); },
         {"Merge 1 2", "Merge 3 2"}},
        {"split", {0, kGarrison}, [](User& u) { u.SplitSelectedArmies(); }, {"Split 1"}},
        {"raze needs an estate-type parcel", {0}, [](User& u) { u.RazeWithSelectedArmies(); }, {}},
        {"aboard a ship to open water", {kShip}, [](User& u) {
             uint8_t voice = 0;
             u.OrderSelectionToTile(30, 30, &voice);
         },
         {}},
        {"a missing army in the selection is skipped", {0}, [](User& u) {
             // Writes the ID straight into the array, since AddSelectedArmy refuses an army that
             // does not exist. This is the state left when a selected army vanishes.
             u.m_aiSelectedArmies[u.m_iSelectedArmyCount++] = 55;
             u.OrderSelectionAttackArmy(9);
         },
         {"AttackArmy 1 9"}},
    };
    for (const Case& c : cases)
    {
        SetUp();
        for (int32_t i = 0; i < int32_t(c.flags.size()); ++i)
        {
            Army(i + 1, kMe, 10 + i, 10, c.flags[size_t(i)]);
            ASSERT_TRUE(Me().AddSelectedArmy(kMe, i + 1, true)) << c.name;
        }
        c.order(Me());
        EXPECT_EQ(c.requests, m_pMessages->m_Lines) << c.name;
        TearDown();
    }
}

TEST_F(UserTest, ShipsLandAtACastleSite)
{
    // The region is the map's own record for parcel 1; the parcel must be linked to it for the
    // castle site to be found from the parcel.
    cParcelRegion& own = *m_Map.GetParcelRegions().Get(1);
    own.SetCastleSite(0, 6, 6);
    Parcels().GetParcel(1)->m_pParcelRegion = &own;
    Army(1, kMe, 10, 10, cServerResourceArmyData::FLAG_ON_SHIP);
    Me().AddSelectedArmy(kMe, 1, true);
    uint8_t voice = 0;
    // Tile (20, 20) lies in parcel 1, as its column is below 32. For an army aboard, the tile
    // order therefore becomes the same request as the parcel order after it.
    Me().OrderSelectionToTile(20, 20, &voice);
    Me().OrderSelectionToParcel(1);
    EXPECT_EQ((std::vector<std::string>{"ShipToParcel 1 1", "ShipToParcel 1 1"}), m_pMessages->m_Lines);
}

TEST_F(UserTest, RazingNeedsAnEstateTypeParcelOccupiedByTheArmysHouse)
{
    struct Case
    {
        int32_t kind, occupier;
        bool razed;
    };
    using P = cServerResourceParcel;
    // The first four kinds can be razed, the next two cannot whoever holds them. The last two
    // cases keep a kind that can be razed and change only the occupier, to another house and to
    // nobody.
    const std::vector<Case> cases = {
        {P::KIND_ESTATE, kMe, true},      {P::KIND_CASTLE, kMe, true},   {P::KIND_CITY, kMe, true},
        {P::KIND_CATHEDRAL, kMe, true},   {P::KIND_NORMAL, kMe, false},  {P::KIND_FARM, kMe, false},
        {P::KIND_ESTATE, kOther, false},  {P::KIND_ESTATE, -1, false},
    };
    static constexpr float kOrigin[3] = {0, 0, 0};
    for (const Case& c : cases)
    {
        SetUp();
        // Parcels 1 and 2 from SetUp are removed so that parcel 2 can be created again with the
        // kind of the case.
        Parcels().Clear();
        cRegion region;
        region.m_iOccupier = c.occupier;
        cServerResourceParcel& p = *Parcels().CreateParcel(c.kind, 2, kOrigin);
        // The owner is house 1 in every case, so a raze that goes through shows that the region's
        // occupier decides, not the parcel's owner.
        p.m_iOwner = kOther;
        p.m_pRegion = &region;
        Army(1, kMe, 40, 10);   // on parcel 2
        Me().AddSelectedArmy(kMe, 1, true);
        Me().RazeWithSelectedArmies();
        EXPECT_EQ(c.razed ? std::vector<std::string>{"Raze 1 2"} : std::vector<std::string>{}, m_pMessages->m_Lines)
            << c.kind << " occupied by " << c.occupier;
        // The region is a local of this loop pass, so the parcel must let go of it before it is
        // destroyed.
        p.m_pRegion = nullptr;
        TearDown();
    }
}

TEST_F(UserTest, SettingSailFromTheShoreSelectsTheArmiesThatSailed)
{
    Army(1, kMe, 10, 10);
    Army(2, kMe, 11, 10, kGarrison);
    for (int32_t id : {1, 2})
        Me().AddSelectedArmy(kMe, id, true);
    // No army stands on a friendly port: nothing sails, the selection stays.
    EXPECT_FALSE(Me().OrderSelectionSeaTravelToTile(50, 50));
    EXPECT_EQ((std::vector<int32_t>{1, 2}), SelectedArmies(Me()));
    EXPECT_TRUE(m_pMessages->m_Lines.empty());
}

TEST_F(UserTest, CallToArmsTakesTheParcelsThatCanAnswer)
{
    // Parcels 3..5 are the user's cities; 3 has a vassal and a garrison, 4 a
    // vassal only, 5 a garrison without vassal.
    static constexpr float kOrigin[3] = {0, 0, 0};
    std::vector<cServerResourceArmy*> garrisons;
    for (int32_t id : {3, 4, 5})
    {
        cServerResourceParcel& p = *Parcels().CreateParcel(cServerResourceParcel::KIND_CITY, id, kOrigin);
        p.m_iOwner = kMe;
        // Vassals get the IDs 43 and 44 for parcels 3 and 4, garrisons the IDs 13 and 15 for
        // parcels 3 and 5. Only parcel 3 has both.
        if (id != 5)
        {
            m_Vassals.AddInGameVassal(std::make_unique<cVassal>(), 40 + id);
            p.GetParcelData().m_iVassalID = 40 + id;
        }
        if (id != 4)
        {
            garrisons.push_back(&Army(10 + id, kMe, 2, 2, kGarrison));
            p.GetGarrisonList().Add(garrisons.back());
        }
        ASSERT_TRUE(Me().AddSelectedParcel(kMe, id));
    }
    GetSoundManager().m_LastSample.clear();
    // A set voice byte means the click has already been used by an earlier order, and then the
    // whole call is dropped, not just its sound.
    uint8_t voice = 1;
    Me().CallSelectedParcelsToArms(7, 8, &voice);
    EXPECT_TRUE(m_pMessages->m_Lines.empty()) << "a voice already played";
    voice = 0;
    Me().CallSelectedParcelsToArms(7, 8, &voice);
    // One request for parcel 3 with the target tile (7, 8); parcels 4 and 5 are selected too but
    // each lacks one of the two needs.
    EXPECT_EQ(std::vector<std::string>{"CallToArms 3 7 8"}, m_pMessages->m_Lines);
    EXPECT_EQ(u"Audio\\Wavs\\Interface\\click.wav", GetSoundManager().m_LastSample);
    EXPECT_EQ(80, GetSoundManager().m_iLastSampleVolume);
    EXPECT_EQ(1, voice);
    // The lists hold pointers to the armies made above, so they are emptied while those armies
    // still exist. Parcel 4 never got an entry.
    for (int32_t id : {3, 5})
        Parcels().GetParcel(id)->GetGarrisonList().Clear();
}

TEST_F(UserTest, ShowNextArmyWalksTheUsersFieldArmiesInListOrder)
{
    // List order 5, 2, 9, 7: 2 is another house's, 9 a garrison, 7 in combat.
    Army(5, kMe, 5, 5);
    Army(2, kOther, 6, 6);
    Army(9, kMe, 7, 7, kGarrison);
    Army(7, kMe, 8, 8, cServerResourceArmyData::FLAG_IN_COMBAT);
    std::vector<int32_t> shown;
    // The first call shows 5, the second skips 2 and 9 and shows 7, and the third finds nothing
    // after 7 and starts again at 5. The order is that of the list, not of the IDs.
    for (int32_t i = 0; i < 3; ++i)
    {
        Me().ShowNextArmy(false);
        shown.push_back(Me().m_iLastArmyShown);
    }
    EXPECT_EQ((std::vector<int32_t>{5, 7, 5}), shown);
    // With no army shown last, the search begins at the head of the list.
    Me().m_iLastArmyShown = -1;
    Me().ShowNextArmy(true);
    EXPECT_EQ(7, Me().m_iLastArmyShown) << "in combat only";
    // Starting after 7 there is no other army in combat, so the fallback is the first army the
    // user can be shown, even though 5 is not fighting.
    Me().ShowNextArmy(true);
    EXPECT_EQ(5, Me().m_iLastArmyShown) << "none further in combat: the first army";
}

// ---- mercenary actions ------------------------------------------------------------------

TEST_F(UserTest, MercenaryTargetModes)
{
    struct Case
    {
        int32_t kind, subType;
        int32_t mode;
        bool pending;
        const char16_t* posted;
    };
    // The mode depends on kind and subtype together: 6/1, 6/9 and 7/4 all share mode 1. 6/5 has no
    // target mode, so it posts its text but leaves nothing pending.
    const std::vector<Case> cases = {
        {6, 0, 0, true, u"T_AgentType_Spy"},
        {6, 1, 1, true, u"T_AgentType_Saboteur"},
        {6, 9, 1, true, u"T_AgentType_DisillusionedPeasantry"},
        {6, 3, 2, true, u"T_AgentType_FairMaiden"},
        {6, 8, 3, true, u"T_AgentType_CorruptCardinal"},
        {6, 5, -1, false, u"T_AgentType_DestituteMonks"},
        {7, 4, 1, true, u"T_RetainerType_HolyScholars"},
    };
    std::vector<std::u16string> keys;
    for (const Case& c : cases)
        keys.emplace_back(c.posted);
    // All keys are gathered first because one mapping serves the whole loop.
    const ScopedTokenTexts texts(ScopedTokenTexts::Identity(keys));
    for (const Case& c : cases)
    {
        cUIMessageSystem::Get().Clear();
        Me().SetMercenaryAction(c.kind, c.subType, 12);
        EXPECT_EQ(c.mode, Me().m_iMercenaryTargetMode) << c.kind << "/" << c.subType;
        EXPECT_EQ(c.pending, Me().HasPendingMercenaryAction()) << c.kind << "/" << c.subType;
        EXPECT_EQ(PendingUIMessages(), std::vector<std::u16string>{c.posted}) << c.kind << "/" << c.subType;
        // An action of -1 cancels the pending one, so the next case does not start in targeting.
        Me().SetMercenaryAction(-1, -1, -1);
        EXPECT_FALSE(Me().HasPendingMercenaryAction());
    }
}

TEST_F(UserTest, APendingPromptIsPostedAgainAfterFifteenSeconds)
{
    // The action belongs to vassal 12, who must be in the table; otherwise the first tick would
    // cancel it before any prompt is repeated.
    m_Vassals.AddInGameVassal(std::make_unique<cVassal>(), 12);
    cUIMessageSystem::Get().Clear();
    Me().SetMercenaryAction(6, 1, 12);
    // Setting the action posts a prompt at once, so repeats are counted from here rather than from
    // zero.
    const size_t after = cUIMessageSystem::Get().GetPending().size();
    // 225 ticks at 15 a second make 15 seconds. The prompt repeats only when the count passes 225,
    // so the 225th tick is still silent and the 226th posts and sets the count back to 0.
    for (int32_t tick = 1; tick <= 225; ++tick)
        Me().UpdateMercenaryAction();
    EXPECT_EQ(after, cUIMessageSystem::Get().GetPending().size()) << "225 ticks is the 15-second mark";
    Me().UpdateMercenaryAction();
    EXPECT_EQ(after + 1, cUIMessageSystem::Get().GetPending().size()) << "the 226th tick posts again";
    EXPECT_EQ(0, Me().m_iMercenaryPromptTicks);

    // The mercenary's vassal goes: the action is cancelled on the next tick.
    g_pVassalSystem = nullptr;
    Me().UpdateMercenaryAction();
    EXPECT_FALSE(Me().HasPendingMercenaryAction());
}

TEST_F(UserTest, AMercenaryNeedsATargetOfItsKind)
{
    using P = cServerResourceParcel;
    struct Case
    {
        const char* name;
        int32_t type, subType;
        int32_t estateKind, otherKind;   // the region's estate parcel and one more parcel
        uint32_t estateFlags;
        uint32_t foreignArmyFlags;        // house 1's army
        bool answer;
    };
    constexpr uint32_t kAboard = cServerResourceArmyData::FLAG_ON_SHIP;
    // The foreign army counts for the fair maiden only when it is not aboard a ship. The merchant
    // needs both a castle as the estate and a town: a plain estate fails, and so does estate flag
    // 0x1000. The alewife fails for want of a farm, while the mason is content with the castle
    // alone.
    const std::vector<Case> cases = {
        {"a spy always", VASSAL_AGENT, 0, P::KIND_ESTATE, P::KIND_FARM, 0, kAboard, true},
        {"a fair maiden and an army outside", VASSAL_AGENT, 3, P::KIND_ESTATE, P::KIND_FARM, 0, 0, true},
        {"a fair maiden and only an army aboard", VASSAL_AGENT, 3, P::KIND_ESTATE, P::KIND_FARM, 0, kAboard, false},
        {"a merchant and a town under a castle", VASSAL_RETAINER, 0, P::KIND_CASTLE, P::KIND_TOWN, 0, 0, true},
        {"a merchant under a plain estate", VASSAL_RETAINER, 0, P::KIND_ESTATE, P::KIND_TOWN, 0, 0, false},
        {"a merchant where a retainer serves", VASSAL_RETAINER, 0, P::KIND_CASTLE, P::KIND_TOWN, 0x1000, 0, false},
        {"an alewife without farm", VASSAL_RETAINER, 1, P::KIND_CASTLE, P::KIND_TOWN, 0, 0, false},
        {"a mason and a castle", VASSAL_RETAINER, 5, P::KIND_CASTLE, P::KIND_FARM, 0, 0, true},
        {"a captain", VASSAL_MERCENARY_CAPTAIN, 0, P::KIND_ESTATE, P::KIND_FARM, 0, 0, true},
    };
    static constexpr float kOrigin[3] = {0, 0, 0};
    for (const Case& c : cases)
    {
        SetUp();
        // The list is emptied so that the two houses added next take the IDs 0 and 1, matching kMe
        // and kOther.
        gGame.m_PlayerList.Clear();
        cPlayer& house = *gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
        gGame.m_PlayerList.Add();
        cRegion* pRegion = gGame.GetRegion(1);
        ASSERT_NE(nullptr, pRegion) << c.name;
        // The asking house holds region 1, so the estate and the other parcel linked to that
        // region below are the ones searched for a retainer's place.
        house.m_OwnedRegions = {1};
        Parcels().Clear();
        P& estate = *Parcels().CreateParcel(c.estateKind, 3, kOrigin);
        P& other = *Parcels().CreateParcel(c.otherKind, 4, kOrigin);
        // Adds the bits to those the parcel was created with instead of replacing them.
        estate.GetParcelData().m_uFlags |= c.estateFlags;
        pRegion->m_pEstateParcel = &estate;
        pRegion->m_ParcelObjects = {&estate, &other};
        Army(1, kOther, 40, 40, c.foreignArmyFlags);
        cVassal vassal;
        vassal.m_iType = c.type, vassal.m_uSubType = uint8_t(c.subType);
        cMercenary mercenary;
        mercenary.m_pVassal = &vassal;
        EXPECT_EQ(c.answer, MercenaryHasTarget(kMe, &mercenary)) << c.name;
        // Asked again with nothing else changed: a house out of the game gets no target, even for
        // the spy and the captain.
        house.m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
        EXPECT_FALSE(MercenaryHasTarget(kMe, &mercenary)) << c.name << ": out of the game";
        // The region belongs to the game and not to this case, so its pointers to the parcels are
        // dropped before those parcels go.
        pRegion->m_pEstateParcel = nullptr;
        pRegion->m_ParcelObjects.clear();
        gGame.m_PlayerList.Clear();
        TearDown();
    }
}

TEST_F(UserTest, AReplacementOfferResumesTargeting)
{
    // The offer is only stored; nothing counts as pending until targeting is resumed, which takes
    // over kind 7, subtype 2 and vassal 31 and sets the mode to 1.
    Me().SetPendingRetainerReplacement(7, 2, 31, 5);
    EXPECT_FALSE(Me().HasPendingMercenaryAction());
    Me().ResumeMercenaryTargeting();
    EXPECT_EQ((std::vector<int32_t>{7, 2, 31, 1}), (std::vector<int32_t>{Me().m_iMercenaryKind, Me().m_iMercenarySubType,
                                                                         Me().m_iMercenaryVassalID,
                                                                         Me().m_iMercenaryTargetMode}));
}
// ---- script functions -------------------------------------------------------------------

class UserScriptTest : public UserTest
{
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        m_pInterp = std::make_unique<GSInterpreter>(GetGameOperatorTable(), GetGameConstantTable(), 0, 0,
                                                    GS_NAME_CAPACITY);
        // Errors are gathered here as UTF-8 instead of being read from the result of a run: Run
        // expects ExecuteString to succeed even for scripts with bad operands.
        m_pInterp->m_ErrorOutputHook = [this](const char16_t* pText) {
            m_Errors.push_back(U16ToUtf8(pText));
            return 1;
        };
    }
    // Runs the text and answers the operand stack, bottom first.
    std::string Run(const std::string& text)
    {
        // Operands left by an earlier run would show up in this answer, or feed an operator that
        // is meant to find too few.
        m_pInterp->ClearOperands();
        EXPECT_TRUE(m_pInterp->ExecuteString(Utf8ToU16(text))) << text;
        std::string out;
        // Index 0 is the top of the stack, so counting down gives the operands in the order they
        // were pushed.
        for (int32_t i = m_pInterp->OperandCount() - 1; i >= 0; --i)
            out += (out.empty() ? "" : " ") + U16ToUtf8(m_pInterp->ObjectToText(m_pInterp->OperandAt(i), false));
        return out;
    }

    std::unique_ptr<GSInterpreter> m_pInterp;
    std::vector<std::string> m_Errors;
};

TEST_F(UserScriptTest, TheUserAndItsSelectionFromScripts)
{
    for (int32_t id = 1; id <= 101; ++id)
        Army(id, kMe, id % 60 + 1, id / 60 + 1);
    std::string text;
    // The player comes first, then the army: "0 7 addselectedunit" adds army 7 for player 0.
    for (int32_t id = 1; id <= 101; ++id)
        text += "0 " + std::to_string(id) + " addselectedunit ";
    // The operator takes both operands and pushes nothing, even for the army it refuses.
    EXPECT_EQ("", Run(text));
    EXPECT_EQ(100, Me().GetSelectedArmyCount()) << "the 101st is refused";
    EXPECT_EQ("", Run("1 200 addselectedunit"));
    EXPECT_EQ(100, Me().GetSelectedArmyCount());

    Me().ClearSelection();
    EXPECT_EQ("", Run("0 3 addselectedunit 0 7 addselectedunit 0 5 addselectedunit"));
    // With an empty procedure the IDs are simply left on the stack, which shows that they come in
    // the order of selection and not sorted.
    EXPECT_EQ("3 7 5", Run("{ } enum_selected_armies"));
    EXPECT_EQ("0", Run("currentuser"));
    // setdefaultuser takes the player from this global. The user was 0 until now, so 2 is a real
    // change and empties the selection.
    gScenarioDefaultHouse = 2;
    EXPECT_EQ("2", Run("setdefaultuser currentuser"));
    EXPECT_EQ(0, Me().GetSelectedArmyCount()) << "a new player starts without a selection";
    // A global that the fixture does not reset, so the test puts it back itself.
    gScenarioDefaultHouse = -1;
}

TEST_F(UserScriptTest, BadOperandsAreReported)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    // Wrong types and missing operands both have to be reported. Some errors name the operator's
    // function and others only the general cause, so just a part of the text is compared.
    const std::vector<Case> cases = {
        {"0 \"a\" addselectedunit", "SF_addselectedunit"},
        {"addselectedunit", "SF_addselectedunit"},
        {"5 enum_selected_armies", "Invalid Operand"},
        {"3 \"b\" WithdrawSurrenderFromRL", "SF_WithdrawSurrenderFromRL"},
        {"\"yes\" ReplaceRetainer", "Invalid Operand Type"},
        {"ReplaceRetainer", "Underflow"},
    };
    for (const Case& c : cases)
    {
        m_Errors.clear();
        Run(c.text);
        ASSERT_FALSE(m_Errors.empty()) << c.text;
        // One fault may be reported in several pieces, so they are joined and searched as a whole.
        std::string all;
        for (const std::string& e : m_Errors)
            all += e + "|";
        EXPECT_NE(std::string::npos, all.find(c.error)) << c.text << ": " << all;
        // An operator that rejects its operands must not have sent a request first.
        EXPECT_TRUE(m_pMessages->m_Lines.empty()) << c.text;
    }
}

TEST_F(UserScriptTest, TheRetainerAnswer)
{
    Me().SetPendingRetainerReplacement(7, 2, 31, 5);
    // Yes sends the stored offer at once: player 0, then 7, 2, 31 and 5 as they were given above.
    // Nothing stays pending.
    Run("1 ReplaceRetainer");
    EXPECT_EQ(std::vector<std::string>{"MercenaryTarget 0 7 2 31 5 1"}, m_pMessages->m_Lines);
    EXPECT_FALSE(Me().HasPendingMercenaryAction());
    // The offer's values are still there after the first answer, so no can resume targeting with
    // vassal 31. It sends nothing, and the count of requests stays at 1.
    Run("0 ReplaceRetainer");
    EXPECT_EQ(1u, m_pMessages->m_Lines.size()) << "no means targeting again";
    EXPECT_TRUE(Me().HasPendingMercenaryAction());
    EXPECT_EQ(31, Me().m_iMercenaryVassalID);
}
}  // namespace
