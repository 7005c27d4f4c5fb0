#include "ai/MoveMap.h"

#include "houses/cParcelRegion.h"
#include "maps/cBorderSystem.h"

namespace MoveMap
{
void HopsToParcel(const cBorderSystem& borders, const cParcelRegionlist& regions, int32_t target, int32_t side,
                  std::vector<int32_t>& hops)
{
    hops.assign(size_t(side > 0 ? side : 0), -1);
    if (target < 0 || target >= side || !regions.GetUsed(target))
        return;
    std::vector<int32_t> queue{target};
    hops[size_t(target)] = 0;
    for (size_t head = 0; head < queue.size(); ++head)
    {
        const int32_t p = queue[head];
        for (int32_t n : borders.GetParcelNeighbours(p))
            if (n >= 0 && n < side && hops[size_t(n)] < 0 && regions.GetUsed(n))
            {
                hops[size_t(n)] = hops[size_t(p)] + 1;
                queue.push_back(n);
            }
    }
}

int32_t CountParcelHops(const cBorderSystem& borders, const cParcelRegionlist& regions, int32_t from, int32_t to)
{
    if (from < 0 || from >= kParcelRegionCount || to < 0 || to >= kParcelRegionCount)
        return -1;
    std::vector<int32_t> hops;
    HopsToParcel(borders, regions, to, kParcelRegionCount, hops);
    return hops[size_t(from)];
}
}
