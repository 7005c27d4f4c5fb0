// libFuzzer target for the tab-delimited table reader: arbitrary bytes as a
// table. Cells never hold a TAB or a CR, columns count up from 0 within a row,
// and a handler that stops the load makes it fail at once.
#include "core/cTabDelimitedFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

class cCheckingTable : public cTabDelimitedFile
{
public:
    size_t stopAt = 0;  // 0: never stop
    size_t cells = 0;
    int32_t lastColumn = -1;

    bool ReadCell(int32_t column, const char* cell) override
    {
        if (column != 0 && column != lastColumn + 1)
            std::abort();
        lastColumn = column;
        if (std::strchr(cell, '\t') || std::strchr(cell, '\r'))
            std::abort();
        ++cells;
        return stopAt == 0 || cells < stopAt;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cCheckingTable table;
    if (!table.LoadText(data, size))
        std::abort();  // nothing stops this load

    if (table.cells > 0) {
        cCheckingTable stopped;
        stopped.stopAt = 1 + (size ? data[0] : 0) % table.cells;
        if (stopped.LoadText(data, size) || stopped.cells != stopped.stopAt)
            std::abort();
    }
    return 0;
}
