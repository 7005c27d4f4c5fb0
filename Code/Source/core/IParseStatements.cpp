// IParse statements: declarations, #define and #include, assignments, if/else blocks,
// structure types and arrays of structure records.
#include "core/IParse.h"

#include <algorithm>
#include <cstring>

// ---------------------------------------------------------------------------
// Token helpers

std::string_view IParse::TokenText(int32_t index) const
{
    // Indices out of range give an empty text, so callers can look ahead in a short statement
    // without testing the count first.
    if (index < 0 || index >= TokenCount())
        return {};
    return Token(index)->Text();
}

bool IParse::TokenIs(int32_t index, std::string_view text) const
{
    return index >= 0 && index < TokenCount() && Token(index)->kind == IPARSE_TOKEN_TEXT && TokenText(index) == text;
}

// A name is a word token.
bool IParse::IsName(int32_t index) const
{
    if (index < 0 || index >= TokenCount() || Token(index)->kind != IPARSE_TOKEN_TEXT)
        return false;
    const std::string_view text = TokenText(index);
    return !text.empty() && IsWordChar(static_cast<unsigned char>(text[0]));
}

int32_t IParse::FindClosingBracket(int32_t openIndex) const
{
    // Starts inside the bracket at openIndex. For a[b[1]] and openIndex 1 the inner pair raises
    // and lowers the depth, and the result is 6, the outer "]". An unmatched bracket gives -1.
    int32_t depth = 1;
    for (int32_t i = openIndex + 1; i < TokenCount(); ++i)
    {
        if (TokenIs(i, "["))
            ++depth;
        else if (TokenIs(i, "]") && --depth == 0)
            return i;
    }
    return -1;
}

// Visits the characters of a text outside double-quoted texts until visit returns
// true; the index where it stopped, or the text's size (also at an unclosed quote).
template <typename Visit>
size_t IParse::WalkUnquoted(std::string_view text, Visit visit)
{
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] == '"')
        {
            const size_t end = SkipQuoted(text, i);
            if (end == std::string_view::npos)
                break;
            // Leaves i on the closing quote, since the loop's own step moves past it.
            i = end - 1;
        }
        else if (visit(text[i]))
            return i;
    }
    return text.size();
}

// text begins just after a "{", hence the depth of 1 at the start. The result counts the matching
// "}" too: a{b}c}d gives 6. Without a match it is the whole length.
size_t IParse::MatchBrace(std::string_view text)
{
    int32_t depth = 1;
    const size_t at = WalkUnquoted(text, [&](char c) {
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        return depth == 0;
    });
    return at < text.size() ? at + 1 : at;
}

// ---------------------------------------------------------------------------
// Dispatch

int32_t IParse::DispatchStatement(int32_t code, std::string_view word, std::string_view text, std::string_view& cursor)
{
    // Codes without a handler, such as those of "for", "else" and a bare "{", are turned away
    // before Tokenize replaces the token list.
    switch (code)
    {
    case IPARSE_STMT_NONE: return IPARSE_OK;
    case IPARSE_STMT_INT:
    case IPARSE_STMT_FLOAT:
    case IPARSE_STMT_DOUBLE:
    case IPARSE_STMT_CHAR:
    case IPARSE_STMT_STRUCT:
    case IPARSE_STMT_DEFINE:
    case IPARSE_STMT_STRUCT_ARRAY:
    case IPARSE_STMT_ASSIGN:
    case IPARSE_STMT_IF:
    case IPARSE_STMT_INCLUDE: break;
    default: return IPARSE_NOT_A_STATEMENT;
    }
    Tokenize(text);
    switch (code)
    {
    case IPARSE_STMT_INT: return DeclareInt();
    case IPARSE_STMT_FLOAT: return DeclareReal(IPARSE_KIND_FLOAT);
    case IPARSE_STMT_DOUBLE: return DeclareReal(IPARSE_KIND_DOUBLE);
    case IPARSE_STMT_CHAR: return DeclareChar();
    case IPARSE_STMT_STRUCT: return DefineStruct();
    case IPARSE_STMT_DEFINE: return Define();
    case IPARSE_STMT_STRUCT_ARRAY: return DeclareStructArray(FindStructType(word), cursor);
    case IPARSE_STMT_ASSIGN: return Assign(FindVariable(word));
    case IPARSE_STMT_IF: return If(cursor);
    default: return Include();
    }
}

