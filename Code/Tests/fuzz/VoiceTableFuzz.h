// The checks of both voice table fuzz targets: lookups stay within the set,
// files are bounded, and a weighted draw plays one event of its range that
// has a weight (or, with none, stops the voice and starts nothing).
#pragma once

#include "SoundTableFuzz.h"
#include "core/TextUtil.h"
#include "sound/cVoiceSoundDB.h"

namespace soundfuzz
{
inline void CheckVoiceTable(cVoiceTableBase& db, const uint8_t* data, size_t size)
{
    CheckingOutput out;
    if (!db.LoadText(data, size))
        __builtin_trap();  // no cell stops the load
    const int32_t n = db.GetEntryCount();
    int32_t first = size ? int32_t(data[0] % 60) - 5 : 0;
    for (const std::string& name : Names(data, size)) {
        const std::u16string set = WidenBytes(name);
        for (int32_t e : {-1, 0, n - 1, n})
            if (const char16_t* file = db.GetVoiceFile(set, e))
                if (e < 0 || e >= n || std::char_traits<char16_t>::length(file) > cVoiceTableBase::kMaxFileName)
                    __builtin_trap();
        if (db.GetVoiceWeight(set, -1) || db.GetVoiceWeight(set, n))
            __builtin_trap();
        const int32_t count = int32_t(name.size() % 8);
        const int starts = out.starts, stops = out.stops;
        const int32_t played = db.PlayWeightedVoice(set, first, count);
        if (out.stops != stops + 1)
            __builtin_trap();  // the voice before always stops
        if (played == -1 ? out.starts != starts
                         : played < first || played >= first + count || db.GetVoiceWeight(set, played) < 1 ||
                               out.starts != starts + (db.GetVoiceFile(set, played) ? 1 : 0))
            __builtin_trap();
        first = (first + 7) % 50;
    }
}
}  // namespace soundfuzz
