// Searches of the path finder over the parcel graph of the kingdom map.
#pragma once

#include <cstdint>
#include <vector>

class cBorderSystem;
class cParcelRegionlist;

namespace MoveMap
{
// Parcel-to-parcel steps from one parcel to another over the border system's
// neighbour lists, skipping parcels without a used parcel region record; -1 when
// the target cannot be reached.
int32_t CountParcelHops(const cBorderSystem& borders, const cParcelRegionlist& regions, int32_t from, int32_t to);
// Steps from every parcel 0..side-1 to the target (-1: unreachable), same rules.
void HopsToParcel(const cBorderSystem& borders, const cParcelRegionlist& regions, int32_t target, int32_t side,
                  std::vector<int32_t>& hops);
}
