// Text measuring and drawing with a ResFont: widths, line breaking, line counts,
// block sizes, and drawing into a box with wrap, justification, colour and alpha
// codes, tabs and the blinking caret.
#include "dialog/ResFont.h"

#include "core/TextUtil.h"
#include "platform/font/FontFace.h"
#include "platform/win/WinApi.h"

#include <algorithm>
#include <vector>

namespace
{
// Shared by all fonts; the number in a colour code is an index into it.
std::vector<uint32_t> g_TextColours;
// Replaces the clock behind the caret's blinking; null means GetTickCount.
uint32_t (*g_pTicks)() = nullptr;

uint32_t Ticks()
{
    return g_pTicks ? g_pTicks() : GetTickCount();
}

// Moves past up to k characters, never past the terminator.
int32_t SkipBounded(const char16_t* pText, int32_t i, int32_t k)
{
    // The terminator test matters for a code cut off by the end of the text, where fewer than k
    // characters remain.
    for (int32_t s = 0; s < k && pText[i]; ++s)
        ++i;
    return i;
}

int32_t Length(const char16_t* pText)
{
    return pText ? static_cast<int32_t>(WStrLen(pText)) : 0;
}

// Where the line after a line of n characters at p starts: after it, and one
// more when a space or a line feed follows it or when the line counts as empty.
int32_t NextLineStart(const char16_t* pText, int32_t length, int32_t p, int32_t n, bool bEmpty)
{
    // For "ab cd" with p 0 and n 2, next is 2, a space, so the answer is 3. The extra step for an
    // empty line also keeps the callers' loops moving when BreakLine answers 0.
    const int32_t next = p + std::max(n, 0);
    const bool bSkip = bEmpty || (next < length && (pText[next] == 32 || pText[next] == 10));
    return bSkip ? next + 1 : next;
}
}

void ResFont::SetTextColourTable(const uint32_t* pColours, int32_t iCount)
{
    // A negative count empties the table, after which TextColour answers opaque white.
    g_TextColours.assign(pColours, pColours + std::max(0, iCount));
}

int32_t ResFont::TextColourCount()
{
    return static_cast<int32_t>(g_TextColours.size());
}

uint32_t ResFont::TextColour(int32_t i)
{
    if (g_TextColours.empty())
        return 0xFFFFFFFF;
    // A number outside the table falls back to the first entry.
    return i >= 0 && i < TextColourCount() ? g_TextColours[static_cast<size_t>(i)] : g_TextColours[0];
}

void ResFont::SetTickSource(uint32_t (*pTicks)())
{
    g_pTicks = pTicks;
}

// The number after a code character, read as atoi reads it from at most the
// next 19 characters.
int32_t ResFont::CodeNumber(const char16_t* pText)
{
    // Index 0 is the code character itself, so reading starts at 1.
    int32_t i = 1;
    auto inRange = [&] { return i <= 19 && pText[i]; };
    while (inRange() && (pText[i] == u' ' || (pText[i] >= 9 && pText[i] <= 13)))
        ++i;
    bool negative = false;
    if (inRange() && (pText[i] == u'-' || pText[i] == u'+'))
        negative = pText[i++] == u'-';
    int64_t v = 0;
    while (inRange() && pText[i] >= u'0' && pText[i] <= u'9') {
        // Clamping at every digit keeps v * 10 + 9 far inside 64 bits, and the negated limit still
        // fits the 32-bit result.
        v = std::min<int64_t>(v * 10 + (pText[i] - u'0'), INT32_MAX);
        ++i;
    }
    return static_cast<int32_t>(negative ? -v : v);
}

// Gives -1 for a number without a table entry. With an empty table that is every number, so
// GetTextWidth then measures character 1 as an ordinary one.
int32_t ResFont::ColourCodeNumber(const char16_t* pText)
{
    const int32_t n = CodeNumber(pText);
    return n >= 0 && n < TextColourCount() ? n : -1;
}

int32_t ResFont::Advance(char16_t c) const
{
    // A width of 0 or less means the font has no picture for the character; it then takes no room
    // and never moves the text back.
    const int32_t w = GetGlyph(c).width;
    return w > 0 ? w : 0;
}

