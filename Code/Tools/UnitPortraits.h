// The unit portraits of the battle screen, painted for gr2models: one picture
// ".gr2" per troop unit type (basic types 0 to 5), "<type name>_portrait.gr2",
// and one "Engineers.gr2" that every siege engine shows, all in
// "Graphics/Interface/Battle Level/Unit portraits/".
//
// A portrait is drawn with a tinted material and no blending: its colour is
// the texel's colour plus alpha times the house colour. So the backdrop and
// the figure are opaque with alpha 0, and the tabard, the shield's field and
// the pennant are black with their shading in alpha: they show in the
// house's colour.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BattleUnitModels.h"
#include "GltfModelBuilder.h"

namespace unit_portraits {

inline constexpr const char* kFolder = "Graphics/Interface/Battle Level/Unit portraits/";
inline constexpr const char* kEngineers = "Engineers.gr2";
inline constexpr int kSize = 128;

// A picture of ARGB texels with the few shapes the portraits and the
// battle screen's buttons are drawn of.
struct Painter {
    int w = kSize, h = kSize;
    std::vector<uint32_t> argb = std::vector<uint32_t>(size_t(kSize) * kSize, 0);

    Painter() = default;
    Painter(int width, int height) : w(width), h(height), argb(size_t(width) * size_t(height), 0) {}

    static uint32_t Rgb(int r, int g, int b)
    {
        auto c = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
        return c(r) << 16 | c(g) << 8 | c(b);
    }
    // House colour at a shade 0..255 (black texel, the shade in alpha).
    static uint32_t House(int shade) { return uint32_t(std::clamp(shade, 0, 255)) << 24; }

    void Set(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            argb[size_t(y) * size_t(w) + size_t(x)] = c;
    }
    template <class Inside>
    void Fill(int x0, int y0, int x1, int y1, Inside inside, uint32_t c)
    {
        for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x)
                if (inside(float(x) + 0.5f, float(y) + 0.5f))
                    Set(x, y, c);
    }
    void Rect(int x0, int y0, int x1, int y1, uint32_t c)
    {
        Fill(x0, y0, x1, y1, [](float, float) { return true; }, c);
    }
    void Ellipse(float cx, float cy, float rx, float ry, uint32_t c)
    {
        Fill(int(cx - rx), int(cy - ry), int(cx + rx), int(cy + ry),
             [&](float x, float y) {
                 const float dx = (x - cx) / rx, dy = (y - cy) / ry;
                 return dx * dx + dy * dy <= 1.0f;
             },
             c);
    }
    // A stroke of the width from (x0, y0) to (x1, y1).
    void Line(float x0, float y0, float x1, float y1, float width, uint32_t c)
    {
        const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-4f);
        Fill(int(std::min(x0, x1) - width), int(std::min(y0, y1) - width), int(std::max(x0, x1) + width),
             int(std::max(y0, y1) + width),
             [&](float x, float y) {
                 const float t = std::clamp(((x - x0) * dx + (y - y0) * dy) / len2, 0.0f, 1.0f);
                 const float ex = x - (x0 + t * dx), ey = y - (y0 + t * dy);
                 return ex * ex + ey * ey <= width * width / 4.0f;
             },
             c);
    }
};

// Sky above a field, a frame of dark wood round it.
inline void Backdrop(Painter& p)
{
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int edge = std::min({x, y, kSize - 1 - x, kSize - 1 - y});
            uint32_t c;
            if (edge < 4)
                c = Painter::Rgb(70 + (x * 7 + y * 3) % 20, 46, 26);
            else if (y < 92)
                c = Painter::Rgb(150 + y / 2, 178 + y / 3, 205);
            else
                c = Painter::Rgb(86 + (x * 13 % 9), 118 + (x * 7 + y) % 12, 60);
            p.Set(x, y, c);
        }
}

inline const uint32_t kSkin = Painter::Rgb(214, 170, 130);
inline const uint32_t kSteel = Painter::Rgb(168, 174, 184);
inline const uint32_t kDarkSteel = Painter::Rgb(92, 98, 108);
inline const uint32_t kWood = Painter::Rgb(122, 84, 46);
inline const uint32_t kLeather = Painter::Rgb(96, 64, 38);
inline const uint32_t kHorse = Painter::Rgb(110, 72, 40);

// A standing man seen from the front, his centre line at cx and his feet at
// feetY; the tabard in the house colour.
inline void Man(Painter& p, float cx, float feetY, bool helm, bool heavy)
{
    const float top = feetY - 74.0f;
    p.Line(cx - 7, feetY - 30, cx - 9, feetY, 8, heavy ? kDarkSteel : kLeather);  // legs
    p.Line(cx + 7, feetY - 30, cx + 9, feetY, 8, heavy ? kDarkSteel : kLeather);
    p.Ellipse(cx, feetY - 46, 15, 20, Painter::House(230));                     // tabard
    p.Rect(int(cx - 15), int(feetY - 50), int(cx + 15), int(feetY - 30), Painter::House(200));
    p.Line(cx - 15, top + 22, cx - 22, feetY - 38, 7, heavy ? kSteel : kSkin);   // arms
    p.Line(cx + 15, top + 22, cx + 22, feetY - 38, 7, heavy ? kSteel : kSkin);
    p.Ellipse(cx, top + 10, 9, 11, kSkin);                                       // head
    if (helm) {
        p.Ellipse(cx, top + 5, 10, 8, kSteel);
        p.Rect(int(cx - 10), int(top + 5), int(cx + 10), int(top + 8), kDarkSteel);
    }
}

