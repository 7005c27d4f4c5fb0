/*
 * Turns game events and direct posts into on-screen messages and log lines, and saves and restores
 * that state. An event gathers recipients and keyword pairs; PostEventMessage matches it to a
 * table row, drops it unless the user is a recipient, sets its keywords and hands over to
 * PostUIMessage, which filters, plays a voice, adds a log line and queues the message. Save and
 * Load walk the same lists in one fixed order, Load also accepting older layouts. The rest is
 * script functions that adjust the shared message system, and the text colour table.
 */
#include "interface/cUIMessageSystem.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/GSObject.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "dialog/ResFont.h"
#include "houses/cPlayer.h"
#include "interface/PhraseKeywords.h"
#include "interface/cSecondaryInfoPanel.h"
#include "maps/cBaseMap.h"
#include "platform/win/WinApi.h"
#include "shell/GameInfo.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

namespace
{
constexpr const char16_t* kLogFileName = u"Logs\\messages.txt";
constexpr const char16_t* kPlayerInfoDialog = u"pli_dlg";
constexpr const char16_t* kPlayerInfoMessagePanel = u"PLIMessagePanel";
constexpr int32_t kTextChars = cBaseMessageSystem::kMaxTextLength + 1;
// A shown line of a version 2 chunk has no style of its own.
constexpr int32_t kOldShownStyle = 2;
// Version 1 keeps six values after each log text.
constexpr int32_t kOldLogValues = 6;
// The least bytes a record takes in the chunk (its text counted as empty).
constexpr size_t kMinLogBytes = 4;
// Six four-byte fields and the length of an empty text, as WriteMessage lays them out; a field
// added there has to be counted here too.
constexpr size_t kMinMessageBytes = 7 * 4;
// Offset, style and text length. A version 2 record lacks the style, so Load takes 4 off this.
constexpr size_t kMinShownBytes = 3 * 4;
}  // namespace

// PostEventMessage searches by type, so the rows may stand in any order, but the kNoType row must
// stay last because it ends the search. Every category here is negative, so none of these messages
// is tied to a battle ID.
const cUIMessageEventRow gUIMessageEventTable[] = {
    {0, u"T_MessageEngaged", -3, nullptr, 0},
    {1, u"T_MessageBattleVictory", -3, nullptr, 0},
    {2, u"T_MessageArmyDefeated", -3, nullptr, 0},
    {3, u"T_Message_ArmyDisembarked", -2, nullptr, 2},
    {4, u"T_Message_ArmyReachedDestination", -2, nullptr, 2},
    {5, u"T_Message_ArmyStartForaging", -8, nullptr, 2},
    {6, u"T_Message_ArmyStopForaging", -8, nullptr, 2},
    {7, u"T_MessageArmyMerged", -2, nullptr, 2},
    {8, u"T_MessageGainRegion", -3, nullptr, 2},
    {9, u"T_MessageLoseRegion", -3, nullptr, 2},
    {10, u"T_Message_LoseCityOrCastle", -3, nullptr, 2},
    {11, u"T_Message_CastleLostKnight", -2, nullptr, 2},
    {12, u"T_Message_ParcelPillaged", -2, nullptr, 2},
    {13, u"T_MessageBecomeKing", -1, nullptr, 1},
    {14, u"T_MessageBecomeKing_Other", -1, nullptr, 1},
    {15, u"T_Message_ParcelRazed", -2, nullptr, 2},
    {16, u"T_Cannot_Merge_In_Combat", -2, nullptr, 0},
    {17, u"T_Cannot_Merge_At_This_Time", -2, nullptr, 0},
    {18, u"T_Cannot_Merge_Garrison", -2, nullptr, 0},
    {19, u"T_Mediator_Saved_Knight", -2, nullptr, 1},
    {20, u"T_Knight_Deserted", -2, nullptr, 0},
    {21, u"T_Vassal_Army_Disbanded", -2, nullptr, 0},
    {22, u"T_Safely_Retreated", -2, nullptr, 2},
    {cUIMessageEvent::kNoType, nullptr, 0, nullptr, 0},
};

