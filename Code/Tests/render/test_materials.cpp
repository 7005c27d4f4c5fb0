// The material cache on the null device: sharing and releases, the dummy,
// tints, several textures, made and combined materials, and the stage states
// every blend kind sets.
#include "TextureFixture.h"

#include "core/NameHash.h"
#include "platform/granny/GrannyApi.h"
#include "render/cTexture.h"

namespace
{

using namespace image_files;

// Every test starts from five one-colour pictures installed under Graphics, asks the material
// cache for materials made from them, and checks the pointers, reference counts and device states
// that result. References are counted by hand: each successful request adds one, including a
// request answered with the dummy, and the test gives back each one it took. Counts are compared
// with a baseline read earlier in the same test, so the tests do not depend on how many materials
// or references exist at the start.
class MaterialTest : public TextureTest
{
protected:
    void SetUp() override
    {
        TextureTest::SetUp();
        Install("Graphics/red.png", Solid(4, 4, 0xFFFF0000));
        Install("Graphics/green.png", Solid(4, 4, 0xFF00FF00));
        Install("Graphics/blue.png", Solid(4, 4, 0xFF0000FF));
        Install("Graphics/white.png", Solid(4, 4, 0xFFFFFFFF));
        Install("Graphics/black.png", Solid(4, 4, 0xFF000000));
    }

    // Hides the base fixture's Dummy(), which returns the dummy texture. Tests that want the
    // texture must therefore write TextureTest::Dummy() in full.
    cMaterial* Dummy() const { return Materials().GetDummy(); }
};

TEST_F(MaterialTest, OneFileIsOneMaterialUntilItsLastRelease)
{
    ASSERT_NE(Dummy(), nullptr);
    EXPECT_EQ(Dummy()->m_iMaterialType, cMaterial::kTypeDummy);
    EXPECT_EQ(Dummy()->GetTexture(0), TextureTest::Dummy());
    const int32_t count = Materials().GetMaterialCount();
    // The two requests differ only in letter case, and must still find one entry; a case-sensitive
    // key would load the picture twice.
    cMaterial* a = Materials().GetMaterial(u"Graphics\\red.png", nullptr, 1, false);
    cMaterial* b = Materials().GetMaterial(u"graphics\\RED.png", nullptr, 1, false);
    ASSERT_NE(a, Dummy());
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->m_iReferences, 2);
    EXPECT_EQ(a->m_iBlendKind, cMaterial::kBlendSingle);
    EXPECT_EQ(Materials().GetMaterialCount(), count + 1);
    cTexture* texture = a->GetTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetPixel(0, 0), 0xFFFF0000u);
    texture->Unlock();
    // A material has four texture slots, 0 to 3, so index 4 is the first one past the end and must
    // give null.
    EXPECT_EQ(a->GetTexture(4), nullptr);
    // Release returns the references that remain: 2 becomes 1, then 0. Only at 0 does the material
    // leave the cache, and a and b are the same pointer, so neither may be used after the second
    // call.
    EXPECT_EQ(a->Release(), 1);
    EXPECT_EQ(b->Release(), 0);
    EXPECT_EQ(Materials().FindMaterial(u"Graphics\\red.png"), nullptr);
    EXPECT_EQ(Materials().GetMaterialCount(), count);
    EXPECT_EQ(Textures().Find(u"Graphics/red.png"), nullptr) << "the texture went with it";
    // A type-2 material keeps its texture in system memory.
    cMaterial* cpu = Materials().GetMaterial(u"Graphics\\red.png", nullptr, cMaterial::kTypeCpuImage, false);
    EXPECT_TRUE(cpu->GetTexture(0)->IsSystemMemory());
    cpu->Release();
}

