// How dangerous the kingdom map is for one computer house: a threat value per
// parcel (the strength of the armies standing there that are not the house's
// or its allies', or for a parcel hidden from the house by fog of war the
// strength density of its owner), the parcel owners, and for travel by sea the
// best embark port near every parcel that holds one of the house's armies and
// the best disembark port near every parcel.
//
// There is one map for the whole program; every computer house fills it in
// turn with Evaluate at the start of its army step, and the route estimates of
// that step read it. Strengths are the normal components of the army strength
// vectors.
//
// A route walks the parcel path table's next hops and adds up the threat of
// every parcel on it, the start included. With a block array given to
// Evaluate, a route that would cross land of a house whose entry is not -1
// (other than the destination's owner) is refused and counted in that entry.
#pragma once

#include <cfloat>
#include <cstdint>
#include <utility>
#include <vector>

class cParcelPathTable;

class cParcelThreatMap
{
public:
    static constexpr int32_t kHouses = 16;
    static constexpr int32_t kParcels = 500;
    static constexpr float kPortToPortCost = 0.25f;
    static constexpr float kEmbarkNotComputed = -1.0f;

    struct sPortChoice
    {
        int32_t m_iPort = -1;  // index into the port list, -1 none
        float m_fCost = kEmbarkNotComputed;
    };

    // A game was started or loaded: the port list is taken from the parcels
    // (port towns in parcel ID order) with a port-to-port cost table of
    // kPortToPortCost per pair, every parcel threat is 0 and no best port is known.
    static void Reset();
    // Fills the map for the house; block is the house's array of kHouses
    // counters (null: no route is ever refused and no owner is recorded).
    static void Evaluate(int32_t house, int32_t* block);
    // The summed threat from a to b along the path table; ok false (and the
    // danger so far) when the route is refused, has no next hop or runs longer
    // than the path table's walk limit; +infinity when a or b is not a parcel.
    static float RouteDanger(int32_t from, int32_t to, bool& ok);
    // The land route's danger, or the sea route through the best embark port of
    // 'from' and the best disembark port of 'to' when that is cheaper or the
    // land route fails (ports then holds their parcel IDs, else (-1, -1)). The
    // sea leg costs the port-to-port cost times *factor. Without keep, the
    // destination's own threat is taken off.
    static float EstimateRoute(const float* factor, int32_t from, int32_t to, bool keep,
                               std::pair<int32_t, int32_t>* ports, bool& ok);
    // No ports wanted.
    static constexpr std::pair<int32_t, int32_t>* kNoPorts = nullptr;
    // The same with the ports as two parcel IDs.
    static float EstimateRoute(const float* factor, int32_t from, int32_t to, bool keep, int32_t* ports, bool& ok)
    {
        std::pair<int32_t, int32_t> chosen{-1, -1};
        const float cost = EstimateRoute(factor, from, to, keep, ports ? &chosen : nullptr, ok);
        if (ports)
        {
            ports[0] = chosen.first;
            ports[1] = chosen.second;
        }
        return cost;
    }

    static float GetParcelThreat(int32_t parcel);
    static float GetHouseThreat(int32_t house);
    static int32_t GetParcelOwner(int32_t parcel);
    static sPortChoice GetBestEmbarkPort(int32_t parcel);
    static sPortChoice GetBestDisembarkPort(int32_t parcel);
    // Parcel IDs of the ports, as taken at the last Reset.
    static const std::vector<int32_t>& GetPorts();
    // True once Reset has run (the port-to-port table exists).
    static bool HasPortTable();

private:
    static const cParcelPathTable* PathTable();
};
