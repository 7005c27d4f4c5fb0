/*
 * Loads GLB data into a granny_file and serves its textures to the renderer side. Both read
 * functions end in ReadFile, which checks the container, lets tinygltf parse it without file
 * access or image decoding, builds one texture per glTF texture and has GrannyBuildModelContent
 * fill the models. The granny_file owns the bytes, the parsed glTF and the texture stores, and the
 * info given to callers points into them, so those pointers end with GrannyFreeFile. ReadFile logs
 * why it refuses a file and returns null. GrannyCopyTextureImage later scales and repacks raw
 * texels into the layout a caller asks for.
 */
#include "platform/granny/GrannyApi.h"

#include <algorithm>
#include <limits>

#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "platform/d3d/ImageReader.h"
#include "platform/granny/GrannyFile.h"

namespace {

using platform::granny::ByteRange;
using platform::granny::TextureStore;
namespace d3d = platform::d3d;

// Shifts and bit counts are in the order R, G, B, A. Red at shift 16 and blue at 0 put the bytes
// in memory as B, G, R, A, because texels are written low byte first. Zero alpha bits mean that
// the layout stores no alpha.
constexpr granny_pixel_layout kBGRA8888{4, {16, 8, 0, 24}, {8, 8, 8, 8}};
constexpr granny_pixel_layout kBGRA4444{2, {8, 4, 0, 12}, {4, 4, 4, 4}};
constexpr granny_pixel_layout kBGR565{2, {11, 5, 0, 0}, {5, 6, 5, 0}};
constexpr granny_pixel_layout kBGRA5551{2, {10, 5, 0, 15}, {5, 5, 5, 1}};
constexpr granny_pixel_layout kBGR888{3, {16, 8, 0, 0}, {8, 8, 8, 0}};

constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kGlbVersion = 2;
constexpr uint32_t kChunkJson = 0x4E4F534A;
constexpr uint32_t kChunkBin = 0x004E4942;
// 256 MiB. ReadFile tests it again, because memory blocks do not pass through ReadBoundedFile.
constexpr size_t kMaxFileBytes = size_t(256) << 20;
constexpr const char* kDdsMimeType = "image/vnd-ms.dds";
// Deeper JSON than any glTF file needs is refused before it is parsed (the
// parser's values are freed recursively).
constexpr int kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in a JSON text (strings skipped).
int JsonDepth(const uint8_t* text, size_t size)
{
    // Brackets inside strings do not count, and a closing bracket without an opening one is
    // ignored, so depth stays at 0 or above. {"a":[1,{"b":2}]} gives 3.
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (size_t i = 0; i < size; ++i) {
        const uint8_t ch = text[i];
        if (inString) {
            // An escape covers one character: in \\" the second backslash is the escaped one, so
            // the quote ends the string.
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"')
            inString = true;
        else if (ch == '[' || ch == '{')
            deepest = std::max(deepest, ++depth);
        else if ((ch == ']' || ch == '}') && depth > 0)
            --depth;
    }
    return deepest;
}

// Guards the shifts in Pack: at most 8 bits keeps 8 - bits from going negative, and shift plus
// bits must fit the texel. A shift of 32 with zero bits passes, but Pack skips such a channel.
bool ValidLayout(const granny_pixel_layout* layout)
{
    if (!layout || layout->BytesPerPixel < 1 || layout->BytesPerPixel > 4)
        return false;
    for (int c = 0; c < 4; ++c) {
        const int shift = layout->ShiftForComponent[c], bits = layout->BitsForComponent[c];
        if (bits < 0 || bits > 8 || shift < 0 || shift + bits > 8 * layout->BytesPerPixel)
            return false;
    }
    return true;
}

// One texel of BGRA8888 bytes in another layout.
uint32_t Pack(const uint8_t* bgra, const granny_pixel_layout& layout)
{
    const uint32_t channel[4] = {bgra[2], bgra[1], bgra[0], bgra[3]};  // R, G, B, A
    uint32_t texel = 0;
    for (int c = 0; c < 4; ++c) {
        const int bits = layout.BitsForComponent[c];
        // Keeps the top bits of the channel: red 200 in BGR565 becomes 200 >> 3 = 25 and lands at
        // 25 << 11 = 51200. Channels without bits are dropped.
        if (bits > 0)
            texel |= (channel[c] >> (8 - bits)) << layout.ShiftForComponent[c];
    }
    return texel;
}

// ARGB texels as the B, G, R, A bytes they are in memory.
std::vector<uint8_t> BgraBytes(const std::vector<uint32_t>& argb)
{
    std::vector<uint8_t> bgra(argb.size() * 4);
    // Shifting, rather than copying memory, gives the same order on any host: 0x80FF0000 becomes
    // 00 00 FF 80.
    for (size_t t = 0; t < argb.size(); ++t)
        for (int b = 0; b < 4; ++b)
            bgra[t * 4 + b] = uint8_t(argb[t] >> (8 * b));
    return bgra;
}

// Level 0 and every smaller level by 2x2 averages, down to levelCount levels.
void BuildMipChain(TextureStore& store, uint32_t width, uint32_t height, uint32_t levelCount)
{
    // Level 0 must already be in the store, and levelCount should not exceed FullChain. A 5x3
    // image gives 2x1 and then 1x1.
    for (uint32_t i = 1; i < levelCount; ++i) {
        const std::vector<uint8_t>& src = store.levels[i - 1];
        const uint32_t sw = std::max(1u, width >> (i - 1)), sh = std::max(1u, height >> (i - 1));
        const uint32_t w = std::max(1u, width >> i), h = std::max(1u, height >> i);
        std::vector<uint8_t> dst(size_t(w) * h * 4);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                for (int c = 0; c < 4; ++c) {
                    uint32_t sum = 0;
                    for (uint32_t dy = 0; dy < 2; ++dy)
                        for (uint32_t dx = 0; dx < 2; ++dx) {
                            // The clamp matters once a side has shrunk to 1: an 8x1 level has no
                            // second row, so row 0 is read twice and the average still has four
                            // samples.
                            const uint32_t sx = std::min(sw - 1, 2 * x + dx), sy = std::min(sh - 1, 2 * y + dy);
                            sum += src[(size_t(sy) * sw + sx) * 4 + c];
                        }
                    // Adding 2 rounds to nearest: a sum of 6 gives 2, where plain division would
                    // give 1.
                    dst[(size_t(y) * w + x) * 4 + c] = uint8_t((sum + 2) / 4);
                }
        // src refers into store.levels, and this push may move that vector's elements, so it comes
        // last and src is fetched anew in the next round.
        store.levels.push_back(std::move(dst));
    }
}

// Counts level 0 too: 8x2 goes to 4x1, 2x1 and 1x1, which makes 4. The max keeps the shorter side
// at 1 while the longer one is still shrinking.
uint32_t FullChain(uint32_t width, uint32_t height)
{
    uint32_t n = 1;
    for (; width > 1 || height > 1; width = std::max(1u, width / 2), height = std::max(1u, height / 2))
        ++n;
    return n;
}

// The mip level count a texture's extras ask for, else the full chain; 0
// for a count the texture cannot have.
uint32_t RequestedLevels(const tinygltf::Value& extras, uint32_t chain)
{
    // No count given is normal and means the full chain; a value of the wrong type is an error and
    // gives 0.
    if (!extras.IsObject() || !extras.Has("mipLevels"))
        return chain;
    const tinygltf::Value& v = extras.Get("mipLevels");
    if (!v.IsInt() && !v.IsNumber())
        return 0;
    const double n = v.GetNumberAsDouble();
    // Written as !(n >= 1) so that NaN fails too. The test against chain comes before the int
    // cast, which keeps the cast in range. 2.5 is refused because its int value is 2.
    if (!(n >= 1) || n > chain || n != double(int(n)))
        return 0;
    return uint32_t(n);
}

// Fills one texture from its image bytes. False with a reason for an image
// that claims what it does not hold.
bool BuildTexture(const tinygltf::Texture& source, const tinygltf::Image& image,
                  const ByteRange& bytes, granny_texture& texture, TextureStore& store, std::string& reason)
{
    // The texture points into its store: at this name, at store.image and, through it, at the
    // mips. The store must therefore stay at its address for as long as the texture is used.
    store.fromFileName = image.name;
    texture = granny_texture{};
    texture.FromFileName = store.fromFileName.c_str();
    texture.TextureType = GrannyColorMapTextureType;
    texture.ImageCount = 1;
    texture.Images = &store.image;
    texture.Layout = kBGRA8888;

    const bool dds = image.mimeType == kDdsMimeType;
    if (dds) {
        d3d::DdsInfo info;
        if (!d3d::ReadDdsInfo(bytes.data, bytes.size, info, reason))
            return false;
        if (info.cube) {
            reason = "cube maps are not textures of a model file";
            return false;
        }
        texture.Width = int32_t(info.width);
        texture.Height = int32_t(info.height);
        if (info.compressed) {
            texture.Encoding = GrannyS3TCTextureEncoding;
            // DXT1 starts out as opaque BGR565, DXT3 has its own sub-format, and the remaining
            // compressed formats are taken as interpolated alpha.
            texture.SubFormat = info.format == D3DFMT_DXT1 ? GrannyS3TCBGR565
                                : info.format == D3DFMT_DXT3 ? GrannyS3TCBGRA8888MappedAlpha
                                                             : GrannyS3TCBGRA8888InterpolatedAlpha;
            // A true "alpha" in the texture's extras marks a DXT1 image as having one-bit alpha.
            // The blocks are not examined for it, and GrannyTextureHasAlpha later goes by this
            // sub-format alone.
            if (info.format == D3DFMT_DXT1 && source.extras.IsObject() && source.extras.Has("alpha") &&
                source.extras.Get("alpha").IsBool() && source.extras.Get("alpha").Get<bool>())
                texture.SubFormat = GrannyS3TCBGRA5551;
            for (const d3d::DdsLevel& level : info.levels) {
                // The stride is per row of 4x4 blocks: width 10 needs 3 blocks, so 24 bytes in
                // DXT1 and 48 in the others. A level narrower than 4 still takes one whole block.
                const uint32_t rowBlocks = std::max(1u, (level.width + 3) / 4);
                // Compressed levels are not copied: the mip points into the bytes passed in, which
                // belong to the glTF buffer of the file.
                store.mips.push_back({int32_t(rowBlocks * (info.format == D3DFMT_DXT1 ? 8 : 16)),
                                      int32_t(level.size), bytes.data + level.offset});
            }
            // data() is taken after the last push_back, since growth could move the array.
            store.image = {int32_t(store.mips.size()), store.mips.data()};
            return true;
        }
        // An uncompressed DDS is stored as raw texels with its own levels.
        texture.Encoding = GrannyRawTextureEncoding;
        // The levels are decoded to ARGB one by one, so whatever the DDS format was, the texture
        // is BGRA8888 as its Layout says. The mips are set up at the end of the function.
        for (uint32_t i = 0; i < info.levels.size(); ++i) {
            std::vector<uint32_t> argb;
            if (!d3d::DecodeDdsLevel(bytes.data, bytes.size, info, 0, i, argb)) {
                reason = "DDS level unreadable";
                return false;
            }
            store.levels.push_back(BgraBytes(argb));
        }
    } else if (image.mimeType == "image/png" || image.mimeType == "image/jpeg") {
        d3d::DecodedImage decoded;
        if (!d3d::DecodeImage(bytes.data, bytes.size, decoded, reason))
            return false;
        texture.Encoding = GrannyRawTextureEncoding;
        texture.Width = int32_t(decoded.width);
        texture.Height = int32_t(decoded.height);
        // A 256x64 image has a full chain of 9 levels; the extras may ask for 1 to 9, and 0 comes
        // back for a count that cannot be met.
        const uint32_t levels = RequestedLevels(source.extras, FullChain(decoded.width, decoded.height));
        if (levels == 0) {
            reason = "bad mip level count";
            return false;
        }
        store.levels.push_back(BgraBytes(decoded.argb));
        BuildMipChain(store, decoded.width, decoded.height, levels);
    } else {
        // Bytes of a kind this layer does not decode: a texture of the user
        // encoding, which the renderer refuses by name.
        texture.Encoding = GrannyUserTextureEncoding;
        // The texture has an image with no levels, and the file still loads.
        // GrannyCopyTextureImage and GrannyTextureHasAlpha both answer false for this encoding.
        store.image = {0, nullptr};
        return true;
    }
    // Runs once store.levels is complete, so the pixel pointers taken here stay valid. Rows are
    // packed without gaps, hence the stride of w * 4.
    for (uint32_t i = 0; i < store.levels.size(); ++i) {
        const uint32_t w = std::max(1u, uint32_t(texture.Width) >> i);
        store.mips.push_back({int32_t(w * 4), int32_t(store.levels[i].size()), store.levels[i].data()});
    }
    store.image = {int32_t(store.mips.size()), store.mips.data()};
    return true;
}

// The file callbacks given to tinygltf: no file exists, paths come back unchanged, and reads and
// writes fail. JSON that names outside files therefore gets no bytes from disk.
bool RefuseFs(const std::string&, void*) { return false; }
std::string KeepPath(const std::string& path, void*) { return path; }
bool RefuseRead(std::vector<unsigned char>*, std::string* err, const std::string&, void*)
{
    // Appended, not assigned, because tinygltf gathers its messages in this string.
    if (err)
        *err += "files outside the GLB are not read\n";
    return false;
}
bool RefuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
// Images are decoded by this layer, not by the glTF reader.
bool KeepImageBytes(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*)
{
    // True tells tinygltf that the image is taken care of. Its bytes stay in the buffer view,
    // where ReadFile finds them through image.bufferView.
    return true;
}

// Checks the GLB container: header, a JSON chunk and at most one BIN chunk,
// every length inside the file. The length the header gives.
bool CheckContainer(const std::vector<uint8_t>& bytes, uint32_t& length, std::string& reason)
{
    // Reads the 12-byte header and the 8-byte header of the first chunk, then tests once whether
    // that ran past the end.
    cByteReader in(bytes.data(), bytes.size());
    uint32_t magic = 0, version = 0, jsonLength = 0, jsonType = 0;
    in.ReadU32(magic);
    in.ReadU32(version);
    in.ReadU32(length);
    in.ReadU32(jsonLength);
    in.ReadU32(jsonType);
    if (in.Failed() || magic != kGlbMagic) {
        reason = "not a GLB file";
        return false;
    }
    if (version != kGlbVersion) {
        reason = "GLB version is not 2";
        return false;
    }
    // 20 is the size of both headers. The stated length may be shorter than the data; what lies
    // beyond it is ignored, as ReadFile passes on this length and not the vector's size.
    if (length < 20 || length > bytes.size()) {
        reason = "GLB length does not match the file";
        return false;
    }
    // A second reader bounded by the stated length, so that a chunk cannot reach into bytes after
    // it.
    cByteReader chunks(bytes.data(), length);
    chunks.Skip(20);
    if (jsonType != kChunkJson || jsonLength == 0 || !chunks.Skip(jsonLength)) {
        reason = "bad JSON chunk";
        return false;
    }
    // Has to follow the Skip above, which shows that jsonLength bytes really lie after offset 20.
    if (JsonDepth(bytes.data() + 20, jsonLength) > kMaxJsonDepth) {
        reason = "JSON nested too deeply";
        return false;
    }
    // A file may end after its JSON chunk. If bytes are left, they must start with a whole BIN
    // header and its data, so 4 stray bytes are refused.
    if (chunks.Remaining() > 0) {
        uint32_t binLength = 0, binType = 0;
        chunks.ReadU32(binLength);
        chunks.ReadU32(binType);
        if (chunks.Failed() || binType != kChunkBin || !chunks.Skip(binLength)) {
            reason = "bad BIN chunk";
            return false;
        }
    }
    return true;
}

// Takes the bytes by value so that they can be moved into the file. The caller owns the result and
// releases it with GrannyFreeFile.
granny_file* ReadFile(std::vector<uint8_t> bytes, const std::string& name)
{
    std::string reason;
    uint32_t length = 0;
    if (bytes.size() > kMaxFileBytes) {
        platform::granny::LogRefusal(name, "file too large");
        return nullptr;
    }
    if (!CheckContainer(bytes, length, reason)) {
        platform::granny::LogRefusal(name, reason);
        return nullptr;
    }
    // The unique_ptr frees the half-built file on the early returns below; release() at the end
    // hands it over.
    auto file = std::make_unique<granny_file>();
    file->bytes = std::move(bytes);
    file->fileName = name;
    try {
        tinygltf::TinyGLTF loader;
        loader.SetFsCallbacks({RefuseFs, KeepPath, RefuseRead, RefuseWrite, nullptr});
        loader.SetImageLoader(KeepImageBytes, nullptr);
        std::string err, warn;
        if (!loader.LoadBinaryFromMemory(&file->gltf, &err, &warn, file->bytes.data(), length, "")) {
            // The reader's message is cut to 160 characters to keep the log line short.
            platform::granny::LogRefusal(name, "glTF: " + err.substr(0, 160));
            return nullptr;
        }
    } catch (...) {
        // Turns an exception from the parser into an ordinary refusal, so it does not reach
        // callers, who expect null.
        platform::granny::LogRefusal(name, "glTF reader failed");
        return nullptr;
    }

    const tinygltf::Model& gltf = file->gltf;
    // Goes by textures, not images: two textures that share an image get their own stores and
    // their own extras, and an image that no texture uses is not looked at.
    for (const tinygltf::Texture& source : gltf.textures) {
        if (source.source < 0 || size_t(source.source) >= gltf.images.size()) {
            platform::granny::LogRefusal(name, "texture without an image");
            return nullptr;
        }
        const tinygltf::Image& image = gltf.images[size_t(source.source)];
        ByteRange range;
        // Also refuses an image without a buffer view, whose index is -1.
        if (!platform::granny::BufferViewBytes(*file, image.bufferView, range)) {
            platform::granny::LogRefusal(name, "image outside the file");
            return nullptr;
        }
        // Both references are used after later elements are added, as &texture is kept in
        // texturePointers and the texture points into its store. The containers must therefore
        // leave existing elements in place when they grow.
        granny_texture& texture = file->textures.emplace_back();
        TextureStore& store = file->textureStores.emplace_back();
        if (!BuildTexture(source, image, range, texture, store, reason)) {
            platform::granny::LogRefusal(name, "image: " + reason);
            return nullptr;
        }
        file->texturePointers.push_back(&texture);
    }
    if (!GrannyBuildModelContent(gltf, file->models, &reason)) {
        platform::granny::LogRefusal(name, "model: " + reason);
        return nullptr;
    }
    // The info borrows from the vectors of the file, so it is filled in last, when they no longer
    // change. Empty lists are given as null with a count of 0.
    granny_model_content& m = file->models;
    file->info.FromFileName = file->fileName.c_str();
    file->info.ArtToolInfo = &m.ArtToolInfo;
    file->info.SkeletonCount = int32_t(m.Skeletons.size());
    file->info.Skeletons = m.Skeletons.empty() ? nullptr : m.Skeletons.data();
    file->info.MeshCount = int32_t(m.Meshes.size());
    file->info.Meshes = m.Meshes.empty() ? nullptr : m.Meshes.data();
    file->info.ModelCount = int32_t(m.Models.size());
    file->info.Models = m.Models.empty() ? nullptr : m.Models.data();
    file->info.AnimationCount = int32_t(m.Animations.size());
    file->info.Animations = m.Animations.empty() ? nullptr : m.Animations.data();
    file->info.TextureCount = int32_t(file->texturePointers.size());
    file->info.Textures = file->texturePointers.empty() ? nullptr : file->texturePointers.data();
    return file.release();
}

}  // namespace

// These pointers and the layouts behind them are set at compile time, so other static initialisers
// can already use them.
const granny_pixel_layout* const GrannyBGRA8888PixelFormat = &kBGRA8888;
const granny_pixel_layout* const GrannyBGRA4444PixelFormat = &kBGRA4444;
const granny_pixel_layout* const GrannyBGR565PixelFormat = &kBGR565;
const granny_pixel_layout* const GrannyBGRA5551PixelFormat = &kBGRA5551;
const granny_pixel_layout* const GrannyBGR888PixelFormat = &kBGR888;

namespace platform::granny {

// The range borrows from the glTF buffer and lasts as long as the file does. On false, out is left
// as it was.
bool BufferViewBytes(const granny_file& file, int index, ByteRange& out)
{
    const tinygltf::Model& gltf = file.gltf;
    if (index < 0 || size_t(index) >= gltf.bufferViews.size())
        return false;
    const tinygltf::BufferView& view = gltf.bufferViews[size_t(index)];
    if (view.buffer < 0 || size_t(view.buffer) >= gltf.buffers.size())
        return false;
    const std::vector<unsigned char>& data = gltf.buffers[size_t(view.buffer)].data;
    // Subtracts instead of adding offset and length, as that sum could wrap. With 100 bytes,
    // offset 90 and length 20, only 10 are left and the view is refused. The first test keeps the
    // subtraction itself from wrapping.
    if (view.byteOffset > data.size() || data.size() - view.byteOffset < view.byteLength)
        return false;
    out.data = data.data() + view.byteOffset;
    out.size = view.byteLength;
    return true;
}

void LogRefusal(const std::string& fileName, const std::string& reason)
{
    // The hs form marks the arguments as narrow strings inside a UTF-16 format.
    LogPrintf(u"Logs\\debug_Granny.txt", u"a", u"File refused: %hs (%hs)\n", fileName.c_str(), reason.c_str());
}

}  // namespace platform::granny

granny_file* GrannyReadEntireFile(const char* fileName)
{
    if (!fileName)
        return nullptr;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!platform::d3d::ReadBoundedFile(Cp1252ToU16(fileName), kMaxFileBytes, bytes, error)) {
        // A file that cannot be read is reported by null alone, without a log line. This compares
        // the exact text that ReadBoundedFile sets, so the two must be changed together.
        if (error != "cannot be read")
            platform::granny::LogRefusal(fileName, error);
        return nullptr;
    }
    return ReadFile(std::move(bytes), fileName);
}

