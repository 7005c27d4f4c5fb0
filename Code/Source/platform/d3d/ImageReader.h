// Image files as the d3d layer's texture loaders and the granny layer read
// them: BMP, TGA, PNG and JPEG through stb_image, DDS (uncompressed masks and
// DXT1/3/5 blocks) through our own reader. Every size, count and offset is
// checked against the bytes given; an image larger than kMaxImageSide on a
// side, or a PNG file with a chunk longer than the bytes left, is refused
// before anything is decoded, so a hostile file can neither overrun nor make
// a huge allocation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3d/D3DTypes.h"

namespace platform::d3d {

// The largest texture side the devices create.
constexpr uint32_t kMaxImageSide = 4096;

enum class ImageFileKind { Bmp, Jpg, Tga, Png, Dds, Unknown };

// One mip level of a DDS file: its size in texels and where its bytes lie.
struct DdsLevel {
    uint32_t width = 0, height = 0;
    size_t offset = 0;  // from the start of the file
    size_t size = 0;    // bytes
};

// The layout of a DDS file. Faces are stored one after another, each with
// its whole mip chain; levels describes the chain of the first face.
struct DdsInfo {
    uint32_t width = 0, height = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;  // DXT1/3/5, or the format of the masks below
    bool compressed = false;
    bool cube = false;
    uint32_t faces = 1;
    uint32_t bitCount = 0;  // uncompressed: bits per texel (8, 16, 24 or 32)
    uint32_t masks[4] = {};  // uncompressed: red, green, blue, alpha
    std::vector<DdsLevel> levels;
    size_t faceBytes = 0;  // bytes of one face with all its levels
};

// Reads and checks a DDS header and the extent of its levels. False (with a
// reason in error) for anything that is not a DDS file this reader can decode
// or that claims more bytes than it holds.
bool ReadDdsInfo(const uint8_t* data, size_t size, DdsInfo& info, std::string& error);

// Decodes level `level` of face `face` to 32-bit ARGB texels (rows top
// first, width x height of that level). The info must come from ReadDdsInfo
// on the same bytes.
bool DecodeDdsLevel(const uint8_t* data, size_t size, const DdsInfo& info, uint32_t face, uint32_t level,
                    std::vector<uint32_t>& argb);

// Decodes one 4x4 block of a DXT1, DXT3 or DXT5 surface into 16 ARGB texels
// (row by row). Block is 8 bytes for DXT1, 16 for the others.
void DecodeDxtBlock(D3DFORMAT format, const uint8_t* block, uint32_t texels[16]);

// Decodes width x height texels of DXT blocks whose block rows lie rowPitch
// bytes apart within size bytes; blocks beyond size stay transparent black.
void DecodeDxtBlocks(D3DFORMAT format, const uint8_t* blocks, size_t size, size_t rowPitch, uint32_t width,
                     uint32_t height, std::vector<uint32_t>& argb);

// A whole image decoded to 32-bit ARGB texels (rows top first).
struct DecodedImage {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
    ImageFileKind kind = ImageFileKind::Unknown;
    D3DFORMAT sourceFormat = D3DFMT_UNKNOWN;  // what the file stores
    uint32_t levels = 1;                      // mip levels the file holds
};

// The kind of a file from its first bytes (TGA has no signature: Unknown).
ImageFileKind SniffImageKind(const uint8_t* data, size_t size);

// Size and stored format of an image without decoding its texels.
bool ReadImageInfo(const uint8_t* data, size_t size, DecodedImage& info, std::string& error);

// Decodes BMP, TGA, PNG, JPEG or DDS (its first face and level).
bool DecodeImage(const uint8_t* data, size_t size, DecodedImage& image, std::string& error);

// Reads a whole file (a game path) of at most maxBytes; a larger one is
// refused before anything is read.
bool ReadBoundedFile(std::u16string_view path, size_t maxBytes, std::vector<uint8_t>& bytes, std::string& error);

// The largest image file the loaders read: a 4096 x 4096 32-bit DDS with
// every mip level fits.
constexpr size_t kMaxImageFileBytes = size_t(128) << 20;

// A PNG file of width x height ARGB texels (rows top first), for the tools
// that make content.
bool EncodePng(const std::vector<uint32_t>& argb, uint32_t width, uint32_t height, std::vector<uint8_t>& png);

}  // namespace platform::d3d
