// A map bitmap: one 32-bit pixel 0xAARRGGBB per tile, rows top first (the low
// byte of a pixel is its blue component).
//
// Map bitmaps are outside input. Decode reads Windows BMP files through the
// bounded reader: 1, 4 and 8 bits per pixel with a palette, 16 bits (5-5-5 or
// bit fields), 24 bits, and 32 bits (plain or bit fields), bottom-up or top-down,
// uncompressed. Anything else (a bad signature or header, a size of 0 or above
// kMaxMapBitmapSide, pixel rows past the end of the file, a palette that does not
// fit or a pixel index beyond it, compressed rows) is refused with the reason and
// leaves the bitmap empty. Palette and 24-bit pixels have alpha 0; a plain 32-bit
// file keeps its fourth byte as alpha, so a written bitmap reads back unchanged.
//
// Save writes a 32-bit uncompressed BMP (the name must end in ".bmp").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kMaxMapBitmapSide = 4096;

class cMapBitmap
{
public:
    // Reads the file; false with the reason (also for a missing file).
    bool Load(const char16_t* path, std::string& error);
    bool Decode(const uint8_t* data, size_t size, std::string& error);
    // A blank bitmap of width x height (0 pixels).
    bool Create(int32_t width, int32_t height);
    bool Save(const char16_t* path) const;
    // The file bytes Save writes.
    std::vector<uint8_t> Encode() const;

    int32_t GetWidth() const { return m_iWidth; }
    int32_t GetHeight() const { return m_iHeight; }
    uint32_t GetPixel(int32_t x, int32_t y) const { return m_Pixels[size_t(y) * size_t(m_iWidth) + size_t(x)]; }
    void SetPixel(int32_t x, int32_t y, uint32_t p) { m_Pixels[size_t(y) * size_t(m_iWidth) + size_t(x)] = p; }
    bool IsEmpty() const { return m_Pixels.empty(); }

private:
    int32_t m_iWidth = 0;
    int32_t m_iHeight = 0;
    std::vector<uint32_t> m_Pixels;
};