// ---------------------------------------------------------------------------
// Numbers and characters

int32_t IParse::DeclareNumber(uint32_t kind, const char* syntaxError)
{
    const int32_t n = TokenCount();
    if (n == 1 && IsName(0))
    {
        AddVariable(NewVariable(kind, TokenText(0)));
        return IPARSE_OK;
    }
    // An empty expression ("int a = ;") adds the variable too, with Evaluate's
    // status for nothing to evaluate.
    if (n >= 2 && IsName(0) && TokenIs(1, "="))
    {
        IParseVariable* p = NewVariable(kind, TokenText(0));
        int32_t status;
        p->realValue = Evaluate(2, n - 1, p->integerValue, status);
        // The variable is added whatever the status is, and only after its initializer has been
        // evaluated.
        AddVariable(p);
        return status;
    }
    Message(2, syntaxError);
    return IPARSE_BAD_SYNTAX;
}

int32_t IParse::DeclareInt()
{
    return DeclareNumber(IPARSE_KIND_INT, "Bad integer declaration syntax");
}

int32_t IParse::DeclareReal(uint32_t kind)
{
    return DeclareNumber(kind, "Bad double declaration syntax");
}

static int32_t FirstCharCode(std::string_view text)
{
    return text.empty() ? 0 : static_cast<unsigned char>(text[0]);
}

int32_t IParse::DeclareChar()
{
    const int32_t n = TokenCount();
    if (n >= 3 && IsName(0) && TokenIs(1, "="))
    {
        IParseVariable* p = NewVariable(IPARSE_KIND_CHAR, TokenText(0));
        p->integerValue = FirstCharCode(TokenText(2));
        AddVariable(p);
        return IPARSE_OK;
    }
    if (n == 1 && IsName(0))
    {
        AddVariable(NewVariable(IPARSE_KIND_CHAR, TokenText(0)));
        return IPARSE_OK;
    }
    // name [ 8 ] = "ab" makes six tokens with the "=" at index 4, next to last; fewer than six
    // cannot hold both a size and a text.
    const bool withText = n >= 6 && TokenIs(n - 2, "=");
    if (n >= 2 && IsName(0) && TokenIs(1, "[") && (withText || !TokenIs(n - 2, "=")))
    {
        const int32_t close = FindClosingBracket(1);
        if (close < 0)
        {
            Message(2, "Unmatched [] in array size for : %s\n", ScratchText(TokenText(0)));
            return IPARSE_BAD_SYNTAX;
        }
        int64_t size = EvalArraySize(1, close);
        const char* text = withText ? ParseStringLiteral(Token(n - 1), m_StringArena) : nullptr;
        const size_t length = text ? strlen(text) : 0;
        // The text wins over a size that is too small: s[2] = "abc" has length 3 and gets 4 bytes,
        // one of them for the terminator.
        if (withText && size <= static_cast<int64_t>(length))
            size = static_cast<int64_t>(length) + 1;
        // A zero or negative size becomes 1. The upper limit is then tested on the 64-bit value,
        // before it is narrowed to int32_t and used for the buffer.
        size = std::max<int64_t>(size, 1);
        if (size > kMaxBufferBytes)
        {
            Message(3, "Bad array size for : %s\n", ScratchText(TokenText(0)));
            return IPARSE_BAD_SYNTAX;
        }
        IParseVariable* p = NewVariable(IPARSE_KIND_CHAR_ARRAY, TokenText(0));
        p->integerValue = static_cast<int32_t>(size);
        char* pBuffer = p->NewBuffer(static_cast<size_t>(size));
        if (length)
            memcpy(pBuffer, text, length);
        AddVariable(p);
        return IPARSE_OK;
    }
    if (TokenIs(0, "*") && IsName(1) && (n == 2 || n == 4))
    {
        IParseVariable* p = NewVariable(IPARSE_KIND_STRING, TokenText(1));
        // data points at arena memory, not at a buffer of the variable; it is null when the
        // literal is rejected.
        if (n == 4)
            p->data = ParseStringLiteral(Token(3), m_StringArena);
        AddVariable(p);
        return IPARSE_OK;
    }
    Message(2, "Bad char declaration syntax");
    return IPARSE_BAD_SYNTAX;
}

