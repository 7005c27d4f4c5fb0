// mkterrain: draws the terrain textures of the tile sets and the road and field
// pages of the overlay tile set, deterministically, as 32-bit TGA files.
//
//   mkterrain <installation folder>
//
// Writes Graphics/Terrain/<Terrain>32.tga for every terrain type,
// Graphics/Terrain/Roads32.tga, Fields32.tga and Rivers32.tga. A terrain
// texture is a grid of 16 x 8 cells of 32
// pixels (graphic g in column g mod 16, row g / 16, row 0 at the top):
//   row 4 (64..79)        whole ground, 16 variants
//   0..3, 16..19, 32..35, 48..51   ragged edges all round (the edge graphics)
//   4..7                  open to the north, east, south, west
//   20..23                outer corners open north-east, south-east, south-west, north-west
//   36..39                inner corners (only the diagonal open) north-east .. north-west
//   96, 97, 112, 113      a 2 x 2 macro tile; 98, 99, 114, 115 a second one
// The ground noise repeats every 32 pixels, so any two cells meet without a seam;
// variants differ by small features that stay inside their cell. Open sides fade
// out in alpha over the layer below. The overlay pages are grids of 16 x 16
// cells split into four bands of four rows (a page value k above its page draws
// band k). The road page: cell N + 2E + 4S + 8W for a road leaving through those
// sides, in band 0 and again in band 2 (the imported roads). The field page:
// the crops of a field's cells by its shape in band 0 (young), band 1 (grown)
// and band 2 (ripe), rubble in cells 240..247 and tree stumps in 248..255.
// The river page (band 0 only): cell N + 2E + 4S + 8W for a river leaving
// through those sides, banked on the others; 154 and 170 the river going on
// below and right of another river tile; the fords 148 149 (side by side) and
// 164 165 (one above the other).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kCell = 32;
constexpr int kColumns = 16;
constexpr int kRows = 8;

struct Rgb
{
    float r, g, b;
};

