/*
 * Builds the renderer's shaders from assembler text and feeds them their constants for a draw.
 * GetInstance goes through SharedInstance to Load, which turns two text files into two device
 * handles. For a draw, Apply collects the scene, light, eye and world matrix, writes them to fixed
 * constant registers and ends with Bind, which selects one of the handles. Constants go straight
 * to the device, while shader handles, render states and texture stage states go through
 * g_pRenderStateManager; a null device or manager just skips the write. A pixel shader needs
 * SetMaterial before Apply, because its c2 may be computed from the material.
 */
#include "render/cDXShader.h"

#include <cmath>
#include <cstring>
#include <string>

#include "core/TextUtil.h"
#include "core/cFileLoader.h"
#include "platform/d3d/D3DXMath.h"
#include "platform/d3d/D3DXShader.h"
#include "platform/win/WinApi.h"
#include "render/DirectXInfo.h"
#include "render/cCamera.h"
#include "render/cMaterial.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Sunlight.h"
#include "render/ter_BaseScene.h"

bool g_bFogShaders = false;
float g_fShaderVector[4] = {-0.0075f, 0.004f, 0.0f, 0.0f};

namespace
{
// The shared instance of a shader class: made and loaded on first demand
// (the instance keeps one reference of its own, the caller gets another);
// null while the shader cannot be loaded.
template <class Shader, class Base>
Base* SharedInstance(Base*& instance)
{
    // A failed load leaves the pointer null, so the next request tries the files again. After a
    // first successful request the count is 2: one from construction and one for the caller, so a
    // caller's Release brings it to 1 and the shader stays loaded.
    if (!instance)
    {
        Shader* made = new Shader();
        instance = made;
        // The slot must be set before Load: on failure the delete below runs the destructor, which
        // sets the instance pointer back to null through it.
        made->SetInstanceSlot(&instance);
        if (!made->Load())
        {
            delete made;
            return nullptr;
        }
    }
    instance->AddReference();
    return instance;
}

// The destructor of a shader resets its pointer here, so a GetInstance after the last Release
// builds a fresh object instead of returning a dead one.
cDXVertexShader* s_pBasicLitVS = nullptr;
cDXVertexShader* s_pPrelitBBVS = nullptr;
cDXVertexShader* s_pPrelitVS = nullptr;
cDXBoneVertexShader* s_pBasic1BoneVS = nullptr;
cDXPixelShader* s_pBasicLitPS = nullptr;
cDXPixelShader* s_pPrelitBBPS = nullptr;
cDXPixelShader* s_pPrelitPS = nullptr;

constexpr DWORD kStream0 = 0x20000000u;
constexpr DWORD kEnd = 0xFFFFFFFFu;
// Packs a vertex declaration token: the type sits from bit 16 up, the input register in the low
// bits. Reg(7, kFloat2) gives 0x40000000 | 0x10000 | 7 = 0x40010007.
constexpr DWORD Reg(DWORD reg, DWORD type) { return 0x40000000u | type << 16 | reg; }
constexpr DWORD kFloat2 = 1, kFloat3 = 2, kColor = 4;

// Elements are read from the stream in the listed order without gaps, so the order must match the
// vertex in memory. This one takes 12 + 12 + 8 = 32 bytes a vertex; kPrelitBBDecl takes 12 + 4 + 8
// = 24, and kBasic1BoneDecl 12 + 4 + 12 + 8 = 36.
constexpr DWORD kBasicLitDecl[] = {kStream0, Reg(0, kFloat3), Reg(3, kFloat3), Reg(7, kFloat2), kEnd};
constexpr DWORD kPrelitBBDecl[] = {kStream0, Reg(0, kFloat3), Reg(6, kColor), Reg(7, kFloat2), kEnd};
constexpr DWORD kPrelitDecl[] = {kStream0, Reg(0, kFloat3), Reg(3, kFloat3), Reg(7, kFloat2), kEnd};
constexpr DWORD kBasic1BoneDecl[] = {kStream0, Reg(0, kFloat3), Reg(2, kColor), Reg(3, kFloat3), Reg(7, kFloat2),
                                     kEnd};


void SetConstant(DWORD reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    if (IDirect3DDevice8* device = DirectXDevice())
        device->SetVertexShaderConstant(reg, v, 1);
}

void SetPixelConstant(DWORD reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    if (IDirect3DDevice8* device = DirectXDevice())
        device->SetPixelShaderConstant(reg, v, 1);
}

void SetMatrixConstant(DWORD reg, const D3DXMATRIX& m, int rows)
{
    // D3DX matrices multiply row vectors, so the transpose puts one column of m in each register,
    // and a shader gets each output component with one dot product. With rows = 4 the call fills
    // reg to reg + 3.
    D3DXMATRIX t;
    D3DXMatrixTranspose(&t, &m);
    if (IDirect3DDevice8* device = DirectXDevice())
        device->SetVertexShaderConstant(reg, &t.m[0][0], DWORD(rows));
}

void DisableTextureTransforms()
{
    if (!g_pRenderStateManager)
        return;
    g_pRenderStateManager->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    g_pRenderStateManager->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
}

D3DXMATRIX WorldMatrix()
{
    D3DXMATRIX world;
    // Identity stands in when there is no state manager to ask.
    D3DXMatrixIdentity(&world);
    if (g_pRenderStateManager)
        g_pRenderStateManager->GetTransform(D3DTS_WORLD, &world);
    return world;
}

// What the shaders read of the scene: view and projection, the first light,
// the eye.
struct SceneValues
{
    D3DXMATRIX view, projection;
    D3DXVECTOR3 lightDirection{0.0f, -1.0f, 0.0f};  // no light: straight down
    D3DCOLORVALUE lightColor{1.0f, 1.0f, 1.0f, 0.0f};
    D3DXVECTOR3 eye{0.0f, 0.0f, 0.0f};
};

SceneValues ReadScene()
{
    SceneValues s;
    // These identities, together with the member defaults of SceneValues, are what the shaders get
    // when no scene is current. A scene without a light or a camera keeps the defaults for just
    // those values.
    D3DXMatrixIdentity(&s.view);
    D3DXMatrixIdentity(&s.projection);
    BaseScene* scene = GetCurrentBaseScene();
    if (!scene)
        return s;
    s.view = scene->viewMatrixStack.get().matrix;
    s.projection = scene->projMatrixStack.get().matrix;
    if (const Light* light = scene->GetNextLight(nullptr))
    {
        s.lightDirection = {light->lightData.Direction.x, light->lightData.Direction.y,
                            light->lightData.Direction.z};
        s.lightColor = light->m_BaseColor;
    }
    if (const cCamera* camera = scene->GetCamera())
        s.eye = camera->GetPosition();
    return s;
}

void SetAmbientConstant(DWORD reg)
{
    // The colour is packed as ARGB, while the register wants red, green, blue, alpha from 0 to 1.
    // 0xFF804020 becomes about (0.502, 0.251, 0.125, 1.0).
    const D3DCOLOR a = g_SunlightAmbient;
    SetConstant(reg, float((a >> 16) & 0xFF) / 255.0f, float((a >> 8) & 0xFF) / 255.0f, float(a & 0xFF) / 255.0f,
                float(a >> 24) / 255.0f);
}

// Bone matrices go to c24 on, three transposed rows a bone.
void SendBones(int32_t count, const int32_t* indices, const float* matrices, const float* offset)
{
    IDirect3DDevice8* device = DirectXDevice();
    if (!device || !indices || !matrices)
        return;
    // The register depends on the position i in the list, the source matrix on indices[i]. With
    // indices {5, 9}, matrix 5 goes to c24-c26 and matrix 9 to c27-c29, so the vertices must refer
    // to list positions.
    for (int32_t i = 0; i < count; ++i)
    {
        D3DXMATRIX m, t;
        std::memcpy(&m.m[0][0], matrices + size_t(indices[i]) * 16, sizeof m.m);
        D3DXMatrixTranspose(&t, &m);
        // After the transpose the translation is in the fourth column, so adding here moves the
        // bone's result by the offset without touching its rotation.
        if (offset)
        {
            t.m[0][3] += offset[0];
            t.m[1][3] += offset[1];
            t.m[2][3] += offset[2];
        }
        device->SetVertexShaderConstant(DWORD(24 + 3 * i), &t.m[0][0], 3);
    }
}

std::string ShaderFileNarrowName(const char16_t* file)
{
    // Keeps the low byte of each character, which is exact up to U+00FF; the shader paths in use
    // are plain ASCII.
    std::string narrow;
    for (const char16_t* p = file; *p; ++p)
        narrow += char(*p & 0xFF);
    return narrow;
}

// Assembles a shader file: the code, or a failed result.
HRESULT AssembleFile(const char16_t* file, ID3DXBuffer** code, const char* missingMessage, bool lineBreak)
{
    // A missing file is only reported here. The assembler is still called, and its failure code is
    // what the caller receives.
    if (!FileExists(file))
    {
        std::u16string line = Cp1252ToU16(missingMessage);
        line += file;
        if (lineBreak)
            line += u"\n";
        OutputDebugStringW(reinterpret_cast<LPCWSTR>(line.c_str()));
    }
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXAssembleShaderFromFileA(ShaderFileNarrowName(file).c_str(), 0, nullptr, code, &errors);
    if (errors)
    {
        // A refused file leaves the reason in the debugger output.
        std::u16string line = u">> Shader file refused: ";
        line += file;
        line += u": ";
        line += Cp1252ToU16(static_cast<const char*>(errors->GetBufferPointer()));
        line += u"\n";
        OutputDebugStringW(reinterpret_cast<LPCWSTR>(line.c_str()));
        errors->Release();
    }
    return hr;
}
}  // namespace

