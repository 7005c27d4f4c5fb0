// The debug data file: source positions of procedure elements, written while a
// file is scanned in debug mode and read to place errors and breakpoints.
#include "core/GSInterpreter.h"

#include "core/FileSystem.h"
#include "core/GSPlatform.h"
#include "core/TextUtil.h"

#include <cstring>

// Records where procedure elements stand in their source, and searches those records to turn a
// procedure and element index into file, line and column. Records are appended while the file is
// open: type 0 names the source file, type 2 holds one element's line and column, and type 1 ends
// a procedure with its serial. FindSourcePosition scans them from the start, and
// LevelSourcePosition does so for a call stack level. Both return a pointer into m_PositionName,
// which the next search overwrites, so callers must copy it to keep it.
bool GSInterpreter::SetDebugFileName(const char16_t* pName)
{
    if (!pName || WStrLen(pName) >= 260)
        return false;
    WStrCopy(m_DebugFileName, 260, pName);
    // Opening appends, so records left under this name would stay ahead of new ones and be
    // searched first.
    cFileSystem::Remove(m_DebugFileName);
    return true;
}

void GSInterpreter::OpenDebugData()
{
    if (!m_pDebugFile)
        m_pDebugFile = cFileSystem::Open(m_DebugFileName, "ab");
}

void GSInterpreter::CloseDebugData()
{
    if (m_pDebugFile)
        std::fclose(m_pDebugFile);
    m_pDebugFile = nullptr;
}

// No length is stored: the reader expects 520, 4 and 8 body bytes for types 0, 1 and 2, so another
// size would misalign every later record.
void GSInterpreter::WriteDebugRecord(uint8_t uType, const void* pBody, size_t uSize)
{
    if (!m_pDebugFile)
        return;
    std::fwrite(&uType, 1, 1, m_pDebugFile);
    std::fwrite(pBody, 1, uSize, m_pDebugFile);
}

const char16_t* GSInterpreter::FindSourcePosition(const GSArray* pProc, int32_t iElement, int32_t& iLine, int32_t& iColumn)
{
    iLine = 0;
    iColumn = 0;
    if (!m_iDebugMode || !pProc)
        return nullptr;
    const bool bReopen = m_pDebugFile != nullptr;
    // Closing flushes buffered records so the scan sees them; the append mode used to reopen then
    // continues at the end.
    CloseDebugData();
    const char16_t* pResult = nullptr;
    if (FILE* pFile = cFileSystem::Open(m_DebugFileName, "rb"))
    {
        auto readU32 = [&](uint32_t& u) {
            uint8_t b[4];
            if (std::fread(b, 1, 4, pFile) != 4)
                return false;
            u = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
            return true;
        };
        int32_t iCounter = pProc->m_iCount;
        int32_t iFoundLine = 0, iFoundColumn = 0;
        uint8_t uType = 0;
        bool bDone = false;
        while (!bDone && std::fread(&uType, 1, 1, pFile) == 1)
        {
            switch (uType)
            {
            case 0:
            {
                uint8_t name[520];
                if (std::fread(name, 1, sizeof name, pFile) != sizeof name)
                {
                    bDone = true;
                    break;
                }
                for (size_t i = 0; i < 260; ++i)
                    m_PositionName[i] = static_cast<char16_t>(name[2 * i] | (name[2 * i + 1] << 8));
                m_PositionName[259] = 0;
                iFoundLine = iFoundColumn = 0;
                iCounter = pProc->m_iCount;
                break;
            }
            case 1:
            {
                uint32_t uId = 0;
                if (!readU32(uId))
                {
                    bDone = true;
                    break;
                }
                if (uId == pProc->m_uSerial)
                {
                    iLine = iFoundLine;
                    iColumn = iFoundColumn;
                    pResult = m_PositionName;
                    bDone = true;
                    break;
                }
                iCounter = pProc->m_iCount;
                break;
            }
            case 2:
            {
                uint32_t uLine = 0, uColumn = 0;
                if (!readU32(uLine) || !readU32(uColumn))
                {
                    bDone = true;
                    break;
                }
                // CloseArray writes the last element first, then the serial. With 3 elements the
                // counter goes from 3 to 2, 1, 0, so element 1 is the second record. The position
                // counts only once the serial after it matches.
                --iCounter;
                if (iCounter == iElement)
                {
                    iFoundLine = static_cast<int32_t>(uLine);
                    iFoundColumn = static_cast<int32_t>(uColumn);
                }
                break;
            }
            default:
                // Without a stored length an unknown record can't be skipped, so the search ends.
                GSDebugOutput(u"Unknown record_type in script debug data file\r\n");
                bDone = true;
                break;
            }
        }
        std::fclose(pFile);
    }
    if (bReopen)
        OpenDebugData();
    return pResult;
}

const char16_t* GSInterpreter::LevelSourcePosition(int32_t iLevel, int32_t& iLine, int32_t& iColumn)
{
    iLine = iColumn = 0;
    // A level that holds no procedure has no position.
    if (iLevel < 0 || iLevel > TopRecordedLevel() || m_CallStack[iLevel].Code() != GS_ARRAY)
        return nullptr;
    const GSArray* pProc = GetArray(m_CallStack[iLevel].m_uValue);
    return pProc ? FindSourcePosition(pProc, m_CallElement[iLevel], iLine, iColumn) : nullptr;
}
