// mkart: paints the interface pictures of the title screen and the main menu.
//
//   mkart <output folder>
//
// writes, as 24-bit BMP files:
//   title.bmp       800 x 600: the title screen, a dusk sky over hills with a
//                   walled town on a crag, the game's name in gilded letters
//   menu_panel.bmp  320 x 400: the main menu's parchment panel in a stone frame
//   button_*.bmp    240 x 40 (the message boxes' 160 x 36 and 130 x 36): the
//                   menu buttons, carved wooden plaques with their gilded labels
// and for the front-end screens:
//   options_panel.bmp, messages_panel.bmp, noble_panel.bmp, editor_panel.bmp
//                   parchment sheets in
//                   stone frames with their headings and row labels inked on,
//                   and dark wells where lists and typed text show
//   radio_*.bmp     320 x 28: strips of four 80 x 28 cells (normal,
//                   highlighted, pressed in, disabled) for the on/off choices
//   credits_backdrop.bmp 800 x 600: a starry night over dark hills in a stone
//                   arch, for the rising credits
//   herald_marker.bmp 32 x 40: a small shield that marks a starting house
//   win.bmp, lose.bmp 200 x 90: the scoring screens' result, "Victory" or
//                   "Defeat" inked on a framed sheet
//   button_plain.bmp 240 x 40: a plaque without a label, for buttons whose
//                   text the game sets; prompt_bar.bmp 500 x 32: the well of
//                   the command prompt
// The pictures are drawn by code from a fixed seed: the output depends only on
// this program and the installed DejaVu fonts.
#include "ToolFiles.h"
#include "platform/font/FontFace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct Rgb
{
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class Picture
{
public:
    Picture(int w, int h) : m_w(w), m_h(h), m_px(static_cast<size_t>(w) * h, Rgb{0, 0, 0}) {}
    int W() const { return m_w; }
    int H() const { return m_h; }
    Rgb& At(int x, int y) { return m_px[static_cast<size_t>(y) * m_w + x]; }
    void Blend(int x, int y, Rgb c, float a)
    {
        if (x < 0 || y < 0 || x >= m_w || y >= m_h || a <= 0.0f)
            return;
        At(x, y) = Mix(At(x, y), c, std::min(a, 1.0f));
    }
    std::vector<uint8_t> Bmp() const
    {
        return Rgb24BmpBytes(m_w, m_h, [this](int x, int y, uint8_t rgb[3]) {
            const Rgb& c = m_px[static_cast<size_t>(y) * m_w + x];
            rgb[0] = Byte(c.r), rgb[1] = Byte(c.g), rgb[2] = Byte(c.b);
        });
    }

private:
    static uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
    int m_w, m_h;
    std::vector<Rgb> m_px;
};

// Value noise on a lattice, smoothly interpolated, summed over octaves.
float Hash(int x, int y, int seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }

float Noise(float x, float y, int seed)
{
    const int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    const float fx = Smooth(x - xi), fy = Smooth(y - yi);
    const float a = Hash(xi, yi, seed), b = Hash(xi + 1, yi, seed);
    const float c = Hash(xi, yi + 1, seed), d = Hash(xi + 1, yi + 1, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float Fbm(float x, float y, int seed, int octaves)
{
    float sum = 0.0f, amp = 0.5f, freq = 1.0f;
    for (int i = 0; i < octaves; ++i)
    {
        sum += amp * Noise(x * freq, y * freq, seed + i * 17);
        amp *= 0.5f;
        freq *= 2.0f;
    }
    return sum;
}

// Text drawn with an installed font: a dark outline, then the fill, whose
// colour runs from top to bottom between two colours.
void DrawText(Picture& pic, const cFontFace& face, const std::u16string& text, int centreX, int baseline, Rgb top,
              Rgb bottom, int outline, float shadow)
{
    const int width = face.TextWidth(text.c_str(), static_cast<int32_t>(text.size()));
    struct Pass
    {
        int dx, dy;
        bool fill;
        float alpha;
    };
    std::vector<Pass> passes;
    if (shadow > 0.0f)
        passes.push_back({outline + 3, outline + 4, false, shadow});
    for (int dy = -outline; dy <= outline; ++dy)
        for (int dx = -outline; dx <= outline; ++dx)
            if (dx * dx + dy * dy <= outline * outline && (dx || dy))
                passes.push_back({dx, dy, false, 0.9f});
    passes.push_back({0, 0, true, 1.0f});
    const int ascent = face.Ascent();
    for (const Pass& pass : passes)
    {
        int pen = centreX - width / 2;
        for (char16_t ch : text)
        {
            cGlyphBitmap g;
            if (face.Render(ch, g))
            {
                for (int y = 0; y < g.height; ++y)
                    for (int x = 0; x < g.width; ++x)
                    {
                        const float a = g.coverage[static_cast<size_t>(y) * g.width + x] / 255.0f;
                        const int px = pen + g.left + x + pass.dx;
                        const int py = baseline - g.top + y + pass.dy;
                        const float t = std::clamp(static_cast<float>(py - (baseline - ascent)) / ascent, 0.0f, 1.0f);
                        const Rgb fill = pass.fill ? Mix(top, bottom, t) : Rgb{0.10f, 0.06f, 0.03f};
                        pic.Blend(px, py, fill, a * pass.alpha);
                    }
            }
            pen += face.Advance(ch);
        }
    }
}

void PaintTitle(Picture& pic, const cFontFace* pTitleFont, const cFontFace* pSubFont)
{
    const int w = pic.W(), h = pic.H();
    const Rgb skyTop{0.10f, 0.12f, 0.30f}, skyMid{0.55f, 0.32f, 0.38f}, skyLow{0.98f, 0.66f, 0.36f};
    // Sky with a low sun and brushed clouds.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float t = static_cast<float>(y) / (h * 0.62f);
            Rgb c = t < 0.55f ? Mix(skyTop, skyMid, t / 0.55f) : Mix(skyMid, skyLow, std::min((t - 0.55f) / 0.45f, 1.0f));
            const float dx = (x - 560.0f) / w, dy = (y - 360.0f) / h;
            const float sun = std::exp(-(dx * dx + dy * dy) * 60.0f);
            c = Mix(c, Rgb{1.0f, 0.90f, 0.62f}, sun * 0.8f);
            const float cloud = Fbm(x / 160.0f, y / 38.0f, 7, 5);
            const float band = std::clamp((cloud - 0.52f) * 3.0f, 0.0f, 1.0f) * (1.0f - t * 0.6f);
            c = Mix(c, Mix(Rgb{0.95f, 0.62f, 0.55f}, Rgb{0.42f, 0.30f, 0.44f}, 1.0f - t), band * 0.55f);
            pic.At(x, y) = c;
        }
    // Three ranges of hills, paler with distance.
    const struct
    {
        float base, height, scale;
        Rgb colour;
        int seed;
    } kRanges[] = {{350.0f, 90.0f, 220.0f, {0.42f, 0.34f, 0.46f}, 3},
                   {410.0f, 80.0f, 160.0f, {0.25f, 0.24f, 0.30f}, 5},
                   {470.0f, 70.0f, 120.0f, {0.12f, 0.15f, 0.14f}, 9}};
    for (const auto& range : kRanges)
        for (int x = 0; x < w; ++x)
        {
            const int ridge = static_cast<int>(range.base - range.height * Fbm(x / range.scale, 0.5f, range.seed, 4));
            for (int y = std::max(ridge, 0); y < h; ++y)
            {
                const float shade = 0.85f + 0.3f * Fbm(x / 40.0f, y / 40.0f, range.seed + 1, 3);
                pic.At(x, y) = Rgb{range.colour.r * shade, range.colour.g * shade, range.colour.b * shade};
            }
        }
    // A walled town on a crag at the left: towers, wall and a keep, in silhouette
    // with lit windows.
    const Rgb stone{0.07f, 0.06f, 0.08f};
    auto fillRect = [&](int x0, int y0, int x1, int y1) {
        for (int y = std::max(y0, 0); y < std::min(y1, h); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, w); ++x)
                pic.At(x, y) = stone;
    };
    auto tower = [&](int x, int top, int width, int bottom) {
        fillRect(x, top, x + width, bottom);
        for (int i = 0; i < width; i += 8)
            fillRect(x + i, top - 7, x + i + 4, top);
        // A pointed roof.
        for (int r = 0; r < width; ++r)
        {
            const int peak = top - 8 - static_cast<int>((width / 2 - std::abs(r - width / 2)) * 1.6f);
            fillRect(x + r, peak, x + r + 1, top - 7);
        }
    };
    for (int x = 40; x < 330; ++x)
    {
        const int crag = 430 - static_cast<int>(30.0f * std::sin((x - 40) / 290.0f * 3.14159f)) -
                         static_cast<int>(14.0f * Fbm(x / 20.0f, 1.0f, 11, 3));
        fillRect(x, crag, x + 1, h);
    }
    fillRect(70, 360, 300, 420);
    for (int i = 70; i < 300; i += 10)
        fillRect(i, 352, i + 6, 360);
    tower(60, 320, 34, 420);
    tower(150, 270, 46, 420);
    tower(270, 330, 30, 420);
    tower(205, 300, 28, 420);
    const Rgb window{1.0f, 0.78f, 0.35f};
    const int kWindows[][2] = {{72, 340}, {166, 290}, {180, 320}, {166, 350}, {214, 320}, {280, 350}, {120, 385}, {240, 390}};
    for (const auto& wpos : kWindows)
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 4; ++x)
                pic.Blend(wpos[0] + x, wpos[1] + y, window, 0.95f);
    // Foreground meadow and a darker frame (vignette), with brush grain over all.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            Rgb& c = pic.At(x, y);
            if (y > 520)
            {
                const float grass = Fbm(x / 9.0f, y / 30.0f, 21, 3);
                const Rgb meadow{0.10f + 0.08f * grass, 0.16f + 0.10f * grass, 0.07f};
                c = Mix(c, meadow, std::clamp((y - 520) / 40.0f, 0.0f, 1.0f));
            }
            const float vx = (x - w / 2.0f) / (w / 2.0f), vy = (y - h / 2.0f) / (h / 2.0f);
            const float vignette = std::clamp(1.0f - 0.45f * (vx * vx + vy * vy), 0.0f, 1.0f);
            const float grain = 0.94f + 0.12f * Fbm(x / 3.0f + y / 7.0f, y / 3.0f, 31, 2);
            c = Rgb{c.r * vignette * grain, c.g * vignette * grain, c.b * vignette * grain};
        }
    if (pTitleFont)
        DrawText(pic, *pTitleFont, u"Tessarand", w / 2, 170, Rgb{1.0f, 0.93f, 0.62f}, Rgb{0.80f, 0.52f, 0.16f}, 4,
                 0.6f);
    if (pSubFont)
        DrawText(pic, *pSubFont, u"A Chronicle of Crowns and Castles", w / 2, 222, Rgb{0.96f, 0.90f, 0.78f},
                 Rgb{0.86f, 0.76f, 0.60f}, 2, 0.4f);
}

