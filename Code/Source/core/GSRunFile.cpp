// Running script files: loading, descrambling and executing them.
#include "core/GSInterpreter.h"

#include "core/GSScramble.h"
#include "core/cFileLoader.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"

#include <string_view>

namespace
{
// The widened text of the file being run, shared by all runs: a file run from
// inside another file's procedures reuses it after the outer text was scanned.
// It holds 100000 characters and grows for a longer file.
constexpr size_t kRunTextSize = 100000;
std::u16string s_RunText;

cGSKeyStream s_KeyStream;

// Script files of up to 9999 bytes load into this buffer without an allocation.
constexpr int32_t kRunScratchSize = 10000;
uint8_t s_RunScratch[kRunScratchSize];
}

bool GSInterpreter::Descramble(char16_t* pText, size_t uLength)
{
    if (uLength == 0 || (pText[0] & 0xff) < 0x80)
        return false;
    pText[0] = static_cast<char16_t>(pText[0] - 0x80);
    s_KeyStream.Reset();
    // The key is applied as an unsigned byte: the text holds byte values, and a
    // sign-extended key would leave 0xff in the high byte of half the characters.
    for (size_t i = 1; i < uLength; ++i)
        pText[i] = static_cast<char16_t>(pText[i] ^ s_KeyStream.Next(0, 255));
    return true;
}

void GSInterpreter::RunFile(const char16_t* pPath)
{
    if (!pPath)
        pPath = u"";
    const bool bOpenedDebugData = m_iDebugMode && !m_pDebugFile;
    if (bOpenedDebugData)
        OpenDebugData();

    // A loose file, else the member of "gs.ipq" (archive 0).
    cFileLoader loader;
    loader.Open(pPath, FILELOADER_LOAD | FILELOADER_ADD_ZERO, s_RunScratch, kRunScratchSize, 0);
    if (loader.Status() != FILELOADER_LOADED)
    {
        ReportError(WFormat(u"%s run - file not found", pPath).c_str());
    }
    else
    {
        if (s_RunText.capacity() < kRunTextSize)
            s_RunText.reserve(kRunTextSize);
        const std::u16string wide =
            WidenBytes(std::string_view(reinterpret_cast<const char*>(loader.Data()), static_cast<size_t>(loader.Size())));
        s_RunText.assign(wide);

        SetCurrentSourceFile(pPath);
        Descramble(s_RunText.data(), s_RunText.size());
        ExecuteString(std::u16string_view(s_RunText.data(), s_RunText.size()));
        SetCurrentSourceFile(nullptr);
        // An exit at the top level of the file ends only the file.
        SetExitFlagTo(m_iStopFlag);
    }

    if (bOpenedDebugData)
        CloseDebugData();
}
