// cDynArray: a growable array of small plain elements (32-bit values by
// default). It grows linearly, by grow step + 1 elements at a time, never
// geometrically, and shrinks only when asked.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <typename T = int32_t>
class cDynArray {
    static_assert(std::is_trivially_copyable_v<T>, "cDynArray holds plain values");

public:
    // Storage replaced by a growing or shrinking operation, handed to the
    // caller so that a value read from it stays valid until it is stored.
    using Storage = std::unique_ptr<T[]>;

    static constexpr int32_t kDefaultGrowStep = 4;

    cDynArray() = default;
    cDynArray(const cDynArray&) = delete;
    cDynArray& operator=(const cDynArray&) = delete;
    cDynArray(cDynArray&& other) noexcept { TakeFrom(other); }
    cDynArray& operator=(cDynArray&& other) noexcept
    {
        if (this != &other)
            TakeFrom(other);
        return *this;
    }

    // No storage, count 0, capacity 0, grow step 4.
    void Init()
    {
        Free();
        m_growStep = kDefaultGrowStep;
    }

    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return m_capacity; }
    int32_t GrowStep() const { return m_growStep; }
    // A negative grow step counts as 0.
    void SetGrowStep(int32_t growStep) { m_growStep = growStep < 0 ? 0 : growStep; }

    T* Items() { return m_items.get(); }
    const T* Items() const { return m_items.get(); }
    T& operator[](int32_t index) { return m_items[index]; }
    const T& operator[](int32_t index) const { return m_items[index]; }
    T* begin() { return m_items.get(); }
    T* end() { return m_items.get() + m_count; }
    const T* begin() const { return m_items.get(); }
    const T* end() const { return m_items.get() + m_count; }

    // Appends at the end. False when the storage cannot grow; the array is
    // then unchanged.
    bool Add(T value)
    {
        if (m_count == m_capacity) {
            Storage old;
            if (!Grow(m_count, old))
                return false;
        }
        m_items[m_count++] = value;
        return true;
    }

    // Stores the value at index (0 <= index <= count), shifting the elements
    // from index on one place up; the order is kept.
    bool InsertAt(int32_t index, T value)
    {
        if (m_count == m_capacity) {
            Storage old;
            if (!Grow(index, old))
                return false;
            // Grow left a gap at index and copied the rest above it.
        } else {
            if (m_count > index)
                std::memmove(m_items.get() + index + 1, m_items.get() + index,
                             sizeof(T) * static_cast<size_t>(m_count - index));
        }
        m_items[index] = value;
        ++m_count;
        return true;
    }

    // Makes room for one element and increments the count; the caller writes
    // the new last element. The replaced storage (empty when none was
    // replaced) goes to oldStorage. False when the storage cannot grow.
    bool GrowForAppend(Storage& oldStorage)
    {
        oldStorage.reset();
        if (m_count == m_capacity && !Grow(m_count, oldStorage))
            return false;
        ++m_count;
        return true;
    }

    // Overwrites the first element equal to the value with the last element.
    bool RemoveValue(T value)
    {
        for (int32_t i = 0; i < m_count; ++i) {
            if (m_items[i] == value) {
                RemoveAtUnordered(i);
                return true;
            }
        }
        return false;
    }

    // Removes the element at index (below count); the last element fills it.
    void RemoveAtUnordered(int32_t index)
    {
        --m_count;
        if (index < m_count)
            m_items[index] = m_items[m_count];
    }

    // Sets the count to n (a negative n counts as 0). New elements are not
    // cleared. The storage grows to n + grow step when it is too small, and
    // shrinks when allowed and more than grow step elements would stay
    // unused; the replaced storage goes to oldStorage. False when new storage
    // cannot be allocated; the array is then unchanged.
    bool SetCount(int32_t n, bool allowShrink, Storage& oldStorage)
    {
        oldStorage.reset();
        if (n <= 0) {
            if (allowShrink) {
                oldStorage = std::move(m_items);
                m_capacity = 0;
            }
            m_count = 0;
            return true;
        }
        if (n > m_count) {
            if (m_capacity < n && !Reallocate(int64_t{n} + m_growStep, m_count, oldStorage))
                return false;
        } else if (allowShrink && m_capacity - n > m_growStep) {
            if (!Reallocate(int64_t{n} + m_growStep, n, oldStorage))
                return false;
        }
        m_count = n;
        return true;
    }

    bool SetCount(int32_t n, bool allowShrink)
    {
        Storage old;
        return SetCount(n, allowShrink, old);
    }

    // Releases the storage: count 0, capacity 0; the grow step is kept.
    void Clear()
    {
        m_items.reset();
        m_count = 0;
        m_capacity = 0;
    }

    void Free() { Clear(); }

private:
    // Takes the other array's storage; the other is left empty.
    void TakeFrom(cDynArray& other)
    {
        m_items = std::move(other.m_items);
        m_count = std::exchange(other.m_count, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_growStep = other.m_growStep;
    }

    // Grows the full array by grow step + 1, copying the elements below gap
    // to the same places and those from gap on one place up (gap = count for
    // an append).
    bool Grow(int32_t gap, Storage& oldStorage)
    {
        Storage items;
        if (!Allocate(int64_t{m_capacity} + m_growStep + 1, items))
            return false;
        CopyElements(items.get(), m_items.get(), gap);
        CopyElements(items.get() + gap + 1, m_items.get() + gap, m_count - gap);
        m_capacity += m_growStep + 1;
        oldStorage = std::move(m_items);
        m_items = std::move(items);
        return true;
    }

    // New storage of the given capacity holding the first keep elements.
    bool Reallocate(int64_t capacity, int32_t keep, Storage& oldStorage)
    {
        Storage items;
        if (!Allocate(capacity, items))
            return false;
        CopyElements(items.get(), m_items.get(), keep);
        m_capacity = static_cast<int32_t>(capacity);
        oldStorage = std::move(m_items);
        m_items = std::move(items);
        return true;
    }

    static void CopyElements(T* to, const T* from, int32_t n)
    {
        if (n > 0)
            std::memcpy(to, from, sizeof(T) * static_cast<size_t>(n));
    }

    static bool Allocate(int64_t capacity, Storage& items)
    {
        if (capacity <= 0 || capacity > INT32_MAX)
            return false;
        items.reset(new (std::nothrow) T[static_cast<size_t>(capacity)]);
        return items != nullptr;
    }

    Storage m_items;
    int32_t m_count = 0;
    int32_t m_capacity = 0;
    int32_t m_growStep = kDefaultGrowStep;
};