// Width in pixels of up to n characters, stopping early at the terminator. One spacing leads and
// one precedes each glyph: spacing 1 and two glyphs of 6 give 1 + 7 + 7 = 15.
int32_t ResFont::GetTextWidth(const char16_t* pText, int32_t n) const
{
    if (!pText || n <= 0)
        return 0;
    const int32_t stop = 4 * m_iCellHeight;
    int32_t width = m_iSpacing;
    // Codes add no width. Their skip ends one short because the loop's own ++i makes the last
    // step.
    for (int32_t i = 0; i < n && pText[i]; ++i) {
        const char16_t c = pText[i];
        // The last character is measured by its plain advance even when it is a tab, so a trailing
        // tab does not reach for the next stop.
        if (i == n - 1)
            width += m_iSpacing + Advance(c);
        else if (c == 9) {
            // Tab stops lie four cell heights apart. With a cell height of 16 the stop is 64, so
            // an x of 70 is filled up by 58 to reach 128.
            const int32_t x = width + m_iSpacing;
            width += m_iSpacing + (stop > 0 ? (x / stop + 1) * stop - x : 0);
        } else if (c == 1 && ColourCodeNumber(pText + i) >= 0)
            i = SkipBounded(pText, i + 1, 2) - 1;
        else if (c == 2)
            i = SkipBounded(pText, i + 1, 4) - 1;
        else
            width += m_iSpacing + Advance(c);
    }
    return width;
}

// Answers how many characters belong on the line, codes included and the ending line feed
// excluded. The optional outputs receive the raw number of the last code passed and stay untouched
// when there is none, so callers preset them.
int32_t ResFont::BreakLine(const char16_t* pText, int32_t iMaxWidth, int32_t* pColour, int32_t* pAlpha) const
{
    if (!pText)
        return 0;
    int32_t t = 0;
    int32_t width = 0;
    for (;;) {
        const char16_t c = pText[t];
        if (c == 0 || c == 10)
            return t;
        if (c == 1 || c == 2) {
            const int32_t number = CodeNumber(pText + t);
            if (c == 1 && pColour)
                *pColour = number;
            if (c == 2 && pAlpha)
                *pAlpha = number;
            // A code is stepped over without using any of the width, together with its two
            // (colour) or four (alpha) characters.
            t = SkipBounded(pText, t + 1, c == 1 ? 2 : 4);
            continue;
        }
        const int32_t step = m_iSpacing + Advance(c);
        if (width + step <= iMaxWidth) {
            width += step;
            ++t;
            continue;
        }
        // At least one character is taken even when it does not fit; otherwise a very narrow box
        // would never get past it.
        if (t < 2)
            return 1;
        // Looks back for a space only in the second half of what fits, so a wrapped line does not
        // become very short. With t 10, a space at 6 gives 6, while one at 3 is ignored and the
        // line is cut at 9.
        for (int32_t i = t - 1; i >= t / 2; --i) {
            if (pText[i] == 32)
                return i;
        }
        return t - 1;
    }
}

// Consecutive line feeds each make a line: "a", two line feeds and "b" count as 3. Null or empty
// text counts as 1.
int32_t ResFont::CountLines(const char16_t* pText, int32_t iWidth) const
{
    const int32_t length = Length(pText);
    int32_t count = 0;
    for (int32_t p = 0; p < length;) {
        const int32_t n = BreakLine(pText + p, iWidth, nullptr, nullptr);
        ++count;
        p = NextLineStart(pText, length, p, n, n <= 0);
    }
    return std::max(count, 1);
}

