// The tactical battle map: maps 1 (combat) and 2 (scratch map) of the map list.
//
// Map record: version (5), the base record (versions 1 to 3 follow it with the old
// combat map name), the tile records, and from version 5 the river block.
#pragma once

#include "maps/cBaseMap.h"

constexpr int32_t kCombatMapVersion = 5;

class cCombatMap : public cBaseMap
{
public:
    cCombatMap();
    ~cCombatMap() override;

    int32_t GetMapKind() const override { return COMBAT; }
    bool IsCombatMap() const override { return true; }
    // The facing drag: the right button going down over a tile starts it at
    // the renderer's model clock with that tile as the cursor's anchor; going
    // up ends it. Neither handles the message.
    bool OnRightButtonDown(int32_t x, int32_t y) override;
    bool OnRightButtonUp(int32_t x, int32_t y, uint32_t flags) override;
    bool CreateTileIdGrid(int32_t columns, int32_t rows, bool bRematch) override;
    bool BuildTerrainPatches(int32_t patchesPerSide) override;
    void Save(cByteWriter& out) override;
    bool Load(cByteReader& in) override;
    bool HasRiverData() const override { return m_iVersion > 4; }

    // The chunk "CombatMap" of a combat map file read for a battle: the version, then
    // the base record into the server's record, which notes the file and where the
    // river block lies in it (the chunk body starts at bodyOffset of the file).
    bool ReadHeader(cByteReader& in, cServerCombatMap& record, size_t bodyOffset, const std::u16string& fileName);
    // This map from that record, when the player enters the battle.
    bool LoadFromFile(const cServerCombatMap& record);

    int32_t GetVersion() const { return m_iVersion; }
    const std::u16string& GetOldName() const { return m_OldName; }

protected:
    bool ReadAfterRecordHeader(cByteReader& in) override;

private:
    int32_t m_iVersion = kCombatMapVersion;
    std::u16string m_OldName;
};
