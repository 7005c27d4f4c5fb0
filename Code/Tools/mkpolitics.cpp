// mkpolitics: draws the small pictures of the political screen.
//
//   mkpolitics <installation folder>
//
// writes, as 32-bit BMP files into Interface/:
//   state_war.bmp, state_peace.bmp, state_alliance.bmp
//                   24 x 24: the relation icons (crossed swords on red, a
//                   white dove-grey bar on green, two joined rings on blue)
//   disposition_no quarter.bmp, disposition_honorable foe.bmp,
//   disposition_neutral.bmp
//                   24 x 24: the attitude icons (a black banner, a gold
//                   shield, a grey disc)
//   pli_marker_<kind>.bmp
//                   8 x 8: the overview markers, one colour per parcel class
//                   (a square for the plain kinds, a diamond with a dark rim
//                   for the upgraded ones), the placed site and the army
// The pictures depend only on this program.
#include "ToolFiles.h"
#include "maps/cMapBitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{
struct Rgb
{
    uint8_t r, g, b;
};

// The picture as a 32-bit BMP file (opaque), written by the game's own bitmap code.
std::vector<uint8_t> Bmp(int w, int h, const std::function<Rgb(int, int)>& pixel)
{
    cMapBitmap bitmap;
    bitmap.Create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const Rgb c = pixel(x, y);
            bitmap.SetPixel(x, y, 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
    return bitmap.Encode();
}

constexpr int kIcon = 24;
constexpr Rgb kFrame{40, 28, 16};

// Distance of (x, y) from the segment (ax, ay)-(bx, by).
float SegmentDistance(float x, float y, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// An icon: a dark frame around a field, the figure drawn where it answers true.
std::vector<uint8_t> Icon(Rgb field, Rgb ink, const std::function<bool(float, float)>& figure)
{
    return Bmp(kIcon, kIcon, [&](int x, int y) {
        if (x == 0 || y == 0 || x == kIcon - 1 || y == kIcon - 1)
            return kFrame;
        return figure(float(x) + 0.5f, float(y) + 0.5f) ? ink : field;
    });
}

std::vector<uint8_t> Marker(Rgb colour, bool bDiamond)
{
    return Bmp(8, 8, [&](int x, int y) {
        const float cx = float(x) - 3.5f, cy = float(y) - 3.5f;
        if (!bDiamond)
            return x == 0 || y == 0 || x == 7 || y == 7 ? Rgb{16, 16, 16} : colour;
        const float d = std::fabs(cx) + std::fabs(cy);
        return d > 3.0f ? Rgb{16, 16, 16} : colour;
    });
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkpolitics <installation folder>\n");
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/Interface/";
    struct Picture
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Picture pictures[] = {
        {"state_war.bmp", Icon({150, 30, 24}, {230, 226, 214},
                               [](float x, float y) {
                                   return SegmentDistance(x, y, 5, 5, 19, 19) < 1.6f ||
                                          SegmentDistance(x, y, 19, 5, 5, 19) < 1.6f;
                               })},
        {"state_peace.bmp", Icon({46, 120, 52}, {236, 236, 226},
                                 [](float x, float y) { return SegmentDistance(x, y, 5, 12, 19, 12) < 2.2f; })},
        {"state_alliance.bmp", Icon({36, 72, 150}, {232, 192, 72},
                                    [](float x, float y) {
                                        const float a = std::hypot(x - 9.0f, y - 12.0f);
                                        const float b = std::hypot(x - 15.0f, y - 12.0f);
                                        return std::fabs(a - 5.0f) < 1.3f || std::fabs(b - 5.0f) < 1.3f;
                                    })},
        {"disposition_no quarter.bmp", Icon({120, 20, 20}, {20, 20, 20},
                                            [](float x, float y) {
                                                return (x > 6 && x < 8 && y > 4 && y < 21) ||
                                                       (x >= 8 && x < 19 && y > 4 && y < 12);
                                            })},
        {"disposition_honorable foe.bmp", Icon({36, 72, 150}, {226, 180, 56},
                                               [](float x, float y) {
                                                   return std::fabs(x - 12.0f) < 7.0f - std::max(0.0f, y - 12.0f) * 0.6f &&
                                                          y > 4 && y < 21;
                                               })},
        {"disposition_neutral.bmp", Icon({96, 88, 72}, {190, 190, 184},
                                         [](float x, float y) { return std::hypot(x - 12.0f, y - 12.0f) < 6.5f; })},
        {"pli_marker_normal.bmp", Marker({200, 200, 190}, false)},
        {"pli_marker_fief.bmp", Marker({200, 60, 40}, false)},
        {"pli_marker_church.bmp", Marker({240, 240, 250}, false)},
        {"pli_marker_town.bmp", Marker({230, 180, 40}, false)},
        {"pli_marker_farm.bmp", Marker({90, 170, 60}, false)},
        {"pli_marker_estate.bmp", Marker({200, 200, 190}, true)},
        {"pli_marker_castle.bmp", Marker({220, 50, 30}, true)},
        {"pli_marker_cathedral.bmp", Marker({250, 250, 255}, true)},
        {"pli_marker_city.bmp", Marker({250, 200, 40}, true)},
        {"pli_marker_manor.bmp", Marker({100, 190, 70}, true)},
        {"pli_marker_site.bmp", Marker({60, 140, 220}, false)},
        {"pli_marker_army.bmp", Marker({250, 80, 200}, true)},
    };
    for (const Picture& p : pictures)
        if (!WriteToolOutput(folder + p.name, p.bytes))
            return 1;
    return 0;
}
