// IParse: the reader of declaration files (AI personalities, configuration files).
//
// A declaration file is C-like text: typed declarations ("int", "float", "double",
// "char", character arrays and string pointers), "#define", "#include", simple
// "if"/"else" blocks, structure types and arrays of structure records, with constant
// expressions for every value. After a file is read, callers fetch parameters by name
// through typed getters that fall back to the caller's default and say why through a
// status word. Declaration-file text is 8-bit.
//
// The reader's messages are composed and dropped (LastMessage() keeps the latest one);
// the only file it writes is the missing-name log "Logs\AIPDebugLog.txt".
//
// Only the main thread parses: the token pool and the scratch text are process-wide.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Kinds of variables and structure fields.
enum : uint32_t
{
    IPARSE_KIND_INT = 1,
    IPARSE_KIND_FLOAT = 2,
    IPARSE_KIND_DOUBLE = 3,
    IPARSE_KIND_CHAR = 4,
    IPARSE_KIND_STRING = 5,        // string pointer
    IPARSE_KIND_STRUCT_ARRAY = 9,
    IPARSE_KIND_CHAR_ARRAY = 11,
};

// Statuses of the getters by span. IPARSE_SILENT on entry suppresses their messages.
enum : int32_t
{
    IPARSE_FOUND = 0,
    IPARSE_NOT_DECLARED = 1,
    IPARSE_WRONG_KIND = 2,
    IPARSE_SILENT = -17,
};

// Statuses of an expression evaluation.
enum : int32_t
{
    IPARSE_EVAL_GOOD = 0,
    IPARSE_EVAL_BAD_NAME = 1,   // a name of another kind than int, float or double
    IPARSE_EVAL_EMPTY = 4,      // nothing (or not enough) to evaluate
};

// Statement results other than an expression status.
enum : int32_t
{
    IPARSE_OK = 0,
    IPARSE_BAD_SYNTAX = -1,
    IPARSE_NOT_A_STATEMENT = -2,
    IPARSE_CANNOT_OPEN = 3,
};

// Statement codes, from a statement's first word.
enum : int32_t
{
    IPARSE_STMT_INT = 1,
    IPARSE_STMT_FLOAT = 2,
    IPARSE_STMT_DOUBLE = 3,
    IPARSE_STMT_CHAR = 4,
    IPARSE_STMT_STRUCT = 6,
    IPARSE_STMT_NONE = 7,
    IPARSE_STMT_DEFINE = 8,
    IPARSE_STMT_STRUCT_ARRAY = 9,
    IPARSE_STMT_ASSIGN = 10,
    IPARSE_STMT_IF = 12,
    IPARSE_STMT_FOR = 13,
    IPARSE_STMT_BLOCK = 14,
    IPARSE_STMT_ELSE = 15,
    IPARSE_STMT_INCLUDE = 16,
    IPARSE_STMT_UNKNOWN = -3,
};

// Token kinds.
enum : int32_t
{
    IPARSE_TOKEN_NONE = 0,          // taken but never filled (a malformed character constant)
    IPARSE_TOKEN_INTEGER = 1,
    IPARSE_TOKEN_REAL = 3,
    IPARSE_TOKEN_TEXT = 4,          // a name, a punctuation character, a string, a character constant
    IPARSE_TOKEN_BAD_NUMBER = -2,
};

struct IParseToken
{
    int32_t integerValue = 0;
    double realValue = 0.0;
    int32_t kind = IPARSE_TOKEN_NONE;
    const char* textBegin = nullptr;   // into the file buffer
    const char* textEnd = nullptr;
    uint8_t inUse = 0;
    int32_t block = 0;                 // the pool block holding this record

    std::string_view Text() const { return {textBegin, static_cast<size_t>(textEnd - textBegin)}; }
};

// The token records shared by every parser of the program.
class IParseTokenPool
{
public:
    static constexpr int32_t kBlockRecords = 128;
    static constexpr int32_t kTableGrowth = 10;

    IParseToken* Take();
    void Release(IParseToken* pToken);
    void FreeAll();
    int32_t BlockCount() const { return static_cast<int32_t>(m_Blocks.size()); }

private:
    struct Block
    {
        std::unique_ptr<IParseToken[]> records;
        int32_t freeCount = 0;
        int32_t start = 0;
    };
    std::vector<Block> m_Blocks;
};

// Storage for names and string values; nothing is released before the arena dies.
class IParseArena
{
public:
    static constexpr size_t kBlockSize = 512;

