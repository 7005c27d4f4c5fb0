// libFuzzer target for the "GameParcelList" chunk body: the header, the port
// parcel IDs and 500 slot records of the server parcel table, of every kind.
// The first byte picks the parcel save version the body is read at (0..7).
// A body that loads saves (at the newest version), loads again and saves to
// the same bytes; one that fails leaves the table empty.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/ByteStream.h"
#include "resource/cServerResourceParcel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static cServerParcelTable* s_pTable = new cServerParcelTable();
    g_iParcelSaveVersion = data[0] % 8;
    cByteReader in(data + 1, size - 1);
    const bool loaded = s_pTable->Load(in);
    g_iParcelSaveVersion = kResourceDataVersion;
    if (!loaded)
    {
        if (!s_pTable->GetParcelList().empty())
            std::abort();
        return 0;
    }
    cByteWriter out;
    s_pTable->Save(out);
    const std::vector<uint8_t> saved = out.Take();
    static cServerParcelTable* s_pSecond = new cServerParcelTable();
    cByteReader again(saved.data(), saved.size());
    if (!s_pSecond->Load(again) || again.Remaining() != 0)
        std::abort();
    cByteWriter out2;
    s_pSecond->Save(out2);
    if (out2.Take() != saved)
        std::abort();
    return 0;
}
