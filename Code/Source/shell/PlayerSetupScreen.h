// The network game's player setup screen ("Multiplayer_Player_Setup_Dlg"):
// every player picks a house of the scenario, a heraldry and a noble
// portrait, sees the others' choices in up to eight rows, chats, and the host
// starts the game for everybody. With it the chat lines of the front-end
// rooms, the host's kick dialog and "Waiting_For_Player_X". The screen's
// steps are operations of the front end in use (cMultiplayerInterface);
// their state lives here for the whole run.
#pragma once

#include <cstdint>

class DlgItem;
class cHouseHeraldry;
struct GSOperatorEntry;

// The staging room's Go leads here: the player setup of the front end in use
// opens (the host's with its Go button). Nothing without a front end.
void OpenMultiplayerPlayerSetup(bool host);

// The cached shield of network slot 0..19 (null for another number).
cHouseHeraldry* GetSlotHeraldry(int32_t slot);
// The setup screen's noble index: -1 at start, then the portrait shown.
int32_t GetSetupNobleIndex();
void SetSetupNobleIndex(int32_t index);
// The next (+1) or previous (-1) noble profile, wrapping round the list; the
// noble list selects it. The new index.
int32_t StepSetupPortrait(int32_t step);
// The local machine's network slot on the setup screen: 0 on the host, the
// slot the server gave a client.
int32_t SetupLocalSlot();
// Marks the first client connection holding the network slot to be dropped;
// false when none holds it.
bool KickNetSlot(int32_t slot);

// The start of a network game: every used slot's house takes the slot's
// colour, pattern and trim, and the local user the house of its own slot.
void ApplySlotsToHouses();

// The shield of the house whose ID is the item's info value: nothing for -1,
// the default shield when no network slot holds the house (or no house has
// the ID), else the holder's heraldry; the house's name as the item's help.
int32_t DrawHouseShieldOfItem(DlgItem* pItem);

// The chat entry box and the chat log of the screen that is open (room kind
// 0 or 1 the title room, 2 the staging room or the player setup, -1 whichever
// is open); null when none.
const char16_t* FindChatEntryBoxName();
const char16_t* FindChatLogName(int32_t roomKind);

// The samples of the network statistics overlay (DrawNetStats): the time of
// the last one and kilobits per second sent and received, with the largest
// values seen.
struct NetStatsSample
{
    uint32_t m_uLastSampleMs = 0;
    double m_fSentKbps = 0.0;
    double m_fReceivedKbps = 0.0;
    double m_fMaxSentKbps = -268435456.0;
    double m_fMaxReceivedKbps = -268435456.0;
};
NetStatsSample& GetNetStatsSample();

extern const GSOperatorEntry g_PlayerSetupScreenFunctions[];
