// The chunks of a saved game as a test reads them back: names and bodies in
// file order, and where two bodies first differ.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/ByteStream.h"
#include "shell/cSerializeGame.h"

namespace saved_chunks
{
using Chunks = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// Empty when the framing is damaged.
inline Chunks ParseChunks(const std::vector<uint8_t>& bytes)
{
    Chunks chunks;
    cByteReader reader(bytes.data(), bytes.size());
    while (reader.Remaining() > 0)
    {
        std::string name;
        int32_t size = 0;
        if (!cSerializeChunkSet::ReadChunkHeader(reader, name, size) || size < 0)
            return {};
        std::vector<uint8_t> body(static_cast<size_t>(size));
        if (!reader.ReadBytes(body.data(), body.size()))
            return {};
        chunks.emplace_back(name, std::move(body));
    }
    return chunks;
}

// The shorter one's size when one is the other's start.
inline size_t FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}
}  // namespace saved_chunks
