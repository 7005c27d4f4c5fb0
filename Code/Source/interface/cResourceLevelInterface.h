// The resource-level interface's selection. Only what the kingdom map's clicks
// set is here so far: the shown army or parcel, and the vassal assignment click.
#pragma once

#include <cstdint>

class cBaseMap;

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
    // The vassal assignment click at a tile; recorded for the vassal panel.
    void AssignSelectedVassalAt(cBaseMap*, int32_t object, int32_t x, int32_t y)
    {
        m_iAssignObject = object, m_AssignTile[0] = x, m_AssignTile[1] = y;
    }

    bool m_bSelectionLocked = false;
    int32_t m_iSelectedArmy = -1;
    int32_t m_iSelectedParcel = -1;
    int32_t m_iAssignObject = -1;
    int32_t m_AssignTile[2] = {-1, -1};
};
