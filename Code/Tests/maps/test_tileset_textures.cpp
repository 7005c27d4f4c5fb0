// The textures of the tile sets from the renderer's material cache: names with the
// cell size, the material types of ground and water, missing files, and releases.
#include "render/TextureFixture.h"

#include "maps/cOverlayTileset.h"
#include "maps/cTilesetList.h"
#include "render/cMaterial.h"
#include "shell/cProgressBar.h"

class TilesetTextureTest : public TextureTest
{
};

TEST_F(TilesetTextureTest, TexturesLoadUnderTheirCellSizeNames)
{
    Install("Graphics/Terrain/Grass32.png", Solid(64, 32, 0xFF40A040));
    Install("Graphics/Terrain/Roads32.png", Solid(32, 32, 0xFF806040));
    cTilesetList terrain(false), overlay(true);
    cTileset& t = *terrain.GetTileset(terrain.Add());
    cOverlayTileset& o = *overlay.GetOverlayTileset(overlay.Add());
    ASSERT_TRUE(t.Setup(1, 0, 2, 1));
    t.SetTerrainType(u"Graphics\\Terrain\\Grass00.png", 0, 1, 1, 1, u"grass", 1, 3, 0);
    t.SetTerrainType(u"Graphics\\Terrain\\Water00.png", 7, 1, 1, 1, u"water", 2, 4, 0);   // no such file
    ASSERT_TRUE(o.Setup(1, 0, 1, 1));
    o.SetPageFile(1, u"Graphics\\Terrain\\Roads00.png");

    terrain.LoadAllTextures();
    overlay.LoadAllTextures();
    EXPECT_EQ(2, g_iTextureClass);
    cMaterial* pGrass = t.GetTypeTexture(0, 0);
    ASSERT_NE(nullptr, pGrass);
    EXPECT_NE(Materials().GetDummy(), pGrass);
    EXPECT_EQ(std::u16string(u"Graphics\\Terrain\\Grass32.png"), pGrass->m_CacheName);
    EXPECT_EQ(cMaterial::kTypeCpuImage, pGrass->m_iMaterialType);
    EXPECT_EQ(Materials().GetDummy(), t.GetTypeTexture(7, 0));   // a missing file: the cache's dummy
    EXPECT_EQ(nullptr, t.GetTypeTexture(3, 0));                  // not defined: nothing loaded
    EXPECT_EQ(nullptr, t.GetTypeTexture(0, 1));                  // only level 0 is loaded
    ASSERT_NE(nullptr, o.GetPageTexture(1, 0));
    EXPECT_EQ(nullptr, o.GetPageTexture(0, 0));                  // a page without a file

    // Loading again gives the references back first; clearing gives them all back.
    pGrass->m_iReferences += 1;   // held here, so that the material stays
    const int32_t refs = pGrass->m_iReferences;
    terrain.LoadAllTextures();
    EXPECT_EQ(pGrass, t.GetTypeTexture(0, 0));
    EXPECT_EQ(refs, pGrass->m_iReferences);
    t.ClearTextures();
    EXPECT_EQ(refs - 1, pGrass->m_iReferences);
    EXPECT_EQ(nullptr, t.GetTypeTexture(0, 0));
    pGrass->Release();
}

// The start-up bar shows the terrain textures as section 31, a step per defined
// type, and the overlay pages as section 32, a step per page.
TEST_F(TilesetTextureTest, TextureLoadsCountTheirProgressSections)
{
    static const ProgressSection kSections[] = {{31, 16, 21}, {32, 4, 40}};
    cProgressBar bar(kSections);
    cProgressBar* const pBefore = gpCurrentProgressBar;
    gpCurrentProgressBar = &bar;

    cTilesetList terrain(false), overlay(true);
    cTileset& t = *terrain.GetTileset(terrain.Add());
    ASSERT_TRUE(t.Setup(1, 0, 2, 1));
    t.SetTerrainType(u"Graphics\\Terrain\\Grass00.png", 0, 1, 1, 1, u"grass", 1, 3, 0);
    t.SetTerrainType(u"Graphics\\Terrain\\Water00.png", 7, 1, 1, 1, u"water", 2, 4, 0);
    overlay.Add();
    overlay.Add();

    terrain.LoadAllTextures();
    EXPECT_EQ(31, bar.GetCurrentKey());
    EXPECT_EQ(2.0f, bar.GetStepsDone());   // the two defined types
    overlay.LoadAllTextures();
    EXPECT_EQ(32, bar.GetCurrentKey());
    EXPECT_EQ(6.0f, bar.GetStepsDone());   // three pages a set, with or without a file
    gpCurrentProgressBar = pBefore;
}
