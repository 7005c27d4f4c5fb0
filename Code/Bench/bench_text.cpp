// Text benchmark on the gl back end: a frame of 10,000 glyphs of wrapped text
// in the staged sheet font "Fonts\Normal.gs", drawn two ways in the same run:
//   - laid out and drawn by the font (DrawText: line breaking at the box width,
//     justification, code handling, one glyph quad each, one flush per line);
//   - the same glyph quads handed straight to the sprite batch (frame, AddQuad,
//     one flush), the floor of what the font can cost.
// Prints both frame times, the glyphs per second of each and their ratio.
//
//   Xvfb :99 & DISPLAY=:99 bench_text
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GlBench.h"
#include "core/GSInterpreter.h"
#include "core/OsLayer.h"
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "dialog/ResSys.h"
#include "render/cBillboardSprite.h"
#include "render/cRenderStateManager.h"

namespace
{
constexpr int kWidth = 640, kHeight = 480;
constexpr int kGlyphs = 10000;

// A font that also keeps the glyph quads of the frame it drew.
class CapturingFont : public ResFont
{
public:
    using ResFont::ResFont;
    struct Quad
    {
        RECT dest;
        int32_t cell;
    };
    bool m_bCapture = false;
    std::vector<Quad> m_Quads;

protected:
    void QueueGlyph(const Glyph& glyph, int32_t x, int32_t y, uint32_t colour, uint32_t alpha) override
    {
        if (m_bCapture)
            m_Quads.push_back({RECT{x, y, x + GetCellWidth(), y + GetCellHeight()}, glyph.cell});
        ResFont::QueueGlyph(glyph, x, y, colour, alpha);
    }
};

struct Text
{
    std::unique_ptr<GSInterpreter> interp;
    std::unique_ptr<DlgSys> dlg;
    std::unique_ptr<ResSys> res;
    CapturingFont* font = nullptr;
    std::u16string text;
};

// The staged installation folder beside the bench folder of the build.
std::string StageFolder()
{
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return "";
    return (std::filesystem::path(std::string(exe, size_t(n))).parent_path().parent_path() / "stage").string();
}

Text* Setup()
{
    static Text s_Text;
    if (s_Text.font)
        return &s_Text;
    cFileSystem::SetInstallFolder(StageFolder());
    OsChangeDirectory(u"\\");
    static const GSOperatorEntry kNone[] = {{nullptr, nullptr}};
    static const GSConstantEntry kNoConstants[] = {{nullptr, 0}};
    s_Text.interp = std::make_unique<GSInterpreter>(kNone, kNoConstants, 0, 0, GS_NAME_CAPACITY);
    s_Text.dlg = std::make_unique<DlgSys>(s_Text.interp.get(), nullptr, SIZE{kWidth, kHeight});
    s_Text.res = std::make_unique<ResSys>(s_Text.dlg.get(), ResSys::kDefaultBuckets, ResSys::kDefaultBudget);
    auto* font = new CapturingFont(s_Text.res.get(), u"Fonts\\Normal.gs");
    if (!font->Load() || !font->GetGlyphSprite()) {
        delete font;
        return nullptr;
    }
    s_Text.font = font;
    // Words of two to nine letters and a space, 10,000 characters in all.
    static const char16_t kLetters[] = u"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0, w = 0; static_cast<int>(s_Text.text.size()) < kGlyphs; ++w) {
        const int length = 2 + (w * 7) % 8;
        for (int k = 0; k < length && static_cast<int>(s_Text.text.size()) < kGlyphs - 1; ++k, ++i)
            s_Text.text.push_back(kLetters[(i * 13) % 52]);
        s_Text.text.push_back(u' ');
    }
    return &s_Text;
}

IDirect3DDevice8* StartOrSkip(benchmark::State& state, Text*& text)
{
    if (!StartGlGraphics("bench_text", kWidth, kHeight)) {
        state.SkipWithError("no gl device");
        return nullptr;
    }
    text = Setup();
    if (!text) {
        state.SkipWithError("the staged font \"Fonts\\Normal.gs\" does not load");
        return nullptr;
    }
    return gGraphics.GetDirectXInfo()->TheD3DDevice();
}

void BeginFrame(IDirect3DDevice8* device)
{
    g_pRenderStateManager->RestoreDefaults(false);
    g_pRenderStateManager->ClearChangedFlags();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000040, 1.0f, 0);
    device->BeginScene();
    g_pRenderStateManager->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    g_pRenderStateManager->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
}

void EndFrame(IDirect3DDevice8* device)
{
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
}

// The whole text in a box as wide as the window and tall enough for all of it.
const ResFont::Box kBox{0, 0, kWidth, 100000};

void BM_FontTextFrame(benchmark::State& state)
{
    Text* text = nullptr;
    IDirect3DDevice8* device = StartOrSkip(state, text);
    if (!device)
        return;
    for (auto _ : state) {
        BeginFrame(device);
        text->font->DrawText(text->text.c_str(), kBox, ResFont::JUSTIFY_LEFT, -1, 0, 0, true, ResFont::kCaretColour,
                             nullptr);
        EndFrame(device);
    }
    state.counters["glyphs"] = double(text->text.size());
}

void BM_GlyphQuadsFrame(benchmark::State& state)
{
    Text* text = nullptr;
    IDirect3DDevice8* device = StartOrSkip(state, text);
    if (!device)
        return;
    text->font->m_bCapture = true;
    text->font->m_Quads.clear();
    text->font->DrawText(text->text.c_str(), kBox, ResFont::JUSTIFY_LEFT, -1, 0, 0, true, ResFont::kCaretColour,
                         nullptr);
    text->font->m_bCapture = false;
    cBillboardSprite* sprite = text->font->GetGlyphSprite();
    for (auto _ : state) {
        BeginFrame(device);
        for (const CapturingFont::Quad& q : text->font->m_Quads) {
            sprite->SetFrame(uint32_t(q.cell));
            sprite->AddQuad(&q.dest, nullptr, 0xFFFFFF, 255);
        }
        FlushQuads(sprite);
        EndFrame(device);
    }
    state.counters["glyphs"] = double(text->font->m_Quads.size());
}

BENCHMARK(BM_FontTextFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_GlyphQuadsFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred) {
                m_Times[run.benchmark_name()] = run.GetAdjustedRealTime();
                if (auto it = run.counters.find("glyphs"); it != run.counters.end())
                    m_Glyphs[run.benchmark_name()] = it->second;
            }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio() const
    {
        auto find = [](const std::map<std::string, double>& m, const char* prefix) {
            for (const auto& [name, value] : m)
                if (name.rfind(prefix, 0) == 0)
                    return value;
            return 0.0;
        };
        const double font = find(m_Times, "BM_FontTextFrame"), quads = find(m_Times, "BM_GlyphQuadsFrame");
        const double glyphs = find(m_Glyphs, "BM_FontTextFrame"), quadGlyphs = find(m_Glyphs, "BM_GlyphQuadsFrame");
        if (font > 0 && quads > 0)
            std::printf("frame: font %.3f ms (%.0f glyphs/s), sprite quads %.3f ms (%.0f glyphs/s), ratio %.3f\n",
                        font, glyphs / (font / 1000.0), quads, quadGlyphs / (quads / 1000.0), font / quads);
    }

private:
    std::map<std::string, double> m_Times;
    std::map<std::string, double> m_Glyphs;
};
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
