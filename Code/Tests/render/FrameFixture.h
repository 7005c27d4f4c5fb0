// The game's graphics object started on the null back end with a manual
// clock, a scene and a map that marks its passes in the device record. The
// window's procedure answers three test messages: kMsgResettable makes a lost
// device resettable, kMsgUsable makes it usable, kMsgQuit posts WM_QUIT.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "NullDevice.h"
#include "editors/cMapEditor.h"
#include "core/FileSystem.h"
#include "maps/cBaseMap.h"
#include "render/cGrannySystem.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "shell/BaseConfig.h"
#include "shell/util_Game.h"

// A map whose passes and mouse operations leave a line in a log (the device
// record while a frame is drawn), so that their order shows among the device
// calls.
class MarkingMap : public cBaseMap
{
public:
    using cBaseMap::m_fMinY;
    using cBaseMap::m_fMaxY;
    using cBaseMap::m_iViewRight;

    explicit MarkingMap(std::vector<std::string>* pLog) : m_pLog(pLog)
    {
        m_fMinX = -100.0f, m_fMaxX = 100.0f;
        m_fMinY = -100.0f, m_fMaxY = 100.0f;
    }
    void RenderTerrain() override { Mark("<terrain>"); }
    void DrawObjects() override
    {
        Mark("<objects>");
        cBaseMap::DrawObjects();
    }
    void DrawOverlays() override { Mark("<overlays>"); }
    bool OnLeftButtonDown(int32_t x, int32_t y) override { return Mark("<left down>", x, y); }
    bool OnRightButtonDown(int32_t x, int32_t y) override { return Mark("<right down>", x, y); }
    bool OnLeftButtonUp(int32_t x, int32_t y, uint32_t) override { return Mark("<left up>", x, y); }
    bool OnRightButtonUp(int32_t x, int32_t y, uint32_t) override { return Mark("<right up>", x, y); }
    bool HandleDoubleClick(int32_t x, int32_t y) override { return Mark("<double>", x, y); }
    bool OnMouseMove(int32_t x, int32_t y) override { return Mark("<move>", x, y); }
    bool PickTile(int32_t x, int32_t, int32_t tile[2]) override
    {
        if (x >= m_iPickLimit)
            return false;
        tile[0] = 3, tile[1] = 4;
        return true;
    }

    int32_t m_iPickLimit = 1 << 30;  // screen x from which nothing is picked

private:
    bool Mark(const char* what, int32_t x = 0, int32_t y = 0)
    {
        std::string line = what;
        if (x || y)
            line += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
        m_pLog->push_back(line);
        return true;
    }
    std::vector<std::string>* m_pLog;
};

// Clears the game state the renderer reads.
inline void ResetGameState()
{
    cMapList& maps = gGame.GetMapList();
    maps.SetCurrentMap(-1);
    for (int32_t i = 0; i < kMapCount; ++i)
        maps.SetMap(i, nullptr);
    maps.SetTerrainDetailLevel(0);
    gGame.m_bQuit = false;
    gGame.m_bGameRunning = false;
    gGame.m_uFlags = 0;
    GetMapEditor().m_cEditMode = 0;
    gGame.m_bHelpMessageMode = false;
    gGame.m_uDebugFlags = 0;
    gGame.m_uTickPauseFlags = 0;
    gGame.m_iTerrainTexture = 2;
    gGame.m_iEditorClicks = 0;
    gGame.m_bEditorClicked = false;
    gGame.m_bProgressBarDone = false;
}

class FrameTest : public NullDeviceTest
{
protected:
    static constexpr UINT kMsgResettable = WM_USER + 1;
    static constexpr UINT kMsgQuit = WM_USER + 2;
    static constexpr UINT kMsgUsable = WM_USER + 3;

