// Appending to the runtime's hot lists (the changed set, the pending rules):
// the growth of the vector is out of line, so the append itself is a compare
// and two stores and the functions that append keep few registers.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// Makes room for more elements, then appends the value.
template <class T>
[[gnu::noinline]] void GrowAndAppend(std::vector<T>& v, T value)
{
    v.reserve(std::max<size_t>(64, 2 * v.capacity()));
    v.push_back(value);
}

template <class T>
inline void AppendFast(std::vector<T>& v, T value)
{
    if (v.size() == v.capacity()) [[unlikely]]
        return GrowAndAppend(v, value);
    if (v.size() == v.capacity())
        __builtin_unreachable();   // room is left, as tested above
    v.push_back(value);
}
