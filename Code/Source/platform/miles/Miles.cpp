// The sound layer: one digital driver whose mixer thread mixes the playing
// samples and streams into a voice of the sound output.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "platform/audio/AudioStream.h"
#include "platform/miles/MilesApi.h"
#include "platform/miles/MilesDecode.h"
#include "platform/miles/MilesRecord.h"

using miles::sPcm;

// The handles' records. Every handle a call gets is checked against its
// driver's lists first, so a handle released or shut down is ignored.
// What samples and streams share.
struct sVoice
{
    U32 status = SMP_FREE;
    std::string name;
    S32 loops = 1;      // 0 endless
    S32 loopsDone = 0;  // plays finished
    F32 left = 1.0f, right = 1.0f;
    S32 rate = 0;      // playback rate in Hz
    double pos = 0.0;  // frame position in the pcm or the stream's block
};

struct _SAMPLE : sVoice
{
    std::shared_ptr<const sPcm> pcm;
    HPROVIDER filter = 0;
};

struct _STREAM : sVoice
{
    _STREAM() { status = SMP_STOPPED; }  // opened, not started
    std::unique_ptr<miles::cStreamDecoder> decoder;
    std::vector<int16_t> block;  // decoded frames not yet mixed
    size_t blockFrames = 0;
    SINTa user[8] = {};
};

struct _DIG_DRIVER
{
    std::unique_ptr<cAudioStream> output;
    S32 rate = 22050;
    std::vector<std::unique_ptr<_SAMPLE>> samples;
    std::vector<std::unique_ptr<_STREAM>> streams;
    std::thread mixer;
    bool quit = false;
    // The mixer's work: time spent mixing and the wall time it is weighed against.
    std::chrono::steady_clock::duration mixing{};
    std::chrono::steady_clock::time_point since = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    uint64_t mixedFrames = 0;
};

namespace
{
constexpr size_t kMaxSampleHandles = 64;
constexpr int32_t kBlockFrames = 512;
constexpr double kLeadSeconds = 0.1;  // how far the mix runs ahead of the output
constexpr size_t kStreamBlockFrames = 4096;

struct sImage
{
    std::string name;
    size_t size = 0;
    std::shared_ptr<const sPcm> pcm;  // decoded on first use
    bool tried = false;
};

struct sLayer
{
    std::mutex lock;
    // The output voice's own lock, taken after the layer's when both are held.
    std::mutex outputLock;
    std::condition_variable wake;
    bool started = false;
    _DIG_DRIVER* driver = nullptr;
    std::map<const void*, sImage> images;
    bool recording = false;
    std::vector<sMilesEvent> record;
    FILE* recordFile = nullptr;
    bool manual = false;
    int32_t peak = 0;
    std::vector<int32_t> mix;
    std::vector<int16_t> out;
    std::vector<int16_t> streamScratch;
};

// Never destroyed: the at-exit shut-down may run after static destructors.
sLayer& Layer()
{
    static sLayer* s_pLayer = [] {
        sLayer* p = new sLayer;
        if (const char* file = std::getenv("GAME_MILES_RECORD"); file && *file)
            p->recordFile = std::fopen(file, "w");
        return p;
    }();
    return *s_pLayer;
}

float Louder(F32 left, F32 right) { return std::max(left, right); }
// The pan that gives these levels (the inverse of PanLevels).
float PanOf(F32 left, F32 right)
{
    if (left == right)
        return 0.5f;
    return right < left ? right / (2.0f * left) : 1.0f - left / (2.0f * right);
}

// Locked.
void Note(sLayer& L, const char* what, int32_t handle, const std::string& name, F32 left, F32 right, S32 rate,
          S32 loops)
{
    if (!L.recording && !L.recordFile)
        return;
    sMilesEvent e{what, handle, name, Louder(left, right), PanOf(left, right), rate, loops};
    if (L.recordFile)
    {
        std::fprintf(L.recordFile, "%s\t%d\t%s\t%.3f\t%.3f\t%d\t%d\n", e.what.c_str(), e.handle, e.name.c_str(),
                     double(e.volume), double(e.pan), e.rate, e.loops);
        std::fflush(L.recordFile);
    }
    if (L.recording && L.record.size() < kMaxMilesEvents)
        L.record.push_back(std::move(e));
}

int32_t IndexOf(const sLayer& L, const _SAMPLE* s)
{
    if (!L.driver || !s)
        return -1;
    for (size_t i = 0; i < L.driver->samples.size(); ++i)
        if (L.driver->samples[i].get() == s)
            return int32_t(i);
    return -1;
}

int32_t IndexOf(const sLayer& L, const _STREAM* s)
{
    if (!L.driver || !s)
        return -1;
    for (size_t i = 0; i < L.driver->streams.size(); ++i)
        if (L.driver->streams[i].get() == s)
            return int32_t(i);
    return -1;
}

void NoteSample(sLayer& L, const char* what, _SAMPLE* s)
{
    Note(L, what, IndexOf(L, s), s->name, s->left, s->right, s->rate, s->loops);
}

void NoteStream(sLayer& L, const char* what, _STREAM* s)
{
    Note(L, what, IndexOf(L, s), s->name, s->left, s->right, s->rate, s->loops);
}

void PanLevels(F32 volume, F32 pan, F32& left, F32& right)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    pan = std::clamp(pan, 0.0f, 1.0f);
    left = volume * std::min(1.0f, 2.0f * (1.0f - pan));
    right = volume * std::min(1.0f, 2.0f * pan);
}

