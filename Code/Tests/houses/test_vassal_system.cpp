// The vassal system: vassal IDs, the available, homeless, captured and dead
// pools, the "GameVassalSystem" chunk and the client mirrors.
#include <vector>

#include "VassalFixture.h"
#include "core/ByteStream.h"

namespace
{
// A given ID is used as it is and pushes the next free ID past itself only when it is higher: 40
// moves 12 to 41, while 5 leaves 41 alone. An ID of -1 asks for the next free one, so it yields 41
// and moves the counter to 42.
TEST_F(VassalTest, NextVassalIDRules)
{
    cVassalDB& db = m_Vassals->GetDB();
    db.m_iNextVassalID = 12;
    const struct
    {
        int32_t given, used, next;
    } steps[] = {{40, 40, 41}, {5, 5, 41}, {-1, 41, 42}};
    for (const auto& s : steps)
    {
        EXPECT_EQ(db.RegisterVassal(std::make_unique<cVassal>(), s.given), s.used);
        EXPECT_EQ(db.m_iNextVassalID, s.next);
        EXPECT_EQ(db.Find(s.used)->m_iVassalID, s.used);
    }
}

TEST_F(VassalTest, EveryVassalIsVisitedInTableOrder)
{
    // Buckets by ID AND 1023, each in entry order: 64 and 1088 share one, 63
    // and 1023 lie at the ends of a word of the buckets' marks.
    cVassalDB& db = m_Vassals->GetDB();
    auto visited = [&] {
        std::vector<int32_t> ids;
        db.ForEachVassal([&](const cVassal& v) { ids.push_back(v.m_iVassalID); });
        return ids;
    };
    // Entered out of bucket order on purpose. The buckets are 64, 1023, 64, 63, 2 and 16 (1040 AND
    // 1023), so 1040 is visited between 2 and 63, and 1088 before 64 because it was entered first.
    for (int32_t id : {1088, 1023, 64, 63, 2, 1040})
        db.RegisterVassal(std::make_unique<cVassal>(), id);
    EXPECT_EQ(visited(), (std::vector<int32_t>{2, 1040, 63, 1088, 64, 1023}));
    // A vassal added again under his ID takes the end of his bucket.
    db.RegisterVassal(std::make_unique<cVassal>(), 1088);
    // There are still six entries: the new vassal replaced the earlier holder of ID 1088 and did
    // not join him.
    EXPECT_EQ(visited(), (std::vector<int32_t>{2, 1040, 63, 64, 1088, 1023}));
    // Removed vassals are not visited; their buckets may fill again.
    for (int32_t id : {63, 1088, 1023, 2})
        db.RemoveVassal(db.Find(id));
    // Bucket 64 held 64 and then 1088, so taking out its last entry must leave the first
    // reachable. The other three removals empty their buckets completely.
    EXPECT_EQ(visited(), (std::vector<int32_t>{1040, 64}));
    db.RegisterVassal(std::make_unique<cVassal>(), 1023);
    EXPECT_EQ(visited(), (std::vector<int32_t>{1040, 64, 1023}));
    db.DeleteAll();
    EXPECT_TRUE(visited().empty());
}

// Vassals with requirements have a counter of their own and are left out of the counts by power
// level. The search consults the level count before it looks through the pool, so a pool holding
// nothing but special vassals yields null even for a perfect match.
TEST_F(VassalTest, GetAvailableVassalCountsRequirementsApart)
{
    cVassal* special = TableVassal(1, VASSAL_KNIGHT, POWER_COMMON);
    AddRequirement(special, 0, 1);
    ASSERT_TRUE(m_Vassals->AddAvailableVassal(special));
    EXPECT_FALSE(m_Vassals->AddAvailableVassal(special));
    // He matches, but no Common vassal without requirements is counted.
    EXPECT_EQ(m_Vassals->GetAvailableVassal(VASSAL_KNIGHT, POWER_COMMON, true), nullptr);
    // A serf is enough to let the search for a knight go ahead, because the count that is
    // consulted is by level and not by type.
    cVassal* plain = TableVassal(2, VASSAL_SERF, POWER_COMMON);
    m_Vassals->AddAvailableVassal(plain);
    // Now the level is counted and the first matching vassal is the special one.
    EXPECT_EQ(m_Vassals->GetAvailableVassal(VASSAL_KNIGHT, POWER_COMMON, true), special);
    // Passing true took the special vassal out of the pool. The requirements counter drops to 0,
    // while the Common count stays at 1 for the serf.
    EXPECT_EQ(m_Vassals->GetAvailableWithRequirements(), 0);
    EXPECT_EQ(m_Vassals->GetAvailableByLevel(POWER_COMMON), 1);
    EXPECT_EQ(m_Vassals->GetAvailablePool().size(), 1u);
    // With false the vassal is returned but stays in the pool, as the unchanged size shows.
    EXPECT_EQ(m_Vassals->TakeAvailableVassalByID(2, false), plain);
    EXPECT_EQ(m_Vassals->GetAvailablePool().size(), 1u);
}

// Region 3 is held by player 1, and the first vassal in the pool has his home there. Player 0 must
// pass over him and gets the second, while player 1 gets him as the first match.
TEST_F(VassalTest, NonSpecialVassalsWhoseHomeIsHeldElsewhereAreSkipped)
{
    AddHouses(2);
    HeldRegion(3, 1);
    cVassal* elsewhere = TableVassal(1, VASSAL_KNIGHT, POWER_REGIONAL);
    elsewhere->MakeRegionVassal(3);
    cVassal* free = TableVassal(2, VASSAL_CLERGY, POWER_REGIONAL);
    m_Vassals->AddAvailableVassal(elsewhere);
    m_Vassals->AddAvailableVassal(free);
    EXPECT_EQ(m_Vassals->GetPlayerNonSpecialVassal(0, POWER_REGIONAL, false), free);
    EXPECT_EQ(m_Vassals->GetPlayerNonSpecialVassal(1, POWER_REGIONAL, false), elsewhere);
}

// A scenario's Regional and Kingdom vassals need a home of their kind.
TEST_F(VassalTest, ScenarioValidationNamesRegionalAndKingdomVassalsWithoutAHome)
{
    cVassal* housed = TableVassal(1, VASSAL_KNIGHT, POWER_REGIONAL);
    housed->MakeRegionVassal(3);
    // He has a home ID, but of a kingdom. A Regional vassal needs a region, so the kind of home is
    // checked as well as its presence.
    cVassal* wrongKind = TableVassal(2, VASSAL_CLERGY, POWER_REGIONAL);
    wrongKind->MakeKingdomVassal(4);
    // Home ID 0 counts as no home, so this Kingdom vassal is reported although his home is of the
    // right kind.
    cVassal* kingless = TableVassal(3, VASSAL_KNIGHT, POWER_KINGDOM);
    kingless->MakeKingdomVassal(0);
    // Common vassals need no home and must not show up in the report.
    cVassal* common = TableVassal(4, VASSAL_SERF, POWER_COMMON);
    for (cVassal* v : {housed, wrongKind, kingless, common})
        m_Vassals->AddAvailableVassal(v);
    std::u16string report;
    EXPECT_FALSE(m_Vassals->ValidateScenarioVassals(report));
    // A vassal may have no name, and building a string from a null pointer is undefined, so the
    // expected text uses an empty name then.
    const std::u16string wrongName = wrongKind->GetName() ? wrongKind->GetName() : u"";
    const std::u16string kinglessName = kingless->GetName() ? kingless->GetName() : u"";
    EXPECT_EQ(report, u"\nRegion Vassal 2 Name = " + wrongName + u" is not assigned to a Region!" +
                          u"\nKingdom Vassal 3 Name = " + kinglessName + u" is not assigned to a Kingdom!");
    kingless->MakeKingdomVassal(5);
    wrongKind->MakeRegionVassal(7);
    // Emptied first, so that the check below shows that the successful validation wrote nothing.
    report.clear();
    EXPECT_TRUE(m_Vassals->ValidateScenarioVassals(report));
    EXPECT_TRUE(report.empty());
}

// Three ways out of the homeless pool. The region vassal would go to the owner of region 4, but
// that house is defeated. The plain knight returns to the court of the player he still carries.
// The special vassal becomes available although he carries the same player.
TEST_F(VassalTest, HomelessVassalsGoHome)
{
    AddHouses(2);
    gGame.GetPlayer(1)->m_OwnedRegions = {4};
    gGame.GetPlayer(1)->SetDefeated();
    cVassal* regionVassal = TableVassal(1, VASSAL_KNIGHT, POWER_REGIONAL);
    regionVassal->MakeRegionVassal(4);
    cVassal* houseKnight = TableVassal(2, VASSAL_KNIGHT, POWER_COMMON);
    // The player ID is kept while he is homeless; it is what leads him back to house 0.
    houseKnight->SetPlayerID(0);
    cVassal* special = TableVassal(3, VASSAL_KNIGHT, POWER_COMMON);
    AddRequirement(special, 0, 1);
    special->SetPlayerID(0);
    for (cVassal* v : {regionVassal, houseKnight, special})
        m_Vassals->AddHomelessVassal(v);
    EXPECT_TRUE(regionVassal->m_iFlags & cVassal::FLAG_HOMELESS);
    m_Vassals->DisbandedHomelessArmy();
    EXPECT_TRUE(m_Vassals->GetHomelessPool().empty());
    // The region's owner is out of the game: the available pool.
    const auto& pool = m_Vassals->GetAvailablePool();
    EXPECT_NE(std::find(pool.begin(), pool.end(), regionVassal), pool.end());
    EXPECT_NE(std::find(pool.begin(), pool.end(), special), pool.end());
    EXPECT_TRUE(gGame.GetPlayer(0)->HasUnassignedVassal(houseKnight));
    // The homeless mark must go together with the pool entry, or he would be at court and homeless
    // at once.
    EXPECT_FALSE(houseKnight->m_iFlags & cVassal::FLAG_HOMELESS);
}

// The first kill takes the vassal out of his house, clears his player, sets the dead flag and
// lists him. The second must notice this and leave the dead list at one entry.
TEST_F(VassalTest, KilledTwiceIsDeadOnce)
{
    cPlayer* house = AddHouses(1);
    cVassal* v = TableVassal(9, VASSAL_KNIGHT, POWER_COMMON);
    house->AddVassal2AssignedPool(v);
    m_Vassals->KillVassal(v);
    m_Vassals->KillVassal(v);
    EXPECT_EQ(m_Vassals->GetDeadList().size(), 1u);
    EXPECT_TRUE(m_Vassals->IsDead(9));
    EXPECT_FALSE(house->HasAssignedVassal(v));
    EXPECT_EQ(v->m_iPlayerID, -1);
    EXPECT_TRUE(v->m_iFlags & cVassal::FLAG_DEAD);
    EXPECT_EQ(m_Vassals->FindVassal(9), v);  // stays in the table
}

// Capture works from either pool of a house: the knight at court and the one in the field both
// leave it. Unlike a move to the unassigned pool, capture does not reset the parcel.
TEST_F(VassalTest, CapturedKnightsLeaveTheirHouse)
{
    cPlayer* house = AddHouses(1);
    cVassal* court = TableVassal(1, VASSAL_KNIGHT, POWER_COMMON);
    cVassal* field = TableVassal(2, VASSAL_KNIGHT, POWER_COMMON);
    house->AddVassal2UnassignedPool(court, true);
    house->AddVassal2AssignedPool(field);
    field->m_iAssignedParcel = 7;
    m_Vassals->AddCapturedKnightVassal(court);
    m_Vassals->AddCapturedKnightVassal(field);
    EXPECT_EQ(m_Vassals->GetCapturedPool().size(), 2u);
    EXPECT_TRUE(house->m_UnassignedVassals.empty());
    EXPECT_TRUE(house->m_AssignedVassals.empty());
    EXPECT_EQ(field->m_iAssignedParcel, 7);  // kept for the ransom
    EXPECT_EQ(m_Vassals->TakeCapturedVassalByID(2), field);
    EXPECT_EQ(m_Vassals->GetCapturedPool().size(), 1u);
}

// Gives the saved chunk as plain bytes, so that tests can load it again, alter it or compare two
// saves.
std::vector<uint8_t> SaveChunk(const cVassalSystem& system)
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    system.Save(out);
    return bytes;
}

