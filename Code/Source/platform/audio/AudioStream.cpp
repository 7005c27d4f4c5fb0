/*
 * Plays 16-bit sample blocks through one OpenAL source per voice, all voices sharing the device
 * and context held by a function-local static. Open checks the format and creates the source;
 * Queue wraps each block in a buffer of its own and appends it both to the source and to a
 * matching list. Played buffers are taken back only when Queue, Stop or PlayedFrames runs, as
 * there is no thread or callback. A voice without an Impl is the silent case, which the methods
 * test for first.
 */
#include "platform/audio/AudioStream.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstdlib>
#include <deque>
#include <string>

namespace
{
constexpr int32_t kMinRate = 8000, kMaxRate = 192000;

// The one output device and its context, opened on first use.
struct Output
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Set before the first attempt, so a device that failed to open is not tried again for each
    // voice.
    bool tried = false;
    std::string name;
    ~Output()
    {
        if (context)
        {
            // OpenAL wants a context released before it is destroyed, and its device closed after
            // that.
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context);
        }
        if (device)
            alcCloseDevice(device);
    }
};

Output& TheOutput()
{
    static Output output;
    if (!output.tried)
    {
        output.tried = true;
        const char* wanted = std::getenv("GAME_AUDIO_DEVICE");
        output.device = alcOpenDevice(wanted && *wanted ? wanted : nullptr);
        if (output.device)
        {
            output.context = alcCreateContext(output.device, nullptr);
            if (!output.context || !alcMakeContextCurrent(output.context))
            {
                // A half-opened output is undone completely, so a non-null context alone tells
                // that sound works.
                if (output.context)
                    alcDestroyContext(output.context);
                output.context = nullptr;
                alcCloseDevice(output.device);
                output.device = nullptr;
            }
            else if (const ALCchar* n = alcGetString(output.device, ALC_DEVICE_SPECIFIER))
                output.name = n;
        }
    }
    return output;
}
}  // namespace

struct cAudioStream::Impl
{
    ALuint source = 0;
    struct Block
    {
        ALuint buffer;
        size_t frames;
    };
    std::deque<Block> queued;
    uint64_t doneFrames = 0;  // frames of the blocks taken back from the source

    // Takes back the blocks the source has played.
    void Reclaim()
    {
        ALint processed = 0;
        alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0 && !queued.empty())
        {
            // The source finishes buffers in the order they were queued, so the front of the list
            // is the buffer being unqueued.
            ALuint buffer = queued.front().buffer;
            alSourceUnqueueBuffers(source, 1, &buffer);
            alDeleteBuffers(1, &buffer);
            doneFrames += queued.front().frames;
            queued.pop_front();
        }
    }
};

cAudioStream::cAudioStream(int32_t rate, int32_t channels) : m_iRate(rate), m_iChannels(channels) {}

std::unique_ptr<cAudioStream> cAudioStream::Open(int32_t rate, int32_t channels)
{
    if (rate < kMinRate || rate > kMaxRate || channels < 1 || channels > 2)
        return nullptr;
    std::unique_ptr<cAudioStream> stream(new cAudioStream(rate, channels));
    if (TheOutput().context)
    {
        auto impl = std::make_unique<Impl>();
        // Clears an older error, so that the check below speaks for alGenSources alone.
        alGetError();
        alGenSources(1, &impl->source);
        if (alGetError() == AL_NO_ERROR)
        {
            // Placed on the listener itself, so a mono voice is neither panned nor weakened by
            // distance.
            alSourcei(impl->source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(impl->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
            stream->m_pImpl = std::move(impl);
        }
    }
    return stream;
}

cAudioStream::~cAudioStream()
{
    Stop();
    if (m_pImpl)
        alDeleteSources(1, &m_pImpl->source);
}

bool cAudioStream::HasOutput() const { return m_pImpl != nullptr; }

void cAudioStream::Queue(const int16_t* pSamples, size_t frames)
{
    if (!pSamples || frames == 0)
        return;
    // Counted before the output is looked at, because a silent voice reports this number as its
    // progress.
    m_uQueuedFrames += frames;
    if (!m_pImpl)
        return;
    Impl& impl = *m_pImpl;
    impl.Reclaim();
    ALuint buffer = 0;
    alGetError();
    alGenBuffers(1, &buffer);
    if (alGetError() != AL_NO_ERROR)
        return;
    // The size is in bytes: 1024 stereo frames make 1024 * 2 * 2 = 4096.
    alBufferData(buffer, m_iChannels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pSamples,
                 ALsizei(frames * size_t(m_iChannels) * sizeof(int16_t)), m_iRate);
    alSourceQueueBuffers(impl.source, 1, &buffer);
    if (alGetError() != AL_NO_ERROR)
    {
        alDeleteBuffers(1, &buffer);
        return;
    }
    impl.queued.push_back({buffer, frames});
    ALint state = 0;
    alGetSourcei(impl.source, AL_SOURCE_STATE, &state);
    // A new source has not started and one that ran dry has stopped; both need a play call, while
    // a playing source goes on into the new block.
    if (state != AL_PLAYING)
        alSourcePlay(impl.source);
}

void cAudioStream::SetGain(float gain)
{
    if (m_pImpl)
        alSourcef(m_pImpl->source, AL_GAIN, gain < 0.0f ? 0.0f : gain > 1.0f ? 1.0f : gain);
}

void cAudioStream::Stop()
{
    if (!m_pImpl)
        return;
    Impl& impl = *m_pImpl;
    alSourceStop(impl.source);
    impl.Reclaim();  // a stopped source has processed all its blocks
    // Detaches whatever is still attached, since OpenAL refuses to delete a buffer that a source
    // uses.
    alSourcei(impl.source, AL_BUFFER, 0);
    for (const Impl::Block& block : impl.queued)
        alDeleteBuffers(1, &block.buffer);
    impl.queued.clear();
}

uint64_t cAudioStream::PlayedFrames() const
{
    if (!m_pImpl)
        return m_uQueuedFrames;
    // The sample offset counts from the oldest block still attached, so the frames of the blocks
    // taken back are added: 2000 done and an offset of 200 give 2200.
    m_pImpl->Reclaim();
    ALint offset = 0;
    alGetSourcei(m_pImpl->source, AL_SAMPLE_OFFSET, &offset);
    return m_pImpl->doneFrames + uint64_t(offset > 0 ? offset : 0);
}

const char* AudioOutputName() { return TheOutput().name.c_str(); }
