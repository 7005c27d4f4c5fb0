// The game script language's interpreter context: operand, dictionary and call
// stacks, the name table, script memory, errors, the scanner and the hooks
// through which the game takes part.
#pragma once

#include "core/GSObject.h"

#include <cstdio>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct GSArray
{
    GSObject* m_pElements;   // m_iCount objects; null when the count is 0
    int32_t m_iCount;
    int32_t m_iHits;         // runs as a procedure
    int32_t m_iMs;           // milliseconds spent running as a procedure
    uint32_t m_uSerial;      // identity in the debug data; never reused in a run
};

struct GSDictHashNode
{
    int32_t m_iId;
    GSDictPair* m_pPair;
    GSDictHashNode* m_pNext;
    int32_t m_iId2;
};

struct GSDictHash
{
    GSDictHashNode** m_ppBuckets;
    int32_t m_iBucketCount;
};

struct GSDictionary
{
    GSDictPair* m_pPairs;    // m_iCapacity pairs; null when the capacity is 0
    int32_t m_iCapacity;
    int32_t m_iLowestId;
    int32_t m_iHighestId;
    GSDictHash* m_pHash;
};

struct GSNameNode
{
    int32_t m_iId;
    std::u16string m_Text;
    uint32_t m_uCachedDict;  // handle of the dictionary of the last hit (0: none)
    int32_t m_iCachedIndex;
    // The pair the last search of the whole dictionary stack found, valid while
    // the interpreter's lookup generation is unchanged.
    uint32_t m_uLookupGen = 0;
    GSDictPair* m_pLookupPair = nullptr;
    // The procedure record of the handle that pair held when the name last
    // called it, valid with the pair (no free since) while the pair still
    // holds that handle; handle 0 when none.
    uint32_t m_uLookupHandle = 0;
    GSArray* m_pLookupArray = nullptr;
};

struct GSFileSlot
{
    FILE* m_pFile = nullptr;
    std::u16string m_Name;
    uint32_t m_uGeneration = 0;   // counts the closes; file objects carry it
    bool m_bBinary = false;       // opened with "b": lines are read as 16-bit characters
};

class GSInterpreter
{
public:
    // Hook types. The error-output hook returns nonzero when it took the text.
    using TextHook = std::function<int(const char16_t* pText)>;
    using VoidHook = std::function<void()>;
    using BreakpointHook = std::function<void(const char16_t* pFile, int32_t iLine, int32_t iColumn)>;

    GSInterpreter(const GSOperatorEntry* pOperators, const GSConstantEntry* pConstants, uint32_t hWnd,
                  int32_t iReserved, int32_t iNameCapacity);
    ~GSInterpreter();
    GSInterpreter(const GSInterpreter&) = delete;
    GSInterpreter& operator=(const GSInterpreter&) = delete;

    void Init(const GSOperatorEntry* pOperators, const GSConstantEntry* pConstants, uint32_t hWnd,
              int32_t iReserved, int32_t iNameCapacity);
    // Back to the state Init leaves, with these tables: every object, name and
    // open file gone, the hooks unset. The stacks and tables stay allocated (and
    // with the tables of the last Init or Reset, the same arrays unchanged, the
    // names made from them), so it costs far less than a new interpreter (for a
    // caller that runs many short texts on fresh interpreters, like a fuzz target).
    void Reset(const GSOperatorEntry* pOperators, const GSConstantEntry* pConstants);

    // ----- native-function helpers -------------------------------------------
    GSObject PopObject()
    {
        if (m_iOpTop < m_iOpSize)
            return m_pOpStack[m_iOpTop++];
        return Underflow();
    }
    bool PopInteger(int32_t& iOut);
    bool PopReal(float& fOut);
    const char16_t* PopString();
    void PushObject(uint32_t uType, uint32_t uValue)
    {
        if (m_iOpTop == 0)
        {
            Overflow();
            return;
        }
        --m_iOpTop;
        GSStoreObject(m_pOpStack[m_iOpTop], GSObject(uType, uValue));
        RecordOrigin(m_iOpTop);
    }
    void PushObject(const GSObject& o) { PushObject(o.m_uType, o.m_uValue); }
    void PushInteger(int32_t i) { PushObject(GS_INTEGER, static_cast<uint32_t>(i)); }
    void PushReal(float f);
    void PushBool(bool b) { PushInteger(b ? -1 : 0); }
    // Pushes a new string holding the text (no escapes are processed).
    void PushString(const char16_t* pText);
    int32_t RaiseErrorCode(int32_t iCode);
    int32_t TakeErrorCode();

