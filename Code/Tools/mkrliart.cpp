// mkrliart: paints the pictures of the kingdom-map screen.
//
//   mkrliart <output folder>
//
// writes, as 24-bit BMP files (a picture that needs see-through parts gets a
// grey alpha picture "<name>_a.bmp" beside it):
//   rli_btn_*.bmp      112 x 28: the action buttons, strips of four 28 x 28
//                      cells (normal, highlighted, pressed in, disabled), each
//                      a plaque with its sign
//   rli_icon_*.bmp     24 x 24: the information row icons, a coloured roundel
//                      with a letter or two
//   rli_tab_*.bmp      288 x 18: the show-type and sort buttons, strips of four
//                      72 x 18 cells with their labels
//   rli_army_*.bmp     33 x 44: the army panels by the army's state
//   rli_parcel_*.bmp   64 x 80: the parcel pictures by parcel kind
//   rli_selection_box.bmp 33 x 44: the gilt frame of a selected panel (alpha)
//   rli_company_background.bmp 33 x 44
//   portrait_<type>_sm<nn>.bmp 33 x 44 and ..._lg<nn>.bmp 64 x 80: the vassal
//                      portraits, a bust whose face, hair and dress vary with
//                      the type and the variant number
// The pictures are drawn by code from fixed values: the output depends only on
// this program and the installed DejaVu fonts.
#include "ToolFiles.h"
#include "platform/font/FontFace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Channels run from 0 to 1, not 0 to 255. Canvas::Byte turns them into bytes only when the BMP is
// built, so every tint and blend before that works on floats.
struct Colour
{
    float r, g, b;
};

// Gives a at t = 0 and b at t = 1. It does not clamp t, so callers must keep it within 0..1, as
// Blend does with its min.
Colour Lerp(Colour a, Colour b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// An RGB picture with a coverage channel (written as the "_a" picture).
struct Canvas
{
    int w, h;
    // Both arrays hold w * h entries, row by row, and share the index y * w + x. Blend relies on
    // that when it updates the two together.
    std::vector<Colour> px;
    std::vector<float> alpha;
    // The coverage defaults to 1, a fully opaque picture. A picture that is to be see-through must
    // start at 0, because painting can only raise coverage.
    Canvas(int width, int height, Colour fill, float a = 1.0f)
        : w(width), h(height), px(size_t(width) * height, fill), alpha(size_t(width) * height, a)
    {
    }
    // The one place where drawing changes a pixel: Rect, Ellipse, Frame and Text all end here. The
    // colour moves towards c by a, while the coverage keeps the larger of old and new, so a faint
    // stroke over a solid pixel leaves it solid.
    void Blend(int x, int y, Colour c, float a)
    {
        // Clipping here lets shapes run over the edge. The shoulders of a small portrait, for
        // instance, are centred on y = 44 with a radius of 12, on a canvas whose last row is 43.
        if (x < 0 || y < 0 || x >= w || y >= h || a <= 0.0f)
            return;
        const size_t i = size_t(y) * w + x;
        px[i] = Lerp(px[i], c, std::min(a, 1.0f));
        alpha[i] = std::max(alpha[i], std::min(a, 1.0f));
    }
    // The right and bottom bounds are exclusive: Rect(15, 8, 17, 36) fills 2 columns and 28 rows.
    // Bounds that are equal or reversed paint nothing.
    void Rect(int x0, int y0, int x1, int y1, Colour c, float a = 1.0f)
    {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                Blend(x, y, c, a);
    }
    // A filled ellipse with a soft rim.
    void Ellipse(float cx, float cy, float rx, float ry, Colour c)
    {
        // The box is one pixel wider on each side than the truncated radii, so that no rim pixel
        // is missed. Pixels outside the ellipse get a coverage of 0 and are dropped by Blend.
        for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
            for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x)
            {
                const float dx = (x + 0.5f - cx) / rx, dy = (y + 0.5f - cy) / ry;
                const float d = std::sqrt(dx * dx + dy * dy);
                // d is 0 at the centre and 1 on the rim, so (1 - d) times the smaller radius is
                // roughly the distance to the rim in pixels. With a radius of 10, d = 0.95 gives
                // half coverage and d = 0.9 or less gives full coverage.
                Blend(x, y, c, std::clamp((1.0f - d) * std::min(rx, ry), 0.0f, 1.0f));
            }
    }
    // A border one pixel thick, just inside the exclusive bounds. The dark edges are drawn last,
    // so they win the top right and bottom left corners, where they cross the light ones.
    void Frame(int x0, int y0, int x1, int y1, Colour light, Colour dark)
    {
        Rect(x0, y0, x1, y0 + 1, light);
        Rect(x0, y0, x0 + 1, y1, light);
        Rect(x0, y1 - 1, x1, y1, dark);
        Rect(x1 - 1, y0, x1, y1, dark);
    }
    // Adding 0.5 before the cast rounds to the nearest value. 1.0 becomes 255.5 and is cut to 255,
    // so the clamp is enough to prevent a wrap to 0.
    static uint8_t Byte(float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }
    std::vector<uint8_t> Bmp(bool bAlpha) const
    {
        // Colour and alpha pictures take the same path, so they match in size and pixel order. The
        // coverage is written equally to all three channels.
        return Rgb24BmpBytes(w, h, [&](int x, int y, uint8_t rgb[3]) {
            const size_t i = size_t(y) * w + x;
            const Colour c = bAlpha ? Colour{alpha[i], alpha[i], alpha[i]} : px[i];
            rgb[0] = Byte(c.r), rgb[1] = Byte(c.g), rgb[2] = Byte(c.b);
        });
    }
};

