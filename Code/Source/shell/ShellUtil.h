// Small helpers many subsystems share: integer geometry on the tile grid,
// random helpers on the C runtime's generator, wide-text helpers, the check
// of file names the player types, and the two general message boxes.
#pragma once

#include <cstdint>

struct GSOperatorEntry;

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

// Opens "Gen_Ok_Dlg" with the text (one box at a time: nothing while it is
// open). With bSubstitute the text is a text key whose fields are filled in.
void ShowOkMessageBox(const char16_t* pText, bool bSubstitute, bool bPlaceAtCorner);
// The same on "Gen2Buttons_dlg" with two button texts.
void Show2ButtonBox(const char16_t* pButton1, const char16_t* pButton2, const char16_t* pText, bool bSubstitute,
                    bool bPlaceAtCorner);

// OpenOkMessageBox, Open2ButtonBox
extern const GSOperatorEntry g_ShellUtilFunctions[];
