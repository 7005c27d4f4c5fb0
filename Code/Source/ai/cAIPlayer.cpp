#include "ai/cAIPlayer.h"

#include "core/GSInterpreter.h"
#include "houses/cPlayer.h"

float GetHouseStrength(const cPlayer* pHouse)
{
    return pHouse ? float(pHouse->CountRegionParcels()) : 0.0f;
}

namespace
{
// One number operand; a bad one leaves the value as it was.
int32_t SetFloat(GSInterpreter* p, float& value)
{
    float v = 0.0f;
    if (p->PopReal(v))
        value = v;
    return 0;
}

int32_t SF_SetDefaultCorePersonalityPoliticalSensitivity(GSInterpreter* p)
{
    return SetFloat(p, g_fDefaultPoliticalSensitivity);
}

int32_t SF_SetDefaultCorePersonalityGiftSensitivity(GSInterpreter* p)
{
    return SetFloat(p, g_fDefaultGiftSensitivity);
}
}  // namespace

const GSOperatorEntry g_AIDefaultPersonalityFunctions[] = {
    {"SetDefaultCorePersonalityPoliticalSensitivity", SF_SetDefaultCorePersonalityPoliticalSensitivity},
    {"SetDefaultCorePersonalityGiftSensitivity", SF_SetDefaultCorePersonalityGiftSensitivity},
    {nullptr, nullptr},
};
