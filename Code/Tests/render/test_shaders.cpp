// The shared shaders: instances and their counts, the two device shaders each
// holds, the constants Apply sends (with and without a light), bone matrices,
// the pixel shaders' material colour, and shader files that are missing or
// damaged.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <fstream>

#include "SceneFixture.h"
#include "render/cDXShader.h"
#include "render/cMaterial.h"
#include "render/gfx_Sunlight.h"

namespace {

// Gives each test its own copy of the shader files and loads, applies and drops the shared shaders
// against the device from SceneTest. GetInstance reads a pair of files and creates a plain and a
// fog shader, Apply binds one and sends its constants, and the tests read those registers back
// from the device. Instances are shared and counted, so a test has to give back both the reference
// it got and the one the class holds, or the shader would live on into the next test. Shaders take
// their matrices, light and ambient colour from the current state, not from arguments.
class ShaderTest : public SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        const std::filesystem::path from = std::filesystem::path(GAME_BINARY_DIR) / "stage" / "Graphics" / "Enviro";
        // The files are copied into the test's own install folder because one test deletes and
        // overwrites some of them, which must not touch the staged originals.
        std::filesystem::copy(from, m_Folder / "install" / "Graphics" / "Enviro",
                              std::filesystem::copy_options::recursive);
        // The copy goes around cFileSystem, so whatever it remembers about the folder has to be
        // dropped before a shader is looked up.
        cFileSystem::InvalidateCache();
    }

    std::array<float, 4> Constant(DWORD reg) const
    {
        // Starts as zeros, so a register that could not be read compares as four zeros and not as
        // stray memory.
        std::array<float, 4> v{};
        m_pDev->GetVertexShaderConstant(reg, v.data(), 1);
        return v;
    }
    std::array<float, 4> PixelConstant(DWORD reg) const
    {
        std::array<float, 4> v{};
        m_pDev->GetPixelShaderConstant(reg, v.data(), 1);
        return v;
    }
    // Takes the instance's own reference and the test's away.
    static void Drop(cDXShader* shader)
    {
        shader->Release();
        // With no other holder left this is the last reference, and both device shaders are
        // deleted. The pointer must not be used after it.
        shader->Release();
    }
};

using Values = std::array<float, 4>;

TEST_F(ShaderTest, EachClassLoadsBothVariantsOnceAndSharesItsInstance)
{
    struct Case {
        const char* name;
        // Lambdas without captures convert to this plain function pointer, and the cast to
        // cDXShader inside each lets vertex and pixel shaders share one table.
        cDXShader* (*get)();
        bool vertex;
    };
    const Case cases[] = {
        {"cBasicLitVS", [] { return static_cast<cDXShader*>(cBasicLitVS::GetInstance()); }, true},
        {"cPrelitBBVS", [] { return static_cast<cDXShader*>(cPrelitBBVS::GetInstance()); }, true},
        {"cPrelitVS", [] { return static_cast<cDXShader*>(cPrelitVS::GetInstance()); }, true},
        {"cBasic1BoneVS", [] { return static_cast<cDXShader*>(cBasic1BoneVS::GetInstance()); }, true},
        {"cBasicLitPS", [] { return static_cast<cDXShader*>(cBasicLitPS::GetInstance()); }, false},
        {"cPrelitBBPS", [] { return static_cast<cDXShader*>(cPrelitBBPS::GetInstance()); }, false},
        {"cPrelitPS", [] { return static_cast<cDXShader*>(cPrelitPS::GetInstance()); }, false},
    };
    for (const Case& c : cases) {
        m_pRec->Clear();
        cDXShader* first = c.get();
        ASSERT_NE(first, nullptr) << c.name;
        // A first GetInstance leaves two references: one kept for the class and one for the
        // caller.
        EXPECT_EQ(first->References(), 2) << c.name;
        EXPECT_EQ(m_pRec->Count(c.vertex ? "CreateVertexShader" : "CreatePixelShader"), 2u) << c.name;
        EXPECT_NE(first->Handle(), 0u);
        EXPECT_NE(first->FogHandle(), 0u);
        EXPECT_NE(first->Handle(), first->FogHandle());
        // A second material shares it.
        EXPECT_EQ(c.get(), first);
        EXPECT_EQ(first->References(), 3) << c.name;
        EXPECT_EQ(m_pRec->Count(c.vertex ? "CreateVertexShader" : "CreatePixelShader"), 2u);
        // Binding sets the plain variant (the fog switch is off).
        first->Bind();
        DWORD bound = 0;
        c.vertex ? m_pDev->GetVertexShader(&bound) : m_pDev->GetPixelShader(&bound);
        EXPECT_EQ(bound, first->Handle()) << c.name;
        if (!c.vertex) {
            first->Unbind();
            m_pDev->GetPixelShader(&bound);
            EXPECT_EQ(bound, 0u);
        }
        // Three references are held by now: this call leaves two and Drop takes those, so both
        // device shaders are deleted only at the end.
        first->Release();
        Drop(first);
        EXPECT_EQ(m_pRec->Count(c.vertex ? "DeleteVertexShader" : "DeletePixelShader"), 2u) << c.name;
        // The deleted vertex shader was the one bound above, so a fixed-function format takes its
        // place. The pixel shaders were already unbound through Unbind.
        if (c.vertex)
            g_pRenderStateManager->SetVertexShader(D3DFVF_XYZ);
    }
}

