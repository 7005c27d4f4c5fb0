// The shared-animation table "Graphics\SharedAnimDB.txt": an animation file
// name (column 0) and the high-detail soldier mesh it belongs to (column 1,
// under "Graphics/Battle Level/Soldiers/Meshes/High/"), loaded at start and
// kept for the life of the program. An empty first cell makes the row's mesh
// cell be skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cHashTable.h"
#include "core/cTabDelimitedFile.h"

class cGrannySystem;
class cModel;

struct cSharedAnimationEntry
{
    std::optional<std::string> name;  // the animation file name (shorter than 1024 characters)
    std::string meshPath;
    cModel* model = nullptr;
};

class cSharedAnimationManager final : public cTabDelimitedFile
{
public:
    static constexpr size_t kMaxMeshPath = 255;

    cSharedAnimationManager() = default;
    ~cSharedAnimationManager() = default;

    void Init(int32_t bucketCount, cGrannySystem* pGrannySystem);
    const cSharedAnimationEntry* Find(const char* name) const;
    int32_t GetRowCount() const { return m_iRowCount; }

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    cHashTable<cSharedAnimationEntry*> m_Entries;
    std::vector<std::unique_ptr<cSharedAnimationEntry>> m_Store;
    cSharedAnimationEntry* m_pCurrentEntry = nullptr;
    int32_t m_iRowCount = 0;
    cGrannySystem* m_pGrannySystem = nullptr;
};
