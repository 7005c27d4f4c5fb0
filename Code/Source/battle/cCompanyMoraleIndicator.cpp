#include "battle/cCompanyMoraleIndicator.h"

int32_t PercentToIndicatorFrame(cFixed percent)
{
    struct sBand
    {
        int32_t upTo;
        int32_t frame;
    };
    static constexpr sBand kBands[] = {{50, 1}, {60, 0}, {70, 2}, {80, 5}, {90, 3}};
    for (const sBand& band : kBands)
        if (percent <= cFixed::FromInt(band.upTo))
            return band.frame;
    return 4;
}
