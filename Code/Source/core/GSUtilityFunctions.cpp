/*
 * Implements script-callable functions that take their operands from the interpreter's stack and
 * push their results back onto it. The table at the end ties each script name to its handler.
 * Operands come off in reverse order, so the last one a script pushed is read first. PopFloat and
 * PopText do the type checking for many of the handlers and raise the error themselves, which
 * leaves a handler only to decide what to push. Handlers return 0 even after an error; a failure
 * shows through the interpreter's error calls and the pushed values.
 */
#include "core/GSUtilityFunctions.h"

#include "core/GSInterpreter.h"
#include "core/GSOperators.h"
#include "core/OsLayer.h"
#include "core/RandomGenerator.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "core/cFrameTimer.h"
#include "core/cProfileTimerSet.h"
#include "dialog/DlgWidgets.h"
#include "dialog/DlgSys.h"
#include "maps/cBaseMap.h"
#include "platform/win/WinApi.h"
#include "shell/util_Game.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Shared by getcbh and setcbh and kept for the life of the program. It is a double, but both
// accessors pass it through a float.
double g_dCbh = 6.0;
char16_t g_CurrentFolder[260];
char16_t g_SplitDrive[4], g_SplitFolder[256], g_SplitName[256], g_SplitExtension[256];

// Pops a number as a float (integer and fixed8 converted, a real as it is).
bool PopFloat(GSInterpreter* p, float& f)
{
    const GSObject o = p->PopObject();
    int32_t i, f8;
    // ToNumbers fills an integer, a fixed8 and a float form at once; only the float is wanted
    // here.
    if (!GSObject::ToNumbers(o, i, f8, f))
    {
        p->RaiseErrorCode(14);
        return false;
    }
    return true;
}

// Pops a string; a null string (freed, or the empty stack's null after its
// error) and another type give null, another type with error 14.
const char16_t* PopText(GSInterpreter* p)
{
    const GSObject o = p->PopObject();
    if (o.Code() == GS_STRING)
        return p->GetString(o);
    if (o.Code() != GS_NULL)
        p->RaiseErrorCode(14);
    return nullptr;
}

// The script pushes x and then y. If either pop fails the function ends before touching the map,
// and without a kingdom map the operands are simply consumed.
int32_t SF_unblockkingdomtile(GSInterpreter* p)
{
    int32_t y = 0, x = 0;
    if (!p->PopInteger(y) || !p->PopInteger(x))
        return 0;
    if (cBaseMap* pMap = gGame.GetKingdomMap())
        pMap->SetTileFlags(x, y, 0x0001, false);
    return 0;
}

int32_t SF_getcbh(GSInterpreter* p)
{
    p->PushReal(static_cast<float>(g_dCbh));
    return 0;
}

int32_t SF_setcbh(GSInterpreter* p)
{
    float f;
    if (PopFloat(p, f))
        g_dCbh = f;
    return 0;
}

int32_t SF_stamptime(GSInterpreter*)
{
    cFrameTimer& timer = cFrameTimer::Instance();
    timer.m_aStamps[cFrameTimer::kElapsedTimeSlot] = timer.ReadCounter();
    return 0;
}

int32_t SF_writetime(GSInterpreter* p)
{
    WriteElapsedTime(PopText(p));
    return 0;
}

int32_t SF_writedebugtime(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    std::string narrow = U16ToUtf8(pName ? pName : u"");
    if (narrow.size() > 100)
        narrow.resize(100);
    cFrameTimer::Instance().ReadCounter();
    return 0;
}

// Pushes four integers on every path, so a script can pop four without checking for failure first:
// sectors, bytes, free clusters and, on top, total clusters.
int32_t SF_getdiskfreespace(GSInterpreter* p)
{
    DWORD sectors = 0, bytes = 0, freeClusters = 0, totalClusters = 0;
    const GSObject o = p->PopObject();
    if (o.Code() != GS_STRING)
        p->RaiseErrorCode(14);
    else if (!OsGetDiskFreeSpace(p->GetString(o), &sectors, &bytes, &freeClusters, &totalClusters))
    {
        p->ReportError(u"error getting info");
        // The failed call may have written some of the values, so all four are set back to zero
        // before they are pushed.
        sectors = bytes = freeClusters = totalClusters = 0;
    }
    // Script integers are signed 32-bit, so a count above 2147483647 reaches the script as a
    // negative number.
    for (DWORD v : {sectors, bytes, freeClusters, totalClusters})
        p->PushInteger(static_cast<int32_t>(v));
    return 0;
}

