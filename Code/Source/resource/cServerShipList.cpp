#include "resource/cServerResourceArmy.h"
#include "client/cClientGame.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "shell/util_Game.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerResourceSystems.h"

cServerShipList::~cServerShipList() = default;

void cServerShipList::AddShip(std::unique_ptr<cServerResourceShip> ship)
{
    if (ship)
        m_Ships.push_back(std::move(ship));
}

cServerResourceShip* cServerShipList::CreateAndAddShip(int32_t id, const float position[3])
{
    auto ship = std::make_unique<cServerResourceShip>();
    ship->GetShipData().m_iObjectId = id;
    ship->GetShipData().SetPosition(position);
    m_Ships.push_back(std::move(ship));
    return m_Ships.back().get();
}

cServerResourceShip* cServerShipList::GetShip(int32_t id) const
{
    for (const auto& ship : m_Ships)
        if (ship->GetShipData().GetID() == id)
            return ship.get();
    return nullptr;
}

cServerResourceShip* cServerShipList::GetShipCarryingArmy(const cServerResourceArmy* army) const
{
    if (!army)
        return nullptr;
    for (const auto& ship : m_Ships)
        if (ship->GetShipData().GetArmyAboard() == &army->GetArmyData())
            return ship.get();
    return nullptr;
}

void cServerShipList::RemoveArmyShip(const cKnight* knight)
{
    const cServerResourceArmyData* army = knight ? knight->GetData().GetArmy() : nullptr;
    if (!army || army->GetKnightCount() != 1)
        return;
    std::erase_if(m_Ships, [army](const std::unique_ptr<cServerResourceShip>& ship) {
        if (ship->GetShipData().GetArmyAboard() != army)
            return false;
        const int32_t id = ship->GetShipData().GetID();
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->GameServerMessageRemoveShip(id);
        ArmiesLog(u"cServerShipList::RemoveArmyShip delete iShipID = %d\n", id);
        if (g_pClientGame)
            g_pClientGame->RemoveResourceShip(id);
        return true;
    });
}

void cServerResourceShipData::TakeArmyAboardFor(cServerResourceArmyData& army, int32_t destinationParcelID)
{
    m_pArmy = &army;
    m_uFlags |= FLAG_ARMY_ABOARD;
    m_iDestinationParcelID = destinationParcelID;
    army.m_uFlags |= cServerResourceArmyData::FLAG_ON_SHIP;
}

void cServerResourceShipData::TakeArmyAboard(cServerResourceArmyData& army, int32_t x, int32_t y)
{
    TakeArmyAboardFor(army, m_iDestinationParcelID);
    SailTo(x, y);
}
