/*
 * Gives the shell helpers for integer and direction arithmetic, random order, wide strings, file
 * names, text at world positions and two general message boxes. A box request, from C++ or a
 * script operator, ends in ShowMessageBoxText, which restores the home places, fills in the texts,
 * lets FitDialogToText set the heights and only then moves the box to the corner. One static
 * record per box holds the home places, so changes do not add up between showings.
 */
#include "shell/ShellUtil.h"

#include <algorithm>
#include <cstdlib>
#include <numbers>
#include <string>

#include "core/CrtRand.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "interface/PhraseKeywords.h"
#include "platform/d3d/D3DXMath.h"
#include "render/cRenderStateManager.h"
#include "render/gfx_Graphics.h"
#include "shell/ShellDialogs.h"

// Gives the smallest power of two not below n: 5 gives 8, 8 stays 8, zero and negative n give 1.
// The 64-bit comparison keeps a negative n from becoming a large unsigned value.
uint32_t NextPowerOfTwo(int32_t n)
{
    uint32_t p = 1;
    while (static_cast<int64_t>(p) < n && p < 0x80000000u)
        p <<= 1;
    return p;
}

// Each new sample counts for a quarter: from 0, two samples of 8 give 2 and then 3.5.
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

// Unsigned arithmetic wraps on overflow instead of being undefined. The result is the true squared
// distance only while it fits in int32_t; (0, 0) to (3, 4) gives 25.
int32_t SquaredDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    const uint32_t dx = static_cast<uint32_t>(x2) - static_cast<uint32_t>(x1);
    const uint32_t dy = static_cast<uint32_t>(y2) - static_cast<uint32_t>(y1);
    return static_cast<int32_t>(dx * dx + dy * dy);
}

// Each direction lies 45 degrees below the one before, starting from 90. The mask wraps d into the
// table, so 8 reads entry 0 and -1 reads entry 7, 135 degrees.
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

// True for the same tile and its eight neighbours; widening to 64 bits keeps far-apart coordinates
// from overflowing.
bool IsWithinOneTile(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    return std::llabs(int64_t{x1} - x2) <= 1 && std::llabs(int64_t{y1} - y2) <= 1;
}

// Both ends are included: for 3 and 5 the span is 3, and a draw of 7 gives 3 + 7 % 3 = 4. Equal or
// reversed ends return a without using up a random number.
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

// Fisher-Yates shuffle: position i swaps with a random position from i to n - 1, so settled places
// stay settled. Even the last position draws, so n entries take n random numbers.
void ShuffleIndices(int32_t* pValues, int32_t n)
{
    for (int32_t i = 0; i < n; ++i)
    {
        const int32_t j = i + CrtRand() % (n - i);
        SwapValues(pValues[i], pValues[j]);
    }
}

// The caller owns the copy and releases it with delete[]; null stays null.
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

// True means the name is refused. Single spaces inside a name pass, but not one at either end or
// two in a row.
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
// A filled-in text key of a message box holds at most this many characters.
constexpr int32_t kPhraseBufferSize = 10000;
// The general boxes grow with their text up to this height.
constexpr int32_t kMessageBoxMaxHeight = 300;

// Where the general boxes' items stood when a box was first shown; each box
// starts from there again.
struct cHomeRects
{
    bool m_bSaved = false;
    const DlgItem* m_pDialog = nullptr;   // the dialog the places belong to
    RECT m_Rects[3] = {};
};

DlgItem* FindBoxItem(const char16_t* pName)
{
    return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr;
}

// h must be above zero; 50 with lines of 16 gives 64.
int32_t RoundUpToLines(int32_t iValue, int32_t h)
{
    return (iValue + h - 1) / h * h;
}

// The items of one general box: the dialog, its text and up to two buttons;
// iHomeItems of them keep a home place that every opening restores.
struct cMessageBoxItems
{
    const char16_t* m_pNames[4];
    // At most 3, the size of cHomeRects::m_Rects.
    int32_t m_iHomeItems;
};

