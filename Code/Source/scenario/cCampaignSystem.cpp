/*
 * Parses the campaign list with a state machine that is handed one cell at a time, then answers
 * which scenarios of a campaign are unlocked and whether the one being played unlocks another.
 * Loading fills the campaign records and, as a side effect, the global scenario name table. The
 * current campaign and scenario are kept as names rather than pointers, so they outlive a reload
 * of the records. Set the campaign before the scenario, since the scenario's flags are computed
 * against it. The unlock counts live in the current noble profile, and the saved chunk carries
 * just the names and two flags.
 */
#include "scenario/cCampaignSystem.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include <strings.h>

#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgSys.h"
#include "net/cMessageSystem.h"
#include "scenario/cScenarioInfo.h"
#include "shell/NobleProfiles.h"
#include "shell/ScenarioList.h"
#include "shell/ShellUtil.h"
#include "shell/util_Game.h"

namespace
{
const char* const kCampaignFile = "Campaigns.txt";

bool IsKeyword(const char* pCell, const char* pKeyword)
{
    return strcasecmp(pCell, pKeyword) == 0;
}

std::u16string CellText(const char* pCell)
{
    std::u16string text = Cp1252ToU16(pCell);
    // A longer text is cut, not refused. A 300-character scenario name becomes 259 units here,
    // which still exceeds the table's limit, so IsPlainScenarioName turns it down instead of
    // registering a shortened name.
    if (text.size() > cCampaignSystem::kMaxName)
        text.resize(cCampaignSystem::kMaxName);
    return text;
}

// A name the scenario table keeps whole, and a plain file name.
bool IsPlainScenarioName(const std::u16string& name)
{
    return name.size() <= cScenarioNameTable::kMaxName && !IsInvalidFileName(name.c_str(), true) &&
           name.find(u"..") == std::u16string::npos;
}

void RegisterScenario(const std::u16string& name)
{
    GetScenarioNameTable().AddScenario(name.c_str());
}

// An int32 count and that many UTF-16 units, at most kMaxName.
bool ReadName(cByteReader& in, std::u16string& out)
{
    int32_t n = 0;
    // The count is checked against the bytes left before anything is read: n = 10 needs 20 bytes.
    // Zero is valid and gives an empty name.
    if (!in.ReadS32(n) || n < 0 || size_t(n) > cCampaignSystem::kMaxName || size_t(n) > in.Remaining() / 2)
        return false;
    out.clear();
    for (int32_t i = 0; i < n; ++i)
    {
        uint16_t c = 0;
        in.ReadU16(c);
        out.push_back(char16_t(c));
    }
    return !in.Failed();
}

void WriteName(cByteWriter& out, const std::u16string& name)
{
    out.WriteS32(int32_t(name.size()));
    for (char16_t c : name)
        out.WriteU16(uint16_t(c));
}
}  // namespace

cCampaignSystem& GetCampaignSystem()
{
    static cCampaignSystem s_System;
    return s_System;
}

// ----- the file ------------------------------------------------------------------------

void cCampaignSystem::ResetReader()
{
    m_eMode = MODE_BETWEEN_CAMPAIGNS;
    m_pReading.reset();
    m_pEntry.reset();
}

// Leaves the current names, their flags and the scenario table alone; Load relies on this when it
// drops campaigns it read just for itself.
void cCampaignSystem::ClearCampaigns()
{
    m_Campaigns.clear();
    ResetReader();
    m_bLoaded = 0;
}

bool cCampaignSystem::LoadCampaigns()
{
    ClearCampaigns();
    GetScenarioNameTable().Clear();
    const bool bRead = cTabDelimitedFile::Load(kCampaignFile);
    ResetReader();   // a campaign the file does not end is not kept
    // Set even when the read failed, so IsLoaded tells that a load was tried, not that it found
    // anything.
    m_bLoaded = 1;
    return bRead;
}

