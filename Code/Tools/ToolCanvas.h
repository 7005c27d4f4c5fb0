// A small ARGB picture for the tools that draw interface pictures, and its
// writing as a ".gr2" picture (a glTF binary holding one texture), which the
// dialog bitmaps load in place of the ".bmp" of their name.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "GltfModelBuilder.h"
#include "ToolFiles.h"

struct Canvas
{
    int w, h;
    std::vector<uint32_t> argb;
    Canvas(int width, int height) : w(width), h(height), argb(size_t(width) * size_t(height), 0) {}
    void Set(int x, int y, uint32_t c)
    {
        if (x >= 0 && y >= 0 && x < w && y < h)
            argb[size_t(y) * size_t(w) + size_t(x)] = c;
    }
};

inline uint32_t Argb(int a, int r, int g, int b)
{
    auto byte = [](int v) { return uint32_t(std::clamp(v, 0, 255)); };
    return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// <folder>/<stem>.gr2; false when it cannot be written.
inline bool SavePicture(const std::filesystem::path& folder, const std::string& stem, const Canvas& c)
{
    gltf_build::Builder b;
    b.AddTexture(stem + ".png", c.argb, uint32_t(c.w), uint32_t(c.h));
    return WriteToolOutput((folder / (stem + ".gr2")).string(), b.Glb());
}
