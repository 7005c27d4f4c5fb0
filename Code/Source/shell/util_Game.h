// The game object. Only what other subsystems already call is here so far.
#pragma once

#include <cstdint>

class cBaseMap;

class cBaseGame
{
public:
    virtual ~cBaseGame() = default;

    // A message box owned by the game window and always topmost; returns the answer.
    int32_t MessageBox(const char16_t* pText, const char16_t* pCaption, uint32_t uStyle, bool bAskToDebug);
};

class cGame : public cBaseGame
{
public:
    // The kingdom map, map 0 of the map list; null without a map list.
    cBaseMap* GetKingdomMap() const { return nullptr; }
};

extern cGame gGame;
cBaseGame* GetBaseGame();
