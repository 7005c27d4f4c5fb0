// The bundled combat map as the build writes it: a 128 x 128 map of grass with a
// hill and a scrub edge, whose saved objects are placed again from the game's map
// object table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "maps/cCombatMap.h"
#include "maps/cMapList.h"
#include "maps/cMapObjectDatabase.h"
#include "shell/cSerializeGame.h"

namespace
{
std::vector<uint8_t> ReadAll(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
}  // namespace

TEST(CombatMapFile, Field01HasItsGrassHillAndScrubEdge)
{
    const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
    const std::vector<uint8_t> bytes = ReadAll(stage / "Map" / "Battle" / "Field01.qxb");
    ASSERT_FALSE(bytes.empty());
    // "map\BATTLE\preloaded.qxb" lies in the same folder: names resolve without regard to case.
    EXPECT_EQ(bytes, ReadAll(stage / "Map" / "Battle" / "preloaded.qxb"));

    cMapList maps;
    ASSERT_TRUE(maps.initialize());
    cCombatMapObjectList objects;
    cSerializeCombatMap load(u"Field01.qxb");
    load.SetOwners({&maps, nullptr, nullptr, &objects});
    ASSERT_TRUE(load.LoadFromBytes(bytes.data(), bytes.size()));
    cBaseMap& map = *maps.GetMap(COMBAT);
    ASSERT_EQ(128, map.GetWidthInTiles());
    ASSERT_EQ(128, map.GetHeightInTiles());
    EXPECT_GT(map.GetTileElevation(76, 70), 10.0f);   // the hilltop
    EXPECT_EQ(0.0f, map.GetTileElevation(10, 120));
    EXPECT_EQ(4, map.GetTopTileLayer(50, 2));        // the scrub edge
    EXPECT_EQ(0, map.GetTopTileLayer(50, 60));       // grass

    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/Graphics/MapObjects.txt", std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    cMapObjectDatabase db;
    ASSERT_TRUE(db.LoadTableText(reinterpret_cast<const uint8_t*>(table.data()), table.size()));
    ASSERT_FALSE(objects.records.empty());
    EXPECT_EQ(int32_t(objects.records.size()), PlaceSavedMapObjects(db, objects, &map));
    maps.DeleteMaps();
}
