// The game's own map object table: it reads whole, names every type the game
// looks for, fills the decoration and border post tables, and every model it
// names is staged by the build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/TextUtil.h"
#include "maps/cBorderSystem.h"
#include "maps/cDecorationSprites.h"
#include "maps/cMapObjectDatabase.h"

TEST(MapObjectContent, TheTableNamesItsTypesAndModels)
{
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/Graphics/MapObjects.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    cMapObjectDatabase::ResetDecorationCounters();
    ClearDecorationTables();
    cMapObjectDatabase db;
    ASSERT_TRUE(db.LoadTableText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));

    std::vector<std::string> names = {"House", "Farmstead", "Church", "Castle_Keep", "Mountain_1", "BL_Bridge"};
    for (const char* kind : {"Church_", "Cathedral_", "Town_Hall_", "City_Hall_"})
        for (int i = 1; i <= 5; ++i)
            names.push_back(kind + std::to_string(i));
    for (int i = 1; i <= 4; ++i)
        names.push_back("Castle_" + std::to_string(i));
    for (const std::string& n : names)
        EXPECT_NE(nullptr, db.FindObjectTypeByName(n.c_str())) << n;
    for (int c = 0; c < kBuildingSizeClasses; ++c)
        EXPECT_EQ(1, db.GetSizeClassCount(c)) << c;
    EXPECT_TRUE(db.FindObjectTypeByName("BL_Bridge")->bridge);

    for (int i = 0; i < kBorderPostTypes; ++i)
        EXPECT_NE(0, cBorderSystem::s_BorderPostTypes[i]) << i;
    for (int kind = 0; kind < kTreeKinds; ++kind)
        for (int col = 0; col < 3; ++col)
            EXPECT_NE(0, GetTreeSpriteTypes().GetType(kind, 0, col)) << kind << " " << col;
    EXPECT_NE(0, GetScrubSpriteType(0, 0));

    const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
    for (const auto& r : db.GetRecords())
    {
        std::string file = U16ToUtf8(r->modelFile);
        for (char& c : file)
            if (c == '\\')
                c = '/';
        EXPECT_TRUE(std::filesystem::exists(stage / file)) << r->name << ": " << file;
    }
}
