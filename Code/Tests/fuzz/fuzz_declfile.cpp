// Feeds arbitrary bytes to the declaration-file reader as a file of its own (read
// from memory), then asks the getters about the names it declared. The file layer
// reads from a scratch folder holding nothing but the empty file that stands for
// the user folder (FuzzScratchFolder.h), so an "#include" can reach nothing else.
#include "FuzzScratchFolder.h"
#include "core/IParse.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    fuzzscratch::UseScratchFolder();
    if (uSize > (1u << 20))
        return 0;
    IParse parse;
    parse.AddSearchFolder("sub");
    parse.ParseBytes("input.aip", pData, uSize);
    // The getters on short names. Each copy asks for more than the name can
    // hold (its buffer and any text of the input), so a copy that read past its
    // data would leave the variable's bounds; the destination is just as large.
    for (const char* pName : {"a", "b", "c", "x", "s", "t", "R"})
    {
        parse.GetInt(pName, 1);
        parse.GetFloat(pName, 1.0f);
        parse.GetString(pName, "d");
        parse.GetCount(pName);
        const IParseVariable* pVariable = parse.FindVariable(pName);
        const size_t uHeld = (pVariable ? pVariable->bufferSize : 0) + uSize + 1;
        const int32_t iCount = static_cast<int32_t>(uHeld / 64 + 2);
        const std::unique_ptr<char[]> pDest(new char[static_cast<size_t>(iCount) * 64]);
        parse.CopyArray(pDest.get(), pName, 64, iCount);
    }
    return 0;
}
