// mkbliart <folder>: draws the pictures of the battle screen's company strip
// into <folder>/Interface/bli/ as ".gr2" pictures (the dialog bitmaps load the
// ".gr2" of their name first):
//   company_backgrounds    4 cells of 34 x 44: a company button's wooden frame
//                          round a parchment field (normal, lit, pressed, off)
//   company_selection_box  34 x 44: the gold frame of a selected company
//   Engaged_Melee, Engaged_Ranged, Engaged_HoldGround, Engaged_Routed
//                          10 x 10: the engagement markers (crossed blades,
//                          an arrow, a shield, a white flag)
//   icon_<unit type>       34 x 44: a glyph for each unit type of the staged
//                          "Graphics\Unittypes.txt" by its basic type
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BattleUnitModels.h"
#include "ToolCanvas.h"

namespace
{
constexpr int kCellW = 34, kCellH = 44;

// The canvas with the strokes the glyphs are drawn with.
struct Picture : Canvas
{
    using Canvas::Canvas;
    // A line of the thickness from (x0, y0) to (x1, y1).
    void Line(float x0, float y0, float x1, float y1, float thick, uint32_t c)
    {
        const float dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-6f);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const float t = std::clamp(((float(x) - x0) * dx + (float(y) - y0) * dy) / len2, 0.0f, 1.0f);
                const float px = x0 + t * dx - float(x), py = y0 + t * dy - float(y);
                if (px * px + py * py <= thick * thick * 0.25f)
                    Set(x, y, c);
            }
    }
    // The ring between the two radii round (cx, cy); inner 0 fills a disc.
    void Ring(float cx, float cy, float inner, float outer, uint32_t c)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const float d = std::hypot(float(x) - cx, float(y) - cy);
                if (d >= inner && d <= outer)
                    Set(x, y, c);
            }
    }
    void Fill(int x0, int y0, int x1, int y1, uint32_t c)
    {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                Set(x, y, c);
    }
};

bool Save(const std::filesystem::path& folder, const std::string& stem, const Canvas& c)
{
    return SavePicture(folder, stem, c);
}

// The four states of a company button side by side.
Picture Backgrounds()
{
    Picture c(kCellW * 4, kCellH);
    const int lift[4] = {0, 28, -24, 0};
    for (int s = 0; s < 4; ++s)
        for (int y = 0; y < kCellH; ++y)
            for (int x = 0; x < kCellW; ++x)
            {
                const int edge = std::min({x, y, kCellW - 1 - x, kCellH - 1 - y});
                int r = 0, g = 0, b = 0;
                if (edge < 3)
                    r = 74, g = 48, b = 26;
                else
                {
                    const int shade = int(10.0f * std::sin(float(x * 3 + y) * 0.2f));
                    r = 200 + shade, g = 180 + shade, b = 136 + shade;
                }
                if (s == 3)
                {
                    const int grey = (r + g + b) / 3;
                    r = g = b = grey - 40;
                }
                c.Set(s * kCellW + x, y, Argb(255, r + lift[s], g + lift[s], b + lift[s]));
            }
    return c;
}

Picture SelectionBox()
{
    Picture c(kCellW, kCellH);
    for (int y = 0; y < kCellH; ++y)
        for (int x = 0; x < kCellW; ++x)
            if (std::min({x, y, kCellW - 1 - x, kCellH - 1 - y}) < 3)
                c.Set(x, y, Argb(255, 236, 196, 60));
    return c;
}

Picture Marker(int kind)
{
    Picture c(10, 10);
    const uint32_t dark = Argb(255, 30, 20, 10);
    switch (kind)
    {
    case 0:  // melee: crossed blades
        c.Line(1, 1, 8, 8, 2.2f, Argb(255, 210, 40, 30));
        c.Line(8, 1, 1, 8, 2.2f, Argb(255, 210, 40, 30));
        break;
    case 1:  // under fire: an arrow
        c.Line(1, 8, 8, 1, 1.6f, Argb(255, 230, 190, 40));
        c.Line(8, 1, 5, 1, 1.6f, Argb(255, 230, 190, 40));
        c.Line(8, 1, 8, 4, 1.6f, Argb(255, 230, 190, 40));
        break;
    case 2:  // holding: a shield
        c.Fill(1, 1, 8, 6, Argb(255, 50, 90, 180));
        c.Line(1, 6, 4.5f, 9, 2.0f, Argb(255, 50, 90, 180));
        c.Line(8, 6, 4.5f, 9, 2.0f, Argb(255, 50, 90, 180));
        break;
    default:  // routed: a white flag
        c.Line(2, 0, 2, 9, 1.4f, dark);
        c.Fill(3, 1, 8, 5, Argb(255, 240, 240, 232));
        break;
    }
    return c;
}

