/*
 * Turns a list of stored accounts into the bytes of an account file and back. Encoding writes a
 * version and a count, then each account in turn; decoding reads the same fields in the same
 * order, since no field carries a tag. Only passwords go through the key cipher, after being
 * copied when writing and after being read when loading. Decoding checks each length and count
 * before allocating for it.
 */
#include "net/GamespyProfile.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/ByteStream.h"

void ApplyProfileCipher(std::u16string_view key, std::u16string& text)
{
    // An empty key leaves the text as it is; the modulo below would otherwise divide by zero.
    if (key.empty())
        return;
    std::array<uint8_t, 256> s;
    for (int32_t i = 0; i < 256; ++i)
        s[i] = uint8_t(i);
    for (int32_t i = 0, j = 0; i < 256; ++i)
    {
        j = (j + s[i] + uint8_t(key[size_t(i) % key.size()])) & 0xFF;
        std::swap(s[i], s[j]);
    }
    int32_t i = 0, j = 0;
    for (char16_t& c : text)
    {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        // s holds bytes, so the XOR leaves the high byte of c alone. The state is rebuilt on every
        // call, which is why a second call with the same key restores the text.
        c = char16_t(c ^ s[(s[i] + s[j]) & 0xFF]);
    }
}

namespace
{
void WriteText(cByteWriter& w, const std::u16string& text)
{
    w.WriteS32(int32_t(text.size()));
    for (char16_t c : text)
        w.WriteU16(uint16_t(c));
}

bool ReadText(cByteReader& r, std::u16string& out, const char* what, std::string& error)
{
    int32_t n = 0;
    if (!r.ReadS32(n))
    {
        error = std::string("the file ends before the length of ") + what;
        return false;
    }
    // Dividing the bytes left, rather than doubling n, avoids overflow: with 7 bytes left, n may
    // be at most 3.
    if (n < 0 || size_t(n) > r.Remaining() / 2)
    {
        error = std::string("the ") + what + " has a length of " + std::to_string(n) + " (0 to " +
                std::to_string(r.Remaining() / 2) + " characters are left in the file)";
        return false;
    }
    // A longer text is cut to its first kMaxProfileText characters.
    out.assign(size_t(std::min(n, kMaxProfileText)), u'\0');
    // All n units are read even when the text is cut, so that the reader stands at the next field:
    // of 300 units, 259 are kept and 41 dropped.
    for (int32_t i = 0; i < n; ++i)
    {
        uint16_t u = 0;
        r.ReadU16(u);
        if (i < kMaxProfileText)
            out[size_t(i)] = char16_t(u);
    }
    return true;
}
}  // namespace

std::vector<uint8_t> EncodeProfileFile(const std::vector<GamespyProfile>& profiles, std::u16string_view key)
{
    std::vector<uint8_t> bytes;
    cByteWriter w(bytes);
    w.WriteS32(kProfileFileVersion);
    w.WriteS32(int32_t(profiles.size()));
    for (const GamespyProfile& p : profiles)
    {
        WriteText(w, p.m_szName);
        WriteText(w, p.m_szEmail);
        w.WriteU8(p.m_bSavePassword ? 1 : 0);
        if (p.m_bSavePassword)
        {
            // The cipher works in place, so it gets a copy and the caller's account keeps its
            // plain password.
            std::u16string password = p.m_szPassword;
            ApplyProfileCipher(key, password);
            WriteText(w, password);
        }
    }
    return bytes;
}

bool DecodeProfileFile(const std::vector<uint8_t>& bytes, std::u16string_view key,
                       std::vector<GamespyProfile>& out, std::string& error)
{
    cByteReader r(bytes.data(), bytes.size());
    int32_t version = 0, count = 0;
    if (!r.ReadS32(version) || !r.ReadS32(count))
    {
        error = "the file is shorter than its header";
        return false;
    }
    // Every record takes at least nine bytes: two lengths and the flag.
    if (count < 0 || size_t(count) > bytes.size() / 9)
    {
        error = "the file claims " + std::to_string(count) + " accounts";
        return false;
    }
    std::vector<GamespyProfile> profiles(static_cast<size_t>(count));
    for (GamespyProfile& p : profiles)
    {
        uint8_t flag = 0;
        if (!ReadText(r, p.m_szName, "nickname", error) || !ReadText(r, p.m_szEmail, "e-mail", error))
            return false;
        if (!r.ReadU8(flag) || flag > 1)
        {
            error = "an account has no save-password flag of 0 or 1";
            return false;
        }
        p.m_bSavePassword = flag == 1;
        if (!p.m_bSavePassword)
            continue;
        if (!ReadText(r, p.m_szPassword, "password", error))
            return false;
        // The password has been read for every version by now, which keeps the reader in step even
        // where the text is then cleared.
        if (version >= kProfileFileVersion)
            ApplyProfileCipher(key, p.m_szPassword);
        else if (version == 2)
            p.m_szPassword.clear();
    }
    // The accounts are handed over only after the last one has been read, so an early return
    // leaves out as it was.
    out = std::move(profiles);
    return true;
}
