// Draws the mouse cursors the game ships and writes them as ".gr2" files:
// gr2cursors <output folder> makes the 35 cursor pictures (32 x 32 with alpha,
// one image a file) under <output>/Graphics/Interface/Cursors/ and the three
// cursor models (the facing arrow, the aim cursor, the siege-tower cursor).
// Every picture is made of a few shapes drawn in code: an arrow, crossed
// swords, a boot, a shield... tinted green for a valid target and red, with a
// bar across, for an invalid one.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GltfModelBuilder.h"

namespace {

// The shapes below give their points as plain numbers on a 32 by 32 grid, so a change to this side
// would crop them or leave them in a corner, not scale them.
constexpr int kSide = 32;
// Colours are alpha, red, green, blue from the high byte down. The FF on top makes each of these
// opaque, while a texel left at 0 stays transparent.
constexpr uint32_t kBlack = 0xFF000000, kWhite = 0xFFFFFFFF, kGreen = 0xFF30D040, kRed = 0xFFE02020,
                   kGrey = 0xFF909090, kBrown = 0xFF8B5A2B, kOrange = 0xFFFF9020, kYellow = 0xFFFFE040,
                   kBlue = 0xFF3070E0, kSteel = 0xFFC8D0D8;

struct Pt {
    float x, y;
};

class Canvas
{
public:
    Canvas() : argb(size_t(kSide) * kSide, 0) {}

    // Every pixel whose centre passes the test takes the colour.
    void Fill(uint32_t colour, const std::function<bool(float, float)>& inside)
    {
        // The loops cover just the canvas, so parts of a shape beyond its edge are cut off without
        // a bounds check. A hit replaces the texel and blends nothing, so whatever is drawn later
        // covers what is already there.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (inside(float(x) + 0.5f, float(y) + 0.5f))
                    argb[size_t(y) * kSide + x] = colour;
    }
    void Polygon(const std::vector<Pt>& p, uint32_t colour)
    {
        // Even-odd test: the point is inside when an odd number of edges cross its row to its
        // right. For the rectangle from (6, 13) to (26, 29) and the point (10.5, 20.5), the edge
        // at x = 26 counts and the one at x = 6 does not, which gives one crossing and so inside.
        Fill(colour, [&](float x, float y) {
            bool in = false;
            // For an empty polygon p.size() - 1 wraps round, but the loop body never runs and
            // nothing is filled.
            for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++)
                if ((p[i].y > y) != (p[j].y > y) && x < (p[j].x - p[i].x) * (y - p[i].y) / (p[j].y - p[i].y) + p[i].x)
                    in = !in;
            return in;
        });
    }
    // The polygon with a black outline of one pixel.
    void Outlined(const std::vector<Pt>& p, uint32_t colour)
    {
        // The black copies are shifted to the nine offsets of -1, 0 and 1, and must all be drawn
        // before the coloured one, or they would cover its rim. The outline reaches one pixel past
        // the given points, so points at 1 to 31 keep it whole on the canvas.
        for (float dx : {-1.0f, 0.0f, 1.0f})
            for (float dy : {-1.0f, 0.0f, 1.0f}) {
                std::vector<Pt> q = p;
                for (Pt& v : q)
                    v.x += dx, v.y += dy;
                Polygon(q, kBlack);
            }
        Polygon(p, colour);
    }
    void Disc(float cx, float cy, float r, uint32_t colour)
    {
        Fill(colour, [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; });
    }
    void Ring(float cx, float cy, float r, float width, uint32_t colour)
    {
        // The radius is the outer one and the width goes inwards: r = 15 with width 3 fills
        // distances 12 to 15.
        Fill(colour, [&](float x, float y) {
            const float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
            return d <= r && d >= r - width;
        });
    }
    void Line(Pt a, Pt b, float width, uint32_t colour)
    {
        Fill(colour, [&](float x, float y) {
            const float vx = b.x - a.x, vy = b.y - a.y, len2 = vx * vx + vy * vy;
            // t is the place on the stroke nearest to the pixel, 0 at a and 1 at b. Clamping it
            // gives the stroke round ends, half a width beyond a and b. When a and b coincide, t
            // stays 0 and a disc is drawn instead of dividing by zero.
            float t = len2 > 0 ? ((x - a.x) * vx + (y - a.y) * vy) / len2 : 0;
            t = std::fmax(0.0f, std::fmin(1.0f, t));
            const float px = a.x + t * vx - x, py = a.y + t * vy - y;
            return px * px + py * py <= width * width / 4;
        });
    }
    void OutlinedLine(Pt a, Pt b, float width, uint32_t colour)
    {
        // Two more in width is one more pixel of black on either side and round the ends. It has
        // to go first, as the coloured stroke covers its middle.
        Line(a, b, width + 2, kBlack);
        Line(a, b, width, colour);
    }

