// A hash table of 8-bit names, compared without case: h = h * 131 + the
// lower-cased character over the name (a result of -1 becomes 1), bucket =
// hash modulo the bucket count (the largest prime not above the count asked
// for), new entries at the head of their bucket. Names are cut to 255
// characters.
#pragma once

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include <strings.h>

#include "core/Primes.h"

inline int32_t HashName8(const char* name)
{
    uint32_t h = 0;
    for (int32_t i = 0; name[i] && i < 255; ++i)
        h = h * 131u + uint32_t(std::tolower(uint8_t(name[i])));
    const int32_t r = int32_t(h);
    return r == -1 ? 1 : r;
}

template <typename V>
class cNameCodeTable
{
public:
    explicit cNameCodeTable(int32_t requested) : m_Buckets(size_t(PrimeAtMost(requested < 1 ? 1 : requested))) {}

    // Adds the name at the head of its bucket.
    void Insert(const char* name, V value)
    {
        Entry e{std::string(name).substr(0, 255), HashName8(name), value};
        auto& bucket = m_Buckets[Bucket(e.hash)];
        bucket.insert(bucket.begin(), std::move(e));
    }
    // The value of the newest entry of the name; null when none matches.
    const V* Find(const char* name) const
    {
        if (!name)
            return nullptr;
        const std::string cut = std::string(name).substr(0, 255);
        const int32_t h = HashName8(cut.c_str());
        for (const Entry& e : m_Buckets[Bucket(h)])
            if (e.hash == h && strcasecmp(e.name.c_str(), cut.c_str()) == 0)
                return &e.value;
        return nullptr;
    }
    int32_t BucketCount() const { return int32_t(m_Buckets.size()); }
    template <typename F>
    void ForEach(F f) const
    {
        for (const auto& bucket : m_Buckets)
            for (const Entry& e : bucket)
                f(e.name, e.value);
    }

private:
    struct Entry
    {
        std::string name;
        int32_t hash;
        V value;
    };
    size_t Bucket(int32_t h) const { return size_t(uint32_t(h) % uint32_t(m_Buckets.size())); }
    std::vector<std::vector<Entry>> m_Buckets;
};