cDXShader::~cDXShader()
{
    // The comparison keeps a shader from clearing a slot that has since been given to another
    // instance.
    if (m_pInstanceSlot && *m_pInstanceSlot == this)
        *m_pInstanceSlot = nullptr;
}

int32_t cDXShader::Release()
{
    // The count is copied to a local because the object may be gone by the time it is returned.
    const int32_t left = --m_iReferences;
    if (left <= 0)
        delete this;
    return left;
}

// ---------------------------------------------------------------------------
// Vertex shaders

cDXVertexShader::~cDXVertexShader()
{
    // Handles belong to the device, so without one there is nothing to delete and they are just
    // forgotten. The base destructor runs afterwards and clears the instance slot.
    if (IDirect3DDevice8* device = DirectXDevice())
    {
        if (m_uHandle)
            device->DeleteVertexShader(m_uHandle);
        if (m_uFogHandle)
            device->DeleteVertexShader(m_uFogHandle);
    }
    m_uHandle = m_uFogHandle = 0;
}

HRESULT cDXVertexShader::CreateFromFile(const char16_t* pFile, const DWORD* pDeclaration, DWORD* pHandle)
{
    ID3DXBuffer* code = nullptr;
    HRESULT hr = AssembleFile(pFile, &code, ">> Shader file doesn't exist...", false);
    if (FAILED(hr))
        return hr;
    IDirect3DDevice8* device = DirectXDevice();
    hr = device ? device->CreateVertexShader(pDeclaration, static_cast<const DWORD*>(code->GetBufferPointer()),
                                             pHandle, 0)
                : D3DERR_INVALIDCALL;
    // The device keeps its own copy of the shader code, so the buffer is released whether or not
    // creation worked.
    code->Release();
    return hr;
}

