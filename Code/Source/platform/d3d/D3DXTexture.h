// The D3DX texture calls in use: textures from image files (BMP, TGA, PNG,
// JPEG, DDS), the image information of a file, and textures of a size with
// their levels. File names are game paths read through the core file layer.
//
// Loading decodes the file to 32-bit texels, places them on a surface of the
// size asked (D3DX_DEFAULT or 0: the image's size rounded up to a power of
// two) and converts them to the format asked (D3DFMT_UNKNOWN: the file's own
// format; DXT blocks of a DDS are then kept as they are). With
// D3DX_FILTER_NONE the image sits unscaled at the top left and the texels
// beyond it are transparent black; any other filter scales it to the surface
// by point sampling. Smaller levels are 2 x 2 averages. D3DX_FILTER_DITHER
// dithers (ordered, 4 x 4) what goes into a 16-bit format. A format the device
// does not create falls back to D3DFMT_A8R8G8B8. A file that cannot be read
// gives D3DXERR_INVALIDDATA and one line in "Logs\main_log.txt".
#pragma once

#include "platform/d3d/D3DDevice.h"

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;

constexpr DWORD D3DX_FILTER_NONE = 1;
constexpr DWORD D3DX_FILTER_POINT = 2;
constexpr DWORD D3DX_FILTER_LINEAR = 3;
constexpr DWORD D3DX_FILTER_TRIANGLE = 4;
constexpr DWORD D3DX_FILTER_BOX = 5;
constexpr DWORD D3DX_FILTER_MIRROR_U = 0x10000;
constexpr DWORD D3DX_FILTER_MIRROR_V = 0x20000;
constexpr DWORD D3DX_FILTER_DITHER = 0x80000;

constexpr HRESULT D3DXERR_INVALIDDATA = static_cast<HRESULT>(0x88760B59u);

enum D3DXIMAGE_FILEFORMAT : DWORD {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
};

struct PALETTEENTRY {
    BYTE peRed, peGreen, peBlue, peFlags;
};

HRESULT D3DXGetImageInfoFromFileA(const char* srcFile, D3DXIMAGE_INFO* srcInfo);

// A texture of width x height (0 or D3DX_DEFAULT: 256) rounded up to powers
// of two, with mipLevels levels (0 or D3DX_DEFAULT: every level).
HRESULT D3DXCreateTexture(IDirect3DDevice8* device, UINT width, UINT height, UINT mipLevels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** texture);

// A non-zero colorKey makes every texel of that ARGB value transparent black.
// The palette is never written (no palettised formats are created).
HRESULT D3DXCreateTextureFromFileExA(IDirect3DDevice8* device, const char* srcFile, UINT width, UINT height,
                                     UINT mipLevels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                     DWORD mipFilter, D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo,
                                     PALETTEENTRY* palette, IDirect3DTexture8** texture);

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* srcData, UINT srcDataSize,
                                            UINT width, UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                            IDirect3DTexture8** texture);

// The devices create no cube textures: a readable DDS cube map gives
// D3DERR_NOTAVAILABLE (with its image information), anything else
// D3DXERR_INVALIDDATA.
HRESULT D3DXCreateCubeTextureFromFileExA(IDirect3DDevice8* device, const char* srcFile, UINT size, UINT mipLevels,
                                         DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                         D3DCOLOR colorKey, D3DXIMAGE_INFO* srcInfo, PALETTEENTRY* palette,
                                         IDirect3DCubeTexture8** cubeTexture);
