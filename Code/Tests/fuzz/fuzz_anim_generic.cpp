// libFuzzer target for the generic animation set table
// ("Graphics\GenericAnimDB.txt"): arbitrary bytes as the table. One set per
// row; a set has a key only for the variants 1 and 2, that key is its base
// name, variant and flag, and it finds a set of the same hash entered no
// earlier than it.
#include <cstdint>
#include <string>

#include "AnimSetFuzz.h"
#include "client/cAnimSetManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    animsetfuzz::CheckSetTable<cGenericAnimSetManager>(data, size, [](const cAnimSet& base) {
        const auto& set = static_cast<const cGenericAnimSet&>(base);
        if (set.GetKey().empty())
            return false;
        if (set.GetVariant() != 1 && set.GetVariant() != 2)
            __builtin_trap();
        const std::string expected =
            set.GetBaseName() + "#" + std::to_string(set.GetVariant()) + "#" + (set.GetFlag() ? "Y" : "N");
        if (set.GetKey() != expected)
            __builtin_trap();
        return true;
    });
    return 0;
}
