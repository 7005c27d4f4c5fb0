// libFuzzer target for the chunk reader of a combat map file ("QXCOMBATMAP"). Whatever loads
// saves, loads again and saves to the same bytes. The record a battle reads from the same
// bytes is built into a battle grid.
#include "ChunkFileFuzz.h"
#include "battle/cBattleGrid.h"
#include "resource/cServerCombatMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        fuzzscratch::UseScratchFolder();
        chunkfuzz::sOwners o;
        cServerCombatMap record;
        cChunkOwners owners;
        owners.pMapList = &o.maps;
        owners.pServerCombatMap = &record;
        cSerializeServerCombatMap load(u"fuzz");
        load.SetOwners(owners);
        if (load.LoadFromBytes(data, size))
            cBattleGrid::BuildFromCombatMap(record);
    }
    return chunkfuzz::Run<cSerializeCombatMap>(data, size);
}
