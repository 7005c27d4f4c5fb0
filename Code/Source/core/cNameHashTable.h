// Name keys and the hash table keyed by wide names compared without regard
// to case. Lookups compare the stored 32-bit hash before the names.
#pragma once

#include "core/NameHash.h"
#include "core/Primes.h"
#include "core/cHashTable.h"
#include "core/cPtrList.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>

// A name of at most 255 UTF-16 units (longer names are cut) and its hash.
struct cNameHashKey {
    static constexpr int kMaxLength = 255;

    char16_t name[kMaxLength + 1] = {};
    int32_t hash = 0;

    cNameHashKey() = default;
    explicit cNameHashKey(const char16_t* text) { Set(text); }
    explicit cNameHashKey(std::u16string_view text) { Set(text); }

    // Copies at most 255 units (a null text is empty), terminates the copy
    // and stores its hash.
    void Set(const char16_t* text)
    {
        uint32_t h = 0;
        int n = 0;
        if (text)
            for (; n < kMaxLength && text[n]; ++n)
                h = NameHashStep(h, name[n] = text[n]);
        Finish(n, h);
    }

    void Set(std::u16string_view text)
    {
        uint32_t h = 0;
        int n = 0;
        for (; n < kMaxLength && n < static_cast<int>(text.size()); ++n)
            h = NameHashStep(h, name[n] = text[n]);
        Finish(n, h);
    }

private:
    void Finish(int length, uint32_t h)
    {
        name[length] = 0;
        hash = NameHashFinish(h);
    }
};

template <typename V>
struct cNameHashNode {
    cNameHashKey key;
    V value;
    cNameHashNode* next;
    int32_t hash; // copy of key.hash, compared first
};

template <typename V>
class cNameHashTableIterator;

// V is the stored value: a 32-bit value or pointer, or a small record such
// as an archive member's {size, offset}.
template <typename V>
class cNameHashTable {
    static_assert(std::is_trivially_copyable_v<V>, "cNameHashTable holds plain values");

public:
    using Node = cNameHashNode<V>;

    cNameHashTable() = default;
    cNameHashTable(uint32_t n, bool roundToPrime) { Init(n, roundToPrime); }

    // Bucket count = PrimeAtMost(n) when asked, else n; at least 1. A table
    // that held entries is emptied first. False when the buckets cannot be
    // allocated (the table then has none and every insert fails).
    bool Init(uint32_t n, bool roundToPrime)
    {
        if (roundToPrime)
            n = static_cast<uint32_t>(PrimeAtMost(static_cast<int32_t>(n > INT32_MAX ? INT32_MAX : n)));
        return m_buckets.Allocate(n == 0 ? 1 : n);
    }

    uint32_t BucketCount() const { return m_buckets.Count(); }
    Node* BucketHead(uint32_t bucket) const { return m_buckets[bucket]; }

    // A new entry at the head of its chain; duplicates are not checked, so
    // the newest entry of a name is found first. False when the node cannot
    // be allocated.
    bool Insert(const cNameHashKey& key, const V& value)
    {
        if (m_buckets.Empty())
            return false;
        Node*& head = m_buckets[Bucket(key.hash)];
        Node* node = new (std::nothrow) Node{key, value, head, key.hash};
        if (!node)
            return false;
        head = node;
        return true;
    }

    // The value of the newest entry of the key's name; false when none.
    bool Find(const cNameHashKey& key, V& value) const
    {
        if (m_buckets.Empty())
            return false;
        for (const Node* node = m_buckets[Bucket(key.hash)]; node; node = node->next) {
            if (Holds(node, key)) {
                value = node->value;
                return true;
            }
        }
        return false;
    }

    // Removes the entry Find would answer; false when none.
    bool Remove(const cNameHashKey& key)
    {
        if (m_buckets.Empty())
            return false;
        Node* node = DetachFromChain(m_buckets[Bucket(key.hash)],
                                     [&key](const Node* n) { return Holds(n, key); });
        delete node;
        return node != nullptr;
    }

    // Frees every node; the buckets stay.
    void RemoveAll() { m_buckets.FreeChains(); }

    // Frees every node and the bucket array; bucket count 0.
    void Destroy() { m_buckets.Release(); }

private:
    friend class cNameHashTableIterator<V>;

    uint32_t Bucket(int32_t hash) const { return static_cast<uint32_t>(hash) % m_buckets.Count(); }

    // The stored hash first, then the names without regard to case.
    static bool Holds(const Node* node, const cNameHashKey& key)
    {
        return node->hash == key.hash && NameEqualsNoCase(node->key.name, key.name);
    }

    cHashBuckets<Node> m_buckets;
};

// Walks a cNameHashTable chain by chain in ascending bucket order, each chain
// from its head, and can take the entries out as it goes.
template <typename V>
class cNameHashTableIterator {
public:
    using Node = cNameHashNode<V>;

    explicit cNameHashTableIterator(cNameHashTable<V>& table) : m_table(&table) { Reset(); }

    // Positions the iterator on the first entry.
    void Reset()
    {
        m_bucket = 0;
        m_link = nullptr;
        Settle();
    }

    bool AtEnd() const { return m_link == nullptr; }
    Node* Current() const { return m_link ? *m_link : nullptr; }

    void Next()
    {
        if (m_link) {
            m_link = &(*m_link)->next;
            Settle();
        }
    }

    // Hands out the current entry's key and value, frees its node and moves
    // to the following entry; false past the end.
    bool TakeCurrent(cNameHashKey& key, V& value)
    {
        if (!m_link)
            return false;
        Node* node = *m_link;
        key = node->key;
        value = node->value;
        *m_link = node->next;
        delete node;
        Settle();
        return true;
    }

private:
    // Makes m_link point at a link holding a node: stays when the current
    // link holds one, else moves on to the head of the next non-empty chain;
    // null past the last chain.
    void Settle()
    {
        if (m_link && *m_link)
            return;
        if (m_link)
            ++m_bucket;
        for (; m_bucket < m_table->m_buckets.Count(); ++m_bucket) {
            if (m_table->m_buckets[m_bucket]) {
                m_link = &m_table->m_buckets[m_bucket];
                return;
            }
        }
        m_link = nullptr;
    }

    cNameHashTable<V>* m_table;
    uint32_t m_bucket = 0;
    Node** m_link = nullptr; // the link (bucket head or a node's next) holding the current node
};

// A name and a value, as taken out of a name-keyed table.
template <typename V>
struct cNamedValue {
    cNameHashKey key;
    V value;
};

// Doubly linked list of (name key, value) entries, used to sort the contents
// of a name-keyed table.
template <typename V>
using cNamedValueList = cPtrList<cNamedValue<V>>;