bool cCampaignSystem::LoadCampaignsText(const uint8_t* pData, size_t size)
{
    ClearCampaigns();
    GetScenarioNameTable().Clear();
    const bool bRead = LoadText(pData, size);
    ResetReader();
    m_bLoaded = 1;
    return bRead;
}

// An entry is held back until the next name cell, because its value and flags arrive in later
// cells of its row. The row of END_CAMPAIGN completes the last one this way.
void cCampaignSystem::FinishEntry()
{
    if (m_pEntry && m_pReading)
        m_pReading->m_Battles.push_back(std::move(*m_pEntry));
    m_pEntry.reset();
}

// Each call handles one cell, and m_eMode carries the context to the next. The column matters in
// MODE_ENTRY alone; the other modes take cells in sequence, wherever they stand in a row.
bool cCampaignSystem::ReadCell(int32_t column, const char* cell)
{
    const bool bEmpty = !cell || !*cell;
    switch (m_eMode)
    {
    case MODE_BETWEEN_CAMPAIGNS:
        if (bEmpty)
            break;
        if (IsKeyword(cell, "START_CAMPAIGN"))
            m_eMode = MODE_CAMPAIGN_HEAD;
        else if (IsKeyword(cell, "BATTLE_LIST"))
            m_eMode = MODE_BATTLE_LIST;
        else
            m_eMode = MODE_SKIP;
        break;
    case MODE_CAMPAIGN_HEAD:
        if (bEmpty)
            break;
        m_pReading = std::make_unique<cCampaignRecord>();
        m_pReading->m_Identifier = CellText(cell);
        if (const char16_t* pName =
                DlgSys::GetTokenText(WFormat(u"T_Campaign_%s_Name", m_pReading->m_Identifier.c_str()).c_str()))
        {
            m_pReading->m_DisplayName = pName;
            if (m_pReading->m_DisplayName.size() > kMaxName)
                m_pReading->m_DisplayName.resize(kMaxName);
        }
        m_eMode = MODE_MULTIPLAYER;
        break;
    case MODE_MULTIPLAYER:
        if (bEmpty)
            break;
        if (IsKeyword(cell, "MULTIPLAYER"))
            m_eMode = MODE_MULTIPLAYER_VALUE;
        else
        {
            m_pReading.reset();
            m_eMode = MODE_SKIP;
        }
        break;
    case MODE_MULTIPLAYER_VALUE:
        // The very next cell is taken as the value, even an empty one; anything but 1 means single
        // player.
        if (m_pReading)
            m_pReading->m_bMultiplayer = CellInteger(cell) == 1 ? 1 : 0;
        m_eMode = MODE_ENTRY;
        break;
    case MODE_ENTRY:
        if (column == kNameColumn)
        {
            if (bEmpty)
                break;
            // Runs before the cell is examined, so a keyword or a refused name also closes the
            // previous entry. With m_pEntry then null, further cells of such a row change nothing.
            FinishEntry();
            if (IsKeyword(cell, "END_CAMPAIGN"))
            {
                if (m_pReading)
                    m_Campaigns.push_back(std::move(m_pReading));
                m_pReading.reset();
                m_eMode = MODE_BETWEEN_CAMPAIGNS;
            }
            else if (IsKeyword(cell, "START_CAMPAIGN"))
            {
                // Both campaigns are lost: the outer one is dropped here, and the inner one is
                // skipped up to its END_CAMPAIGN.
                m_pReading.reset();
                m_eMode = MODE_SKIP;
            }
            else if (IsKeyword(cell, "DEFAULT_UNLOCKED"))
                m_eMode = MODE_DEFAULT_UNLOCKED;
            else
            {
                std::u16string name = CellText(cell);
                if (IsPlainScenarioName(name))
                {
                    // Registered at once, so the name stays in the scenario table even if its
                    // campaign is dropped later.
                    RegisterScenario(name);
                    m_pEntry = std::make_unique<cCampaignBattleEntry>();
                    m_pEntry->m_ScenarioName = std::move(name);
                }
            }
        }
        else if (m_pEntry && column == kValueColumn)
            m_pEntry->m_iValue = CellInteger(cell);
        else if (m_pEntry && column >= kFirstFlagColumn && column <= kLastFlagColumn)
            m_pEntry->m_Flags[column - kFirstFlagColumn] = CellInteger(cell) != 0 ? 1 : 0;
        break;
    case MODE_DEFAULT_UNLOCKED:
        if (m_pReading)
            m_pReading->m_iDefaultUnlocked = CellInteger(cell);
        m_eMode = MODE_ENTRY;
        break;
    case MODE_BATTLE_LIST:
        if (!bEmpty && IsKeyword(cell, "END_BATTLE_LIST"))
            m_eMode = MODE_BETWEEN_CAMPAIGNS;
        else if (const std::u16string name = CellText(cell); IsPlainScenarioName(name))
            RegisterScenario(name);
        break;
    case MODE_SKIP:
        if (!bEmpty && IsKeyword(cell, "END_CAMPAIGN"))
            m_eMode = MODE_BETWEEN_CAMPAIGNS;
        break;
    }
    return true;
}