    // ----- the plain cases of the commonest operators ------------------------------
    // Each does the whole work of its operator when the operands leave no room
    // for an error and returns true; otherwise it changes nothing and returns
    // false, and the operator's full routine takes over. The operators' own
    // functions start with them, and the procedure loop runs them in place.
    enum InlineOperator : uint8_t
    {
        kInlineNone,
        kInlineAdd,
        kInlineSub,
        kInlineMul,
        kInlineIdiv,
        kInlineMod,
        kInlinePop,
        kInlineDup,
        kInlineExch,
        kInlineGet,
        kInlinePut,
        kInlineLength,
    };
    GS_ALWAYS_INLINE bool TryInlineOperator(InlineOperator op)
    {
        switch (op)
        {
        case kInlineAdd:
            return TryIntegerPair([](uint32_t a, uint32_t b, uint32_t& r) { return r = a + b, true; });
        case kInlineSub:
            return TryIntegerPair([](uint32_t a, uint32_t b, uint32_t& r) { return r = a - b, true; });
        case kInlineMul:
            return TryIntegerPair([](uint32_t a, uint32_t b, uint32_t& r) { return r = a * b, true; });
        case kInlineIdiv:
            return TryIntegerPair([](uint32_t a, uint32_t b, uint32_t& r) {
                return IsPlainDivisor(b) && (r = static_cast<uint32_t>(static_cast<int32_t>(a) / static_cast<int32_t>(b)), true);
            });
        case kInlineMod:
            return TryIntegerPair([](uint32_t a, uint32_t b, uint32_t& r) {
                return IsPlainDivisor(b) && (r = static_cast<uint32_t>(static_cast<int32_t>(a) % static_cast<int32_t>(b)), true);
            });
        case kInlinePop:
            if (OperandCount() < 1)
                return false;
            ++m_iOpTop;
            return true;
        case kInlineDup:
            // Popped and pushed twice: both copies are new operands.
            if (OperandCount() < 1 || m_iOpTop == 0)
                return false;
            RecordOrigin(m_iOpTop);
            --m_iOpTop;
            m_pOpStack[m_iOpTop] = m_pOpStack[m_iOpTop + 1];
            RecordOrigin(m_iOpTop);
            return true;
        case kInlineExch:
        {
            if (OperandCount() < 2)
                return false;
            GSObject* pTop = m_pOpStack + m_iOpTop;
            const GSObject b = pTop[0];
            pTop[0] = pTop[1];
            pTop[1] = b;
            RecordOrigin(m_iOpTop + 1);
            RecordOrigin(m_iOpTop);
            return true;
        }
        case kInlineGet:
        {
            // An array or string, and an integer index inside it.
            const GSObject* pTop = m_pOpStack + m_iOpTop;
            if (OperandCount() < 2 || pTop[0].Code() != GS_INTEGER)
                return false;
            const int32_t iIndex = pTop[0].AsInt();
            GSObject result;
            if (!ReadElement(pTop[1], iIndex, result))
                return false;
            return ReplaceTopTwo(result);
        }
        case kInlinePut:
        {
            // An array, or a string and an integer, with an integer index inside it.
            const GSObject* pTop = m_pOpStack + m_iOpTop;
            if (OperandCount() < 3 || pTop[1].Code() != GS_INTEGER)
                return false;
            const int32_t iIndex = pTop[1].AsInt();
            const GSObject& target = pTop[2];
            if (target.Code() == GS_ARRAY)
            {
                GSArray* pArray = GetArray(target.m_uValue);
                if (!pArray || iIndex < 0 || iIndex >= pArray->m_iCount)
                    return false;
                pArray->m_pElements[iIndex] = pTop[0];
            }
            else if (target.Code() == GS_STRING)
            {
                const HandleSlot* pSlot = ResolveSlot(target.m_uValue, GS_STRING);
                if (!pSlot || iIndex < 0 || iIndex >= pSlot->m_iCapacity || pTop[0].Code() != GS_INTEGER)
                    return false;
                // The low 8 bits, sign-extended.
                static_cast<char16_t*>(pSlot->m_pRecord)[iIndex] =
                    static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(pTop[0].m_uValue & 0xff)));
            }
            else
                return false;
            m_iOpTop += 3;
            return true;
        }
        case kInlineLength:
        {
            int32_t iLength;
            if (OperandCount() < 1 || !ReadLength(m_pOpStack[m_iOpTop], iLength))
                return false;
            m_pOpStack[m_iOpTop] = GSObject(GS_INTEGER, static_cast<uint32_t>(iLength));
            RecordOrigin(m_iOpTop);
            return true;
        }
        default:
            return false;
        }
    }
    // Two integer operands and an operation that may refuse them: the result
    // replaces them.
    template <typename Operation>
    GS_ALWAYS_INLINE bool TryIntegerPair(Operation operation)
    {
        const GSObject* pTop = m_pOpStack + m_iOpTop;
        if (m_iOpSize - m_iOpTop < 2 || pTop[0].Code() != GS_INTEGER || pTop[1].Code() != GS_INTEGER)
            return false;
        uint32_t r;
        if (!operation(pTop[1].m_uValue, pTop[0].m_uValue, r))
            return false;
        return ReplaceTopTwo(GSObject(GS_INTEGER, r));
    }
    // A zero divisor and the overflowing -1 take the full route.
    static bool IsPlainDivisor(uint32_t b) { return b != 0 && b != 0xffffffffu; }
    // Pops two operands known to be there and pushes the result in their place.
    bool ReplaceTopTwo(const GSObject& result)
    {
        ++m_iOpTop;
        GSStoreObject(m_pOpStack[m_iOpTop], result);
        RecordOrigin(m_iOpTop);
        return true;
    }
    // The element iIndex of an array, or the character of a string; false for
    // anything else and for an index outside.
    bool ReadElement(const GSObject& o, int32_t iIndex, GSObject& elementOut) const
    {
        if (o.Code() == GS_ARRAY)
        {
            const GSArray* pArray = GetArray(o.m_uValue);
            if (!pArray || iIndex < 0 || iIndex >= pArray->m_iCount)
                return false;
            elementOut = pArray->m_pElements[iIndex];
            return true;
        }
        // Inside the text: inside the capacity, with no zero up to the index.
        const HandleSlot* pSlot = o.Code() == GS_STRING ? ResolveSlot(o.m_uValue, GS_STRING) : nullptr;
        if (!pSlot || iIndex < 0 || iIndex >= pSlot->m_iCapacity)
            return false;
        const char16_t* pText = static_cast<const char16_t*>(pSlot->m_pRecord);
        for (int32_t n = 0; n <= iIndex; ++n)
            if (pText[n] == 0)
                return false;
        elementOut = GSObject(GS_INTEGER, pText[iIndex]);
        return true;
    }
    // The element count of an array, or the text length of a string (up to its
    // first zero, at most its capacity); false for anything else.
    bool ReadLength(const GSObject& o, int32_t& iLengthOut) const
    {
        if (o.Code() == GS_ARRAY)
        {
            const GSArray* pArray = GetArray(o.m_uValue);
            if (!pArray)
                return false;
            iLengthOut = pArray->m_iCount;
            return true;
        }
        const HandleSlot* pSlot = o.Code() == GS_STRING ? ResolveSlot(o.m_uValue, GS_STRING) : nullptr;
        if (!pSlot)
            return false;
        const char16_t* pText = static_cast<const char16_t*>(pSlot->m_pRecord);
        int32_t n = 0;
        while (n < pSlot->m_iCapacity && pText[n] != 0)
            ++n;
        iLengthOut = n;
        return true;
    }
    // The plain case of an operator object's operator, when it has one.
    GS_ALWAYS_INLINE bool TryInlineOperator(uint32_t uOperator)
    {
        return uOperator < m_OperatorInline.size() &&
               TryInlineOperator(static_cast<InlineOperator>(m_OperatorInline[uOperator]));
    }

    // ----- stacks --------------------------------------------------------------
    int32_t OperandCount() const { return m_iOpSize - m_iOpTop; }
    // The object i places below the top (0 = top); no check.
    GSObject& OperandAt(int32_t i) { return m_pOpStack[m_iOpTop + i]; }
    void ClearOperands() { m_iOpTop = m_iOpSize; }
    int32_t DictStackCount() const { return m_iDictSize - m_iDictTop; }
    uint32_t DictAt(int32_t i) const { return m_pDictStack[m_iDictTop + i]; }   // 0 = top
    GSObject SystemDict() const { return GSObject(GS_DICT, m_uSystemDict); }
    GSObject CurrentDict() const { return GSObject(GS_DICT, m_pDictStack[m_iDictTop]); }
    bool PushDictionary(const GSObject& dict);            // error 4 when full
    bool PopDictionary();                                 // false (nothing popped) at systemdict or the protected level
    void ProtectDictStack() { m_iDictProtected = m_iDictTop; }
    void UnprotectDictStack() { m_iDictProtected = m_iDictSize; }

    // ----- names and dictionaries ---------------------------------------------
    int32_t DetermineKey(const char16_t* pText);
    int32_t DetermineKey(std::u16string_view text);
    const char16_t* NameText(int32_t iId) const;
    int32_t NameCount() const { return static_cast<int32_t>(m_Names.size()); }
    int32_t NameCapacity() const { return m_iNameCapacity; }
    GSObject AddDictionary(int32_t iCapacity, bool bNoHash);
    GSDictPair* FindPair(const GSObject& dict, uint32_t uKeyType, uint32_t uKeyValue);
    GSDictPair* LookupName(const GSObject& name);
    bool LookupByText(const char16_t* pText, GSObject& valueOut);
    bool RemoveDictionary(const GSObject& dict, bool bWholeStack);
    bool AddOperators(const GSOperatorEntry* pTable);
    bool AddConstants(const GSConstantEntry* pTable);
    bool Bind(const GSObject& proc);
    void ReplaceInProcedure(const GSObject& array, const GSObject& oldObj, const GSObject& newObj);
    // Stores a pair in a dictionary: replaces the value of an existing key,
    // otherwise takes the first free slot. False when the dictionary is full.
    bool DefinePair(const GSObject& dict, const GSObject& key, const GSObject& value);
    // Frees a pair of a dictionary and drops it from the dictionary's hash.
    void RemovePair(const GSObject& dict, GSDictPair* pPair);
    // Recomputes a dictionary's name-id range and rebuilds its hash from its pairs.
    void ReindexDictionary(const GSObject& dict);
    // Executes an object and binds every procedure it leaves on the stack.
    void BindResults(const GSObject& obj);

    // ----- execution ------------------------------------------------------------
    void Execute(uint32_t uType, uint32_t uValue)
    {
        // A procedure in the plain case goes straight to the procedure loop
        // (loop operators run their bodies this way); everything else, and
        // every special case, takes the full route.
        if (CanRunInPlace(GSObject(uType, uValue)))
        {
            if (GSArray* pArray = GetArray(uValue))
            {
                RunNestedProcedure(GSObject(uType, uValue), pArray);
                return;
            }
        }
        ExecuteObject(uType, uValue);
    }
    void Execute(const GSObject& o) { Execute(o.m_uType, o.m_uValue); }
    // Executes a procedure (or any object) iCount times as a loop body: what
    // "n proc repeat" does once its operands are read.
    void RepeatProcedure(const GSObject& proc, int32_t iCount);
    void ExecuteElement(uint32_t uType, uint32_t uValue);
    // Calls an operator's native function, with the operator on the call stack.
    void CallOperator(const GSObject& op)
    {
        const GSNativeFunction pfn = OperatorFunction(op.m_uValue);
        const int32_t iDepthBefore = m_iCallDepth;
        if (iDepthBefore < GS_CALL_STACK_SIZE)
        {
            GSStoreObject(m_CallStack[iDepthBefore], op);
            m_CallElement[iDepthBefore] = 0;
            m_iCallDepth = iDepthBefore + 1;
        }
        if (pfn)
            pfn(this);
        m_iCallDepth = iDepthBefore;
    }
    int32_t CallChecked(uint32_t uType, uint32_t uValue, int32_t iExpected);
    // Loops call this after every run of their body: true when the loop ends.
    bool EndLoopAfterBody()
    {
        if (m_bUnwinding)
            return true;
        if (m_iExitFlag)
        {
            SetExitFlagTo(m_iStopFlag);
            return true;
        }
        return false;
    }
    void SetExitFlag() { SetExitFlagTo(1); }
    void Quit();  // code 22, exit and stop flags
    bool ExitFlag() const { return m_iExitFlag != 0; }
    bool StopFlag() const { return m_iStopFlag != 0; }
    bool Unwinding() const { return m_bUnwinding; }
    int32_t CallDepth() const { return m_iCallDepth; }

    // ----- errors -----------------------------------------------------------------
    void RaiseError();
    // Raises the error code set by a native function unless it was raised already.
    void RaisePendingError()
    {
        if (m_iErrorCode != 0 && !m_iErrorFlag) [[unlikely]]
            RaiseError();
    }
    void ReportError(const char16_t* pText);
    void ShowError();
    void WriteCallStack(const char16_t* pFileName);
    int32_t ErrorCode() const { return m_iErrorCode; }
    void SetErrorCode(int32_t iCode) { m_iErrorCode = iCode; }
    bool ErrorFlag() const { return m_iErrorFlag != 0; }
    static const char16_t* ErrorMessage(int32_t iCode);
    const char16_t* ErrorSourceFile() const { return m_ErrorFile; }
    const char16_t* ErrorDescription() const { return m_ErrorMessage; }
    int32_t ErrorLine() const { return m_iErrorLine; }
    int32_t ErrorColumn() const { return m_iErrorColumn; }
    GSObject ErrorObject() const { return m_ErrorObject; }
    GSObject ErrorProc() const { return m_ErrorProc; }
    // The record's source file name or message as a string of script memory that
    // the interpreter keeps and refills at every call (null when out of memory).
    GSObject ErrorRecordString(bool bMessage);
    void SetErrorProc(const GSObject& proc) { m_ErrorProc = proc; }

    // ----- scanner ----------------------------------------------------------------
    GSObject Scan(char16_t* pText);
    GSObject Scan(std::u16string_view text);
    GSObject AddString(char16_t* pText);
    GSObject AddString(std::u16string_view text);   // copies, then processes escapes
    bool ExecuteString(const char16_t* pText);
    bool ExecuteString(std::u16string_view text);

    // ----- script memory --------------------------------------------------------
    void* AllocBlock(int64_t iSize, int32_t iKind);
    bool FreeBlock(void* pBlock);
    GSObject AddArray(int64_t iCount);
    // A new executable array of iCount elements over the element storage of
    // owner (its first iCount elements). The storage is freed with the last
    // array that uses it. Null object when owner is gone or memory runs out.
    GSObject ShareArray(const GSObject& owner, int32_t iCount);
    // A new string of the given capacity, filled with zeros (the text is empty).
    GSObject NewString(int64_t iCapacity);
    bool FreeObject(uint32_t uType, uint32_t uValue);
    void FreeRecursive(uint32_t uType, uint32_t uValue);
    void FreeAll();
    int32_t BlockCount() const { return m_iBlockCount; }
    int32_t BlockCapacity() const { return m_iBlockCapacity; }
    // Resolve handles; null for a stale handle or one of another kind.
    GSArray* GetArray(uint32_t h) const { return static_cast<GSArray*>(Resolve(h, GS_ARRAY)); }
    GSDictionary* GetDict(uint32_t h) const { return static_cast<GSDictionary*>(Resolve(h, GS_DICT)); }
    char16_t* GetString(uint32_t h) const { return static_cast<char16_t*>(Resolve(h, GS_STRING)); }
    int32_t StringCapacity(uint32_t h) const
    {
        const HandleSlot* pSlot = ResolveSlot(h, GS_STRING);
        return pSlot ? pSlot->m_iCapacity : 0;
    }
    GSArray* GetArray(const GSObject& o) const { return o.Code() == GS_ARRAY ? GetArray(o.m_uValue) : nullptr; }
    GSDictionary* GetDict(const GSObject& o) const { return o.Code() == GS_DICT ? GetDict(o.m_uValue) : nullptr; }
    char16_t* GetString(const GSObject& o) const { return o.Code() == GS_STRING ? GetString(o.m_uValue) : nullptr; }

    // ----- operators ----------------------------------------------------------------
    GSObject OperatorObject(GSNativeFunction pfn);
    GSNativeFunction OperatorFunction(uint32_t uValue) const
    {
        return uValue < m_Operators.size() ? m_Operators[uValue] : nullptr;
    }

    // ----- object texts, output and debugger support ---------------------------------
    const char16_t* ObjectToText(uint32_t uType, uint32_t uValue, bool bWithIds);
    const char16_t* ObjectToText(const GSObject& o, bool bWithIds = false) { return ObjectToText(o.m_uType, o.m_uValue, bWithIds); }
    const char16_t* OperatorName(uint32_t uType, uint32_t uValue);
    void WriteOutput(const char16_t* pText);
    void Trace(int32_t iSlot);   // writes the origin of an operand slot (0 = top) to the output
    using EnumOperandFn = void (*)(const char16_t* pText, void* pContext, GSObject* pSlot);
    using EnumDictFn = void (*)(const char16_t* pName, const GSObject& dict, void* pContext);
    using EnumLineFn = void (*)(const char16_t* pLine, void* pContext, GSObject* pValue);
    using EnumCallFn = void (*)(const char16_t* pLine, void* pContext, int32_t iLevel);
    void EnumOperandStack(EnumOperandFn pfn, void* pContext);
    void EnumDictionaryStack(EnumDictFn pfn, void* pContext);
    void EnumObject(EnumLineFn pfn, const GSObject& obj, void* pContext);
    void EnumCallStack(EnumCallFn pfn, void* pContext);
    bool GetCallStackEntry(int32_t iLevel, GSObject& objOut, int32_t& iElementOut) const;
    // The innermost recorded call level (-1 when none).
    int32_t TopRecordedLevel() const { return (m_iCallDepth < GS_CALL_STACK_SIZE ? m_iCallDepth : GS_CALL_STACK_SIZE) - 1; }
    // The source position of the current element of a level's procedure; null when
    // the level holds no procedure or the position is unknown.
    const char16_t* LevelSourcePosition(int32_t iLevel, int32_t& iLine, int32_t& iColumn);
    bool ToggleBreakpointMark(GSObject* pObject);
    void SetStepDepth(int32_t n) { m_iStepDepth = m_iCallDepth + n; }
    void ResetStepDepth() { m_iStepDepth = GS_CALL_STACK_SIZE; }
    void SetStepMode(bool b) { m_iStepMode = b ? 1 : 0; }
    bool StepMode() const { return m_iStepMode != 0; }
    int32_t StepDepth() const { return m_iStepDepth; }

    // ----- debug data (source positions of procedure elements) ------------------------
    bool SetDebugFileName(const char16_t* pName);
    const char16_t* DebugFileName() const { return m_DebugFileName; }
    const char16_t* FindSourcePosition(const GSArray* pProc, int32_t iElement, int32_t& iLine, int32_t& iColumn);
    void OpenDebugData();
    void CloseDebugData();
    bool DebugDataOpen() const { return m_pDebugFile != nullptr; }

    // ----- script files ----------------------------------------------------------------------
    // Loads a script file, descrambles it when it is scrambled and executes it;
    // a missing file is reported.
    void RunFile(const char16_t* pPath);
    // True when the text was scrambled; it is then descrambled in place.
    static bool Descramble(char16_t* pText, size_t uLength);

    // ----- files and settings ------------------------------------------------------------
    void SetCurrentSourceFile(const char16_t* pName);
    const char16_t* CurrentSourceFile() const { return m_SourceFile; }
    const char16_t* LogFileName() const { return m_LogFileName; }
    const char16_t* OutputFileName() const { return m_OutputFileName; }
    GSFileSlot& FileSlot(int32_t i) { return m_FileSlots[i]; }
    bool DebugMode() const { return m_iDebugMode != 0; }
    void SetDebugMode(bool b) { m_iDebugMode = b ? 1 : 0; }
    bool PercentComment() const { return m_iPercentComment != 0; }
    void SetPercentComment(bool b) { m_iPercentComment = b ? 1 : 0; }
    bool CaretBreakpoint() const { return m_iCaretBreakpoint != 0; }
    void SetCaretBreakpoint(bool b) { m_iCaretBreakpoint = b ? 1 : 0; }
    int32_t TabWidth() const { return m_iTabWidth; }
    void SetTabWidth(int32_t n) { m_iTabWidth = n; }
    int32_t ScanLine() const { return m_iScanLine; }
    int32_t ScanColumn() const { return m_iScanColumn; }
    uint32_t WindowHandle() const { return m_hWnd; }
    GSObject CurrentObject() const { return m_CurrentObject; }
    GSObject OffendingObject() const { return m_OffendingObject; }
    void SetOffendingObject(const GSObject& o) { m_OffendingObject = o; }
    // Origin of an operand slot (0 = top).
    GSObject OperandOrigin(int32_t i) const { return m_pOrigin[m_iOpTop + i]; }
    int32_t OperandOriginElement(int32_t i) const { return m_pOriginElement[m_iOpTop + i]; }
    void OperandPosition(int32_t i, int32_t& iLine, int32_t& iColumn) const;

    // Hooks (null when unset).
    TextHook m_ErrorOutputHook;
    TextHook m_SecondOutputHook;   // filled by the game; never called here
    VoidHook m_AbortHook;
    VoidHook m_RetryHook;
    BreakpointHook m_BreakpointHook;

    // Deepest nesting of native execution; deeper raises "Execution Stack Overflow".
    static constexpr int32_t kMaxNativeDepth = 1000;