    static LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l)
    {
        if (m == kMsgResettable)
            platform::d3d::SimulateDeviceLoss(platform::d3d::DeviceLoss::NotReset);
        else if (m == kMsgQuit)
            PostQuitMessage(0);
        else if (m == kMsgUsable)
            platform::d3d::SimulateDeviceLoss(platform::d3d::DeviceLoss::None);
        return DefWindowProc(h, m, w, l);
    }

    void SetUp() override
    {
        NullDeviceTest::SetUp();
        char tmpl[] = "/tmp/render_frame_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_Folder = tmpl;
        cFileSystem::SetInstallFolder((m_Folder / "install").string());
        cFileSystem::SetUserFolder((m_Folder / "user").string());
        GetBaseConfig() = BaseConfig();
        GetBaseConfig().m_iWidth = 640;
        GetBaseConfig().m_iHeight = 480;
        platform::win::SetManualClock(true);
        ResetGameState();
        g_iLostDeviceStage = 0;
        g_iLostDeviceFailures = 0;

        WNDCLASS wc{0, FrameProc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, "FrameTest"};
        RegisterClass(&wc);
        m_hWnd = CreateWindowEx(0, "FrameTest", "", WS_CAPTION, 0, 0, 640, 480, HWND(), HMENU(), HINSTANCE(),
                                nullptr);
        ASSERT_TRUE(gGraphics.initialize(HINSTANCE(), m_hWnd, nullptr, true, true, true));
        m_pDev = gGraphics.GetDirectXInfo()->TheD3DDevice();
        // The cache outlives each test: start it afresh on this device.
        FreshRenderStateCache(m_pDev);
        m_pRec = platform::d3d::GetNullRecord(m_pDev);
        ASSERT_NE(m_pRec, nullptr);
        m_pRec->Clear();
    }

    void TearDown() override
    {
        gGraphics.setCurrentScene(nullptr);
        m_pScene.reset();
        gGraphics.StartFadeIn(0);
        gGraphics.DrawFade();
        g_pGrannySystem = nullptr;
        ResetGameState();
        // The device goes, but the object is not shut down: the next test
        // starts it again as the program does once.
        gGraphics.GetDirectXInfo()->ReleaseDevice();
        gGraphics.GetDirectXInfo()->ReleaseDirect3D();
        while (gGraphics.GetPauseCount() < 2)
            gGraphics.pauseApp(true);
        g_iLostDeviceStage = 0;
        g_iLostDeviceFailures = 0;
        platform::win::SetManualClock(false);
        GetBaseConfig() = BaseConfig();
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
        NullDeviceTest::TearDown();
    }

    // A started scene, the graphics object's current one.
    void StartScene()
    {
        m_pScene = std::make_unique<Scene>();
        ASSERT_TRUE(m_pScene->initialize(true, &gGraphics));
        gGraphics.setCurrentScene(m_pScene.get());
    }

    // A map (current, as the kingdom map) that marks its passes in the record.
    MarkingMap* ShowMap()
    {
        auto* map = new MarkingMap(&m_pRec->calls);
        gGame.GetMapList().SetMap(KINGDOM, std::unique_ptr<cBaseMap>(map));
        gGame.GetMapList().SetCurrentMap(KINGDOM);
        return map;
    }

    // The record's lines that start with one of the names, in order.
    std::vector<std::string> Calls(std::initializer_list<std::string> names) const
    {
        std::vector<std::string> out;
        for (const std::string& call : m_pRec->calls)
            for (const std::string& name : names)
                if (call.compare(0, name.size(), name) == 0) {
                    out.push_back(call);
                    break;
                }
        return out;
    }

    // Index of the first line starting with text at or after from; -1 when none.
    long Find(const std::string& text, long from = 0) const
    {
        for (size_t i = size_t(from); i < m_pRec->calls.size(); ++i)
            if (m_pRec->calls[i].compare(0, text.size(), text) == 0)
                return long(i);
        return -1;
    }

    std::filesystem::path m_Folder;
    std::unique_ptr<Scene> m_pScene;
    IDirect3DDevice8* m_pDev = nullptr;
    platform::d3d::NullRecord* m_pRec = nullptr;
};
