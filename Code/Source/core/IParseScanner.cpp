// IParse scanner: comment removal, statements and their terminators, tokens and the
// shared token pool.
#include "core/IParse.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

// ---------------------------------------------------------------------------
// Character classes. Bytes from 0x80 up (outside the 7-bit format) count as space,
// like every character that is not printable; 0xFF is a class of its own.

bool IParse::IsWordChar(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '_';
}

bool IParse::IsSpaceChar(unsigned char c)
{
    return c != 0xFF && (c <= 0x20 || c >= 0x7F);
}

// index is the opening quote and the result the index after the closing one: "ab"c from 0 gives 4.
// Without a closing quote it is npos.
size_t IParse::SkipQuoted(std::string_view text, size_t index)
{
    for (size_t i = index + 1; i < text.size(); ++i)
        if (text[i] == '"' && text[i - 1] != '\\')
            return i + 1;
    return std::string_view::npos;
}

std::string_view IParse::InnerText(std::string_view token)
{
    if (token.empty() || token[0] != '"')
        return token;
    // The opening quote goes first, so a token that is a lone quote is already empty at the next
    // test.
    token.remove_prefix(1);
    if (!token.empty() && token.back() == '"')
        token.remove_suffix(1);
    return token;
}

// ---------------------------------------------------------------------------
// Token pool

IParseTokenPool& IParse::TokenPool()
{
    static IParseTokenPool s_Pool;
    return s_Pool;
}

IParseToken* IParseTokenPool::Take()
{
    for (size_t b = 0; b < m_Blocks.size(); ++b)
    {
        Block& block = m_Blocks[b];
        if (block.freeCount == 0)
            continue;
        for (int32_t n = 0; n < kBlockRecords; ++n)
        {
            // The search starts at the record this search last handed out and wraps around: with
            // start at the final index, the second probe is record 0.
            const int32_t i = (block.start + n) % kBlockRecords;
            IParseToken& t = block.records[static_cast<size_t>(i)];
            if (t.inUse)
                continue;
            // Release clears only inUse, so the old text and values are wiped here; inUse and
            // block have to be set after the wipe.
            t = IParseToken{};
            t.inUse = 1;
            t.block = static_cast<int32_t>(b);
            --block.freeCount;
            block.start = i;
            return &t;
        }
    }
    // Growing the table moves the Block objects but not the records they own, so token pointers
    // already handed out stay valid.
    if (m_Blocks.size() == m_Blocks.capacity())
        m_Blocks.reserve(m_Blocks.size() + kTableGrowth);
    Block block;
    block.records = std::make_unique<IParseToken[]>(kBlockRecords);
    block.freeCount = kBlockRecords - 1;
    IParseToken& t = block.records[0];
    t.inUse = 1;
    t.block = static_cast<int32_t>(m_Blocks.size());
    m_Blocks.push_back(std::move(block));
    return &m_Blocks.back().records[0];
}

void IParseTokenPool::Release(IParseToken* pToken)
{
    if (!pToken || !pToken->inUse)
        return;
    pToken->inUse = 0;
    const size_t b = static_cast<size_t>(pToken->block);
    ++m_Blocks[b].freeCount;
    // Only the last block can go, since tokens store their block's index and removing an earlier
    // one would shift the rest. Requiring more than half of the block before it to be free avoids
    // allocating and freeing a block again and again when the token count swings around the
    // boundary.
    if (b + 1 == m_Blocks.size() && b > 0 && m_Blocks[b].freeCount == kBlockRecords &&
        m_Blocks[b - 1].freeCount > kBlockRecords / 2)
        m_Blocks.pop_back();
}

// Frees the records whether in use or not, so ClearTokens has to run first or the pointers in
// m_Tokens dangle.
void IParseTokenPool::FreeAll()
{
    m_Blocks.clear();
    m_Blocks.shrink_to_fit();
}

void IParse::ClearTokens()
{
    for (IParseToken* p : m_Tokens)
        TokenPool().Release(p);
    m_Tokens.clear();
}

// ---------------------------------------------------------------------------
// Comments

