/*
 * Formats UTF-16 text and writes it to log files. Both printf-style calls format into a stack
 * buffer and pass it to WriteLogText, which converts and writes it. LogPrintf opens and closes its
 * file around each text, while cLogFile keeps one handle from Open to Close, with a null m_pFile
 * meaning closed.
 */
#include "core/cLogFile.h"

#include "core/OsLayer.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"

#include <cstdarg>

void LogPrintf(const char16_t* fileName, const char16_t* mode, const char16_t* format, ...)
{
    char16_t text[kLogPrintfMaxLength + 1];
    va_list args;
    va_start(args, format);
    WFormatBufV(text, sizeof(text) / sizeof(text[0]), format, args);
    va_end(args);
    FILE* file = OsFileOpen(fileName, mode);
    if (!file)
        return;
    WriteLogText(file, text);
    std::fclose(file);
}

void LogMemoryUse(const char16_t*, const char16_t*, const char16_t*, int64_t)
{
}

void WriteLogText(FILE* file, const char16_t* text)
{
    if (!file || !text)
        return;
    const std::string bytes = U16ToUtf8(text);
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file);
}

cLogFile::~cLogFile()
{
    // An owner that forgot Close would otherwise leak the open file.
    Close();
}

void cLogFile::SetFileName(const char16_t* name)
{
    // A string cannot be built from null, so the flag tells no name from an empty one.
    m_bHasName = name != nullptr;
    m_FileName = name ? name : u"";
}

void cLogFile::FreeFileName()
{
    m_FileName.clear();
    m_bHasName = false;
}

void cLogFile::Open(const char16_t* name)
{
    // Closing first keeps an earlier handle from being lost when m_pFile is replaced.
    Close();
    SetFileName(name);
    m_pFile = OsFileOpen(name, u"w+");
    Printf(u"Log Start %s\n", name);
}

void cLogFile::Printf(const char16_t* format, ...)
{
    if (!m_pFile)
        return;
    char16_t text[kMaxLineLength + 1];
    va_list args;
    va_start(args, format);
    WFormatBufV(text, sizeof(text) / sizeof(text[0]), format, args);
    va_end(args);
    WriteLogText(m_pFile, text);
}

void cLogFile::Close()
{
    if (m_pFile) {
        std::fclose(m_pFile);
        // Makes a second Close, such as the destructor's, do nothing.
        m_pFile = nullptr;
    }
}
