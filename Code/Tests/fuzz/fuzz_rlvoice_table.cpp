// libFuzzer target for the kingdom-map voice table
// ("Audio\RLVoiceSoundDataBase.txt"): arbitrary bytes as the table, with the
// checks of VoiceTableFuzz.h.
#include "VoiceTableFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cRLVoiceSoundDB db;
    soundfuzz::CheckVoiceTable(db, data, size);
    return 0;
}