std::string_view IParse::Preprocess(std::vector<char>& buffer)
{
    // Compacts the buffer in place: r reads, w writes, and w never passes r. A comment leaves
    // nothing in its place.
    const size_t n = buffer.size();
    size_t w = 0;
    size_t r = 0;
    while (r < n)
    {
        if (buffer[r] == '/' && r + 1 < n && buffer[r + 1] == '/')
        {
            r += 2;
            // Stops at the line break without removing it, because #define and #include need it as
            // their terminator.
            while (r < n && buffer[r] != '\r' && buffer[r] != '\n')
                ++r;
            continue;
        }
        if (buffer[r] == '/' && r + 1 < n && buffer[r + 1] == '*')
        {
            // The search for the end starts at the opener's star: "/*/" is complete.
            size_t e = r + 1;
            while (e + 1 < n && !(buffer[e] == '*' && buffer[e + 1] == '/'))
                ++e;
            r = e + 1 < n ? e + 2 : n;
            continue;
        }
        buffer[w++] = buffer[r++];
    }
    buffer.resize(w);
    // The zero byte lies just past the returned view. The push may move the buffer, so data() is
    // read after it.
    buffer.push_back('\0');
    return {buffer.data(), w};
}

// ---------------------------------------------------------------------------
// Statements

int32_t IParse::ParseStatements(std::string_view& cursor)
{
    // Runs statements until one returns a non-zero status or NextWord finds no word. That happens
    // at the end of the text and also at a character that starts no word, such as the "}" closing
    // a block, so a finished block returns IPARSE_OK.
    for (;;)
    {
        std::string_view word = NextWord(cursor);
        if (word.empty())
            return IPARSE_OK;
        if (int32_t result = ParseStatement(cursor, word))
            return result;
    }
}

// "{" comes back alone, "#" takes the word characters after it, and other punctuation gives an
// empty word with the cursor still on it.
std::string_view IParse::NextWord(std::string_view& cursor)
{
    size_t i = 0;
    while (i < cursor.size() && IsSpaceChar(static_cast<unsigned char>(cursor[i])))
        ++i;
    cursor.remove_prefix(i);
    if (cursor.empty())
        return {};
    size_t n = 0;
    if (cursor[0] == '{')
        n = 1;
    else
    {
        if (cursor[0] == '#')
            n = 1;
        while (n < cursor.size() && IsWordChar(static_cast<unsigned char>(cursor[n])))
            ++n;
    }
    std::string_view word = cursor.substr(0, n);
    cursor.remove_prefix(n);
    return word;
}

// The order decides: keywords win over structure types, and those win over variables of the same
// name.
int32_t IParse::KeywordCode(std::string_view word) const
{
    static const struct
    {
        const char* word;
        int32_t code;
    } s_Keywords[] = {
        {"int", IPARSE_STMT_INT},       {"float", IPARSE_STMT_FLOAT},   {"double", IPARSE_STMT_DOUBLE},
        {"char", IPARSE_STMT_CHAR},     {"struct", IPARSE_STMT_STRUCT}, {"#define", IPARSE_STMT_DEFINE},
        {"if", IPARSE_STMT_IF},         {"for", IPARSE_STMT_FOR},       {"{", IPARSE_STMT_BLOCK},
        {"else", IPARSE_STMT_ELSE},     {"#include", IPARSE_STMT_INCLUDE},
    };
    for (const auto& k : s_Keywords)
        if (word == k.word)
            return k.code;
    if (FindStructType(word))
        return IPARSE_STMT_STRUCT_ARRAY;
    if (FindVariable(word))
        return IPARSE_STMT_ASSIGN;
    return IPARSE_STMT_UNKNOWN;
}

// A structure needs "};" because its fields contain ";" themselves. A structure array stops at "{"
// so that DeclareStructArray finds the cursor at the first value.
static std::string_view TerminatorOf(int32_t code)
{
    switch (code)
    {
    case IPARSE_STMT_STRUCT: return "};";
    case IPARSE_STMT_DEFINE:
    case IPARSE_STMT_INCLUDE: return "\n";
    case IPARSE_STMT_STRUCT_ARRAY: return "{";
    case IPARSE_STMT_IF:
    case IPARSE_STMT_FOR: return ")";
    case IPARSE_STMT_BLOCK: return "}";
    default: return ";";
    }
}

int32_t IParse::ParseStatement(std::string_view& cursor, std::string_view word)
{
    const int32_t code = KeywordCode(word);
    std::string_view text;
    if (!FindTerminator(cursor, TerminatorOf(code), text))
    {
        // FindTerminator has emptied the cursor, so after this message ParseStatements finds no
        // further word and ends with IPARSE_OK.
        Message(2, "EARLY_END_OF_FILE");
        return IPARSE_OK;
    }
    return DispatchStatement(code, word, text, cursor);
}

