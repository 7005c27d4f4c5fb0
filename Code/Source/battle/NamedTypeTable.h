// The name lookup of the battle's type tables: the first type of the name,
// compared without case; null for a null or unknown name.
#pragma once

#include <memory>
#include <vector>

#include <strings.h>

template <typename Type>
const Type* FindTypeByName(const std::vector<std::unique_ptr<Type>>& types, const char* name)
{
    if (!name)
        return nullptr;
    for (const auto& type : types)
        if (strcasecmp(type->m_Name.c_str(), name) == 0)
            return type.get();
    return nullptr;
}
