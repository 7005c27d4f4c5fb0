/*
 * Prepares the Direct3D 8 device for drawing ocean, river and shallow water, and holds the one
 * shared object of each shader. A Get function loads its shader on first use and afterwards only
 * counts further uses. Per pass, a vertex shader's Apply fills the constant registers and a pixel
 * shader's Apply sets up material, blending and its own constants. Both write state that earlier
 * calls may have set, so the order inside each Apply matters. Deactivating a pixel shader hands
 * the device back to the fixed-function stages.
 */
#include "terrain/ter_WaterShaders.h"

#include <cmath>
#include <cstring>

#include "render/cCamera.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "render/gfx_Scene.h"
#include "render/ter_BaseScene.h"
#include "terrain/ter_WaterTweakValues.h"

// Joins adjacent string literals, so the argument must itself be a u"" literal and not a variable.
#define WATER_SHADER(name) u"Graphics\\Enviro\\Shaders\\" name

namespace
{
constexpr DWORD kStream0 = 0x20000000u;
constexpr DWORD kEnd = 0xFFFFFFFFu;
// Builds one Direct3D 8 declaration token: register in the low bits, data type from bit 16. Reg(3,
// kFloat3) gives 0x40020003.
constexpr DWORD Reg(DWORD reg, DWORD type) { return 0x40000000u | type << 16 | reg; }
constexpr DWORD kFloat2 = 1, kFloat3 = 2, kColor = 4;

// Elements are read from the stream back to back in this order, so the list fixes the byte
// offsets. Here 3 x 12 + 8 + 4 = 48 bytes, which must equal cOceanWaterVS::kVertexSize.
constexpr DWORD kOceanDecl[] = {kStream0,        Reg(0, kFloat3), Reg(3, kFloat3), Reg(5, kFloat3),
                                Reg(7, kFloat2), Reg(6, kColor),  kEnd};
// The fourth element has three floats, so the size is 4 x 12 + 4 = 52 bytes, as in
// cRiverWaterVS::kVertexSize.
constexpr DWORD kRiverDecl[] = {kStream0,        Reg(0, kFloat3), Reg(3, kFloat3), Reg(5, kFloat3),
                                Reg(7, kFloat3), Reg(11, kColor), kEnd};

// 12 + 12 + 8 + 8 = 40 bytes, as in cShallowWaterVS::kVertexSize.
constexpr DWORD kShallowDecl[] = {kStream0, Reg(0, kFloat3), Reg(3, kFloat3), Reg(7, kFloat2), Reg(8, kFloat2),
                                  kEnd};

// Each slot is null or points to a shader whose Load succeeded; GetOrCreate fills it only then.
cShallowWaterVS* s_pShallowVS = nullptr;
cShallowWaterPS* s_pShallowPS = nullptr;
cOceanWaterVS* s_pOceanVS = nullptr;
cRiverWaterVS* s_pRiverVS = nullptr;
cOceanWaterPS* s_pOceanPS = nullptr;
cRiverWaterPS* s_pRiverPS = nullptr;

// No pixel shader on the device.
void ClearWaterPixelShader()
{
    // Handle 0 selects the fixed-function texture stages again; otherwise later draws would still
    // run through the water's pixel shader.
    if (g_pRenderStateManager)
        g_pRenderStateManager->SetPixelShader(0);
}


// Writes one register directly to the device and does nothing without one. The registers are
// shared by all vertex shaders, so each Apply has to set its values again.
void Constant(DWORD reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    if (IDirect3DDevice8* d = RenderStateDevice())
        d->SetVertexShaderConstant(reg, v, 1);
}

void Constant(DWORD reg, const sWaterVector4& v)
{
    Constant(reg, v.v[0], v.v[1], v.v[2], v.v[3]);
}

void PixelConstant(DWORD reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    if (IDirect3DDevice8* d = RenderStateDevice())
        d->SetPixelShaderConstant(reg, v, 1);
}

// What both water vertex shaders set: texture transforms off; c0..c8, c10, c16,
// c17; c18..c21 the transposed world (the caller overwrites c19..c21).
void CommonConstants(float time)
{
    if (g_pRenderStateManager)
    {
        g_pRenderStateManager->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        g_pRenderStateManager->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    }
    // These defaults stay in use when there is no scene, camera or state manager, so the constants
    // are defined in every case.
    D3DXMATRIX view, proj, world;
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&proj);
    D3DXMatrixIdentity(&world);
    D3DXVECTOR3 eye(0, 0, 0);
    if (BaseScene* scene = GetCurrentBaseScene())
    {
        view = scene->viewMatrixStack.get().matrix;
        proj = scene->projMatrixStack.get().matrix;
        if (const cCamera* camera = scene->GetCamera())
            eye = camera->GetPosition();
    }
    if (g_pRenderStateManager)
        g_pRenderStateManager->GetTransform(D3DTS_WORLD, &world);
    D3DXMATRIX viewProj, transposed, worldT;
    D3DXMatrixMultiply(&viewProj, &view, &proj);
    // D3DX matrices multiply row vectors. Transposed, each register holds one column, and a shader
    // gets each output component from a single four-component dot product.
    D3DXMatrixTranspose(&transposed, &viewProj);
    D3DXMatrixTranspose(&worldT, &world);
    IDirect3DDevice8* d = RenderStateDevice();
    Constant(0, 0.0f, 0.5f, 1.0f, 2.0f);
    Constant(1, 4.0f, 1.5707964f, 3.1415927f, 6.2831853f);
    // c2 and c3 hold series coefficients: sin x = x - x^3/6 + x^5/120 - x^7/5040, and cos x = 1 -
    // (x^2/2 - x^4/24 + x^6/720 - x^8/40320). The signs in c3 therefore suit a sum that is
    // subtracted from 1.
    Constant(2, 1.0f, -1.0f / 6.0f, 1.0f / 120.0f, -1.0f / 5040.0f);
    Constant(3, 0.5f, -1.0f / 24.0f, 1.0f / 720.0f, -1.0f / 40320.0f);
    if (d)
        d->SetVertexShaderConstant(4, &transposed.m[0][0], 4);
    Constant(8, eye.x, eye.y, eye.z, 1.0f);
    Constant(10, 1.02f, 0.1f, 0.0f, 0.0f);
    Constant(16, 0.75f * time, std::sin(time), 0.0f, 0.0f);
    Constant(17, 0.031f, 0.04f, -0.03f, 0.02f);
    if (d)
        d->SetVertexShaderConstant(18, &worldT.m[0][0], 4);
    // Must follow the matrix upload, which has just written c18..c21. This replaces the matrix row
    // in c19, and the callers replace c20 and c21, so only c18 keeps its part of the world matrix.
    Constant(19, g_fShaderVector[0], g_fShaderVector[1], g_fShaderVector[2], g_fShaderVector[3]);
}