// The weapon of the basic type in the man's right hand (at the viewer's left).
inline void Arms(Painter& p, int basicType, float cx, float feetY)
{
    const float hand = feetY - 38;
    switch (basicType) {
    case 2:  // a bow in the left hand, drawn
        p.Line(cx + 26, hand - 34, cx + 30, hand + 14, 3, kWood);
        p.Line(cx + 26, hand - 34, cx + 18, hand - 8, 1, Painter::Rgb(230, 230, 220));
        p.Line(cx + 18, hand - 8, cx + 30, hand + 14, 1, Painter::Rgb(230, 230, 220));
        break;
    case 5:  // the cauldron at his feet
        p.Ellipse(cx - 26, feetY - 10, 14, 10, Painter::Rgb(50, 50, 54));
        p.Ellipse(cx - 26, feetY - 18, 12, 3, Painter::Rgb(240, 140, 40));
        break;
    default:  // a spear and a shield with the house's field
        p.Line(cx - 24, feetY, cx - 24, feetY - 100, 3, kWood);
        p.Line(cx - 24, feetY - 100, cx - 24, feetY - 110, 4, kSteel);
        p.Ellipse(cx + 22, hand - 6, 11, 15, kDarkSteel);
        p.Ellipse(cx + 22, hand - 6, 9, 13, Painter::House(255));
        p.Line(cx + 22, hand - 18, cx + 22, hand + 6, 2, kSteel);
        break;
    }
}

// A horse from the side under the rider, its head to the right.
inline void Horse(Painter& p, float cx, float groundY)
{
    for (float leg : {-24.0f, -14.0f, 14.0f, 24.0f})
        p.Line(cx + leg, groundY - 24, cx + leg, groundY, 5, kHorse);
    p.Ellipse(cx, groundY - 32, 32, 13, kHorse);
    p.Rect(int(cx - 30), int(groundY - 40), int(cx + 30), int(groundY - 30), Painter::House(180));  // caparison
    p.Line(cx + 28, groundY - 38, cx + 42, groundY - 58, 9, kHorse);
    p.Ellipse(cx + 44, groundY - 60, 7, 5, kHorse);
}

inline Painter TroopPortrait(int basicType, const std::string& name)
{
    Painter p;
    Backdrop(p);
    const bool mounted = basicType == 3 || basicType == 4;
    const bool heavy = basicType == 1 || basicType == 4 || name.find("night") != std::string::npos;
    const float cx = 64.0f;
    if (mounted) {
        Horse(p, cx, 122.0f);
        Man(p, cx, 96.0f, true, heavy);
        // the lance with a pennant in the house colour
        p.Line(cx - 22, 96, cx - 30, 10, 3, kWood);
        p.Rect(int(cx - 44), 12, int(cx - 30), 22, Painter::House(255));
    } else {
        Man(p, cx, 118.0f, basicType != 0 || name != "Peasants", heavy);
        Arms(p, basicType, cx, 118.0f);
    }
    return p;
}

// An engineer with his hammer before a trestle of the siege engines.
inline Painter EngineersPortrait()
{
    Painter p;
    Backdrop(p);
    p.Line(20, 118, 44, 40, 6, kWood);
    p.Line(108, 118, 84, 40, 6, kWood);
    p.Line(30, 70, 98, 70, 6, kWood);
    p.Line(40, 46, 88, 46, 8, kWood);
    Man(p, 64.0f, 118.0f, false, false);
    p.Line(42, 82, 30, 56, 3, kWood);  // the hammer
    p.Rect(22, 50, 38, 58, kDarkSteel);
    return p;
}

inline gltf_build::Builder Picture(const std::string& name, const Painter& p)
{
    gltf_build::Builder b;
    b.AddTexture(name + ".png", p.argb, uint32_t(p.w), uint32_t(p.h));
    return b;
}

// Every portrait file (path under the installation folder, its builder).
inline std::vector<std::pair<std::string, gltf_build::Builder>> MakeUnitPortraits(
    const std::vector<battle_units::UnitTypeRow>& types)
{
    std::vector<std::pair<std::string, gltf_build::Builder>> files;
    for (const auto& t : types) {
        const int basicType = battle_units::BasicTypeCode(t.basicType);
        if (t.name.empty() || basicType >= 6)
            continue;
        files.emplace_back(std::string(kFolder) + t.name + "_portrait.gr2",
                           Picture(t.name + "_portrait", TroopPortrait(basicType, t.name)));
    }
    files.emplace_back(std::string(kFolder) + kEngineers, Picture("Engineers", EngineersPortrait()));
    return files;
}

}  // namespace unit_portraits