// ---------------------------------------------------------------------------
// cUIMessageEvent

void cUIMessageEvent::InitType(int32_t iType)
{
    *this = cUIMessageEvent();
    // Set after the reset above, which would otherwise put the type back to kNoType.
    m_iType = iType;
}

void cUIMessageEvent::AddRecipient(int32_t iPlayer)
{
    if (iPlayer == kAllHumanHouses)
    {
        // Emptying the slots first means the human houses replace earlier recipients instead of
        // joining them. The recursive calls pass list indexes from 0 up, so they never come back
        // into this branch; a ninth house would find no free slot and be dropped.
        std::fill(std::begin(m_iRecipients), std::end(m_iRecipients), -1);
        for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
            if (const cPlayer* pHouse = gGame.GetPlayer(i);
                pHouse && !pHouse->IsComputerControlled() && pHouse->IsInGame())
                AddRecipient(i);
        return;
    }
    // This test has to cover all slots before the search for a free one. After a removal the slots
    // may be {-1, 4, ...}; adding 4 without it would fill slot 0 and list the house twice.
    if (IsRecipient(iPlayer))
        return;
    for (int32_t& slot : m_iRecipients)
        if (slot == -1)
        {
            slot = iPlayer;
            return;
        }
}

void cUIMessageEvent::RemoveRecipient(int32_t iPlayer)
{
    // The slots are not closed up, so a gap can stand before used slots; AddRecipient fills the
    // first gap again.
    for (int32_t& slot : m_iRecipients)
        if (slot == iPlayer)
            slot = -1;
}

bool cUIMessageEvent::IsRecipient(int32_t iPlayer) const
{
    // Since -1 marks an empty slot, searching for it would succeed on any event with a free slot;
    // the guard makes "no player" never a recipient.
    return iPlayer != -1 && std::find(std::begin(m_iRecipients), std::end(m_iRecipients), iPlayer) !=
                                std::end(m_iRecipients);
}

bool cUIMessageEvent::HasHumanRecipient() const
{
    // Unlike AddRecipient's kAllHumanHouses case, this does not ask whether the house is still in
    // the game, so a human house that is out still counts.
    for (const int32_t id : m_iRecipients)
        if (const cPlayer* pHouse = id >= 0 ? gGame.GetPlayer(id) : nullptr; pHouse && !pHouse->IsComputerControlled())
            return true;
    return false;
}

void cUIMessageEvent::AddKeywordValue(int32_t iIndex, int32_t iValue)
{
    // Working from the clamped count keeps the write inside the array whatever the public field
    // holds: a count of -3 stores the pair at index 0 and leaves a count of 1.
    const int32_t n = GetKeywordCount();
    if (n >= kMaxKeywords)
        return;
    m_Keywords[n][0] = iIndex;
    m_Keywords[n][1] = iValue;
    m_iKeywordCount = n + 1;
}

int32_t cUIMessageEvent::GetKeywordCount() const { return std::clamp(m_iKeywordCount, 0, kMaxKeywords); }

void cUIMessageEvent::ApplyKeywordValues() const
{
    for (int32_t i = 0; i < GetKeywordCount(); ++i)
        SetKeywordValue(m_Keywords[i][0], m_Keywords[i][1]);
}

// ---------------------------------------------------------------------------
// cUIMessageSystem

cUIMessageSystem& cUIMessageSystem::Get()
{
    static cUIMessageSystem s_System;
    return s_System;
}

void cUIMessageSystem::GetDisplayArea(int32_t& x, int32_t& y, int32_t& width) const { GetPanelOrigin(x, y, width); }

