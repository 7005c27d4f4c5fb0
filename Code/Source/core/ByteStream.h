// The one byte reader/writer pair of the program: every file and network format is
// read and written field by field, little-endian, at the widths the format gives.
// Never a raw struct.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Little-endian fields at a raw position, for bulk records whose bounds the caller
// has already checked against the bytes it holds. On a little-endian machine a field
// is its bytes as they lie; elsewhere it is put together byte by byte.
inline uint16_t GetLE16(const uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t GetLE32(const uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline void PutLE16(uint8_t* p, uint16_t v)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        std::memcpy(p, &v, 2);
        return;
    }
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void PutLE32(uint8_t* p, uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little)
    {
        std::memcpy(p, &v, 4);
        return;
    }
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Reads little-endian fields from a byte buffer it does not own.
//
// Every read is checked against the bytes left. A read that does not fit fails:
// it returns false, leaves its output zeroed (empty for a text), consumes nothing,
// and sets the sticky Failed() state, after which every further read fails the same
// way. A format reader can therefore read a whole record and test Failed() once.
class cByteReader
{
public:
    cByteReader(const uint8_t* data, size_t size);

    // The small fields are read inline: a format reader reads thousands of them.
    bool ReadU8(uint8_t& v) { return ReadLE(v); }
    bool ReadS8(int8_t& v) { return ReadLE(v); }
    bool ReadU16(uint16_t& v) { return ReadLE(v); }
    bool ReadS16(int16_t& v) { return ReadLE(v); }
    bool ReadU32(uint32_t& v) { return ReadLE(v); }
    bool ReadS32(int32_t& v) { return ReadLE(v); }
    bool ReadU64(uint64_t& v);
    bool ReadS64(int64_t& v);
    bool ReadF32(float& v)
    {
        uint32_t u;
        const bool ok = ReadLE(u);
        v = std::bit_cast<float>(u);
        return ok;
    }
    bool ReadF64(double& v);
    // Copies n bytes; on failure the n output bytes are zeroed.
    bool ReadBytes(void* out, size_t n);
    bool Skip(size_t n);

    // The save-file text form: a 32-bit count of UTF-16 characters including the
    // terminating zero, then the characters (16-bit little-endian each). Count 0 is a
    // missing text (out becomes empty; present = false). A count larger than the bytes
    // left, or a last character that is not the terminating zero, fails. Characters
    // after an embedded zero are dropped (the text is read as a C string).
    bool ReadText(std::u16string& out)
    {
        bool present;
        return ReadText(out, present);
    }
    bool ReadText(std::u16string& out, bool& present);

    // An 8-bit text ended by NUL, LF, or CR and one more byte (the LF of a CR LF
    // pair), without its end. After limit characters the text ends there when
    // bEndAtLimit (the rest stays in the stream); otherwise a longer text fails.
    // False when the stream ends first.
    bool ReadLine8(std::string& out, size_t limit, bool bEndAtLimit);

    bool Failed() const { return m_failed; }
    size_t Remaining() const { return m_size - m_pos; }
    size_t Position() const { return m_pos; }
    size_t Size() const { return m_size; }
    const uint8_t* Data() const { return m_data; }
    // Moves to an absolute position (at most Size()); a position past the end fails.
    bool Seek(size_t pos);

private:
    // A field of 1, 2 or 4 bytes; 0 when it does not fit.
    template <class tField>
    bool ReadLE(tField& v)
    {
        static_assert(sizeof(tField) == 1 || sizeof(tField) == 2 || sizeof(tField) == 4);
        const uint8_t* p;
        if (!Take(sizeof(tField), p))
        {
            v = 0;
            return false;
        }
        if constexpr (sizeof(tField) == 1)
            v = static_cast<tField>(p[0]);
        else if constexpr (sizeof(tField) == 2)
            v = static_cast<tField>(GetLE16(p));
        else
            v = static_cast<tField>(GetLE32(p));
        return true;
    }
    bool Take(size_t n, const uint8_t*& p)
    {
        if (m_failed || n > m_size - m_pos)
        {
            m_failed = true;
            p = nullptr;
            return false;
        }
        p = m_data + m_pos;
        m_pos += n;
        return true;
    }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

// Appends little-endian fields to a byte vector: its own, or the caller's.
class cByteWriter
{
public:
    cByteWriter();
    explicit cByteWriter(std::vector<uint8_t>& target); // appends to target
    cByteWriter(const cByteWriter&) = delete;
    cByteWriter& operator=(const cByteWriter&) = delete;

    void WriteU8(uint8_t v);
    void WriteS8(int8_t v) { WriteU8(static_cast<uint8_t>(v)); }
    void WriteU16(uint16_t v);
    void WriteS16(int16_t v) { WriteU16(static_cast<uint16_t>(v)); }
    void WriteU32(uint32_t v);
    void WriteS32(int32_t v) { WriteU32(static_cast<uint32_t>(v)); }
    void WriteU64(uint64_t v);
    void WriteS64(int64_t v) { WriteU64(static_cast<uint64_t>(v)); }
    void WriteF32(float v);
    void WriteF64(double v);
    void WriteBytes(const void* data, size_t n);
    // Appends n zero bytes and answers where they start, for bulk records the caller
    // codes in place (the pointer holds until the next write).
    uint8_t* Append(size_t n);
    // The text form ReadText reads: count = characters + 1, the characters, a zero.
    void WriteText(std::u16string_view text);
    // A null pointer writes the missing text (count 0).
    void WriteText(const char16_t* text);
    // An empty text is written as the missing text.
    void WriteTextOrNone(const std::u16string& text) { WriteText(text.empty() ? nullptr : text.c_str()); }

    // Overwrites 4 bytes at pos (for sizes filled in afterwards); false when they do
    // not lie inside what was written.
    bool PatchU32(size_t pos, uint32_t v);

    const uint8_t* Data() const { return m_out->data(); }
    size_t Size() const { return m_out->size(); }
    const std::vector<uint8_t>& Buffer() const { return *m_out; }
    // Moves the bytes out (the writer is empty afterwards).
    std::vector<uint8_t> Take();

private:
    std::vector<uint8_t> m_own;
    std::vector<uint8_t>* m_out;
};
