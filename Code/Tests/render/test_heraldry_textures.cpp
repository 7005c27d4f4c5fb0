// The textures the heraldry builds from the staged sheets, on the null
// device: each house's 128-pixel pattern and two 64-pixel symbols are the
// cell of its pattern from the gold sheet (trim 1) or the white one (any
// other trim), the symbols tinted (with colour 0 for a house without one); a
// house without a pattern or with a colour that does not exist gets no
// symbols; the sprites come from the files the scripts named.
#include "TextureFixture.h"

#include "houses/cColorSystem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cPlayerList.h"
#include "shell/util_Game.h"

namespace
{
// Each test gets its own copy of the staged sheets, while the colour table, the heraldry system
// and the player list are global and outlive a test. SetUp therefore brings all three to a known
// state, and TearDown clears them again for whatever test runs next.
class HeraldryTextureTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        const std::filesystem::path staged = std::filesystem::path(GAME_BINARY_DIR) / "stage" / "graphics" / "heraldry";
        const std::filesystem::path installed = m_Folder / "install" / "graphics" / "heraldry";
        std::filesystem::create_directories(installed);
        // The target folder must exist with all its parents by now, because a recursive copy
        // creates only the last folder of the path.
        std::filesystem::copy(staged, installed, std::filesystem::copy_options::recursive);
        // The sheets were copied without going through cFileSystem, so what it has cached about
        // the folder is dropped before the first lookup.
        cFileSystem::InvalidateCache();
        GetColorSystem() = cColorSystem();
        cColorRecord& green = *GetColorSystem().GetColor(2);
        // Red 40, green 120 and blue 50 are 0x28, 0x78 and 0x32, which gives the tint 0x287832
        // expected for the houses of colour 2.
        green.m_uRed = 40, green.m_uGreen = 120, green.m_uBlue = 50, green.m_uFlags = cColorSystem::FLAG_DEFINED;
        cColorRecord& first = *GetColorSystem().GetColor(0);
        // These values become the tint 0x0A0B0C, unlike that of colour 2, so the house without a
        // colour shows which record was used.
        first.m_uRed = 10, first.m_uGreen = 11, first.m_uBlue = 12;
        GetHeraldrySystem().ResetAll();
        gGame.m_PlayerList.Clear();
    }
    void TearDown() override
    {
        cHeraldrySystem& h = GetHeraldrySystem();
        // Sprites, records and file names go before the base fixture's teardown, so nothing made
        // by a test is still held when that runs.
        h.ReleaseSprites();
        h.ResetAll();
        h.m_SpriteFiles[0].clear(), h.m_SpriteFiles[1].clear();
        gGame.m_PlayerList.Clear();
        GetColorSystem() = cColorSystem();
        TextureTest::TearDown();
    }
    // Every texel of the texture equals the sheet's cell of the pattern.
    static ::testing::AssertionResult IsCell(cTexture* pTexture, cMaterial* pSheet, int32_t pattern, int32_t size)
    {
        if (!pTexture || !pSheet)
            return ::testing::AssertionFailure() << "no texture";
        cTexture* pSource = pSheet->GetTexture(0);
        // Cells are numbered along the rows of the sheet. With 8 columns, pattern 17 is column 1
        // of row 2, so its 128-pixel cell would start at (128, 256).
        const int32_t columns = pSource->m_sImageWidth / size;
        const int32_t x0 = pattern % columns * size, y0 = pattern / columns * size;
        int32_t differing = 0, opaque = 0;
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
            {
                const uint32_t want = pSource->GetPixel(x0 + x, y0 + y);
                // The comparison adds 0 or 1, so the whole cell is counted and the failure message
                // can tell one wrong texel from a wrong cell.
                differing += pTexture->GetPixel(x, y) != want;
                opaque += (want >> 24) == 255;
            }
        pSource->Unlock();
        pTexture->Unlock();
        // Equal texels alone would also pass for two blank pictures. At least `size` opaque texels
        // are asked for as well, which is 64 of the 4096 in a 64-pixel cell.
        if (differing || opaque < size)
            return ::testing::AssertionFailure() << differing << " texels differ, " << opaque << " opaque";
        return ::testing::AssertionSuccess();
    }
};