    // Row by row from y = 0, with pixel (x, y) at y * kSide + x; main hands it to AddTexture as it
    // is.
    std::vector<uint32_t> argb;
};

// ---- the shapes

void Pointer(Canvas& c, uint32_t colour)
{
    c.Outlined({{2, 1}, {2, 22}, {7, 17}, {11, 26}, {14, 24}, {10, 16}, {17, 16}}, colour);
}
void Projectile(Canvas& c, uint32_t colour)
{
    // The shaft keeps its brown whatever the colour passed in; head and tail carry the tint and
    // are drawn later to cover the shaft's ends.
    c.OutlinedLine({6, 26}, {24, 8}, 3, kBrown);
    c.Outlined({{27, 5}, {17, 9}, {23, 15}}, colour);
    c.Outlined({{4, 24}, {2, 30}, {8, 28}}, colour);
}
void Flame(Canvas& c, float cx, float cy, float s)
{
    // s scales the offsets from the centre, not the outline, which stays one pixel. With s = 1.4
    // at (16, 18) the tip is at y = 5.4 and the base at y = 26.4.
    c.Outlined({{cx, cy - 9 * s}, {cx + 6 * s, cy}, {cx + 4 * s, cy + 6 * s}, {cx - 4 * s, cy + 6 * s}, {cx - 6 * s, cy}},
               kOrange);
    c.Polygon({{cx, cy - 3 * s}, {cx + 3 * s, cy + 2 * s}, {cx, cy + 5 * s}, {cx - 3 * s, cy + 2 * s}}, kYellow);
}
void Rock(Canvas& c)
{
    // Disc has no outline of its own, so a black disc one pixel larger goes under the grey one.
    c.Disc(16, 17, 11, kBlack);
    c.Disc(16, 17, 10, kGrey);
    c.Disc(12, 13, 3, 0xFFB0B0B0);
}
void CrossedSwords(Canvas& c, uint32_t colour)
{
    c.OutlinedLine({5, 5}, {25, 25}, 3, colour);
    c.OutlinedLine({27, 5}, {7, 25}, 3, colour);
    c.OutlinedLine({19, 27}, {27, 19}, 3, kBrown);
    c.OutlinedLine({5, 19}, {13, 27}, 3, kBrown);
}
void Chevrons(Canvas& c, uint32_t colour)
{
    // Each chevron is 8 wide and they start 10 apart, which leaves a gap of 2 for the black
    // outlines to fill.
    for (float x : {4.0f, 14.0f})
        c.Outlined({{x, 6}, {x + 8, 6}, {x + 16, 16}, {x + 8, 26}, {x, 26}, {x + 8, 16}}, colour);
}
void Info(Canvas& c)
{
    c.Disc(16, 16, 14, kBlack);
    c.Disc(16, 16, 13, kBlue);
    c.Disc(16, 9, 2.5f, kWhite);
    c.Line({16, 14}, {16, 25}, 4, kWhite);
}
void Ladder(Canvas& c, uint32_t colour)
{
    c.OutlinedLine({9, 3}, {9, 29}, 3, colour);
    c.OutlinedLine({23, 3}, {23, 29}, 3, colour);
    // Rungs at y = 7, 13, 19 and 25. They have no outline and run between the centres of the
    // rails, so they join the rails over the black edges.
    for (float y = 7; y < 29; y += 6)
        c.Line({9, y}, {23, y}, 2, colour);
}
void Door(Canvas& c, uint32_t colour)
{
    c.Disc(16, 13, 10, kBlack);
    c.Disc(16, 13, 9, colour);
    // The rectangle comes after the discs and covers their lower half, leaving the upper half as
    // the arch.
    c.Outlined({{6, 13}, {26, 13}, {26, 29}, {6, 29}}, colour);
    c.Line({16, 5}, {16, 29}, 1, kBlack);
    c.Disc(20, 20, 1.5f, kBlack);
}
void Cross(Canvas& c, uint32_t colour)
{
    c.Outlined({{13, 2}, {19, 2}, {19, 9}, {28, 9}, {28, 15}, {19, 15}, {19, 30}, {13, 30}, {13, 15}, {4, 15}, {4, 9}, {13, 9}},
               colour);
}
void Tower(Canvas& c, uint32_t colour)
{
    c.Outlined({{8, 8}, {24, 8}, {24, 30}, {8, 30}}, colour);
    for (float x : {8.0f, 14.0f, 20.0f})
        c.Outlined({{x, 3}, {x + 4, 3}, {x + 4, 8}, {x, 8}}, colour);
    c.Outlined({{13, 20}, {19, 20}, {19, 30}, {13, 30}}, kBlack);
}
void Plus(Canvas& c, uint32_t colour)
{
    c.Outlined({{12, 4}, {20, 4}, {20, 12}, {28, 12}, {28, 20}, {20, 20}, {20, 28}, {12, 28}, {12, 20}, {4, 20}, {4, 12}, {12, 12}},
               colour);
}
void Castle(Canvas& c, uint32_t colour)
{
    c.Outlined({{3, 14}, {29, 14}, {29, 30}, {3, 30}}, colour);
    for (float x : {3.0f, 11.0f, 19.0f, 25.0f})
        c.Outlined({{x, 9}, {x + 4, 9}, {x + 4, 14}, {x, 14}}, colour);
    c.Disc(16, 25, 4, kBlack);
}
void Anchor(Canvas& c, uint32_t colour)
{
    // The ring has no black edge, unlike the strokes. Its outer radius ends at y = 10, where the
    // shank begins.
    c.Ring(16, 6, 4, 2, colour);
    c.OutlinedLine({16, 10}, {16, 28}, 3, colour);
    c.OutlinedLine({9, 14}, {23, 14}, 3, colour);
    c.OutlinedLine({5, 21}, {16, 28}, 3, colour);
    c.OutlinedLine({27, 21}, {16, 28}, 3, colour);
}
void Boat(Canvas& c, uint32_t colour)
{
    // The hull is brown in every use; the colour tints the sail alone.
    c.Outlined({{2, 20}, {30, 20}, {24, 28}, {8, 28}}, kBrown);
    c.Line({16, 3}, {16, 20}, 2, kBlack);
    c.Outlined({{17, 4}, {27, 17}, {17, 17}}, colour);
}
void DownArrow(Canvas& c, uint32_t colour)
{
    // Kept within the top left corner, from 2 to 14 both ways, so that it can be laid over another
    // shape as a small mark.
    c.Outlined({{5, 2}, {11, 2}, {11, 8}, {14, 8}, {8, 14}, {2, 8}, {5, 8}}, colour);
}
void Boot(Canvas& c, uint32_t colour)
{
    c.Outlined({{9, 3}, {19, 3}, {19, 19}, {29, 23}, {29, 29}, {9, 29}}, colour);
    c.Line({9, 25}, {29, 25}, 1, kBlack);
}
void WhiteFlag(Canvas& c)
{
    c.OutlinedLine({6, 2}, {6, 30}, 2, kBrown);
    c.Outlined({{7, 3}, {28, 5}, {24, 11}, {28, 17}, {7, 15}}, kWhite);
}
void Shield(Canvas& c, uint32_t colour)
{
    c.Outlined({{4, 3}, {28, 3}, {28, 14}, {16, 30}, {4, 14}}, colour);
    c.Line({16, 6}, {16, 24}, 3, kYellow);
    c.Line({8, 11}, {24, 11}, 3, kYellow);
}
void Dove(Canvas& c, uint32_t colour)
{
    // The bird stays white, so the tint shows in the short stroke at its lower right alone.
    c.Outlined({{3, 16}, {12, 11}, {18, 3}, {20, 12}, {29, 10}, {24, 18}, {12, 22}, {6, 26}}, kWhite);
    c.OutlinedLine({22, 20}, {28, 26}, 2, colour);
}
// The bar across an invalid target's picture.
void NotAllowed(Canvas& c)
{
    // Must be drawn after the shape, since a later fill replaces the texels under it.
    c.Ring(16, 16, 15, 3, kRed);
    c.Line({6, 26}, {26, 6}, 3, kRed);
}

