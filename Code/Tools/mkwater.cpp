// mkwater: draws the water textures, deterministically, into
// <installation folder>/Graphics/Enviro/Shaders/:
//   river_shader_bump.dds         64 x 64 A8R8G8B8: ripples, the offsets in red and
//                                 green around 128, the height in alpha
//   any_shader_skysphere.tga      128 x 64: the sky the water mirrors, pale at the horizon
//   any_shader_clouds.tga         128 x 128: soft white clouds in alpha
//   river_shader_whitewater.bmp   64 x 64, 24 bits: foam streaks on dark water
// Every texture repeats without a seam.
//
//   mkwater <installation folder>
#include <algorithm>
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
constexpr float kTau = 6.2831853f;

struct Image
{
    int width, height;
    std::vector<uint32_t> argb;  // rows top first
    Image(int w, int h) : width(w), height(h), argb(size_t(w) * size_t(h), 0) {}
    void Put(int x, int y, float r, float g, float b, float a)
    {
        auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        argb[size_t(y) * size_t(width) + size_t(x)] = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
    }
};

// Sum of waves that repeat over the texture (u, v in 0..1).
float Waves(float u, float v, uint32_t seed)
{
    float sum = 0.0f, norm = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        const int fx = int((seed * 7 + uint32_t(i) * 13) % 5) + 1 + i / 2;
        const int fy = int((seed * 11 + uint32_t(i) * 5) % 4) + (i % 2);
        const float phase = float((seed * 31 + uint32_t(i) * 17) % 100) / 100.0f * kTau;
        const float amp = 1.0f / float(1 + i);
        sum += amp * std::sin(kTau * (float(fx) * u + float(fy) * v) + phase);
        norm += amp;
    }
    return 0.5f + 0.5f * sum / norm;
}

void Append32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

std::vector<uint8_t> Dds(const Image& im)
{
    std::vector<uint8_t> out = {'D', 'D', 'S', ' '};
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
    for (int i = 0; i < 6; ++i)
        Append32(out, i == 1 ? row * uint32_t(im.height) : 0);
    for (int y = im.height - 1; y >= 0; --y)  // bottom row first
    {
        for (int x = 0; x < im.width; ++x)
        {
            const uint32_t p = im.argb[size_t(y) * size_t(im.width) + size_t(x)];
            out.push_back(uint8_t(p));
            out.push_back(uint8_t(p >> 8));
            out.push_back(uint8_t(p >> 16));
        }
        for (uint32_t i = uint32_t(im.width * 3); i < row; ++i)
            out.push_back(0);
    }
    return out;
}

Image Bump()
{
    Image im(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float u = float(x) / 64.0f, v = float(y) / 64.0f, e = 1.0f / 64.0f;
            const float h = Waves(u, v, 3);
            const float dx = (Waves(u + e, v, 3) - Waves(u - e, v, 3)) * 4.0f;
            const float dy = (Waves(u, v + e, 3) - Waves(u, v - e, 3)) * 4.0f;
            im.Put(x, y, 0.5f + dx, 0.5f + dy, 1.0f, h);
        }
    return im;
}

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

Image Clouds()
{
    Image im(128, 128);
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
        {
            const float u = float(x) / 128.0f, v = float(y) / 128.0f;
            const float n = 0.6f * Waves(u, v, 5) + 0.4f * Waves(2 * u, 2 * v, 8);
            const float a = std::clamp((n - 0.48f) * 3.0f, 0.0f, 1.0f);
            im.Put(x, y, 1.0f, 1.0f, 1.0f, a);
        }
    return im;
}

Image Whitewater()
{
    Image im(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            const float u = float(x) / 64.0f, v = float(y) / 64.0f;
            const float streak = Waves(u * 3.0f, v, 2) * Waves(u, v * 2.0f, 7);
            const float f = std::clamp((streak - 0.3f) * 2.5f, 0.0f, 1.0f);
            im.Put(x, y, 0.16f + 0.8f * f, 0.3f + 0.66f * f, 0.42f + 0.56f * f, 1.0f);
        }
    return im;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkwater <installation folder>\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "Graphics" / "Enviro" / "Shaders";
    std::error_code ec;
    fs::create_directories(folder, ec);
    bool ok = WriteToolOutput((folder / "river_shader_bump.dds").string(), Dds(Bump()));
    ok = WriteToolOutput((folder / "any_shader_skysphere.tga").string(), Tga(Sky())) && ok;
    ok = WriteToolOutput((folder / "any_shader_clouds.tga").string(), Tga(Clouds())) && ok;
    ok = WriteToolOutput((folder / "river_shader_whitewater.bmp").string(), Bmp24(Whitewater())) && ok;
    return ok ? 0 : 1;
}