// Breaks at line feeds and then only estimates the effect of wrapping at iWrapWidth. The widest
// line is numbered from 1, and 0 means there was no text. Each output pointer may be null.
void ResFont::MeasureText(const char16_t* pText, int32_t* pWidth, int32_t* pHeight, int32_t* pWidestLine,
                          int32_t* pLineCount, int32_t iWrapWidth) const
{
    int32_t width = 0, height = 0, count = 0, widest = 0;
    if (pText) {
        const int32_t length = Length(pText);
        // A generous limit of 20 pixels for each character of the whole text, so 50 characters
        // allow 1000 pixels on a line.
        const int32_t unlimited = 20 * length;
        int32_t lineNumber = 0;
        for (int32_t p = 0; p < length;) {
            const int32_t n = BreakLine(pText + p, unlimited, nullptr, nullptr);
            ++count;
            ++lineNumber;
            const int32_t lineWidth = GetTextWidth(pText + p, n);
            // The first line is recorded even at width 0, so any text that is not empty has a
            // widest line.
            if (lineWidth > width || lineNumber == 1) {
                width = std::max(width, lineWidth);
                widest = lineNumber;
            }
            if (iWrapWidth > 0 && lineWidth > iWrapWidth) {
                // Extra lines are the rounded ratio of the widths: 120 over 100 adds 1 and 250
                // over 100 adds 3. The line itself is counted separately.
                const int32_t k = static_cast<int32_t>(static_cast<double>(lineWidth) / iWrapWidth + 0.5);
                count += k;
                height += k * m_iCellHeight;
            }
            height += m_iCellHeight;
            // The extra 1 passes the line feed; after the last line it moves beyond length and
            // ends the loop.
            p += n + 1;
        }
    }
    if (pWidth)
        *pWidth = width;
    if (pHeight)
        *pHeight = height;
    if (pWidestLine)
        *pWidestLine = widest;
    if (pLineCount)
        *pLineCount = count;
}

// Changes the box it is given, so callers pass a copy. A box of width 100 with cells of 12 moves 5
// to the right and keeps 95. False means that not even one cell fits and nothing should be drawn.
bool ResFont::ApplyMargin(Box& box) const
{
    if (box.width > 5 && m_iCellWidth < box.width - 5) {
        box.left += 5;
        box.width -= 5;
    }
    return box.width >= m_iCellWidth;
}

// Walks the text in the same steps as DrawText, without its limit on height. A change to how
// either one skips codes or finds the next line belongs in both, or the count no longer matches
// what is drawn.
int32_t ResFont::CountLinesFrom(const char16_t* pText, const Box& boxIn, int32_t iFirstLine, int32_t iFirstColumn,
                                bool bWrap) const
{
    Box box = boxIn;
    if (!pText || !ApplyMargin(box))
        return 0;
    const int32_t length = Length(pText);
    const int32_t limit = bWrap ? box.width : 20 * (length - 1);
    int32_t p = 0;
    for (int32_t skipped = 0; skipped < iFirstLine && p < length; ++skipped) {
        const int32_t n = BreakLine(pText + p, limit, nullptr, nullptr);
        p = NextLineStart(pText, length, p, n, n <= 0);
    }
    int32_t count = 0;
    while (p < length) {
        // Codes are consumed before the line is broken, so codes left alone at the end of the text
        // do not count as another line.
        while (p < length && (pText[p] == 1 || pText[p] == 2))
            p = SkipBounded(pText, p + 1, pText[p] == 1 ? 2 : 4);
        if (p >= length)
            break;
        const int32_t n = BreakLine(pText + p, limit, nullptr, nullptr);
        // What is left of the line after the horizontal scroll: 10 characters from column 4 show
        // 6.
        const int32_t shown = std::min(std::max(n - iFirstColumn, 0), std::max(length - (p + iFirstColumn), 0));
        ++count;
        p = NextLineStart(pText, length, p, n, shown == 0);
    }
    return count;
}

