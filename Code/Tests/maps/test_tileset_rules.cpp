// Tile sets: rule merging, sorting and match counts, macro tiles, terrain types,
// texture names and the tile set lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/TempFolder.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTilesetList.h"
#include "platform/win/WinControl.h"

namespace
{
constexpr uint32_t kAnyTerrain = 0xFFFFFFFFu;
constexpr uint32_t kAbsentBit = 0x80000000u;

struct Masks
{
    uint32_t m[8];
};

Masks AllOf(uint32_t v)
{
    Masks r;
    for (uint32_t& m : r.m)
        m = v;
    return r;
}

std::vector<int32_t> Result(const cTilesetMatchRules* p)
{
    return p ? p->matchResult : std::vector<int32_t>{-1};
}

class TilesetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cFileSystem::SetUserFolder(m_Folder.Path().string());
        cFileSystem::SetInstallFolder(m_Folder.Path().string());
        ASSERT_TRUE(m_Tileset.Setup(1, 2, 16, 16));
    }

    std::string ReadLog() const
    {
        std::vector<uint8_t> bytes;
        cFileSystem::ReadWholeFile(u"Logs\\messages.txt", bytes);
        return std::string(bytes.begin(), bytes.end());
    }

    cTempFolder m_Folder{"tileset"};
    cTileset m_Tileset;
};
}

TEST_F(TilesetTest, RulesOfTheSameMasksMergeAndMatchesCountEveryEntry)
{
    const uint8_t all3[8] = {3, 3, 3, 3, 3, 3, 3, 3};
    Masks self = AllOf(1u << 3);
    Masks either = AllOf((1u << 3) | kAbsentBit);
    ASSERT_TRUE(m_Tileset.AddRule(7, 3, self.m, 10));
    ASSERT_TRUE(m_Tileset.AddRule(5, 3, self.m, 4));    // same masks: one more entry of the rule
    ASSERT_TRUE(m_Tileset.AddRule(7, 3, either.m, 1));  // differs: a second rule, graphic 7 again
    ASSERT_TRUE(m_Tileset.AddRule(7, 3, self.m, 2));    // a graphic listed twice counts twice
    self.m[4] = kAbsentBit;                               // one direction differs: a third rule
    ASSERT_TRUE(m_Tileset.AddRule(9, 3, self.m, 1));
    EXPECT_FALSE(m_Tileset.AreRulesSorted());
    ASSERT_EQ(3u, m_Tileset.GetRules(3)->rules.size());
    EXPECT_EQ((std::vector<int32_t>{7, 5, 7}), m_Tileset.GetRules(3)->rules[0]->graphics);

    const cTilesetMatchRules* p = m_Tileset.CalculateMatches(3, all3);
    EXPECT_TRUE(m_Tileset.AreRulesSorted());
    // Sorted by first graphic: the rule of 7, 5, 7 and the rule of 7 keep their
    // order (a stable sort), the rule of 9 comes last and does not match.
    EXPECT_EQ((std::vector<int32_t>{7, 5}), Result(p));
    EXPECT_EQ(3, p->matchCount[7]);
    EXPECT_EQ(13, p->matchWeight[7]);
    EXPECT_EQ(1, p->matchCount[5]);
    EXPECT_EQ(4, p->matchWeight[5]);

    // 255 in direction 4 is bit 31: now the rule of 9 and the "either" rule match.
    const uint8_t openSouth[8] = {3, 3, 3, 3, 255, 3, 3, 3};
    p = m_Tileset.CalculateMatches(3, openSouth);
    EXPECT_EQ((std::vector<int32_t>{7, 9}), Result(p));
    EXPECT_EQ(1, p->matchCount[7]);
    EXPECT_EQ(0, p->matchCount[5]);
    EXPECT_EQ(0, p->matchWeight[5]);   // the tables hold only the last match

    // A rule added after a match is sorted in before the next one.
    ASSERT_TRUE(m_Tileset.AddRule(1, 3, AllOf(kAnyTerrain).m, 6));
    EXPECT_EQ((std::vector<int32_t>{1, 7, 9}), Result(m_Tileset.CalculateMatches(3, openSouth)));
}

TEST_F(TilesetTest, EmptyAndFallbackMatches)
{
    const uint8_t values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_TRUE(m_Tileset.AddRule(4, 0, AllOf(1u << 0).m, 1));
    EXPECT_EQ(std::vector<int32_t>{}, Result(m_Tileset.CalculateMatches(2, values)));   // no rules: empty, not null
    EXPECT_EQ(std::vector<int32_t>{4}, Result(m_Tileset.CalculateBaseMatches(0)));
    // A type outside the range: null, and the base match falls back to type 0.
    const int before = platform::win::LastMessageBox().count;
    EXPECT_EQ(nullptr, m_Tileset.CalculateMatches(32, values));
    EXPECT_EQ("cTileset::CalculateMatches - invalid self", platform::win::LastMessageBox().text);
    EXPECT_EQ(" Error", platform::win::LastMessageBox().caption);
    EXPECT_EQ(std::vector<int32_t>{4}, Result(m_Tileset.CalculateBaseMatches(-1)));
    EXPECT_EQ(before + 2, platform::win::LastMessageBox().count);
    cTileset empty;
    EXPECT_EQ(nullptr, empty.CalculateBaseMatches(0));
}

