// mkcastles: writes the game's castle layouts from ASCII plans.
//
//   mkcastles <installation folder>
//
// reads the castle component table "Graphics\CastleModels.txt" of the folder
// and writes into it, for every plan below, "Castles\<name>.cas" (a version 21
// layout file of the game's own, not user-made) and its portrait
// "Castles\Portraits\<name>.jpg" (the plan seen from above), and the default
// portrait "Castles\Portraits\Default.jpg".
//
// A plan is drawn in rows of cells; the castle is centred on the 64 x 64
// square. A letter stands at the top-left cell of a component's footprint,
// "+" marks the other cells the footprint covers, "." is open ground and ":"
// cobblestone ground:
//   W wall            T tower           G gatehouse       K keep
//   u wall with a cauldron ("Cauldron_Main")
//   a tower with a ballista, c with a catapult, m with a mangonel
//   B heavy infantry barracks   I light infantry barracks  S spearmen barracks
//   X crossbowmen barracks      O bowmen barracks          C company barracks
//   R granary   F blacksmith    H great hall    M market   P chapel
//   L well      N kitchen
// Walls, towers, gatehouses and keeps take the plan's material ("Wood" or
// "Stone": "Wall_Wood", "Tower_Stone"...); the buildings are the same in both.
// A wall with a neighbour to its left or right runs along x (a quarter turn),
// any other wall along y (no turn); every other component stands at a quarter
// turn, where its footprint is (a along x, b along y). The tool refuses a plan
// whose footprints overlap, leave the square, or do not match its "+" cells.
#include "ToolFiles.h"
#include "battle/cCastleComponentDatabase.h"
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "editors/cCastleLayoutList.h"

#include <stb_image_write.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
struct Plan
{
    const char* name;      // the file name without ".cas"
    const char* material;  // "Wood" or "Stone"
    std::vector<const char*> rows;
    // Where the plan lies on the square: centred, moved by these cells.
    int32_t shiftX = 0, shiftY = 0;
};

const Plan kPlans[] = {
    {"Castle_Starter",
     "Wood",
     {
         "T+++..................T+++",
         "++++W+++++W+++++W+++++++++",
         "++++..................++++",
         "++++..................++++",
         ".W.....................W..",
         ".+.....................+..",
         ".+...B+............L...+..",
         ".+...++................+..",
         ".+.....................+..",
         ".+........K+++++.......+..",
         ".W........++++++.......W..",
         ".+........++++++.......+..",
         ".+........++++++.......+..",
         ".+........++++++.......+..",
         ".+........++++++.......+..",
         ".+.....................+..",
         ".W.....................W..",
         ".+.....................+..",
         ".+.....................+..",
         ".+.....................+..",
         ".+.....................+..",
         ".+.....................+..",
         "T+++......G+++++......T+++",
         "++++W+++++++++++W+++++++++",
         "++++......++++++......++++",
         "++++......++++++......++++",
     }},
    {"Castle_Wood_S_1",
     "Wood",
     {
         "a+++........................a+++",
         "++++W+++++W+++++W+++++W+++++++++",
         "++++........................++++",
         "++++........................++++",
         ".W...........................W..",
         ".+...........................+..",
         ".+...O+..B+..........R+.N+...+..",
         ".+...++..++..........++.++...+..",
         ".+...........................+..",
         ".+...........................+..",
         ".W...........................W..",
         ".+...........................+..",
         ".+...........K+++++..........+..",
         ".+...........++++++..........+..",
         ".+...........++++++..........+..",
         ".+...........++++++..........+..",
         ".W...........++++++..........W..",
         ".+...........++++++..........+..",
         ".+...........................+..",
         ".+...........................+..",
         ".+...........................+..",
         ".+....L................P+....+..",
         ".W.....................++....W..",
         ".+...........................+..",
         ".+...........................+..",
         ".+...........................+..",
         ".+...........................+..",
         ".+...........................+..",
         "T+++......G+++++............T+++",
         "++++W+++++++++++W+++++W+++++++++",
         "++++......++++++............++++",
         "++++......++++++............++++",
     }},
    // The small stone castle stands five cells right of the middle and two
    // down, so that on the siege lesson's map, where its square lies at tile
    // (96, 96), its south-west tower covers tile (121, 141), the tower the
    // lesson's catapult shoots.
    {"Castle_Stone_S_1",
     "Stone",
     {
         "T+++..................T+++",
         "++++W+++++W+++++W+++++++++",
         "++++..................++++",
         "++++..................++++",
         ".W.....................W..",
         ".+.....................+..",
         ".+...X+............L...+..",
         ".+...++................+..",
         ".+.....................+..",
         ".+........K+++++.......+..",
         ".W........++++++.......W..",
         ".+........++++++.......+..",
         ".+........++++++.......+..",
         ".+........++++++.......+..",
         ".+........++++++.......+..",
         ".+.....................+..",
         ".W.....................W..",
         ".+.....................+..",
         ".+.....................+..",
         ".+.....................+..",
         ".+.....................+..",
         ".+.....................+..",
         "T+++......G+++++......T+++",
         "++++W+++++++++++W+++++++++",
         "++++......++++++......++++",
         "++++......++++++......++++",
     },
     5,
     2},
};

