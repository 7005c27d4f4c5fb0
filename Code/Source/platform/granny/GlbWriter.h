// Writing ".gr2" files: the GLB container and the picture layout the granny
// layer reads (see README.md). Used by the content tools and by tests that
// make files of their own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::granny {

// One image of a picture file: its source file name, glTF mime type
// ("image/png", "image/jpeg" or "image/vnd-ms.dds") and bytes.
struct GlbPicture {
    std::string name;
    std::string mimeType;
    std::vector<uint8_t> bytes;
};

// A JSON string literal of the text (quotes and escapes added).
std::string JsonString(const std::string& text);

// The GLB container: the 12-byte header, the JSON chunk padded with spaces
// and, when bin is not empty, the BIN chunk padded with zeros.
std::vector<uint8_t> MakeGlb(std::string json, std::vector<uint8_t> bin);

// A file of pictures: each picture one buffer view, one image and one
// texture; mipLevels above 0 goes into every texture's extras.
std::vector<uint8_t> PackPictures(const std::vector<GlbPicture>& pictures, int mipLevels);

}  // namespace platform::granny
