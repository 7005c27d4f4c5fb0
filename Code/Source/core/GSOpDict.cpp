// Dictionary operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

namespace
{
// Error 17 naming the key.
int32_t NameNotFound(GSInterpreter* pInterp, const GSObject& key)
{
    // The key is recorded before the raise, so it is already in place while error 17 is being
    // handled.
    pInterp->SetOffendingObject(key);
    return pInterp->RaiseErrorCode(17);
}

// Adds iStep to the integer stored under the key in the current dictionary.
int32_t StepInteger(GSInterpreter* pInterp, int32_t iStep)
{
    // The key is consumed before any check, so neither error below puts it back on the stack.
    const GSObject key = pInterp->PopObject();
    // Only the current dictionary is given to the search. A name that load would find through
    // LookupName in another dictionary still ends in error 17 here.
    GSDictPair* pPair = pInterp->FindPair(pInterp->CurrentDict(), key.m_uType, key.m_uValue);
    if (!pPair)
        return NameNotFound(pInterp, key);
    // The whole type word is compared, flag bits included, so a real or fixed8 value raises error
    // 14 and stays unchanged.
    if (pPair->m_Value.m_uType != GS_INTEGER)
        return pInterp->RaiseErrorCode(14);
    // The pair is changed in place, and unsigned addition makes overflow wrap. A step of -1
    // becomes 0xFFFFFFFF, so 5 turns into 4, and 0x7FFFFFFF plus 1 gives 0x80000000.
    pPair->m_Value.m_uValue += static_cast<uint32_t>(iStep);
    return 0;
}
}

int32_t GSOp_def(GSInterpreter* pInterp)
{
    // The value lies on top of its key, so it has to be popped first.
    const GSObject value = pInterp->PopObject();
    const GSObject key = pInterp->PopObject();
    const GSObject dict = pInterp->CurrentDict();
    if (dict == pInterp->SystemDict())
        return pInterp->RaiseErrorCode(7);
    // The mask keeps the type bits and the literal flag and ignores other flags, so a name without
    // the literal flag is refused like a non-name.
    if ((key.m_uType & (GS_TYPEMASK | GS_LITERAL)) != (GS_NAME | GS_LITERAL))
        return pInterp->RaiseErrorCode(14);
    if (!pInterp->GetDict(dict))
        return pInterp->RaiseErrorCode(18);   // the current dictionary was freed
    // An existing entry takes the key as given too.
    if (GSDictPair* pPair = pInterp->FindPair(dict, key.m_uType, key.m_uValue))
    {
        pPair->m_Key = key;
        pPair->m_Value = value;
        return 0;
    }
    // Reached only when the key has no entry yet; error 13 means the new pair could not be added.
    if (!pInterp->DefinePair(dict, key, value))
        return pInterp->RaiseErrorCode(13);
    return 0;
}

int32_t GSOp_undef(GSInterpreter* pInterp)
{
    const GSObject key = pInterp->PopObject();
    const GSObject dict = pInterp->CurrentDict();
    GSDictPair* pPair = pInterp->FindPair(dict, key.m_uType, key.m_uValue);
    if (!pPair)
        return NameNotFound(pInterp, key);
    // The pair pointer must not be used after this call, since its entry is gone.
    pInterp->RemovePair(dict, pPair);
    return 0;
}

int32_t GSOp_begin(GSInterpreter* pInterp)
{
    const GSObject dict = pInterp->PopObject();
    // Only a dictionary object is tested for having been freed; an operand of another type goes on
    // to PushDictionary as it is.
    if (dict.Code() == GS_DICT && !pInterp->GetDict(dict))
        return pInterp->RaiseErrorCode(18);
    pInterp->PushDictionary(dict);
    return 0;
}

int32_t GSOp_end(GSInterpreter* pInterp)
{
    // The last dictionary on the stack cannot be ended: a count of 2 may drop to 1, but a count of
    // 1 raises error 7.
    if (pInterp->DictStackCount() <= 1)
        return pInterp->RaiseErrorCode(7);
    // A refused pop is reported as text only, and the operator still returns 0.
    if (!pInterp->PopDictionary())
        pInterp->ReportError(u"dictionary stack protection error");
    return 0;
}

int32_t GSOp_protectdictstack(GSInterpreter* pInterp)
{
    pInterp->ProtectDictStack();
    return 0;
}

int32_t GSOp_unprotectdictstack(GSInterpreter* pInterp)
{
    pInterp->UnprotectDictStack();
    return 0;
}

int32_t GSOp_enddictionary(GSInterpreter* pInterp)
{
    const GSObject dict = pInterp->PopObject();
    // The order matters: RemoveDictionary runs only once the operand is known to be a dictionary
    // other than the system one. Comparing m_uValue alone keeps differing flag bits from hiding
    // the system dictionary.
    if (dict.Code() != GS_DICT || dict.m_uValue == pInterp->SystemDict().m_uValue ||
        !pInterp->RemoveDictionary(dict, false))
        pInterp->ReportError(u"enddictionary failed");
    return 0;
}

int32_t GSOp_dict(GSInterpreter* pInterp)
{
    const GSObject n = pInterp->PopObject();
    if (n.Code() != GS_INTEGER)
        return pInterp->RaiseErrorCode(14);
    // A negative size is treated as 0, so -5 asks for the same dictionary as 0.
    const GSObject dict = pInterp->AddDictionary(n.AsInt() > 0 ? n.AsInt() : 0, false);
    if (dict.IsNull())
        return pInterp->RaiseErrorCode(2);
    pInterp->PushObject(dict);
    return 0;
}

int32_t GSOp_currentdict(GSInterpreter* pInterp)
{
    pInterp->PushObject(pInterp->CurrentDict());
    return 0;
}

int32_t GSOp_systemdict(GSInterpreter* pInterp)
{
    pInterp->PushObject(pInterp->SystemDict());
    return 0;
}

int32_t GSOp_load(GSInterpreter* pInterp)
{
    const GSObject key = pInterp->PopObject();
    if (GSDictPair* pPair = pInterp->LookupName(key))
    {
        pInterp->PushObject(pPair->m_Value);
        return 0;
    }
    return NameNotFound(pInterp, key);
}

int32_t GSOp_known(GSInterpreter* pInterp)
{
    const GSObject key = pInterp->PopObject();
    const GSObject dict = pInterp->PopObject();
    if (dict.Code() != GS_DICT)
        return pInterp->RaiseErrorCode(14);
    // Checked before the search so that a freed dictionary raises error 18 instead of reading as
    // "key not known".
    if (!pInterp->GetDict(dict))
        return pInterp->RaiseErrorCode(18);
    pInterp->PushBool(pInterp->FindPair(dict, key.m_uType, key.m_uValue) != nullptr);
    return 0;
}

int32_t GSOp_knownanywhere(GSInterpreter* pInterp)
{
    const GSObject key = pInterp->PopObject();
    // This is the lookup load uses, but a missing key gives false here rather than error 17.
    pInterp->PushBool(pInterp->LookupName(key) != nullptr);
    return 0;
}

int32_t GSOp_increment(GSInterpreter* pInterp)
{
    return StepInteger(pInterp, 1);
}

int32_t GSOp_decrement(GSInterpreter* pInterp)
{
    return StepInteger(pInterp, -1);
}
