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
// from the west edge to the coast, and a river runs in its own channel of deep
// water from the meadows south of the hills east into the sea. The river's curve
// goes to VaelRivers.txt beside the bitmaps (one "river WIDTH SPEED" line, then
// one "X Y DX DY" line per point, in tiles), which the map build turns into the
// map's river with the game's own code: the first point starts the river along
// its direction, every further point ends a segment arriving along its
// direction, and each segment leaves its start as smoothly as the one before it
// arrived. The channel here is drawn around the same curve. Fifteen parcels in five regions (rows of three
// from north to south) are drawn around jittered centres; their colours rank in
// parcel order (region first), so parcel n is the n-th colour in ascending order.
// Everything follows from fixed numbers: the same bitmaps on every run.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "MapSketch.h"
#include "ToolFiles.h"

using namespace mapsketch;

namespace
{
constexpr int kSize = 64;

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

// The river: its points (x, y, dx, dy in tiles), half width and speed.
struct RiverPoint
{
    double x, y, dx, dy;
};
constexpr RiverPoint kRiver[] = {
    {15.0, 49.0, 2.0, 0.6}, {30.0, 53.0, 2.5, 0.0}, {38.0, 51.5, 2.5, -0.2},
    {46.0, 54.0, 2.5, 0.8}, {61.0, 57.0, 3.0, 0.4},
};
constexpr double kRiverWidth = 2.2, kRiverSpeed = 1.0;

struct P2
{
    double x, y;
};

// The Bezier segments the river's points make (see the file comment).
std::vector<std::array<P2, 4>> RiverSegments()
{
    std::vector<std::array<P2, 4>> out;
    const RiverPoint& a = kRiver[0];
    out.push_back({P2{a.x, a.y}, P2{a.x + a.dx, a.y + a.dy}, P2{a.x + 2 * a.dx, a.y + 2 * a.dy},
                   P2{a.x + 3 * a.dx, a.y + 3 * a.dy}});
    for (size_t i = 1; i < sizeof kRiver / sizeof kRiver[0]; ++i)
    {
        const std::array<P2, 4>& prev = out.back();
        const P2 p0 = prev[3];
        const RiverPoint& q = kRiver[i];
        out.push_back({p0, P2{2 * p0.x - prev[2].x, 2 * p0.y - prev[2].y}, P2{q.x - q.dx, q.y - q.dy}, P2{q.x, q.y}});
    }
    return out;
}

// Distance from (x, y) to the river's centre line, by sampling its segments.
double RiverDistance(double x, double y)
{
    static const std::vector<std::array<P2, 4>> segments = RiverSegments();
    double best = 1e9;
    for (const auto& s : segments)
        for (int i = 0; i <= 64; ++i)
        {
            const double t = i / 64.0, u = 1 - t;
            const double bx = u * u * u * s[0].x + 3 * u * u * t * s[1].x + 3 * u * t * t * s[2].x + t * t * t * s[3].x;
            const double by = u * u * u * s[0].y + 3 * u * u * t * s[1].y + 3 * u * t * t * s[2].y + t * t * t * s[3].y;
            best = std::min(best, std::hypot(x - bx, y - by));
        }
    return best;
}

std::string RiverText()
{
    char line[96];
    std::snprintf(line, sizeof line, "river %.2f %.2f\n", kRiverWidth, kRiverSpeed);
    std::string text = "; the river of Vael (tiles): river WIDTH SPEED, then X Y DX DY per point\n";
    text += line;
    for (const RiverPoint& p : kRiver)
    {
        std::snprintf(line, sizeof line, "%.2f %.2f %.2f %.2f\n", p.x, p.y, p.dx, p.dy);
        text += line;
    }
    return text;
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
            else if (RiverDistance(x + 0.5, y + 0.5) < 1.7)
                t = kDeep, grey = 10;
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
            // The river runs between banks a step above the land around, so that
            // its water stays below them.
            if (x < coast - 1 && grey == 80 && RiverDistance(x + 0.5, y + 0.5) < 4.5)
                grey = 100;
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
    ok = WriteToolOutput((folder / "VaelTerrain.bmp").string(), Bmp(terrain, kSize)) && ok;
    ok = WriteToolOutput((folder / "VaelElev.bmp").string(), Bmp(elev, kSize)) && ok;
    ok = WriteToolOutput((folder / "VaelRoads.bmp").string(), Bmp(roads, kSize)) && ok;
    ok = WriteToolOutput((folder / "VaelParcels.bmp").string(), Bmp(parcels, kSize)) && ok;
    const std::string rivers = RiverText();
    ok = WriteToolOutput((folder / "VaelRivers.txt").string(), std::vector<uint8_t>(rivers.begin(), rivers.end())) && ok;
    return ok ? 0 : 1;
}
