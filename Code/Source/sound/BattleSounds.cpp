/*
 * Keeps one shared instance of the sound tables, the battle event sounds and the combat layers,
 * each built on the first call of its accessor. LoadSoundTables has to run before
 * LoadSoundTableFiles, which walks the loaded rows and writes the engine's index into each sound
 * it could load. UpdateBattleSounds then drives the layers and events once per frame.
 */
#include "sound/BattleSounds.h"

#include <cmath>
#include <string>

#include "core/TextUtil.h"
#include "core/cFileLoader.h"
#include "platform/win/WinApi.h"
#include "sound/cSoundOutput.h"

cSingleEventSoundDatabase& SingleEventSounds()
{
    static cSingleEventSoundDatabase s_Table;
    return s_Table;
}

cCompositeSoundDatabase& CompositeSounds()
{
    static cCompositeSoundDatabase s_Table;
    return s_Table;
}

cBattleEventSounds& BattleEventSounds()
{
    static cBattleEventSounds s_Events;
    return s_Events;
}

cCombatLayers& CombatLayers()
{
    // Passing BattleEventSounds() in finishes that object first, so at exit it is destroyed after
    // the layers that were given it.
    static cCombatLayers s_Layers(BattleEventSounds());
    return s_Layers;
}

void LoadSoundTables()
{
    cBattleEventSounds& events = BattleEventSounds();
    // Instances are cleared ahead of the tables, so none from the old rows is left while new rows
    // load.
    events.ClearInstances();
    SingleEventSounds().Clear();
    CompositeSounds().Clear();
    VoiceSoundDB().Clear();
    RLVoiceSoundDB().Clear();
    SingleEventSounds().Load(cSingleEventSoundDatabase::kFileName);
    CompositeSounds().Load(cCompositeSoundDatabase::kFileName);
    VoiceSoundDB().Load(cVoiceSoundDB::kFileName);
    RLVoiceSoundDB().Load(cRLVoiceSoundDB::kFileName);
    events.SetTables(&SingleEventSounds(), &CompositeSounds());
    events.SetLayers(&CombatLayers());
}

int32_t LoadSoundTableFiles()
{
    cSoundOutput& out = SoundOutput();
    int32_t loaded = 0;
    const cSingleEventSoundDatabase& singles = SingleEventSounds();
    for (int32_t id = 0; id < singles.GetRowCount(); ++id) {
        const cSingleEventRow* row = singles.FindEventById(id);
        // Ids may have gaps; one without a row is skipped.
        if (!row)
            continue;
        for (const auto& sound : row->m_Sounds) {
            if (!FileExists(sound->m_Path.c_str())) {
                const std::string line = "Sound File Not Found " + NarrowToBytes(sound->m_Path) + "\n";
                OutputDebugStringA(line.c_str());
                continue;
            }
            const int32_t index = out.LoadSound(sound->m_Path.c_str());
            // A negative index means the load failed: the sound keeps its former index and is not
            // counted.
            if (index >= 0) {
                sound->m_iSoundIndex = index;
                ++loaded;
            }
        }
    }
    const cCompositeSoundDatabase& composites = CompositeSounds();
    for (int32_t c = 0; c < kSoundCategoryCount; ++c)
        for (int32_t i = 0; i < composites.GetCompositeCount(c); ++i) {
        cSoundCategory* sound = composites.GetComposite(c, i);
        // No existence test here: a composite's missing file shows only as a negative index,
        // without a debugger line.
        const int32_t index = out.LoadSound(sound->m_Path.c_str());
        if (index >= 0) {
            sound->m_iSoundIndex = index;
            ++loaded;
        }
        }
    return loaded;
}

void UpdateBattleSounds()
{
    cSoundOutput& out = SoundOutput();
    if (!out.IsBattleSound())
        return;
    cCombatLayers& layers = CombatLayers();
    // The ambient target follows the camera's distance from its look-at
    // point; asked every frame, it is current whenever the camera moved.
    float eye[3], lookAt[3];
    out.GetCamera(eye, lookAt);
    // Straight-line distance in three dimensions: offsets of 3, 4 and 12 give 13.
    layers.UpdateAmbientTarget(std::hypot(eye[0] - lookAt[0], eye[1] - lookAt[1], eye[2] - lookAt[2]));
    layers.AmbientStep();
    layers.MiscStep();
    BattleEventSounds().UpdateEvents();
    layers.WallaStep();
}