using Draw = std::function<void(Canvas&)>;

// The shape is captured by value because the returned function outlives the argument, which may be
// a temporary made from a function name or lambda.
Draw Valid(const std::function<void(Canvas&, uint32_t)>& shape) { return [shape](Canvas& c) { shape(c, kGreen); }; }
Draw Invalid(const std::function<void(Canvas&, uint32_t)>& shape)
{
    // Grey takes the place of the tint, then the mark goes on top. A shape that ignores its
    // colour, such as the rock or the fire, differs from its valid picture by the mark alone.
    return [shape](Canvas& c) {
        shape(c, kGrey);
        NotAllowed(c);
    };
}

// The file name serves both as the output name in the cursor folder and as the name of the texture
// inside it.
struct Picture {
    const char* file;
    Draw draw;
};

std::vector<Picture> Pictures()
{
    const auto flamingArrow = [](Canvas& c, uint32_t colour) {
        Projectile(c, colour);
        Flame(c, 22, 12, 0.7f);
    };
    const auto fire = [](Canvas& c, uint32_t) { Flame(c, 16, 18, 1.4f); };
    const auto rock = [](Canvas& c, uint32_t) { Rock(c); };
    // Ignores its colour, which is why the table can pass 0.
    const auto raze = [](Canvas& c, uint32_t) {
        Castle(c, kGrey);
        Flame(c, 16, 12, 1.0f);
    };
    const auto disembark = [](Canvas& c, uint32_t colour) {
        Boat(c, colour);
        DownArrow(c, kGreen);
    };
    // Valid tints green, so an entry that needs another colour calls its shape directly, as the
    // red war and crusade cursors do. The local lambdas are captured by copy, as the table is used
    // after this function has returned. File names must differ, or the later picture would replace
    // the earlier one on disk.
    return {
        {"cursors.gr2", [](Canvas& c) { Pointer(c, kWhite); }},
        {"Arrow_ValidTarget.gr2", Valid(Projectile)},
        {"Arrow_InvalidTarget.gr2", Invalid(Projectile)},
        {"FlamingArrow_ValidTarget.gr2", Valid(flamingArrow)},
        {"FlamingArrow_InvalidTarget.gr2", Invalid(flamingArrow)},
        {"Rock_ValidTarget.gr2", Valid(rock)},
        {"Rock_InvalidTarget.gr2", Invalid(rock)},
        {"Fire_ValidTarget.gr2", Valid(fire)},
        {"Fire_InvalidTarget.gr2", Invalid(fire)},
        {"Melee attack cursor.gr2", [](Canvas& c) { CrossedSwords(c, kSteel); }},
        {"ChargePossible.gr2", [](Canvas& c) { Chevrons(c, kYellow); }},
        {"Info Cursor.gr2", Info},
        {"Ladder_ValidTarget.gr2", Valid(Ladder)},
        {"Ladder_InvalidTarget.gr2", Invalid(Ladder)},
        {"Entry_Valid.gr2", Valid(Door)},
        {"Entry_Invalid.gr2", Invalid(Door)},
        {"Cursor_DeclareWar_Valid.gr2", [](Canvas& c) { CrossedSwords(c, kRed); }},
        {"Cursor_DeclareCrusade_Valid.gr2", [](Canvas& c) { Cross(c, kRed); }},
        {"Cursor_DeclareWar_Invalid.gr2", Invalid(CrossedSwords)},
        {"Cursor_SiegeTowerEnter.gr2", Valid(Tower)},
        {"Cursor_SiegeTowerDock.gr2", [](Canvas& c) { Tower(c, kBrown); DownArrow(c, kGreen); }},
        {"RLCursor_Merge.gr2", Valid(Plus)},
        {"RLCursor_CannotMerge.gr2", Invalid(Plus)},
        {"RLCursor_Siege.gr2", [](Canvas& c) { Castle(c, kGrey); CrossedSwords(c, kSteel); }},
        {"RLCursor_Raze.gr2", [raze](Canvas& c) { raze(c, 0); }},
        {"RLCursor_Dock.gr2", [](Canvas& c) { Anchor(c, kSteel); }},
        {"RLCursor_Embark.gr2", [](Canvas& c) { Boat(c, kWhite); }},
        {"RLCursor_Disembark.gr2", [disembark](Canvas& c) { disembark(c, kWhite); }},
        {"RLCursor_ForceMarch.gr2", [](Canvas& c) { Boot(c, kBrown); }},
        {"RLCursor_Withdrawn.gr2", WhiteFlag},
        {"Cursor_Gatehouse Door.gr2", [](Canvas& c) { Door(c, kBrown); }},
        {"Cursor_OfferPeace_Valid.gr2", Valid(Dove)},
        {"Cursor_OfferPeace_Invalid.gr2", Invalid(Dove)},
        {"Cursor_Alliance_Valid.gr2", Valid(Shield)},
        {"Cursor_Alliance_Invalid.gr2", Invalid(Shield)},
    };
}

