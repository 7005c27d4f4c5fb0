// Small operations of the front-end screens on named dialog items: a list
// box, or else a combo box, of a name behind one interface; radio buttons;
// the text of an item. Without a dialog manager or an item of the name each
// does nothing and answers a neutral value (-1, null, false).
#pragma once

#include <cstdint>

class DlgItem;
class DlgListbox;
class DlgCombobox;

DlgItem* FindFrontEndItem(const char16_t* pName);

class FrontEndList
{
public:
    // The list box of the name, else the combo box of the name.
    explicit FrontEndList(const char16_t* pName);
    bool Exists() const { return m_pList || m_pCombo; }
    DlgItem* Item() const;
    // Scrolls to the first line and removes every row.
    void Clear();
    // The new row's index, -1 when there is no list.
    int32_t Add(const char16_t* pText, int32_t iData);
    bool SetColumnText(int32_t iRow, int32_t iColumn, const char16_t* pText);
    bool Select(int32_t iRow);
    int32_t Selected() const;
    int32_t Count() const;
    int32_t Data(int32_t iRow) const;
    const char16_t* Text(int32_t iRow) const;
    // A list box row's text in the column; null without it (or for a combo box).
    const char16_t* ColumnText(int32_t iRow, int32_t iColumn) const;
    // No row is selected afterwards.
    void ClearSelection();
    int32_t Find(const char16_t* pText) const;
    bool Remove(int32_t iRow);
    void ScrollToTop();

private:
    DlgListbox* m_pList = nullptr;
    DlgCombobox* m_pCombo = nullptr;
};

// Depresses the named button as a radio button when it belongs to a radio
// group; a missing button is skipped.
void DepressRadioButton(const char16_t* pName);
// Sets the named button selectable (full opacity) or not (dimmed).
void EnableFrontEndButton(const char16_t* pName, bool bEnable);
// Shows or hides the named item.
void ShowFrontEndItem(const char16_t* pName, bool bShow);
// The item's text; null without the item.
const char16_t* FrontEndItemText(const char16_t* pName);
void SetFrontEndItemText(const char16_t* pName, const char16_t* pText, bool bToken);
