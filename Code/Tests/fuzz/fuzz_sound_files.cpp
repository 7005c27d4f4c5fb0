// libFuzzer target for the sound layer's file decoding: arbitrary bytes as a
// whole-file image (what a sample plays) and as a file read as it plays (a
// stream). An accepted file has one or two channels at 1000..192000 Hz and no
// more frames than an image may hold; a stream reads in blocks until it ends
// and rewinds.
#include "platform/miles/MilesDecode.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
void CheckFormat(int32_t rate, int32_t channels)
{
    if (rate < miles::kMinRate || rate > miles::kMaxRate || channels < 1 || channels > 2)
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    miles::sPcm pcm;
    if (miles::DecodeImage(data, size, pcm))
    {
        CheckFormat(pcm.rate, pcm.channels);
        if (pcm.Frames() == 0 || pcm.Frames() > miles::kMaxImageFrames || pcm.samples.size() % size_t(pcm.channels))
            std::abort();
    }
    else if (!pcm.samples.empty())
        std::abort();

    static const std::string s_Path = "/tmp/fuzz_sound_" + std::to_string(::getpid());
    if (FILE* f = std::fopen(s_Path.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    if (auto decoder = miles::OpenStreamDecoder(s_Path))
    {
        CheckFormat(decoder->Rate(), decoder->Channels());
        std::vector<int16_t> block(4096 * 2);
        for (int pass = 0; pass < 2; ++pass)
        {
            size_t total = 0, got;
            while ((got = decoder->Read(block.data(), 4096)) > 0 && total < miles::kMaxImageFrames)
            {
                if (got > 4096)
                    std::abort();
                total += got;
            }
            if (!decoder->Rewind())
                break;
        }
    }
    return 0;
}