// The rows cover both ends of the valid pattern range, 0 and 39, and the first value outside it on
// each side, -1 and 40.
TEST_F(HeraldryTextureTest, EachHouseGetsTheCellOfItsPatternFromTheSheetOfItsTrim)
{
    const struct
    {
        int32_t colour, trim, pattern;
        bool built;
        const char16_t* large;
        const char16_t* small;
        uint32_t tint;
    } kHouses[] = {
        {2, 1, 0, true, cHeraldrySystem::kGold128, cHeraldrySystem::kGold64, 0x287832},
        {2, 0, 39, true, cHeraldrySystem::kWhite128, cHeraldrySystem::kWhite64, 0x287832},
        {2, 2, 17, true, cHeraldrySystem::kWhite128, cHeraldrySystem::kWhite64, 0x287832},
        {-1, 1, 5, true, cHeraldrySystem::kGold128, cHeraldrySystem::kGold64, 0x0A0B0C},  // colour 0 for none
        {2, 1, -1, false, nullptr, nullptr, 0},  // no pattern
        {2, 1, 40, false, nullptr, nullptr, 0},
        {18, 0, 3, false, nullptr, nullptr, 0},  // no such colour
    };
    // The list was emptied in SetUp and houses are added in table order, so row i is house i. The
    // checking loop below relies on that when it asks for the heraldry of house i.
    for (const auto& h : kHouses)
    {
        cPlayer* pHouse = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
        pHouse->SetColorIndex(h.colour);
        pHouse->SetHeraldryTrim(h.trim);
        pHouse->SetHeraldryPattern(h.pattern);
    }
    cHeraldrySystem& heraldry = GetHeraldrySystem();
    heraldry.BuildSmallHeraldry();
    heraldry.BuildLargeHeraldry();
    for (int32_t i = 0; i < int32_t(std::size(kHouses)); ++i)
    {
        const auto& h = kHouses[i];
        SCOPED_TRACE(i);
        const cHouseHeraldry& record = *heraldry.GetHouseHeraldry(i);
        if (!h.built)
        {
            EXPECT_EQ(record.m_pHouseSymbol, nullptr);
            EXPECT_EQ(record.m_pNeutralSymbol, nullptr);
            // Only a pattern out of range rules out the large picture here. For the row with
            // colour 18 and pattern 3 nothing is asserted about it, since the colour matters to
            // the symbols.
            if (h.pattern < 0 || h.pattern >= 40)
            {
                EXPECT_EQ(record.m_pLargePattern, nullptr);
            }
            continue;
        }
        // These two references to the sheets serve the comparison only and are given back at the
        // end of the pass.
        cMaterial* pLarge = Materials().GetMaterial(h.large, nullptr, cMaterial::kTypeGeneral, false);
        cMaterial* pSmall = Materials().GetMaterial(h.small, nullptr, cMaterial::kTypeGeneral, false);
        ASSERT_NE(record.m_pLargePattern, nullptr);
        EXPECT_EQ(record.m_pLargePattern->GetTexture(0)->m_sImageWidth, 128);
        EXPECT_TRUE(IsCell(record.m_pLargePattern->GetTexture(0), pLarge, h.pattern, 128));
        EXPECT_FALSE(record.m_pLargePattern->m_uFlags & cMaterial::kFlagTinted);
        for (cMaterial* pSymbol : {record.m_pHouseSymbol, record.m_pNeutralSymbol})
        {
            ASSERT_NE(pSymbol, nullptr);
            EXPECT_EQ(pSymbol->m_iMaterialType, cMaterial::kTypeTinted);
            // Both symbols hold the sheet's texels unchanged. The colour lies in the material's
            // tint alone and is not painted into the texture.
            EXPECT_TRUE(IsCell(pSymbol->GetTexture(0), pSmall, h.pattern, 64));
        }
        EXPECT_EQ(record.m_pHouseSymbol->m_uTint, h.tint);
        // The neutral symbol has the same light grey, 230 in each channel, whatever the colour of
        // the house.
        EXPECT_EQ(record.m_pNeutralSymbol->m_uTint, 0xE6E6E6u);
        pLarge->Release();
        pSmall->Release();
    }
    heraldry.ReleaseSmallHeraldry();
    heraldry.ReleaseLargeHeraldry();
    // House 0 had all its pictures built, so null pointers here show that the release cleared the
    // record.
    EXPECT_EQ(heraldry.GetHouseHeraldry(0)->m_pLargePattern, nullptr);
    EXPECT_EQ(heraldry.GetHouseHeraldry(0)->m_pHouseSymbol, nullptr);
}

TEST_F(HeraldryTextureTest, TheSpritesComeFromTheFilesTheScriptsNamed)
{
    cHeraldrySystem& heraldry = GetHeraldrySystem();
    // File names and shield size have to be set before CreateSprites, which takes its input from
    // these members.
    heraldry.m_SpriteFiles[0] = u"graphics/heraldry/Shield_Backdrop.gr2";
    heraldry.m_SpriteFiles[1] = u"graphics/heraldry/Shield_Color.gr2";
    heraldry.m_iShieldSize = 64;
    heraldry.CreateSprites();
    for (cBillboardSprite* p : {heraldry.m_pColorSprite.get(), heraldry.m_pBackdropSprite.get(),
                                heraldry.m_pBlankShield.get()})
    {
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->GetMaterial(), nullptr);
        // A material that is merely not null proves little, as the dummy material would pass too.
        // Being different from the dummy shows that the picture was found.
        EXPECT_NE(p->GetMaterial(), Materials().GetDummy());
        EXPECT_EQ(p->GetMaterial()->GetTexture(0)->m_sImageWidth, 128);
    }
    // No house was added in this test, so the shield sprites do not depend on the player list.
    // Their width follows m_iShieldSize, unlike the 128 pixels of the three sprites above.
    ASSERT_NE(heraldry.GetHouseHeraldry(15)->m_pShieldSprite, nullptr);
    EXPECT_EQ(heraldry.GetHouseHeraldry(15)->m_pShieldSprite->GetMaterial()->GetTexture(0)->m_sImageWidth, 64);
    EXPECT_EQ(heraldry.m_pPreviewTarget->GetMaterial()->GetTexture(0)->m_sImageWidth, 64);
}
}  // namespace
