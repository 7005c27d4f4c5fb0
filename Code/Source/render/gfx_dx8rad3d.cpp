/*
 * Plays Bink movies by decoding each frame into Direct3D textures and drawing these as
 * screen-space quads. Init must succeed first: it chooses the texture formats and creates the
 * blitter settings that OpenImages depends on. Play then opens the movie, builds its textures and,
 * when asked to wait, runs its own message and frame loop until the last frame, a click or a quit
 * message. Stop is the common end of playback, releasing the textures, closing the movie and
 * restoring the render states. The title movie and the script function both go through Play.
 */
#include "render/gfx_dx8rad3d.h"

#include <cstring>
#include <string>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "platform/win/WinApi.h"
#include "render/DirectXInfo.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Graphics.h"
#include "shell/BaseConfig.h"
#include "shell/GameInfo.h"
#include "shell/util_Game.h"

namespace
{
// Equals the largest value MovieNextPowerOfTwo returns, so the remainder of a movie's size always
// fits into one more tile.
constexpr uint32_t kTile = 1024;
constexpr uint32_t kNoMovieFlags = 0x7800000;
// Devices with this capability accept sizes that are not powers of two only with clamped
// addressing and without mipmaps. MakeTexture creates a single level and SetBlitStates clamps both
// coordinates to meet this.
constexpr DWORD kNonPowerOfTwoConditional = 0x100;
constexpr DWORD kBlitFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

struct FormatRow
{
    D3DFORMAT format;
    uint32_t bytes;
    bool alpha;
    uint32_t code;
};
// The order is the preference: Init takes the first supported row for opaque movies and the first
// supported row with alpha for the others. A row with alpha can serve both if no earlier one is
// supported.
constexpr FormatRow kFormats[] = {
    {D3DFMT_X8R8G8B8, 4, false, BINKSURFACE32}, {D3DFMT_R8G8B8, 3, false, BINKSURFACE24},
    {D3DFMT_R5G6B5, 2, false, BINKSURFACE565},  {D3DFMT_X1R5G5B5, 2, false, BINKSURFACE555},
    {D3DFMT_A8R8G8B8, 4, true, BINKSURFACE32A}, {D3DFMT_A4R4G4B4, 2, true, BINKSURFACE4444},
    {D3DFMT_A1R5G5B5, 2, true, BINKSURFACE5551},
};


void Log(const std::string& line) { LogPrintf(u"Logs\\main_log.txt", u"a", u"%hs\n", line.c_str()); }

// A texture of one level, managed, cleared to zero bytes.
IDirect3DTexture8* MakeTexture(uint32_t w, uint32_t h, const cMovieImage& image)
{
    IDirect3DTexture8* t = nullptr;
    if (FAILED(DirectXDevice()->CreateTexture(w, h, 1, 0, image.format, D3DPOOL_MANAGED, &t)))
        return nullptr;
    D3DLOCKED_RECT locked;
    // Tiles rounded up to a power of two can reach past the picture, and zero bytes make that
    // border black, or transparent in a format with alpha. If the lock fails, the texture is still
    // returned, uncleared.
    if (SUCCEEDED(t->LockRect(0, &locked, nullptr, 0)))
    {
        // Cleared row by row because Pitch may be larger than the bytes of one row of pixels.
        for (uint32_t row = 0; row < h; ++row)
            std::memset(static_cast<uint8_t*>(locked.pBits) + size_t(row) * size_t(locked.Pitch), 0,
                        size_t(w) * image.bytesPerPixel);
        t->UnlockRect(0);
    }
    return t;
}

// The member order has to match kBlitFvf: transformed position with rhw, diffuse, specular, then
// one pair of texture coordinates.
struct BlitVertex
{
    float x, y, z, rhw;
    DWORD diffuse, specular;
    float u, v;
};

// Position and size are in screen pixels, as D3DFVF_XYZRHW vertices skip the transformation. The
// corners run top left, top right, bottom left, bottom right, the order a strip of two triangles
// needs.
void DrawQuad(float x, float y, float sx, float sy, float w, float h, float alpha)
{
    // Alpha is expected in 0 to 1 and goes into the top byte over white: 0.5 gives 0x7FFFFFFF.
    const DWORD diffuse = (DWORD(static_cast<int32_t>(alpha * 255.0f)) << 24) | 0xFFFFFF;
    const BlitVertex v[4] = {{x, y, 0, 1, diffuse, 0, 0, 0},
                             {x + w * sx, y, 0, 1, diffuse, 0, 1, 0},
                             {x, y + h * sy, 0, 1, diffuse, 0, 0, 1},
                             {x + w * sx, y + h * sy, 0, 1, diffuse, 0, 1, 1}};
    g_pRenderStateManager->SetVertexShader(kBlitFvf);
    DirectXDevice()->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(BlitVertex));
}