// Opens the box with the text (a text key filled in with bSubstitute), the
// button texts as tokens, the items back at their home places, fitted to the
// text and, with bPlaceAtCorner, its bottom-right corner at (800, 475).
void ShowMessageBoxText(const cMessageBoxItems& box, cHomeRects& home, const char16_t* pText, bool bSubstitute,
                        const char16_t* pButton1, const char16_t* pButton2, bool bPlaceAtCorner)
{
    DlgItem* pItems[4] = {};
    for (int32_t i = 0; i < 4; ++i)
        pItems[i] = FindBoxItem(box.m_pNames[i]);
    // A box already on screen keeps its text; a second request while it is open is dropped.
    if (!pItems[0] || !pText || pItems[0]->IsOpen())
        return;
    // A dialog project loaded anew brings new items and their places.
    if (!home.m_bSaved || home.m_pDialog != pItems[0])
    {
        for (int32_t i = 0; i < box.m_iHomeItems; ++i)
            home.m_Rects[i] = pItems[i] ? pItems[i]->GetRect() : RECT{};
        home.m_pDialog = pItems[0];
        home.m_bSaved = true;
    }
    OpenGameDialog(box.m_pNames[0]);
    // Declared outside the block because pText points into it until SetText below.
    std::u16string phrase;
    if (bSubstitute)
    {
        phrase.assign(kPhraseBufferSize, u'\0');
        GetPhraseTextOrKey(pText, phrase.data(), kPhraseBufferSize);
        phrase.resize(std::char_traits<char16_t>::length(phrase.c_str()));
        pText = phrase.c_str();
    }
    if (pItems[1])
        pItems[1]->SetText(pText, false, true);
    if (pItems[2] && pButton1)
        pItems[2]->SetText(pButton1, true, true);
    if (pItems[3] && pButton2)
        pItems[3]->SetText(pButton2, true, true);
    // The dialog goes home with its children; the other items then take theirs.
    pItems[0]->MoveTo(POINT{home.m_Rects[0].left, home.m_Rects[0].top}, true);
    for (int32_t i = 1; i < box.m_iHomeItems; ++i)
        if (pItems[i])
            pItems[i]->SetRect(home.m_Rects[i], false, false);
    if (pItems[1])
        FitDialogToText(pItems[0], pItems[1], pItems[2], pItems[3], kMessageBoxMaxHeight);
    if (bPlaceAtCorner)
    {
        // The size is read after the fitting, as the corner depends on the final height: a 300 by
        // 200 box goes to (500, 275).
        const RECT& r = pItems[0]->GetRect();
        pItems[0]->MoveTo(POINT{800 - (r.right - r.left), 475 - (r.bottom - r.top)}, true);
    }
}

cHomeRects g_OkBoxHome;
cHomeRects g_TwoButtonBoxHome;
}

// Projects the point through the view and projection transforms set on the device at the time of
// the call. In an 800 by 600 viewport at the origin, x and y of 0.5 after the division by w land
// at (600, 150).
void DrawTextAtWorldPoint(const D3DXVECTOR3& point, const char16_t* pText, int32_t iYOffset)
{
    IDirect3DDevice8* pDevice = g_pRenderStateManager ? g_pRenderStateManager->GetDevice() : nullptr;
    if (!pDevice || !pText)
        return;
    D3DXMATRIX view, projection, viewProjection;
    pDevice->GetTransform(D3DTS_VIEW, &view);
    pDevice->GetTransform(D3DTS_PROJECTION, &projection);
    D3DXMatrixMultiply(&viewProjection, &view, &projection);
    D3DXVECTOR4 clip;
    D3DXVec3Transform(&clip, &point, &viewProjection);
    // A point at or behind the camera plane has no screen place; the test also keeps w from being
    // zero in the divisions.
    if (clip.w <= 0.0f)
        return;
    // The screen matrix of the viewport: x scaled by width / 2, y by -height / 2,
    // moved to the viewport's centre.
    const D3DVIEWPORT8& vp = gGraphics.GetLastViewport();
    const float halfWidth = float(vp.Width) * 0.5f, halfHeight = float(vp.Height) * 0.5f;
    const float x = clip.x / clip.w * halfWidth + float(vp.X) + halfWidth;
    const float y = clip.y / clip.w * -halfHeight + float(vp.Y) + halfHeight;
    gGraphics.DrawDebugText(int32_t(x), int32_t(y) + iYOffset, pText);
}

