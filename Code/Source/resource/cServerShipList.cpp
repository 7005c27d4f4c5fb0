#include "resource/cServerShipList.h"

#include <unordered_set>

#include "client/cClientGame.h"
#include "core/ByteStream.h"
#include "houses/cParcelRegion.h"
#include "maps/cBaseMap.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "shell/util_Game.h"

namespace
{
// The bytes of the smallest ship record: the base record (20), flag word, five
// values, step target, two headings, steps left, army ID and an empty path
// queue (12).
constexpr size_t kMinShipRecordBytes = 20 + 4 + 20 + 12 + 8 + 4 + 4 + 12;

// The client game drops the ship's object, and the ship leaves.
void DropClientShip(int32_t id)
{
    if (g_pClientGame)
        g_pClientGame->RemoveResourceShip(id);
}
}  // namespace

cServerShipList::~cServerShipList() = default;

std::unique_ptr<cServerResourceShip> cServerShipList::CreateShip(int32_t id, const float position[3])
{
    auto ship = std::make_unique<cServerResourceShip>();
    cServerResourceShipData& d = ship->GetShipData();
    d.m_iObjectId = id != -1 ? id : g_pServerArmyList ? g_pServerArmyList->TakeNextArmyID() : -1;
    const float still[3] = {0, 0, 0};
    d.SetMotion(position, GetServerGame().m_iTick, still);
    d.ResetMoveTarget();
    return ship;
}

void cServerShipList::AddShip(std::unique_ptr<cServerResourceShip> ship)
{
    if (ship)
        m_Ships.push_back(std::move(ship));
}

cServerResourceShip* cServerShipList::CreateAndAddShip(int32_t id, const float position[3])
{
    m_Ships.push_back(CreateShip(id, position));
    ArmiesLog(u"cServerShipList::CreateAndAddShip iShipID = %d\n", m_Ships.back()->GetShipData().GetID());
    return m_Ships.back().get();
}

cServerResourceShip* cServerShipList::CreateAndAddShip(const float position[3]) { return CreateAndAddShip(-1, position); }

cServerResourceShip* cServerShipList::CreateShipAtParcel(int32_t parcelID, bool notify)
{
    if (parcelID < 0 || parcelID >= cServerParcelTable::kSlots || !g_pServerParcelTable)
        return nullptr;
    const cServerResourceParcel* parcel = g_pServerParcelTable->GetParcel(parcelID);
    if (!parcel || !parcel->IsPortTown())
        return nullptr;
    const cBaseMap* map = gGame.GetKingdomMap();
    float position[3] = {0, 0, 0};
    int32_t x = -1, y = -1;
    if (map && GetShipSiteTile(*parcel, x, y))
    {
        map->GetTileWorldPosition(x, y, position);
        GetShipWaterHeight(x, y, position[2]);
    }
    cServerResourceShip* ship = CreateAndAddShip(position);
    cServerResourceShipData& d = ship->GetShipData();
    d.m_iParcelID = parcelID;
    d.m_iOwnerPlayerId = parcel->GetOwnerPlayerID();
    if (notify)
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->GameServerMessageCreateShip(d.GetID(), d.m_iOwnerPlayerId, parcelID, position);
    return ship;
}

cServerResourceShip* cServerShipList::GetIdleShipAtParcel(int32_t parcelID)
{
    for (const auto& ship : m_Ships)
        if (ship)
        {
            const cServerResourceShipData& d = ship->GetShipData();
            if (d.m_iParcelID == parcelID && d.m_iDestinationParcelID == -1 && !d.GetArmyAboard())
                return ship.get();
        }
    return CreateShipAtParcel(parcelID, true);
}

cServerResourceShip* cServerShipList::GetShip(int32_t id) const
{
    for (const auto& ship : m_Ships)
        if (ship && ship->GetShipData().GetID() == id)
            return ship.get();
    return nullptr;
}

cServerResourceShip* cServerShipList::GetShipCarryingArmy(const cServerResourceArmy* army) const
{
    if (!army)
        return nullptr;
    for (const auto& ship : m_Ships)
        if (ship && ship->GetShipData().GetArmyAboard() == &army->GetArmyData())
            return ship.get();
    return nullptr;
}

void cServerShipList::ShowArmyAboard(int32_t shipID, int32_t armyID)
{
    cServerResourceShip* ship = GetShip(shipID);
    const cServerResourceArmy* army = g_pServerArmyList ? g_pServerArmyList->GetArmy(armyID) : nullptr;
    if (!ship || !army)
        return;
    // A network client's mirror learns its army here; the server's already has it.
    cServerResourceShipData& d = ship->GetShipData();
    d.m_pArmy = &army->GetArmyData();
    d.m_uFlags |= cServerResourceShipData::FLAG_ARMY_ABOARD;
}

void cServerShipList::Drop(size_t index)
{
    if (m_bTicking)
        m_Swept.push_back(std::move(m_Ships[index]));
    else
        m_Ships.erase(m_Ships.begin() + std::ptrdiff_t(index));
}

