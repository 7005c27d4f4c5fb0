/*
 * Turns WAV and MP3 content into signed 16-bit interleaved samples, either a whole memory image at
 * once or a disk file piece by piece. Both public entry points look at the leading bytes and pick
 * libsndfile for RIFF content and mpg123 for the rest. Whole images are collected in an sPcm under
 * a frame limit, while streams come back as a decoder object that owns its library handle until
 * destroyed. Both routes apply the same rate and channel limits before handing anything back.
 */
#include "platform/miles/MilesDecode.h"

#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace miles
{
namespace
{
// Needs twelve bytes although only the first four are compared, so an 8-byte input starting with
// "RIFF" still goes to mpg123.
bool IsRiff(const uint8_t* p, size_t n) { return n >= 12 && std::memcmp(p, "RIFF", 4) == 0; }

bool GoodFormat(int32_t rate, int32_t channels)
{
    return rate >= kMinRate && rate <= kMaxRate && channels >= 1 && channels <= 2;
}

// ---- libsndfile over a memory image
struct sMemory
{
    // Borrowed from the caller; the image must stay in place until the libsndfile handle is
    // closed.
    const uint8_t* data;
    sf_count_t size;
    sf_count_t pos;
};

sf_count_t MemLength(void* user) { return static_cast<sMemory*>(user)->size; }
sf_count_t MemSeek(sf_count_t offset, int whence, void* user)
{
    sMemory& m = *static_cast<sMemory*>(user);
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m.pos + offset : m.size + offset;
    // A position equal to size is valid and means end of data. With size 100, an offset of -10
    // from the end lands on 90, while a target of 101 returns -1 and leaves pos as it was.
    if (to < 0 || to > m.size)
        return -1;
    m.pos = to;
    return m.pos;
}
sf_count_t MemRead(void* out, sf_count_t count, void* user)
{
    sMemory& m = *static_cast<sMemory*>(user);
    if (count < 0)
        return 0;
    // Cuts the request to what is left: at pos 90 of 100, a request for 64 bytes copies 10.
    const sf_count_t n = std::min(count, m.size - m.pos);
    if (n > 0)
        std::memcpy(out, m.data + m.pos, size_t(n));
    m.pos += n > 0 ? n : 0;
    return n > 0 ? n : 0;
}
sf_count_t MemWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t MemTell(void* user) { return static_cast<sMemory*>(user)->pos; }

bool DecodeWav(const uint8_t* pData, size_t size, sPcm& pcm)
{
    SF_VIRTUAL_IO io{MemLength, MemSeek, MemRead, MemWrite, MemTell};
    // libsndfile keeps a pointer to this object and calls back through it, so it has to outlive
    // the handle closed below.
    sMemory memory{pData, sf_count_t(size), 0};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (!file)
        return false;
    // Checked before the resize, because the buffer is sized from the frame count the header
    // gives.
    bool ok = GoodFormat(info.samplerate, info.channels) && info.frames >= 0 &&
              uint64_t(info.frames) <= kMaxImageFrames;
    if (ok)
    {
        pcm.rate = info.samplerate;
        pcm.channels = info.channels;
        pcm.samples.resize(size_t(info.frames) * size_t(info.channels));
        const sf_count_t got = sf_readf_short(file, pcm.samples.data(), info.frames);
        // Shrinks to the frames really read, so a file shorter than its header claims leaves no
        // trailing silence. A WAV with no frames still counts as decoded, unlike an empty MP3.
        pcm.samples.resize(size_t(got > 0 ? got : 0) * size_t(info.channels));
    }
    sf_close(file);
    return ok;
}

// ---- mpg123
void InitMpg123()
{
    // Decoders can be created from several threads, so the library set-up runs once behind this
    // flag.
    static std::once_flag s_Once;
    std::call_once(s_Once, [] { mpg123_init(); });
}

// A decoder handle that gives signed 16-bit frames at the file's own rate.
mpg123_handle* NewMpg123()
{
    InitMpg123();
    mpg123_handle* h = mpg123_new(nullptr, nullptr);
    if (!h)
        return nullptr;
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // Clears the accepted output formats first, so that the loop below leaves 16-bit as the only
    // encoding at each rate the library supports.
    mpg123_format_none(h);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    return h;
}

// Feeds the whole image in one go, then drains it block by block, appending to pcm.samples. It
// relies on pcm arriving empty, which DecodeImage ensures.
bool DecodeMp3(const uint8_t* pData, size_t size, sPcm& pcm)
{
    mpg123_handle* h = NewMpg123();
    if (!h)
        return false;
    bool ok = mpg123_open_feed(h) == MPG123_OK && mpg123_feed(h, pData, size) == MPG123_OK;
    bool haveFormat = false;
    unsigned char block[16384];
    while (ok)
    {
        size_t done = 0;
        const int r = mpg123_read(h, block, sizeof(block), &done);
        // mpg123 reports the format before the first audio, so pcm.rate and pcm.channels are set
        // before samples are stored. A rejected format clears ok, and the continue then ends the
        // loop.
        if (r == MPG123_NEW_FORMAT)
        {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(h, &rate, &channels, &encoding);
            // A stream that changes its format midway is not ours to play.
            if (haveFormat && (rate != pcm.rate || channels != pcm.channels))
                ok = false;
            pcm.rate = int32_t(rate), pcm.channels = channels, haveFormat = true;
            ok = ok && encoding == MPG123_ENC_SIGNED_16 && GoodFormat(pcm.rate, pcm.channels);
            continue;
        }
        if (done > 0 && haveFormat)
        {
            const size_t n = done / sizeof(int16_t);
            // Samples are counted per channel: the limit of 28,800,000 frames is 57,600,000
            // samples in stereo. Testing before the resize keeps the buffer from growing past it.
            if (pcm.samples.size() + n > kMaxImageFrames * size_t(pcm.channels))
            {
                ok = false;
                break;
            }
            const size_t at = pcm.samples.size();
            pcm.samples.resize(at + n);
            std::memcpy(pcm.samples.data() + at, block, n * sizeof(int16_t));
        }
        // Nothing more is ever fed, so a request for more input means the image is used up, just
        // as the done result does.
        if (r == MPG123_NEED_MORE || r == MPG123_DONE)
            break;
        if (r != MPG123_OK)
        {
            // A damaged frame after good ones ends the sound there.
            ok = haveFormat && !pcm.samples.empty();
            break;
        }
    }
    mpg123_delete(h);
    return ok && haveFormat && !pcm.samples.empty();
}

// Streams through libsndfile and takes ownership of the open handle, closing it on destruction.
class cWavStream : public cStreamDecoder
{
public:
    explicit cWavStream(SNDFILE* file, const SF_INFO& info) : m_pFile(file)
    {
        m_iRate = info.samplerate;
        m_iChannels = info.channels;
    }
    ~cWavStream() override { sf_close(m_pFile); }
    size_t Read(int16_t* pOut, size_t frames) override
    {
        // Counts whole frames, so pOut must have room for frames times the channel count.
        const sf_count_t got = sf_readf_short(m_pFile, pOut, sf_count_t(frames));
        return got > 0 ? size_t(got) : 0;
    }
    bool Rewind() override { return sf_seek(m_pFile, 0, SEEK_SET) == 0; }

private:
    SNDFILE* m_pFile;
};

// Streams through mpg123 and owns the handle, which must already be open with its format known.
class cMp3Stream : public cStreamDecoder
{
public:
    cMp3Stream(mpg123_handle* h, int32_t rate, int32_t channels) : m_pHandle(h)
    {
        m_iRate = rate;
        m_iChannels = channels;
    }
    ~cMp3Stream() override
    {
        mpg123_close(m_pHandle);
        mpg123_delete(m_pHandle);
    }
    size_t Read(int16_t* pOut, size_t frames) override
    {
        // mpg123 counts bytes: 1024 stereo frames are 1024 * 2 * 2 = 4096 bytes.
        const size_t want = frames * size_t(m_iChannels) * sizeof(int16_t);
        size_t total = 0;
        while (total < want)
        {
            size_t done = 0;
            const int r = mpg123_read(m_pHandle, reinterpret_cast<unsigned char*>(pOut) + total, want - total, &done);
            // Added before the result is examined, since the final read can deliver bytes along
            // with its end status.
            total += done;
            if (r == MPG123_NEW_FORMAT)
            {
                long rate = 0;
                int channels = 0, encoding = 0;
                mpg123_getformat(m_pHandle, &rate, &channels, &encoding);
                // A report that repeats the known format carries on reading.
                if (rate != m_iRate || channels != m_iChannels)
                    break;  // a changed format ends the stream
                continue;
            }
            // Stopping on zero bytes keeps the loop from spinning when the decoder makes no
            // progress.
            if (r != MPG123_OK || done == 0)
                break;
        }
        return total / (size_t(m_iChannels) * sizeof(int16_t));
    }
    bool Rewind() override { return mpg123_seek(m_pHandle, 0, SEEK_SET) >= 0; }

private:
    mpg123_handle* m_pHandle;
};
}  // namespace

bool DecodeImage(const uint8_t* pData, size_t size, sPcm& pcm)
{
    // Drops whatever a reused pcm held; the same reset after a failure discards samples decoded
    // before the error.
    pcm = sPcm{};
    if (!pData || size == 0)
        return false;
    const bool ok = IsRiff(pData, size) ? DecodeWav(pData, size, pcm) : DecodeMp3(pData, size, pcm);
    if (!ok)
        pcm = sPcm{};
    return ok;
}

std::unique_ptr<cStreamDecoder> OpenStreamDecoder(const std::string& nativePath)
{
    // Twelve bytes is the least IsRiff accepts. The probe handle is closed before a library opens
    // the path itself, and an empty file gives null here.
    uint8_t head[12] = {};
    if (FILE* f = std::fopen(nativePath.c_str(), "rb"))
    {
        const size_t n = std::fread(head, 1, sizeof(head), f);
        std::fclose(f);
        if (n == 0)
            return nullptr;
        if (IsRiff(head, n))
        {
            SF_INFO info{};
            SNDFILE* file = sf_open(nativePath.c_str(), SFM_READ, &info);
            if (!file)
                return nullptr;
            if (!GoodFormat(info.samplerate, info.channels))
            {
                // No stream object owns the handle yet, so a rejected format has to close it here.
                sf_close(file);
                return nullptr;
            }
            return std::make_unique<cWavStream>(file, info);
        }
    }
    else
        return nullptr;
    mpg123_handle* h = NewMpg123();
    if (!h)
        return nullptr;
    long rate = 0;
    int channels = 0, encoding = 0;
    // The order matters: open must succeed before getformat, which reads ahead to the first frame,
    // and rate and channels are only tested once it has filled them in.
    if (mpg123_open(h, nativePath.c_str()) != MPG123_OK ||
        mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_SIGNED_16 ||
        !GoodFormat(int32_t(rate), channels))
    {
        mpg123_close(h);
        mpg123_delete(h);
        return nullptr;
    }
    // From here the stream object owns the handle and its destructor releases it.
    return std::make_unique<cMp3Stream>(h, int32_t(rate), channels);
}
}  // namespace miles