// Parchment with fibres and stains inside a frame of grey stone blocks.
void PaintPanel(Picture& pic, int frame)
{
    const int w = pic.W(), h = pic.H();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool inFrame = x < frame || y < frame || x >= w - frame || y >= h - frame;
            Rgb c;
            if (inFrame)
            {
                // Blocks of 40 x 20 in running bond, mortar between them.
                const int row = y / 20;
                const int bx = (x + (row % 2) * 20) % 40, by = y % 20;
                const bool mortar = bx < 2 || by < 2;
                const float n = Fbm(x / 6.0f, y / 6.0f, 41, 3);
                const float g = mortar ? 0.22f : 0.42f + 0.22f * n;
                c = Rgb{g, g * 0.97f, g * 0.92f};
                // Light from the top left on the blocks' edges.
                if (!mortar && (bx < 5 || by < 4))
                    c = Mix(c, Rgb{0.75f, 0.73f, 0.70f}, 0.35f);
                if (!mortar && (bx > 36 || by > 17))
                    c = Mix(c, Rgb{0.1f, 0.1f, 0.1f}, 0.35f);
            }
            else
            {
                const float fibre = Fbm(x / 50.0f, y / 4.0f, 51, 4);
                const float stain = Fbm(x / 90.0f, y / 90.0f, 53, 4);
                c = Mix(Rgb{0.93f, 0.84f, 0.64f}, Rgb{0.78f, 0.63f, 0.40f}, std::clamp(stain * 1.3f - 0.25f, 0.0f, 1.0f));
                c = Mix(c, Rgb{0.70f, 0.56f, 0.36f}, fibre * 0.25f);
                // Darkened edges where the parchment meets the stone.
                const int d = std::min({x - frame, y - frame, w - frame - 1 - x, h - frame - 1 - y});
                c = Mix(c, Rgb{0.35f, 0.22f, 0.10f}, std::clamp(1.0f - d / 14.0f, 0.0f, 1.0f) * 0.55f);
            }
            pic.At(x, y) = c;
        }
}

