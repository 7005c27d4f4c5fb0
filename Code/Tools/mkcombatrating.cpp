// mkcombatrating <folder>: draws the pictures of the battle screen's combat
// rating panel and formation dialog into <folder>/Interface/ as ".gr2"
// pictures (the dialog bitmaps load the ".gr2" of their name first):
//   bli_cr_panel       168 x 184: the rating panel, dark wood round a parchment
//                      field with a recess for the unit portrait and a dark
//                      band behind the four rating rows
//   bli_cr_spab        12 x 12: the gold star beside a rating a knight improves
//   formation_<name>   128 x 32: the formation buttons, strips of four 32 x 32
//                      cells (normal, highlighted, pressed, disabled), each the
//                      formation's men seen from above as dots
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ToolFiles.h"
#include "UnitPortraits.h"

namespace
{
using unit_portraits::Painter;

constexpr int kCell = 32;

bool Save(const std::filesystem::path& folder, const std::string& stem, const Painter& p)
{
    return WriteToolOutput((folder / (stem + ".gr2")).string(), unit_portraits::Picture(stem, p).Glb());
}

Painter Panel()
{
    Painter p(168, 184);
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
        {
            const int edge = std::min({x, y, p.w - 1 - x, p.h - 1 - y});
            const float grain = 0.5f + 0.5f * std::sin(float(x) * 0.23f + std::sin(float(y) * 0.06f) * 3.0f);
            if (edge < 5)
                p.Set(x, y, Painter::Rgb(72 + int(grain * 28), 46 + int(grain * 16), 24) | 0xFF000000u);
            else
                p.Set(x, y, Painter::Rgb(226 - (x + y) % 7, 208 - (x * 3 + y) % 9, 164) | 0xFF000000u);
        }
    // the portrait's recess and the dark band behind the rating rows
    p.Rect(34, 8, 133, 107, Painter::Rgb(60, 40, 24) | 0xFF000000u);
    p.Rect(8, 109, 159, 178, Painter::Rgb(74, 52, 34) | 0xFF000000u);
    return p;
}

Painter Star()
{
    Painter p(12, 12);
    p.Fill(0, 0, 11, 11,
           [](float x, float y) {
               const float dx = x - 6.0f, dy = y - 6.0f;
               const float r = std::sqrt(dx * dx + dy * dy), a = std::atan2(dy, dx);
               return r <= 3.0f + 2.6f * float(std::pow(std::fabs(std::cos(2.5f * a)), 3.0));
           },
           Painter::Rgb(240, 196, 40) | 0xFF000000u);
    return p;
}

// The men of a formation as points in a 24 x 24 field, its front at the top.
std::vector<std::pair<float, float>> Men(int formation)
{
    std::vector<std::pair<float, float>> men;
    auto grid = [&men](int cols, int rows, float dx, float dy, float stagger) {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                men.emplace_back(12.0f + (float(c) - float(cols - 1) / 2.0f) * dx + (r % 2 ? stagger : 0.0f),
                                 12.0f + (float(r) - float(rows - 1) / 2.0f) * dy);
    };
    switch (formation)
    {
    case 0: grid(4, 4, 5, 5, 0); break;      // Box
    case 1: grid(6, 2, 4, 5, 0); break;      // Line
    case 2: grid(4, 3, 6, 7, 0); break;      // Skirmish, loose
    case 3: grid(5, 3, 5, 5, 2.5f); break;   // Staggered
    case 4: grid(5, 3, 4, 4, 0); break;      // Phalanx, tight
    case 5: grid(5, 2, 4.5f, 6, 0); break;   // Mantlet
    case 6: grid(5, 2, 4.5f, 6, 0); break;   // Stakes
    case 7: grid(6, 2, 3.5f, 4, 0); break;   // ShieldWall
    case 8:                                  // Hedgehog: a ring facing out
        for (int i = 0; i < 10; ++i)
        {
            const float a = float(i) * 6.2831853f / 10.0f;
            men.emplace_back(12.0f + 8.0f * std::cos(a), 12.0f + 8.0f * std::sin(a));
        }
        break;
    default: grid(2, 6, 5, 4, 0); break;     // Column
    }
    return men;
}

// The mark of a formation before its men: mantlets, stakes, shields, pikes.
void Mark(Painter& p, int formation, int ox, int oy)
{
    const uint32_t wood = Painter::Rgb(120, 82, 44) | 0xFF000000u;
    const uint32_t steel = Painter::Rgb(200, 204, 212) | 0xFF000000u;
    if (formation == 5)
        for (int i = 0; i < 3; ++i)
            p.Rect(ox + 4 + i * 8, oy + 3, ox + 9 + i * 8, oy + 5, wood);
    else if (formation == 6)
        for (int i = 0; i < 5; ++i)
            p.Line(float(ox + 5 + i * 5), float(oy + 6), float(ox + 7 + i * 5), float(oy + 1), 1.5f, wood);
    else if (formation == 7)
        p.Rect(ox + 3, oy + 5, ox + 28, oy + 7, steel);
    else if (formation == 4 || formation == 8)
        for (int i = 0; i < 5; ++i)
            p.Line(float(ox + 6 + i * 5), float(oy + 8), float(ox + 6 + i * 5), float(oy + 1), 1.0f, steel);
}

// One cell: the field, the men, and the state's light.
void Cell(Painter& p, int formation, int state)
{
    const int ox = state * kCell;
    const int shade = state == 1 ? 30 : state == 2 ? -30 : 0;
    for (int y = 0; y < kCell; ++y)
        for (int x = 0; x < kCell; ++x)
        {
            const int edge = std::min({x, y, kCell - 1 - x, kCell - 1 - y});
            const bool inset = state == 2 ? (x < 2 || y < 2) : (x >= kCell - 2 || y >= kCell - 2);
            if (edge < 2)
                p.Set(ox + x, y, Painter::Rgb(inset ? 40 : 150 + shade, inset ? 28 : 110 + shade, 60) | 0xFF000000u);
            else
                p.Set(ox + x, y, Painter::Rgb(84 + shade, 110 + shade, 60 + shade / 2) | 0xFF000000u);
        }
    const uint32_t man = state == 3 ? Painter::Rgb(120, 120, 120) | 0xFF000000u
                                    : Painter::Rgb(236, 220, 170) | 0xFF000000u;
    Mark(p, state == 3 ? -1 : formation, ox, 0);
    for (const auto& [x, y] : Men(formation))
        p.Ellipse(float(ox) + 4.0f + x, 6.0f + y, 1.6f, 1.6f, man);
}

Painter FormationStrip(int formation)
{
    Painter p(4 * kCell, kCell);
    for (int state = 0; state < 4; ++state)
        Cell(p, formation, state);
    return p;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkcombatrating <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Interface";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = Save(folder, "bli_cr_panel", Panel()) && Save(folder, "bli_cr_spab", Star());
    static const char* const kFormations[] = {"box",     "line",   "skirmish",   "staggered", "phalanx",
                                              "mantlet", "stakes", "shieldwall", "hedgehog",  "column"};
    for (int f = 0; f < 10; ++f)
        ok = Save(folder, std::string("formation_") + kFormations[f], FormationStrip(f)) && ok;
    return ok ? 0 : 1;
}
