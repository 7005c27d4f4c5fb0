// The water shaders on the null back end: the constants and states each Apply
// sends, the counted singletons, and a missing shader file that leaves none.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "TerrainFixture.h"
#include "core/FileSystem.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "terrain/ter_WaterShaders.h"
#include "terrain/ter_WaterTweakValues.h"

namespace
{
using Values = std::array<float, 4>;

// Fixture that gives each test its own copy of the staged Enviro folder under m_Folder, so a test
// can delete a shader file there and leave the build's stage untouched. Constants are checked by
// reading them back from the device after an Apply.
class WaterShaderTest : public TerrainTest
{
protected:
    void SetUp() override
    {
        TerrainTest::SetUp();
        const std::filesystem::path from = std::filesystem::path(GAME_BINARY_DIR) / "stage" / "Graphics" / "Enviro";
        // The whole path is made first because a recursive copy creates only the last folder of
        // its target, not missing parents.
        std::filesystem::create_directories(m_Folder / "install" / "Graphics" / "Enviro");
        std::filesystem::copy(from, m_Folder / "install" / "Graphics" / "Enviro",
                              std::filesystem::copy_options::recursive);
        // Dropped after the copy, so that no lookup cached earlier answers for files that have
        // just appeared.
        cFileSystem::InvalidateCache();
    }

    // Reads one register, which is four floats and so exactly fills Values.
    Values Constant(DWORD reg) const
    {
        Values v{};
        m_pDev->GetVertexShaderConstant(reg, v.data(), 1);
        return v;
    }
    Values PixelConstant(DWORD reg) const
    {
        Values v{};
        m_pDev->GetPixelShaderConstant(reg, v.data(), 1);
        return v;
    }
    // Turns a tweak vector into Values so that EXPECT_EQ compares all four components, exactly and
    // without tolerance.
    static Values Of(const sWaterVector4& v) { return {v.v[0], v.v[1], v.v[2], v.v[3]}; }
};
}  // namespace