// A result of 0 can mean an empty file, a null name or a file that did not open; only the last of
// these reports "error opening file".
int32_t SF_filesize(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    int32_t iSize = 0;
    if (pName)
    {
        if (FILE* pFile = OsFileOpen(pName, u"rb"))
        {
            std::fseek(pFile, 0, SEEK_END);
            const long n = std::ftell(pFile);
            // A failed ftell gives -1, which becomes 0, and a length beyond the script integer's
            // range is held at INT32_MAX.
            iSize = n > 0 ? static_cast<int32_t>(n > INT32_MAX ? INT32_MAX : n) : 0;
            std::fclose(pFile);
        }
        else
            p->ReportError(u"error opening file");
    }
    p->PushInteger(iSize);
    return 0;
}

int32_t SF_isnumstr(GSInterpreter* p)
{
    const char16_t* pText = PopText(p);
    // The null test comes first, so a missing text answers 0 and IsDigitString is never handed a
    // null.
    p->PushInteger(pText && IsDigitString(pText) ? 1 : 0);
    return 0;
}

int32_t SF_isblankstr(GSInterpreter* p)
{
    const char16_t* pText = PopText(p);
    p->PushInteger(IsBlankString(pText) ? 1 : 0);
    return 0;
}

// The extension is cut from the text that GetString points to, and the same object is then pushed
// back, so no new string is made. A null string or an operand of another type yields an empty
// string, the latter after error 14.
int32_t SF_deletefilenameext(GSInterpreter* p)
{
    const GSObject o = p->PopObject();
    char16_t* pText = o.Code() == GS_STRING ? p->GetString(o) : nullptr;
    if (o.Code() != GS_STRING && o.Code() != GS_NULL)
        p->RaiseErrorCode(14);
    if (!pText)
    {
        p->PushString(u"");
        return 0;
    }
    StripFileExtension(pText);
    p->PushObject(o);
    return 0;
}

int32_t SF_filename2editmode(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    int32_t iMode = -1;
    if (pName)
    {
        const std::u16string name = pName;
        // The last dot counts: "a.b.qxb" gives the extension "qxb" and mode 2. A dot inside a
        // folder name followed by a file without extension leaves a tail that matches nothing, so
        // the mode stays -1.
        const size_t dot = name.rfind(u'.');
        if (dot != std::u16string::npos)
        {
            const char16_t* pExt = name.c_str() + dot + 1;
            if (WStrICmp(pExt, u"qxm") == 0)
                iMode = 1;
            else if (WStrICmp(pExt, u"qxb") == 0)
                iMode = 2;
            else if (WStrICmp(pExt, u"qxc") == 0)
                iMode = 3;
        }
    }
    p->PushInteger(iMode);
    return 0;
}

// Pushes drive, folder, name and extension, with the extension on top. A null path pushes nothing
// at all, so the stack depth afterwards depends on the operand.
int32_t SF_splitpathname(GSInterpreter* p)
{
    const char16_t* pPath = PopText(p);
    if (!pPath)
        return 0;
    // The parts land in static buffers that the next call overwrites.
    OsSplitPath(pPath, g_SplitDrive, g_SplitFolder, g_SplitName, g_SplitExtension);
    for (const char16_t* pPart : {g_SplitDrive, g_SplitFolder, g_SplitName, g_SplitExtension})
        p->PushString(pPart);
    return 0;
}

// The text is pushed first and the part to look for second. The index counts 16-bit units from 0,
// so "lo" in "hello" gives 3; an empty part is found at 0, and -1 means not found or a null
// operand.
int32_t SF_findinstring(GSInterpreter* p)
{
    const char16_t* pPart = PopText(p);
    const char16_t* pText = PopText(p);
    int32_t iIndex = -1;
    if (pText && pPart)
    {
        const size_t at = std::u16string_view(pText).find(pPart);
        if (at != std::u16string_view::npos)
            iIndex = static_cast<int32_t>(at);
    }
    p->PushInteger(iIndex);
    return 0;
}

// A null text sorts before every other text and equals another null, so the comparison is only
// called with two real strings.
int32_t SF_stricmp(GSInterpreter* p)
{
    const char16_t* pB = PopText(p);
    const char16_t* pA = PopText(p);
    int32_t iResult;
    if (!pA)
        iResult = pB ? -1 : 0;
    else if (!pB)
        iResult = 1;
    else
        iResult = WStrICmp(pA, pB);
    p->PushInteger(iResult);
    return 0;
}

int32_t SF_break(GSInterpreter*)
{
    // No debugger can be entered here: say so on the debugger output and go on.
    OutputDebugStringA("Minimized window.\r\n");
    return 0;
}

int32_t SF_messagebox(GSInterpreter* p)
{
    const char16_t* pCaption = PopText(p);
    const char16_t* pText = PopText(p);
    if (pText && pCaption)
    {
        // The box is given copies, so it does not depend on the interpreter's string storage while
        // it is open.
        const std::u16string text = pText, caption = pCaption;
        GetBaseGame()->MessageBox(text.c_str(), caption.c_str(), MB_OK, false);
    }
    return 0;
}