// Skips iFirstLine lines, then draws line by line until the next would not fit the box. Colour and
// alpha live outside the loop and DrawLine writes them back, so a code stays in force on the
// following lines.
void ResFont::DrawText(const char16_t* pText, const Box& boxIn, int32_t iJustify, int32_t iCaret, int32_t iFirstLine,
                       int32_t iFirstColumn, bool bWrap, uint32_t uCaretColour, const RECT* pClip)
{
    Box box = boxIn;
    if (!pText || !IsLoaded() || !ApplyMargin(box))
        return;
    const int32_t length = Length(pText);
    const int32_t limit = bWrap ? box.width : 20 * (length - 1);
    const int32_t lineHeight = m_iCellHeight;
    int32_t y = box.top;
    // Text is centred only when it is lower than the box; 3 lines of 20 in a height of 100 start
    // 20 down. Higher text starts at the top.
    if (iJustify & JUSTIFY_VCENTRE) {
        const int32_t lines = CountLines(pText, box.width);
        if (box.height > lines * lineHeight)
            y += (box.height - lines * lineHeight) / 2;
    }
    uint32_t colour = m_bSystemFont ? m_uColour : 0xFFFFFFFF;
    uint32_t alpha = 0xFF;

    int32_t p = 0;
    int32_t lastColour = -1;
    // Lines scrolled off the top are not drawn, but the last colour code in them still sets the
    // colour of the first visible line.
    for (int32_t skipped = 0; skipped < iFirstLine && p < length; ++skipped) {
        int32_t code = -1;
        const int32_t n = BreakLine(pText + p, limit, &code, nullptr);
        if (code != -1)
            lastColour = code;
        p = NextLineStart(pText, length, p, n, n <= 0);
    }
    if (lastColour != -1)
        colour = TextColour(lastColour);

    const int32_t right = pClip ? pClip->right : box.left + box.width;
    int32_t caretX = -1;
    int32_t lastY = y;
    while (p < length) {
        // Codes at the start of a line are applied here, ahead of breaking and measuring it.
        while (p < length && (pText[p] == 1 || pText[p] == 2)) {
            if (pText[p] == 1) {
                const int32_t number = ColourCodeNumber(pText + p);
                if (number >= 0)
                    colour = TextColour(number);
            } else {
                alpha = static_cast<uint32_t>(CodeNumber(pText + p)) & 0xFF;
            }
            p = SkipBounded(pText, p + 1, pText[p] == 1 ? 2 : 4);
        }
        if (p >= length)
            break;
        const int32_t n = BreakLine(pText + p, limit, nullptr, nullptr);
        // Clamped to length, so a scroll column beyond the end of the text does not move the
        // pointer out of the string.
        const int32_t shownStart = std::min(p + std::max(iFirstColumn, 0), length);
        const int32_t shown = std::min(std::max(n - iFirstColumn, 0), length - shownStart);
        const int32_t free = box.width - GetTextWidth(pText + shownStart, shown);
        const int32_t justify = iJustify & JUSTIFY_MASK;
        // With a box width of 100 and a line of 60, centred text starts 20 in and right-justified
        // text 40 in.
        const int32_t x = box.left + (justify == JUSTIFY_LEFT ? 0 : justify == JUSTIFY_RIGHT ? free : free / 2);
        if (shown != 0)
            caretX = DrawLine(pText + shownStart, x, y, right, shown, &colour, &alpha, iCaret - p, uCaretColour,
                              GetTextWidth(pText + p, iFirstColumn));
        lastY = y;
        p = NextLineStart(pText, length, p, n, shown == 0);
        y += lineHeight;
        // Tested after drawing, so the first line appears even in a box lower than one line; later
        // lines must fit whole.
        if (y + lineHeight > box.top + box.height)
            break;
    }
    if (iCaret == length)
        DrawLine(u" ", caretX, lastY, right, 1, &colour, &alpha, 0, uCaretColour, 0);
}

// Draws lines that the source has already broken, so nothing is wrapped here. The box is used
// without the margin that DrawText takes off.
void ResFont::DrawTextLines(LineSource& item, const Box& box, int32_t iJustify, bool bCaret, int32_t iFirstColumn,
                            uint32_t uCaretColour, const RECT* pClip)
{
    if (!IsLoaded() || box.width < m_iCellWidth || m_iCellHeight <= 0)
        return;
    const int32_t lineHeight = m_iCellHeight;
    // The source learns the page size before it is asked for its line count and first visible
    // line. A height of 100 with lines of 16 gives 6.
    item.SetVisibleLines(box.height / lineHeight);
    const int32_t count = item.LineCount();
    int32_t y = box.top;
    if (iJustify & JUSTIFY_VCENTRE) {
        if (box.height > count * lineHeight)
            y += (box.height - count * lineHeight) / 2;
    }
    const int32_t right = pClip ? pClip->right : box.left + box.width;
    uint32_t alpha = 0xFF;
    for (int32_t i = std::max(item.FirstVisibleLine(), 0); i < count; ++i) {
        const char16_t* pLine = item.Line(i);
        const int32_t length = Length(pLine);
        // Colour starts afresh on each line, while alpha is declared outside the loop and carries
        // over.
        uint32_t colour = m_bSystemFont ? m_uColour : 0xFFFFFFFF;
        const int32_t start = std::min(std::max(iFirstColumn, 0), length);
        const int32_t shown = length - start;
        int32_t free = box.width - GetTextWidth(pLine ? pLine + start : nullptr, shown);
        const int32_t justify = iJustify & JUSTIFY_MASK;
        // A line wider than the box starts at the left edge instead of being pushed out of it.
        if (justify != JUSTIFY_LEFT && free < 0)
            free = 0;
        const int32_t x = box.left + (justify == JUSTIFY_LEFT ? 0 : justify == JUSTIFY_RIGHT ? free : free / 2);
        // Counted from the first shown column. A caret scrolled off to the left gives a negative
        // number, which DrawLine matches to no character.
        const int32_t caretColumn = bCaret && i == item.CaretLine() ? item.CaretColumn() - iFirstColumn : -1;
        if (pLine)
            DrawLine(pLine + start, x, y, right, shown, &colour, &alpha, caretColumn, uCaretColour, 0);
        y += lineHeight;
        if (y + lineHeight > box.top + box.height)
            break;
    }
}