void cUIMessageSystem::GetPanelOrigin(int32_t& x, int32_t& y, int32_t& width) const
{
    // The fixed area is the fallback: it stands when the player info dialog is closed or its
    // message panel is not found.
    x = kAreaLeft, y = kAreaTop, width = kAreaWidth;
    if (!IsDialogOpen(kPlayerInfoDialog))
        return;
    if (const DlgItem* pPanel = g_pDlgSys->FindItem(kPlayerInfoMessagePanel, false))
    {
        const RECT& r = pPanel->GetRect();
        x = r.left, y = r.top - kPanelTopOffset, width = r.right - r.left;
    }
}

int32_t cUIMessageSystem::GetStyleOfValue(int32_t value)
{
    // The mapping is not in step with the numbers: 1 gives style 3 while 2 gives style 2. Any
    // other value, negative ones included, gives 4.
    switch (value)
    {
    case 0: return 1;
    case 1: return 3;
    case 2: return 2;
    default: return 4;
    }
}

bool cUIMessageSystem::CanCycleTo(const cUIMessage& message) const
{
    const cBaseMap* pMap = gGame.GetCurrentMap();
    if (!pMap)
        return false;
    float tileX = 0.0f, tileY = 0.0f;
    pMap->GetTileSize(tileX, tileY);
    const float right = float(pMap->GetWidthInTiles()) * tileX;
    const float bottom = float(pMap->GetHeightInTiles()) * tileY;
    // The far edges are exclusive: with 100 tiles of 32 units, x = 3199 passes and x = 3200 fails.
    // Because the whole range test is negated, a NaN coordinate is refused as well.
    if (!(message.m_fX >= 0.0f && message.m_fX < right && message.m_fY >= 0.0f && message.m_fY < bottom))
        return false;
    // A category of 0 or more is a battle ID, and its position only means something on that
    // battle's map. Negative categories belong to the kingdom map.
    if (message.m_iCategory >= 0)
        return gGame.IsCombatMapCurrent() && gGame.m_iBattleId == message.m_iCategory;
    return gGame.IsKingdomMapCurrent();
}

void cUIMessageSystem::CycleTo(const cUIMessage& message)
{
    // The position is not checked here; CanCycleTo is the test that it lies on the current map.
    if (cBaseMap* pMap = gGame.GetCurrentMap())
        pMap->CenterViewOn(message.m_fX, message.m_fY);
}

void cUIMessageSystem::PostUIMessage(const char16_t* pText, bool bToken, int32_t iCategory, const float* pPosition,
                                     const char16_t* pVoice, int32_t iValue, int32_t iLink)
{
    // The message is built completely before any filter, because the log file below receives it
    // even when the player never sees it.
    cUIMessage message;
    if (bToken)
    {
        char16_t text[kTextChars] = {};
        GetPhraseText(pText, text, kTextChars);
        message.m_Text = text;
    }
    else
        message.m_Text = CopyBounded(pText);
    if (pPosition)
        message.m_fX = pPosition[0], message.m_fY = pPosition[1];
    // The parameter names and the fields cross over: iLink is kept in m_iValue and iValue in
    // m_iColour.
    message.m_iCategory = iCategory;
    message.m_iValue = iLink;
    message.m_iColour = iValue;
    message.m_iGameTime = GetGameSeconds();

    LogPrintf(kLogFileName, u"a", u"(Tick %d): %s\n", int32_t(gGame.m_Clock.m_iTickCount), message.m_Text.c_str());

    // From here on a message can be dropped. A category without a flag index, or one whose flag is
    // off, gets no voice, no log line and no place in the queue.
    const int32_t flag = MessageTypeToFlagIndex(iCategory);
    if (flag < 0 || !gGameInfo.m_MessageFlags[flag])
        return;
    // A battle's message is dropped while the kingdom map is current or another battle is open, so
    // a message for battle 3 passes only when m_iBattleId is 3 and the kingdom map is not current.
    if (iCategory >= 0 && (gGame.IsKingdomMapCurrent() || gGame.m_iBattleId != iCategory))
        return;

    if (gGameInfo.m_bMessageVoiceOn && pVoice)
    {
        cSoundManager& sound = GetSoundManager();
        // Off the kingdom map, the voice is placed in the world only for a battle message that has
        // a position; the others play without one.
        if (gGame.IsKingdomMapCurrent())
            sound.PlayRealmSoundFile(pVoice, kVoiceVolume);
        else if (iCategory < 0 || !pPosition)
            sound.PlayBattleSoundFile(pVoice, kVoiceVolume);
        else
            sound.PlaySoundAtPosition(pVoice, message.m_fX, message.m_fY, 0.0f, 0.0f);
    }

    // Must come before the move below, which takes the text out of the message.
    m_LogTexts.push_back(FormatTimeStamp(message.m_iGameTime) + message.m_Text);
    RefreshLogList();
    m_Pending.push_back(std::move(message));
}

