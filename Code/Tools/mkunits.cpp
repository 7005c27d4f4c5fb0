// Writes the kingdom map's figures and their pieces (KingdomUnitModels.h) as
// ".gr2" files (glTF binaries): mkunits <output folder> writes each under
// <output> at its path in the installation folder.
#include <cstdio>
#include <filesystem>

#include "KingdomUnitModels.h"
#include "ToolFiles.h"

namespace {

bool Write(const std::filesystem::path& path, const gltf_build::Builder& builder)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    return WriteToolOutput(path.string(), builder.Glb());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkunits <output folder>\n");
        return 2;
    }
    bool ok = true;
    for (const auto& [path, builder] : kingdom_units::MakeKingdomUnitFiles())
        ok &= Write(std::filesystem::path(argv[1]) / path, builder);
    return ok ? 0 : 1;
}
