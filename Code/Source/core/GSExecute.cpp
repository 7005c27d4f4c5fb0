// Execution: procedures, names, operators, the closing tokens, breakpoints and
// the checked call.
#include "core/GSInterpreter.h"

#include "core/TickClock.h"
#include "core/WideFormat.h"


void GSInterpreter::FillPendingOrigins(const GSObject& o)
{
    for (int32_t i = m_iOpTop; i < m_iOpSize; ++i)
    {
        if (m_pOrigin[i].Code() == GS_NULL)
        {
            m_pOrigin[i] = o;
            m_pOriginElement[i] = 0;
        }
    }
    m_iOriginsPending = 0;
}

void GSInterpreter::ExecuteObject(uint32_t uType, uint32_t uValue)
{
    const GSObject o(uType, uValue);
    if (m_iOriginsPending)
        FillPendingOrigins(o);
    if (m_bUnwinding)
        return;
    if (m_iNativeDepth >= kMaxNativeDepth)
    {
        // Runaway recursion: report it and unwind every level back to the caller
        // that started execution.
        RaiseErrorCode(5);
        StartUnwinding();
        return;
    }
    ++m_iNativeDepth;

    if ((uType & (GS_TYPEMASK | GS_LITERAL)) == GS_ARRAY)
    {
        if (GSArray* pArray = GetArray(uValue))
            RunProcedure(o, pArray);
        else
            RaiseErrorCode(18);   // the procedure was freed
    }
    else
    {
        // Everything but a procedure runs as an element does.
        ExecuteElement(uType, uValue);
    }
    FinishNestedRun();
}

GS_ALWAYS_INLINE inline void GSInterpreter::EnterProcedure(ProcFrame& f, const GSObject o, GSArray* pArray)
{
    f.m_iDepthBefore = m_iCallDepth;
    f.m_iProcLevelBefore = m_iProcLevel;
    if (m_iCallDepth < GS_CALL_STACK_SIZE) [[likely]]
    {
        GSStoreObject(m_CallStack[m_iCallDepth], o);
        m_iProcLevel = m_iCallDepth;
        ++m_iCallDepth;
    }
    ++pArray->m_iHits;
    f.m_uStart = TickClock::Milliseconds();
    f.m_Object = o;
    f.m_pArray = pArray;
    // Set apart from the epoch when the procedure starts with the exit flag set,
    // so that it ends after its first element. (No procedure starts while
    // unwinding.)
    f.m_uEpoch = m_uBreakEpoch - (m_iExitFlag != 0 ? 1u : 0u);
}

GS_ALWAYS_INLINE inline void GSInterpreter::LeaveProcedure(ProcFrame& f)
{
    // The procedure may have been freed while it ran.
    if (m_uBreakEpoch != f.m_uEpoch)
        f.m_pArray = GetArray(f.m_Object.m_uValue);
    if (f.m_pArray)
        f.m_pArray->m_iMs += static_cast<int32_t>(TickClock::Milliseconds() - f.m_uStart);
    m_iCallDepth = f.m_iDepthBefore;
    m_iProcLevel = f.m_iProcLevelBefore;
}

GS_ALWAYS_INLINE inline bool GSInterpreter::ContinueAfterElement(ProcFrame& f, const GSObject*& pElements)
{
    if (m_uBreakEpoch == f.m_uEpoch) [[likely]]
        return true;
    if (m_iExitFlag || m_bUnwinding)
        return false;
    // A free (the procedure may have freed itself, or its storage) means
    // looking the procedure up again.
    f.m_uEpoch = m_uBreakEpoch;
    if (!(f.m_pArray = GetArray(f.m_Object.m_uValue)))
        return false;
    pElements = f.m_pArray->m_pElements;
    return true;
}

GS_ALWAYS_INLINE inline void GSInterpreter::RunOperatorValue(const GSObject& value)
{
    m_CurrentObject = value;
    if (TryInlineOperator(value.m_uValue))
        return;
    ++m_iNativeDepth;
    CallOperator(value);
    FinishNestedRun();
}

