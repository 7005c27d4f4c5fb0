#include "render/cDXShader.h"

namespace
{
// The shared instance of a shader class: made and loaded on first demand
// (the instance keeps one reference of its own, the caller gets another);
// null while the shader cannot be loaded.
template <class Shader, class Base>
Base* SharedInstance(Base*& instance)
{
    if (!instance)
    {
        Shader* made = new Shader();
        instance = made;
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

cDXVertexShader* s_pBasicLitVS = nullptr;
cDXVertexShader* s_pPrelitBBVS = nullptr;
cDXVertexShader* s_pPrelitVS = nullptr;
cDXBoneVertexShader* s_pBasic1BoneVS = nullptr;
cDXPixelShader* s_pBasicLitPS = nullptr;
cDXPixelShader* s_pPrelitBBPS = nullptr;
cDXPixelShader* s_pPrelitPS = nullptr;
}  // namespace

cDXShader::~cDXShader()
{
    if (m_pInstanceSlot && *m_pInstanceSlot == this)
        *m_pInstanceSlot = nullptr;
}

int32_t cDXShader::Release()
{
    const int32_t left = --m_iReferences;
    if (left <= 0)
        delete this;
    return left;
}

void cDXVertexShader::SetBoneMatrices(int32_t, const int32_t*, const float*) {}

void cDXBoneVertexShader::SetBoneMatrices(int32_t count, const int32_t*, const float*) { m_iBoneCount = count; }

void cDXBoneVertexShader::SetBoneMatricesOffset(int32_t count, const int32_t*, const float*, float, float, float)
{
    m_iBoneCount = count;
}

cDXVertexShader* cBasicLitVS::GetInstance() { return SharedInstance<cBasicLitVS>(s_pBasicLitVS); }
cDXVertexShader* cPrelitBBVS::GetInstance() { return SharedInstance<cPrelitBBVS>(s_pPrelitBBVS); }
cDXVertexShader* cPrelitVS::GetInstance() { return SharedInstance<cPrelitVS>(s_pPrelitVS); }
cDXBoneVertexShader* cBasic1BoneVS::GetInstance() { return SharedInstance<cBasic1BoneVS>(s_pBasic1BoneVS); }
cDXPixelShader* cBasicLitPS::GetInstance() { return SharedInstance<cBasicLitPS>(s_pBasicLitPS); }
cDXPixelShader* cPrelitBBPS::GetInstance() { return SharedInstance<cPrelitBBPS>(s_pPrelitBBPS); }
cDXPixelShader* cPrelitPS::GetInstance() { return SharedInstance<cPrelitPS>(s_pPrelitPS); }
