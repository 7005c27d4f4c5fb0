// A scene on a graphics object started on the null back end, with its own
// user folder. The render-state cache outlives each test, so the set-up sends
// it values no test uses: every light, material and transform a test sends
// afterwards reaches the device.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "NullDevice.h"
#include "core/FileSystem.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_BaseGraphics.h"
#include "render/gfx_Scene.h"

class SceneTest : public NullDeviceTest
{
protected:
    void SetUp() override
    {
        NullDeviceTest::SetUp();
        char tmpl[] = "/tmp/render_scene_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_Folder = tmpl;
        cFileSystem::SetInstallFolder((m_Folder / "install").string());
        cFileSystem::SetUserFolder((m_Folder / "user").string());
        InstallDummyTexture();

        m_hWnd = MakeWindow(800, 600);
        ASSERT_TRUE(m_Graphics.initialize(HINSTANCE(), m_hWnd, nullptr, true, true, true));
        m_pDev = m_Graphics.GetDirectXInfo()->TheD3DDevice();
        m_pRec = platform::d3d::GetNullRecord(m_pDev);
        ASSERT_NE(m_pRec, nullptr);
        PoisonCache();
        m_pRec->Clear();
    }

    void TearDown() override
    {
        m_Graphics.shutdown();
        std::error_code ec;
        std::filesystem::remove_all(m_Folder, ec);
        NullDeviceTest::TearDown();
    }

    static void PoisonCache()
    {
        D3DLIGHT8 light{};
        light.Range = -12345.0f;
        D3DMATERIAL8 material{};
        material.Power = -12345.0f;
        D3DMATRIX matrix{};
        matrix._44 = -12345.0f;
        for (DWORD i = 0; i < 5; ++i) {
            g_pRenderStateManager->SetLight(i, &light);
            g_pRenderStateManager->LightEnable(i, 7);
        }
        g_pRenderStateManager->SetMaterial(&material);
        for (D3DTRANSFORMSTATETYPE kind : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION})
            g_pRenderStateManager->SetTransform(kind, &matrix);
    }

    std::filesystem::path UserFile(const std::string& name) const { return m_Folder / "user" / name; }

    // The dummy texture the build makes, in the installation folder as the
    // game has it.
    void InstallDummyTexture() const
    {
        const std::filesystem::path graphics = m_Folder / "install" / "Graphics";
        std::error_code ec;
        std::filesystem::create_directories(graphics, ec);
        std::filesystem::copy_file(std::filesystem::path(GAME_BINARY_DIR) / "stage" / "Graphics" / "DummyTexture.GR2",
                                   graphics / "DummyTexture.GR2", ec);
    }

    DWORD RenderState(D3DRENDERSTATETYPE state) const
    {
        DWORD value = 0xDEADDEAD;
        g_pRenderStateManager->GetRenderState(state, &value);
        return value;
    }

    D3DXMATRIX CachedTransform(D3DTRANSFORMSTATETYPE kind) const
    {
        D3DXMATRIX m;
        g_pRenderStateManager->GetTransform(kind, &m);
        return m;
    }

    std::filesystem::path m_Folder;
    BaseGraphics m_Graphics;
    IDirect3DDevice8* m_pDev = nullptr;
    platform::d3d::NullRecord* m_pRec = nullptr;
};
