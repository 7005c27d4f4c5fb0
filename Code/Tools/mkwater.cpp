// mkwater: draws the water textures, deterministically, into
// <installation folder>/Graphics/Enviro/Shaders/:
//   river_shader_bump.dds         64 x 64 A8R8G8B8: ripples, the offsets in red and
//                                 green around 128, the height in alpha
//   any_shader_skysphere.tga      128 x 64: the sky the water mirrors, pale at the horizon
//   any_shader_clouds.tga         128 x 128: soft white clouds in alpha
//   river_shader_whitewater.bmp   64 x 64, 24 bits: foam streaks on dark water
// and into <installation folder>/Graphics/Enviro/ for drawing without shaders:
//   deep_water_base_darkglassy.tga  128 x 128: deep blue-green sea with soft swells
//   deep_water_waves.tga            128 x 128: lighter wave crests
//   deep_water_waves2.tga           64 x 64: ripples drawn out along the flow (v), their
//                                   strength in alpha
//   shallow_water_glint.tga         64 x 64: sparse sun glints on black (added)
// Every texture repeats without a seam.
//
//   mkwater <installation folder>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolFiles.h"

namespace fs = std::filesystem;

namespace
{
// One full turn in radians, so a whole-number frequency times kTau closes a wave exactly as u or v
// goes from 0 to 1.
constexpr float kTau = 6.2831853f;

// A texture in memory: one word per texel, alpha in the top byte, then red, green and blue. It
// starts out as all zeros, and the three writers below turn it into file bytes.
struct Image
{
    int width, height;
    std::vector<uint32_t> argb;  // rows top first
    Image(int w, int h) : width(w), height(h), argb(size_t(w) * size_t(h), 0) {}
    void Put(int x, int y, float r, float g, float b, float a)
    {
        // The clamp comes before the cast because converting a negative float to an unsigned
        // integer is undefined. Adding 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128, and 1.0
        // gives 255.
        auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        argb[size_t(y) * size_t(width) + size_t(x)] = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
    }
};

// Sum of waves that repeat over the texture (u, v in 0..1).
float Waves(float u, float v, uint32_t seed)
{
    // Six sines with amplitudes 1, 1/2 down to 1/6 are added and divided by their total, so the
    // result stays in 0..1. Callers may scale u and v only by whole numbers, or the pattern no
    // longer meets itself at the edges.
    float sum = 0.0f, norm = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        // The seed picks whole frequencies and a phase for each wave. With seed 3 and i = 0, fx is
        // 21 % 5 + 1 = 2, fy is 33 % 4 = 1 and the phase is 0.93 of a turn. fx is at least 1,
        // while fy may be 0, which gives a wave that varies along u alone.
        const int fx = int((seed * 7 + uint32_t(i) * 13) % 5) + 1 + i / 2;
        const int fy = int((seed * 11 + uint32_t(i) * 5) % 4) + (i % 2);
        const float phase = float((seed * 31 + uint32_t(i) * 17) % 100) / 100.0f * kTau;
        const float amp = 1.0f / float(1 + i);
        sum += amp * std::sin(kTau * (float(fx) * u + float(fy) * v) + phase);
        norm += amp;
    }
    return 0.5f + 0.5f * sum / norm;
}

// Shifts out the low byte first, so the files come out the same whatever the byte order of the
// machine running the tool.
void Append32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> Dds(const Image& im)
{
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
    // 31 words make the 124 bytes that the first word states; with the four-byte mark the pixels
    // start at byte 128. The four colour masks must agree with the packing in Image::Put.
    const uint32_t header[31] = {124, 0x100F, uint32_t(im.height), uint32_t(im.width), uint32_t(im.width * 4), 0, 1,
                                 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                 32, 0x41, 0, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000,
                                 0x1000, 0, 0, 0, 0};
    for (uint32_t v : header)
        Append32(out, v);
    for (uint32_t p : im.argb)
        Append32(out, p);  // B, G, R, A in memory
    return out;
}

std::vector<uint8_t> Tga(const Image& im)
{
    // An 18-byte header with the sizes split into two bytes, low byte first: a width of 128 is
    // written as 128, 0. Rows follow without padding, in the order Image holds them.
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = uint8_t(im.width);
    out[13] = uint8_t(im.width >> 8);
    out[14] = uint8_t(im.height);
    out[15] = uint8_t(im.height >> 8);
    out[16] = 32;
    out[17] = 0x28;  // 8 alpha bits, rows top first
    for (uint32_t p : im.argb)
        Append32(out, p);
    return out;
}