bool cDXVertexShader::Load()
{
    if (!m_pFile || !m_pFogFile)
        return false;
    DWORD handle = 0;
    // Each handle is stored as soon as it exists. If the plain file then fails, Load returns false
    // with the fog handle set, and the destructor deletes it.
    if (FAILED(CreateFromFile(m_pFogFile, m_pDeclaration, &handle)))
        return false;
    m_uFogHandle = handle;
    if (FAILED(CreateFromFile(m_pFile, m_pDeclaration, &handle)))
        return false;
    m_uHandle = handle;
    return true;
}

void cDXVertexShader::Bind()
{
    if (g_pRenderStateManager)
        g_pRenderStateManager->SetVertexShader(ActiveHandle());
}

void cDXVertexShader::Apply(float time)
{
    DisableTextureTransforms();
    const SceneValues s = ReadScene();
    const D3DXMATRIX world = WorldMatrix();
    D3DXMATRIX worldView, worldViewProjection;
    // Row vectors need the order world, view, projection; swapping the factors would give a
    // different transform.
    D3DXMatrixMultiply(&worldView, &world, &s.view);
    D3DXMatrixMultiply(&worldViewProjection, &worldView, &s.projection);
    // Constant registers are shared by the shaders on the device, so the whole set is written
    // again on each Apply. The register numbers must agree with those used in the shader text
    // files.
    SetConstant(0, 0.0f, 0.5f, 1.0f, 2.0f);
    SetMatrixConstant(4, worldViewProjection, 4);
    SetMatrixConstant(8, world, 4);
    // A time of 2 gives x = 1.5 and y = about 0.909.
    SetConstant(16, time * 0.75f, std::sin(time), 0.0f, 0.0f);
    SetConstant(19, g_fShaderVector[0], g_fShaderVector[1], g_fShaderVector[2], g_fShaderVector[3]);
    // The scales are 1/96 (about 0.0104) and 1/360 (about 0.0028); only y takes the second.
    SetConstant(21, m_fScale32, m_fScale120, m_fScale32, m_fScale32);
    SetConstant(22, s.lightDirection.x, s.lightDirection.y, s.lightDirection.z, 0.0f);
    SetConstant(23, s.eye.x, s.eye.y, s.eye.z, 0.0f);
    SetConstant(26, s.lightColor.r, s.lightColor.g, s.lightColor.b, 0.0f);
    SetConstant(27, 0.0f, 0.0f, 0.0f, 0.0f);
    SetConstant(28, 1.0f, 1.0f, 1.0f, 0.0f);
    SetConstant(29, 1.0f, 1.0f, 1.0f, 0.0f);
    SetConstant(30, 0.0f, 0.0f, 0.0f, 0.0f);
    SetConstant(31, 0.0f, 10.0f, 25.0f, 50.0f);
    SetConstant(32, 0.0f, 0.0f, 0.0f, 0.0f);
    SetAmbientConstant(33);
    Bind();
}

