// The noble portrait: the file names of its layers, stepping through its
// parts to the combinations whose pictures exist, the sprites it builds and
// the script functions of the noble editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShellFixture.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "shell/NobleProfiles.h"
#include "shell/NobleProfilesPortrait.h"

namespace
{
using NP = cNoblePortrait;

constexpr const char* kPortraitFolder = "Graphics\\Interface\\NoblePortraits\\";

class NoblePortraitTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        m_SavedCounts = gPortraitCounts;
    }
    void TearDown() override
    {
        gPortraitCounts = m_SavedCounts;
        gNobleList.ClearProfiles();
        ShellTest::TearDown();
    }
    // An empty picture file of the path below the portrait folder.
    static void Picture(const std::string& path)
    {
        ASSERT_TRUE(cFileSystem::WriteWholeFile(Utf8ToU16(kPortraitFolder + path), "", 0)) << path;
    }
    // A face folder with the face pictures of every skin (and both ages for a man).
    static void FaceFolder(const std::string& folder)
    {
        const std::string base = "Portrait_" + folder + "\\Portrait_" + folder;
        for (const char* skin : {"LtS", "Dks", "MdS"})
        {
            if (folder[0] == 'F')
                Picture(base + "_" + skin + ".jpg");
            else
                for (const char* age : {"Yng", "Old"})
                    Picture(base + "_" + age + "_" + skin + ".jpg");
        }
    }
    static void Clothes(const std::string& folder, const std::string& clothes, const char* hairColour = nullptr)
    {
        const std::string base = "Portrait_" + folder + "\\Portrait_" + folder;
        Picture(base + "_" + (hairColour ? std::string(hairColour) + "_" : "") + clothes + ".jpg");
    }
    static NP Portrait(std::vector<int32_t> parts)
    {
        NP p;
        for (int32_t i = 0; i < NP::kPartCount; ++i)
            p.m_Parts[i] = parts[size_t(i)];
        return p;
    }
    static std::string Name(int32_t layer, const NP& p, bool alpha)
    {
        return U16ToUtf8(cPortraitSystem::GetLayerFileName(layer, p, alpha));
    }

    PortraitCounts m_SavedCounts;
};

