// cMaterialManager: the one material cache of the program. It makes materials
// from image files, from textures of ".gr2" files, from several files or
// other materials, and as blank drawable textures; shares them by name with
// counted references; and owns the texture cache, which it creates first. The
// graphics object creates it at start-up; it is reachable through
// g_pMaterialManager while it lives.
//
// Names are hashed unchanged (the texture cache below turns backslashes into
// forward slashes, this one does not). A cached material is the one with the
// same hash AND the same name (compared without case), so names that share a
// hash are two materials. Every operation that returns a material adds one
// reference for the caller. A request that cannot make a material gives the
// dummy material (of "Graphics\DummyTexture.GR2", type 10) with one more
// reference; a tinted request for a missing image gets a tinted material of
// its own around the dummy texture, so the shared dummy never changes.
#pragma once

#include <cstdint>
#include <memory>

#include "core/cHashTable.h"
#include "render/cMaterial.h"

class cTextureManager;
struct granny_texture;

class cMaterialManager
{
public:
    cMaterialManager();
    virtual ~cMaterialManager();
    cMaterialManager(const cMaterialManager&) = delete;
    cMaterialManager& operator=(const cMaterialManager&) = delete;

    cMaterial* GetMaterial(const char16_t* fileName, const char16_t* alphaFileName, int32_t type, bool bReducible);
    // red, green and blue 0..255; the key "%s#%d#%d#%d" leaves out the
    // additive flag, so the first request decides the blend kind.
    cMaterial* GetTintedMaterial(const char16_t* fileName, int32_t red, int32_t green, int32_t blue, bool bAdditive);
    // With pTexture: a material around it (one more reference on it); else
    // textureCount blank textures. name null: "nofile_mat%u".
    cMaterial* CreateMaterial(int32_t width, int32_t height, int32_t textureCount, const char16_t* name,
                              cTexture* pTexture, bool bSystemMemory);
    cMaterial* GetMaterialFromGrannyTexture(const granny_texture* pGrannyTexture, const char16_t* name, int32_t type,
                                            bool bReducible);
    cMaterial* GetMultiTextureMaterial(const char16_t* name, int32_t type, const char16_t* file0,
                                       const char16_t* file1, const char16_t* file2, const char16_t* file3);
    cMaterial* CombineMaterials(const char16_t* name, int32_t type, cMaterial* pMaterialA, cMaterial* pMaterialB,
                                const char16_t* file2, const char16_t* file3);
    // The cached material of the name, without a reference; null when none.
    cMaterial* FindMaterial(const char16_t* name) const;
    // Takes the material out of the table (found by identity).
    void RemoveMaterial(cMaterial* pMaterial);

    int32_t GetMaterialCount() const { return m_iMaterialCount; }
    cMaterial* GetDummy() const { return m_pDummy; }
    cTextureManager* GetTextureManager() const { return m_pTextureManager.get(); }

private:
    cMaterial* Cached(const char16_t* name) const;
    cMaterial* NewMaterial(const char16_t* name);
    cMaterial* Dummy();

    std::unique_ptr<cTextureManager> m_pTextureManager;
    cHashTable<cMaterial*> m_Table;
    int32_t m_iMaterialCount = 0;
    cMaterial* m_pDummy = nullptr;
};

extern cMaterialManager* g_pMaterialManager;
// The number in the next "nofile_mat%u" name.
extern uint32_t g_uUnnamedMaterialCounter;
