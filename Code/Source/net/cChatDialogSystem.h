// cChatDialogSystem: the one chat system of the game. It shows the chat lines
// of a network game and the lines the game shell posts (the command prompt's)
// over the scene, three at a time, each for five seconds before it scrolls
// away, and keeps them in the chat log dialog "RLI_Player_Chat_Log" for 300
// seconds of game time, each stamped "(h:mm:ss) " with the game time it came.
//
// The script operators chatlog_open (a toggle), chatlog_close,
// scroll_chatlog_up, scroll_chatlog_down and show_chat_button drive it.
#pragma once

#include "net/cBaseMessageSystem.h"

#include <cstdint>

class cChatDialogSystem final : public cBaseMessageSystem
{
public:
    // A log text older than this (in seconds of game time) leaves the log.
    static constexpr int32_t kLogKeepSeconds = 300;
    // The display area while the player information panel is closed.
    static constexpr int32_t kAreaLeft = 243, kAreaTop = 380, kAreaWidth = 500;
    // Below the top of the panel's radar map while the panel is open.
    static constexpr int32_t kRadarMapOffset = 380;

    cChatDialogSystem();

    void GetDisplayArea(int32_t& x, int32_t& y, int32_t& width) const override;
    const char16_t* GetLogDialogName() const override { return u"RLI_Player_Chat_Log"; }
    const char16_t* GetScrollUpButtonName() const override { return u"RLI_ChatLog_Up"; }
    const char16_t* GetScrollDownButtonName() const override { return u"RLI_ChatLog_Down"; }
    const char16_t* GetLogListName() const override { return u"RLI_ChatLog_List"; }
    int32_t GetLogVisibleRows() const override { return 3; }
    // Nothing while the player information panel is open; else the base
    // update, then the log texts older than kLogKeepSeconds are dropped.
    void Update() override;
    const char16_t* GetFontName() const override { return u"balloon_white"; }
    int32_t GetLineColour(int32_t) const override { return 1; }
    bool IsJumpTarget(const cMessageEntry&) const override { return false; }
    void JumpTo(const cMessageEntry&) override {}

    using cBaseMessageSystem::AddMessage;
    // The same with the player first, as the older callers pass it.
    void AddMessage(int32_t iPlayer, const char16_t* pText) { AddMessage(pText, iPlayer); }

};

cChatDialogSystem& GetChatDialogSystem();

struct GSOperatorEntry;
// chatlog_open, chatlog_close, scroll_chatlog_up, scroll_chatlog_down, show_chat_button
extern const GSOperatorEntry g_ChatLogFunctions[];
