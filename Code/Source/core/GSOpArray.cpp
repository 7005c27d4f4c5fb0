// Array, string and procedure operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace
{
// An array, dictionary or string whose storage was freed is an invalid operand;
// any other object in its place has the wrong type.
int32_t RejectOperand(GSInterpreter* pInterp, const GSObject& o)
{
    // Callers come here after a lookup returned null, so the type code alone separates a stale
    // handle (18) from a wrong type (14).
    const uint32_t c = o.Code();
    return pInterp->RaiseErrorCode(c == GS_ARRAY || c == GS_DICT || c == GS_STRING ? 18 : 14);
}

// Length of a string's text, never read beyond its capacity.
int32_t TextLength(GSInterpreter* pInterp, const GSObject& s, const char16_t* /*pText*/)
{
    int32_t n = 0;
    pInterp->ReadLength(s, n);
    return n;
}

// Pops src, then dst, both strings. Each one that is not a string is reported.
bool PopStringOperands(GSInterpreter* pInterp, GSObject& dst, GSObject& src)
{
    // Both operands leave the stack before either is checked, so an error in one does not leave
    // the other behind.
    src = pInterp->PopObject();
    dst = pInterp->PopObject();
    bool bOk = true;
    if (!pInterp->GetString(src))
    {
        RejectOperand(pInterp, src);
        bOk = false;
    }
    if (!pInterp->GetString(dst))
    {
        RejectOperand(pInterp, dst);
        bOk = false;
    }
    return bOk;
}

// Index of the last occurrence of a one-character string in a text, or -1.
int32_t FindLastCharacter(GSInterpreter* pInterp, const char16_t* pMessage)
{
    // The character is on top with the text below it. Each path pushes one integer, error paths
    // included, so the script can rely on a result being there.
    const GSObject ch = pInterp->PopObject();
    const GSObject str = pInterp->PopObject();
    const char16_t* pChar = pInterp->GetString(ch);
    if (!pChar)
        RejectOperand(pInterp, ch);
    // The searched character must be a string of length 1; "" and "ab" both end here with the
    // message and -1.
    if (!pChar || TextLength(pInterp, ch, pChar) != 1)
    {
        pInterp->ReportError(pMessage);
        pInterp->PushInteger(-1);
        return 0;
    }
    const char16_t c = pChar[0];
    const char16_t* pText = pInterp->GetString(str);
    if (!pText)
    {
        RejectOperand(pInterp, str);
        pInterp->PushInteger(-1);
        return 0;
    }
    // Searching "abca" for "b" tries indexes 3, 2 and 1 and pushes 1. Without a match the index
    // runs down to -1, which is already the not-found answer.
    int32_t i = TextLength(pInterp, str, pText) - 1;
    while (i >= 0 && pText[i] != c)
        --i;
    pInterp->PushInteger(i);
    return 0;
}

int32_t CopyCount(GSInterpreter* pInterp, int32_t n)
{
    if (n < 0)
        return pInterp->RaiseErrorCode(18);
    if (n > pInterp->OperandCount())
        return pInterp->RaiseErrorCode(6);
    // Each push moves the operands one place deeper, so the fixed index n - 1 reaches the next one
    // every time: with a b c and n = 2 it reads b, then c, giving a b c b c. The count is tested
    // again each round because a push onto a full stack may run an error procedure that removes
    // operands.
    for (int32_t k = 0; k < n && n <= pInterp->OperandCount(); ++k)
    {
        const GSObject o = pInterp->OperandAt(n - 1);
        pInterp->PushObject(o);
    }
    return 0;
}

int32_t CopyArray(GSInterpreter* pInterp, const GSObject& src, const GSObject& dst)
{
    const GSArray* pSrc = pInterp->GetArray(src);
    GSArray* pDst = pInterp->GetArray(dst);
    if (!pSrc)
        return RejectOperand(pInterp, src);
    if (!pDst)
        return RejectOperand(pInterp, dst);
    const int32_t n = pSrc->m_iCount;
    if (n > pDst->m_iCount)
        return pInterp->RaiseErrorCode(15);
    // The count can be negative, since GSOp_array keeps a negative length, and would become a huge
    // size_t without this test. memmove is needed because both operands may refer to the same
    // elements.
    if (n > 0)
        std::memmove(pDst->m_pElements, pSrc->m_pElements, size_t(n) * sizeof(GSObject));
    // The result is the object ShareArray makes from dst and the copied count, not dst itself.
    // Elements of dst from index n on keep their values.
    const GSObject sub = pInterp->ShareArray(dst, n);
    if (sub.IsNull())
        return pInterp->RaiseErrorCode(2);
    pInterp->PushObject(sub);
    return 0;
}

int32_t CopyDictionary(GSInterpreter* pInterp, const GSObject& src, const GSObject& dst)
{
    const GSDictionary* pSrc = pInterp->GetDict(src);
    GSDictionary* pDst = pInterp->GetDict(dst);
    if (!pSrc)
        return RejectOperand(pInterp, src);
    if (!pDst)
        return RejectOperand(pInterp, dst);
    // Capacities are compared, not used entries: a source with 10 slots needs a target with at
    // least 10, even if it holds only two pairs.
    if (pSrc->m_iCapacity > pDst->m_iCapacity)
        return pInterp->RaiseErrorCode(15);
    // Slot 0 alone decides whether the target counts as occupied.
    if (pDst->m_iCapacity > 0 && pDst->m_pPairs[0].m_Key.Code() != GS_NULL)
        return pInterp->RaiseErrorCode(18);
    // Slots are copied position by position. std::copy does not allow the target to start inside
    // the source range, hence the test for the same dictionary.
    if (pSrc != pDst && pSrc->m_iCapacity > 0)
        std::copy(pSrc->m_pPairs, pSrc->m_pPairs + pSrc->m_iCapacity, pDst->m_pPairs);
    // The pairs were written without going through DefinePair, so the index has to be rebuilt
    // before the dictionary is searched again.
    pInterp->ReindexDictionary(dst);
    pInterp->PushObject(dst);
    return 0;
}

int32_t CopyString(GSInterpreter* pInterp, const GSObject& src, const GSObject& dst)
{
    const char16_t* pSrc = pInterp->GetString(src);
    char16_t* pDst = pInterp->GetString(dst);
    if (!pSrc)
        return RejectOperand(pInterp, src);
    if (!pDst)
        return RejectOperand(pInterp, dst);
    const int32_t n = TextLength(pInterp, src, pSrc);
    if (n > pInterp->StringCapacity(dst.m_uValue))
        return pInterp->RaiseErrorCode(15);
    // memmove allows a string to be copied onto itself.
    std::memmove(pDst, pSrc, size_t(n) * sizeof(char16_t));
    // n may equal the capacity, so this relies on the storage having room for one unit more than
    // StringCapacity reports.
    pDst[n] = 0;
    pInterp->PushObject(dst);
    return 0;
}

// Runs the script comparison for sort. Once the comparison procedure quits,
// exits or unwinds, every further comparison is skipped and the sort is dropped.
class cScriptOrder
{
public:
    cScriptOrder(GSInterpreter* pInterp, const GSObject& proc) : m_pInterp(pInterp), m_Proc(proc) {}

    bool Aborted() const { return m_bAborted; }

    // Below 0: x sorts before y; 0: equal; above 0: after.
    int32_t Compare(const GSObject& x, const GSObject& y)
    {
        // After an abort the merge still runs to the end of its pass, but with answers of 0 and
        // without calling the script.
        if (m_bAborted)
            return 0;
        m_pInterp->PushObject(x);
        m_pInterp->PushObject(y);
        m_pInterp->Execute(m_Proc);
        // The flags must be read before the result is popped: a procedure that was cut short may
        // not have pushed one, and the pop would take an operand that belongs to someone else.
        if (m_pInterp->ExitFlag() || m_pInterp->StopFlag() || m_pInterp->Unwinding())
        {
            m_bAborted = true;
            return 0;
        }
        int32_t iResult;
        // An answer that is not a number is reported and treated as equal. This does not abort, so
        // the sort goes on with the next pair.
        if (!GSObject::ToInteger(m_pInterp->PopObject(), iResult))
        {
            m_pInterp->RaiseErrorCode(14);
            return 0;
        }
        return iResult;
    }

private:
    GSInterpreter* m_pInterp;
    GSObject m_Proc;
    // Never reset once set, so each sort needs its own object.
    bool m_bAborted = false;
};

// Bottom-up merge sort: every index stays in range and the number of
// comparisons is fixed by the count, whatever the comparison answers.
bool SortObjects(std::vector<GSObject>& items, cScriptOrder& order)
{
    const size_t n = items.size();
    // The item array and this buffer swap roles after every pass, so no pass has to copy its
    // result back.
    std::vector<GSObject> buffer(n);
    GSObject* pFrom = items.data();
    GSObject* pTo = buffer.data();
    // width is the length of the runs that are already sorted. Five items take three passes, with
    // widths 1, 2 and 4.
    for (size_t width = 1; width < n; width *= 2)
    {
        for (size_t lo = 0; lo < n; lo += 2 * width)
        {
            // Both ends are clamped for the last, shorter run: with n = 5, width = 2 and lo = 4,
            // mid and hi are both 5, so the right run is empty and the single item is just carried
            // over.
            const size_t mid = std::min(lo + width, n);
            const size_t hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            // The right item is taken only when the left one sorts strictly after it. Equal items
            // therefore keep their order, and the sort is stable.
            while (i < mid && j < hi)
                pTo[k++] = order.Compare(pFrom[i], pFrom[j]) > 0 ? pFrom[j++] : pFrom[i++];
            while (i < mid)
                pTo[k++] = pFrom[i++];
            while (j < hi)
                pTo[k++] = pFrom[j++];
        }
        // After the swap pFrom holds the newest pass. On an abort items may be only partly
        // ordered, so the caller must not use it.
        std::swap(pFrom, pTo);
        if (order.Aborted())
            return false;
    }
    // After an odd number of passes the result lies in the buffer: for five items, three swaps end
    // there and it has to be copied back.
    if (pFrom != items.data())
        std::copy(pFrom, pFrom + n, items.data());
    return true;
}
}

