// gr2pack: writes ".gr2" files (glTF 2.0 binaries) that the granny layer
// reads. Pictures now: each image becomes one glTF image and one texture.
//
//   gr2pack -o <file.gr2> [--mips <n>] [--name <source name>] <image>...
//   gr2pack -o <file.gr2> [--mips <n>] --checker <size> <cell> <argb1> <argb2>
//
// PNG and JPEG images are stored as they are; DDS files as DDS (DXT blocks
// become S3TC textures); BMP and TGA images are stored as PNG. --checker draws
// a size x size checker of cell x cell squares in two colours (hexadecimal
// 0xAARRGGBB). --mips stores the mip level count the textures are to have
// (every level down to 1x1 by default). The layout of what is written is
// described in Code/Source/platform/granny/README.md.
#include "platform/d3d/ImageReader.h"
#include "platform/granny/GlbWriter.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace d3d = platform::d3d;

namespace {

using Picture = platform::granny::GlbPicture;

struct Options {
    std::string output;
    std::string name;
    int mips = 0;  // 0: every level
    bool checker = false;
    uint32_t size = 0, cell = 0, colors[2] = {};
    std::vector<fs::path> inputs;
};

void Usage()
{
    std::fprintf(stderr,
                 "usage: gr2pack -o <file.gr2> [--mips <n>] [--name <source name>] <image>...\n"
                 "       gr2pack -o <file.gr2> [--mips <n>] --checker <size> <cell> <argb1> <argb2>\n");
}

bool ParseArguments(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            o.output = argv[++i];
        else if (arg == "--name" && i + 1 < argc)
            o.name = argv[++i];
        else if (arg == "--mips" && i + 1 < argc)
            o.mips = std::atoi(argv[++i]);
        else if (arg == "--checker" && i + 4 < argc) {
            o.checker = true;
            o.size = uint32_t(std::strtoul(argv[++i], nullptr, 0));
            o.cell = uint32_t(std::strtoul(argv[++i], nullptr, 0));
            o.colors[0] = uint32_t(std::strtoul(argv[++i], nullptr, 16));
            o.colors[1] = uint32_t(std::strtoul(argv[++i], nullptr, 16));
        } else if (!arg.empty() && arg[0] == '-')
            return false;
        else
            o.inputs.emplace_back(arg);
    }
    if (o.output.empty() || o.mips < 0 || (o.checker ? !o.inputs.empty() : o.inputs.empty()))
        return false;
    return !o.checker || (o.size > 0 && o.size <= d3d::kMaxImageSide && o.cell > 0);
}

bool ReadFile(const fs::path& path, std::vector<uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool LoadPicture(const fs::path& path, Picture& picture)
{
    if (!ReadFile(path, picture.bytes)) {
        std::fprintf(stderr, "gr2pack: cannot read %s\n", path.string().c_str());
        return false;
    }
    const d3d::ImageFileKind kind = d3d::SniffImageKind(picture.bytes.data(), picture.bytes.size());
    std::string error;
    d3d::DecodedImage image;
    if (!d3d::DecodeImage(picture.bytes.data(), picture.bytes.size(), image, error)) {
        std::fprintf(stderr, "gr2pack: %s: %s\n", path.string().c_str(), error.c_str());
        return false;
    }
    if (kind == d3d::ImageFileKind::Png)
        picture.mimeType = "image/png";
    else if (kind == d3d::ImageFileKind::Jpg)
        picture.mimeType = "image/jpeg";
    else if (kind == d3d::ImageFileKind::Dds)
        picture.mimeType = "image/vnd-ms.dds";
    else {
        picture.mimeType = "image/png";
        if (!d3d::EncodePng(image.argb, image.width, image.height, picture.bytes))
            return false;
    }
    return true;
}

bool DrawChecker(const Options& o, Picture& picture)
{
    std::vector<uint32_t> argb(size_t(o.size) * o.size);
    for (uint32_t y = 0; y < o.size; ++y)
        for (uint32_t x = 0; x < o.size; ++x)
            argb[size_t(y) * o.size + x] = o.colors[((x / o.cell) + (y / o.cell)) & 1];
    picture.mimeType = "image/png";
    return d3d::EncodePng(argb, o.size, o.size, picture.bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseArguments(argc, argv, o)) {
        Usage();
        return 2;
    }
    std::vector<Picture> pictures;
    if (o.checker) {
        Picture& p = pictures.emplace_back();
        p.name = o.name.empty() ? fs::path(o.output).stem().string() + ".png" : o.name;
        if (!DrawChecker(o, p))
            return 1;
    }
    for (const fs::path& input : o.inputs) {
        Picture& p = pictures.emplace_back();
        p.name = o.inputs.size() == 1 && !o.name.empty() ? o.name : input.filename().string();
        if (!LoadPicture(input, p))
            return 1;
    }
    const std::vector<uint8_t> glb = platform::granny::PackPictures(pictures, o.mips);
    std::ofstream out(o.output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "gr2pack: cannot write %s\n", o.output.c_str());
        return 1;
    }
    return 0;
}
