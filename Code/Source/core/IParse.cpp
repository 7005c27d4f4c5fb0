// IParse: parser object, files and search folders, symbol tables, getters, messages.
#include "core/IParse.h"

#include "core/cLogFile.h"

#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Length limits for composed names, counted without a terminator. A folder whose composed path
// reaches the first limit is skipped, while Create gives up when its name reaches the second.
constexpr size_t kComposeFolderPath = 500;   // folder + path
constexpr size_t kComposeCreateName = 1024;  // name + suffix in Create
constexpr size_t kMessageSize = 1024;

// The message and scratch buffers are shared by all parser objects, so a new message from one
// parser replaces the text last left by another.
char s_MessageBuffer[kMessageSize];
std::unique_ptr<char[]> s_pScratch;
size_t s_ScratchSize = 0;

// The missing-name log: one line per lookup of an undeclared name.
void AppendMissingNameLog(std::string_view name)
{
    const std::string text(name);
    LogPrintf(u"Logs\\AIPDebugLog.txt", u"a", u"%hs\n", text.c_str());
}

// The text of a variable's data, bounded by its buffer; null when it has none.
std::string_view DataText(const IParseVariable& v, bool& hasData)
{
    // hasData separates a variable with no data from one holding an empty text; both give an empty
    // view.
    hasData = v.data != nullptr;
    if (!hasData)
        return {};
    // An owned buffer need not contain a terminator, so the search for one stops at the buffer's
    // size. Data without a buffer is taken to be terminated.
    if (v.buffer)
        return {v.data, strnlen(v.data, v.bufferSize)};
    return {v.data};
}

} // namespace

// ---------------------------------------------------------------------------
// Arena

char* IParseArena::Allocate(size_t size)
{
    // A large request gets a block of its own, and the current block stays in use, so its
    // remaining space is not lost.
    if (size >= kBlockSize)
    {
        m_Blocks.push_back(std::make_unique<char[]>(size));
        return m_Blocks.back().get();
    }
    if (size > m_Left || !m_pCurrent)
    {
        // The unused tail of the previous block is given up. Earlier pointers stay valid, because
        // the vector holds pointers to the blocks and never moves their contents.
        m_Blocks.push_back(std::make_unique<char[]>(kBlockSize));
        m_pCurrent = m_Blocks.back().get();
        m_Left = kBlockSize;
    }
    char* p = m_pCurrent;
    m_pCurrent += size;
    m_Left -= size;
    return p;
}

const char* IParseArena::CopyText(std::string_view text)
{
    // The extra byte is for the terminator, which the source view may not have; the copy can
    // therefore be used as an ordinary C string.
    char* p = Allocate(text.size() + 1);
    if (!text.empty())
        memcpy(p, text.data(), text.size());
    p[text.size()] = '\0';
    return p;
}

char* IParseVariable::NewBuffer(size_t size)
{
    // Any earlier buffer is freed here, so pointers into it, including an old data pointer, must
    // not be used afterwards.
    buffer = std::make_unique<char[]>(size);   // zero-filled
    bufferSize = size;
    data = buffer.get();
    return buffer.get();
}

// ---------------------------------------------------------------------------
// Life cycle and files

IParse::IParse() = default;

// Each next pointer is read before its node is deleted. Names made by NewVariable live in the
// arena and are released with it, so they are not deleted one by one.
IParse::~IParse()
{
    ClearTokens();
    while (m_pVariables)
    {
        IParseVariable* pNext = m_pVariables->next;
        delete m_pVariables;
        m_pVariables = pNext;
    }
    while (m_pStructTypes)
    {
        IParseStructType* pNext = m_pStructTypes->next;
        while (m_pStructTypes->fields)
        {
            IParseStructField* pField = m_pStructTypes->fields->next;
            delete m_pStructTypes->fields;
            m_pStructTypes->fields = pField;
        }
        delete m_pStructTypes;
        m_pStructTypes = pNext;
    }
}

// Returns a parser only when its file was opened and parsed with IPARSE_OK; otherwise the new
// object is destroyed and null comes back. A name that is too long leaves no message, whereas a
// file that cannot be opened does.
std::unique_ptr<IParse> IParse::Create(const char* folder, const char* name, const char* suffix)
{
    auto pParse = std::make_unique<IParse>();
    pParse->AddSearchFolder(folder ? folder : "");
    std::string file = std::string(name ? name : "") + (suffix ? suffix : "");
    if (file.size() >= kComposeCreateName)
        return nullptr;
    if (pParse->OpenParseFile(file.c_str(), false) != IPARSE_OK)
        return nullptr;
    return pParse;
}