    char* Allocate(size_t size);
    // A zero-terminated copy of the text.
    const char* CopyText(std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> m_Blocks;
    char* m_pCurrent = nullptr;
    size_t m_Left = 0;
};

struct IParseStructField
{
    uint32_t kind = 0;
    int32_t size = 0;
    IParseStructField* next = nullptr;
    const char* name = nullptr;
};

struct IParseStructType
{
    int32_t totalSize = 0;
    int32_t fieldCount = 0;
    IParseStructField* fields = nullptr;   // declaration order
    IParseStructType* next = nullptr;
    const char* name = nullptr;
    IParseStructField* lastField = nullptr;
};

struct IParseVariable
{
    uint32_t kind = 0;
    int32_t integerValue = 0;
    double realValue = 0.0;
    IParseStructType* structType = nullptr;
    int32_t recordCount = 0;
    IParseVariable* next = nullptr;
    const char* name = nullptr;
    // Kind 5: text in the string arena (or null). Kinds 9 and 11: the heap buffer below.
    const char* data = nullptr;
    std::unique_ptr<char[]> buffer;
    size_t bufferSize = 0;

    // Replaces the heap buffer by a zero-filled one of the given size.
    char* NewBuffer(size_t size);
};

class IParse
{
public:
    // Limits of what a file may ask for.
    static constexpr int64_t kMaxBufferBytes = 16 * 1024 * 1024;   // one array or structure
    static constexpr int32_t kMaxIncludeDepth = 16;
    static constexpr int32_t kMaxBlockDepth = 64;
    static constexpr int32_t kMaxExpressionDepth = 256;

    IParse();
    ~IParse();
    IParse(const IParse&) = delete;
    IParse& operator=(const IParse&) = delete;

    // Life cycle and files.
    static std::unique_ptr<IParse> Create(const char* folder, const char* name, const char* suffix);
    void AddSearchFolder(const char* folder);
    int32_t OpenParseFile(const char* path, bool quiet);
    // Parses bytes in memory as OpenParseFile parses a file's; name stands for the
    // file among those open (its includes are files).
    int32_t ParseBytes(const char* name, const uint8_t* pData, size_t uSize);
    void SetLogMissing(uint8_t flag) { m_LogMissing = flag; }
    uint8_t GetLogMissing() const { return m_LogMissing; }
    static void FreeGlobalState();

    // Getters for callers.
    int32_t GetInt(const char* name, int32_t defaultValue);
    float GetFloat(const char* name, float defaultValue);
    std::unique_ptr<char[]> GetString(const char* name, const char* defaultValue);
    int32_t GetCount(const char* name);
    // Copies elementSize * count bytes of the variable's data; past the end of the data
    // the destination is zero-filled. 1 (nothing copied) when the name is missing or
    // holds no data.
    int32_t CopyArray(void* pDest, const char* name, int32_t elementSize, int32_t count);

    // Getters by span with a status (IPARSE_FOUND, IPARSE_NOT_DECLARED, IPARSE_WRONG_KIND).
    int32_t GetInt(std::string_view name, int32_t defaultValue, int32_t& status);
    float GetFloat(std::string_view name, float defaultValue, int32_t& status);
    double GetDouble(std::string_view name, double defaultValue, int32_t& status);
    std::unique_ptr<char[]> GetString(std::string_view name, const char* defaultValue, int32_t& status);
    int32_t GetCount(std::string_view name, int32_t& status);

    // Symbol tables (newest first).
    IParseVariable* FindVariable(std::string_view name) const;
    IParseVariable* FindVariable(const char* name) const;
    IParseStructType* FindStructType(std::string_view name) const;
    void AddVariable(IParseVariable* pVariable);      // takes ownership
    void AddStructType(IParseStructType* pType);      // takes ownership

    // Diagnostics: level 1 warning, 2 error, 3 fatal, other informational.
    static void Message(int32_t level, const char* format, ...);
    static const char* LastMessage();

    // Scanner.
    std::string_view Preprocess(std::vector<char>& buffer);
    int32_t ParseStatements(std::string_view& cursor);
    std::string_view NextWord(std::string_view& cursor);
    int32_t ParseStatement(std::string_view& cursor, std::string_view word);
    int32_t KeywordCode(std::string_view word) const;
    bool FindTerminator(std::string_view& cursor, std::string_view terminator, std::string_view& text);
    bool Tokenize(std::string_view text);
    bool ScanToken(std::string_view& cursor);
    bool ScanNumber(std::string_view& cursor, IParseToken* pToken);
    const char* ParseStringLiteral(const IParseToken* pToken, IParseArena& arena);
    void ClearTokens();
    int32_t TokenCount() const { return static_cast<int32_t>(m_Tokens.size()); }
    const IParseToken* Token(int32_t index) const { return m_Tokens[static_cast<size_t>(index)]; }
    static IParseTokenPool& TokenPool();

