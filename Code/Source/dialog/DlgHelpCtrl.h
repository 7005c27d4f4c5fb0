// Balloon help as the dialog manager drives it: the help record an item may
// carry, and the controller that knows which balloon is shown, for which item,
// and since when the mouse rests on it. The balloon window itself and its
// drawing belong to the balloon-help widget.
#pragma once

#include <cstdint>
#include <string>

class DlgItem;
class ResItem;

struct DlgHelpInfo
{
    std::u16string m_Text;
    uint32_t m_uColour = 0xFFFFFF;
    int32_t m_iOpacity = 100;
    uint8_t m_bUseToken = 0;
    int32_t m_iDelay = -1;   // milliseconds; negative: the manager's default
    ResItem* m_pFont = nullptr;         // HELPFONT
    ResItem* m_pBackground = nullptr;   // HELPBGD
};

class DlgHelpCtrl
{
public:
    // Balloon help on or off (the player's option).
    void SetEnabled(bool b) { m_bEnabled = b; }
    bool IsEnabled() const { return m_bEnabled; }

    // Shows the balloon of an item's help record (none while disabled);
    // bScript marks a balloon a script opened, which belongs to no item.
    void Show(DlgItem* pItem, bool bScript);
    void Hide();
    bool IsShown() const { return m_bShown; }
    bool IsScriptBalloon() const { return m_bShown && m_bScript; }
    // The item whose balloon is shown, null for none or a script's balloon.
    DlgItem* GetShownItem() const { return m_bShown && !m_bScript ? m_pItem : nullptr; }
    const std::u16string& GetShownText() const { return m_Text; }
    // An item that goes away is forgotten.
    void Forget(const DlgItem* pItem);

    uint32_t m_uClockStart = 0;   // timeGetTime when the mouse came to rest

private:
    bool m_bEnabled = true;
    bool m_bShown = false;
    bool m_bScript = false;
    DlgItem* m_pItem = nullptr;
    std::u16string m_Text;
};
