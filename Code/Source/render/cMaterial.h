// cMaterial: what the renderer draws a surface with. Up to four textures, a
// material type that chooses the shaders on shader-capable devices, an
// optional tint colour, and a blend kind that decides how the fixed-function
// texture stages combine textures, tint and vertex colour. Materials are
// shared, counted objects of the material cache (cMaterialManager.h): every
// material the cache hands out carries one reference for the caller, and
// Release deletes it when the last one goes.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d/D3DDevice.h"

class cTexture;
class cDXVertexShader;
class cDXBoneVertexShader;
class cDXPixelShader;

class cMaterial
{
public:
    enum Flags : uint8_t
    {
        kFlagTinted = 1,
        kFlagFirstTextureIsDxt3 = 2,
    };
    // Blend kinds: 0 (and 1, and any other value) a single texture.
    enum BlendKind : int32_t
    {
        kBlendSingle = 0,
        kBlendTintVertexAlpha = 2,
        kBlendTintTextureAlpha = 3,
        kBlendMultiTexture = 4,
        kBlendShader = 5,
    };
    // Material types callers ask for.
    enum Type : int32_t
    {
        kTypeGeneral = 0,
        kTypeModelNoShader = 1,
        kTypeCpuImage = 2,  // textures in D3DPOOL_SYSTEMMEM
        kTypePrelitFacing = 3,
        kTypePrelit = 4,
        kTypeParticle = 5,
        kTypeEffect = 6,
        kTypeOtherModel = 7,
        kTypeTinted = 8,
        kTypeTintedAdditive = 9,
        kTypeDummy = 10,
    };

    cMaterial();
    // Releases the textures while the texture cache exists.
    virtual ~cMaterial();
    cMaterial(const cMaterial&) = delete;
    cMaterial& operator=(const cMaterial&) = delete;

    // The references left; at 0 or below the material leaves the cache and
    // is deleted.
    int32_t Release();
    // Texture of stage 0..3; null for another stage or an empty one.
    cTexture* GetTexture(int32_t stage) const;
    // Takes over the caller's reference. The stage it took, or -1 (nothing
    // attached) when four textures are attached already.
    int32_t AddTexture(cTexture* pTexture);
    void SetType(int32_t type);
    void SetTint(int32_t red, int32_t green, int32_t blue, bool bAdditive);
    // count blank textures of width x height from the texture cache.
    void CreateTextures(int32_t width, int32_t height, int32_t count, bool bSystemMemory);
    // Makes the material current on the device through the render-state cache.
    void Apply(float time, bool bSkipStageStates);
    void SetSkinningConstants(int32_t boneCount, const int32_t* boneIndices, const float* matrices, float offsetX,
                              float offsetY, float offsetZ);
    bool CanSkinOnHardware() const;
    // Writes the picture of texture 0: ".bmp" a 24-bit bitmap, ".tga" a
    // 32-bit TGA 2.0 file (extensions compared without case). False for any
    // other name or when the file cannot be written.
    bool SaveToFile(const char16_t* fileName);

    int32_t m_iReferences = 1;
    int16_t m_sTextureCount = 0;
    uint8_t m_uFlags = 0;
    cTexture* m_pTextures[4] = {};
    uint32_t m_uTint = 0;  // 0x00RRGGBB
    int32_t m_iBlendKind = kBlendSingle;
    int32_t m_iMaterialType = kTypeGeneral;
    cDXVertexShader* m_pVertexShader = nullptr;
    cDXBoneVertexShader* m_pBoneVertexShader = nullptr;
    cDXPixelShader* m_pPixelShader = nullptr;
    // The name the cache holds the material under (see cMaterialManager).
    std::u16string m_CacheName;

private:
    bool SaveBmp(const char16_t* fileName);
    bool SaveTga(const char16_t* fileName);
};

// Ends the current vertex and pixel shaders; the next material sets every
// stage again (callers draw without materials after it).
void DeactivateShaders();

// Shaders are in use: the device reports vertex and pixel shader versions of
// at least 1.1 and no switch turns them off.
bool ShadersInUse();