    // Statements.
    int32_t DispatchStatement(int32_t code, std::string_view word, std::string_view text, std::string_view& cursor);
    int32_t DeclareInt();
    int32_t DeclareReal(uint32_t kind);
    int32_t DeclareChar();
    int32_t DefineStruct();
    int32_t Define();
    int32_t DeclareStructArray(IParseStructType* pType, std::string_view& cursor);
    int32_t Assign(IParseVariable* pVariable);
    int32_t If(std::string_view& cursor);
    int32_t Include();
    // Counts one record's values from the start of the text; stop is where the scan
    // stopped. True when the record is complete.
    bool ScanInitializerRecord(int32_t fieldCount, std::string_view text, size_t& stop);
    int32_t FillStructRecord(const IParseStructType* pType, char* pRecord);
    int32_t FillStructField(const IParseStructField* pField, char* pDest, int32_t& index);
    int32_t FindClosingBracket(int32_t openIndex) const;

    // Constant expressions.
    struct Value
    {
        double real = 0.0;
        int32_t integer = 0;
        bool integral = true;
    };
    double Evaluate(int32_t first, int32_t last, int32_t& integerOut, int32_t& status, bool* pIntegral = nullptr);
    int32_t EvalArraySize(int32_t openIndex, int32_t closeIndex);
    static int32_t CastTypeCode(const IParseToken* pToken);
    Value EvalEquality(int32_t& index, int32_t last, int32_t& status);
    Value EvalRelational(int32_t& index, int32_t last, int32_t& status);
    Value EvalAdditive(int32_t& index, int32_t last, int32_t& status);
    Value EvalMultiplicative(int32_t& index, int32_t last, int32_t& status);
    Value EvalPower(int32_t& index, int32_t last, int32_t& status);
    Value EvalUnary(int32_t& index, int32_t last, int32_t& status);
    Value EvalParen(int32_t& index, int32_t last, int32_t& status);
    Value EvalPrimary(int32_t& index, int32_t last, int32_t& status);

    // Truncation toward zero as the x86 conversion does it: NaN and values out of
    // range give INT32_MIN.
    static int32_t TruncToInt32(double value);

private:
    static bool IsWordChar(unsigned char c);
    static bool IsSpaceChar(unsigned char c);
    static bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
    static bool IsWhite(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    // From the opening quote at index: the index after the closing quote (the next
    // quote not preceded by a backslash), or npos when there is none.
    static size_t SkipQuoted(std::string_view text, size_t index);
    // The text between the quotes of a string token (a missing closing quote tolerated).
    static std::string_view InnerText(std::string_view token);
    // One text shared by the whole program for messages that quote a piece of text.
    static const char* ScratchText(std::string_view text);

    bool IsName(int32_t index) const;
    bool TokenIs(int32_t index, std::string_view text) const;
    std::string_view TokenText(int32_t index) const;
    unsigned char Peek(const char* p) const;
    IParseVariable* NewVariable(uint32_t kind, std::string_view name);
    int32_t DeclareNumber(uint32_t kind, const char* syntaxError);
    // From just after a "{": the length of the text up to and including the matching "}".
    static size_t MatchBrace(std::string_view text);
    bool TooDeep(int32_t& index, int32_t last, int32_t& status);
    static Value Combine(char op, const Value& left, const Value& right, int32_t& status);
    Value EvalChain(int32_t& index, int32_t last, int32_t& status, std::string_view ops,
                    Value (IParse::*next)(int32_t&, int32_t, int32_t&));
    const IParseVariable* LookupTyped(std::string_view name, int32_t& status, uint32_t kinds, const char* type);
    template <typename Visit>
    static size_t WalkUnquoted(std::string_view text, Visit visit);
    bool LoadFile(const std::string& path, std::vector<char>& bytes, std::string& identity);
    // The bytes as a text-mode read sees them: a CR LF pair arrives as one LF.
    static void FoldLineEnds(const uint8_t* pData, size_t uSize, std::vector<char>& bytes);
    // Parses a loaded text (taken apart in place) as the file named identity.
    int32_t ParseLoaded(const std::string& identity, std::vector<char>& buffer);

    IParseVariable* m_pVariables = nullptr;
    IParseStructType* m_pStructTypes = nullptr;
    std::vector<std::string> m_SearchFolders;
    std::vector<IParseToken*> m_Tokens;
    uint8_t m_LogMissing = 0;
    IParseArena m_StringArena;
    IParseArena m_NameArena;

    // The file being parsed: its buffer bounds (the last is its zero byte) and the
    // chain of files open through "#include".
    const char* m_pTextBegin = nullptr;
    const char* m_pTextEnd = nullptr;
    const char* m_pScanLimit = nullptr;
    std::vector<std::string> m_OpenFiles;
    int32_t m_BlockDepth = 0;
    int32_t m_ExpressionDepth = 0;
};