TEST_F(MaterialTest, MissingFilesGiveTheDummyEveryTime)
{
    const int32_t before = Dummy()->m_iReferences;
    const int32_t count = Materials().GetMaterialCount();
    EXPECT_EQ(Materials().GetMaterial(u"Graphics\\none.png", nullptr, 0, false), Dummy());
    EXPECT_EQ(Materials().GetMaterial(u"Graphics\\none.png", nullptr, 0, false), Dummy());
    // The missing name comes first here, and the valid red.png after it does not keep the request
    // from ending in the dummy.
    EXPECT_EQ(Materials().GetMultiTextureMaterial(u"multi", 0, u"Graphics\\none.png", u"Graphics\\red.png", nullptr,
                                                  nullptr),
              Dummy());
    EXPECT_EQ(Materials().CombineMaterials(u"combined", 0, nullptr, nullptr, nullptr, nullptr), Dummy());
    // Two single requests, one multi-texture request and one combination of nothing make four
    // references on the dummy. Callers release it like any other material, which the loop below
    // does.
    EXPECT_EQ(Dummy()->m_iReferences, before + 4);
    // A failed request must not leave an entry under the name that was asked for.
    EXPECT_EQ(Materials().GetMaterialCount(), count);
    for (int i = 0; i < 4; ++i)
        Dummy()->Release();
}

TEST_F(MaterialTest, TintKeyLeavesOutTheAdditiveFlag)
{
    cMaterial* a = Materials().GetTintedMaterial(u"Graphics\\white.png", 10, 20, 30, true);
    // The flag differs but the colour does not, so this finds the first material. Whoever asks
    // first decides the blend kind: b asked for no additive tint and still gets the additive one.
    cMaterial* b = Materials().GetTintedMaterial(u"Graphics\\white.png", 10, 20, 30, false);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->m_iBlendKind, cMaterial::kBlendTintTextureAlpha);
    EXPECT_EQ(a->m_iMaterialType, cMaterial::kTypeTintedAdditive);
    // The tint is packed as red, green, blue from the high byte down: 10, 20, 30 are 0x0A, 0x14,
    // 0x1E, with the top byte left zero.
    EXPECT_EQ(a->m_uTint, 0x0A141Eu);
    EXPECT_TRUE(a->m_uFlags & cMaterial::kFlagTinted);
    EXPECT_EQ(Materials().FindMaterial(u"Graphics\\white.png#10#20#30"), a);
    // One step of blue makes another key, hence another material with its own blend kind, while
    // the picture itself is still shared between the two.
    cMaterial* c = Materials().GetTintedMaterial(u"Graphics\\white.png", 10, 20, 31, false);
    EXPECT_NE(c, a);
    EXPECT_EQ(c->m_iBlendKind, cMaterial::kBlendTintVertexAlpha);
    EXPECT_EQ(a->GetTexture(0), c->GetTexture(0));
    a->Release();
    b->Release();
    c->Release();
}

TEST_F(MaterialTest, MissingTintedImageGetsATintedMaterialOfItsOwn)
{
    // The tint is stored in the material, so handing out the shared dummy here would colour
    // everything else that falls back to it. The request gets a separate material that only
    // borrows the dummy texture, and the checks on Dummy() below prove that it stayed untinted.
    cMaterial* tinted = Materials().GetTintedMaterial(u"Graphics\\none.png", 200, 0, 0, false);
    ASSERT_NE(tinted, Dummy());
    EXPECT_EQ(tinted->GetTexture(0), TextureTest::Dummy());
    EXPECT_EQ(tinted->m_uTint, 0xC80000u);
    EXPECT_EQ(tinted->m_iBlendKind, cMaterial::kBlendTintVertexAlpha);
    EXPECT_EQ(Dummy()->m_uTint, 0u);
    EXPECT_EQ(Dummy()->m_uFlags & cMaterial::kFlagTinted, 0);
    EXPECT_EQ(Dummy()->m_iBlendKind, cMaterial::kBlendSingle);
    EXPECT_EQ(Materials().GetTintedMaterial(u"Graphics\\none.png", 200, 0, 0, false), tinted);
    EXPECT_EQ(tinted->m_iReferences, 2);
    // Read while the tinted material still holds the dummy texture. The material was handed out
    // twice but holds its texture once, so two releases lower this count by just one.
    const int32_t dummyTextureRefs = TextureTest::Dummy()->m_iReferences;
    tinted->Release();
    tinted->Release();
    EXPECT_EQ(TextureTest::Dummy()->m_iReferences, dummyTextureRefs - 1);
}

