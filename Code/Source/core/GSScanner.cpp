// The scanner: script text into one procedure, string escapes, and running a text.
#include "core/GSInterpreter.h"

#include "core/TextUtil.h"
#include "core/WideFormat.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
// Turns script text into one procedure object and runs it. ExecuteString calls Scan, which pushes
// a null placeholder, pushes the tokens above it through ScanPush, then turns the placeholder into
// a procedure mark and lets CloseArray gather everything. Quoted text passes through AddString,
// which decodes the escapes, and names become ids through DetermineKey. A failed scan returns a
// null object with the reason in m_iErrorCode; a null object without a code means the scan was
// stopped. On success the procedure is still on the operand stack, and ExecuteString pops it,
// executes it and frees it.
inline bool IsDelimiter(char16_t c)
{
    switch (c)
    {
    case u'[': case u']': case u'{': case u'}': case u'"': case u'\r': case u'\n': case u'\t':
    case u';': case u'%': case u' ': case 0:
        return true;
    default:
        return false;
    }
}

// Vertical tab and form feed are skipped between tokens but are not delimiters, so inside a word
// they stay part of it.
inline bool IsSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Reads a decimal float the way the runtime's "%f" conversion does: optional
// sign, digits with an optional full stop, an optional exponent. Returns the
// characters consumed, 0 when nothing could be read.
size_t ReadFloat(const char16_t* p, size_t n, float& fOut)
{
    size_t i = 0;
    if (i < n && (p[i] == u'+' || p[i] == u'-'))
        ++i;
    // Digits on both sides of the full stop are counted together, so "5." and ".5" are numbers
    // while "." and "-." are not.
    size_t digits = 0;
    while (i < n && IsDigit(p[i]))
        ++i, ++digits;
    if (i < n && p[i] == u'.')
    {
        ++i;
        while (i < n && IsDigit(p[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    // The exponent is taken only when a digit follows it: "1.5e" consumes three characters and
    // leaves the "e" for the next token.
    if (i < n && (p[i] == u'e' || p[i] == u'E'))
    {
        size_t j = i + 1;
        if (j < n && (p[j] == u'+' || p[j] == u'-'))
            ++j;
        if (j < n && IsDigit(p[j]))
        {
            while (j < n && IsDigit(p[j]))
                ++j;
            i = j;
        }
    }
    // strtof needs terminated 8-bit text. The characters accepted above are all ASCII, so
    // narrowing loses nothing.
    std::string narrow(i, '\0');
    for (size_t k = 0; k < i; ++k)
        narrow[k] = static_cast<char>(p[k]);
    fOut = std::strtof(narrow.c_str(), nullptr);
    return i;
}

// Reads a signed decimal integer as "%d" does; a value beyond 32 bits wraps.
size_t ReadInteger(const char16_t* p, size_t n, int32_t& iOut)
{
    size_t i = 0;
    bool bNegative = false;
    if (i < n && (p[i] == u'+' || p[i] == u'-'))
        bNegative = p[i++] == u'-';
    const size_t start = i;
    // Unsigned arithmetic makes the wrap well defined: 4294967297 ends as 1. The sign is applied
    // last, also unsigned, so -2147483648 comes out exactly.
    uint32_t u = 0;
    while (i < n && IsDigit(p[i]))
        u = u * 10u + static_cast<uint32_t>(p[i++] - u'0');
    if (i == start)
        return 0;
    iOut = static_cast<int32_t>(bNegative ? 0u - u : u);
    return i;
}
}

void GSInterpreter::ScanPush(const GSObject& o, int32_t iLine, int32_t iColumn)
{
    GSObject obj = o;
    if (m_bMarkNextScanned)
    {
        obj.m_uType |= GS_BREAKPOINT;
        m_bMarkNextScanned = false;
    }
    // The push worked only if the top index moved. Without this test a full stack would let the
    // new position overwrite that of the token already on top.
    const int32_t iBefore = m_iOpTop;
    PushObject(obj);
    if (m_iOpTop != iBefore)
        m_pTokenPos[m_iOpTop] = Position{iLine, iColumn};
}

GSObject GSInterpreter::Scan(char16_t* pText)
{
    return Scan(std::u16string_view(pText ? pText : u""));
}

GSObject GSInterpreter::Scan(std::u16string_view text)
{
    const size_t n = text.size();
    const char16_t* p = text.data();

    const int32_t iOpsBefore = OperandCount();
    PushObject(GS_NULL, 0);
    if (OperandCount() == iOpsBefore)
        return GSObject();
    // The placeholder marks the base of this scan. It stays null until the end, so a surplus
    // closing brace does not find a procedure mark in it.
    const int32_t iPlaceholder = m_iOpTop;
    if (m_pDebugFile)
    {
        // The path is written as 260 two-byte units, low byte first, so "A" becomes 41 00 in hex.
        // The copy stops at 259 units, which keeps the last one zero.
        uint8_t body[520] = {};
        for (size_t i = 0; i < 259 && m_SourceFile[i]; ++i)
        {
            body[2 * i] = static_cast<uint8_t>(m_SourceFile[i]);
            body[2 * i + 1] = static_cast<uint8_t>(m_SourceFile[i] >> 8);
        }
        WriteDebugRecord(0, body, sizeof body);
    }
    m_iScanLine = 1;
    m_iScanColumn = 1;
    m_bMarkNextScanned = false;

    size_t pos = 0;
    size_t consumed = 0;
    while (pos < n && !m_iStopFlag)
    {
        // The width of the previous token is added here, once, before white space moves the column
        // further.
        m_iScanColumn += static_cast<int32_t>(consumed);
        consumed = 0;
        while (pos < n && IsSpace(p[pos]))
        {
            switch (p[pos])
            {
            case u'\n':
                ++m_iScanLine;
                m_iScanColumn = 1;
                break;
            case u'\t':
                if (m_iTabWidth > 0)
                    m_iScanColumn = m_iScanColumn - (m_iScanColumn % m_iTabWidth) + m_iTabWidth + 1;
                else
                    ++m_iScanColumn;
                break;
            case u' ':
                ++m_iScanColumn;
                break;
            // A carriage return changes neither line nor column, so a CR LF pair counts as one
            // line end.
            default:
                break;
            }
            ++pos;
        }
        if (pos >= n || p[pos] == 0)
            break;

        // The start is saved because a quoted string can advance m_iScanLine before its token is
        // pushed.
        const int32_t iLine = m_iScanLine;
        const int32_t iColumn = m_iScanColumn;
        const char16_t c = p[pos];
        auto pushToken = [&](const GSObject& o, size_t length) {
            const int32_t iBefore = m_iOpTop;
            ScanPush(o, iLine, iColumn);
            // A push onto a full stack resumes after the token's first character.
            consumed = m_iOpTop != iBefore ? length : 1;
        };

        if (c == u'"')
        {
            std::u16string body;
            size_t i = pos + 1;
            bool bClosed = false;
            while (i < n && p[i])
            {
                const char16_t ch = p[i];
                if (ch == u'"')
                {
                    bClosed = true;
                    break;
                }
                if (ch == u'\n')
                    ++m_iScanLine;
                body.push_back(ch);
                ++i;
                // The character after a backslash is copied unseen, so an escaped quote does not
                // end the string. The backslash stays in the body for AddString to decode.
                if (ch == u'\\' && i < n && p[i])
                {
                    const char16_t next = p[i];
                    if (next == u'\n')
                        ++m_iScanLine;
                    body.push_back(next);
                    ++i;
                    // After a control character one more is taken, which keeps backslash, CR, LF
                    // together as one line continuation.
                    if (next < 32 && i < n && p[i])
                    {
                        if (p[i] == u'\n')
                            ++m_iScanLine;
                        body.push_back(p[i]);
                        ++i;
                    }
                }
            }
            // An unclosed string is reported but still pushed, holding the text up to the end.
            if (!bClosed)
            {
                const std::u16string message =
                    m_SourceFile[0] ? WFormat(u"unterminated quote: %s - line %d column %d\r\n", m_SourceFile, iLine, iColumn)
                                    : WFormat(u"unterminated quote: line %d column %d\r\n", iLine, iColumn);
                ReportError(message.c_str());
            }
            const GSObject s = AddString(std::u16string_view(body));
            if (s.IsNull())
            {
                m_iErrorCode = 2;
                return GSObject();
            }
            const size_t length = (bClosed ? i + 1 : i) - pos;
            pushToken(s, length);
            pos += consumed;
            continue;
        }
        if (c == u';' || (c == u'%' && m_iPercentComment))
        {
            // The line end itself is left for the white space loop, which counts the line.
            size_t i = pos;
            while (i < n && p[i] && p[i] != u'\r' && p[i] != u'\n')
                ++i;
            consumed = i - pos;
            pos = i;
            continue;
        }
        if (c == u'%')
        {
            consumed = 1;
            ++pos;
            continue;
        }
        if (c == u'*')
        {
            // An asterisk at the start of a token becomes a string naming its own place in the
            // source. Only that character is consumed, so "*abc" gives the string and then the
            // name abc.
            const std::u16string position = WFormat(u"%s line %d column %d", m_SourceFile, iLine, iColumn);
            const GSObject s = AddString(std::u16string_view(position));
            if (s.IsNull())
            {
                m_iErrorCode = 2;
                return GSObject();
            }
            pushToken(s, 1);
            pos += consumed;
            continue;
        }
        if (c == u'^')
        {
            // The mark is kept until ScanPush puts it on the next object pushed. With caret
            // breakpoints off, the caret is merely skipped.
            if (m_iCaretBreakpoint)
                m_bMarkNextScanned = true;
            consumed = 1;
            ++pos;
            continue;
        }
        if (c == u'[' || c == u']' || c == u'{')
        {
            pushToken(GSObject(c == u'[' ? GS_ARRAYMARK : c == u']' ? GS_ARRAYEND : GS_PROCMARK, 0), 1);
            pos += consumed;
            continue;
        }
        if (c == u'}')
        {
            // Unlike the other brackets, a closing brace acts during the scan: the objects back to
            // the opening brace are gathered at once.
            const GSObject token(GS_PROCEND, 0);
            m_CurrentObject = token;
            BreakpointCheck(token);
            const int32_t iBefore = OperandCount();
            CloseArray(GS_PROCMARK);
            // For "{ a b }" the mark and two names shrink from three slots to one. The result is
            // popped and pushed again so that ScanPush records its position and any pending
            // breakpoint.
            if (OperandCount() < iBefore)
            {
                const GSObject proc = PopObject();
                pushToken(proc, 1);
            }
            consumed = 1;
            ++pos;
            continue;
        }

        // A word: up to the next delimiter.
        size_t end = pos;
        while (end < n && !IsDelimiter(p[end]))
            ++end;
        const size_t wordLength = end - pos;
        const std::u16string_view word(p + pos, wordLength);
        // Any full stop makes the word a number, so "a.b" fails with code 9. "1.5x" gives 1.5, and
        // scanning resumes at "x".
        if (word.find(u'.') != std::u16string_view::npos)
        {
            float f = 0.0f;
            const size_t used = ReadFloat(p + pos, wordLength, f);
            if (!used)
            {
                m_iErrorCode = 9;
                return GSObject();
            }
            pushToken(GSObject::Real(f), used);
            pos += consumed;
            continue;
        }
        // Only the digits are consumed: "12ab" gives 12 and then the name ab, while a sign with no
        // digit after it is error 9.
        if (c == u'+' || c == u'-' || IsDigit(c))
        {
            int32_t i = 0;
            const size_t used = ReadInteger(p + pos, wordLength, i);
            if (!used)
            {
                m_iErrorCode = 9;
                return GSObject();
            }
            pushToken(GSObject::Integer(i), used);
            pos += consumed;
            continue;
        }
        // The mark must be the whole word; "<<a" falls through and becomes a name.
        if (word == u"<<" || word == u">>")
        {
            pushToken(GSObject(word == u"<<" ? GS_DICTMARK : GS_DICTEND, 0), wordLength);
            pos += consumed;
            continue;
        }
        const bool bLiteral = c == u'/';
        // The slash is removed before the lookup, so "/a" and "a" share one id and differ only in
        // the literal flag. An id equal to the capacity means that no name could be added.
        const int32_t iId = DetermineKey(bLiteral ? word.substr(1) : word);
        if (iId == m_iNameCapacity)
        {
            m_iErrorCode = 10;
            return GSObject();
        }
        pushToken(GSObject(bLiteral ? (GS_NAME | GS_LITERAL) : GS_NAME, static_cast<uint32_t>(iId)), wordLength);
        pos += consumed;
    }

    // No error code is set here, which is how ExecuteString tells a stop from a failure.
    if (m_iStopFlag)
        return GSObject();
    // The stack grows towards lower indexes, so a top index above the placeholder means that it
    // was popped.
    if (iPlaceholder < m_iOpTop || m_pOpStack[iPlaceholder].Code() != GS_NULL)
    {
        m_iErrorCode = 6;
        return GSObject();
    }
    m_pOpStack[iPlaceholder] = GSObject(GS_PROCMARK, 0);
    const GSObject token(GS_PROCEND, 0);
    m_CurrentObject = token;
    CloseArray(GS_PROCMARK);
    if (OperandCount() == 0 || !OperandAt(0).IsProcedure())
    {
        // A code that was set earlier is more precise and is kept.
        if (!m_iErrorCode)
            m_iErrorCode = 2;
        return GSObject();
    }
    return OperandAt(0);
}

GSObject GSInterpreter::AddString(char16_t* pText)
{
    return AddString(std::u16string_view(pText ? pText : u""));
}

GSObject GSInterpreter::AddString(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t c = text[i];
        if (c != u'\\')
        {
            out.push_back(c);
            continue;
        }
        // A lone backslash at the very end is dropped.
        if (i + 1 >= n)
            break;
        const char16_t next = text[i + 1];
        switch (next)
        {
        // A backslash before a line end joins the lines: both the backslash and the line end, one
        // or two characters, vanish.
        case u'\n':
        case u'\r':
            ++i;
            if (i + 1 < n && (text[i + 1] == u'\r' || text[i + 1] == u'\n'))
                ++i;
            break;
        case u'\\':
            out.push_back(u'\\');
            ++i;
            break;
        case u'n':
            out.push_back(u'\n');
            ++i;
            break;
        case u'r':
            out.push_back(u'\r');
            ++i;
            break;
        case u't':
            out.push_back(u'\t');
            ++i;
            break;
        // Only the backslash is dropped here, so "\q" yields "q".
        default:
            break;   // the character is kept and looked at again
        }
    }
    // The size is taken after decoding, since escapes shorten the text. If no string could be
    // made, the caller gets the object back as it is and has to test it.
    const GSObject s = NewString(static_cast<int64_t>(out.size()));
    if (char16_t* pDest = GetString(s))
        std::memcpy(pDest, out.data(), out.size() * sizeof(char16_t));
    return s;
}

bool GSInterpreter::ExecuteString(const char16_t* pText)
{
    return ExecuteString(std::u16string_view(pText ? pText : u""));
}

bool GSInterpreter::ExecuteString(std::u16string_view text)
{
    const GSObject proc = Scan(text);
    if (m_iErrorCode == 0 && proc.IsNull())
        return false;   // stopped by quit or Abort
    if (m_iErrorCode != 0)
    {
        const std::u16string message =
            m_SourceFile[0] ? WFormat(u"scan failed: %s: line %d column %d\r\n", m_SourceFile, m_iScanLine, m_iScanColumn)
                            : WFormat(u"scan failed: line %d column %d\r\n", m_iScanLine, m_iScanColumn);
        // RaiseError runs only when no error is flagged yet, so one failure is not raised twice.
        if (m_iErrorCode != 0 && !m_iErrorFlag)
            RaiseError();
        ReportError(message.c_str());
        return false;
    }
    // The procedure leaves the stack first, so the script does not find it among its operands. It
    // is freed only after Execute has finished with it.
    PopObject();
    Execute(proc);
    FreeObject(proc.m_uType, proc.m_uValue);
    // True means that the text was scanned and executed, not that the script ran without errors.
    return true;
}
