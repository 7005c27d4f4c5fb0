// libFuzzer target for the composite sound table
// ("Audio\CompositeSoundDB.txt"): arbitrary bytes as the table. Every listed
// sound is valid, sits at its list position, is found by its path (compared
// without case) and appears once; out-of-range categories are empty.
#include "SoundTableFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cCompositeSoundDatabase db;
    if (!db.LoadText(data, size))
        __builtin_trap();  // no cell stops the load
    size_t listed = 0;
    for (int32_t c = 0; c < kSoundCategoryCount; ++c) {
        for (int32_t i = 0; i < db.GetCompositeCount(c); ++i) {
            const cSoundCategory* s = db.GetComposite(c, i);
            if (!s || !s->IsValid() || s->m_iCategory != c || s->m_iListPosition != i ||
                !soundfuzz::IsAudioPath(s->m_Path) || db.FindComposite(s->m_Path) != s)
                __builtin_trap();
            ++listed;
        }
        const cSoundCategory* r = db.RandomComposite(c);
        if ((r == nullptr) != (db.GetCompositeCount(c) == 0) || (r && r->m_iCategory != c))
            __builtin_trap();
    }
    if (listed != db.GetInsertionOrder().size() || db.GetCompositeCount(-1) || db.GetCompositeCount(8) ||
        db.GetComposite(0, -1) || db.RandomComposite(8))
        __builtin_trap();
    return 0;
}
