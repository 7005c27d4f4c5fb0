// The threat of the kingdom map's parcels for one computer house and the
// danger of routes between them, shared by all computer houses in turn.
//
// Stand-in: the map rates nothing yet, so every parcel is safe and every
// route between two parcels succeeds over land at no cost.
#pragma once

#include <cstdint>

class cParcelThreatMap
{
public:
    static void Reset() {}
    // The map for the house; block counters: -1 marks a house whose land may
    // be crossed, other values count the routes refused on its land.
    static void Evaluate(int32_t /*houseID*/, int32_t* /*block*/) {}
    static float RouteDanger(int32_t from, int32_t to, bool& ok)
    {
        ok = from != -1 && to != -1;
        return 0.0f;
    }
    // ports (embark, disembark parcel IDs) may be null; (-1, -1) when the
    // route goes over land.
    static float EstimateRoute(const float* /*factor*/, int32_t from, int32_t to, bool /*keep*/, int32_t* ports,
                               bool& ok)
    {
        if (ports)
            ports[0] = ports[1] = -1;
        return RouteDanger(from, to, ok);
    }
};