struct LetterType
{
    char letter;
    const char* name;  // a "%s" takes the material
    uint32_t flags;
};
const LetterType kLetters[] = {
    {'W', "Wall_%s", 0},
    {'u', "Wall_%s", cCastleLayoutPiece::FLAG_CAULDRON},
    {'T', "Tower_%s", 0},
    {'a', "Tower_%s", cCastleLayoutPiece::FLAG_BALLISTA},
    {'c', "Tower_%s", cCastleLayoutPiece::FLAG_CATAPULT},
    {'m', "Tower_%s", cCastleLayoutPiece::FLAG_MANGONEL},
    {'G', "Gatehouse_%s", 0},
    {'K', "Keep_%s", 0},
    {'B', "GarrisonBarracks_HeavyInfantry", 0},
    {'I', "GarrisonBarracks_LtInfantry", 0},
    {'S', "GarrisonBarracks_Spearmen", 0},
    {'X', "GarrisonBarracks_Crossbowmen", 0},
    {'O', "GarrisonBarracks_Bowmen", 0},
    {'C', "CompanyBarracks", 0},
    {'R', "Granary", 0},
    {'F', "Blacksmith", 0},
    {'H', "GreatHall", 0},
    {'M', "OpenAir_Market", 0},
    {'P', "Chapel", 0},
    {'L', "Well", 0},
    {'N', "Kitchen", 0},
};

const LetterType* FindLetter(char c)
{
    for (const LetterType& l : kLetters)
        if (l.letter == c)
            return &l;
    return nullptr;
}

bool IsOpen(char c) { return c == '.' || c == ':'; }

