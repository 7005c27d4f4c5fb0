// cMaterial::SaveToFile: the picture of texture 0 (its image rectangle) as a
// 24-bit BMP or a 32-bit TGA 2.0 file.
#include <cstdio>
#include <vector>

#include "core/ByteStream.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "render/cMaterial.h"
#include "render/cTexture.h"

namespace
{
constexpr size_t kMaxNameBytes = 260;
// The 14-byte file header plus the 40-byte info header; this is also the offset of the pixels that
// the file header records.
constexpr uint32_t kBmpHeaderBytes = 54;
constexpr int32_t kPixelsPerMetre = 2834;
constexpr uint16_t kTgaExtensionSize = 495;
constexpr uint8_t kTgaPremultipliedAlpha = 4;
constexpr char kTgaSignature[] = "TRUEVISION-XFILE.";  // 17 characters and the zero: 18 bytes

// The extension after the name's last ".", upper-cased; empty without one.
std::string Extension(const char16_t* fileName)
{
    // A null name becomes an empty one, which has no dot, so SaveToFile answers false. The result
    // keeps its dot: "shot.Tga" gives ".TGA".
    std::string name = U16ToCp1252(fileName ? std::u16string_view(fileName) : std::u16string_view());
    if (name.size() > kMaxNameBytes)
        name.resize(kMaxNameBytes);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot);
    for (char& c : ext)
        c = char(c >= 'a' && c <= 'z' ? c - 32 : c);
    return ext;
}

bool Write(FILE* f, const std::vector<uint8_t>& bytes)
{
    // An empty row, as from a texture of width 0, counts as written.
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

void BmpHeaders(std::vector<uint8_t>& out, int32_t width, int32_t height, uint32_t fileSize)
{
    cByteWriter w(out);
    w.WriteU16(0x4D42);
    w.WriteU32(fileSize);
    w.WriteU16(0);
    w.WriteU16(0);
    w.WriteU32(kBmpHeaderBytes);
    w.WriteU32(40);
    w.WriteS32(width);
    // A positive height means rows stored from the bottom up, which is why SaveBmp walks y
    // downwards.
    w.WriteS32(height);
    w.WriteU16(1);
    w.WriteU16(24);
    w.WriteU32(0);
    w.WriteU32(0);
    w.WriteS32(kPixelsPerMetre);
    w.WriteS32(kPixelsPerMetre);
    w.WriteU32(0);
    w.WriteU32(0);
}
}  // namespace

bool cMaterial::SaveToFile(const char16_t* fileName)
{
    const std::string ext = Extension(fileName);
    if (ext == ".BMP")
        return SaveBmp(fileName);
    if (ext == ".TGA")
        return SaveTga(fileName);
    return false;
}

bool cMaterial::SaveBmp(const char16_t* fileName)
{
    cTexture* texture = GetTexture(0);
    FILE* f = OsFileOpen(fileName, u"w+b");
    if (!f)
        return false;
    // Without a texture both sizes are 0 and the file is headers alone, which still counts as
    // success.
    const int32_t width = texture ? texture->m_sImageWidth : 0, height = texture ? texture->m_sImageHeight : 0;
    // BMP rows end on a multiple of four bytes: a width of 5 needs 15, and (15 + 3) & ~3 gives 16.
    // The spare bytes stay 0 because the row starts zeroed.
    const size_t rowSize = (size_t(width) * 3 + 3) & ~size_t(3);
    const uint32_t fileSize = uint32_t(kBmpHeaderBytes + rowSize * size_t(height));
    std::vector<uint8_t> headers;
    BmpHeaders(headers, width, height, 0);
    // Every write is checked: a full disk reports failure, not a short file.
    bool ok = Write(f, headers);
    if (texture)
    {
        texture->Lock(false);
        std::vector<uint8_t> row(rowSize, 0);
        // A failed write ends the loop, not the function, so that Unlock and fclose still run.
        for (int32_t y = height - 1; ok && y >= 0; --y)
        {
            for (int32_t x = 0; x < width; ++x)
            {
                const uint32_t texel = texture->GetPixel(x, y);
                row[size_t(x) * 3 + 0] = uint8_t(texel);
                row[size_t(x) * 3 + 1] = uint8_t(texel >> 8);
                row[size_t(x) * 3 + 2] = uint8_t(texel >> 16);
            }
            ok = Write(f, row);
        }
        texture->Unlock();
    }
    // The first headers only held the place, with size 0. The real size, 54 + 2 * 16 = 86 for 5 by
    // 2 pixels, goes in once every row is written.
    headers.clear();
    BmpHeaders(headers, width, height, fileSize);
    ok = ok && std::fseek(f, 0, SEEK_SET) == 0 && Write(f, headers);
    // fclose stands before ok so that the file is closed after a failure too; buffered bytes may
    // also fail only here.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool cMaterial::SaveTga(const char16_t* fileName)
{
    cTexture* texture = GetTexture(0);
    FILE* f = OsFileOpen(fileName, u"wb");
    if (!f)
        return false;
    const int32_t width = texture ? texture->m_sImageWidth : 0, height = texture ? texture->m_sImageHeight : 0;
    std::vector<uint8_t> header;
    {
        cByteWriter w(header);
        w.WriteU8(0);  // no identification field
        w.WriteU8(0);  // no colour map
        w.WriteU8(2);  // uncompressed true colour
        w.WriteU16(0);
        w.WriteU16(0);
        w.WriteU8(8);
        w.WriteU16(0);
        w.WriteU16(0);
        w.WriteU16(uint16_t(width));
        w.WriteU16(uint16_t(height));
        w.WriteU8(32);
        w.WriteU8(0x20);  // top-left origin
    }
    bool ok = Write(f, header);
    if (texture)
    {
        texture->Lock(false);
        std::vector<uint8_t> row(size_t(width) * 4);
        // Rows run downwards to match the header's top-left origin, and four bytes a pixel need no
        // padding.
        for (int32_t y = 0; ok && y < height; ++y)
        {
            for (int32_t x = 0; x < width; ++x)
            {
                row[size_t(x) * 4 + 0] = texture->GetBlue(x, y);
                row[size_t(x) * 4 + 1] = texture->GetGreen(x, y);
                row[size_t(x) * 4 + 2] = texture->GetRed(x, y);
                row[size_t(x) * 4 + 3] = texture->GetAlpha(x, y);
            }
            ok = Write(f, row);
        }
        texture->Unlock();
    }
    // The extension area starts right after the pixels, at 18 + width * height * 4, or 34 for 2 by
    // 2 pixels. The footer records this offset, so it is taken before the tail is written.
    const long extensionOffset = ok ? std::ftell(f) : -1;
    ok = ok && extensionOffset >= 0;
    if (ok)
    {
        std::vector<uint8_t> tail(kTgaExtensionSize, 0);
        // The area opens with its own size, low byte first: 495 is 0x01EF, so 0xEF and then 0x01.
        tail[0] = uint8_t(kTgaExtensionSize);
        tail[1] = uint8_t(kTgaExtensionSize >> 8);
        tail[kTgaExtensionSize - 1] = kTgaPremultipliedAlpha;
        // The 26-byte footer must be the last thing in the file, since readers look for the
        // signature there. The zero means no developer area.
        cByteWriter w(tail);
        w.WriteU32(uint32_t(extensionOffset));
        w.WriteU32(0);
        w.WriteBytes(kTgaSignature, sizeof kTgaSignature);
        ok = Write(f, tail);
    }
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
