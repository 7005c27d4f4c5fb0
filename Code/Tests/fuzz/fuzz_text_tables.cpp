// libFuzzer target for the key table "stringtable.xfr" and the text library
// readers: arbitrary bytes as either file. An accepted text library must write
// back to the same bytes (nothing was lost or invented); a refused one leaves
// nothing. A key table keeps at most the entries before a damage.
// Run with -close_fd_mask=2: skipped long keys write a line to the debugger
// output (stderr).
#include "core/TextLibrary.h"
#include "dialog/DlgTokens.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    std::vector<cStringTableEntry> keys;
    // A damaged table keeps the entries before the damage; none has an over-long key.
    ParseStringTable(data, size, keys, error);
    for (const cStringTableEntry& e : keys) {
        if (e.key.size() >= static_cast<size_t>(kMaxTokenKeyBytes))
            std::abort();
    }

    std::vector<cTextLibraryEntry> texts;
    if (ParseTextLibrary(data, size, texts, error)) {
        std::vector<uint8_t> again;
        if (!WriteTextLibrary(texts, again, error) || again != std::vector<uint8_t>(data, data + size))
            std::abort();
    } else if (!texts.empty()) {
        std::abort();
    }
    return 0;
}