granny_file* GrannyReadEntireFileFromMemory(granny_int32 size, const void* bytes)
{
    // Size 0 is let through even with a null pointer; the empty vector is then refused and logged
    // as not a GLB file.
    if (size < 0 || (size > 0 && !bytes))
        return nullptr;
    const auto* p = static_cast<const uint8_t*>(bytes);
    // The block is copied, so the caller may release it as soon as this returns.
    return ReadFile(std::vector<uint8_t>(p, p + size), "(memory)");
}

granny_file_info* GrannyGetFileInfo(granny_file* file) { return file ? &file->info : nullptr; }

void GrannyFreeFile(granny_file* file) { delete file; }

// Does nothing: the data is held as a whole and goes with GrannyFreeFile, so callers may still use
// the textures afterwards.
void GrannyFreeFileSection(granny_file*, granny_int32) {}

granny_bool32 GrannyTextureHasAlpha(const granny_texture* texture)
{
    if (!texture)
        return false;
    // Compressed textures are judged by the sub-format BuildTexture chose, without decoding
    // blocks.
    if (texture->Encoding == GrannyS3TCTextureEncoding)
        return texture->SubFormat != GrannyS3TCBGR565;
    if (texture->Encoding != GrannyRawTextureEncoding || texture->ImageCount < 1 || !texture->Images ||
        texture->Images[0].MIPLevelCount < 1)
        return false;
    const granny_texture_mip_level& level = texture->Images[0].MIPLevels[0];
    // Alpha is the fourth byte of a BGRA texel, so a 2x2 level is tested at 3, 7, 11 and 15. Level
    // 0 alone decides, and one texel below 255 is enough.
    for (int32_t i = 3; i < level.PixelByteCount; i += 4)
        if (level.PixelBytes[i] != 255)
            return true;
    return false;
}

