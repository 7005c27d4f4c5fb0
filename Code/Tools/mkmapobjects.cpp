// Writes the models of the map objects (trees, scrub, mountains, posts, houses,
// churches, halls, castles, battle buildings and the bridge) as ".gr2" files made
// of simple shapes: mkmapobjects <output folder> writes
// <output>/Graphics/MapObjects/<name>.GR2 for every model the map object table
// names. Each file holds its surface texture, one picture of painted cells (bark,
// needles, leaves, walls, roofs, stone, rock, snow, paint), and every part of a
// shape takes its texture coordinates from the cell of its material. Units are
// metres, y up, the model standing on y = 0.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "GltfModelBuilder.h"

namespace {

using Vertex = gltf_build::Builder::Vertex;

// The surfaces every model draws from: one texture of 4 x 4 cells of 32 x 32
// texels, each cell one material (bark, needles, leaves, walls, roofs, stone...).
enum Cell : int {
    kBark, kNeedles, kLeaves, kScrub, kPlaster, kRoofTiles, kThatch, kStone,
    kSlate, kPlanks, kFlag, kRock, kSnow, kPostPaint, kDarkStone, kGold,
};
constexpr int kCellTexels = 32, kCellsAcross = 4, kAtlasTexels = kCellTexels * kCellsAcross;

// Sizes: kingdom-map models are built in tiles of the kingdom map (3 units,
// the size "tilesets.gs" gives it), battle-map buildings in battle tiles (6
// units); 3.281 units a metre. The
// client draws kingdom-map objects at its kingdom model scale of one half, so
// they are built twice as large; border posts keep their size.
constexpr float kKingdomTile = 3.0f / 3.281f, kBattleTile = 6.0f / 3.281f;
constexpr float kKingdomModelScale = 0.5f;

uint32_t Hash(int x, int y, int seed)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + uint32_t(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

uint32_t Rgb(int r, int g, int b)
{
    auto c = [](int v) { return uint32_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return 0xFF000000u | c(r) << 16 | c(g) << 8 | c(b);
}

// Base colour with a grain of +-amount from the texel hash.
uint32_t Grain(int r, int g, int b, int amount, int x, int y, int seed)
{
    const int d = int(Hash(x, y, seed) % uint32_t(2 * amount + 1)) - amount;
    return Rgb(r + d, g + d, b + d);
}

// Texel (x, y) of a cell, x and y 0..31.
uint32_t CellTexel(int cell, int x, int y)
{
    switch (cell) {
    case kBark: {
        const int streak = int(Hash(x / 3, 0, 1) % 30);
        return Grain(92 - streak, 62 - streak / 2, 36 - streak / 3, 8, x, y, 2);
    }
    case kNeedles: return Grain(34, 78, 40, 14, x / 2, y / 2, 3);
    case kLeaves: {
        const bool light = Hash(x / 4, y / 4, 4) % 3 == 0;
        return light ? Grain(96, 150, 58, 12, x, y, 5) : Grain(60, 118, 44, 12, x, y, 5);
    }
    case kScrub: return Grain(96, 120, 52, 16, x / 2, y / 2, 6);
    case kPlaster: {
        // Whitewashed wall with a timber frame and two windows.
        if (x < 2 || x > 29 || y < 2 || y > 29 || y == 15 || y == 16)
            return Grain(80, 54, 34, 6, x, y, 7);
        if (((x >= 6 && x <= 11) || (x >= 20 && x <= 25)) && y >= 6 && y <= 12)
            return Rgb(40, 34, 30);
        if (x >= 13 && x <= 18 && y >= 20)
            return Grain(96, 62, 36, 6, x, y, 8);  // the door
        return Grain(226, 214, 184, 6, x, y, 9);
    }
    case kRoofTiles: {
        const int row = y / 4, shift = (row & 1) * 3;
        const bool joint = y % 4 == 3 || (x + shift) % 6 == 0;
        return joint ? Rgb(110, 40, 28) : Grain(170, 70, 44, 10, (x + shift) / 6, row, 10);
    }
    case kThatch: return Grain(184, 150, 80, 14, x, y / 3, 11);
    case kStone: {
        const int row = y / 5, shift = (row & 1) * 4;
        const bool mortar = y % 5 == 4 || (x + shift) % 8 == 0;
        return mortar ? Rgb(104, 100, 94) : Grain(164, 160, 150, 10, (x + shift) / 8, row, 12);
    }
    case kSlate: {
        const bool joint = y % 4 == 3;
        return joint ? Rgb(44, 50, 62) : Grain(78, 90, 110, 8, x / 4, y / 4, 13);
    }
    case kPlanks: return x % 6 == 5 ? Rgb(90, 60, 32) : Grain(140, 100, 56, 8, x / 6, y, 14);
    case kFlag: return (x + y) % 12 < 3 ? Rgb(230, 190, 60) : Rgb(190, 30, 30);
    case kRock: return Grain(124, 112, 98, 18, x / 2, y / 2, 15);
    case kSnow: return Grain(236, 238, 244, 6, x, y, 16);
    case kPostPaint: return (y / 8) % 2 ? Rgb(200, 40, 40) : Rgb(236, 232, 220);
    case kDarkStone: return Grain(104, 100, 96, 12, x / 2, y / 2, 17);
    case kGold: return Grain(214, 170, 60, 10, x, y, 18);
    }
    return Rgb(255, 0, 255);
}

std::vector<uint32_t> Atlas()
{
    std::vector<uint32_t> texels(size_t(kAtlasTexels) * kAtlasTexels);
    for (int y = 0; y < kAtlasTexels; ++y)
        for (int x = 0; x < kAtlasTexels; ++x) {
            const int cell = (y / kCellTexels) * kCellsAcross + x / kCellTexels;
            texels[size_t(y) * kAtlasTexels + size_t(x)] = CellTexel(cell, x % kCellTexels, y % kCellTexels);
        }
    return texels;
}

// A texture coordinate (u, v in 0..1) inside a cell, kept a texel away from its edges.
void CellUv(int cell, float u, float v, float out[2])
{
    constexpr float inset = 1.5f / float(kCellTexels);
    const float cu = float(cell % kCellsAcross), cv = float(cell / kCellsAcross);
    out[0] = (cu + inset + u * (1.0f - 2 * inset)) / float(kCellsAcross);
    out[1] = (cv + inset + v * (1.0f - 2 * inset)) / float(kCellsAcross);
}

struct Shape {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    int cell = kPlaster;  // the surface of the parts added next

    Shape& Use(int c)
    {
        cell = c;
        return *this;
    }
    void Box(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
        const size_t first = vertices.size();
        gltf_build::AppendBox(vertices, indices, lo, hi, [](Vertex&) {});
        for (size_t i = first; i < vertices.size(); ++i)
            CellUv(cell, vertices[i].uv[0], vertices[i].uv[1], vertices[i].uv);
    }
    void Triangle(const float a[3], const float b[3], const float c[3])
    {
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& f : n)
            f = len > 0 ? f / len : 0;
        const float uvs[3][2] = {{0, 1}, {1, 1}, {0.5f, 0}};
        int k = 0;
        for (const float* p : {a, b, c}) {
            Vertex vx{};
            for (int i = 0; i < 3; ++i) {
                vx.position[i] = p[i];
                vx.normal[i] = n[i];
            }
            CellUv(cell, uvs[k][0], uvs[k][1], vx.uv);
            ++k;
            indices.push_back(uint16_t(vertices.size()));
            vertices.push_back(vx);
        }
    }
    // A pyramid of `sides` sides (4 a square spire, more a cone) on a base of radius r.
    void Cone(float cx, float y0, float cz, float r, float height, int sides)
    {
        const float top[3] = {cx, y0 + height, cz}, centre[3] = {cx, y0, cz};
        for (int i = 0; i < sides; ++i) {
            const float a0 = 6.2831853f * float(i) / float(sides) + 0.7853982f;
            const float a1 = 6.2831853f * float(i + 1) / float(sides) + 0.7853982f;
            const float p0[3] = {cx + r * std::cos(a0), y0, cz + r * std::sin(a0)};
            const float p1[3] = {cx + r * std::cos(a1), y0, cz + r * std::sin(a1)};
            Triangle(p1, p0, top);
            Triangle(p0, p1, centre);
        }
    }
    // A gable roof along x over the box (x0..x1, z0..z1) from height y0 rising by h.
    void Roof(float x0, float z0, float x1, float z1, float y0, float h)
    {
        const float zm = (z0 + z1) * 0.5f;
        const float a[3] = {x0, y0, z0}, b[3] = {x1, y0, z0}, c[3] = {x1, y0 + h, zm}, d[3] = {x0, y0 + h, zm};
        const float e[3] = {x0, y0, z1}, f[3] = {x1, y0, z1};
        Triangle(a, d, c);
        Triangle(a, c, b);
        Triangle(e, f, c);
        Triangle(e, c, d);
        Triangle(a, e, d);
        Triangle(b, c, f);
    }
};

// A named point of a model (in the shape's units) where the client attaches
// a piece: a border post's flags and region arrows, a building's flag.
struct Attachment {
    std::string bone;
    float x, y, z;
};

// The model file of a shape whose coordinates are in units of `unit` metres,
// with the surface texture inside and a bone at each attachment point.
bool Write(const std::filesystem::path& root, const std::string& name, const Shape& shape, float unit,
           const std::vector<Attachment>& attachments, const std::vector<uint32_t>& atlas)
{
    gltf_build::Builder b;
    b.Scene().name = name;
    const int node = b.AddNode(name, -1);
    for (const Attachment& a : attachments)
        b.AddNode(a.bone, node, {a.x * unit, a.y * unit, a.z * unit});
    std::vector<Vertex> vertices = shape.vertices;
    for (Vertex& v : vertices)
        for (float& f : v.position)
            f *= unit;
    b.AddMesh(node, name, vertices, shape.indices, {}, {}, "Material = " + name);
    b.AddTexture(name + ".png", atlas, kAtlasTexels, kAtlasTexels);
    const std::filesystem::path path = root / "Graphics" / "MapObjects" / (name + ".GR2");
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::vector<uint8_t> bytes = b.Glb();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "mkmapobjects: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

// Appends b to a.
void Merge(Shape& a, const Shape& b, float dx = 0, float dz = 0)
{
    const uint16_t base = uint16_t(a.vertices.size());
    for (Vertex v : b.vertices) {
        v.position[0] += dx;
        v.position[2] += dz;
        a.vertices.push_back(v);
    }
    for (uint16_t i : b.indices)
        a.indices.push_back(uint16_t(base + i));
}

// The kingdom-map shapes below are measured in kingdom tiles.

// A pine: a trunk and three tiers of needles narrowing upwards, h tiles high.
Shape Pine(float h)
{
    Shape s;
    s.Use(kBark).Box(-0.06f, 0, -0.06f, 0.06f, h * 0.3f, 0.06f);
    s.Use(kNeedles);
    for (int i = 0; i < 3; ++i)
        s.Cone(0, h * (0.18f + 0.24f * float(i)), 0, h * (0.26f - 0.06f * float(i)), h * (0.42f - 0.04f * float(i)), 8);
    return s;
}

// A broad-leaved tree: a trunk under a round crown of three blocks of leaves.
Shape Deciduous(float h)
{
    Shape s;
    s.Use(kBark).Box(-0.07f, 0, -0.07f, 0.07f, h * 0.5f, 0.07f);
    s.Use(kLeaves);
    s.Box(-h * 0.26f, h * 0.4f, -h * 0.26f, h * 0.26f, h * 0.82f, h * 0.26f);
    s.Box(-h * 0.34f, h * 0.5f, -h * 0.18f, h * 0.34f, h * 0.74f, h * 0.18f);
    s.Box(-h * 0.18f, h * 0.5f, -h * 0.34f, h * 0.18f, h * 0.74f, h * 0.34f);
    s.Box(-h * 0.16f, h * 0.8f, -h * 0.16f, h * 0.16f, h, h * 0.16f);
    return s;
}

Shape Scrub(float r)
{
    Shape s;
    s.Use(kScrub);
    s.Box(-r, 0, -r * 0.7f, r * 0.2f, r * 0.8f, r * 0.5f);
    s.Box(-r * 0.1f, 0, -r * 0.4f, r, r * 0.6f, r * 0.8f);
    s.Box(-r * 0.5f, 0, r * 0.2f, r * 0.3f, r * 0.5f, r);
    return s;
}

// A house of w x d with walls of height h and a gable roof along x.
Shape House(float w, float d, float h, int roof = kRoofTiles, int walls = kPlaster)
{
    Shape s;
    s.Use(walls).Box(-w / 2, 0, -d / 2, w / 2, h, d / 2);
    s.Use(roof).Roof(-w / 2 - 0.06f * w, -d / 2 - 0.08f * d, w / 2 + 0.06f * w, d / 2 + 0.08f * d, h, h * 0.8f);
    return s;
}

// A church, l long: a stone nave with a slate roof and a tower with a spire at
// the west end; a cathedral adds a transept and a second tower.
Shape Church(float l, bool cathedral)
{
    Shape s = House(l, l * 0.45f, l * 0.36f, kSlate, kStone);
    const float t = l * 0.13f, x = -l / 2 - t * 0.6f, top = l * (cathedral ? 0.95f : 0.8f);
    s.Use(kStone).Box(x - t, 0, -t, x + t, top, t);
    s.Use(kSlate).Cone(x, top, 0, t * 1.4f, l * 0.45f, 4);
    if (cathedral) {
        Merge(s, House(l * 0.36f, l * 0.9f, l * 0.34f, kSlate, kStone));  // the transept
        s.Use(kStone).Box(l / 2 - t, 0, -t, l / 2 + t, l * 0.7f, t);
        s.Use(kSlate).Cone(l / 2, l * 0.7f, 0, t * 1.3f, l * 0.35f, 4);
        s.Use(kGold).Box(x - 0.03f * l, top + l * 0.45f, -0.03f * l, x + 0.03f * l, top + l * 0.52f, 0.03f * l);
    }
    return s;
}

// A hall: a wide house with a bell turret on the ridge; a city hall has a wing.
Shape Hall(float w, bool city)
{
    const float h = w * (city ? 0.5f : 0.42f);
    Shape s = House(w, w * 0.7f, h, city ? kSlate : kRoofTiles, city ? kStone : kPlaster);
    const float ridge = h + h * 0.8f, t = w * 0.08f;
    s.Use(kPlanks).Box(-t, ridge - t, -t, t, ridge + t * 2, t);
    s.Use(kSlate).Cone(0, ridge + t * 2, 0, t * 1.5f, w * 0.22f, 4);
    if (city)
        Merge(s, House(w * 0.5f, w * 0.5f, h * 0.7f), w * 0.7f, 0);
    return s;
}

// A keep of stone with battlements and a flag; larger castles get corner
// towers with conical roofs and a curtain wall. k is the keep's half width.
Shape Castle(float k, int level)
{
    Shape s;
    const float h = k * (2.2f + 0.3f * float(level));
    s.Use(kStone).Box(-k, 0, -k, k, h, k);
    const float m = k * 0.16f;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if ((i == 0 || j == 0 || i == 4 || j == 4) && (i + j) % 2 == 0) {
                const float x = -k + 2 * k * float(i) / 4, z = -k + 2 * k * float(j) / 4;
                s.Use(kDarkStone).Box(x - m, h, z - m, x + m, h + m * 1.6f, z + m);
            }
    if (level > 1) {
        const float r = k * 1.8f, t = k * 0.4f, wall = h * 0.45f;
        for (int c = 0; c < 4; ++c) {
            const float x = (c & 1) ? r : -r, z = (c & 2) ? r : -r;
            s.Use(kStone).Box(x - t, 0, z - t, x + t, h * 0.8f, z + t);
            s.Use(kSlate).Cone(x, h * 0.8f, z, t * 1.4f, t * 2.2f, 8);
        }
        const float w = k * 0.15f;
        s.Use(kDarkStone);
        s.Box(-r, 0, -r - w, r, wall, -r + w);
        s.Box(-r, 0, r - w, r, wall, r + w);
        s.Box(-r - w, 0, -r, -r + w, wall, r);
        s.Box(r - w, 0, -r, r + w, wall, r);
    }
    const float pole = k * 0.05f;
    s.Use(kPlanks).Box(-pole, h, -pole, pole, h + k * 1.5f, pole);
    s.Use(kFlag).Box(pole, h + k * 0.95f, -pole * 0.5f, pole + k * 0.8f, h + k * 1.45f, pole * 0.5f);
    return s;
}

// A mountain: a rocky peak with a snow cap and a lower shoulder.
Shape Mountain(float r, float h)
{
    Shape s;
    s.Use(kRock).Cone(0, 0, 0, r, h * 0.75f, 9);
    s.Use(kSnow).Cone(0, h * 0.75f, 0, r * 0.25f, h * 0.25f, 9);
    s.Use(kRock).Cone(r * 0.5f, 0, r * 0.3f, r * 0.6f, h * 0.6f, 7);
    return s;
}

// A painted border post with a pointed cap.
Shape Post()
{
    Shape s;
    s.Use(kPostPaint).Box(-0.05f, 0, -0.05f, 0.05f, 0.7f, 0.05f);
    s.Use(kPlanks).Cone(0, 0.7f, 0, 0.09f, 0.16f, 4);
    return s;
}

// The battle-map shapes are measured in battle tiles.

// A bridge of 1 x 4 tiles: a plank deck with two rails on two stone piers.
Shape Bridge()
{
    Shape s;
    s.Use(kPlanks).Box(-0.5f, 0.2f, -2, 0.5f, 0.32f, 2);
    s.Box(-0.5f, 0.32f, -2, -0.44f, 0.65f, 2);
    s.Box(0.44f, 0.32f, -2, 0.5f, 0.65f, 2);
    s.Use(kStone).Box(-0.42f, 0, -1.45f, 0.42f, 0.2f, -1.25f);
    s.Box(-0.42f, 0, 1.25f, 0.42f, 0.2f, 1.45f);
    return s;
}

struct Model {
    std::string name;
    Shape shape;
    float unit;
    std::vector<Attachment> attachments;
};

// The border post's two flag poles (its two sides) and two region arrows.
std::vector<Attachment> PostAttachments()
{
    return {{"PoleAttachment01", -0.05f, 0.62f, 0}, {"PoleAttachment02", 0.05f, 0.62f, 0},
            {"ArrowAttach01", 0, 0.3f, -0.05f}, {"ArrowAttach02", 0, 0.3f, 0.05f}};
}

// A building's flag stands on its highest point.
std::vector<Attachment> FlagAttachment(const Shape& shape)
{
    const Vertex* top = nullptr;
    for (const Vertex& v : shape.vertices)
        if (!top || v.position[1] > top->position[1])
            top = &v;
    if (!top)
        return {};
    return {{"attachment_node_flag", top->position[0], top->position[1], top->position[2]}};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkmapobjects <output folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::vector<Model> models;
    auto kingdom = [&](const std::string& name, Shape s) {
        models.push_back({name, std::move(s), kKingdomTile / kKingdomModelScale, {}});
    };
    // A parcel building, which flies its owner's flag.
    auto building = [&](const std::string& name, Shape s) {
        std::vector<Attachment> flag = FlagAttachment(s);
        models.push_back({name, std::move(s), kKingdomTile / kKingdomModelScale, std::move(flag)});
    };
    for (int i = 1; i <= 3; ++i) {
        kingdom("Pine" + std::to_string(i), Pine(1.5f + 0.3f * float(i)));
        kingdom("Deciduous" + std::to_string(i), Deciduous(1.3f + 0.25f * float(i)));
        kingdom("Scrub" + std::to_string(i), Scrub(0.22f + 0.06f * float(i)));
    }
    building("House", House(0.9f, 0.7f, 0.5f));
    {
        Shape farm = House(1.2f, 0.8f, 0.5f, kThatch);
        Merge(farm, House(0.7f, 0.7f, 0.6f, kThatch, kPlanks), 0, 1.0f);
        building("Farmstead", std::move(farm));
    }
    building("Church", Church(1.8f, false));
    building("Keep", Castle(0.6f, 2));
    // The field buildings of the cultivated land, w x d tiles as the table gives.
    {
        const auto fence = [](float w, float d) {
            Shape f;
            f.Use(kPlanks);
            const float t = 0.04f, h = 0.18f;
            f.Box(-w / 2, 0, -d / 2, w / 2, h, -d / 2 + t);
            f.Box(-w / 2, 0, d / 2 - t, w / 2, h, d / 2);
            f.Box(-w / 2, 0, -d / 2, -w / 2 + t, h, d / 2);
            f.Box(w / 2 - t, 0, -d / 2, w / 2, h, d / 2);
            return f;
        };
        // A herd of n beasts of the cell's colour inside a fence.
        const auto pen = [&](float w, float d, int n, int beast) {
            Shape s = fence(w, d);
            s.Use(beast);
            for (int i = 0; i < n; ++i) {
                const float x = -w * 0.3f + w * 0.6f * float(i % 3) / 2.0f, z = -d * 0.25f + d * 0.5f * float(i / 3);
                s.Box(x - 0.08f, 0.05f, z - 0.05f, x + 0.08f, 0.16f, z + 0.05f);
            }
            return s;
        };
        kingdom("VillageHouse", House(0.7f, 0.6f, 0.45f, kThatch));
        {
            Shape silo;
            silo.Use(kPlanks).Box(-0.2f, 0, -0.2f, 0.2f, 0.9f, 0.2f);
            silo.Use(kRoofTiles).Cone(0, 0.9f, 0, 0.28f, 0.3f, 6);
            kingdom("Silo", std::move(silo));
        }
        kingdom("Barn1", House(1.6f, 0.8f, 0.55f, kThatch, kPlanks));
        kingdom("Barn2", House(1.7f, 1.6f, 0.6f, kRoofTiles, kPlanks));
        {
            Shape mill;
            mill.Use(kPlaster).Box(-0.25f, 0, -0.25f, 0.25f, 1.0f, 0.25f);
            mill.Use(kThatch).Cone(0, 1.0f, 0, 0.32f, 0.35f, 6);
            mill.Use(kPlanks).Box(-0.05f, 0.35f, 0.26f, 0.05f, 1.45f, 0.3f);
            mill.Use(kPlanks).Box(-0.55f, 0.85f, 0.26f, 0.55f, 0.95f, 0.3f);
            kingdom("WindMill", std::move(mill));
        }
        {
            Shape mill = House(1.2f, 0.7f, 0.5f, kRoofTiles, kStone);
            mill.Use(kPlanks).Box(0.62f, 0, -0.3f, 0.7f, 0.6f, 0.3f);
            kingdom("WaterMill", std::move(mill));
        }
        {
            Shape mill = House(1.2f, 0.7f, 0.45f, kPlanks, kPlanks);
            mill.Use(kBark).Box(-0.6f, 0, 0.4f, 0.6f, 0.15f, 0.55f);
            kingdom("LumberMill", std::move(mill));
        }
        {
            Shape q;
            q.Use(kRock).Box(-0.8f, 0, -0.8f, 0.8f, 0.25f, -0.2f);
            q.Use(kDarkStone).Box(-0.6f, 0, 0.0f, -0.1f, 0.4f, 0.6f);
            q.Use(kStone).Box(0.1f, 0, 0.1f, 0.7f, 0.2f, 0.7f);
            kingdom("Quarry", std::move(q));
        }
        {
            Shape v = fence(2.6f, 1.6f);
            v.Use(kLeaves);
            for (int row = 0; row < 4; ++row) {
                const float z = -0.55f + 0.36f * float(row);
                v.Box(-1.1f, 0, z - 0.05f, 1.1f, 0.3f, z + 0.05f);
            }
            kingdom("Vineyard", std::move(v));
        }
        kingdom("BoardPen", pen(1.6f, 1.6f, 4, kDarkStone));
        kingdom("CowPen", pen(1.6f, 1.6f, 5, kPlaster));
        {
            Shape deer;
            deer.Use(kBark);
            for (int i = 0; i < 3; ++i)
                deer.Box(-0.3f + 0.25f * float(i), 0.1f, -0.05f * float(i), -0.15f + 0.25f * float(i), 0.3f,
                         0.1f - 0.05f * float(i));
            kingdom("DeerGroup", std::move(deer));
        }
        kingdom("SheepGroup", pen(1.6f, 0.8f, 3, kSnow));
        {
            Shape m = Church(1.6f, false);
            Merge(m, House(1.2f, 0.6f, 0.4f, kRoofTiles, kStone), 0, 0.9f);
            kingdom("Monastery", std::move(m));
        }
        {
            Shape g = fence(1.6f, 1.6f);
            g.Use(kStone);
            for (int i = 0; i < 6; ++i) {
                const float x = -0.5f + 0.5f * float(i % 3), z = -0.35f + 0.7f * float(i / 3);
                g.Box(x - 0.06f, 0, z - 0.02f, x + 0.06f, 0.2f, z + 0.02f);
            }
            kingdom("Graveyard", std::move(g));
        }
        kingdom("Inn", House(1.4f, 0.8f, 0.6f, kRoofTiles, kPlaster));
        kingdom("Hospital", House(1.6f, 1.4f, 0.55f, kSlate, kStone));
        {
            Shape market;
            const float stalls[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
            for (const auto& st : stalls) {
                market.Use(kPlanks).Box(st[0] - 0.25f, 0, st[1] - 0.2f, st[0] + 0.25f, 0.25f, st[1] + 0.2f);
                market.Use(kFlag).Box(st[0] - 0.3f, 0.35f, st[1] - 0.25f, st[0] + 0.3f, 0.4f, st[1] + 0.25f);
            }
            kingdom("OpenAirMarket", std::move(market));
        }
        kingdom("Tavern", House(1.3f, 0.75f, 0.5f, kThatch, kPlaster));
        {
            Shape smith = House(0.8f, 0.7f, 0.45f, kSlate, kStone);
            smith.Use(kDarkStone).Box(0.15f, 0.4f, -0.1f, 0.3f, 1.0f, 0.05f);
            kingdom("Blacksmith", std::move(smith));
        }
        kingdom("Residence1", House(0.8f, 0.75f, 0.65f, kRoofTiles, kStone));
        kingdom("Residence2", House(1.5f, 0.8f, 0.7f, kSlate, kStone));
        {
            Shape port;
            port.Use(kPlanks).Box(-0.9f, 0, -0.3f, 0.9f, 0.12f, 0.3f);
            port.Use(kPlanks).Box(-0.15f, 0, -0.9f, 0.15f, 0.12f, 0.9f);
            Merge(port, House(0.7f, 0.6f, 0.45f, kRoofTiles, kPlanks), -0.55f, -0.55f);
            kingdom("Port", std::move(port));
        }
    }
    models.push_back({"BorderPost", Post(), kKingdomTile, PostAttachments()});
    kingdom("Mountain1", Mountain(3.5f, 5.0f));
    kingdom("Mountain2", Mountain(4.5f, 4.0f));
    for (int i = 1; i <= 5; ++i) {
        const float grow = 1.0f + 0.12f * float(i);
        building("Church_" + std::to_string(i), Church(1.6f * grow, false));
        building("Cathedral_" + std::to_string(i), Church(1.8f * grow, true));
        building("Town_Hall_" + std::to_string(i), Hall(1.3f * grow, false));
        building("City_Hall_" + std::to_string(i), Hall(1.2f * grow, true));
    }
    for (int i = 1; i <= 4; ++i)
        building("Castle_" + std::to_string(i), Castle(0.55f + 0.12f * float(i), i));
    // The battle-map buildings of each size class: w x d tiles.
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 6}, {4, 3}, {2, 4}};
    for (const auto& sz : sizes) {
        const float w = float(sz[0]) * 0.85f, d = float(sz[1]) * 0.85f;
        models.push_back({"Building" + std::to_string(sz[0]) + "x" + std::to_string(sz[1]),
                          House(w, d, 0.6f + 0.15f * float(sz[0] + sz[1]), (sz[0] + sz[1]) % 4 ? kRoofTiles : kThatch),
                          kBattleTile, {}});
    }
    models.push_back({"Bridge", Bridge(), kBattleTile, {}});
    const std::vector<uint32_t> atlas = Atlas();
    for (const Model& m : models)
        if (!Write(root, m.name, m.shape, m.unit, m.attachments, atlas))
            return 1;
    return 0;
}
