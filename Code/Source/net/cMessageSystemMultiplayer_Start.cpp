// The start of a network game: a client learns its house (message 108) and
// looks at its home on the kingdom map; the host tells the clients of every
// army it raised while the players were still getting ready.
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "shell/util_Game.h"

namespace
{
// The seed tile of the first parcel of the house's first region.
bool HomeSeedTile(cKingdomMap& map, int32_t house, int32_t& x, int32_t& y)
{
    const cPlayer* player = gGame.GetPlayer(house);
    if (!player || player->GetOwnedRegions().empty())
        return false;
    const cRegion* region = map.GetRegionList().GetRegion(player->GetOwnedRegions().front());
    if (!region || region->m_Parcels.empty())
        return false;
    const cParcelRegion* parcel = map.GetParcelRegions().GetUsed(region->m_Parcels.front());
    if (!parcel || parcel->m_Seed[0] < 0 || parcel->m_Seed[1] < 0)
        return false;
    x = parcel->m_Seed[0];
    y = parcel->m_Seed[1];
    return true;
}
}  // namespace

void cMessageSystemMultiplayerClient::ClientProcessLocalPlayer(int32_t player)
{
    if (player < 0 || player >= 16)
        return;
    gGame.m_User.SetPlayerID(player);
    cKingdomMap* map = cKingdomMap::Of(gGame.GetCurrentMap());
    int32_t x = -1, y = -1;
    if (map && HomeSeedTile(*map, player, x, y))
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
