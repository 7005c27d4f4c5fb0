// A streaming voice on the sound output, over OpenAL Soft: the caller queues
// blocks of signed 16-bit interleaved samples and the voice plays them in
// order, starting with the first block. The output device is opened once, on
// the first voice, and kept for the run.
//
// Without an output (no sound device, or OpenAL cannot start) a voice is
// silent: it takes and counts the samples, and the caller's playback goes on.
// GAME_AUDIO_DEVICE names the OpenAL device to open ("" or unset: the default).
// Nothing outside this layer includes an OpenAL header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class cAudioStream
{
public:
    // A voice of 1 or 2 channels at a rate of 8000 to 192000 samples a
    // second; null for other formats.
    static std::unique_ptr<cAudioStream> Open(int32_t rate, int32_t channels);
    ~cAudioStream();
    cAudioStream(const cAudioStream&) = delete;
    cAudioStream& operator=(const cAudioStream&) = delete;

    // Queues frames (one sample per channel each); starts the voice again
    // when it ran dry. Blocks the output has played are reused.
    void Queue(const int16_t* pSamples, size_t frames);
    // 0.0 silent .. 1.0 full.
    void SetGain(float gain);
    // Stops the voice and drops what is queued.
    void Stop();

    // The output plays the samples (false: a silent voice).
    bool HasOutput() const;
    // Frames queued since the voice was opened.
    uint64_t QueuedFrames() const { return m_uQueuedFrames; }
    // Frames the output has played (a silent voice counts what was queued).
    uint64_t PlayedFrames() const;
    int32_t Rate() const { return m_iRate; }
    int32_t Channels() const { return m_iChannels; }

private:
    struct Impl;
    cAudioStream(int32_t rate, int32_t channels);
    std::unique_ptr<Impl> m_pImpl;
    int32_t m_iRate;
    int32_t m_iChannels;
    uint64_t m_uQueuedFrames = 0;
};

// The name of the output device in use ("" when there is none); opens it
// when no voice did yet.
const char* AudioOutputName();
