// The relation chunk benchmark: the body of "GamePoliticalRelationships" for
// 16 houses saved and loaded again, beside the same bytes written and read in
// one block (the floor). Prints the best of several rounds of each, per body,
// and the ratio to the floor (goal: within 2x).
//
//   bench_relations_chunk [rounds]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ByteStream.h"
#include "houses/cPoliticalRelationships.h"

namespace
{
using Clock = std::chrono::steady_clock;
constexpr int kBodies = 20000;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }
}  // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    cPoliticalRelationships table;
    for (int32_t a = 0; a < 16; ++a)
        for (int32_t b = 0; b < a; ++b)
            table.SetRelation(a, b, (a * 7 + b) % 4);
    std::vector<uint8_t> body;
    {
        cByteWriter out(body);
        table.Save(out, 16);
    }
    // Both write into a buffer kept from body to body, as a saved game's file
    // buffer is, and load into one table, as the game's table is.
    double best = 1e9, floor = 1e9;
    long check = 0;
    std::vector<uint8_t> bytes;
    bytes.reserve(body.size());
    cPoliticalRelationships loaded;
    for (int r = 0; r < rounds; ++r)
    {
        Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kBodies; ++i)
        {
            bytes.clear();
            cByteWriter out(bytes);
            table.Save(out, 16);
            cByteReader in(bytes.data(), bytes.size());
            check += loaded.Load(in) ? loaded.GetRelation(3, 9) : -1000;
        }
        best = std::min(best, Seconds(t0) / kBodies);
        t0 = Clock::now();
        for (int i = 0; i < kBodies; ++i)
        {
            // The floor: the bytes written and read as one block into a new array of cells.
            bytes.resize(body.size());
            std::memcpy(bytes.data(), body.data(), body.size());
            std::vector<int32_t> cells(136);
            std::memcpy(cells.data(), bytes.data() + 12, bytes.size() - 12);
            check += cells[size_t(cPoliticalRelationships::TriangleIndex(3, 9))];
        }
        floor = std::min(floor, Seconds(t0) / kBodies);
    }
    std::printf("GamePoliticalRelationships, 16 houses, %zu bytes: save and load %.3f us, one block %.3f us, "
                "ratio %.2f (check %ld)\n",
                body.size(), best * 1e6, floor * 1e6, best / floor, check);
    return 0;
}