std::vector<uint8_t> Bmp24(const Image& im)
{
    // BMP rows fill up to a multiple of four bytes. A width of 64 needs 192 bytes and no padding;
    // a width of 5 would need 15 and take 16. The 54 in the next line is the two headers together.
    const uint32_t row = uint32_t((im.width * 3 + 3) & ~3);
    const uint32_t size = 54 + row * uint32_t(im.height);
    std::vector<uint8_t> out = {'B', 'M'};
    Append32(out, size);
    Append32(out, 0);
    Append32(out, 54);
    Append32(out, 40);
    Append32(out, uint32_t(im.width));
    Append32(out, uint32_t(im.height));
    out.push_back(1);
    out.push_back(0);
    out.push_back(24);
    out.push_back(0);
    // The last six words of the 40-byte info header; only the second, the size of the pixel data,
    // is not zero.
    for (int i = 0; i < 6; ++i)
        Append32(out, i == 1 ? row * uint32_t(im.height) : 0);
    for (int y = im.height - 1; y >= 0; --y)  // bottom row first
    {
        for (int x = 0; x < im.width; ++x)
        {
            const uint32_t p = im.argb[size_t(y) * size_t(im.width) + size_t(x)];
            // Blue, green, red; the alpha byte is dropped.
            out.push_back(uint8_t(p));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p >> 16));
        }
        for (uint32_t i = uint32_t(im.width * 3); i < row; ++i)
            out.push_back(0);
    }
    return out;
}

// A w x h texture whose texel (x, y) gets paint(u, v) = {r, g, b, a}, u and v in 0..1.
template <typename F>
Image Paint(int w, int h, F paint)
{
    Image im(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Dividing by w and not by w - 1 keeps the last column at 63/64 for a width of 64. It
            // stops one step short of 1, where the pattern starts again, so the first column is
            // not doubled at the seam.
            const std::array<float, 4> c = paint(float(x) / float(w), float(y) / float(h));
            im.Put(x, y, c[0], c[1], c[2], c[3]);
        }
    return im;
}

// Slopes come from the difference between the neighbours one texel to either side. At the edges u
// - e and u + e leave 0..1, which is fine because Waves repeats. A flat spot stays at 0.5, stored
// as 128; a difference of 0.125 already reaches the end of the range, and Put clamps anything
// beyond it.
Image Bump()
{
    return Paint(64, 64, [](float u, float v) {
        const float e = 1.0f / 64.0f;
        const float dx = (Waves(u + e, v, 3) - Waves(u - e, v, 3)) * 4.0f;
        const float dy = (Waves(u, v + e, 3) - Waves(u, v - e, 3)) * 4.0f;
        return std::array<float, 4>{0.5f + dx, 0.5f + dy, 1.0f, Waves(u, v, 3)};
    });
}

// Filled by hand and not through Paint, because the gradient divides by 63 so that the bottom row
// reaches exactly 1. Haze adds at most 0.06 to red and green and leaves blue alone.
Image Sky()
{
    Image im(128, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float t = float(y) / 63.0f;  // 0 zenith, 1 horizon
            const float haze = Waves(float(x) / 128.0f, float(y) / 64.0f, 9) * 0.06f;
            im.Put(x, y, 0.22f + 0.5f * t + haze, 0.42f + 0.4f * t + haze, 0.78f + 0.18f * t, 1.0f);
        }
    return im;
}

// The weights add up to 1, so n stays in 0..1. Alpha is 0 up to n = 0.48 and full from about 0.81;
// raising the 0.48 leaves fewer clouds.
Image Clouds()
{
    return Paint(128, 128, [](float u, float v) {
        const float n = 0.6f * Waves(u, v, 5) + 0.4f * Waves(2 * u, 2 * v, 8);
        return std::array<float, 4>{1.0f, 1.0f, 1.0f, std::clamp((n - 0.48f) * 3.0f, 0.0f, 1.0f)};
    });
}

