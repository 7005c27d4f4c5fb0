// cUIMessageSystem: the game's on-screen messages. Every news line the
// player gets while playing is posted here: it is written to
// "Logs\messages.txt", may play a voice file, waits in the pending list, is
// shown for a while over the top of the game view (scrolling up and fading
// out), stays in the message log panel "RLI_MessageLog_Panel" for 300
// seconds of game time, and, with a map position or a link, is kept in the
// recent list that the cycle key (Space) walks.
//
// A message (cUIMessage) is the base's entry: its value (which picks the
// shown line's style, GetStyleOfValue) is kept as the entry's colour index
// and its link as the entry's value, so that the base keeps a message with a
// position or a link in the recent list and styles its line by its value.
// Categories: -1 political, -2 world event, -3 battle notification, -4
// rating, -5 vassal, -6 church, -7 siege, -8 supply, -9 other, 0 or more the
// ID of the tactical battle the message belongs to. The player options'
// message flags switch categories off; a category below -9 is always off.
//
// Save chunk "GameMessageSystem" (version 3, little-endian):
//   int32 version; int32 log count, each a text (int32 count of UTF-16
//   characters with the terminator, 0 for none, then the characters);
//   int32 pending count, each: int32 value, category, link, time, float x, y,
//   text; int32 recent count, each as a pending message; int32 shown count,
//   each: int32 offset, int32 style, text.
// Version 1 holds only the log, each text as an int32 length without the
// terminator, the characters and six int32 values (dropped); version 2 has
// shown lines without the style (style 2). A count below 0 or beyond what
// the chunk can hold, or a text past its end, fails the load: the entries
// read before it stay.
#pragma once

#include <cstdint>
#include <string>

#include "core/cDynArray.h"
#include "core/cLogFile.h"
#include "interface/cUIMessageEvent.h"
#include "net/cBaseMessageSystem.h"

class cByteReader;
class cByteWriter;
struct GSOperatorEntry;

using cUIMessage = cBaseMessageSystem::cMessageEntry;
using cUIMessageLine = cBaseMessageSystem::cShownLine;

// One row of gUIMessageEventTable: the text of an event type.
struct cUIMessageEventRow
{
    int32_t m_iType;
    const char16_t* m_pToken;
    int32_t m_iCategory;
    const char16_t* m_pVoice;
    int32_t m_iValue;
};
// The game event messages by type 0..22, ended by the row of type 23.
extern const cUIMessageEventRow gUIMessageEventTable[];

class cUIMessageSystem final : public cBaseMessageSystem
{
public:
    static constexpr int32_t kSaveVersion = 3;
    static constexpr int32_t kLogKeepSeconds = 300;
    static constexpr int32_t kLogRows = 5;
    // The panel origin while the player information panel is closed.
    static constexpr int32_t kAreaLeft = 0, kAreaTop = 50, kAreaWidth = 800;
    // The origin sits this far above the top of "PLIMessagePanel".
    static constexpr int32_t kPanelTopOffset = 26;
    static constexpr int32_t kVoiceVolume = 100;

    // The one system; it keeps the base's settings (5 lines, 100 ms on
    // screen, none kept for cycling, the log newest first).
    static cUIMessageSystem& Get();

    // The base's operations in slot order.
    void GetDisplayArea(int32_t& x, int32_t& y, int32_t& width) const override;
    const char16_t* GetLogDialogName() const override { return u"RLI_MessageLog_Panel"; }
    const char16_t* GetScrollUpButtonName() const override { return u"RLI_MessageLog_Up"; }
    const char16_t* GetScrollDownButtonName() const override { return u"RLI_MessageLog_Down"; }
    const char16_t* GetLogListName() const override { return u"RLI_MessageLog_List"; }
    int32_t GetLogVisibleRows() const override { return kLogRows; }
    // Once per server tick: the base's update, then the log texts older than
    // kLogKeepSeconds leave the log, and the panel's list is refilled.
    void Update() override;
    const char16_t* GetFontName() const override { return u"balloon_white"; }
    int32_t GetLineColour(int32_t value) const override { return GetStyleOfValue(value); }
    bool IsJumpTarget(const cMessageEntry& message) const override { return CanCycleTo(message); }
    void JumpTo(const cMessageEntry& message) override { CycleTo(message); }

    // Left, top and width of the message area: over "PLIMessagePanel" while
    // "pli_dlg" is open (26 pixels above its top), else 0, 50, 800.
    void GetPanelOrigin(int32_t& x, int32_t& y, int32_t& width) const;
    // The style of a message's value: 0 -> 1, 1 -> 3, 2 -> 2, any other -> 4.
    static int32_t GetStyleOfValue(int32_t value);
    // A message whose position lies on the current map, and that belongs to
    // the view shown: a battle message while its battle is the current one,
    // any other while the kingdom map is current.
    bool CanCycleTo(const cUIMessage& message) const;
    // Centres the current map's view on the message's position.
    void CycleTo(const cUIMessage& message);

    // Posts a message: a text token (bToken) whose phrase is filled from the
    // keyword values, or a plain text (cut to 259 characters); its category,
    // map position (x, y) or null, voice file or null, value and link (-1
    // none). It is written to the message log file in any case; a message of
    // a switched-off category, or a battle message while that battle is not
    // shown, goes no further.
    void PostUIMessage(const char16_t* pText, bool bToken, int32_t iCategory = -2, const float* pPosition = nullptr,
                       const char16_t* pVoice = nullptr, int32_t iValue = 0, int32_t iLink = -1);
    // A game event message of the server, shown when the local user's house
    // is among its recipients: its pairs set the keyword values, then its
    // table row's token is posted.
    void PostEventMessage(const cUIMessageEvent& event);

    // Empties every list.
    void Clear() { ClearAll(); }

    // The chunk "GameMessageSystem".
    void Save(cByteWriter& out) const;
    // Empties everything, then reads the chunk; false (with the entries read
    // before the fault kept) for a bad version, count or text.
    bool Load(cByteReader& in);

    // "Logs\messages.txt", started with the game object's logs and closed
    // again: every writer appends to it.
    cLogFile m_Log;
};

// messagelog_open, messagelog_close, scroll_messagelog_up,
// scroll_messagelog_down, messagelog_delete_selected,
// UIMessagesSetTimeOnScreen, UIMessagesSetMaxNumberOnScreen,
// UIMessagesSetNumberToCycleThrough
extern const GSOperatorEntry g_MessageLogFunctions[];

// The text colours (32-bit ARGB) of the interface's messages and screens,
// filled once at start-up by InitTextColorTable.
extern cDynArray<uint32_t> gTextColors;
// Empties the table and appends the fixed colours, each only once; the fonts'
// colour codes then choose from it.
void InitTextColorTable();
