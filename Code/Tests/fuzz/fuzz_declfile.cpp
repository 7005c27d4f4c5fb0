// Feeds arbitrary bytes to the declaration-file reader as a file of its own, then asks
// the getters about the names it declared. Both roots of the file layer are one
// temporary folder holding only that file, so an "#include" can reach nothing else
// (and the file itself is refused while it is open).
#include "core/FileSystem.h"
#include "core/IParse.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t uSize)
{
    static const std::string s_Folder = [] {
        char pattern[] = "/tmp/decl-fuzz-XXXXXX";
        const char* pFolder = mkdtemp(pattern);
        std::string folder = pFolder ? pFolder : "/tmp";
        cFileSystem::SetUserFolder(folder);
        cFileSystem::SetInstallFolder(folder);
        return folder;
    }();
    if (uSize > (1u << 20))
        return 0;
    FILE* pFile = fopen((s_Folder + "/input.aip").c_str(), "wb");
    if (!pFile)
        return 0;
    fwrite(pData, 1, uSize, pFile);
    fclose(pFile);
    cFileSystem::InvalidateCache();

    IParse parse;
    parse.AddSearchFolder("sub");
    parse.OpenParseFile("input.aip", uSize % 2 == 0);
    // The getters on short names, with copies larger than any data.
    static char s_Dest[1 << 16];
    for (const char* pName : {"a", "b", "c", "x", "s", "t", "R"})
    {
        parse.GetInt(pName, 1);
        parse.GetFloat(pName, 1.0f);
        parse.GetString(pName, "d");
        parse.GetCount(pName);
        parse.CopyArray(s_Dest, pName, 64, 1000);
    }
    return 0;
}