TEST_F(MaterialTest, SeveralTexturesMakeAMultiTextureMaterial)
{
    // The missing second file leaves no gap: red takes slot 0 and green moves up to slot 1.
    cMaterial* m = Materials().GetMultiTextureMaterial(u"terrain", 1, u"Graphics\\red.png", u"Graphics\\none.png",
                                                       u"Graphics\\green.png", nullptr);
    EXPECT_EQ(m->m_sTextureCount, 2) << "a missing file attaches nothing";
    EXPECT_EQ(m->m_iBlendKind, cMaterial::kBlendMultiTexture);
    EXPECT_EQ(m->GetTexture(1), Textures().Find(u"Graphics/green.png"));
    // AddTexture returns the slot it filled. Slots 0 and 1 are taken, so blue gets 2 and white
    // gets 3.
    EXPECT_EQ(m->AddTexture(Textures().GetTexture(u"Graphics\\blue.png", nullptr, false, false)), 2);
    EXPECT_EQ(m->AddTexture(Textures().GetTexture(u"Graphics\\white.png", nullptr, false, false)), 3);
    cTexture* fifth = Textures().GetTexture(u"Graphics\\black.png", nullptr, false, false);
    // With all four slots full the result is -1 and the count stays at 4. The caller still holds
    // its reference to the refused texture and has to release it.
    EXPECT_EQ(m->AddTexture(fifth), -1);
    EXPECT_EQ(m->m_sTextureCount, 4);
    fifth->Release();

    // Combined: the textures of both, then the files, at most four.
    cMaterial* red = Materials().GetMaterial(u"Graphics\\red.png", nullptr, 1, false);
    // red fills slot 0, then m offers red, green, blue and white. Only three slots are left, so
    // slot 3 holds m's blue from its slot 2, and both white and the black file are dropped.
    cMaterial* both = Materials().CombineMaterials(u"both", 1, red, m, u"Graphics\\black.png", nullptr);
    EXPECT_EQ(both->m_sTextureCount, 4);
    EXPECT_EQ(both->GetTexture(0), red->GetTexture(0));
    EXPECT_EQ(both->GetTexture(3), m->GetTexture(2));
    EXPECT_EQ(red->GetTexture(0)->m_iReferences, 4);  // red, m, both twice
    both->Release();
    EXPECT_EQ(red->GetTexture(0)->m_iReferences, 2);
    red->Release();
    m->Release();
}

TEST_F(MaterialTest, MadeMaterialsAreNamedInTurn)
{
    // Without a name the cache makes one from a running number. Materials and textures use
    // separate prefixes, and both start from 0 in this test.
    cMaterial* a = Materials().CreateMaterial(16, 8, 1, nullptr, nullptr, false);
    cMaterial* b = Materials().CreateMaterial(16, 8, 2, nullptr, nullptr, true);
    EXPECT_EQ(Materials().FindMaterial(u"nofile_mat0"), a);
    EXPECT_EQ(Materials().FindMaterial(u"nofile_mat1"), b);
    EXPECT_EQ(Textures().Find(u"nofile_tex0"), a->GetTexture(0));
    EXPECT_EQ(Textures().Find(u"nofile_tex1"), b->GetTexture(0));
    // The last argument asks for a second texture, which lies in system memory beside the one in
    // slot 0.
    EXPECT_EQ(b->m_sTextureCount, 2);
    EXPECT_TRUE(b->GetTexture(1)->IsSystemMemory());
    EXPECT_EQ(a->m_iMaterialType, 0);
    EXPECT_EQ(a->m_iBlendKind, cMaterial::kBlendSingle);
    cTexture* shared = Textures().GetTexture(u"Graphics\\red.png", nullptr, false, false);
    // A texture passed in is used as it is, so no size is needed. The material adds its own
    // reference, giving 1 + 1 = 2, and the caller must still release the one it had.
    cMaterial* wrap = Materials().CreateMaterial(0, 0, 0, u"wrap", shared, false);
    EXPECT_EQ(wrap->GetTexture(0), shared);
    EXPECT_EQ(shared->m_iReferences, 2);
    wrap->Release();
    shared->Release();
    a->Release();
    b->Release();
}

TEST_F(MaterialTest, NamesThatShareAHashAreTwoMaterials)
{
    const char16_t first[] = u"a\u0100mat";
    const char16_t second[] = u"b}mat";
    // The rest proves nothing unless the two names really collide, so a change to the hash stops
    // the test here.
    ASSERT_EQ(HashWideName(first), HashWideName(second));
    cMaterial* a = Materials().CreateMaterial(4, 4, 1, first, nullptr, false);
    // Only the first name is cached at this point. A lookup that compared hashes alone would
    // wrongly return a.
    EXPECT_EQ(Materials().FindMaterial(second), nullptr);
    cMaterial* b = Materials().CreateMaterial(4, 4, 1, second, nullptr, false);
    EXPECT_EQ(Materials().FindMaterial(first), a);
    EXPECT_EQ(Materials().FindMaterial(second), b);
    a->Release();
    b->Release();
}

