// The voices of battle companies: only the local player's companies answer a
// selection or an order; the formation dialog's fixed voices play for any
// owner.
#include <gtest/gtest.h>

#include "../BattleOnGrid.h"
#include "../ServerReset.h"
#include "../ShownClientBattle.h"
#include "RecordingSoundOutput.h"
#include "SoundTableText.h"
#include "interface/User.h"
#include "sound/cSoundManager.h"
#include "sound/cVoiceSoundDB.h"

namespace {

// Two players each get a company of the same unit type, and the recorded stream starts show which
// voice requests are heard. Company pairs a server company with a client one, so a request can
// name either the company's ID or its leader's object ID. The user's player ID decides which side
// is local, so SetUp sets it before a request is made.
constexpr int32_t kUser = 0, kEnemy = 1;

struct CompanyVoices : ::testing::Test
{
    void SetUp() override
    {
        LoadShippedUnitTypes();
        ASSERT_TRUE(g_pUser);
        g_pUser->SetPlayerID(kUser);
        pBattle = GetServerGame().AddServerBattle(MakeBattleOnGrid(kUser, kEnemy));
        shown.Battle().m_iBattleID = pBattle->GetBattleID();
        std::string row = "Bowmen\tselect.wav\t1";
        // With select.wav at index 0 this makes 45 entries, and v1.wav to v44.wav carry their own
        // index in the name.
        for (int k = 1; k < 45; ++k)
            row += "\tv" + std::to_string(k) + ".wav\t0";
        VoiceSoundDB().Clear();
        LoadTableText(VoiceSoundDB(), row + "\r");
    }
    void TearDown() override
    {
        VoiceSoundDB().Clear();
        g_pUser->SetPlayerID(-1);
        ResetServerGame();
        gGame.m_pUnitTypes.reset();
    }
    cClientCompany* Company(int32_t player)
    {
        const cUnitType* type = gGame.m_pUnitTypes->FindUnitType("Bowmen");
        // Player 0 stands at y = 50 and player 1 at y = 70, so the two companies do not share a
        // spot.
        cServerBattleCompany* server =
            CompanyAtPoints(*pBattle, player, type, {cVector2f(50.0f, 50.0f + 20.0f * float(player))}, 100);
        cClientCompany* client = shown.Battle().CreateCompany(type, server->GetCompanyID());
        // The test reaches a company's leader through this link.
        client->m_pServerCompany = server;
        return client;
    }

    cRecordingSoundOutput out;
    ShownClientBattle shown;
    cServerBattle* pBattle = nullptr;
};

TEST_F(CompanyVoices, OnlyTheLocalPlayersCompaniesAnswer)
{
    const cClientCompany* mine = Company(kUser);
    const cClientCompany* enemy = Company(kEnemy);
    const int32_t myLeader = mine->m_pServerCompany->GetLeader()->m_iObjectID;
    const int32_t enemyLeader = enemy->m_pServerCompany->GetLeader()->m_iObjectID;
    // Table -1 goes with a company ID, table 3 with the object ID of a leader.
    const struct { int32_t table, id; bool heard; const char* why; } cases[] = {
        {-1, mine->m_iCompanyId, true, "the interface names my company"},
        {-1, enemy->m_iCompanyId, false, "an enemy company's selection is silent"},
        {-1, 999, false, "an unknown company"},
        {3, myLeader, true, "a soldier machine names my company's leader"},
        {3, enemyLeader, false, "the enemy's leader"},
    };
    for (const auto& c : cases) {
        out.m_Streams.clear();
        PlayUnitVoice(c.table, c.id, 0, 3);
        const auto starts = out.Starts();
        ASSERT_EQ(starts.size(), c.heard ? 1u : 0u) << c.why;
        if (c.heard) {
            EXPECT_EQ(starts[0], std::make_pair(1, std::u16string(u"Audio\\Voice Files\\select.wav"))) << c.why;
        }
    }
    // This relies on the enemy leader's case being the last in the table, as a later one would
    // overwrite the record.
    EXPECT_EQ(GetSoundManager().m_LastUnitVoice[1], enemyLeader) << "every request is still recorded";

    out.m_Streams.clear();
    PlayBattleObjectVoice(pBattle->GetBattleID(), enemy->m_iCompanyId, 0);
    ASSERT_EQ(out.Starts().size(), 1u) << "the formation voice plays for any owner";
    // The 0 passed as the last argument leads to entry 20 of the row.
    EXPECT_EQ(out.Starts()[0].second, u"Audio\\Voice Files\\v20.wav");
    // The request named the company, yet the record holds its leader's object ID.
    EXPECT_EQ(LastBattleObjectVoice().m_iUnitObjectID, enemyLeader);
}

}  // namespace
