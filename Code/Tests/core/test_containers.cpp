/*
 * GoogleTest cases pin down the observable behaviour of the core containers, the wide-name hash
 * and the prime helpers. Each test builds its own local objects, so no state passes between tests
 * and they can run in any order. Many are table-driven: a row holds the input and expected
 * outcome, and a loop builds a fresh container for it. Small helpers copy a container into a
 * std::vector, so that a whole sequence, order included, is compared in one step. The name-table
 * tests rely on the hash and key rules checked before them, and the prime-sized tables give the
 * same results as PrimeAtMost for 1500.
 */
#include "core/NameHash.h"
#include "core/Primes.h"
#include "core/cCappedStringList.h"
#include "core/cDynArray.h"
#include "core/cHashTable.h"
#include "core/cNameHashTable.h"
#include "core/cPtrList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- cPtrList

template <typename T>
std::vector<T> Items(const cPtrList<T>& list)
{
    std::vector<T> out;
    for (auto* node = list.Head(); node; node = node->next)
        out.push_back(node->item);
    return out;
}

// The items walked from the tail, reversed: equal to Items when the back links agree.
template <typename T>
std::vector<T> ItemsFromTail(const cPtrList<T>& list)
{
    // Inserting at the front undoes the backward walk, so a broken prev link shows up as a
    // difference from the expected forward order.
    std::vector<T> out;
    for (auto* node = list.Tail(); node; node = node->prev)
        out.insert(out.begin(), node->item);
    return out;
}

using Ints = std::vector<int32_t>;

TEST(PtrList, AppendPrependCountContains)
{
    cPtrList<int32_t> list;
    EXPECT_EQ(list.Count(), 0);
    list.PushBack(2);
    list.PushBack(3);
    list.AddHead(1);
    list.AddHead(0);
    // PushBack appends and AddHead prepends: 2, then 2 3, then 1 2 3, then 0 1 2 3.
    EXPECT_EQ(Items(list), (Ints{0, 1, 2, 3}));
    EXPECT_EQ(ItemsFromTail(list), Items(list));
    EXPECT_EQ(list.Count(), 4);
    EXPECT_TRUE(list.Contains(3));
    EXPECT_FALSE(list.Contains(4));

    // With one node, head and tail must be the same node. Adding at the head of an empty list
    // therefore has to set the tail too.
    cPtrList<int32_t> single;
    auto* node = single.AddHead(9);
    EXPECT_EQ(single.Head(), node);
    EXPECT_EQ(single.Tail(), node);
}

TEST(PtrList, RemoveKeepsOrderAndLinks)
{
    // A row holds the starting items, the value to remove, the expected return value and what is
    // left. The positions differ because the head, a middle node, the tail and a sole node each
    // need other links repaired.
    const struct { Ints start; int32_t remove; bool found; Ints rest; } cases[] = {
        {{1, 2, 3}, 1, true, {2, 3}},           // head
        {{1, 2, 3}, 2, true, {1, 3}},           // middle
        {{1, 2, 3}, 3, true, {1, 2}},           // tail
        {{5, 7, 5}, 5, true, {7, 5}},           // the first from the head
        {{1}, 1, true, {}},
        {{1, 2}, 4, false, {1, 2}},
        {{}, 4, false, {}},
    };
    for (const auto& c : cases) {
        cPtrList<int32_t> list;
        for (int32_t v : c.start)
            list.PushBack(v);
        EXPECT_EQ(list.Remove(c.remove), c.found);
        EXPECT_EQ(Items(list), c.rest);
        EXPECT_EQ(ItemsFromTail(list), c.rest);
        // Head and tail must become null together. A removal that emptied the list but kept a
        // stale tail would fail here in the {1} row.
        EXPECT_EQ(list.IsEmpty(), list.Tail() == nullptr);
    }
}

TEST(PtrList, PointerItemsAreNotOwned)
{
    // The ints live on the stack and outlive the inner scope, so the list's destructor runs before
    // they are read again. Removing a node or destroying the list may free nodes only, never what
    // the items point to.
    int a = 1, b = 2;
    {
        cPtrList<int*> list;
        list.PushBack(&a);
        auto* nb = list.PushBack(&b);
        // PushBack returns the new node, and that handle allows removal without a search. The tail
        // then has to fall back to the node of a.
        list.RemoveNode(nb);
        EXPECT_EQ(list.Tail()->item, &a);
        list.PushBack(&b);
        list.RemoveAll();
        EXPECT_EQ(list.Head(), nullptr);
        EXPECT_EQ(list.Tail(), nullptr);
    }
    EXPECT_EQ(a + b, 3);
}

