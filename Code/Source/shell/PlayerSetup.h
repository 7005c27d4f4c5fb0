// The heraldry of the player-setup screen: which house the player takes, the
// eight heraldry markers on the scenario preview ("Player_Setup_Heraldry0"
// to 7, "MPS_Heraldry0" to 7 while "Multiplayer_Player_Setup_Dlg" is open),
// and the colours and patterns given to houses without complete heraldry.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/win/WinApi.h"

class cPlayer;
struct GSOperatorEntry;

class cPlayerSetup
{
public:
    static constexpr int32_t kMarkerCount = 8;

    // Marks the colour, the pattern and the trim entry (18 + trim) taken and
    // sets them on the house when it exists.
    void ApplyHeraldry(int32_t iPlayer, int32_t iColor, int32_t iPattern, int32_t iTrim);
    // The local player with the current noble's heraldry, then a pattern and
    // a colour for every house without them.
    void ApplyAllHeraldry();
    // Houses 0..15 not run by the computer get the markers in ID order; the
    // markers left over get no house and are hidden.
    void AssignHeraldryMarkers();
    // The player clicked the marker of a house (single player).
    void ChoosePosition(int32_t iHouse);
    void ResetChoice(int32_t iPattern, int32_t iColor)
    {
        m_iChosenPattern = iPattern;
        m_iChosenColor = iColor;
    }
    // The house of marker i, -1 for none.
    int32_t GetMarkerHouse(int32_t i) const { return i >= 0 && i < kMarkerCount ? m_MarkerHouse[i] : -1; }

    int32_t m_iChosenPattern = -1;
    // Raised by the screen's operators when the screen must show a change.
    uint8_t m_bChanged = 0;
    int32_t m_iChosenColor = -1;
    int32_t m_MarkerHouse[kMarkerCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
};

cPlayerSetup& GetPlayerSetup();

// The setup selection starts over: the local player is at least 0, no colour
// or pattern is taken, every house loses its heraldry and (in single player)
// gets it anew, and the markers are given out again.
void ResetPlayerSetupSelection();

// A free colour among entries 0..n-1 (defined, not taken), -1 when none.
int32_t PickRandomFreeColor(int32_t n);
// The first eight colours, else all 17.
int32_t PickFreeColor();
bool AssignPatternIfMissing(cPlayer& house);
bool AssignColorIfMissing(cPlayer& house);
// The house's packed colour; grey 0xFF727272 without one.
uint32_t GetPlayerColorValue(int32_t iPlayer);
// Moves marker i so that its centre is at (x, y), then inside the bounds when given.
void PlaceHeraldryMarker(int32_t i, int32_t x, int32_t y, const RECT* pBounds);
// Markers 0..7 at their default points: x 674 (even) or 730 (odd), y 295 + (i / 2) x 55.
void ResetOverviewHeraldryPosition();
// The pixel pass over a resource scenario's preview picture (ARGB, rows top
// first): a red byte 10 + n (n 0..7) marks the start point of the n-th house a
// player may take (counted as the markers are given out), whose marker n goes
// there (scaled to the item, kept inside it); a blue byte 10..25 takes the
// colour of house blue - 10.
void ApplyPreviewPixels(uint32_t* pPixels, int32_t iWidth, int32_t iHeight, const RECT& item);
// The same over any picture, read and written through the two calls.
void ApplyPreviewPixels(int32_t iWidth, int32_t iHeight, const RECT& item,
                        const std::function<uint32_t(int32_t, int32_t)>& get,
                        const std::function<void(int32_t, int32_t, uint32_t)>& set);

extern const GSOperatorEntry g_PlayerSetupFunctions[];
