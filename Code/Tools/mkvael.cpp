// mkvael: draws the four source bitmaps of the bundled kingdom map "Vael"
// (64 x 64 tiles) into a folder's "Map/bmp/" (read as "map\bmp\"):
//
//   mkvael FOLDER
//
// VaelTerrain.bmp (terrain colour keys of the kingdom tile set), VaelElev.bmp
// (grey levels read through the elevation ranges), VaelRoads.bmp (a road where
// the pixel is not black) and VaelParcels.bmp (one colour per parcel, white for
// the sea). The land rises to hills in the middle, carries woods and meadows and
// falls to a coast, shallows and deep water along the east edge; one road runs
// from the west edge to the coast. Fifteen parcels in five regions (rows of three
// from north to south) are drawn around jittered centres; their colours rank in
// parcel order (region first), so parcel n is the n-th colour in ascending order.
// Everything follows from fixed numbers: the same bitmaps on every run.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "ToolFiles.h"

namespace
{
constexpr int kSize = 64;

struct Rgb
{
    int r, g, b;
};
constexpr Rgb kGrass{60, 140, 40}, kMeadow{120, 180, 60}, kRock{128, 128, 128}, kHills{140, 120, 80},
    kForest{40, 90, 30}, kSand{220, 200, 140}, kRoad{160, 140, 100}, kShallow{70, 130, 200}, kDeep{30, 60, 140};

// Smooth deterministic noise in 0..1 from integer hashing of the lattice.
double Lattice(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return double((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

double Noise(double x, double y, int seed)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = Lattice(x0, y0, seed), b = Lattice(x0 + 1, y0, seed);
    const double c = Lattice(x0, y0 + 1, seed), d = Lattice(x0 + 1, y0 + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// The column where the land ends in row y.
double CoastAt(int y) { return 53.0 + 2.5 * std::sin(y * 0.21) + 1.5 * std::sin(y * 0.53 + 1.0); }

// The road: from (0, 20) east and south to the coast near row 44.
bool IsRoad(int x, int y)
{
    if (x > int(CoastAt(y)) - 2)
        return false;
    const double centre = 20.0 + 24.0 * (x / 52.0) + 3.0 * std::sin(x * 0.15);
    return std::fabs(y - centre) < 0.75;
}

std::vector<uint8_t> Bmp(const std::vector<Rgb>& pixels)
{
    const uint32_t stride = kSize * 3;
    std::vector<uint8_t> out;
    auto u16 = [&](uint32_t v) { out.push_back(uint8_t(v)), out.push_back(uint8_t(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(v & 0xffff), u16(v >> 16); };
    out.push_back('B'), out.push_back('M');
    u32(54 + stride * kSize), u32(0), u32(54);
    u32(40), u32(kSize), u32(kSize), u16(1), u16(24), u32(0), u32(stride * kSize), u32(2835), u32(2835), u32(0), u32(0);
    for (int y = kSize - 1; y >= 0; --y)  // bottom-up rows
        for (int x = 0; x < kSize; ++x)
        {
            const Rgb& p = pixels[size_t(x + y * kSize)];
            out.push_back(uint8_t(p.b)), out.push_back(uint8_t(p.g)), out.push_back(uint8_t(p.r));
        }
    return out;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkvael FOLDER\n  draws FOLDER/Map/bmp/Vael{Terrain,Elev,Roads,Parcels}.bmp\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Map" / "bmp";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    std::vector<Rgb> terrain(kSize * kSize), elev(kSize * kSize), roads(kSize * kSize), parcels(kSize * kSize);

    // Parcel centres: five rows (regions) of three, jittered.
    struct Centre
    {
        double x, y;
    };
    std::vector<Centre> centres;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 3; ++col)
            centres.push_back({8.0 + col * 18.0 + (Lattice(row, col, 7) - 0.5) * 6.0,
                               6.5 + row * 12.75 + (Lattice(row, col, 11) - 0.5) * 5.0});

    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const size_t i = size_t(x + y * kSize);
            const double coast = CoastAt(y);
            const double hill = std::hypot(x - 28.0, (y - 32.0) * 0.8);
            const double wood = Noise(x / 6.0, y / 6.0, 3);
            const double meadow = Noise(x / 9.0, y / 9.0, 5);
            Rgb t = kGrass;
            int grey = 80;  // plain land
            if (x >= coast + 4)
                t = kDeep, grey = 10;
            else if (x >= coast + 1)
                t = kShallow, grey = 45;
            else if (x >= coast - 1)
                t = kSand, grey = 70;
            else if (IsRoad(x, y))
                t = kRoad, grey = 80;
            else if (hill < 4.0)
                t = kRock, grey = 235;
            else if (hill < 10.0)
                t = kHills, grey = hill < 7.0 ? 200 : 170;
            else if (wood > 0.62)
                t = kForest, grey = 110;
            else if (meadow > 0.6)
                t = kMeadow;
            terrain[i] = t;
            elev[i] = {grey, grey, grey};
            roads[i] = IsRoad(x, y) ? Rgb{255, 255, 255} : Rgb{0, 0, 0};

            if (x >= coast + 1)
                parcels[i] = {255, 255, 255};  // the sea has no parcel
            else
            {
                size_t best = 0;
                double bestD = 1e9;
                for (size_t c = 0; c < centres.size(); ++c)
                {
                    const double d = std::hypot(x - centres[c].x, y - centres[c].y) + Noise(x / 4.0, y / 4.0, 9) * 3.0;
                    if (d < bestD)
                        bestD = d, best = c;
                }
                // Region in red, parcel of the region in green: ascending colours
                // follow the parcel order.
                const int region = int(best) / 3, inRegion = int(best) % 3;
                parcels[i] = {40 + region * 40, 60 + inRegion * 60, 90};
            }
        }

    bool ok = true;
    ok = WriteToolOutput((folder / "VaelTerrain.bmp").string(), Bmp(terrain)) && ok;
    ok = WriteToolOutput((folder / "VaelElev.bmp").string(), Bmp(elev)) && ok;
    ok = WriteToolOutput((folder / "VaelRoads.bmp").string(), Bmp(roads)) && ok;
    ok = WriteToolOutput((folder / "VaelParcels.bmp").string(), Bmp(parcels)) && ok;
    return ok ? 0 : 1;
}
