// The interpreter context: construction, the native-function helpers and the
// number conversions.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

#include "core/TextUtil.h"
#include "core/TickClock.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <type_traits>

// Sets up, resets and tears down a script interpreter, and gives native functions their means to
// pop and push operands, raise errors and change the dictionary stack. The constructor goes
// through Init, which allocates the stacks; Init and Reset then share ResetState, so a reused
// interpreter starts like a new one. Both stacks grow downward, so a top equal to the size means
// empty and a top of 0 means full. Script objects are held by handle, and code that changes the
// dictionary stack must also void the remembered name lookups.
GSObject GSObject::Real(float f)
{
    uint32_t u;
    // Keeps the bit pattern instead of converting the value: 1.0f is stored as 0x3F800000, not as
    // 1.
    std::memcpy(&u, &f, sizeof u);
    return GSObject(GS_REAL, u);
}

namespace
{
// Sets n entries of a stack of plain values to their zero value in one pass.
template <class T>
void ZeroEntries(T* p, int32_t n)
{
    // Filling with zero bytes is defined only for types that can be copied bytewise.
    static_assert(std::is_trivially_copyable_v<T>);
    // The pointer is null when the allocation of that stack failed in Init.
    if (p)
        std::memset(static_cast<void*>(p), 0, sizeof(T) * static_cast<size_t>(n));
}
}  // namespace

GSInterpreter::GSInterpreter(const GSOperatorEntry* pOperators, const GSConstantEntry* pConstants, uint32_t hWnd,
                             int32_t iReserved, int32_t iNameCapacity)
{
    Init(pOperators, pConstants, hWnd, iReserved, iNameCapacity);
}

GSInterpreter::~GSInterpreter()
{
    ReleaseAll();
}

// Runs before the stacks are deleted or cleared. The kept names and operators are the leading
// entries of their vectors, so cutting the vectors back to the remembered counts removes what
// scripts added later.
void GSInterpreter::ReleaseObjects(bool bKeepTableNames)
{
    CloseDebugData();
    for (GSFileSlot& slot : m_FileSlots)
    {
        if (slot.m_pFile)
            std::fclose(slot.m_pFile);
        slot = GSFileSlot();
    }
    FreeAll();
    // The smaller count guards against a table count larger than what the vector now holds.
    const size_t uNames = bKeepTableNames ? std::min(m_uTableNames, m_Names.size()) : 0;
    const size_t uOperators = bKeepTableNames ? std::min(m_uTableOperators, m_Operators.size()) : 0;
    m_Names.erase(m_Names.begin() + static_cast<std::ptrdiff_t>(uNames), m_Names.end());
    // What the kept names remember of earlier lookups goes with the objects.
    for (GSNameNode& node : m_Names)
        node = NewNameNode(node.m_iId, std::move(node.m_Text));
    m_uNameCount = static_cast<uint32_t>(m_Names.size());
    // Ids are positions in m_Names, so an entry at or past the cut would point to a name that no
    // longer exists.
    std::erase_if(m_NameIndex, [uNames](const auto& entry) { return static_cast<size_t>(entry.second) >= uNames; });
    m_Operators.resize(uOperators);
    m_OperatorInline.resize(uOperators);
    std::erase_if(m_OperatorIndex, [uOperators](const auto& entry) { return entry.second >= uOperators; });
    if (!bKeepTableNames)
    {
        // With the tables forgotten, a later Reset with real tables cannot match them and builds
        // everything afresh.
        m_pTableOperators = nullptr;
        m_pTableConstants = nullptr;
        m_uTableNames = m_uTableOperators = 0;
        m_TablePairs.clear();
    }
}

// Also runs at the start of Init, so a repeated Init does not leak. On a new object the member
// initialisers have made every stack pointer null, which delete[] accepts.
void GSInterpreter::ReleaseAll()
{
    ReleaseObjects(false);
    delete[] m_pOpStack;
    delete[] m_pTokenPos;
    delete[] m_pOrigin;
    delete[] m_pOriginElement;
    delete[] m_pDictStack;
    m_pOpStack = nullptr;
    m_pTokenPos = nullptr;
    m_pOrigin = nullptr;
    m_pOriginElement = nullptr;
    m_pDictStack = nullptr;
    m_iOpSize = m_iOpTop = 0;
    m_iDictSize = m_iDictTop = 0;
}

