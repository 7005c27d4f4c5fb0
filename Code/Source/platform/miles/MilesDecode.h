// Decoding of the sound layer's files: WAV (and the other formats of
// libsndfile) and MP3 (mpg123) into signed 16-bit interleaved frames of one
// or two channels. A file is told by its content: a RIFF header is WAV, any
// other content is tried as MP3.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace miles
{
constexpr int32_t kMinRate = 1000, kMaxRate = 192000;
// The most frames a file image decodes to (about ten minutes at 48000 Hz).
constexpr size_t kMaxImageFrames = size_t(48000) * 600;

// A whole decoded image.
struct sPcm
{
    std::vector<int16_t> samples;  // interleaved
    int32_t rate = 0;
    int32_t channels = 0;
    size_t Frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
};

// Decodes a file image held in memory; false (pcm empty) for anything that is
// not a WAV or MP3 of 1 or 2 channels at 1000..192000 Hz, or that decodes to
// more than kMaxImageFrames.
bool DecodeImage(const uint8_t* pData, size_t size, sPcm& pcm);

// A file read as it plays.
class cStreamDecoder
{
public:
    virtual ~cStreamDecoder() = default;
    // Up to frames frames into out; fewer (0 at the end) when the file ends.
    virtual size_t Read(int16_t* pOut, size_t frames) = 0;
    // Back to the first frame; false when the file cannot seek.
    virtual bool Rewind() = 0;
    int32_t Rate() const { return m_iRate; }
    int32_t Channels() const { return m_iChannels; }

protected:
    int32_t m_iRate = 0;
    int32_t m_iChannels = 0;
};

// Opens a file on disk (a native path); null when it is missing or not a
// WAV or MP3 of 1 or 2 channels at 1000..192000 Hz.
std::unique_ptr<cStreamDecoder> OpenStreamDecoder(const std::string& nativePath);
}  // namespace miles