// ---------------------------------------------------------------------------
// #define, #include, assignment

int32_t IParse::Define()
{
    const int32_t n = TokenCount();
    if (n < 2 || !IsName(0))
        return IPARSE_BAD_SYNTAX;
    const std::string_view value = TokenText(1);
    if (!value.empty() && value[0] == '"')
    {
        // Escapes stay as written here, unlike in ParseStringLiteral: "a\n" holds three
        // characters, so integerValue is 4, the byte count with the terminator.
        const std::string_view text = InnerText(value);
        IParseVariable* p = NewVariable(IPARSE_KIND_CHAR_ARRAY, TokenText(0));
        p->integerValue = static_cast<int32_t>(text.size() + 1);
        memcpy(p->NewBuffer(text.size() + 1), text.data(), text.size());
        AddVariable(p);
        return IPARSE_OK;
    }
    int32_t integer;
    int32_t status;
    bool integral;
    // Evaluate also reports whether the result is integral, and that alone picks the variable's
    // kind; both values are stored either way.
    const double real = Evaluate(1, n - 1, integer, status, &integral);
    IParseVariable* p = NewVariable(integral ? IPARSE_KIND_INT : IPARSE_KIND_DOUBLE, TokenText(0));
    p->integerValue = integer;
    p->realValue = real;
    AddVariable(p);
    return status;
}

int32_t IParse::Include()
{
    constexpr size_t kMaxIncludeName = 511;
    const std::string_view token = TokenText(0);
    // The size test is needed because a lone quote would be its own front and back. The <name>
    // form makes several tokens and is rejected.
    if (TokenCount() != 1 || token.size() < 2 || token.front() != '"' || token.back() != '"')
        return IPARSE_BAD_SYNTAX;
    const std::string_view name = token.substr(1, token.size() - 2);
    if (name.size() > kMaxIncludeName)
        return IPARSE_BAD_SYNTAX;
    return OpenParseFile(std::string(name).c_str(), false);
}

int32_t IParse::Assign(IParseVariable* pVariable)
{
    // NextWord has taken the variable's name, so token 0 is the place of the "=" and the value
    // starts at 1.
    const int32_t n = TokenCount();
    switch (pVariable->kind)
    {
    case IPARSE_KIND_INT:
    case IPARSE_KIND_FLOAT:
    case IPARSE_KIND_DOUBLE:
    {
        int32_t status;
        pVariable->realValue = Evaluate(1, n - 1, pVariable->integerValue, status);
        return status;
    }
    case IPARSE_KIND_CHAR:
    case IPARSE_KIND_STRING:
    case IPARSE_KIND_CHAR_ARRAY: break;
    default: return IPARSE_BAD_SYNTAX;
    }
    if (n < 2)
        return IPARSE_BAD_SYNTAX;
    if (pVariable->kind == IPARSE_KIND_CHAR)
        pVariable->integerValue = FirstCharCode(TokenText(1));
    else if (pVariable->kind == IPARSE_KIND_STRING)
        pVariable->data = ParseStringLiteral(Token(1), m_StringArena);
    else
    {
        const char* text = ParseStringLiteral(Token(1), m_StringArena);
        const size_t length = text ? strlen(text) : 0;
        // The size follows the new text, not the declaration: assigning "ab" to s[10] leaves
        // integerValue at 3. A rejected literal gives an empty text of size 1.
        pVariable->integerValue = static_cast<int32_t>(length + 1);
        memcpy(pVariable->NewBuffer(length + 1), text ? text : "", length);
    }
    return IPARSE_OK;
}

// ---------------------------------------------------------------------------
// if / else

