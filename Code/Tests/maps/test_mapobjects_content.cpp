// The game's own map object table: it reads whole, names every type the game
// looks for, fills the decoration and border post tables, and every model it
// names is staged by the build with a texture of its own.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/TextUtil.h"
#include "maps/cBorderSystem.h"
#include "maps/cDecorationSprites.h"
#include "maps/cMapObjectDatabase.h"
#include "platform/d3d/ImageReader.h"

// Checks the game's own map object table and the staged models that go with it. The first test
// loads the table text into a fresh database, which also fills the static decoration and border
// post tables, then follows each record's model path into the stage folder. The second opens
// chosen staged models through ReadSurface, which samples one texel per triangle and counts
// colours, and holds the shares against bounds for each model. Both need the build to have filled
// the stage folder, but neither depends on the other having run.
TEST(MapObjectContent, TheTableNamesItsTypesAndModels)
{
    // Binary mode hands the loader the file's bytes unchanged; text mode on Windows would turn CR
    // LF into LF, and rows end at CR.
    std::ifstream in(std::string(GAME_SOURCE_DIR) + "/Data/Graphics/MapObjects.txt", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The decoration counters are static and carry on from load to load, so they go back to the
    // start before this table is read.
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
    // One building per class leaves GetRandomBuilding a single possible result for each class.
    for (int c = 0; c < kBuildingSizeClasses; ++c)
        EXPECT_EQ(1, db.GetSizeClassCount(c)) << c;
    EXPECT_TRUE(db.FindObjectTypeByName("BL_Bridge")->bridge);

    // Type ids are name hashes, so 0 marks a slot that no row has filled.
    for (int i = 0; i < kBorderPostTypes; ++i)
        EXPECT_NE(0, cBorderSystem::s_BorderPostTypes[i]) << i;
    for (int kind = 0; kind < kTreeKinds; ++kind)
        for (int col = 0; col < 3; ++col)
            EXPECT_NE(0, GetTreeSpriteTypes().GetType(kind, 0, col)) << kind << " " << col;
    EXPECT_NE(0, GetScrubSpriteType(0, 0));

    const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
    for (const auto& r : db.GetRecords())
    {
        // Table paths use backslashes, which are ordinary characters in file names outside
        // Windows: Graphics\House.GR2 has to become Graphics/House.GR2 before it is joined to the
        // stage folder.
        std::string file = U16ToUtf8(r->modelFile);
        for (char& c : file)
            if (c == '\\')
                c = '/';
        EXPECT_TRUE(std::filesystem::exists(stage / file)) << r->name << ": " << file;
    }
}

namespace
{
// The colours a model shows: the texel of its own texture under the middle of
// each triangle's texture coordinates.
struct Surface
{
    // Green and grey can overlap: (100, 120, 100) counts as both. Red and grey cannot, so their
    // sum never exceeds the triangles.
    int triangles = 0, green = 0, red = 0, grey = 0;
};

Surface ReadSurface(const std::string& file, std::string& error)
{
    Surface s;
    tinygltf::TinyGLTF reader;
    tinygltf::Model model;
    std::string warning;
    // The staged files end in .GR2 but are read as binary glTF. A failure here returns zero
    // triangles, which the caller's assertion rejects.
    if (!reader.LoadBinaryFromFile(&model, &error, &warning, file))
        return s;
    // With exactly one of each, the code below can take index 0 without matching meshes to
    // textures.
    if (model.images.size() != 1 || model.textures.size() != 1 || model.meshes.size() != 1)
    {
        error = "not one mesh with one texture";
        return s;
    }
    const tinygltf::Image& image = model.images[0];
    const tinygltf::BufferView& imageView = model.bufferViews[size_t(image.bufferView)];
    platform::d3d::DecodedImage picture;
    if (!platform::d3d::DecodeImage(model.buffers[0].data.data() + imageView.byteOffset, imageView.byteLength, picture,
                                    error))
        return s;
    const tinygltf::Primitive& primitive = model.meshes[0].primitives[0];
    const tinygltf::Accessor& uvs = model.accessors[size_t(primitive.attributes.at("TEXCOORD_0"))];
    const tinygltf::Accessor& indices = model.accessors[size_t(primitive.indices)];
    const float* uv = reinterpret_cast<const float*>(model.buffers[0].data.data() +
                                                     model.bufferViews[size_t(uvs.bufferView)].byteOffset);
    const uint16_t* index = reinterpret_cast<const uint16_t*>(
        model.buffers[0].data.data() + model.bufferViews[size_t(indices.bufferView)].byteOffset);
    for (size_t t = 0; t + 2 < indices.count; t += 3)
    {
        float u = 0, v = 0;
        for (size_t k = 0; k < 3; ++k)
        {
            u += uv[index[t + k] * 2] / 3.0f;
            v += uv[index[t + k] * 2 + 1] / 3.0f;
        }
        if (u < 0 || u > 1 || v < 0 || v > 1)
        {
            error = "texture coordinates outside the texture";
            return s;
        }
        // A coordinate of exactly 1 would land one past the edge: at width 64, u = 1.0 gives 64
        // and is pulled back to 63, while u = 0.5 gives 32.
        const uint32_t x = std::min(picture.width - 1, uint32_t(u * float(picture.width)));
        const uint32_t y = std::min(picture.height - 1, uint32_t(v * float(picture.height)));
        const uint32_t c = picture.argb[y * picture.width + x];
        const int r = int(c >> 16 & 255), g = int(c >> 8 & 255), b = int(c & 255);
        ++s.triangles;
        // Each comparison adds 0 or 1. (60, 100, 50) is green, (200, 60, 50) red and (120, 120,
        // 120) grey; a colour that meets none of the tests only raises the triangle count.
        s.green += g > r + 10 && g > b + 10;
        s.red += r > g + 40 && r > b + 40;
        s.grey += std::abs(r - g) < 24 && std::abs(g - b) < 24;
    }
    return s;
}
}  // namespace

// Every model carries its own texture, and its parts take the colours of what
// they are: trees are mostly green, buildings carry no green and red roofs or
// grey stone, mountains are rock.
TEST(MapObjectContent, ModelsShowTheirOwnSurfaces)
{
    const std::filesystem::path folder = std::filesystem::path(GAME_BINARY_DIR) / "stage" / "Graphics" / "MapObjects";
    struct Case
    {
        const char* model;
        // Shares of all triangles, from 0 to 1. A maxGreen of 0.0 forbids even one green triangle,
        // while a minRedOrGrey of 0.0 asks for nothing.
        double minGreen, maxGreen;
        double minRedOrGrey;
    };
    const Case cases[] = {
        {"Pine1", 0.6, 1.0, 0.0},     {"Deciduous2", 0.6, 1.0, 0.0}, {"Scrub3", 0.9, 1.0, 0.0},
        {"House", 0.0, 0.0, 0.3},     {"Farmstead", 0.0, 0.0, 0.0},  {"Church_3", 0.0, 0.0, 0.5},
        {"Keep", 0.0, 0.0, 0.5},      {"Castle_4", 0.0, 0.0, 0.5},   {"Mountain1", 0.0, 0.0, 0.6},
        {"BorderPost", 0.0, 0.0, 0.2}, {"Bridge", 0.0, 0.0, 0.0},    {"Building4x3", 0.0, 0.0, 0.3},
    };
    for (const Case& c : cases)
    {
        std::string error;
        const Surface s = ReadSurface((folder / (std::string(c.model) + ".GR2")).string(), error);
        // This has to stop the test, since the count is the divisor in the next line.
        ASSERT_GT(s.triangles, 0) << c.model << ": " << error;
        const double green = double(s.green) / s.triangles, redOrGrey = double(s.red + s.grey) / s.triangles;
        EXPECT_GE(green, c.minGreen) << c.model;
        EXPECT_LE(green, c.maxGreen) << c.model;
        EXPECT_GE(redOrGrey, c.minRedOrGrey) << c.model;
    }
}
