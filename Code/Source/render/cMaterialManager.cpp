/*
 * Hands out shared materials by name. The lookups search the table first and add a reference on a
 * hit; on a miss they load textures through the owned texture manager, enter a new material and
 * then set its type. Where the picture cannot be had, callers mostly get the shared dummy with a
 * reference added, so they release it like any other. A material leaves the table when its last
 * Release calls RemoveMaterial.
 */
#include "render/cMaterialManager.h"

#include <cstdio>
#include <string>

#include "core/FileSystem.h"
#include "core/WideFormat.h"
#include "render/cNamedCache.h"
#include "render/cTextureManager.h"

// Set while a manager lives. cMaterial::Release tests it, so materials may outlive the manager.
cMaterialManager* g_pMaterialManager = nullptr;
uint32_t g_uUnnamedMaterialCounter = 0;

namespace
{
constexpr int32_t kBuckets = 512;

// A texture of a file, or null without a given, existing file.
cTexture* FileTexture(const char16_t* file)
{
    return AssetFileExists(file) && g_pTextureManager ? g_pTextureManager->GetTexture(file, nullptr, false, false)
                                                 : nullptr;
}
}  // namespace

cMaterialManager::cMaterialManager()
{
    g_pMaterialManager = this;
    m_pTextureManager = std::make_unique<cTextureManager>();
    m_Table.Init(kBuckets);
    // Comes last because it searches the table and loads through the texture manager made above.
    m_pDummy = GetMaterial(kDummyTextureName, nullptr, cMaterial::kTypeDummy, false);
}

cMaterialManager::~cMaterialManager()
{
    // Released while the table and the texture manager still exist, because its last Release takes
    // it out of the one and gives its texture back to the other.
    if (m_pDummy)
        m_pDummy->Release();
    m_pDummy = nullptr;
    // Materials still held elsewhere stay alive; they only leave the table.
    m_Table.Destroy();
    m_pTextureManager.reset();
    // Leaves the pointer alone if another manager has taken its place.
    if (g_pMaterialManager == this)
        g_pMaterialManager = nullptr;
}

cMaterial* cMaterialManager::Cached(const char16_t* name) const { return FindNamedEntry(m_Table, name); }

cMaterial* cMaterialManager::FindMaterial(const char16_t* name) const { return Cached(name); }

// Enters the material without looking for the name first, so callers that want sharing search
// beforehand. The single reference it starts with belongs to the caller.
cMaterial* cMaterialManager::NewMaterial(const char16_t* name)
{
    cMaterial* material = new cMaterial();
    material->m_CacheName = name ? name : u"";
    m_Table.Insert(HashWideName(name), material);
    ++m_iMaterialCount;
    return material;
}

// Each call adds a reference, which balances the caller's Release and keeps the manager's own one
// intact.
cMaterial* cMaterialManager::Dummy()
{
    if (m_pDummy)
        ++m_pDummy->m_iReferences;
    return m_pDummy;
}

void cMaterialManager::RemoveMaterial(cMaterial* pMaterial)
{
    // The count falls only if the material was really in the table, so a second removal changes
    // nothing.
    if (pMaterial && m_Table.RemoveValue(pMaterial) == pMaterial)
        --m_iMaterialCount;
}

cMaterial* cMaterialManager::GetMaterial(const char16_t* fileName, const char16_t* alphaFileName, int32_t type,
                                         bool bReducible)
{
    // The file name alone is the key. A later call with another type or alpha file gets the cached
    // material as it was first made.
    if (cMaterial* cached = Cached(fileName))
    {
        ++cached->m_iReferences;
        return cached;
    }
    if (!AssetFileExists(fileName))
        return Dummy();
    cMaterial* material = NewMaterial(fileName);
    // Added before SetType, so that the picture takes stage 0 and any shader textures follow it.
    material->AddTexture(m_pTextureManager->GetTexture(fileName, alphaFileName, type == cMaterial::kTypeCpuImage,
                                                       bReducible));
    material->SetType(type);
    return material;
}