int32_t IParse::If(std::string_view& cursor)
{
    if (!TokenIs(0, "("))
        return IPARSE_BAD_SYNTAX;
    int32_t condition;
    int32_t status;
    // Has to run before the blocks do, because their statements replace the tokens of the
    // condition. The ")" was cut off as the terminator, so the last token still belongs to the
    // condition.
    Evaluate(1, TokenCount() - 1, condition, status);

    // A block is the text after its "{" up to and including the matching "}".
    auto takeBlock = [&](std::string_view& block) {
        if (NextWord(cursor) != "{")
            return;
        const size_t length = MatchBrace(cursor);
        block = cursor.substr(0, length);
        cursor.remove_prefix(length);
    };
    std::string_view thenBlock;
    std::string_view elseBlock;
    takeBlock(thenBlock);
    // Looking for "else" consumes a word that may belong to the next statement; the saved position
    // puts it back.
    const std::string_view afterThen = cursor;
    const bool hasElse = NextWord(cursor) == "else";
    if (hasElse)
        takeBlock(elseBlock);
    else
        cursor = afterThen;

    if (m_BlockDepth >= kMaxBlockDepth)
        return IPARSE_BAD_SYNTAX;   // nested too deep: ends the enclosing block
    ++m_BlockDepth;
    // The status of the block is dropped: a bad statement ends its block, while the caller gets
    // the status of the condition. The "}" at the end of the text stops ParseStatements.
    if (condition)
        ParseStatements(thenBlock);
    else if (hasElse)
        ParseStatements(elseBlock);
    --m_BlockDepth;
    return status;
}

// ---------------------------------------------------------------------------
// Structures

int32_t IParse::DefineStruct()
{
    // Fields are packed without padding in the order of declaration: char c; int a; puts a at
    // offset 1 and makes totalSize 5. The text was cut before "};", so the tokens normally end
    // with the last field's ";".
    const int32_t n = TokenCount();
    if (!IsName(0) || !TokenIs(1, "{"))
        return IPARSE_BAD_SYNTAX;
    auto* pType = new IParseStructType;
    pType->name = m_NameArena.CopyText(TokenText(0));
    int32_t result = IPARSE_OK;
    int32_t pos = 2;
    while (pos < n - 1)
    {
        const std::string_view type = TokenText(pos);
        uint32_t kind = 0;
        int64_t size = 0;
        int32_t nameIndex = pos + 1;
        if (type == "char" && TokenIs(pos + 1, "*"))
        {
            kind = IPARSE_KIND_STRING;
            size = sizeof(const char*);
            nameIndex = pos + 2;
        }
        else if (type == "char" && TokenIs(pos + 2, "["))
        {
            kind = IPARSE_KIND_CHAR_ARRAY;
            const int32_t close = FindClosingBracket(pos + 2);
            // An unmatched bracket becomes -1 so that one range test covers it. Size 0 passes, and
            // FillStructField then writes nothing for the field.
            size = close < 0 ? -1 : EvalArraySize(pos + 2, close);
            if (size < 0 || size > kMaxBufferBytes)
            {
                Message(3, "Bad array size for : %s\n", ScratchText(TokenText(pos + 1)));
                result = IPARSE_BAD_SYNTAX;
                break;
            }
        }
        else if (type == "char")
            kind = IPARSE_KIND_CHAR, size = 1;
        else if (type == "int")
            kind = IPARSE_KIND_INT, size = 4;
        else if (type == "float")
            kind = IPARSE_KIND_FLOAT, size = 4;
        else if (type == "double")
            kind = IPARSE_KIND_DOUBLE, size = 8;
        else
        {
            // kind stays 0, so no field is added, but the loop goes on with the declaration after
            // the next ";".
            Message(2, "Bad field name");
            result = IPARSE_BAD_SYNTAX;
        }
        if (kind && nameIndex >= n)
        {
            result = IPARSE_BAD_SYNTAX;   // a type word without a name
            break;
        }
        if (kind)
        {
            if (pType->totalSize + size > kMaxBufferBytes)
            {
                Message(3, "Bad array size for : %s\n", ScratchText(TokenText(nameIndex)));
                result = IPARSE_BAD_SYNTAX;
                break;
            }
            auto* pField = new IParseStructField;
            pField->kind = kind;
            pField->size = static_cast<int32_t>(size);
            pField->name = m_NameArena.CopyText(TokenText(nameIndex));
            (pType->lastField ? pType->lastField->next : pType->fields) = pField;
            pType->lastField = pField;
            pType->totalSize += pField->size;
            ++pType->fieldCount;
        }
        // One declaration gives one field: whatever stands between the name and the ";" is
        // skipped, including the brackets of an array.
        pos = nameIndex;
        while (pos < n && !TokenIs(pos, ";"))
            ++pos;
        ++pos;
    }
    // The type is added with the fields read so far even when result is an error.
    AddStructType(pType);
    return result;
}

