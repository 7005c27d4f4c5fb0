// Dictionary operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"

int32_t GSOp_def(GSInterpreter* pInterp)
{
    const GSObject value = pInterp->PopObject();
    const GSObject key = pInterp->PopObject();
    if (pInterp->CurrentDict() == pInterp->SystemDict())
        return pInterp->RaiseErrorCode(7);
    if ((key.m_uType & (GS_TYPEMASK | GS_LITERAL)) != (GS_NAME | GS_LITERAL))
        return pInterp->RaiseErrorCode(14);
    if (!pInterp->DefinePair(pInterp->CurrentDict(), key, value))
        return pInterp->RaiseErrorCode(13);
    return 0;
}

int32_t GSOp_begin(GSInterpreter* pInterp)
{
    const GSObject dict = pInterp->PopObject();
    pInterp->PushDictionary(dict);
    return 0;
}

int32_t GSOp_end(GSInterpreter* pInterp)
{
    if (pInterp->DictStackCount() <= 1)
        return pInterp->RaiseErrorCode(7);
    if (!pInterp->PopDictionary())
        pInterp->ReportError(u"dictionary stack protection error");
    return 0;
}

int32_t GSOp_dict(GSInterpreter* pInterp)
{
    const GSObject n = pInterp->PopObject();
    if (n.Code() != GS_INTEGER)
        return pInterp->RaiseErrorCode(14);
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
    if (key.Code() == GS_NAME)
    {
        if (GSDictPair* pPair = pInterp->LookupName(key))
        {
            pInterp->PushObject(pPair->m_Value);
            return 0;
        }
    }
    else
    {
        for (int32_t i = 0; i < pInterp->DictStackCount(); ++i)
            if (GSDictPair* pPair = pInterp->FindPair(GSObject(GS_DICT, pInterp->DictAt(i)), key.m_uType, key.m_uValue))
            {
                pInterp->PushObject(pPair->m_Value);
                return 0;
            }
    }
    pInterp->SetOffendingObject(key);
    return pInterp->RaiseErrorCode(17);
}

// Not written yet: each reports that it is not available and the script goes on.
int32_t GSOp_undef(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_protectdictstack(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_unprotectdictstack(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_enddictionary(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_known(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_knownanywhere(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_increment(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
int32_t GSOp_decrement(GSInterpreter* pInterp) { return GSOpNotAvailable(pInterp); }