void cUIMessageSystem::PostEventMessage(const cUIMessageEvent& event)
{
    const cUIMessageEventRow* pRow = gUIMessageEventTable;
    while (pRow->m_iType != cUIMessageEvent::kNoType && pRow->m_iType != event.m_iType)
        ++pRow;
    // An event whose own type is kNoType also stops at the last row and is dropped here.
    if (pRow->m_iType == cUIMessageEvent::kNoType || !event.IsRecipient(gGame.m_User.m_iPlayerID))
        return;
    // The keyword values have to be set before PostUIMessage, which fetches the phrase text that
    // they fill.
    event.ApplyKeywordValues();
    PostUIMessage(pRow->m_pToken, true, pRow->m_iCategory, event.GetPosition(), pRow->m_pVoice, pRow->m_iValue, -1);
}

void cUIMessageSystem::Update()
{
    // The list is refreshed last so that it shows the log after old lines have been pruned.
    cBaseMessageSystem::Update();
    PruneLogTexts(kLogKeepSeconds);
    RefreshLogList();
}


// ---------------------------------------------------------------------------
// the chunk "GameMessageSystem"

namespace
{
void WriteMessage(cByteWriter& out, const cUIMessage& m)
{
    // ReadMessage reads the fields in exactly this order; changing one side alone makes saved
    // chunks unreadable.
    out.WriteS32(m.m_iColour);
    out.WriteS32(m.m_iCategory);
    out.WriteS32(m.m_iValue);
    out.WriteS32(m.m_iGameTime);
    out.WriteF32(m.m_fX);
    out.WriteF32(m.m_fY);
    out.WriteText(m.m_Text);
}

// A text of the chunk, cut to the length a message keeps.
bool ReadText(cByteReader& in, std::u16string& text)
{
    if (!in.ReadText(text))
        return false;
    // The cut comes after the whole text has been read, so the reader already stands at the next
    // record.
    if (text.size() > size_t(cBaseMessageSystem::kMaxTextLength))
        text.resize(size_t(cBaseMessageSystem::kMaxTextLength));
    return true;
}

bool ReadMessage(cByteReader& in, cUIMessage& m)
{
    in.ReadS32(m.m_iColour);
    in.ReadS32(m.m_iCategory);
    in.ReadS32(m.m_iValue);
    in.ReadS32(m.m_iGameTime);
    in.ReadF32(m.m_fX);
    in.ReadF32(m.m_fY);
    // One check covers the six reads above, whose own results are ignored.
    return !in.Failed() && ReadText(in, m.m_Text);
}

// A record count that the bytes left can hold, each record taking at least
// minBytes; false for a negative or larger count.
bool ReadCount(cByteReader& in, size_t minBytes, int32_t& count)
{
    // Dividing the bytes left avoids the overflow that multiplying a damaged count could cause.
    // With 100 bytes left and 28 per message, a count of 3 passes and 4 is refused before any
    // record is read.
    return in.ReadS32(count) && count >= 0 && size_t(count) <= in.Remaining() / minBytes;
}

// A count and that many messages appended to the list.
template <class tList> bool ReadMessages(cByteReader& in, tList& list)
{
    int32_t count = 0;
    if (!ReadCount(in, kMinMessageBytes, count))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        cUIMessage m;
        if (!ReadMessage(in, m))
            return false;
        // Messages read before a failure stay in the list.
        list.push_back(std::move(m));
    }
    return true;
}
}  // namespace