const Colour kInk{0.12f, 0.07f, 0.03f}, kGold{0.93f, 0.76f, 0.32f}, kParchment{0.90f, 0.81f, 0.60f};
const Colour kWood{0.45f, 0.27f, 0.12f}, kDark{0.08f, 0.05f, 0.03f}, kWhite{0.97f, 0.95f, 0.90f};

// Centres the text across cx and sets it about cy. Without a face it returns silently, so a
// missing font costs the letters but does not fail the run.
void Text(Canvas& c, const cFontFace* face, const std::u16string& text, int cx, int cy, Colour colour)
{
    if (!face)
        return;
    const int width = face->TextWidth(text.c_str(), int32_t(text.size()));
    // The baseline lies half the ascent below cy, less one pixel: an ascent of 10 puts it at cy +
    // 4. Glyph rows are then placed upwards from it by g.top.
    const int baseline = cy + face->Ascent() / 2 - 1;
    int pen = cx - width / 2;
    // Steps through UTF-16 units, not whole characters, so a character outside the basic plane
    // would be split in two. The labels in this program are plain ASCII.
    for (char16_t ch : text)
    {
        cGlyphBitmap g;
        if (face->Render(ch, g))
            for (int y = 0; y < g.height; ++y)
                for (int x = 0; x < g.width; ++x)
                    c.Blend(pen + g.left + x, baseline - g.top + y, colour,
                            g.coverage[size_t(y) * g.width + x] / 255.0f);
        // The pen moves on even when the glyph could not be rendered, which keeps the remaining
        // letters where TextWidth counted them.
        pen += face->Advance(ch);
    }
}

// Four state cells: normal, highlighted (lighter), pressed (darker, sign
// moved down), disabled (greyed).
template <class Paint>
Canvas StateStrip(int cellW, int cellH, Paint paint)
{
    // paint is called once per state on a fresh cell and must draw the whole plaque. Its second
    // argument is the number of pixels the sign moves down: 1 for the pressed state, otherwise 0.
    Canvas strip(cellW * 4, cellH, kDark);
    for (int state = 0; state < 4; ++state)
    {
        Canvas cell(cellW, cellH, kWood);
        paint(cell, state == 2 ? 1 : 0);
        // The tint is applied after painting, so it changes the frame and the letters as well as
        // the ground, and paint needs to know nothing of the states beyond the shift.
        for (size_t i = 0; i < cell.px.size(); ++i)
        {
            Colour& p = cell.px[i];
            if (state == 1)
                p = Lerp(p, kWhite, 0.25f);
            else if (state == 2)
                p = Lerp(p, kDark, 0.35f);
            else if (state == 3)
            {
                // The plain mean of the channels removes the hue, then 30% of the dark colour
                // dulls it. A red of 0.70, 0.20, 0.15 becomes grey 0.35, and its red channel ends
                // at about 0.27.
                const float g = (p.r + p.g + p.b) / 3.0f;
                p = Lerp(Colour{g, g, g}, kDark, 0.3f);
            }
        }
        // The cells stand side by side in state order: with 28-pixel cells, state 2 fills columns
        // 56 to 83. Only colours are copied; the strip keeps its full coverage.
        for (int y = 0; y < cellH; ++y)
            for (int x = 0; x < cellW; ++x)
                strip.px[size_t(y) * strip.w + state * cellW + x] = cell.px[size_t(y) * cellW + x];
    }
    return strip;
}

