// The round trip of the record fuzz targets: the loaded object is saved, the
// bytes load into a fresh object (load may check it further) and that one
// saves to the same bytes; anything else aborts.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ByteStream.h"

template <class T, class Save, class Load> void RequireSameSaveAgain(const T& first, Save save, Load load)
{
    std::vector<uint8_t> saved;
    {
        cByteWriter out(saved);
        save(first, out);
    }
    T second;
    cByteReader again(saved.data(), saved.size());
    if (!load(second, again))
        std::abort();
    std::vector<uint8_t> resaved;
    {
        cByteWriter out(resaved);
        save(second, out);
    }
    if (resaved != saved)
        std::abort();
}
