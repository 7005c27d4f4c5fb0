#include "shell/Patterns.h"

#include <vector>

#include "core/GSInterpreter.h"
#include "core/RandomGenerator.h"
#include "dialog/DlgSys.h"
#include "houses/cPlayerList.h"

cPatternSystem& GetPatternSystem()
{
    static cPatternSystem s_Patterns;
    return s_Patterns;
}

RandomGenerator& GetSetupRandom()
{
    // The game's generator, seeded by the game object's start.
    return g_randomGenerator;
}

void cPatternSystem::Clear()
{
    for (Entry& e : m_Entries)
        e.m_uFlags &= static_cast<uint8_t>(~(FLAG_MARK_2 | FLAG_TAKEN | FLAG_MARK_8));
}

int32_t cPatternSystem::RandomFreePattern(RandomGenerator& random) const
{
    std::vector<int32_t> free;
    for (int32_t i = 0; i < kPatternCount; ++i)
        if ((m_Entries[i].m_uFlags & FLAG_DEFINED) && !(m_Entries[i].m_uFlags & FLAG_TAKEN))
            free.push_back(i);
    if (free.empty())
        return -1;
    if (free.size() == 1)
        return free[0];
    return free[static_cast<size_t>(random.Range(0, static_cast<int32_t>(free.size()) - 1))];
}

int32_t cPatternSystem::LeastUsedPattern(const cPlayerList& players) const
{
    int32_t best = -1, bestCount = 0;
    for (int32_t i = 0; i < kPatternCount; ++i)
    {
        const uint8_t f = m_Entries[i].m_uFlags;
        if (!(f & FLAG_DEFINED) || (f & (FLAG_MARK_2 | FLAG_MARK_8)))
            continue;
        int32_t count = 0;
        for (int32_t h = 0; h < players.GetCount(); ++h)
        {
            const cPlayer* pHouse = players.GetPlayer(h);
            if (pHouse && !(pHouse->m_uFlags & cPlayer::FLAG_OUT_OF_GAME) && pHouse->HasHeraldryPattern(i))
                ++count;
        }
        if (best < 0 || count < bestCount)
            best = i, bestCount = count;
    }
    return best;
}

namespace
{
int32_t SF_patternsystem_clear(GSInterpreter*)
{
    GetPatternSystem().Clear();
    return 0;
}

int32_t SF_patternsystem_setdata(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    const char16_t* pToken = p->PopString();
    int32_t index = 0;
    if (!p->PopInteger(index))
        return 0;
    cPatternSystem::Entry* pEntry = GetPatternSystem().GetEntry(index);
    if (!pEntry)
        return 0;
    pEntry->m_Name = pName ? pName : u"";
    const char16_t* pText = pToken ? DlgSys::GetTokenText(pToken) : nullptr;
    pEntry->m_DisplayText = pText ? pText : u"";
    pEntry->m_uFlags |= cPatternSystem::FLAG_DEFINED;
    return 0;
}

int32_t SF_patternsystem_getdata(GSInterpreter* p)
{
    int32_t index = 0, what = 0;
    const bool bIndex = p->PopInteger(index);
    if (!p->PopInteger(what) || !bIndex)
        return 0;
    const cPatternSystem::Entry* pEntry = GetPatternSystem().GetEntry(index);
    if (!pEntry)
        return 0;
    if (what == 0)
        p->PushString(pEntry->m_DisplayText.c_str());
    else if (what == 1)
        p->PushInteger(pEntry->m_uFlags);
    return 0;
}
}  // namespace

const GSOperatorEntry g_PatternFunctions[] = {
    {"patternsystem_clear", SF_patternsystem_clear},
    {"patternsystem_setdata", SF_patternsystem_setdata},
    {"patternsystem_getdata", SF_patternsystem_getdata},
    {nullptr, nullptr},
};
