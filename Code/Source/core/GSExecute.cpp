// Execution: procedures, names, operators, the closing tokens, breakpoints and
// the checked call.
#include "core/GSInterpreter.h"

#include "core/WideFormat.h"

#include <ctime>

namespace
{
inline uint32_t TickCountMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return static_cast<uint32_t>(ts.tv_sec * 1000u + ts.tv_nsec / 1000000);
}
}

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

void GSInterpreter::Execute(uint32_t uType, uint32_t uValue)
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
        m_bUnwinding = true;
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
    if (m_iErrorCode != 0 && !m_iErrorFlag)
        RaiseError();
    if (--m_iNativeDepth == 0)
        m_bUnwinding = false;
}

void GSInterpreter::RunProcedure(const GSObject& o, GSArray* pArray)
{
    const uint32_t uValue = o.m_uValue;
    const int32_t iDepthBefore = m_iCallDepth;
    const int32_t iProcLevelBefore = m_iProcLevel;
    if (m_iCallDepth < GS_CALL_STACK_SIZE)
    {
        m_CallStack[m_iCallDepth] = o;
        m_iProcLevel = m_iCallDepth;
        ++m_iCallDepth;
    }
    const int32_t iLevel = m_iCallDepth - 1;
    ++pArray->m_iHits;
    const uint32_t uStart = TickCountMs();
    const int32_t iCount = pArray->m_iCount;
    const GSObject* pElements = pArray->m_pElements;
    uint32_t uEpoch = m_uFreeEpoch;
    for (int32_t i = 0; i < iCount; ++i)
    {
        m_CallElement[iLevel] = i;
        const GSObject e = pElements[i];
        // Fast paths for the common elements; everything else, and every
        // element in debug mode, takes the full route.
        if (m_iDebugMode)
            ExecuteElement(e.m_uType, e.m_uValue);
        else
        {
            switch (e.m_uType)
            {
            case GS_OPERATOR:
                m_CurrentObject = e;
                CallOperator(e);
                if (m_iErrorCode != 0 && !m_iErrorFlag)
                    RaiseError();
                break;
            case GS_INTEGER:
            case GS_REAL:
            case GS_FIXED8:
                PushObject(e);
                break;
            case GS_NAME:
                m_CurrentObject = e;
                ExecuteName(e);
                if (m_iErrorCode != 0 && !m_iErrorFlag)
                    RaiseError();
                break;
            default:
                ExecuteElement(e.m_uType, e.m_uValue);
                break;
            }
        }
        if (m_iExitFlag || m_bUnwinding)
            break;
        // A free (the procedure may have freed itself, or its storage) means
        // looking the procedure up again.
        if (m_uFreeEpoch != uEpoch)
        {
            uEpoch = m_uFreeEpoch;
            if (!(pArray = GetArray(uValue)))
                break;
            pElements = pArray->m_pElements;
        }
    }
    if (m_uFreeEpoch == uEpoch || (pArray = GetArray(uValue)) != nullptr)
        pArray->m_iMs += static_cast<int32_t>(TickCountMs() - uStart);
    m_iCallDepth = iDepthBefore;
    m_iProcLevel = iProcLevelBefore;
    if (m_iCallDepth == 0)
    {
        m_iStepMode = 0;
        m_iStepDepth = GS_CALL_STACK_SIZE;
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
    if (m_iErrorCode != 0 && !m_iErrorFlag)
        RaiseError();
}

// Executes the value of a name that was found: operators run in place, plain
// values are pushed and procedures run; names and the closing tokens go through
// Execute.
void GSInterpreter::ExecuteNameValue(const GSObject value)   // a copy: running it may change the pair
{
    const bool bPlain = !m_iDebugMode && !m_iOriginsPending && !m_bUnwinding;
    if (bPlain && value.Code() != GS_OPERATOR && value.Code() != GS_NAME && !value.IsProcedure() &&
        value.Code() != GS_ARRAYEND && value.Code() != GS_PROCEND && value.Code() <= GS_DICTMARK)
    {
        PushObject(value);
        return;
    }
    if (bPlain && value.IsProcedure() && m_iNativeDepth < kMaxNativeDepth)
    {
        if (GSArray* pArray = GetArray(value.m_uValue))
        {
            ++m_iNativeDepth;
            RunProcedure(value, pArray);
            if (m_iErrorCode != 0 && !m_iErrorFlag)
                RaiseError();
            if (--m_iNativeDepth == 0)
                m_bUnwinding = false;
            return;
        }
    }
    if (bPlain && value.Code() == GS_OPERATOR)
    {
        if (m_iNativeDepth >= kMaxNativeDepth)
        {
            Execute(value.m_uType, value.m_uValue);
            return;
        }
        ++m_iNativeDepth;
        m_CurrentObject = value;
        CallOperator(value);
        if (m_iErrorCode != 0 && !m_iErrorFlag)
            RaiseError();
        if (--m_iNativeDepth == 0)
            m_bUnwinding = false;
        return;
    }
    Execute(value.m_uType, value.m_uValue);
}

void GSInterpreter::ExecuteName(const GSObject& o)
{
    // The common cases of FindPair inline: a dictionary whose id range leaves the
    // name out, the name's cached pair, and systemdict's own slot; the rest goes
    // through FindPair.
    const int32_t c = o.AsInt();
    GSNameNode* pNode = static_cast<uint32_t>(c) < m_Names.size() ? &m_Names[static_cast<size_t>(c)] : nullptr;
    // Nothing that could change where the name resolves has happened since the
    // last search: the same pair.
    if (pNode && pNode->m_uLookupGen == m_uLookupGen)
    {
        ExecuteNameValue(pNode->m_pLookupPair->m_Value);
        return;
    }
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
            }
            ExecuteNameValue(pPair->m_Value);
            return;
        }
    }
    m_OffendingObject = o;
    RaiseErrorCode(17);
}

void GSInterpreter::CallOperator(const GSObject& op)
{
    GSNativeFunction pfn = OperatorFunction(op.m_uValue);
    const int32_t iDepthBefore = m_iCallDepth;
    if (m_iCallDepth < GS_CALL_STACK_SIZE)
    {
        m_CallStack[m_iCallDepth] = op;
        m_CallElement[m_iCallDepth] = 0;
        ++m_iCallDepth;
    }
    if (pfn)
        pfn(this);
    m_iCallDepth = iDepthBefore;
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
    const int32_t iTop = TopRecordedLevel();
    for (int32_t level = iTop; level >= 0; --level)
    {
        if (m_CallStack[level].Code() != GS_ARRAY)
            continue;
        int32_t iLine = 0, iColumn = 0;
        const char16_t* pFile = LevelSourcePosition(level, iLine, iColumn);
        if (pFile)
        {
            if (m_BreakpointHook)
                m_BreakpointHook(pFile, iLine - 1, iColumn);
            return;
        }
        break;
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