// Mixes one source into the accumulator. Answers false when the source ran
// to its end (after its loops).
bool MixPcm(const int16_t* pcm, size_t frames, int32_t channels, double& pos, double step, F32 left, F32 right,
            int32_t* acc, int32_t count, S32 loops, S32& loopsDone, int32_t& mixed)
{
    const int32_t l = int32_t(left * 256.0f), r = int32_t(right * 256.0f);
    mixed = 0;
    if (frames == 0)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        size_t at = size_t(pos);
        if (at >= frames)
        {
            if (loops != 0 && ++loopsDone >= loops)
                return false;
            pos -= double(frames);
            if (pos < 0.0 || pos >= double(frames))
                pos = 0.0;
            at = size_t(pos);
        }
        const size_t next = at + 1 < frames ? at + 1 : at;
        const int32_t f = int32_t((pos - double(at)) * 256.0);
        int32_t a, b;
        if (channels == 2)
        {
            a = (pcm[at * 2] * (256 - f) + pcm[next * 2] * f) >> 8;
            b = (pcm[at * 2 + 1] * (256 - f) + pcm[next * 2 + 1] * f) >> 8;
        }
        else
            a = b = (pcm[at] * (256 - f) + pcm[next] * f) >> 8;
        acc[i * 2] += (a * l) >> 8;
        acc[i * 2 + 1] += (b * r) >> 8;
        pos += step;
        ++mixed;
    }
    return true;
}

// Locked: the next block of a stream from its file; false at its end.
bool RefillStream(_STREAM& s)
{
    const int32_t ch = s.decoder->Channels();
    s.block.resize(kStreamBlockFrames * size_t(ch));
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        s.blockFrames = s.decoder->Read(s.block.data(), kStreamBlockFrames);
        if (s.blockFrames > 0)
            return true;
        // The end of the file: another play, or the end of the stream. A file
        // that gives nothing right after a rewind ends it as well.
        if ((s.loops != 0 && ++s.loopsDone >= s.loops) || !s.decoder->Rewind())
            return false;
    }
    return false;
}

// Locked: mixes count frames of every playing sample and stream into L.out.
void MixLocked(sLayer& L, int32_t count)
{
    _DIG_DRIVER& d = *L.driver;
    const auto begin = std::chrono::steady_clock::now();
    L.mix.assign(size_t(count) * 2, 0);
    int32_t* acc = L.mix.data();
    for (auto& ps : d.samples)
    {
        _SAMPLE& s = *ps;
        if (s.status != SMP_PLAYING || !s.pcm)
            continue;
        int32_t mixed = 0;
        const double step = double(s.rate) / double(d.rate);
        if (!MixPcm(s.pcm->samples.data(), s.pcm->Frames(), s.pcm->channels, s.pos, step, s.left, s.right, acc,
                    count, s.loops, s.loopsDone, mixed))
            s.status = SMP_DONE;
    }
    for (auto& ps : d.streams)
    {
        _STREAM& s = *ps;
        if (s.status != SMP_PLAYING)
            continue;
        int32_t at = 0;
        const double step = double(s.rate) / double(d.rate);
        while (at < count)
        {
            if (s.pos >= double(s.blockFrames))
            {
                s.pos -= double(s.blockFrames);
                if (!RefillStream(s))
                {
                    s.status = SMP_DONE;
                    break;
                }
                if (s.pos >= double(s.blockFrames))
                    s.pos = 0.0;
            }
            // Within one block: as many output frames as it still feeds.
            const int32_t fit =
                std::max<int32_t>(1, int32_t((double(s.blockFrames) - s.pos) / step));
            const int32_t n = std::min(count - at, fit);
            S32 once = 0;
            int32_t mixed = 0;
            MixPcm(s.block.data(), s.blockFrames, s.decoder->Channels(), s.pos, step, s.left, s.right,
                   acc + at * 2, n, 1, once, mixed);
            at += std::max(mixed, 1);
        }
    }
    L.out.resize(size_t(count) * 2);
    for (size_t i = 0; i < L.out.size(); ++i)
    {
        const int32_t v = std::clamp(acc[i], -32768, 32767);
        L.out[i] = int16_t(v);
        L.peak = std::max(L.peak, v < 0 ? -v : v);
    }
    d.mixedFrames += uint64_t(count);
    d.mixing += std::chrono::steady_clock::now() - begin;
}