int32_t SF_gettickcount(GSInterpreter* p)
{
    // The millisecond counter is unsigned 32-bit. Once it passes 2147483647, after nearly 25 days
    // of uptime, the script sees negative values.
    p->PushInteger(static_cast<int32_t>(GetTickCount()));
    return 0;
}

int32_t SF_gamerand(GSInterpreter* p)
{
    // The upper bound is on top of the stack. If a pop fails, no number is pushed.
    int32_t hi = 0, lo = 0;
    if (!p->PopInteger(hi) || !p->PopInteger(lo))
        return 0;
    p->PushInteger(g_randomGenerator.Range(lo, hi));
    return 0;
}

// Shared body of max and min. A null operand ends the call with nothing pushed, and a null on top
// ends it before the second operand is popped.
template <bool bMax>
int32_t MinMax(GSInterpreter* p)
{
    const GSObject b = p->PopObject();
    if (b.Code() == GS_NULL)
        return 0;
    const GSObject a = p->PopObject();
    if (a.Code() == GS_NULL)
        return 0;
    // Two integers are compared as integers because a float cannot tell large neighbours apart:
    // 16777217 and 16777216 become the same float.
    if (a.Code() == GS_INTEGER && b.Code() == GS_INTEGER)
    {
        p->PushInteger(bMax ? (a.AsInt() > b.AsInt() ? a.AsInt() : b.AsInt())
                            : (a.AsInt() < b.AsInt() ? a.AsInt() : b.AsInt()));
        return 0;
    }
    int32_t i, f8;
    float fa, fb;
    if (!GSObject::ToNumbers(a, i, f8, fa) || !GSObject::ToNumbers(b, i, f8, fb))
    {
        p->ReportError(u"min/max require numbers");
        return 0;
    }
    // The chosen operand itself is pushed, so its type survives: the max of integer 3 and real 2.5
    // is integer 3. On a tie the test is false and b, the operand from the top, wins.
    p->PushObject((bMax ? fa > fb : fa < fb) ? a : b);
    return 0;
}

int32_t SF_max(GSInterpreter* p) { return MinMax<true>(p); }
int32_t SF_min(GSInterpreter* p) { return MinMax<false>(p); }

// The largest float below one half.
constexpr float kAlmostHalf = 0.49999997f;

// The nearest integer to x + offset, ties to even, with the sum formed
// exactly: below 2^23 a float and the offset fit together in a double. A
// float of 2^23 or more is already whole, and an offset below one half
// cannot move it.
float NearestToSum(float x, double offset)
{
    if (std::fabs(x) >= 8388608.0f)
        return x;
    // nearbyint follows the current rounding mode, so the ties-to-even rule holds in the default
    // mode. For a ceiling, 2.1 becomes about 2.6 and rounds to 3, while 2.0 becomes just under 2.5
    // and stays 2.
    return static_cast<float>(std::nearbyint(double{x} + offset));
}

int32_t SF_ceil(GSInterpreter* p)
{
    float x;
    if (!PopFloat(p, x))
        return 0;
    float r;
    // Values between -1 and 1 are decided directly. A tiny positive such as 1e-9 plus the offset
    // is still below one half and would round to 0 instead of 1, and -0.75 would round to a
    // negative zero.
    if (x > -1.0f && x <= 0.0f)
        r = 0.0f;
    else if (x > 0.0f && x < 1.0f)
        r = 1.0f;
    else
        r = NearestToSum(x, kAlmostHalf);
    p->PushReal(r);
    return 0;
}

int32_t SF_floor(GSInterpreter* p)
{
    float x;
    if (!PopFloat(p, x))
        return 0;
    float r;
    // As in ceil, values near zero need their own branch: -1e-9 minus the offset would round to
    // zero instead of -1. Beyond it, -2.3 becomes about -2.8 and rounds to -3.
    if (x >= -1.0f && x < 0.0f)
        r = -1.0f;
    else if (x >= 0.0f && x < 1.0f)
        r = 0.0f;
    else
        r = NearestToSum(x, -double{kAlmostHalf});
    p->PushReal(r);
    return 0;
}