int32_t GSOp_array(GSInterpreter* pInterp)
{
    // Only a true integer is accepted. Unlike the indexes in get and put, the count is not
    // converted through ToInteger.
    const GSObject n = pInterp->PopObject();
    if (n.Code() != GS_INTEGER)
        return pInterp->RaiseErrorCode(14);
    const int32_t iCount = n.AsInt();
    const GSObject array = pInterp->AddArray(iCount > 0 ? iCount : 0);
    GSArray* pArray = pInterp->GetArray(array);
    if (!pArray)
        return pInterp->RaiseErrorCode(2);
    pArray->m_iCount = iCount;   // a negative count has no elements but keeps its length
    // The literal flag makes this a data array and not a procedure.
    pInterp->PushObject(array.m_uType | GS_LITERAL, array.m_uValue);
    return 0;
}

int32_t GSOp_string(GSInterpreter* pInterp)
{
    const GSObject n = pInterp->PopObject();
    if (n.Code() != GS_INTEGER)
        return pInterp->RaiseErrorCode(14);
    // Unlike array, a negative length is refused here.
    if (n.AsInt() < 0)
        return pInterp->RaiseErrorCode(18);
    const GSObject s = pInterp->NewString(n.AsInt());
    if (s.IsNull())
        return pInterp->RaiseErrorCode(2);
    pInterp->PushObject(s);
    return 0;
}

