// mkparticles: draws the particle images of the effects under
// "ParticleEffects\", deterministically, into
// <installation folder>/Graphics/Particles/, each 64 x 64, 32-bit TGA:
//   Fire.tga       a bright flame tongue, white-yellow at its root, its shape
//                  in colour and alpha (the fire adds it to what lies behind)
//   Smoke.tga      a soft round puff, light grey, its density in alpha
//   DownArrow.tga  a yellow arrow with a dark rim, pointing down on the
//                  screen (its head in the image's upper rows)
//   Shrapnel.tga   a few grey stone chips, hard-edged, their shape in alpha
//   Oil.tga        a dark, glossy drop, round below and pointed above
//
//   mkparticles <installation folder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "ToolFiles.h"

namespace fs = std::filesystem;

namespace
{
constexpr int kParticleImageSize = 64;

struct ParticleImage
{
    std::vector<uint32_t> argb = std::vector<uint32_t>(size_t(kParticleImageSize) * kParticleImageSize, 0);
    void Put(int x, int y, float r, float g, float b, float a)
    {
        auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        argb[size_t(y) * kParticleImageSize + size_t(x)] = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
    }
};

std::vector<uint8_t> ParticleTga(const ParticleImage& im)
{
    std::vector<uint8_t> out(18, 0);
    out[2] = 2;
    out[12] = uint8_t(kParticleImageSize);
    out[14] = uint8_t(kParticleImageSize);
    out[16] = 32;
    out[17] = 0x28;  // 8 alpha bits, rows top first
    for (uint32_t p : im.argb)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(uint8_t(p >> shift));  // B, G, R, A
    return out;
}

// u, v in -1..1 at the pixel's centre, v up.
template <class tShade>
ParticleImage DrawParticle(tShade&& shade)
{
    ParticleImage im;
    for (int y = 0; y < kParticleImageSize; ++y)
        for (int x = 0; x < kParticleImageSize; ++x)
        {
            const float u = (float(x) + 0.5f) / kParticleImageSize * 2.0f - 1.0f;
            const float v = 1.0f - (float(y) + 0.5f) / kParticleImageSize * 2.0f;
            float r = 0, g = 0, b = 0, a = 0;
            shade(u, v, r, g, b, a);
            im.Put(x, y, r, g, b, a);
        }
    return im;
}

void FireShade(float u, float v, float& r, float& g, float& b, float& a)
{
    // A tongue: wide and round at the bottom, narrowing to a point at the top.
    const float height = (v + 1.0f) * 0.5f;  // 0 bottom .. 1 top
    const float width = 0.75f * std::sqrt(std::max(0.0f, 1.0f - height)) * std::min(1.0f, height * 4.0f + 0.3f);
    const float across = width > 0.0f ? std::fabs(u) / width : 2.0f;
    const float body = std::clamp(1.0f - across, 0.0f, 1.0f) * std::clamp((1.0f - height) * 1.5f, 0.0f, 1.0f);
    const float heat = body * body;
    r = body;
    g = 0.25f * body + 0.7f * heat;
    b = 0.55f * heat * heat;
    a = body;
}

void SmokeShade(float u, float v, float& r, float& g, float& b, float& a)
{
    const float d = std::sqrt(u * u + v * v);
    const float density = std::clamp(1.0f - d, 0.0f, 1.0f);
    // A few soft lumps so that turned puffs do not all look alike.
    const float lumps = 0.85f + 0.15f * std::sin(5.0f * u + 3.0f * v) * std::cos(4.0f * v - 2.0f * u);
    r = g = b = 0.8f;
    a = density * density * lumps;
}

void ArrowShade(float u, float v, float& r, float& g, float& b, float& a)
{
    // A particle's quad lays the image's top row along its lower edge (texture
    // v 0 at the particle's foot), so the image is drawn upside down: on the
    // screen the shaft stands above and the head points down at the tile.
    v = -v;
    const bool shaft = std::fabs(u) < 0.22f && v > -0.1f && v < 0.9f;
    const bool head = v <= -0.1f && v > -0.9f && std::fabs(u) < (v + 0.9f) * 0.9f;
    const bool rimShaft = std::fabs(u) < 0.3f && v > -0.15f && v < 0.97f;
    const bool rimHead = v <= -0.05f && v > -0.98f && std::fabs(u) < (v + 0.98f) * 0.95f;
    if (shaft || head)
        r = 1.0f, g = 0.85f, b = 0.1f, a = 1.0f;
    else if (rimShaft || rimHead)
        r = 0.2f, g = 0.12f, b = 0.0f, a = 1.0f;
}
void ShrapnelShade(float u, float v, float& r, float& g, float& b, float& a)
{
    // Three angular chips: each a square turned by its own angle.
    struct Chip { float x, y, size, turn; };
    const Chip chips[3] = {{-0.35f, 0.3f, 0.3f, 0.5f}, {0.3f, 0.15f, 0.4f, 1.1f}, {-0.05f, -0.4f, 0.35f, 0.2f}};
    for (const Chip& c : chips) {
        const float du = u - c.x, dv = v - c.y;
        const float ru = du * std::cos(c.turn) - dv * std::sin(c.turn);
        const float rv = du * std::sin(c.turn) + dv * std::cos(c.turn);
        if (std::fabs(ru) < c.size * 0.6f && std::fabs(rv) < c.size * 0.45f) {
            const float shade = 0.55f + 0.35f * (rv / c.size + 0.5f);
            r = g = b = shade;
            a = 1.0f;
            return;
        }
    }
}

void OilShade(float u, float v, float& r, float& g, float& b, float& a)
{
    // A drop: a disc below, narrowing to a point above.
    const float below = std::sqrt(u * u + (v + 0.3f) * (v + 0.3f));
    const float width = v > -0.3f ? 0.6f * std::max(0.0f, 1.0f - (v + 0.3f) / 1.2f) : 0.6f;
    const bool inside = v > -0.3f ? std::fabs(u) < width : below < 0.6f;
    if (!inside)
        return;
    const float gloss = std::clamp(1.0f - std::sqrt((u + 0.2f) * (u + 0.2f) + (v + 0.4f) * (v + 0.4f)) * 4.0f, 0.0f, 1.0f);
    r = 0.35f + 0.6f * gloss;
    g = 0.27f + 0.6f * gloss;
    b = 0.1f + 0.6f * gloss;
    a = 0.95f;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkparticles <installation folder>\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "Graphics" / "Particles";
    std::error_code ec;
    fs::create_directories(folder, ec);
    bool ok = WriteToolOutput((folder / "Fire.tga").string(), ParticleTga(DrawParticle(FireShade)));
    ok = WriteToolOutput((folder / "Smoke.tga").string(), ParticleTga(DrawParticle(SmokeShade))) && ok;
    ok = WriteToolOutput((folder / "DownArrow.tga").string(), ParticleTga(DrawParticle(ArrowShade))) && ok;
    ok = WriteToolOutput((folder / "Shrapnel.tga").string(), ParticleTga(DrawParticle(ShrapnelShade))) && ok;
    ok = WriteToolOutput((folder / "Oil.tga").string(), ParticleTga(DrawParticle(OilShade))) && ok;
    return ok ? 0 : 1;
}
