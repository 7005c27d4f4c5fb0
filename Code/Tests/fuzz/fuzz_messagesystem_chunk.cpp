// libFuzzer target for the body of the "GameMessageSystem" chunk. A body that
// fails to load leaves no more texts than its bytes could hold; one that
// loads saves, loads again into a fresh system and saves to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "RoundTripFuzz.h"
#include "core/ByteStream.h"
#include "interface/cUIMessageSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cUIMessageSystem first;
    cByteReader in(data, size);
    const bool bLoaded = first.Load(in);
    // Every log text, message and line takes at least four bytes of the chunk.
    const size_t records = first.GetLogTexts().size() + first.GetPending().size() + first.GetEntryLog().size() +
                           first.GetShown().size();
    if (records > size / 4)
        std::abort();
    for (const cUIMessage& m : first.GetPending())
        if (m.m_Text.size() > size_t(cBaseMessageSystem::kMaxTextLength))
            std::abort();
    if (!bLoaded)
        return 0;
    RequireSameSaveAgain(
        first, [](const cUIMessageSystem& s, cByteWriter& out) { s.Save(out); },
        [](cUIMessageSystem& s, cByteReader& again) { return s.Load(again) && again.Remaining() == 0; });
    return 0;
}