int32_t GSOp_length(GSInterpreter* pInterp)
{
    // True means the operator is done. On false the operands must still be on the stack, because
    // the code below pops them itself; get and put work the same way.
    if (pInterp->TryInlineOperator(GSInterpreter::kInlineLength))
        return 0;
    const GSObject o = pInterp->PopObject();
    switch (o.Code())
    {
    case GS_ARRAY:
        if (const GSArray* pArray = pInterp->GetArray(o))
        {
            pInterp->PushInteger(pArray->m_iCount);
            return 0;
        }
        // The handle no longer resolves. Leaving the switch leads to RejectOperand, which reports
        // 18 for it.
        break;
    case GS_DICT:
        if (const GSDictionary* pDict = pInterp->GetDict(o))
        {
            // This is the number of slots, whether used or not.
            pInterp->PushInteger(pDict->m_iCapacity);
            return 0;
        }
        break;
    case GS_STRING:
        if (const char16_t* pText = pInterp->GetString(o))
        {
            pInterp->PushInteger(TextLength(pInterp, o, pText));
            return 0;
        }
        break;
    case GS_FILE:
    {
        const int64_t iSize = GSFileObjectSize(pInterp, o);
        // A negative size pushes nothing, and no error is raised here.
        if (iSize >= 0)
            pInterp->PushInteger(static_cast<int32_t>(iSize));
        return 0;
    }
    default:
        break;
    }
    return RejectOperand(pInterp, o);
}

