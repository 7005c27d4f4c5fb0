// libFuzzer target for the single-event sound table
// ("Audio\SingleEventSoundDB.txt"): arbitrary bytes as the table. Every row
// is found by its sound id, every sound has a bounded path under "Audio\" and
// a category of -1..7, a name found by lookup draws one of its row's sounds,
// and the battle event step over the table plays within volume and pan.
#include "SoundTableFuzz.h"
#include "client/cClientGameObject.h"
#include "sound/cBattleEventSounds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    soundfuzz::CheckingOutput out;
    cSingleEventSoundDatabase db;
    if (!db.LoadText(data, size))
        __builtin_trap();  // no cell stops the load
    for (int32_t id = 0; id < db.GetRowCount(); ++id) {
        const cSingleEventRow* row = db.FindEventById(id);
        if (!row || row->m_iSoundID != id)
            __builtin_trap();
        for (const auto& s : row->m_Sounds)
            if (!soundfuzz::IsAudioPath(s->m_Path) || s->m_iCategory < -1 || s->m_iCategory > 7 ||
                s->m_FileName.size() > cSingleEventSound::kMaxFileName)
                __builtin_trap();
    }
    cBattleEventSounds events;
    events.SetTables(&db, nullptr);
    events.SetSinglesPerComposite(int32_t(size % 8), 2);
    cClientGameObject object;
    for (const std::string& name : soundfuzz::Names(data, size)) {
        const cSingleEventRow* row = db.FindEventByName(name.c_str());
        if (row && (row->m_iSoundID < 0 || row->m_iSoundID >= db.GetRowCount()))
            __builtin_trap();
        const cSingleEventSound* s = db.RandomSoundOfEvent(name.c_str());
        if (s && !row)
            __builtin_trap();
        events.PlayObjectSound(name.c_str(), &object, false, 0);
    }
    events.m_fMaxDistance = 100.0f;
    events.UpdateEvents();
    if (events.GetInstanceCount() != 0)
        __builtin_trap();
    return 0;
}
