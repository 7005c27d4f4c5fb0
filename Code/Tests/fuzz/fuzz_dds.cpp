// libFuzzer target for the DDS reader of the image loaders: arbitrary bytes
// as a DDS file. An accepted file must decode every level of every face to
// exactly its texels; the whole-image decoder must agree with the reader.
#include "platform/d3d/ImageReader.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform::d3d;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    DdsInfo info;
    std::string error;
    const bool accepted = ReadDdsInfo(data, size, info, error);
    if (accepted) {
        if (info.width == 0 || info.height == 0 || info.width > kMaxImageSide || info.height > kMaxImageSide)
            std::abort();
        std::vector<uint32_t> argb;
        for (uint32_t face = 0; face < info.faces; ++face)
            for (uint32_t level = 0; level < info.levels.size(); ++level) {
                if (!DecodeDdsLevel(data, size, info, face, level, argb))
                    std::abort();
                if (argb.size() != size_t(info.levels[level].width) * info.levels[level].height)
                    std::abort();
            }
        if (DecodeDdsLevel(data, size, info, info.faces, 0, argb))
            std::abort();
    } else if (error.empty()) {
        std::abort();
    }
    DecodedImage image;
    const bool decoded = DecodeImage(data, size, image, error);
    if (SniffImageKind(data, size) == ImageFileKind::Dds && decoded != accepted)
        std::abort();
    if (decoded && image.argb.size() != size_t(image.width) * image.height)
        std::abort();
    return 0;
}
