// The model database "Graphics\ModelDB.txt": for a model file (by its name
// without folder), the texture that replaces the file's own, two alternative
// textures, a brightness for camera-facing drawing, the bone that carries
// attachments, and whether the model is loaded at start.
//
// Columns: 0 model file name, 1 texture, 2 brightness (percent), 3
// attachment bone, 4 and 5 alternative textures, 6 preload flag (above 0:
// load "Graphics/Battle Level/Soldiers/Meshes/Medium/<name>" and its texture
// from ".../Meshes/Textures/" at start, kept for the life of the program).
// Texts of 1024 characters or more (256 or more for the name) are not kept.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/cHashTable.h"
#include "core/cTabDelimitedFile.h"

class cGrannySystem;

// The program's name hash of an 8-bit name (lower-cased bytes, h * 131 + c,
// -1 becomes 1; empty or null 0).
int32_t HashNarrowName(const char* name);
// An entry's name equals the text (A-Z equal to a-z); a missing name equals
// only an empty or null text.
bool NarrowNamesEqual(const std::optional<std::string>& name, const char* text);

struct cModelDatabaseEntry
{
    std::optional<std::string> name;
    std::optional<std::string> texture1;
    std::optional<std::string> texture2;
    std::optional<std::string> texture;
    std::optional<std::string> attachBone;
    float brightness = 0.0f;
};

class cModelManager final : public cTabDelimitedFile
{
public:
    cModelManager() = default;
    ~cModelManager();

    // Frees an earlier table and creates one of the first power of two not
    // below bucketCount buckets.
    void Init(int32_t bucketCount, cGrannySystem* pGrannySystem);
    // The entry of the name: the first of its bucket with the name's hash
    // (names are not compared: of two with one hash the last inserted wins).
    const cModelDatabaseEntry* Find(const char* name) const;
    // Frees the table (entries live on with the manager); rowCount 0.
    void Clear();
    int32_t GetRowCount() const { return m_iRowCount; }

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    cHashTable<cModelDatabaseEntry*> m_Entries;
    std::vector<std::unique_ptr<cModelDatabaseEntry>> m_Store;
    cModelDatabaseEntry* m_pCurrentEntry = nullptr;
    cGrannySystem* m_pGrannySystem = nullptr;
    int32_t m_iRowCount = 0;
};

// The lookup both databases use: the first entry of the name's bucket with
// the name's hash and an equal name (compared without case).
template <typename Entry>
const Entry* FindNamedEntry(const cHashTable<Entry*>& table, const char* name)
{
    if (!table.BucketCount())
        return nullptr;
    const int32_t hash = HashNarrowName(name);
    for (auto* node = table.BucketHead(uint32_t(hash) & table.Mask()); node; node = node->next)
        if (node->key == hash && NarrowNamesEqual(node->value->name, name))
            return node->value;
    return nullptr;
}