// One entry of the button, icon, army and parcel tables. file is the output name without folder or
// extension, which Write adds.
struct Sign
{
    const char* file;
    const char16_t* letters;
    Colour colour;
};

// With bAlpha the coverage goes into a second file, which is attempted only if the first was
// written. The result is true only when every requested file succeeded.
bool Write(const std::string& folder, const std::string& name, const Canvas& c, bool bAlpha = false)
{
    bool ok = WriteToolOutput(folder + "/" + name + ".bmp", c.Bmp(false));
    if (bAlpha)
        ok = ok && WriteToolOutput(folder + "/" + name + "_a.bmp", c.Bmp(true));
    return ok;
}

// A bust: shoulders in the dress colour, a face and hair that vary.
Canvas Portrait(int w, int h, Colour back, Colour dress, int variant, bool bHelm)
{
    Canvas c(w, h, back);
    // Each row is repainted a little darker, from the plain background at the top to almost
    // halfway to kDark at the bottom.
    for (int y = 0; y < h; ++y)
        c.Rect(0, y, w, y + 1, Lerp(back, kDark, float(y) / float(h) * 0.5f));
    // The figures below are laid out for a picture 33 pixels wide. A 64-pixel one scales by about
    // 1.94 in both directions, although its height grows only from 44 to 80, so the bust is cut a
    // little higher at the bottom.
    const float s = float(w) / 33.0f;
    static const Colour kSkins[] = {{0.93f, 0.78f, 0.64f}, {0.85f, 0.66f, 0.50f}, {0.72f, 0.53f, 0.38f},
                                    {0.95f, 0.83f, 0.72f}, {0.60f, 0.42f, 0.30f}};
    static const Colour kHair[] = {{0.20f, 0.12f, 0.06f}, {0.55f, 0.35f, 0.15f}, {0.85f, 0.70f, 0.35f},
                                   {0.10f, 0.08f, 0.07f}, {0.60f, 0.60f, 0.58f}, {0.55f, 0.20f, 0.08f}};
    // The choice depends on the variant alone, so the small and large pictures of one number show
    // the same person. Variant 7, for example, takes skin 7 % 5 = 2.
    const Colour skin = kSkins[variant % 5], hair = kHair[(variant / 2 + variant) % 6];
    // Painted from back to front, so the order matters: the neck bridges the gap between the chin
    // at 29 and the dress starting at 32, and the face then covers the top of the neck.
    c.Ellipse(16.5f * s, 44.0f * s, 15.0f * s, 12.0f * s, dress);
    c.Rect(int(13 * s), int(27 * s), int(20 * s), int(33 * s), skin);
    c.Ellipse(16.5f * s, 20.0f * s, 7.5f * s, 9.0f * s, skin);
    // A helm replaces the hair altogether. Otherwise the hair's height varies with the variant:
    // its vertical radius is 4.5, 5.5 or 6.5 before scaling.
    if (bHelm)
        c.Ellipse(16.5f * s, 14.0f * s, 8.5f * s, 6.5f * s, Colour{0.62f, 0.64f, 0.68f});
    else
        c.Ellipse(16.5f * s, 13.5f * s, 8.0f * s, 4.5f * s + float(variant % 3) * s, hair);
    // Variants 1, 5, 9 and so on, with or without a helm. Under a helm this is the only place
    // where the hair colour shows.
    if (variant % 4 == 1)
        c.Ellipse(16.5f * s, 27.0f * s, 5.0f * s, 3.0f * s, hair);  // a beard
    // The eyes come after the helm and hair because a helm reaches down to 20.5, across the eye
    // line at 20, and would cover them.
    c.Ellipse(13.5f * s, 20.0f * s, 1.0f * s, 1.0f * s, kDark);
    c.Ellipse(19.5f * s, 20.0f * s, 1.0f * s, 1.0f * s, kDark);
    c.Frame(0, 0, w, h, kGold, kDark);
    return c;
}
}  // namespace

