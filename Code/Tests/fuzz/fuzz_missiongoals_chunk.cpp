// libFuzzer target for the body of the "GameMissionGoals" chunk. The first byte
// picks the save version the body is read at (odd: 18, without house and
// group; even: the current one). A body that fails leaves the lists as they
// were; one that loads saves, loads again and saves to the same bytes, and at
// the current version saves to no more bytes than it was read from (texts are
// cut at an embedded zero).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/ByteStream.h"
#include "scenario/cScenarioGoalList.h"
#include "shell/cSerializeGame.h"

namespace
{
std::vector<uint8_t> Save(const cScenarioGoalList& list)
{
    cByteWriter out;
    list.Save(out);
    return out.Take();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int32_t version = (data[0] & 1) ? cMissionGoal::kHouseGroupSaveVersion - 1 : kSaveVersion;
    cScenarioGoalList first;
    std::unique_ptr<cMissionGoal> kept(CreateMissionGoal(cMissionGoal::TYPE_FIEF, true));
    kept->m_iNumber = 12345;
    first.AddGoal(std::move(kept), true);
    cByteReader in(data + 1, size - 1);
    if (!first.Load(in, version))
    {
        if (first.GetGoalCount(true) != 1 || first.GetGoalCount(false) != 0 ||
            first.GetGoal(0, true)->m_iNumber != 12345)
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> saved = Save(first);
    if (version == kSaveVersion && saved.size() > size - 1 - in.Remaining())
        std::abort();
    cScenarioGoalList second;
    cByteReader again(saved.data(), saved.size());
    if (!second.Load(again, kSaveVersion) || again.Remaining() != 0 ||
        second.GetGoalCount(true) != first.GetGoalCount(true) ||
        second.GetGoalCount(false) != first.GetGoalCount(false))
        std::abort();
    for (bool win : {true, false})
        for (int32_t i = 0; i < first.GetGoalCount(win); ++i)
        {
            const cMissionGoal& a = *first.GetGoal(i, win);
            const cMissionGoal& b = *second.GetGoal(i, win);
            if (a.GetTypeID() != b.GetTypeID() || a.m_iHouse != b.m_iHouse || a.m_iGroup != b.m_iGroup)
                std::abort();
        }
    if (Save(second) != saved)
        std::abort();
    return 0;
}