// Does nothing, so bone matrices can be passed to a vertex shader without checking its kind first.
void cDXVertexShader::SetBoneMatrices(int32_t, const int32_t*, const float*) {}

void cDXBoneVertexShader::SetBoneMatrices(int32_t count, const int32_t* indices, const float* matrices)
{
    SendBones(count, indices, matrices, nullptr);
    // HasBones answers from this count; a call with count 0 sends no matrices and switches it back
    // to false.
    m_iBoneCount = count;
}

void cDXBoneVertexShader::SetBoneMatricesOffset(int32_t count, const int32_t* indices, const float* matrices,
                                                float dx, float dy, float dz)
{
    const float offset[3] = {dx, dy, dz};
    SendBones(count, indices, matrices, offset);
    m_iBoneCount = count;
}

// Uses only registers below c24, because SendBones owns c24 and up. That is why the light, eye and
// ambient sit in c12 to c15 here; the base Apply writes c26 to c33 and would overwrite bones sent
// before it.
void cBasic1BoneVS::Apply(float time)
{
    DisableTextureTransforms();
    const SceneValues s = ReadScene();
    D3DXMATRIX viewProjection;
    // World is left out of this product, so a position must already be in world space when it is
    // multiplied by c4 to c7. The world matrix goes separately to c8.
    D3DXMatrixMultiply(&viewProjection, &s.view, &s.projection);
    SetConstant(0, 0.0f, 0.5f, 1.0f, 765.01f);
    SetMatrixConstant(4, viewProjection, 4);
    SetMatrixConstant(8, WorldMatrix(), 4);
    SetConstant(12, s.lightDirection.x, s.lightDirection.y, s.lightDirection.z, 0.0f);
    SetConstant(13, s.eye.x, s.eye.y, s.eye.z, 0.0f);
    SetConstant(14, s.lightColor.r, s.lightColor.g, s.lightColor.b, 0.0f);
    SetAmbientConstant(15);
    SetConstant(16, time * 0.75f, std::sin(time), 0.0f, 0.0f);
    SetConstant(19, g_fShaderVector[0], g_fShaderVector[1], g_fShaderVector[2], g_fShaderVector[3]);
    SetConstant(21, m_fScale32, m_fScale120, m_fScale32, m_fScale32);
    Bind();
}