// ---- the models: boxes in one colour (render axes: y up)

using gltf_build::Builder;

// Opposite corners in metres, in the order x, y, z; in the boxes below lo is the smaller value on
// each axis.
struct Box {
    float lo[3], hi[3];
};

Builder BoxModel(const std::string& name, const std::vector<Box>& boxes, uint32_t colour)
{
    Builder b;
    b.Scene().name = name;
    const int node = b.AddNode(name, -1);
    // The boxes share one vertex list and one index list and so become a single mesh. The indices
    // are 16 bits wide, which limits how many boxes one model can hold.
    std::vector<Builder::Vertex> vertices;
    std::vector<uint16_t> indices;
    for (const Box& box : boxes)
        gltf_build::AppendBox(vertices, indices, box.lo, box.hi, [](Builder::Vertex&) {});
    b.AddMesh(node, name, vertices, indices, {}, {}, "Material = " + name);
    // The 16 texels must match the 4 x 4 size. They are all the same colour, so it does not matter
    // which of them a face shows.
    b.AddTexture(name + ".png", std::vector<uint32_t>(16, colour), 4, 4);
    return b;
}

// Sizes in metres: a tile of the battle map is about 0.6 m across.
// The facing arrow: a flat arrow on the ground pointing along +x, its head
// stepped from boxes.
Builder FacingArrow()
{
    std::vector<Box> boxes = {{{-0.6f, 0.0f, -0.08f}, {0.2f, 0.06f, 0.08f}}};
    for (int i = 0; i < 4; ++i) {
        // The head narrows in four steps of 0.1 m: the first runs from x = 0.2 to 0.3 with a half
        // width of 0.32, the last from 0.5 to 0.6 with 0.08, the same as the shaft. The whole
        // arrow spans -0.6 to 0.6, centred on the origin.
        const float x0 = 0.2f + 0.1f * float(i), half = 0.32f - 0.08f * float(i);
        boxes.push_back({{x0, 0.0f, -half}, {x0 + 0.1f, 0.06f, half}});
    }
    return BoxModel("Orientation Arrow", boxes, 0xFF20E040);
}

