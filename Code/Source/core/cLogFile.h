// Debug logs: LogPrintf appends one formatted line to a named file and closes
// it again; cLogFile is a log held open for a whole run. Both open their files
// through the platform layer (user folder; missing folders such as "Logs\" are
// created) and write the text as UTF-8, unchanged.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Longest text LogPrintf writes; a longer one is cut.
constexpr int32_t kLogPrintfMaxLength = 259;

// The game's message log, where loads and readers report what they refused.
inline constexpr const char16_t* kMessagesLog = u"Logs\\messages.txt";

// Formats the arguments (wide rules) into at most 259 characters, opens the
// file with the mode (callers pass "a"), writes the text and closes the file.
// Nothing happens when the file cannot be opened.
void LogPrintf(const char16_t* fileName, const char16_t* mode, const char16_t* format, ...);

// A memory-accounting note; writes nothing.
void LogMemoryUse(const char16_t* fileName, const char16_t* mode, const char16_t* text, int64_t byteCount);

// Writes a wide text unchanged (as UTF-8) to an open file in one call, so that
// lines written from several threads never interleave.
void WriteLogText(FILE* file, const char16_t* text);

class cLogFile
{
public:
    // Longest text Printf writes; a longer one is cut.
    static constexpr int32_t kMaxLineLength = 1023;

    cLogFile() = default;
    ~cLogFile();
    cLogFile(const cLogFile&) = delete;
    cLogFile& operator=(const cLogFile&) = delete;

    // Replaces the stored copy of the name (null: none).
    void SetFileName(const char16_t* name);
    void FreeFileName();
    // The stored name, or null.
    const char16_t* FileName() const { return m_bHasName ? m_FileName.c_str() : nullptr; }

    // Stores the name, creates or empties the file and writes "Log Start <name>".
    // When the file cannot be opened the log stays closed and later writes
    // are skipped.
    void Open(const char16_t* name);
    // Formats at most 1023 characters and writes them; nothing when closed.
    // The file is not flushed after each line.
    void Printf(const char16_t* format, ...);
    void Close();
    bool IsOpen() const { return m_pFile != nullptr; }

private:
    std::u16string m_FileName;
    bool m_bHasName = false;
    FILE* m_pFile = nullptr;
};
