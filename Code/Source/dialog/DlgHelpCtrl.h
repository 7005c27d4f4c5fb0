// Balloon help. An item may carry a help record (DlgHelpInfo): a text or
// text token with presentation settings and a delay. When the mouse rests on
// such an item long enough, the dialog manager asks the help controller to
// show the record: the controller makes the one balloon window (DlgHelp), a
// special item that lays the text out in the "balloon_dark" font, follows
// the mouse and is drawn on top of every dialog with a dark frame over a
// fixed background colour. Scripts can open a balloon directly too; at most
// one balloon exists at a time.
#pragma once

#include <cstdint>
#include <string>

#include "dialog/DlgItem.h"

class DlgSys;
class DlgMouseState;
class ResItem;

struct DlgHelpInfo
{
    DlgHelpInfo() = default;
    DlgHelpInfo(const char16_t* pText, ResItem* pFont, ResItem* pBackground, uint32_t uColour, uint8_t uOpacity,
                bool bUseToken, const RECT* pInitialRect, int32_t iDelay);
    DlgHelpInfo(const DlgHelpInfo& other);
    DlgHelpInfo& operator=(const DlgHelpInfo& other);
    virtual ~DlgHelpInfo();
    virtual void AccountMemory(bool bAdd);

    void SetText(const char16_t* pText) { m_Text = pText ? pText : u""; }
    // Becomes a copy of the record (its text duplicated).
    void CopyConstruct(const DlgHelpInfo& record) { *this = record; }
    // Frees the text and, with bFree, the record itself.
    void DeleteThis(bool bFree);
    // The text shown: a token resolved when the record uses one.
    std::u16string GetShownText() const;

    std::u16string m_Text;
    ResItem* m_pFont = nullptr;        // stored and copied, not drawn with
    ResItem* m_pBackground = nullptr;  // drawn behind the text when set
    uint32_t m_uColour = 0xFFFFFF;     // stored and copied
    int32_t m_iOpacity = 100;          // stored and copied
    uint8_t m_bUseToken = 0;
    RECT* m_pInitialRect = nullptr;    // the window's first rectangle, owned
    int32_t m_iDelay = -1;             // milliseconds; negative: the manager's default
};

// The balloon window.
class DlgHelp : public DlgItem
{
public:
    static constexpr const char16_t* kFontName = u"balloon_dark";
    static constexpr int32_t kBreakWidth = 200;
    static constexpr int32_t kWidthMargin = 10;
    static constexpr int32_t kFrame = 2;
    static constexpr uint32_t kFrameColour = 0xFF2B1507;
    static constexpr uint32_t kBackColour = 0xA5A09169;

    DlgHelp(const DlgHelpInfo& record, DlgSys* pDlgSys);
    ~DlgHelp() override;

    void AccountMemory(bool bAdd) override;
    int32_t GetItemType() const override { return DLG_KIND_HELP; }
    void ClassHook() override {}
    const char16_t* GetTypeName() const override { return u"BalloonHelp"; }
    bool Draw(bool bForce) override;
    bool ShowsText() const override { return true; }
    int32_t GetLineCount() const override;

    // ----- own operation ------------------------------------------------------
    // Keeps the balloon beside the mouse, inside the design screen.
    virtual void FollowMouse(const DlgMouseState* pMouse);

    // Lays the text out in lines of at most 200 pixels; the window becomes as
    // wide as the widest line plus 10 and as high as its lines.
    void LayoutText(const char16_t* pText, bool bIsToken);
    const DlgHelpInfo& GetRecord() const { return m_Record; }
    int32_t GetTextHeight() const { return GetUserValue(); }
    // Whether the balloon font was found when the window was made.
    bool HasFont() const { return m_bHasFont; }

protected:
    // How many characters of the text fit in the width (the line's break),
    // -1 without a font.
    virtual int32_t BreakLine(const char16_t* pText, int32_t iWidth) const;
    // Width of the first n characters in the balloon font, 0 without one.
    virtual int32_t MeasureText(const char16_t* pText, int32_t iCount) const;
    bool m_bHasFont = false;

private:
    DlgHelpInfo m_Record;
    DlgSys* m_pDlgSys;
};

// The help controller of a dialog manager: which balloon is shown, for
// which item, and since when the mouse rests on it.
class DlgHelpController
{
public:
    explicit DlgHelpController(DlgSys* pDlgSys = nullptr);
    ~DlgHelpController();
    DlgHelpController(const DlgHelpController&) = delete;
    DlgHelpController& operator=(const DlgHelpController&) = delete;

    // Balloon help on or off (the player's option); a script's balloon
    // shows either way.
    void SetEnabled(bool b) { m_bEnabled = b; }
    bool IsEnabled() const { return m_bEnabled; }

    // Hides the shown balloon and makes a new one from a copy of the record;
    // bScript marks a balloon a script opened, which belongs to no item.
    DlgHelp* Show(const DlgHelpInfo* pRecord, bool bScript);
    // The balloon of an item's help record; null for an item without one.
    DlgHelp* ShowForItem(DlgItem* pItem);
    void Hide();

    bool IsShown() const { return m_pShown != nullptr; }
    bool IsScriptBalloon() const { return m_pShown && m_bScript; }
    DlgHelp* GetShownBalloon() const { return m_pShown; }
    // The item whose balloon is shown, null for none or a script's balloon.
    DlgItem* GetShownItem() const { return m_pShown && !m_bScript ? m_pItem : nullptr; }
    // The shown balloon's text, empty without one.
    std::u16string GetShownText() const;
    // An item that goes away is forgotten (its balloon goes with it).
    void Forget(const DlgItem* pItem);

    int32_t m_iMouseOffsetX = 0;   // the balloon's left edge is the mouse x plus this
    uint32_t m_uClockStart = 0;    // timeGetTime when the mouse came to rest

private:
    DlgSys* m_pDlgSys;
    DlgHelp* m_pShown = nullptr;
    DlgItem* m_pItem = nullptr;
    bool m_bScript = false;
    bool m_bEnabled = true;
};

using DlgHelpCtrl = DlgHelpController;