void cUIMessageSystem::Save(cByteWriter& out) const
{
    // Version, log texts, pending messages, entry log, shown lines: Load depends on this order. A
    // new or changed field needs a higher kSaveVersion and a branch in Load for the older layout.
    out.WriteS32(kSaveVersion);
    out.WriteS32(int32_t(m_LogTexts.size()));
    for (const std::u16string& text : m_LogTexts)
        out.WriteTextOrNone(text);
    out.WriteS32(int32_t(m_Pending.size()));
    for (const cUIMessage& m : m_Pending)
        WriteMessage(out, m);
    out.WriteS32(int32_t(m_EntryLog.size()));
    for (const cUIMessage& m : m_EntryLog)
        WriteMessage(out, m);
    out.WriteS32(int32_t(m_Shown.size()));
    for (const cUIMessageLine& line : m_Shown)
    {
        // Alpha and expiry are left out; Load sets them afresh.
        out.WriteS32(line.m_iOffset);
        out.WriteS32(line.m_iColour);
        out.WriteText(line.m_Text);
    }
}

bool cUIMessageSystem::Load(cByteReader& in)
{
    // Clearing first means that a failed load never leaves the earlier game's messages behind,
    // though it may leave part of the new ones.
    ClearAll();
    int32_t version = 0, count = 0;
    if (!in.ReadS32(version) || version < 1 || version > kSaveVersion)
        return false;

    if (!ReadCount(in, kMinLogBytes, count))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        std::u16string text;
        if (version == 1)
        {
            int32_t length = 0;
            // Characters take two bytes each, hence the division by 2.
            if (!in.ReadS32(length) || length < 0 || size_t(length) > in.Remaining() / 2)
                return false;
            for (int32_t c = 0; c < length; ++c)
            {
                uint16_t ch = 0;
                in.ReadU16(ch);
                // Characters past the limit are still read but not kept, so that the reader ends
                // up at the values that follow the text.
                if (size_t(c) < size_t(kMaxTextLength))
                    text.push_back(char16_t(ch));
            }
            if (!in.Skip(kOldLogValues * 4))
                return false;
        }
        else if (!ReadText(in, text))
            return false;
        m_LogTexts.push_back(std::move(text));
    }
    // A version 1 chunk holds nothing after the log texts.
    if (version == 1)
        return true;

    const bool bMessages = ReadMessages(in, m_Pending) && ReadMessages(in, m_EntryLog);
    // Set before the failure return, so the iterator matches the refilled list even when only part
    // of it was read.
    m_LogIterator = m_EntryLog.begin();
    if (!bMessages)
        return false;

    if (!ReadCount(in, version >= 3 ? kMinShownBytes : kMinShownBytes - 4, count))
        return false;
    const uint32_t now = timeGetTime();
    for (int32_t i = 0; i < count; ++i)
    {
        cUIMessageLine line;
        in.ReadS32(line.m_iOffset);
        line.m_iColour = kOldShownStyle;
        if (version >= 3)
            in.ReadS32(line.m_iColour);
        if (in.Failed() || !ReadText(in, line.m_Text))
            return false;
        line.m_iAlpha = 255;
        // timeGetTime counts from the start of Windows, so an expiry from another session would
        // mean nothing. A line with a negative offset expires at once; the others get the full
        // display time again, counted from the load.
        line.m_uExpiry = line.m_iOffset < 0 ? now : now + uint32_t(m_iTimeOnScreen);
        m_Shown.push_back(std::move(line));
    }
    return true;
}

