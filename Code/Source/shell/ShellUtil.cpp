#include "shell/ShellUtil.h"

#include <algorithm>
#include <cstdlib>
#include <numbers>

#include "core/CrtRand.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "shell/ShellDialogs.h"

uint32_t NextPowerOfTwo(int32_t n)
{
    uint32_t p = 1;
    while (static_cast<int64_t>(p) < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

void SmoothedValue::Add(float fSample)
{
    m_fLast = fSample;
    m_fSmoothed = (3.0f * m_fSmoothed + fSample) / 4.0f;
}

void cBoundingRect::Reset()
{
    *this = cBoundingRect{};
}

void cBoundingRect::AddPoint(int32_t x, int32_t y)
{
    m_iMinX = std::min(m_iMinX, x);
    m_iMaxX = std::max(m_iMaxX, x);
    m_iMinY = std::min(m_iMinY, y);
    m_iMaxY = std::max(m_iMaxY, y);
}

bool cBoundingRect::IsSet() const
{
    return m_iMinX != kEmptyMin && m_iMinY != kEmptyMin && m_iMaxX != kEmptyMax && m_iMaxY != kEmptyMax;
}

int32_t SquaredDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const uint32_t dx = static_cast<uint32_t>(x2) - static_cast<uint32_t>(x1);
    const uint32_t dy = static_cast<uint32_t>(y2) - static_cast<uint32_t>(y1);
    return static_cast<int32_t>(dx * dx + dy * dy);
}

float DirectionToDegrees(int32_t d)
{
    static const float kDegrees[8] = {90.0f, 45.0f, 0.0f, 315.0f, 270.0f, 225.0f, 180.0f, 135.0f};
    return kDegrees[d & 7];
}

float DirectionToRadians(int32_t d)
{
    constexpr float pi = std::numbers::pi_v<float>;
    static const float kRadians[8] = {pi / 2, pi / 4, 0.0f, 7 * pi / 4, 3 * pi / 2, 5 * pi / 4, pi, 3 * pi / 4};
    return kRadians[d & 7];
}

bool IsWithinOneTile(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return std::llabs(int64_t{x1} - x2) <= 1 && std::llabs(int64_t{y1} - y2) <= 1;
}

int32_t RandomIntInRange(int32_t a, int32_t b)
{
    if (a == b)
        return a;
    const int64_t span = int64_t{b} - a + 1;
    if (span <= 0)
        return a;
    return static_cast<int32_t>(a + CrtRand() % span);
}

void FillIdentity(int32_t* pValues, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
        pValues[i] = i;
}

void ShuffleIndices(int32_t* pValues, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t j = i + CrtRand() % (n - i);
        SwapValues(pValues[i], pValues[j]);
    }
}

char16_t* WideStrDup(const char16_t* pText)
{
    if (!pText)
        return nullptr;
    const size_t n = WStrLen(pText);
    char16_t* pCopy = new char16_t[n + 1];
    std::copy(pText, pText + n + 1, pCopy);
    return pCopy;
}

char16_t* NewEmptyWideString()
{
    return new char16_t[1]{0};
}

bool IsInvalidFileName(const char16_t* pName, bool bDotAllowed)
{
    if (!pName || !*pName)
        return true;
    const size_t n = WStrLen(pName);
    if (pName[0] == u' ' || pName[n - 1] == u' ')
        return true;
    static constexpr char16_t kRefused[] = u"*:\\/<>?|,%\"{}[]@#&!;";
    for (size_t i = 0; i < n; ++i)
    {
        const char16_t c = pName[i];
        if (c == u' ' && i + 1 < n && pName[i + 1] == u' ')
            return true;
        if (c == u'.' && !bDotAllowed)
            return true;
        for (const char16_t* p = kRefused; *p; ++p)
            if (c == *p)
                return true;
    }
    return false;
}

namespace
{
// Where the general boxes' items stood when a box was first shown; each box
// starts from there again.
struct cHomeRects
{
    bool m_bSaved = false;
    RECT m_Rects[3] = {};
};

DlgItem* FindBoxItem(const char16_t* pName)
{
    return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr;
}

// Opens the box with its items back at their home places and, with
// bPlaceAtCorner, its bottom-right corner at (800, 475).
void OpenBox(const char16_t* const (&names)[3], int32_t iItems, cHomeRects& home, bool bPlaceAtCorner)
{
    DlgItem* pItems[3] = {};
    for (int32_t i = 0; i < iItems; ++i)
        pItems[i] = FindBoxItem(names[i]);
    if (!pItems[0])
        return;
    if (!home.m_bSaved)
    {
        for (int32_t i = 0; i < iItems; ++i)
            if (pItems[i])
                home.m_Rects[i] = pItems[i]->GetRect();
        home.m_bSaved = true;
    }
    OpenGameDialog(names[0]);
    // The dialog goes home with its children; the other items then take theirs.
    pItems[0]->MoveTo(POINT{home.m_Rects[0].left, home.m_Rects[0].top}, true);
    for (int32_t i = 1; i < iItems; ++i)
        if (pItems[i])
            pItems[i]->SetRect(home.m_Rects[i], false, false);
    if (bPlaceAtCorner)
    {
        const RECT& r = pItems[0]->GetRect();
        pItems[0]->MoveTo(POINT{800 - (r.right - r.left), 475 - (r.bottom - r.top)}, true);
    }
}

cHomeRects g_OkBoxHome;
cHomeRects g_TwoButtonBoxHome;
}

void ShowOkMessageBox(const char16_t* pText, bool, bool bPlaceAtCorner)
{
    static const char16_t* const kItems[3] = {u"Gen_Ok_Dlg", u"Gen_Dlg_Ok_Text", u"Gen_Dlg_Ok_Button"};
    if (!pText || IsDialogOpen(kItems[0]))
        return;
    OpenBox(kItems, 3, g_OkBoxHome, bPlaceAtCorner);
}

void Show2ButtonBox(const char16_t*, const char16_t*, const char16_t* pText, bool, bool bPlaceAtCorner)
{
    static const char16_t* const kItems[3] = {u"Gen2Buttons_dlg", nullptr, nullptr};
    if (!pText || IsDialogOpen(kItems[0]))
        return;
    OpenBox(kItems, 1, g_TwoButtonBoxHome, bPlaceAtCorner);
}

namespace
{
// text substitute corner OpenOkMessageBox
int32_t SF_OpenOkMessageBox(GSInterpreter* p)
{
    int32_t corner = 0, substitute = 0;
    const bool bCorner = p->PopInteger(corner);
    const bool bSubstitute = p->PopInteger(substitute);
    const char16_t* pText = p->PopString();
    if (bCorner && bSubstitute && pText)
        ShowOkMessageBox(pText, substitute != 0, corner != 0);
    return 0;
}

// text substitute button1 button2 corner Open2ButtonBox
int32_t SF_Open2ButtonBox(GSInterpreter* p)
{
    int32_t corner = 0, substitute = 0;
    const bool bCorner = p->PopInteger(corner);
    const char16_t* pButton2 = p->PopString();
    const char16_t* pButton1 = p->PopString();
    const bool bSubstitute = p->PopInteger(substitute);
    const char16_t* pText = p->PopString();
    if (bCorner && bSubstitute && pText && pButton1 && pButton2)
        Show2ButtonBox(pButton1, pButton2, pText, substitute != 0, corner != 0);
    return 0;
}
}

const GSOperatorEntry g_ShellUtilFunctions[] = {
    {"OpenOkMessageBox", SF_OpenOkMessageBox},
    {"Open2ButtonBox", SF_Open2ButtonBox},
    {nullptr, nullptr},
};