TEST_F(ShaderTest, MissingOrDamagedFilesLeaveTheMaterialWithoutShaders)
{
    const std::filesystem::path shaders = m_Folder / "install" / "Graphics" / "Enviro" / "Shaders";
    std::filesystem::remove(shaders / "FogBasicLitVS11.vsh");
    cFileSystem::InvalidateCache();
    EXPECT_EQ(cBasicLitVS::GetInstance(), nullptr);
    // Only the fog file is missing, yet the plain shader is not created either: a pair is loaded
    // as a whole or not at all.
    EXPECT_EQ(m_pRec->Count("CreateVertexShader"), 0u);

    struct Case {
        const char* file;
        const char* text;
    };
    const Case cases[] = {
        {"PrelitVS11.vsh", "vs.1.1\nmov oPos, q9\n"},
        {"FogPrelitBBVS11.vsh", "ps.1.1\nmov r0, v0\n"},  // a pixel program where a vertex program belongs
        {"PrelitPS11.psh", "\x01\x02\xff garbage"},
    };
    for (const Case& c : cases) {
        // The temporary stream is closed at the end of this statement, so the damaged file is
        // complete on disk before the cache is invalidated and the shader is loaded.
        std::ofstream(shaders / c.file, std::ios::binary) << c.text;
        cFileSystem::InvalidateCache();
    }
    EXPECT_EQ(cPrelitVS::GetInstance(), nullptr);
    EXPECT_EQ(cPrelitBBVS::GetInstance(), nullptr);
    EXPECT_EQ(cPrelitPS::GetInstance(), nullptr);
    // The plain variant of a refused pair is not left on the device.
    size_t made = 0;
    // Counts the calls that begin with this text, since rfind with position 0 can match at the
    // start alone. The two vertex pairs each have one good and one damaged half, but just one
    // shader is counted: a pair stops at its first failure and deletes the half it had already
    // made.
    for (const std::string& call : m_pRec->calls)
        made += call.rfind("CreateVertexShader(0x", 0) == 0;
    EXPECT_EQ(made, 1u);  // the fog variant of cPrelitVS, deleted again
    EXPECT_EQ(m_pRec->Count("DeleteVertexShader"), 1u);
    // The other shaders still load.
    cDXPixelShader* ps = cBasicLitPS::GetInstance();
    ASSERT_NE(ps, nullptr);
    Drop(ps);
}