// Runs a procedure. A procedure that one of its names calls runs in the same
// loop, in the next frame of the frame list, so nesting costs no native
// recursion, while depths, call stack levels, hit counts and times are kept
// exactly as if each procedure ran by itself.
//
// With piRunsLeft it runs the body of a loop (see RepeatProcedure): after each
// run it does what the loop does after a run, and starts the next run in the
// same frame while runs are left and nothing calls for the full route. It then
// returns true when the loop has ended, false when the next run is the
// caller's; *piRunsLeft counts the runs not yet started.
bool GSInterpreter::RunProcedure(const GSObject& o, GSArray* pArray, int32_t* piRunsLeft)
{
    // Every frame holds a native depth, which is capped; should that ever not
    // hold, stop as the cap does rather than write past the frame list.
    if (m_iFrameTop >= kMaxNativeDepth) [[unlikely]]
    {
        RaiseErrorCode(5);
        StartUnwinding();
        if (piRunsLeft)
            FinishNestedRun();   // a loop's run and the loop end here
        return true;
    }
    ProcFrame* f = &m_Frames[static_cast<size_t>(m_iFrameTop++)];
    f->m_bFirst = true;
    f->m_iRunsLeft = piRunsLeft ? *piRunsLeft : -1;
    EnterProcedure(*f, o, pArray);
    // The running frame's element loop lives here; the frame keeps it while a
    // procedure it called runs.
    const GSObject* pElements = pArray->m_pElements;
    int32_t iCount = pArray->m_iCount;
    int32_t iNext = 0;
    int32_t iLevel = m_iCallDepth - 1;
    for (;;)
    {
        while (iNext < iCount)
        {
            const int32_t i = iNext++;
            m_CallElement[iLevel] = i;
            const GSObject e = pElements[i];
            // Fast paths for the common elements; everything else, and every
            // element in debug mode, takes the full route.
            if (m_iDebugMode) [[unlikely]]
                ExecuteElement(e.m_uType, e.m_uValue);
            else
            {
                switch (e.m_uType)
                {
                case GS_OPERATOR:
                    m_CurrentObject = e;
                    if (!TryInlineOperator(e.m_uValue))
                    {
                        CallOperator(e);
                        RaisePendingError();
                    }
                    break;
                case GS_INTEGER:
                case GS_REAL:
                case GS_FIXED8:
                    PushObject(e);
                    break;
                case GS_NAME:
                {
                    m_CurrentObject = e;
                    const GSDictPair* pPair = FindNamePair(e);
                    if (!pPair) [[unlikely]]
                    {
                        m_OffendingObject = e;
                        RaiseErrorCode(17);
                        break;
                    }
                    const GSObject value = pPair->m_Value;
                    if (!m_iOriginsPending && !m_bUnwinding) [[likely]]
                    {
                        // Every frame holds a native depth, so there is a next frame.
                        if (value.m_uType == GS_ARRAY && m_iNativeDepth < kMaxNativeDepth)
                        {
                            // The name remembers the procedure record it called.
                            GSNameNode* pNode = e.m_uValue < m_uNameCount ? &m_Names[e.m_uValue] : nullptr;
                            GSArray* pCalled;
                            if (pNode && pNode->m_uLookupHandle == value.m_uValue &&
                                pNode->m_uLookupGen == m_uLookupGen)
                                pCalled = pNode->m_pLookupArray;
                            else if ((pCalled = GetArray(value.m_uValue)) != nullptr && pNode &&
                                     pNode->m_uLookupGen == m_uLookupGen)
                            {
                                pNode->m_uLookupHandle = value.m_uValue;
                                pNode->m_pLookupArray = pCalled;
                            }
                            if (pCalled)
                            {
                                // The called procedure runs in the next frame.
                                f->m_pElements = pElements;
                                f->m_iCount = iCount;
                                f->m_iNext = iNext;
                                f->m_iLevel = iLevel;
                                ++m_iNativeDepth;
                                ++m_iFrameTop;
                                ++f;
                                f->m_bFirst = false;
                                EnterProcedure(*f, value, pCalled);
                                pElements = pCalled->m_pElements;
                                iCount = pCalled->m_iCount;
                                iNext = 0;
                                iLevel = m_iCallDepth - 1;
                                continue;
                            }
                        }
                        else if (value.m_uType == GS_OPERATOR && m_iNativeDepth < kMaxNativeDepth)
                        {
                            RunOperatorValue(value);
                            break;
                        }
                        else if (IsPlainValue(value))
                        {
                            PushObject(value);
                            break;
                        }
                    }
                    ExecuteNameValue(value);
                    RaisePendingError();
                    break;
                }
                default:
                    ExecuteElement(e.m_uType, e.m_uValue);
                    break;
                }
            }
            if (!ContinueAfterElement(*f, pElements))
                break;
        }
        LeaveProcedure(*f);
        if (f->m_bFirst)
        {
            --m_iFrameTop;
            if (m_iCallDepth == 0)
            {
                // The outermost procedure has ended.
                m_iStepMode = 0;
                m_iStepDepth = GS_CALL_STACK_SIZE;
            }
            if (f->m_iRunsLeft < 0)
                return false;
            const bool bEnded = FinishLoopRun() || f->m_iRunsLeft == 0;
            if (bEnded || !CanRunInPlace(f->m_Object) || !(pArray = GetArray(f->m_Object.m_uValue)))
            {
                *piRunsLeft = f->m_iRunsLeft;
                return bEnded;
            }
            // The next run of the loop body.
            --f->m_iRunsLeft;
            ++m_iNativeDepth;
            ++m_iFrameTop;
            EnterProcedure(*f, f->m_Object, pArray);
            pElements = pArray->m_pElements;
            iCount = pArray->m_iCount;
            iNext = 0;
            iLevel = m_iCallDepth - 1;
            continue;
        }
        // Back in the caller, after the name that called the procedure.
        --f;
        --m_iFrameTop;
        pElements = f->m_pElements;
        iCount = f->m_iCount;
        iNext = f->m_iNext;
        iLevel = f->m_iLevel;
        RaisePendingError();
        --m_iNativeDepth;   // never 0 here: this call of RunProcedure holds one
        if (!ContinueAfterElement(*f, pElements))
            iNext = iCount;
    }
}

