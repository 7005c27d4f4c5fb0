// gr2pack: writes ".gr2" files (glTF 2.0 binaries) that the granny layer
// reads: pictures, where each image becomes one glTF image and one texture,
// or models, taken from any glTF file (text or binary) with their skins,
// animations and extras.
//
//   gr2pack -o <file.gr2> [--mips <n>] [--name <source name>] <image>...
//   gr2pack -o <file.gr2> [--mips <n>] --checker <size> <cell> <argb1> <argb2>
//   gr2pack -o <file.gr2> --model <file.gltf | file.glb>
//
// A model's buffers become the one BIN chunk and its images are stored in it
// as PNG; the file written is read back with the granny layer's reader, and
// one it refuses is an error.
// PNG and JPEG images are stored as they are; DDS files as DDS (DXT blocks
// become S3TC textures); BMP and TGA images are stored as PNG. --checker draws
// a size x size checker of cell x cell squares in two colours (hexadecimal
// 0xAARRGGBB). --mips stores the mip level count the textures are to have
// (every level down to 1x1 by default). The layout of what is written is
// described in Code/Source/platform/granny/README.md.
#include <tiny_gltf.h>

#include "platform/d3d/ImageReader.h"
#include "platform/granny/GlbWriter.h"
#include "platform/granny/GrannyApi.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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
    std::string model;  // a glTF file to pack as a model
    uint32_t size = 0, cell = 0, colors[2] = {};
    std::vector<fs::path> inputs;
};

void Usage()
{
    std::fprintf(stderr,
                 "usage: gr2pack -o <file.gr2> [--mips <n>] [--name <source name>] <image>...\n"
                 "       gr2pack -o <file.gr2> [--mips <n>] --checker <size> <cell> <argb1> <argb2>\n"
                 "       gr2pack -o <file.gr2> --model <file.gltf | file.glb>\n");
}

bool ParseArguments(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            o.output = argv[++i];
        else if (arg == "--name" && i + 1 < argc)
            o.name = argv[++i];
        else if (arg == "--model" && i + 1 < argc)
            o.model = argv[++i];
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
    if (!o.model.empty())
        return !o.output.empty() && !o.checker && o.inputs.empty();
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

// Moves every buffer into buffer 0 (four-byte aligned) and points the views at it.
void MergeBuffers(tinygltf::Model& model)
{
    if (model.buffers.empty())
        model.buffers.emplace_back();
    std::vector<size_t> base(model.buffers.size(), 0);
    std::vector<unsigned char>& bin = model.buffers[0].data;
    for (size_t b = 1; b < model.buffers.size(); ++b) {
        while (bin.size() % 4)
            bin.push_back(0);
        base[b] = bin.size();
        bin.insert(bin.end(), model.buffers[b].data.begin(), model.buffers[b].data.end());
    }
    for (tinygltf::BufferView& view : model.bufferViews)
        if (view.buffer >= 0 && size_t(view.buffer) < base.size()) {
            view.byteOffset += base[size_t(view.buffer)];
            view.buffer = 0;
        }
    model.buffers.resize(1);
    model.buffers[0].uri.clear();
}

// Images given by their pixels (a file beside the glTF, or a data URI) go
// into the BIN chunk as PNG.
bool EmbedImages(tinygltf::Model& model)
{
    for (tinygltf::Image& image : model.images) {
        if (image.bufferView >= 0)
            continue;
        if (image.width <= 0 || image.height <= 0 || image.bits != 8 || image.component < 1 || image.component > 4 ||
            image.image.size() < size_t(image.width) * size_t(image.height) * size_t(image.component))
            return false;
        std::vector<uint32_t> argb(size_t(image.width) * size_t(image.height));
        for (size_t i = 0; i < argb.size(); ++i) {
            const unsigned char* p = &image.image[i * size_t(image.component)];
            const uint32_t r = p[0], g = image.component >= 3 ? p[1] : p[0], b = image.component >= 3 ? p[2] : p[0];
            const uint32_t a = image.component == 4 ? p[3] : image.component == 2 ? p[1] : 255;
            argb[i] = a << 24 | r << 16 | g << 8 | b;
        }
        std::vector<uint8_t> png;
        if (!d3d::EncodePng(argb, uint32_t(image.width), uint32_t(image.height), png))
            return false;
        std::vector<unsigned char>& bin = model.buffers[0].data;
        while (bin.size() % 4)
            bin.push_back(0);
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = bin.size();
        view.byteLength = png.size();
        bin.insert(bin.end(), png.begin(), png.end());
        model.bufferViews.push_back(view);
        if (image.name.empty())
            image.name = fs::path(image.uri).filename().string();
        image.bufferView = int(model.bufferViews.size()) - 1;
        image.mimeType = "image/png";
        image.uri.clear();
        image.image.clear();
    }
    return true;
}

bool PackModel(const std::string& input, std::vector<uint8_t>& glb)
{
    tinygltf::TinyGLTF loader;
    tinygltf::Model model;
    std::string err, warn;
    const std::string ext = fs::path(input).extension().string();
    const bool binary = ext == ".glb" || ext == ".GLB" || ext == ".gr2" || ext == ".GR2";
    const bool loaded = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, input)
                               : loader.LoadASCIIFromFile(&model, &err, &warn, input);
    if (!loaded) {
        std::fprintf(stderr, "gr2pack: %s: %s\n", input.c_str(), err.c_str());
        return false;
    }
    MergeBuffers(model);
    if (!EmbedImages(model)) {
        std::fprintf(stderr, "gr2pack: %s: an image could not be stored\n", input.c_str());
        return false;
    }
    std::ostringstream out;
    if (!loader.WriteGltfSceneToStream(&model, out, false, true))
        return false;
    const std::string bytes = out.str();
    glb.assign(bytes.begin(), bytes.end());
    granny_file* file = GrannyReadEntireFileFromMemory(int32_t(glb.size()), glb.data());
    if (!file) {
        std::fprintf(stderr, "gr2pack: %s: the granny layer refuses the result (see Logs/debug_Granny.txt)\n",
                     input.c_str());
        return false;
    }
    GrannyFreeFile(file);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!ParseArguments(argc, argv, o)) {
        Usage();
        return 2;
    }
    std::vector<uint8_t> glb;
    std::vector<Picture> pictures;
    if (!o.model.empty() && !PackModel(o.model, glb))
        return 1;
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
    if (o.model.empty())
        glb = platform::granny::PackPictures(pictures, o.mips);
    std::ofstream out(o.output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(glb.data()), std::streamsize(glb.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "gr2pack: cannot write %s\n", o.output.c_str());
        return 1;
    }
    return 0;
}