void IParse::AddSearchFolder(const char* folder)
{
    std::string s = folder ? folder : "";
    // Paths are later joined by plain concatenation, so the backslash must be present: "data"
    // becomes "data\". A null or empty folder becomes a lone backslash.
    if (s.empty() || s.back() != '\\')
        s += '\\';
    m_SearchFolders.push_back(std::move(s));
}

void IParse::FreeGlobalState()
{
    TokenPool().FreeAll();
}

// Reads a whole file as the text-mode read of the program would see it: line ends
// arrive as a single line feed. identity names the file among those open.
bool IParse::LoadFile(const std::string& path, std::vector<char>& bytes, std::string& identity)
{
    std::u16string widePath = Cp1252ToU16(path);
    // ResolveRead comes first because it supplies the identity that OpenParseFile compares with
    // the files already open.
    if (!cFileSystem::ResolveRead(widePath, identity))
        return false;
    std::vector<uint8_t> raw;
    if (!cFileSystem::ReadWholeFile(widePath, raw))
        return false;
    FoldLineEnds(raw.data(), raw.size(), bytes);
    return true;
}

void IParse::FoldLineEnds(const uint8_t* pData, size_t uSize, std::vector<char>& bytes)
{
    bytes.clear();
    bytes.reserve(uSize + 1);
    for (size_t i = 0; i < uSize; ++i)
    {
        // Only a carriage return directly before a line feed is dropped; a lone one stays. The
        // bytes CR CR LF therefore become CR LF.
        if (pData[i] == '\r' && i + 1 < uSize && pData[i + 1] == '\n')
            continue;
        bytes.push_back(static_cast<char>(pData[i]));
    }
}

int32_t IParse::OpenParseFile(const char* path, bool quiet)
{
    const std::string file = path ? path : "";
    std::vector<char> buffer;
    std::string identity;
    bool opened = false;
    // Folders are tried in the order they were added and the first readable file wins, so an
    // earlier folder hides files of the same name in later ones.
    for (const std::string& folder : m_SearchFolders)
    {
        std::string composed = folder + file;
        if (composed.size() >= kComposeFolderPath)
            continue;
        if ((opened = LoadFile(composed, buffer, identity)))
            break;
    }
    // The path as given is the last resort, after all search folders.
    if (!opened)
        opened = LoadFile(file, buffer, identity);
    // A file that is already open through the includes would include itself forever.
    if (opened && (std::find(m_OpenFiles.begin(), m_OpenFiles.end(), identity) != m_OpenFiles.end() ||
                   static_cast<int32_t>(m_OpenFiles.size()) >= kMaxIncludeDepth))
        opened = false;
    // A file refused because it is already open or nested too deeply ends up here as well, with
    // the same message and status as a missing one.
    if (!opened)
    {
        if (!quiet)
            Message(2, "Error Opening parse file: '%s'", file.c_str());
        return IPARSE_CANNOT_OPEN;
    }
    return ParseLoaded(identity, buffer);
}

int32_t IParse::ParseBytes(const char* name, const uint8_t* pData, size_t uSize)
{
    // Memory text is held to the same nesting limit as files, but its name is not compared with
    // the open ones, and a refusal writes no message.
    if (static_cast<int32_t>(m_OpenFiles.size()) >= kMaxIncludeDepth)
        return IPARSE_CANNOT_OPEN;
    std::vector<char> buffer;
    // A null pointer is parsed as empty text whatever size was passed.
    FoldLineEnds(pData, pData ? uSize : 0, buffer);
    return ParseLoaded(name ? name : "", buffer);
}

int32_t IParse::ParseLoaded(const std::string& identity, std::vector<char>& buffer)
{
    // Parsing can nest through includes, so the outer text's bounds are saved here and put back
    // once the inner text is done.
    const char* pOuterBegin = m_pTextBegin;
    const char* pOuterEnd = m_pTextEnd;
    // The identity is entered before any of the text is processed, so an include met on the way
    // already finds this file listed as open.
    m_OpenFiles.push_back(identity);
    std::string_view cursor = Preprocess(buffer);
    m_pTextBegin = cursor.data();
    m_pTextEnd = cursor.data() + cursor.size();
    int32_t result = ParseStatements(cursor);
    m_OpenFiles.pop_back();
    m_pTextBegin = pOuterBegin;
    m_pTextEnd = pOuterEnd;
    // Tokens are cleared after nested text too, not just at the end of the outermost file.
    ClearTokens();
    return result;
}