// Returns the slot's object with one more use, or null if loading fails. A failed object is
// deleted and the slot stays null, so the next call tries again. What make captures counts only at
// creation; later calls get the existing object whatever they pass.
template <typename T, typename Make>
T* GetOrCreate(T*& slot, Make make)
{
    if (!slot)
    {
        T* p = make();
        if (!p->Load())
        {
            delete p;
            return nullptr;
        }
        slot = p;
        p->SetInstanceSlot(&slot);
        return p;  // the first use is the creation's reference
    }
    slot->AddReference();
    return slot;
}
}  // namespace

// ---------------------------------------------------------------------------

cOceanWaterVS::cOceanWaterVS()
    : cDXVertexShader(WATER_SHADER(u"MoatWaterVS11.vsh"), WATER_SHADER(u"MoatWaterVS11.vsh"), kOceanDecl)
{
}

// With the base of 3, k = 4 gives 1 / (4 x 3 x 8) = 1/96, the initial value. Zero or a negative k
// keeps the previous scale, which also avoids a division by zero. The new scale reaches the device
// at the next Apply.
void cOceanWaterVS::SetScale(int32_t k)
{
    if (k > 0)
        m_fScale1 = 1.0f / (float(k) * m_fBase * 8.0f);
}

void cOceanWaterVS::Apply(float time)
{
    // Has to come first: it writes matrix rows to c20 and c21, which would otherwise overwrite the
    // scales set below.
    CommonConstants(time);
    const cWaterTweakValues& tweak = cWaterTweakValues::Instance();
    Constant(11, tweak.m_c11);
    Constant(12, tweak.m_c12);
    Constant(13, tweak.m_c13);
    Constant(14, tweak.m_c14);
    Constant(15, tweak.m_c15);
    Constant(20, m_fScale1, m_fScale2, m_fScale1, m_fScale1);
    Constant(21, 1.0f / 128.0f, 0.0f, 0.0f, 0.0f);
    if (g_pRenderStateManager)
        g_pRenderStateManager->SetVertexShader(m_uHandle);
}