TEST_F(ShaderTest, LitShadersSendTheSceneTheLightAndTheAmbientColour)
{
    Scene scene;
    scene.Reset();
    D3DXMATRIX view, projection, world;
    D3DXMatrixTranslation(&view, 1, 2, 3);
    D3DXMatrixScaling(&projection, 2, 2, 1);
    D3DXMatrixTranslation(&world, 5, 0, 0);
    scene.viewMatrixStack.LoadMatrix(view);
    scene.projMatrixStack.LoadMatrix(projection);
    // The world matrix goes in through the render-state cache while view and projection go in
    // through the scene's stacks, and Apply has to bring the two sources together.
    g_pRenderStateManager->SetTransform(D3DTS_WORLD, &world);
    // The bytes become fractions of 255: 51 gives 0.2 and 102 gives 0.4, which is what the ambient
    // register is expected to hold.
    g_SunlightAmbient = D3DCOLOR_ARGB(255, 51, 102, 0);

    cDXVertexShader* vs = cBasicLitVS::GetInstance();
    ASSERT_NE(vs, nullptr);
    vs->Apply(2.0f);
    EXPECT_EQ(Constant(0), (Values{0, 0.5f, 1, 2}));
    // Row 0 of the transposed world x view x projection is column 0 of the product.
    D3DXMATRIX wvp, wv;
    D3DXMatrixMultiply(&wv, &world, &view);
    D3DXMatrixMultiply(&wvp, &wv, &projection);
    // World and view add up to a move by (6, 2, 3), and the projection doubles x, so this register
    // holds (2, 0, 0, 12). The matrices are sent transposed so that one register holds all that is
    // needed for one output coordinate.
    EXPECT_EQ(Constant(4), (Values{wvp._11, wvp._21, wvp._31, wvp._41}));
    EXPECT_EQ(Constant(7), (Values{wvp._14, wvp._24, wvp._34, wvp._44}));
    EXPECT_EQ(Constant(8), (Values{1, 0, 0, 5}));
    // The argument of Apply shows up here as its sine, sin 2.0 = 0.909.
    EXPECT_EQ(Constant(16), (Values{1.5f, std::sin(2.0f), 0, 0}));
    EXPECT_EQ(Constant(19), (Values{-0.0075f, 0.004f, 0, 0}));
    EXPECT_EQ(Constant(21), (Values{0.010416667f, 0.0027777778f, 0.010416667f, 0.010416667f}));
    EXPECT_EQ(Constant(26), (Values{1, 1, 1, 0}));  // no light: white
    EXPECT_EQ(Constant(31), (Values{0, 10, 25, 50}));
    EXPECT_EQ(Constant(33), (Values{0.2f, 0.4f, 0, 1}));
    DWORD bound = 0;
    m_pDev->GetVertexShader(&bound);
    EXPECT_EQ(bound, vs->Handle());
    // Starts at a value other than D3DTTFF_DISABLE, which is 0, so the check cannot pass unless
    // the state was really read.
    DWORD flags = 7;
    m_pDev->GetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, &flags);
    EXPECT_EQ(flags, DWORD(D3DTTFF_DISABLE));

    Light* light = scene.CreateLight(LIGHT_SOURCE_GENERAL);
    light->SetDirection(D3DXVECTOR3(0, -1, 0));
    light->m_BaseColor = {0.5f, 0.25f, 0.75f, 1.0f};
    vs->Apply(0.0f);
    EXPECT_EQ(Constant(22), (Values{0, -1, 0, 0}));
    // The fourth value is 0 although the light's base colour has 1 there: only red, green and blue
    // are taken over.
    EXPECT_EQ(Constant(26), (Values{0.5f, 0.25f, 0.75f, 0}));

    cDXBoneVertexShader* bone = cBasic1BoneVS::GetInstance();
    ASSERT_NE(bone, nullptr);
    bone->Apply(0.0f);
    EXPECT_EQ(Constant(0), (Values{0, 0.5f, 1, 765.01f}));
    // The bone shader sends the same direction, light colour and ambient colour as the lit one,
    // but to registers 12, 14 and 15 instead of 22, 26 and 33.
    EXPECT_EQ(Constant(12), (Values{0, -1, 0, 0}));
    EXPECT_EQ(Constant(14), (Values{0.5f, 0.25f, 0.75f, 0}));
    EXPECT_EQ(Constant(15), (Values{0.2f, 0.4f, 0, 1}));
    g_pRenderStateManager->SetVertexShader(D3DFVF_XYZ);
    Drop(vs);
    Drop(bone);
}

