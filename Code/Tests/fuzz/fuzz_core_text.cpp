// libFuzzer target for the core text layer's handling of outside bytes: UTF-8 and
// code page 1252 decoding, the byte reader's save-file text form, and wildcard matching.
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    // UTF-8 decoding never fails; re-encoding is valid UTF-8 and decodes to the same.
    const std::u16string wide = Utf8ToU16(bytes);
    const std::string utf8 = U16ToUtf8(wide);
    if (!IsValidUtf8(utf8) || Utf8ToU16(utf8) != wide)
        std::abort();
    if (IsValidUtf8(bytes) && utf8 != bytes)
        std::abort();

    // Code page 1252 round-trips every byte.
    if (U16ToCp1252(Cp1252ToU16(bytes)) != bytes)
        std::abort();

    // The byte reader: whatever the bytes, reads stay in bounds.
    std::u16string text;
    for (size_t off = 0; off < size && off < 64; ++off) {
        cByteReader r(data + off, size - off);
        while (r.ReadText(text)) {
        }
        if (!r.Failed() || !text.empty())
            std::abort(); // a failed read leaves its output empty
    }

    // Wildcards: split the input in a pattern and a name.
    const size_t half = wide.size() / 2;
    cFileSystem::MatchWildcard(std::u16string_view(wide).substr(0, half), std::u16string_view(wide).substr(half));
    return 0;
}
