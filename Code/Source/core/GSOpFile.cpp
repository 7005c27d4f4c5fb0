// File, directory and host-query operators.
#include "core/GSInterpreter.h"
#include "core/GSOperators.h"
#include "platform/win/WinApi.h"

#include "core/FileSystem.h"
#include "core/OsLayer.h"
#include "core/TextUtil.h"

#include <string>

namespace
{
// A file object holds its slot's index in the low 4 bits and the slot's
// generation above them, so an object of a closed (or closed and reused) slot
// is recognised.
constexpr uint32_t kSlotIndexBits = 4;
constexpr uint32_t kSlotIndexMask = (1u << kSlotIndexBits) - 1;

uint32_t FileValue(int32_t iSlot, const GSFileSlot& slot)
{
    return static_cast<uint32_t>(iSlot) | (slot.m_uGeneration << kSlotIndexBits);
}

// The open slot of a file object; null after reporting error 14 (not a file
// object) or 20 (the slot is free or was reused).
GSFileSlot* OpenSlot(GSInterpreter* pInterp, const GSObject& file)
{
    if (file.Code() != GS_FILE)
    {
        pInterp->RaiseErrorCode(14);
        return nullptr;
    }
    const uint32_t uIndex = file.m_uValue & kSlotIndexMask;
    if (uIndex < GS_FILE_SLOTS)
    {
        GSFileSlot& slot = pInterp->FileSlot(static_cast<int32_t>(uIndex));
        if (slot.m_pFile && FileValue(static_cast<int32_t>(uIndex), slot) == file.m_uValue)
            return &slot;
    }
    pInterp->RaiseErrorCode(20);
    return nullptr;
}

// The next character of a line read: in a text stream one byte, with a carriage
// return and line feed pair read as one line feed; in a binary stream two bytes,
// low byte first. -1 at the end of the file or on an error.
int32_t ReadLineChar(FILE* pFile, bool bBinary)
{
    const int c = std::getc(pFile);
    if (c == EOF)
        return -1;
    if (bBinary)
    {
        const int hi = std::getc(pFile);
        return hi == EOF ? -1 : (c | (hi << 8));
    }
    if (c == '\r')
    {
        const int next = std::getc(pFile);
        if (next == '\n')
            return '\n';
        if (next != EOF)
            std::ungetc(next, pFile);
    }
    return c;
}
}

int32_t GSOp_file(GSInterpreter* pInterp)
{
    const GSObject mode = pInterp->PopObject();
    const GSObject name = pInterp->PopObject();
    if (mode.Code() != GS_STRING || name.Code() != GS_STRING)
        return pInterp->RaiseErrorCode(14);
    const char16_t* pMode = pInterp->GetString(mode);
    const char16_t* pName = pInterp->GetString(name);
    if (!pMode || !pName)
        return pInterp->RaiseErrorCode(18);
    int32_t iSlot = 0;
    while (iSlot < GS_FILE_SLOTS && pInterp->FileSlot(iSlot).m_pFile)
        ++iSlot;
    if (iSlot == GS_FILE_SLOTS)
        return pInterp->RaiseErrorCode(21);
    FILE* pFile = OsFileOpen(pName, pMode);
    if (!pFile)
        return pInterp->RaiseErrorCode(20);
    GSFileSlot& slot = pInterp->FileSlot(iSlot);
    slot.m_pFile = pFile;
    slot.m_Name = pName;   // the slot's own copy: the script may free its string
    slot.m_bBinary = false;
    for (const char16_t* p = pMode; *p; ++p)
        slot.m_bBinary |= *p == u'b';
    pInterp->PushObject(GS_FILE, FileValue(iSlot, slot));
    return 0;
}

int64_t GSFileObjectSize(GSInterpreter* pInterp, const GSObject& file)
{
    GSFileSlot* pSlot = OpenSlot(pInterp, file);
    if (!pSlot)
        return -1;
    // Seeking flushes what a write stream still buffers; the position is kept.
    FILE* pFile = pSlot->m_pFile;
    const off_t position = ftello(pFile);
    off_t size = -1;
    if (position >= 0 && fseeko(pFile, 0, SEEK_END) == 0)
        size = ftello(pFile);
    if (position >= 0)
        fseeko(pFile, position, SEEK_SET);
    if (size < 0)
    {
        pInterp->RaiseErrorCode(20);
        return -1;
    }
    return size;
}

