// TextItem: the text of a dialog item. It holds the lines of the text (or a
// text token, resolved only when shown), the font and font size, the
// justification, the multi-line and word-wrap switches and, for an editable
// text (edit length above 0), the caret and the first shown line.
//
// A single-line text keeps everything in line 0, line breaks included; a
// multi-line text keeps one line per element, split at CR (CR LF line ends).
// There is always at least one line. Inline colour and alpha codes (character
// 1 or 2 and the digits after it) are stored as ordinary characters; the font
// interprets them when it draws.
//
// Editing: HandleKey takes WM_CHAR, WM_KEYDOWN and WM_IME_COMPOSITION. A line
// never grows beyond the edit length by typing, Return or input-method text;
// when memory for an insertion cannot be had, text and caret stay as they
// were. Caret column -1 means the text is not being edited.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/WinTypes.h"

class ResFont;

class TextItem
{
public:
    // Font size words, by index: "1/5" 0 ... "x1" 4 ... "x5" 8.
    static constexpr int32_t kFontSizeCount = 9;
    static constexpr int32_t kDefaultFontSize = 4;
    static constexpr int64_t kMemory = 72;

    TextItem();
    virtual ~TextItem() = default;
    TextItem(const TextItem&) = delete;
    TextItem& operator=(const TextItem&) = delete;

    // Adds or takes away (never below 0) this record on the dialog system's
    // memory-use count.
    virtual void AccountMemory(bool bAdd);

    // A null text is an empty text. Multi-line texts are split at CR.
    void SetText(const char16_t* pText, bool bToken);
    // Line 0, or for a multi-line text the lines joined with CR LF in a shared
    // buffer that stays valid until the next call. The caret offset (caret
    // column counted from the start of the whole text) when asked.
    const char16_t* GetText(int32_t* pCaretOffset = nullptr) const;
    void SetMultiline(bool bOn);
    // Places the caret when the focus is gained.
    void OnFocus(bool bGained);
    // True when the key was taken (the item then fires its change event).
    bool HandleKey(UINT message, WPARAM key, LPARAM lParam, bool bShift, bool bCtrl, bool bAlt);
    // Applies a pending page scroll and lets the view follow the caret;
    // answers the first shown line.
    int32_t ScrollToCaret(int32_t iLinesPerPage);
    // Start of the word at or before the index (direction -1) or of the next
    // word (+1); blanks are space and tab. 0 or the line length off the line.
    static int32_t FindWordBoundary(const std::u16string& line, int32_t iIndex, int32_t iDirection);

    // Measures with the font found again by its name (0 without one).
    int32_t GetTextWidth(const char16_t* pText) const;
    int32_t GetLineHeight() const;
    int32_t GetTextHeight(const char16_t* pText, int32_t iWidth) const;

    static const char16_t* FontSizeName(int32_t iIndex);
    static int32_t FontSizeFromName(const char16_t* pWord);

    // ----- fields --------------------------------------------------------------------
    int32_t GetLineCount() const { return static_cast<int32_t>(m_Lines.size()); }
    const std::u16string& GetLine(int32_t i) const;
    ResFont* GetFont() const { return m_pFont; }
    void SetFont(ResFont* pFont) { m_pFont = pFont; }
    // The name of the font resource, or null.
    const char16_t* GetFontName() const;
    int32_t GetFontSize() const { return m_iFontSize; }
    void SetFontSize(int32_t i) { m_iFontSize = i; }
    bool IsToken() const { return m_bToken != 0; }
    void SetToken(bool b) { m_bToken = b ? 1 : 0; }
    int32_t GetJustification() const { return m_iJustification; }
    void SetJustification(int32_t i) { m_iJustification = i; }
    int32_t GetEditLength() const { return m_iEditLength; }
    void SetEditLength(int32_t i) { m_iEditLength = i; }
    bool IsEditable() const { return m_iEditLength > 0; }
    bool IsMultiline() const { return m_bMultiline != 0; }
    bool IsViewChanged() const { return m_bViewChanged != 0; }
    void SetViewChanged(bool b) { m_bViewChanged = b ? 1 : 0; }
    bool GetWordWrap() const { return m_bWordWrap != 0; }
    void SetWordWrap(bool b) { m_bWordWrap = b ? 1 : 0; }
    int32_t GetPendingPageScroll() const { return m_iPendingPageScroll; }
    int32_t GetFirstLine() const { return m_iFirstLine; }
    void SetFirstLine(int32_t i) { m_iFirstLine = i; }
    int32_t GetTextStart() const { return m_iTextStart; }
    void SetTextStart(int32_t i) { m_iTextStart = i; }
    int32_t GetCaretLine() const { return m_iCaretLine; }
    int32_t GetCaretColumn() const { return m_iCaretColumn; }
    void SetCaret(int32_t iLine, int32_t iColumn)
    {
        m_iCaretLine = iLine;
        m_iCaretColumn = iColumn;
    }

private:
    // Inserts at the caret of the current line, cut so that the line stays
    // within the edit length; false (nothing changed) when memory runs out.
    bool InsertAtCaret(const char16_t* pText, size_t n);
    std::u16string& CurrentLine() { return m_Lines[static_cast<size_t>(m_iCaretLine)]; }
    int32_t CurrentLength() const { return static_cast<int32_t>(m_Lines[static_cast<size_t>(m_iCaretLine)].size()); }
    void MarkView()
    {
        if (m_bMultiline)
            m_bViewChanged = 1;
    }
    bool HandleChar(char16_t c);
    bool HandleComposition();
    bool HandleKeyDown(WPARAM key, bool bCtrl);

    std::vector<std::u16string> m_Lines;
    ResFont* m_pFont = nullptr;
    int32_t m_iFontSize = kDefaultFontSize;
    uint8_t m_bToken = 0;
    int32_t m_iJustification = 0;
    int32_t m_iEditLength = 0;
    uint8_t m_bMultiline = 0;
    uint8_t m_bViewChanged = 1;
    uint8_t m_bWordWrap = 1;
    int32_t m_iPendingPageScroll = 0;
    int32_t m_iFirstLine = 0;
    int32_t m_iTextStart = 0;
    int32_t m_iCaretLine = 0;
    int32_t m_iCaretColumn = -1;
};
