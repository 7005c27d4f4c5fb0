/*
 * Keeps a hash table from scenario text keys to text tokens and puts the resolved texts into
 * dialog items. Loading hands the cells to ReadCell one at a time, which pairs column 0 with
 * column 1 and enters the pair through AddRecord. A lookup runs the other way: GetText builds the
 * key, FindToken finds its token and the dialog system turns that into text. The end-of-game popup
 * and the script operators share the one table of GetScenarioTextDB, so LoadScenarioTexts has to
 * run before they can find a keyed text.
 */
#include "scenario/cScenarioTextDB.h"

#include "client/cClientGame.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "houses/cPlayer.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioGoalList.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kErrorUnderflow = 6;
const char16_t* const kMissingText = u"T_Missing_Scenario_Text";
const char16_t* const kGameOutToken = u"T_ClientGameOutText";
const char* const kTableFile = "Scenarios\\ScenarioText.txt";

// Indexed by the text kind, so the order must follow the enum values 0 to 4. Kind 5 has no entry
// here; GetText answers it before indexing.
const char16_t* const kKeyWords[] = {u"NAME_TEXT", u"INTRO_TEXT", u"WIN_TEXT", u"LOSE_TEXT", u"DEBRIEF_TEXT"};

int32_t BucketOf(int32_t iHash)
{
    // The unsigned casts keep the index in range for negative hashes: -2 becomes 4294967294, which
    // gives bucket 40, where a signed remainder would give -2.
    return int32_t(uint32_t(iHash) % uint32_t(cScenarioTextDB::kBuckets));
}

const char16_t* LocalHouseName()
{
    // The house is matched by player id, not by its slot number; null when no house has the local
    // player's id.
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        if (const cPlayer* p = gGame.GetPlayer(i); p && p->GetPlayerId() == gGame.m_User.m_iPlayerID)
            return p->GetName();
    return nullptr;
}

DlgItem* FindNamedItem(const char16_t* pName)
{
    return g_pDlgSys && pName ? g_pDlgSys->FindItem(pName, false) : nullptr;
}
}  // namespace

cScenarioTextDB& GetScenarioTextDB()
{
    static cScenarioTextDB s_Table;
    return s_Table;
}

int32_t cScenarioTextDB::HashKey(const char16_t* pKey)
{
    uint32_t h = 0;
    // Lower-casing here must agree with the caseless compare in FindToken, or equal keys would
    // land in different buckets. "ab" and "AB" both give 97 * 131 + 98 = 12805. Long keys wrap
    // around, which unsigned arithmetic allows.
    for (const char16_t* p = pKey; p && *p; ++p)
        h = h * 131u + uint32_t(WToLower(*p));
    const int32_t result = int32_t(h);
    return result == -1 ? 1 : result;
}

const char16_t* cScenarioTextDB::FindToken(const char16_t* pKey) const
{
    if (!pKey)
        return nullptr;
    std::u16string key(pKey);
    // Cut to the length AddRecord stores, so an overlong key still finds its record; two keys that
    // differ only after 255 characters count as one.
    if (key.size() > kMaxKey)
        key.resize(kMaxKey);
    const int32_t hash = HashKey(key.c_str());
    // The stored hash rules out most records before the string compare. The pointer returned
    // belongs to the record and dies with it in ClearRecords.
    for (const Record* p = m_Buckets[BucketOf(hash)].get(); p; p = p->m_pNext.get())
        if (p->m_iHash == hash && WStrICmp(p->m_Key, key) == 0)
            return p->m_Text.c_str();
    return nullptr;
}

const char16_t* cScenarioTextDB::GetText(const char16_t* pScenario, int32_t iKind, bool bPerHouse) const
{
    if (!pScenario || iKind < 0 || iKind > eScenarioTextTypes_GameOut)
        return nullptr;
    if (iKind == eScenarioTextTypes_GameOut)
        return DlgSys::GetTokenText(kGameOutToken);
    std::u16string key;
    if (bPerHouse)
    {
        const char16_t* pHouse = LocalHouseName();
        // Without a local house the name part is empty, as in "Vael__WIN_TEXT". A missing
        // per-house key does not fall back to the key without a house.
        key = WFormat(u"%s_%s_%s", pScenario, pHouse ? pHouse : u"", kKeyWords[iKind]);
    }
    else
        key = WFormat(u"%s_%s", pScenario, kKeyWords[iKind]);
    const char16_t* pToken = FindToken(key.c_str());
    return pToken ? DlgSys::GetTokenText(pToken) : nullptr;
}