// A product of two patterns is high only where both are, which breaks the foam into streaks. Foam
// starts at 0.3 and is full at 0.7.
Image Whitewater()
{
    return Paint(64, 64, [](float u, float v) {
        const float streak = Waves(u * 3.0f, v, 2) * Waves(u, v * 2.0f, 7);
        const float f = std::clamp((streak - 0.3f) * 2.5f, 0.0f, 1.0f);
        return std::array<float, 4>{0.16f + 0.8f * f, 0.3f + 0.66f * f, 0.42f + 0.56f * f, 1.0f};
    });
}
// No clamp here: swell stays in 0..1, so red runs from 0.05 to 0.13 and the sea stays dark.
Image DarkGlassy()
{
    return Paint(128, 128, [](float u, float v) {
        const float swell = 0.65f * Waves(u, v, 11) + 0.35f * Waves(2 * u, 2 * v, 4);
        return std::array<float, 4>{0.05f + 0.08f * swell, 0.20f + 0.14f * swell, 0.32f + 0.16f * swell, 1.0f};
    });
}

// Only values above 0.55 lighten the water, and from about 0.88 the crest is at full strength.
Image OceanWaves()
{
    return Paint(128, 128, [](float u, float v) {
        const float n = 0.5f * Waves(2 * u, 2 * v, 6) + 0.5f * Waves(3 * u, 3 * v, 12);
        const float crest = std::clamp((n - 0.55f) * 3.0f, 0.0f, 1.0f);
        return std::array<float, 4>{0.10f + 0.45f * crest, 0.28f + 0.45f * crest, 0.42f + 0.40f * crest, 1.0f};
    });
}

// The main pattern runs four times as fast along u as along v, which stretches the ripples along
// v. Alpha goes from 0.25 in the troughs to 0.70 on the ripples, so it never reaches 0.
Image RiverWaves()
{
    return Paint(64, 64, [](float u, float v) {
        const float n = Waves(4 * u, v, 13) * 0.6f + Waves(2 * u, 2 * v, 1) * 0.4f;
        const float ripple = std::clamp((n - 0.4f) * 2.0f, 0.0f, 1.0f);
        return std::array<float, 4>{0.20f + 0.35f * ripple, 0.38f + 0.35f * ripple, 0.50f + 0.30f * ripple,
                                    0.25f + 0.45f * ripple};
    });
}

// The threshold of 0.45 on a product of two patterns leaves most of the range black. Halving caps
// a glint at 0.5, and blue is held to 0.9 of that for a warmer tint.
Image Glint()
{
    return Paint(64, 64, [](float u, float v) {
        const float n = Waves(3 * u, 3 * v, 10) * Waves(5 * u, 4 * v, 14);
        const float g = std::clamp((n - 0.45f) * 4.0f, 0.0f, 1.0f) * 0.5f;
        return std::array<float, 4>{g, g, 0.9f * g, 1.0f};
    });
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkwater <installation folder>\n");
        return 2;
    }
    // Creating this deepest folder also creates Graphics/Enviro above it, where the last four
    // textures go.
    const fs::path folder = fs::path(argv[1]) / "Graphics" / "Enviro" / "Shaders";
    std::error_code ec;
    fs::create_directories(folder, ec);
    bool ok = WriteToolOutput((folder / "river_shader_bump.dds").string(), Dds(Bump()));
    // The call stands before "&& ok" so that a failed file does not stop the later ones from being
    // written; the other way round, the short circuit would skip them.
    ok = WriteToolOutput((folder / "any_shader_skysphere.tga").string(), Tga(Sky())) && ok;
    ok = WriteToolOutput((folder / "any_shader_clouds.tga").string(), Tga(Clouds())) && ok;
    ok = WriteToolOutput((folder / "river_shader_whitewater.bmp").string(), Bmp24(Whitewater())) && ok;
    const fs::path enviro = fs::path(argv[1]) / "Graphics" / "Enviro";
    ok = WriteToolOutput((enviro / "deep_water_base_darkglassy.tga").string(), Tga(DarkGlassy())) && ok;
    ok = WriteToolOutput((enviro / "deep_water_waves.tga").string(), Tga(OceanWaves())) && ok;
    ok = WriteToolOutput((enviro / "deep_water_waves2.tga").string(), Tga(RiverWaves())) && ok;
    ok = WriteToolOutput((enviro / "shallow_water_glint.tga").string(), Tga(Glint())) && ok;
    return ok ? 0 : 1;
}