TEST_F(MaterialTest, GrannyTexturesWithoutASurfaceGiveTheDummy)
{
    const std::vector<uint8_t> good = PictureGr2("skin.tga", "image/png", Solid(8, 8, 0xFF808080));
    // The three letters are no complete picture, so no surface can come from them.
    const std::vector<uint8_t> bad = PictureGr2("skin.gif", "image/gif", {'G', 'I', 'F'});
    granny_file* goodFile = GrannyReadEntireFileFromMemory(int32_t(good.size()), good.data());
    granny_file* badFile = GrannyReadEntireFileFromMemory(int32_t(bad.size()), bad.data());
    ASSERT_NE(goodFile, nullptr);
    ASSERT_NE(badFile, nullptr);
    const int32_t textures = Textures().GetTextureCount();
    cMaterial* none = Materials().GetMaterialFromGrannyTexture(GrannyGetFileInfo(badFile)->Textures[0], u"Soldier",
                                                               1, true);
    EXPECT_EQ(none, Dummy());
    EXPECT_EQ(Textures().GetTextureCount(), textures);
    EXPECT_NE(UserText("badTexes.txt").find("skin.gif\n"), std::string::npos);
    // The earlier failure under the same name must not have been remembered, or this good texture
    // would give the dummy too.
    cMaterial* m = Materials().GetMaterialFromGrannyTexture(GrannyGetFileInfo(goodFile)->Textures[0], u"Soldier", 1,
                                                            true);
    ASSERT_NE(m, Dummy());
    EXPECT_EQ(m->GetTexture(0)->m_Name, "skin.tga");
    // The name is looked up before the texture is read, and without regard to case, so even the
    // bad texture returns m and adds a second reference.
    EXPECT_EQ(Materials().GetMaterialFromGrannyTexture(GrannyGetFileInfo(badFile)->Textures[0], u"soldier", 1, true),
              m)
        << "cached by name";
    // The files are freed while m is still held, so releasing a material must not need the Granny
    // data it came from.
    GrannyFreeFile(goodFile);
    GrannyFreeFile(badFile);
    m->Release();
    m->Release();
    none->Release();
}