void GSInterpreter::Init(const GSOperatorEntry* pOperators, const GSConstantEntry* pConstants, uint32_t hWnd,
                         int32_t /*iReserved*/, int32_t iNameCapacity)
{
    ReleaseAll();
    m_hWnd = hWnd;

    m_pOpStack = new (std::nothrow) GSObject[GS_OPERAND_STACK_SIZE];
    m_pTokenPos = new (std::nothrow) Position[GS_OPERAND_STACK_SIZE]();
    m_pOrigin = new (std::nothrow) GSObject[GS_OPERAND_STACK_SIZE];
    m_pOriginElement = new (std::nothrow) int32_t[GS_OPERAND_STACK_SIZE]();
    // The four arrays are indexed by the same slot, so one failed allocation makes the size 0. Top
    // and size are then both 0, and a pop reports underflow and a push overflow without touching
    // memory.
    m_iOpSize = (m_pOpStack && m_pTokenPos && m_pOrigin && m_pOriginElement) ? GS_OPERAND_STACK_SIZE : 0;

    m_pDictStack = new (std::nothrow) uint32_t[GS_DICT_STACK_SIZE]();
    m_iDictSize = m_pDictStack ? GS_DICT_STACK_SIZE : 0;

    // Sized once for the deepest nesting, as a running procedure takes one frame and one native
    // level.
    m_Frames.assign(static_cast<size_t>(kMaxNativeDepth), ProcFrame());
    TickClock::Start();
    m_iNameCapacity = iNameCapacity > 0 ? iNameCapacity : 0;
    ResetState(pOperators, pConstants);
}

void GSInterpreter::Reset(const GSOperatorEntry* pOperators, const GSConstantEntry* pConstants)
{
    // Names and operators are kept only when both table pointers match. Addresses are compared,
    // not contents, so a table edited in place would go unnoticed.
    ReleaseObjects(pOperators == m_pTableOperators && pConstants == m_pTableConstants);
    // The stacks as new ones hold them (all their entries are zero bytes).
    ZeroEntries(m_pOpStack, GS_OPERAND_STACK_SIZE);
    ZeroEntries(m_pTokenPos, GS_OPERAND_STACK_SIZE);
    ZeroEntries(m_pOrigin, GS_OPERAND_STACK_SIZE);
    ZeroEntries(m_pOriginElement, GS_OPERAND_STACK_SIZE);
    ZeroEntries(m_pDictStack, GS_DICT_STACK_SIZE);
    std::fill(m_Frames.begin(), m_Frames.end(), ProcFrame());
    ResetState(pOperators, pConstants);
}

void GSInterpreter::ResetState(const GSOperatorEntry* pOperators, const GSConstantEntry* pConstants)
{
    // Empty stack: the first push lowers the top to size - 1 and writes there.
    m_iOpTop = m_iOpSize;
    m_iDictTop = m_iDictSize;
    // At this value no level is protected.
    m_iDictProtected = m_iDictSize;
    m_uSystemDict = 0;

    m_iExitFlag = m_iStopFlag = 0;
    m_bUnwinding = false;
    m_iNativeDepth = 0;
    m_iFrameTop = 0;
    m_uBreakEpoch = 0;
    // Starting again at 1 is possible because ReleaseObjects gave the kept names generation 0,
    // which never counts as current.
    m_uLookupGen = 1;
    m_uNextSerial = 1;
    std::fill(std::begin(m_CallStack), std::end(m_CallStack), GSObject());
    std::fill(std::begin(m_CallElement), std::end(m_CallElement), 0);
    m_iErrorFlag = m_iErrorCode = 0;
    m_iDebugMode = m_iCaretBreakpoint = m_iStepMode = 0;
    m_iCallDepth = 0;
    m_iProcLevel = -1;
    m_iPercentComment = 1;
    m_iTabWidth = 4;
    m_iStepDepth = GS_CALL_STACK_SIZE;
    m_iOriginsPending = 0;
    m_CurrentObject = m_OffendingObject = m_ErrorObject = m_ErrorProc = GSObject();
    m_ErrorFile[0] = m_ErrorMessage[0] = 0;
    m_iErrorLine = m_iErrorColumn = 0;
    // Handle 0 resolves to nothing, so ErrorRecordString makes new strings when next asked.
    m_uErrorFileString = m_uErrorMessageString = 0;
    m_ErrorOutputHook = nullptr;
    m_SecondOutputHook = nullptr;
    m_AbortHook = nullptr;
    m_RetryHook = nullptr;
    m_BreakpointHook = nullptr;
    WStrCopy(m_LogFileName, 260, u"GS.LOG");
    WStrCopy(m_OutputFileName, 260, u"GS.LOG");
    m_DebugFileName[0] = 0;
    SetDebugFileName(u"GSDEBUG.DAT");
    m_SourceFile[0] = 0;
    m_iScanLine = m_iScanColumn = 0;
    m_bMarkNextScanned = false;
    m_TextBuffer.clear();
    m_PositionName[0] = 0;

    // Slot 0 stays reserved with an empty tag, which makes handle 0 resolve to null.
    m_Handles.assign(1, HandleSlot());
    m_uHandleCount = 1;
    m_FreeHandles.clear();
    m_uFreeHead = 0;

    // Must follow the reset of the handle table, which would wipe any handle taken earlier.
    InitSystemDict(pOperators, pConstants);
}

