/*
 * Plays movie files through FFmpeg behind a small C-style interface. BinkOpen builds a Movie with
 * a video decoder and, if a sound system was set before, a sound decoder with a voice. BinkDoFrame
 * then decodes one picture into a BGRA buffer and reads the file on for sound;
 * BinkCopyToBufferRect converts from that buffer. Both decoders are fed by ReadPacket, which
 * decodes sound at once and parks picture packets in pendingVideo until DecodeNext takes them.
 * BinkNextFrame advances the frame number, from which both BinkWait and the sound lead are
 * computed.
 */
#include "platform/bink/BinkApi.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "platform/audio/AudioStream.h"
#include "platform/win/WinApi.h"

namespace {

// The handle given to callers points to the BINK base, and the calls cast it back to Movie. It
// owns everything it points to; Free releases it.
struct Movie : BINK {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwsContext* scale = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    // No more pictures will come, after the end or a decoding error; the picture buffer keeps its
    // last content.
    bool ended = false;
    std::vector<uint8_t> picture;  // Width x Height B, G, R, A bytes
    DWORD start = 0;               // when frame 1 was due
    S32 volume = 32768;
    // The sound track: decoded as its packets are read, a little ahead of
    // the pictures, and queued on the voice at once, so that it keeps pace.
    int audioStream = -1;
    AVCodecContext* audio = nullptr;
    SwrContext* resample = nullptr;
    AVFrame* audioFrame = nullptr;
    std::unique_ptr<cAudioStream> voice;
    // Scratch space for converted samples, reused from one sound frame to the next.
    std::vector<int16_t> samples;
    // Sample frames made so far at the voice's rate; ReadSoundAhead measures its lead with this.
    uint64_t decodedFrames = 0;
    // Pictures' packets read while the sound was read ahead of them.
    std::deque<AVPacket*> pendingVideo;
    // fileEnded says the file has no more packets, flushed that the video decoder was told so.
    // They are apart because parked packets must still be decoded after the file's end.
    bool fileEnded = false;
    bool flushed = false;
};

// Holds the reason of the latest failure; a later successful open does not clear it.
std::string g_error;
// Movies open their sound track once a sound system is chosen.
BINKSNDOPEN g_soundSystem = nullptr;
constexpr S32 kFullVolume = 32768;
// The sound is decoded this far ahead of the picture, so the voice never runs
// dry between two pictures; at most this many pictures' packets wait meanwhile.
constexpr double kSoundLeadSeconds = 0.3;
constexpr size_t kMaxPendingPictures = 64;

void Fail(const std::string& message) { g_error = message; }

// Also takes a movie whose opening stopped halfway: FFmpeg's free calls accept pointers that are
// still null.
void Free(Movie* m)
{
    for (AVPacket*& packet : m->pendingVideo)
        av_packet_free(&packet);
    m->voice.reset();
    swr_free(&m->resample);
    av_frame_free(&m->audioFrame);
    avcodec_free_context(&m->audio);
    if (m->scale)
        sws_freeContext(m->scale);
    av_frame_free(&m->frame);
    av_packet_free(&m->packet);
    avcodec_free_context(&m->codec);
    if (m->format)
        avformat_close_input(&m->format);
    delete m;
}

// Converts and queues the decoded sound frames; a packet that cannot be
// decoded is dropped (the picture goes on).
void DrainAudio(Movie* m)
{
    while (avcodec_receive_frame(m->audio, m->audioFrame) == 0) {
        const int in = m->audioFrame->nb_samples;
        const int channels = m->voice->Channels();
        // An upper bound for this input, used to size the buffer; swr_convert returns how many
        // frames it really made.
        const int out = swr_get_out_samples(m->resample, in);
        if (out > 0) {
            m->samples.resize(size_t(out) * size_t(channels));
            // One plane is enough because the output format is interleaved.
            uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(m->samples.data())};
            const int made = swr_convert(m->resample, planes, out, const_cast<const uint8_t**>(m->audioFrame->extended_data), in);
            if (made > 0) {
                m->decodedFrames += uint64_t(made);
                m->voice->Queue(m->samples.data(), size_t(made));
            }
        }
        av_frame_unref(m->audioFrame);
    }
}

