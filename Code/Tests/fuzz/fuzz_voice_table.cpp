// libFuzzer target for the battle voice table ("Audio\VoiceSoundDataBase.txt"):
// arbitrary bytes as the table, with the checks of VoiceTableFuzz.h and the
// fixed voices by type.
#include "VoiceTableFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cVoiceSoundDB db;
    soundfuzz::CheckVoiceTable(db, data, size);
    soundfuzz::CheckingOutput out;
    for (const std::string& name : soundfuzz::Names(data, size))
        db.PlayVoiceEvent(WidenBytes(name), int32_t(name.size()) - 3);
    return 0;
}