void SetBlitStates(float alpha, bool imageAlpha)
{
    cRenderStateManager* rs = g_pRenderStateManager;
    const std::pair<D3DRENDERSTATETYPE, DWORD> states[] = {
        {D3DRS_ZENABLE, FALSE},         {D3DRS_ZWRITEENABLE, FALSE},      {D3DRS_SRCBLEND, D3DBLEND_ONE},
        {D3DRS_DESTBLEND, D3DBLEND_ZERO}, {D3DRS_CULLMODE, D3DCULL_NONE},   {D3DRS_ALPHAREF, 0},
        {D3DRS_ALPHAFUNC, D3DCMP_ALWAYS}, {D3DRS_FOGENABLE, FALSE},         {D3DRS_CLIPPING, FALSE},
        {D3DRS_LIGHTING, FALSE},        {D3DRS_AMBIENT, 0},               {D3DRS_FOGVERTEXMODE, D3DFOG_NONE},
        {D3DRS_COLORVERTEX, FALSE},
    };
    for (const auto& [state, value] : states)
        rs->SetRenderState(state, value);
    rs->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    rs->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    rs->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
    rs->SetTextureStageState(0, D3DTSS_MAXANISOTROPY, 1);
    rs->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    rs->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    // An image with alpha is blended even at full opacity, since its own pixels may be
    // transparent. The blend factors ONE and ZERO set above are replaced in that case.
    const bool opaque = alpha >= 0.9999f && !imageAlpha;
    rs->SetRenderState(D3DRS_ALPHABLENDENABLE, opaque ? FALSE : TRUE);
    if (!opaque)
    {
        rs->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        rs->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        rs->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    }
    // Colour comes from the texture alone, so the vertex colour does not tint the picture.
    rs->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    rs->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    rs->SetTextureStageState(0, D3DTSS_ALPHAOP, opaque ? D3DTOP_SELECTARG1 : D3DTOP_MODULATE);
    rs->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
}

void ClearToBlack()
{
    DirectXDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
}
}  // namespace

// Gives 0 for 0, 4 for 3 and 1024 for everything above 512. The 0 tells OpenImages that no partial
// tile is needed, and a 2048 wide movie differs from its result of 1024, which sends it to the
// tiled path.
uint32_t MovieNextPowerOfTwo(uint32_t n)
{
    if (n <= 2)
        return n;
    for (uint32_t p = 4; p <= 512; p <<= 1)
        if (p >= n)
            return p;
    return 1024;
}

// image->texture is the same pointer as textures[0] for an untiled movie, so releasing the list is
// enough; releasing both would drop one reference too many.
cMovieImage::~cMovieImage()
{
    for (IDirect3DTexture8* t : textures)
        if (t)
            t->Release();
}

cBinkPlayer& GetBinkPlayer() { return *gGame.m_pBinkPlayer; }

// The result says whether the game should go on, not whether a movie was played: it turns false
// once a quit message has arrived, for instance during the movie. Playback blocks until it ends,
// and -1, -1 centres the picture.
bool PlayMovieIfAllowed(const char* pFileName)
{
    cBinkPlayer& player = GetBinkPlayer();
    if (player.m_bInitialized && !(gGame.m_uFlags & kNoMovieFlags) && gGameInfo.m_bVideoOn)
        player.Play(pFileName, -1, -1, true);
    return !gGame.m_bQuit;
}

bool PlayTitleMovie()
{
    return PlayMovieIfAllowed("binks\\title.bik");
}

// True means the message is used up. The button press is swallowed as well as the release that
// stops the movie, so in RunUntilDone neither half of the click is dispatched to a window.
bool cBinkPlayer::OnWindowMessage(UINT uMessage)
{
    if (!m_bPlaying)
        return false;
    switch (uMessage)
    {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        Stop();
        return true;
    default:
        return false;
    }
}

