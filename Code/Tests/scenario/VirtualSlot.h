// The position of a virtual operation in its class's table of virtual
// functions (Itanium ABI): the pointer to a virtual member holds 1 + its byte
// offset there; -1 for a member that is not virtual.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace scripttest
{
template <class M>
int32_t VirtualSlotOf(M pOperation)
{
    struct
    {
        uintptr_t uPtr;
        ptrdiff_t iAdjust;
    } raw;
    static_assert(sizeof(pOperation) == sizeof(raw));
    std::memcpy(&raw, &pOperation, sizeof raw);
    return (raw.uPtr & 1) ? int32_t((raw.uPtr - 1) / sizeof(void*)) : -1;
}
}  // namespace scripttest
