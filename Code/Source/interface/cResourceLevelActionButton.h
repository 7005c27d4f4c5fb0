// The action buttons of the kingdom-map screen, "rli_button_0" .. "rli_button_4":
// five army orders for a selected army, one button for a selected vassal, two
// for a selected parcel. Each button is a program-wide object without data
// that knows its dialog button, its picture, its balloon help, when it applies
// and what it does; the resource-level interface asks the selection which
// objects apply (GetResourceButtonSet) and lets each bring its button up to
// date. Orders are requests of the current message system.
#pragma once

#include <cstdint>

class DlgItem;

// The base shared with the battle level's buttons.
class cActionButton
{
public:
    virtual ~cActionButton() = default;
    virtual void Execute() const = 0;
    virtual const char16_t* GetWidgetName() const = 0;
    // Enabled, disabled or pressed as the selection says; the base leaves it.
    virtual void UpdateButtonState(DlgItem* /*pButton*/) const {}
};

class cResourceLevelActionButton : public cActionButton
{
public:
    virtual const char16_t* GetBitmapName() const = 0;
    virtual const char16_t* GetHelpText() const = 0;
    virtual bool IsVassalAction() const { return false; }
    virtual bool IsParcelAction() const { return false; }
    virtual bool IsCastleOnly() const { return false; }
    virtual bool IsArmyAction() const { return false; }
    virtual bool IsMoveAction() const { return false; }
    virtual bool IsAvailable() const { return true; }
    // The frame of the button's picture to show (the stance toggle's).
    virtual int32_t GetBitmapFrame() const { return 0; }
};

// The button sets in bar order.
enum : int32_t
{
    RLI_BUTTONS_NONE = 0,
    RLI_BUTTONS_ARMY = 1,
    RLI_BUTTONS_VASSAL = 2,
    RLI_BUTTONS_PARCEL = 3,
};
// The button at the index of the set; null outside it.
cResourceLevelActionButton* GetResourceButtonOfSet(int32_t set, int32_t index);
int32_t GetResourceButtonSetSize(int32_t set);
