#include "ai/cAIPlayer.h"

#include "houses/cPlayer.h"

float GetHouseStrength(const cPlayer* pHouse)
{
    return pHouse ? float(pHouse->CountRegionParcels()) : 0.0f;
}
