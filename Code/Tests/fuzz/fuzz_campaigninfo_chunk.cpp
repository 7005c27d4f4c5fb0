// libFuzzer target for the saved-game chunk "GameCampaignInfo": arbitrary
// bytes as the chunk. A refused chunk changes nothing; an accepted one leaves
// names of at most 259 characters, and the chunk it writes reads back to the
// same bytes.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzScratchFolder.h"
#include "core/ByteStream.h"
#include "scenario/cCampaignSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    cCampaignSystem& system = GetCampaignSystem();
    system.SetCurrentCampaign(u"Before");
    system.SetCurrentScenario(u"Scenario");
    system.ClearUnlockDone();
    std::vector<uint8_t> before, after, again;
    cByteWriter w0(before);
    system.Save(w0);
    cByteReader in(data, size);
    if (!system.Load(in))
    {
        cByteWriter w1(after);
        system.Save(w1);
        if (after != before)
            __builtin_trap();
        return 0;
    }
    if (std::u16string(system.GetCurrentCampaign()).size() > cCampaignSystem::kMaxName ||
        std::u16string(system.GetCurrentScenario()).size() > cCampaignSystem::kMaxName)
        __builtin_trap();
    cByteWriter w1(after);
    system.Save(w1);
    cByteReader back(after.data(), after.size());
    if (!system.Load(back))
        __builtin_trap();
    cByteWriter w2(again);
    system.Save(w2);
    if (again != after)
        __builtin_trap();
    return 0;
}
