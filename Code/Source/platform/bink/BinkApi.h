// The movie calls the game makes, over FFmpeg: a ".bik" name may hold any
// container and codec FFmpeg reads (the game's own movies are MPEG-4 in AVI).
// A movie decodes one frame at a time into a 32-bit picture that
// BinkCopyToBufferRect converts into the caller's texture format; BinkWait
// paces the frames by the movie's frame rate on the win layer's clock
// (timeGetTime). Once BinkSetSoundSystem chose the sound output, a movie's
// sound track is decoded 0.3 s ahead of the current picture and queued at once
// on a voice of the audio layer, which starts with the movie and so keeps
// pace with the picture without running dry between two pictures; a
// run without a sound device goes on silently, a track that cannot be decoded
// leaves the movie silent. BinkSetVolume 0 mutes it, 32768 is full volume.
//
// Movie files are outside input: a file that cannot be read, has no video,
// or is larger than kMaxBinkSide on a side is refused by BinkOpen (null, with
// the reason in BinkGetError). A frame that cannot be decoded keeps the last
// picture; a movie whose frames end early repeats its last one.
#pragma once

#include <cstdint>

using U32 = uint32_t;
using S32 = int32_t;

struct BINK {
    U32 Width;
    U32 Height;
    U32 Frames;
    U32 FrameNum;  // the current frame, from 1
    U32 LastFrameNum;
    U32 FrameRate;
    U32 FrameRateDiv;
    U32 ReadError;
    U32 OpenFlags;
};
using HBINK = BINK*;

constexpr U32 BINKALPHA = 0x00100000;
constexpr U32 BINKSURFACE24 = 1;
constexpr U32 BINKSURFACE32 = 3;
constexpr U32 BINKSURFACE32A = 5;
constexpr U32 BINKSURFACE4444 = 7;
constexpr U32 BINKSURFACE5551 = 8;
constexpr U32 BINKSURFACE555 = 9;
constexpr U32 BINKSURFACE565 = 10;
constexpr U32 BINKCOPYALL = 0x80000000;
constexpr U32 kMaxBinkSide = 4096;

using BINKSNDOPEN = void* (*)(uintptr_t param);
void* BinkOpenDirectSound(uintptr_t param);
S32 BinkSetSoundSystem(BINKSNDOPEN open, uintptr_t param);

// What the sound track did so far (for tests and logs): sample frames
// decoded, queued on the voice and played by the output. 0 without a track.
struct BINKSOUNDCOUNTS {
    U32 Rate;
    U32 Channels;
    uint64_t Decoded;
    uint64_t Queued;
    uint64_t Played;
    U32 Output;  // an output device plays it (0: silent)
    S32 Volume;
};
S32 BinkGetSoundCounts(HBINK bink, BINKSOUNDCOUNTS* counts);

// name: a game path (8-bit, code page 1252).
HBINK BinkOpen(const char* name, U32 flags);
void BinkClose(HBINK bink);
const char* BinkGetError();
S32 BinkDoFrame(HBINK bink);
void BinkNextFrame(HBINK bink);
// Non-zero while it is too early for the current frame.
S32 BinkWait(HBINK bink);
S32 BinkService(HBINK bink);
void BinkSetVolume(HBINK bink, U32 trackId, S32 volume);
// Copies the source rectangle of the decoded picture (clipped to it) to
// (destX, destY) of the buffer in the surface format of flags' low bits;
// non-zero on success.
S32 BinkCopyToBufferRect(HBINK bink, void* dest, S32 destPitch, U32 destHeight, U32 destX, U32 destY, U32 srcX,
                         U32 srcY, U32 srcW, U32 srcH, U32 flags);
