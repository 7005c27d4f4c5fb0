// The thin text widgets and the panel. A text box shows text and scrolls it
// with the keyboard and a vertical scroll bar; an edit box is a one-line
// text input with caret, selection and optional masking or digits-only
// input; a panel is the container every dialog is made of. Text layout,
// caret movement, selection and character input belong to the item's text.
#pragma once

#include <cstdint>

#include "dialog/DlgWidgetBody.h"

class DlgPanel : public DlgItem
{
    DLG_WIDGET_BODY(DlgPanel, DLG_KIND_PANEL, u"Panel")

    ~DlgPanel() override = default;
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
    void CopyClassFields(const DlgPanel& other) { m_uContainerRule = other.m_uContainerRule; }
};

class DlgString : public DlgItem
{
    DLG_WIDGET_BODY(DlgString, DLG_KIND_TEXTBOX, u"Textbox")

    ~DlgString() override = default;
    // Makes an existing text multi-line.
    void InitDefaults() override;
    // Page Up, Page Down, Up, Down, Left and Right scroll the text; the text
    // itself is never edited here.
    bool HandleKey(UINT message, WPARAM code, LPARAM data, bool bShift, bool bCtrl, bool bAlt) override;
    bool IsTabStop() const override { return false; }
    void SetDefaultContent() override { SetText(u"Textbox", false, true); }
    bool GetTabStop() const override { return CanTakeFocus(); }
    // Only a text box with a scroll bar takes the focus.
    bool CanTakeFocus() const override { return GetVScrollbar() || GetHScrollbar(); }
    bool ShowsText() const override { return true; }
    int32_t GetContentWidth() const override;
    int32_t GetContentHeight() const override;
    bool NeedsVScroll() const override;
    void ScrollLines(bool bBack, int32_t iLines, bool bForce) override;
    int32_t GetLinesPerPage() const override;
    int32_t GetLineHeight() const override { return GetTextLineHeight(); }

private:
    void InitClassDefaults() {}
    void CopyClassFields(const DlgString&) {}
};

class DlgEditbox : public DlgItem
{
    DLG_WIDGET_BODY(DlgEditbox, DLG_KIND_EDITBOX, u"Editbox")

    static constexpr int32_t kJustification = 5;
    static constexpr int32_t kMaxMeasured = 255;

    ~DlgEditbox() override = default;
    void InitDefaults() override;
    // A press places the caret before the first character whose end lies at
    // or past the mouse.
    bool HandleMouse(DlgMouseState* pMouse, DlgHitInfo* pHit) override;
    // Text "Editbox", edit length 200.
    void SetDefaultContent() override;
    int32_t GetJustification() const override { return HasText() ? kJustification : 0; }
    // Always the edit box's own justification, whatever is asked.
    void SetJustification(int32_t) override { DlgItem::SetJustification(kJustification); }
    bool ShowsText() const override { return true; }
    bool IsEditBox() const override { return true; }
    bool IsMaskedText() const override { return m_bMasked != 0; }
    bool IsNumericOnly() const override { return m_bNumericOnly != 0; }

    void SetMasked(bool b) { m_bMasked = b ? 1 : 0; }
    void SetNumericOnly(bool b) { m_bNumericOnly = b ? 1 : 0; }

private:
    void InitClassDefaults()
    {
        m_bMasked = 0;
        m_bNumericOnly = 0;
    }
    void CopyClassFields(const DlgEditbox& other)
    {
        m_bMasked = other.m_bMasked;
        m_bNumericOnly = other.m_bNumericOnly;
    }

    uint8_t m_bMasked = 0;
    uint8_t m_bNumericOnly = 0;
};
