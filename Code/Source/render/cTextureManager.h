// cTextureManager: the one texture cache of the program. It loads image files
// and textures of ".gr2" files, shares them by name with counted references,
// creates blank textures on demand, and falls back to the dummy texture
// "Graphics\DummyTexture.GR2" when a file is missing or unreadable. The
// material manager creates it (cMaterialManager.h); it is reachable through
// g_pTextureManager while it lives.
//
// Names: GetTexture copies the file name (at most 259 characters) with every
// backslash turned into a forward slash; the cache key is the program's name
// hash of that copy, and a cached texture is the one with the same key AND the
// same name (compared without case), so two names that share a hash are two
// textures. Every texture the cache hands out carries one reference for the
// caller.
//
// A texture enters the cache only with a device surface behind it when it
// comes from GetTexture: a file that is missing, unreadable, or (for a ".gr2")
// holds no texture that can be created gives the dummy with one more
// reference. CreateTexture and CreateFromGrannyTexture register what they made
// whatever the device answered (its surface may then be null).
//
// memoryTotal sums memoryBytes of the cached textures that are not in system
// memory.
#pragma once

#include <cstdint>

#include "core/cHashTable.h"
#include "render/cTexture.h"

class cTextureManager
{
public:
    // Loads the dummy, then resets levelSkip to 0 and the three class
    // qualities to 2.
    cTextureManager();
    // Releases the dummy and deletes every texture still cached.
    virtual ~cTextureManager();
    cTextureManager(const cTextureManager&) = delete;
    cTextureManager& operator=(const cTextureManager&) = delete;

    cTexture* GetTexture(const char16_t* fileName, const char16_t* alphaFileName, bool bSystemMemory,
                         bool bReducible);
    // name null: "nofile_tex%u" with the unnamed counter, which then grows.
    cTexture* CreateTexture(int32_t width, int32_t height, bool bSystemMemory, const char16_t* name);
    // name null: the empty name.
    cTexture* CreateFromGrannyTexture(const granny_texture* pGrannyTexture, const char16_t* name, bool bReducible);
    // Takes the texture out of the table (found by identity).
    void Remove(cTexture* pTexture);
    // The cached texture of a (normalised) name, without a reference; null when none.
    cTexture* Find(const char16_t* name) const;

    int32_t GetTextureCount() const { return m_iTextureCount; }
    int32_t GetMemoryTotal() const { return m_iMemoryTotal; }
    cTexture* GetDummy() const { return m_pDummy; }

private:
    void Register(cTexture* pTexture, const std::u16string& name);

    cHashTable<cTexture*> m_Table;
    int32_t m_iTextureCount = 0;
    int32_t m_iMemoryTotal = 0;
    cTexture* m_pDummy = nullptr;
};

extern cTextureManager* g_pTextureManager;

// The texture settings shared by the texture cache, the graphics object and
// the image loaders.
// Set by a caller just before it asks for a material or texture: 0 model and
// world textures (the default), 1 billboard sprite images, 2 interface images.
extern int32_t g_iTextureClass;
// Quality per class (0 low); the graphics object copies "Model Quality" into
// entry 0 and "Interface Quality" into entry 1.
extern int32_t g_iClassQuality[3];
// Top mip levels skipped when a reducible ".gr2" texture is uploaded.
extern int32_t g_iLevelSkip;
// True while a texture file is being loaded.
extern bool g_bLoadingFile;
// The number in the next "nofile_tex%u" name.
extern uint32_t g_uUnnamedTextureCounter;

// The name of the dummy texture and material.
constexpr const char16_t* kDummyTextureName = u"Graphics\\DummyTexture.GR2";
