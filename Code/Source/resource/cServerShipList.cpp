#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerResourceSystems.h"

cServerShipList::~cServerShipList() = default;

void cServerShipList::AddShip(std::unique_ptr<cServerResourceShip> ship)
{
    if (ship)
        m_Ships.push_back(std::move(ship));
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
