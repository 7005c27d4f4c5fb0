/*
 * Measures stretches of work in counter ticks and reports them in seconds. Script operators and
 * cProfileScope reach a timer through FindProfileTimer, which creates it in the set's name table
 * on first use; Start and Stop then work on that timer alone. Report drains the table into a list,
 * sorts it by first start, prints it and deletes the timers, so a pointer obtained earlier must
 * not be used after a report.
 */
#include "core/cProfileTimerSet.h"

#include "core/GSInterpreter.h"
#include "core/GSPlatform.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "core/cFrameTimer.h"
#include "core/cLogFile.h"

#include <algorithm>
#include <new>
#include <utility>

void cProfileTimer::Reset()
{
    m_bFirstSample = true;
    m_iTotal = 0;
    m_fLast = 0.0f;
    m_fAverage = 0.0f;
}

void cProfileTimer::Start()
{
    m_iStart = ReadCounter();
    if (m_bFirstSample)
        m_iFirstStart = m_iStart;
}

float cProfileTimer::Stop()
{
    const int64_t diff = ReadCounter() - m_iStart;
    m_iTotal += diff;
    const float ticks = static_cast<float>(diff);
    // The first sample seeds the average, which would otherwise climb slowly from 0.
    if (m_bFirstSample) {
        m_fLast = m_fAverage = ticks;
        m_bFirstSample = false;
    } else {
        m_fLast = ticks;
        // An average of 100 and a new sample of 200 give (300 + 200) / 4 = 125.
        m_fAverage = (3.0f * m_fAverage + ticks) / 4.0f;
    }
    return ticks;
}

cProfileTimerSet::cProfileTimerSet() : m_Named(kNameBuckets, false)
{
    for (cProfileTimer& timer : m_aFixed)
        timer.Reset();
    m_iFrequency = CounterFrequency();
    if (m_iFrequency <= 0) {
        GSDebugOutput(u"No high performance timer available!\n");
        m_iFrequency = 1000;
    }
    m_fFrequency = static_cast<float>(m_iFrequency);
    // The integer division yields 0 for a frequency below 1000, hence the floor of 1.
    m_iTicksPerMs = std::max<int64_t>(m_iFrequency / 1000, 1);
    m_fTicksPerMs = static_cast<float>(m_iTicksPerMs);
}

cProfileTimerSet::~cProfileTimerSet()
{
    Report();
    m_Named.Destroy();
}

cProfileTimerSet& cProfileTimerSet::Instance()
{
    static cProfileTimerSet s_Set;
    return s_Set;
}

void cProfileTimerSet::Report(const char* fileName)
{
    using Entry = cNamedValue<cProfileTimer*>;
    cNamedValueList<cProfileTimer*> timers;
    int32_t width = kMinNameWidth;
    {
        cNameHashTableIterator<cProfileTimer*> it(m_Named);
        Entry entry;
        // TakeCurrent unlinks each entry, so ownership of the timer passes to this function and
        // the table ends up empty.
        while (it.TakeCurrent(entry.key, entry.value)) {
            if (!timers.PushBack(entry)) {
                // The table has already let go of this timer and the list did not take it, so
                // nothing else would free it.
                delete entry.value;
                continue;
            }
            width = std::max(width, static_cast<int32_t>(WStrLen(entry.key.name)));
        }
    }
    if (timers.IsEmpty())
        return;
    GSDebugOutput(u"Metrics: profile timers (named):\r\n");

    // Insertion sort by first start, taking each entry from the tail end
    // backwards past every following entry that does not start later.
    using Node = cNamedValueList<cProfileTimer*>::Node;
    // Items are swapped while the nodes stay in place, so node->prev remains valid for the outer
    // loop. First starts 30, 10, 20 become 10, 20, 30 when the 30 is carried past both others.
    for (Node* node = timers.Tail(); node; node = node->prev)
        for (Node* at = node; at->next && at->next->item.value->m_iFirstStart <= at->item.value->m_iFirstStart;
             at = at->next)
            std::swap(at->item, at->next->item);

    char16_t format[128];
    // Doubled percent signs survive this pass: a width of 15 turns the name column into %15s,
    // ready for the per-timer call below.
    WFormatBuf(format, sizeof(format) / sizeof(format[0]),
               u"    %%%ds:  avg(s): %%9.3f  last(s): %%9.3f  total(s): %%10.3f\n", width);
    const std::u16string logName = fileName ? WFormat(u"%hs", fileName) : std::u16string();
    const double frequency = static_cast<double>(m_iFrequency);
    for (Node* node = timers.Head(); node; node = node->next) {
        cProfileTimer* timer = node->item.value;
        // Wide enough for the longest name (255) and the figures.
        char16_t line[cNameHashKey::kMaxLength + 128];
        WFormatBuf(line, sizeof(line) / sizeof(line[0]), format, node->item.key.name,
                   static_cast<double>(timer->m_fAverage) / frequency, static_cast<double>(timer->m_fLast) / frequency,
                   static_cast<double>(timer->m_iTotal) / frequency);
        if (fileName)
            LogPrintf(logName.c_str(), u"a", u"%s", line);
        else
            GSDebugOutput(line);
        // The list frees only its nodes, not the timers they point to.
        delete timer;
    }
}

cProfileTimer* FindProfileTimer(cProfileTimerSet* set, const char16_t* name)
{
    if (!set)
        return nullptr;
    const cNameHashKey key(name);
    cProfileTimer* timer = nullptr;
    if (set->m_Named.Find(key, timer))
        return timer;
    timer = new (std::nothrow) cProfileTimer;
    if (!timer)
        return nullptr;
    timer->Reset();
    if (!set->m_Named.Insert(key, timer)) {
        // A failed insert leaves the new timer without an owner.
        delete timer;
        return nullptr;
    }
    return timer;
}

int32_t GSOp_startprofiletimer(GSInterpreter* pInterp)
{
    if (const char16_t* name = pInterp->PopString())
        if (cProfileTimer* timer = FindProfileTimer(&cProfileTimerSet::Instance(), name))
            timer->Start();
    return 0;
}

int32_t GSOp_stopprofiletimer(GSInterpreter* pInterp)
{
    if (const char16_t* name = pInterp->PopString())
        if (cProfileTimer* timer = FindProfileTimer(&cProfileTimerSet::Instance(), name))
            timer->Stop();
    return 0;
}


