// The shared vertex and pixel shaders of the renderer. Each concrete shader
// exists once, made on first demand by its class's GetInstance, which adds a
// reference for the caller; Release takes one away and deletes the shader at
// 0. Materials ask for their shaders only while shaders are in use (the device
// reports vertex and pixel shader versions of 1.1 or more and no switch turns
// them off).
//
// The shader sources are assembled at run time by the shader assembler, which
// the d3d layer does not have yet; until it does, Load fails, so every
// GetInstance answers null and materials draw with the fixed-function stages.
#pragma once

#include <cstdint>

class cMaterial;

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
    // The class's instance pointer, cleared when this shader is deleted.
    void SetInstanceSlot(void* pSlot) { m_pInstanceSlot = static_cast<cDXShader**>(pSlot); }

protected:
    cDXShader** m_pInstanceSlot = nullptr;
    uint32_t m_uHandle = 0;
    uint32_t m_uFogHandle = 0;
    int32_t m_iReferences = 1;
};

class cDXVertexShader : public cDXShader
{
public:
    bool Load() override { return false; }
    void Apply(float) override {}
    void Unbind() override {}
    void Bind() override {}
    virtual void SetBoneMatrices(int32_t count, const int32_t* indices, const float* matrices);
    virtual bool IsSkinned() const { return false; }
    virtual bool HasBones() const { return false; }

protected:
    float m_fScale32 = 1.0f / (3.0f * 32.0f);
    float m_fScale120 = 1.0f / (3.0f * 120.0f);
};

class cDXBoneVertexShader : public cDXVertexShader
{
public:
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
    bool Load() override { return false; }
    void Apply(float) override {}
    void Unbind() override {}
    void Bind() override {}
    virtual void SetMaterial(cMaterial* pMaterial) { m_pMaterial = pMaterial; }

protected:
    cMaterial* m_pMaterial = nullptr;
};

// The concrete shaders: GetInstance → the shared instance or null.
class cBasicLitVS : public cDXVertexShader
{
public:
    static cDXVertexShader* GetInstance();
};
class cPrelitBBVS : public cDXVertexShader
{
public:
    static cDXVertexShader* GetInstance();
};
class cPrelitVS : public cDXVertexShader
{
public:
    static cDXVertexShader* GetInstance();
};
class cBasic1BoneVS : public cDXBoneVertexShader
{
public:
    static cDXBoneVertexShader* GetInstance();
};
class cBasicLitPS : public cDXPixelShader
{
public:
    static cDXPixelShader* GetInstance();
};
class cPrelitBBPS : public cDXPixelShader
{
public:
    static cDXPixelShader* GetInstance();
};
class cPrelitPS : public cDXPixelShader
{
public:
    static cDXPixelShader* GetInstance();
};