// A wooden plaque with grain, a bevel and an inlaid gold line.
void PaintButton(Picture& pic)
{
    const int w = pic.W(), h = pic.H();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float grain = Fbm(x / 60.0f, y / 2.5f, 61, 4);
            Rgb c = Mix(Rgb{0.42f, 0.24f, 0.11f}, Rgb{0.62f, 0.38f, 0.18f}, grain);
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            if (edge < 3)
                c = (x < 3 || y < 3) && x + y < w + h - 8 ? Mix(c, Rgb{0.9f, 0.75f, 0.5f}, 0.45f)
                                                           : Mix(c, Rgb{0.1f, 0.05f, 0.02f}, 0.6f);
            else if (edge == 5)
                c = Mix(c, Rgb{0.95f, 0.78f, 0.35f}, 0.7f);
            pic.At(x, y) = c;
        }
}

// A well for text: a dark inset with a thin gilt rim.
void PaintWell(Picture& pic, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const int edge = std::min({x - x0, y - y0, x1 - 1 - x, y1 - 1 - y});
            const float n = Fbm(x / 30.0f, y / 30.0f, 71, 3);
            Rgb c{0.13f + 0.05f * n, 0.09f + 0.03f * n, 0.06f};
            if (edge < 2)
                c = Rgb{0.78f, 0.60f, 0.28f};
            else if (edge < 6)
                c = Mix(c, Rgb{0.02f, 0.01f, 0.0f}, (6 - edge) / 6.0f);
            pic.At(x, y) = c;
        }
}