// Pops the divisor, then the dividend, and pushes the quotient and then the remainder on top. Both
// are pushed as 0 after a division by zero.
int32_t SF_fulldiv(GSInterpreter* p)
{
    int32_t b = 0, a = 0;
    if (!p->PopInteger(b) || !p->PopInteger(a))
        return 0;
    int64_t quotient = 0, remainder = 0;
    if (b == 0)
    {
        // Not guarded by the callers' contract: a defined answer and a report.
        p->ReportError(u"divide by zero");
    }
    else
    {
        // A negative dividend is taken as its unsigned 32-bit value.
        const int64_t dividend = static_cast<int64_t>(static_cast<uint32_t>(a));
        // Only the dividend is read as unsigned: -1 divided by 2 is 4294967295 / 2, giving
        // 2147483647 remainder 1. A negative divisor keeps its sign, so 7 by -2 gives -3 remainder
        // 1.
        quotient = dividend / b;
        remainder = dividend - quotient * b;
    }
    p->PushInteger(static_cast<int32_t>(quotient));
    p->PushInteger(static_cast<int32_t>(remainder));
    return 0;
}

int32_t SF_getcwdir(GSInterpreter* p)
{
    // The size passed must match the array. On failure the buffer is emptied, so the script gets
    // an empty string and not the folder of an earlier call.
    if (!OsGetCurrentDirectory(g_CurrentFolder, 260))
        g_CurrentFolder[0] = 0;
    p->PushString(g_CurrentFolder);
    return 0;
}

// Looks the list up afresh on each call instead of keeping a pointer. The result is null without a
// dialog system, without such an item, or when the item is not a list box, so callers must test
// it.
DlgListbox* ContextMenuList()
{
    if (!g_pDlgSys)
        return nullptr;
    return dynamic_cast<DlgListbox*>(g_pDlgSys->FindItem(u"Gen_Menu_Listbox", false));
}

int32_t SF_resetcontextmenu(GSInterpreter*)
{
    if (DlgListbox* pList = ContextMenuList())
        pList->RemoveAllItems();
    return 0;
}

int32_t SF_additemtocontextmenu(GSInterpreter* p)
{
    // Testing the count first keeps an empty stack to a single pop and a single error.
    if (p->OperandCount() == 0)
    {
        p->PopObject();   // reports the missing operand
        return 0;
    }
    p->PopObject();   // present but not used
    const char16_t* pText = PopText(p);
    if (DlgListbox* pList = ContextMenuList())
        pList->AddItem(pText, 0, false);
    return 0;
}

int32_t SF_showcontextmenu(GSInterpreter* p)
{
    PopText(p);
    return 0;
}

// A name that matches no button, or a button that is not radio selectable, is ignored without an
// error.
int32_t SF_depressasradiobutton(GSInterpreter* p)
{
    const char16_t* pName = PopText(p);
    if (!pName || !g_pDlgSys)
        return 0;
    if (DlgButton* pButton = dynamic_cast<DlgButton*>(g_pDlgSys->FindItem(pName, false)))
        if (pButton->m_bRadioSelectable)
            pButton->DepressAsRadioButton();
    return 0;
}

int32_t SF_DumpHeapBytesAllocated(GSInterpreter* p)
{
    PopText(p);
    return 0;
}
}

// The header declares this array without a size, so the null pair is what marks its end; new
// entries go before it. Two names may share a handler, as "false" and "GetArmyFood" do.
const GSOperatorEntry g_UtilityFunctions[] = {
    {"false", GSOp_false},
    {"GetArmyFood", GSOp_false},
    {"unblockkingdomtile", SF_unblockkingdomtile},
    {"getcbh", SF_getcbh},
    {"setcbh", SF_setcbh},
    {"stamptime", SF_stamptime},
    {"writetime", SF_writetime},
    {"writedebugtime", SF_writedebugtime},
    {"startprofiletimer", GSOp_startprofiletimer},
    {"stopprofiletimer", GSOp_stopprofiletimer},
    {"getdiskfreespace", SF_getdiskfreespace},
    {"filesize", SF_filesize},
    {"isnumstr?", SF_isnumstr},
    {"isblankstr?", SF_isblankstr},
    {"deletefilenameext", SF_deletefilenameext},
    {"filename2editmode", SF_filename2editmode},
    {"splitpathname", SF_splitpathname},
    {"findinstring", SF_findinstring},
    {"stricmp", SF_stricmp},
    {"break", SF_break},
    {"messagebox", SF_messagebox},
    {"gettickcount", SF_gettickcount},
    {"gamerand", SF_gamerand},
    {"max", SF_max},
    {"min", SF_min},
    {"ceil", SF_ceil},
    {"floor", SF_floor},
    {"fulldiv", SF_fulldiv},
    {"getcwdir", SF_getcwdir},
    {"resetcontextmenu", SF_resetcontextmenu},
    {"additemtocontextmenu", SF_additemtocontextmenu},
    {"showcontextmenu", SF_showcontextmenu},
    {"depressasradiobutton", SF_depressasradiobutton},
    {"DumpHeapBytesAllocated", SF_DumpHeapBytesAllocated},
    {nullptr, nullptr},
};
