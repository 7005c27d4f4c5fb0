// The game object. Only what other subsystems already call is here so far.
#pragma once

#include <cstdint>

#include "maps/cMapList.h"

class cBaseMap;

class cBaseGame
{
public:
    virtual ~cBaseGame() = default;

    // A message box owned by the game window and always topmost; returns the answer.
    int32_t MessageBox(const char16_t* pText, const char16_t* pCaption, uint32_t uStyle, bool bAskToDebug);
    // Writes out the collected script output text. There is no script
    // output stream yet, so nothing is written.
    void FlushLogStream();
};

class cGame : public cBaseGame
{
public:
    // The kingdom map, map 0 of the map list; null when there is none.
    cBaseMap* GetKingdomMap() const { return m_MapList.GetMap(KINGDOM); }

    // What the renderer's frame, scene and sunlight read of the game; the
    // game's own operations set them (see the shell's frame routine).
    static constexpr uint32_t kFlagPaused = 0x8;
    // A game runs and is not paused.
    bool IsRunningUnpaused() const { return m_bGameRunning && !(m_uFlags & kFlagPaused); }
    // Non-zero while an editor is active; 3 is the castle editor.
    int8_t IsMapEditorActive() const { return m_iEditorMode; }
    bool IsKingdomMapCurrent() const;
    cBaseMap* GetCurrentMap() const { return m_MapList.GetCurrentMap(); }
    cMapList& GetMapList() { return m_MapList; }
    // Stores the help-message mode.
    void SetHelpMessageMode(bool bOn) { m_bHelpMessageMode = bOn; }

    bool m_bQuit = false;
    bool m_bGameRunning = false;
    uint32_t m_uFlags = 0;
    int8_t m_iEditorMode = 0;
    bool m_bHelpMessageMode = false;
    uint32_t m_uDebugFlags = 0;
    uint32_t m_uTickPauseFlags = 0;  // 0x8 cursor, 0x10 scene time, 0x20 sunlight
    int32_t m_iTerrainTexture = 2;   // game option: 0, 1 or 2
    int32_t m_iEditorClicks = 0;
    bool m_bEditorClicked = false;
    bool m_bProgressBarDone = false;  // held back keyboard input until a full frame
    cMapList m_MapList;
};

extern cGame gGame;
cBaseGame* GetBaseGame();
