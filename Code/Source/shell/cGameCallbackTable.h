// Game callbacks and deferred dialog calls.
//
// The scripts bind a script procedure to each of 72 numbered game events
// (CB_...) with setgamecallback; the code fires an event by number, which
// pushes the event's arguments on the game's interpreter and calls the bound
// procedure. An unbound event does nothing and pushes nothing.
//
// Events that open a question or a message must not run in the middle of a
// tick or an input message: they are queued as DialogCallRecords in the
// cDialogCallQueue, and the main loop runs one of them per frame (RunNext).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "core/GSObject.h"
#include "interface/PhraseKeywords.h"

inline constexpr int32_t kGameCallbackCount = 72;
inline constexpr int32_t kDialogCallMaxArgs = 10;

// Game event numbers.
enum : int32_t
{
    CB_MOUSE_HELP = 0,
    CB_UPDATE_TEXT = 0,
    CB_DISPLAYING_DLG = 1,
    CB_UNDOBUTTON = 1,
    CB_UPDATE_DIALOG,
    CB_DIALOG_QUEUE_CHECK_FRONT,
    CB_GENERIC,
    CB_WIN_LOSE,
    CB_OPEN_COMBAT_DIALOG,
    CB_ENTER_SINGLE_PLAYER_SETUP,
    CB_CLEAR_CE_COMPONENT_LIST,
    CB_PURCHASE_MERCENARY,
    CB_ASSIGN_VASSAL,
    CB_REMOVE_VASSAL,
    CB_PLVERIFY_DECLAREWAR,
    CB_PLVERIFY_WARN,
    CB_PLVERIFY_OFFERPEACE,
    CB_PLVERIFY_OFFERALLIANCE,
    CB_PLVERIFY_REQUESTHELP,
    CB_PLVERIFY_INVITEATTACK,
    CB_CLOSE_PLI,
    CB_SCENARIOEDITOR_REMOVE_CONTAINER,
    CB_ENTER_MULTIPANEL,
    CB_OPEN_START_DLG,
    CB_QUICK_SAVE,
    CB_OPEN_PLLEVEL,
    CB_OPEN_WITHDRAW_SURRENDER,
    CB_PLVERIFY_BREAKALLIANCE,
    CB_OPEN_CASTLE_EDITOR,
    CB_EXIT_STANDALONE_CASTLE_EDITOR,
    CB_EXIT_DRASK3_CASTLE_EDITOR,
    CB_EXIT_MAP_EDITOR,
    CB_EXIT_SCENARIO_EDITOR,
    CB_EXIT_VASSAL_EDITOR,
    CB_LOAD_SAVE_GAME,
    CB_OK_DIALOG,
    CB_HOST_END_SESSION,
    CB_HOST_EXIT_TO_MAIN_MENU_WARNING_DIALOG,
    CB_CLIENT_EXIT_TO_MAIN_MENU_DIALOG,
    CB_NONHOST_EXIT_TO_MAIN_MENU_DIALOG,
    CB_BATTLE_EXIT_TO_MAIN_MENU_DIALOG,
    CB_IMMEDIATE_EXIT_TO_MAIN_MENU_DIALOG,
    CB_IMMEDIATE_BATTLE_EXIT_TO_MAIN_MENU_DIALOG,
    CB_CREATE_NEW_CASTLE,
    CB_DELETE_NOBLE,
    CB_DELETE_SAVEGAME,
    CB_HOST_EXIT_GAME_DIALOG,
    CB_CLIENT_EXIT_GAME_DIALOG,
    CB_EXIT_GAME_DIALOG,
    CB_WITHDRAW_DIALOG,
    CB_SURRENDER_DIALOG,
    CB_POST_BATTLE_CAPTURED,
    CB_POST_BATTLE_CAPTIVES,
    CB_RANSOM_CAPTOR_DIALOG,
    CB_RANSOM_CAPTIVE_DIALOG,
    CB_LAST_HUMAN_PLAYER,
    CB_OVERWRITE_SAVEGAME,
    CB_OVERWRITE_CASTLE,
    CB_CASTLE_SAVEBEFORELOAD,
    CB_CASTLE_SAVEBEFOREEXITSTANDALONE,
    CB_CASTLE_SAVEBEFOREEXITQARV3,
    CB_LOAD_CASTLE,
    CB_DELETE_GS_PROFILE,
    CB_OPEN_RL_WITHDRAW_SURRENDER,
    CB_OPEN_REPLACE_RETAINER,
    CB_OPEN_KICK_PLAYER_DIALOG,
    CB_OPEN_SEND_MESSAGE,
    CB_OPEN_SEND_MESSAGE_TO_BUDDY,
    CB_ADD_TO_FRIEND_LIST,
    CB_REMOVE_FROM_FRIEND_LIST,
    CB_REC_BUDDY_REQ,
    CB_LOAD_GAME,
    CB_INVITE_PLAYER,
    CB_LOADING_ERROR_MISSING_CASTLE,
};
static_assert(CB_LOADING_ERROR_MISSING_CASTLE == kGameCallbackCount - 1);

