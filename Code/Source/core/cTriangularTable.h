// A symmetric table of int32 over pairs of indexes 0..n - 1, stored as a lower
// triangle: the entry of (a, b) and of (b, a) is one and the same.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class cTriangularTable
{
public:
    // n indexes, every entry `value`.
    void Allocate(int32_t n, int32_t value = 0)
    {
        m_iSize = std::max(n, 0);
        m_iCount = m_iSize * (m_iSize + 1) / 2;
        m_Entries.assign(size_t(m_iCount), value);
    }
    void Free()
    {
        m_Entries.clear();
        m_Entries.shrink_to_fit();
        m_iSize = m_iCount = 0;
    }
    void Fill(int32_t value) { std::fill(m_Entries.begin(), m_Entries.end(), value); }

    static int32_t IndexOf(int32_t a, int32_t b)
    {
        const int32_t lo = std::min(a, b), hi = std::max(a, b);
        return lo + hi * (hi + 1) / 2;
    }
    // The caller keeps a and b in 0..size - 1.
    int32_t& At(int32_t a, int32_t b) { return m_Entries[size_t(IndexOf(a, b))]; }
    int32_t At(int32_t a, int32_t b) const { return m_Entries[size_t(IndexOf(a, b))]; }

    int32_t GetSize() const { return m_iSize; }
    int32_t GetEntryCount() const { return m_iCount; }
    int32_t* GetEntries() { return m_Entries.data(); }
    const int32_t* GetEntries() const { return m_Entries.data(); }

private:
    int32_t m_iSize = 0;
    int32_t m_iCount = 0;
    std::vector<int32_t> m_Entries;
};