// Draws one line and answers the caret's x, or -1 when the caret column was not reached. Colour
// and alpha are read through the pointers at the start and written back at the end; null pointers
// mean opaque white.
int32_t ResFont::DrawLine(const char16_t* pText, int32_t x, int32_t y, int32_t iRight, int32_t n, uint32_t* pColour,
                          uint32_t* pAlpha, int32_t iCaretColumn, uint32_t uCaretColour, int32_t iScrolledWidth)
{
    int32_t caretX = -1;
    if (!pText || !IsLoaded())
        return caretX;
    uint32_t colour = pColour ? *pColour : 0xFFFFFFFF;
    uint32_t alpha = pAlpha ? *pAlpha : 0xFF;
    if (!m_bSystemFont) {
        const int32_t stop = 4 * m_iCellHeight;
        bool queued = false;
        // Runs one step past the last character so that the caret can stand behind it; that step
        // leaves the loop before reading any text.
        for (int32_t r = 0; r <= n && x < iRight; ++r) {
            if (r == iCaretColumn)
                caretX = x;
            if (r == n)
                break;
            const char16_t c = pText[r];
            if (!c)
                break;
            int32_t advance = 0;
            const Glyph& glyph = GetGlyph(c);
            // A picture comes first: a font that gives character 1, 2 or 9 a width draws it
            // instead of treating it as a code or tab.
            if (glyph.width > 0) {
                QueueGlyph(glyph, x, y, colour, alpha);
                queued = true;
                advance = glyph.width;
            } else if (c == 9) {
                // Adding the width scrolled off keeps tab stops where they are in the unscrolled
                // line. With a stop of 64, x 40 and 30 scrolled off, from is 70 and the tab
                // advances 58.
                const int32_t from = x + iScrolledWidth;
                advance = stop > 0 ? (from / stop + 1) * stop - from : 0;
            } else if (c == 1 && ColourCodeNumber(pText + r) >= 0) {
                colour = TextColour(ColourCodeNumber(pText + r));
                r = SkipBounded(pText, r + 1, 2) - 1;
            } else if (c == 2) {
                alpha = static_cast<uint32_t>(CodeNumber(pText + r)) & 0xFF;
                r = SkipBounded(pText, r + 1, 4) - 1;
            }
            x += m_iSpacing + advance;
        }
        // All glyphs of the line go out in one flush.
        if (queued)
            FlushGlyphs();
    } else {
        const int32_t count = std::min(n, Length(pText));
        DrawSystemRun(pText, count, RECT{x, y, x + iRight, y + m_iCellHeight}, colour);
        // The caret's place comes from the font face's own measure of the text before it.
        if (iCaretColumn >= 0 && iCaretColumn <= count)
            caretX = iCaretColumn == 0 ? x : x + SystemRunWidth(pText, iCaretColumn);
    }
    if (pColour)
        *pColour = colour;
    if (pAlpha)
        *pAlpha = alpha;
    // Bit 0x200 of a millisecond clock changes every 512 ms, so the caret shows for about half a
    // second and hides for as long.
    if (caretX >= 0 && caretX < iRight && (Ticks() & 0x200))
        FillCaret(RECT{caretX, y, std::min(caretX + m_iCaretWidth, iRight), y + m_iCellHeight}, uCaretColour);
    return caretX;
}

int32_t ResFont::SystemRunWidth(const char16_t* pText, int32_t n) const
{
    return m_pSystemFont ? m_pSystemFont->TextWidth(pText, n) : 0;
}