// ---------------------------------------------------------------------------
// Pixel shaders

cDXPixelShader::~cDXPixelShader()
{
    if (IDirect3DDevice8* device = DirectXDevice())
    {
        if (m_uHandle)
            device->DeletePixelShader(m_uHandle);
        if (m_uFogHandle)
            device->DeletePixelShader(m_uFogHandle);
    }
    m_uHandle = m_uFogHandle = 0;
    // The material is not owned; only the pointer is dropped.
    m_pMaterial = nullptr;
}

HRESULT cDXPixelShader::CreateFromFile(const char16_t* pFile, DWORD* pHandle)
{
    ID3DXBuffer* code = nullptr;
    HRESULT hr = AssembleFile(pFile, &code, ">> Shader file doesn't exist: ", true);
    if (FAILED(hr))
        return hr;
    IDirect3DDevice8* device = DirectXDevice();
    hr = device ? device->CreatePixelShader(static_cast<const DWORD*>(code->GetBufferPointer()), pHandle)
                : D3DERR_INVALIDCALL;
    code->Release();
    return hr;
}

bool cDXPixelShader::Load()
{
    // Follows the same order as the vertex shader's Load, with the fog handle stored first so that
    // the destructor can delete it if the plain file fails.
    if (!m_pFile || !m_pFogFile)
        return false;
    DWORD handle = 0;
    if (FAILED(CreateFromFile(m_pFogFile, &handle)))
        return false;
    m_uFogHandle = handle;
    if (FAILED(CreateFromFile(m_pFile, &handle)))
        return false;
    m_uHandle = handle;
    return true;
}

void cDXPixelShader::Bind()
{
    if (g_pRenderStateManager)
        g_pRenderStateManager->SetPixelShader(ActiveHandle());
}

void cDXPixelShader::Unbind()
{
    // Handle 0 gives pixel processing back to the fixed-function texture stages.
    if (ActiveHandle() != 0 && g_pRenderStateManager)
        g_pRenderStateManager->SetPixelShader(0);
}

void cDXPixelShader::Apply(float)
{
    if (g_pRenderStateManager)
    {
        g_pRenderStateManager->SetRenderState(D3DRS_FOGENABLE, FALSE);
        for (DWORD stage = 0; stage < 2; ++stage)
        {
            g_pRenderStateManager->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
            g_pRenderStateManager->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
        }
    }
    SetPixelConstant(0, 0.0f, 0.5f, 1.0f, 2.0f);
    SetPixelConstant(1, 0.25f, 0.25f, 0.25f, 1.0f);
    // The base version writes nothing, so a class without an override, such as cPrelitBBPS, leaves
    // c2 as the previous shader set it.
    SetMaterialConstants();
    Bind();
}

namespace
{
float ColorByte(uint32_t color, int shift) { return float((color >> shift) & 0xFF) / 255.0f; }
}  // namespace