int32_t GSOp_closefile(GSInterpreter* pInterp)
{
    GSFileSlot* pSlot = OpenSlot(pInterp, pInterp->PopObject());
    if (!pSlot)
        return 0;
    std::fclose(pSlot->m_pFile);
    pSlot->m_pFile = nullptr;
    pSlot->m_Name.clear();
    ++pSlot->m_uGeneration;
    return 0;
}

int32_t GSOp_read(GSInterpreter* pInterp)
{
    GSFileSlot* pSlot = OpenSlot(pInterp, pInterp->PopObject());
    if (!pSlot)
        return 0;
    const int c = std::getc(pSlot->m_pFile);
    if (c == EOF)
    {
        pInterp->PushInteger(0);
        return 0;
    }
    pInterp->PushInteger(c);
    pInterp->PushInteger(-1);
    return 0;
}

int32_t GSOp_write(GSInterpreter* pInterp)
{
    const GSObject byte = pInterp->PopObject();
    const GSObject file = pInterp->PopObject();
    if (byte.Code() != GS_INTEGER)
        return pInterp->RaiseErrorCode(14);
    GSFileSlot* pSlot = OpenSlot(pInterp, file);
    if (!pSlot)
        return 0;
    if (std::fputc(static_cast<int>(byte.m_uValue & 0xff), pSlot->m_pFile) == EOF)
        return pInterp->RaiseErrorCode(20);
    return 0;
}

int32_t GSOp_readline(GSInterpreter* pInterp)
{
    const GSObject string = pInterp->PopObject();
    const GSObject file = pInterp->PopObject();
    if (string.Code() != GS_STRING)
        return pInterp->RaiseErrorCode(14);
    GSFileSlot* pSlot = OpenSlot(pInterp, file);
    if (!pSlot)
        return 0;
    char16_t* pText = pInterp->GetString(string);
    if (!pText)
        return pInterp->RaiseErrorCode(18);
    // At most capacity - 1 characters; a longer line is left for the next call.
    const int32_t iMax = pInterp->StringCapacity(string.m_uValue) - 1;
    int32_t n = 0;
    while (n < iMax)
    {
        const int32_t c = ReadLineChar(pSlot->m_pFile, pSlot->m_bBinary);
        if (c < 0)
            break;
        pText[n++] = static_cast<char16_t>(c);
        if (c == '\n')
            break;
    }
    if (n == 0)
    {
        pInterp->PushInteger(0);
        return 0;
    }
    pText[n] = 0;
    for (int32_t i = 0; i < n; ++i)
    {
        if (pText[i] == u'\r' || pText[i] == u'\n')
        {
            pText[i] = 0;
            break;
        }
    }
    pInterp->PushObject(string);
    pInterp->PushInteger(-1);
    return 0;
}

int32_t GSOp_fileexists(GSInterpreter* pInterp)
{
    bool bExists = false;
    if (const char16_t* pName = pInterp->PopString())
    {
        if (FILE* pFile = OsFileOpen(pName, u"rb"))
        {
            std::fclose(pFile);
            bExists = true;
        }
    }
    pInterp->PushBool(bExists);
    return 0;
}

int32_t GSOp_isdirectory(GSInterpreter* pInterp)
{
    const char16_t* pPath = pInterp->PopString();
    if (!pPath)
        return 0;
    // A relative path is taken from the current folder.
    char16_t full[OS_MAX_PATH];
    pInterp->PushBool(*pPath && OsFullPath(full, pPath, OS_MAX_PATH) && cFileSystem::IsDirectory(full));
    return 0;
}

