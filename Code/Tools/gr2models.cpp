// Writes the models of our own that the game ships, as ".gr2" files (glTF
// binaries): gr2models <output folder> makes
//   <output>/Graphics/DummyModel.GR2  the model that stands in for a missing file
//   <output>/Graphics/Walker.GR2      the rigged sample with its "Walk" animation
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "GltfModelBuilder.h"

namespace {

bool Write(const std::filesystem::path& path, const gltf_build::Builder& builder)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::vector<uint8_t> bytes = builder.Glb();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "gr2models: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gr2models <output folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const bool ok = Write(root / "Graphics" / "DummyModel.GR2", gltf_build::MakeDummyModel()) &&
                    Write(root / "Graphics" / "Walker.GR2", gltf_build::MakeWalkerModel());
    return ok ? 0 : 1;
}