// Ink on parchment: a dark brown fill without an outline.
void DrawInk(Picture& pic, const cFontFace* pFace, const std::u16string& text, int x, int baseline, bool bCentre)
{
    if (!pFace)
        return;
    const int width = pFace->TextWidth(text.c_str(), static_cast<int32_t>(text.size()));
    DrawText(pic, *pFace, text, bCentre ? x : x + width / 2, baseline, Rgb{0.30f, 0.16f, 0.06f}, Rgb{0.22f, 0.10f, 0.04f},
             0, 0.0f);
}

// One on/off choice: four cells of a wooden toggle in its states.
void PaintRadioStrip(Picture& pic, const cFontFace* pFace, const std::u16string& label)
{
    const int cell = pic.W() / 4, h = pic.H();
    for (int state = 0; state < 4; ++state)
    {
        Picture one(cell, h);
        PaintButton(one);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < cell; ++x)
            {
                Rgb& c = one.At(x, y);
                if (state == 1)
                    c = Mix(c, Rgb{1.0f, 0.85f, 0.55f}, 0.25f);
                else if (state == 2)
                    c = Mix(c, Rgb{0.10f, 0.05f, 0.02f}, 0.55f);
                else if (state == 3)
                {
                    const float g = (c.r + c.g + c.b) / 3.0f;
                    c = Rgb{g, g, g};
                }
            }
        if (pFace)
        {
            const Rgb top = state == 2 ? Rgb{1.0f, 0.95f, 0.55f} : state == 3 ? Rgb{0.6f, 0.6f, 0.6f} : Rgb{0.95f, 0.85f, 0.6f};
            const Rgb bottom = state == 2 ? Rgb{1.0f, 0.75f, 0.20f} : state == 3 ? Rgb{0.45f, 0.45f, 0.45f} : Rgb{0.75f, 0.55f, 0.25f};
            DrawText(one, *pFace, label, cell / 2, h / 2 + 6, top, bottom, 1, 0.0f);
        }
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < cell; ++x)
                pic.At(state * cell + x, y) = one.At(x, y);
    }
}