void cBasicLitPS::SetMaterialConstants()
{
    // The tint counts only when bit 0 of the flags is set; otherwise, or with no material, c2 is
    // zero. Its w stays 0 in both cases, unlike cPrelitPS, which passes the tint's alpha.
    if (m_pMaterial && (m_pMaterial->m_uFlags & 1))
        SetPixelConstant(2, ColorByte(m_pMaterial->m_uTint, 16), ColorByte(m_pMaterial->m_uTint, 8),
                         ColorByte(m_pMaterial->m_uTint, 0), 0.0f);
    else
        SetPixelConstant(2, 0.0f, 0.0f, 0.0f, 0.0f);
}

void cPrelitPS::SetMaterialConstants()
{
    // No flag is checked here. A tint of 0x80FF0000 gives (1, 0, 0, 0.502), and no material gives
    // four zeros.
    const uint32_t c = m_pMaterial ? m_pMaterial->m_uTint : 0;
    SetPixelConstant(2, ColorByte(c, 16), ColorByte(c, 8), ColorByte(c, 0), ColorByte(c, 24));
}

// ---------------------------------------------------------------------------
// The concrete classes

#define SHADER_FILE(name) u"Graphics\\Enviro\\Shaders\\" name

// The base class keeps only the pointers to the names and the declaration, so they must have
// static lifetime, as these literals and constexpr arrays do. SHADER_FILE joins adjacent literals
// and therefore works only with a u"" literal.
cBasicLitVS::cBasicLitVS()
    : cDXVertexShader(SHADER_FILE(u"BasicLitVS11.vsh"), SHADER_FILE(u"FogBasicLitVS11.vsh"), kBasicLitDecl)
{
}
cPrelitBBVS::cPrelitBBVS()
    : cDXVertexShader(SHADER_FILE(u"PrelitBBVS11.vsh"), SHADER_FILE(u"FogPrelitBBVS11.vsh"), kPrelitBBDecl)
{
}
cPrelitVS::cPrelitVS()
    : cDXVertexShader(SHADER_FILE(u"PrelitVS11.vsh"), SHADER_FILE(u"FogPrelitVS11.vsh"), kPrelitDecl)
{
}
cBasic1BoneVS::cBasic1BoneVS()
    : cDXBoneVertexShader(SHADER_FILE(u"Basic1BoneVS11.vsh"), SHADER_FILE(u"FogBasic1BoneVS11.vsh"),
                          kBasic1BoneDecl)
{
}
cBasicLitPS::cBasicLitPS() : cDXPixelShader(SHADER_FILE(u"BasicLitPS11.psh"), SHADER_FILE(u"FogBasicLitPS11.psh")) {}
cPrelitBBPS::cPrelitBBPS() : cDXPixelShader(SHADER_FILE(u"PrelitBBPS11.psh"), SHADER_FILE(u"FogPrelitBBPS11.psh")) {}
cPrelitPS::cPrelitPS() : cDXPixelShader(SHADER_FILE(u"PrelitPS11.psh"), SHADER_FILE(u"FogPrelitPS11.psh")) {}

cDXVertexShader* cBasicLitVS::GetInstance() { return SharedInstance<cBasicLitVS>(s_pBasicLitVS); }
cDXVertexShader* cPrelitBBVS::GetInstance() { return SharedInstance<cPrelitBBVS>(s_pPrelitBBVS); }
cDXVertexShader* cPrelitVS::GetInstance() { return SharedInstance<cPrelitVS>(s_pPrelitVS); }
// Returns the bone type rather than the plain vertex shader, which gives callers access to
// SetBoneMatricesOffset.
cDXBoneVertexShader* cBasic1BoneVS::GetInstance() { return SharedInstance<cBasic1BoneVS>(s_pBasic1BoneVS); }
cDXPixelShader* cBasicLitPS::GetInstance() { return SharedInstance<cBasicLitPS>(s_pBasicLitPS); }
cDXPixelShader* cPrelitBBPS::GetInstance() { return SharedInstance<cPrelitBBPS>(s_pPrelitBBPS); }
cDXPixelShader* cPrelitPS::GetInstance() { return SharedInstance<cPrelitPS>(s_pPrelitPS); }
