/*
 * Defines the shared house system pointers, null at the start, and one relationships object, which
 * is built on first call.
 */
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cAgreementSystem.h"
#include "houses/cVassalSystem.h"

cRatingSystem* g_pRatingSystem = nullptr;
cVassalSystem* g_pVassalSystem = nullptr;
cAgreementSystem* g_pAgreementSystem = nullptr;

cPoliticalRelationships& GetPoliticalRelationships()
{
    static cPoliticalRelationships s_Relations;
    return s_Relations;
}