int32_t GSOp_dir(GSInterpreter* pInterp)
{
    const GSObject array = pInterp->PopObject();
    const GSObject pattern = pInterp->PopObject();
    if (pattern.Code() != GS_STRING)
        return pInterp->RaiseErrorCode(14);
    const char16_t* pPattern = pInterp->GetString(pattern);
    if (!pPattern)
        return pInterp->RaiseErrorCode(18);
    if (array.Code() != GS_ARRAY)
    {
        pInterp->ReportError(u"dir - invalid argument");
        pInterp->PushInteger(0);
        return 0;
    }
    const GSArray* pArray = pInterp->GetArray(array.m_uValue);
    if (!pArray)
        return pInterp->RaiseErrorCode(18);
    if (pArray->m_iCount == 0)
    {
        pInterp->ReportError(u"dir - reached end of array before end of files");
        pInterp->PushInteger(0);
        return 0;
    }
    OsFindData found;
    const intptr_t hSearch = OsFindFirst(pPattern, &found);
    if (hSearch == -1)
    {
        pInterp->PushInteger(0);
        return 0;
    }

    // The search never yields "." or "..". Nothing runs a script until the loop
    // ends, so the array stays as it is meanwhile.
    int32_t iCount = 0;
    const char16_t* pMessage = nullptr;
    bool bPushFirst = false;   // the count is pushed before the message is reported
    int32_t iErrorCode = 0;
    for (;;)
    {
        const GSObject element = pArray->m_pElements[iCount];
        if (element.Code() != GS_STRING)
        {
            pMessage = u"dir - invalid array element type";
            bPushFirst = true;
            break;
        }
        char16_t* pDest = pInterp->GetString(element);
        if (!pDest)
        {
            iErrorCode = 18;
            break;
        }
        // Up to the element's capacity; a longer name is cut there.
        const size_t uCapacity = static_cast<size_t>(pInterp->StringCapacity(element.m_uValue));
        const bool bFits = WStrCopy(pDest, uCapacity + 1, found.name);
        ++iCount;
        if (!bFits)
        {
            pMessage = u"dir - filename wouldn't fit in string";
            break;
        }
        if (OsFindNext(hSearch, &found) != 0)
            break;
        if (iCount == pArray->m_iCount)
        {
            pMessage = u"dir - reached end of array before end of files";
            break;
        }
    }
    OsFindClose(hSearch);
    if (pMessage && !bPushFirst)
        pInterp->ReportError(pMessage);
    pInterp->PushInteger(iCount);
    if (pMessage && bPushFirst)
        pInterp->ReportError(pMessage);
    if (iErrorCode)
        pInterp->RaiseErrorCode(iErrorCode);
    return 0;
}

int32_t GSOp_enumfiles(GSInterpreter* pInterp)
{
    const GSObject proc = pInterp->PopObject();
    const GSObject pattern = pInterp->PopObject();
    const GSObject directory = pInterp->PopObject();
    if (pattern.Code() != GS_STRING || directory.Code() != GS_STRING)
        return pInterp->RaiseErrorCode(14);
    const char16_t* pPattern = pInterp->GetString(pattern);
    const char16_t* pDirectory = pInterp->GetString(directory);
    if (!pPattern || !pDirectory)
        return pInterp->RaiseErrorCode(18);
    // Copies: the procedure may free the strings.
    const std::u16string patternText(pPattern);
    const std::u16string directoryText(pDirectory);

    char16_t home[OS_MAX_PATH];
    if (!OsGetCurrentDirectory(home, OS_MAX_PATH))
        return 0;
    const bool bEnter = !directoryText.empty();
    if (bEnter && OsChangeDirectory(directoryText.c_str()) != 0)
        return 0;
    OsFindData found;
    const intptr_t hSearch = OsFindFirst(patternText.c_str(), &found);
    if (hSearch != -1)
    {
        do
        {
            // The name stays valid only until the procedure returns.
            const size_t uLength = WStrLen(found.name);
            const GSObject name = pInterp->NewString(static_cast<int64_t>(uLength));
            char16_t* pName = pInterp->GetString(name);
            if (!pName)
            {
                pInterp->RaiseErrorCode(2);
                break;
            }
            WStrCopy(pName, uLength + 1, found.name);
            pInterp->PushObject(name);
            // Relative names inside the procedure are taken from the folder enumfiles began in.
            OsChangeDirectory(home);
            pInterp->Execute(proc);
            pInterp->FreeObject(name.m_uType, name.m_uValue);
            if (bEnter)
                OsChangeDirectory(directoryText.c_str());
            if (pInterp->EndLoopAfterBody())
                break;
        } while (OsFindNext(hSearch, &found) == 0);
        OsFindClose(hSearch);
    }
    OsChangeDirectory(home);
    return 0;
}

// Modifier keys: these need the window layer's key state, which is not built yet.

// The modifier keys: -1 while the key is down (the high bit of its asynchronous state).
static int32_t PushKeyDown(GSInterpreter* pInterp, int iVirtualKey)
{
    pInterp->PushBool((GetAsyncKeyState(iVirtualKey) & 0x8000) != 0);
    return 0;
}

int32_t GSOp_iscontrolkeydown(GSInterpreter* pInterp) { return PushKeyDown(pInterp, VK_CONTROL); }
int32_t GSOp_isshiftkeydown(GSInterpreter* pInterp) { return PushKeyDown(pInterp, VK_SHIFT); }
int32_t GSOp_isaltkeydown(GSInterpreter* pInterp) { return PushKeyDown(pInterp, VK_MENU); }
