// mksecondaryinfo <folder>: draws the pictures of the secondary info panel
// into <folder>/Interface/ as ".gr2" pictures (the dialog bitmaps load the
// ".gr2" of their name first):
//   sip_panel_kingdom 244 x 327, sip_panel_battle 243 x 345: the panel's
//                   dark wood frame round a parchment field, a band for the tabs
//   sip_<icon>      20 x 20: the round status, stance, supply, parcel-type and
//                   ability-scope icons, each a coloured disc with a mark
//   sip_rating_<n>  16 x 16: the six indicator frames, 1 to 6 rising bars
//   sip_group_<n>   20 x 20: the shields of the guilds, leagues and orders
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolCanvas.h"

namespace
{
bool Save(const std::filesystem::path& folder, const std::string& stem, const Canvas& c)
{
    return SavePicture(folder, stem, c);
}

// The panel: a frame of dark wood, a parchment field and the tab band.
Canvas Panel(int w, int h)
{
    // Every pixel gets one of three surfaces by its place, so the frame, the tab band and the
    // parchment leave no gaps at any size.
    Canvas c(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            // Distance in pixels to the nearest border, 0 on the outermost row or column, so edge
            // < 5 gives a frame five pixels wide.
            const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
            // Grain lies in 0..1. The inner sine shifts the upright stripes by up to 3 radians
            // from row to row, which makes them wander like wood; red then runs from 70 to 100.
            const float grain = 0.5f + 0.5f * std::sin(float(x) * 0.21f + std::sin(float(y) * 0.05f) * 3.0f);
            // The frame is tested first so that it also crosses the top: the band fills only rows
            // 5 to 35, and the parchment starts at row 36.
            if (edge < 5)
                c.Set(x, y, Argb(255, 70 + int(grain * 30), 44 + int(grain * 18), 24));
            else if (y < 36)
                c.Set(x, y, Argb(255, 52, 38, 28));
            else
            {
                // Diagonal ripples of at most 12 either way, so the brightest channel reaches 208
                // at most and stays within a byte.
                const int shade = int(12.0f * std::sin(float(x + y) * 0.07f));
                c.Set(x, y, Argb(235, 196 + shade, 176 + shade, 132 + shade));
            }
        }
    return c;
}

// Figures that Icon can put on a disc. A new value also needs a case in Icon's switch, or its disc
// stays plain.
enum Mark
{
    MARK_DOT,
    MARK_RING,
    MARK_BAR,
    MARK_CROSS,
    MARK_SLASH,
    MARK_TRIANGLE,
    MARK_SQUARE,
    MARK_WAVE,
};

Canvas Icon(int r, int g, int b, Mark mark)
{
    constexpr int kSide = 20;
    Canvas c(kSide, kSide);
    // The centre is 9.5, between pixels 9 and 10, which keeps the disc and its marks symmetric on
    // an even side.
    const float mid = (kSide - 1) * 0.5f;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const float dx = float(x) - mid, dy = float(y) - mid, d = std::sqrt(dx * dx + dy * dy);
            // Pixels outside the disc are never set and keep what the new canvas holds.
            if (d > 9.5f)
                continue;
            // The dark rim, from 8 to 9.5 pixels out, is finished here, so no mark can paint over
            // it.
            if (d > 8.0f)
            {
                c.Set(x, y, Argb(255, 40, 28, 18));
                continue;
            }
            bool on = false;
            // Each mark is a test on the offset from the centre, with dy growing downwards.
            switch (mark)
            {
            case MARK_DOT: on = d < 3.0f; break;
            case MARK_RING: on = d > 4.0f && d < 6.0f; break;
            case MARK_BAR: on = std::fabs(dy) < 1.6f && std::fabs(dx) < 5.5f; break;
            case MARK_CROSS: on = (std::fabs(dx) < 1.6f || std::fabs(dy) < 1.6f) && d < 6.0f; break;
            // dx + dy is near zero on the line from bottom left to top right.
            case MARK_SLASH: on = std::fabs(dx + dy) < 1.8f && d < 7.0f; break;
            // The point is at the top: at dy = -3.5 the half width is 0.9, giving two pixels, and
            // at dy = 3.5 it is 5.1, giving ten.
            case MARK_TRIANGLE: on = dy < 4.0f && dy > -5.0f && std::fabs(dx) < (dy + 5.0f) * 0.6f; break;
            case MARK_SQUARE: on = std::fabs(dx) < 4.0f && std::fabs(dy) < 4.0f; break;
            // A band round a sine two pixels high with a period of about 7.9 pixels, so the 12
            // columns show one and a half waves.
            case MARK_WAVE: on = std::fabs(dy - 2.0f * std::sin(dx * 0.8f)) < 1.4f && std::fabs(dx) < 6.0f; break;
            }
            // The sum is negative towards the top left, so the face is lit from there; the mark
            // keeps one flat colour.
            const float light = 1.0f - (dx + dy) / 30.0f;
            c.Set(x, y, on ? Argb(255, 250, 244, 220) : Argb(255, int(r * light), int(g * light), int(b * light)));
        }
    return c;
}

