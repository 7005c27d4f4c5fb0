/*
 * Fills a hash table cell by cell: a row's first cell makes an entry under its name, and the
 * second gives that entry a mesh path and, when Init was given a Granny system, a model. The two
 * calls are linked by m_pCurrentEntry and a skip flag shared by all managers, so cells must arrive
 * in column order.
 */
#include "render/cSharedAnimationManager.h"

#include <cstring>

#include "core/TextUtil.h"
#include "render/cGrannySystem.h"
#include "render/cModelManager.h"

namespace {

constexpr size_t kMaxAnimName = 1024;
const char* const kHighMeshes = "Graphics/Battle Level/Soldiers/Meshes/High/";
// Set by an empty animation cell: the next mesh cell is skipped.
bool s_SkipNextMesh = false;

}  // namespace

void cSharedAnimationManager::Init(int32_t bucketCount, cGrannySystem* pGrannySystem)
{
    m_Entries.Init(bucketCount);
    m_pGrannySystem = pGrannySystem;
    m_pCurrentEntry = nullptr;
    m_iRowCount = 0;
}

const cSharedAnimationEntry* cSharedAnimationManager::Find(const char* name) const
{
    return FindNamedEntry(m_Entries, name);
}

bool cSharedAnimationManager::ReadCell(int32_t column, const char* cell)
{
    if (column == 0) {
        m_pCurrentEntry = nullptr;
        if (!*cell) {
            s_SkipNextMesh = true;
            return true;
        }
        auto* entry = m_Store.emplace_back(std::make_unique<cSharedAnimationEntry>()).get();
        if (std::strlen(cell) < kMaxAnimName)
            entry->name = cell;
        // When Insert refuses the entry, m_Store still owns it but m_pCurrentEntry stays null, so
        // the row's mesh cell is ignored.
        if (m_Entries.Insert(HashNarrowName(entry->name ? entry->name->c_str() : ""), entry)) {
            m_pCurrentEntry = entry;
            ++m_iRowCount;
        }
        return true;
    }
    if (column != 1)
        return true;
    if (s_SkipNextMesh) {
        s_SkipNextMesh = false;
        return true;
    }
    if (!m_pCurrentEntry)
        return true;
    const std::string path = std::string(kHighMeshes) + cell;
    // The folder prefix takes 43 of the 255 characters, so a cell may hold up to 212.
    if (path.size() > kMaxMeshPath)
        return true;
    m_pCurrentEntry->meshPath = path;
    if (m_pGrannySystem) {
        const std::u16string wide = WidenBytes(path);
        m_pCurrentEntry->model = m_pGrannySystem->LoadModel(wide.c_str(), nullptr, nullptr, nullptr, true);
    }
    return true;
}