void MixerThread(_DIG_DRIVER* d)
{
    sLayer& L = Layer();
    const uint64_t lead = uint64_t(kLeadSeconds * d->rate);
    std::unique_lock<std::mutex> guard(L.lock);
    while (!d->quit)
    {
        if (!L.manual)
        {
            // Mix while the mix is less than the lead ahead of what the
            // output played (without an output, of the clock).
            auto ahead = [&]() -> int64_t {
                if (d->output->HasOutput())
                {
                    std::lock_guard<std::mutex> output(L.outputLock);
                    return int64_t(d->output->QueuedFrames()) - int64_t(d->output->PlayedFrames());
                }
                const double played =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - d->started).count() * d->rate;
                return int64_t(d->mixedFrames) - int64_t(played);
            };
            while (!d->quit && !L.manual && ahead() < int64_t(lead))
            {
                MixLocked(L, kBlockFrames);
                std::vector<int16_t> block = L.out;
                guard.unlock();
                {
                    std::lock_guard<std::mutex> output(L.outputLock);
                    d->output->Queue(block.data(), kBlockFrames);
                }
                guard.lock();
            }
        }
        L.wake.wait_for(guard, std::chrono::milliseconds(10));
    }
}

_SAMPLE* Sample(sLayer& L, HSAMPLE h) { return IndexOf(L, h) >= 0 ? h : nullptr; }
_STREAM* Stream(sLayer& L, HSTREAM h) { return IndexOf(L, h) >= 0 ? h : nullptr; }

// Runs f on the handle's record under the lock; nothing for a stale handle.
template <typename H, typename F>
void With(H handle, F f)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    if (IndexOf(L, handle) >= 0)
        f(*handle);
}

// A handle's value under the lock; otherwise for a stale handle.
template <typename H, typename F, typename T>
T Read(H handle, F f, T otherwise)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    return IndexOf(L, handle) >= 0 ? f(*handle) : otherwise;
}

void SetLoops(sVoice& v, S32 count) { v.loops = std::max<S32>(count, 0); }
void SetLevels(sVoice& v, F32 left, F32 right)
{
    v.left = std::clamp(left, 0.0f, 1.0f), v.right = std::clamp(right, 0.0f, 1.0f);
}
void SetRate(sVoice& v, S32 rate)
{
    if (rate > 0)
        v.rate = std::clamp<S32>(rate, miles::kMinRate / 8, miles::kMaxRate * 4);
}

// The native path of a name relative to the installation folder.
bool NativePath(const char* name, std::string& native)
{
    if (!name || !*name)
        return false;
    return cFileSystem::ResolveRead(Cp1252ToU16(name), native);
}

// Locked: stops the mixer and frees the driver with all its handles.
void CloseDriverLocked(sLayer& L, std::unique_lock<std::mutex>& guard)
{
    _DIG_DRIVER* d = L.driver;
    if (!d)
        return;
    d->quit = true;
    L.wake.notify_all();
    guard.unlock();
    if (d->mixer.joinable())
        d->mixer.join();
    guard.lock();
    L.driver = nullptr;
    delete d;
}

void ShutdownAtExit() { AIL_shutdown(); }
}  // namespace

int AIL_startup()
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    L.started = true;
    return 1;
}

void AIL_shutdown()
{
    sLayer& L = Layer();
    std::unique_lock<std::mutex> guard(L.lock);
    CloseDriverLocked(L, guard);
    for (auto& [p, image] : L.images)
        std::free(const_cast<void*>(p));
    L.images.clear();
    L.started = false;
    if (L.recordFile)
        std::fflush(L.recordFile);
}