// ---------------------------------------------------------------------------
// Symbol tables

IParseVariable* IParse::FindVariable(std::string_view name) const
{
    // New variables go to the head of the list, so when a name occurs twice the latest one is
    // found.
    for (IParseVariable* p = m_pVariables; p; p = p->next)
        if (name == p->name)
            return p;
    return nullptr;
}

IParseVariable* IParse::FindVariable(const char* name) const
{
    return FindVariable(std::string_view(name ? name : ""));
}

IParseStructType* IParse::FindStructType(std::string_view name) const
{
    for (IParseStructType* p = m_pStructTypes; p; p = p->next)
        if (name == p->name)
            return p;
    return nullptr;
}

// The list takes ownership: the destructor deletes each node, so the variable must come from new
// and be added only once.
void IParse::AddVariable(IParseVariable* pVariable)
{
    pVariable->next = m_pVariables;
    m_pVariables = pVariable;
}

void IParse::AddStructType(IParseStructType* pType)
{
    pType->next = m_pStructTypes;
    m_pStructTypes = pType;
}

// The variable is not linked yet and belongs to the caller until AddVariable takes it. The name is
// copied into the arena, so the text behind the view may go away.
IParseVariable* IParse::NewVariable(uint32_t kind, std::string_view name)
{
    auto* p = new IParseVariable;
    p->kind = kind;
    p->name = m_NameArena.CopyText(name);
    return p;
}

// ---------------------------------------------------------------------------
// Getters

// The variable of a typed getter when its kind is one of the accepted ones (a mask of
// 1 << kind), else null with the status, and the getter's message unless silent.
const IParseVariable* IParse::LookupTyped(std::string_view name, int32_t& status, uint32_t kinds, const char* type)
{
    // status carries a request in and a result out, so the silent flag has to be read before the
    // result overwrites it.
    const bool silent = status == IPARSE_SILENT;
    const IParseVariable* p = FindVariable(name);
    // The mask is shifted down by the kind and its lowest bit tested: a mask with bits 1 and 3 set
    // accepts kind 3, because shifting right by 3 leaves 1.
    if (p && (kinds >> p->kind & 1u))
    {
        status = IPARSE_FOUND;
        return p;
    }
    if (p)
    {
        status = IPARSE_WRONG_KIND;
        if (!silent)
            Message(1, "Config or AIP %s parameter '%s' found but wrong type.", type, ScratchText(name));
        return nullptr;
    }
    // Only GetDouble passes exactly this mask; GetFloat's has a second bit, so its missing names
    // are not logged. The silent status does not suppress the log line.
    if (m_LogMissing && kinds == 1u << IPARSE_KIND_DOUBLE)
        AppendMissingNameLog(name);
    status = IPARSE_NOT_DECLARED;
    if (!silent)
        Message(2, "Config or AIP %s parameter '%s' not found.", type, ScratchText(name));
    return nullptr;
}

int32_t IParse::GetInt(std::string_view name, int32_t defaultValue, int32_t& status)
{
    const IParseVariable* p = LookupTyped(name, status, 1u << IPARSE_KIND_INT, "int");
    return p ? p->integerValue : defaultValue;
}

float IParse::GetFloat(std::string_view name, float defaultValue, int32_t& status)
{
    // A double is accepted and narrowed to float. The reverse does not hold: GetDouble reports a
    // float variable as the wrong kind.
    const IParseVariable* p =
        LookupTyped(name, status, 1u << IPARSE_KIND_FLOAT | 1u << IPARSE_KIND_DOUBLE, "float");
    return p ? static_cast<float>(p->realValue) : defaultValue;
}

double IParse::GetDouble(std::string_view name, double defaultValue, int32_t& status)
{
    const IParseVariable* p = LookupTyped(name, status, 1u << IPARSE_KIND_DOUBLE, "double");
    return p ? p->realValue : defaultValue;
}