// Puts vassals in the available, homeless and captured pools and adds one made in play, then loads
// the chunk into the same system and saves once more. Equal bytes also cover the fields and the
// order of lists that are not checked one by one.
TEST_F(VassalTest, SavedPoolsLoadTheSame)
{
    for (int32_t id = 1; id <= 4; ++id)
        TableVassal(id, VASSAL_KNIGHT, POWER_COMMON);
    cVassal* special = m_Vassals->GetDB().Find(2);
    AddRequirement(special, 0, 2);
    m_Vassals->AddAvailableVassal(m_Vassals->GetDB().Find(1));
    m_Vassals->AddAvailableVassal(special);
    m_Vassals->AddHomelessVassal(m_Vassals->GetDB().Find(3));
    AddHouses(1);
    cVassal* captured = m_Vassals->GetDB().Find(4);
    gGame.GetPlayer(0)->AddVassal2UnassignedPool(captured, true);
    m_Vassals->AddCapturedKnightVassal(captured);
    cVassal* made = m_Vassals->InGameCreateVassal(VASSAL_SERF, POWER_LESSER, nullptr, 30, 10);
    made->m_iBarredHouse = 3;
    m_Vassals->AddAvailableVassal(made);
    // Set again after he was pooled, so that the saved record holds 3 whatever the add does to
    // this field.
    made->m_iBarredHouse = 3;
    const std::vector<uint8_t> bytes = SaveChunk(*m_Vassals);

    // The table vassals' bindings are reset and the in-game vassal destroyed by the load.
    cByteReader in(bytes.data(), bytes.size());
    // The pointer to the vassal made in play is dead after this call, so from here vassals are
    // looked up by ID or through the pools.
    ASSERT_TRUE(m_Vassals->Load(in, kVassalDataVersion));
    EXPECT_EQ(in.Remaining(), 0u);
    EXPECT_EQ(m_Vassals->GetAvailablePool().size(), 3u);
    EXPECT_EQ(m_Vassals->GetHomelessPool().size(), 1u);
    EXPECT_EQ(m_Vassals->GetCapturedPool().size(), 1u);
    EXPECT_EQ(m_Vassals->GetInGameList().size(), 1u);
    // The three available vassals are a plain Common knight, a special Common knight and the
    // Lesser serf. The special one counts as 1 with requirements and not under Common, but he does
    // count as a knight, which makes 2.
    EXPECT_EQ(m_Vassals->GetAvailableWithRequirements(), 1);
    EXPECT_EQ(m_Vassals->GetAvailableByLevel(POWER_COMMON), 1);
    EXPECT_EQ(m_Vassals->GetAvailableByLevel(POWER_LESSER), 1);
    EXPECT_EQ(m_Vassals->GetAvailableByType(VASSAL_KNIGHT), 2);
    EXPECT_TRUE(m_Vassals->FindVassal(3)->m_iFlags & cVassal::FLAG_HOMELESS);
    // The table vassals use the IDs 1 to 4 and the one made in play got 5, so the next is 6 after
    // the load as before.
    EXPECT_EQ(m_Vassals->GetDB().m_iNextVassalID, 6);
    const std::vector<uint8_t> again = SaveChunk(*m_Vassals);
    // The sizes must agree before the loop, which indexes the second save by the length of the
    // first.
    ASSERT_EQ(again.size(), bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_EQ(again[i], bytes[i]) << "byte " << i;
}

TEST_F(VassalTest, BindingRecordsOfVersion3KeepTheBarredHouse)
{
    cVassal* v = TableVassal(1, VASSAL_KNIGHT, POWER_COMMON);
    // Home 6 and player 2 differ from the 9 and 1 in the record, so the checks can pass only if
    // the load really replaced them.
    v->m_iHomeID = 6;
    v->m_iPlayerID = 2;
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    out.WriteS32(2);
    out.WriteU32(1);
    for (int32_t f : {1, -1, -1, 0, -1, 1, -1})  // ID, knight, mercenary, flags, parcel, player, killed by
        out.WriteS32(f);
    out.WriteS32(9);  // home ID (version 3 has no barred house)
    // The five empty lists also guard the record's length: a reader that expected a ninth value
    // would swallow the first of these counts and run out of bytes at the last.
    for (int32_t list = 0; list < 5; ++list)
        out.WriteU32(0);
    // Any value other than -1 will do here; it makes the reset by the load visible.
    v->m_iBarredHouse = 4;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(m_Vassals->Load(in, 3));
    EXPECT_EQ(v->m_iHomeID, 9);
    EXPECT_EQ(v->m_iPlayerID, 1);
    EXPECT_EQ(v->m_iBarredHouse, -1);  // reset by the load, not read
}

// Whether a vassal was made in play is never taken from a file: a table
// vassal whose binding record says so survives the next load, and a full
// record that does not say so is still a vassal of the game.
TEST_F(VassalTest, TheMadeInPlayMarkIsTheVassalsOwnNotTheFiles)
{
    TableVassal(1, VASSAL_KNIGHT, POWER_COMMON);
    cVassal* made = m_Vassals->InGameCreateVassal(VASSAL_SERF, POWER_LESSER, nullptr, 30, 10);
    const int32_t madeId = made->m_iVassalID;
    // The marks are swapped just for the save, so the chunk says the wrong thing about both
    // vassals. They are put back before loading, because the first load has to start from a
    // correct state.
    made->m_iFlags &= ~cVassal::FLAG_IN_GAME;
    m_Vassals->GetDB().Find(1)->m_iFlags |= cVassal::FLAG_IN_GAME;
    const std::vector<uint8_t> bytes = SaveChunk(*m_Vassals);
    m_Vassals->GetDB().Find(1)->m_iFlags &= ~cVassal::FLAG_IN_GAME;
    made->m_iFlags |= cVassal::FLAG_IN_GAME;
    // One load is not enough. Had the first believed the file, vassal 1 would carry the mark, and
    // it is the second load that would destroy him as one made in play.
    for (int pass = 0; pass < 2; ++pass)
    {
        cByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(m_Vassals->Load(in, kVassalDataVersion)) << pass;
        ASSERT_NE(m_Vassals->GetDB().Find(1), nullptr) << pass;
        EXPECT_FALSE(m_Vassals->GetDB().Find(1)->m_iFlags & cVassal::FLAG_IN_GAME) << pass;
        ASSERT_NE(m_Vassals->GetDB().Find(madeId), nullptr) << pass;
        EXPECT_TRUE(m_Vassals->GetDB().Find(madeId)->m_iFlags & cVassal::FLAG_IN_GAME) << pass;
        EXPECT_EQ(m_Vassals->GetInGameList().size(), 1u) << pass;
    }
    // Only the sizes can be equal: the flags now saved are the right ones, so the bytes differ,
    // but both vassals still get the same kind of record.
    EXPECT_EQ(SaveChunk(*m_Vassals).size(), bytes.size());
}

// IDs in the pool lists come from the file and may name nobody, whether positive like 77 or
// negative like -5. They are skipped without failing the load, and the known vassal in the same
// list is still added.
TEST_F(VassalTest, ChunkIDsThatNameNoVassalAreIgnored)
{
    TableVassal(1, VASSAL_KNIGHT, POWER_COMMON);
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    out.WriteS32(2);
    out.WriteU32(0);
    out.WriteU32(0);
    out.WriteU32(2);  // available: one known, one unknown
    out.WriteS32(1);
    out.WriteS32(77);
    for (int32_t list = 0; list < 3; ++list)
    {
        out.WriteU32(1);
        out.WriteS32(-5);
    }
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(m_Vassals->Load(in, kVassalDataVersion));
    EXPECT_EQ(m_Vassals->GetAvailablePool().size(), 1u);
    EXPECT_TRUE(m_Vassals->GetDeadList().empty());
    EXPECT_TRUE(m_Vassals->GetCapturedPool().empty());
    // A count past the chunk's end fails the load.
    bytes[12] = 0xFF;
    cByteReader bad(bytes.data(), bytes.size());
    EXPECT_FALSE(m_Vassals->Load(bad, kVassalDataVersion));
}

// Follows one vassal through the server's messages: available, court of player 1, court of player
// 0, captured, dead. Each message must take him out of the place he was in before.
TEST_F(VassalTest, ClientMirrors)
{
    AddHouses(2);
    cVassal* v = TableVassal(5, VASSAL_KNIGHT, POWER_COMMON);
    m_Vassals->AddAvailableVassal(v);
    m_Vassals->ClientProcessVassalAssignedToPlayer(5, 1);
    EXPECT_TRUE(gGame.GetPlayer(1)->HasUnassignedVassal(v));
    EXPECT_TRUE(m_Vassals->GetAvailablePool().empty());
    m_Vassals->ClientProcessVassalMovedFromPlayerToPlayer(5, 1, 0);
    EXPECT_TRUE(gGame.GetPlayer(0)->HasUnassignedVassal(v));
    m_Vassals->ClientProcessVassalMovedToCapturePool(5, 0);
    EXPECT_EQ(m_Vassals->GetCapturedPool().size(), 1u);
    // A player is set by hand, so that the -1 below can come only from the message that follows.
    v->SetPlayerID(0);
    m_Vassals->ClientProcessVassalMovedFromCapturedToVoid(5);
    EXPECT_EQ(v->m_iPlayerID, -1);
    EXPECT_EQ(m_Vassals->GetCapturedPool().size(), 1u);  // he stays there
    // Unknown IDs are ignored.
    m_Vassals->ClientProcessVassalAssignedToPlayer(99, 0);
    m_Vassals->ClientProcessPlayersVassalKilled(99, 0, 1);
    m_Vassals->ClientProcessVassalMovedFromCapturedToVoid(-3);
    EXPECT_TRUE(gGame.GetPlayer(0)->m_UnassignedVassals.empty());
    // The vassal belongs to no house by now, so the player is -1. The last argument is the killer,
    // which the vassal remembers.
    m_Vassals->ClientProcessPlayersVassalKilled(5, -1, 1);
    EXPECT_TRUE(m_Vassals->IsDead(5));
    EXPECT_EQ(v->m_iKilledBy, 1);
}

TEST_F(VassalTest, ClientCreationRepeatsTheServersName)
{
    cPlayer* house = AddHouses(1);
    house->m_iNationality = 0;
    // Names are counted from 0, so index 1 picks Bea, and the number 3 is added as III. The line
    // ends must be stripped in full, or a carriage return would stand between the two.
    const std::string names = "Ada\r\nBea\r\nCora\r\n";
    m_Vassals->GetDB().GetNameTable(0).LoadText(reinterpret_cast<const uint8_t*>(names.data()), names.size());
    cVassal* v = m_Vassals->ClientInGameCreateVassal(33, VASSAL_KNIGHT, POWER_COMMON, -1, 30, 10, 0, 1, 3, 7);
    EXPECT_EQ(v->m_iVassalID, 33);
    EXPECT_EQ(std::u16string(v->GetName()), u"Bea III");
    EXPECT_EQ(v->m_uPortrait, 7);
    // The naming data is shared and global. It must be back at -1 after the creation, or it could
    // affect the next vassal to be named.
    EXPECT_EQ(g_VassalNaming.m_iHouse, -1);
    // These three combinations of type and number are refused with null. For agents the edge is
    // shown from both sides: 10 is refused and 9 is accepted below.
    EXPECT_EQ(m_Vassals->InGameCreateMercenaryVassal(VASSAL_KNIGHT, 0, 1, nullptr, 30, 10), nullptr);
    EXPECT_EQ(m_Vassals->InGameCreateMercenaryVassal(VASSAL_AGENT, 10, 1, nullptr, 30, 10), nullptr);
    EXPECT_EQ(m_Vassals->InGameCreateMercenaryVassal(VASSAL_RETAINER, 7, 1, nullptr, 30, 10), nullptr);
    cVassal* agent = m_Vassals->InGameCreateMercenaryVassal(VASSAL_AGENT, 9, 1, nullptr, 30, 10);
    ASSERT_NE(agent, nullptr);
    m_Vassals->DestroyInGameVassal(agent);
    // Destroying the agent also removes him from the in-game list, which leaves the knight with ID
    // 33. The refused mercenaries never entered it.
    EXPECT_EQ(m_Vassals->GetInGameList().size(), 1u);
}
}  // namespace