Rgb Mix(Rgb a, Rgb b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Scale(Rgb a, float s)
{
    return {a.r * s, a.g * s, a.b * s};
}

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float Unit(uint32_t h)
{
    return float(h & 0xFFFFFF) / float(0xFFFFFF);
}

float Smooth(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

// Value noise with a lattice of `period` points across one cell, repeating every cell.
float PeriodicNoise(float x, float y, int period, uint32_t seed)
{
    const float fx = x / kCell * period, fy = y / kCell * period;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float tx = Smooth(fx - ix), ty = Smooth(fy - iy);
    auto at = [&](int i, int j) {
        return Unit(Hash(uint32_t(((i % period) + period) % period), uint32_t(((j % period) + period) % period), seed));
    };
    const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal sum of four periodic octaves, 0..1.
float Fbm(float x, float y, uint32_t seed)
{
    float sum = 0.0f, weight = 0.5f, total = 0.0f;
    for (int period : {4, 8, 16})
    {
        sum += PeriodicNoise(x, y, period, seed + uint32_t(period)) * weight;
        total += weight;
        weight *= 0.55f;
    }
    return sum / total;
}

// Value noise that does not repeat (for features inside one cell or macro tile).
float FreeNoise(float x, float y, float scale, uint32_t seed)
{
    const float fx = x / scale, fy = y / scale;
    const int ix = int(std::floor(fx)), iy = int(std::floor(fy));
    const float tx = Smooth(fx - ix), ty = Smooth(fy - iy);
    auto at = [&](int i, int j) { return Unit(Hash(uint32_t(i + 4096), uint32_t(j + 4096), seed)); };
    const float a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

enum class Feature { Tufts, Flowers, Needles, Shading, Cracks, Grains, Caustics, Waves, Pebbles };

struct Terrain
{
    const char* name;
    Rgb dark, light;
    Feature feature;
    float contrast;
};

const Terrain kTerrains[] = {
    {"Grass", {0.20f, 0.40f, 0.12f}, {0.36f, 0.58f, 0.20f}, Feature::Tufts, 1.0f},
    {"Meadow", {0.38f, 0.58f, 0.20f}, {0.55f, 0.72f, 0.30f}, Feature::Flowers, 0.9f},
    {"Rock", {0.36f, 0.35f, 0.33f}, {0.62f, 0.60f, 0.57f}, Feature::Cracks, 1.2f},
    {"Hills", {0.36f, 0.38f, 0.18f}, {0.58f, 0.52f, 0.30f}, Feature::Shading, 1.1f},
    {"ForestFloor", {0.14f, 0.20f, 0.08f}, {0.32f, 0.28f, 0.14f}, Feature::Needles, 1.1f},
    {"Sand", {0.76f, 0.68f, 0.46f}, {0.90f, 0.83f, 0.62f}, Feature::Grains, 0.8f},
    {"Road", {0.42f, 0.33f, 0.22f}, {0.60f, 0.50f, 0.36f}, Feature::Pebbles, 1.0f},
    {"ShallowWater", {0.16f, 0.38f, 0.52f}, {0.30f, 0.58f, 0.66f}, Feature::Caustics, 0.9f},
    {"DeepWater", {0.06f, 0.14f, 0.34f}, {0.12f, 0.24f, 0.46f}, Feature::Waves, 0.8f},
};

struct Image
{
    int width, height;
    std::vector<uint32_t> argb;   // rows top first

    Image(int w, int h) : width(w), height(h), argb(size_t(w) * size_t(h), 0) {}
    void Put(int x, int y, Rgb c, float alpha)
    {
        auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        argb[size_t(y) * size_t(width) + size_t(x)] = byte(alpha) << 24 | byte(c.r) << 16 | byte(c.g) << 8 | byte(c.b);
    }
};

bool WriteTga(const fs::path& path, const Image& image)
{
    std::ofstream out(path, std::ios::binary);
    uint8_t header[18] = {};
    header[2] = 2;   // uncompressed true colour
    header[12] = uint8_t(image.width);
    header[13] = uint8_t(image.width >> 8);
    header[14] = uint8_t(image.height);
    header[15] = uint8_t(image.height >> 8);
    header[16] = 32;
    header[17] = 0x28;   // 8 alpha bits, rows top first
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (uint32_t p : image.argb)
    {
        const uint8_t bgra[4] = {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)};
        out.write(reinterpret_cast<const char*>(bgra), 4);
    }
    return bool(out);
}

// The ground colour at a pixel of a cell (x, y in 0..32 across the seamless ground;
// gx, gy the pixel in the whole feature area; variant seeds the features).
Rgb Ground(const Terrain& t, uint32_t seed, float x, float y, float gx, float gy, uint32_t variant, float area)
{
    float n = Fbm(x, y, seed);
    n = 0.5f + (n - 0.5f) * 1.6f * t.contrast;
    Rgb c = Mix(t.dark, t.light, std::clamp(n, 0.0f, 1.0f));
    const float fine = PeriodicNoise(x, y, 16, seed + 99) - 0.5f;
    c = Scale(c, 1.0f + fine * 0.12f);
    // Features inside the area (a cell, or a macro tile), fading out before its border.
    const float border = std::min(std::min(gx, area - 1 - gx), std::min(gy, area - 1 - gy));
    const float inside = std::clamp((border - 1.0f) / 5.0f, 0.0f, 1.0f);
    const uint32_t vs = seed * 31 + variant * 7919 + 1;
    // Each variant has its own lighter and darker patches, so that the repeating
    // ground does not show.
    const float patch = FreeNoise(gx, gy, 9.0f, vs + 11) - 0.5f;
    c = Mix(c, patch > 0 ? t.light : t.dark, std::fabs(patch) * 0.9f * inside * t.contrast);
    switch (t.feature)
    {
    case Feature::Tufts:
    {
        const float blades = FreeNoise(gx * 3.0f, gy, 2.0f, vs);
        if (blades > 0.72f)
            c = Mix(c, Scale(t.light, 1.15f), (blades - 0.72f) * 2.5f * inside);
        const float clump = FreeNoise(gx, gy, 6.0f, vs + 5);
        if (clump > 0.7f)
            c = Mix(c, Scale(t.dark, 0.8f), (clump - 0.7f) * 2.0f * inside);
        break;
    }
    case Feature::Flowers:
    {
        const uint32_t h = Hash(uint32_t(gx), uint32_t(gy), vs);
        if ((h & 0xFF) < 6 && inside > 0.5f)
            c = (h >> 8) & 1 ? Rgb{0.95f, 0.88f, 0.30f} : Rgb{0.92f, 0.92f, 0.88f};
        else if ((h & 0xFF) < 14 && inside > 0.5f)
            c = Mix(c, Rgb{0.75f, 0.45f, 0.70f}, 0.35f);
        break;
    }
    case Feature::Needles:
    {
        const uint32_t h = Hash(uint32_t(gx), uint32_t(gy), vs);
        if ((h & 0xFF) < 40)
            c = Mix(c, (h >> 8) & 1 ? Rgb{0.40f, 0.26f, 0.12f} : Rgb{0.18f, 0.26f, 0.10f}, 0.6f * inside + 0.2f);
        const float twig = std::fabs(FreeNoise(gx, gy, 5.0f, vs + 3) - 0.5f);
        if (twig < 0.02f)
            c = Mix(c, Rgb{0.30f, 0.20f, 0.10f}, 0.8f * inside);
        break;
    }
    case Feature::Shading:
    {
        const float ridge = FreeNoise(gx, gy, 11.0f, vs);
        c = Scale(c, 0.85f + 0.3f * (ridge - 0.5f) * inside + 0.15f);
        break;
    }
    case Feature::Cracks:
    {
        const float crack = std::fabs(FreeNoise(gx, gy, 7.0f, vs) - 0.5f);
        if (crack < 0.035f)
            c = Mix(c, Scale(t.dark, 0.6f), (1.0f - crack / 0.035f) * inside);
        const uint32_t h = Hash(uint32_t(gx), uint32_t(gy), vs + 1);
        if ((h & 0xFF) < 10)
            c = Scale(c, 1.18f);
        break;
    }
    case Feature::Grains:
    {
        const float ripple = std::sin((gy + FreeNoise(gx, gy, 9.0f, vs) * 6.0f) * 0.9f);
        c = Scale(c, 1.0f + ripple * 0.04f * inside);
        const uint32_t h = Hash(uint32_t(gx), uint32_t(gy), vs);
        if ((h & 0xFF) < 30)
            c = Scale(c, (h >> 8) & 1 ? 1.06f : 0.93f);
        break;
    }
    case Feature::Pebbles:
    {
        const float rut = std::fabs(FreeNoise(gx, gy, 8.0f, vs) - 0.5f);
        c = Scale(c, rut < 0.05f ? 0.85f : 1.0f);
        const uint32_t h = Hash(uint32_t(gx) / 2, uint32_t(gy) / 2, vs);
        if ((h & 0xFF) < 8 && inside > 0.3f)
            c = Mix(c, Rgb{0.62f, 0.60f, 0.56f}, 0.8f);
        break;
    }
    case Feature::Caustics:
    {
        const float a = std::fabs(PeriodicNoise(x, y, 4, seed + 7) - PeriodicNoise(x, y, 8, seed + 8));
        if (a < 0.06f)
            c = Mix(c, Rgb{0.62f, 0.82f, 0.86f}, (1.0f - a / 0.06f) * 0.55f);
        break;
    }
    case Feature::Waves:
    {
        const float w = std::sin((x + y * 0.5f) / kCell * 6.2831853f * 2.0f + PeriodicNoise(x, y, 4, seed + 3) * 4.0f);
        c = Scale(c, 1.0f + w * 0.06f);
        break;
    }
    }
    return c;
}

// Alpha of a cell pixel for the edge kinds: which sides (N, E, S, W bits) and
// which corner (0..3: NE, SE, SW, NW; -1 none) are open, or ragged all round.
float EdgeAlpha(float x, float y, int sides, int corner, bool ragged, uint32_t seed)
{
    const float wobble = (FreeNoise(x, y, 4.0f, seed) - 0.5f) * 6.0f;
    auto fade = [wobble](float distance) { return std::clamp((distance + wobble - 2.0f) / 8.0f, 0.0f, 1.0f); };
    float alpha = 1.0f;
    const float n = y + 0.5f, e = kCell - 0.5f - x, s = kCell - 0.5f - y, w = x + 0.5f;
    if (ragged)
    {
        // Only the outer few pixels break up, so that neighbouring edge cells join.
        auto rim = [wobble](float distance) { return std::clamp(0.6f + (distance + wobble) / 5.0f, 0.0f, 1.0f); };
        return std::min({rim(n), rim(e), rim(s), rim(w)});
    }
    if (sides & 1)
        alpha = std::min(alpha, fade(n));
    if (sides & 2)
        alpha = std::min(alpha, fade(e));
    if (sides & 4)
        alpha = std::min(alpha, fade(s));
    if (sides & 8)
        alpha = std::min(alpha, fade(w));
    if (corner >= 0)
    {
        const float cx = corner == 0 || corner == 1 ? kCell : 0.0f;
        const float cy = corner == 1 || corner == 2 ? kCell : 0.0f;
        const float d = std::sqrt((x + 0.5f - cx) * (x + 0.5f - cx) + (y + 0.5f - cy) * (y + 0.5f - cy));
        alpha = std::min(alpha, fade(d - 4.0f));
    }
    return alpha;
}

void DrawCell(Image& image, int graphic, const Terrain& t, uint32_t seed, int sides, int corner, bool ragged,
              uint32_t variant)
{
    const int ox = graphic % kColumns * kCell, oy = graphic / kColumns * kCell;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
        {
            const Rgb c = Ground(t, seed, float(x), float(y), float(x), float(y), variant, float(kCell));
            const bool edge = sides || corner >= 0 || ragged;
            const float a = edge ? EdgeAlpha(float(x), float(y), sides, corner, ragged, seed + variant) : 1.0f;
            image.Put(ox + x, oy + y, c, a);
        }
}

// A 2 x 2 macro tile whose first cell is graphic `first`: one feature over 64 pixels.
void DrawMacro(Image& image, int first, const Terrain& t, uint32_t seed, uint32_t variant)
{
    const int ox = first % kColumns * kCell, oy = first / kColumns * kCell;
    const float size = 2.0f * kCell;
    for (int y = 0; y < 2 * kCell; ++y)
        for (int x = 0; x < 2 * kCell; ++x)
        {
            Rgb c = Ground(t, seed, float(x % kCell), float(y % kCell), float(x), float(y), variant, size);
            // A larger patch: darker ground (or deeper water) in an irregular blob.
            const float dx = (x - size / 2) / (size / 2), dy = (y - size / 2) / (size / 2);
            const float blob = 1.0f - std::sqrt(dx * dx + dy * dy) + (FreeNoise(float(x), float(y), 9.0f, seed + variant) - 0.5f) * 0.5f;
            if (blob > 0.25f)
                c = Mix(c, Scale(t.dark, 0.85f), std::clamp((blob - 0.25f) * 2.0f, 0.0f, 0.55f));
            image.Put(ox + x, oy + y, c, 1.0f);
        }
}

Image DrawTerrain(const Terrain& t, uint32_t seed)
{
    Image image(kColumns * kCell, kRows * kCell);
    for (int v = 0; v < 16; ++v)
        DrawCell(image, 64 + v, t, seed, 0, -1, false, uint32_t(v));
    const int edgeCells[16] = {0, 1, 2, 3, 16, 17, 18, 19, 32, 33, 34, 35, 48, 49, 50, 51};
    for (int i = 0; i < 16; ++i)
        DrawCell(image, edgeCells[i], t, seed, 0, -1, true, uint32_t(20 + i));
    const int sides[4] = {1, 2, 4, 8};
    const int outer[4] = {1 | 2, 4 | 2, 4 | 8, 1 | 8};
    for (int i = 0; i < 4; ++i)
    {
        DrawCell(image, 4 + i, t, seed, sides[i], -1, false, uint32_t(40 + i));
        DrawCell(image, 20 + i, t, seed, outer[i], -1, false, uint32_t(44 + i));
        DrawCell(image, 36 + i, t, seed, 0, i, false, uint32_t(48 + i));
    }
    DrawMacro(image, 96, t, seed, 60);
    DrawMacro(image, 98, t, seed, 61);
    return image;
}

constexpr int kPageCells = 16;                      // overlay pages: 16 x 16 cells
constexpr int kBandCells = kPageCells * kPageCells / 4;   // four bands of four rows

// Road page: cell N + 2E + 4S + 8W leaves through those sides, in bands 0 and 2.
Image DrawRoads()
{
    const Terrain& road = kTerrains[6];
    Image image(kPageCells * kCell, kPageCells * kCell);
    for (int at = 0; at < 32; ++at)
    {
        const int cell = at % 16, graphic = cell + (at / 16) * 2 * kBandCells;
        const int ox = graphic % kPageCells * kCell, oy = graphic / kPageCells * kCell;
        for (int y = 0; y < kCell; ++y)
            for (int x = 0; x < kCell; ++x)
            {
                const float px = x + 0.5f - kCell / 2.0f, py = y + 0.5f - kCell / 2.0f;
                // Distance to the road's centre lines: the hub and each connected arm.
                float d = std::sqrt(px * px + py * py) - 3.0f;
                if ((cell & 1) && py <= 0)
                    d = std::min(d, std::fabs(px));
                if ((cell & 2) && px >= 0)
                    d = std::min(d, std::fabs(py));
                if ((cell & 4) && py >= 0)
                    d = std::min(d, std::fabs(px));
                if ((cell & 8) && px <= 0)
                    d = std::min(d, std::fabs(py));
                const float wobble = (PeriodicNoise(float(x), float(y), 8, 77) - 0.5f) * 2.0f;
                const float alpha = std::clamp((6.5f - d + wobble) / 2.5f, 0.0f, 1.0f);
                Rgb c = Ground(road, 7, float(x), float(y), float(x), float(y), uint32_t(cell), float(kCell));
                if (d > 3.5f)
                    c = Scale(c, 0.88f);   // worn verges
                image.Put(ox + x, oy + y, c, alpha);
            }
    }
    return image;
}

// Field page. The sides of a cell through which its field goes on (N 1, E 2,
// S 4, W 8), by the graphic its cultivation gives it; the cells 0..47 that no
// field shape names are drawn as the inside of a field.
int FieldOpenSides(int graphic)
{
    switch (graphic)
    {
    case 3: case 27: return 2 | 4;   // north-west corner
    case 4: return 2 | 4 | 8;        // north side
    case 5: case 28: return 4 | 8;   // north-east corner
    case 19: return 1 | 2 | 4;       // west side
    case 21: return 1 | 4 | 8;       // east side
    case 24: case 29: return 1 | 2;  // south-west corner
    case 25: return 1 | 2 | 8;       // south side
    case 26: case 30: return 1 | 8;  // south-east corner
    case 31: return 0;               // a field of one tile
    case 40: return 2;               // west end of a field of two
    case 41: return 8;               // east end
    case 42: return 4;               // north end
    case 43: return 1;               // south end
    default: return 1 | 2 | 4 | 8;
    }
}

// How far a pixel lies inside the field of a cell with those open sides: the
// field keeps 3 pixels from a closed side, with rounded corners where two
// closed sides meet; negative outside.
float FieldInside(int open, float x, float y)
{
    constexpr float kMargin = 3.0f, kRound = 4.0f, kFar = 100.0f;
    const float n = open & 1 ? kFar : y - kMargin, s = open & 4 ? kFar : kCell - 1 - y - kMargin;
    const float w = open & 8 ? kFar : x - kMargin, e = open & 2 ? kFar : kCell - 1 - x - kMargin;
    float d = std::min(std::min(n, s), std::min(w, e));
    const float across = std::min(w, e), along = std::min(n, s);
    if (across < kRound && along < kRound)
    {
        const float dx = kRound - across, dy = kRound - along;
        d = std::min(d, kRound - std::sqrt(dx * dx + dy * dy));
    }
    return d;
}

// One field cell at a stage: rows of crops across the cell (four pixels apart,
// so that the cells of a field meet row to row), young shoots on brown soil,
// a dense green, then ripe gold; a hedge line along the closed sides.
void DrawFieldCell(Image& image, int graphic, int stage)
{
    const Rgb soil{0.46f, 0.32f, 0.18f}, furrow{0.32f, 0.22f, 0.12f}, hedge{0.16f, 0.26f, 0.09f};
    const Rgb shoot{0.52f, 0.80f, 0.28f}, green{0.20f, 0.50f, 0.13f}, leaf{0.30f, 0.62f, 0.18f};
    const Rgb gold{0.86f, 0.70f, 0.26f}, ear{0.97f, 0.85f, 0.42f}, straw{0.62f, 0.47f, 0.20f};
    const int open = FieldOpenSides(graphic);
    const int cell = graphic + stage * kBandCells;
    const int ox = cell % kPageCells * kCell, oy = cell / kPageCells * kCell;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
        {
            const float d = FieldInside(open, float(x), float(y));
            if (d < -1.0f)
                continue;
            const float n = PeriodicNoise(float(x), float(y), 8, 301 + uint32_t(stage)) - 0.5f;
            const uint32_t h = Hash(uint32_t(x), uint32_t(y / 4), 907 + uint32_t(stage));
            const int phase = y % 4;
            Rgb c;
            if (stage == 0)
                c = phase >= 2 && (h & 3) != 0 ? shoot : (phase == 0 ? furrow : soil);
            else if (stage == 1)
                c = phase == 0 ? furrow : ((h & 7) == 0 ? leaf : green);
            else
                c = phase == 0 ? straw : ((h & 7) < 2 ? ear : gold);
            c = Scale(c, 1.0f + n * 0.25f);
            if (d < 1.5f)
                c = hedge;   // the field's edge
            image.Put(ox + x, oy + y, c, std::clamp(d + 1.0f, 0.0f, 1.0f));
        }
}

// Rubble (cells 240..247): a scorched patch with scattered grey stones.
// Tree stumps (cells 248..255): cleared ground with cut stumps showing their rings.
void DrawClearingCell(Image& image, int graphic, bool stumps)
{
    const int variant = graphic & 7;
    const uint32_t seed = 1201 + uint32_t(graphic);
    const int ox = graphic % kPageCells * kCell, oy = graphic / kPageCells * kCell;
    const Rgb ground = stumps ? Rgb{0.42f, 0.31f, 0.18f} : Rgb{0.27f, 0.24f, 0.21f};
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
        {
            const float ragged = (FreeNoise(float(x), float(y), 5.0f, seed) - 0.5f) * 5.0f;
            const float d = FieldInside(0, float(x), float(y)) + ragged;
            if (d <= 0.0f)
                continue;
            const float n = FreeNoise(float(x), float(y), 3.0f, seed + 3) - 0.5f;
            image.Put(ox + x, oy + y, Scale(ground, 1.0f + n * 0.4f), std::clamp(d / 3.0f, 0.0f, 1.0f) * 0.8f);
        }
    const int count = stumps ? 3 + variant % 3 : 6 + variant % 4;
    for (int i = 0; i < count; ++i)
    {
        const uint32_t h = Hash(uint32_t(i), uint32_t(variant), seed);
        const float cx = 7.0f + float(h % 18), cy = 7.0f + float((h >> 8) % 18);
        const float r = stumps ? 3.2f + float((h >> 16) % 3) * 0.6f : 1.8f + float((h >> 16) % 4) * 0.6f;
        for (int y = int(cy - r - 2); y <= int(cy + r + 2); ++y)
            for (int x = int(cx - r - 2); x <= int(cx + r + 2); ++x)
            {
                if (x < 0 || y < 0 || x >= kCell || y >= kCell)
                    continue;
                const float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
                const float dist = std::sqrt(dx * dx + dy * dy);
                const float shadow = std::sqrt((dx - 1.2f) * (dx - 1.2f) + (dy - 1.2f) * (dy - 1.2f));
                if (dist > r)
                {
                    if (shadow <= r)
                        image.Put(ox + x, oy + y, Rgb{0.10f, 0.08f, 0.06f}, 0.7f);
                    continue;
                }
                Rgb c;
                if (stumps)
                {
                    const bool ring = dist > r * 0.45f && dist < r * 0.45f + 0.8f;
                    c = dist > r - 1.0f ? Rgb{0.30f, 0.18f, 0.08f}
                                        : (ring ? Rgb{0.58f, 0.42f, 0.24f} : Rgb{0.80f, 0.64f, 0.40f});
                }
                else
                {
                    const float grey = 0.52f + float((h >> 24) % 5) * 0.05f;
                    const float light = std::clamp(1.15f - (dx + dy) / (2.0f * r) * 0.5f - 0.25f, 0.6f, 1.2f);
                    c = Scale(Rgb{grey, grey * 0.97f, grey * 0.92f}, light);
                }
                image.Put(ox + x, oy + y, c, 1.0f);
            }
    }
}

Image DrawFields()
{
    Image image(kPageCells * kCell, kPageCells * kCell);
    for (int stage = 0; stage < 3; ++stage)
        for (int graphic = 0; graphic < 48; ++graphic)
            DrawFieldCell(image, graphic, stage);
    for (int graphic = 240; graphic < 256; ++graphic)
        DrawClearingCell(image, graphic, graphic >= 248);
    return image;
}

// River page. The water of a river cell with the given open sides (N 1, E 2,
// S 4, W 8): the shallow water's ground with a current drawn along the flow
// (`across` true for a river running east-west), a muddy bank along the
// closed sides, transparent beyond them. `shallow` (0..1 at a pixel, from the
// caller) turns the water into the gravel bed of a ford.
struct RiverCell
{
    int open;
    bool across;
    uint32_t variant;
};

Rgb RiverWater(const RiverCell& cell, float x, float y)
{
    const Terrain& water = kTerrains[7];
    Rgb c = Ground(water, 17, x, y, x, y, cell.variant, float(kCell));
    // Streaks of the current: periodic along the flow, so that cells meet.
    const float along = cell.across ? x : y, side = cell.across ? y : x;
    const float streak = std::sin((side + PeriodicNoise(x, y, 4, 23) * 5.0f) / kCell * 6.2831853f * 3.0f);
    const float flow = PeriodicNoise(cell.across ? along : side, cell.across ? side : along, 8, 29);
    if (streak > 0.8f)
        c = Mix(c, Rgb{0.55f, 0.76f, 0.82f}, (streak - 0.8f) * 2.5f * flow);
    return Scale(c, 0.92f);
}

void DrawRiverCell(Image& image, int graphic, const RiverCell& cell, float (*shallow)(float x, float y))
{
    const Rgb mud{0.36f, 0.29f, 0.18f}, gravel{0.62f, 0.56f, 0.44f}, stone{0.70f, 0.68f, 0.62f};
    const int ox = graphic % kPageCells * kCell, oy = graphic / kPageCells * kCell;
    const uint32_t seed = 1601 + uint32_t(graphic);
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
        {
            // The bank wanders a little; an open side reaches the cell's edge.
            const float wander = (PeriodicNoise(float(x), float(y), 8, 41) - 0.5f) * 3.0f;
            const float d = FieldInside(cell.open, float(x), float(y)) + wander;
            if (d < -1.0f)
                continue;
            Rgb c = RiverWater(cell, float(x), float(y));
            if (shallow)
            {
                const float s = shallow(float(x), float(y));
                const uint32_t h = Hash(uint32_t(x) / 2, uint32_t(y) / 2, seed);
                Rgb bed = Scale(gravel, 1.0f + (Unit(h) - 0.5f) * 0.3f);
                if ((h & 0xFF) < 28)
                    bed = stone;   // stones showing above the water
                c = Mix(c, bed, std::clamp(s, 0.0f, 1.0f) * 0.85f);
            }
            if (d < 2.5f)
                c = Mix(mud, c, std::clamp((d - 0.5f) / 2.0f, 0.0f, 1.0f));
            image.Put(ox + x, oy + y, c, std::clamp(d + 1.0f, 0.0f, 1.0f));
        }
}

// A ford of two cells is one gravel bar across the river, centred on the
// seam between them: the first cell carries it on its far half, the second on
// its near half.
float FordFirstAcross(float x, float) { return std::clamp((x - 10.0f) / 4.0f, 0.0f, 1.0f); }
float FordSecondAcross(float x, float) { return std::clamp((21.0f - x) / 4.0f, 0.0f, 1.0f); }
float FordFirstAlong(float, float y) { return FordFirstAcross(y, 0.0f); }
float FordSecondAlong(float, float y) { return FordSecondAcross(y, 0.0f); }

// The matching lays a river tile below another as 154 and one right of
// another (none above it) as 170, the odd last tile of a ford run included;
// the first tiles of a river are chosen by their sides from 0..15.
Image DrawRivers()
{
    Image image(kPageCells * kCell, kPageCells * kCell);
    for (int open = 0; open < 16; ++open)
        DrawRiverCell(image, open, {open, (open & 10) != 0 && (open & 5) == 0, uint32_t(open)}, nullptr);
    DrawRiverCell(image, 154, {15, false, 20}, nullptr);
    DrawRiverCell(image, 170, {2 | 4 | 8, true, 21}, nullptr);
    // Fords side by side on a river running east-west, and one above the other
    // on a river running north-south.
    DrawRiverCell(image, 148, {2 | 8, true, 22}, FordFirstAcross);
    DrawRiverCell(image, 149, {2 | 8, true, 23}, FordSecondAcross);
    DrawRiverCell(image, 164, {1 | 4, false, 24}, FordFirstAlong);
    DrawRiverCell(image, 165, {1 | 4, false, 25}, FordSecondAlong);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkterrain <installation folder>\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "Graphics" / "Terrain";
    std::error_code ec;
    fs::create_directories(folder, ec);
    uint32_t seed = 11;
    for (const Terrain& t : kTerrains)
    {
        const fs::path path = folder / (std::string(t.name) + "32.tga");
        if (!WriteTga(path, DrawTerrain(t, seed++)))
        {
            std::fprintf(stderr, "mkterrain: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    struct Page
    {
        const char* file;
        Image (*draw)();
        const char* what;
    };
    for (const Page& page : {Page{"Roads32.tga", DrawRoads, "road"}, Page{"Fields32.tga", DrawFields, "field"},
                             Page{"Rivers32.tga", DrawRivers, "river"}})
        if (!WriteTga(folder / page.file, page.draw()))
        {
            std::fprintf(stderr, "mkterrain: cannot write the %s page\n", page.what);
            return 1;
        }
    return 0;
}