private:
    struct Position { int32_t m_iLine; int32_t m_iColumn; };
    struct HandleSlot
    {
        void* m_pRecord = nullptr;
        // The generation above the low byte, and the kind in it (GS_ARRAY,
        // GS_DICT, GS_STRING; 0 when free): a handle checks both at once.
        uint32_t m_uTag = 0;
        int32_t m_iCapacity = 0;     // strings: capacity in characters
    };
    static constexpr uint32_t kHandleIndexBits = 22;
    static constexpr uint32_t kHandleIndexMask = (1u << kHandleIndexBits) - 1;
    static constexpr uint32_t kGenerationMask = (1u << (32 - kHandleIndexBits)) - 1;

    const HandleSlot* ResolveSlot(uint32_t h, uint8_t uKind) const
    {
        const uint32_t i = h & kHandleIndexMask;
        if (i >= m_uHandleCount)
            return nullptr;
        const HandleSlot& s = m_Handles[i];
        if (s.m_uTag != (((h >> kHandleIndexBits) << 8) | uKind))
            return nullptr;
        return &s;
    }
    void* Resolve(uint32_t h, uint8_t uKind) const
    {
        const HandleSlot* pSlot = ResolveSlot(h, uKind);
        return pSlot ? pSlot->m_pRecord : nullptr;
    }
    uint32_t NewHandle(void* pRecord, uint8_t uKind, int32_t iCapacity);
    void ReleaseHandle(uint32_t h);

    GSObject Underflow();
    void Overflow();
    // The origin of a pushed object is the innermost procedure on the call stack
    // with its current element; without one, the outermost recorded operator.
    void RecordOrigin(int32_t iSlot)
    {
        if (m_iProcLevel >= 0)
        {
            m_pOrigin[iSlot] = m_CallStack[m_iProcLevel];
            m_pOriginElement[iSlot] = m_CallElement[m_iProcLevel];
            return;
        }
        m_pOriginElement[iSlot] = 0;
        if (m_iCallDepth > 0)
        {
            m_pOrigin[iSlot] = m_CallStack[0];
            return;
        }
        m_pOrigin[iSlot] = GSObject();
        m_iOriginsPending = 1;
    }
    void FillPendingOrigins(const GSObject& o);
    bool BreakpointCheck(const GSObject& o);
    void StopAtBreakpoint();
    void ExecuteName(const GSObject& o);
    // The pair an executable name resolves to on the dictionary stack; null when
    // no dictionary holds it.
    GSDictPair* FindNamePair(const GSObject o)   // by value: it stays in registers
    {
        // Nothing that could change where the name resolves has happened since
        // the last search: the same pair.
        const uint32_t c = o.m_uValue;
        if (c < m_uNameCount && m_Names[c].m_uLookupGen == m_uLookupGen)
            return m_Names[c].m_pLookupPair;
        return SearchNamePair(o.m_uType, o.m_uValue);
    }
    GSDictPair* SearchNamePair(uint32_t uType, uint32_t uValue);
    void ExecuteNameValue(const GSObject value);
    // The value of a name that is simply pushed when the name is executed.
    static bool IsPlainValue(const GSObject& value)
    {
        // Everything but names, operators, procedures, the closing tokens and
        // unknown types.
        constexpr uint32_t kPlainCodes = (1u << GS_NULL) | (1u << GS_INTEGER) | (1u << GS_FIXED8) | (1u << GS_FILE) |
                                         (1u << GS_REAL) | (1u << GS_ARRAY) | (1u << GS_DICT) | (1u << GS_STRING) |
                                         (1u << GS_ARRAYMARK) | (1u << GS_PROCMARK) | (1u << GS_DICTMARK);
        const uint32_t c = value.Code();
        return c < 32 && ((kPlainCodes >> c) & 1) && !value.IsProcedure();
    }
    void RunOperatorValue(const GSObject& value);
    // Something changed where names may resolve: every remembered search is void.
    void InvalidateLookups()
    {
        if (++m_uLookupGen == 0)
        {
            for (GSNameNode& node : m_Names)
                node.m_uLookupGen = 0;
            m_uLookupGen = 1;
        }
    }
    // A running procedure: what its end restores, and where its element loop
    // stands while a procedure it called runs.
    struct ProcFrame
    {
        GSArray* m_pArray;         // null once the procedure is gone
        const GSObject* m_pElements;
        int32_t m_iCount;
        int32_t m_iNext;
        int32_t m_iLevel;          // call stack level holding its element index
        int32_t m_iDepthBefore;
        int32_t m_iProcLevelBefore;
        GSObject m_Object;         // the procedure
        // In the first frame of a RunProcedure call: the loop body runs still to
        // start, or -1 when it runs once.
        int32_t m_iRunsLeft;
        bool m_bFirst;             // the first frame of its RunProcedure call
        uint32_t m_uStart;         // tick count at the start
        uint32_t m_uEpoch;         // break epoch the element pointer is good for
    };
    bool RunProcedure(const GSObject& o, GSArray* pArray, int32_t* piRunsLeft = nullptr);
    // A procedure that Execute may run directly in the procedure loop.
    bool CanRunInPlace(const GSObject& o) const
    {
        return o.m_uType == GS_ARRAY && !m_iOriginsPending && !m_bUnwinding && m_iNativeDepth < kMaxNativeDepth;
    }
    // What follows a procedure run one native level deeper: its pending error
    // raised and the level left.
    void FinishNestedRun()
    {
        RaisePendingError();
        if (--m_iNativeDepth == 0)
            m_bUnwinding = false;
    }
    // The same, followed by the test a loop makes after each run of its body;
    // true when the loop ends.
    bool FinishLoopRun()
    {
        FinishNestedRun();
        return EndLoopAfterBody();
    }
    // Runs a procedure one native level deeper, raising what it left pending.
    void RunNestedProcedure(const GSObject& o, GSArray* pArray)
    {
        ++m_iNativeDepth;
        RunProcedure(o, pArray);
        FinishNestedRun();
    }
    void ExecuteObject(uint32_t uType, uint32_t uValue);
    void SetExitFlagTo(int32_t iValue)
    {
        m_iExitFlag = iValue;
        if (iValue)
            ++m_uBreakEpoch;
    }
    void StartUnwinding()
    {
        m_bUnwinding = true;
        ++m_uBreakEpoch;
    }
    void EnterProcedure(ProcFrame& f, const GSObject o, GSArray* pArray);   // o by value: it stays in registers
    void LeaveProcedure(ProcFrame& f);
    // After an element: false when the procedure ends here.
    bool ContinueAfterElement(ProcFrame& f, const GSObject*& pElements);
    void CloseArray(uint32_t uMarkCode);
    void CloseDictionary();
    void ScanPush(const GSObject& o, int32_t iLine, int32_t iColumn);
    void WriteDebugRecord(uint8_t uType, const void* pBody, size_t uSize);
    void AppendToFile(const char16_t* pFileName, const char16_t* pText, bool bNewLine);
    void InitSystemDict(const GSOperatorEntry* pOperators, const GSConstantEntry* pConstants);
    bool AppendTable(size_t uRows, const std::function<const char*(int32_t)>& name,
                     const std::function<GSObject(int32_t)>& value);
    // Rows of a null-terminated table (0 for an absent one).
    template <typename Entry>
    static size_t CountTableRows(const Entry* pTable)
    {
        size_t n = 0;
        while (pTable && pTable[n].m_pName)
            ++n;
        return n;
    }
    // Calls visit on every element of an array and of the arrays nested in it,
    // each array once; an array element is entered when visit returns true.
    void VisitNestedElements(GSArray* pRoot, const std::function<bool(GSObject&)>& visit);
    // The innermost recorded level that holds a procedure; -1 when none does.
    int32_t InnermostProcedureLevel() const
    {
        int32_t level = TopRecordedLevel();
        while (level >= 0 && m_CallStack[level].Code() != GS_ARRAY)
            --level;
        return level;
    }
    // A procedure level's line of the call stack listing ("3. file, Line 5,Column 2"
    // or "3. ?" without a position); empty for a level that holds no procedure.
    std::u16string CallStackLine(int32_t iLevel);
    void HashInsert(GSDictionary* pDict, int32_t iId, GSDictPair* pPair);
    void FreeHash(GSDictionary* pDict);
    static void ClearHashChains(GSDictHash* pHash);
    // Frees element storage, or drops one user of storage that arrays share.
    bool ReleaseElements(GSObject* pElements);
    bool FreeBlockInternal(void* pBlock, bool bValidate);
    void ReleaseAll();
    // Closes the files and frees every object, name and operator (but those made
    // from the tables when bKeepTableNames); the stacks stay.
    void ReleaseObjects(bool bKeepTableNames);
    static GSNameNode NewNameNode(int32_t iId, std::u16string text)
    {
        return GSNameNode{iId, std::move(text), 0, 0, 0, nullptr, 0, nullptr};
    }
    // What Init and Reset set alike, the system dictionary last.
    void ResetState(const GSOperatorEntry* pOperators, const GSConstantEntry* pConstants);

    // 1. script memory: allocation table
    std::vector<void*> m_Blocks;
    int32_t m_iBlockCount = 0;
    int32_t m_iBlockCapacity = 0;
    std::unordered_map<const void*, int32_t> m_BlockIndex;   // live blocks only
    std::vector<HandleSlot> m_Handles;                       // slot 0 unused
    uint32_t m_uHandleCount = 0;                             // m_Handles.size(), at hand for Resolve
    std::vector<uint32_t> m_FreeHandles;                     // FIFO ring of free slots
    size_t m_uFreeHead = 0;
    uint32_t m_uNextSerial = 1;
    // element storage used by more than one array -> number of further users
    std::unordered_map<const void*, int32_t> m_SharedElements;
    // 2. file slots
    GSFileSlot m_FileSlots[GS_FILE_SLOTS];
    // 3. operand stack (grows downward)
    GSObject* m_pOpStack = nullptr;
    int32_t m_iOpTop = 0;
    int32_t m_iOpSize = 0;
    // 4. dictionary stack (grows downward), holding dictionary handles
    uint32_t* m_pDictStack = nullptr;
    int32_t m_iDictTop = 0;
    int32_t m_iDictSize = 0;
    int32_t m_iDictProtected = 0;
    uint32_t m_uSystemDict = 0;
    // 5. exit and stop flags
    int32_t m_iExitFlag = 0;
    int32_t m_iStopFlag = 0;
    bool m_bUnwinding = false;
    int32_t m_iNativeDepth = 0;
    // 6. name table
    std::vector<GSNameNode> m_Names;
    uint32_t m_uNameCount = 0;   // m_Names.size(), kept at hand for the lookups
    // Found by a view of the text, with no copy of it.
    struct NameIndexHash
    {
        using is_transparent = void;
        size_t operator()(std::u16string_view text) const noexcept { return std::hash<std::u16string_view>{}(text); }
    };
    std::unordered_map<std::u16string, int32_t, NameIndexHash, std::equal_to<>> m_NameIndex;
    int32_t m_iNameCapacity = 0;
    // 7. modes
    int32_t m_iDebugMode = 0;
    int32_t m_iPercentComment = 1;
    int32_t m_iCaretBreakpoint = 0;
    // 8-11. error state
    int32_t m_iErrorCode = 0;
    GSObject m_CurrentObject;
    GSObject m_OffendingObject;
    int32_t m_iErrorFlag = 0;
    // 12. call stack
    GSObject m_CallStack[GS_CALL_STACK_SIZE];
    int32_t m_CallElement[GS_CALL_STACK_SIZE] = {};
    int32_t m_iCallDepth = 0;
    int32_t m_iProcLevel = -1;   // innermost recorded level holding a procedure, -1 when none
    // Changes at every free and whenever the exit flag or unwinding is set, so
    // a running procedure needs one test after each element to know whether
    // to look again.
    uint32_t m_uBreakEpoch = 0;
    // Frames of the running procedures, innermost last; each holds a native
    // depth, so there are never more than kMaxNativeDepth.
    std::vector<ProcFrame> m_Frames;
    int32_t m_iFrameTop = 0;
    // Changes whenever a name could resolve to another pair: the dictionary stack
    // changes, a key is added to or removed from a dictionary, or memory is freed.
    uint32_t m_uLookupGen = 1;
    // 13. file names
    char16_t m_LogFileName[260] = {};
    char16_t m_OutputFileName[260] = {};
    char16_t m_DebugFileName[260] = {};
    FILE* m_pDebugFile = nullptr;
    // 14. token positions per operand slot
    Position* m_pTokenPos = nullptr;
    // 15. scanner
    char16_t m_SourceFile[260] = {};
    int32_t m_iScanLine = 0;
    int32_t m_iScanColumn = 0;
    bool m_bMarkNextScanned = false;
    // 16. error record
    char16_t m_ErrorFile[260] = {};
    char16_t m_ErrorMessage[200] = {};
    int32_t m_iErrorLine = 0;
    int32_t m_iErrorColumn = 0;
    GSObject m_ErrorObject;
    uint32_t m_uErrorFileString = 0;      // string handles of ErrorRecordString
    uint32_t m_uErrorMessageString = 0;
    // 17. error procedure
    GSObject m_ErrorProc;
    // 18. tab width
    int32_t m_iTabWidth = 4;
    // 19. operand origins
    int32_t m_iOriginsPending = 0;
    GSObject* m_pOrigin = nullptr;
    int32_t* m_pOriginElement = nullptr;
    // 21. stepping
    int32_t m_iStepMode = 0;
    int32_t m_iStepDepth = GS_CALL_STACK_SIZE;
    // 22. owner window of the error box
    uint32_t m_hWnd = 0;

    // native functions bound as operators (the operator object's value indexes it)
    std::vector<GSNativeFunction> m_Operators;
    std::vector<uint8_t> m_OperatorInline;   // InlineOperator of each, kInlineNone for most
    std::unordered_map<GSNativeFunction, uint32_t> m_OperatorIndex;
    // The tables of the last Init or Reset, and the names and operators made
    // from them: a Reset with the same tables keeps these (a new interpreter
    // would make the same ones, in the same order).
    const GSOperatorEntry* m_pTableOperators = nullptr;
    const GSConstantEntry* m_pTableConstants = nullptr;
    size_t m_uTableNames = 0;
    size_t m_uTableOperators = 0;
    // The system dictionary's pairs made from those tables: a Reset that kept
    // their names and operators would look every one up again to the same pair.
    std::vector<GSDictPair> m_TablePairs;

    // shared text buffers
    std::u16string m_TextBuffer;
    char16_t m_PositionName[260] = {};
};

// The built-in operator table (117 rows, null-terminated).
extern const GSOperatorEntry g_GSBuiltinOperators[];