// ---------------------------------------------------------------------------
// script functions

namespace
{
int32_t SF_messagelog_delete_selected(GSInterpreter*) { return 0; }

// The message log takes the place of the secondary info panel.
int32_t SF_messagelog_open(GSInterpreter*)
{
    // This runs on every call, so the panel closes even when the toggle then closes the log.
    GetSecondaryInfoPanel().Close();
    cUIMessageSystem::Get().ToggleLog();
    return 0;
}

// Seconds (an integer, fixed 8.8 or real) as milliseconds, truncated.
int32_t SF_UIMessagesSetTimeOnScreen(GSInterpreter* p)
{
    float seconds = 0.0f;
    // A value of 2.5 becomes 2500. When no number can be popped, the old setting stays; the two
    // functions below do the same.
    if (p->PopReal(seconds))
        cUIMessageSystem::Get().m_iTimeOnScreen = int32_t(double(seconds) * 1000.0);
    return 0;
}

int32_t SF_UIMessagesSetMaxNumberOnScreen(GSInterpreter* p)
{
    int32_t n = 0;
    if (p->PopInteger(n))
        cUIMessageSystem::Get().m_iMaxShownLines = n;
    return 0;
}

int32_t SF_UIMessagesSetNumberToCycleThrough(GSInterpreter* p)
{
    int32_t n = 0;
    if (p->PopInteger(n))
        cUIMessageSystem::Get().m_iMaxLogEntries = n;
    return 0;
}
}  // namespace

// The null entry marks the end and must stay last. Functions without arguments are bound straight
// to the message system's methods through the template.
const GSOperatorEntry g_MessageLogFunctions[] = {
    {"messagelog_open", SF_messagelog_open},
    {"messagelog_close", SF_MessageSystemOperation<cUIMessageSystem::Get, &cUIMessageSystem::CloseLog>},
    {"scroll_messagelog_up", SF_MessageSystemOperation<cUIMessageSystem::Get, &cUIMessageSystem::ScrollLogUp>},
    {"scroll_messagelog_down", SF_MessageSystemOperation<cUIMessageSystem::Get, &cUIMessageSystem::ScrollLogDown>},
    {"messagelog_delete_selected", SF_messagelog_delete_selected},
    {"UIMessagesSetTimeOnScreen", SF_UIMessagesSetTimeOnScreen},
    {"UIMessagesSetMaxNumberOnScreen", SF_UIMessagesSetMaxNumberOnScreen},
    {"UIMessagesSetNumberToCycleThrough", SF_UIMessagesSetNumberToCycleThrough},
    {nullptr, nullptr},
};

// ---------------------------------------------------------------------------
// text colours

cDynArray<uint32_t> gTextColors;

void InitTextColorTable()
{
    static const uint32_t kColors[] = {0xffffffff, 0xfff08700, 0xffffff00, 0xff00b2ff, 0xff33801a, 0xffff4c4c,
                                       0xffbd81ff, 0xff009cff, 0xff00d205, 0xffd6f601, 0xfff7b400, 0xff17cea5,
                                       0xff8686ff, 0xffcccccc, 0xff85ddff, 0xffff957e, 0xffbdc26e, 0xfffcf6d4};
    gTextColors.Clear();
    // The first occurrence of a colour keeps its place and repeats are skipped. The 18 colours are
    // all different, so table index and list position agree; adding a repeat would shift every
    // later colour down by one against this list.
    for (const uint32_t color : kColors)
    {
        bool bPresent = false;
        for (const uint32_t existing : gTextColors)
            bPresent = bPresent || existing == color;
        if (!bPresent)
            gTextColors.Add(color);
    }
    // The colour codes of the dialogs' texts choose from the same table.
    ResFont::SetTextColourTable(gTextColors.begin(), gTextColors.Count());
}
