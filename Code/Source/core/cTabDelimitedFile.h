// cTabDelimitedFile: the base of every 8-bit text table reader.
//
// A table is read whole, then split into rows and cells:
// - rows end at CR; an LF right after the CR belongs to the row end (an LF
//   anywhere else is an ordinary byte of a cell);
// - a row whose first byte is ";" (a comment) or that is empty is skipped;
// - cells are split at TAB and handed over exactly as written, each with its
//   column index (0 for a row's first cell), to the subclass's ReadCell.
// The base keeps nothing once a load is over.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class cTabDelimitedFile
{
public:
    // Size of the cell buffer at the start of every load.
    static constexpr int32_t kInitialCellCapacity = 1024;
    // Characters of the file name handed to the file layer (a longer name is cut).
    static constexpr size_t kMaxPathLength = 259;

    cTabDelimitedFile() = default;
    cTabDelimitedFile(const cTabDelimitedFile&) = delete;
    cTabDelimitedFile& operator=(const cTabDelimitedFile&) = delete;

    // Reads the table file (a loose file first, else the member of the table
    // archive with the same name and extension) and hands every cell to
    // ReadCell in file order. A file that is found nowhere is an empty table.
    // False when ReadCell stopped the load or a buffer could not be
    // allocated; true otherwise.
    bool Load(const char* fileName);

    // The same for a table already in memory (the bytes are copied first).
    bool LoadText(const uint8_t* data, size_t size);

    // The next cell (valid until the next call), or null at the end of the
    // text or when the cell buffer cannot grow. Advances the read position;
    // the caller advances the column after each cell.
    const char* NextCell();

    // At the start of a row: skips comment rows and empty rows.
    void SkipCommentLines();

    // Replaces the cell buffer by one of n bytes; false when it cannot be
    // allocated (there is then no cell buffer).
    bool ReserveCell(int32_t n);

    // Frees the text and the cell buffer; size, position and column 0.
    void Free();

    // A cell's number by the C library's integer conversion (an empty cell
    // is 0), a value beyond 32 bits held at the nearest end.
    static int32_t CellInteger(const char* cell);

protected:
    // Not virtual: readers are owned by their concrete type.
    ~cTabDelimitedFile() { Free(); }

    // One cell of the table: true to go on, false to stop the load.
    virtual bool ReadCell(int32_t column, const char* cell) = 0;

    std::unique_ptr<char[]> m_pText;     // the whole file and a zero byte; only during a load
    std::unique_ptr<char[]> m_pCell;     // the current cell and its zero byte
    int32_t m_iCellCapacity = 0;
    int32_t m_iSize = 0;                 // bytes of text, without the zero byte
    int32_t m_iPosition = 0;
    int32_t m_iColumn = 0;
    bool m_bRowEnded = false;            // the cell just returned ended its row
};
