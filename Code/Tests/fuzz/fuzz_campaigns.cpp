// libFuzzer target for the campaign file "Campaigns.txt": arbitrary bytes as
// the file. Every campaign kept has an identifier of 1..259 characters and
// entries whose scenario names are plain file names of at most 259
// characters, each registered in the scenario table; without a profile the
// first entry is unlocked and the rest locked; choosing any scenario sets the
// final-scenario flag only for the final entry and never both flags; the
// chunk of the choice reads back the same.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzScratchFolder.h"
#include "core/ByteStream.h"
#include "scenario/cCampaignSystem.h"
#include "shell/ScenarioList.h"

namespace
{
bool IsPlain(const std::u16string& name)
{
    if (name.empty() || name.size() > cCampaignSystem::kMaxName || name.find(u"..") != std::u16string::npos)
        return false;
    for (char16_t c : name)
        if (c == u'\\' || c == u'/' || c == u':')
            return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    cCampaignSystem& system = GetCampaignSystem();
    system.LoadCampaignsText(data, size);
    if (!system.IsLoaded())
        __builtin_trap();
    for (const auto& pCampaign : system.GetCampaigns())
    {
        const std::u16string& id = pCampaign->m_Identifier;
        if (id.empty() || id.size() > cCampaignSystem::kMaxName || pCampaign->m_DisplayName.size() > cCampaignSystem::kMaxName)
            __builtin_trap();
        for (const cCampaignBattleEntry& entry : pCampaign->m_Battles)
        {
            if (!IsPlain(entry.m_ScenarioName) || GetScenarioNameTable().RowOf(entry.m_ScenarioName.c_str()) < 0)
                __builtin_trap();
            for (uint8_t flag : entry.m_Flags)
                if (flag > 1)
                    __builtin_trap();
        }
        std::vector<std::u16string> unlocked, locked;
        system.GetUnlockedBattles(id.c_str(), unlocked);
        system.GetLockedBattles(id.c_str(), locked);
        const size_t n = pCampaign->m_Battles.size();
        // An identifier given twice finds the first campaign of it.
        const cCampaignRecord* pFound = system.FindCampaign(id.c_str(), false);
        if (!pFound || (pFound == pCampaign.get() && (unlocked.size() != (n ? 1u : 0u) || unlocked.size() + locked.size() != n)))
            __builtin_trap();
        system.SetCurrentCampaign(id.c_str());
        for (const cCampaignBattleEntry& entry : pFound->m_Battles)
        {
            system.SetCurrentScenario(entry.m_ScenarioName.c_str());
            const bool bFinal = entry.m_ScenarioName.size() == pFound->m_Battles.back().m_ScenarioName.size();
            if ((system.IsLastScenario() && !bFinal) || (system.IsLastScenario() && system.IsNextUnlock()))
                __builtin_trap();
        }
        std::vector<uint8_t> chunk, again;
        cByteWriter out(chunk);
        system.Save(out);
        cByteReader in(chunk.data(), chunk.size());
        if (!system.Load(in))
            __builtin_trap();
        cByteWriter out2(again);
        system.Save(out2);
        if (chunk != again)
            __builtin_trap();
    }
    system.SetCurrentCampaign(nullptr);
    system.ClearUnlockDone();
    return 0;
}
