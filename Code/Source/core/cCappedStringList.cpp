/*
 * Keeps the latest strings up to a set capacity, the oldest at index 0. Init must come before Add,
 * since a new or destroyed list has capacity 0 and ignores additions. ReadFromStream splits a text
 * and passes each line to Add, so a long text leaves just its last lines.
 */
#include "core/cCappedStringList.h"

#include <algorithm>

void cCappedStringList::Init(int32_t capacity)
{
    Destroy();
    m_capacity = std::max<int32_t>(capacity, 0);
    m_strings.reserve(static_cast<size_t>(m_capacity));
}

void cCappedStringList::Add(std::u16string_view text)
{
    if (m_capacity <= 0)
        return;
    // With capacity 3 and 3 strings held, 3 - 3 + 1 = 1 is dropped, which frees one place.
    if (Count() >= m_capacity)
        DropOldest(Count() - m_capacity + 1);
    m_strings.emplace_back(text);
}

void cCappedStringList::DropOldest(int32_t n)
{
    n = std::clamp<int32_t>(n, 0, Count());
    m_strings.erase(m_strings.begin(), m_strings.begin() + n);
}

void cCappedStringList::Destroy()
{
    m_strings.clear();
    m_strings.shrink_to_fit();
    m_capacity = 0;
}

void cCappedStringList::ReadFromStream(std::u16string_view text)
{
    constexpr size_t kMaxStored = kLineBufferLength - 1;
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t start = pos;
        size_t stored = 0;
        bool failed = false;
        for (;;) {
            if (pos == text.size())
                break; // end of the stream after some characters: the line counts
            if (text[pos] == u'\n') {
                ++pos;
                break;
            }
            // Tested after the line feed, so a line of exactly 127 characters still passes.
            if (stored == kMaxStored) {
                failed = true; // the buffer is full and no line feed follows
                break;
            }
            ++pos;
            ++stored;
        }
        if (failed)
            return;
        Add(text.substr(start, stored));
    }
}