TEST_F(WaterShaderTest, OceanAndRiverVertexShadersSendTheirConstants)
{
    cOceanWaterVS* ocean = GetOceanWaterVS(3.0f);
    cRiverWaterVS* river = GetRiverWaterVS(3.0f);
    ASSERT_NE(ocean, nullptr);
    ASSERT_NE(river, nullptr);
    // One shared instance, one more use per request.
    EXPECT_EQ(GetOceanWaterVS(3.0f), ocean);
    // The comparison above is itself a second request, so removing it would change this count.
    EXPECT_EQ(ocean->References(), 2);

    const float t = 0.5f;
    ocean->SetScale(2);  // 1 / (2 x 3 x 8)
    ocean->Apply(t);
    const cWaterTweakValues& tweak = cWaterTweakValues::Instance();
    EXPECT_EQ(Constant(0), (Values{0.0f, 0.5f, 1.0f, 2.0f}));
    EXPECT_EQ(Constant(10), (Values{1.02f, 0.1f, 0.0f, 0.0f}));
    // Registers 11 and 15 are expected from the live tweak values, so retuning those does not
    // break the test; the literals around them are fixed.
    EXPECT_EQ(Constant(11), Of(tweak.m_c11));
    EXPECT_EQ(Constant(15), Of(tweak.m_c15));
    EXPECT_EQ(Constant(16), (Values{0.75f * t, std::sin(t), 0.0f, 0.0f}));
    EXPECT_EQ(Constant(17), (Values{0.031f, 0.04f, -0.03f, 0.02f}));
    // The scale set before Apply shows up in three components: 2 x 3 x 8 = 48, where 3 is the
    // argument given to GetOceanWaterVS.
    EXPECT_EQ(Constant(20), (Values{1.0f / 48.0f, 1.0f / 360.0f, 1.0f / 48.0f, 1.0f / 48.0f}));
    EXPECT_EQ(Constant(21), (Values{1.0f / 128.0f, 0.0f, 0.0f, 0.0f}));
    // The shader itself is made the device's vertex shader (no fog variant).
    char bind[40];
    // The recorder keeps calls as text, so the handle has to be printed as eight hex digits to
    // match.
    std::snprintf(bind, sizeof bind, "SetVertexShader(0x%08x)", unsigned(ocean->Handle()));
    EXPECT_TRUE(m_pRec->Contains(bind)) << bind;

    // The device still holds the ocean's constants here, so one the river did not send would show
    // the ocean's value, such as 1/48 in register 20 instead of 0.03.
    river->Apply(t);
    EXPECT_EQ(Constant(11), (Values{0.0f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(Constant(14), (Values{2.5f, 0.0f, -7.0f, -8.0f}));
    EXPECT_EQ(Constant(15), (Values{0.0f, 1.5f, -7.0f, 1.0f}));
    EXPECT_EQ(Constant(20), (Values{0.03f, 0.03f, 0.024f, 0.024f}));
    EXPECT_EQ(Constant(21), (Values{1.0f / 360.0f, 1.0f / 360.0f, 1.0f / 360.0f, 1.0f / 96.0f}));
    EXPECT_EQ(Constant(24), (Values{0.8f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(WaterShaderTest, PixelShadersRotateTheRipplesAndTakeTheirWaterColour)
{
    cOceanWaterPS* ocean = GetOceanWaterPS();
    cRiverWaterPS* river = GetRiverWaterPS();
    ASSERT_NE(ocean, nullptr);
    ASSERT_NE(river, nullptr);
    const float t = 0.25f;
    m_pRec->Clear();
    ocean->Apply(t);
    EXPECT_EQ(PixelConstant(0), (Values{0.0f, 0.5f, 1.0f, 0.25f}));
    EXPECT_EQ(PixelConstant(1), Of(cWaterTweakValues::Instance().m_c1p));
    DWORD v = 0;
    g_pRenderStateManager->GetRenderState(D3DRS_ALPHABLENDENABLE, &v);
    EXPECT_EQ(v, 1u);
    g_pRenderStateManager->GetRenderState(D3DRS_CULLMODE, &v);
    EXPECT_EQ(v, DWORD(D3DCULL_CW));
    // The ripple rotation of stage 1: (cos t, sin t, -sin t, cos t).
    auto bits = [](float f) {
        // Texture stage states take a DWORD, so a float travels as its bit pattern and is logged
        // in decimal: 0.5f is 0x3F000000, logged as 1056964608.
        DWORD d;
        std::memcpy(&d, &f, 4);
        return std::to_string(d);
    };
    // States 8 and 9 are the off-diagonal entries of the bump matrix. Their opposite signs set the
    // direction of the rotation; the cosine entries are not checked.
    EXPECT_TRUE(m_pRec->Contains("SetTextureStageState(1,8," + bits(std::sin(t)) + ")"));
    EXPECT_TRUE(m_pRec->Contains("SetTextureStageState(1,9," + bits(-std::sin(t)) + ")"));
    river->Apply(t);
    EXPECT_EQ(PixelConstant(1), (Values{0.035f, 0.14f, 0.15f, 1.0f}));
}

TEST_F(WaterShaderTest, AShaderWhoseFileIsMissingLeavesNoSingleton)
{
    // Removed before the first request, since an instance that already exists is shared.
    std::filesystem::remove(m_Folder / "install" / "Graphics" / "Enviro" / "Shaders" / "RiverWaterVS11.vsh");
    cFileSystem::InvalidateCache();
    EXPECT_EQ(GetRiverWaterVS(3.0f), nullptr);
    EXPECT_EQ(FindRiverWaterVS(), nullptr);
    // The others are made as before.
    EXPECT_NE(GetOceanWaterVS(3.0f), nullptr);
}

TEST_F(WaterShaderTest, DeactivateTakesOnlyThePixelShadersOffTheDevice)
{
    cMaterial* glint = g_pMaterialManager->GetMaterial(u"Graphics\\Enviro\\shallow_water_glint.tga", nullptr, 10,
                                                       false);
    cMaterial* shallow = g_pMaterialManager->CombineMaterials(u"_SHALLOWWATER_", 10, glint, nullptr,
                                                              u"Graphics\\Enviro\\shallow_water_glint.tga", nullptr);
    cShallowWaterPS* shallowPS = GetShallowWaterPS(shallow);
    cShallowWaterVS* shallowVS = GetShallowWaterVS(2.0f);
    cOceanWaterPS* oceanPS = GetOceanWaterPS();
    cRiverWaterPS* riverPS = GetRiverWaterPS();
    cOceanWaterVS* oceanVS = GetOceanWaterVS(2.0f);
    cRiverWaterVS* riverVS = GetRiverWaterVS(2.0f);
    ASSERT_TRUE(shallowPS && shallowVS && oceanPS && riverPS && oceanVS && riverVS);

    // The base pointers let one loop apply every pair, while the function pointer casts back to
    // the concrete classes for their own Deactivate. The casts are unchecked, so each row must
    // list shaders of the kind its lambda names.
    struct Pair
    {
        const char* name;
        cDXVertexShader* vs;
        cDXPixelShader* ps;
        void (*deactivate)(cDXVertexShader*, cDXPixelShader*);
    };
    const Pair pairs[] = {
        {"shallow", shallowVS, shallowPS,
         [](cDXVertexShader* v, cDXPixelShader* p) {
             static_cast<cShallowWaterVS*>(v)->Deactivate();
             static_cast<cShallowWaterPS*>(p)->Deactivate();
         }},
        {"ocean", oceanVS, oceanPS,
         [](cDXVertexShader* v, cDXPixelShader* p) {
             static_cast<cOceanWaterVS*>(v)->Deactivate();
             static_cast<cOceanWaterPS*>(p)->Deactivate();
         }},
        {"river", riverVS, riverPS,
         [](cDXVertexShader* v, cDXPixelShader* p) {
             static_cast<cRiverWaterVS*>(v)->Deactivate();
             static_cast<cRiverWaterPS*>(p)->Deactivate();
         }},
    };
    for (const Pair& pair : pairs)
    {
        SCOPED_TRACE(pair.name);
        pair.vs->Apply(1.0f);
        pair.ps->Apply(1.0f);
        DWORD vs = 0, ps = 0;
        m_pDev->GetPixelShader(&ps);
        // Proves the pixel shader was bound; without this the zero expected after Deactivate would
        // show nothing.
        ASSERT_EQ(ps, pair.ps->Handle());
        // Cleared between Apply and Deactivate, because binding the vertex shader in Apply would
        // otherwise be found by the last check.
        m_pRec->Clear();
        pair.deactivate(pair.vs, pair.ps);
        m_pDev->GetPixelShader(&ps);
        m_pDev->GetVertexShader(&vs);
        EXPECT_EQ(ps, 0u);
        EXPECT_EQ(vs, pair.vs->Handle());
        // Stricter than comparing the handle: it also catches a shader taken off and set again.
        EXPECT_FALSE(m_pRec->Contains("SetVertexShader"));
    }
    shallow->Release();
    glint->Release();
}
