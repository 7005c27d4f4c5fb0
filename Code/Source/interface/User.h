// The local user: its player, its selected armies and parcels, the pending
// mercenary action and the vassal assignment mode. Orders go to the current
// message system, one request per selected army.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "interface/cBattleLevelInterface.h"
#include "interface/cResourceLevelInterface.h"

class cServerResourceArmyData;

class User
{
public:
    static constexpr int32_t kMaxSelection = 100;

    bool IsInGame() const { return m_iPlayerId != -1; }
    // The per-tick update of the local user (nothing to update yet).
    void Update() {}
    void ClearSelection();
    // (type, subtype, mercenary vassal ID); -1, -1, -1 clears. The target kind:
    // 0 region, 1 parcel, 2 army, 3 house (type 0..3), -1 none.
    void SetMercenaryAction(int32_t type, int32_t subtype, int32_t vassal);
    bool HasPendingMercenaryAction() const { return m_iMercenaryType != -1; }

    bool AddSelectedArmy(int32_t player, int32_t army, bool bKeepAll);
    void SelectArmy(int32_t player, int32_t army);
    // Drops the army from the selection (the order of the rest kept) when the
    // player is the user's; the resource-level interface forgets it too.
    void RemoveSelectedArmy(int32_t player, int32_t army);
    // The ransom screen: a knight leaves its lists; the ransom dialog of a
    // negotiation opens (-1 none).
    void RemoveRansomKnight(int32_t knight) { m_iRansomKnightRemoved = knight; }
    void OpenRansomDialog(int32_t negotiation) { m_iRansomNegotiation = negotiation; }
    // The first still existing selected army, -1 none.
    int32_t GetSelectedArmy() const;
    int32_t GetSelectedArmyCount() const { return int32_t(m_SelectedArmies.size()); }
    bool AddSelectedParcel(int32_t player, int32_t parcel);
    int32_t GetSelectedParcelCount() const { return int32_t(m_SelectedParcels.size()); }
    int32_t GetFirstSelectedParcel();

    void MarchSelectedArmiesToParcel(int32_t parcel);
    void AttackParcelWithSelectedArmies(int32_t parcel);
    void SailSelectedArmiesToParcel(int32_t parcel);
    bool SailSelectedArmiesToTile(int32_t x, int32_t y);
    void MoveSelectedArmiesToTile(int32_t x, int32_t y, bool& bVoice);
    void CallToArmsFromSelectedParcels(int32_t x, int32_t y, bool& bVoice);
    void MergeSelectedArmiesWith(int32_t army);
    void AttackArmyWithSelectedArmies(int32_t army);

    int32_t m_iPlayerId = -1;
    std::vector<int32_t> m_SelectedArmies;
    std::vector<int32_t> m_SelectedParcels;
    int32_t m_iRansomKnightRemoved = -1;
    int32_t m_iRansomNegotiation = -1;
    int32_t m_iMercenaryType = -1, m_iMercenarySubtype = -1, m_iMercenaryVassal = -1;
    int32_t m_iMercenaryTargetKind = -1;
    bool m_bVassalAssignMode = false;
    bool m_bPendingAction = false;
    bool m_bEnteringCombat = false;
    bool m_bLeavingBattle = false;   // set once the user leaves the battle view
    int32_t m_iParcelCursor = -1;
    // The command latch: a map click, a hot key or end_combat sets it and refuses
    // to act while it is set; every server tick clears it.
    uint8_t m_bCommandLatch = 0;
    cResourceLevelInterface m_ResourceInterface;
    cBattleLevelInterface m_BattleInterface;

    // Walk the data of the selected armies (null at the end).
    cServerResourceArmyData* GetFirstSelectedArmy()
    {
        m_iSelectionWalk = 0;
        return GetNextSelectedArmy();
    }
    cServerResourceArmyData* GetNextSelectedArmy()
    {
        return m_iSelectionWalk < m_SelectedArmyData.size() ? m_SelectedArmyData[m_iSelectionWalk++] : nullptr;
    }

    std::vector<cServerResourceArmyData*> m_SelectedArmyData;

private:
    size_t m_iSelectionWalk = 0;
};
