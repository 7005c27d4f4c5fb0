// Small helpers shared by the content tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Writes the bytes to a native path (replacing the file); false, with a line on
// stderr, when it cannot be written.
inline bool WriteToolOutput(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "%s: cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

// The rows of a tab-delimited table file, each its cells; comment lines
// (";") and empty lines left out, line ends "\r\n" or "\n".
inline std::vector<std::vector<std::string>> ReadToolTable(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == ';')
            continue;
        std::vector<std::string> cells;
        std::stringstream cellStream(line);
        std::string cell;
        while (std::getline(cellStream, cell, '\t'))
            cells.push_back(cell);
        rows.push_back(std::move(cells));
    }
    return rows;
}

// A 16-bit mono PCM WAV file of the samples at the rate.
inline std::vector<uint8_t> MonoWavBytes(const std::vector<int16_t>& samples, uint32_t rate)
{
    const uint32_t data = uint32_t(samples.size()) * 2;
    std::vector<uint8_t> bytes;
    bytes.reserve(44 + size_t(data));
    auto put = [&bytes](uint32_t v, int count) {
        for (int b = 0; b < count; ++b)
            bytes.push_back(uint8_t((v >> (8 * b)) & 0xFF));
    };
    auto tag = [&bytes](const char* t) { bytes.insert(bytes.end(), t, t + 4); };
    tag("RIFF");
    put(36 + data, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(rate, 4);
    put(rate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(data, 4);
    for (int16_t s : samples)
        put(uint16_t(s), 2);
    return bytes;
}

// A 24-bit BMP file of w x h pixels, bottom-up; pixel (x, y) gives its red,
// green and blue bytes.
template <class PixelAt>
std::vector<uint8_t> Rgb24BmpBytes(int w, int h, PixelAt pixelAt)
{
    const int rowBytes = (w * 3 + 3) & ~3;
    const uint32_t pixelBytes = uint32_t(rowBytes) * uint32_t(h);
    std::vector<uint8_t> bytes;
    bytes.reserve(54 + size_t(pixelBytes));
    auto put = [&bytes](uint32_t v, int count) {
        for (int b = 0; b < count; ++b)
            bytes.push_back(uint8_t((v >> (8 * b)) & 0xFF));
    };
    bytes.push_back('B');
    bytes.push_back('M');
    put(54 + pixelBytes, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(uint32_t(w), 4);
    put(uint32_t(h), 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(pixelBytes, 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = h - 1; y >= 0; --y)
    {
        for (int x = 0; x < w; ++x)
        {
            uint8_t rgb[3] = {0, 0, 0};
            pixelAt(x, y, rgb);
            bytes.push_back(rgb[2]);
            bytes.push_back(rgb[1]);
            bytes.push_back(rgb[0]);
        }
        for (int pad = w * 3; pad < rowBytes; ++pad)
            bytes.push_back(0);
    }
    return bytes;
}