// ----- campaigns and scenarios ---------------------------------------------------------

const cCampaignRecord* cCampaignSystem::FindCampaign(const char16_t* pName, bool bByDisplayName) const
{
    if (!pName)
        return nullptr;
    // The first match wins when names repeat. The record stays owned by m_Campaigns, so the
    // pointer is good until the campaigns are cleared.
    for (const auto& pCampaign : m_Campaigns)
        if (WStrICmp(bByDisplayName ? pCampaign->m_DisplayName : pCampaign->m_Identifier, pName) == 0)
            return pCampaign.get();
    return nullptr;
}

const cCampaignRecord* cCampaignSystem::FindCurrent() const
{
    return m_CurrentCampaign.empty() ? nullptr : FindCampaign(m_CurrentCampaign.c_str(), false);
}

void cCampaignSystem::SetCurrentCampaign(const char16_t* pIdentifier)
{
    // Copied through a temporary, so the pointer from GetCurrentCampaign may be passed in.
    // Resetting the scenario afterwards keeps its flags from describing the former campaign.
    m_CurrentCampaign = pIdentifier ? std::u16string(pIdentifier).substr(0, kMaxName) : std::u16string();
    SetCurrentScenario(nullptr);
}

void cCampaignSystem::SetCurrentScenario(const char16_t* pName)
{
    m_CurrentScenario = pName ? std::u16string(pName).substr(0, kMaxName) : std::u16string();
    // Cleared ahead of the early return, so no flag survives from the previous scenario when there
    // is no campaign to judge by.
    m_bLastScenario = 0;
    m_bNextUnlock = 0;
    const cCampaignRecord* pCampaign = FindCurrent();
    if (!pName || !pCampaign || pCampaign->m_Battles.empty())
        return;
    const std::vector<cCampaignBattleEntry>& battles = pCampaign->m_Battles;
    m_bLastScenario = WStrICmp(battles.back().m_ScenarioName, m_CurrentScenario) == 0 ? 1 : 0;
    const size_t unlocked = UnlockedEnd(*pCampaign);
    // With battles A, B, C and a count of 2, B gives true, A gives false as it was passed before,
    // and C is the last scenario. The test for unlocked > 0 guards the index below zero.
    m_bNextUnlock =
        !m_bLastScenario && unlocked > 0 && WStrICmp(battles[unlocked - 1].m_ScenarioName, m_CurrentScenario) == 0;
}

int32_t cCampaignSystem::GetUnlockedCount(const char16_t* pIdentifier) const
{
    const cNobleInfo* pProfile = gNobleList.GetCurrentNobleInfo();
    return pProfile && pIdentifier ? pProfile->GetCampaignProgress(pIdentifier) : 1;
}

