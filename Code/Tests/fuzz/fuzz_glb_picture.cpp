// libFuzzer target for the granny layer's GLB reader: arbitrary bytes as a
// ".gr2" picture file. An accepted file must hand out textures whose every
// level can be read whole (raw ones copied in each layout at their size), and
// nothing it says may reach outside what was read. The line each refusal writes
// to "Logs\debug_Granny.txt" goes nowhere (FuzzScratchFolder.h).
#include "FuzzScratchFolder.h"
#include "platform/granny/GrannyApi.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzscratch::UseScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 20)
        return 0;
    granny_file* file = GrannyReadEntireFileFromMemory(int32_t(size), data);
    if (!file)
        return 0;
    const granny_file_info* info = GrannyGetFileInfo(file);
    if (!info || info->TextureCount < 0 || (info->TextureCount > 0 && !info->Textures))
        std::abort();
    const granny_pixel_layout* layouts[] = {GrannyBGRA8888PixelFormat, GrannyBGRA4444PixelFormat,
                                            GrannyBGR565PixelFormat, GrannyBGRA5551PixelFormat,
                                            GrannyBGR888PixelFormat};
    std::vector<uint8_t> out;
    volatile uint32_t sum = 0;
    for (int32_t t = 0; t < info->TextureCount; ++t) {
        const granny_texture* texture = info->Textures[t];
        GrannyTextureHasAlpha(texture);
        if (texture->ImageCount != 1 || !texture->FromFileName)
            std::abort();
        const granny_texture_image& image = texture->Images[0];
        for (int32_t m = 0; m < image.MIPLevelCount; ++m) {
            const granny_texture_mip_level& level = image.MIPLevels[m];
            for (int32_t i = 0; i < level.PixelByteCount; ++i)
                sum = sum + level.PixelBytes[i];
            if (texture->Encoding != GrannyRawTextureEncoding)
                continue;
            const int32_t w = std::max(1, texture->Width >> m), h = std::max(1, texture->Height >> m);
            for (const granny_pixel_layout* layout : layouts) {
                out.assign(size_t(w) * 4 * h, 0);
                if (!GrannyCopyTextureImage(texture, 0, m, layout, w, h, w * 4, out.data()))
                    std::abort();
            }
        }
    }
    GrannyFreeFile(file);
    return 0;
}