// Copies one mip level into the caller's buffer, picking the nearest lower texel when the sizes
// differ. The buffer must hold height rows of stride bytes. On false, nothing has been written.
granny_bool32 GrannyCopyTextureImage(const granny_texture* texture, granny_int32 imageIndex, granny_int32 mipIndex,
                                     const granny_pixel_layout* layout, granny_int32 width, granny_int32 height,
                                     granny_int32 stride, void* pixels)
{
    if (!texture || texture->Encoding != GrannyRawTextureEncoding || !ValidLayout(layout) || !pixels)
        return false;
    if (imageIndex < 0 || imageIndex >= texture->ImageCount || width <= 0 || height <= 0 ||
        width > int32_t(platform::d3d::kMaxImageSide) || height > int32_t(platform::d3d::kMaxImageSide))
        return false;
    const granny_texture_image& image = texture->Images[imageIndex];
    if (mipIndex < 0 || mipIndex >= image.MIPLevelCount)
        return false;
    // In 64 bits the product cannot overflow. This also refuses a negative stride, which would
    // become a huge offset in the size_t arithmetic below.
    if (int64_t(stride) < int64_t(width) * layout->BytesPerPixel)
        return false;
    const granny_texture_mip_level& level = image.MIPLevels[mipIndex];
    const int32_t sw = std::max(1, texture->Width >> mipIndex), sh = std::max(1, texture->Height >> mipIndex);
    // Requires tightly packed four-byte texels, which keeps the reads below inside the level.
    // Level 1 of a 5x3 texture must have 2 * 1 * 4 = 8 bytes.
    if (int64_t(sw) * sh * 4 != level.PixelByteCount)
        return false;
    auto* out = static_cast<uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y) {
        // Going from 4 rows to 2, y = 1 reads row 1 * 4 / 2 = 2. As y is below height, sy stays
        // below sh.
        const int32_t sy = int32_t(int64_t(y) * sh / height);
        uint8_t* row = out + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < width; ++x) {
            const int32_t sx = int32_t(int64_t(x) * sw / width);
            const uint32_t texel = Pack(level.PixelBytes + (size_t(sy) * sw + sx) * 4, *layout);
            // Writes just the bytes of the layout, low byte first, so padding at the end of a row
            // is left alone.
            for (int32_t b = 0; b < layout->BytesPerPixel; ++b)
                row[size_t(x) * layout->BytesPerPixel + b] = uint8_t(texel >> (8 * b));
        }
    }
    return true;
}
