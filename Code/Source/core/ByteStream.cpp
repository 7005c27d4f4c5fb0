/*
 * Checked reading and appending of little-endian binary fields and texts. Reads go through Take,
 * which hands out a pointer and advances m_pos, or sets m_failed and leaves the position alone;
 * Seek moves the same position but cannot clear a failure. Writes append to the vector behind
 * m_out, the writer's own or the caller's, so bytes already in a caller's vector stay in front and
 * positions count from that vector's start.
 */
#include "core/ByteStream.h"

#include <bit>
#include <cstring>

// ---------------------------------------------------------------------------
// cByteReader

cByteReader::cByteReader(const uint8_t* data, size_t size)
    : m_data(data), m_size(data ? size : 0)
{
}

bool cByteReader::ReadU64(uint64_t& v)
{
    const uint8_t* p;
    if (!Take(8, p)) {
        v = 0;
        return false;
    }
    uint64_t r = 0;
    // The highest byte is shifted in first, so p[0] ends up lowest: 01 02 00 00 00 00 00 00 gives
    // 0x0201 = 513.
    for (int i = 7; i >= 0; --i)
        r = (r << 8) | p[i];
    v = r;
    return true;
}

bool cByteReader::ReadS64(int64_t& v)
{
    uint64_t u;
    const bool ok = ReadU64(u);
    v = static_cast<int64_t>(u);
    return ok;
}

bool cByteReader::ReadF64(double& v)
{
    uint64_t u;
    const bool ok = ReadU64(u);
    v = ok ? std::bit_cast<double>(u) : 0.0;
    return ok;
}

bool cByteReader::ReadBytes(void* out, size_t n)
{
    const uint8_t* p;
    if (!Take(n, p)) {
        // memset and memcpy are skipped for n = 0, where out may be null.
        if (out && n)
            std::memset(out, 0, n);
        return false;
    }
    if (n)
        std::memcpy(out, p, n);
    return true;
}

bool cByteReader::Skip(size_t n)
{
    const uint8_t* p;
    return Take(n, p);
}

bool cByteReader::ReadText(std::u16string& out, bool& present)
{
    out.clear();
    present = false;
    const size_t start = m_pos;
    uint32_t count;
    if (!ReadU32(count))
        return false;
    if (count == 0)
        return true;
    // Check the length against the bytes left before allocating anything.
    const uint8_t* p;
    // Halving the bytes left keeps count * 2 from overflowing where size_t has 32 bits. With 10
    // bytes left a count of 5 passes and 6 fails.
    if (count > Remaining() / 2 || !Take(static_cast<size_t>(count) * 2, p)) {
        // The count was already consumed, so the position goes back in front of it.
        m_pos = start;
        m_failed = true;
        return false;
    }
    const size_t n = count;
    if ((p[(n - 1) * 2] | p[(n - 1) * 2 + 1]) != 0) {
        m_pos = start;
        m_failed = true;
        return false;
    }
    size_t len = 0;
    // A count of 5 with the characters a, b, 0, c, 0 gives len 2, yet all 10 bytes stay consumed.
    while (len < n - 1 && (p[len * 2] | p[len * 2 + 1]) != 0)
        ++len;
    out.resize(len);
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(out.data(), p, len * 2);
    else
        for (size_t i = 0; i < len; ++i)
            out[i] = static_cast<char16_t>(GetLE16(p + i * 2));
    present = true;
    return true;
}

bool cByteReader::Seek(size_t pos)
{
    // pos == m_size is allowed and leaves nothing to read.
    if (m_failed || pos > m_size) {
        m_failed = true;
        return false;
    }
    m_pos = pos;
    return true;
}

bool cByteReader::ReadLine8(std::string& out, size_t limit, bool bEndAtLimit)
{
    out.clear();
    for (;;)
    {
        // Tested before reading, so the character after the limit stays in the stream.
        if (out.size() == limit && bEndAtLimit)
            return true;
        uint8_t c = 0;
        if (!ReadU8(c))
            return false;
        if (c == 0 || c == '\n')
            return true;
        if (c == '\r')
            return ReadU8(c);
        // Reached with a further character in hand, so a text of exactly limit characters followed
        // by its end still succeeds.
        if (out.size() == limit)
            return false;
        out.push_back(char(c));
    }
}

// ---------------------------------------------------------------------------
// cByteWriter

cByteWriter::cByteWriter() : m_out(&m_own) {}

cByteWriter::cByteWriter(std::vector<uint8_t>& target) : m_out(&target) {}

void cByteWriter::WriteU8(uint8_t v)
{
    m_out->push_back(v);
}

void cByteWriter::WriteU16(uint16_t v)
{
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    m_out->insert(m_out->end(), b, b + 2);
}

void cByteWriter::WriteU32(uint32_t v)
{
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 24)};
    m_out->insert(m_out->end(), b, b + 4);
}

void cByteWriter::WriteU64(uint64_t v)
{
    uint8_t b[8];
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<uint8_t>(v >> (8 * i));
    m_out->insert(m_out->end(), b, b + 8);
}

void cByteWriter::WriteF32(float v)
{
    WriteU32(std::bit_cast<uint32_t>(v));
}

void cByteWriter::WriteF64(double v)
{
    WriteU64(std::bit_cast<uint64_t>(v));
}

uint8_t* cByteWriter::Append(size_t n)
{
    // Kept as an index because resize may move the storage.
    const size_t at = m_out->size();
    m_out->resize(at + n);
    return m_out->data() + at;
}

void cByteWriter::WriteBytes(const void* data, size_t n)
{
    if (!n)
        return;
    const auto* p = static_cast<const uint8_t*>(data);
    m_out->insert(m_out->end(), p, p + n);
}

void cByteWriter::WriteText(std::u16string_view text)
{
    // An empty view writes count 1 and a zero, so it reads back as present, unlike the null
    // pointer's count 0.
    WriteU32(static_cast<uint32_t>(text.size() + 1));
    const size_t at = m_out->size();
    m_out->resize(at + (text.size() + 1) * 2);
    uint8_t* p = m_out->data() + at;
    for (char16_t c : text) {
        *p++ = static_cast<uint8_t>(c);
        *p++ = static_cast<uint8_t>(c >> 8);
    }
    p[0] = 0;
    p[1] = 0;
}

void cByteWriter::WriteText(const char16_t* text)
{
    if (!text) {
        WriteU32(0);
        return;
    }
    WriteText(std::u16string_view(text));
}

bool cByteWriter::PatchU32(size_t pos, uint32_t v)
{
    // The subtraction cannot wrap after the first test, as pos + 4 could. With 10 bytes written,
    // pos 6 fits and pos 7 does not.
    if (pos > m_out->size() || m_out->size() - pos < 4)
        return false;
    uint8_t* p = m_out->data() + pos;
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
    return true;
}

std::vector<uint8_t> cByteWriter::Take()
{
    std::vector<uint8_t> r = std::move(*m_out);
    // A moved-from vector has unspecified contents, so it is cleared explicitly.
    m_out->clear();
    return r;
}
