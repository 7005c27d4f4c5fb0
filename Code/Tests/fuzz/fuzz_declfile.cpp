// Feeds arbitrary bytes to the declaration-file reader as a file of its own, then asks
// the getters about the names it declared. Both roots of the file layer are one
// scratch folder holding only that file and the empty "Logs", so an "#include" can
// reach nothing else (and the file itself is refused while it is open).
#include "FuzzScratchFolder.h"
#include "core/FileSystem.h"
#include "core/IParse.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    const std::string& folder = fuzzscratch::UseScratchFolder();
    if (uSize > (1u << 20))
        return 0;
    // Rewritten in place: the folder's listing stays as it is after the first run.
    static bool s_bListed = false;
    FILE* pFile = fopen((folder + "/input.aip").c_str(), "wb");
    if (!pFile)
        return 0;
    fwrite(pData, 1, uSize, pFile);
    fclose(pFile);
    if (!s_bListed)
        cFileSystem::InvalidateCache();
    s_bListed = true;

    IParse parse;
    parse.AddSearchFolder("sub");
    parse.OpenParseFile("input.aip", uSize % 2 == 0);
    // The getters on short names. Each copy asks for more than the name can
    // hold (its buffer and any text of the input), so a copy that read past its
    // data would leave the variable's bounds.
    static std::vector<char> s_Dest;
    for (const char* pName : {"a", "b", "c", "x", "s", "t", "R"})
    {
        parse.GetInt(pName, 1);
        parse.GetFloat(pName, 1.0f);
        parse.GetString(pName, "d");
        parse.GetCount(pName);
        const IParseVariable* pVariable = parse.FindVariable(pName);
        const size_t uHeld = (pVariable ? pVariable->bufferSize : 0) + uSize + 1;
        const int32_t iCount = static_cast<int32_t>(uHeld / 64 + 2);
        s_Dest.resize(static_cast<size_t>(iCount) * 64);
        parse.CopyArray(s_Dest.data(), pName, 64, iCount);
    }
    return 0;
}