// The caller owns the returned copy. The default applies only to an undeclared name; a declared
// variable without data gives null even when a default was passed.
std::unique_ptr<char[]> IParse::GetString(std::string_view name, const char* defaultValue, int32_t& status)
{
    std::string_view text;
    bool hasText;
    // The mask has every bit set, so no kind is turned away for its type.
    if (const IParseVariable* p = LookupTyped(name, status, ~0u, "string"))
        text = DataText(*p, hasText);
    else
    {
        hasText = defaultValue != nullptr;
        if (hasText)
            text = defaultValue;
    }
    if (!hasText)
        return nullptr;
    auto copy = std::make_unique<char[]>(text.size() + 1);
    memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

// Works for any kind and writes no message. The -1 for an undeclared name differs from a declared
// variable with a count of 0.
int32_t IParse::GetCount(std::string_view name, int32_t& status)
{
    if (const IParseVariable* p = FindVariable(name))
    {
        status = IPARSE_FOUND;
        return p->recordCount;
    }
    status = IPARSE_NOT_DECLARED;
    return -1;
}

int32_t IParse::GetInt(const char* name, int32_t defaultValue)
{
    // Any status other than IPARSE_SILENT lets messages through, so these shorter overloads report
    // missing and mistyped names.
    int32_t status = IPARSE_FOUND;
    return GetInt(std::string_view(name ? name : ""), defaultValue, status);
}

float IParse::GetFloat(const char* name, float defaultValue)
{
    int32_t status = IPARSE_FOUND;
    return GetFloat(std::string_view(name ? name : ""), defaultValue, status);
}

std::unique_ptr<char[]> IParse::GetString(const char* name, const char* defaultValue)
{
    int32_t status = IPARSE_FOUND;
    return GetString(std::string_view(name ? name : ""), defaultValue, status);
}

int32_t IParse::GetCount(const char* name)
{
    int32_t status = IPARSE_FOUND;
    return GetCount(std::string_view(name ? name : ""), status);
}

// Returns 1 when the variable is missing or has no data, in which case the destination is left
// untouched, and 0 otherwise.
int32_t IParse::CopyArray(void* pDest, const char* name, int32_t elementSize, int32_t count)
{
    const IParseVariable* p = FindVariable(name);
    bool hasData;
    if (!p)
        return 1;
    std::string_view text = DataText(*p, hasData);
    if (!hasData)
        return 1;
    // The product is formed in 64 bits so that a large size and count cannot overflow.
    const int64_t bytes = static_cast<int64_t>(elementSize) * count;
    if (bytes <= 0 || !pDest)
        return 0;
    // Kinds 9 and 11 own a buffer; a string pointer's text ends at its terminator.
    const size_t available = p->buffer ? p->bufferSize : text.size() + 1;
    // A request for 10 elements of 4 bytes from a 24-byte buffer copies 24 bytes and zeroes the
    // remaining 16, so the destination is always filled to the size asked for.
    const size_t n = std::min(static_cast<size_t>(bytes), available);
    memcpy(pDest, p->data, n);
    memset(static_cast<char*>(pDest) + n, 0, static_cast<size_t>(bytes) - n);
    return 0;
}

// ---------------------------------------------------------------------------
// Messages

void IParse::Message(int32_t level, const char* format, ...)
{
    const char* prefix = level == 1   ? "IParse WARNING: "
                         : level == 2 ? "IParse ERROR: "
                         : level == 3 ? "IParse FATAL: "
                                      : "IParse MESSAGE: ";
    const size_t n = strlen(prefix);
    memcpy(s_MessageBuffer, prefix, n + 1);
    va_list args;
    va_start(args, format);
    // The text follows the prefix and gets only the room left: "IParse ERROR: " takes 14 bytes,
    // leaving 1010 of the 1024. The message is stored for LastMessage and not shown here.
    AFormatBufV(s_MessageBuffer + n, kMessageSize - n, format, args);
    va_end(args);
}

const char* IParse::LastMessage()
{
    return s_MessageBuffer;
}

// Turns a view into terminated text for the message formats. There is a single buffer, so a second
// call replaces the first result, and one format call can use only one such text.
const char* IParse::ScratchText(std::string_view text)
{
    if (text.size() + 1 > s_ScratchSize)
    {
        // Doubling the need spares later reallocations: 10 characters need 11 bytes and allocate
        // 22. Growing frees the old buffer along with any pointer to it.
        s_ScratchSize = 2 * (text.size() + 1);
        s_pScratch = std::make_unique<char[]>(s_ScratchSize);
    }
    if (!text.empty())
        memcpy(s_pScratch.get(), text.data(), text.size());
    s_pScratch[text.size()] = '\0';
    return s_pScratch.get();
}

int32_t IParse::TruncToInt32(double value)
{
    // The limits lie just outside the int32 range because the cast drops the fraction:
    // 2147483647.9 still gives 2147483647. Writing the test negated also sends NaN to INT32_MIN,
    // since every comparison with NaN is false.
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
