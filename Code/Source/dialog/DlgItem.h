// The base of every dialog and widget, and the widgets other subsystems
// already use. Only what those callers need is here so far.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t
{
    DLG_FLAG_OPEN = 0x400,
    DLG_FLAG_MODAL = 0x200000,   // as the current dialog, items outside it take no mouse input
};

class DlgItem
{
public:
    explicit DlgItem(std::u16string name) : m_Name(std::move(name)) {}
    virtual ~DlgItem() = default;

    const std::u16string& GetName() const { return m_Name; }

    void SetFlag(uint32_t uMask, bool bOn) { m_uFlags = bOn ? (m_uFlags | uMask) : (m_uFlags & ~uMask); }
    bool TestFlag(uint32_t uMask) const { return (m_uFlags & uMask) != 0; }
    bool IsOpen() const { return TestFlag(DLG_FLAG_OPEN); }
    bool IsModal() const { return TestFlag(DLG_FLAG_MODAL); }

protected:
    std::u16string m_Name;
    uint32_t m_uFlags = 0;
};

class DlgListbox : public DlgItem
{
public:
    using DlgItem::DlgItem;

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
    std::vector<Row> m_Rows;
    int32_t m_iSelected = -1;
};

class DlgButton : public DlgItem
{
public:
    using DlgItem::DlgItem;

    enum : int32_t { STATE_NORMAL = 0, STATE_HIGHLIGHTED = 1, STATE_DEPRESSED = 2, STATE_DISABLED = 3 };

    // Depresses the button (its group's other buttons return to normal); returns
    // whether it was depressed already. Nothing for a disabled button.
    bool DepressAsRadioButton();

    uint8_t m_bRadioSelectable = 0;   // tested before the button is depressed as a radio button
    int32_t m_iState = STATE_NORMAL;
};

class DlgSlider : public DlgItem
{
public:
    using DlgItem::DlgItem;

    // The position is stored without clamping to the range.
    int32_t GetPosition() const { return m_iPosition; }
    void SetPosition(int32_t iPosition) { m_iPosition = iPosition; }

private:
    int32_t m_iPosition = 0;
};