void GSInterpreter::RepeatProcedure(const GSObject& proc, int32_t iCount)
{
    int32_t iRunsLeft = iCount;
    while (iRunsLeft > 0)
    {
        --iRunsLeft;
        GSArray* pArray = CanRunInPlace(proc) ? GetArray(proc.m_uValue) : nullptr;
        if (pArray)
        {
            ++m_iNativeDepth;
            if (RunProcedure(proc, pArray, &iRunsLeft))
                return;
            continue;
        }
        Execute(proc);
        if (EndLoopAfterBody())
            return;
    }
}

void GSInterpreter::ExecuteElement(uint32_t uType, uint32_t uValue)
{
    const GSObject o(uType, uValue);
    if (m_iDebugMode)
        BreakpointCheck(o);
    switch (o.Code())
    {
    case GS_NULL:
        break;
    case GS_NAME:
        m_CurrentObject = o;
        if (o.IsLiteral())
            PushObject(o);
        else
            ExecuteName(o);
        break;
    case GS_OPERATOR:
        m_CurrentObject = o;
        CallOperator(o);
        break;
    case GS_ARRAYEND:
        m_CurrentObject = o;
        CloseArray(GS_ARRAYMARK);
        break;
    case GS_PROCEND:
        m_CurrentObject = o;
        CloseArray(GS_PROCMARK);
        break;
    case GS_DICTEND:
        m_CurrentObject = o;
        CloseDictionary();
        break;
    default:
        if (o.Code() > GS_DICTEND)
            RaiseErrorCode(19);
        else
            PushObject(o);
        break;
    }
    RaisePendingError();
}

// Executes the value of a name that was found: operators run in place, plain
// values are pushed and procedures run; names and the closing tokens go through
// Execute.
void GSInterpreter::ExecuteNameValue(const GSObject value)   // a copy: running it may change the pair
{
    if (!m_iDebugMode && !m_iOriginsPending && !m_bUnwinding)
    {
        if (IsPlainValue(value))
        {
            PushObject(value);
            return;
        }
        if (m_iNativeDepth < kMaxNativeDepth)
        {
            if (value.Code() == GS_OPERATOR)
            {
                RunOperatorValue(value);
                return;
            }
            if (GSArray* pArray = value.IsProcedure() ? GetArray(value.m_uValue) : nullptr)
            {
                RunNestedProcedure(value, pArray);
                return;
            }
        }
    }
    Execute(value.m_uType, value.m_uValue);
}