// The plan's layout; false with a line on stderr when the plan is wrong.
bool BuildLayout(const Plan& plan, const cCastleComponentDatabase& types, cEditorCastleLayout& layout)
{
    const int32_t height = int32_t(plan.rows.size());
    const int32_t width = int32_t(std::string(plan.rows[0]).size());
    const int32_t left = (cCastleLayout::kSide - width) / 2 + plan.shiftX;
    const int32_t top = (cCastleLayout::kSide - height) / 2 + plan.shiftY;
    const auto at = [&](int32_t x, int32_t y) -> char {
        return y < 0 || y >= height || x < 0 || x >= width ? '.' : plan.rows[size_t(y)][x];
    };
    std::vector<int32_t> cover(size_t(width * height), 0);
    layout.Reset();
    for (int32_t y = 0; y < height; ++y)
    {
        if (int32_t(std::string(plan.rows[size_t(y)]).size()) != width)
        {
            std::fprintf(stderr, "mkcastles: %s: row %d is not %d cells wide\n", plan.name, y, width);
            return false;
        }
        for (int32_t x = 0; x < width; ++x)
        {
            const char c = at(x, y);
            cCastleLayoutPiece* piece = layout.GetPiece(cCastleLayout::CellIndex(left + x, top + y));
            if (c == ':')
                piece->m_uFlags |= cCastleLayoutPiece::FLAG_COBBLESTONE;
            if (IsOpen(c) || c == '+')
                continue;
            const LetterType* letter = FindLetter(c);
            if (!letter)
            {
                std::fprintf(stderr, "mkcastles: %s: unknown cell '%c' at %d, %d\n", plan.name, c, x, y);
                return false;
            }
            char name[64];
            std::snprintf(name, sizeof name, letter->name, plan.material);
            const cCastleComponentType* type = types.FindComponent(name);
            if (!type)
            {
                std::fprintf(stderr, "mkcastles: %s: the component table has no %s\n", plan.name, name);
                return false;
            }
            const bool alongY = type->m_iKind == cCastleComponentType::KIND_WALL && IsOpen(at(x - 1, y)) &&
                                IsOpen(at(x + 1, y));
            // A wall faces out of the castle, where its ladder stands: a wall
            // along y faces +x on the plan's right half and -x on its left, one
            // along x faces +y on the lower half and -y on the upper.
            const bool wall = type->m_iKind == cCastleComponentType::KIND_WALL;
            const bool outerHalf = alongY ? 2 * x >= width : 2 * y >= height;
            const int32_t quarter = alongY ? 0 : 0x4000;
            const cFixed rotation = cFixed::FromRaw(wall && !outerHalf ? quarter + 0x8000 : quarter);
            int32_t w = 0, d = 0;
            type->GetFootprint(rotation, w, d);
            for (int32_t fy = y; fy < y + d; ++fy)
                for (int32_t fx = x; fx < x + w; ++fx)
                {
                    const bool anchor = fx == x && fy == y;
                    if (fx >= width || fy >= height || (!anchor && at(fx, fy) != '+') || cover[size_t(fy * width + fx)]++)
                    {
                        std::fprintf(stderr, "mkcastles: %s: the %s at %d, %d does not fit its cells\n", plan.name,
                                     name, x, y);
                        return false;
                    }
                    layout.GetPiece(cCastleLayout::CellIndex(left + fx, top + fy))->m_uFlags |=
                        cCastleLayoutPiece::FLAG_OCCUPIED;
                }
            layout.SetPiece(cCastleLayout::CellIndex(left + x, top + y), type->m_iKind,
                            piece->m_uFlags | letter->flags, rotation, type, 0, 0);
        }
    }
    for (int32_t i = 0; i < width * height; ++i)
        if (plan.rows[size_t(i / width)][i % width] == '+' && !cover[size_t(i)])
        {
            std::fprintf(stderr, "mkcastles: %s: the '+' at %d, %d belongs to no component\n", plan.name, i % width,
                         i / width);
            return false;
        }
    if (!layout.m_bHasKeep)
    {
        std::fprintf(stderr, "mkcastles: %s has no keep\n", plan.name);
        return false;
    }
    return true;
}

void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

bool WriteJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb)
{
    std::vector<uint8_t> jpeg;
    if (!stbi_write_jpg_to_func(AppendBytes, &jpeg, width, height, 3, rgb.data(), 90))
    {
        std::fprintf(stderr, "mkcastles: %s cannot be encoded\n", path.c_str());
        return false;
    }
    return WriteToolOutput(path, jpeg);
}