cRiverWaterVS::cRiverWaterVS()
    : cDXVertexShader(WATER_SHADER(u"RiverWaterVS11.vsh"), WATER_SHADER(u"RiverWaterVS11.vsh"), kRiverDecl)
{
}

void cRiverWaterVS::Apply(float time)
{
    CommonConstants(time);
    Constant(11, 0.0f, 0.0f, 0.0f, 0.0f);
    Constant(12, 0.0f, 0.2f, 0.0f, 0.0f);
    Constant(13, 0.2f, 0.15f, 0.4f, 0.4f);
    Constant(14, 2.5f, 0.0f, -7.0f, -8.0f);
    Constant(15, 0.0f, 1.5f, -7.0f, 1.0f);
    // The second pair is 0.8 times the first: with both factors at 1 the register holds 0.03,
    // 0.03, 0.024, 0.024. The factors are read at each Apply, so a new map's values must be set
    // before its river is drawn.
    Constant(20, 0.03f * m_fScaleA, 0.03f * m_fScaleB, 0.024f * m_fScaleA, 0.024f * m_fScaleB);
    Constant(21, m_fScale2, m_fScale2, m_fScale2, m_fScale1);
    Constant(24, 0.8f, 0.0f, 0.0f, 0.0f);
    if (g_pRenderStateManager)
        g_pRenderStateManager->SetVertexShader(m_uHandle);
}

// ---------------------------------------------------------------------------

cWaterPixelShader::cWaterPixelShader(const char16_t* file, const char16_t* materialName, bool river)
    : cDXPixelShader(file, file), m_pMaterialName(materialName), m_bRiver(river)
{
}

// Also runs after a failed Load, when the material may or may not have been obtained.
cWaterPixelShader::~cWaterPixelShader()
{
    if (m_pWaterMaterial)
        m_pWaterMaterial->Release();
}

// Gets the material before assembling the shader. On failure it leaves a material already obtained
// to the destructor, which GetOrCreate triggers by deleting the object.
bool cWaterPixelShader::Load()
{
    if (!g_pMaterialManager)
        return false;
    // The river asks for a fourth texture, the ocean passes null there; the count check below
    // expects 4 or 3 accordingly.
    m_pWaterMaterial = g_pMaterialManager->GetMultiTextureMaterial(
        m_pMaterialName, 10, WATER_SHADER(u"river_shader_bump.dds"), WATER_SHADER(u"any_shader_skysphere.tga"),
        WATER_SHADER(u"any_shader_clouds.tga"), m_bRiver ? WATER_SHADER(u"river_shader_whitewater.bmp") : nullptr);
    if (!m_pWaterMaterial || m_pWaterMaterial->m_sTextureCount < (m_bRiver ? 4 : 3))
        return false;
    m_pWaterMaterial->m_iBlendKind = cMaterial::kBlendMultiTexture;
    DWORD handle = 0;
    if (FAILED(CreateFromFile(m_pFile, &handle)))
        return false;
    // Both handles name the same shader, so the choice between fog and no fog makes no difference
    // here.
    m_uHandle = m_uFogHandle = handle;
    return true;
}

