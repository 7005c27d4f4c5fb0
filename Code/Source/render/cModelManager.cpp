/*
 * Fills the model database cell by cell and answers lookups by name hash. ReadCell starts an entry
 * at column 0 and adds the later cells to that entry, so a row's name must come first. m_Store
 * owns the entries, while the hash table and m_pCurrentEntry only point at them. Init sets up the
 * table and the Granny system that preloading uses, and so belongs before the reading.
 */
#include "render/cModelManager.h"

#include <cstdlib>
#include <cstring>

#include "core/NameHash.h"
#include "core/TextUtil.h"
#include "render/cGrannySystem.h"
#include "render/cTextureManager.h"

namespace {

constexpr size_t kMaxName = 256;    // a name is kept when shorter
constexpr size_t kMaxText = 1024;   // other texts likewise
const char* const kPreloadMeshes = "Graphics/Battle Level/Soldiers/Meshes/Medium/";
const char* const kPreloadTextures = "Graphics/Battle Level/Soldiers/Meshes/Textures/";

// An empty or overlong cell leaves the field without a value, which readers can tell apart from a
// text.
void KeepText(std::optional<std::string>& field, const char* cell)
{
    const size_t length = std::strlen(cell);
    if (length > 0 && length < kMaxText)
        field = cell;
}

}  // namespace

int32_t HashNarrowName(const char* name)
{
    uint32_t h = 0;
    // Bytes are widened as unsigned, so 0xE9 enters the hash as 0xE9 and not as a sign-extended
    // value.
    if (name)
        for (; *name; ++name)
            h = NameHashStep(h, char16_t(static_cast<unsigned char>(*name)));
    return NameHashFinish(h);
}

bool NarrowNamesEqual(const std::optional<std::string>& name, const char* text)
{
    const char* a = name ? name->c_str() : "";
    const char* b = text ? text : "";
    for (;; ++a, ++b) {
        if (LowerNameChar(static_cast<unsigned char>(*a)) != LowerNameChar(static_cast<unsigned char>(*b)))
            return false;
        // Both texts have matched up to here, so the end of one is the end of both.
        if (!*a)
            return true;
    }
}

cModelManager::~cModelManager() { Clear(); }

void cModelManager::Init(int32_t bucketCount, cGrannySystem* pGrannySystem)
{
    Clear();
    m_Entries.Init(bucketCount);
    m_pGrannySystem = pGrannySystem;
}

// The database is keyed by the name hash alone: of two names with one hash,
// the entry inserted last (the head of its bucket) answers for both.
const cModelDatabaseEntry* cModelManager::Find(const char* name) const
{
    return m_Entries.Find(HashNarrowName(name));
}

// The entries stay alive with the manager: models keep pointers to theirs.
void cModelManager::Clear()
{
    m_Entries.Destroy();
    m_pCurrentEntry = nullptr;
    m_iRowCount = 0;
}

bool cModelManager::ReadCell(int32_t column, const char* cell)
{
    if (column == 0) {
        // Each entry is a separate allocation, so its address holds while the vector grows.
        cModelDatabaseEntry* entry = m_Store.emplace_back(std::make_unique<cModelDatabaseEntry>()).get();
        if (std::strlen(cell) < kMaxName)
            entry->name = cell;
        // A name that was not kept is hashed as empty text. If the insert fails, the current entry
        // becomes null, the row is not counted and its other cells are skipped.
        if (!m_Entries.Insert(HashNarrowName(entry->name ? entry->name->c_str() : ""), entry)) {
            m_pCurrentEntry = nullptr;
            return true;
        }
        m_pCurrentEntry = entry;
        ++m_iRowCount;
        return true;
    }
    cModelDatabaseEntry* entry = m_pCurrentEntry;
    if (!entry)
        return true;
    switch (column) {
    case 1: KeepText(entry->texture, cell); break;
    // A cell that does not begin with a number gives 0.
    case 2: entry->brightness = float(std::strtod(cell, nullptr)); break;
    case 3: KeepText(entry->attachBone, cell); break;
    case 4: KeepText(entry->texture1, cell); break;
    case 5: KeepText(entry->texture2, cell); break;
    case 6:
        // Uses the name and texture read so far, so the texture cell has to come before this one.
        if (std::atoi(cell) > 0 && m_pGrannySystem && entry->name) {
            const std::u16string mesh = WidenBytes(std::string(kPreloadMeshes) + *entry->name);
            m_pGrannySystem->LoadModel(mesh.c_str(), nullptr, nullptr, nullptr, true);
            g_iTextureClass = 0;
            const std::u16string texture =
                WidenBytes(std::string(kPreloadTextures) + (entry->texture ? *entry->texture : std::string()));
            if (g_pTextureManager)
                g_pTextureManager->GetTexture(texture.c_str(), nullptr, false, false);
        }
        break;
    default: break;
    }
    return true;
}