void PaintCreditsBackdrop(Picture& pic)
{
    const int w = pic.W(), h = pic.H();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float t = static_cast<float>(y) / h;
            Rgb c = Mix(Rgb{0.02f, 0.03f, 0.09f}, Rgb{0.10f, 0.08f, 0.18f}, t);
            const float star = Hash(x, y, 91);
            if (star > 0.9985f)
                c = Mix(c, Rgb{1.0f, 0.95f, 0.85f}, (star - 0.9985f) / 0.0015f);
            const int ridge = static_cast<int>(540 - 50 * Fbm(x / 140.0f, 0.3f, 93, 4));
            if (y > ridge)
                c = Rgb{0.03f, 0.03f, 0.05f};
            // A stone arch round the scroll: pillars at the sides, a lintel above.
            const bool pillar = x < 70 || x >= w - 70;
            const bool lintel = y < 40;
            if (pillar || lintel)
            {
                const int row = y / 24;
                const int bx = (x + (row % 2) * 18) % 36, by = y % 24;
                const bool mortar = bx < 2 || by < 2;
                const float n = Fbm(x / 6.0f, y / 6.0f, 95, 3);
                const float g = mortar ? 0.10f : 0.24f + 0.14f * n;
                c = Rgb{g, g * 0.96f, g * 0.9f};
            }
            const float vx = (x - w / 2.0f) / (w / 2.0f), vy = (y - h / 2.0f) / (h / 2.0f);
            const float v = std::clamp(1.0f - 0.35f * (vx * vx + vy * vy), 0.0f, 1.0f);
            pic.At(x, y) = Rgb{c.r * v, c.g * v, c.b * v};
        }
}

void PaintMarker(Picture& pic)
{
    const int w = pic.W(), h = pic.H();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // A heater shield: straight top, round to a point at the bottom.
            const float fx = (x + 0.5f - w / 2.0f) / (w / 2.0f), fy = (y + 0.5f) / h;
            const float half = fy < 0.45f ? 1.0f : std::sqrt(std::max(0.0f, 1.0f - ((fy - 0.45f) / 0.55f) * ((fy - 0.45f) / 0.55f)));
            Rgb c{0.14f, 0.10f, 0.06f};  // the dark well around it
            if (std::fabs(fx) < half)
            {
                c = std::fabs(fx) > half - 0.18f || fy < 0.08f ? Rgb{0.85f, 0.66f, 0.25f} : Rgb{0.55f, 0.10f, 0.10f};
                if (std::fabs(fx) < 0.12f && fy > 0.2f && fy < 0.8f)
                    c = Rgb{0.95f, 0.80f, 0.35f};
            }
            pic.At(x, y) = c;
        }
}

