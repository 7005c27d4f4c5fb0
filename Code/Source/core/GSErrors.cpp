// Script errors: codes and messages, the error record, the error procedure,
// the error box, the script log and the call stack dump.
#include "core/GSInterpreter.h"

#include "core/FileSystem.h"
#include "core/GSPlatform.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"

#include <cstring>

namespace
{
// Turns an error code or text into an error record, then hands it to the script's error procedure
// or shows and logs it. RaiseError builds the message and calls ReportError, which finds the
// source position, fills the m_Error fields and sets the error flag. ShowError runs only when no
// error procedure is set; it asks the user in debug mode and otherwise goes straight to the output
// hook or the log. The remaining functions write text, call stacks and operand origins to the log
// or output file.
const char16_t* const kErrorMessages[] = {
    u"Unknown Error",
    u"File Open Error",
    u"Insufficient Memory",
    u"Operand Stack Overflow",
    u"Dictionary Stack Overflow",
    u"Execution Stack Overflow",
    u"Operand Stack Underflow",
    u"Dictionary Stack Underflow",
    u"Execution Stack Underflow",
    u"Syntax Error",
    u"Key Failure",
    u"Mark Not Found",
    u"Odd # of Operands",
    u"Dictionary Full",
    u"Invalid Operand Type",
    u"Subscript Out of Range",
    u"Unknown Error",
    u"Name Not Found",
    u"Invalid Operand",
    u"Unknown Operand Type",
    u"File Error",
    u"Maximum Files Exceeded",
    u"Quit",
};
}

const char16_t* GSInterpreter::ErrorMessage(int32_t iCode)
{
    // The table's last index is 22; a code outside 1 to 22, such as 0 or 23, gives entry 0.
    if (iCode < 1 || iCode > 22)
        return kErrorMessages[0];
    return kErrorMessages[iCode];
}

void GSInterpreter::RaiseError()
{
    // Quit only sets the flag: no record is filled, and neither the error procedure nor the box
    // runs.
    if (m_iErrorCode == 22)
    {
        m_iErrorFlag = 1;
        return;
    }
    std::u16string message = ErrorMessage(m_iErrorCode);
    if (m_iErrorCode == 17)
    {
        // The name's text ("/name" for a literal name); a key of another type by its own text.
        message += u" : ";
        message += ObjectToText(m_OffendingObject, false);
    }
    ReportError(message.c_str());
}

void GSInterpreter::ReportError(const char16_t* pText)
{
    m_ErrorFile[0] = 0;
    m_iErrorLine = 0;
    m_iErrorColumn = 0;
    if (m_iDebugMode)
    {
        // Searches from the innermost level outwards, so an error in a procedure without a
        // recorded position is placed at the nearest caller that has one.
        for (int32_t level = TopRecordedLevel(); level >= 0; --level)
        {
            int32_t iLine = 0, iColumn = 0;
            if (const char16_t* pFile = LevelSourcePosition(level, iLine, iColumn))
            {
                WStrCopy(m_ErrorFile, 260, pFile);
                m_iErrorLine = iLine;
                m_iErrorColumn = iColumn;
                break;
            }
        }
    }
    // Saved before the error procedure runs, since executing its elements changes m_CurrentObject.
    m_ErrorObject = m_CurrentObject;
    WStrCopy(m_ErrorMessage, 200, pText ? pText : u"");
    m_iErrorFlag = 1;

    if (m_ErrorProc.IsProcedure())
    {
        // The slot is empty while the procedure runs, so an error inside it is shown.
        const GSObject proc = m_ErrorProc;
        m_ErrorProc = GSObject();
        Execute(proc);
        // Restored for the next error, replacing whatever the run left in the slot.
        m_ErrorProc = proc;
        return;
    }
    ShowError();
}

