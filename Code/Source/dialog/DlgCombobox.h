// The combo box: a one-line text field with a drop-down arrow at its right
// end and a list box that opens below it. The field shows the text of the
// chosen row; clicking the arrow opens or closes the list; the list selects
// the row under the mouse, and releasing the left button, pressing Enter or
// choosing a row by code commits the row: its text goes into the field, the
// list closes and the selection event fires (not for the first commit). The
// list lives only while the combo box is open; the row operations pass
// through to it and answer neutral values without it.
#pragma once

#include <cstdint>

#include "dialog/DlgWidgetBody.h"

class DlgListbox;

class DlgCombobox : public DlgItem
{
    DLG_WIDGET_BODY(DlgCombobox, DLG_KIND_COMBOBOX, u"Combobox")

    enum : int32_t { COMMIT_CLOSE = 1, COMMIT_UPDATE = 2 };
    static constexpr uint32_t kArrowFill = 0x89794E;
    static constexpr uint32_t kArrowLight = 0xAA9E7C;
    static constexpr uint32_t kArrowDark = 0x6C512C;

    ~DlgCombobox() override;
    void InitDefaults() override;
    // The field's line height from the text, then the base opening.
    void Open() override;
    // Makes the hidden drop-down list and shrinks the field to one line.
    void OnStartUp() override;
    // Deletes the list and gives the item back its total height.
    void OnShutDown() override;
    bool Draw(bool bForce) override;
    bool HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit) override;
    bool OnEnterKey() override;
    bool HandleKey(UINT message, WPARAM code, LPARAM data, bool bShift, bool bCtrl, bool bAlt) override;
    void SetDefaultContent() override { SetText(u"Combobox", false, true); }

    // ----- rows, passed to the list ------------------------------------------------
    int32_t AddItem(const char16_t* pText, int32_t iValue, bool bUpdate);
    bool RemoveItem(int32_t iIndex);
    bool RemoveItemByText(const char16_t* pText);
    // Empties the list, clears the field and forgets the committed row.
    void RemoveAllItems();
    bool SetItemText(int32_t iIndex, const char16_t* pText);
    const char16_t* GetItemText(int32_t iIndex) const;
    bool SetItemData(int32_t iIndex, int32_t iValue);
    int32_t GetItemData(int32_t iIndex) const;
    bool EnableItem(int32_t iIndex);
    bool DisableItem(int32_t iIndex);
    bool IsItemEnabled(int32_t iIndex) const;
    int32_t FindItem(const char16_t* pText) const;
    int32_t GetItemCount() const;
    int32_t GetSelectedItem() const;
    // Selects the row and commits it (closing, text update); false when no
    // row is selected afterwards.
    bool SelectItem(int32_t iIndex);

    void ToggleOpen();
    // Bit 1 closes the list, bit 2 updates the field text.
    void Commit(int32_t iFlags);
    // Draws the arrow picture, or a bevelled box without one.
    void DrawArrow(const char16_t* pName, const RECT& rect, bool bCells);
    RECT GetArrowRect() const;

    DlgListbox* GetList() const { return m_pList; }
    bool IsDroppedDown() const { return m_bOpen; }
    // Closes an open drop-down list.
    void CloseDropDown();
    int32_t GetCommittedIndex() const { return m_iCommitted; }
    void SetKeepAlpha(int32_t i) { m_iKeepAlpha = i; }
    int32_t GetKeepAlpha() const { return m_iKeepAlpha; }
    void SetTotalHeight(int32_t i) { m_iTotalHeight = i; }
    int32_t GetTotalHeight() const { return m_iTotalHeight; }
    int32_t GetFieldLineHeight() const { return m_iLineHeight; }

private:
    void InitClassDefaults();
    void CopyClassFields(const DlgCombobox& other);
    void DeleteList();

    DlgListbox* m_pList = nullptr;
    int32_t m_iKeepAlpha = 0;
    bool m_bOpen = false;
    int32_t m_iTotalHeight = 0;
    int32_t m_iCommitted = -1;
    int32_t m_iLineHeight = 0;
};