bool Write(const std::string& folder, const char* name, const Picture& pic)
{
    return WriteToolOutput(folder + "/" + name, pic.Bmp());
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkart <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string serif = cFontFace::FindFontFile("DejaVuSerif-Bold.ttf");
    const std::string serifBook = cFontFace::FindFontFile("DejaVuSerif.ttf");
    std::unique_ptr<cFontFace> pTitleFont = serif.empty() ? nullptr : cFontFace::Open(serif, -96);
    std::unique_ptr<cFontFace> pSubFont = serifBook.empty() ? nullptr : cFontFace::Open(serifBook, -24);
    if (!pTitleFont)
        std::fprintf(stderr, "mkart: no DejaVu serif font; the title is drawn without its name\n");

    Picture title(800, 600);
    PaintTitle(title, pTitleFont.get(), pSubFont.get());
    Picture panel(320, 400);
    PaintPanel(panel, 20);
    bool ok = Write(folder, "title.bmp", title) && Write(folder, "menu_panel.bmp", panel);
    std::unique_ptr<cFontFace> pLabelFont = serif.empty() ? nullptr : cFontFace::Open(serif, -20);
    const struct
    {
        const char* file;
        const char16_t* label;
        int width, height;
    } kButtons[] = {{"button_newgame.bmp", u"New Game", 240, 40}, {"button_loadgame.bmp", u"Load Game", 240, 40},
                    {"button_options.bmp", u"Options", 240, 40},  {"button_credits.bmp", u"Credits", 240, 40},
                    {"button_quit.bmp", u"Quit", 240, 40},        {"button_resume.bmp", u"Resume", 240, 40},
                    {"button_ok.bmp", u"OK", 160, 36},            {"button_yes.bmp", u"Yes", 130, 36},
                    {"button_no.bmp", u"No", 130, 36}};
    // The screens' buttons; the player-setup row takes four narrower ones.
    std::unique_ptr<cFontFace> pSmallLabelFont = serif.empty() ? nullptr : cFontFace::Open(serif, -17);
    const struct
    {
        const char* file;
        const char16_t* label;
        int width;
    } kScreenButtons[] = {{"button_back.bmp", u"Back", 240},          {"button_save.bmp", u"Save", 240},
                          {"button_nobles.bmp", u"Noble Profiles", 240}, {"button_newnoble.bmp", u"New Noble", 175},
                          {"button_edit.bmp", u"Edit Noble", 175},      {"button_delete.bmp", u"Delete Noble", 175},
                          {"button_back_small.bmp", u"Back", 175},
                          {"button_messages.bmp", u"Messages", 240}};
    for (const auto& b : kScreenButtons)
    {
        Picture button(b.width, 40);
        PaintButton(button);
        const cFontFace* pFace = b.width < 240 ? pSmallLabelFont.get() : pLabelFont.get();
        if (pFace)
            DrawText(button, *pFace, b.label, b.width / 2, 27, Rgb{1.0f, 0.92f, 0.60f}, Rgb{0.85f, 0.60f, 0.22f}, 1, 0.0f);
        ok = ok && Write(folder, b.file, button);
    }
    std::unique_ptr<cFontFace> pHeadFont = serif.empty() ? nullptr : cFontFace::Open(serif, -34);
    std::unique_ptr<cFontFace> pInkFont = serifBook.empty() ? nullptr : cFontFace::Open(serifBook, -20);
    std::unique_ptr<cFontFace> pRadioFont = serif.empty() ? nullptr : cFontFace::Open(serif, -16);
    // The options sheet (600 x 480 on screen): a heading and one label per row.
    Picture options(600, 480);
    PaintPanel(options, 20);
    DrawInk(options, pHeadFont.get(), u"Options", 300, 72, true);
    const char16_t* const kRows[] = {u"Sounds", u"Music", u"Sound quality", u"Mouse help",
                                     u"Autosave", u"Mipmapping", u"Intro movies"};
    for (int i = 0; i < 7; ++i)
        DrawInk(options, pInkFont.get(), kRows[i], 60, 124 + i * 40, false);
    DrawInk(options, pInkFont.get(), u"Game speed", 60, 404, false);
    PaintWell(options, 300, 380, 520, 430);
    ok = ok && Write(folder, "options_panel.bmp", options);
    // The message options sheet (600 x 480): which messages the game shows.
    Picture messages(600, 480);
    PaintPanel(messages, 20);
    DrawInk(messages, pHeadFont.get(), u"Messages", 300, 72, true);
    const char16_t* const kKinds[] = {u"Battles", u"Battle results", u"World events", u"Supply",
                                      u"Sieges",  u"Politics",       u"Vassals",      u"Church",
                                      u"Ratings", u"Spoken messages"};
    for (int i = 0; i < 10; ++i)
        DrawInk(messages, pInkFont.get(), kKinds[i], 60, 118 + i * 34, false);
    ok = ok && Write(folder, "messages_panel.bmp", messages);
    // The player-setup sheet (full screen): the list of nobles and the map.
    Picture nobles(800, 600);
    PaintPanel(nobles, 24);
    DrawInk(nobles, pHeadFont.get(), u"Noble Profiles", 400, 84, true);
    DrawInk(nobles, pInkFont.get(), u"Choose the noble you will play as", 230, 130, true);
    PaintWell(nobles, 60, 150, 400, 492);
    PaintWell(nobles, 440, 150, 760, 492);
    ok = ok && Write(folder, "noble_panel.bmp", nobles);
    // The noble editor's sheet (600 x 400 on screen).
    Picture editor(600, 400);
    PaintPanel(editor, 20);
    DrawInk(editor, pHeadFont.get(), u"Your Noble", 300, 80, true);
    DrawInk(editor, pInkFont.get(), u"Name", 60, 160, false);
    PaintWell(editor, 180, 130, 540, 175);
    DrawInk(editor, pInkFont.get(), u"Saved games and campaigns stay with this name.", 300, 240, true);
    ok = ok && Write(folder, "editor_panel.bmp", editor);
    const struct
    {
        const char* file;
        const char16_t* label;
    } kRadios[] = {{"radio_on.bmp", u"On"}, {"radio_off.bmp", u"Off"}, {"radio_high.bmp", u"High"}, {"radio_low.bmp", u"Low"}};
    for (const auto& r : kRadios)
    {
        Picture strip(320, 28);
        PaintRadioStrip(strip, pRadioFont.get(), r.label);
        ok = ok && Write(folder, r.file, strip);
    }
    Picture plain(240, 40);
    PaintButton(plain);
    Picture prompt(500, 32);
    PaintWell(prompt, 0, 0, 500, 32);
    ok = ok && Write(folder, "button_plain.bmp", plain) && Write(folder, "prompt_bar.bmp", prompt);
    Picture backdrop(800, 600);
    PaintCreditsBackdrop(backdrop);
    Picture marker(32, 40);
    PaintMarker(marker);
    ok = ok && Write(folder, "credits_backdrop.bmp", backdrop) && Write(folder, "herald_marker.bmp", marker);
    // The scoring screens' result pictures: a small framed sheet with the word.
    for (const auto& [file, word] : {std::pair{"win.bmp", u"Victory"}, std::pair{"lose.bmp", u"Defeat"}})
    {
        Picture result(200, 90);
        PaintPanel(result, 10);
        DrawInk(result, pHeadFont.get(), word, 100, 58, true);
        ok = ok && Write(folder, file, result);
    }
    for (const auto& b : kButtons)
    {
        Picture button(b.width, b.height);
        PaintButton(button);
        if (pLabelFont)
            DrawText(button, *pLabelFont, b.label, b.width / 2, b.height / 2 + 7, Rgb{1.0f, 0.92f, 0.60f},
                     Rgb{0.85f, 0.60f, 0.22f}, 1, 0.0f);
        ok = ok && Write(folder, b.file, button);
    }
    return ok ? 0 : 1;
}