// The aim cursor: four bars around an open middle.
Builder AimCursor()
{
    // Each bar runs from 0.12 to 0.4 m out from the origin, which leaves a gap of 0.24 m between
    // opposite bars.
    return BoxModel("Aim Cursor",
                    {{{-0.4f, 0.0f, -0.04f}, {-0.12f, 0.04f, 0.04f}},
                     {{0.12f, 0.0f, -0.04f}, {0.4f, 0.04f, 0.04f}},
                     {{-0.04f, 0.0f, -0.4f}, {0.04f, 0.04f, -0.12f}},
                     {{-0.04f, 0.0f, 0.12f}, {0.04f, 0.04f, 0.4f}}},
                    0xFFE03020);
}

// The siege-tower cursor: a tower with a bar pointing into it.
Builder SiegeTowerCursor()
{
    // The bar begins at x = 0.2, on the tower's side face, and reaches out to 0.6, so the two
    // boxes touch without overlapping.
    return BoxModel("Into_SiegeTower Cursor",
                    {{{-0.2f, 0.0f, -0.2f}, {0.2f, 0.8f, 0.2f}}, {{0.2f, 0.3f, -0.04f}, {0.6f, 0.38f, 0.04f}}},
                    0xFFB08040);
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    // With ec passed in, a folder that cannot be made does not throw. The error is not read here;
    // the open below then fails and is reported there.
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "gr2cursors: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    // Exit codes: 2 for a wrong call, 1 when a file could not be written, 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: gr2cursors <output folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const std::filesystem::path cursors = root / "Graphics" / "Interface" / "Cursors";
    bool ok = true;
    for (const Picture& p : Pictures()) {
        // A new canvas for each picture, so that it starts transparent and keeps nothing of the
        // one before.
        Canvas canvas;
        p.draw(canvas);
        Builder b;
        b.AddTexture(p.file, canvas.argb, kSide, kSide);
        // WriteBytes stands before ok in the condition so that it still runs after an earlier
        // failure; the other way round, the first failed file would stop the writing of the rest.
        ok = WriteBytes(cursors / p.file, b.Glb()) && ok;
    }
    // The facing arrow goes to the battle level's effects folder, while the other two models lie
    // beside the cursor pictures.
    ok = WriteBytes(root / "Graphics" / "Battle Level" / "ENVIRONMENT" / "Special Effects" / "Orientation Arrow.gr2",
                    FacingArrow().Glb()) &&
         ok;
    ok = WriteBytes(cursors / "Aim Cursor.gr2", AimCursor().Glb()) && ok;
    ok = WriteBytes(cursors / "Into_SiegeTower Cursor.gr2", SiegeTowerCursor().Glb()) && ok;
    return ok ? 0 : 1;
}
