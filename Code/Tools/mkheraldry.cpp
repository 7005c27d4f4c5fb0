// Draws the heraldry pictures the game ships and writes them as ".gr2"
// pictures under <output folder>/graphics/heraldry/:
//   Heraldry64_Gold.gr2, Heraldry64_White.gr2            40 cells of 64 pixels
//   Heraldry_GoldSymbols128.gr2, Heraldry_WhiteSymbols128.gr2   40 cells of 128
//   Blank_Shield128.gr2   the shield of a house not set up yet
//   Shield_Backdrop.gr2   the shadow and edge behind a shield
//   Shield_Color.gr2      the field of a shield, white, tinted with a house's colour
// A cell holds one design of the pattern list (an ordinary, a division of the
// field or a charge) and the shield's rim in the trim's metal, gold or silver,
// on a transparent ground: the house's colour shows through as the field.
// Cells are 8 a row, 5 rows; cell p at column p % 8, row p / 8.
//
// mkheraldry <output folder>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <tuple>
#include <string>
#include <vector>

#include "GltfModelBuilder.h"
#include "ToolFiles.h"

namespace
{
constexpr int kColumns = 8;
constexpr int kRows = 5;
constexpr int kPatterns = kColumns * kRows;
constexpr float kPi = 3.14159265f;

// Unit coordinates of a cell: u right, v down, both 0..1.
using Shape = std::function<bool(float u, float v)>;

// The heater shield: straight sides down to v 0.55, then curving to the point.
float HalfWidth(float v)
{
    if (v < 0.06f || v > 0.96f)
        return -1.0f;
    if (v <= 0.55f)
        return 0.41f;
    const float t = (v - 0.55f) / 0.41f;
    return 0.41f * std::pow(std::max(0.0f, 1.0f - t * t), 0.6f) * (1.0f - 0.15f * t);
}
bool InShield(float u, float v, float inset = 0.0f)
{
    const float w = HalfWidth(v - inset * 0.3f) - inset;
    return w > 0.0f && std::fabs(u - 0.5f) <= w && v >= 0.06f + inset;
}
// The rim: the band along the shield's edge.
bool InRim(float u, float v) { return InShield(u, v) && !InShield(u, v, 0.045f); }

bool Band(float d, float half) { return std::fabs(d) <= half; }
float Dist(float u, float v, float cu, float cv) { return std::hypot(u - cu, v - cv); }
bool Disc(float u, float v, float cu, float cv, float r) { return Dist(u, v, cu, cv) <= r; }
bool Lozenge(float u, float v, float cu, float cv, float hw, float hh)
{
    return std::fabs(u - cu) / hw + std::fabs(v - cv) / hh <= 1.0f;
}
// A five-pointed star (mullet) of outer radius r.
bool Mullet(float u, float v, float cu, float cv, float r)
{
    const float x = u - cu, y = v - cv, d = std::hypot(x, y);
    if (d > r)
        return false;
    const float a = std::atan2(x, -y);  // 0 at the top point
    const float sector = 2.0f * kPi / 5.0f;
    const float f = std::fabs(std::fmod(a + 10.0f * sector, sector) - sector / 2.0f) / (sector / 2.0f);
    // f 1 at a point, 0 between points
    const float inner = 0.40f * r;
    return d <= inner + (r - inner) * std::pow(f, 2.2f);
}
bool Cross(float u, float v, float cu, float cv, float half, float arm)
{
    return (Band(u - cu, half) && Band(v - cv, arm)) || (Band(v - cv, half) && Band(u - cu, arm));
}
bool Rect(float u, float v, float l, float t, float r, float b) { return u >= l && u <= r && v >= t && v <= b; }

// The field's middle, where charges stand.
constexpr float kCu = 0.5f, kCv = 0.45f;

std::vector<Shape> Designs()
{
    return {
        // 0 pale
        [](float u, float) { return Band(u - 0.5f, 0.13f); },
        // 1 fess
        [](float, float v) { return Band(v - 0.42f, 0.12f); },
        // 2 bend
        [](float u, float v) { return Band((u - v) * 0.7071f, 0.10f); },
        // 3 bend sinister
        [](float u, float v) { return Band((u + v - 1.0f) * 0.7071f, 0.10f); },
        // 4 chevron
        [](float u, float v) { return Band(v - (0.78f - 0.9f * std::fabs(u - 0.5f)), 0.09f); },
        // 5 cross
        [](float u, float v) { return Band(u - 0.5f, 0.08f) || Band(v - 0.40f, 0.08f); },
        // 6 saltire
        [](float u, float v) { return Band((u - v) * 0.7071f, 0.07f) || Band((u + v - 1.0f) * 0.7071f, 0.07f); },
        // 7 chief
        [](float, float v) { return v <= 0.30f; },
        // 8 bordure
        [](float u, float v) { return !InShield(u, v, 0.13f); },
        // 9 pile
        [](float u, float v) { return v <= 0.82f && std::fabs(u - 0.5f) <= 0.24f * (0.82f - v) / 0.76f; },
        // 10 per pale
        [](float u, float) { return u >= 0.5f; },
        // 11 per fess
        [](float, float v) { return v >= 0.47f; },
        // 12 per bend
        [](float u, float v) { return v > u; },
        // 13 per saltire
        [](float u, float v) { return std::fabs(v - 0.5f) > std::fabs(u - 0.5f); },
        // 14 quarterly
        [](float u, float v) { return (u >= 0.5f) != (v >= 0.45f); },
        // 15 per chevron
        [](float u, float v) { return v >= 0.72f - 0.9f * std::fabs(u - 0.5f); },
        // 16 paly
        [](float u, float) { return int(std::floor(u * 6.0f)) % 2 == 1; },
        // 17 barry
        [](float, float v) { return int(std::floor(v * 7.0f)) % 2 == 1; },
        // 18 bendy
        [](float u, float v) { return int(std::floor((u + v) * 4.0f + 8.0f)) % 2 == 1; },
        // 19 chequy
        [](float u, float v) { return (int(std::floor(u * 5.0f)) + int(std::floor(v * 5.0f))) % 2 == 1; },
        // 20 lozengy
        [](float u, float v) {
            const float a = (u + v) * 4.0f, b = (u - v) * 4.0f + 8.0f;
            return (int(std::floor(a)) + int(std::floor(b))) % 2 == 1;
        },
        // 21 gyronny
        [](float u, float v) {
            const float a = std::atan2(v - 0.45f, u - 0.5f) + kPi;
            return int(std::floor(a / (kPi / 4.0f))) % 2 == 1;
        },
        // 22 chevronny
        [](float u, float v) { return int(std::floor((v + 0.9f * std::fabs(u - 0.5f)) * 5.0f)) % 2 == 1; },
        // 23 canton
        [](float u, float v) { return u <= 0.42f && v <= 0.38f; },
        // 24 pall
        [](float u, float v) {
            return (v <= 0.45f && Band((std::fabs(u - 0.5f) - (0.45f - v)) * 0.7071f, 0.07f)) ||
                   (v >= 0.40f && Band(u - 0.5f, 0.08f));
        },
        // 25 cross couped
        [](float u, float v) { return Cross(u, v, kCu, kCv, 0.07f, 0.25f); },
        // 26 inescutcheon
        [](float u, float v) {
            const float su = (u - 0.5f) / 0.5f + 0.5f, sv = (v - 0.20f) / 0.5f;
            return InShield(su, sv);
        },
        // 27 roundel
        [](float u, float v) { return Disc(u, v, kCu, kCv, 0.19f); },
        // 28 three roundels
        [](float u, float v) {
            return Disc(u, v, 0.32f, 0.30f, 0.11f) || Disc(u, v, 0.68f, 0.30f, 0.11f) || Disc(u, v, 0.5f, 0.63f, 0.11f);
        },
        // 29 annulet
        [](float u, float v) { return Dist(u, v, kCu, kCv) <= 0.20f && Dist(u, v, kCu, kCv) >= 0.12f; },
        // 30 mullet
        [](float u, float v) { return Mullet(u, v, kCu, kCv + 0.02f, 0.25f); },
        // 31 crescent
        [](float u, float v) { return Disc(u, v, kCu, kCv, 0.22f) && !Disc(u, v, kCu, kCv - 0.09f, 0.19f); },
        // 32 lozenge
        [](float u, float v) { return Lozenge(u, v, kCu, kCv, 0.17f, 0.26f); },
        // 33 three lozenges conjoined in fess
        [](float u, float v) {
            return Lozenge(u, v, 0.28f, kCv, 0.11f, 0.18f) || Lozenge(u, v, 0.5f, kCv, 0.11f, 0.18f) ||
                   Lozenge(u, v, 0.72f, kCv, 0.11f, 0.18f);
        },
        // 34 billety
        [](float u, float v) {
            const int col = int(std::floor(u * 5.0f)), row = int(std::floor(v * 6.0f));
            const float fu = u * 5.0f - float(col), fv = v * 6.0f - float(row);
            return (col + row) % 2 == 0 && fu > 0.3f && fu < 0.7f && fv > 0.15f && fv < 0.85f;
        },
        // 35 fret
        [](float u, float v) {
            // a saltire interlaced with a mascle: the mascle passes over it
            const bool saltire = Band((u - v - 0.05f) * 0.7071f, 0.05f) || Band((u + v - 0.95f) * 0.7071f, 0.05f);
            const float d = std::fabs(u - kCu) + std::fabs(v - kCv);
            const bool mascle = d <= 0.30f && d >= 0.21f;
            const bool gap = d < 0.21f && d > 0.18f;
            return mascle || (saltire && !gap);
        },
        // 36 tower
        [](float u, float v) {
            const bool body = Rect(u, v, 0.34f, 0.32f, 0.66f, 0.74f);
            const bool merlons = Rect(u, v, 0.30f, 0.20f, 0.70f, 0.32f) &&
                                 int(std::floor((u - 0.30f) / 0.08f)) % 2 == 0;
            const bool door = Rect(u, v, 0.45f, 0.56f, 0.55f, 0.74f) || Disc(u, v, 0.5f, 0.56f, 0.05f);
            return (body || merlons) && !door;
        },
        // 37 sword
        [](float u, float v) {
            const bool blade = Rect(u, v, 0.46f, 0.30f, 0.54f, 0.78f) && (v < 0.72f || std::fabs(u - 0.5f) < (0.80f - v));
            const bool guard = Rect(u, v, 0.30f, 0.25f, 0.70f, 0.30f);
            const bool grip = Rect(u, v, 0.475f, 0.14f, 0.525f, 0.25f);
            return blade || guard || grip || Disc(u, v, 0.5f, 0.13f, 0.035f);
        },
        // 38 crown
        [](float u, float v) {
            const bool band = Rect(u, v, 0.27f, 0.50f, 0.73f, 0.62f);
            const float x = (u - 0.27f) / 0.46f;
            // three points, at the ends and in the middle
            const float peak = 0.50f - 0.17f * std::fabs(std::fmod(x * 2.0f, 1.0f) * 2.0f - 1.0f);
            const bool points = x >= 0.0f && x <= 1.0f && v >= peak && v <= 0.50f;
            const bool pearls = Disc(u, v, 0.27f, 0.31f, 0.04f) || Disc(u, v, 0.5f, 0.31f, 0.04f) ||
                                Disc(u, v, 0.73f, 0.31f, 0.04f);
            return band || points || pearls;
        },
        // 39 chief indented
        [](float u, float v) {
            const float teeth = 0.26f + 0.07f * std::fabs(std::fmod(u * 5.0f, 1.0f) * 2.0f - 1.0f);
            return v <= teeth;
        },
    };
}

struct Metal
{
    float r, g, b;
};
constexpr Metal kGold{0.90f, 0.72f, 0.22f};
constexpr Metal kSilver{0.93f, 0.93f, 0.90f};

uint32_t Argb(float a, float r, float g, float b)
{
    const auto byte = [](float x) { return uint32_t(std::clamp(x, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// The fraction of 4 x 4 samples of pixel (x, y) of a side-pixel cell inside the shape.
float Coverage(int x, int y, int side, const Shape& inside)
{
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
        {
            const float u = (float(x) + (float(sx) + 0.5f) / 4.0f) / float(side);
            const float v = (float(y) + (float(sy) + 0.5f) / 4.0f) / float(side);
            hits += inside(u, v) ? 1 : 0;
        }
    return float(hits) / 16.0f;
}

// The metal lit from the upper left, a little darker toward the point.
uint32_t MetalAt(const Metal& m, float alpha, float u, float v)
{
    const float light = 1.08f - 0.22f * v - 0.10f * u;
    return Argb(alpha, m.r * light, m.g * light, m.b * light);
}

// A sheet of 8 x 5 cells of side pixels: each design with the rim, in the metal.
std::vector<uint32_t> Sheet(int side, const Metal& metal)
{
    const std::vector<Shape> designs = Designs();
    const int width = side * kColumns, height = side * kRows;
    std::vector<uint32_t> argb(size_t(width) * size_t(height), 0);
    for (int p = 0; p < kPatterns; ++p)
    {
        const Shape& design = designs[size_t(p)];
        const Shape shape = [&](float u, float v) { return InShield(u, v) && (InRim(u, v) || design(u, v)); };
        const int ox = (p % kColumns) * side, oy = (p / kColumns) * side;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const float a = Coverage(x, y, side, shape);
                if (a > 0.0f)
                    argb[size_t(oy + y) * size_t(width) + size_t(ox + x)] =
                        MetalAt(metal, a, (float(x) + 0.5f) / float(side), (float(y) + 0.5f) / float(side));
            }
    }
    return argb;
}

// One picture of side pixels, each pixel from its coverage and place.
std::vector<uint32_t> Picture(int side, const Shape& shape, const std::function<uint32_t(float, float, float)>& colour)
{
    std::vector<uint32_t> argb(size_t(side) * size_t(side), 0);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
        {
            const float a = Coverage(x, y, side, shape);
            if (a > 0.0f)
                argb[size_t(y) * size_t(side) + size_t(x)] =
                    colour(a, (float(x) + 0.5f) / float(side), (float(y) + 0.5f) / float(side));
        }
    return argb;
}

bool WritePicture(const std::filesystem::path& path, const std::string& name, const std::vector<uint32_t>& argb,
                  int width, int height)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    gltf_build::Builder b;
    b.AddTexture(name, argb, uint32_t(width), uint32_t(height));
    return WriteToolOutput(path.string(), b.Glb());
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkheraldry <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "graphics" / "heraldry";
    bool ok = true;
    for (const auto& [file, side, metal] :
         {std::tuple{"Heraldry64_Gold", 64, kGold}, std::tuple{"Heraldry64_White", 64, kSilver},
          std::tuple{"Heraldry_GoldSymbols128", 128, kGold}, std::tuple{"Heraldry_WhiteSymbols128", 128, kSilver}})
        ok = WritePicture(folder / (std::string(file) + ".gr2"), std::string(file) + ".png", Sheet(side, metal),
                          side * kColumns, side * kRows) &&
             ok;

    // The field: white, shaded, so that a tint gives the house's colour.
    const Shape field = [](float u, float v) { return InShield(u, v); };
    ok = WritePicture(folder / "Shield_Color.gr2", "Shield_Color.png",
                      Picture(128, field,
                              [](float a, float u, float v) {
                                  const float light = 1.0f - 0.18f * v - 0.08f * u;
                                  return Argb(a, light, light, light);
                              }),
                      128, 128) &&
         ok;
    // The backdrop: a dark edge around the shield and its shadow.
    const Shape shadow = [](float u, float v) {
        return InShield(u, v) && !InShield(u, v, 0.02f) ? true : InShield(u - 0.02f, v - 0.02f);
    };
    ok = WritePicture(folder / "Shield_Backdrop.gr2", "Shield_Backdrop.png",
                      Picture(128, shadow, [](float a, float, float) { return Argb(a * 0.85f, 0.08f, 0.07f, 0.06f); }),
                      128, 128) &&
         ok;
    // The blank shield: grey stone with a darker rim, for a house not set up yet.
    ok = WritePicture(folder / "Blank_Shield128.gr2", "Blank_Shield128.png",
                      Picture(128, field,
                              [](float a, float u, float v) {
                                  const float shade = InRim(u, v) ? 0.35f : 0.62f - 0.15f * v;
                                  return Argb(a, shade, shade, shade * 1.04f);
                              }),
                      128, 128) &&
         ok;
    return ok ? 0 : 1;
}
