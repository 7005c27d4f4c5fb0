// The granny layer: the calls the renderer makes on ".gr2" files, under the
// names it uses. A ".gr2" file here is a glTF 2.0 binary file (GLB); README.md
// beside this header says which glTF fields carry what.
//
// A file is read whole and checked before anything is handed out: the GLB
// container, every index, count, offset and length of the JSON against the
// file, and every image's size (at most 4096 texels a side). A file that fails
// any check is not read (GrannyReadEntireFile returns null and writes one line
// to "Logs\debug_Granny.txt"); nothing a file says can overrun a buffer.
//
// The records a file hands out (its file info and everything it points to)
// live as long as the file and are owned by it; GrannyFreeFile frees them.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int32_t granny_int32;
typedef uint32_t granny_uint32;
typedef uint8_t granny_uint8;
typedef float granny_real32;
typedef bool granny_bool32;

// The layout of one texel in memory: bytes per texel, then for red, green,
// blue and alpha the shift of the channel's lowest bit and its bit count.
struct granny_pixel_layout {
    granny_int32 BytesPerPixel;
    granny_int32 ShiftForComponent[4];
    granny_int32 BitsForComponent[4];
};

// 32-bit B, G, R, A bytes in memory (Direct3D's A8R8G8B8).
extern const granny_pixel_layout* const GrannyBGRA8888PixelFormat;
// 16-bit texels: A4R4G4B4, R5G6B5, A1R5G5B5 in Direct3D's terms.
extern const granny_pixel_layout* const GrannyBGRA4444PixelFormat;
extern const granny_pixel_layout* const GrannyBGR565PixelFormat;
extern const granny_pixel_layout* const GrannyBGRA5551PixelFormat;
// 24-bit B, G, R bytes (Direct3D's R8G8B8).
extern const granny_pixel_layout* const GrannyBGR888PixelFormat;

enum granny_texture_type : granny_int32 {
    GrannyColorMapTextureType = 0,
    GrannyCubeMapTextureType = 1,
};

enum granny_texture_encoding : granny_int32 {
    GrannyUserTextureEncoding = 0,  // bytes this layer cannot decode
    GrannyRawTextureEncoding = 1,   // texels in the texture's layout
    GrannyS3TCTextureEncoding = 2,  // DXT blocks, SubFormat below
};

// Sub-formats of S3TC textures.
enum granny_s3tc_texture_format : granny_int32 {
    GrannyS3TCBGR565 = 0,     // DXT1 without alpha
    GrannyS3TCBGRA5551 = 1,   // DXT1 with one-bit alpha
    GrannyS3TCBGRA8888MappedAlpha = 2,  // DXT3
    GrannyS3TCBGRA8888InterpolatedAlpha = 3,  // DXT5
};

struct granny_texture_mip_level {
    granny_int32 Stride;          // bytes of one row (of 4x4 blocks for S3TC)
    granny_int32 PixelByteCount;  // bytes of the level
    const granny_uint8* PixelBytes;
};

struct granny_texture_image {
    granny_int32 MIPLevelCount;
    granny_texture_mip_level* MIPLevels;
};

struct granny_texture {
    const char* FromFileName;  // the source image's file name ("" when the file names none)
    granny_int32 TextureType;  // granny_texture_type
    granny_int32 Width;
    granny_int32 Height;
    granny_int32 Encoding;     // granny_texture_encoding
    granny_int32 SubFormat;    // granny_s3tc_texture_format for S3TC
    granny_pixel_layout Layout;  // of raw texels
    granny_int32 ImageCount;
    granny_texture_image* Images;
};

// Records that later files add beside the textures (declared here so that the
// file info keeps one shape).
struct granny_skeleton;
struct granny_mesh;
struct granny_model;
struct granny_animation;
struct granny_art_tool_info;

struct granny_file_info {
    const char* FromFileName;  // the file's own name as it was read
    granny_art_tool_info* ArtToolInfo;  // the file's units and axes
    granny_int32 TextureCount;
    granny_texture** Textures;
    granny_int32 SkeletonCount;
    granny_skeleton** Skeletons;
    granny_int32 MeshCount;
    granny_mesh** Meshes;
    granny_int32 ModelCount;
    granny_model** Models;
    granny_int32 AnimationCount;
    granny_animation** Animations;
};

struct granny_file;

// Reads and checks a whole file (a game path, resolved by the core file
// layer). Null when the file is missing or refused.
granny_file* GrannyReadEntireFile(const char* fileName);
// The same on bytes in memory (copied; the caller keeps its buffer).
granny_file* GrannyReadEntireFileFromMemory(granny_int32 size, const void* bytes);
// The file's info; null for a null file.
granny_file_info* GrannyGetFileInfo(granny_file* file);
void GrannyFreeFile(granny_file* file);
// Sections of a file are not kept apart here: freeing one frees nothing, and
// the file keeps everything until GrannyFreeFile.
void GrannyFreeFileSection(granny_file* file, granny_int32 section);

// True when some texel of the texture is not opaque (raw), or its S3TC
// sub-format carries alpha.
granny_bool32 GrannyTextureHasAlpha(const granny_texture* texture);

// Writes mip level mipIndex of image imageIndex as width x height texels of
// the given layout, rows stride bytes apart, into pixels. A raw level of
// another size is sampled to the size asked. False (nothing written) for an
// S3TC or undecodable texture, a missing image or level, a layout this layer
// does not write, or a stride shorter than a row.
granny_bool32 GrannyCopyTextureImage(const granny_texture* texture, granny_int32 imageIndex, granny_int32 mipIndex,
                                     const granny_pixel_layout* layout, granny_int32 width, granny_int32 height,
                                     granny_int32 stride, void* pixels);