// Indicator frame n (0..5): n + 1 bars in the frame's colour.
Canvas Rating(int n, int r, int g, int b)
{
    constexpr int kSide = 16;
    Canvas c(kSide, kSide);
    // All six bars are drawn, those above n dim and translucent, so every frame has the same
    // outline.
    for (int bar = 0; bar < 6; ++bar)
    {
        // The bars start at x = 1, 3, 6, 8, 11 and 13: bar / 2 adds a one-pixel gap after each
        // pair. Tops go from row 12 up to row 2, so the last bar still fits the 16 pixels.
        const int x0 = 1 + bar * 2 + bar / 2, top = 14 - (bar + 1) * 2;
        for (int y = top; y < 15; ++y)
            for (int x = x0; x < x0 + 2; ++x)
                c.Set(x, y, bar <= n ? Argb(255, r, g, b) : Argb(120, 60, 50, 40));
    }
    return c;
}

Canvas Shield(int r, int g, int b)
{
    constexpr int kSide = 20;
    Canvas c(kSide, kSide);
    for (int y = 1; y < kSide - 1; ++y)
        for (int x = 2; x < kSide - 2; ++x)
        {
            // Half the shield's width: straight sides down to row 10, then 0.85 less per row,
            // leaving 1.2 at row 18, a tip two pixels wide.
            const float half = y < 10 ? 8.0f : 8.0f - float(y - 10) * 0.85f;
            const float dx = std::fabs(float(x) - 9.5f);
            if (dx > half)
                continue;
            // The outer 1.2 pixels of each row and the whole top row are gold, the rest is the
            // given colour.
            c.Set(x, y, dx > half - 1.2f || y == 1 ? Argb(255, 230, 200, 90) : Argb(255, r, g, b));
        }
    return c;
}
}  // namespace

// Exits with 2 on wrong usage, 1 if a picture was not saved and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mksecondaryinfo <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Interface";
    std::error_code ec;
    // The error_code overload reports failure without throwing, and a folder that already exists
    // is no error.
    std::filesystem::create_directories(folder, ec);
    bool ok = Save(folder, "sip_panel_kingdom", Panel(244, 327)) && Save(folder, "sip_panel_battle", Panel(243, 345));
    const struct
    {
        const char* name;
        int r, g, b;
        Mark mark;
    } kIcons[] = {
        {"inbattle", 190, 40, 30, MARK_CROSS},     {"athome", 90, 120, 60, MARK_SQUARE},
        {"inship", 40, 90, 170, MARK_WAVE},        {"infield", 110, 140, 50, MARK_TRIANGLE},
        {"engageenemy", 200, 70, 30, MARK_CROSS},  {"ignoreenemy", 80, 110, 150, MARK_RING},
        {"outofsupply", 170, 30, 30, MARK_SLASH},  {"foraging", 200, 150, 30, MARK_WAVE},
        {"insupply", 50, 150, 60, MARK_DOT},       {"circleslash", 150, 20, 20, MARK_SLASH},
        {"city", 150, 120, 60, MARK_SQUARE},       {"town", 170, 140, 80, MARK_TRIANGLE},
        {"fief", 110, 90, 60, MARK_RING},          {"castle", 120, 120, 130, MARK_SQUARE},
        {"farm", 120, 160, 50, MARK_WAVE},         {"manor", 140, 110, 40, MARK_SQUARE},
        {"church", 200, 200, 210, MARK_CROSS},     {"cathedral", 220, 190, 90, MARK_CROSS},
        {"empty", 120, 110, 100, MARK_DOT},        {"flag", 180, 40, 40, MARK_TRIANGLE},
        {"smallbuilding", 150, 110, 70, MARK_SQUARE}, {"kingdom", 200, 170, 40, MARK_RING},
        {"all", 90, 60, 150, MARK_DOT},
    };
    // Save stands before && ok so that a failed picture does not stop the later ones from being
    // written.
    for (const auto& icon : kIcons)
        ok = Save(folder, std::string("sip_") + icon.name, Icon(icon.r, icon.g, icon.b, icon.mark)) && ok;
    // Weak, Panic, Low, High, Fanatical, Average.
    const int kRatingColours[6][3] = {{150, 60, 40}, {200, 30, 30}, {210, 130, 40},
                                      {110, 190, 60}, {60, 200, 230}, {220, 200, 70}};
    // The frame number is not the bar count: frame 5, Average, ranks between Low and High, so it
    // passes 3 and lights four bars, while frame 1, Panic, passes 0 and lights one.
    const int kBars[6] = {1, 0, 2, 4, 5, 3};
    for (int n = 0; n < 6; ++n)
        ok = Save(folder, "sip_rating_" + std::to_string(n),
                  Rating(kBars[n], kRatingColours[n][0], kRatingColours[n][1], kRatingColours[n][2])) &&
             ok;
    ok = Save(folder, "sip_group_guild", Shield(140, 90, 40)) && Save(folder, "sip_group_league", Shield(40, 80, 140)) &&
         ok;
    // The number itself makes the colour: 10 gives 150, 70, 90 and 16 gives 204, 70, 54, with
    // green cycling through 70, 110 and 30. A wider range must keep the channels within 0..255.
    for (int order = 10; order <= 16; ++order)
        ok = Save(folder, "sip_group_" + std::to_string(order),
                  Shield(60 + order * 9, 30 + (order % 3) * 40, 150 - order * 6)) &&
             ok;
    return ok ? 0 : 1;
}
