/*
 * Maps morale to an indicator frame by walking a table of bands and taking the first whose upper
 * limit reaches the value.
 */
#include "battle/cCompanyMoraleIndicator.h"

namespace
{
struct sBand
{
    int32_t upTo;
    int32_t frame;
};
// Rows must ascend, since the first match wins. Whole limits are converted to the value's type, so
// 99.5 passes the 99 band and gets frame 4.
template <typename T, size_t N> int32_t FrameOf(T value, const sBand (&bands)[N], T (*of)(int32_t))
{
    for (const sBand& band : bands)
        if (value <= of(band.upTo))
            return band.frame;
    return 4;
}
}  // namespace

int32_t PercentToIndicatorFrame(cFixed percent)
{
    static constexpr sBand kBands[] = {{50, 1}, {60, 0}, {70, 2}, {80, 5}, {90, 3}};
    return FrameOf<cFixed>(percent, kBands, [](int32_t v) { return cFixed::FromInt(v); });
}

int32_t MoraleToIndicatorFrame(float morale, int32_t variant)
{
    static constexpr sBand kFirst[] = {{30, 1}, {50, 2}, {75, 5}, {99, 3}};
    static constexpr sBand kOthers[] = {{25, 1}, {50, 2}, {70, 5}, {99, 3}};
    const auto real = [](int32_t v) { return float(v); };
    return variant == 1 ? FrameOf<float>(morale, kFirst, real) : FrameOf<float>(morale, kOthers, real);
}
