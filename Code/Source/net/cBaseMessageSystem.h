// cBaseMessageSystem: the base of the on-screen message systems (the chat
// system and the interface's cUIMessageSystem). A system takes lines, shows a
// few of them over the game scene for a while, scrolling them up and fading
// them out, and keeps a log of time-stamped texts that its log dialog shows
// as a scrolling list (cMessageLogList).
//
// Texts are copied bounded: at most kMaxTextLength characters of a text are
// read and kept, a longer text is cut, and no text is ever used as a format.
//
// The subclass names its log dialog, buttons, list and font and gives the
// display area; the base keeps the lists, moves pending entries onto the
// screen once per tick (Update), draws the shown lines (DrawMessages) and
// fills the log list. Operations are numbered in the order they are
// declared (0 GetDisplayArea .. 11 JumpTo).
#pragma once

#include "net/cMessageLogList.h"

#include <cstdint>
#include <deque>
#include <list>
#include <string>

class GSInterpreter;
class ResFont;

class cBaseMessageSystem
{
public:
    static constexpr int32_t kMaxTextLength = 259;
    static constexpr float kNoPosition = -1000000.0f;
    // A line spaced from the one above it by its text height and this gap.
    static constexpr int32_t kLineGap = 2;
    // A first line above this offset scrolls even before it expires.
    static constexpr int32_t kScrollAboveOffset = 50;
    static constexpr int32_t kFadeStep = 25;
    static constexpr int32_t kDrawHeight = 600;

    // One posted line.
    struct cMessageEntry
    {
        std::u16string m_Text;           // at most kMaxTextLength characters
        float m_fX = kNoPosition;        // map position, kNoPosition none
        float m_fY = kNoPosition;
        int32_t m_iExpiry = -1;          // -1 when new
        int32_t m_iGameTime = 0;         // whole seconds of game time
        int32_t m_iValue = -1;           // -1 for chat lines
        int32_t m_iColour = 0;           // colour index of the sender's house
        int32_t m_iCategory = -9;        // the interface's message category

        bool HasPositionOrValue() const { return m_fX != kNoPosition || m_fY != kNoPosition || m_iValue != -1; }
    };

    // One line on screen.
    struct cShownLine
    {
        std::u16string m_Text;
        int32_t m_iOffset = 0;           // pixels below the display area's top
        int32_t m_iAlpha = 255;
        uint32_t m_uExpiry = 0;          // system clock in ms, 0 until first drawn
        int32_t m_iColour = 0;
        bool m_bRemove = false;
    };

    cBaseMessageSystem();
    cBaseMessageSystem(const cBaseMessageSystem&) = delete;
    cBaseMessageSystem& operator=(const cBaseMessageSystem&) = delete;

    // 0: left, top and width of the area the lines are drawn in.
    virtual void GetDisplayArea(int32_t& x, int32_t& y, int32_t& width) const = 0;
    // 1 .. 5: the log dialog, its scroll buttons, its list and the list's rows.
    virtual const char16_t* GetLogDialogName() const = 0;
    virtual const char16_t* GetScrollUpButtonName() const = 0;
    virtual const char16_t* GetScrollDownButtonName() const = 0;
    virtual const char16_t* GetLogListName() const = 0;
    virtual int32_t GetLogVisibleRows() const = 0;
    // 6: once per tick: the next pending entry onto the screen when there is
    // room, the shown lines scrolled and faded, the top one removed once it
    // has scrolled to the top limit.
    virtual void Update();
    // 7: one line drawn with the font's inline colour and alpha codes.
    virtual void DrawLine(int32_t x, int32_t y, int32_t width, const cShownLine& line, ResFont* pFont,
                          int32_t colour, int32_t alpha);
    // 8 .. 11
    virtual const char16_t* GetFontName() const = 0;
    virtual int32_t GetLineColour(int32_t colourIndex) const = 0;
    virtual bool IsJumpTarget(const cMessageEntry& entry) const = 0;
    virtual void JumpTo(const cMessageEntry& entry) = 0;

    virtual ~cBaseMessageSystem();

    // A line from a house (-1 or an unknown ID: no house). Nothing is added
    // for a null or empty text or while no map is loaded.
    void AddMessage(const char16_t* pText, int32_t iPlayer);
    // Draws the shown lines; a line drawn for the first time gets its expiry.
    void DrawMessages();
    // Empties the pending, shown and entry lists and the log texts.
    void ClearAll();
    // When the log dialog exists and is open: the list's rows, filled and redrawn.
    void RefreshLogList();
    // Drops every log text whose time stamp lies more than keepSeconds of
    // game time before now.
    void PruneLogTexts(int32_t keepSeconds);
    // Closes the log dialog when it is open, else opens it as the current
    // dialog with its list filled.
    void ToggleLog();
    // Closes the log dialog when it is open.
    void CloseLog();
    // One page of the log list up or down, redrawn.
    void ScrollLogUp();
    void ScrollLogDown();

    // Switching the jump-to-entry mode on walks the entry log from the last
    // position to the first entry the subclass accepts and jumps to it.
    void SetJumpActive(bool bActive);
    bool IsJumpActive() const { return m_bJumpActive != 0; }

    // The game time in whole seconds (the game clock's ticks x seconds per tick).
    static int32_t GetGameSeconds();
    // "(h:mm:ss) " for a game time in seconds; hours are unbounded.
    static std::u16string FormatTimeStamp(int32_t seconds);
    // The seconds of a text's time-stamp prefix, -1 when it has none.
    static int32_t ReadTimeStamp(const std::u16string& text);
    // At most kMaxTextLength characters of a text (none of null).
    static std::u16string CopyBounded(const char16_t* pText);
    // What DrawLine gives the font: the colour code 1 and its digit, the alpha
    // code 2 and its three digits, then the text.
    static std::u16string MakeDrawnText(const std::u16string& text, int32_t colour, int32_t alpha);

    const std::deque<cMessageEntry>& GetPending() const { return m_Pending; }
    const std::deque<cShownLine>& GetShown() const { return m_Shown; }
    const std::list<cMessageEntry>& GetEntryLog() const { return m_EntryLog; }
    const std::deque<std::u16string>& GetLogTexts() const { return m_LogTexts; }
    cMessageLogList& GetLogList() { return m_LogList; }
    bool IsNewestFirst() const { return m_bNewestFirst; }

    int32_t m_iMaxLogEntries = 0;
    int32_t m_iMaxShownLines = 5;
    int32_t m_iTimeOnScreen = 100;
    int32_t m_iTopLimit = -12;
    int32_t m_iScrollStep = 1;

protected:
    // The font, fetched once by name from the dialog resources; null without one.
    ResFont* GetFont();
    // Height of a text laid out with the font in the width, 0 without a font.
    int32_t TextHeight(const std::u16string& text, int32_t width);

    cMessageLogList m_LogList;
    bool m_bNewestFirst = true;
    std::deque<cMessageEntry> m_Pending;
    std::deque<cShownLine> m_Shown;
    std::list<cMessageEntry> m_EntryLog;
    std::deque<std::u16string> m_LogTexts;
    int32_t m_bJumpActive = 0;
    std::list<cMessageEntry>::iterator m_LogIterator;
    ResFont* m_pFont = nullptr;
    bool m_bFontFetched = false;
};

// A script function that runs one operation of the message system tGet
// answers (chatlog_close, scroll_messagelog_up, ...).
template <auto tGet, auto tOperation>
int32_t SF_MessageSystemOperation(GSInterpreter*)
{
    (tGet().*tOperation)();
    return 0;
}