// The plan from above, 3 pixels a cell on a grass field of 64 x 64 cells
// seen through a 128 x 96 window round the castle.
bool WritePlanPortrait(const std::string& path, const Plan& plan)
{
    constexpr int kW = 128, kH = 96, kCell = 3;
    const int height = int(plan.rows.size()), width = int(std::string(plan.rows[0]).size());
    const int ox = (kW / kCell - width) / 2, oy = (kH / kCell - height) / 2;
    const bool stone = std::string(plan.material) == "Stone";
    std::vector<uint8_t> rgb(size_t(kW * kH * 3));
    for (int py = 0; py < kH; ++py)
        for (int px = 0; px < kW; ++px)
        {
            const int cx = px / kCell - ox, cy = py / kCell - oy;
            char c = cx >= 0 && cy >= 0 && cx < width && cy < height ? plan.rows[size_t(cy)][cx] : ' ';
            int r = 70 + (px * 7 + py * 13) % 9, g = 120 + (px * 5 + py * 3) % 11, b = 60;  // grass
            if (c == '.' || c == ':')
                r = 150, g = 130, b = 95;  // the bailey's ground
            else if (c != ' ')
            {
                const LetterType* letter = FindLetter(c);
                const bool building = c == '+' ? false : letter && std::string(letter->name).find("%s") == std::string::npos;
                r = g = b = stone ? 140 : 0;
                if (!stone)
                    r = 120, g = 85, b = 50;  // timber
                if (building)
                    r = 165, g = 60, b = 45;  // roofs
            }
            uint8_t* p = &rgb[size_t((py * kW + px) * 3)];
            p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
        }
    return WriteJpeg(path, kW, kH, rgb);
}

// A keep on a hill under a pale sky.
bool WriteDefaultPortrait(const std::string& path)
{
    constexpr int kW = 128, kH = 96;
    std::vector<uint8_t> rgb(size_t(kW * kH * 3));
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
        {
            const int dx = x - kW / 2;
            const int hill = 70 - (dx * dx) / 160;
            int r = 150 + y / 2, g = 180 + y / 3, b = 220;  // sky
            if (y > hill)
                r = 80, g = 130, b = 65;
            const bool keep = x >= 52 && x < 76 && y >= 30 && y <= hill + 2;
            const bool merlon = x >= 50 && x < 78 && y >= 24 && y < 30 && ((x - 50) / 4) % 2 == 0;
            if (keep || merlon)
                r = g = b = 125 + (x + y) % 7;
            if (x >= 61 && x < 67 && y >= 50 && y <= hill + 2)
                r = 60, g = 40, b = 25;  // the door
            uint8_t* p = &rgb[size_t((y * kW + x) * 3)];
            p[0] = uint8_t(r), p[1] = uint8_t(g), p[2] = uint8_t(b);
        }
    return WriteJpeg(path, kW, kH, rgb);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkcastles <installation folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    cFileSystem::SetInstallFolder(root.string());
    // Only the installation folder is read: the user folder is one that never exists.
    cFileSystem::SetUserFolder((root / "Castles" / "Portraits" / "Default.jpg" / "none").string());
    cCastleComponentDatabase types;
    types.Load(cCastleComponentDatabase::kFileName);
    if (types.GetCount() == 0)
    {
        std::fprintf(stderr, "mkcastles: %s holds no component types\n", (root / "Graphics" / "CastleModels.txt").c_str());
        return 1;
    }
    std::error_code ec;
    std::filesystem::create_directories(root / "Castles" / "Portraits", ec);
    if (ec)
    {
        std::fprintf(stderr, "mkcastles: %s cannot be made\n", (root / "Castles" / "Portraits").c_str());
        return 1;
    }
    for (const Plan& plan : kPlans)
    {
        cEditorCastleLayout layout;
        if (!BuildLayout(plan, types, layout))
            return 1;
        cByteWriter out;
        layout.WriteTo(out);
        const std::string name = plan.name;
        if (!WriteToolOutput((root / "Castles" / (name + ".cas")).string(), out.Take()) ||
            !WritePlanPortrait((root / "Castles" / "Portraits" / (name + ".jpg")).string(), plan))
            return 1;
    }
    return WriteDefaultPortrait((root / "Castles" / "Portraits" / "Default.jpg").string()) ? 0 : 1;
}
