// libFuzzer target for the core text layer's handling of outside bytes: UTF-8 and
// code page 1252 decoding, the byte reader's save-file text form, and wildcard matching
// (checked against a plain recursion over the rules on texts of up to 256 units).
#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The wildcard rules written out as a recursion over (pattern, name) places, with
// a table of answers: the reference the file layer's matcher is checked against on
// short texts.
struct sWildcardReference {
    std::u16string_view pattern, name;
    size_t lastDot;
    std::vector<int8_t> memo;

    sWildcardReference(std::u16string_view p, std::u16string_view n)
        : pattern(p), name(n), lastDot(n.rfind(u'.')), memo((p.size() + 1) * (n.size() + 1), -1)
    {
    }

    static char16_t Lower(char16_t c) { return WToLower(c); }

    bool At(size_t pi, size_t ni)
    {
        int8_t& m = memo[pi * (name.size() + 1) + ni];
        if (m < 0)
            m = Step(pi, ni) ? 1 : 0;
        return m != 0;
    }

    bool Step(size_t pi, size_t ni)
    {
        if (pi == pattern.size())
            return ni == name.size();
        const char16_t c = pattern[pi];
        const char16_t next = pi + 1 < pattern.size() ? pattern[pi + 1] : 0;
        const bool atEnd = ni == name.size();
        if (c == u'*') {
            const bool mayTake = next != u'.' || lastDot == std::u16string_view::npos || ni < lastDot;
            return At(pi + 1, ni) || (!atEnd && mayTake && At(pi, ni + 1));
        }
        if (c == u'?') {
            if (!atEnd && name[ni] != u'.')
                return At(pi + 1, ni + 1);
            size_t pj = pi;
            while (pj < pattern.size() && pattern[pj] == u'?')
                ++pj;
            return At(pj, ni);
        }
        if (c == u'.' && (next == u'?' || next == u'*' || next == 0))
            return atEnd ? At(pi + 1, ni) : name[ni] == u'.' && At(pi + 1, ni + 1);
        return !atEnd && Lower(name[ni]) == Lower(c) && At(pi + 1, ni + 1);
    }
};

} // namespace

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
    // The first unit gives the pattern's length; the name follows the pattern.
    const std::u16string_view all(wide);
    const size_t patternLength = all.empty() ? 0 : all[0] % all.size();
    const std::u16string_view pattern = all.empty() ? all : all.substr(1, patternLength);
    const std::u16string_view name = all.empty() ? all : all.substr(1 + patternLength);
    const bool matched = cFileSystem::MatchWildcard(pattern, name);
    if (pattern.size() <= 256 && name.size() <= 256 && pattern != u"*" && pattern != u"*.*" &&
        matched != sWildcardReference(pattern, name).At(0, 0))
        std::abort();
    return 0;
}