void cWaterPixelShader::Apply(float time)
{
    cRenderStateManager* rs = g_pRenderStateManager;
    if (!rs)
        return;
    // Needs a successful Load, which provides the material. It is applied before the states below
    // so that they have the last word.
    m_pWaterMaterial->Apply(time, true);
    rs->SetRenderState(D3DRS_ZENABLE, TRUE);
    // Direct3D culls counter-clockwise triangles by default; here those are the ones drawn.
    rs->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    rs->SetRenderState(D3DRS_LIGHTING, FALSE);
    rs->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Result = water x alpha + background x (1 - alpha): an alpha of 0.25 shows a quarter water
    // and three quarters of what lies behind.
    rs->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rs->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    rs->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
    for (DWORD s = 0; s < 2; ++s)
    {
        rs->SetTextureStageState(s, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
        rs->SetTextureStageState(s, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
    }
    // The bump matrix turns the ripple offsets by time in radians without changing their length.
    // At time 0 it is the identity, and a full turn takes about 6.28 time units.
    const float c = std::cos(time), s = std::sin(time);
    // Stage states are passed as DWORDs, but the bump matrix entries are floats, so the bit
    // pattern is copied. 1.0f becomes 0x3F800000; a plain conversion would turn 0.5f into 0.
    auto bits = [](float f) {
        DWORD d;
        std::memcpy(&d, &f, 4);
        return d;
    };
    rs->SetTextureStageState(1, D3DTSS_BUMPENVMAT00, bits(c));
    rs->SetTextureStageState(1, D3DTSS_BUMPENVMAT01, bits(s));
    rs->SetTextureStageState(1, D3DTSS_BUMPENVMAT10, bits(-s));
    rs->SetTextureStageState(1, D3DTSS_BUMPENVMAT11, bits(c));
    PixelConstant(0, 0.0f, 0.5f, 1.0f, 0.25f);
    float c1[4];
    GetColourConstant(c1);
    PixelConstant(1, c1[0], c1[1], c1[2], c1[3]);
    rs->SetPixelShader(m_uHandle);
}

void cWaterPixelShader::Deactivate()
{
    ClearWaterPixelShader();
}

cOceanWaterPS::cOceanWaterPS() : cWaterPixelShader(WATER_SHADER(u"MoatWaterPS11.psh"), u"_DEEPMOATSHADER_", false) {}

// Reads the tweak table on every Apply, so a changed value shows at the next draw.
void cOceanWaterPS::GetColourConstant(float out[4]) const
{
    const sWaterVector4& v = cWaterTweakValues::Instance().m_c1p;
    for (int i = 0; i < 4; ++i)
        out[i] = v.v[i];
}

cRiverWaterPS::cRiverWaterPS() : cWaterPixelShader(WATER_SHADER(u"RiverWaterPS11.psh"), u"_RIVERWATERSHADER_", true)
{
}

void cRiverWaterPS::GetColourConstant(float out[4]) const
{
    static constexpr float kRiverColour[4] = {0.035f, 0.14f, 0.15f, 1.0f};
    std::memcpy(out, kRiverColour, sizeof kRiverColour);
}

// ---------------------------------------------------------------------------

cShallowWaterVS::cShallowWaterVS(float tileWidth)
    : cDXVertexShader(WATER_SHADER(u"ShallowWaterVS11.vsh"), WATER_SHADER(u"FogShallowWaterVS11.vsh"), kShallowDecl),
      m_fTileWidth(tileWidth)
{
}

void cShallowWaterVS::Apply(float time)
{
    // The lit shaders' constants (c0, c4..c11, c16, c19, c21..c33), then the glint's drift.
    cDXVertexShader::Apply(time);
    // Both values stay within -1 and 1. Their rates differ slightly, with periods of about 40 and
    // 36 time units, so the path is not a plain repeated circle.
    Constant(17, std::cos(0.157f * time), std::sin(0.175f * time), 0.0f, 0.0f);
}

cShallowWaterPS::cShallowWaterPS(cMaterial* shallowMaterial)
    : cDXPixelShader(WATER_SHADER(u"ShallowWaterPS11.psh"), WATER_SHADER(u"FogShallowWaterPS11.psh")),
      m_pSource(shallowMaterial)
{
}

// Releases only the combined material; the source material is borrowed and is read only in Load.
cShallowWaterPS::~cShallowWaterPS()
{
    if (m_pCombined)
        m_pCombined->Release();
}

bool cShallowWaterPS::Load()
{
    if (!g_pMaterialManager || !m_pSource)
        return false;
    // The combined material must have at least two textures; only then are the shader sources
    // loaded.
    m_pCombined = g_pMaterialManager->CombineMaterials(u"_RLSHALLOWSHADER_", 10, m_pSource, nullptr, nullptr, nullptr);
    if (!m_pCombined || m_pCombined->m_sTextureCount < 2)
        return false;
    m_pCombined->m_iBlendKind = cMaterial::kBlendMultiTexture;
    return cDXPixelShader::Load();
}

void cShallowWaterPS::Apply(float time)
{
    cRenderStateManager* rs = g_pRenderStateManager;
    if (!rs)
        return;
    m_pCombined->Apply(time, true);
    // The terrain may lie in the same plane as the water; a higher Z bias makes the water win the
    // depth test instead of flickering.
    rs->SetRenderState(D3DRS_ZBIAS, 1);
    rs->SetRenderState(D3DRS_ZENABLE, TRUE);
    rs->SetRenderState(D3DRS_LIGHTING, FALSE);
    rs->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    rs->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    rs->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    rs->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    rs->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
    // Fog off, wrapped stages 0 and 1, the base constants, and the shader.
    cDXPixelShader::Apply(time);
}

void cShallowWaterPS::Deactivate()
{
    ClearWaterPixelShader();
}

cShallowWaterVS* GetShallowWaterVS(float tileWidth)
{
    return GetOrCreate(s_pShallowVS, [tileWidth] { return new cShallowWaterVS(tileWidth); });
}

cShallowWaterPS* GetShallowWaterPS(cMaterial* shallowMaterial)
{
    return GetOrCreate(s_pShallowPS, [shallowMaterial] { return new cShallowWaterPS(shallowMaterial); });
}

cOceanWaterVS* GetOceanWaterVS(float)
{
    return GetOrCreate(s_pOceanVS, [] { return new cOceanWaterVS; });
}

cRiverWaterVS* GetRiverWaterVS(float)
{
    return GetOrCreate(s_pRiverVS, [] { return new cRiverWaterVS; });
}

cOceanWaterPS* GetOceanWaterPS()
{
    return GetOrCreate(s_pOceanPS, [] { return new cOceanWaterPS; });
}

cRiverWaterPS* GetRiverWaterPS()
{
    return GetOrCreate(s_pRiverPS, [] { return new cRiverWaterPS; });
}

// Deletes all six objects whatever their use counts, so pointers from earlier Get or Find calls
// must not be used afterwards. Deleting an empty slot does nothing, and the next Get creates the
// shader anew.
void ReleaseWaterShaders()
{
    // Each destructor clears its slot.
    delete s_pShallowVS;
    delete s_pShallowPS;
    delete s_pOceanVS;
    delete s_pRiverVS;
    delete s_pOceanPS;
    delete s_pRiverPS;
}

// These add no use, so the caller must not give one back and has to check for null.
cOceanWaterVS* FindOceanWaterVS() { return s_pOceanVS; }
cRiverWaterVS* FindRiverWaterVS() { return s_pRiverVS; }
cOceanWaterPS* FindOceanWaterPS() { return s_pOceanPS; }
cRiverWaterPS* FindRiverWaterPS() { return s_pRiverPS; }

#undef WATER_SHADER
