// libFuzzer target for the stored online accounts "gamespyinfo.dat": a file
// that is refused leaves the list as it was; an accepted one holds texts of at
// most 259 code units and a password only where the save flag is set, writes
// back byte for byte as it was read when it is a version-3 file (the bytes
// after its records aside), and reads back the same after it is written.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ByteStream.h"
#include "net/GamespyProfile.h"

namespace
{
bool SameAccounts(const std::vector<GamespyProfile>& a, const std::vector<GamespyProfile>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].m_szName != b[i].m_szName || a[i].m_szEmail != b[i].m_szEmail ||
            a[i].m_szPassword != b[i].m_szPassword || a[i].m_bSavePassword != b[i].m_bSavePassword)
            return false;
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::u16string kKey = u"Qx7!mB2#kT9$vL4%";
    const std::vector<uint8_t> bytes(data, data + size);
    const std::vector<GamespyProfile> before(1, GamespyProfile{u"kept", u"kept@example.org", u"", false});
    std::vector<GamespyProfile> read = before;
    std::string error;
    if (!DecodeProfileFile(bytes, kKey, read, error))
    {
        if (error.empty() || !SameAccounts(read, before))
            std::abort();
        return 0;
    }
    for (const GamespyProfile& p : read)
        if (p.m_szName.size() > size_t(kMaxProfileText) || p.m_szEmail.size() > size_t(kMaxProfileText) ||
            p.m_szPassword.size() > size_t(kMaxProfileText) || (!p.m_bSavePassword && !p.m_szPassword.empty()))
            std::abort();
    const std::vector<uint8_t> written = EncodeProfileFile(read, kKey);
    const int32_t version = int32_t(GetLE32(data));
    if (version == kProfileFileVersion &&
        (written.size() > bytes.size() || !std::equal(written.begin(), written.end(), bytes.begin())))
        std::abort();
    std::vector<GamespyProfile> again;
    if (!DecodeProfileFile(written, kKey, again, error) || !SameAccounts(again, read))
        std::abort();
    return 0;
}
