#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"

cRatingSystem* g_pRatingSystem = nullptr;

cPoliticalRelationships& GetPoliticalRelationships()
{
    static cPoliticalRelationships s_Relations;
    return s_Relations;
}
