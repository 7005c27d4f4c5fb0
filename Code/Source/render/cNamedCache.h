// What the texture and material caches share: finding an entry by hash AND
// name, and the file test they make before loading.
#pragma once

#include "core/NameHash.h"
#include "core/cHashTable.h"

// The entry of the name's hash whose m_CacheName equals the name (without
// case); null when none. A hash shared by two names never finds the other.
template <class T>
T* FindNamedEntry(const cHashTable<T*>& table, const char16_t* name)
{
    const int32_t key = HashWideName(name);
    if (table.BucketCount() == 0)
        return nullptr;
    for (auto* node = table.BucketHead(uint32_t(key) & table.Mask()); node; node = node->next)
        if (node->key == key && NameEqualsNoCase(node->value->m_CacheName.c_str(), name))
            return node->value;
    return nullptr;
}

// True when the file opens for reading (the user folder, then the
// installation folder; archives are not searched).
bool AssetFileExists(const char16_t* name);