void DecodeAudio(Movie* m, const AVPacket* packet)
{
    if (!m->voice)
        return;
    // A null packet flushes the decoder, and the frames it still held are drained even if that
    // call reports an error.
    if (avcodec_send_packet(m->audio, packet) < 0 && packet)
        return;
    DrainAudio(m);
}

// The sound track's decoder and voice; a track that cannot be decoded leaves
// the movie silent.
void OpenAudio(Movie* m)
{
    const AVCodec* decoder = nullptr;
    // Looks for the track that belongs to the chosen video stream, so m->stream must be set
    // before.
    m->audioStream = av_find_best_stream(m->format, AVMEDIA_TYPE_AUDIO, -1, m->stream, &decoder, 0);
    if (m->audioStream < 0 || !decoder)
        return;
    m->audio = avcodec_alloc_context3(decoder);
    if (!m->audio || avcodec_parameters_to_context(m->audio, m->format->streams[m->audioStream]->codecpar) < 0 ||
        avcodec_open2(m->audio, decoder, nullptr) < 0 || m->audio->ch_layout.nb_channels <= 0)
        return;
    // Tracks with more than two channels are mixed down to stereo, since a voice takes one or two:
    // 6 become 2, 1 stays 1.
    const int channels = m->audio->ch_layout.nb_channels >= 2 ? 2 : 1;
    m->voice = cAudioStream::Open(m->audio->sample_rate, channels);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, channels);
    // Only the sample format and channel layout change. The rate stays the same, so converted
    // frames can be compared with playing time directly.
    if (!m->voice || swr_alloc_set_opts2(&m->resample, &layout, AV_SAMPLE_FMT_S16, m->audio->sample_rate,
                                         &m->audio->ch_layout, m->audio->sample_fmt, m->audio->sample_rate, 0,
                                         nullptr) < 0 ||
        swr_init(m->resample) < 0 || !(m->audioFrame = av_frame_alloc())) {
        // A null voice is what switches sound off in the rest of the code; the decoder and
        // resampler stay until Free.
        m->voice.reset();
        return;
    }
    m->voice->SetGain(float(m->volume) / float(kFullVolume));
}

// Reads one packet of the file: sound is decoded at once, a picture's packet
// waits for its turn. False at the end of the file (the sound decoder is
// flushed then).
bool ReadPacket(Movie* m)
{
    if (m->fileEnded)
        return false;
    if (av_read_frame(m->format, m->packet) < 0) {
        m->fileEnded = true;
        DecodeAudio(m, nullptr);
        return false;
    }
    if (m->packet->stream_index == m->stream) {
        if (AVPacket* kept = av_packet_alloc()) {
            // Moves the data out and leaves m->packet blank, ready for the next read without an
            // unref.
            av_packet_move_ref(kept, m->packet);
            m->pendingVideo.push_back(kept);
        } else {
            av_packet_unref(m->packet);  // out of memory: the picture is lost, the last one stays
        }
        return true;
    }
    if (m->packet->stream_index == m->audioStream)
        DecodeAudio(m, m->packet);
    av_packet_unref(m->packet);
    return true;
}

