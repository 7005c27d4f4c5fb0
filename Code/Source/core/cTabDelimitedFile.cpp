#include "core/cTabDelimitedFile.h"

#include "core/TextUtil.h"
#include "core/cFileLoader.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr char kTab = '\t';
constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kComment = ';';

// The table archive "tdf.ipq" among the mounted archives.
constexpr int32_t kTableArchive = 1;

// Shared by every table load: small files land here instead of in an
// allocation. The text is copied out before any cell is handed over, so a
// cell handler may load another table.
constexpr int32_t kScratchSize = 10000;
uint8_t s_TableScratch[kScratchSize];

} // namespace

bool cTabDelimitedFile::Load(const char* fileName)
{
    std::string_view name = fileName ? fileName : "";
    if (name.size() > kMaxPathLength)
        name = name.substr(0, kMaxPathLength);
    const std::u16string path = WidenBytes(name);

    // A loose file first, else the member of the table archive.
    cFileLoader loader;
    loader.Open(path.c_str(), FILELOADER_LOAD | FILELOADER_ADD_ZERO, s_TableScratch, kScratchSize, kTableArchive);
    if (loader.Status() != FILELOADER_LOADED)
        return LoadText(nullptr, 0);  // found nowhere: an empty table
    const int32_t size = loader.Size();
    return LoadText(loader.Data(), size > 0 ? static_cast<size_t>(size) : 0);
}

bool cTabDelimitedFile::LoadText(const uint8_t* data, size_t size)
{
    Free();
    // Positions are 32-bit: a text that does not fit is refused.
    if (size > static_cast<size_t>(INT32_MAX) - 1)
        return false;
    m_pText.reset(new (std::nothrow) char[size + 1]);
    if (!m_pText)
        return false;
    if (size)
        std::memcpy(m_pText.get(), data, size);
    m_pText[size] = 0;
    m_iSize = static_cast<int32_t>(size);

    if (!ReserveCell(kInitialCellCapacity)) {
        Free();
        return false;
    }
    m_bRowEnded = true;
    m_iColumn = 0;
    m_iPosition = 0;

    for (;;) {
        const char* cell = NextCell();
        if (!cell) {
            // Null before the end of the text: the cell buffer could not grow.
            const bool complete = m_iPosition >= m_iSize;
            Free();
            return complete;
        }
        if (!ReadCell(m_iColumn, cell)) {
            Free();
            return false;
        }
        ++m_iColumn;
    }
}

// The cell scan is the hot loop of every table load: its place in the code is
// kept on a cache line boundary, so that its speed does not move with the
// size of unrelated functions laid out before it.
[[gnu::aligned(64)]] const char* cTabDelimitedFile::NextCell()
{
    if (m_bRowEnded) {
        m_iColumn = 0;
        m_bRowEnded = false;
    }
    if (m_iPosition < m_iSize && m_iColumn == 0 &&
        (m_pText[m_iPosition] == kComment || m_pText[m_iPosition] == kCR)) {
        SkipCommentLines();
        m_iColumn = 0;
    }
    if (m_iPosition >= m_iSize)
        return nullptr;

    int32_t end = m_iPosition;
    while (end < m_iSize && m_pText[end] != kTab && m_pText[end] != kCR)
        ++end;
    const int32_t length = end - m_iPosition;
    // length < m_iSize < INT32_MAX, so length + 1 does not overflow.
    if (length + 1 > m_iCellCapacity && !ReserveCell(length + 1))
        return nullptr;
    std::memcpy(m_pCell.get(), m_pText.get() + m_iPosition, static_cast<size_t>(length));
    m_pCell[length] = 0;

    m_iPosition = end;
    if (end < m_iSize) {
        ++m_iPosition;  // past the TAB or the CR
        if (m_pText[end] == kCR) {
            m_bRowEnded = true;
            if (m_iPosition < m_iSize && m_pText[m_iPosition] == kLF)
                ++m_iPosition;
        }
    }
    return m_pCell.get();
}

void cTabDelimitedFile::SkipCommentLines()
{
    while (m_iPosition < m_iSize && m_iColumn == 0) {
        const char c = m_pText[m_iPosition];
        if (c != kComment && c != kCR)
            return;
        while (m_iPosition < m_iSize && m_pText[m_iPosition] != kCR)
            ++m_iPosition;
        if (m_iPosition < m_iSize)
            ++m_iPosition;  // past the CR
        if (m_iPosition < m_iSize && m_pText[m_iPosition] == kLF)
            ++m_iPosition;
    }
}

bool cTabDelimitedFile::ReserveCell(int32_t n)
{
    m_pCell.reset();
    m_iCellCapacity = 0;
    if (n <= 0)
        return false;
    m_pCell.reset(new (std::nothrow) char[static_cast<size_t>(n)]);
    if (!m_pCell)
        return false;
    m_iCellCapacity = n;
    return true;
}

void cTabDelimitedFile::Free()
{
    m_pText.reset();
    m_pCell.reset();
    m_iCellCapacity = 0;
    m_iSize = 0;
    m_iPosition = 0;
    m_iColumn = 0;
}

int32_t cTabDelimitedFile::CellInteger(const char* cell)
{
    const long long v = std::strtoll(cell, nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}