TEST(PtrList, CopyFrom)
{
    cPtrList<int32_t> a, b;
    a.PushBack(1);
    a.PushBack(2);
    b.PushBack(9);
    // CopyFrom replaces the target's items instead of appending, so the 9 is gone. The source
    // keeps its own.
    EXPECT_TRUE(b.CopyFrom(a));
    EXPECT_EQ(Items(b), (Ints{1, 2}));
    EXPECT_EQ(ItemsFromTail(b), (Ints{1, 2}));
    EXPECT_EQ(Items(a), (Ints{1, 2}));
    // Copying a list onto itself must change nothing. Clearing the target before reading the
    // source would lose both items here.
    EXPECT_TRUE(a.CopyFrom(a));
    EXPECT_EQ(Items(a), (Ints{1, 2}));
}

TEST(PtrList, Save)
{
    cPtrList<int32_t> list;
    list.PushBack(7);
    list.PushBack(-1);
    list.PushBack(300);
    Ints written;
    auto put = [&](int32_t v) { written.push_back(v); return true; };
    EXPECT_TRUE(list.Save(put));
    // The one-argument form writes the count first, then the items from head to tail: 3, then 7,
    // -1, 300.
    EXPECT_EQ(written, (Ints{3, 7, -1, 300}));

    // Typed form: the count, then each item through its own writer.
    struct Thing { int32_t id; } t1{4}, t2{5};
    cPtrList<Thing*> things;
    things.PushBack(&t1);
    things.PushBack(&t2);
    written.clear();
    // The first writer gets only the count, 2. The second gets the pointers and decides what is
    // written for them, here id times ten: 40 and 50.
    EXPECT_TRUE(things.Save(put, [&](Thing* t) { return put(t->id * 10); }));
    EXPECT_EQ(written, (Ints{2, 40, 50}));

    // A failing writer ends the write.
    int calls = 0;
    // The first call takes the count and succeeds (1 < 2). The second takes the first item and
    // fails (2 < 2 is false), so Save returns false and the two remaining items are not offered.
    EXPECT_FALSE(list.Save([&](int32_t) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST(PtrListIterator, WalkAndRemove)
{
    cPtrList<int32_t> list;
    for (int32_t v : {1, 2, 3})
        list.PushBack(v);
    int32_t item = 0;

    // The argument picks the starting position, with the same codes as Reset: 0 is the head, 1 the
    // tail, and 2 no node at all. GetCurrent returns -1 when there is an item and 0 when there is
    // none, so its result must not be tested for being positive.
    cPtrListIterator<int32_t> it(list, 0);
    EXPECT_EQ(it.GetCurrent(item), -1);
    EXPECT_EQ(item, 1);
    it.Next();
    EXPECT_EQ(it.GetCurrent(item), -1);
    EXPECT_EQ(item, 2);
    it.Reset(1);
    EXPECT_EQ(it.GetCurrent(item), -1);
    EXPECT_EQ(item, 3);
    it.Prev();
    EXPECT_EQ(it.GetCurrent(item), -1);
    EXPECT_EQ(item, 2);
    it.Reset(2);
    // The marker 77 shows that GetCurrent leaves the output alone when there is no current node.
    // RemoveCurrent likewise reports 0, whereas a successful removal returns 1.
    item = 77;
    EXPECT_EQ(it.GetCurrent(item), 0);
    EXPECT_EQ(item, 77);
    EXPECT_EQ(it.RemoveCurrent(item), 0);

    // Removing the tail leaves the previous node as the tail and the iterator past the end.
    it.Reset(1);
    EXPECT_EQ(it.RemoveCurrent(item), 1);
    EXPECT_EQ(item, 3);
    EXPECT_EQ(it.GetCurrent(item), 0);
    EXPECT_EQ(list.Tail()->item, 2);
    EXPECT_EQ(list.Tail()->next, nullptr);

    // Removing the head makes the following node current and the new head.
    it.Reset(0);
    EXPECT_EQ(it.RemoveCurrent(item), 1);
    EXPECT_EQ(item, 1);
    EXPECT_EQ(it.CurrentNode(), list.Head());
    EXPECT_EQ(list.Head()->prev, nullptr);
    // No Next is needed between the two removals, because the first one already moved on to 2.
    // Calling Next after RemoveCurrent would skip a node.
    EXPECT_EQ(it.RemoveCurrent(item), 1);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Tail(), nullptr);
}

TEST(PointList, RemoveAll)
{
    cPointList points;
    points.PushBack({1, 2});
    points.PushBack({3, 4});
    // The search compares coordinates: the temporary point matches the stored one although it is a
    // different object.
    EXPECT_TRUE(points.Contains(cTilePoint{3, 4}));
    points.RemoveAll();
    EXPECT_EQ(points.Head(), nullptr);
    EXPECT_EQ(points.Tail(), nullptr);
}

// ---------------------------------------------------------------- cDynArray

Ints Contents(const cDynArray<>& a) { return Ints(a.begin(), a.end()); }

TEST(DynArray, GrowsByGrowStepPlusOne)
{
    cDynArray<> a;
    EXPECT_EQ(a.Items(), nullptr);
    EXPECT_EQ(a.GrowStep(), 4);
    // A full array grows to its count plus the grow step plus one: 0 + 4 + 1 = 5, then 5 + 5 = 10,
    // then 15. Eleven adds therefore see 5 five times, 10 five times and 15 once.
    std::vector<int32_t> capacities;
    for (int32_t i = 0; i < 11; ++i) {
        ASSERT_TRUE(a.Add(i));
        capacities.push_back(a.Capacity());
    }
    EXPECT_EQ(capacities, (Ints{5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 15}));
    EXPECT_EQ(Contents(a), (Ints{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    cDynArray<> b;
    b.SetGrowStep(1);
    b.Add(1);
    EXPECT_EQ(b.Capacity(), 2);
}

TEST(DynArray, AddAndInsertTakeValuesFromTheirOwnStorage)
{
    cDynArray<> a;
    for (int32_t i = 1; i <= 5; ++i)
        a.Add(i * 10);
    // The array has to be full here, otherwise the next Add would not reallocate and the case
    // would go untested.
    ASSERT_EQ(a.Capacity(), a.Count());
    a.Add(a[0]); // grows while the value comes from the old storage
    EXPECT_EQ(a[5], 10);
    cDynArray<> b;
    for (int32_t i = 1; i <= 5; ++i)
        b.Add(i);
    // This array is full too, so the insert both grows and shifts. The value must be taken before
    // 3, 4, 5 move up one slot: afterwards index 4 holds 4, and reading the argument late would
    // insert that instead of 5.
    b.InsertAt(2, b[4]);
    EXPECT_EQ(Contents(b), (Ints{1, 2, 5, 3, 4, 5}));
}

TEST(DynArray, InsertAtKeepsOrder)
{
    // A row gives the number of starting elements (0 to n - 1), the insert position, the value and
    // the result. An index equal to the count is valid and appends, also in an empty array.
    const struct { int32_t n, index, value; Ints result; } cases[] = {
        {0, 0, 9, {9}},
        {3, 0, 9, {9, 0, 1, 2}},
        {3, 3, 9, {0, 1, 2, 9}},
        {5, 2, 9, {0, 1, 9, 2, 3, 4}}, // at capacity: grows
        {6, 1, 9, {0, 9, 1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        cDynArray<> a;
        for (int32_t i = 0; i < c.n; ++i)
            a.Add(i);
        EXPECT_TRUE(a.InsertAt(c.index, c.value));
        EXPECT_EQ(Contents(a), c.result);
    }
}

TEST(DynArray, GrowForAppendHandsBackOldStorage)
{
    cDynArray<> a;
    cDynArray<>::Storage old;
    // GrowForAppend raises the count by one and leaves the new slot for the caller to fill. When
    // it has to reallocate, the previous block is moved into the argument, so references into it
    // stay readable until the caller lets go.
    EXPECT_TRUE(a.GrowForAppend(old));
    EXPECT_EQ(old, nullptr); // nothing was replaced
    a[0] = 1;
    for (int32_t i = 1; i < 5; ++i)
        a.Add(i);
    const int32_t* before = a.Items();
    // The array holds 1, 1, 2, 3, 4 and is full, so this call moves to a block of 10 and hands the
    // block of 5 back.
    EXPECT_TRUE(a.GrowForAppend(old));
    ASSERT_EQ(old.get(), before);
    a[a.Count() - 1] = old[2]; // still readable until released
    EXPECT_EQ(Contents(a), (Ints{1, 1, 2, 3, 4, 2}));
    EXPECT_EQ(a.Capacity(), 10);
    // There is room for a seventh element, so nothing is replaced and the argument is reset to
    // null. The earlier block is no longer reachable through it, so anything needed from it must
    // be read before this call.
    EXPECT_TRUE(a.GrowForAppend(old));
    EXPECT_EQ(old, nullptr);
    EXPECT_EQ(a.Count(), 7);
}

TEST(DynArray, RemoveValueAndRemoveAtUnordered)
{
    cDynArray<> a;
    for (int32_t v : {1, 2, 3, 4})
        a.Add(v);
    // The last element fills the gap instead of the rest moving down: 4 takes the place of 2,
    // giving 1, 4, 3. Callers can't rely on the order after a removal.
    EXPECT_TRUE(a.RemoveValue(2));
    EXPECT_EQ(Contents(a), (Ints{1, 4, 3}));
    EXPECT_FALSE(a.RemoveValue(7));
    EXPECT_TRUE(a.RemoveValue(3)); // the last one
    EXPECT_EQ(Contents(a), (Ints{1, 4}));
    a.RemoveAtUnordered(0);
    EXPECT_EQ(Contents(a), (Ints{4}));
    a.RemoveAtUnordered(0);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_FALSE(a.RemoveValue(4));
}

TEST(DynArray, SetCount)
{
    // A row gives the starting count, the requested count, the shrink flag, and the expected
    // count, capacity and whether old storage came back. Three adds leave a capacity of 5, twelve
    // leave 15. A negative request counts as zero.
    const struct {
        int32_t start, n;
        bool shrink;
        int32_t count, capacity;
        bool replaced;
    } cases[] = {
        {3, 0, true, 0, 0, true},     // storage handed back
        {3, 0, false, 0, 5, false},   // storage kept
        {3, -2, false, 0, 5, false},
        {3, 5, false, 5, 5, false},   // fits
        {3, 7, false, 7, 11, true},   // grows to n + grow step
        {12, 2, true, 2, 6, true},    // shrinks to n + grow step
        {12, 10, true, 10, 14, true},  // 5 unused of 15: more than grow step
        {12, 11, true, 11, 15, false}, // 4 unused: not more than grow step
        {12, 2, false, 2, 15, false},
    };
    for (const auto& c : cases) {
        cDynArray<> a;
        for (int32_t i = 0; i < c.start; ++i)
            a.Add(i);
        cDynArray<>::Storage old;
        EXPECT_TRUE(a.SetCount(c.n, c.shrink, old));
        EXPECT_EQ(a.Count(), c.count) << c.start << "->" << c.n;
        EXPECT_EQ(a.Capacity(), c.capacity) << c.start << "->" << c.n;
        EXPECT_EQ(old != nullptr, c.replaced) << c.start << "->" << c.n;
        if (c.capacity == 0) {
            EXPECT_EQ(a.Items(), nullptr);
        }
        // Elements below both the old and the new count must survive, whether or not the storage
        // was replaced. Nothing is checked about slots gained by growing.
        for (int32_t i = 0; i < std::min(c.start, c.count); ++i)
            ASSERT_EQ(a[i], i) << "elements kept";
        // This matters most for the row that gave its storage back, where Add has to allocate from
        // nothing again.
        EXPECT_TRUE(a.Add(99)); // still usable
    }
}

TEST(DynArray, ClearKeepsGrowStep)
{
    cDynArray<> a;
    a.SetGrowStep(1);
    a.Add(1);
    // Clear gives up the storage but keeps the chosen grow step of 1. Init is what puts the
    // default of 4 back.
    a.Clear();
    EXPECT_EQ(a.Items(), nullptr);
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.GrowStep(), 1);
    a.Init();
    EXPECT_EQ(a.GrowStep(), 4);

    cDynArray<> moved(std::move(a));
    moved.Add(3);
    a.Add(4); // the moved-from array is empty and usable
    EXPECT_EQ(Contents(a), (Ints{4}));
    EXPECT_EQ(Contents(moved), (Ints{3}));
}

// ---------------------------------------------------------------- cHashTable

TEST(HashTable, BucketCounts)
{
    // The requested size is rounded up to a power of two, so 157 becomes 256, and zero or less
    // still gives one bucket.
    const struct { int32_t n; uint32_t buckets; } cases[] = {
        {100, 128}, {0, 1}, {1, 1}, {-5, 1}, {2, 2}, {3, 4}, {512, 512}, {157, 256},
    };
    for (const auto& c : cases) {
        cHashTable<int*> t(c.n);
        EXPECT_EQ(t.BucketCount(), c.buckets) << c.n;
        // With a power of two, count minus one has all lower bits set, so an AND with the key
        // picks the bucket. One bucket has mask 0, which sends any key to bucket 0.
        EXPECT_EQ(t.Mask(), c.buckets - 1) << c.n;
    }
}

TEST(HashTable, InsertFindRemove)
{
    int a = 0, b = 0, c = 0;
    cHashTable<int*> t(8);
    EXPECT_EQ(t.Find(3), nullptr);
    t.Insert(3, &a);
    t.Insert(-5, &b);  // bucket -5 AND 7 = 3: the same chain
    t.Insert(11, &c);  // 11 AND 7 = 3
    EXPECT_EQ(t.Find(3), &a);
    EXPECT_EQ(t.Find(-5), &b);
    EXPECT_EQ(t.Find(11), &c);
    // 19 AND 7 is also 3, so the lookup walks the filled chain and must compare whole keys to
    // report a miss.
    EXPECT_EQ(t.Find(19), nullptr);

    // A second insert of a key hides the first until it is removed.
    t.Insert(3, &c);
    EXPECT_EQ(t.Find(3), &c);
    EXPECT_EQ(t.Remove(3), &c);
    EXPECT_EQ(t.Find(3), &a);
    EXPECT_EQ(t.Remove(-5), &b);
    EXPECT_EQ(t.Remove(-5), nullptr);
    // The removed -5 sat between 11 and 3 in the chain, so finding 11 again shows its neighbours
    // were kept.
    EXPECT_EQ(t.Find(11), &c);

    // RemoveValue searches by stored value, without being given the key. The entry under 3 goes,
    // while 11 keeps &c.
    EXPECT_EQ(t.RemoveValue(&a), &a);
    EXPECT_EQ(t.Find(3), nullptr);
    EXPECT_EQ(t.RemoveValue(&a), nullptr);

    t.RemoveAll();
    EXPECT_EQ(t.Find(11), nullptr);
    // RemoveAll empties the chains but keeps the buckets, so inserting works at once. After
    // Destroy there are none left.
    EXPECT_EQ(t.BucketCount(), 8u);
    EXPECT_NE(t.Insert(1, &a), nullptr);
    t.Destroy();
    EXPECT_EQ(t.BucketCount(), 0u);
    EXPECT_EQ(t.Insert(1, &a), nullptr); // no buckets: nothing can be inserted
    EXPECT_EQ(t.Find(1), nullptr);
}

TEST(HashTableIterator, BucketOrderNewestFirst)
{
    cHashTable<int32_t> t(4);
    // With 4 buckets the mask is 3: 1 and 5 go to bucket 1, and 6, 2 and 10 to bucket 2. New
    // entries go to the front of their chain, so bucket 1 reads 5, 1 and bucket 2 reads 10, 2, 6.
    for (int32_t key : {6, 1, 2, 5, 10})
        t.Insert(key, key * 100);
    std::vector<std::pair<int32_t, int32_t>> seen; // (bucket, key)
    cHashTableIterator<int32_t> it(t);
    it.Next(); // the first step from before the start
    for (; !it.AtEnd(); it.Next()) {
        seen.push_back({it.BucketIndex(), it.GetKey()});
        EXPECT_EQ(it.GetValue(), it.GetKey() * 100);
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 5}, {1, 1}, {2, 10}, {2, 2}, {2, 6}};
    EXPECT_EQ(seen, expected);
    // Stepping on from the end is harmless and stays at the end.
    it.Next();
    EXPECT_TRUE(it.AtEnd());

    // Unlike construction, which needs a first Next, Reset lands directly on the first entry.
    it.Reset();
    EXPECT_EQ(it.GetKey(), 5);
    // Previous is the entry before the current one in the same chain. It is null at the front of a
    // chain, even when an earlier bucket had entries.
    EXPECT_EQ(it.Previous(), nullptr);
    it.Next();
    EXPECT_EQ(it.Previous()->key, 5);
    it.Next(); // next chain
    EXPECT_EQ(it.GetKey(), 10);
    EXPECT_EQ(it.Previous(), nullptr);

    cHashTable<int32_t> empty(4);
    cHashTableIterator<int32_t> none(empty);
    none.Reset();
    EXPECT_TRUE(none.AtEnd());
    // At the end GetValue returns a zero value rather than reading an entry.
    EXPECT_EQ(none.GetValue(), 0);
}

// ---------------------------------------------------------------- name hash

int32_t ReferenceHash(const std::u16string& s)
{
    // The 64-bit type keeps h * 131 from overflowing a signed int. The casts below then cut the
    // result to 32 bits on each round, giving wraparound that can go negative.
    int64_t h = 0;
    for (char16_t c : s) {
        const char16_t l = (c >= u'A' && c <= u'Z') ? c + 32 : c;
        h = static_cast<int32_t>(static_cast<uint32_t>(h * 131 + l));
    }
    // The result -1 is replaced by 1, so those two raw hashes share one value.
    return h == -1 ? 1 : static_cast<int32_t>(h);
}

TEST(NameHash, CaseInsensitiveAsciiOnly)
{
    EXPECT_EQ(HashWideName(u"Abc"), HashWideName(u"aBC"));
    // Worked out, 97 * 131 + 98 = 12805, and 12805 * 131 + 99 = 1677554. The lower-case codes are
    // the ones that count.
    EXPECT_EQ(HashWideName(u"abc"), (97 * 131 + 98) * 131 + 99);
    EXPECT_EQ(HashWideName(u""), 0);
    EXPECT_EQ(HashWideName(static_cast<const char16_t*>(nullptr)), 0);
    EXPECT_NE(HashWideName(u"\u00C9"), HashWideName(u"\u00E9")); // only A-Z are folded
    // The name is long enough to overflow 32 bits many times, so the wraparound is compared with
    // the reference, along with the folding of capitals.
    const std::u16string longName = u"Graphics\\Enviro\\Shaders\\SomeVeryLongShaderFileName.vsh";
    EXPECT_EQ(HashWideName(longName), ReferenceHash(longName));
    EXPECT_EQ(HashWideName(std::u16string_view(longName)), HashWideName(longName.c_str()));

    EXPECT_TRUE(NameEqualsNoCase(u"Gs.IPQ", u"gs.ipq"));
    EXPECT_FALSE(NameEqualsNoCase(u"gs.ipq", u"gs.ip"));
    EXPECT_FALSE(NameEqualsNoCase(u"\u00C9", u"\u00E9"));
    EXPECT_TRUE(NameEqualsNoCase(nullptr, u""));
}

TEST(NameHash, MinusOneBecomesOne)
{
    // 1910 * 131^3 + 64 * 131^2 + 115 * 131 + 116 = 2^32 - 1: the raw hash is -1.
    const char16_t name[] = {1910, u'@', u's', u't', 0};
    EXPECT_EQ(HashWideName(name), 1);
    cNameHashKey key(name);
    EXPECT_EQ(key.hash, 1);
}

TEST(NameHashKey, CutsAt255)
{
    std::u16string name(300, u'a');
    cNameHashKey key(name);
    EXPECT_EQ(std::u16string(key.name).size(), 255u);
    // The hash is taken from the cut name, not the full one. Otherwise two names that agree in
    // their first 255 characters would store equal text with different hashes and miss each other.
    EXPECT_EQ(key.hash, HashWideName(name.substr(0, 255)));
    name[299] = u'b'; // agrees in the first 255 characters: the same key
    cNameHashKey other(name.c_str());
    EXPECT_EQ(other.hash, key.hash);
    EXPECT_TRUE(NameEqualsNoCase(other.name, key.name));

    cNameHashKey empty(static_cast<const char16_t*>(nullptr));
    EXPECT_EQ(empty.hash, 0);
    EXPECT_EQ(empty.name[0], 0);
    // Set must end the shorter name properly, or the remaining letters of the old 255 would show
    // behind it.
    key.Set(u"Short");
    EXPECT_EQ(std::u16string(key.name), u"Short");
}

// ---------------------------------------------------------------- cNameHashTable

struct ArchiveEntry {
    // Two 32-bit fields make an 8-byte value, wider than the int32_t stored in the other name
    // tables.
    uint32_t size;
    uint32_t offset;
};

TEST(NameHashTable, InsertFindRemove)
{
    // The second argument chooses whether the size is lowered to a prime. With false the bucket
    // count is used as given.
    cNameHashTable<int32_t> t(23, false);
    EXPECT_EQ(t.BucketCount(), 23u);
    int32_t v = 0;
    EXPECT_FALSE(t.Find(cNameHashKey(u"a"), v));
    EXPECT_TRUE(t.Insert(cNameHashKey(u"Timer"), 1));
    EXPECT_TRUE(t.Insert(cNameHashKey(u"other"), 2));
    EXPECT_TRUE(t.Find(cNameHashKey(u"TIMER"), v));
    EXPECT_EQ(v, 1);

    // The newest of two equal names is found first; removal takes it away.
    EXPECT_TRUE(t.Insert(cNameHashKey(u"timer"), 3));
    EXPECT_TRUE(t.Find(cNameHashKey(u"Timer"), v));
    EXPECT_EQ(v, 3);
    // Only the newest match is removed, so the older value 1 comes back into view. Two inserts
    // need two removals, and a third returns false.
    EXPECT_TRUE(t.Remove(cNameHashKey(u"TIMER")));
    EXPECT_TRUE(t.Find(cNameHashKey(u"Timer"), v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(t.Remove(cNameHashKey(u"timer")));
    EXPECT_FALSE(t.Remove(cNameHashKey(u"timer")));
    EXPECT_FALSE(t.Find(cNameHashKey(u"timer"), v));

    t.RemoveAll();
    EXPECT_FALSE(t.Find(cNameHashKey(u"other"), v));
    t.Destroy();
    EXPECT_EQ(t.BucketCount(), 0u);
    EXPECT_FALSE(t.Insert(cNameHashKey(u"x"), 1));
}

TEST(NameHashTable, EqualHashesDifferentNames)
{
    // "ba" and "a\u00E4" hash alike (98 * 131 + 97 = 97 * 131 + 228): the names decide.
    ASSERT_EQ(HashWideName(u"ba"), HashWideName(u"a\u00E4"));
    // Equal hashes share a bucket whatever the table size, here both 12935, so a lookup that
    // compared hashes alone would return the newer value 2 for "BA".
    cNameHashTable<int32_t> t(7, false);
    t.Insert(cNameHashKey(u"ba"), 1);
    t.Insert(cNameHashKey(u"a\u00E4"), 2);
    int32_t v = 0;
    EXPECT_TRUE(t.Find(cNameHashKey(u"BA"), v));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(t.Find(cNameHashKey(u"A\u00E4"), v));
    EXPECT_EQ(v, 2);
}

TEST(NameHashTable, EightByteValuesAndPrimeSizes)
{
    cNameHashTable<ArchiveEntry> index(1500, false);
    EXPECT_EQ(index.BucketCount(), 1500u);
    index.Insert(cNameHashKey(u"scripts\\start.gs"), ArchiveEntry{120, 4096});
    ArchiveEntry e{};
    EXPECT_TRUE(index.Find(cNameHashKey(u"SCRIPTS\\START.GS"), e));
    EXPECT_EQ(e.size, 120u);
    EXPECT_EQ(e.offset, 4096u);

    // With true, 1500 is lowered to the prime 1499. For 0 the table still keeps one bucket,
    // although PrimeAtMost(0) gives 0.
    EXPECT_EQ(cNameHashTable<int32_t>(1500, true).BucketCount(), 1499u);
    EXPECT_EQ(cNameHashTable<int32_t>(0, true).BucketCount(), 1u);
}

TEST(NameHashTableIterator, TakesEntriesInBucketOrder)
{
    cNameHashTable<int32_t> t(5, false);
    const char16_t* names[] = {u"alpha", u"beta", u"gamma", u"delta", u"epsilon", u"zeta", u"eta"};
    // The stored value is the name's index, so the name can be looked up again when an entry is
    // taken.
    for (int32_t i = 0; i < 7; ++i)
        t.Insert(cNameHashKey(names[i]), i);

    // Expected order: by bucket, and within a bucket newest first.
    std::vector<int32_t> expected;
    // The hash can be negative, so it is made unsigned before the remainder is taken; otherwise
    // the bucket number could be negative too. Counting i down gives the newest-first order within
    // a bucket.
    for (uint32_t b = 0; b < 5; ++b)
        for (int32_t i = 6; i >= 0; --i)
            if (static_cast<uint32_t>(HashWideName(names[i])) % 5 == b)
                expected.push_back(i);

    cNamedValueList<int32_t> list;
    cNameHashTableIterator<int32_t> it(t);
    cNameHashKey key;
    int32_t value = 0;
    // TakeCurrent copies the key and value out, unlinks the entry and moves to the next, so the
    // loop needs no Next. This iterator starts on the first entry and returns false once none is
    // left.
    while (it.TakeCurrent(key, value)) {
        EXPECT_EQ(std::u16string(key.name), names[value]);
        list.PushBack({key, value});
    }
    EXPECT_FALSE(it.TakeCurrent(key, value));
    std::vector<int32_t> taken;
    for (auto* n = list.Head(); n; n = n->next)
        taken.push_back(n->item.value);
    EXPECT_EQ(taken, expected);
    // Empty buckets prove that the entries were taken out of the table and not just visited.
    for (uint32_t b = 0; b < t.BucketCount(); ++b)
        EXPECT_EQ(t.BucketHead(b), nullptr);

    // Walking without taking.
    t.Insert(cNameHashKey(u"one"), 1);
    cNameHashTableIterator<int32_t> walk(t);
    ASSERT_FALSE(walk.AtEnd());
    EXPECT_EQ(walk.Current()->value, 1);
    walk.Next();
    EXPECT_TRUE(walk.AtEnd());
}

// ---------------------------------------------------------------- primes

TEST(Primes, Table)
{
    // The static_asserts make the compiler evaluate the table, so a wrong count or end value stops
    // the build instead of failing a run.
    static_assert(g_primeTable.built);
    static_assert(g_primeTable.count == 500);
    static_assert(g_primeTable.primes[0] == 2 && g_primeTable.primes[1] == 3 && g_primeTable.primes[2] == 5);
    static_assert(g_primeTable.primes[499] == 3571);
    for (int32_t i = 1; i < g_primeTable.count; ++i) {
        const int32_t p = g_primeTable.primes[i];
        // Stopping at the square root is enough, because a composite p has a divisor d with d * d
        // <= p.
        for (int32_t d = 2; d * d <= p; ++d)
            ASSERT_NE(p % d, 0) << p;
    }
}

TEST(Primes, IsPrime)
{
    // Values below 2 count as prime here, which callers must keep in mind. 3581 * 3583 has no
    // factor among the table's primes, which end at 3571, so dividing by those alone would wrongly
    // accept it. 2147483647 is the largest int32_t, where a careless d * d would overflow.
    const struct { int32_t n; bool prime; } cases[] = {
        {5, true}, {3571, true}, {9, false}, {1, true}, {0, true}, {-7, true}, {4, false},
        {3573, false}, {3581, true}, {12769, false} /* 113^2 */, {2147483647, true},
        {2147483645, false}, {3581 * 3583, false} /* factors above the table */, {3583, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsPrime(c.n), c.prime) << c.n;
}

TEST(Primes, PrimeAtMost)
{
    // The result is the largest prime not above n. From 3572 to 3580 it stays 3571, the last table
    // entry, and 3581 is the first prime that has to be found beyond the table. For 0 the answer
    // is 0, in line with IsPrime accepting 0.
    const struct { int32_t n, p; } cases[] = {
        {1500, 1499}, {23, 23}, {24, 23}, {3, 3}, {4000, 3989}, {4, 3}, {0, 0},
        {3571, 3571}, {3572, 3571}, {3580, 3571}, {3581, 3581}, {100000, 99991},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrimeAtMost(c.n), c.p) << c.n;
}

// ---------------------------------------------------------------- cCappedStringList

std::vector<std::u16string> Strings(const cCappedStringList& list)
{
    std::vector<std::u16string> out;
    // Index 0 is the oldest string, so the result runs from oldest to newest.
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back(list.Get(i));
    return out;
}

TEST(CappedStringList, DropsOldestWhenFull)
{
    cCappedStringList list;
    list.Init(100);
    for (int i = 1; i <= 101; ++i) {
        std::u16string line = u"line ";
        // std::to_string yields narrow characters; they are plain digits, so widening them one by
        // one is exact.
        for (char c : std::to_string(i))
            line += static_cast<char16_t>(c);
        list.Add(line);
    }
    ASSERT_EQ(list.Count(), 100);
    EXPECT_EQ(list.Get(0), u"line 2");
    EXPECT_EQ(list.Get(99), u"line 101");

    list.DropOldest(98);
    EXPECT_EQ(Strings(list), (std::vector<std::u16string>{u"line 100", u"line 101"}));
    // Asking for more than the two strings left empties the list instead of running below zero.
    list.DropOldest(5);
    EXPECT_EQ(list.Count(), 0);
    list.Add(u"x");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    // Clear keeps the capacity, while Destroy sets it to 0. With no capacity, Add stores nothing.
    EXPECT_EQ(list.Capacity(), 100);
    list.Destroy();
    EXPECT_EQ(list.Capacity(), 0);
    list.Add(u"kept nowhere");
    EXPECT_EQ(list.Count(), 0);
}

TEST(CappedStringList, ReadFromStream)
{
    // 127 characters is the longest line accepted and 128 the first that is too long.
    const std::u16string s127(127, u'a'), s128(128, u'b');
    // A line feed ends a line and does not start another, so "one\ntwo\n" gives two lines and a
    // lone "\n" gives one empty line. After a line that is too long, neither it nor the text
    // behind it is stored, but lines read earlier stay.
    const struct { std::u16string text; std::vector<std::u16string> lines; } cases[] = {
        {u"", {}},
        {u"one\ntwo\n", {u"one", u"two"}},
        {u"one\ntwo", {u"one", u"two"}},       // a last line without a line feed
        {u"a\n\nb", {u"a", u"", u"b"}},
        {u"\n", {u""}},
        {s127 + u"\nz", {s127, u"z"}},          // fits the buffer exactly
        {s127, {s127}},
        {u"x\n" + s128 + u"\ny", {u"x"}},       // too long: reading stops
    };
    for (const auto& c : cases) {
        cCappedStringList list;
        list.Init(100);
        list.ReadFromStream(c.text);
        EXPECT_EQ(Strings(list), c.lines);
    }

    // Only the last lines stay.
    cCappedStringList small;
    small.Init(2);
    small.Add(u"old");
    small.ReadFromStream(u"1\n2\n3\n");
    // Three lines meet room for two, so "1" is dropped as well as "old".
    EXPECT_EQ(Strings(small), (std::vector<std::u16string>{u"2", u"3"}));
}

} // namespace