// A unit type's glyph: blades for foot, a bow for missile troops, a horseshoe
// for horse, a pot for the cauldron and a wheel for siege engines.
Picture Glyph(int basicType)
{
    Picture c(kCellW, kCellH);
    const uint32_t steel = Argb(255, 70, 70, 80), wood = Argb(255, 110, 70, 30), gold = Argb(255, 200, 160, 40);
    const float cx = kCellW * 0.5f, cy = kCellH * 0.5f;
    switch (basicType)
    {
    case 0:
        c.Line(cx, 8, cx, 34, 3.0f, steel);
        c.Line(cx - 7, 28, cx + 7, 28, 3.0f, wood);
        break;
    case 1:
        c.Fill(int(cx) - 9, 12, int(cx) + 9, 28, Argb(255, 130, 40, 40));
        c.Line(cx - 9, 28, cx, 36, 4.0f, Argb(255, 130, 40, 40));
        c.Line(cx + 9, 28, cx, 36, 4.0f, Argb(255, 130, 40, 40));
        c.Line(cx, 8, cx, 34, 2.0f, steel);
        break;
    case 2:
        c.Ring(cx - 14, cy, 15, 17, wood);
        c.Fill(0, 0, int(cx) - 6, kCellH - 1, 0);
        c.Line(cx - 6, cy - 14, cx - 6, cy + 14, 1.0f, Argb(255, 230, 230, 220));
        c.Line(cx - 10, cy, cx + 10, cy, 2.0f, steel);
        break;
    case 3:
    case 4:
        c.Ring(cx, cy + 2, 7, 11, steel);
        c.Fill(int(cx) - 5, int(cy) + 4, int(cx) + 5, kCellH - 1, 0);
        if (basicType == 4)
            c.Line(cx - 12, 6, cx + 12, 38, 2.0f, gold);
        break;
    case 5:
        c.Ring(cx, cy + 4, 0, 10, Argb(255, 50, 50, 50));
        c.Fill(int(cx) - 12, int(cy) - 6, int(cx) + 12, int(cy) - 3, Argb(255, 50, 50, 50));
        break;
    default:
        c.Ring(cx, cy + 6, 6, 9, wood);
        c.Line(cx - 12, cy - 8, cx + 12, cy - 2, 4.0f, wood);
        c.Ring(cx, cy + 6, 0, 2, steel);
        break;
    }
    return c;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkbliart <output folder>\n");
        return 2;
    }
    const std::filesystem::path root(argv[1]);
    const std::filesystem::path folder = root / "Interface" / "bli";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = Save(folder, "company_backgrounds", Backgrounds()) && Save(folder, "company_selection_box", SelectionBox());
    const char* kMarkers[4] = {"Engaged_Melee", "Engaged_Ranged", "Engaged_HoldGround", "Engaged_Routed"};
    for (int i = 0; i < 4; ++i)
        ok &= Save(folder, kMarkers[i], Marker(i));
    const auto table = ReadToolTable((root / "Graphics" / "Unittypes.txt").string());
    for (const auto& cells : table)
    {
        if (cells.size() < 5 || cells[3].size() < 5)
            continue;
        // "icon_footmen.tga" is drawn as "icon_footmen".
        const std::string stem = cells[3].substr(0, cells[3].find('.'));
        ok &= Save(folder, stem, Glyph(battle_units::BasicTypeCode(cells[4])));
    }
    if (!ok)
        std::fprintf(stderr, "mkbliart: a picture could not be written under %s\n", folder.string().c_str());
    return ok ? 0 : 1;
}
