// Screen tests of the dialog system: the graphics object on the gl back end in
// a real window (a display, or a virtual one started here) on Mesa's software
// renderer, with a lockable back buffer to read frames from, over a fresh
// installation folder that holds the staged fonts, the dummy texture and two
// pictures (a nine-part frame and a disc with an alpha picture), and a script
// interpreter for the font files. A test is skipped without a display.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GlScreen.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/OsLayer.h"
#include "dialog/ResFont.h"
#include "platform/ImageFiles.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "shell/BaseConfig.h"

class DialogScreenTest : public ::testing::Test
{
protected:
    DialogScreenTest(int width, int height, const char* name) : m_iWidth(width), m_iHeight(height), m_Name(name) {}

    static void Write(const std::filesystem::path& path, const std::string& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        cFileSystem::InvalidateCache();
    }
    static void Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
    {
        Write(path, std::string(bytes.begin(), bytes.end()));
    }

    // Pictures/frame.bmp: 12 x 12, 4-pixel red borders around a dark checker;
    // Pictures/disc.bmp: a white 16 x 16 disc whose alpha picture fades it out
    // at its edge.
    static void InstallPictures(const std::filesystem::path& folder)
    {
        std::vector<uint32_t> frame(144);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 12; ++x)
            {
                const bool border = x < 4 || x >= 8 || y < 4 || y >= 8;
                frame[size_t(y * 12 + x)] = border ? 0xFFC02020u : ((x + y) & 1) ? 0xFF303030u : 0xFF202040u;
            }
        Write(folder / "Pictures" / "frame.bmp", image_files::Png(12, 12, frame));
        std::vector<uint32_t> disc(256, 0xFFFFFFFFu), alpha(256);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                const int d2 = (2 * x - 15) * (2 * x - 15) + (2 * y - 15) * (2 * y - 15);
                const uint32_t a = d2 < 100 ? 255 : d2 < 225 ? 128 : 0;
                alpha[size_t(y * 16 + x)] = 0xFF000000u | a << 16 | a << 8 | a;
            }
        Write(folder / "Pictures" / "disc.bmp", image_files::Png(16, 16, disc));
        Write(folder / "Pictures" / "disc_a.bmp", image_files::Png(16, 16, alpha));
    }

    void SetUp() override
    {
        if (!m_Display.Open())
            GTEST_SKIP() << "no display and no Xvfb";
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        namespace fs = std::filesystem;
        m_Folder = fs::temp_directory_path() / (m_Name + "_test");
        m_Install = m_Folder / "install";
        fs::remove_all(m_Folder);
        const fs::path stage = fs::path(GAME_BINARY_DIR) / "stage";
        fs::create_directories(m_Install / "Graphics");
        fs::copy(stage / "Fonts", m_Install / "Fonts", fs::copy_options::recursive);
        fs::copy_file(stage / "Graphics" / "DummyTexture.GR2", m_Install / "Graphics" / "DummyTexture.GR2");
        cFileSystem::SetInstallFolder(m_Install.string());
        cFileSystem::SetUserFolder((m_Folder / "user").string());
        OsChangeDirectory(u"\\");

        platform::win::SetHeadless(false);
        platform::win::ResetForTests();
        m_bRestore = true;
        WNDCLASS wc{0, &DialogScreenTest::Proc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr,
                    m_Name.c_str()};
        RegisterClass(&wc);
        m_hWnd = CreateWindowEx(0, m_Name.c_str(), m_Name.c_str(), WS_CAPTION, 0, 0, m_iWidth, m_iHeight, HWND(),
                                HMENU(), HINSTANCE(), nullptr);
        if (!m_hWnd)
            GTEST_SKIP() << "no window on this display";
        ShowWindow(m_hWnd, SW_SHOWNORMAL);
        platform::d3d::SelectBackend(platform::d3d::Backend::Gl);
        m_Config = GetBaseConfig();
        GetBaseConfig().m_iWidth = m_iWidth;
        GetBaseConfig().m_iHeight = m_iHeight;
        cBillboardSprite::SetInterfaceScale(1.0, 1.0);
        *g_pRenderStateManager = cRenderStateManager();
        DeactivateShaders();

        m_pGraphics = std::make_unique<BaseGraphics>();
        ASSERT_TRUE(m_pGraphics->initialize(HINSTANCE(), m_hWnd, nullptr, true, true, true));
        // Frames are read back: the same device again with a lockable back buffer.
        DirectXInfo& dx = *m_pGraphics->GetDirectXInfo();
        dx.ReleaseDevice();
        ASSERT_EQ(dx.CreateDevice(m_hWnd, 0, HWND(), true), D3D_OK);
        InitQuadBuffers();
        m_pDev = dx.TheD3DDevice();
        static const GSOperatorEntry kNone[] = {{nullptr, nullptr}};
        static const GSConstantEntry kNoConstants[] = {{nullptr, 0}};
        m_pInterp = std::make_unique<GSInterpreter>(kNone, kNoConstants, 0, 0, GS_NAME_CAPACITY);
        ResFont::ForgetReadingProcedure();
    }

    void TearDown() override
    {
        if (m_pGraphics)
            m_pGraphics->shutdown();
        m_pGraphics.reset();
        m_pInterp.reset();
        if (m_bRestore)
        {
            GetBaseConfig() = m_Config;
            *g_pRenderStateManager = cRenderStateManager();
            ResFont::SetTextColourTable(nullptr, 0);
            ResFont::ForgetReadingProcedure();
            platform::d3d::SelectBackend(platform::d3d::Backend::Default);
            platform::win::ResetForTests();
            platform::win::SetHeadless(true);
        }
        std::error_code ec;
        if (!m_Folder.empty())
            std::filesystem::remove_all(m_Folder, ec);
    }

    // Clears the back buffer to dark blue and begins a scene with the state
    // cache at its first values.
    void BeginFrame()
    {
        g_pRenderStateManager->RestoreDefaults(false);
        g_pRenderStateManager->ClearChangedFlags();
        ASSERT_EQ(m_pDev->Clear(0, nullptr, D3DCLEAR_TARGET, D3DCOLOR_XRGB(0, 0, 64), 1.0f, 0), D3D_OK);
        ASSERT_EQ(m_pDev->BeginScene(), D3D_OK);
        m_uErrors = GetLastDXError().m_uCount;
    }
    // Ends the scene (no device call may have failed) and reads the frame.
    void EndFrame(glscreen::Image* pFrame)
    {
        ASSERT_EQ(m_pDev->EndScene(), D3D_OK);
        EXPECT_EQ(GetLastDXError().m_uCount, m_uErrors) << GetLastDXError().m_Message;
        ASSERT_TRUE(glscreen::ReadFrame(m_pDev, m_iWidth, m_iHeight, pFrame));
        EXPECT_EQ(m_pDev->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    }

    int m_iWidth, m_iHeight;
    std::string m_Name;
    glscreen::Display m_Display;
    std::filesystem::path m_Folder, m_Install;
    HWND m_hWnd{};
    BaseConfig m_Config;
    bool m_bRestore = false;
    std::unique_ptr<BaseGraphics> m_pGraphics;
    std::unique_ptr<GSInterpreter> m_pInterp;
    IDirect3DDevice8* m_pDev = nullptr;
    uint32_t m_uErrors = 0;

private:
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }
};