bool cBinkPlayer::Init()
{
    DirectXInfo* info = GetDirectXInfo();
    IDirect3D8* d3d = info ? info->TheD3D() : nullptr;
    IDirect3DDevice8* device = info ? info->TheD3DDevice() : nullptr;
    D3DDISPLAYMODE mode{};
    auto fail = [] {
        MessageBoxA(nullptr, "Error opening 3D API.", "3D Error", MB_ICONERROR);
        return false;
    };
    if (!d3d || !device || FAILED(d3d->GetAdapterDisplayMode(0, &mode)))
        return fail();
    // Filled as a local and copied at the end, so a failed Init leaves an existing m_pBlitter
    // unchanged.
    cMovieBlitter blitter;
    for (const FormatRow& row : kFormats)
    {
        if (FAILED(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, mode.Format, 0, D3DRTYPE_TEXTURE, row.format)))
            continue;
        if (blitter.opaqueFormat == D3DFMT_UNKNOWN)
            blitter.opaqueFormat = row.format, blitter.opaqueBytesPerPixel = row.bytes,
            blitter.opaqueSurfaceCode = row.code;
        if (row.alpha && blitter.alphaFormat == D3DFMT_UNKNOWN)
            blitter.alphaFormat = row.format, blitter.alphaBytesPerPixel = row.bytes,
            blitter.alphaSurfaceCode = row.code;
    }
    // Both formats are required because whether a movie has alpha is known only once it is open.
    if (blitter.opaqueFormat == D3DFMT_UNKNOWN || blitter.alphaFormat == D3DFMT_UNKNOWN)
        return fail();
    D3DCAPS8 caps{};
    device->GetDeviceCaps(&caps);
    blitter.nonPowerOfTwoAllowed = (caps.TextureCaps & kNonPowerOfTwoConditional) != 0;
    blitter.window = info->m_hDeviceWindow;
    if (!m_pBlitter)
        m_pBlitter = std::make_unique<cMovieBlitter>();
    *m_pBlitter = blitter;
    m_bInitialized = true;
    m_bPlaying = false;
    // Bink needs its sound system chosen before BinkOpen is called.
    BinkSetSoundSystem(BinkOpenDirectSound, 0);
    m_uScreenWidth = uint32_t(GetBaseConfig().m_iWidth);
    m_uScreenHeight = uint32_t(GetBaseConfig().m_iHeight);
    return true;
}

bool cBinkPlayer::OpenImages()
{
    const bool alpha = (m_pMovie->OpenFlags & BINKALPHA) != 0;
    auto image = std::make_unique<cMovieImage>();
    image->alpha = alpha;
    image->format = alpha ? m_pBlitter->alphaFormat : m_pBlitter->opaqueFormat;
    image->bytesPerPixel = alpha ? m_pBlitter->alphaBytesPerPixel : m_pBlitter->opaqueBytesPerPixel;
    image->surfaceCode = alpha ? m_pBlitter->alphaSurfaceCode : m_pBlitter->opaqueSurfaceCode;
    const uint32_t w = m_pMovie->Width, h = m_pMovie->Height;
    image->width = w, image->height = h;
    // A 1280 x 720 movie on a device limited to powers of two is tiled: 1280 leaves 256 after one
    // full tile, and 720 rounds up to 1024, giving two columns and one row with tiles of 1024 x
    // 1024 and 256 x 1024.
    const bool single =
        (MovieNextPowerOfTwo(w) == w && MovieNextPowerOfTwo(h) == h) || m_pBlitter->nonPowerOfTwoAllowed;
    if (single)
    {
        image->texture = MakeTexture(w, h, *image);
        if (!image->texture)
            return false;
        image->textures.push_back(image->texture);
    }
    else
    {
        image->tiled = true;
        const uint32_t fullColumns = w / kTile, fullRows = h / kTile;
        const uint32_t lastW = MovieNextPowerOfTwo(w % kTile), lastH = MovieNextPowerOfTwo(h % kTile);
        image->columns = fullColumns + (lastW ? 1 : 0);
        image->rows = fullRows + (lastH ? 1 : 0);
        // Tiles are stored row by row; CopyFrame and Blit recover the column as i % columns and
        // the row as i / columns.
        for (uint32_t r = 0; r < image->rows; ++r)
            for (uint32_t c = 0; c < image->columns; ++c)
            {
                IDirect3DTexture8* t = MakeTexture(c < fullColumns ? kTile : lastW, r < fullRows ? kTile : lastH, *image);
                if (!t)
                    return false;  // the image's destructor releases those made so far
                image->textures.push_back(t);
            }
    }
    m_pImage = std::move(image);
    // The first frame is copied whole, since later frames are copied without BINKCOPYALL and may
    // update only the changed parts of the textures. CopyFrame reads m_pImage, so the image has to
    // be moved in first.
    CopyFrame(true);
    BinkNextFrame(m_pMovie);
    return true;
}

