// A state hash over the server objects, for tests that compare two runs of
// the same start and input. The state is collected as a list of fields in a
// fixed order (the server game's counters, then every house, parcel, army,
// resource object and battle with its companies and their units and its
// castle components with the holders of their containers, each by its ID or
// slot); the hash is a 64-bit
// FNV-1a over that list, and FirstDifference names the first object and field
// in which two lists differ. Nothing depends on pointer values: floats enter
// by their bit patterns, objects by their IDs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cPlayerList;
class cServerGame;

struct sServerStateField
{
    std::string object;   // "server", "house 2", "parcel 17", "battle 5", ...
    std::string field;    // the member's name
    int64_t value = 0;
};

class cServerStateHash
{
public:
    static std::vector<sServerStateField> Collect(const cServerGame& server, const cPlayerList& houses);
    static uint64_t Hash(const std::vector<sServerStateField>& state);
    // Empty when the two are the same; otherwise a readable line naming the first
    // object and field that differ with both values ("battle 5 m_iTicksRun: 3 != 4"),
    // or the first field only one of them has.
    static std::string FirstDifference(const std::vector<sServerStateField>& a,
                                       const std::vector<sServerStateField>& b);
};
