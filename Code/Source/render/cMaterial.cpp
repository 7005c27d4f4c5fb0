/*
 * Turns a material's textures, tint and type into texture stage states and bound shaders. A
 * material is set up in order: its own textures first, then SetType, which may choose shaders and
 * append their textures, then SetTint, which leaves a shader blend kind alone. Apply works against
 * state shared by all materials, namely the last blend kind, the stages in use and the current
 * shaders, and uses it to clear what the previous material left behind. Skinning constants go in
 * before Apply, because they decide which vertex shader it takes.
 */
#include "render/cMaterial.h"

#include "render/cDXShader.h"
#include "render/cDeviceCaps.h"
#include "render/cMaterialManager.h"
#include "render/cRenderStateManager.h"
#include "render/cTextureManager.h"

namespace
{
// The fixed-function and shader set-up shared by every Apply.
int32_t s_iLastBlendKind = 0;
// The stages the last Apply may have left enabled; DisableStages uses it as its upper end.
int32_t s_iActiveStages = 0;
// Borrowed, not owned: kept so that the next Apply can unbind a shader it does not use itself.
cDXVertexShader* s_pCurrentVertexShader = nullptr;
cDXPixelShader* s_pCurrentPixelShader = nullptr;

void Stage(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value)
{
    g_pRenderStateManager->SetTextureStageState(stage, type, value);
}

void StageTexture(DWORD stage, cTexture* pTexture)
{
    g_pRenderStateManager->SetTexture(stage, pTexture ? pTexture->GetD3DTexture() : nullptr);
}

// Stages from..to-1: no texture, colour and alpha disabled.
void DisableStages(int32_t from, int32_t to)
{
    // Does nothing when from is not below to, so callers need not compare the two first. From 1 to
    // 3 clears stages 1 and 2.
    for (int32_t s = from; s < to; ++s)
    {
        g_pRenderStateManager->SetTexture(DWORD(s), nullptr);
        Stage(DWORD(s), D3DTSS_COLOROP, D3DTOP_DISABLE);
        Stage(DWORD(s), D3DTSS_ALPHAOP, D3DTOP_DISABLE);
    }
}

// Colour = texture x diffuse, alpha = texture.
void ModulateStage(DWORD stage, DWORD colorOp)
{
    Stage(stage, D3DTSS_COLOROP, colorOp);
    Stage(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    Stage(stage, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    Stage(stage, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    Stage(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

// Looks at the vertex shader switch alone, and unknown device capabilities count as off.
bool HardwareSkinningOff() { return !g_pDeviceCaps || g_pDeviceCaps->m_bVertexShadersOff; }
}  // namespace

bool ShadersInUse()
{
    const cDeviceCaps* caps = g_pDeviceCaps;
    return caps && caps->m_uVertexShaderVersion >= 0x101 && caps->m_uPixelShaderVersion >= 0x101 &&
           !caps->m_bShadersOff && !caps->m_bVertexShadersOff && !caps->m_bNoShaderSupport;
}

cMaterial::cMaterial() = default;

cMaterial::~cMaterial()
{
    if (g_pTextureManager)
        for (int32_t i = 0; i < m_sTextureCount && i < 4; ++i)
            if (m_pTextures[i])
                m_pTextures[i]->Release();
    for (cTexture*& texture : m_pTextures)
        texture = nullptr;
    m_sTextureCount = 0;
}

int32_t cMaterial::Release()
{
    // Kept in a local because the object may be gone by the time the value is returned.
    const int32_t left = --m_iReferences;
    if (left <= 0)
    {
        // Leaves the table before the delete, so that no later lookup can return a dead pointer.
        if (g_pMaterialManager)
            g_pMaterialManager->RemoveMaterial(this);
        delete this;
    }
    return left;
}

cTexture* cMaterial::GetTexture(int32_t stage) const { return stage >= 0 && stage < 4 ? m_pTextures[stage] : nullptr; }

// Textures fill the stages in the order they are added, and a null pointer takes a stage too. A
// second texture switches the blend kind to multi-texture. On -1 the caller still owns its
// reference.
int32_t cMaterial::AddTexture(cTexture* pTexture)
{
    if (m_sTextureCount >= 4)
        return -1;
    const int32_t stage = m_sTextureCount;
    m_pTextures[stage] = pTexture;
    if (stage == 0 && pTexture && pTexture->m_Format == D3DFMT_DXT3)
        m_uFlags |= kFlagFirstTextureIsDxt3;
    ++m_sTextureCount;
    if (m_sTextureCount > 1)
        m_iBlendKind = kBlendMultiTexture;
    return stage;
}

// Records the type, and where shaders are in use picks them for it. Call it after the material's
// own textures: with one picture at stage 0, the clouds go to stage 1 and the fog to stage 2.
void cMaterial::SetType(int32_t type)
{
    m_iMaterialType = type;
    if (!ShadersInUse())
        return;
    switch (type)
    {
    case kTypeGeneral:
    case kTypeOtherModel:
    case kTypeTinted:
        m_pBoneVertexShader = cBasic1BoneVS::GetInstance();
        m_pVertexShader = cBasicLitVS::GetInstance();
        m_pPixelShader = cBasicLitPS::GetInstance();
        break;
    case kTypePrelitFacing:
        m_pVertexShader = cPrelitBBVS::GetInstance();
        m_pPixelShader = cPrelitBBPS::GetInstance();
        break;
    case kTypePrelit:
        m_pVertexShader = cPrelitVS::GetInstance();
        m_pPixelShader = cPrelitPS::GetInstance();
        break;
    // Other types get no shaders or extra textures and keep the blend kind they had.
    default:
        return;
    }
    // The shader textures (the clouds only when shaders were available as
    // the model system started, which they are whenever this runs).
    if (g_pTextureManager)
        for (const char16_t* file : {u"Graphics\\Enviro\\Shaders\\any_shader_clouds.tga",
                                     u"Graphics\\Enviro\\Shaders\\any_shader_fog.tga"})
            if (cTexture* texture = g_pTextureManager->GetTexture(file, nullptr, false, false))
                if (AddTexture(texture) < 0)
                    texture->Release();
    // Replaces the multi-texture kind that adding the shader textures has just set.
    if (m_pVertexShader)
        m_iBlendKind = kBlendShader;
}

void cMaterial::SetTint(int32_t red, int32_t green, int32_t blue, bool bAdditive)
{
    m_uFlags |= kFlagTinted;
    // Packs the colour as 0x00RRGGBB: 255, 128, 0 gives 0xFF8000. Each part must lie in 0..255, or
    // it spills into its neighbour.
    m_uTint = uint32_t(red) * 65536u + uint32_t(green) * 256u + uint32_t(blue);
    if (m_iBlendKind != kBlendShader)
        m_iBlendKind = bAdditive ? kBlendTintTextureAlpha : kBlendTintVertexAlpha;
}

// Sets the count directly, so unlike AddTexture it leaves the blend kind alone. Earlier pointers
// are overwritten without a Release, so the material must not hold textures yet.
void cMaterial::CreateTextures(int32_t width, int32_t height, int32_t count, bool bSystemMemory)
{
    if (count < 0)
        count = 0;
    if (count > 4)
        count = 4;
    m_sTextureCount = int16_t(count);
    for (int32_t i = 0; i < count; ++i)
        m_pTextures[i] = g_pTextureManager ? g_pTextureManager->CreateTexture(width, height, bSystemMemory, nullptr)
                                           : nullptr;
}

void cMaterial::Apply(float time, bool bSkipStageStates)
{
    // A pixel shader replaces the fixed-function combining, so those states are left out for it,
    // just as when the caller asks to skip them.
    const bool off = bSkipStageStates || m_pPixelShader;
    const int32_t kind = m_iBlendKind;
    if (kind == kBlendTintVertexAlpha || kind == kBlendTintTextureAlpha)
    {
        StageTexture(0, m_pTextures[0]);
        if (!off)
        {
            g_pRenderStateManager->SetRenderState(D3DRS_TEXTUREFACTOR, m_uTint);
            // Gives texture colour plus texture alpha times tint. A texel with alpha 0 keeps its
            // colour, and one with full alpha gets the whole tint added.
            Stage(0, D3DTSS_COLOROP, D3DTOP_MODULATEALPHA_ADDCOLOR);
            Stage(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
            Stage(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
            Stage(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        }
        Stage(0, D3DTSS_ALPHAARG1, kind == kBlendTintVertexAlpha ? D3DTA_DIFFUSE : D3DTA_TEXTURE);
        if (kind == kBlendTintVertexAlpha && !off)
        {
            // A second stage multiplies the tinted colour by the vertex colour and carries the
            // alpha of stage 0 through.
            Stage(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
            Stage(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
            Stage(1, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
            Stage(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
            Stage(1, D3DTSS_ALPHAARG1, D3DTA_CURRENT);
        }
        // The vertex-alpha kind has just set stage 1 for itself, so clearing starts at stage 2 for
        // it and at stage 1 otherwise.
        if (s_iLastBlendKind != kind)
            DisableStages(kind == kBlendTintVertexAlpha && !off ? 2 : 1, s_iActiveStages);
        s_iActiveStages = 2;
    }
    else if (kind == kBlendMultiTexture || kind == kBlendShader)
    {
        // Clears only the surplus: after a material with three textures, one with two has stage 2
        // to clear.
        DisableStages(m_sTextureCount, s_iActiveStages);
        for (int32_t s = 0; s < m_sTextureCount && s < 4; ++s)
        {
            StageTexture(DWORD(s), m_pTextures[s]);
            if (!off && m_pTextures[s])
                ModulateStage(DWORD(s), D3DTOP_MODULATE);
            else
            {
                Stage(DWORD(s), D3DTSS_COLOROP, D3DTOP_DISABLE);
                Stage(DWORD(s), D3DTSS_ALPHAOP, D3DTOP_DISABLE);
            }
        }
        s_iActiveStages = m_sTextureCount;
    }
    else
    {
        StageTexture(0, m_pTextures[0]);
        // Without a texture the second argument is selected, which is the plain vertex colour.
        if (!off)
            ModulateStage(0, m_pTextures[0] ? D3DTOP_MODULATE : D3DTOP_SELECTARG2);
        if (s_iLastBlendKind != kind && s_iActiveStages > 1)
            DisableStages(1, s_iActiveStages);
        s_iActiveStages = 1;
    }
    s_iLastBlendKind = kind;

    if (!ShadersInUse())
        return;
    cDXVertexShader* vertexShader = m_pVertexShader;
    // The bone shader steps in only while it holds bones, so one material can serve skinned and
    // unskinned meshes in turn.
    if (m_pBoneVertexShader && m_pBoneVertexShader->HasBones() && !HardwareSkinningOff())
        vertexShader = m_pBoneVertexShader;
    if (s_pCurrentVertexShader && s_pCurrentVertexShader != vertexShader)
        s_pCurrentVertexShader->Unbind();
    if (s_pCurrentPixelShader && s_pCurrentPixelShader != m_pPixelShader)
        s_pCurrentPixelShader->Unbind();
    // Shaders run only as a pair. A material without them has just had the former ones unbound
    // above and draws through the fixed-function stages.
    if (vertexShader && m_pPixelShader)
    {
        vertexShader->Apply(time);
        m_pPixelShader->SetMaterial(this);
        m_pPixelShader->Apply(time);
    }
    s_pCurrentVertexShader = vertexShader;
    s_pCurrentPixelShader = m_pPixelShader;
}

bool cMaterial::CanSkinOnHardware() const { return m_pBoneVertexShader && !HardwareSkinningOff(); }

void cMaterial::SetSkinningConstants(int32_t boneCount, const int32_t* boneIndices, const float* matrices,
                                     float offsetX, float offsetY, float offsetZ)
{
    if (!CanSkinOnHardware())
        return;
    if (m_pBoneVertexShader)
        m_pBoneVertexShader->SetBoneMatricesOffset(boneCount, boneIndices, matrices, offsetX, offsetY, offsetZ);
    else if (m_pVertexShader)
        m_pVertexShader->SetBoneMatrices(boneCount, boneIndices, matrices);
}

void DeactivateShaders()
{
    // Takes all four stages as used, since callers may set any of them before the next material. A
    // tinted or multi-texture material then clears those it does not need.
    s_iActiveStages = 4;
    s_iLastBlendKind = 0;
    if (s_pCurrentVertexShader)
        s_pCurrentVertexShader->Unbind();
    if (s_pCurrentPixelShader)
        s_pCurrentPixelShader->Unbind();
    s_pCurrentVertexShader = nullptr;
    s_pCurrentPixelShader = nullptr;
}
