// The graphics object on the null device: start-up on a chosen mode with the
// window's client size, the capability report, the pause counter and window
// handling, viewports, the result check and screenshots.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "NullDevice.h"
#include "core/FileSystem.h"
#include "dialog/DlgSys.h"
#include "render/cDeviceCaps.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Graphics.h"
#include "shell/BaseConfig.h"

namespace
{
using platform::d3d::NullAdapterConfig;

// Starts the graphics object on the null device and checks what it reports, stores and sends. Each
// test first shapes the simulated adapter and the configured size, because start-up reads both,
// then starts the object and inspects the device record, the state cache or files in a temporary
// user folder. Some tests use the fixture's object and others a local one per case. The base
// configuration, adapter settings, device capabilities and state cache are globals that outlive a
// single graphics object, so the order of setting, starting and shutting down matters.
class GraphicsTest : public NullDeviceTest
{
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal. The path is read from it only after the call.
        char tmpl[] = "/tmp/render_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_UserDir = tmpl;
        cFileSystem::SetUserFolder(m_UserDir.string());
        GetBaseConfig() = BaseConfig();
        // The configured size equals the window's size, which the windowed start is then expected
        // to report.
        GetBaseConfig().m_iWidth = 640;
        GetBaseConfig().m_iHeight = 480;
        m_hWnd = MakeWindow(640, 480);
    }

    void TearDown() override
    {
        // This also runs after tests that shut the object down themselves or never started it, so
        // shutdown has to bear a repeated call and an unused object.
        m_Graphics.shutdown();
        GetBaseConfig() = BaseConfig();
        std::filesystem::remove_all(m_UserDir);
        NullDeviceTest::TearDown();
    }

    bool Start(bool bWindowed = true) { return m_Graphics.initialize(HINSTANCE(), m_hWnd, nullptr, bWindowed, true, true); }

    // Null before a start and after shutdown. The device is looked up on each call because some
    // tests release it and create another.
    IDirect3DDevice8* Device() { return m_Graphics.GetDirectXInfo()->TheD3DDevice(); }
    // Needs a living device. The record belongs to that device, so a reference kept from before a
    // release must not be used for the new one.
    platform::d3d::NullRecord& Record() { return *platform::d3d::GetNullRecord(Device()); }