void cServerShipList::RemoveEmptyParcelShip(int32_t parcelID, bool bLanding)
{
    for (size_t i = 0; i < m_Ships.size();)
    {
        cServerResourceShip* ship = m_Ships[i].get();
        if (!ship || ship->GetShipData().m_iParcelID != parcelID)
        {
            ++i;
            continue;
        }
        cServerResourceShipData& d = ship->GetShipData();
        if (cServerResourceArmyData* army = bLanding ? d.GetArmyAboard() : nullptr)
        {
            army->m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_ON_SHIP);
            army->SendAllKnightsHome();
            if (army->m_uFlags & cServerResourceArmyData::FLAG_TO_BE_REMOVED)
            {
                army->m_uFlags &= ~uint32_t(cServerResourceArmyData::FLAG_TO_BE_REMOVED);
                ArmiesLog(u"cServerShipList::RemoveEmptyParcelShip GameServerMessageResourceRemoveArmy iArmyID = %d \n",
                          army->GetID());
                if (cMessageSystem* messages = gGame.GetMessageSystem())
                    messages->GameServerMessageResourceRemoveArmy(army->m_iOwnerPlayerId, army->GetID());
            }
        }
        const int32_t id = d.GetID();
        DropClientShip(id);
        ArmiesLog(u"cServerShipList::RemoveEmptyParcelShip delete iShipID = %d\n", id);
        Drop(i);
        if (m_bTicking)
            ++i;
    }
}

void cServerShipList::RemoveArmyShip(const cKnight* knight)
{
    const cServerResourceArmyData* army = knight ? knight->GetData().GetArmy() : nullptr;
    if (!army || army->GetKnightCount() != 1)
        return;
    for (size_t i = 0; i < m_Ships.size();)
    {
        cServerResourceShip* ship = m_Ships[i].get();
        if (!ship || ship->GetShipData().GetArmyAboard() != army)
        {
            ++i;
            continue;
        }
        const int32_t id = ship->GetShipData().GetID();
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->GameServerMessageRemoveShip(id);
        ArmiesLog(u"cServerShipList::RemoveArmyShip delete iShipID = %d\n", id);
        DropClientShip(id);
        Drop(i);
        if (m_bTicking)
            ++i;
    }
}

void cServerShipList::ClientRemoveShip(int32_t id)
{
    for (size_t i = 0; i < m_Ships.size();)
    {
        if (!m_Ships[i] || m_Ships[i]->GetShipData().GetID() != id)
        {
            ++i;
            continue;
        }
        ArmiesLog(u"cServerShipList::ClientRemoveShip delete iShipID = %d\n", id);
        DropClientShip(id);
        Drop(i);
        if (m_bTicking)
            ++i;
    }
}

void cServerShipList::Clear()
{
    for (size_t i = 0; i < m_Ships.size(); ++i)
        if (m_Ships[i])
            Drop(i--);
    if (m_bTicking)
        return;
    m_Ships.clear();
    m_Swept.clear();
}

void cServerShipList::Tick()
{
    m_bTicking = true;
    // Ships made during the pass are appended and ticked in it too.
    for (size_t i = 0; i < m_Ships.size(); ++i)
    {
        cServerResourceShip* ship = m_Ships[i].get();
        if (!ship)
            continue;
        ship->TickAI();
        // The AI may have removed this ship: its slot is empty then.
        if (i >= m_Ships.size() || m_Ships[i].get() != ship)
            continue;
        const cServerResourceShipData& d = ship->GetShipData();
        if (d.m_iParcelID != -1 || d.m_iDestinationParcelID != -1)
            continue;
        const int32_t id = d.GetID();
        ArmiesLog(u"cServerShipList::Tick delete iShipID = %d\n", id);
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->GameServerMessageRemoveShip(id);
        DropClientShip(id);
        Drop(i);
    }
    m_bTicking = false;
    std::erase(m_Ships, nullptr);
    m_Swept.clear();
}

void cServerShipList::Save(cByteWriter& out) const
{
    out.WriteS32(kChunkTag);
    int32_t count = 0;
    for (const auto& ship : m_Ships)
        count += ship ? 1 : 0;
    out.WriteS32(count);
    for (const auto& ship : m_Ships)
        if (ship)
            ship->GetShipData().Save(out);
}

bool cServerShipList::Load(cByteReader& in, int32_t version)
{
    int32_t tag = 0, count = 0;
    in.ReadS32(tag);
    if (!in.ReadS32(count) || count < 0 || count > kMaxLoadedShips || size_t(count) > in.Remaining() / kMinShipRecordBytes)
        return false;
    std::unordered_set<int32_t> ids;
    for (const auto& ship : m_Ships)
        if (ship)
            ids.insert(ship->GetShipData().GetID());
    const float origin[3] = {0, 0, 0};
    for (int32_t i = 0; i < count; ++i)
    {
        std::unique_ptr<cServerResourceShip> ship = CreateShip(1, origin);
        if (!ship->GetShipData().Load(in, version))
            return false;
        // Ships and armies take their IDs from one counter: no two share one.
        const int32_t id = ship->GetShipData().GetID();
        if (!ids.insert(id).second || (g_pServerArmyList && g_pServerArmyList->GetArmy(id)))
            return false;
        m_Ships.push_back(std::move(ship));
    }
    return !in.Failed();
}
