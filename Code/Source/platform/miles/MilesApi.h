// The sound library's interface as the game calls it: a digital driver,
// whole-file images in memory, two-dimensional samples, streams read from
// disk as they play, and the three-dimensional provider interface.
//
// Our implementation mixes every playing sample and stream on a mixer thread
// of its own at the driver's rate and plays the mix on a voice of the sound
// output (platform/audio, OpenAL Soft). WAV images and files are decoded with
// libsndfile, MP3 with mpg123. No three-dimensional provider exists: the
// provider walk finds none. Every call takes the layer's one lock, which the
// mixer thread holds while it mixes a block, so the calls may come from any
// thread. Names are 8-bit paths relative to the installation folder
// ("Audio\Music\x.mp3"), as the file system resolves them.
//
// Without a sound output the digital driver does not open.
#pragma once

#include <cstdint>

using S32 = int32_t;
using U32 = uint32_t;
using F32 = float;
using SINTa = intptr_t;

struct _DIG_DRIVER;
struct _SAMPLE;
struct _STREAM;
struct _3DSAMPLE;
struct _3DLISTENER;
using HDIGDRIVER = _DIG_DRIVER*;
using HSAMPLE = _SAMPLE*;
using HSTREAM = _STREAM*;
using H3DSAMPLE = _3DSAMPLE*;
using H3DPOBJECT = _3DLISTENER*;
using HPROVIDER = uintptr_t;
using HPROENUM = uintptr_t;
using M3DRESULT = S32;

constexpr HPROENUM HPROENUM_FIRST = 0;
constexpr M3DRESULT M3D_NOERR = 0;

// Sample and stream status.
constexpr U32 SMP_FREE = 0x0001;     // allocated, no file set
constexpr U32 SMP_DONE = 0x0002;     // played to its end, or ended
constexpr U32 SMP_PLAYING = 0x0004;
constexpr U32 SMP_STOPPED = 0x0008;  // halted or paused, can resume

// The processing stages of a sample; stage 1 is the filter.
enum SAMPLESTAGE
{
    SP_ASI_DECODER = 0,
    SP_FILTER = 1,
};

int AIL_startup();
void AIL_shutdown();

HDIGDRIVER AIL_open_digital_driver(U32 frequency, S32 bits, S32 channels, U32 flags);
void AIL_close_digital_driver(HDIGDRIVER driver);
// The share of one core the mixer spent mixing, in percent, since the last ask.
S32 AIL_digital_CPU_percent(HDIGDRIVER driver);

// Whole files. AIL_file_read with no destination allocates the image, which
// AIL_mem_free_lock frees; null when the file cannot be read.
void* AIL_file_read(const char* filename, void* dest);
S32 AIL_file_size(const char* filename);
void AIL_mem_free_lock(void* ptr);

HSAMPLE AIL_allocate_sample_handle(HDIGDRIVER driver);
void AIL_release_sample_handle(HSAMPLE sample);
void AIL_init_sample(HSAMPLE sample);
// Sets the image of a WAV or MP3 file; 0 when it cannot be decoded.
S32 AIL_set_sample_file(HSAMPLE sample, const void* file_image, S32 block);
void AIL_set_sample_loop_count(HSAMPLE sample, S32 loop_count);  // 0 endless, n plays n times
void AIL_set_sample_volume_pan(HSAMPLE sample, F32 volume, F32 pan);  // 0..1 each, pan 0.5 centre
void AIL_set_sample_volume_levels(HSAMPLE sample, F32 left, F32 right);
void AIL_sample_volume_levels(HSAMPLE sample, F32* left, F32* right);
HPROVIDER AIL_set_sample_processor(HSAMPLE sample, SAMPLESTAGE stage, HPROVIDER provider);
void AIL_set_filter_sample_preference(HSAMPLE sample, const char* name, const void* value);
void AIL_start_sample(HSAMPLE sample);
void AIL_stop_sample(HSAMPLE sample);
void AIL_resume_sample(HSAMPLE sample);
void AIL_end_sample(HSAMPLE sample);
U32 AIL_sample_status(HSAMPLE sample);
S32 AIL_sample_playback_rate(HSAMPLE sample);
void AIL_set_sample_playback_rate(HSAMPLE sample, S32 rate);

HSTREAM AIL_open_stream(HDIGDRIVER driver, const char* filename, S32 stream_memory);
void AIL_close_stream(HSTREAM stream);
void AIL_start_stream(HSTREAM stream);
void AIL_pause_stream(HSTREAM stream, S32 onoff);
S32 AIL_stream_status(HSTREAM stream);
void AIL_set_stream_loop_count(HSTREAM stream, S32 count);
void AIL_set_stream_volume_pan(HSTREAM stream, F32 volume, F32 pan);
void AIL_set_stream_volume_levels(HSTREAM stream, F32 left, F32 right);
void AIL_set_stream_user_data(HSTREAM stream, U32 index, SINTa value);
S32 AIL_stream_playback_rate(HSTREAM stream);
void AIL_set_stream_playback_rate(HSTREAM stream, S32 rate);

// Three-dimensional providers: the walk answers 0 at once, as there is none.
S32 AIL_enumerate_3D_providers(HPROENUM* next, HPROVIDER* dest, char** name);
M3DRESULT AIL_open_3D_provider(HPROVIDER provider);
void AIL_close_3D_provider(HPROVIDER provider);
void AIL_3D_provider_attribute(HPROVIDER provider, const char* name, void* value);
H3DSAMPLE AIL_allocate_3D_sample_handle(HPROVIDER provider);
void AIL_release_3D_sample_handle(H3DSAMPLE sample);
void AIL_end_3D_sample(H3DSAMPLE sample);
void AIL_set_3D_room_type(HPROVIDER provider, S32 room_type);
H3DPOBJECT AIL_open_3D_listener(HPROVIDER provider);
void AIL_close_3D_listener(H3DPOBJECT listener);
void AIL_set_3D_position(H3DPOBJECT object, F32 x, F32 y, F32 z);
void AIL_set_3D_orientation(H3DPOBJECT object, F32 x_face, F32 y_face, F32 z_face, F32 x_up, F32 y_up, F32 z_up);