HDIGDRIVER AIL_open_digital_driver(U32 frequency, S32 bits, S32 channels, U32)
{
    sLayer& L = Layer();
    std::unique_lock<std::mutex> guard(L.lock);
    if (!L.started || L.driver || bits != 16 || channels != 2 || frequency < U32(miles::kMinRate) ||
        frequency > U32(miles::kMaxRate))
        return nullptr;
    std::unique_ptr<cAudioStream> output = cAudioStream::Open(int32_t(frequency), 2);
    if (!output || !output->HasOutput())
        return nullptr;
    // Registered after the output opened, so that it runs before the output
    // closes at exit.
    static bool s_bAtExit = false;
    if (!s_bAtExit)
    {
        s_bAtExit = true;
        std::atexit(ShutdownAtExit);
    }
    auto* d = new _DIG_DRIVER;
    d->output = std::move(output);
    d->rate = S32(frequency);
    d->started = d->since = std::chrono::steady_clock::now();
    L.driver = d;
    d->mixer = std::thread(MixerThread, d);
    return d;
}

void AIL_close_digital_driver(HDIGDRIVER driver)
{
    sLayer& L = Layer();
    std::unique_lock<std::mutex> guard(L.lock);
    if (driver && driver == L.driver)
        CloseDriverLocked(L, guard);
}

S32 AIL_digital_CPU_percent(HDIGDRIVER driver)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    if (!driver || driver != L.driver)
        return 0;
    const auto now = std::chrono::steady_clock::now();
    const double wall = std::chrono::duration<double>(now - driver->since).count();
    const double busy = std::chrono::duration<double>(driver->mixing).count();
    driver->since = now;
    driver->mixing = {};
    return wall > 0.0 ? S32(busy * 100.0 / wall + 0.5) : 0;
}

void* AIL_file_read(const char* filename, void* dest)
{
    std::string native;
    if (!NativePath(filename, native))
        return nullptr;
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f)
        return nullptr;
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    std::fclose(f);
    if (bytes.empty())
        return nullptr;
    void* p = dest;
    if (!p)
    {
        p = std::malloc(bytes.size());
        if (!p)
            return nullptr;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    if (!dest)
    {
        sLayer& L = Layer();
        std::lock_guard<std::mutex> guard(L.lock);
        sImage& image = L.images[p];
        image.name = filename;
        image.size = bytes.size();
    }
    return p;
}

S32 AIL_file_size(const char* filename)
{
    std::string native;
    if (!NativePath(filename, native))
        return -1;
    FILE* f = std::fopen(native.c_str(), "rb");
    if (!f)
        return -1;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size < 0 || size > 0x7FFFFFFF ? -1 : S32(size);
}

void AIL_mem_free_lock(void* ptr)
{
    if (!ptr)
        return;
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    // Samples that play the image keep its decoded frames.
    auto it = L.images.find(ptr);
    if (it == L.images.end())
        return;  // not an image of ours (or freed at shut-down)
    L.images.erase(it);
    std::free(ptr);
}

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    if (!driver || driver != L.driver || driver->samples.size() >= kMaxSampleHandles)
        return nullptr;
    driver->samples.push_back(std::make_unique<_SAMPLE>());
    return driver->samples.back().get();
}

void AIL_release_sample_handle(HSAMPLE sample)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    const int32_t i = IndexOf(L, sample);
    if (i >= 0)
        L.driver->samples.erase(L.driver->samples.begin() + i);
}

void AIL_init_sample(HSAMPLE sample)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    if (_SAMPLE* s = Sample(L, sample))
        *s = _SAMPLE{};
}

S32 AIL_set_sample_file(HSAMPLE sample, const void* file_image, S32)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    _SAMPLE* s = Sample(L, sample);
    if (!s)
        return 0;
    s->status = SMP_FREE;
    s->pcm.reset();
    s->pos = 0.0;
    s->loopsDone = 0;
    auto it = L.images.find(file_image);
    if (it == L.images.end())
    {
        s->name.clear();
        NoteSample(L, "refuse", s);
        return 0;
    }
    sImage& image = it->second;
    s->name = image.name;
    if (!image.tried)
    {
        image.tried = true;
        auto pcm = std::make_shared<sPcm>();
        if (miles::DecodeImage(static_cast<const uint8_t*>(file_image), image.size, *pcm))
            image.pcm = std::move(pcm);
    }
    if (!image.pcm)
    {
        NoteSample(L, "refuse", s);
        return 0;
    }
    s->pcm = image.pcm;
    s->rate = image.pcm->rate;
    s->status = SMP_DONE;
    return 1;
}