void cScenarioTextDB::AddRecord(const std::u16string& key, const std::u16string& text)
{
    // Records are put at the head of their chain, so without this check a later duplicate would
    // hide the first row.
    if (FindToken(key.c_str()))
        return;
    auto pRecord = std::make_unique<Record>();
    pRecord->m_Key = key.substr(0, kMaxKey);
    pRecord->m_iHash = HashKey(pRecord->m_Key.c_str());
    pRecord->m_Text = text;
    std::unique_ptr<Record>& head = m_Buckets[BucketOf(pRecord->m_iHash)];
    // The old chain must move into the new record before head is overwritten, since assigning to
    // head deletes whatever it still owns.
    pRecord->m_pNext = std::move(head);
    head = std::move(pRecord);
    ++m_iCount;
}

void cScenarioTextDB::ClearRecords()
{
    for (auto& head : m_Buckets)
        while (head)
            head = std::move(head->m_pNext);   // one record at a time, no deep recursion
    m_iCount = 0;
}

bool cScenarioTextDB::ReadCell(int32_t column, const char* cell)
{
    if (column == 0)
    {
        // Kept in a member because the token arrives in a separate call. A row that ends after its
        // key adds no record.
        m_RowKey = Cp1252ToU16(cell);
        if (m_RowKey.size() > kMaxKey)
            m_RowKey.resize(kMaxKey);
    }
    else if (column == 1)
        AddRecord(m_RowKey, Cp1252ToU16(cell));
    return true;
}

bool cScenarioTextDB::LoadTable(const char* pFileName)
{
    // A key left over from an earlier load must not pair up with a column 1 cell of this one.
    m_RowKey.clear();
    return Load(pFileName);
}

bool cScenarioTextDB::LoadTableText(const uint8_t* pData, size_t size)
{
    m_RowKey.clear();
    return LoadText(pData, size);
}

bool LoadScenarioTexts()
{
    cScenarioTextDB& table = GetScenarioTextDB();
    // The first entry of a key wins, so old records left in place would block the new rows. A load
    // that fails does not bring them back.
    table.ClearRecords();
    return table.LoadTable(kTableFile);
}

void SetItemScenarioText(const char16_t* pItemName, const char16_t* pScenario, int32_t iKind)
{
    DlgItem* pItem = FindNamedItem(pItemName);
    if (!pItem || pItem->GetItemType() != DLG_KIND_TEXTBOX)
        return;
    if (const char16_t* pText = GetScenarioTextDB().GetText(pScenario, iKind, false))
        pItem->SetText(pText, false, true);
    else
        pItem->SetText(kMissingText, true, true);
}

bool ShowEndGamePopup(const char16_t* pScenarioName, int32_t iEndType)
{
    const cGameClock& clock = gGame.m_Clock;
    const bool bBattleOnly = (gGame.m_uFlags & GAME_FLAG_BATTLE_ONLY) != 0;
    const double ticks = bBattleOnly ? double(clock.m_iBattleTickCount) : double(GetServerGame().m_iTick);
    // The cast drops the fraction: 250 ticks of 0.25 seconds are 62.5, recorded as 62.
    g_dGameEndTime = double(int64_t(ticks * clock.m_dSecondsPerTick));

    // The end type serves directly as the text kind, so 2 looks up the win text and 3 the lose
    // text.
    const char16_t* pText = GetScenarioTextDB().GetText(pScenarioName, iEndType, true);
    if (!pText)
    {
        if (bBattleOnly)
        {
            if (g_pClientGame)
                g_pClientGame->ShowBattleScoringScreen(true);
        }
        else
            gGame.ShowScoringScreen();
        return true;
    }
    if (iEndType != eScenarioTextTypes_GameOut)
    {
        // A popup that is already open is kept, but its text is still replaced below.
        if (!IsDialogOpen(u"EndGamePopUp"))
            OpenGameDialog(u"EndGamePopUp");
        if (DlgItem* pBox = FindNamedItem(u"PopUpWinLoseTextbox"); pBox && pBox->GetItemType() == DLG_KIND_TEXTBOX)
            pBox->SetText(pText, false, true);
    }
    return true;
}

// ----- script operators --------------------------------------------------------------