    std::string ReadUserFile(const std::string& name)
    {
        // Binary mode keeps the \r\n line ends that the log checks compare, and the exact bytes of
        // a bitmap. A file that cannot be opened reads as an empty string.
        std::ifstream f(m_UserDir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

    std::filesystem::path m_UserDir;
    Graphics m_Graphics;
};

TEST_F(GraphicsTest, WindowedStartUsesTheClientSizeAndReportsTheCaps)
{
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_Graphics.IsInitialized());
    EXPECT_FALSE(m_Graphics.IsRunning());  // paused twice until the shell resumes
    int32_t view[4];
    m_Graphics.GetViewRect(view);
    EXPECT_EQ(view[0], 0);
    EXPECT_EQ(view[1], 0);
    EXPECT_EQ(view[2], 640);
    EXPECT_EQ(view[3], 480);

    DirectXInfo& dx = *m_Graphics.GetDirectXInfo();
    EXPECT_EQ(g_pRenderStateManager->GetDevice(), Device());
    EXPECT_EQ(dx.m_uWidth, 640u);
    EXPECT_EQ(dx.m_uHeight, 480u);
    EXPECT_EQ(dx.m_dwBehaviorFlags, DWORD(D3DCREATE_HARDWARE_VERTEXPROCESSING));
    EXPECT_EQ(dx.m_PresentParameters.Flags, 0u);  // no lockable back buffer
    EXPECT_TRUE(Record().Contains("CreateDevice(640x480,22,1)"));
    // The viewport is read both from the cache and from the device, since the cache could hold the
    // right size without having sent it.
    D3DVIEWPORT8 cached{}, onDevice{};
    g_pRenderStateManager->GetViewport(&cached);
    Device()->GetViewport(&onDevice);
    EXPECT_EQ(cached.Width, 640u);
    EXPECT_EQ(cached.Height, 480u);
    EXPECT_EQ(onDevice.Width, 640u);
    EXPECT_EQ(Record().Count("SetRenderState"), 75u);  // the cache sent its table
    EXPECT_TRUE(dx.m_bCanDXT1 && dx.m_bCanDXT3 && dx.m_bCanR5G6B5 && dx.m_bCanA4R4G4B4);

    const std::string log = ReadUserFile("Logs/main_log.txt");
    // Position 0 means the log begins with this heading. The lines after it are only searched for,
    // so their order is not checked.
    EXPECT_EQ(log.find(">> BASEGRAPHICS LOGGING <<\r\n"), 0u);
    for (const char* line : {"   > Video driver file = null \r\n", "   > Video driver version = 1.0.0.1 \r\n",
                             "   > Approx texture space (VRAM+AGP, current mode) = 64MB\r\n",
                             "   > No PS support.\r\n", "   > Max texture size = 4096 x 4096 \r\n",
                             "   > Num simul textures = 4 \r\n", "   > Max simul lights = 8 \r\n",
                             "   > Has gamma control\r\n", "   > No cubemap\r\n", "   > Has dot3\r\n",
                             "   > Max aniso = 16 \r\n", "   > Has DXT1 texture support\r\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
    // The driver warning about texture stages must be absent for this adapter with its four
    // textures; a later test provokes it with two.
    EXPECT_EQ(log.find("two stages"), std::string::npos);
    EXPECT_TRUE(g_pDeviceCaps->m_bNoShaderSupport);
    EXPECT_EQ(g_pDeviceCaps->m_iBestMagFilter, int32_t(D3DTEXF_ANISOTROPIC));
    EXPECT_EQ(g_pDeviceCaps->m_iPlainMagFilter, int32_t(D3DTEXF_POINT));
    EXPECT_EQ(g_pDeviceCaps->m_iBestMipFilter, int32_t(D3DTEXF_LINEAR));
    EXPECT_EQ(g_pDeviceCaps->m_iMaxVertexW, INT32_MAX);  // 1e10 saturates

    EXPECT_TRUE(m_Graphics.CreateDialogSystem());  // no project named
    ASSERT_NE(m_Graphics.GetDlgSys(), nullptr);  // an empty dialog system
    EXPECT_TRUE(m_Graphics.GetDlgSys()->RegisteredItems().IsEmpty());

    m_Graphics.shutdown();
    EXPECT_TRUE(m_Graphics.IsShutDown());
    EXPECT_FALSE(m_Graphics.IsInitialized());
    // Start-up leaves the counter at 2 and shutdown adds one more pause.
    EXPECT_EQ(m_Graphics.GetPauseCount(), 3);
    EXPECT_EQ(Device(), nullptr);
    // The state cache outlives the graphics object, so it has to let go of the device along with
    // it.
    EXPECT_EQ(g_pRenderStateManager->GetDevice(), nullptr);
}

// Full screen takes the last listed mode of the requested size that passes.
struct ModeCase
{
    const char* name;
    std::vector<D3DDISPLAYMODE> modes;
    int32_t width, height;
    bool ok;
    // Counts in the adapter's own list, including modes too small to be used: in the repeated-mode
    // case 640 x 480 takes index 0, so 800 x 600 is 1.
    int32_t modeIndex;
    D3DFORMAT format;
};

TEST_F(GraphicsTest, FullScreenStartsOnTheChosenMode)
{
    // Modes that differ only in refresh rate count as the same one, so 800 x 600 at 85 Hz does not
    // replace the entry at 60 Hz. A different colour depth makes a new entry, and the later one
    // wins whether it has more bits or fewer.
    const ModeCase cases[] = {
        {"16 then 32 bits: the later",
         {{800, 600, 60, D3DFMT_R5G6B5}, {1024, 768, 75, D3DFMT_R5G6B5}, {1024, 768, 60, D3DFMT_X8R8G8B8}},
         1024, 768, true, 2, D3DFMT_X8R8G8B8},
        {"32 then 16 bits: the later",
         {{1024, 768, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_R5G6B5}}, 1024, 768, true, 1, D3DFMT_R5G6B5},
        {"a repeated mode keeps its first index",
         {{640, 480, 60, D3DFMT_R5G6B5}, {800, 600, 60, D3DFMT_R5G6B5}, {800, 600, 85, D3DFMT_R5G6B5}},
         800, 600, true, 1, D3DFMT_R5G6B5},
        {"no mode of the size", {{800, 600, 60, D3DFMT_X8R8G8B8}}, 1152, 864, false, 0, D3DFMT_UNKNOWN},
        {"too small to be listed", {{640, 480, 60, D3DFMT_X8R8G8B8}}, 640, 480, false, 0, D3DFMT_UNKNOWN},
    };
    for (const ModeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The mode list and the wanted size must be in place before initialize, which chooses the
        // mode.
        NullAdapterConfig().modes = c.modes;
        GetBaseConfig().m_iWidth = c.width;
        GetBaseConfig().m_iHeight = c.height;
        Graphics g;
        ASSERT_EQ(g.initialize(HINSTANCE(), m_hWnd, nullptr, false, true, true), c.ok);
        DirectXInfo& dx = *g.GetDirectXInfo();
        if (!c.ok)
        {
            EXPECT_EQ(dx.TheD3DDevice(), nullptr);
            // A missing mode leaves the status at 0, unlike the palette desktop in the next test,
            // which sets a status of its own.
            EXPECT_EQ(dx.m_iStatus, 0);
            continue;
        }
        EXPECT_EQ(dx.m_iModeIndex, c.modeIndex);
        EXPECT_EQ(dx.m_BackBufferFormat, c.format);
        EXPECT_EQ(dx.m_uBits, c.format == D3DFMT_R5G6B5 ? 16u : 32u);
        EXPECT_EQ(dx.m_PresentParameters.Windowed, FALSE);
        EXPECT_EQ(dx.m_PresentParameters.BackBufferWidth, UINT(c.width));
        EXPECT_EQ(dx.m_PresentParameters.FullScreen_PresentationInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
        g.shutdown();
    }
}

TEST_F(GraphicsTest, PaletteDesktopAndVertexProcessingFromTheCaps)
{
    // A windowed start depends on the desktop's format: with a palette format it is refused, and
    // the status says why.
    NullAdapterConfig().desktop.Format = D3DFMT_P8;
    {
        Graphics g;
        EXPECT_FALSE(g.initialize(HINSTANCE(), m_hWnd, nullptr, true, true, true));
        EXPECT_EQ(g.GetDirectXInfo()->m_iStatus, int32_t(DirectXInfo::kStatusPaletteDesktop));
    }
    NullAdapterConfig().desktop.Format = D3DFMT_X8R8G8B8;
    const struct
    {
        DWORD devCaps;
        DWORD behavior;
    } cases[] = {{0, D3DCREATE_SOFTWARE_VERTEXPROCESSING},
                 {D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DCREATE_HARDWARE_VERTEXPROCESSING},
                 {D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE,
                  D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE}};
    // Each case uses a new object, shut down before the next one starts on the same window. The
    // pure device flag is added to hardware vertex processing and does not replace it.
    for (const auto& c : cases)
    {
        NullAdapterConfig().caps.DevCaps = c.devCaps;
        Graphics g;
        ASSERT_TRUE(g.initialize(HINSTANCE(), m_hWnd, nullptr, true, true, true));
        D3DDEVICE_CREATION_PARAMETERS p{};
        g.GetDirectXInfo()->TheD3DDevice()->GetCreationParameters(&p);
        EXPECT_EQ(p.BehaviorFlags, c.behavior);
        // Comparing with zero is enough because both non-zero cases contain the transform and
        // light bit.
        EXPECT_EQ(g.GetDirectXInfo()->m_bHardwareTnL, c.devCaps != 0);
        g.shutdown();
    }

    // A two-texture card of vendor 4318 gets the warning; no DXT3 is reported.
    NullAdapterConfig().vendorId = 4318;
    NullAdapterConfig().caps.MaxSimultaneousTextures = 2;
    // This list replaces the adapter's texture formats, so DXT3 and 565 count as unsupported
    // because they are left out.
    NullAdapterConfig().textureFormats = {D3DFMT_A8R8G8B8, D3DFMT_DXT1};
    ASSERT_TRUE(Start());
    const std::string log = ReadUserFile("Logs/main_log.txt");
    EXPECT_NE(log.find("   > This driver may not properly support blending of more than two stages -- make sure "
                       "you have the latest video driver.\r\n"),
              std::string::npos);
    EXPECT_NE(log.find("   > No DXT3 texture support\r\n"), std::string::npos);
    EXPECT_NE(log.find("   > No 565 texture support\r\n"), std::string::npos);
}

// Every device takes its own capabilities: a device with shaders after one
// without them may use them, and the settings' switch carries over.
TEST_F(GraphicsTest, EachDeviceTakesItsOwnCaps)
{
    struct Case
    {
        const char* what;
        DWORD shaderVersion;  // the vertex shader version; the pixel shaders' the same
        bool shadersOff;      // the settings' switch
        bool noSupport;
    } const cases[] = {{"no shaders", 0, false, true},
                       {"shaders 1.1", D3DVS_VERSION(1, 1), false, false},
                       {"shaders 1.0", D3DVS_VERSION(1, 0), false, true},
                       {"shaders 1.1, switched off", D3DVS_VERSION(1, 1), true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        NullAdapterConfig().caps.VertexShaderVersion = c.shaderVersion;
        // The pixel shader version takes its minor number from the low byte of the vertex shader
        // version, so 1.1 gives 1.1 and 1.0 gives 1.0. Zero stays zero, meaning no shaders.
        NullAdapterConfig().caps.PixelShaderVersion = c.shaderVersion ? D3DPS_VERSION(1, 0) | (c.shaderVersion & 0xFF) : 0;
        // Set before the start to show that reading the capabilities leaves the settings' switch
        // alone. Support and switch are separate: the last case has support although shaders are
        // off.
        g_pDeviceCaps->m_bShadersOff = c.shadersOff;
        ASSERT_TRUE(Start());
        EXPECT_EQ(g_pDeviceCaps->m_bNoShaderSupport, c.noSupport);
        EXPECT_EQ(g_pDeviceCaps->m_bShadersOff, c.shadersOff);
        // A device made again on the same graphics object reads its caps anew.
        DirectXInfo& dx = *m_Graphics.GetDirectXInfo();
        // The flag is deliberately set to the wrong value, so the check after CreateDevice passes
        // only if the new device's capabilities were read again.
        g_pDeviceCaps->m_bNoShaderSupport = !c.noSupport;
        dx.ReleaseDevice();
        ASSERT_EQ(dx.CreateDevice(m_hWnd, 0, HWND(), true), D3D_OK);
        EXPECT_EQ(g_pDeviceCaps->m_bNoShaderSupport, c.noSupport);
        m_Graphics.shutdown();
    }
    // The capabilities object outlasts this test, so the switch is left with shaders off for the
    // tests that follow.
    g_pDeviceCaps->m_bShadersOff = true;
}

TEST_F(GraphicsTest, GammaRampOnlyInFullScreen)
{
    ASSERT_TRUE(Start());
    m_Graphics.GetDirectXInfo()->SetGammaRamp(1.0f, 1.0f);
    EXPECT_EQ(Record().Count("SetGammaRamp"), 0u);
    // The windowed object gives up its device before a second graphics object starts on the same
    // window.
    m_Graphics.shutdown();

    GetBaseConfig().m_iWidth = 800;
    GetBaseConfig().m_iHeight = 600;
    Graphics g;
    ASSERT_TRUE(g.initialize(HINSTANCE(), m_hWnd, nullptr, false, true, true));
    IDirect3DDevice8* device = g.GetDirectXInfo()->TheD3DDevice();
    g.GetDirectXInfo()->SetGammaRamp(1.0f, 1.5f);
    ASSERT_TRUE(platform::d3d::GetNullRecord(device)->Contains("SetGammaRamp(0)"));
    D3DGAMMARAMP ramp{};
    device->GetGammaRamp(&ramp);
    EXPECT_EQ(ramp.red[0], 0);
    // Entry 51 stands at 51 / 255 = 0.2 of the ramp. The half added by the factor 1.5 makes 0.3,
    // and 0.3 * 65535 = 19660.5 loses its fraction.
    EXPECT_EQ(ramp.green[51], 19660);  // (0.2 + 0.2 * 0.5) * 65535, truncated
    EXPECT_EQ(ramp.blue[170], 65535);  // clamped
    // Here the factor would give 1.5 * 65535 = 98302, which does not fit the 16-bit entry. Without
    // the limit it would wrap round to a darker value.
    EXPECT_EQ(ramp.red[255], 65535);
    g.shutdown();
}

TEST_F(GraphicsTest, PauseCounterGuardsTheWindowOperations)
{
    // Full screen needs a listed mode, and 640 x 480 is too small to be listed, so the fixture's
    // default size would not start.
    GetBaseConfig().m_iWidth = 800;
    GetBaseConfig().m_iHeight = 600;
    ASSERT_TRUE(Start(false));
    EXPECT_FALSE(m_Graphics.HideCursorIfFullscreen());  // counter 2
    m_Graphics.pauseApp(false);
    EXPECT_FALSE(m_Graphics.HideCursorIfFullscreen());  // counter 1
    // With one pause still open the switch to a window is ignored, not kept for later: the object
    // is still full screen on the next line.
    m_Graphics.SetWindowed(true);
    EXPECT_FALSE(m_Graphics.GetDirectXInfo()->m_bWindowed);
    m_Graphics.pauseApp(false);
    EXPECT_TRUE(m_Graphics.IsRunning());
    EXPECT_TRUE(m_Graphics.HideCursorIfFullscreen());
    // The same call now takes effect because the counter is 0. The switch must also leave the
    // counter at 0, or the program would stay paused after it.
    m_Graphics.SetWindowed(true);
    EXPECT_TRUE(m_Graphics.GetDirectXInfo()->m_bWindowed);
    EXPECT_EQ(m_Graphics.GetPauseCount(), 0);
    EXPECT_FALSE(m_Graphics.HideCursorIfFullscreen());  // windowed now
    // Recovery from a lost device blocks the switch on its own, even though the counter is 0.
    m_Graphics.SetRecovering(true);
    m_Graphics.SetWindowed(false);
    EXPECT_TRUE(m_Graphics.GetDirectXInfo()->m_bWindowed);
}

TEST_F(GraphicsTest, ViewportFromTheViewRectangle)
{
    ASSERT_TRUE(Start());
    // The last two numbers are width and height, not the right and bottom edges, as the recorded
    // viewport shows.
    m_Graphics.SetViewRect(10, 20, 300, 200);
    Record().Clear();
    EXPECT_EQ(m_Graphics.SetViewportFromRect(true), D3D_OK);
    EXPECT_TRUE(Record().Contains("SetViewport(10,20,300,200,0,1)"));
    EXPECT_EQ(m_Graphics.GetLastViewport().X, 0u);
    EXPECT_EQ(m_Graphics.GetLastViewport().Width, 300u);
    // With false the viewport keeps its size but starts at (0, 0) instead of the rectangle's
    // corner.
    EXPECT_EQ(m_Graphics.SetViewportFromRect(false), D3D_OK);
    EXPECT_TRUE(Record().Contains("SetViewport(0,0,300,200,0,1)"));
    EXPECT_EQ(m_Graphics.SetViewportFromRect(false), D3D_OK);
    // Three calls lead to only two device calls, because the third asks for the viewport that is
    // already set.
    EXPECT_EQ(Record().Count("SetViewport"), 2u);

    // The state cache outlives devices: start the text's states from the
    // device defaults, whatever earlier tests left behind.
    ASSERT_EQ(g_pRenderStateManager->RestoreDefaults(true), D3D_OK);
    // Drops the calls made while restoring the defaults, so that what remains comes from the text
    // alone.
    Record().Clear();
    // The states are sent even though the call returns false, so the checks below hold without any
    // text being drawn.
    EXPECT_FALSE(m_Graphics.DrawDebugText(10, 24, u"text"));
    EXPECT_TRUE(Record().Contains("SetRenderState(7,0)"));
    EXPECT_TRUE(Record().Contains("SetRenderState(22,1)"));
    EXPECT_TRUE(Record().Contains("SetTextureStageState(0,3,0)"));
    EXPECT_TRUE(Record().Contains("SetTextureStageState(0,4,4)"));
    EXPECT_FALSE(Record().Contains("SetTextureStageState(1,4,1)"));  // already disabled
}

TEST_F(GraphicsTest, CheckDXResultRecordsTheFailingCall)
{
    ASSERT_TRUE(Start());
    // The error record is shared and its count runs on, so the test compares with the value from
    // before: the successful call must leave it unchanged and the failing one raise it by one.
    const uint32_t before = GetLastDXError().m_uCount;
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_POINT;
    EXPECT_EQ(DXCALL(g_pRenderStateManager->SetLight(0, &light)), D3D_OK);
    EXPECT_EQ(GetLastDXError().m_uCount, before);
    // Must stay directly above the failing call, since the expected line number is taken as the
    // next line. A line put between them breaks the checks.
    const int line = __LINE__ + 1;
    EXPECT_EQ(DXCALL(g_pRenderStateManager->SetLight(5, &light)), D3DERR_INVALIDCALL);
    const DXErrorRecord& e = GetLastDXError();
    EXPECT_EQ(e.m_uCount, before + 1);
    // The text is the macro's argument exactly as written in the source, so reformatting the call
    // above changes what is expected here and in the message.
    EXPECT_EQ(e.m_Expression, "g_pRenderStateManager->SetLight(5, &light)");
    EXPECT_EQ(e.m_File, "GraphicsTest.cpp");
    EXPECT_EQ(e.m_iLine, line);
    // The code appears twice without a space between, first in hexadecimal and then as a signed
    // decimal, so the dash is the minus sign of -2005530516.
    EXPECT_EQ(e.m_Message, "DirectX error: D3DERR_INVALIDCALL at GraphicsTest.cpp (" + std::to_string(line) +
                               "):#x8876086c-2005530516(\"g_pRenderStateManager->SetLight(5, &light)\")\n");
    // A code that is not in the table gives a fixed text and not a null pointer.
    EXPECT_STREQ(DXErrorName(static_cast<HRESULT>(0x80001234u)), "unknown error");
}

TEST_F(GraphicsTest, ScreenShotNeedsALockableBackBuffer)
{
    ASSERT_TRUE(Start());
    m_Graphics.RequestScreenShot();
    EXPECT_TRUE(m_Graphics.IsScreenShotRequested());
    // The normal start makes a back buffer that cannot be locked, so the request is accepted but
    // no file appears.
    m_Graphics.ScreenShot();
    EXPECT_FALSE(std::filesystem::exists(m_UserDir / "screenshot  0.bmp"));

    DirectXInfo& dx = *m_Graphics.GetDirectXInfo();
    // The device is made again with the last argument true, which gives it the lockable back
    // buffer the screenshot reads from.
    dx.ReleaseDevice();
    ASSERT_EQ(dx.CreateDevice(m_hWnd, 0, HWND(), true), D3D_OK);
    ASSERT_EQ(Device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
    // Two shots in a row must not overwrite each other: the first takes number 0 and the second
    // number 1.
    m_Graphics.ScreenShot();
    m_Graphics.ScreenShot();
    const std::string bmp = ReadUserFile("screenshot  0.bmp");
    // A header of 54 bytes is followed by three bytes for each pixel. A row of 640 * 3 = 1920
    // bytes is already a multiple of four, so no padding is added.
    ASSERT_EQ(bmp.size(), 54u + 640u * 480u * 3u);
    EXPECT_TRUE(std::filesystem::exists(m_UserDir / "screenshot  1.bmp"));
    // Puts a little-endian 32-bit value together from four bytes. The cast to uint8_t comes first
    // because a plain char of 0x80 or more may be negative and would spread its sign into the
    // upper bits.
    auto u32 = [&bmp](size_t at) {
        return uint32_t(uint8_t(bmp[at])) | uint32_t(uint8_t(bmp[at + 1])) << 8 |
               uint32_t(uint8_t(bmp[at + 2])) << 16 | uint32_t(uint8_t(bmp[at + 3])) << 24;
    };
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), bmp.size());
    EXPECT_EQ(u32(10), 54u);
    EXPECT_EQ(u32(18), 640u);
    EXPECT_EQ(u32(22), 480u);
    EXPECT_EQ(u32(38), 2834u);
    // The clear colour 0xFF102030 has red 0x10, green 0x20 and blue 0x30. The whole picture has
    // one colour, so this checks the byte order in a pixel but not the order of the rows.
    EXPECT_EQ(uint8_t(bmp[54]), 0x30);  // blue, green, red
    EXPECT_EQ(uint8_t(bmp[55]), 0x20);
    EXPECT_EQ(uint8_t(bmp[56]), 0x10);
}

}  // namespace
