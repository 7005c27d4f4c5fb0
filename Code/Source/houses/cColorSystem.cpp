#include "houses/cColorSystem.h"

namespace
{
// Gules, azure, vert, or, purpure, sable, argent, tenné, and their kin.
constexpr uint32_t kTinctures[cColorSystem::kColorCount] = {
    0xFFB22222, 0xFF1F4E9C, 0xFF2E7D32, 0xFFE0B030, 0xFF6A2C8C, 0xFF202020, 0xFFE8E8E0, 0xFFC0642A, 0xFF7B1010,
    0xFF4A90C8, 0xFF6B8E23, 0xFFB8860B, 0xFFA05A9C, 0xFF555555, 0xFFD8C8A0, 0xFF8B4513, 0xFF2F8F8F, 0xFF9C9C40,
};
}  // namespace

cColorSystem& GetColorSystem()
{
    static cColorSystem s_Colors;
    return s_Colors;
}

cColorSystem::cColorSystem()
{
    for (uint8_t& f : m_Flags)
        f = FLAG_DEFINED;
}

uint32_t cColorSystem::GetPackedColor(int32_t i) const
{
    return i >= 0 && i < kColorCount ? kTinctures[i] : 0;
}

void cColorSystem::ClearMarks()
{
    for (int32_t i = 0; i < kColorCount; ++i)
        m_Flags[i] &= static_cast<uint8_t>(~(FLAG_MARK_2 | FLAG_TAKEN | FLAG_MARK_8));
}

int32_t cColorSystem::GetTrimFor(int32_t i) const
{
    const uint32_t c = GetPackedColor(i);
    const uint32_t sum = ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF);
    return sum < 300 ? 1 : 0;
}
