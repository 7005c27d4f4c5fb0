// The open list of the move-map search against the plain sorted list with an
// insertion cursor that defines its order, on random runs of inserts and
// removals full of equal keys and costs.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "ai/MoveMap.h"

namespace
{
// One list in ascending key order. An insert starts at the head when there is
// no cursor or the cursor's key is greater, else at the cursor; it passes nodes
// of smaller key and nodes of equal key whose cost is not smaller, goes before
// the first other node and becomes the cursor. Removing the first node clears
// the cursor when that node is the cursor or the one before it.
class cReferenceOpenList
{
public:
    void Insert(int32_t tile, int32_t key, int32_t cost)
    {
        size_t at = m_iCursor < 0 || m_List[size_t(m_iCursor)].key > key ? 0 : size_t(m_iCursor);
        while (at < m_List.size() &&
               (m_List[at].key < key || (m_List[at].key == key && m_List[at].cost >= cost)))
            ++at;
        m_List.insert(m_List.begin() + std::ptrdiff_t(at), {tile, key, cost});
        m_iCursor = int32_t(at);
    }
    int32_t PopFirst()
    {
        const int32_t tile = m_List.front().tile;
        m_List.erase(m_List.begin());
        m_iCursor = m_iCursor <= 1 ? -1 : m_iCursor - 1;
        return tile;
    }
    bool IsEmpty() const { return m_List.empty(); }
    void Clear()
    {
        m_List.clear();
        m_iCursor = -1;
    }

private:
    struct sNode
    {
        int32_t tile, key, cost;
    };
    std::vector<sNode> m_List;
    int32_t m_iCursor = -1;
};

struct sRun
{
    uint32_t seed;
    int32_t keys;   // keys 0..keys-1
    int32_t costs;  // costs 0..costs-1
    int32_t popPercent;
    bool reorders;  // whether the cursor must show: keys dense enough to tie
};
}  // namespace

TEST(MoveOpenList, RemovesInTheOrderOfTheSortedListWithCursor)
{
    const sRun runs[] = {
        {1, 3, 2, 30, true},  {2, 4, 4, 40, true}, {3, 6, 3, 45, true},     {4, 2, 6, 35, true},
        {5, 40, 5, 48, true}, {6, 1, 3, 30, true}, {7, 500, 50, 50, false}, {8, 1, 1, 40, false},
    };
    for (const sRun& run : runs)
    {
        std::mt19937 rng(run.seed);
        cMoveOpenList list;
        cReferenceOpenList reference;
        // Removals where the order differs from (key, falling cost, insertion):
        // the runs must reach the cursor's effect to prove anything.
        int32_t reordered = 0, pops = 0;
        for (int32_t search = 0; search < 40; ++search)
        {
            list.Clear(run.keys - 1);
            reference.Clear();
            struct sEntry
            {
                int32_t tile, key, cost;
            };
            std::vector<sEntry> open;  // the same nodes in (key, falling cost, insertion) order
            for (int32_t tile = 0; tile < 400; ++tile)
            {
                while (!reference.IsEmpty() && int32_t(rng() % 100) < run.popPercent)
                {
                    ASSERT_FALSE(list.IsEmpty());
                    const int32_t expected = reference.PopFirst();
                    ASSERT_EQ(expected, list.PopFirst()) << "seed " << run.seed << " search " << search << " tile " << tile;
                    reordered += open.front().tile != expected;
                    open.erase(std::find_if(open.begin(), open.end(), [&](const sEntry& e) { return e.tile == expected; }));
                    ++pops;
                }
                ASSERT_EQ(reference.IsEmpty(), list.IsEmpty());
                const int32_t key = int32_t(rng() % uint32_t(run.keys)), cost = int32_t(rng() % uint32_t(run.costs));
                reference.Insert(tile, key, cost);
                list.Insert(tile, key, cost);
                open.insert(std::find_if(open.begin(), open.end(),
                                         [&](const sEntry& e) { return e.key > key || (e.key == key && e.cost < cost); }),
                            {tile, key, cost});
            }
            // Half the searches end with the list emptied, half leave nodes behind.
            while (search % 2 == 0 && !reference.IsEmpty())
                ASSERT_EQ(reference.PopFirst(), list.PopFirst()) << "seed " << run.seed << " search " << search;
            ASSERT_EQ(reference.IsEmpty(), list.IsEmpty());
        }
        EXPECT_GT(pops, 1000) << "seed " << run.seed;
        if (run.reorders)
        {
            EXPECT_GT(reordered, 0) << "seed " << run.seed;
        }
    }
}
