// cHashTable: a chained hash table keyed by signed 32-bit integers, with a
// power-of-two bucket count fixed at Init (never rehashed). Values are
// pointers or plain values; "absent" reads as a value-initialised V (null).
// The table never owns what its values point to.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

// Chain helpers shared by the program's hash tables (any node with a next).

// Unlinks the first node of a chain that matches and returns it, not freed;
// null when none matches.
template <typename Node, typename Match>
Node* DetachFromChain(Node*& head, Match&& match)
{
    for (Node** link = &head; *link; link = &(*link)->next) {
        Node* node = *link;
        if (match(node)) {
            *link = node->next;
            return node;
        }
    }
    return nullptr;
}

// Frees every node of a chain; the chain is left empty.
template <typename Node>
void FreeChain(Node*& head)
{
    Node* node = head;
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
    }
    head = nullptr;
}

// The bucket array of a chained hash table: the head of each chain. Frees
// its chains and itself when destroyed.
template <typename Node>
class cHashBuckets {
public:
    cHashBuckets() = default;
    ~cHashBuckets() { Release(); }
    cHashBuckets(const cHashBuckets&) = delete;
    cHashBuckets& operator=(const cHashBuckets&) = delete;

    // count empty chains in place of the old ones; false (and no buckets)
    // when the array cannot be allocated.
    bool Allocate(uint32_t count)
    {
        Release();
        m_heads.reset(new (std::nothrow) Node*[count]());
        if (!m_heads)
            return false;
        m_count = count;
        return true;
    }

    // Frees every node of every chain; the buckets stay.
    void FreeChains()
    {
        for (uint32_t b = 0; b < m_count; ++b)
            FreeChain(m_heads[b]);
    }

    // Frees every node and the array; no buckets.
    void Release()
    {
        FreeChains();
        m_heads.reset();
        m_count = 0;
    }

    uint32_t Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }
    Node*& operator[](uint32_t bucket) { return m_heads[bucket]; }
    Node* operator[](uint32_t bucket) const { return m_heads[bucket]; }

private:
    std::unique_ptr<Node*[]> m_heads;
    uint32_t m_count = 0;
};

template <typename V>
struct cHashTableNode {
    int32_t key;
    V value;
    cHashTableNode* next;
};

template <typename V>
class cHashTable {
    static_assert(std::is_trivially_copyable_v<V>, "cHashTable holds plain values");

public:
    using Node = cHashTableNode<V>;

    cHashTable() = default;
    explicit cHashTable(int32_t n) { Init(n); }

    // Bucket count = the smallest power of two not below n (1 when n <= 1).
    // A table that held entries is emptied first. False when the buckets
    // cannot be allocated; the table is then empty with no buckets, and
    // every insert fails.
    bool Init(int32_t n)
    {
        Destroy();
        uint32_t count = 1;
        while (static_cast<int64_t>(count) < n)
            count <<= 1;
        if (!m_buckets.Allocate(count))
            return false;
        m_mask = count - 1;
        return true;
    }

    uint32_t BucketCount() const { return m_buckets.Count(); }
    uint32_t Mask() const { return m_mask; }
    Node* BucketHead(uint32_t bucket) const { return m_buckets[bucket]; }

    // A new node at the head of chain key AND mask; duplicates are not
    // checked, so the newest entry of a key is found first. Null when the
    // node cannot be allocated.
    Node* Insert(int32_t key, V value)
    {
        if (m_buckets.Empty())
            return nullptr;
        Node*& head = m_buckets[Bucket(key)];
        Node* node = new (std::nothrow) Node{key, value, head};
        if (node)
            head = node;
        return node;
    }

    // The value of the first node of the key's chain with that key, else V{}.
    V Find(int32_t key) const
    {
        if (m_buckets.Empty())
            return V{};
        for (const Node* node = m_buckets[Bucket(key)]; node; node = node->next)
            if (node->key == key)
                return node->value;
        return V{};
    }

    // Unlinks and frees the first matching node and returns its value; V{}
    // when absent.
    V Remove(int32_t key)
    {
        if (m_buckets.Empty())
            return V{};
        return TakeValue(DetachFromChain(m_buckets[Bucket(key)],
                                         [key](const Node* node) { return node->key == key; }));
    }

    // Walks every bucket in order, unlinks and frees the first node holding
    // the value and returns it; V{} when absent.
    V RemoveValue(V value)
    {
        for (uint32_t b = 0; b < m_buckets.Count(); ++b)
            if (Node* node = DetachFromChain(m_buckets[b],
                                             [&value](const Node* n) { return n->value == value; }))
                return TakeValue(node);
        return V{};
    }

    // Frees every node of every chain; the buckets stay.
    void RemoveAll() { m_buckets.FreeChains(); }

    // Frees every node and the bucket array.
    void Destroy()
    {
        m_buckets.Release();
        m_mask = 0;
    }

private:
    uint32_t Bucket(int32_t key) const { return static_cast<uint32_t>(key) & m_mask; }

    // Frees a detached node and hands out its value (V{} for no node).
    static V TakeValue(Node* node)
    {
        if (!node)
            return V{};
        V value = node->value;
        delete node;
        return value;
    }

    cHashBuckets<Node> m_buckets;
    uint32_t m_mask = 0;
};

// Visits the entries bucket by bucket (0, 1, 2, ...), each chain from its
// head, so within one chain the newest entry comes first.
template <typename V>
class cHashTableIterator {
public:
    using Node = cHashTableNode<V>;

    // Before the first step: bucket index -1, no node; Next moves to the
    // first entry.
    explicit cHashTableIterator(const cHashTable<V>& table) : m_table(&table) {}

    // Positions the iterator on the first entry.
    void Reset()
    {
        m_bucket = 0;
        m_current = m_table->BucketCount() ? m_table->BucketHead(0) : nullptr;
        m_previous = nullptr;
        SkipEmptyBuckets();
    }

    // Moves to the following entry: along the chain, else to the head of the
    // next non-empty chain. Past the last chain the current node stays null.
    void Next()
    {
        if (m_current) {
            m_previous = m_current;
            m_current = m_current->next;
        }
        SkipEmptyBuckets();
    }

    // When no node is current, advances to the head of the next non-empty
    // chain.
    void SkipEmptyBuckets()
    {
        const int32_t count = static_cast<int32_t>(m_table->BucketCount());
        while (!m_current && m_bucket + 1 < count) {
            ++m_bucket;
            m_current = m_table->BucketHead(static_cast<uint32_t>(m_bucket));
            m_previous = nullptr;
        }
    }

    bool AtEnd() const { return m_current == nullptr; }
    Node* Current() const { return m_current; }
    // Previous node in the current chain; null at the head of a chain.
    Node* Previous() const { return m_previous; }
    int32_t BucketIndex() const { return m_bucket; }
    int32_t GetKey() const { return m_current ? m_current->key : 0; }
    V GetValue() const { return m_current ? m_current->value : V{}; }

private:
    const cHashTable<V>* m_table;
    int32_t m_bucket = -1;
    Node* m_current = nullptr;
    Node* m_previous = nullptr;
};

// Iteration over an integer-keyed table (the undo index, the sound
// manager's tables): GetValue is the current node's value, null at the end.
template <typename V>
using cIntHashIterator = cHashTableIterator<V>;
