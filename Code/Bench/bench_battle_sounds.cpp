// Battle event sound benchmark: one battle frame's event step with 1,000
// queued event sounds (the shipped tables' events in turn, on 32 free slots,
// at most 16 a frame), against a frame of 16.7 ms. Once with every category
// merging 4 events into a composite, once with no merging (everything is
// offered to the output). The best of several rounds, as time per frame and
// its share of the frame.
//
//   bench_battle_sounds [frames [rounds]]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "client/cClientGameObject.h"
#include "core/FileSystem.h"
#include "sound/BattleSounds.h"
#include "sound/cSoundOutput.h"

namespace {

// Feeds the battle sound code a fixed load of events and measures what one frame of it costs, with
// no audio device involved. A null output stands in for the real one: it reports free slots, a
// fixed camera and a clock that stands still, and counts the plays it is offered. Run queues the
// events and then updates them, frame after frame; main repeats it for each merge setting and
// keeps the fastest round. The output must be set before the runs and unset before it goes out of
// scope.
constexpr int kEventsPerFrame = 1000;
constexpr double kFrameMs = 16.7;

// Takes every play and forgets it.
struct NullOutput final : cSoundOutput
{
    bool PlaySample(const sSoundPlay&) override { ++plays; return true; }
    int32_t SlotCount() const override { return 32; }
    // With nothing ever playing, all 32 slots look free in each frame, so no frame is held back by
    // the sounds of the one before.
    int32_t PlayingSamples() const override { return 0; }
    bool StartStream(const char16_t*, int32_t, int32_t) override { return true; }
    void StopStream(int32_t) override {}
    bool IsStreamPlaying(int32_t) const override { return true; }
    void SetStreamVolumePan(int32_t, float, float) override {}
    void SetStreamPitch(int32_t, float) override {}
    bool IsMusicOn() const override { return true; }
    bool IsBattleSound() const override { return true; }
    int32_t MusicVolume() const override { return 100; }
    int32_t EffectsVolume() const override { return 100; }
    void GetCamera(float eye[3], float lookAt[3]) const override
    {
        eye[0] = -120.0f, eye[1] = -90.0f, eye[2] = 150.0f;
        lookAt[0] = lookAt[1] = lookAt[2] = 0.0f;
    }
    uint32_t TickCount() const override { return 0; }
    // 15 ticks a second, with the fraction cut off: 0.5 s gives 7.
    int32_t ToTicks(double s) const override { return int32_t(s * 15.0); }
    long plays = 0;
};

// Returns the seconds for all the frames. Needs at least one name, because the index is taken
// modulo their number, and at least kEventsPerFrame objects. The plays add up in the output, so
// the caller sets its counter to zero first.
double Run(cBattleEventSounds& events, const std::vector<std::string>& names,
           std::vector<std::unique_ptr<cClientGameObject>>& objects, long frames, long& plays, NullOutput& out)
{
    const auto t0 = std::chrono::steady_clock::now();
    for (long f = 0; f < frames; ++f) {
        // The queueing is timed along with the update. With ten names, event 23 plays name 3 on
        // object 23, so each object has one event a frame.
        for (int i = 0; i < kEventsPerFrame; ++i)
            events.PlayObjectSound(names[size_t(i) % names.size()].c_str(), objects[size_t(i)].get(), false, 0);
        events.UpdateEvents();
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    plays = out.plays;
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    const long frames = argc > 1 ? std::max(1L, std::atol(argv[1])) : 300L;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    cFileSystem::SetInstallFolder(std::string(GAME_SOURCE_DIR) + "/Data");
    NullOutput out;
    SetSoundOutput(&out);
    LoadSoundTables();
    const cSingleEventSoundDatabase& singles = SingleEventSounds();
    std::vector<std::string> names;
    // Names that the loaded tables lack are left out, and the remaining ones share the 1,000
    // events between them.
    for (const char* n : {"Bowmen_Fire", "Soldier_Die", "Footman_Armored_Attack_Medium", "LightFootman_Movement_Walk",
                          "Catapult_Fire", "Catapult_Destroyed", "Catapult_Moving", "BoilingOil_Splash",
                          "eSoundType_Wallcollapse", "Drawbridge"})
        if (singles.FindEventByName(n))
            names.push_back(n);
    if (names.empty()) {
        std::fprintf(stderr, "no sound tables under %s/Data\n", GAME_SOURCE_DIR);
        return 1;
    }
    std::vector<std::unique_ptr<cClientGameObject>> objects;
    for (int i = 0; i < kEventsPerFrame; ++i)
        objects.push_back(std::make_unique<cClientGameObject>());

    cBattleEventSounds& events = BattleEventSounds();
    // The setting stays in the shared sound object, so each pass sets it anew for every category
    // before timing.
    for (int merge : {4, 0}) {
        for (int32_t c = 0; c < kSoundCategoryCount; ++c)
            events.SetSinglesPerComposite(c, merge);
        double best = 1e30;
        long plays = 0;
        for (int r = 0; r < rounds; ++r) {
            out.plays = 0;
            // The time kept is that of the fastest round, but plays is overwritten each time and
            // ends as the last round's count.
            best = std::min(best, Run(events, names, objects, frames, plays, out));
        }
        // A best round of 0.6 s over 300 frames is 2 ms a frame, about 12 % of 16.7 ms.
        const double ms = best / double(frames) * 1e3;
        std::printf("battle event step, %d events, merge %d   %8.3f ms/frame  %6.2f %% of %.1f ms  (%.1f plays a frame, "
                    "best of %d x %ld frames)\n",
                    kEventsPerFrame, merge, ms, ms / kFrameMs * 100.0, kFrameMs, double(plays) / double(frames), rounds,
                    frames);
    }
    // Done while the objects and the output still exist, since both are locals of main that the
    // sound code was given pointers to.
    events.ClearInstances();
    SetSoundOutput(nullptr);
    return 0;
}
