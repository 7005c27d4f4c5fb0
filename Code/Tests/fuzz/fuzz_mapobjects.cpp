// libFuzzer target for the map object table and the saved placements of a combat
// map: the first byte chooses. A table: every row read must be findable by its id
// or be a duplicate or model-less row, and the decoration tables stay within their
// size. A chunk body: read at one of the file versions and placed on a small map.
// The logs of ignored cells go nowhere (FuzzScratchFolder.h).
#include <cstdint>
#include <cstdlib>

#include "FuzzScratchFolder.h"
#include "core/ByteStream.h"
#include "maps/cCombatMap.h"
#include "maps/cDecorationSprites.h"
#include "maps/cMapObjectDatabase.h"
#include "shell/cSerializeGame.h"

namespace {

const char kTable[] =
    "Barn\tCOMBAT_MAP\t3\t1\tBlBuilding3x3\tBarn\tGraphics\\Barn.GR2\r"
    "Bridge\tCOMBAT_MAP\t4\t1\tBLbuilding_Bridge\tBridge\tGraphics\\Bridge.GR2\r"
    "Bush\tCOMBAT_MAP\t1\t1\tBLobject\tBush\tGraphics\\Bush.GR2\r";

void FuzzTable(const uint8_t* data, size_t size)
{
    cMapObjectDatabase db;
    db.LoadTableText(data, size);
    for (const auto& r : db.GetRecords())
    {
        const cMapObjectType* found = db.FindObjectType(r->typeId);
        if (r->sequence >= 0 && !found)
            std::abort();
        if (found && found->typeId != r->typeId)
            std::abort();
        db.FindObjectTypeByName(r->name.c_str());
        int32_t w, d;
        r->GetFootprint(w, d, true);
    }
    for (int32_t c = 0; c < 8; ++c)
        db.GetRandomBuilding(c - 1);
}

void FuzzChunk(uint8_t versionByte, const uint8_t* data, size_t size)
{
    static cMapObjectDatabase db;
    static cCombatMap map;
    static bool ready = false;
    if (!ready)
    {
        db.LoadTableText(reinterpret_cast<const uint8_t*>(kTable), sizeof kTable - 1);
        map.CreateTileMap(16, 16);
        ready = true;
    }
    g_iSaveVersion = 13 + versionByte % (kSaveVersion - 12);
    cCombatMapObjectList list;
    list.pGroundMap = &map;
    cByteReader in(data, size);
    if (!list.Read(in))
        return;
    PlaceSavedMapObjects(db, list, &map);
    for (const cCombatMapObjectRecord& r : list.records)
        if (const cMapObjectType* t = db.FindObjectType(int32_t(r.typeId)))
            ApplyBridgeElevation(t, &map, r.position[0], r.position[1], cFixed::FromRaw(r.facing), r.position[2]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    if (size < 1)
        return 0;
    if (data[0] & 1)
        FuzzTable(data + 1, size - 1);
    else
        FuzzChunk(uint8_t(data[0] >> 1), data + 1, size - 1);
    return 0;
}