cMaterial* cMaterialManager::GetTintedMaterial(const char16_t* fileName, int32_t red, int32_t green, int32_t blue,
                                               bool bAdditive)
{
    // The colour is part of the key, so each tint of a picture is a material of its own: "a.tga"
    // with 255, 128, 0 becomes "a.tga#255#128#0".
    const std::u16string key = WFormat(u"%s#%d#%d#%d", fileName ? fileName : u"", red, green, blue);
    if (cMaterial* cached = Cached(key.c_str()))
    {
        ++cached->m_iReferences;
        return cached;
    }
    cMaterial* material;
    if (AssetFileExists(fileName))
    {
        material = NewMaterial(key.c_str());
        material->AddTexture(m_pTextureManager->GetTexture(fileName, nullptr, false, false));
        material->SetType(bAdditive ? cMaterial::kTypeTintedAdditive : cMaterial::kTypeTinted);
    }
    else
    {
        // A tinted material of its own around the dummy texture: tinting the
        // shared dummy material would change it for every user.
        cTexture* dummy = m_pTextureManager->GetDummy();
        if (!dummy)
            return Dummy();
        // AddTexture takes over a reference, so one is added here to leave the texture manager's
        // own in place.
        ++dummy->m_iReferences;
        material = NewMaterial(key.c_str());
        material->AddTexture(dummy);
        material->SetType(cMaterial::kTypeDummy);
    }
    // Follows SetType, whose shader blend kind the tint must not replace. Without shaders, this
    // call chooses the tint blend kind.
    material->SetTint(red, green, blue, bAdditive);
    return material;
}

cMaterial* cMaterialManager::CreateMaterial(int32_t width, int32_t height, int32_t textureCount, const char16_t* name,
                                            cTexture* pTexture, bool bSystemMemory)
{
    // Makes a new material on every call, with no search for the name. Unnamed ones are numbered
    // in turn: nofile_mat0, nofile_mat1 and so on.
    const std::u16string key = name ? std::u16string(name) : WFormat(u"nofile_mat%u", g_uUnnamedMaterialCounter++);
    cMaterial* material = NewMaterial(key.c_str());
    if (pTexture)
    {
        // The material gets a reference of its own, and the caller keeps the one it holds.
        ++pTexture->m_iReferences;
        material->AddTexture(pTexture);
    }
    else
        material->CreateTextures(width, height, textureCount, bSystemMemory);
    return material;
}

cMaterial* cMaterialManager::GetMaterialFromGrannyTexture(const granny_texture* pGrannyTexture, const char16_t* name,
                                                          int32_t type, bool bReducible)
{
    if (name)
        if (cMaterial* cached = Cached(name))
        {
            ++cached->m_iReferences;
            return cached;
        }
    cTexture* texture = m_pTextureManager->CreateFromGrannyTexture(pGrannyTexture, name, bReducible);
    // A texture that got no surface gives the dummy rather than an empty
    // material.
    if (!texture)
        return Dummy();
    if (!texture->GetD3DTexture())
    {
        // Gives back the reference that came with creating the texture, as no material will take
        // it over.
        texture->Release();
        return Dummy();
    }
    cMaterial* material = NewMaterial(name);
    material->AddTexture(texture);
    material->SetType(type);
    return material;
}

cMaterial* cMaterialManager::GetMultiTextureMaterial(const char16_t* name, int32_t type, const char16_t* file0,
                                                     const char16_t* file1, const char16_t* file2,
                                                     const char16_t* file3)
{
    if (cMaterial* cached = Cached(name))
    {
        ++cached->m_iReferences;
        return cached;
    }
    // Only the first file is required. Later ones that are missing are passed over and the rest
    // move up: without file1, file2 takes stage 1.
    if (!AssetFileExists(file0))
        return Dummy();
    cMaterial* material = NewMaterial(name);
    for (const char16_t* file : {file0, file1, file2, file3})
        if (cTexture* texture = FileTexture(file))
            material->AddTexture(texture);
    // Shader textures get only the stages still free; with four files loaded there are none, and
    // SetType releases them again.
    material->SetType(type);
    return material;
}

// Builds one material from the textures of two others and up to two files, in that order. Two
// textures from A and one from B fill stages 0 to 2, file2 takes stage 3 and file3 is not loaded.
// B may be null, A may not.
cMaterial* cMaterialManager::CombineMaterials(const char16_t* name, int32_t type, cMaterial* pMaterialA,
                                              cMaterial* pMaterialB, const char16_t* file2, const char16_t* file3)
{
    if (cMaterial* cached = Cached(name))
    {
        ++cached->m_iReferences;
        return cached;
    }
    if (!pMaterialA)
        return Dummy();
    cMaterial* material = NewMaterial(name);
    for (cMaterial* source : {pMaterialA, pMaterialB})
        if (source)
            for (int32_t s = 0; s < source->m_sTextureCount && s < 4; ++s)
                if (cTexture* texture = source->m_pTextures[s])
                {
                    if (material->m_sTextureCount >= 4)
                        break;
                    // The texture is now shared with the source material, and each of them
                    // releases its own reference.
                    ++texture->m_iReferences;
                    material->AddTexture(texture);
                }
    // Room is checked before loading, because a texture that AddTexture turned away would keep a
    // reference nobody releases.
    for (const char16_t* file : {file2, file3})
        if (material->m_sTextureCount < 4)
            if (cTexture* texture = FileTexture(file))
                material->AddTexture(texture);
    material->SetType(type);
    return material;
}
