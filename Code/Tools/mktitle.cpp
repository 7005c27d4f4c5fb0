// mktitle: draws the pictures and the sound track of the title movie.
//
//   mktitle FOLDER
//
// writes FOLDER/title%03d.ppm, the movie's pictures (640 x 480, 15 a second,
// 4 seconds: a castle on its hill at dusk under a sinking sun, its banners
// waving, its windows lit one by one, the stars coming out and the game's
// name fading in over it), and FOLDER/title.wav, its sound track (22050 Hz
// mono: a soft chord that swells, then a horn call as the name appears).
// Data/binks/movies.sh turns them into the movie with ffmpeg. The output
// depends only on the code and the installed DejaVu serif font.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "platform/font/FontFace.h"
#include "ToolFiles.h"

namespace
{
constexpr int kTitleWidth = 640, kTitleHeight = 480;
constexpr int kTitleSuper = 2;  // pictures are drawn at twice the size and averaged down
constexpr int kTitleFps = 15;
constexpr double kTitleSeconds = 4.0;
constexpr int kTitleFrames = int(kTitleFps * kTitleSeconds);
constexpr int kTitleRate = 22050;
constexpr double kTitlePi = 3.14159265358979323846;

struct TitleColour
{
    double r, g, b;
};

TitleColour Mix(const TitleColour& a, const TitleColour& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

TitleColour Hex(uint32_t rgb)
{
    return {double((rgb >> 16) & 0xFF), double((rgb >> 8) & 0xFF), double(rgb & 0xFF)};
}

double Smooth(double from, double to, double t)
{
    const double x = std::clamp((t - from) / (to - from), 0.0, 1.0);
    return x * x * (3 - 2 * x);
}

// A small deterministic generator for the stars and the window flicker.
uint32_t Hash(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

class Canvas
{
public:
    Canvas(int w, int h) : m_w(w), m_h(h), m_px(size_t(w) * h) {}
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    TitleColour& At(int x, int y) { return m_px[size_t(y) * m_w + x]; }
    void Blend(int x, int y, const TitleColour& c, double alpha)
    {
        if (x < 0 || y < 0 || x >= m_w || y >= m_h || alpha <= 0)
            return;
        TitleColour& p = At(x, y);
        p = Mix(p, c, alpha);
    }
    void Rect(double x0, double y0, double x1, double y1, const TitleColour& c)
    {
        const int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
        const int ix1 = std::min(m_w, int(std::ceil(x1))), iy1 = std::min(m_h, int(std::ceil(y1)));
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x)
                At(x, y) = c;
    }
    // A triangle with a horizontal base from (cx - half, base) to (cx + half, base) and its tip at (cx, tip).
    void Spire(double cx, double half, double base, double tip, const TitleColour& c)
    {
        for (int y = std::max(0, int(tip)); y < std::min(m_h, int(base)); ++y)
        {
            const double w = half * (double(y) - tip) / (base - tip);
            for (int x = std::max(0, int(cx - w)); x < std::min(m_w, int(cx + w) + 1); ++x)
                At(x, y) = c;
        }
    }
    void Disc(double cx, double cy, double radius, const TitleColour& c, double alpha)
    {
        for (int y = std::max(0, int(cy - radius)); y < std::min(m_h, int(cy + radius) + 1); ++y)
            for (int x = std::max(0, int(cx - radius)); x < std::min(m_w, int(cx + radius) + 1); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius)
                    Blend(x, y, c, alpha);
    }

private:
    int m_w, m_h;
    std::vector<TitleColour> m_px;
};

// A wall with crenellations along its top.
void Wall(Canvas& c, double x0, double x1, double top, double bottom, double merlon, const TitleColour& colour)
{
    c.Rect(x0, top, x1, bottom, colour);
    for (double x = x0; x + merlon * 0.6 <= x1; x += merlon * 1.6)
        c.Rect(x, top - merlon, x + merlon, top, colour);
}

// A banner on a pole whose top is at (x, y), waving with time t.
void Banner(Canvas& c, double x, double y, double length, double height, double t, double phase,
            const TitleColour& field, const TitleColour& stripe, const TitleColour& pole)
{
    c.Rect(x - 2, y, x + 2, y + height * 2.6, pole);
    for (int u = 0; u < int(length); ++u)
    {
        const double f = double(u) / length;
        const double wave = std::sin(2 * kTitlePi * (f * 1.3 - t * 1.4) + phase) * height * 0.22 * f;
        const double top = y + 2 + wave + f * height * 0.12;
        const double h = height * (1.0 - 0.35 * f);  // a pennant narrows toward its end
        for (int v = 0; v < int(h); ++v)
        {
            const double g = double(v) / h;
            const bool band = g > 0.4 && g < 0.6;
            // Folds catch the light of the sunset.
            const double shade = 0.75 + 0.25 * std::cos(2 * kTitlePi * (f * 1.3 - t * 1.4) + phase);
            TitleColour col = band ? stripe : field;
            col = {col.r * shade, col.g * shade, col.b * shade};
            c.Blend(int(x + 2 + u), int(top + v), col, 1.0);
        }
    }
}

void DrawSky(Canvas& c, double t, double horizon)
{
    const double dusk = Smooth(0.0, kTitleSeconds, t);  // the evening deepens
    const TitleColour zenith = Mix(Hex(0x1c2450), Hex(0x0a0c22), dusk);
    const TitleColour middle = Mix(Hex(0x6a3a6e), Hex(0x3a2250), dusk);
    const TitleColour low = Mix(Hex(0xf0904a), Hex(0xc05a3a), dusk);
    for (int y = 0; y < c.Height(); ++y)
    {
        const double v = double(y) / horizon;
        const TitleColour col = v < 0.55 ? Mix(zenith, middle, v / 0.55) : Mix(middle, low, (v - 0.55) / 0.45);
        for (int x = 0; x < c.Width(); ++x)
            c.At(x, y) = col;
    }
    // The stars come out from the top.
    const double stars = Smooth(0.8, 3.5, t);
    for (uint32_t i = 0; i < 140; ++i)
    {
        const uint32_t h = Hash(i * 2654435761u + 17);
        const int x = int(h % uint32_t(c.Width()));
        const int y = int((h >> 12) % uint32_t(horizon * 0.6));
        const double twinkle = 0.6 + 0.4 * std::sin(t * 5.0 + double(h % 628) * 0.01);
        const double bright = stars * twinkle * (1.0 - double(y) / (horizon * 0.6));
        c.Disc(x, y, 1.6 * kTitleSuper * (0.5 + double(h % 3) * 0.25), Hex(0xfff4d8), bright);
    }
    // The sun sinks behind the far hills, its glow fading.
    const double sunY = horizon * (0.78 + 0.22 * Smooth(0.0, kTitleSeconds, t));
    const double sunX = c.Width() * 0.72;
    const double radius = 34.0 * kTitleSuper;
    for (int k = 6; k >= 1; --k)
        c.Disc(sunX, sunY, radius * (1.0 + k * 0.5), Hex(0xffb060), 0.05 * (1.0 - 0.5 * dusk));
    c.Disc(sunX, sunY, radius, Hex(0xffd27a), 1.0);
}

void DrawLand(Canvas& c, double horizon)
{
    const TitleColour far = Hex(0x3a2448), near = Hex(0x1a1226), ground = Hex(0x0e0a16);
    for (int x = 0; x < c.Width(); ++x)
    {
        const double u = double(x) / c.Width();
        const double hill1 = horizon - (28 + 18 * std::sin(u * 7.1 + 1.3) + 10 * std::sin(u * 17.0)) * kTitleSuper;
        const double hill2 = horizon + (30 - 38 * std::exp(-std::pow((u - 0.38) / 0.22, 2))) * kTitleSuper +
                             6 * std::sin(u * 23.0) * kTitleSuper;
        for (int y = std::max(0, int(hill1)); y < c.Height(); ++y)
            c.At(x, y) = y >= hill2 ? (y > horizon + 60 * kTitleSuper ? ground : near) : far;
    }
}

void DrawCastle(Canvas& c, double t, int frame)
{
    const double s = kTitleSuper;
    const TitleColour stone = Hex(0x0b0812);
    const double base = 372 * s;  // the hilltop the castle stands on
    // Curtain wall, gate house, keep and four towers.
    Wall(c, 150 * s, 400 * s, 300 * s, base, 7 * s, stone);
    Wall(c, 225 * s, 325 * s, 260 * s, base, 8 * s, stone);  // the gate house
    Wall(c, 245 * s, 305 * s, 190 * s, 262 * s, 7 * s, stone);  // the keep
    const double towers[][3] = {{150, 250, 14}, {400, 250, 14}, {205, 225, 12}, {345, 225, 12}};
    for (const auto& tw : towers)
    {
        c.Rect((tw[0] - tw[2]) * s, tw[1] * s, (tw[0] + tw[2]) * s, base, stone);
        c.Spire(tw[0] * s, (tw[2] + 4) * s, tw[1] * s + 1, (tw[1] - 46) * s, stone);
    }
    c.Spire(275 * s, 36 * s, 190 * s + 1, 138 * s, stone);  // the keep's roof
    // The gate: a dark arch showing the dusk behind the castle.
    const TitleColour dark = Hex(0x24162e);
    c.Rect(262 * s, 330 * s, 288 * s, base, dark);
    c.Disc(275 * s, 330 * s, 13 * s, dark, 1.0);
    // Windows light up one after another and flicker.
    const double windows[][2] = {{150, 270}, {400, 270}, {205, 245}, {345, 245}, {262, 210},
                                 {288, 210}, {275, 235}, {240, 285}, {310, 285}, {150, 320}};
    for (int i = 0; i < 10; ++i)
    {
        const double lit = Smooth(0.4 + i * 0.22, 0.7 + i * 0.22, t);
        const double flicker = 0.8 + 0.2 * double(Hash(uint32_t(frame * 31 + i)) % 100) / 100.0;
        const double wx = windows[i][0] * s, wy = windows[i][1] * s;
        for (int y = int(wy); y < int(wy + 9 * s); ++y)
            for (int x = int(wx - 2.5 * s); x < int(wx + 2.5 * s); ++x)
                c.Blend(x, y, Hex(0xffc45a), lit * flicker);
    }
    // The banners of the house on the towers and the keep.
    const TitleColour red = Hex(0xa8202a), gold = Hex(0xe0b040), blue = Hex(0x24408c), pole = Hex(0x1a1418);
    Banner(c, 150 * s, 160 * s, 46 * s, 20 * s, t, 0.0, red, gold, pole);
    Banner(c, 400 * s, 160 * s, 46 * s, 20 * s, t, 1.7, red, gold, pole);
    Banner(c, 275 * s, 96 * s, 60 * s, 26 * s, t, 0.9, blue, gold, pole);
}

// The game's name, centred at height y, with its shadow, at opacity alpha.
void DrawName(Canvas& c, const cFontFace& face, double y, double alpha)
{
    if (alpha <= 0)
        return;
    const std::u16string name = u"TESSARAND";
    const int32_t width = face.TextWidth(name.data(), int32_t(name.size()));
    const double spacing = 6.0 * kTitleSuper;
    const double total = width + spacing * double(name.size() - 1);
    for (int pass = 0; pass < 2; ++pass)
    {
        const double offset = pass == 0 ? 3.0 * kTitleSuper : 0.0;
        const TitleColour colour = pass == 0 ? Hex(0x100808) : Hex(0xf0c860);
        double pen = (c.Width() - total) / 2 + offset;
        for (char16_t ch : name)
        {
            cGlyphBitmap g;
            if (face.Render(ch, g))
                for (int gy = 0; gy < g.height; ++gy)
                    for (int gx = 0; gx < g.width; ++gx)
                    {
                        const double cover = g.coverage[size_t(gy) * g.width + gx] / 255.0;
                        // The gold darkens toward the letters' feet.
                        const double shade = pass == 0 ? 1.0 : 1.0 - 0.35 * double(gy) / std::max(1, g.height);
                        const TitleColour col{colour.r * shade, colour.g * shade, colour.b * shade};
                        c.Blend(int(pen) + g.left + gx, int(y + offset) - g.top + gy, col,
                                cover * alpha * (pass == 0 ? 0.8 : 1.0));
                    }
            pen += face.Advance(ch) + spacing;
        }
    }
}

bool WritePicture(const std::string& path, Canvas& c, double brightness)
{
    std::vector<uint8_t> out;
    out.reserve(size_t(kTitleWidth) * kTitleHeight * 3);
    for (int y = 0; y < kTitleHeight; ++y)
        for (int x = 0; x < kTitleWidth; ++x)
        {
            TitleColour sum{0, 0, 0};
            for (int j = 0; j < kTitleSuper; ++j)
                for (int i = 0; i < kTitleSuper; ++i)
                {
                    const TitleColour& p = c.At(x * kTitleSuper + i, y * kTitleSuper + j);
                    sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
                }
            const double n = double(kTitleSuper * kTitleSuper);
            for (double v : {sum.r, sum.g, sum.b})
                out.push_back(uint8_t(std::clamp(v / n * brightness + 0.5, 0.0, 255.0)));
        }
    std::ofstream f(path, std::ios::binary);
    f << "P6\n" << kTitleWidth << " " << kTitleHeight << "\n255\n";
    f.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    return bool(f);
}

// A horn-like note: a few harmonics under a soft attack and a long decay.
double Horn(double t, double frequency, double start, double length)
{
    const double x = t - start;
    if (x < 0 || x > length + 1.2)
        return 0;
    const double envelope = std::min(1.0, x / 0.06) * (x < length ? 1.0 : std::exp(-(x - length) * 4.0));
    double v = 0;
    const double harmonics[] = {1.0, 0.55, 0.32, 0.18, 0.09};
    for (int k = 0; k < 5; ++k)
        v += harmonics[k] * std::sin(2 * kTitlePi * frequency * (k + 1) * x);
    return v * envelope * (1.0 + 0.03 * std::sin(2 * kTitlePi * 5.0 * x));
}

bool WriteSoundTrack(const std::string& path)
{
    const int n = int(kTitleSeconds * kTitleRate);
    std::vector<int16_t> samples(static_cast<size_t>(n));
    // The horn call of D major as the name appears.
    const double calls[][3] = {{293.66, 1.6, 0.30}, {369.99, 1.95, 0.30}, {440.00, 2.3, 0.30}, {587.33, 2.65, 1.3}};
    for (int i = 0; i < n; ++i)
    {
        const double t = double(i) / kTitleRate;
        // A low chord that swells from silence and fades at the end.
        const double swell = Smooth(0.0, 1.5, t) * (1.0 - Smooth(kTitleSeconds - 1.2, kTitleSeconds, t));
        double v = 0.10 * swell *
                   (std::sin(2 * kTitlePi * 146.83 * t) + 0.8 * std::sin(2 * kTitlePi * 220.0 * t) +
                    0.6 * std::sin(2 * kTitlePi * 293.66 * t + 0.5 * std::sin(2 * kTitlePi * 0.7 * t)));
        for (const auto& call : calls)
            v += 0.11 * Horn(t, call[0], call[1], call[2]);
        v *= 1.0 - Smooth(kTitleSeconds - 0.4, kTitleSeconds, t);
        samples[size_t(i)] = int16_t(std::clamp(v, -1.0, 1.0) * 30000.0);
    }
    return WriteToolOutput(path, MonoWavBytes(samples, kTitleRate));
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mktitle FOLDER\n  writes FOLDER/title000.ppm .. and FOLDER/title.wav\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::string fontFile = cFontFace::FindFontFile("DejaVuSerif-Bold.ttf");
    std::unique_ptr<cFontFace> face = fontFile.empty() ? nullptr : cFontFace::Open(fontFile, -52 * kTitleSuper);
    if (!face)
    {
        std::fprintf(stderr, "mktitle: the font DejaVuSerif-Bold.ttf is not installed\n");
        return 1;
    }
    Canvas canvas(kTitleWidth * kTitleSuper, kTitleHeight * kTitleSuper);
    const double horizon = 330.0 * kTitleSuper;
    for (int frame = 0; frame < kTitleFrames; ++frame)
    {
        const double t = double(frame) / kTitleFps;
        DrawSky(canvas, t, horizon);
        DrawLand(canvas, horizon);
        DrawCastle(canvas, t, frame);
        DrawName(canvas, *face, 78.0 * kTitleSuper, Smooth(1.5, 3.0, t));
        // The picture comes up out of the dark.
        const double brightness = 0.25 + 0.75 * Smooth(0.0, 1.0, t);
        char name[32];
        std::snprintf(name, sizeof name, "/title%03d.ppm", frame);
        if (!WritePicture(folder + name, canvas, brightness))
        {
            std::fprintf(stderr, "mktitle: cannot write %s%s\n", folder.c_str(), name);
            return 1;
        }
    }
    if (!WriteSoundTrack(folder + "/title.wav"))
    {
        std::fprintf(stderr, "mktitle: cannot write %s/title.wav\n", folder.c_str());
        return 1;
    }
    return 0;
}