// Returns 2 for a wrong argument count, 1 when a picture could not be written and 0 otherwise.
// Once ok is false, the && chains skip all further painting and writing, but the files already
// written stay.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkrliart <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // An empty path means the font was not found. Both faces are then null, and Text leaves the
    // letters out while the pictures are still written.
    const std::string sansBold = cFontFace::FindFontFile("DejaVuSans-Bold.ttf");
    std::unique_ptr<cFontFace> pSmall = sansBold.empty() ? nullptr : cFontFace::Open(sansBold, -10);
    std::unique_ptr<cFontFace> pTiny = sansBold.empty() ? nullptr : cFontFace::Open(sansBold, -9);
    bool ok = true;

    const Sign kButtons[] = {
        {"rli_btn_march_to", u"M", {0.35f, 0.55f, 0.30f}},        {"rli_btn_force_march", u"F", {0.75f, 0.45f, 0.15f}},
        {"rli_btn_pillage", u"P", {0.70f, 0.20f, 0.15f}},         {"rli_btn_stance", u"S", {0.30f, 0.40f, 0.70f}},
        {"rli_btn_reorganize", u"R", {0.55f, 0.40f, 0.65f}},      {"rli_btn_repair_castle", u"Rp", {0.55f, 0.55f, 0.55f}},
        {"rli_btn_upgrade_castle", u"U", {0.65f, 0.60f, 0.45f}},  {"rli_btn_hire", u"H", {0.80f, 0.65f, 0.20f}},
        {"rli_btn_assign", u"A", {0.30f, 0.60f, 0.55f}},          {"rli_btn_remove", u"X", {0.60f, 0.15f, 0.15f}},
        {"rli_btn_scroll_left", u"<", {0.45f, 0.35f, 0.20f}},     {"rli_btn_scroll_right", u">", {0.45f, 0.35f, 0.20f}},
    };
    // The lambda captures by reference, which holds because StateStrip calls it only before
    // returning.
    for (const Sign& b : kButtons)
        ok = ok && Write(folder, b.file, StateStrip(28, 28, [&](Canvas& c, int push) {
                             c.Frame(0, 0, 28, 28, Lerp(kWood, kWhite, 0.4f), kDark);
                             // Only the roundel and its letters follow push. The frame stays put,
                             // so the sign seems to sink into the plaque.
                             c.Ellipse(14.0f, 14.0f + push, 10.0f, 10.0f, b.colour);
                             Text(c, pSmall.get(), b.letters, 14, 14 + push, kWhite);
                         }));

    // The "_off" entries repeat the letter of their partner in one shared dull grey, so only the
    // colour tells the two apart.
    const Sign kIcons[] = {
        {"rli_icon_in_battle", u"B", {0.75f, 0.15f, 0.12f}},     {"rli_icon_in_fief", u"Fi", {0.50f, 0.45f, 0.40f}},
        {"rli_icon_in_ship", u"Sh", {0.20f, 0.40f, 0.75f}},      {"rli_icon_in_field", u"Fd", {0.30f, 0.60f, 0.25f}},
        {"rli_icon_out_of_supply", u"!", {0.75f, 0.15f, 0.12f}}, {"rli_icon_foraging", u"Fo", {0.80f, 0.60f, 0.15f}},
        {"rli_icon_in_supply", u"Su", {0.30f, 0.60f, 0.25f}},    {"rli_icon_ability", u"*", {0.80f, 0.65f, 0.15f}},
        {"rli_icon_siege_present", u"Si", {0.45f, 0.35f, 0.25f}}, {"rli_icon_under_siege", u"Us", {0.70f, 0.20f, 0.15f}},
        {"rli_icon_retainer", u"Rt", {0.55f, 0.35f, 0.65f}},     {"rli_icon_garrison", u"G", {0.45f, 0.45f, 0.55f}},
        {"rli_icon_upgrading", u"Up", {0.65f, 0.60f, 0.45f}},    {"rli_icon_port", u"Po", {0.20f, 0.45f, 0.70f}},
        {"rli_icon_crowns", u"C", {0.85f, 0.70f, 0.20f}},        {"rli_icon_crowns_off", u"C", {0.40f, 0.38f, 0.35f}},
        {"rli_icon_productivity", u"+", {0.35f, 0.60f, 0.70f}},  {"rli_icon_productivity_off", u"+", {0.40f, 0.38f, 0.35f}},
        {"rli_icon_food", u"W", {0.70f, 0.60f, 0.25f}},          {"rli_icon_food_off", u"W", {0.40f, 0.38f, 0.35f}},
        {"rli_icon_clock", u"T", {0.50f, 0.50f, 0.60f}},         {"rli_icon_guild", u"Gu", {0.60f, 0.45f, 0.25f}},
        {"rli_icon_league", u"L", {0.30f, 0.45f, 0.65f}},        {"rli_icon_templar", u"Te", {0.80f, 0.80f, 0.80f}},
        {"rli_icon_hospitalier", u"Ho", {0.20f, 0.20f, 0.20f}},  {"rli_icon_teutonic", u"Tt", {0.85f, 0.85f, 0.75f}},
        {"rli_icon_franciscan", u"Fr", {0.50f, 0.40f, 0.30f}},   {"rli_icon_benedictine", u"Be", {0.15f, 0.15f, 0.15f}},
        {"rli_icon_cistercian", u"Ci", {0.90f, 0.90f, 0.85f}},   {"rli_icon_dominican", u"Do", {0.25f, 0.25f, 0.30f}},
    };
    for (const Sign& i : kIcons)
    {
        Canvas c(24, 24, kDark);
        // The gold disc is drawn first and the smaller coloured one over it, leaving a gold rim
        // 1.5 pixels wide.
        c.Ellipse(12.0f, 12.0f, 11.0f, 11.0f, kGold);
        c.Ellipse(12.0f, 12.0f, 9.5f, 9.5f, i.colour);
        Text(c, pTiny.get(), i.letters, 12, 12, kWhite);
        ok = ok && Write(folder, i.file, c);
    }

    struct Label
    {
        const char* file;
        const char16_t* text;
    };
    const Label kTabs[] = {
        {"rli_tab_vassals", u"Vassals"},  {"rli_tab_armies", u"Armies"},   {"rli_tab_mercenaries", u"Hire"},
        {"rli_tab_knights", u"Knights"},  {"rli_tab_others", u"Others"},   {"rli_tab_lesser", u"Lesser"},
        {"rli_tab_troops", u"Troops"},    {"rli_tab_siege", u"Siege"},
    };
    for (const Label& t : kTabs)
        ok = ok && Write(folder, t.file, StateStrip(72, 18, [&](Canvas& c, int push) {
                             c.Frame(0, 0, 72, 18, Lerp(kWood, kWhite, 0.4f), kDark);
                             Text(c, pSmall.get(), t.text, 36, 9 + push, kParchment);
                         }));

    const Sign kArmies[] = {{"rli_army_battle", u"B", {0.55f, 0.12f, 0.10f}},
                            {"rli_army_fief", u"Fi", {0.40f, 0.38f, 0.35f}},
                            {"rli_army_ship", u"Sh", {0.15f, 0.30f, 0.55f}},
                            {"rli_army_field", u"Fd", {0.25f, 0.45f, 0.20f}}};
    for (const Sign& a : kArmies)
    {
        Canvas c(33, 44, a.colour);
        c.Rect(15, 8, 17, 36, kWood);        // a pole
        c.Rect(17, 8, 28, 18, kGold);        // its pennant
        Text(c, pTiny.get(), a.letters, 16, 38, kWhite);
        // The frame goes on last, so that neither the pennant nor the letters can break it.
        c.Frame(0, 0, 33, 44, kGold, kDark);
        ok = ok && Write(folder, a.file, c);
    }
    {
        // The whole canvas is gold but starts with zero coverage, so the colour picture is plain
        // gold and the frame exists only in the alpha picture.
        Canvas box(33, 44, kGold, 0.0f);
        // Two nested rings make a border two pixels thick: columns 0, 1, 31 and 32, and rows 0, 1,
        // 42 and 43 get full coverage.
        for (int t = 0; t < 2; ++t)
        {
            box.Rect(t, 0, t + 1, 44, kGold);
            box.Rect(32 - t, 0, 33 - t, 44, kGold);
            box.Rect(0, t, 33, t + 1, kGold);
            box.Rect(0, 43 - t, 33, 44 - t, kGold);
        }
        ok = ok && Write(folder, "rli_selection_box", box, true);
        Canvas back(33, 44, Colour{0.30f, 0.24f, 0.16f});
        back.Frame(0, 0, 33, 44, kGold, kDark);
        ok = ok && Write(folder, "rli_company_background", back);
    }

    const Sign kParcels[] = {
        {"rli_parcel_0", u"", {0.45f, 0.60f, 0.30f}}, {"rli_parcel_1", u"Es", {0.50f, 0.62f, 0.32f}},
        {"rli_parcel_2", u"Fi", {0.50f, 0.45f, 0.40f}}, {"rli_parcel_3", u"Ca", {0.55f, 0.55f, 0.58f}},
        {"rli_parcel_4", u"Fa", {0.70f, 0.62f, 0.30f}}, {"rli_parcel_5", u"Ma", {0.72f, 0.58f, 0.32f}},
        {"rli_parcel_6", u"To", {0.60f, 0.40f, 0.30f}}, {"rli_parcel_7", u"Ci", {0.62f, 0.42f, 0.35f}},
        {"rli_parcel_8", u"Ch", {0.70f, 0.70f, 0.75f}}, {"rli_parcel_9", u"Cd", {0.72f, 0.72f, 0.80f}},
    };
    for (const Sign& p : kParcels)
    {
        Canvas c(64, 80, Colour{0.55f, 0.70f, 0.85f});
        c.Rect(0, 50, 64, 80, Colour{0.35f, 0.55f, 0.25f});
        c.Rect(14, 28, 50, 56, p.colour);     // the building
        c.Rect(26, 40, 38, 56, kDark);        // its door
        // Battlements 4 pixels wide with gaps of 4, starting at 14, 22, 30, 38 and 46. The last
        // ends at 50, flush with the wall.
        for (int x = 14; x < 50; x += 8)
            c.Rect(x, 22, x + 4, 28, p.colour);
        Text(c, pSmall.get(), p.letters, 32, 68, kWhite);
        c.Frame(0, 0, 64, 80, kGold, kDark);
        ok = ok && Write(folder, p.file, c);
    }

    struct PortraitType
    {
        // Used in the file name exactly as written. Some prefixes start with a capital and some do
        // not, which matters on a case-sensitive file system.
        const char* prefix;
        int variants;
        Colour back, dress;
        bool helm;
    };
    const PortraitType kTypes[] = {
        {"portrait_knight_", 53, {0.30f, 0.35f, 0.55f}, {0.60f, 0.62f, 0.66f}, true},
        {"portrait_clergy_", 16, {0.45f, 0.40f, 0.55f}, {0.20f, 0.18f, 0.18f}, false},
        {"portrait_burgher_", 15, {0.55f, 0.45f, 0.30f}, {0.55f, 0.20f, 0.18f}, false},
        {"portrait_serf_", 10, {0.40f, 0.50f, 0.30f}, {0.50f, 0.40f, 0.25f}, false},
        {"Portrait_Mercenary_", 11, {0.45f, 0.30f, 0.25f}, {0.45f, 0.45f, 0.40f}, true},
        {"Portrait_Agent_", 11, {0.20f, 0.20f, 0.25f}, {0.15f, 0.15f, 0.15f}, false},
        {"Portrait_Retainer_", 11, {0.50f, 0.50f, 0.40f}, {0.35f, 0.45f, 0.55f}, false},
    };
    for (const PortraitType& t : kTypes)
        for (int v = 0; v < t.variants; ++v)
        {
            char number[16];
            // Numbers start at 00, so 53 knights run from 00 to 52. Two digits hold up to 100
            // variants; beyond that the names would grow longer.
            std::snprintf(number, sizeof number, "%02d", v);
            ok = ok && Write(folder, std::string(t.prefix) + "sm" + number, Portrait(33, 44, t.back, t.dress, v, t.helm));
            ok = ok && Write(folder, std::string(t.prefix) + "lg" + number, Portrait(64, 80, t.back, t.dress, v, t.helm));
        }
    return ok ? 0 : 1;
}