// The next decoded picture into the movie's buffer; false at the end.
bool DecodeNext(Movie* m)
{
    // Each round first asks the decoder for a picture and feeds it only when it wants input, as
    // one packet need not yield one picture.
    while (!m->ended) {
        int rc = avcodec_receive_frame(m->codec, m->frame);
        if (rc == 0) {
            uint8_t* planes[4] = {m->picture.data(), nullptr, nullptr, nullptr};
            int pitches[4] = {int(m->Width) * 4, 0, 0, 0};
            // The scaler is kept while size and pixel format stay the same and rebuilt if the
            // stream changes them; the output keeps the size found at opening.
            m->scale = sws_getCachedContext(m->scale, m->frame->width, m->frame->height,
                                            AVPixelFormat(m->frame->format), int(m->Width), int(m->Height),
                                            AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
            if (m->scale)
                sws_scale(m->scale, m->frame->data, m->frame->linesize, 0, m->frame->height, planes, pitches);
            av_frame_unref(m->frame);
            return true;
        }
        if (rc == AVERROR_EOF) {
            m->ended = true;
            return false;
        }
        if (rc != AVERROR(EAGAIN)) {
            m->ReadError = 1;
            m->ended = true;
            return false;
        }
        // More input: a picture's packet read ahead, the next one of the
        // file, or the flush at the end.
        while (m->pendingVideo.empty() && ReadPacket(m)) {
        }
        if (!m->pendingVideo.empty()) {
            AVPacket* packet = m->pendingVideo.front();
            m->pendingVideo.pop_front();
            // The result is not looked at: a packet the decoder rejects is dropped, and the loop
            // goes on with the next.
            avcodec_send_packet(m->codec, packet);
            av_packet_free(&packet);
        } else if (!m->flushed) {
            // Decoders may hold back pictures for reordering. The null packet releases them, and
            // after the last one the decoder answers AVERROR_EOF.
            m->flushed = true;
            avcodec_send_packet(m->codec, nullptr);
        } else {
            m->ended = true;
        }
    }
    return false;
}

// Reads the sound on until it is kSoundLeadSeconds ahead of the current picture.
void ReadSoundAhead(Movie* m)
{
    if (!m->voice || !m->FrameRate)
        return;
    // The target in sample frames: at frame 25 of a 25/1 movie with 44100 Hz sound, (25 / 25 +
    // 0.3) * 44100 = 57330.
    const double until = (double(m->FrameNum) * m->FrameRateDiv / m->FrameRate + kSoundLeadSeconds) * m->voice->Rate();
    // Stops at the target, at the limit of parked pictures or at the end of the file, whichever
    // comes first.
    while (double(m->decodedFrames) < until && m->pendingVideo.size() < kMaxPendingPictures && ReadPacket(m)) {
    }
}

DWORD FrameDue(const Movie* m, U32 frame)
{
    // Computed from the first frame each time, so rounding does not add up. At 30000/1001, frame
    // 31 is due after 30 * 1000 * 1001 / 30000 = 1001 ms. The 64-bit product keeps long movies
    // from overflowing.
    const uint64_t ms = uint64_t(frame - 1) * 1000u * m->FrameRateDiv / (m->FrameRate ? m->FrameRate : 1);
    return m->start + DWORD(ms);
}

uint16_t Pack16(const uint8_t* p, U32 surface)
{
    // The bytes lie as B, G, R, A, and each channel keeps its top bits. For 565, red 255, green
    // 128 and blue 0 give 31 << 11 | 32 << 5 | 0 = 0xFC00. A surface not named here is packed as
    // 4444.
    const uint32_t b = p[0], g = p[1], r = p[2], a = p[3];
    switch (surface) {
    case BINKSURFACE565: return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    case BINKSURFACE555: return uint16_t((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    case BINKSURFACE5551: return uint16_t((a >> 7) << 15 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    default: return uint16_t((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
    }
}

}  // namespace

// Asking for the name opens the output device if no voice did; the parameter is not used.
void* BinkOpenDirectSound(uintptr_t) { return const_cast<char*>(AudioOutputName()); }

S32 BinkSetSoundSystem(BINKSNDOPEN open, uintptr_t param)
{
    // Read when a movie is opened, so movies already open keep the sound they have, or their
    // silence.
    g_soundSystem = open;
    if (open)
        open(param);
    return 1;
}

S32 BinkGetSoundCounts(HBINK bink, BINKSOUNDCOUNTS* counts)
{
    if (!bink || !counts)
        return 0;
    const Movie* m = static_cast<const Movie*>(bink);
    *counts = BINKSOUNDCOUNTS{};
    // Without a voice the caller gets zeroed counts along with the 0.
    if (!m->voice)
        return 0;
    counts->Rate = U32(m->voice->Rate());
    counts->Channels = U32(m->voice->Channels());
    counts->Decoded = m->decodedFrames;
    counts->Queued = m->voice->QueuedFrames();
    counts->Played = m->voice->PlayedFrames();
    counts->Output = m->voice->HasOutput() ? 1 : 0;
    counts->Volume = m->volume;
    return 1;
}
const char* BinkGetError() { return g_error.c_str(); }

HBINK BinkOpen(const char* name, U32 flags)
{
    if (!name) {
        Fail("no movie name");
        return nullptr;
    }
    std::string native;
    if (!cFileSystem::ResolveRead(Cp1252ToU16(name), native)) {
        Fail(std::string(name) + ": no such file");
        return nullptr;
    }
    Movie* m = new Movie();
    // Clears just the BINK part, which has no initial values of its own; the containers behind it
    // must not be overwritten.
    std::memset(static_cast<BINK*>(m), 0, sizeof(BINK));
    av_log_set_level(AV_LOG_QUIET);
    if (avformat_open_input(&m->format, native.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(m->format, nullptr) < 0) {
        Fail(std::string(name) + ": not a movie file");
        Free(m);
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    m->stream = av_find_best_stream(m->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (m->stream < 0 || !decoder) {
        Fail(std::string(name) + ": no video that can be decoded");
        Free(m);
        return nullptr;
    }
    AVStream* stream = m->format->streams[m->stream];
    m->codec = avcodec_alloc_context3(decoder);
    if (!m->codec || avcodec_parameters_to_context(m->codec, stream->codecpar) < 0 ||
        avcodec_open2(m->codec, decoder, nullptr) < 0) {
        Fail(std::string(name) + ": the video cannot be decoded");
        Free(m);
        return nullptr;
    }
    const int w = m->codec->width, h = m->codec->height;
    // The limit also bounds the picture buffer: 4096 x 4096 x 4 bytes is 64 MiB.
    if (w <= 0 || h <= 0 || U32(w) > kMaxBinkSide || U32(h) > kMaxBinkSide) {
        Fail(std::string(name) + ": bad picture size");
        Free(m);
        return nullptr;
    }
    m->Width = U32(w);
    m->Height = U32(h);
    // Prefers the average rate, then the stream's base rate, then 25 pictures a second. Both
    // numbers must end up positive, as they are stored unsigned and used as divisors.
    AVRational rate = stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    if (rate.num <= 0 || rate.den <= 0)
        rate = {25, 1};
    m->FrameRate = U32(rate.num);
    m->FrameRateDiv = U32(rate.den);
    int64_t frames = stream->nb_frames;
    // When the container gives no count, it is estimated from the duration in microseconds: 10 s
    // at 30000/1001 gives 299.
    if (frames <= 0 && m->format->duration > 0)
        frames = m->format->duration * rate.num / (int64_t(AV_TIME_BASE) * rate.den);
    // Kept between 1 and 1000000, so a damaged header cannot report an empty or absurdly long
    // movie.
    m->Frames = U32(frames > 0 ? (frames < 1000000 ? frames : 1000000) : 1);
    m->FrameNum = 1;
    m->OpenFlags = flags & ~BINKALPHA;  // no alpha plane
    m->frame = av_frame_alloc();
    m->packet = av_packet_alloc();
    m->picture.assign(size_t(m->Width) * m->Height * 4, 0);
    if (!m->frame || !m->packet) {
        Fail("out of memory");
        Free(m);
        return nullptr;
    }
    if (g_soundSystem)
        OpenAudio(m);
    // The clock starts last, so the time spent on opening does not make the first pictures late.
    m->start = timeGetTime();
    return m;
}

void BinkClose(HBINK bink)
{
    if (bink)
        Free(static_cast<Movie*>(bink));
}

S32 BinkDoFrame(HBINK bink)
{
    if (!bink)
        return 0;
    Movie* m = static_cast<Movie*>(bink);
    // Past the end the last picture stays.
    DecodeNext(m);
    // Comes after the picture, whose search for packets may already have read some sound. Picture
    // packets met here wait for the next call.
    ReadSoundAhead(m);
    return 0;
}

void BinkNextFrame(HBINK bink)
{
    if (!bink)
        return;
    // Only the number moves. The picture changes with the next BinkDoFrame, while BinkWait already
    // measures against the new frame.
    bink->LastFrameNum = bink->FrameNum;
    ++bink->FrameNum;
}

S32 BinkWait(HBINK bink)
{
    if (!bink)
        return 0;
    const Movie* m = static_cast<const Movie*>(bink);
    // The signed difference stays right when the millisecond clock wraps around: at 1005 with the
    // frame due at 1040 it is -35, so the caller waits.
    return S32(timeGetTime() - FrameDue(m, bink->FrameNum)) < 0 ? 1 : 0;
}

// Nothing to do between frames, as BinkDoFrame reads the sound ahead itself.
S32 BinkService(HBINK) { return 1; }

void BinkSetVolume(HBINK bink, U32, S32 volume)
{
    if (!bink)
        return;
    Movie* m = static_cast<Movie*>(bink);
    // Only negative values are corrected here; above 32768 the voice limits the gain to 1. 16384
    // gives a gain of 0.5.
    m->volume = volume < 0 ? 0 : volume;
    if (m->voice)
        m->voice->SetGain(float(m->volume) / float(kFullVolume));
}

S32 BinkCopyToBufferRect(HBINK bink, void* dest, S32 destPitch, U32 destHeight, U32 destX, U32 destY, U32 srcX,
                         U32 srcY, U32 srcW, U32 srcH, U32 flags)
{
    if (!bink || !dest || destPitch <= 0 || srcX >= bink->Width || srcY >= bink->Height)
        return 0;
    const Movie* m = static_cast<const Movie*>(bink);
    // Only the low four bits name the surface; other flags such as BINKCOPYALL have no effect
    // here.
    const U32 surface = flags & 0xF;
    const U32 bytes = surface == BINKSURFACE32 || surface == BINKSURFACE32A ? 4 : surface == BINKSURFACE24 ? 3 : 2;
    // The check above ensures srcX is inside the picture, so the subtraction cannot wrap: 100
    // columns asked from 600 in a picture 640 wide become 40.
    const U32 w = std::min(srcW, bink->Width - srcX);
    // A destY at or below the buffer's bottom edge gives no rows, and the call still succeeds.
    const U32 h = std::min(std::min(srcH, bink->Height - srcY), destHeight > destY ? destHeight - destY : 0);
    if (uint64_t(destX + w) * bytes > uint64_t(destPitch))
        return 0;
    for (U32 row = 0; row < h; ++row) {
        const uint8_t* from = &m->picture[(size_t(srcY + row) * m->Width + srcX) * 4];
        uint8_t* to = static_cast<uint8_t*>(dest) + size_t(destY + row) * size_t(destPitch) + size_t(destX) * bytes;
        for (U32 x = 0; x < w; ++x, from += 4, to += bytes) {
            if (bytes == 4) {
                // The fourth byte is always written opaque, for BINKSURFACE32 and BINKSURFACE32A
                // alike.
                to[0] = from[0], to[1] = from[1], to[2] = from[2], to[3] = 0xFF;
            } else if (bytes == 3) {
                to[0] = from[0], to[1] = from[1], to[2] = from[2];
            } else {
                // Full alpha sets the top bit of a 5551 pixel and the top four bits of a 4444
                // pixel.
                uint8_t opaque[4] = {from[0], from[1], from[2], 0xFF};
                const uint16_t v = Pack16(opaque, surface);
                // Copied as bytes because the destination need not be aligned for 16-bit writes.
                std::memcpy(to, &v, 2);
            }
        }
    }
    return 1;
}