// The stage states of stages 0 and 1 after a material of each blend kind.
TEST_F(MaterialTest, EveryBlendKindSetsItsStages)
{
    cMaterial* red = Materials().GetMaterial(u"Graphics\\red.png", nullptr, 1, false);
    cMaterial* bare = Materials().CreateMaterial(0, 0, 0, u"bare", nullptr, false);
    cMaterial* tintVertex = Materials().GetTintedMaterial(u"Graphics\\white.png", 1, 2, 3, false);
    // The colour has to differ from the one above: the key ignores the additive flag, so the same
    // tint would return tintVertex again.
    cMaterial* tintTexture = Materials().GetTintedMaterial(u"Graphics\\white.png", 4, 5, 6, true);
    cMaterial* multi = Materials().GetMultiTextureMaterial(u"multi", 1, u"Graphics\\red.png", u"Graphics\\green.png",
                                                           u"Graphics\\blue.png", nullptr);
    struct Case
    {
        const char* what;
        cMaterial* material;
        // The order must match the kinds array below, which is indexed in step with this one.
        DWORD stage0[5];  // COLOROP, COLORARG1, COLORARG2, ALPHAOP, ALPHAARG1
        DWORD stage1Color, stage1Alpha;
        // Kept apart from the stage 1 states because they do not follow from each other: the
        // vertex alpha tint keeps stage 1 switched on with a texture in stage 0 only.
        int32_t texturedStages;
    };
    // With no texture to modulate, the bare material selects its second argument, the diffuse
    // colour. The tints add the texture factor, scaled by the texture's alpha, to the texture's
    // colour; their two kinds differ in where stage 0 takes its alpha from.
    const Case cases[] = {
        {"single", red, {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE},
         D3DTOP_DISABLE, D3DTOP_DISABLE, 1},
        {"no texture", bare, {D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE},
         D3DTOP_DISABLE, D3DTOP_DISABLE, 0},
        {"tint, vertex alpha", tintVertex,
         {D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_DIFFUSE},
         D3DTOP_MODULATE, D3DTOP_SELECTARG1, 1},
        {"tint, texture alpha", tintTexture,
         {D3DTOP_MODULATEALPHA_ADDCOLOR, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTOP_SELECTARG1, D3DTA_TEXTURE},
         D3DTOP_DISABLE, D3DTOP_DISABLE, 1},
        {"several", multi, {D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1, D3DTA_TEXTURE},
         D3DTOP_MODULATE, D3DTOP_SELECTARG1, 3},
    };
    const D3DTEXTURESTAGESTATETYPE kinds[5] = {D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP,
                                               D3DTSS_ALPHAARG1};
    for (const Case& c : cases)
    {
        DeactivateShaders();  // every stage from scratch
        c.material->Apply(0.0f, false);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(StageState(0, kinds[i]), c.stage0[i]) << c.what << " state " << i;
        EXPECT_EQ(StageState(1, D3DTSS_COLOROP), c.stage1Color) << c.what;
        EXPECT_EQ(StageState(1, D3DTSS_ALPHAOP), c.stage1Alpha) << c.what;
        for (int32_t s = 0; s < 4; ++s)
        {
            cTexture* t = s < c.texturedStages ? c.material->GetTexture(s) : nullptr;
            EXPECT_EQ(StageTexture(DWORD(s)), t ? t->GetD3DTexture() : nullptr) << c.what << " stage " << s;
        }
        if (c.material->m_uFlags & cMaterial::kFlagTinted)
        {
            EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), c.material->m_uTint) << c.what;
        }
    }
    // These two checks read what the last case left behind, so the row with several textures must
    // stay last. Its three textures use stages 0 to 2, which makes stage 3 the first disabled one.
    EXPECT_EQ(StageState(3, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE));
    EXPECT_EQ(StageState(1, D3DTSS_COLORARG1), DWORD(D3DTA_TEXTURE)) << "several: stage 1 modulates its texture";

    // Without stage states a tint sets only its texture and its alpha source.
    DeactivateShaders();
    // Cleared after the reset, so that the searches below see only the calls made by this one
    // Apply.
    m_pRec->Clear();
    tintVertex->Apply(0.0f, true);
    EXPECT_TRUE(m_pRec->Contains("SetTextureStageState(0,5,0)"));  // ALPHAARG1 = DIFFUSE
    EXPECT_FALSE(m_pRec->Contains("SetTextureStageState(0,1,12)"));  // no MODULATEALPHA_ADDCOLOR
    for (cMaterial* m : {red, bare, tintVertex, tintTexture, multi})
        m->Release();
}

TEST_F(MaterialTest, SingleAfterSeveralDisablesTheRestOnce)
{
    cMaterial* multi = Materials().GetMultiTextureMaterial(u"four", 1, u"Graphics\\red.png", u"Graphics\\green.png",
                                                           u"Graphics\\blue.png", u"Graphics\\white.png");
    cMaterial* single = Materials().GetMaterial(u"Graphics\\black.png", nullptr, 1, false);
    multi->Apply(0.0f, false);
    EXPECT_EQ(StageState(3, D3DTSS_COLOROP), DWORD(D3DTOP_MODULATE));
    single->Apply(0.0f, false);
    // Stages 1 to 3 were all in use, so each must lose its colour operation, alpha operation and
    // texture; a texture left bound would show up here.
    for (DWORD s = 1; s < 4; ++s)
    {
        EXPECT_EQ(StageState(s, D3DTSS_COLOROP), DWORD(D3DTOP_DISABLE)) << s;
        EXPECT_EQ(StageState(s, D3DTSS_ALPHAOP), DWORD(D3DTOP_DISABLE)) << s;
        EXPECT_EQ(StageTexture(s), nullptr) << s;
    }
    // Again: nothing beyond stage 0 is touched (not even through the cache).
    m_pRec->Clear();
    // A marker: had the second Apply walked the upper stages again, stage 2 would be back at
    // D3DTOP_DISABLE instead of keeping D3DTOP_ADD.
    g_pRenderStateManager->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_ADD);
    single->Apply(0.0f, false);
    EXPECT_EQ(StageState(2, D3DTSS_COLOROP), DWORD(D3DTOP_ADD));
    multi->Release();
    single->Release();
}

}  // namespace
