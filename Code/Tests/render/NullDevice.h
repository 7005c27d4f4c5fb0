// A null-back-end window, Direct3D object and device for the renderer tests.
#pragma once

#include <gtest/gtest.h>

#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/cRenderStateManager.h"

// Runs renderer tests against a null Direct3D back end that records calls instead of drawing.
// SetUp only prepares the platform and a window class, so a test or derived fixture must call
// CreateDevice before it uses m_pDevice or m_pRecord. CreateDevice empties the record, so tests
// see only what they cause themselves. TearDown releases what was made and puts the process-wide
// platform settings back for the next test.
class NullDeviceTest : public ::testing::Test
{
protected:
    static LRESULT Proc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

    void SetUp() override
    {
        platform::win::SetHeadless(true);
        platform::win::ResetForTests();
        platform::d3d::ResetNullAdapter();
        platform::d3d::SimulateDeviceLoss(platform::d3d::DeviceLoss::None);
        // The back end must be chosen before CreateDevice calls Direct3DCreate8.
        platform::d3d::SelectBackend(platform::d3d::Backend::Null);
        WNDCLASS wc{0, Proc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, "RenderTest"};
        RegisterClass(&wc);
    }

    void TearDown() override
    {
        // Both pointers stay null in a test that never calls CreateDevice. The device goes before
        // the object that made it.
        if (m_pDevice)
            m_pDevice->Release();
        if (m_pD3D)
            m_pD3D->Release();
        platform::d3d::SimulateDeviceLoss(platform::d3d::DeviceLoss::None);
        platform::d3d::SelectBackend(platform::d3d::Backend::Default);
        platform::d3d::ResetNullAdapter();
        platform::win::ResetForTests();
    }

    HWND MakeWindow(int width, int height)
    {
        // The class name must match the one SetUp registers.
        return CreateWindowEx(0, "RenderTest", "", WS_CAPTION, 0, 0, width, height, HWND(), HMENU(), HINSTANCE(),
                              nullptr);
    }

    // A windowed device on its own window; its record starts empty.
    void CreateDevice(int width = 320, int height = 240)
    {
        m_hWnd = MakeWindow(width, height);
        m_pD3D = Direct3DCreate8(D3D_SDK_VERSION);
        ASSERT_NE(m_pD3D, nullptr);
        D3DPRESENT_PARAMETERS p{};
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.BackBufferCount = 1;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = m_hWnd;
        p.Windowed = TRUE;
        p.EnableAutoDepthStencil = TRUE;
        p.AutoDepthStencilFormat = D3DFMT_D16;
        ASSERT_EQ(m_pD3D->CreateDevice(0, D3DDEVTYPE_HAL, m_hWnd, D3DCREATE_HARDWARE_VERTEXPROCESSING, &p, &m_pDevice),
                  D3D_OK);
        m_pRecord = platform::d3d::GetNullRecord(m_pDevice);
        ASSERT_NE(m_pRecord, nullptr);
        // Drops the calls made while the device was created.
        m_pRecord->Clear();
    }

    // The program-wide cache outlives each test's device: start it afresh on
    // the device, as at program start.
    static void FreshRenderStateCache(IDirect3DDevice8* pDevice)
    {
        *g_pRenderStateManager = cRenderStateManager();
        // This has to follow the assignment, which overwrites the whole manager.
        g_pRenderStateManager->SetDevice(pDevice);
    }

    HWND m_hWnd;
    IDirect3D8* m_pD3D = nullptr;
    IDirect3DDevice8* m_pDevice = nullptr;
    // Obtained from m_pDevice and not released here.
    platform::d3d::NullRecord* m_pRecord = nullptr;
};