GSDictPair* GSInterpreter::SearchNamePair(uint32_t uType, uint32_t uValue)
{
    const GSObject o(uType, uValue);
    // The common cases of FindPair inline: a dictionary whose id range leaves the
    // name out, the name's cached pair, and systemdict's own slot; the rest goes
    // through FindPair.
    const int32_t c = o.AsInt();
    GSNameNode* pNode = static_cast<uint32_t>(c) < m_Names.size() ? &m_Names[static_cast<size_t>(c)] : nullptr;
    for (int32_t i = m_iDictTop; i < m_iDictSize; ++i)
    {
        const uint32_t uDict = m_pDictStack[i];
        GSDictPair* pPair = nullptr;
        const GSDictionary* pDict = GetDict(uDict);
        if (pDict && uDict == m_uSystemDict)
        {
            // systemdict holds name id i in pair i.
            if (c >= 0 && c < pDict->m_iCapacity && pDict->m_pPairs[c].m_Key.m_uValue == o.m_uValue &&
                pDict->m_pPairs[c].m_Key.Code() == GS_NAME)
                pPair = &pDict->m_pPairs[c];
        }
        else if (pDict)
        {
            if (pNode && pNode->m_uCachedDict == uDict && pNode->m_iCachedIndex >= 0 &&
                pNode->m_iCachedIndex < pDict->m_iCapacity &&
                pDict->m_pPairs[pNode->m_iCachedIndex].m_Key.m_uValue == o.m_uValue &&
                pDict->m_pPairs[pNode->m_iCachedIndex].m_Key.Code() == GS_NAME)
                pPair = &pDict->m_pPairs[pNode->m_iCachedIndex];
            else if (pDict->m_iHighestId < 0 || c < pDict->m_iLowestId || c > pDict->m_iHighestId)
                continue;
        }
        if (!pPair)
            pPair = FindPair(GSObject(GS_DICT, uDict), o.m_uType, o.m_uValue);
        if (pPair)
        {
            if (pNode)
            {
                pNode->m_uLookupGen = m_uLookupGen;
                pNode->m_pLookupPair = pPair;
                pNode->m_uLookupHandle = 0;
            }
            return pPair;
        }
    }
    return nullptr;
}

void GSInterpreter::ExecuteName(const GSObject& o)
{
    if (const GSDictPair* pPair = FindNamePair(o))
    {
        ExecuteNameValue(pPair->m_Value);
        return;
    }
    m_OffendingObject = o;
    RaiseErrorCode(17);
}

void GSInterpreter::CloseArray(uint32_t uMarkCode)
{
    int32_t iMark = -1;
    for (int32_t i = m_iOpTop; i < m_iOpSize; ++i)
    {
        if (m_pOpStack[i].Code() == uMarkCode)
        {
            iMark = i;
            break;
        }
    }
    if (iMark < 0)
    {
        RaiseErrorCode(11);
        return;
    }
    const int32_t n = iMark - m_iOpTop;
    const GSObject array = AddArray(n);
    GSArray* pArray = GetArray(array);
    if (!pArray)
    {
        RaiseErrorCode(2);
        return;
    }
    const bool bRecord = uMarkCode == GS_PROCMARK && m_pDebugFile;
    for (int32_t k = n - 1; k >= 0; --k)
    {
        if (bRecord)
        {
            const Position& p = m_pTokenPos[m_iOpTop];
            uint8_t body[8];
            for (int b = 0; b < 4; ++b)
            {
                body[b] = static_cast<uint8_t>(static_cast<uint32_t>(p.m_iLine) >> (8 * b));
                body[4 + b] = static_cast<uint8_t>(static_cast<uint32_t>(p.m_iColumn) >> (8 * b));
            }
            WriteDebugRecord(2, body, sizeof body);
        }
        pArray->m_pElements[k] = m_pOpStack[m_iOpTop++];
    }
    if (bRecord)
    {
        uint8_t body[4];
        for (int b = 0; b < 4; ++b)
            body[b] = static_cast<uint8_t>(pArray->m_uSerial >> (8 * b));
        WriteDebugRecord(1, body, sizeof body);
    }
    ++m_iOpTop;   // the mark
    PushObject(uMarkCode == GS_PROCMARK ? GS_ARRAY : (GS_ARRAY | GS_LITERAL), array.m_uValue);
}