TEST_F(TilesetTest, RefusedRulesAndMacroTiles)
{
    const Masks any = AllOf(kAnyTerrain);
    EXPECT_FALSE(m_Tileset.AddRule(1, 32, any.m, 1));
    EXPECT_EQ("cTileset::AddRule - invalid self", platform::win::LastMessageBox().text);
    struct Case { int32_t graphic; bool ok; };
    for (const Case& c : {Case{0, true}, Case{255, true}, Case{256, false}, Case{-1, false}})
        EXPECT_EQ(c.ok, m_Tileset.AddRule(c.graphic, 1, any.m, 1)) << c.graphic;
    EXPECT_NE(std::string::npos, ReadLog().find("cTileset::AddRule - iType=1 graphic 256 outside 0..255"));

    std::vector<int32_t> graphics(300, 1);
    struct MacroCase { int32_t type, width, height; bool ok; };
    const MacroCase macros[] = {
        {5, 2, 2, true}, {5, 1, 2, false}, {5, 2, 256, false}, {5, 15, 17, true},
        {5, 16, 16, false},   // 256 cells: more than the 255 graphics a macro tile holds
        {40, 2, 2, false}, {-1, 2, 2, false},
    };
    for (const MacroCase& c : macros)
        EXPECT_EQ(c.ok, m_Tileset.AddMacroTile(c.type, c.width, c.height, graphics.data(), 1, -1))
            << c.type << " " << c.width << "x" << c.height;
    EXPECT_NE(std::string::npos, ReadLog().find("16x16 is more than 255 cells"));
    graphics[3] = 300;
    EXPECT_FALSE(m_Tileset.AddMacroTile(5, 2, 2, graphics.data(), 1, -1));

    int32_t w = 0, h = 0;
    EXPECT_TRUE(m_Tileset.GetMacroTileExtent(5, w, h));
    EXPECT_EQ(15, w);
    EXPECT_EQ(17, h);
    EXPECT_FALSE(m_Tileset.GetMacroTileExtent(6, w, h));
    const std::vector<cTilesetMacroTile>& list = *m_Tileset.GetMacroTiles(5);
    ASSERT_EQ(2u, list.size());
    EXPECT_EQ(5, list[0].secondType);   // none given: the type itself
}

TEST_F(TilesetTest, TerrainTypesAndSetup)
{
    EXPECT_EQ(32, m_Tileset.GetTypeCount());
    EXPECT_EQ(1, m_Tileset.GetSetupA());
    EXPECT_EQ(16, m_Tileset.GetGraphicColumns());
    EXPECT_EQ(0x80000000u, m_Tileset.SetTerrainType(u"t00.tga", 31, 1, 2, 3, u"x", 1, 2, 3));
    EXPECT_EQ(0u, m_Tileset.SetTerrainType(nullptr, 32, 1, 2, 3, u"x", 1, 2, 3));
    EXPECT_EQ(1u << 4, m_Tileset.SetTerrainType(u"Graphics\\grass00.tga", 4, 0x12, 0x34, 0x56,
                                                 u"A name longer than forty-nine characters, cut after them", 5,
                                                 6, 7));
    EXPECT_EQ(0x123456, m_Tileset.GetTerrainColorRGB(4));
    EXPECT_EQ(49u, std::u16string(m_Tileset.GetTerrainName(4)).size());
    EXPECT_EQ(7, m_Tileset.GetTerrainProperty(4, 2));
    EXPECT_EQ(-1, m_Tileset.GetTerrainProperty(4, 3));
    EXPECT_EQ(-1, m_Tileset.GetTerrainColorRGB(-1));
    EXPECT_EQ(nullptr, m_Tileset.GetTerrainName(32));
    EXPECT_EQ(nullptr, m_Tileset.GetTypeTexture(4, 6));
    // Defining again keeps the rules; a second set-up drops everything.
    ASSERT_TRUE(m_Tileset.AddRule(2, 4, AllOf(kAnyTerrain).m, 1));
    m_Tileset.SetTerrainType(nullptr, 4, 0, 0, 0, u"y", 0, 0, 0);
    EXPECT_EQ(1u, m_Tileset.GetRules(4)->rules.size());
    EXPECT_EQ(std::u16string(u"Graphics\\grass00.tga"), m_Tileset.GetTextureFile(4));
    ASSERT_TRUE(m_Tileset.Setup(0, 0, 8, 8));
    EXPECT_FALSE(m_Tileset.IsTerrainTypeDefined(4));
    EXPECT_TRUE(m_Tileset.GetRules(4)->rules.empty());
    EXPECT_FALSE(m_Tileset.Setup(0, 0, 0, 8));   // no cells: no types
    EXPECT_EQ(0, m_Tileset.GetTypeCount());
}

