// The stored online accounts of "gamespyinfo.dat" and the cipher that keeps
// their saved passwords.
//
// The file (little-endian, rewritten whole on every save):
//   int32 version (3 when written), int32 number of accounts, then per account
//   int32 length + UTF-16 nickname, int32 length + UTF-16 e-mail,
//   uint8 save-password flag, and only when the flag is 1:
//   int32 length + UTF-16 password, enciphered.
// A length 0 leaves a text empty. A text read keeps at most kMaxProfileText
// code units (a longer one is cut); a file with a negative length or count, a
// length beyond its end, a flag other than 0 or 1 or fewer bytes than its
// records need is refused whole.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kProfileFileVersion = 3;
inline constexpr int32_t kMaxProfileText = 259;
inline constexpr int32_t kProfileKeyLength = 16;

struct GamespyProfile
{
    std::u16string m_szName;
    std::u16string m_szEmail;
    std::u16string m_szPassword;
    bool m_bSavePassword = false;
};

// RC4 over the password: each UTF-16 unit of the key gives one key byte (its
// low byte), each unit of the text is XORed in its low byte with the next
// output byte. The same call deciphers.
void ApplyProfileCipher(std::u16string_view key, std::u16string& text);

// The file's bytes for the accounts, passwords enciphered with the key.
std::vector<uint8_t> EncodeProfileFile(const std::vector<GamespyProfile>& profiles, std::u16string_view key);

// The accounts of the file's bytes. False, with `out` untouched and the reason
// in `error`, for a file that is not whole or well formed. Passwords of a
// version-3 file are deciphered with the key; those of a version-2 file are
// unreadable and come back empty; older files hold them plain.
bool DecodeProfileFile(const std::vector<uint8_t>& bytes, std::u16string_view key,
                       std::vector<GamespyProfile>& out, std::string& error);
