// A combat on the bundled kingdom map "Vael", headless: house A's army is
// ordered to attack house B's seat in Eastmarch (parcel 14, the region's
// estate), marches there, and the combat that opens at it ends by the
// no-defender rule (its garrison has no men left): A wins without a battle,
// the seat's in-combat mark goes, the empty garrison with it, and A's army is
// out of combat. (A manor house keeps no armies: an army takes an undefended
// one without a combat.)
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "ServerReset.h"
#include "VaelWorld.h"
#include "ai/cFindMove.h"
#include "ai/cServerResourceArmyAI.h"
#include "core/FileSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "resource/cArmyTuning.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"

namespace
{
constexpr int32_t kSeat = 14;   // Eastmarch's estate, house B's castle
constexpr int32_t kHouseA = 0, kHouseB = 1;

TEST(VaelCombat, AnArmyAttackingAnUndefendedSeatWinsWithoutABattle)
{
    const std::filesystem::path user =
        std::filesystem::temp_directory_path() / ("vael_combat_test_" + std::to_string(::getpid()));
    cFileSystem::SetInstallFolder(std::string(GAME_BINARY_DIR) + "/stage");
    cFileSystem::SetUserFolder(user.string());
    {
        map_screen::VaelWorld vael;
        ASSERT_NO_FATAL_FAILURE(vael.Load());
        ResetServerGame();
        gGame.m_PlayerList.Clear();
        for (int32_t i = 0; i < 3; ++i)
            gGame.m_PlayerList.Add();
        cServerResourceLevel& level = GetServerGame().GetResourceLevel();
        cServerResourceBattleSystem& combats = *level.m_pBattleSystem;
        ASSERT_EQ(g_pResourceBattleSystem, &combats);

        // B's castle, and A's army of one knight three parcels away.
        int32_t mx = -1, my = -1, ax = -1, ay = -1;
        vael.map->GetParcelRegions().Get(kSeat)->GetCenterTile(mx, my);
        vael.map->GetParcelRegions().Get(11)->GetCenterTile(ax, ay);
        float at[3];
        vael.map->GetTileWorldPosition(mx, my, at);
        cServerResourceParcel& seat = *level.m_Parcels.CreateParcel(cServerResourceParcel::KIND_CASTLE, kSeat, at);
        seat.m_iOwner = kHouseB;
        // Its garrison has no men left: the castle counts as defended until the
        // combat looks at its defenders.
        cServerResourceArmy* garrison = level.m_Armies.ServerCreateArmy(at);
        garrison->GetArmyData().m_iOwnerPlayerId = kHouseB;
        garrison->GetArmyData().m_uFlags |= 0x4;
        garrison->GetArmyData().PlaceAt(at);
        cKnight* keeper = GetKnightList().CreateKnight(cKnightData::FLAG_FIEF_GARRISON, -1);
        keeper->GetData().SetPlayer(kHouseB);
        keeper->GetData().DeleteCompanies();
        garrison->GetArmyData().AddKnight(keeper);
        seat.GetGarrisonList().Add(garrison);
        const int32_t garrisonID = garrison->GetID();
        vael.map->GetTileWorldPosition(ax, ay, at);
        cServerResourceArmy* army = level.m_Armies.ServerCreateArmy(at);
        cServerResourceArmyData& d = army->GetArmyData();
        d.m_iOwnerPlayerId = kHouseA;
        d.PlaceAt(at);
        d.ResetMoveTarget();
        cKnight* knight = GetKnightList().CreateKnight(0, -1);
        knight->GetData().SetPlayer(kHouseA);
        knight->GetData().m_fMorale = 80.0f;
        d.AddKnight(knight);

        const cArmyTuning saved = g_ArmyTuning;
        g_ArmyTuning.m_fBaseMovementRate = 1.0f;
        cFindMove finder;
        finder.Init();
        ASSERT_TRUE(army->GetArmyAI()->OrderAttackParcel(kSeat));
        bool opened = false, markedWhileOpen = false;
        int32_t tick = 0;
        for (; tick < 20000; ++tick)
        {
            finder.DispatchResults();
            level.m_Armies.Tick();
            combats.Tick();
            ++GetServerGame().m_iTick;
            if (const cServerResourceBattleData* combat = combats.GetCombatAtParcel(kSeat))
            {
                opened = true;
                markedWhileOpen = (seat.GetParcelData().m_uFlags & cServerResourceParcelData::FLAG_COMBAT) != 0;
                EXPECT_EQ(combat->GetTacticalBattle(), nullptr) << "no battle is fought for it";
            }
            else if (opened)
                break;
        }
        EXPECT_TRUE(opened) << "no combat opened at the castle in " << tick << " ticks";
        EXPECT_TRUE(markedWhileOpen);
        EXPECT_EQ(combats.GetCombatCount(), 0);
        EXPECT_FALSE(seat.GetParcelData().m_uFlags & cServerResourceParcelData::FLAG_COMBAT);
        EXPECT_EQ(gGame.GetPlayer(kHouseA)->GetStatistic(0), 1) << "A won";
        EXPECT_EQ(gGame.GetPlayer(kHouseB)->GetStatistic(1), 1) << "B lost";
        EXPECT_EQ(GetServerGame().GetFirstServerBattle(), nullptr);
        EXPECT_EQ(level.m_Armies.GetArmy(garrisonID), nullptr) << "the empty garrison is gone";
        EXPECT_FALSE(d.IsInCombat());
        EXPECT_EQ(d.m_iCombatID, -1);

        finder.Shutdown();
        g_ArmyTuning = saved;
        ResetServerGame();
        gGame.m_PlayerList.Clear();
    }
    std::filesystem::remove_all(user);
}
}  // namespace
