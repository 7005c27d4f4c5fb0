// The resource-level update of one server tick, in exactly this order
// ("battle-only" is the game flag of a game that plays a combat map by itself;
// "decided" means the server game has a winner):
//   1  the game clock's seconds per tick, for step 9
//   2  the game's service tick (always), then the path finder's results handed
//      to the armies and ships that asked
//   3  unless battle-only: when decided stop; else the homeless vassals, the
//      parcel statistics of the current map's regions, every parcel's
//      occupation flags cleared, the vassal arrivals, the parcels the armies
//      occupy, the agreements' expiry, every parcel's liberation test
//   4  unless decided: the combats, the on-screen messages
//   5  battle-only or decided: stop
//   6  the armies  7  the ships  8  the ransom negotiations
//   9  every parcel's tick  10  the cultivation (growing)
//   11 unless GAME_FLAG_NO_AI: the AI of every computer house still in the game
//   12 the mercenaries
//   13 the christianity ratings, the special vassals, the food, the unassigned
//      vassals, the release of defeated houses
//   14 the army sizes
//   15 unless decided: the end-of-game test of the server game
#include "resource/cServerResourceLevel.h"

#include "ai/cFindMove.h"
#include "houses/cAgreementSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassalSystem.h"
#include "interface/cUIMessageSystem.h"
#include "net/cChatDialogSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

void cServerResourceLevel::UpdateResourceLevel()
{
    cGame& game = gGame;
    cServerGame& server = GetServerGame();
    const double dSecondsPerTick = game.m_Clock.m_dSecondsPerTick;
    const bool bBattleOnly = (game.m_uFlags & GAME_FLAG_BATTLE_ONLY) != 0;
    game.ServiceTick();
    if (g_pFindMove)
        g_pFindMove->DispatchResults();

    if (!bBattleOnly)
    {
        if (server.IsDecided())
            return;
        if (g_pVassalSystem)
            g_pVassalSystem->DisbandedHomelessArmy();
        if (cRegionList* pRegions = game.GetRegionList())
            pRegions->UpdateAllParcelStatistics();
        if (g_pServerParcelTable)
            g_pServerParcelTable->ClearOccupationAll();
        game.m_PlayerList.CheckAllVassalArrivals();
        if (g_pServerArmyList)
            g_pServerArmyList->MarkOccupiedParcels();
        if (g_pAgreementSystem)
            g_pAgreementSystem->ExpireAgreements();
        if (g_pServerParcelTable)
            g_pServerParcelTable->CheckLiberationAll();
    }
    if (!server.IsDecided())
    {
        if (g_pResourceBattleSystem)
            g_pResourceBattleSystem->Tick();
        cUIMessageSystem::Get().Update();
        GetChatDialogSystem().Update();
    }
    if (bBattleOnly || server.IsDecided())
        return;

    if (g_pServerArmyList)
        g_pServerArmyList->Tick();
    if (g_pServerShipList)
        g_pServerShipList->Tick();
    if (g_pServerResourceRansomSystem)
        g_pServerResourceRansomSystem->Tick();
    if (g_pServerParcelTable)
        g_pServerParcelTable->TickAll(dSecondsPerTick);
    if (g_pCultivationSystem)
        g_pCultivationSystem->Tick(1);
    if (!(game.m_uFlags & GAME_FLAG_NO_AI))
        for (int32_t i = 0; i < game.m_PlayerList.GetCount(); ++i)
            if (cPlayer* p = game.m_PlayerList.GetPlayer(i); p && p->IsComputerControlled() && p->IsInGame())
                p->UpdateAI(game.m_Clock);
    if (g_pMercenarySystem)
        g_pMercenarySystem->Tick();
    if (g_pRatingSystem)
        g_pRatingSystem->UpdateChristianityTicks();
    game.m_PlayerList.UpdateAllSpecialVassals();
    game.m_PlayerList.DistributeAllFood();
    game.m_PlayerList.ReplenishAllUnassignedVassals();
    game.m_PlayerList.ReleaseDefeatedHouses();
    if (g_pServerArmyList)
        g_pServerArmyList->CheckArmySize();

    if (!server.IsDecided())
        server.CheckEndOfGame();
}
