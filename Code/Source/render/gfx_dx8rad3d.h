// Movies: the movie blitter (texture formats the movie layer writes, the
// decoded picture in one texture or a grid of power-of-two textures, drawn as
// screen quads) and the movie player cBinkPlayer with its blocking loop,
// which paces, decodes and shows the frames while it pumps the window
// messages. A mouse-button release during a movie stops it (keys do not).
//
// Movie files are outside input: one that cannot be opened makes Play return
// false with the reason in "Logs\main_log.txt"; the game goes on without it.
#pragma once

#include <cstdint>
#include <atomic>
#include <memory>
#include <vector>

#include "platform/bink/BinkApi.h"
#include "platform/d3d/D3DDevice.h"

class GSInterpreter;

struct cMovieBlitter
{
    HWND window = nullptr;
    D3DFORMAT alphaFormat = D3DFMT_UNKNOWN;
    uint32_t alphaBytesPerPixel = 0, alphaSurfaceCode = 0;
    D3DFORMAT opaqueFormat = D3DFMT_UNKNOWN;
    uint32_t opaqueBytesPerPixel = 0, opaqueSurfaceCode = 0;
    bool nonPowerOfTwoAllowed = false;
};

// The decoded picture: one texture of the movie's size, or tiles of 1024
// texels stored row by row (full columns, then the last column's texture).
struct cMovieImage
{
    bool tiled = false;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    uint32_t surfaceCode = 0;
    bool alpha = false;
    uint32_t bytesPerPixel = 0;
    uint32_t width = 0, height = 0;
    uint32_t columns = 0, rows = 0;  // textures per row and per column of the grid
    std::vector<IDirect3DTexture8*> textures;
    IDirect3DTexture8* texture = nullptr;  // the single texture
    ~cMovieImage();
};

// Next power of two: n for 0, 1, 2; else 4 ... 512; 1024 above 512.
uint32_t MovieNextPowerOfTwo(uint32_t n);

class cBinkPlayer
{
public:
    bool Init();
    bool Play(const char* pFileName, int32_t x, int32_t y, bool bWait);
    bool Stop();
    void RunUntilDone();

    HBINK m_pMovie = nullptr;
    uint32_t m_uScreenWidth = 800, m_uScreenHeight = 600;
    int32_t m_iX = 0, m_iY = 0;
    bool m_bInitialized = false;
    bool m_bPlaying = false;
    bool m_bWaiting = false;
    char m_FileName[260] = {};
    std::unique_ptr<cMovieBlitter> m_pBlitter;
    std::unique_ptr<cMovieImage> m_pImage;
    // Frames shown since the last Play (for the frame pacing; another thread,
    // a test's, may watch it), and what the sound track of the last closed
    // movie did.
    std::atomic<int32_t> m_iFramesShown{0};
    BINKSOUNDCOUNTS m_LastSound{};

    // The main window's part while a movie plays: a button press is ignored
    // and a left or right button release stops the movie. True when the
    // message was taken.
    bool OnWindowMessage(UINT uMessage);

private:
    bool OpenImages();
    void CopyFrame(bool bAll);
    void ShowFrame();
    void Blit();
};

// The game's one movie player, owned by the game object.
cBinkPlayer& GetBinkPlayer();

// The start-up's title movie "binks\title.bik", centred and waited for,
// unless the movie player is not started, a debug flag of 0x7800000 is set or
// the player switched video off. False when the program was asked to quit
// while it played.
bool PlayTitleMovie();
// A movie played full screen (centred) and waited for under the same rules as
// the title movie. False when the program was asked to quit while it played.
bool PlayMovieIfAllowed(const char* pFileName);

// play_bink: file x y wait force.
int32_t SF_play_bink(GSInterpreter* p);