// Argument types of a record and of a typed callback.
inline constexpr uint32_t kDialogArgInteger = 1;
inline constexpr uint32_t kDialogArgText = 8;

// One typed argument: an integer, or a wide text the holder owns.
struct DialogCallArg
{
    uint32_t m_uType = 0;
    int32_t m_iValue = 0;
    std::u16string m_Text;
};

struct DialogCallRecord
{
    DialogCallArg m_Args[kDialogCallMaxArgs];
    int32_t m_iArgCount = 0;
    int32_t m_iEvent = -1;
    int32_t m_Keywords[kPhraseKeywordCount] = {};
    bool m_bHasKeywords = false;   // the call was queued with a block of values

    // Every argument type 0, count 0, event -1, and the keyword values
    // copied from the block when one is given.
    void Init(const int32_t* pKeywords);
};

class cDialogCallQueue
{
public:
    void PushBack(std::unique_ptr<DialogCallRecord> pRecord);
    void PushFront(std::unique_ptr<DialogCallRecord> pRecord);
    std::unique_ptr<DialogCallRecord> PopFront();
    // False when a record of the number is queued and the number is 24 or 61
    // (and for 61 when the withdraw-or-surrender question is showing).
    bool CanQueueQuestion(int32_t iEvent) const;
    // Runs the first record, unless the queue is empty or the current dialog
    // is modal: its keyword values in force while its event is called.
    void RunNext();
    // Deletes every record.
    void Clear() { m_Records.clear(); }
    size_t Count() const { return m_Records.size(); }
    const DialogCallRecord* At(size_t i) const { return m_Records[i].get(); }

private:
    std::deque<std::unique_ptr<DialogCallRecord>> m_Records;
};

class cGameCallbackTable
{
public:
    cDialogCallQueue* m_pQueue = nullptr;
    GSObject m_Slots[kGameCallbackCount];

    bool IsBound(int32_t iEvent) const;
    void Bind(int32_t iEvent, const GSObject& procedure);
    void UnbindAll();
};

extern cGameCallbackTable g_GameCallbackTable;
extern cDialogCallQueue& g_DialogCallQueue;

// Pushes the integers and calls the event's procedure; false and nothing else
// when the event is unbound.
bool CallGameCallback(int32_t iEvent, const int32_t* pValues, int32_t iCount);
bool CallGameCallbackTyped(int32_t iEvent, const DialogCallArg* pArgs, int32_t iCount);
// Pushes a copy of the text and calls the procedure with the argument count.
bool CallGameCallbackWithText(int32_t iEvent, const char16_t* pText, int32_t iArgCount);
// Queues a call of the event with up to 10 integers; false when
// CanQueueQuestion refuses it.
bool QueueDialogCallback(int32_t iEvent, const int32_t* pKeywords, const int32_t* pValues, int32_t iCount,
                         bool bFront);
// Queues event 33 (CB_OK_DIALOG) with the text and the two flags.
void QueueMessageBoxCall(const char16_t* pText, bool bFlagA, bool bFlagB, const int32_t* pKeywords, bool bFront);

// setgamecallback, AddCallbackToDialogQueue
extern const GSOperatorEntry g_CallbackFunctions[];
