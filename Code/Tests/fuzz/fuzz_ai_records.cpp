// libFuzzer target for the records a computer house keeps in a saved game: the
// first byte chooses the record (the controller, its behavior manager, the
// political behavior or the vassal behavior), the rest is the record. A record
// that loads saves, loads into a fresh controller and saves to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzScratchFolder.h"
#include "ai/cAIPlayer.h"
#include "ai/cPoliticalBehavior.h"
#include "ai/cResourceBehaviorManager.h"
#include "ai/cVassalBehavior.h"
#include "core/ByteStream.h"

namespace
{
enum : uint8_t
{
    RECORD_CONTROLLER,
    RECORD_MANAGER,
    RECORD_POLITICS,
    RECORD_VASSAL,
    RECORD_COUNT,
};

bool LoadRecord(cAIPlayer& ai, uint8_t kind, cByteReader& in)
{
    cResourceBehaviorManager& m = ai.GetBehaviorManager();
    switch (kind)
    {
    case RECORD_CONTROLLER:
        return ai.Load(in);
    case RECORD_MANAGER:
        return m.Load(in);
    case RECORD_POLITICS:
        return m.GetPoliticalBehavior()->Load(in);
    default:
        return m.GetVassalBehavior()->Load(in);
    }
}

std::vector<uint8_t> SaveRecord(cAIPlayer& ai, uint8_t kind)
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    cResourceBehaviorManager& m = ai.GetBehaviorManager();
    switch (kind)
    {
    case RECORD_CONTROLLER:
        ai.Save(out);
        break;
    case RECORD_MANAGER:
        m.Save(out);
        break;
    case RECORD_POLITICS:
        m.GetPoliticalBehavior()->Save(out);
        break;
    default:
        m.GetVassalBehavior()->Save(out);
        break;
    }
    return bytes;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    if (size < 1)
        return 0;
    const uint8_t kind = uint8_t(data[0] % RECORD_COUNT);
    cAIPlayer first(0, "none");
    cByteReader in(data + 1, size - 1);
    if (!LoadRecord(first, kind, in))
        return 0;
    // No more army IDs than the bytes could hold.
    if (first.GetBehaviorManager().GetPoliticalBehavior()->m_Armies.size() * 4 > size)
        std::abort();
    const std::vector<uint8_t> saved = SaveRecord(first, kind);
    cAIPlayer second(0, "none");
    cByteReader again(saved.data(), saved.size());
    if (!LoadRecord(second, kind, again) || again.Remaining() != 0)
        std::abort();
    if (SaveRecord(second, kind) != saved)
        std::abort();
    return 0;
}