void AIL_set_sample_loop_count(HSAMPLE sample, S32 loop_count)
{
    With(sample, [&](sVoice& v) { SetLoops(v, loop_count); });
}

void AIL_set_sample_volume_pan(HSAMPLE sample, F32 volume, F32 pan)
{
    With(sample, [&](sVoice& v) { PanLevels(volume, pan, v.left, v.right); });
}

void AIL_set_sample_volume_levels(HSAMPLE sample, F32 left, F32 right)
{
    With(sample, [&](sVoice& v) { SetLevels(v, left, right); });
}

void AIL_sample_volume_levels(HSAMPLE sample, F32* left, F32* right)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    const _SAMPLE* s = Sample(L, sample);
    if (left)
        *left = s ? s->left : 0.0f;
    if (right)
        *right = s ? s->right : 0.0f;
}

HPROVIDER AIL_set_sample_processor(HSAMPLE sample, SAMPLESTAGE stage, HPROVIDER provider)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    _SAMPLE* s = Sample(L, sample);
    if (!s || stage != SP_FILTER)
        return 0;
    // No filter provider exists: the filter is remembered and nothing filters.
    const HPROVIDER before = s->filter;
    s->filter = provider;
    return before;
}

void AIL_set_filter_sample_preference(HSAMPLE, const char*, const void*) {}

void AIL_start_sample(HSAMPLE sample)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    _SAMPLE* s = Sample(L, sample);
    if (!s || !s->pcm)
        return;
    s->pos = 0.0;
    s->loopsDone = 0;
    s->status = SMP_PLAYING;
    NoteSample(L, "start", s);
}

void AIL_stop_sample(HSAMPLE sample)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    _SAMPLE* s = Sample(L, sample);
    if (s && s->status == SMP_PLAYING)
    {
        s->status = SMP_STOPPED;
        NoteSample(L, "stop", s);
    }
}

void AIL_resume_sample(HSAMPLE sample)
{
    With(sample, [](_SAMPLE& v) {
        if (v.status == SMP_STOPPED && v.pcm)
            v.status = SMP_PLAYING;
    });
}

void AIL_end_sample(HSAMPLE sample)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    _SAMPLE* s = Sample(L, sample);
    if (s && (s->status == SMP_PLAYING || s->status == SMP_STOPPED))
    {
        s->status = SMP_DONE;
        NoteSample(L, "end", s);
    }
}

U32 AIL_sample_status(HSAMPLE sample)
{
    return Read(sample, [](const sVoice& v) { return v.status; }, SMP_FREE);
}

S32 AIL_sample_playback_rate(HSAMPLE sample)
{
    return Read(sample, [](const sVoice& v) { return v.rate; }, S32(0));
}

void AIL_set_sample_playback_rate(HSAMPLE sample, S32 rate)
{
    With(sample, [&](sVoice& v) { SetRate(v, rate); });
}

HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* filename, S32)
{
    std::string native;
    std::unique_ptr<miles::cStreamDecoder> decoder;
    if (NativePath(filename, native))
        decoder = miles::OpenStreamDecoder(native);
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    if (!driver || driver != L.driver)
        return nullptr;
    if (!decoder)
    {
        Note(L, "refuse stream", -1, filename ? filename : "", 0.0f, 0.0f, 0, 0);
        return nullptr;
    }
    auto s = std::make_unique<_STREAM>();
    s->name = filename;
    s->rate = decoder->Rate();
    s->decoder = std::move(decoder);
    driver->streams.push_back(std::move(s));
    NoteStream(L, "open stream", driver->streams.back().get());
    return driver->streams.back().get();
}

void AIL_close_stream(HSTREAM stream)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    const int32_t i = IndexOf(L, stream);
    if (i < 0)
        return;
    NoteStream(L, "close stream", stream);
    L.driver->streams.erase(L.driver->streams.begin() + i);
}

void AIL_start_stream(HSTREAM stream)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    _STREAM* s = Stream(L, stream);
    if (!s)
        return;
    s->decoder->Rewind();
    s->blockFrames = 0;
    s->pos = 0.0;
    s->loopsDone = 0;
    s->status = SMP_PLAYING;
    NoteStream(L, "start stream", s);
}

