// The widget classes the dialog manager makes by kind number. Each keeps the
// base item's behaviour except where its class differs; the panel is the
// container every dialog is. The widgets' own behaviour (states, scrolling,
// rows, drop-downs) grows in their classes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialog/DlgItem.h"

// The four constructors every widget class has, and its kind and class word.
#define DLG_WIDGET_BODY(Class, Kind, Word)                                                              \
public:                                                                                                 \
    explicit Class(const RECT* pRect = nullptr) : DlgItem(pRect) { InitClassDefaults(); }               \
    Class(DlgSys* pDlgSys, const RECT* pRect) : DlgItem(pDlgSys, pRect)                                 \
    {                                                                                                   \
        InitClassDefaults();                                                                            \
        Attach(pDlgSys, pRect);                                                                         \
    }                                                                                                   \
    Class(const Class& other, DlgSys* pDlgSys, const POINT* pOffset, bool bFresh)                       \
        : DlgItem(other, pDlgSys, pOffset, bFresh)                                                      \
    {                                                                                                   \
    }                                                                                                   \
    int32_t GetItemType() const override { return Kind; }                                               \
    void ClassHook() override {}                                                                        \
    const char16_t* GetTypeName() const override { return Word; }

class DlgPanel : public DlgItem
{
    DLG_WIDGET_BODY(DlgPanel, DLG_KIND_PANEL, u"Panel")
    void InitDefaults() override
    {
        DlgItem::InitDefaults();
        InitClassDefaults();
    }
    bool IsTabStop() const override { return false; }
    bool GetTabStop() const override { return false; }
    bool CanTakeFocus() const override { return false; }

private:
    // Panels are containers of what they intersect.
    void InitClassDefaults() { m_uContainerRule = DLG_CONTAINER_INTERSECT; }
};

class DlgButton : public DlgItem
{
    DLG_WIDGET_BODY(DlgButton, DLG_KIND_BUTTON, u"Button")

    enum : int32_t { STATE_NORMAL = 0, STATE_HIGHLIGHTED = 1, STATE_DEPRESSED = 2, STATE_DISABLED = 3 };

    // Depresses the button (its group's other buttons return to normal); returns
    // whether it was depressed already. Nothing for a disabled button.
    bool DepressAsRadioButton();

    uint8_t m_bRadioSelectable = 0;   // tested before the button is depressed as a radio button
    int32_t m_iState = STATE_NORMAL;

private:
    void InitClassDefaults() {}
};

class DlgSlider : public DlgItem
{
    DLG_WIDGET_BODY(DlgSlider, DLG_KIND_SLIDER, u"Slider")

    // The position is stored without clamping to the range.
    int32_t GetPosition() const { return m_iPosition; }
    void SetPosition(int32_t iPosition) { m_iPosition = iPosition; }

private:
    void InitClassDefaults() {}
    int32_t m_iPosition = 0;
};

class DlgString : public DlgItem
{
    DLG_WIDGET_BODY(DlgString, DLG_KIND_TEXTBOX, u"Textbox")
    bool IsTabStop() const override { return false; }
private:
    void InitClassDefaults() {}
};

class DlgEditbox : public DlgItem
{
    DLG_WIDGET_BODY(DlgEditbox, DLG_KIND_EDITBOX, u"Editbox")
private:
    void InitClassDefaults() {}
};

class DlgListbox : public DlgItem
{
    DLG_WIDGET_BODY(DlgListbox, DLG_KIND_LISTBOX, u"Listbox")

    struct Row
    {
        std::u16string m_Text;
        int32_t m_iData;
    };

    // Deletes every row; the selection becomes -1.
    void RemoveAllItems();
    // Appends a row and returns its index.
    int32_t AddItem(const char16_t* pText, int32_t iData, bool bResort);
    const std::vector<Row>& Rows() const { return m_Rows; }
    int32_t Selected() const { return m_iSelected; }

private:
    void InitClassDefaults() {}
    std::vector<Row> m_Rows;
    int32_t m_iSelected = -1;
};

class DlgCombobox : public DlgItem
{
    DLG_WIDGET_BODY(DlgCombobox, DLG_KIND_COMBOBOX, u"Combobox")
    // Whether the drop-down list shows.
    bool IsDroppedDown() const { return m_bDroppedDown != 0; }
    void CloseDropDown() { m_bDroppedDown = 0; }

private:
    void InitClassDefaults() {}
    uint8_t m_bDroppedDown = 0;
};

#undef DLG_WIDGET_BODY
