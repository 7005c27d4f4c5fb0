// Profile timers: cProfileTimer measures how long a stretch of work takes
// (last and smoothed duration, in counter ticks); cProfileTimerSet holds six
// fixed timers for the frame code and any number of named ones, and reports
// the named ones when it is destroyed.
#pragma once

#include "core/GSObject.h"
#include "core/cNameHashTable.h"

#include <cstdint>

class cProfileTimer
{
public:
    // First-sample flag set; total, last and average 0.
    void Reset();
    // Start = the counter; the first start too until the first stop.
    void Start();
    // Ticks since Start, added to the total. The first measurement is taken
    // as it is; later ones are smoothed: average = (3 * average + new) / 4.
    float Stop();

    bool m_bFirstSample = true;
    int64_t m_iFirstStart = 0;
    int64_t m_iStart = 0;
    int64_t m_iTotal = 0;
    float m_fLast = 0.0f;
    float m_fAverage = 0.0f;
};

class cProfileTimerSet
{
public:
    static constexpr int32_t kFixedTimers = 6;
    static constexpr uint32_t kNameBuckets = 23;
    // Narrowest name column of a report.
    static constexpr int32_t kMinNameWidth = 15;

    cProfileTimerSet();
    // Reports the named timers to the debugger output, then frees the table.
    ~cProfileTimerSet();
    cProfileTimerSet(const cProfileTimerSet&) = delete;
    cProfileTimerSet& operator=(const cProfileTimerSet&) = delete;

    // The process-wide set, created on first use and reported at exit.
    static cProfileTimerSet& Instance();

    // Writes one line per named timer, in the order they were first started:
    // to the debugger output, or appended to the file when one is named.
    // Every named timer is deleted.
    void Report(const char* fileName = nullptr);

    cProfileTimer m_aFixed[kFixedTimers];
    cNameHashTable<cProfileTimer*> m_Named;
    float m_afResults[2] = {};
    int64_t m_iFrequency = 0;
    float m_fFrequency = 0.0f;
    int64_t m_iTicksPerMs = 1;
    float m_fTicksPerMs = 1.0f;
};

// The timer of that name (at most 255 characters, compared without regard to
// case), created reset on first use; null only when it cannot be allocated.
cProfileTimer* FindProfileTimer(cProfileTimerSet* set, const char16_t* name);

// Script operators: name startprofiletimer / name stopprofiletimer run Start
// and Stop on that named timer of the process-wide set.
int32_t GSOp_startprofiletimer(GSInterpreter* pInterp);
int32_t GSOp_stopprofiletimer(GSInterpreter* pInterp);

// Times the enclosing block as the named profile timer of the process-wide set.
class cProfileScope
{
public:
    explicit cProfileScope(const char16_t* name) : m_pTimer(FindProfileTimer(&cProfileTimerSet::Instance(), name))
    {
        if (m_pTimer)
            m_pTimer->Start();
    }
    ~cProfileScope()
    {
        if (m_pTimer)
            m_pTimer->Stop();
    }
    cProfileScope(const cProfileScope&) = delete;
    cProfileScope& operator=(const cProfileScope&) = delete;

private:
    cProfileTimer* m_pTimer;
};
