// Object texts and the read-outs and controls of the script debugger.
#include "core/GSInterpreter.h"

#include "core/WideFormat.h"

// Turns interpreter objects into display text and hands the contents of the stacks, containers and
// call levels to callbacks one entry at a time. ObjectToText builds its result in the shared
// buffer m_TextBuffer, so a returned text lasts only until the next ObjectToText call; the
// enumerators pass it on at once or copy it into a local string first. Operator names are not kept
// in the operator object but found by a reverse search of the system dictionary. The callbacks for
// operands, pairs and elements receive pointers to the live objects, and ToggleBreakpointMark
// changes an object in place through such a pointer.
const char16_t* GSInterpreter::OperatorName(uint32_t uType, uint32_t uValue)
{
    if ((uType & GS_TYPEMASK) != GS_OPERATOR)
        return nullptr;
    GSDictionary* pSys = GetDict(m_uSystemDict);
    if (!pSys)
        return nullptr;
    // The search runs from value to key, so it visits the slots in order and the first name bound
    // to this operator value wins.
    for (int32_t i = 0; i < pSys->m_iCapacity; ++i)
    {
        const GSDictPair& pair = pSys->m_pPairs[i];
        if (pair.m_Key.m_uType == GS_NAME && pair.m_Value.Code() == GS_OPERATOR && pair.m_Value.m_uValue == uValue)
            return NameText(pair.m_Key.AsInt());
    }
    return nullptr;
}

const char16_t* GSInterpreter::ObjectToText(uint32_t uType, uint32_t uValue, bool bWithIds)
{
    const GSObject o(uType, uValue);
    switch (o.Code())
    {
    case GS_NULL:
        m_TextBuffer = u"null";
        break;
    case GS_INTEGER:
        m_TextBuffer = WFormat(u"%d", o.AsInt());
        break;
    case GS_FIXED8:
        // The value carries 8 fraction bits: a raw 384 is shown as 1.5.
        m_TextBuffer = WFormat(u"%g", static_cast<double>(o.AsInt()) / 256.0);
        break;
    case GS_REAL:
        m_TextBuffer = WFormat(u"%g", static_cast<double>(o.AsReal()));
        break;
    case GS_NAME:
    {
        const char16_t* pName = NameText(o.AsInt());
        if (!pName)
            pName = u"";
        if (bWithIds)
            m_TextBuffer = WFormat(o.IsLiteral() ? u"/%s (id=%u)" : u"%s (id=%u)", pName, uValue);
        else
            m_TextBuffer = WFormat(o.IsLiteral() ? u"/%s" : u"%s", pName);
        break;
    }
    // Containers get a fixed placeholder instead of their contents, so an array that holds itself
    // cannot cause endless recursion.
    case GS_ARRAY:
        m_TextBuffer = o.IsLiteral() ? u"[ ... ]" : u"{ ... }";
        break;
    case GS_DICT:
        m_TextBuffer = u"<< ... >>";
        break;
    case GS_STRING:
    {
        const char16_t* pText = GetString(uValue);
        m_TextBuffer = u"\"";
        m_TextBuffer += pText ? pText : u"";
        m_TextBuffer += u"\"";
        break;
    }
    case GS_OPERATOR:
    {
        const char16_t* pName = OperatorName(uType, uValue);
        m_TextBuffer = pName ? pName : u"???";
        if (bWithIds)
            m_TextBuffer += u"(operator)";
        break;
    }
    case GS_ARRAYMARK: m_TextBuffer = u"["; break;
    case GS_ARRAYEND: m_TextBuffer = u"]"; break;
    case GS_PROCMARK: m_TextBuffer = u"{"; break;
    case GS_PROCEND: m_TextBuffer = u"}"; break;
    case GS_DICTMARK: m_TextBuffer = u"<<"; break;
    case GS_DICTEND: m_TextBuffer = u">>"; break;
    default:
        m_TextBuffer = u"?";
        break;
    }
    return m_TextBuffer.c_str();
}

void GSInterpreter::EnumOperandStack(EnumOperandFn pfn, void* pContext)
{
    for (int32_t i = m_iOpTop; i < m_iOpSize; ++i)
        pfn(ObjectToText(m_pOpStack[i], false), pContext, &m_pOpStack[i]);
}