GSObject GSInterpreter::Underflow()
{
    RaiseErrorCode(6);
    return GSObject();
}

void GSInterpreter::Overflow()
{
    RaiseErrorCode(3);
}

// The operand is consumed even when it is not a number; the output is then 0 and code 14 is
// raised.
bool GSInterpreter::PopInteger(int32_t& iOut)
{
    if (GSObject::ToInteger(PopObject(), iOut))
        return true;
    iOut = 0;
    RaiseErrorCode(14);
    return false;
}

bool GSInterpreter::PopReal(float& fOut)
{
    const GSObject o = PopObject();
    switch (o.Code())
    {
    case GS_INTEGER:
        fOut = static_cast<float>(o.AsInt());
        return true;
    case GS_FIXED8:
        // The raw value counts 256ths: 384 gives 1.5.
        fOut = static_cast<float>(o.AsInt()) / 256.0f;
        return true;
    case GS_REAL:
        fOut = o.AsReal();
        return true;
    default:
        fOut = 0.0f;
        RaiseErrorCode(14);
        return false;
    }
}

// Returns a pointer into script memory, not a copy, so it must not be used after the string is
// freed. Null means an error was met.
const char16_t* GSInterpreter::PopString()
{
    const GSObject o = PopObject();
    if (TakeErrorCode() != 0)
        return nullptr;
    if (o.Code() == GS_STRING)
    {
        if (char16_t* p = GetString(o.m_uValue))
            return p;
        RaiseErrorCode(18);   // a freed string
        return nullptr;
    }
    RaiseErrorCode(14);
    return nullptr;
}

void GSInterpreter::PushReal(float f)
{
    PushObject(GSObject::Real(f));
}

void GSInterpreter::PushString(const char16_t* pText)
{
    const size_t n = pText ? WStrLen(pText) : 0;
    const GSObject s = NewString(static_cast<int64_t>(n));
    if (s.IsNull())
    {
        RaiseErrorCode(2);
        return;
    }
    // The terminator is not copied; NewString has already filled the string with zeros.
    if (n)
        std::memcpy(GetString(s.m_uValue), pText, n * sizeof(char16_t));
    PushObject(s);
}

// Raises at once, then clears code and flag so that RaisePendingError does not raise the same
// error again. The result is always 0.
int32_t GSInterpreter::RaiseErrorCode(int32_t iCode)
{
    m_iErrorCode = iCode;
    RaiseError();
    m_iErrorCode = 0;
    m_iErrorFlag = 0;
    return 0;
}

// Reading the code also clears it, so the caller takes over the error and RaisePendingError will
// find nothing.
int32_t GSInterpreter::TakeErrorCode()
{
    const int32_t iCode = m_iErrorCode;
    m_iErrorCode = 0;
    m_iErrorFlag = 0;
    return iCode;
}

bool GSObject::Equals(const GSObject& a, const GSObject& b)
{
    if (a == b)
        return true;
    // Compares ids alone, so names whose types differ outside the code still count as equal.
    if (a.Code() == GS_NAME && b.Code() == GS_NAME)
        return a.m_uValue == b.m_uValue;
    if (!a.IsNumber() || !b.IsNumber())
        return false;
    int32_t i1, f1, i2, f2;
    float r1, r2;
    GSObject::ToNumbers(a, i1, f1, r1);
    GSObject::ToNumbers(b, i2, f2, r2);
    // The wider kind decides: a real on either side compares as reals, otherwise a fixed-point
    // value compares both as fixed point.
    if (a.Code() == GS_REAL || b.Code() == GS_REAL)
        return r1 == r2;
    if (a.Code() == GS_FIXED8 || b.Code() == GS_FIXED8)
        return f1 == f2;
    return i1 == i2;
}

