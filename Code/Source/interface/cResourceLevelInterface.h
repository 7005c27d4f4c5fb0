// The resource-level interface's selection. Only what the kingdom map's clicks
// and the keyboard commands set is here so far: the shown army or parcel, the
// vassal assignment click, the kind of list shown (F1..F3) and the selected
// resource-level combat.
#pragma once

#include <cstdint>

class cBaseMap;
class cCastleLayoutEntry;
class cServerResourceParcel;
class DlgItem;

class cResourceLevelInterface
{
public:
    // Clears the selection unless it is locked.
    void ClearSelection()
    {
        if (!m_bSelectionLocked)
            m_iSelectedArmy = m_iSelectedParcel = -1;
    }
    void SelectArmy(int32_t army) { m_iSelectedArmy = army, m_iSelectedParcel = -1; }
    void SelectParcel(int32_t parcel) { m_iSelectedParcel = parcel, m_iSelectedArmy = -1; }
    // The object of the current selection (parcel first), -1 none.
    int32_t GetSelectedObject() const { return m_iSelectedParcel >= 0 ? m_iSelectedParcel : m_iSelectedArmy; }
    // A vassal dropped on the map at a tile; recorded for the vassal panel.
    void DropVassalOnParcel(cBaseMap*, int32_t vassal, int32_t x, int32_t y)
    {
        m_iAssignObject = vassal, m_AssignTile[0] = x, m_AssignTile[1] = y;
    }
    // The central refresh of the panels (counted until the panels come).
    void UpdateMultiPanels() { ++m_iPanelUpdates; }

    // 0 vassals, 1 troops, 2 mercenaries; nothing while the interface is locked.
    void SetShowType(int32_t iType)
    {
        if (!m_bLocked)
            m_iShowType = iType;
    }
    // The F4 command of the panel (counted until the panel comes).
    void OnF4Command() { ++m_iF4Commands; }
    // The castle repair and upgrade dialog for the parcel (-1 closed).
    void OpenCastleRepairDialog(int32_t parcel) { m_iCastleRepairParcel = parcel; }
    // The resource-level combat shown in the panel, -1 none.
    int32_t GetSelectedCombat() const { return m_iSelectedCombat; }

    // ---- the castle upgrade panel and the ransom dialogs (CastleRansomDialogs.cpp)
    // The parcel shown, null none.
    cServerResourceParcel* GetSelectedParcel() const;
    // The answer to a castle repair request in single player: the rows of
    // "Upgrade_Castle_Listbox" for a castle parcel of the user's house whose
    // region is not occupied; nothing for another parcel.
    void FillCastleUpgradeList(int32_t parcel);
    // A network client's answer: (layout ID, cost) pairs, layout ID 0 the
    // repair of the present castle.
    void FillCastleUpgradeListFromServer(int32_t parcel, const int32_t* pairs, int32_t count);
    // A row of the layout's display name, its ID as row data and the cost.
    void AddCastleUpgradeRow(const cCastleLayoutEntry& entry, int32_t cost);
    // The client game's ransom notifications: a captor offer (the second
    // value unused) and a captive demand of the house's knights.
    void AddRansomCaptorOffer(int32_t key, int32_t value, int32_t house, const int32_t* knights, int32_t count);
    void AddRansomCaptiveOffer(int32_t key, int32_t value, int32_t house, const int32_t* knights, int32_t count);
    // Shows the offer of the key in its dialog (a timed-out one only tells
    // the honor its executions cost); nothing while a ransom dialog is open.
    void OpenRansomDialog(int32_t key);
    void MarkRansomOfferTimedOut(int32_t key);
    // The knight left the negotiations: out of every offer; an offer left
    // empty is dropped.
    void RemoveKnightFromRansomOffers(int32_t knight);

    bool m_bSelectionLocked = false;
    bool m_bLocked = false;
    int32_t m_iShowType = 0;
    int32_t m_iF4Commands = 0;
    int32_t m_iPanelUpdates = 0;
    int32_t m_iSelectedCombat = -1;
    int32_t m_iCastleRepairParcel = -1;
    int32_t m_iSelectedArmy = -1;
    int32_t m_iSelectedParcel = -1;
    int32_t m_iAssignObject = -1;
    int32_t m_AssignTile[2] = {-1, -1};
    // The chat button of the panel, shown only in a network game; null until
    // the panel is built.
    DlgItem* m_pChatButton = nullptr;
};