int32_t GSOp_get(GSInterpreter* pInterp)
{
    if (pInterp->TryInlineOperator(GSInterpreter::kInlineGet))
        return 0;
    const GSObject index = pInterp->PopObject();
    const GSObject obj = pInterp->PopObject();
    int32_t i = 0;
    switch (obj.Code())
    {
    case GS_ARRAY:
        if (const GSArray* pArray = pInterp->GetArray(obj))
        {
            if (!GSObject::ToInteger(index, i))
                return pInterp->RaiseErrorCode(14);
            if (i < 0 || i >= pArray->m_iCount)
                return pInterp->RaiseErrorCode(15);
            pInterp->PushObject(pArray->m_pElements[i]);
            return 0;
        }
        break;
    case GS_STRING:
        if (const char16_t* pText = pInterp->GetString(obj))
        {
            if (!GSObject::ToInteger(index, i))
                return pInterp->RaiseErrorCode(14);
            // Reading stops at the end of the text, while put may write anywhere within the
            // capacity.
            if (i < 0 || i >= TextLength(pInterp, obj, pText))
                return pInterp->RaiseErrorCode(15);
            pInterp->PushInteger(pText[i]);
            return 0;
        }
        break;
    case GS_DICT:
        if (pInterp->GetDict(obj))
        {
            // The lookup uses the key's type as well as its value, so the index is not converted
            // to an integer as it is for arrays and strings.
            if (const GSDictPair* pPair = pInterp->FindPair(obj, index.m_uType, index.m_uValue))
            {
                pInterp->PushObject(pPair->m_Value);
                return 0;
            }
            // The missing key is recorded before the error is raised, so that it is in place when
            // the error is handled.
            pInterp->SetOffendingObject(index);
            return pInterp->RaiseErrorCode(17);
        }
        break;
    default:
        break;
    }
    return RejectOperand(pInterp, obj);
}

int32_t GSOp_put(GSInterpreter* pInterp)
{
    if (pInterp->TryInlineOperator(GSInterpreter::kInlinePut))
        return 0;
    const GSObject value = pInterp->PopObject();
    const GSObject index = pInterp->PopObject();
    const GSObject obj = pInterp->PopObject();
    int32_t i = 0;
    switch (obj.Code())
    {
    case GS_ARRAY:
        if (GSArray* pArray = pInterp->GetArray(obj))
        {
            if (!GSObject::ToInteger(index, i))
                return pInterp->RaiseErrorCode(14);
            if (i < 0 || i >= pArray->m_iCount)
                return pInterp->RaiseErrorCode(15);
            pArray->m_pElements[i] = value;
            return 0;
        }
        break;
    case GS_STRING:
        if (char16_t* pText = pInterp->GetString(obj))
        {
            if (!GSObject::ToInteger(index, i))
                return pInterp->RaiseErrorCode(14);
            // The bound is the capacity, not the current text length, so a script can fill a new
            // string character by character.
            if (i < 0 || i >= pInterp->StringCapacity(obj.m_uValue))
                return pInterp->RaiseErrorCode(15);
            // Only integers can be stored: 65 becomes u'A', while 200 (0xC8) is stored as 0xFFC8.
            if (value.Code() != GS_INTEGER)
                return pInterp->RaiseErrorCode(14);
            // The low 8 bits, sign-extended.
            pText[i] = static_cast<char16_t>(static_cast<int16_t>(static_cast<int8_t>(value.m_uValue & 0xff)));
            return 0;
        }
        break;
    case GS_DICT:
        if (pInterp->GetDict(obj))
        {
            if (!pInterp->DefinePair(obj, index, value))
                return pInterp->RaiseErrorCode(13);
            return 0;
        }
        break;
    default:
        break;
    }
    return RejectOperand(pInterp, obj);
}

int32_t GSOp_aload(GSInterpreter* pInterp)
{
    const GSObject array = pInterp->PopObject();
    if (!pInterp->GetArray(array))
        return RejectOperand(pInterp, array);
    // Resolved for every element: an error procedure run by a full stack may free the array.
    for (int32_t i = 0;; ++i)
    {
        const GSArray* pArray = pInterp->GetArray(array);
        if (!pArray || i >= pArray->m_iCount)
            break;
        pInterp->PushObject(pArray->m_pElements[i]);
    }
    // The array ends up on top of its elements: [1 2] leaves 1 2 [1 2]. It is pushed even if it
    // was freed on the way.
    pInterp->PushObject(array);
    return 0;
}

