// cCappedStringList: owned copies of wide strings with a fixed capacity; when
// full, adding a string drops the oldest ones.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class cCappedStringList {
public:
    // Length of the line buffer of ReadFromStream, terminator included.
    static constexpr int kLineBufferLength = 128;

    cCappedStringList() = default;

    // Room for capacity strings, none held. Strings held before are freed.
    void Init(int32_t capacity);

    int32_t Capacity() const { return m_capacity; }
    int32_t Count() const { return static_cast<int32_t>(m_strings.size()); }
    const std::u16string& Get(int32_t index) const { return m_strings[static_cast<size_t>(index)]; }

    // Stores a copy after the others; when the list is full the oldest
    // strings are dropped first to make room. A list of capacity 0 keeps
    // nothing.
    void Add(std::u16string_view text);

    // Frees the n oldest strings and moves the later ones down (n is limited
    // to the count).
    void DropOldest(int32_t n);

    // Frees every string; the capacity stays.
    void Clear() { m_strings.clear(); }

    // Frees the strings and the slots; capacity 0.
    void Destroy();

    // Adds the text line by line, as a wide text stream read one line at a
    // time into a buffer of 128 characters: each line ends at a line feed,
    // which is dropped; a last line without a line feed is still added. A
    // line too long for the buffer (more than 127 characters before its line
    // feed) ends the reading and is not added, nor is anything after it.
    void ReadFromStream(std::u16string_view text);

private:
    int32_t m_capacity = 0;
    std::vector<std::u16string> m_strings;
};