TEST(TilesetNames, TextureNamesGetTheCellSizeInFrontOfTheExtension)
{
    struct Case { const char16_t* stored; const char16_t* loaded; };
    const Case cases[] = {
        {u"Graphics\\Terrain\\grass00.tga", u"Graphics\\Terrain\\grass32.tga"},
        {u"rock16.bmp.old", u"rock32.bmp"},   // the extension is four characters
        {u"ab.tga", u"32.tga"},              // an empty base
        {u"a.tga", u"a.tga"},                // too short to rewrite
        {u"nodot", u"nodot"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(c.loaded), MakeTextureFileName(c.stored, 32));
}

TEST(TilesetLists, IdsAssignmentsAndResets)
{
    cTilesetList terrain(false), overlay(true);
    EXPECT_EQ(0, terrain.Add());
    EXPECT_EQ(1, terrain.Add());
    EXPECT_EQ(0, overlay.Add());
    EXPECT_NE(nullptr, terrain.GetTileset(1));
    EXPECT_EQ(nullptr, terrain.GetTileset(2));
    EXPECT_EQ(nullptr, terrain.GetOverlayTileset(0));
    EXPECT_NE(nullptr, overlay.GetOverlayTileset(0));
    EXPECT_EQ(-1, terrain.GetAssigned(0));
    EXPECT_TRUE(terrain.Assign(1, 2));
    EXPECT_FALSE(terrain.Assign(1, 3));
    EXPECT_EQ(1, terrain.GetAssigned(2));
    EXPECT_EQ(-1, terrain.GetAssigned(-1));
    EXPECT_EQ(terrain.Get(1), terrain.GetForCurrentMap(2));
    EXPECT_EQ(nullptr, terrain.GetForCurrentMap(0));

    // A reset re-creates the types: a set-up tile set keeps 32, another gets 256.
    cTileset& a = *terrain.GetTileset(0);
    ASSERT_TRUE(a.Setup(1, 1, 4, 4));
    a.SetTerrainType(nullptr, 3, 1, 1, 1, u"x", 1, 1, 1);
    terrain.ResetAll();
    EXPECT_EQ(32, a.GetTypeCount());
    EXPECT_FALSE(a.IsTerrainTypeDefined(3));
    EXPECT_EQ(256, terrain.GetTileset(1)->GetTypeCount());
    overlay.ResetAll();
    EXPECT_EQ(256, overlay.GetOverlayTileset(0)->GetTypeCount());
    terrain.DeleteAll();
    EXPECT_EQ(0, terrain.GetCount());
}

TEST(OverlayTileset, SetupTypesPagesAndRules)
{
    cOverlayTileset t;
    EXPECT_TRUE(t.SetPageFile(0, u"Graphics\\roads00.tga"));
    ASSERT_TRUE(t.Setup(0, 0, 16, 16));
    EXPECT_EQ(std::u16string(), t.GetPageFile(0));   // the set-up clears the page names
    EXPECT_EQ(16, t.GetTypeCount());
    EXPECT_EQ(32768u, t.SetTerrainType(0, 15, 1, 2, 3, 8, u"road"));
    EXPECT_EQ(0u, t.SetTerrainType(0, 16, 1, 2, 3, 8, u"road"));
    EXPECT_EQ(0u, t.SetTerrainType(3, 6, 1, 2, 3, 8, u"road"));   // no page texture 3
    EXPECT_FALSE(t.SetPageFile(3, u"x00.tga"));
    EXPECT_EQ(nullptr, t.GetPageTexture(0, 6));
    // Rules that differ only in weight merge into one rule of two graphics.
    const Masks m = AllOf(kAnyTerrain);
    ASSERT_TRUE(t.AddRule(3, 6, m.m, 1));
    ASSERT_TRUE(t.AddRule(4, 6, m.m, 9));
    EXPECT_EQ(1u, t.GetRules(6)->rules.size());
    EXPECT_FALSE(t.AddRule(3, 16, m.m, 1));
    EXPECT_EQ("cTileset::AddRule - invalid self", platform::win::LastMessageBox().text);
    const uint8_t values[8] = {6, 6, 6, 6, 6, 6, 6, 6};
    EXPECT_EQ((std::vector<int32_t>{3, 4}), Result(t.CalculateMatches(6, values)));
}