int32_t GSOp_astore(GSInterpreter* pInterp)
{
    const GSObject array = pInterp->PopObject();
    const GSArray* pArray = pInterp->GetArray(array);
    if (!pArray)
        return RejectOperand(pInterp, array);
    // Resolved for every element: an error procedure run by an empty stack may free the array.
    for (int32_t i = pArray->m_iCount - 1; i >= 0; --i)
    {
        const GSObject e = pInterp->PopObject();
        GSArray* pTarget = pInterp->GetArray(array);
        if (pTarget && i < pTarget->m_iCount)
            pTarget->m_pElements[i] = e;
    }
    pInterp->PushObject(array);
    return 0;
}

int32_t GSOp_copy(GSInterpreter* pInterp)
{
    // The top operand selects the form: an integer copies that many operands, while a container is
    // the target for the source below it.
    const GSObject top = pInterp->PopObject();
    switch (top.Code())
    {
    case GS_INTEGER:
        return CopyCount(pInterp, top.AsInt());
    case GS_ARRAY:
    case GS_DICT:
    case GS_STRING:
    {
        const GSObject src = pInterp->PopObject();
        // No conversion between container kinds takes place, and both operands are already gone
        // when the error is raised.
        if (src.Code() != top.Code())
            return pInterp->RaiseErrorCode(14);
        if (top.Code() == GS_ARRAY)
            return CopyArray(pInterp, src, top);
        if (top.Code() == GS_DICT)
            return CopyDictionary(pInterp, src, top);
        return CopyString(pInterp, src, top);
    }
    default:
        return pInterp->RaiseErrorCode(14);
    }
}

int32_t GSOp_strcpy(GSInterpreter* pInterp)
{
    GSObject dst, src;
    // The errors were already raised while popping, so 0 avoids reporting them twice.
    if (!PopStringOperands(pInterp, dst, src))
        return 0;
    char16_t* pDst = pInterp->GetString(dst);
    const char16_t* pSrc = pInterp->GetString(src);
    const int32_t iCapacity = pInterp->StringCapacity(dst.m_uValue);
    const int32_t iLength = TextLength(pInterp, src, pSrc);
    // An oversized text is cut, not refused: "hello" into a capacity of 3 stores "hel", and code
    // 15 is raised afterwards.
    const int32_t n = std::min(iLength, iCapacity);
    std::memmove(pDst, pSrc, size_t(n) * sizeof(char16_t));
    pDst[n] = 0;
    if (iLength > iCapacity)
        return pInterp->RaiseErrorCode(15);
    return 0;
}

int32_t GSOp_strcat(GSInterpreter* pInterp)
{
    GSObject dst, src;
    if (!PopStringOperands(pInterp, dst, src))
        return 0;
    char16_t* pDst = pInterp->GetString(dst);
    const char16_t* pSrc = pInterp->GetString(src);
    char16_t* pEnd = pDst + TextLength(pInterp, dst, pDst);
    // With capacity 8 and the text "hello" there is room for 3, so appending "world" gives
    // "hellowor" and then code 15.
    const int32_t iRoom = pInterp->StringCapacity(dst.m_uValue) - static_cast<int32_t>(pEnd - pDst);
    // The source length must be read before the write. When a string is appended to itself, the
    // copy overwrites the terminator that ends the source.
    const int32_t iLength = TextLength(pInterp, src, pSrc);
    const int32_t n = std::min(iLength, iRoom);
    std::memmove(pEnd, pSrc, size_t(n) * sizeof(char16_t));
    pEnd[n] = 0;
    if (iLength > iRoom)
        return pInterp->RaiseErrorCode(15);
    return 0;
}

int32_t GSOp_strcmp(GSInterpreter* pInterp)
{
    const GSObject s2 = pInterp->PopObject();
    const GSObject s1 = pInterp->PopObject();
    // Both operands are tested before either error is raised, since an error procedure may free
    // strings.
    const bool b2 = pInterp->GetString(s2) != nullptr;
    const bool b1 = pInterp->GetString(s1) != nullptr;
    if (!b2)
        RejectOperand(pInterp, s2);
    if (!b1)
        RejectOperand(pInterp, s1);
    if (!b1 || !b2)
    {
        // A valid string ranks above an invalid one and two invalid ones are equal, so the script
        // still finds an integer on the stack.
        pInterp->PushInteger(b1 ? 1 : b2 ? -1 : 0);
        return 0;
    }
    const char16_t* p1 = pInterp->GetString(s1);
    const char16_t* p2 = pInterp->GetString(s2);
    const int32_t n1 = TextLength(pInterp, s1, p1);
    const int32_t n2 = TextLength(pInterp, s2, p2);
    int32_t iResult = 0;
    for (int32_t i = 0;; ++i)
    {
        // The end test comes before the character test, so neither text is read past its length.
        // For "ab" and "abc" it stops at i = 2 and the shorter one sorts first, giving -1.
        if (i == n1 || i == n2)
        {
            iResult = (n1 > n2) - (n1 < n2);
            break;
        }
        if (p1[i] != p2[i])
        {
            iResult = p1[i] < p2[i] ? -1 : 1;
            break;
        }
    }
    pInterp->PushInteger(iResult);
    return 0;
}

