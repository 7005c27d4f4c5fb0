// mkfieldlesson: draws the source bitmaps of the first lesson's kingdom map
// "FieldLesson" (128 x 128 tiles: the kingdom terrain takes sides of a
// power of two of 8-tile patches) into a folder's "Map/bmp/" (read as "map\\bmp\\"):
//
//   mkfieldlesson FOLDER
//
// FieldLessonTerrain.bmp (terrain colour keys of the kingdom tile set),
// FieldLessonElev.bmp (grey levels read through the elevation ranges),
// FieldLessonRoads.bmp (a road where the pixel is not black) and
// FieldLessonParcels.bmp (one colour per parcel, white for the sea). Low hills
// in the north-west, woods and meadows, a coast and the sea along the east
// edge; one road runs from the west edge past the lesson's parcels to the
// coast. Thirteen parcels are drawn around fixed centres; their colours rank in
// parcel order, so parcel n is the n-th colour in ascending order. The
// player's parcels 2, 3, 8, 9 and 12 lie around the middle: parcel 9 at
// (39, 41), parcel 12 at (72, 54), the two armies' ground near (57, 51).
// Everything follows from fixed numbers: the same bitmaps on every run.
#include <algorithm>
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
constexpr int kSize = 128;

// The column where the land ends in row y.
double CoastAt(int y) { return 118.0 + 2.0 * std::sin(y * 0.17) + 1.0 * std::sin(y * 0.41 + 1.0); }

// The road: from (0, 44) east past parcel 9 and the armies to the coast.
bool IsRoad(int x, int y)
{
    if (x > int(CoastAt(y)) - 2)
        return false;
    const double centre = 44.0 + 8.0 * (x / 116.0) + 2.0 * std::sin(x * 0.12);
    return std::fabs(y - centre) < 0.75;
}

struct Centre
{
    double x, y;
};
// The centres of parcels 1 to 13.
constexpr Centre kParcels[13] = {{14, 14}, {47, 62}, {53, 34}, {44, 10}, {74, 14}, {80, 33}, {12, 40},
                                 {27, 53}, {39, 41}, {14, 72}, {44, 84}, {71, 54}, {76, 80}};

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: mkfieldlesson FOLDER\n  draws FOLDER/Map/bmp/FieldLesson{Terrain,Elev,Roads,Parcels}.bmp\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Map" / "bmp";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);

    std::vector<Rgb> terrain(kSize * kSize), elev(kSize * kSize), roads(kSize * kSize), parcels(kSize * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            const size_t i = size_t(x + y * kSize);
            const double coast = CoastAt(y);
            const double hill = std::hypot(x - 18.0, (y - 22.0) * 0.8);
            const double wood = Noise(x / 7.0, y / 7.0, 3);
            const double meadow = Noise(x / 9.0, y / 9.0, 5);
            // The armies' ground and the lesson's parcels stay open grass.
            const bool open = std::hypot(x - 57.0, y - 51.0) < 7.0 || std::hypot(x - 39.0, y - 41.0) < 5.0 ||
                              std::hypot(x - 71.0, y - 54.0) < 5.0;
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
            else if (open)
                t = kGrass;
            else if (hill < 4.0)
                t = kRock, grey = 235;
            else if (hill < 10.0)
                t = kHills, grey = hill < 7.0 ? 200 : 170;
            else if (wood > 0.64)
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
                int best = 0;
                double bestD = 1e9;
                for (int c = 0; c < 13; ++c)
                {
                    const double d =
                        std::hypot(x - kParcels[c].x, y - kParcels[c].y) + Noise(x / 4.0, y / 4.0, 9) * 3.0;
                    if (d < bestD)
                        bestD = d, best = c;
                }
                // Ascending colours follow the parcel order.
                parcels[i] = {30 + best * 15, 80, 90};
            }
        }

    bool ok = true;
    ok = WriteToolOutput((folder / "FieldLessonTerrain.bmp").string(), Bmp(terrain, kSize)) && ok;
    ok = WriteToolOutput((folder / "FieldLessonElev.bmp").string(), Bmp(elev, kSize)) && ok;
    ok = WriteToolOutput((folder / "FieldLessonRoads.bmp").string(), Bmp(roads, kSize)) && ok;
    ok = WriteToolOutput((folder / "FieldLessonParcels.bmp").string(), Bmp(parcels, kSize)) && ok;
    return ok ? 0 : 1;
}