TEST_F(ShaderTest, BoneMatricesGoTransposedThreeRowsABone)
{
    cDXBoneVertexShader* bone = cBasic1BoneVS::GetInstance();
    ASSERT_NE(bone, nullptr);
    EXPECT_TRUE(bone->IsSkinned());
    EXPECT_FALSE(bone->HasBones());
    std::vector<float> matrices(6 * 16);
    for (int m = 0; m < 6; ++m) {
        D3DXMATRIX t;
        // Each matrix moves by its own number, so a register shows which one it came from: matrix
        // 5 moves by (5, 50, 500) and matrix 0 by nothing.
        D3DXMatrixTranslation(&t, float(m), float(10 * m), float(100 * m));
        t._12 = 0.5f;  // a rotation-row entry that tells rows from columns
        std::memcpy(&matrices[size_t(m) * 16], &t, sizeof t);
    }
    const int32_t indices[2] = {5, 0};
    // Entry i of the index list goes to the three registers from 24 + 3 * i. Matrix 5 therefore
    // fills 24 to 26 and matrix 0 fills 27 to 29. The fourth column is not sent, and the 0.5 from
    // _12 lands at the start of the second row.
    bone->SetBoneMatrices(2, indices, matrices.data());
    EXPECT_TRUE(bone->HasBones());
    EXPECT_EQ(Constant(24), (Values{1, 0, 0, 5}));
    EXPECT_EQ(Constant(25), (Values{0.5f, 1, 0, 50}));
    EXPECT_EQ(Constant(26), (Values{0, 0, 1, 500}));
    EXPECT_EQ(Constant(27), (Values{1, 0, 0, 0}));
    EXPECT_EQ(Constant(29), (Values{0, 0, 1, 0}));

    // The offset (1, 2, 3) is added to each bone's translation: 5 + 1 = 6 and 50 + 2 = 52 for
    // matrix 5, and 0 + 3 = 3 in the last row of matrix 0.
    bone->SetBoneMatricesOffset(2, indices, matrices.data(), 1, 2, 3);
    EXPECT_EQ(Constant(24), (Values{1, 0, 0, 6}));
    EXPECT_EQ(Constant(25), (Values{0.5f, 1, 0, 52}));
    EXPECT_EQ(Constant(29), (Values{0, 0, 1, 3}));
    // A count of 0 is how the bones are taken away again; HasBones is false afterwards.
    bone->SetBoneMatrices(0, indices, matrices.data());
    EXPECT_FALSE(bone->HasBones());
    Drop(bone);
}

TEST_F(ShaderTest, PixelShadersSendTheMaterialColourTheirWay)
{
    cMaterial material;
    material.m_uTint = 0x00FF3300;
    cDXPixelShader* lit = cBasicLitPS::GetInstance();
    cDXPixelShader* prelit = cPrelitPS::GetInstance();
    cDXPixelShader* facing = cPrelitBBPS::GetInstance();
    ASSERT_TRUE(lit && prelit && facing);

    lit->SetMaterial(&material);
    lit->Apply(0.0f);
    EXPECT_EQ(PixelConstant(0), (Values{0, 0.5f, 1, 2}));
    EXPECT_EQ(PixelConstant(1), (Values{0.25f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(PixelConstant(2), (Values{0, 0, 0, 0}));  // not tinted
    material.m_uFlags = cMaterial::kFlagTinted;
    lit->Apply(0.0f);
    // The tint 0x00FF3300 splits into red 255 / 255 = 1, green 51 / 255 = 0.2 and blue 0, and its
    // top byte gives the fourth value, 0.
    EXPECT_EQ(PixelConstant(2), (Values{1, 0.2f, 0, 0}));
    EXPECT_EQ(RenderState(D3DRS_FOGENABLE), DWORD(FALSE));
    DWORD address = 0;
    m_pDev->GetTextureStageState(1, D3DTSS_ADDRESSV, &address);
    EXPECT_EQ(address, DWORD(D3DTADDRESS_WRAP));

    material.m_uTint = 0x80FF3300;
    prelit->SetMaterial(&material);
    prelit->Apply(0.0f);
    EXPECT_EQ(PixelConstant(2), (Values{1, 0.2f, 0, 128.0f / 255.0f}));
    const float marker[4] = {9, 9, 9, 9};
    // Register 2 still holds the tint that the prelit shader sent. The marker is written over it
    // so that an Apply that leaves the register alone can be told from one that sends the same
    // colour.
    m_pDev->SetPixelShaderConstant(2, marker, 1);
    facing->SetMaterial(&material);
    facing->Apply(0.0f);
    EXPECT_EQ(PixelConstant(2), (Values{9, 9, 9, 9}));  // not set
    // Any of the three can clear the pixel shader slot, and it is done before Drop so that no
    // deleted shader stays bound.
    lit->Unbind();
    for (cDXPixelShader* ps : {lit, prelit, facing})
        Drop(ps);
}

}  // namespace
