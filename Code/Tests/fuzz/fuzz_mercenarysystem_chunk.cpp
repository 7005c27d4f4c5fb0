// libFuzzer target for the body of the "GameMercenarySystem" chunk. A body
// that loads holds no more records than its bytes can, relinks without a
// vassal system (every mercenary then has none, every listed ID at most once
// in both lists together), and saves to bytes that load and save again the same.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "RoundTripFuzz.h"
#include "core/ByteStream.h"
#include "resource/cMercenary.h"
#include "resource/cMercenarySystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cMercenarySystem first;
    cByteReader in(data, size);
    if (!first.Load(in))
        return 0;
    // A record is at least 21 bytes.
    if (size_t(first.GetMercenaryCount()) * 21 > size)
        std::abort();
    first.RelinkAfterLoad();
    std::set<const cMercenary*> listed;
    for (const auto* list : {&first.GetHiredList(), &first.GetUnhiredList()})
        for (const cMercenary* m : *list)
            if (!m || m->m_pVassal || !listed.insert(m).second || first.FindMercenaryByID(m->m_iID) != m)
                std::abort();
    RequireSameSaveAgain(
        first, [](const cMercenarySystem& s, cByteWriter& out) { s.Save(out); },
        [](cMercenarySystem& s, cByteReader& r) {
            if (!s.Load(r))
                return false;
            s.RelinkAfterLoad();
            return true;
        });
    return 0;
}
