// Writes the models of the map objects (trees, scrub, mountains, posts, houses,
// churches, halls, castles, battle buildings and the bridge) as ".gr2" files made
// of simple shapes: mkmapobjects <output folder> writes
// <output>/Graphics/MapObjects/<name>.GR2 for every model the map object table
// names. Units are metres, y up, the model standing on y = 0.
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

struct Shape {
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;

    void Box(float x0, float y0, float z0, float x1, float y1, float z1)
    {
        const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1};
        gltf_build::AppendBox(vertices, indices, lo, hi, [](Vertex&) {});
    }
    void Triangle(const float a[3], const float b[3], const float c[3])
    {
        const float u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
        float n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (float& f : n)
            f = len > 0 ? f / len : 0;
        for (const float* p : {a, b, c}) {
            Vertex vx{};
            for (int i = 0; i < 3; ++i) {
                vx.position[i] = p[i];
                vx.normal[i] = n[i];
            }
            vx.uv[0] = p[0];
            vx.uv[1] = p[2];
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

bool Write(const std::filesystem::path& root, const std::string& name, const Shape& s)
{
    gltf_build::Builder b;
    b.Scene().name = name;
    const int node = b.AddNode(name, -1);
    b.AddMesh(node, name, s.vertices, s.indices, {}, {}, "Material = " + name);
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

Shape Pine(float h)
{
    Shape s;
    s.Box(-0.15f, 0, -0.15f, 0.15f, h * 0.25f, 0.15f);
    for (int i = 0; i < 3; ++i)
        s.Cone(0, h * (0.2f + 0.22f * float(i)), 0, h * (0.32f - 0.08f * float(i)), h * 0.4f, 8);
    return s;
}

Shape Deciduous(float h)
{
    Shape s;
    s.Box(-0.2f, 0, -0.2f, 0.2f, h * 0.45f, 0.2f);
    s.Box(-h * 0.3f, h * 0.4f, -h * 0.3f, h * 0.3f, h * 0.9f, h * 0.3f);
    s.Box(-h * 0.2f, h * 0.85f, -h * 0.2f, h * 0.2f, h, h * 0.2f);
    return s;
}

Shape Scrub(float r)
{
    Shape s;
    s.Box(-r, 0, -r * 0.7f, r * 0.2f, r * 0.8f, r * 0.5f);
    s.Box(-r * 0.1f, 0, -r * 0.4f, r, r * 0.6f, r * 0.8f);
    return s;
}

// A house of w x d metres with walls of height h and a gable roof.
Shape House(float w, float d, float h)
{
    Shape s;
    s.Box(-w / 2, 0, -d / 2, w / 2, h, d / 2);
    s.Roof(-w / 2 - 0.2f, -d / 2 - 0.2f, w / 2 + 0.2f, d / 2 + 0.2f, h, h * 0.7f);
    return s;
}

// A church: a nave with its roof and a tower with a spire at the west end.
Shape Church(float scale, bool cathedral)
{
    Shape s = House(8 * scale, 4 * scale, 3.5f * scale);
    const float t = 1.3f * scale, x = -4 * scale - t;
    s.Box(x - t, 0, -t, x + t, 7 * scale, t);
    s.Cone(x, 7 * scale, 0, t * 1.3f, 4 * scale, 4);
    if (cathedral) {
        s.Box(-t, 0, -4 * scale, t, 5 * scale, 4 * scale);   // the transept
        s.Box(4 * scale - t, 0, -t, 4 * scale + t, 6 * scale, t);
        s.Cone(4 * scale, 6 * scale, 0, t * 1.3f, 3 * scale, 4);
    }
    return s;
}

// A hall: a wide house with a small bell turret on the ridge.
Shape Hall(float scale, bool city)
{
    Shape s = House(7 * scale, 5 * scale, (city ? 5.0f : 4.0f) * scale);
    const float h = (city ? 5.0f : 4.0f) * scale * 1.7f;
    s.Box(-0.6f * scale, h - 0.8f * scale, -0.6f * scale, 0.6f * scale, h + 1.2f * scale, 0.6f * scale);
    s.Cone(0, h + 1.2f * scale, 0, 0.9f * scale, 1.5f * scale, 4);
    if (city)
        s.Box(3.5f * scale, 0, -1.5f * scale, 6.5f * scale, 3 * scale, 1.5f * scale);
    return s;
}

// A keep with battlements, corner towers from the second size on, and a flag.
Shape Castle(int level)
{
    Shape s;
    const float k = 3 + float(level), h = 6 + 2 * float(level);
    s.Box(-k, 0, -k, k, h, k);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i == 0 || j == 0 || i == 3 || j == 3) {
                const float x = -k + 2 * k * float(i) / 3, z = -k + 2 * k * float(j) / 3;
                s.Box(x - 0.4f, h, z - 0.4f, x + 0.4f, h + 1.0f, z + 0.4f);
            }
    if (level > 1) {
        const float r = k + 2;
        for (int c = 0; c < 4; ++c) {
            const float x = (c & 1) ? r : -r, z = (c & 2) ? r : -r;
            s.Box(x - 1.2f, 0, z - 1.2f, x + 1.2f, h * 0.8f, z + 1.2f);
            s.Cone(x, h * 0.8f, z, 1.7f, 2.5f, 4);
        }
    }
    s.Box(-0.1f, h, -0.1f, 0.1f, h + 5, 0.1f);          // the flag pole
    s.Box(0.1f, h + 3.5f, -0.05f, 2.2f, h + 4.9f, 0.05f);  // the flag
    return s;
}

Shape Mountain(float r, float h)
{
    Shape s;
    s.Cone(0, 0, 0, r, h, 7);
    s.Cone(r * 0.5f, 0, r * 0.3f, r * 0.6f, h * 0.6f, 6);
    return s;
}

Shape Post()
{
    Shape s;
    s.Box(-0.1f, 0, -0.1f, 0.1f, 1.4f, 0.1f);
    s.Cone(0, 1.4f, 0, 0.18f, 0.3f, 4);
    return s;
}

Shape Bridge()
{
    // 6 m wide, 24 m long (1 x 4 tiles of 6 m), a deck with two rails.
    Shape s;
    s.Box(-3, 0.6f, -12, 3, 1.0f, 12);
    s.Box(-3, 1.0f, -12, -2.7f, 2.0f, 12);
    s.Box(2.7f, 1.0f, -12, 3, 2.0f, 12);
    s.Box(-2.5f, 0, -8.5f, 2.5f, 0.6f, -7.5f);
    s.Box(-2.5f, 0, 7.5f, 2.5f, 0.6f, 8.5f);
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkmapobjects <output folder>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::vector<std::pair<std::string, Shape>> models;
    for (int i = 1; i <= 3; ++i) {
        models.push_back({"Pine" + std::to_string(i), Pine(4.0f + float(i))});
        models.push_back({"Deciduous" + std::to_string(i), Deciduous(3.5f + float(i))});
        models.push_back({"Scrub" + std::to_string(i), Scrub(0.6f + 0.2f * float(i))});
    }
    models.push_back({"House", House(4, 3, 2.5f)});
    models.push_back({"Farmstead", [] {
                          Shape s = House(6, 4, 2.5f);
                          Shape barn = House(3, 3, 3.0f);
                          for (Vertex& v : barn.vertices)
                              v.position[2] += 5;
                          for (uint16_t i : barn.indices)
                              s.indices.push_back(uint16_t(i + s.vertices.size()));
                          s.vertices.insert(s.vertices.end(), barn.vertices.begin(), barn.vertices.end());
                          return s;
                      }()});
    models.push_back({"Church", Church(1.0f, false)});
    models.push_back({"Keep", Castle(1)});
    models.push_back({"BorderPost", Post()});
    models.push_back({"Mountain1", Mountain(10, 14)});
    models.push_back({"Mountain2", Mountain(14, 10)});
    for (int i = 1; i <= 5; ++i) {
        const float scale = 0.8f + 0.15f * float(i);
        models.push_back({"Church_" + std::to_string(i), Church(scale, false)});
        models.push_back({"Cathedral_" + std::to_string(i), Church(scale * 1.3f, true)});
        models.push_back({"Town_Hall_" + std::to_string(i), Hall(scale, false)});
        models.push_back({"City_Hall_" + std::to_string(i), Hall(scale * 1.2f, true)});
    }
    for (int i = 1; i <= 4; ++i)
        models.push_back({"Castle_" + std::to_string(i), Castle(i)});
    // The battle-map buildings of each size class: w x d tiles of 6 m.
    const int sizes[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 6}, {4, 3}, {2, 4}};
    for (const auto& sz : sizes)
        models.push_back({"Building" + std::to_string(sz[0]) + "x" + std::to_string(sz[1]),
                          House(float(sz[0]) * 5.0f, float(sz[1]) * 5.0f, 2.0f + float(sz[0] + sz[1]) * 0.5f)});
    models.push_back({"Bridge", Bridge()});
    for (const auto& m : models)
        if (!Write(root, m.first, m.second))
            return 1;
    return 0;
}