void cBinkPlayer::CopyFrame(bool bAll)
{
    BinkDoFrame(m_pMovie);
    const cMovieImage& image = *m_pImage;
    for (size_t i = 0; i < image.textures.size(); ++i)
    {
        IDirect3DTexture8* t = image.textures[i];
        D3DLOCKED_RECT locked;
        // A failed lock ends the copy, and the remaining tiles keep their previous picture.
        if (FAILED(t->LockRect(0, &locked, nullptr, 0)))
            return;
        uint32_t sx = 0, sy = 0, sw = image.width, sh = image.height;
        if (image.tiled)
        {
            const uint32_t c = uint32_t(i) % image.columns, r = uint32_t(i) / image.columns;
            D3DSURFACE_DESC desc{};
            t->GetLevelDesc(0, &desc);
            // The source rectangle starts at the tile's place in the movie; column 1 begins at x =
            // 1024. The target offset in the copy below stays 0, 0.
            sx = kTile * c, sy = kTile * r, sw = desc.Width, sh = desc.Height;
        }
        BinkCopyToBufferRect(m_pMovie, locked.pBits, locked.Pitch, sh, 0, 0, sx, sy, sw, sh,
                             image.surfaceCode | (bAll ? BINKCOPYALL : 0));
        if (image.tiled)
            t->UnlockRect(0);
        else
            CheckDXResult(image.texture->UnlockRect(0), "rad_image->texture->UnlockRect( 0 )", "gfx_dx8rad3d", 1564);
    }
}

void cBinkPlayer::Blit()
{
    const cMovieImage& image = *m_pImage;
    SetBlitStates(1.0f, image.alpha);
    for (size_t i = 0; i < image.textures.size(); ++i)
    {
        // The quad takes the texture's real size, so one texel covers one pixel and neighbouring
        // tiles meet at multiples of kTile.
        D3DSURFACE_DESC desc{};
        image.textures[i]->GetLevelDesc(0, &desc);
        const uint32_t c = image.tiled ? uint32_t(i) % image.columns : 0, r = image.tiled ? uint32_t(i) / image.columns : 0;
        g_pRenderStateManager->SetTexture(0, image.textures[i]);
        DrawQuad(float(m_iX) + float(kTile * c), float(m_iY) + float(kTile * r), 1.0f, 1.0f, float(desc.Width),
                 float(desc.Height), 1.0f);
    }
    // Unbinds the last tile so that stage 0 does not go on referring to a texture that Stop
    // releases.
    g_pRenderStateManager->SetTexture(0, nullptr);
}

// The frame is decoded and presented before BinkNextFrame moves the movie on. OpenImages has
// already made that step for the first frame.
void cBinkPlayer::ShowFrame()
{
    CopyFrame(false);
    IDirect3DDevice8* device = DirectXDevice();
    device->BeginScene();
    Blit();
    device->EndScene();
    gGraphics.showFrame(false);
    ++m_iFramesShown;
    BinkNextFrame(m_pMovie);
}

bool cBinkPlayer::Play(const char* pFileName, int32_t x, int32_t y, bool bWait)
{
    if (!m_bInitialized || !pFileName)
        return false;
    // The player holds one movie at a time, so a running one is closed before m_pMovie is
    // overwritten.
    Stop();
    std::snprintf(m_FileName, sizeof m_FileName, "%s", pFileName);
    m_pMovie = BinkOpen(m_FileName, BINKALPHA);
    if (!m_pMovie)
    {
        Log(std::string("Movie not played: ") + BinkGetError());
        return false;
    }
    m_iX = x, m_iY = y;
    // Only the pair -1, -1 centres: 640 x 480 on an 800 x 600 screen lands at 80, 60. The signed
    // casts let a movie larger than the screen start at a negative position instead of wrapping.
    if (x == -1 && y == -1)
    {
        m_iX = (int32_t(m_uScreenWidth) - int32_t(m_pMovie->Width)) / 2;
        m_iY = (int32_t(m_uScreenHeight) - int32_t(m_pMovie->Height)) / 2;
    }
    if (!OpenImages())
    {
        MessageBoxA(nullptr, "Error creating 3D textures.", "3D Error", MB_ICONERROR);
        // The movie is closed by hand here; the Stop call above has already left m_bPlaying false
        // and no image.
        BinkClose(m_pMovie);
        m_pMovie = nullptr;
        return false;
    }
    m_bWaiting = bWait;
    m_bPlaying = true;
    m_iFramesShown = 0;
    if (!gGameInfo.m_bSoundsOn)
        BinkSetVolume(m_pMovie, 0, 0);
    D3DVIEWPORT8 viewport{0, 0, m_uScreenWidth ? m_uScreenWidth : 1, m_uScreenHeight ? m_uScreenHeight : 1, 0.0f, 1.0f};
    g_pRenderStateManager->SetViewport(&viewport);
    // Done twice so that with two swapped buffers both turn black; Blit covers only the movie's
    // own area and would leave old pixels around it.
    for (int i = 0; i < 2; ++i)
    {
        ClearToBlack();
        gGraphics.showFrame(false);
    }
    // Without waiting, Play returns with the movie open, and later frames appear only as ShowFrame
    // is called.
    if (bWait)
        RunUntilDone();
    return true;
}