void GSInterpreter::ShowError()
{
    const std::u16string object = ObjectToText(m_ErrorObject, false);
    std::u16string text;
    if (m_ErrorFile[0] || m_iErrorLine || m_iErrorColumn)
        text = WFormat(u"%s(line %d, column %d) : %s : %s", m_ErrorFile, m_iErrorLine, m_iErrorColumn, object.c_str(),
                       m_ErrorMessage);
    else
        text = WFormat(u"%s : %s", object.c_str(), m_ErrorMessage);

    if (m_iDebugMode)
    {
        switch (GSShowErrorBox(m_hWnd, text.c_str(), u"Script Error!"))
        {
        case GS_ANSWER_ABORT:
            // Written first, while the levels of the failed call are still recorded. The error
            // text follows after the switch, so in the log it comes below the stack.
            WriteCallStack(m_LogFileName);
            if (m_AbortHook)
                m_AbortHook();
            m_iDebugMode = 0;
            m_iStopFlag = 1;
            SetExitFlagTo(1);
            GSPostQuit(0);
            break;
        case GS_ANSWER_RETRY:
            if (m_RetryHook)
                m_RetryHook();
            break;
        default:
            // Any other answer leaves debug mode, so later errors are logged without a box; retry
            // keeps it on.
            m_iDebugMode = 0;
            break;
        }
    }
    // A hook that returns true has taken the text, and the log is skipped.
    if (m_ErrorOutputHook && m_ErrorOutputHook(text.c_str()))
        return;
    AppendToFile(m_LogFileName, text.c_str(), true);
}

void GSInterpreter::AppendToFile(const char16_t* pFileName, const char16_t* pText, bool bNewLine)
{
    // Opened and closed for each text, so nothing waits in a buffer between calls.
    FILE* pFile = cFileSystem::Open(pFileName, "ab");
    if (!pFile)
        return;
    const std::string bytes = U16ToUtf8(pText);
    std::fwrite(bytes.data(), 1, bytes.size(), pFile);
    if (bNewLine)
        std::fwrite("\r\n", 1, 2, pFile);
    std::fclose(pFile);
}

void GSInterpreter::WriteCallStack(const char16_t* pFileName)
{
    FILE* pFile = cFileSystem::Open(pFileName, "ab");
    auto write = [&](const std::u16string& line) {
        // If the file can't be opened, the lines still reach the debug output.
        if (pFile)
        {
            const std::string bytes = U16ToUtf8(line);
            std::fwrite(bytes.data(), 1, bytes.size(), pFile);
        }
        GSDebugOutput(line.c_str());
    };
    write(u"-- last error call stack --\r\n");
    for (int32_t level = TopRecordedLevel(); level >= 0; --level)
    {
        const std::u16string line = CallStackLine(level);
        if (!line.empty())
            write(line + u"\r\n");
    }
    GSDebugOutput(u"---------------------------\r\n");
    if (pFile)
        std::fclose(pFile);
}

void GSInterpreter::WriteOutput(const char16_t* pText)
{
    if (m_ErrorOutputHook && m_ErrorOutputHook(pText))
        return;
    AppendToFile(m_OutputFileName, pText, true);
}

void GSInterpreter::Trace(int32_t iSlot)
{
    // Slots count from 0, so slot 0 needs at least one operand.
    if (OperandCount() <= iSlot)
        return;
    const GSObject origin = OperandOrigin(iSlot);
    std::u16string line;
    if (origin.Code() == GS_ARRAY)
    {
        const int32_t iElement = OperandOriginElement(iSlot);
        int32_t iLine = 0, iColumn = 0;
        const GSArray* pProc = GetArray(origin.m_uValue);
        // Outside debug mode, or when the procedure is gone or unrecorded, only the index is
        // known, as in "element 4 of unknown procedure".
        if (const char16_t* pFile = pProc ? FindSourcePosition(pProc, iElement, iLine, iColumn) : nullptr)
            line = WFormat(u"%s line %d column %d", pFile, iLine, iColumn);
        else
            line = WFormat(u"element %d of unknown procedure", iElement);
    }
    else
        line = ObjectToText(origin, false);
    AppendToFile(m_OutputFileName, line.c_str(), true);
}