// Takes code page 1252 text and draws at most its first 260 characters.
void DrawTextAtWorldPoint(const D3DXVECTOR3& point, const char* pText, int32_t iYOffset)
{
    if (!pText)
        return;
    const std::string_view text(pText, std::min<size_t>(std::char_traits<char>::length(pText), 260));
    DrawTextAtWorldPoint(point, Cp1252ToU16(text).c_str(), iYOffset);
}

void FitDialogToText(DlgItem* pDialog, DlgItem* pText, DlgItem* pButton1, DlgItem* pButton2, int32_t iMaxHeight)
{
    if (!pDialog || !pText)
        return;
    const int32_t h = pText->GetTextLineHeight();
    // Without a font there is nothing to measure the text by.
    if (h <= 0)
        return;
    const int32_t iButtons = (pButton1 ? 1 : 0) + (pButton2 ? 1 : 0);
    const int32_t iMax = RoundUpToLines(std::max(iMaxHeight, 0), h);
    const int32_t n = std::max(pText->CountTextLines(pText->GetWidth()), 1);
    const int32_t iNeeded = RoundUpToLines(n * h + 3 * h + 2 * h * iButtons, h);

    const RECT dlg = pDialog->GetRect();
    pDialog->SetRect(RECT{dlg.left, dlg.top, dlg.right, dlg.top + std::min(iNeeded, iMax)}, false, false);
    // A text too long for the box keeps the room the box has and scrolls.
    const int32_t iTextHeight = iNeeded <= iMax ? n * h : std::max(iMax - 3 * h - 2 * h * iButtons, h);
    const RECT text = pText->GetRect();
    const int32_t iTextTop = dlg.top + h;
    pText->SetRect(RECT{text.left, iTextTop, text.right, iTextTop + iTextHeight}, false, true);
    // Buttons keep their own height and horizontal place but start two lines apart; a missing one
    // leaves no gap.
    int32_t iButtonTop = iTextTop + iTextHeight + h;
    for (DlgItem* pButton : {pButton1, pButton2})
    {
        if (!pButton)
            continue;
        const RECT b = pButton->GetRect();
        pButton->SetRect(RECT{b.left, iButtonTop, b.right, iButtonTop + (b.bottom - b.top)}, false, false);
        iButtonTop += 2 * h;
    }
}

void ShowOkMessageBox(const char16_t* pText, bool bSubstitute, bool bPlaceAtCorner)
{
    // Text and button have home places besides the dialog, hence three; the button keeps the text
    // it already has.
    static const cMessageBoxItems kBox{{u"Gen_Ok_Dlg", u"Gen_Dlg_Ok_Text", u"Gen_Dlg_Ok_Button", nullptr}, 3};
    ShowMessageBoxText(kBox, g_OkBoxHome, pText, bSubstitute, nullptr, nullptr, bPlaceAtCorner);
}

void Show2ButtonBox(const char16_t* pButton1, const char16_t* pButton2, const char16_t* pText, bool bSubstitute,
                    bool bPlaceAtCorner)
{
    static const cMessageBoxItems kBox{
        {u"Gen2Buttons_dlg", u"Gen2Buttons_dlg_text", u"Gen2Buttons_dlg_b1", u"Gen2Buttons_dlg_b2"}, 1};
    ShowMessageBoxText(kBox, g_TwoButtonBoxHome, pText, bSubstitute, pButton1, pButton2, bPlaceAtCorner);
}

namespace
{
// text substitute corner OpenOkMessageBox
int32_t SF_OpenOkMessageBox(GSInterpreter* p)
{
    // Arguments are popped in reverse of the script order, all before the test, so a bad one does
    // not stop the others from being taken.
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

// The null pair ends the table; a new operator goes before it.
const GSOperatorEntry g_ShellUtilFunctions[] = {
    {"OpenOkMessageBox", SF_OpenOkMessageBox},
    {"Open2ButtonBox", SF_Open2ButtonBox},
    {nullptr, nullptr},
};
