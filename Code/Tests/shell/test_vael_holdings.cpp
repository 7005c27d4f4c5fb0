// "Vael" started headless: every house holds its home regions from the start,
// and a game with those holdings saved, loaded and saved again writes the
// same chunks byte for byte.
#include "VaelScenarioFixture.h"

#include <map>
#include <string>
#include <vector>

#include "SavedChunks.h"
#include "houses/cRegion.h"
#include "maps/cBaseMap.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "houses/cVassal.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "net/cMessageSystem.h"

namespace
{
saved_chunks::Chunks ReadChunks(const char16_t* pFileName)
{
    std::vector<uint8_t> bytes;
    return cFileSystem::ReadWholeFile(pFileName, bytes) ? saved_chunks::ParseChunks(bytes) : saved_chunks::Chunks{};
}

// The scenario's HOUSE_REGION_LIST rows: Aldwyn Ashford (1); Brennar
// Brenmoor (2) and Eastmarch (5); Corvel Corwick (3) and Dunmere (4).
const std::map<int32_t, std::vector<int32_t>> kHome = {{0, {1}}, {1, {2, 5}}, {2, {3, 4}}};

void ExpectHomeHoldings(const char* when)
{
    for (const auto& [id, regions] : kHome)
    {
        SCOPED_TRACE(std::string(when) + ", house " + std::to_string(id));
        const cPlayer* house = gGame.GetPlayer(id);
        ASSERT_NE(house, nullptr);
        EXPECT_EQ(house->GetHomeRegions(), regions);
        EXPECT_EQ(house->GetOwnedRegions(), regions);
        EXPECT_TRUE(house->IsInGame());
        // A house with land has topped up its lesser vassals.
        EXPECT_FALSE(house->m_UnassignedVassals.empty());
        for (int32_t r : regions)
        {
            const cRegion* region = gGame.GetRegion(r);
            ASSERT_NE(region, nullptr);
            EXPECT_EQ(region->m_iOwner, id) << "region " << r;
            EXPECT_EQ(region->m_iOccupier, -1) << "region " << r;
        }
    }
}

// Every army, the garrisons among them, stands on the tile of its position,
// so no house's garrison marks another's land as occupied.
void ExpectArmiesOnTheirTiles(const char* when)
{
    SCOPED_TRACE(when);
    const cBaseMap* map = gGame.GetKingdomMap();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(g_pServerArmyList, nullptr);
    int32_t garrisons = 0;
    for (auto* node = g_pServerArmyList->GetArmies().Head(); node; node = node->next)
    {
        const cServerResourceArmyData& d = node->item->GetArmyData();
        int32_t x = -1, y = -1, atX = -1, atY = -1;
        d.GetTilePosition(x, y);
        d.cServerResourceObjectData::GetTilePosition(map, atX, atY);
        EXPECT_EQ(x, atX) << "army " << d.m_iObjectId;
        EXPECT_EQ(y, atY) << "army " << d.m_iObjectId;
        garrisons += d.IsGarrison() ? 1 : 0;
    }
    EXPECT_GT(garrisons, 0);
    for (int32_t parcel : {1, 2, 3, 4})
        if (const cServerResourceParcel* p = g_pServerParcelTable->GetParcel(parcel))
        {
            EXPECT_FALSE(p->HasHostileArmy()) << "parcel " << parcel;
        }
}

void ExpectSameChunks(const char16_t* pFirst, const char16_t* pAgain)
{
    const saved_chunks::Chunks first = ReadChunks(pFirst), again = ReadChunks(pAgain);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(again.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        const auto& [name, body] = first[i];
        ASSERT_EQ(again[i].first, name);
        EXPECT_TRUE(again[i].second == body)
            << name << ": " << body.size() << " bytes before, " << again[i].second.size()
            << " after, first difference at byte " << saved_chunks::FirstDifference(body, again[i].second);
    }
}
}  // namespace

using VaelHoldingsTest = VaelScenarioTest;

