// The start of a network game: a client learns its house (message 108) and
// looks at its home on the kingdom map; the host tells the clients of every
// army it raised while the players were still getting ready.
#include "maps/HouseSeedTile.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "shell/util_Game.h"

void cMessageSystemMultiplayerClient::ClientProcessLocalPlayer(int32_t player)
{
    if (player < 0 || player >= 16)
        return;
    gGame.m_User.SetPlayerID(player);
    // On the kingdom map the view goes to the house's home.
    cKingdomMap* map = cKingdomMap::Of(gGame.GetCurrentMap());
    const cPlayer* house = gGame.GetPlayer(player);
    int32_t x = -1, y = -1;
    if (map && house && FindHouseSeedTile(*map, *house, true, x, y))
        map->LookAtTile(x, y);
}

void cMessageSystemMultiplayerServer::AnnounceArmiesAtStart()
{
    if (!Session().m_pClientConnections)
        return;
    for (auto* n = GetServerGame().GetResourceLevel().m_Armies.GetArmies().Head(); n; n = n->next)
        if (n->item)
        {
            const cServerResourceArmyData& army = n->item->GetArmyData();
            SendCreateArmy(army.GetID(), army.m_iOwnerPlayerId, army.GetPosition());
        }
}
