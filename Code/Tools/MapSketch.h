// The pieces the kingdom map sketch tools (mkvael, mkfieldlesson) share: the
// terrain colour keys, a smooth deterministic noise and the 24-bit bitmap
// writer of their square source bitmaps.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace mapsketch
{
struct Rgb
{
    int r, g, b;
};
constexpr Rgb kGrass{60, 140, 40}, kMeadow{120, 180, 60}, kRock{128, 128, 128}, kHills{140, 120, 80},
    kForest{40, 90, 30}, kSand{220, 200, 140}, kRoad{160, 140, 100}, kShallow{70, 130, 200}, kDeep{30, 60, 140};

// Smooth deterministic noise in 0..1 from integer hashing of the lattice.
inline double Lattice(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

inline double Noise(double x, double y, int seed)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Lattice(x0, y0, seed), b = Lattice(x0 + 1, y0, seed);
    const double c = Lattice(x0, y0 + 1, seed), d = Lattice(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// A square 24-bit bitmap of size x size pixels, row y = 0 first in the pixels.
inline std::vector<uint8_t> Bmp(const std::vector<Rgb>& pixels, int size)
{
    const uint32_t stride = size * 3;
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xffff), u16(v >> 16); };
    out.push_back('B'), out.push_back('M');
    u32(54 + stride * size), u32(0), u32(54);
    u32(40), u32(size), u32(size), u16(1), u16(24), u32(0), u32(stride * size), u32(2835), u32(2835), u32(0), u32(0);
    for (int y = size - 1; y >= 0; --y)  // bottom-up rows
        for (int x = 0; x < size; ++x)
        {
            const Rgb& p = pixels[size_t(x + y * size)];
            out.push_back(uint8_t(p.b)), out.push_back(uint8_t(p.g)), out.push_back(uint8_t(p.r));
        }
    return out;
}
}  // namespace mapsketch
