/*
 * Looks up the text key of a refusal code and posts it; without a key nothing is posted.
 */
#include "interface/AgreementRefusal.h"

#include "houses/cAgreementSystem.h"
#include "interface/cUIMessageSystem.h"

void ShowAgreementRefusalMessage(int32_t code)
{
    if (code <= 2)
        return;
    if (const char16_t* pKey = GetAgreementRefusalKey(code))
        cUIMessageSystem::Get().PostUIMessage(pKey, true);
}
