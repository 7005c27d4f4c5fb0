// What the sound layer was asked to do, for tests and for end-to-end runs of
// the game: every sample started, stopped, ended or refused (a file image
// that does not decode), every stream opened, started, paused, closed or
// refused (a missing or broken file). The record is off until a test starts
// it; GAME_MILES_RECORD names a file that gets one line per event as well
// ("what<TAB>handle<TAB>name<TAB>volume<TAB>pan<TAB>rate<TAB>loops").
//
// Tests may also take the mixing off the mixer thread and mix a number of
// frames themselves, so that samples end when the test says.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sMilesEvent
{
    std::string what;  // "start", "stop", "end", "refuse", "open stream", "start stream",
                       // "pause stream", "resume stream", "close stream", "refuse stream"
    int32_t handle = -1;  // the sample's or stream's number in its driver, from 0
    std::string name;     // the file read, or the stream's file
    float volume = 0.0f;  // the louder channel's level
    float pan = 0.5f;
    int32_t rate = 0;
    int32_t loops = 0;
};

// Starts (clears) or stops the in-memory record; at most kMaxMilesEvents are kept.
constexpr size_t kMaxMilesEvents = 100000;
void MilesRecordStart();
void MilesRecordStop();
std::vector<sMilesEvent> MilesRecordTake();
size_t MilesRecordCount(const char* pWhat);

// Mixing by the test: while manual, the mixer thread mixes nothing and
// MilesMix mixes the frames given (at the driver's rate) into the output.
void MilesSetManualMixing(bool bManual);
void MilesMix(int32_t frames);
// The peak of the last frames mixed (0..32767), for tests that want sound.
int32_t MilesLastPeak();