namespace
{
// The n operands are there; error 6 otherwise.
bool HasOperands(GSInterpreter* p, int32_t n)
{
    // Checked before the first pop, so a call with too few operands leaves the stack as it was.
    if (p->OperandCount() >= n)
        return true;
    p->RaiseErrorCode(kErrorUnderflow);
    return false;
}

// Pops the strings (last pushed first into the last slot); false (error 14
// reported) when one of them is no string, or when an earlier pop failed (bOk
// clear). Every operand is popped either way.
bool PopStrings(GSInterpreter* p, std::u16string* const* ppOut, int32_t n, bool bOk = true)
{
    bool bAll = bOk;
    // The loop goes on after a failed pop so that the operator's operands all leave the stack.
    for (int32_t i = n - 1; i >= 0; --i)
    {
        const char16_t* pText = p->PopString();
        if (pText)
            *ppOut[i] = pText;
        bAll = bAll && pText;
    }
    return bAll;
}

// item scenario kind displayscenariotext
int32_t SF_displayscenariotext(GSInterpreter* p)
{
    if (!HasOperands(p, 3))
        return 0;
    int32_t kind = 0;
    // The kind was pushed last and comes off first. Its result is passed on rather than tested
    // here, so the two strings are popped even when it is no integer.
    const bool bKind = p->PopInteger(kind);
    std::u16string item, scenario;
    std::u16string* const kOut[] = {&item, &scenario};
    if (!PopStrings(p, kOut, 2, bKind))
        return 0;
    DlgItem* pItem = FindNamedItem(item.c_str());
    if (!pItem)
        return 0;
    // A kind outside 0 to 5 gives null as a missing key does, and so shows the missing-text token.
    if (const char16_t* pText = GetScenarioTextDB().GetText(scenario.c_str(), kind, false))
        pItem->SetText(pText, false, true);
    else
        pItem->SetText(kMissingText, true, true);
    return 0;
}

int32_t ShowTextOfKind(GSInterpreter* p, int32_t iKind)
{
    if (!HasOperands(p, 2))
        return 0;
    std::u16string item, scenario;
    std::u16string* const kOut[] = {&item, &scenario};
    if (PopStrings(p, kOut, 2))
        SetItemScenarioText(item.c_str(), scenario.c_str(), iKind);
    return 0;
}

// item scenario ShowWinTextOnScoringScreen
int32_t SF_ShowWinTextOnScoringScreen(GSInterpreter* p)
{
    return ShowTextOfKind(p, eScenarioTextTypes_Win);
}

// item scenario ShowLoseTextOnScoringScreen
int32_t SF_ShowLoseTextOnScoringScreen(GSInterpreter* p)
{
    return ShowTextOfKind(p, eScenarioTextTypes_Lose);
}

// editbox text ShowScenarioNameOnScoringScreen
int32_t SF_ShowScenarioNameOnScoringScreen(GSInterpreter* p)
{
    if (!HasOperands(p, 2))
        return 0;
    std::u16string item, text;
    std::u16string* const kOut[] = {&item, &text};
    if (!PopStrings(p, kOut, 2))
        return 0;
    // The operand itself is shown, with no table lookup, and only an edit box takes it.
    if (DlgItem* pItem = FindNamedItem(item.c_str()); pItem && pItem->GetItemType() == DLG_KIND_EDITBOX)
        pItem->SetText(text.c_str(), false, true);
    return 0;
}
}  // namespace

// The header declares both arrays without a length, so the null entry marks the end and must stay
// last.
const GSOperatorEntry g_ScenarioTextFunctions[] = {
    {"displayscenariotext", SF_displayscenariotext},
    {"ShowWinTextOnScoringScreen", SF_ShowWinTextOnScoringScreen},
    {"ShowLoseTextOnScoringScreen", SF_ShowLoseTextOnScoringScreen},
    {"ShowScenarioNameOnScoringScreen", SF_ShowScenarioNameOnScoringScreen},
    {nullptr, nullptr},
};

const GSConstantEntry g_ScenarioTextConstants[] = {
    {"eScenarioText_KeyName", eScenarioText_KeyName},
    {"eScenarioTextTypes_Intro", eScenarioTextTypes_Intro},
    {"eScenarioTextTypes_Win", eScenarioTextTypes_Win},
    {"eScenarioTextTypes_Lose", eScenarioTextTypes_Lose},
    {"eScenarioTextTypes_Debrief", eScenarioTextTypes_Debrief},
    {nullptr, 0},
};
