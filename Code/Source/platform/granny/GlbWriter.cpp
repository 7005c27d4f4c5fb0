/*
 * Builds GLB bytes in memory from JSON text and a binary blob. PackPictures lays the pictures out
 * in one buffer while it writes the matching JSON by hand, then passes both to MakeGlb, which pads
 * and frames them.
 */
#include "platform/granny/GlbWriter.h"

#include <cstdio>

#include "core/ByteStream.h"

namespace platform::granny {

namespace {
constexpr uint32_t kGlbMagic = 0x46546C67;
constexpr uint32_t kChunkJson = 0x4E4F534A;
constexpr uint32_t kChunkBin = 0x004E4942;
}  // namespace

std::string JsonString(const std::string& text)
{
    std::string out = "\"";
    // The unsigned type matters: as signed char, bytes from 0x80 up would be negative and pass the
    // c < 0x20 test. They are copied unchanged, so the text should be UTF-8.
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else
            out += char(c);
    }
    return out + "\"";
}

std::vector<uint8_t> MakeGlb(std::string json, std::vector<uint8_t> bin)
{
    while (json.size() % 4)
        json += ' ';
    while (bin.size() % 4)
        bin.push_back(0);
    std::vector<uint8_t> out;
    cByteWriter w(out);
    w.WriteU32(kGlbMagic);
    w.WriteU32(2);
    // Taken after padding: 50 bytes of JSON become 52 and 5 of bin become 8, so the total is 12 +
    // 8 + 52 + 8 + 8 = 88.
    w.WriteU32(uint32_t(12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size())));
    w.WriteU32(uint32_t(json.size()));
    w.WriteU32(kChunkJson);
    w.WriteBytes(json.data(), json.size());
    if (!bin.empty()) {
        w.WriteU32(uint32_t(bin.size()));
        w.WriteU32(kChunkBin);
        w.WriteBytes(bin.data(), bin.size());
    }
    return out;
}

std::vector<uint8_t> PackPictures(const std::vector<GlbPicture>& pictures, int mipLevels)
{
    std::vector<uint8_t> bin;
    std::string views, images, textures;
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Padding comes before the offset is read, so views start on multiples of four: after a
        // 5-byte picture the next starts at 8. byteLength keeps the unpadded 5.
        while (bin.size() % 4)
            bin.push_back(0);
        const std::string sep = i ? "," : "";
        views += sep + "{\"buffer\":0,\"byteOffset\":" + std::to_string(bin.size()) +
                 ",\"byteLength\":" + std::to_string(pictures[i].bytes.size()) + "}";
        bin.insert(bin.end(), pictures[i].bytes.begin(), pictures[i].bytes.end());
        images += sep + "{\"name\":" + JsonString(pictures[i].name) + ",\"mimeType\":" +
                  JsonString(pictures[i].mimeType) + ",\"bufferView\":" + std::to_string(i) + "}";
        textures += sep + "{\"source\":" + std::to_string(i);
        if (mipLevels > 0)
            textures += ",\"extras\":{\"mipLevels\":" + std::to_string(mipLevels) + "}";
        textures += "}";
    }
    while (bin.size() % 4)
        bin.push_back(0);
    std::string json = "{\"asset\":{\"version\":\"2.0\",\"generator\":\"gr2pack\"}";
    if (!bin.empty())
        json += ",\"buffers\":[{\"byteLength\":" + std::to_string(bin.size()) + "}],\"bufferViews\":[" + views +
                "],\"images\":[" + images + "],\"textures\":[" + textures + "]";
    json += "}";
    return MakeGlb(json, std::move(bin));
}

}  // namespace platform::granny
