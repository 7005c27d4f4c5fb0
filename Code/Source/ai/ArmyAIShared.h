// Helpers shared by the army AI's source files (the tick, the order handlers
// and the living off the land).
#pragma once

#include <cmath>
#include <cstdint>

#include "houses/cAgreementSystem.h"
#include "houses/cPoliticalRelationships.h"
#include "resource/cServerResourceParcel.h"

namespace army_ai
{
// The neighbour offsets of directions 0..7 on the tile grid.
constexpr int32_t kArmyStepDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int32_t kArmyStepDy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

inline cServerResourceParcel* ArmyAIParcel(int32_t id)
{
    return g_pServerParcelTable && id >= 0 && id < cServerParcelTable::kSlots ? g_pServerParcelTable->GetParcel(id)
                                                                              : nullptr;
}

// A bonus b in percent applied to a factor: b >= 0 multiplies by (100 + b) %,
// b < 0 divides by (100 - b) %.
inline float ArmyAIApplyBonus(float value, int32_t bonus)
{
    return bonus >= 0 ? value * float(100 + bonus) * 0.01f : value / (float(100 - bonus) * 0.01f);
}

inline float ArmyAIDistance(const float a[3], const float b[3])
{
    const float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// One tick of turning from the heading toward the target (degrees) by at
// most rate degrees the shorter way round; the target when within reach.
inline int32_t ArmyAITurnHeading(int32_t heading, int32_t target, int32_t rate)
{
    int32_t difference = target - heading;
    if (difference > 180)
        difference -= 360;
    else if (difference < -180)
        difference += 360;
    rate = rate > 0 ? rate : 0;
    if (difference > rate || difference < -rate)
        return ((heading + (difference > 0 ? rate : -rate)) % 360 + 360) % 360;
    return target;
}

inline bool ArmyAISamePoint(const float a[3], const float b[3]) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }

// The war declaration (agreement type 0) of one house on an ally.
inline void ArmyAIDeclareWarOnAlly(int32_t from, int32_t to)
{
    if (from < 0 || to < 0 || from == to || !g_pAgreementSystem)
        return;
    if (GetPoliticalRelationships().GetRelation(from, to) == cPoliticalRelationships::RELATION_ALLIANCE)
        g_pAgreementSystem->ServerCreateAgreement(0, from, to, 0.0f, -1, -1, -1);
}
}  // namespace army_ai