int32_t IParse::DeclareStructArray(IParseStructType* pType, std::string_view& cursor)
{
    const int32_t n = TokenCount();
    int32_t close = 2;
    while (close < n && !TokenIs(close, "]"))
        ++close;
    if (!IsName(0) || !TokenIs(1, "[") || close >= n)
        return IPARSE_BAD_SYNTAX;

    const std::string_view initializer = cursor;   // just after the "{"
    int32_t status = IPARSE_EVAL_GOOD;
    int32_t count = 0;
    if (close == 2)
    {
        // Empty brackets: one record per field count of values before the first "}".
        int64_t values = 1;
        // values starts at 1 because commas only separate: 1,2,3,4,5,6 has five commas and six
        // values, which gives 2 records of 3 fields. Values left over by the division add no
        // record.
        WalkUnquoted(initializer, [&](char c) {
            values += c == ',' ? 1 : 0;
            return c == '}';
        });
        count = pType->fieldCount > 0 ? static_cast<int32_t>(values / pType->fieldCount) : 0;
    }
    else
        Evaluate(2, close - 1, count, status);
    // A negative count would make the byte size negative and so pass the limit test.
    count = std::max(count, 0);
    const int64_t bytes = static_cast<int64_t>(pType->totalSize) * count;
    if (bytes > kMaxBufferBytes)
    {
        Message(3, "Bad array size for : %s\n", ScratchText(TokenText(0)));
        return IPARSE_BAD_SYNTAX;
    }

    IParseVariable* p = NewVariable(IPARSE_KIND_STRUCT_ARRAY, TokenText(0));
    p->structType = pType;
    p->integerValue = static_cast<int32_t>(bytes);
    char* pRecords = p->NewBuffer(static_cast<size_t>(std::max<int64_t>(bytes, 1)));

    // Fill records from the flat list of values; records past the count are scanned
    // but not stored.
    const size_t end = MatchBrace(initializer);
    // With two fields and "1,2,3,4};" end is 8. The first scan stops at the comma at 3, so pos
    // becomes 4; the second stops at the "}", pos becomes 8 and the loop ends.
    size_t pos = 0;
    while (pos + 2 < end && pType->fieldCount > 0)
    {
        const std::string_view rest = initializer.substr(pos, end - pos);
        size_t stop = rest.size();
        // The scan stands first in the test because stop is needed to move on, even for records
        // past the count.
        if (ScanInitializerRecord(pType->fieldCount, rest, stop) && p->recordCount < count)
        {
            // Includes the separator at stop, where FillStructField ends the last value. This
            // replaces the tokens of the declaration, so its name and count have to be read before
            // the loop.
            Tokenize(rest.substr(0, std::min(stop + 1, rest.size())));
            FillStructRecord(pType, pRecords + static_cast<size_t>(p->recordCount) * pType->totalSize);
            ++p->recordCount;
        }
        pos += stop + 1;
    }
    AddVariable(p);

    // The statement ends at the first ";" after the "{" outside double-quoted texts.
    cursor = initializer;
    cursor.remove_prefix(std::min(cursor.size(), WalkUnquoted(cursor, [](char c) { return c == ';'; }) + 1));
    return status;
}