bool IParse::FindTerminator(std::string_view& cursor, std::string_view terminator, std::string_view& text)
{
    const size_t at = cursor.find(terminator);
    if (at == std::string_view::npos)
    {
        cursor.remove_prefix(cursor.size());
        return false;
    }
    text = cursor.substr(0, at);
    cursor.remove_prefix(at + terminator.size());
    return true;
}

// ---------------------------------------------------------------------------
// Tokens

unsigned char IParse::Peek(const char* p) const
{
    return p < m_pScanLimit ? static_cast<unsigned char>(*p) : 0;
}

// Replaces the whole token list, so indices and Token pointers from the previous statement are
// invalid afterwards. True means the text was scanned to its end.
bool IParse::Tokenize(std::string_view text)
{
    ClearTokens();
    // A token may look at the character after the text (the statement's terminator)
    // when the text lies in the file buffer; never past the buffer's zero byte.
    const char* pEnd = text.data() + text.size();
    // In "float a = 1.5f;" the text ends after the f, and ScanNumber has to see the ";" behind it
    // to accept the suffix. For text from elsewhere the limit is its own end.
    m_pScanLimit = (m_pTextBegin && text.data() >= m_pTextBegin && pEnd <= m_pTextEnd) ? m_pTextEnd : pEnd;
    std::string_view cursor = text;
    while (ScanToken(cursor))
    {
    }
    return cursor.empty();
}

bool IParse::ScanToken(std::string_view& cursor)
{
    size_t i = 0;
    while (i < cursor.size() && IsSpaceChar(static_cast<unsigned char>(cursor[i])))
        ++i;
    cursor.remove_prefix(i);
    if (cursor.empty())
        return false;
    const unsigned char c = static_cast<unsigned char>(cursor[0]);
    if (c == 0xFF)
        return false;   // no class to scan: the statement's scan ends here

    IParseToken* pToken = TokenPool().Take();
    // Stored before the character is classified, so a token whose scan fails still returns to the
    // pool through ClearTokens.
    m_Tokens.push_back(pToken);
    pToken->textBegin = pToken->textEnd = cursor.data();

    const unsigned char next = cursor.size() > 1 ? static_cast<unsigned char>(cursor[1]) : 0;
    // A sign is not part of the number: -3 gives a "-" token and then 3. A dot starts a number
    // only before a digit, as in .5.
    if (IsDigit(c) || (c == '.' && IsDigit(next)))
        return ScanNumber(cursor, pToken);

    size_t n = 1;
    if (c == '"')
    {
        n = SkipQuoted(cursor, 0);
        if (n == std::string_view::npos)
            n = cursor.size();
    }
    else if (c == '\'')
    {
        if (cursor.size() < 3 || !IsWordChar(next) || cursor[2] != '\'')
        {
            Message(3, "Malformed character constant at buffer: %s\n", ScratchText(cursor));
            return false;
        }
        pToken->kind = IPARSE_TOKEN_TEXT;
        // Starts past the opening quote, so FirstCharCode reads the character itself: 'A' gives
        // 65.
        pToken->textBegin = cursor.data() + 1;
        pToken->textEnd = cursor.data() + 3;
        cursor.remove_prefix(3);
        return true;
    }
    else if (c == '.' && IsWordChar(next))
        n = 1;   // a "." before a name is a token of its own
    else if (IsWordChar(c))
    {
        while (n < cursor.size() && IsWordChar(static_cast<unsigned char>(cursor[n])))
            ++n;
    }
    pToken->kind = IPARSE_TOKEN_TEXT;
    pToken->textEnd = cursor.data() + n;
    cursor.remove_prefix(n);
    return true;
}

static bool IsOperatorChar(unsigned char c)
{
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '%' || c == '^' || c == '=';
}