void GSInterpreter::EnumDictionaryStack(EnumDictFn pfn, void* pContext)
{
    // The stack grows towards lower indexes, so this walk starts at its bottom entry, which is
    // reported as systemdict without a search.
    for (int32_t i = m_iDictSize - 1; i >= m_iDictTop; --i)
    {
        const GSObject dict(GS_DICT, m_pDictStack[i]);
        if (i == m_iDictSize - 1)
        {
            pfn(u"systemdict", dict, pContext);
            continue;
        }
        std::u16string name;
        bool bFound = false;
        // A dictionary does not know its own name. It is named after the key of the first entry,
        // in the dictionaries on the stack, whose value refers to it.
        for (int32_t j = m_iDictTop; j < m_iDictSize && !bFound; ++j)
        {
            const GSDictionary* pHolder = GetDict(m_pDictStack[j]);
            if (!pHolder)
                continue;
            for (int32_t k = 0; k < pHolder->m_iCapacity; ++k)
            {
                const GSDictPair& pair = pHolder->m_pPairs[k];
                if (pair.m_Key.Code() == GS_NULL || !(pair.m_Value.Code() == GS_DICT && pair.m_Value.m_uValue == dict.m_uValue))
                    continue;
                if (pair.m_Key.Code() == GS_NAME)
                {
                    const char16_t* pName = NameText(pair.m_Key.AsInt());
                    name = pName ? pName : u"";
                }
                else
                    name = ObjectToText(pair.m_Key, false);
                bFound = true;
                break;
            }
        }
        if (!bFound)
        {
            const GSDictionary* pDict = GetDict(dict);
            // The size shown is the slot capacity, not the number of used entries.
            name = WFormat(u"Unknown Dictionary of Size %d", pDict ? pDict->m_iCapacity : 0);
        }
        pfn(name.c_str(), dict, pContext);
    }
}

void GSInterpreter::EnumObject(EnumLineFn pfn, const GSObject& obj, void* pContext)
{
    if (GSDictionary* pDict = GetDict(obj))
    {
        for (int32_t i = 0; i < pDict->m_iCapacity; ++i)
        {
            GSDictPair& pair = pDict->m_pPairs[i];
            if (pair.m_Key.m_uType == 0)
                continue;
            // The key text has to be copied into the line before the value is converted, because
            // both conversions write to m_TextBuffer.
            std::u16string line = u"  ";
            line += ObjectToText(pair.m_Key, false);
            // Values start at column 30: the key "abc" makes a line of 5 and gets 25 blanks. A key
            // of 28 or more characters gets none and touches the value.
            if (line.size() < 30)
                line.append(30 - line.size(), u' ');
            line += ObjectToText(pair.m_Value, false);
            pfn(line.c_str(), pContext, &pair.m_Value);
        }
        return;
    }
    if (GSArray* pArray = GetArray(obj))
    {
        for (int32_t i = 0; i < pArray->m_iCount; ++i)
        {
            GSObject& e = pArray->m_pElements[i];
            std::u16string line = i == 0 ? (obj.IsLiteral() ? u"[    " : u"{    ") : u"     ";
            // Position 1 is a blank in each of the three prefixes, so the mark does not shift the
            // element text.
            if (e.m_uType & GS_BREAKPOINT)
                line[1] = u'^';
            line += ObjectToText(e, false);
            if (i == pArray->m_iCount - 1)
                line += obj.IsLiteral() ? u"]" : u"}";
            pfn(line.c_str(), pContext, &e);
        }
    }
}

std::u16string GSInterpreter::CallStackLine(int32_t iLevel)
{
    // The empty result tells EnumCallStack to skip this level.
    if (iLevel < 0 || iLevel > TopRecordedLevel() || m_CallStack[iLevel].Code() != GS_ARRAY)
        return std::u16string();
    int32_t iLine = 0, iColumn = 0;
    const char16_t* pFile = LevelSourcePosition(iLevel, iLine, iColumn);
    return pFile ? WFormat(u"%d. %s, Line %d,Column %d", iLevel, pFile, iLine, iColumn) : WFormat(u"%d. ?", iLevel);
}

void GSInterpreter::EnumCallStack(EnumCallFn pfn, void* pContext)
{
    for (int32_t level = TopRecordedLevel(); level >= 0; --level)
    {
        const std::u16string line = CallStackLine(level);
        if (!line.empty())
            pfn(line.c_str(), pContext, level);
    }
}

bool GSInterpreter::GetCallStackEntry(int32_t iLevel, GSObject& objOut, int32_t& iElementOut) const
{
    // The depth is capped at the array size, which keeps both lookups below in range.
    const int32_t iDepth = m_iCallDepth < GS_CALL_STACK_SIZE ? m_iCallDepth : GS_CALL_STACK_SIZE;
    if (iLevel < 0 || iLevel >= iDepth)
    {
        objOut = GSObject();
        iElementOut = 0;
        return false;
    }
    objOut = m_CallStack[iLevel];
    iElementOut = m_CallElement[iLevel];
    return true;
}

bool GSInterpreter::ToggleBreakpointMark(GSObject* pObject)
{
    if (!pObject)
        return false;
    // The flag is flipped on the object itself, and the new state is returned.
    pObject->m_uType ^= GS_BREAKPOINT;
    return (pObject->m_uType & GS_BREAKPOINT) != 0;
}