TEST_F(VaelHoldingsTest, EveryHouseHoldsItsHomeRegionsFromTheStartAndASaveLoadsToTheSameChunks)
{
    ASSERT_NO_FATAL_FAILURE(StartVael());
    ExpectHomeHoldings("at the start");
    ExpectArmiesOnTheirTiles("at the start");

    // No tick runs between the saves, so nothing may move. The load runs
    // twice: in the program that saved, and with the vassal system a program
    // started afresh has.
    ASSERT_TRUE(gGame.SaveGameFile(u"holdings_first.qxg"));
    ASSERT_NO_FATAL_FAILURE(LoadAndStart(u"holdings_first.qxg"));
    ExpectHomeHoldings("after the load");
    ExpectArmiesOnTheirTiles("after the load");
    ASSERT_TRUE(gGame.SaveGameFile(u"holdings_again.qxg"));
    ExpectSameChunks(u"holdings_first.qxg", u"holdings_again.qxg");

    NewVassalSystem();
    ASSERT_NO_FATAL_FAILURE(LoadAndStart(u"holdings_first.qxg"));
    ExpectHomeHoldings("after a load with fresh vassal tables");
    ASSERT_TRUE(gGame.SaveGameFile(u"holdings_fresh.qxg"));
    ExpectSameChunks(u"holdings_first.qxg", u"holdings_fresh.qxg");
}

// Over three minutes of play (3,000 ticks) the computer houses work their land:
// they place vassals on it and top their courts up with new vassals. The load
// keeps all of it, with vassal tables as a program started afresh has them: a
// save right after it is the same.
TEST_F(VaelHoldingsTest, AGameWhoseHousesHaveWorkedTheirLandLoadsToTheSameChunks)
{
    ASSERT_NO_FATAL_FAILURE(StartVael());
    const int32_t vassalsAtStart = g_pVassalSystem->GetDB().m_iNextVassalID;
    for (int32_t t = 0; t < 3000; ++t)
    {
        gGame.AdvanceTick();
        GetServerGame().ServerTick();
        gGame.GetMessageSystem()->Update();
    }
    ASSERT_GT(g_pVassalSystem->GetDB().m_iNextVassalID, vassalsAtStart) << "no house made a vassal";
    ASSERT_TRUE(gGame.SaveGameFile(u"acted_first.qxg"));
    NewVassalSystem();
    ASSERT_NO_FATAL_FAILURE(LoadAndStart(u"acted_first.qxg"));
    ASSERT_TRUE(gGame.SaveGameFile(u"acted_again.qxg"));
    ExpectSameChunks(u"acted_first.qxg", u"acted_again.qxg");
}

// "Vael" started by a network game's host and by its client: the armies'
// records name knights by ID, so the knights of the scenario's vassals must
// have the same IDs on both. The host's houses fill their courts with new
// lesser knights at the start, each with a knight of his own, while the
// client makes them only when the host's messages arrive after its load.
TEST_F(VaelHoldingsTest, TheHostAndTheClientGiveTheScenariosVassalsKnightsOfTheSameIDs)
{
    std::unique_ptr<cMessageSystem> singlePlayer = std::move(gGame.m_pMessageSystem);
    std::map<int32_t, int32_t> knightOfVassal[2];
    for (const bool host : {true, false})
    {
        SCOPED_TRACE(host ? "the host" : "the client");
        if (host)
            gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerServer>();
        else
            gGame.m_pMessageSystem = std::make_unique<cMessageSystemMultiplayerClient>();
        ASSERT_NO_FATAL_FAILURE(StartVael());
        int32_t newKnights = 0;
        g_pVassalSystem->GetDB().ForEachVassal([&](cVassal& v) {
            if (!(v.m_iFlags & cVassal::FLAG_IN_GAME) && v.m_iKnightID != -1)
                knightOfVassal[host ? 0 : 1][v.m_iVassalID] = v.m_iKnightID;
            // A knight made with his new vassal, before the vassal had an ID,
            // serves that vassal.
            if ((v.m_iFlags & cVassal::FLAG_IN_GAME) && v.m_iKnightID != -1)
            {
                ++newKnights;
                const cKnight* knight = GetKnightList().FindKnight(v.m_iKnightID);
                ASSERT_NE(knight, nullptr) << "vassal " << v.m_iVassalID;
                EXPECT_EQ(knight->GetData().GetVassalID(), v.m_iVassalID);
            }
        });
        // Only the host's houses fill their courts with new knights.
        EXPECT_EQ(newKnights > 0, host);
        EndKingdomGame();
    }
    gGame.m_pMessageSystem = std::move(singlePlayer);
    // Houses A and B start with knights of the table (vassals 2, 3 and 6 among them).
    for (int32_t vassal : {2, 3, 6})
        EXPECT_EQ(knightOfVassal[0].count(vassal), 1u) << "vassal " << vassal;
    EXPECT_EQ(knightOfVassal[1], knightOfVassal[0]);
}