void AIL_pause_stream(HSTREAM stream, S32 onoff)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    _STREAM* s = Stream(L, stream);
    if (!s)
        return;
    if (onoff && s->status == SMP_PLAYING)
    {
        s->status = SMP_STOPPED;
        NoteStream(L, "pause stream", s);
    }
    else if (!onoff && s->status == SMP_STOPPED)
    {
        s->status = SMP_PLAYING;
        NoteStream(L, "resume stream", s);
    }
}

S32 AIL_stream_status(HSTREAM stream)
{
    return Read(stream, [](const sVoice& v) { return S32(v.status); }, S32(SMP_FREE));
}

void AIL_set_stream_loop_count(HSTREAM stream, S32 count)
{
    With(stream, [&](sVoice& v) { SetLoops(v, count); });
}

void AIL_set_stream_volume_pan(HSTREAM stream, F32 volume, F32 pan)
{
    With(stream, [&](sVoice& v) { PanLevels(volume, pan, v.left, v.right); });
}

void AIL_set_stream_volume_levels(HSTREAM stream, F32 left, F32 right)
{
    With(stream, [&](sVoice& v) { SetLevels(v, left, right); });
}

void AIL_set_stream_user_data(HSTREAM stream, U32 index, SINTa value)
{
    With(stream, [&](_STREAM& v) {
        if (index < 8)
            v.user[index] = value;
    });
}

S32 AIL_stream_playback_rate(HSTREAM stream)
{
    return Read(stream, [](const sVoice& v) { return v.rate; }, S32(0));
}

void AIL_set_stream_playback_rate(HSTREAM stream, S32 rate)
{
    With(stream, [&](sVoice& v) { SetRate(v, rate); });
}

// ---- three-dimensional providers: there are none.
S32 AIL_enumerate_3D_providers(HPROENUM*, HPROVIDER* dest, char** name)
{
    if (dest)
        *dest = 0;
    if (name)
        *name = nullptr;
    return 0;
}
M3DRESULT AIL_open_3D_provider(HPROVIDER) { return 1; }
void AIL_close_3D_provider(HPROVIDER) {}
void AIL_3D_provider_attribute(HPROVIDER, const char*, void* value)
{
    if (value)
        *static_cast<S32*>(value) = -1;
}
H3DSAMPLE AIL_allocate_3D_sample_handle(HPROVIDER) { return nullptr; }
void AIL_release_3D_sample_handle(H3DSAMPLE) {}
void AIL_end_3D_sample(H3DSAMPLE) {}
void AIL_set_3D_room_type(HPROVIDER, S32) {}
H3DPOBJECT AIL_open_3D_listener(HPROVIDER) { return nullptr; }
void AIL_close_3D_listener(H3DPOBJECT) {}
void AIL_set_3D_position(H3DPOBJECT, F32, F32, F32) {}
void AIL_set_3D_orientation(H3DPOBJECT, F32, F32, F32, F32, F32, F32) {}

// ---- the record and the tests' mixing
void MilesRecordStart()
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    L.record.clear();
    L.recording = true;
}

void MilesRecordStop()
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    L.recording = false;
}

std::vector<sMilesEvent> MilesRecordTake()
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    std::vector<sMilesEvent> taken;
    taken.swap(L.record);
    return taken;
}

size_t MilesRecordCount(const char* pWhat)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    return size_t(std::count_if(L.record.begin(), L.record.end(),
                                [&](const sMilesEvent& e) { return pWhat && e.what == pWhat; }));
}

void MilesSetManualMixing(bool bManual)
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    L.manual = bManual;
    if (!bManual && L.driver)
    {
        // The clock's pacing starts again from what was mixed.
        L.driver->mixedFrames = 0;
        L.driver->started = std::chrono::steady_clock::now();
    }
    L.wake.notify_all();
}

void MilesMix(int32_t frames)
{
    sLayer& L = Layer();
    std::unique_lock<std::mutex> guard(L.lock);
    if (!L.driver || frames <= 0)
        return;
    _DIG_DRIVER* d = L.driver;
    while (frames > 0)
    {
        const int32_t n = std::min(frames, kBlockFrames);
        MixLocked(L, n);
        std::lock_guard<std::mutex> output(L.outputLock);
        d->output->Queue(L.out.data(), size_t(n));
        frames -= n;
    }
}

int32_t MilesLastPeak()
{
    sLayer& L = Layer();
    std::lock_guard<std::mutex> guard(L.lock);
    const int32_t peak = L.peak;
    L.peak = 0;
    return peak;
}