// Counts values up to fieldCount or to a "}". stop becomes the index of the character that ended
// the count, or the text's size, and is set even when the result is false.
bool IParse::ScanInitializerRecord(int32_t fieldCount, std::string_view text, size_t& stop)
{
    int32_t counted = 0;
    bool value = false;
    stop = text.size();
    for (size_t i = 0; i < text.size(); ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"')
        {
            value = true;
            const size_t end = SkipQuoted(text, i);
            if (end == std::string_view::npos)
            {
                Message(3, "No ending quote in file!");
                break;
            }
            i = end - 1;
        }
        else if (IsWordChar(c))
            value = true;
        else if (c == ',')
        {
            value = false;
            if (++counted == fieldCount)
            {
                stop = i;
                break;
            }
        }
        else if (c == '}')
        {
            // The last value has no comma after it, so it is counted here, but only if something
            // was seen since the last comma: in 1,2,} the count stays 2.
            counted += value ? 1 : 0;
            stop = i;
            break;
        }
    }
    if (counted == fieldCount)
        return true;
    // A stretch without values, such as the space before the final "}", is passed over silently.
    if (counted > 0)
        Message(2, "Not enough fields in array");
    return false;
}

int32_t IParse::FillStructRecord(const IParseStructType* pType, char* pRecord)
{
    // index runs through the record's tokens from field to field, while pRecord advances by each
    // field's size, which matches the packed layout of DefineStruct.
    int32_t index = 0;
    for (const IParseStructField* pField = pType->fields; pField; pField = pField->next)
    {
        if (int32_t result = FillStructField(pField, pRecord, index))
            return result;
        pRecord += pField->size;
    }
    return IPARSE_OK;
}

int32_t IParse::FillStructField(const IParseStructField* pField, char* pDest, int32_t& index)
{
    const int32_t n = TokenCount();
    int32_t j = std::max(index, 0);
    // The value is the tokens from index up to, but not including, j. For 7+1,2} the first field
    // evaluates tokens 0 to 2 and index becomes 4, the 2 after the comma.
    while (j < n && !(TokenIs(j, "}") || TokenIs(j, ",")))
        ++j;
    int32_t integer;
    int32_t status;
    switch (pField->kind)
    {
    case IPARSE_KIND_INT:
        Evaluate(index, j - 1, integer, status);
        // Copied as bytes because packed fields need not be aligned for their type.
        memcpy(pDest, &integer, 4);
        break;
    case IPARSE_KIND_FLOAT:
    {
        const float value = static_cast<float>(Evaluate(index, j - 1, integer, status));
        memcpy(pDest, &value, 4);
        break;
    }
    case IPARSE_KIND_DOUBLE:
    {
        const double value = Evaluate(index, j - 1, integer, status);
        memcpy(pDest, &value, 8);
        break;
    }
    case IPARSE_KIND_CHAR:
        *pDest = static_cast<char>(FirstCharCode(TokenText(index)));
        break;
    case IPARSE_KIND_STRING:
    case IPARSE_KIND_CHAR_ARRAY:
    {
        const std::string_view token = TokenText(index);
        if (token.size() < 2 || token[0] != '"')
            Message(2, "Expected a string in struct array, but couldn't find one");
        const std::string_view text = InnerText(token);
        if (pField->kind == IPARSE_KIND_STRING)
        {
            // The record stores only the pointer; the characters are in m_StringArena, which has
            // to live as long as the record is used. Escapes are kept as written.
            const char* pText = m_StringArena.CopyText(text);
            memcpy(pDest, &pText, sizeof pText);
        }
        else if (pField->size > 0)
        {
            // Cut to the field: size - 1 characters and the terminator.
            const size_t length = std::min(text.size(), static_cast<size_t>(pField->size) - 1);
            if (length)
                memcpy(pDest, text.data(), length);
            // A field of size 4 given "hello" ends up as hel and a zero.
            pDest[length] = '\0';
        }
        // A string is a single token, so the next value begins after it and its separator.
        index += 2;
        return IPARSE_OK;
    }
    default:
        Message(2, "Bad struct field fill");
        return IPARSE_BAD_SYNTAX;
    }
    index = j + 1;
    return IPARSE_OK;
}
