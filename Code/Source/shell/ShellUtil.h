// Small helpers many subsystems share: integer geometry on the tile grid,
// random helpers on the C runtime's generator, wide-text helpers, the check
// of file names the player types, and the two general message boxes.
#pragma once

#include <cstdint>

struct GSOperatorEntry;
struct D3DXVECTOR3;
class DlgItem;

// The smallest power of two that is at least n; 1 for n <= 1.
uint32_t NextPowerOfTwo(int32_t n);

// A value and its smoothing: smoothed = (3 x smoothed + sample) / 4.
struct SmoothedValue
{
    float m_fLast = 0.0f;
    float m_fSmoothed = 0.0f;
    void Add(float fSample);
};

// A rectangle grown from points; empty while any bound holds its sentinel.
struct cBoundingRect
{
    static constexpr int32_t kEmptyMin = 0x0FFFFFFF;
    static constexpr int32_t kEmptyMax = static_cast<int32_t>(0xF0000001u);

    int32_t m_iMinX = kEmptyMin, m_iMinY = kEmptyMin;
    int32_t m_iMaxX = kEmptyMax, m_iMaxY = kEmptyMax;

    void Reset();
    void AddPoint(int32_t x, int32_t y);
    bool IsSet() const;
};

int32_t SquaredDistance(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// 0..7 clockwise from decreasing y (0 up, 2 right, 4 down, 6 left); 8 for
// the same point. One definition serves the tile grid and the shell
// (maps/cTileMap.cpp).
int32_t Direction8(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
float DirectionToDegrees(int32_t d);
float DirectionToRadians(int32_t d);
bool IsWithinOneTile(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// a when a = b, else a + rand() % (b - a + 1) with the C runtime's generator.
int32_t RandomIntInRange(int32_t a, int32_t b);
void FillIdentity(int32_t* pValues, int32_t n);
// For i from 0 to n - 1: swap i with i + rand() % (n - i).
void ShuffleIndices(int32_t* pValues, int32_t n);
template <typename T>
void SwapValues(T& a, T& b)
{
    T t = a;
    a = b;
    b = t;
}

// A new copy (null stays null), to be freed with delete[].
char16_t* WideStrDup(const char16_t* pText);
// A new buffer holding only the terminating zero.
char16_t* NewEmptyWideString();
// True for an empty name, a leading or trailing blank, two blanks in a row,
// any of * : \ / < > ? | , % " { } [ ] @ # & ! ; and, without bDotAllowed, a dot.
bool IsInvalidFileName(const char16_t* pName, bool bDotAllowed);

// Draws the text in white with the graphics object's debug text at the
// screen point of the world point (view, projection, then the viewport),
// moved down by iYOffset; nothing without a device or behind the eye. The
// 8-bit form takes at most 260 characters.
void DrawTextAtWorldPoint(const D3DXVECTOR3& point, const char16_t* pText, int32_t iYOffset);
void DrawTextAtWorldPoint(const D3DXVECTOR3& point, const char* pText, int32_t iYOffset);

// Sizes a box to its text: with h the line height of the text's font, the
// text laid out in n lines needs n·h + 3h + 2h per button (rounded up to
// whole lines); the dialog keeps its place and width and takes the smaller of
// that and iMaxHeight (rounded up to whole lines). The text starts h below
// the dialog's top, n·h high (or, too long, the room that is left, and it
// scrolls); button 1 stands h below the text, button 2 2h below button 1.
// Nothing without a dialog, a text or a font.
void FitDialogToText(DlgItem* pDialog, DlgItem* pText, DlgItem* pButton1, DlgItem* pButton2, int32_t iMaxHeight);

// Opens "Gen_Ok_Dlg" with the text (one box at a time: nothing while it is
// open). With bSubstitute the text is a text key whose fields are filled in.
// The text goes into "Gen_Dlg_Ok_Text", the items start from their home
// places and the box is fitted to the text (at most 300 high).
void ShowOkMessageBox(const char16_t* pText, bool bSubstitute, bool bPlaceAtCorner);
// The same on "Gen2Buttons_dlg" with "Gen2Buttons_dlg_text"; the button
// texts are text tokens of "Gen2Buttons_dlg_b1" and "Gen2Buttons_dlg_b2".
void Show2ButtonBox(const char16_t* pButton1, const char16_t* pButton2, const char16_t* pText, bool bSubstitute,
                    bool bPlaceAtCorner);

// OpenOkMessageBox, Open2ButtonBox
extern const GSOperatorEntry g_ShellUtilFunctions[];
