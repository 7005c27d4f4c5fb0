/*
 * Keeps the game's messages from their arrival to their place on screen and in the log. AddMessage
 * stores each message twice: as a time-stamped text for the log dialog and as an entry in a
 * waiting queue. Update moves at most one waiting entry a call to the shown lines, then scrolls,
 * fades and removes them from the top; DrawMessages draws what is left. Entries with a position or
 * value also enter a bounded entry log, which SetJumpActive searches for a place to jump to.
 */
#include "net/cBaseMessageSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/WideFormat.h"
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "houses/cPlayer.h"
#include "platform/win/WinApi.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

cBaseMessageSystem::cBaseMessageSystem() : m_LogList(*this), m_LogIterator(m_EntryLog.begin()) {}

cBaseMessageSystem::~cBaseMessageSystem() = default;

std::u16string cBaseMessageSystem::CopyBounded(const char16_t* pText)
{
    // Stops at the terminator or at kMaxTextLength, whichever comes first, so no character beyond
    // the limit is read. A null pointer gives an empty text.
    size_t n = 0;
    while (pText && n < size_t(kMaxTextLength) && pText[n])
        ++n;
    return pText ? std::u16string(pText, n) : std::u16string();
}

int32_t cBaseMessageSystem::GetGameSeconds()
{
    const cGameClock& clock = gGame.m_Clock;
    // A tick count that is a whole number of seconds stays one despite the
    // rounding of the tick length.
    const double seconds = std::floor(double(clock.m_iTickCount) * clock.m_dSecondsPerTick + 1e-6);
    // Written as a negated comparison so that a NaN also gives 0. The upper bound is tested before
    // the cast, because converting a double outside the range of int32_t is undefined.
    if (!(seconds > 0.0))
        return 0;
    return seconds >= double(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                  : int32_t(seconds);
}

std::u16string cBaseMessageSystem::FormatTimeStamp(int32_t seconds)
{
    seconds = std::max(seconds, 0);
    // 3725 seconds become "(1:02:05) ", with the hours left unpadded. ReadTimeStamp parses this
    // form, so the two must change together.
    return WFormat(u"(%d:%02d:%02d) ", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

int32_t cBaseMessageSystem::ReadTimeStamp(const std::u16string& text)
{
    // "(" hours ":" minutes ":" seconds ")"
    if (text.empty() || text[0] != u'(')
        return -1;
    // At most ten digits are taken per field, so the 64-bit sum cannot overflow; an eleventh digit
    // stands where the separator should be and gives -1. "(1:02:05) " gives 3600 + 120 + 5 = 3725.
    // Minutes and seconds are not held below 60.
    int64_t fields[3] = {0, 0, 0};
    size_t i = 1;
    for (int32_t f = 0; f < 3; ++f)
    {
        const size_t start = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - start < 10)
            fields[f] = fields[f] * 10 + (text[i++] - u'0');
        const char16_t end = f < 2 ? u':' : u')';
        if (i == start || i >= text.size() || text[i] != end)
            return -1;
        ++i;
    }
    const int64_t total = fields[0] * 3600 + fields[1] * 60 + fields[2];
    return total > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : int32_t(total);
}

void cBaseMessageSystem::AddMessage(const char16_t* pText, int32_t iPlayer)
{
    const cPlayer* pPlayer = gGame.GetPlayer(iPlayer);
    const int32_t colour = pPlayer ? pPlayer->GetColorIndex() : 0;
    // Without a text or a current map the message is dropped from both the log and the screen. An
    // unknown player only means colour 0.
    if (!pText || !pText[0] || !gGame.GetCurrentMap())
        return;
    cMessageEntry entry;
    entry.m_Text = CopyBounded(pText);
    entry.m_iGameTime = GetGameSeconds();
    entry.m_iColour = colour;
    // The log text is built before the entry is moved into the queue, since the move may empty
    // m_Text.
    m_LogTexts.push_back(FormatTimeStamp(entry.m_iGameTime) + entry.m_Text);
    RefreshLogList();
    m_Pending.push_back(std::move(entry));
}

ResFont* cBaseMessageSystem::GetFont()
{
    // The font is looked up in the current dialog manager and kept; a new
    // dialog manager (a new game window) yields its own font.
    ResItem* pResource = g_pDlgSys ? g_pDlgSys->FindResource(GetFontName()) : nullptr;
    ResFont* pFont = pResource && pResource->IsFont() ? static_cast<ResFont*>(pResource) : nullptr;
    if (pFont != m_pFont)
    {
        m_pFont = pFont;
        if (pFont)
            pFont->AddRef(nullptr);
    }
    return m_pFont;
}

int32_t cBaseMessageSystem::TextHeight(const std::u16string& text, int32_t width)
{
    ResFont* pFont = GetFont();
    // Without a loaded font the height is 0, so lines are then stacked only kLineGap apart.
    if (!pFont || !pFont->IsLoaded())
        return 0;
    return pFont->CountLines(text.c_str(), std::max(width, 1)) * pFont->GetLineHeight();
}

void cBaseMessageSystem::Update()
{
    int32_t x = 0, y = 0, width = 0;
    GetDisplayArea(x, y, width);

    // One entry at most is taken per call, and none while m_iMaxShownLines lines are up; the rest
    // wait in order. The new line starts below the last one: its offset plus its wrapped height
    // plus the gap.
    if (!m_Pending.empty() && int32_t(m_Shown.size()) < m_iMaxShownLines)
    {
        cMessageEntry entry = std::move(m_Pending.front());
        m_Pending.pop_front();
        cShownLine line;
        line.m_Text = entry.m_Text;
        line.m_iOffset = m_Shown.empty()
                             ? 0
                             : m_Shown.back().m_iOffset + TextHeight(m_Shown.back().m_Text, width) + kLineGap;
        line.m_uExpiry = timeGetTime() + uint32_t(m_iTimeOnScreen);
        line.m_iAlpha = 255;
        line.m_iColour = GetLineColour(entry.m_iColour);
        if (entry.HasPositionOrValue())
        {
            m_EntryLog.push_back(std::move(entry));
            while (int32_t(m_EntryLog.size()) > m_iMaxLogEntries && !m_EntryLog.empty())
                m_EntryLog.pop_front();
            // Trimming may have removed the entry the iterator stood on, so it goes back to the
            // oldest one after each addition.
            m_LogIterator = m_EntryLog.begin();
        }
        m_Shown.push_back(std::move(line));
    }

    if (m_Shown.empty())
        return;
    // Only the first line is moved; the loop below stacks the others under it, so they all scroll
    // together. It moves once its time is up or while it lies below kScrollAboveOffset.
    cShownLine& first = m_Shown.front();
    // Signed difference: the system clock wraps.
    if (int32_t(timeGetTime() - first.m_uExpiry) > 0 || first.m_iOffset > kScrollAboveOffset)
        first.m_iOffset -= m_iScrollStep;
    if (first.m_iOffset <= m_iTopLimit)
        first.m_bRemove = true;
    // Fading begins once the line has risen above offset 0 and takes kFadeStep a call, stopping at
    // 0 so that the alpha never turns negative.
    if (first.m_iOffset < 0)
        first.m_iAlpha = first.m_iAlpha < kFadeStep + 1 ? 0 : first.m_iAlpha - kFadeStep;
    for (size_t i = 1; i < m_Shown.size(); ++i)
        m_Shown[i].m_iOffset =
            m_Shown[i - 1].m_iOffset + TextHeight(m_Shown[i - 1].m_Text, width) + kLineGap;
    // The removal comes after the restacking, so the next line already has its new offset when it
    // becomes the first and does not jump.
    if (m_Shown.front().m_bRemove)
        m_Shown.pop_front();
}

void cBaseMessageSystem::DrawMessages()
{
    int32_t x = 0, y = 0, width = 0;
    GetDisplayArea(x, y, width);
    ResFont* pFont = GetFont();
    for (cShownLine& line : m_Shown)
    {
        // An expiry of 0 counts as not set yet, and the line's time on screen then starts with
        // this draw.
        if (line.m_uExpiry == 0)
            line.m_uExpiry = timeGetTime() + uint32_t(m_iTimeOnScreen);
        DrawLine(x, y + line.m_iOffset, width, line, pFont, line.m_iColour, line.m_iAlpha);
    }
}

void cBaseMessageSystem::DrawLine(int32_t x, int32_t y, int32_t width, const cShownLine& line, ResFont* pFont,
                                  int32_t colour, int32_t alpha)
{
    if (!pFont)
        return;
    // Colour and alpha travel inside the text as control codes, not as arguments of DrawText.
    const std::u16string text = MakeDrawnText(line.m_Text, colour, alpha);
    pFont->DrawText(text.c_str(), ResFont::Box{x, y, width, kDrawHeight}, ResFont::JUSTIFY_LEFT, -1, 0, 0, true,
                    ResFont::kCaretColour, nullptr);
}

std::u16string cBaseMessageSystem::MakeDrawnText(const std::u16string& text, int32_t colour, int32_t alpha)
{
    // " c  aaa " with its first character the colour code and its fourth the
    // alpha code; the line's text follows as it is.
    std::u16string drawn = WFormat(u" %01d  %03d ", colour, alpha);
    // Colour 2 and alpha 128 format as " 2  128 ", whose spaces at 0 and 3 are replaced by the
    // codes 1 and 2. Index 3 is right only for a one-digit colour.
    drawn[0] = 1;
    drawn[3] = 2;
    return drawn + text;
}

void cBaseMessageSystem::ClearAll()
{
    m_Pending.clear();
    m_Shown.clear();
    m_EntryLog.clear();
    // Clearing the log invalidates the iterator, so it is set anew.
    m_LogIterator = m_EntryLog.begin();
    m_LogTexts.clear();
}

void cBaseMessageSystem::RefreshLogList()
{
    const DlgItem* pDialog = g_pDlgSys ? g_pDlgSys->FindItem(GetLogDialogName(), false) : nullptr;
    // While the dialog is closed nothing is filled; the texts still gather in m_LogTexts, and
    // ToggleLog fills the list on opening.
    if (!pDialog || !pDialog->IsOpen())
        return;
    m_LogList.SetVisibleRows(GetLogVisibleRows());
    m_LogList.Fill();
    m_LogList.Refresh();
}

void cBaseMessageSystem::PruneLogTexts(int32_t keepSeconds)
{
    const int64_t now = GetGameSeconds();
    const auto old = [now, keepSeconds](const std::u16string& text) {
        const int32_t stamp = ReadTimeStamp(text);
        // A text without a readable stamp stays. The limit itself is still kept: at second 100
        // with keepSeconds 60, stamp 40 stays and 39 goes.
        return stamp >= 0 && now - stamp > keepSeconds;
    };
    m_LogTexts.erase(std::remove_if(m_LogTexts.begin(), m_LogTexts.end(), old), m_LogTexts.end());
}

void cBaseMessageSystem::ToggleLog()
{
    if (IsDialogOpen(GetLogDialogName()))
        CloseLog();
    else if (OpenGameDialog(GetLogDialogName()))
        RefreshLogList();
}

void cBaseMessageSystem::CloseLog() { CloseGameDialog(GetLogDialogName()); }

void cBaseMessageSystem::ScrollLogUp()
{
    m_LogList.PageUp();
    RefreshLogList();
}

void cBaseMessageSystem::ScrollLogDown()
{
    m_LogList.PageDown();
    RefreshLogList();
}

void cBaseMessageSystem::SetJumpActive(bool bActive)
{
    // The search runs only on the change from inactive to active, so repeated calls with true do
    // not jump again until a false has come between.
    if (bActive && !m_bJumpActive && !m_EntryLog.empty())
    {
        const auto start = m_LogIterator == m_EntryLog.end() ? m_EntryLog.begin() : m_LogIterator;
        auto it = start;
        // The test comes at the end so that the starting entry is tried too. The walk wraps from
        // the end to the beginning and stops after one full round, even when no entry is a target.
        do
        {
            if (IsJumpTarget(*it))
            {
                m_LogIterator = it;
                JumpTo(*it);
                break;
            }
            if (++it == m_EntryLog.end())
                it = m_EntryLog.begin();
        } while (it != start);
    }
    m_bJumpActive = bActive ? 1 : 0;
}
