#include "interface/User.h"

#include "resource/cServerGame.h"
#include "shell/util_Game.h"

#include <algorithm>

namespace
{
cServerResourceArmy* Army(int32_t id) { return GetServerGame().GetResourceLevel().m_Armies.GetArmy(id); }
cMessageSystem& Messages() { return *gGame.GetMessageSystem(); }
bool IsOnSameTile(const cServerResourceArmy& a, const cServerResourceArmy& b)
{
    int32_t x = 0, y = 0;
    b.GetTilePosition(x, y);
    return a.IsOnTile(x, y);
}
}

void User::ClearSelection()
{
    m_SelectedArmies.clear();
    for (int32_t id : m_SelectedParcels)
        if (cServerResourceParcel* p = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(id))
            p->GetParcelData().m_uFlags &= ~1u;
    m_SelectedParcels.clear();
}

void User::SetMercenaryAction(int32_t type, int32_t subtype, int32_t vassal)
{
    m_iMercenaryType = type, m_iMercenarySubtype = subtype, m_iMercenaryVassal = vassal;
    m_iMercenaryTargetKind = type >= 0 && type <= 3 ? type : -1;
}

bool User::AddSelectedArmy(int32_t player, int32_t army, bool bKeepAll)
{
    const cServerResourceArmy* a = Army(army);
    if (!a || player != m_iPlayerId || a->GetOwnerPlayerID() != m_iPlayerId)
        return false;
    if (std::find(m_SelectedArmies.begin(), m_SelectedArmies.end(), army) != m_SelectedArmies.end())
        return true;
    if (!bKeepAll)
        for (int32_t& id : m_SelectedArmies)
            if (const cServerResourceArmy* s = Army(id); s && IsOnSameTile(*s, *a))
            {
                id = army;
                return true;
            }
    if (GetSelectedArmyCount() >= kMaxSelection)
        return false;
    m_SelectedArmies.push_back(army);
    return true;
}

void User::SelectArmy(int32_t player, int32_t army)
{
    const cServerResourceArmy* a = Army(army);
    if (!a || player != m_iPlayerId || a->GetOwnerPlayerID() != m_iPlayerId)
        return;
    m_SelectedArmies.assign(1, army);
    m_ResourceInterface.SelectArmy(army);
}

void User::RemoveSelectedArmy(int32_t player, int32_t army)
{
    if (player != m_iPlayerId)
        return;
    m_SelectedArmies.erase(std::remove(m_SelectedArmies.begin(), m_SelectedArmies.end(), army),
                           m_SelectedArmies.end());
    if (m_ResourceInterface.m_iSelectedArmy == army)
        m_ResourceInterface.m_iSelectedArmy = -1;
}

int32_t User::GetSelectedArmy() const
{
    for (int32_t id : m_SelectedArmies)
        if (Army(id))
            return id;
    return -1;
}

bool User::AddSelectedParcel(int32_t player, int32_t parcel)
{
    cServerResourceParcel* p = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcel);
    if (!p || player != m_iPlayerId || p->GetOwnerPlayerID() != m_iPlayerId || (p->GetParcelData().m_uFlags & 1) ||
        GetSelectedParcelCount() >= kMaxSelection)
        return false;
    p->GetParcelData().m_uFlags |= 1;
    m_SelectedParcels.push_back(parcel);
    return true;
}

int32_t User::GetFirstSelectedParcel()
{
    for (int32_t id : m_SelectedParcels)
        if (GetServerGame().GetResourceLevel().m_Parcels.GetParcel(id))
            return m_iParcelCursor = id;
    return -1;
}

void User::MarchSelectedArmiesToParcel(int32_t parcel)
{
    const cServerResourceParcel* p = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcel);
    for (int32_t id : m_SelectedArmies)
        if (const cServerResourceArmy* a = Army(id))
        {
            if (a->IsOnShip() && p && p->HasCastleSite())
                Messages().RequestShipToParcel(id, parcel);
            else if (a->CanTakeOrders())
                Messages().RequestArmyMoveToParcel(id, parcel);
        }
}

void User::AttackParcelWithSelectedArmies(int32_t parcel)
{
    for (int32_t id : m_SelectedArmies)
        if (const cServerResourceArmy* a = Army(id); a && a->CanTakeOrders() && !a->IsOnShip())
            Messages().RequestArmyAttackParcel(id, parcel);
}

void User::SailSelectedArmiesToParcel(int32_t parcel)
{
    for (int32_t id : m_SelectedArmies)
        if (const cServerResourceArmy* a = Army(id); a && (a->IsOnShip() || a->CanTakeOrders()))
            Messages().RequestArmySeaTravelToParcel(id, parcel);
}

bool User::SailSelectedArmiesToTile(int32_t x, int32_t y)
{
    std::vector<int32_t> sent;
    for (int32_t id : m_SelectedArmies)
        if (const cServerResourceArmy* a = Army(id); a && a->CanTakeOrders())
        {
            Messages().RequestArmySeaTravelTo(id, x, y);
            sent.push_back(id);
        }
    if (sent.empty())
        return false;
    m_SelectedArmies = sent;
    return true;
}

void User::MoveSelectedArmiesToTile(int32_t x, int32_t y, bool& bVoice)
{
    for (int32_t id : m_SelectedArmies)
        if (const cServerResourceArmy* a = Army(id))
        {
            if (a->IsOnShip())
                Messages().RequestArmySeaTravelTo(id, x, y);
            else if (a->CanTakeOrders())
                Messages().RequestArmyMove(id, x, y);
            else
                continue;
            bVoice = true;
        }
}

void User::CallToArmsFromSelectedParcels(int32_t x, int32_t y, bool& bVoice)
{
    if (bVoice || m_SelectedParcels.empty())
        return;
    Messages().RequestBatchCallToArms(GetSelectedParcelCount(), m_SelectedParcels.data(), x, y);
    bVoice = true;
}

void User::MergeSelectedArmiesWith(int32_t army)
{
    for (int32_t id : m_SelectedArmies)
        if (const cServerResourceArmy* a = Army(id); a && id != army && a->CanTakeOrders())
            Messages().RequestArmyMerge(id, army);
}

void User::AttackArmyWithSelectedArmies(int32_t army)
{
    for (int32_t id : m_SelectedArmies)
        if (const cServerResourceArmy* a = Army(id); a && a->CanTakeOrders())
            Messages().RequestArmyAttackArmy(id, army);
}