size_t cCampaignSystem::UnlockedEnd(const cCampaignRecord& campaign) const
{
    const int32_t count = GetUnlockedCount(campaign.m_Identifier.c_str());
    // Negative counts become 0 before the cast, which would otherwise turn them into huge sizes.
    // For 5 battles, a count of 7 gives 5 and -1 gives 0.
    return std::min(campaign.m_Battles.size(), size_t(std::max(count, 0)));
}

void cCampaignSystem::CollectBattles(const char16_t* pIdentifier, bool bUnlocked, std::vector<std::u16string>& out) const
{
    // Emptied first, so an unknown campaign yields an empty list and not the caller's old content.
    out.clear();
    const cCampaignRecord* pCampaign = FindCampaign(pIdentifier, false);
    if (!pCampaign)
        return;
    // One split serves both lists: with 5 battles and 2 unlocked, the unlocked are indexes 0 to 1
    // and the locked 2 to 4.
    const size_t split = UnlockedEnd(*pCampaign);
    const size_t first = bUnlocked ? 0 : split;
    const size_t end = bUnlocked ? split : pCampaign->m_Battles.size();
    for (size_t i = first; i < end; ++i)
        out.push_back(pCampaign->m_Battles[i].m_ScenarioName);
}

void cCampaignSystem::GetUnlockedBattles(const char16_t* pIdentifier, std::vector<std::u16string>& out) const
{
    CollectBattles(pIdentifier, true, out);
}

void cCampaignSystem::GetLockedBattles(const char16_t* pIdentifier, std::vector<std::u16string>& out) const
{
    CollectBattles(pIdentifier, false, out);
}

bool cCampaignSystem::UnlockNextScenario()
{
    if (gGame.GetMessageSystem() && gGame.IsMultiplayer())
        return false;
    if (gScenarioType == eScenarioType_Battle && !gbBattleTutorial)
        return false;
    cNobleInfo* pProfile = gNobleList.GetCurrentNobleInfo();
    if (!pProfile || m_CurrentCampaign.empty() || !m_bNextUnlock || m_bUnlockDone)
        return false;
    // The profile saves itself to "Nobles\<name>.nif"; a failure shows
    // "T_Cannot_Save_Noble".
    pProfile->UnlockNextCampaignScenario(m_CurrentCampaign.c_str());
    // m_bNextUnlock stays set after the unlock, so this flag is what stops a second call from
    // raising the count again. It is saved with the game, and the block holds after loading too.
    m_bUnlockDone = 1;
    return true;
}

// ----- the saved game ------------------------------------------------------------------

void cCampaignSystem::Save(cByteWriter& out) const
{
    out.WriteS32(kChunkVersion);
    out.WriteU8(m_bUnlockDone);
    out.WriteU8(m_bLastScenario);
    WriteName(out, m_CurrentCampaign);
    WriteName(out, m_CurrentScenario);
}

bool cCampaignSystem::Load(cByteReader& in)
{
    int32_t version = 0;
    if (!in.ReadS32(version) || version < 1 || version > kChunkVersion)
        return false;
    // Everything is read into locals first, so a refused chunk leaves the members as they were.
    // Version 1 has neither byte and version 2 lacks the second; what is absent counts as 0.
    uint8_t unlockDone = 0, lastScenario = 0;
    if (version >= 2 && !in.ReadU8(unlockDone))
        return false;
    if (version >= 3 && !in.ReadU8(lastScenario))
        return false;
    std::u16string campaign, scenario;
    if (!ReadName(in, campaign) || !ReadName(in, scenario))
        return false;
    m_bUnlockDone = unlockDone ? 1 : 0;
    m_bLastScenario = lastScenario ? 1 : 0;
    // The scenario flags are worked out again from the campaigns.
    const bool bWasLoaded = IsLoaded();
    if (!bWasLoaded)
        LoadCampaigns();
    // Campaign first, because setting it clears the scenario.
    SetCurrentCampaign(campaign.c_str());
    SetCurrentScenario(scenario.c_str());
    // Campaigns read just to work out the flags are released again, restoring the unloaded state.
    if (!bWasLoaded)
        ClearCampaigns();
    return true;
}
