// Writes the kingdom map's ambience, one second of silence, in the two forms
// the game asks for: "Audio/Ambience/Ambience.wav" (16-bit mono PCM at
// 22050 Hz) and "Audio/Ambience/Ambience.mp3" (MPEG-1 layer III, mono, 48 kHz,
// 32 kbit/s: frames whose side information and main data are all zero, which
// every decoder plays as silence). Exit code 0 on success, 1 when a file cannot
// be written, 2 for a wrong call.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolFiles.h"

namespace
{
constexpr uint32_t kWavRate = 22050;
// 144 * 32000 / 48000 bytes a frame, 1152 samples a frame: 42 frames last a second.
constexpr size_t kMp3FrameBytes = 96;
constexpr int kMp3Frames = 42;

std::vector<uint8_t> SilentMp3()
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < kMp3Frames; ++i)
    {
        // Sync, MPEG-1, layer III, no CRC; 32 kbit/s, 48 kHz, no padding; mono.
        const uint8_t header[4] = {0xFF, 0xFB, 0x14, 0xC0};
        bytes.insert(bytes.end(), header, header + 4);
        bytes.resize(bytes.size() + kMp3FrameBytes - 4, 0);
    }
    return bytes;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkambience STAGE\n  writes STAGE/Audio/Ambience/Ambience.wav and .mp3\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Audio" / "Ambience";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::vector<int16_t> silence(kWavRate, 0);
    const bool bWritten = WriteToolOutput((folder / "Ambience.wav").string(), MonoWavBytes(silence, kWavRate)) &&
                          WriteToolOutput((folder / "Ambience.mp3").string(), SilentMp3());
    return bWritten ? 0 : 1;
}