TEST_F(NoblePortraitTest, LayerFileNames)
{
    EXPECT_EQ(U16ToUtf8(cPortraitSystem::GetFolderName(true, 11)), "F12");
    EXPECT_EQ(U16ToUtf8(cPortraitSystem::GetFolderName(true, 0)), "F01");
    EXPECT_EQ(U16ToUtf8(cPortraitSystem::GetFolderName(false, 8)), "M09");
    EXPECT_EQ(U16ToUtf8(cPortraitSystem::GetFolderName(false, 9)), "M10");

    const std::string m = "Graphics\\Interface\\NoblePortraits\\Portrait_M03\\Portrait_M03";
    const std::string f = "Graphics\\Interface\\NoblePortraits\\Portrait_F01\\Portrait_F01";
    const std::string bkg = "Graphics\\Interface\\NoblePortraits\\Portrait_BKG\\Portrait_BKG";
    // man, face 2, old, dark skin, hair style 1, blond, clothes 9
    const NP man = Portrait({0, 2, 1, 1, 1, 1, 9});
    // woman, face 0, medium skin, grey, clothes 0
    const NP woman = Portrait({1, 0, 0, 2, 0, 3, 0});
    const struct
    {
        int32_t layer;
        const NP* p;
        bool alpha;
        std::string name;
    } kCases[] = {
        {0, &man, false, bkg + ".gr2"},
        {0, &man, true, bkg + "_Solid.jpg"},
        {0, &woman, true, bkg + "_Solid.jpg"},
        {1, &man, false, m + "_Old_Dks.jpg"},
        {1, &man, true, m + "_alpha.jpg"},
        {1, &woman, false, f + "_MdS.jpg"},
        {1, &woman, true, f + "_alpha.jpg"},
        {2, &man, false, m + "_Clothes10.jpg"},
        {2, &man, true, m + "_Clothes10_alpha.jpg"},
        {2, &woman, false, f + "_Gry_Clothes01.jpg"},
        {2, &woman, true, f + "_Clothes01_alpha.jpg"},
        {3, &man, false, m + "_Hair2_Bld.jpg"},
        {3, &man, true, m + "_Hair2_alpha.jpg"},
        {3, &woman, false, ""},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(Name(c.layer, *c.p, c.alpha), c.name) << c.layer << " " << c.alpha;
    // A code outside its table is a single blank.
    EXPECT_EQ(Name(1, Portrait({0, 0, 2, 7, 0, 0, 0}), false),
              "Graphics\\Interface\\NoblePortraits\\Portrait_M01\\Portrait_M01_ _ .jpg");
    EXPECT_EQ(Name(2, Portrait({0, 0, 0, 0, 0, 0, 15}), false),
              "Graphics\\Interface\\NoblePortraits\\Portrait_M01\\Portrait_M01_ .jpg");
}

// Stepping back from face 0 wraps to the last face whose folder exists; a
// folder is found without changing the working folder.
TEST_F(NoblePortraitTest, FacesStepToExistingFolders)
{
    gPortraitCounts.m_iFemale = 12;
    FaceFolder("F01");
    FaceFolder("F12");
    FaceFolder("F03");
    const std::filesystem::path before = std::filesystem::current_path();
    NP woman = Portrait({1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(cPortraitSystem::NextExistingFace(woman, -1), 11);
    EXPECT_EQ(cPortraitSystem::NextExistingFace(woman, 1), 2);
    woman.m_Parts[NP::PART_FACE] = 11;
    EXPECT_EQ(cPortraitSystem::NextExistingFace(woman, 1), 0);
    EXPECT_EQ(std::filesystem::current_path(), before);
    // No other folder: the face stays.
    gPortraitCounts.m_iMale = 4;
    FaceFolder("M02");
    NP man = Portrait({0, 1, 0, 0, 0, 0, 0});
    EXPECT_EQ(cPortraitSystem::NextExistingFace(man, 1), 1);
    EXPECT_EQ(cPortraitSystem::NextExistingFace(man, -1), 1);
}

// The editor's steps: missing clothes are skipped, a woman is young and never
// grey-haired, and her portrait has no hair layer.
TEST_F(NoblePortraitTest, PartStepsSkipMissingPictures)
{
    gPortraitCounts.m_iMale = 1;
    gPortraitCounts.m_iFemale = 1;
    FaceFolder("M01");
    FaceFolder("F01");
    Clothes("M01", "Clothes01");
    Clothes("M01", "Clothes03");
    for (const char* colour : {"Red", "Blk"})
    {
        Clothes("F01", "Clothes01", colour);
        Clothes("F01", "Clothes02", colour);
    }
    cPortraitSystem& system = GetPortraitSystem();

    NP man = Portrait({0, 0, 1, 0, 0, 0, 0});
    system.ChangePart(man, NP::PART_CLOTHES, 1);
    EXPECT_EQ(man.m_Parts[NP::PART_CLOTHES], 2);
    system.ChangePart(man, NP::PART_CLOTHES, 1);
    EXPECT_EQ(man.m_Parts[NP::PART_CLOTHES], 0);
    system.ChangePart(man, NP::PART_CLOTHES, -1);
    EXPECT_EQ(man.m_Parts[NP::PART_CLOTHES], 2);

    // To a woman: young whatever the man's age.
    system.ChangePart(man, NP::PART_GENDER, 1);
    NP& woman = man;
    EXPECT_EQ(woman.m_Parts[NP::PART_GENDER], 1);
    EXPECT_EQ(woman.m_Parts[NP::PART_AGE], 0);
    system.ChangePart(woman, NP::PART_AGE, 1);
    EXPECT_EQ(woman.m_Parts[NP::PART_AGE], 0);
    // Her clothes 3 are not painted: the next that is.
    EXPECT_EQ(woman.m_Parts[NP::PART_CLOTHES], 0);

    // Grey hair on the next clothes turns black.
    woman.m_Parts[NP::PART_HAIR_COLOR] = 3;
    system.ChangePart(woman, NP::PART_CLOTHES, 1);
    EXPECT_EQ(woman.m_Parts[NP::PART_HAIR_COLOR], 4);
    system.ChangePart(woman, NP::PART_CLOTHES, 1);
    EXPECT_EQ(woman.m_Parts[NP::PART_CLOTHES], 1);
    EXPECT_EQ(woman.m_Parts[NP::PART_HAIR_COLOR], 4);
    // Her hair colours are tried against her clothes pictures: black to red.
    system.ChangePart(woman, NP::PART_HAIR_COLOR, 1);
    EXPECT_EQ(woman.m_Parts[NP::PART_HAIR_COLOR], 0);

    EXPECT_TRUE(system.BuildSprites(woman, 2));
    EXPECT_NE(woman.m_pFaceSprite, nullptr);
    EXPECT_NE(woman.m_pClothesSprite, nullptr);
    EXPECT_EQ(woman.m_pHairSprite, nullptr);
    // A step frees the sprites built from the old parts.
    system.ChangePart(woman, NP::PART_CLOTHES, 1);
    EXPECT_EQ(woman.m_pFaceSprite, nullptr);
}

// The colour overlay needs a house colour; an unset portrait builds nothing.
TEST_F(NoblePortraitTest, SpritesOfTheLayers)
{
    cPortraitSystem& system = GetPortraitSystem();
    NP man = Portrait({0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(system.BuildSprites(man, -1));
    EXPECT_NE(man.m_pBackgroundSprite, nullptr);
    EXPECT_EQ(man.m_pColorSprite, nullptr);
    EXPECT_NE(man.m_pHairSprite, nullptr);
    EXPECT_TRUE(system.BuildSprites(man, 3));
    EXPECT_NE(man.m_pColorSprite, nullptr);
    // A copy takes the parts, not the sprites.
    const NP copy(man);
    EXPECT_EQ(copy.m_Parts[NP::PART_HAIR_COLOR], 0);
    EXPECT_EQ(copy.m_pFaceSprite, nullptr);
    man.FreeSprites();
    EXPECT_EQ(man.m_pColorSprite, nullptr);

    NP unset = Portrait({0, 0, 0, -1, 0, 0, 0});
    EXPECT_FALSE(system.BuildSprites(unset, 3));
    EXPECT_EQ(unset.m_pBackgroundSprite, nullptr);
}

TEST_F(NoblePortraitTest, ScriptFunctions)
{
    ASSERT_TRUE(Run("3 12 portrait_setmaxportraits"));
    EXPECT_EQ(GetPortraitCount(false), 3);
    EXPECT_EQ(GetPortraitCount(true), 12);

    FaceFolder("M01");
    FaceFolder("M02");
    gNobleList.ClearProfiles();
    ASSERT_TRUE(gNobleList.CreateNobleNamed(u"Aldric"));
    gNobleList.SetCurrentRow(0);
    cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo();
    ASSERT_NE(pNoble, nullptr);
    // A new noble's portrait starts from the first of each part; an unset one
    // becomes that again.
    for (int32_t part : pNoble->m_Portrait.m_Parts)
        EXPECT_EQ(part, 0);
    pNoble->m_Portrait.m_Parts[NP::PART_SKIN] = -1;
    ASSERT_TRUE(Run("portrait_constructdlgportrait"));
    for (int32_t part : pNoble->m_Portrait.m_Parts)
        EXPECT_EQ(part, 0);
    pNoble->m_bChanged = 0;
    // part 1 (face), forward
    ASSERT_TRUE(Run("1 1 portrait_changeportraitinfo"));
    EXPECT_EQ(pNoble->m_Portrait.m_Parts[NP::PART_FACE], 1);
    EXPECT_EQ(pNoble->m_bChanged, 1);
    ASSERT_TRUE(Run("1 0 portrait_changeportraitinfo"));
    EXPECT_EQ(pNoble->m_Portrait.m_Parts[NP::PART_FACE], 0);
}
}  // namespace
