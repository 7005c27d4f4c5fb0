// The mounted archives, addressed by index: 0 is "gs.ipq" (game scripts),
// 1 is "tdf.ipq" (data tables). The list does not own the archives.
#pragma once

#include "core/cDynArray.h"

#include <cstdint>

class cArchive;

class cArchiveList {
public:
    // Reads the archive's index, then appends it whether or not the index
    // could be read (an archive whose file is missing finds nothing). False
    // when the list cannot grow.
    bool Add(cArchive* pArchive);

    // The archive at index; null when index < 0 or index >= count.
    cArchive* Get(int32_t index) const;
    int32_t Count() const { return m_Archives.Count(); }

    // The process-wide list the loader's fallback reads.
    static cArchiveList& Global();

private:
    cDynArray<cArchive*> m_Archives;
};
