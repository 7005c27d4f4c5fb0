/*
 * Hands out shared textures by name from one hash table and keeps a count and a memory total in
 * step with it. GetTexture tries the table first, then the disk, then falls back to the dummy,
 * while the two create methods always make a new texture. New entries go in through Register, and
 * Remove takes off the same amounts, so a texture's memory size and system-memory flag must not
 * change while it is cached.
 */
#include "render/cTextureManager.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "core/FileSystem.h"
#include "core/WideFormat.h"
#include "render/cNamedCache.h"

cTextureManager* g_pTextureManager = nullptr;
int32_t g_iTextureClass = 0;
int32_t g_iClassQuality[3] = {2, 2, 2};
int32_t g_iLevelSkip = 0;
bool g_bLoadingFile = false;
uint32_t g_uUnnamedTextureCounter = 0;

namespace
{
constexpr size_t kMaxNameCharacters = 259;
constexpr int32_t kBuckets = 500;

std::u16string Normalise(const char16_t* name)
{
    std::u16string copy = name ? std::u16string(name) : std::u16string();
    // A longer name is cut, so two paths that differ only after character 259 share one cache
    // entry.
    if (copy.size() > kMaxNameCharacters)
        copy.resize(kMaxNameCharacters);
    for (char16_t& c : copy)
        if (c == u'\\')
            c = u'/';
    return copy;
}

}  // namespace

cTextureManager::cTextureManager()
{
    g_pTextureManager = this;
    m_Table.Init(kBuckets);
    // m_pDummy is still null during this call, so if the dummy's own file cannot be loaded,
    // GetTexture returns null and the manager runs without a fallback.
    m_pDummy = GetTexture(kDummyTextureName, nullptr, false, false);
    g_iLevelSkip = 0;
    for (int32_t& quality : g_iClassQuality)
        quality = 2;
}

cTextureManager::~cTextureManager()
{
    // The dummy's last release deletes it and takes it out of the program's
    // current cache, which is another one when a newer manager has been made
    // before this one goes: this cache forgets it first.
    if (cTexture* dummy = std::exchange(m_pDummy, nullptr))
    {
        // With one reference left, the Release below is the last one. With more, the dummy stays
        // in the table and the loop further down deletes it.
        if (dummy->m_iReferences <= 1)
            Remove(dummy);
        dummy->Release();
    }
    // The pointers are copied out first because the table's nodes cannot be walked once Destroy
    // has run.
    std::vector<cTexture*> left;
    for (uint32_t b = 0; b < m_Table.BucketCount(); ++b)
        for (auto* node = m_Table.BucketHead(b); node; node = node->next)
            left.push_back(node->value);
    m_Table.Destroy();
    for (cTexture* texture : left)
    {
        --m_iTextureCount;
        if (!texture->IsSystemMemory())
            m_iMemoryTotal -= texture->m_iMemoryBytes;
        delete texture;
    }
    if (g_pTextureManager == this)
        g_pTextureManager = nullptr;
}

cTexture* cTextureManager::Find(const char16_t* name) const { return FindNamedEntry(m_Table, name); }

bool AssetFileExists(const char16_t* name)
{
    if (!name || !*name)
        return false;
    FILE* f = cFileSystem::Open(name, "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}

void cTextureManager::Register(cTexture* pTexture, const std::u16string& name)
{
    // The name is stored before the insert, since lookups compare it as well as the hash.
    pTexture->m_CacheName = name;
    m_Table.Insert(HashWideName(name), pTexture);
    ++m_iTextureCount;
    if (!pTexture->IsSystemMemory())
        m_iMemoryTotal += pTexture->m_iMemoryBytes;
}

cTexture* cTextureManager::GetTexture(const char16_t* fileName, const char16_t* alphaFileName, bool bSystemMemory,
                                      bool bReducible)
{
    const std::u16string name = Normalise(fileName);
    // A hit ignores the other arguments: the alpha file, memory placement and reducible flag of
    // the first load stay in force.
    if (cTexture* cached = Find(name.c_str()))
    {
        ++cached->m_iReferences;
        return cached;
    }
    if (AssetFileExists(name.c_str()))
    {
        cTexture* texture = new cTexture();
        texture->SetReducible(bReducible);
        const HRESULT hr = texture->LoadFromFile(name.c_str(), alphaFileName, bSystemMemory);
        // A load that made no surface (a ".gr2" without a usable texture)
        // counts as failed: the caller gets the dummy, not an empty texture.
        if (hr >= 0 && texture->GetD3DTexture())
        {
            Register(texture, name);
            return texture;
        }
        delete texture;
    }
    if (m_pDummy)
        ++m_pDummy->m_iReferences;
    return m_pDummy;
}

cTexture* cTextureManager::CreateTexture(int32_t width, int32_t height, bool bSystemMemory, const char16_t* name)
{
    // The counter moves only for a null name: the first two unnamed textures are "nofile_tex0" and
    // "nofile_tex1".
    const std::u16string key = name ? std::u16string(name) : WFormat(u"nofile_tex%u", g_uUnnamedTextureCounter++);
    cTexture* texture = new cTexture();
    texture->CreateBlank(width, height, bSystemMemory);
    Register(texture, key);
    return texture;
}

cTexture* cTextureManager::CreateFromGrannyTexture(const granny_texture* pGrannyTexture, const char16_t* name,
                                                   bool bReducible)
{
    cTexture* texture = new cTexture();
    texture->SetReducible(bReducible);
    texture->CreateFromGrannyTexture(pGrannyTexture, false);
    Register(texture, name ? std::u16string(name) : std::u16string());
    return texture;
}

void cTextureManager::Remove(cTexture* pTexture)
{
    // A texture that is not in the table leaves both totals alone, so removing it twice subtracts
    // once.
    if (!pTexture || m_Table.RemoveValue(pTexture) != pTexture)
        return;
    --m_iTextureCount;
    if (!pTexture->IsSystemMemory())
        m_iMemoryTotal -= pTexture->m_iMemoryBytes;
}