int32_t GSOp_strrchr(GSInterpreter* pInterp)
{
    return FindLastCharacter(pInterp, u"Error:Must pass a character to strrchr");
}

int32_t GSOp_strchr(GSInterpreter* pInterp)
{
    return FindLastCharacter(pInterp, u"Error:Must pass a character to strchr");
}

int32_t GSOp_kill(GSInterpreter* pInterp)
{
    const GSObject o = pInterp->PopObject();
    if (!pInterp->FreeObject(o.m_uType, o.m_uValue))
        return pInterp->RaiseErrorCode(14);
    return 0;
}

int32_t GSOp_killrecursive(GSInterpreter* pInterp)
{
    const GSObject o = pInterp->PopObject();
    // Unlike kill, this raises no error of its own for an operand that cannot be freed.
    pInterp->FreeRecursive(o.m_uType, o.m_uValue);
    return 0;
}

int32_t GSOp_bind(GSInterpreter* pInterp)
{
    const GSObject proc = pInterp->PopObject();
    if (!proc.IsProcedure())
        pInterp->RaiseErrorCode(14);
    else if (!pInterp->Bind(proc))
        pInterp->RaiseErrorCode(18);   // a freed procedure
    // The operand goes back on the stack even after an error, so bind keeps the stack depth.
    pInterp->PushObject(proc);
    return 0;
}

int32_t GSOp_replace(GSInterpreter* pInterp)
{
    const GSObject newObj = pInterp->PopObject();
    const GSObject oldObj = pInterp->PopObject();
    const GSObject array = pInterp->PopObject();
    // With a null among the three, the operator ends silently; all three are consumed and no array
    // is pushed back.
    if (newObj.IsNull() || oldObj.IsNull() || array.IsNull())
        return 0;
    if (!pInterp->GetArray(array))
        return RejectOperand(pInterp, array);
    pInterp->ReplaceInProcedure(array, oldObj, newObj);
    pInterp->PushObject(array);
    return 0;
}

int32_t GSOp_sort(GSInterpreter* pInterp)
{
    const GSObject proc = pInterp->PopObject();
    const bool bProcOk = proc.IsProcedure() && pInterp->GetArray(proc);
    // The error is raised now, but the operator goes on so that the range and the array are also
    // taken off the stack.
    if (!bProcOk)
        pInterp->RaiseErrorCode(18);
    int32_t iLast, iFirst;
    // The first failed pop ends the operator, and the operands below it stay on the stack.
    if (!pInterp->PopInteger(iLast) || !pInterp->PopInteger(iFirst))
        return 0;
    const GSObject array = pInterp->PopObject();
    const GSArray* pArray = pInterp->GetArray(array);
    if (!pArray)
        return pInterp->RaiseErrorCode(array.Code() == GS_ARRAY ? 18 : 14);
    // Both bounds are inclusive: 1 and 3 sort three elements. Together with the next test this
    // keeps the copied range inside the array.
    if (iFirst < 0 || iLast >= pArray->m_iCount)
        return pInterp->RaiseErrorCode(15);
    // A range of one element or a reversed range needs no work. A bad procedure, already reported
    // above, also ends here.
    if (!bProcOk || iFirst >= iLast)
        return 0;
    // The comparison runs scripts, which may change or free the array: sort a copy.
    std::vector<GSObject> items(pArray->m_pElements + iFirst, pArray->m_pElements + iLast + 1);
    cScriptOrder order(pInterp, proc);
    // Only the copy was sorted, so an aborted sort leaves the array as the script last had it.
    if (!SortObjects(items, order))
        return 0;
    GSArray* pTarget = pInterp->GetArray(array);
    if (!pTarget)
        return pInterp->RaiseErrorCode(18);
    // If the array has become too short for the range meanwhile, the result is dropped without an
    // error.
    if (iLast < pTarget->m_iCount)
        std::copy(items.begin(), items.end(), pTarget->m_pElements + iFirst);
    return 0;
}