void GSInterpreter::CloseDictionary()
{
    int32_t iMark = -1;
    for (int32_t i = m_iOpTop; i < m_iOpSize; ++i)
    {
        if (m_pOpStack[i].Code() == GS_DICTMARK)
        {
            iMark = i;
            break;
        }
    }
    if (iMark < 0)
    {
        RaiseErrorCode(11);
        return;
    }
    const int32_t iCount = iMark - m_iOpTop;
    if (iCount % 2 != 0)
    {
        RaiseErrorCode(12);
        return;
    }
    const int32_t n = iCount / 2;
    const GSObject dict = AddDictionary(n, false);
    GSDictionary* pDict = GetDict(dict);
    if (!pDict)
    {
        RaiseErrorCode(2);
        return;
    }
    for (int32_t k = n - 1; k >= 0; --k)
    {
        GSDictPair& pair = pDict->m_pPairs[k];
        pair.m_Value = m_pOpStack[m_iOpTop++];
        pair.m_Key = m_pOpStack[m_iOpTop++];
        if (pair.m_Key.Code() == GS_NAME)
        {
            const int32_t iId = pair.m_Key.AsInt();
            if (iId < pDict->m_iLowestId)
                pDict->m_iLowestId = iId;
            if (iId > pDict->m_iHighestId)
                pDict->m_iHighestId = iId;
            HashInsert(pDict, iId, &pair);
            if (iId >= 0 && iId < NameCount())
            {
                m_Names[static_cast<size_t>(iId)].m_uCachedDict = dict.m_uValue;
                m_Names[static_cast<size_t>(iId)].m_iCachedIndex = k;
            }
        }
    }
    ++m_iOpTop;   // the mark
    PushObject(dict);
}

bool GSInterpreter::BreakpointCheck(const GSObject& o)
{
    if (!m_iDebugMode)
        return false;
    const bool bStoppable = !(o.Code() == GS_NAME && !o.IsLiteral());
    if (o.m_uType & GS_BREAKPOINT)
    {
        if (!bStoppable)
        {
            m_iStepMode = 1;
            return false;
        }
        StopAtBreakpoint();
        return true;
    }
    if (m_iStepMode && m_iCallDepth <= m_iStepDepth && bStoppable)
    {
        StopAtBreakpoint();
        return true;
    }
    return false;
}

void GSInterpreter::StopAtBreakpoint()
{
    int32_t iLine = 0, iColumn = 0;
    if (const char16_t* pFile = LevelSourcePosition(InnermostProcedureLevel(), iLine, iColumn))
    {
        if (m_BreakpointHook)
            m_BreakpointHook(pFile, iLine - 1, iColumn);
        return;
    }
    // No recorded position: the file being run, with the position unknown.
    if (m_SourceFile[0] && m_BreakpointHook)
        m_BreakpointHook(m_SourceFile, -1, 0);
}

int32_t GSInterpreter::CallChecked(uint32_t uType, uint32_t uValue, int32_t iExpected)
{
    const int32_t iDictTop = m_iDictTop;
    const int32_t iOperands = OperandCount();
    Execute(uType, uValue);
    if (m_iStopFlag)
        return m_iStopFlag;
    const bool bDictChanged = m_iDictTop != iDictTop;
    const bool bOpChanged = OperandCount() != iOperands + iExpected;
    if (!bDictChanged && !bOpChanged)
        return 0;
    const int32_t iDepthBefore = m_iCallDepth;
    const int32_t iProcLevelBefore = m_iProcLevel;
    if ((uType & GS_TYPEMASK) == GS_ARRAY && m_iCallDepth < GS_CALL_STACK_SIZE)
    {
        m_CallStack[m_iCallDepth] = GSObject(uType, uValue);
        m_CallElement[m_iCallDepth] = 0;
        m_iProcLevel = m_iCallDepth;
        ++m_iCallDepth;
    }
    while (OperandCount() > iOperands + iExpected)
    {
        Trace(0);
        const GSObject o = PopObject();
        WriteOutput(ObjectToText(o, true));
    }
    ReportError(bDictChanged && bOpChanged ? u"bad dictionary and operand stack changes"
                : bDictChanged             ? u"bad dictionary stack change"
                                           : u"bad operand stack change");
    m_iCallDepth = iDepthBefore;
    m_iProcLevel = iProcLevelBefore;
    return m_iStopFlag;
}