// Digits alone give an integer; a dot or an "e" after them leads to the loop for real numbers,
// which checks the form and leaves the conversion to strtod. On failure the cursor stays put and
// Tokenize stops.
bool IParse::ScanNumber(std::string_view& cursor, IParseToken* pToken)
{
    const char* s = cursor.data();
    const char* pSpanEnd = s + cursor.size();
    // Reads inside the statement's text only, with 0 past its end; Peek may look further, at the
    // terminator.
    auto at = [&](const char* p) -> unsigned char { return p < pSpanEnd ? static_cast<unsigned char>(*p) : 0; };

    const char* p = s;
    while (IsDigit(at(p)))
        ++p;
    if (at(p) != '.' && at(p) != 'e')
    {
        // Integer literal; the value wraps like the runtime's "%d" conversion.
        uint32_t value = 0;
        for (const char* q = s; q < p; ++q)
            value = value * 10u + static_cast<uint32_t>(*q - '0');
        pToken->kind = IPARSE_TOKEN_INTEGER;
        pToken->integerValue = static_cast<int32_t>(value);
        // Taken from the wrapped integer so that both fields agree: 4294967295 gives -1 in each.
        pToken->realValue = pToken->integerValue;
        pToken->textEnd = p;
        cursor.remove_prefix(static_cast<size_t>(p - s));
        return true;
    }

    bool ok = true;
    bool seenDot = false;
    const char* pDigitsEnd = nullptr;   // before an "f" suffix
    for (;;)
    {
        const unsigned char c = at(p);
        if (IsDigit(c))
            ++p;
        else if (c == '.')
        {
            if (seenDot || !IsDigit(at(p + 1)))
            {
                ok = false;
                break;
            }
            seenDot = true;
            ++p;
        }
        else if (c == 'e')
        {
            // Only the "e" and its sign are stepped over here; the exponent's digits go through
            // the digit branch, as the 3 of 2e-3 does.
            const unsigned char n1 = at(p + 1);
            if (IsDigit(n1))
                p += 1;
            else if (n1 == '+' || n1 == '-')
                p += 2;
            else
            {
                ok = false;
                break;
            }
        }
        else if (c == 'f')
        {
            const unsigned char n1 = Peek(p + 1);
            if (!(IsWhite(n1) || IsOperatorChar(n1) || n1 == ';'))
            {
                ok = false;
                break;
            }
            pDigitsEnd = p;
            ++p;
            break;
        }
        else if (!IsWordChar(c))
            break;   // punctuation, space or the end ends the literal
        else
        {
            Message(2, "Didn't get expected char type in tokenizing numerical cosntant at buffer: %s\n",
                    ScratchText(cursor));
            ok = false;
            break;
        }
    }
    if (ok)
    {
        // Checks that the character after the literal can follow a value; "," and "}" do so in
        // structure array initializers.
        const unsigned char end = Peek(p);
        ok = IsWhite(end) || IsOperatorChar(end) || end == ';' || end == 0 || end == ',' || end == '}';
    }
    if (!ok)
    {
        pToken->kind = IPARSE_TOKEN_BAD_NUMBER;
        Message(3, "Expected numerical constant at: %s\n", ScratchText(cursor));
        return false;
    }

    const std::string literal(s, pDigitsEnd ? pDigitsEnd : p);
    char* pConverted = nullptr;
    double value = strtod(literal.c_str(), &pConverted);
    if (pConverted == literal.c_str())
    {
        value = -std::numeric_limits<double>::infinity();
        Message(2, "Failed to convert double: %s\n", literal.c_str());
    }
    pToken->kind = IPARSE_TOKEN_REAL;
    pToken->realValue = value;
    pToken->integerValue = TruncToInt32(value);
    pToken->textEnd = p;
    cursor.remove_prefix(static_cast<size_t>(p - s));
    return true;
}

// Returns the text with its escapes resolved, in arena memory. Null means a missing or unquoted
// token, or an unknown escape.
const char* IParse::ParseStringLiteral(const IParseToken* pToken, IParseArena& arena)
{
    const std::string_view token = pToken ? pToken->Text() : std::string_view();
    if (token.empty() || token[0] != '"')
        return nullptr;
    const std::string_view inner = InnerText(token);
    // Escapes only shrink the text, so this size is enough: the four characters a\nb become three
    // and a zero.
    char* pOut = arena.Allocate(inner.size() + 1);
    size_t n = 0;
    for (size_t i = 0; i < inner.size(); ++i)
    {
        if (inner[i] != '\\')
        {
            pOut[n++] = inner[i];
            continue;
        }
        const char e = i + 1 < inner.size() ? inner[++i] : '\0';
        switch (e)
        {
        case 'n': pOut[n++] = '\n'; break;
        case 't': pOut[n++] = '\t'; break;
        case '\\': pOut[n++] = '\\'; break;
        case '"': pOut[n++] = '"'; break;
        default:
            Message(3, "Got bad escaped char in string literal: %s\n", ScratchText(token));
            return nullptr;
        }
    }
    pOut[n] = '\0';
    return pOut;
}
