// The shared vertex and pixel shaders of the renderer. Each concrete shader
// exists once, made on first demand by its class's GetInstance, which adds a
// reference for the caller; Release takes one away and deletes the shader at
// 0. Materials ask for their shaders only while shaders are in use (the device
// reports vertex and pixel shader versions of 1.1 or more and no switch turns
// them off).
//
// A shader holds two device shaders made from the text files under
// "Graphics\Enviro\Shaders\": the plain variant and the fog variant. Both are
// assembled and created when the shader is loaded; a missing or refused file
// makes Load fail, so GetInstance answers null and the material draws with
// the fixed-function stages. Bind sets the fog variant only while the fog
// switch is on (it starts off and nothing turns it on).
#pragma once

#include <cstdint>

#include "platform/d3d/D3DTypes.h"

class cMaterial;

// The fog variants are bound while this is on; it starts off.
extern bool g_bFogShaders;
// The vector the shaders get in c19, set once at start-up.
extern float g_fShaderVector[4];

class cDXShader
{
public:
    virtual ~cDXShader();
    virtual bool Load() = 0;
    virtual void Apply(float time) = 0;
    virtual void Unbind() = 0;
    virtual void Bind() = 0;
    // The references left; at 0 the shader deletes itself.
    virtual int32_t Release();
    void AddReference() { ++m_iReferences; }
    int32_t References() const { return m_iReferences; }
    // The class's instance pointer, cleared when this shader is deleted.
    void SetInstanceSlot(void* pSlot) { m_pInstanceSlot = static_cast<cDXShader**>(pSlot); }
    uint32_t Handle() const { return m_uHandle; }
    uint32_t FogHandle() const { return m_uFogHandle; }
    // The variant Bind sets.
    uint32_t ActiveHandle() const { return m_uFogHandle && g_bFogShaders ? m_uFogHandle : m_uHandle; }

protected:
    cDXShader** m_pInstanceSlot = nullptr;
    uint32_t m_uHandle = 0;
    uint32_t m_uFogHandle = 0;
    int32_t m_iReferences = 1;
};

class cDXVertexShader : public cDXShader
{
public:
    cDXVertexShader(const char16_t* pFile = nullptr, const char16_t* pFogFile = nullptr,
                    const DWORD* pDeclaration = nullptr)
        : m_pFile(pFile), m_pFogFile(pFogFile), m_pDeclaration(pDeclaration)
    {
    }
    ~cDXVertexShader() override;
    bool Load() override;
    // The constants of the lit shaders, then Bind.
    void Apply(float time) override;
    void Unbind() override {}
    void Bind() override;
    virtual void SetBoneMatrices(int32_t count, const int32_t* indices, const float* matrices);
    virtual bool IsSkinned() const { return false; }
    virtual bool HasBones() const { return false; }

    // Assembles the file and creates the shader on the device; a missing file
    // is reported to the debugger output.
    static HRESULT CreateFromFile(const char16_t* pFile, const DWORD* pDeclaration, DWORD* pHandle);

protected:
    const char16_t* m_pFile;
    const char16_t* m_pFogFile;
    const DWORD* m_pDeclaration;
    float m_fScale32 = 1.0f / (3.0f * 32.0f);
    float m_fScale120 = 1.0f / (3.0f * 120.0f);
};

class cDXBoneVertexShader : public cDXVertexShader
{
public:
    using cDXVertexShader::cDXVertexShader;
    void SetBoneMatrices(int32_t count, const int32_t* indices, const float* matrices) override;
    bool IsSkinned() const override { return true; }
    bool HasBones() const override { return m_iBoneCount != 0; }
    virtual void SetBoneMatricesOffset(int32_t count, const int32_t* indices, const float* matrices, float dx,
                                       float dy, float dz);

protected:
    int32_t m_iBoneCount = 0;
};

class cDXPixelShader : public cDXShader
{
public:
    cDXPixelShader(const char16_t* pFile = nullptr, const char16_t* pFogFile = nullptr)
        : m_pFile(pFile), m_pFogFile(pFogFile)
    {
    }
    ~cDXPixelShader() override;
    bool Load() override;
    // Fog off, wrapped addressing on stages 0 and 1, c0 and c1, the class's
    // c2, then Bind.
    void Apply(float time) override;
    void Unbind() override;
    void Bind() override;
    virtual void SetMaterial(cMaterial* pMaterial) { m_pMaterial = pMaterial; }

    static HRESULT CreateFromFile(const char16_t* pFile, DWORD* pHandle);

protected:
    // The class's own constants after c0 and c1.
    virtual void SetMaterialConstants() {}

    const char16_t* m_pFile;
    const char16_t* m_pFogFile;
    cMaterial* m_pMaterial = nullptr;
};

// The concrete shaders: GetInstance → the shared instance or null.
class cBasicLitVS : public cDXVertexShader
{
public:
    cBasicLitVS();
    static cDXVertexShader* GetInstance();
};
class cPrelitBBVS : public cDXVertexShader
{
public:
    cPrelitBBVS();
    static cDXVertexShader* GetInstance();
};
class cPrelitVS : public cDXVertexShader
{
public:
    cPrelitVS();
    static cDXVertexShader* GetInstance();
};
class cBasic1BoneVS : public cDXBoneVertexShader
{
public:
    cBasic1BoneVS();
    void Apply(float time) override;
    static cDXBoneVertexShader* GetInstance();
};
class cBasicLitPS : public cDXPixelShader
{
public:
    cBasicLitPS();
    static cDXPixelShader* GetInstance();

protected:
    void SetMaterialConstants() override;
};
class cPrelitBBPS : public cDXPixelShader
{
public:
    cPrelitBBPS();
    static cDXPixelShader* GetInstance();
};
class cPrelitPS : public cDXPixelShader
{
public:
    cPrelitPS();
    static cDXPixelShader* GetInstance();

protected:
    void SetMaterialConstants() override;
};