void GSInterpreter::Quit()
{
    m_iErrorCode = 22;
    // Going through the setter also advances the break epoch, which makes running procedures look
    // at the flag.
    SetExitFlagTo(1);
    // EndLoopAfterBody resets the exit flag to the stop flag. With 1 here it stays set, so
    // enclosing loops end too, not just the innermost.
    m_iStopFlag = 1;
}

// A function gets one index however often it is asked for, so its operator objects carry the same
// value.
GSObject GSInterpreter::OperatorObject(GSNativeFunction pfn)
{
    auto it = m_OperatorIndex.find(pfn);
    if (it != m_OperatorIndex.end())
        return GSObject(GS_OPERATOR, it->second);
    const uint32_t uIndex = static_cast<uint32_t>(m_Operators.size());
    static const struct
    {
        GSNativeFunction m_pFunction;
        InlineOperator m_Inline;
    } kInline[] = {
        {GSOp_add, kInlineAdd},   {GSOp_sub, kInlineSub}, {GSOp_mul, kInlineMul},
        {GSOp_idiv, kInlineIdiv}, {GSOp_mod, kInlineMod}, {GSOp_pop, kInlinePop},
        {GSOp_dup, kInlineDup},   {GSOp_exch, kInlineExch}, {GSOp_get, kInlineGet},
        {GSOp_put, kInlinePut},   {GSOp_length, kInlineLength},
    };
    InlineOperator inlineOp = kInlineNone;
    for (const auto& row : kInline)
        if (row.m_pFunction == pfn)
            inlineOp = row.m_Inline;
    // Both vectors must grow together, as the operator object's value indexes either. With 5
    // operators present, the new one gets index 5 in both.
    m_Operators.push_back(pfn);
    m_OperatorInline.push_back(inlineOp);
    m_OperatorIndex.emplace(pfn, uIndex);
    return GSObject(GS_OPERATOR, uIndex);
}

// Slot 0 is the top. There is no range check, so i must be below OperandCount().
void GSInterpreter::OperandPosition(int32_t i, int32_t& iLine, int32_t& iColumn) const
{
    const Position& p = m_pTokenPos[m_iOpTop + i];
    iLine = p.m_iLine;
    iColumn = p.m_iColumn;
}

void GSInterpreter::SetCurrentSourceFile(const char16_t* pName)
{
    WStrCopy(m_SourceFile, 260, pName ? pName : u"");
}

bool GSInterpreter::PushDictionary(const GSObject& dict)
{
    // A stale handle is refused like a wrong type.
    if (dict.Code() != GS_DICT || !GetDict(dict.m_uValue))
    {
        RaiseErrorCode(14);
        return false;
    }
    if (m_iDictTop == 0)
    {
        RaiseErrorCode(4);
        return false;
    }
    m_pDictStack[--m_iDictTop] = dict.m_uValue;
    // The new top may hide names found further down, so remembered pairs can no longer be used.
    InvalidateLookups();
    return true;
}

bool GSInterpreter::PopDictionary()
{
    // The bottom entry, at size - 1, is never popped. After ProtectDictStack at top 97, a pop
    // works from 96 but is refused at 97.
    if (m_iDictTop >= m_iDictSize - 1 || m_iDictTop >= m_iDictProtected)
        return false;
    m_pDictStack[m_iDictTop++] = 0;
    InvalidateLookups();
    return true;
}

// The same string is refilled on later calls, so an object returned earlier shows the new text as
// well.
GSObject GSInterpreter::ErrorRecordString(bool bMessage)
{
    uint32_t& uHandle = bMessage ? m_uErrorMessageString : m_uErrorFileString;
    const char16_t* pText = bMessage ? m_ErrorMessage : m_ErrorFile;
    // One less than the buffer, for the terminator: 199 characters for the message, 259 for the
    // file name.
    const int32_t iCapacity = (bMessage ? sizeof m_ErrorMessage : sizeof m_ErrorFile) / sizeof(char16_t) - 1;
    char16_t* pDest = GetString(uHandle);
    if (!pDest)
    {
        // First call, or the script freed the string.
        const GSObject s = NewString(iCapacity);
        pDest = GetString(s);
        if (!pDest)
            return GSObject();
        // uHandle refers to the member, so this also remembers the string for the next call.
        uHandle = s.m_uValue;
    }
    WStrCopy(pDest, static_cast<size_t>(iCapacity) + 1, pText);
    return GSObject(GS_STRING, uHandle);
}
