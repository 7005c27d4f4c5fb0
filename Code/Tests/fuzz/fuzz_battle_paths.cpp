// libFuzzer target for the battle path planner: the bytes give a grid (64 or
// 128 cells wide, up to 64 high, its blocked rectangles), up to four
// containers with doors and links, and a run of requests between points or
// containers with any sizes (what a peer's order can name, off the grid
// included). Every answer is 1, 0 or -1; a path has 2 to 128 waypoints, its
// ordinary ones on the grid (one container
// waypoint from a container to itself) with a half-width of at least -6 and its
// container ones naming a container of the grid; the copy runs start first;
// a straight path is two waypoints.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "../BattlePathFixture.h"
#include "FuzzScratchFolder.h"
#include "battle/cBattleGrid.h"
#include "battle/cBattlePathPlanner.h"
#include "battle/cCompanyPath.h"
#include "core/cFixed.h"

namespace
{
struct sReader
{
    const uint8_t* data;
    size_t size;
    uint8_t Byte()
    {
        if (!size)
            return 0;
        --size;
        return *data++;
    }
    float Float(float scale) { return (float(Byte()) - 16.0f) * scale; }
};

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    fuzzscratch::UseScratchFolder();
    static bool tables = (BuildTrigTables(), BuildAtanTable(), true);
    (void)tables;
    sReader in{bytes, size};
    const int32_t width = (in.Byte() & 1) ? 128 : 64;
    const int32_t height = 1 + in.Byte() % 64;
    cBattleGrid grid(width, height);
    for (int32_t n = in.Byte() % 24; n > 0; --n)
    {
        const int32_t x = in.Byte() % width, y = in.Byte() % height;
        const int32_t w = 1 + in.Byte() % 32, h = 1 + in.Byte() % 32;
        grid.SetCellFlags({x, y}, {std::min(width, x + w), std::min(height, y + h)}, BATTLE_CELL_BLOCKED, 0, true);
    }
    grid.RebuildDerivedMaps();

    std::vector<std::unique_ptr<battle_path_fixture::sPathContainer>> containers;
    for (int32_t n = in.Byte() % 5; n > 0; --n)
    {
        auto c = std::make_unique<battle_path_fixture::sPathContainer>(in.Float(3.0f) + width * 3.0f,
                                                                        in.Float(3.0f) + height * 3.0f);
        for (int32_t d = in.Byte() % 4; d > 0; --d)
            c->AddDoor(grid, in.Float(0.5f), in.Float(0.5f), in.Float(1.0f), in.Float(1.0f));
        if (in.Byte() & 1)
            c->container->SetDoorsUsable(false);
        containers.push_back(std::move(c));
    }
    for (size_t i = 1; i < containers.size(); ++i)
        if (in.Byte() & 1)
            containers[i]->container->LinkOneWay(containers[in.Byte() % i]->container.get());

    auto end = [&](uint8_t kind) {
        if (!containers.empty() && kind % 5 == 0)
            return sBattlePathEnd::Container(containers[kind % containers.size()]->container.get());
        const float x = in.Float(float(width) / 40.0f) * 6.0f + width * 3.0f;
        const float y = in.Float(float(height) / 40.0f) * 6.0f + height * 3.0f;
        return sBattlePathEnd::Point(x, y);
    };
    cCompanyPath path;
    for (int32_t r = 0; r < 8 && in.size; ++r)
    {
        const sBattlePathEnd from = end(in.Byte()), to = end(in.Byte());
        const float wide = in.Float(2.0f), minSize = float(in.Byte() % 16);
        const bool useContainers = in.Byte() & 1;
        const int32_t result = FindBattlePath(from, to, wide, minSize, useContainers, grid);
        Check(result >= -1 && result <= 1);
        const cBattlePathPlanner& planner = cBattlePathPlanner::Get();
        if (result != 1)
        {
            Check(planner.GetWaypointCount() == 0);
            continue;
        }
        const int32_t count = planner.GetWaypointCount();
        // A container to itself is the one container waypoint.
        Check(count >= (from.container && from.container == to.container ? 1 : 2) &&
              count <= cBattlePathPlanner::kMaxWaypoints);
        CopyBattlePath(path);
        Check(path.GetWaypointCount() == count);
        for (int32_t i = 0; i < count; ++i)
        {
            const sCompanyWaypoint& w = path.GetWaypoint(i);
            Check(std::memcmp(&w, &planner.GetWaypoint(count - 1 - i), sizeof(w)) == 0);
            if (w.IsContainer())
            {
                bool known = false;
                for (const auto& c : containers)
                    known = known || c->container.get() == w.container;
                Check(known && w.z == 10.0f);
                continue;
            }
            Check(std::isfinite(w.x) && std::isfinite(w.y) && std::isfinite(w.z));
            Check(w.x >= 0.0f && w.y >= 0.0f && w.x <= width * 6.0f && w.y <= height * 6.0f && w.z >= -6.0f);
        }
        // The follower's queries stay finite along any path.
        const cVector2f probe(in.Float(4.0f) + width * 3.0f, in.Float(4.0f) + height * 3.0f);
        const int32_t segment = path.FindNearestSegment(0, probe);
        Check(segment >= 0 && segment <= std::max(0, count - 2));
        const cVector2f behind = path.PlaceBehind(probe, in.Float(2.0f), in.Float(0.5f), segment);
        const cVector2f inside = path.ClampToCorridor(probe, segment, in.Float(1.0f), float(in.Byte() % 8));
        Check(std::isfinite(behind.x) && std::isfinite(behind.y) && std::isfinite(inside.x) &&
              std::isfinite(inside.y));
        if (!from.IsContainer() && !to.IsContainer() &&
            FindStraightBattlePath(from.point, to.point, wide, minSize, grid))
            Check(planner.GetWaypointCount() == 2);
    }
    return 0;
}
