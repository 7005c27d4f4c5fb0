// What the benchmarks on the gl back end share: the graphics object started
// once in a real window on $DISPLAY (Mesa's software renderer when
// LIBGL_ALWAYS_SOFTWARE=1, which is the default here).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/FileSystem.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cRenderStateManager.h"
#include "render/cTexture.h"
#include "render/gfx_Graphics.h"
#include "shell/BaseConfig.h"

inline LRESULT GlBenchWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// Starts gGraphics on the gl back end in a width x height window; the first
// call decides, later calls answer the same.
inline bool StartGlGraphics(const char* pName, int width, int height)
{
    static bool s_bStarted = false, s_bOk = false;
    if (s_bStarted)
        return s_bOk;
    s_bStarted = true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
    {
        std::fprintf(stderr, "%s: no DISPLAY (start Xvfb :99 and set DISPLAY=:99)\n", pName);
        return false;
    }
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    cFileSystem::SetUserFolder("/tmp/" + std::string(pName) + "_user");
    platform::win::SetHeadless(false);
    platform::d3d::SelectBackend(platform::d3d::Backend::Gl);
    WNDCLASS wc{0, GlBenchWindowProc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, "GlBench"};
    RegisterClass(&wc);
    HWND hwnd = CreateWindowEx(0, "GlBench", pName, WS_CAPTION, 0, 0, width, height, HWND(), HMENU(), HINSTANCE(),
                               nullptr);
    if (!hwnd)
        return false;
    ShowWindow(hwnd, SW_SHOWNORMAL);
    GetBaseConfig().m_iWidth = width;
    GetBaseConfig().m_iHeight = height;
    s_bOk = gGraphics.initialize(HINSTANCE(), hwnd, nullptr, true, true, true);
    if (!s_bOk)
        std::fprintf(stderr, "%s: the graphics did not start\n", pName);
    return s_bOk;
}

// A directional light of the colour shining along the direction.
inline D3DLIGHT8 BenchDirectionalLight(D3DCOLORVALUE diffuse, D3DVECTOR direction)
{
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = diffuse;
    light.Direction = direction;
    return light;
}

// The console report, and after it the fastest frame times of the engine's
// way and of the bare loop with their ratio (engine over bare loop).
class GlRatioReporter : public benchmark::ConsoleReporter
{
public:
    // bareLabel names the second run in the printed line.
    GlRatioReporter(std::string engine, std::string bare, std::string label, std::string bareLabel = "bare loop")
        : m_Engine(std::move(engine)), m_Bare(std::move(bare)), m_Label(std::move(label)),
          m_BareLabel(std::move(bareLabel))
    {
    }
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
            {
                const std::string name = run.run_name.function_name;
                const double time = run.GetAdjustedRealTime();
                if (!m_Times.count(name) || time < m_Times[name])
                    m_Times[name] = time;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio() const
    {
        const auto engine = m_Times.find(m_Engine), bare = m_Times.find(m_Bare);
        if (engine != m_Times.end() && bare != m_Times.end() && engine->second > 0 && bare->second > 0)
            std::printf("frame: %s %.3f ms, %s %.3f ms, ratio %.3f\n", m_Label.c_str(), engine->second,
                        m_BareLabel.c_str(), bare->second, engine->second / bare->second);
    }

private:
    std::string m_Engine, m_Bare, m_Label, m_BareLabel;
    std::map<std::string, double> m_Times;
};

// count materials of one texels x texels texture each, tinted by their
// number, half transparent.
inline std::vector<cMaterial*> MakeBenchSpriteMaterials(int count, int texels)
{
    std::vector<cMaterial*> materials;
    cMaterialManager* manager = gGraphics.GetMaterialManager();
    for (int t = 0; t < count; ++t)
    {
        cMaterial* material = manager->CreateMaterial(texels, texels, 1, nullptr, nullptr, false);
        cTexture* texture = material->GetTexture(0);
        texture->Lock(false);
        for (int y = 0; y < texels; ++y)
            for (int x = 0; x < texels; ++x)
                texture->SetPixel(x, y, 0xC0000000u | uint32_t(t * 12) << 16 | uint32_t(x * 8) << 8 | uint32_t(y * 8));
        texture->Unlock();
        materials.push_back(material);
    }
    return materials;
}

// count side x side rectangles in rows 5 pixels apart over a width x height screen.
inline std::vector<RECT> BenchSpriteRects(int count, int side, int width, int height)
{
    std::vector<RECT> rects;
    const int columns = (width - side) / 5;
    for (int i = 0; i < count; ++i)
    {
        const int x = (i % columns) * 5, y = (i / columns) * 5 % (height - side);
        rects.push_back({x, y, x + side, y + side});
    }
    return rects;
}

// The two triangles of each of quads quads (4 vertices each) into the index buffer.
inline void FillQuadIndices(IDirect3DIndexBuffer8* ib, int quads)
{
    BYTE* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    for (int q = 0; q < quads; ++q)
    {
        const uint16_t f = uint16_t(4 * q);
        const uint16_t indices[6] = {f, uint16_t(f + 3), uint16_t(f + 1), uint16_t(f + 1), uint16_t(f + 3),
                                     uint16_t(f + 2)};
        std::memcpy(data + q * sizeof indices, indices, sizeof indices);
    }
    ib->Unlock();
}

// After a bare loop: the cache must not believe states the loop set behind
// its back, so it starts afresh on the device.
inline void ResetCacheAfterBareLoop(IDirect3DDevice8* device)
{
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    device->SetIndices(nullptr, 0);
    *g_pRenderStateManager = cRenderStateManager();
    g_pRenderStateManager->SetDevice(device);
}

// The sprite states of the bare loops: no depth, no lighting, alpha blended,
// texture times diffuse.
inline void SetBareSpriteStates(IDirect3DDevice8* device)
{
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetVertexShader(kScreenVertexFVF);
}