// May be called repeatedly, as RunUntilDone does after a click; the second call finds no movie to
// close.
bool cBinkPlayer::Stop()
{
    if (!m_bInitialized)
        return true;
    m_bPlaying = false;
    m_bWaiting = false;
    m_pImage.reset();
    if (m_pMovie)
    {
        // The sound counts have to be read while the movie is still open.
        BinkGetSoundCounts(m_pMovie, &m_LastSound);
        BinkClose(m_pMovie);
    }
    m_pMovie = nullptr;
    // Undoes the states that SetBlitStates changed for the movie.
    if (g_pRenderStateManager)
        g_pRenderStateManager->RestoreDefaults(true);
    return true;
}

void cBinkPlayer::RunUntilDone()
{
    while (m_bPlaying)
    {
        BinkService(m_pMovie);
        MSG msg;
        // Waiting messages are handled one per pass, each followed by a new test of m_bPlaying,
        // and a frame is drawn only when the queue is empty.
        if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        {
            if (msg.message == WM_QUIT)
            {
                // PeekMessage has removed WM_QUIT from the queue, so the flag is what carries the
                // request on to the game.
                gGame.m_bQuit = true;
                break;
            }
            // A click skips the movie, whichever window the release goes to.
            if (OnWindowMessage(msg.message))
                continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }
        // Nonzero means the next frame is not due yet; the short sleep keeps the loop from using
        // the whole processor.
        if (BinkWait(m_pMovie))
        {
            Sleep(1);
            continue;
        }
        D3DVIEWPORT8 viewport{0, 0, m_uScreenWidth ? m_uScreenWidth : 1, m_uScreenHeight ? m_uScreenHeight : 1, 0.0f,
                              1.0f};
        g_pRenderStateManager->SetViewport(&viewport);
        ShowFrame();
        // Bink would start again from the first frame, so the movie is ended here.
        if (m_pMovie->FrameNum >= m_pMovie->Frames)
            Stop();
    }
    // Needed for the quit path, which leaves the loop with the movie still open.
    Stop();
}

int32_t SF_play_bink(GSInterpreter* p)
{
    // Every operand is popped first; a bad one is reported once, after the
    // last pop, unless that pop found the stack empty (the pop reports it).
    const bool bNameThere = p->OperandCount() >= 5;
    int32_t force = 0, wait = 0, y = 0, x = 0;
    bool bad = false;
    // The script passes name, x, y, wait and force, so they pop in reverse. A bad value does not
    // end the loop, which keeps the stack balanced.
    for (int32_t* value : {&force, &wait, &y, &x})
        if (!GSObject::ToInteger(p->PopObject(), *value))
            bad = true;
    const GSObject file = p->PopObject();
    if (!bNameThere)
        return 0;
    const char16_t* name = file.Code() == GS_STRING ? p->GetString(file) : nullptr;
    if (bad || file.Code() != GS_STRING) {
        p->RaiseErrorCode(14);
        return 0;
    }
    if (!name)
        return 0;
    // force overrides the player's video setting but not the game flags.
    if ((gGame.m_uFlags & kNoMovieFlags) || !(force || gGameInfo.m_bVideoOn))
        return 0;
    const std::string narrow = U16ToCp1252(name);
    GetBinkPlayer().Play(narrow.c_str(), x, y, wait != 0);
    return 0;
}
