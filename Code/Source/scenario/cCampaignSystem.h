// The campaigns: ordered lists of scenarios played one after another, read
// from "Campaigns.txt" with the stand-alone battle scenarios. The current noble
// profile remembers per campaign how many of its scenarios are unlocked (1
// when it has no record); winning the last unlocked scenario of a campaign
// unlocks the next one, at most one per game.
//
// "Campaigns.txt" (tab-delimited 8-bit text, ';' rows and empty rows skipped)
// is read cell by cell in file order, keywords ignoring case:
//   START_CAMPAIGN <id>            a campaign; its first keyword after the id
//   MULTIPLAYER <0|1>              must be MULTIPLAYER, or it is dropped
//   DEFAULT_UNLOCKED <n>           (optional) the profile default, 1 when absent
//   <scenario> <value> <f0..f7>    one entry per row; value 0 and flags 1 when absent
//   END_CAMPAIGN                   the campaign is kept
//   BATTLE_LIST <names...> END_BATTLE_LIST   stand-alone battle scenarios
// A START_CAMPAIGN inside a campaign drops the campaign being read, and so
// does a file that ends before its END_CAMPAIGN. Every scenario named is
// registered in the game's scenario table. A scenario name that is not a
// plain file name (a separator, "..", a drive colon and the other characters
// file names refuse), or is longer than the scenario table keeps (255
// characters), is no entry: it is never registered nor played.
//
// Saved-game chunk "GameCampaignInfo", little-endian: int32 version (3), byte
// unlock done (version 2 on), byte last scenario (version 3 on), then the
// current campaign and the current scenario, each int32 n and n UTF-16 units
// without a terminator (n 0..259). Anything else is refused and changes nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cTabDelimitedFile.h"

class cByteReader;
class cByteWriter;
struct GSOperatorEntry;

struct cCampaignBattleEntry
{
    static constexpr int32_t kFlagCount = 8;
    std::u16string m_ScenarioName;
    int32_t m_iValue = 0;
    uint8_t m_Flags[kFlagCount] = {1, 1, 1, 1, 1, 1, 1, 1};
};

struct cCampaignRecord
{
    std::u16string m_DisplayName;   // "T_Campaign_<id>_Name" resolved when read
    std::u16string m_Identifier;
    std::vector<cCampaignBattleEntry> m_Battles;
    int32_t m_iDefaultUnlocked = 1;
    uint8_t m_bMultiplayer = 0;
};

class cCampaignSystem : public cTabDelimitedFile
{
public:
    static constexpr int32_t kChunkVersion = 3;
    static constexpr size_t kMaxName = 259;
    static constexpr int32_t kNameColumn = 0;
    static constexpr int32_t kValueColumn = 1;
    static constexpr int32_t kFirstFlagColumn = 2;
    static constexpr int32_t kLastFlagColumn = 9;

    enum eMode : int32_t
    {
        MODE_BETWEEN_CAMPAIGNS,
        MODE_CAMPAIGN_HEAD,
        MODE_MULTIPLAYER,
        MODE_MULTIPLAYER_VALUE,
        MODE_ENTRY,
        MODE_DEFAULT_UNLOCKED,
        MODE_BATTLE_LIST,
        MODE_SKIP,
    };

    cCampaignSystem() = default;
    ~cCampaignSystem() { ClearCampaigns(); }

    // Deletes the campaigns, empties the scenario table and reads
    // "Campaigns.txt"; the loaded flag is set.
    bool LoadCampaigns();
    // The same from a file already in memory.
    bool LoadCampaignsText(const uint8_t* pData, size_t size);
    void ClearCampaigns();
    bool IsLoaded() const { return m_bLoaded != 0; }

    // The campaign whose display name (bByDisplayName) or identifier equals
    // the name ignoring case; null when none.
    const cCampaignRecord* FindCampaign(const char16_t* pName, bool bByDisplayName) const;
    const std::vector<std::unique_ptr<cCampaignRecord>>& GetCampaigns() const { return m_Campaigns; }

    // Copies the identifier (empty for null), then SetCurrentScenario (null).
    void SetCurrentCampaign(const char16_t* pIdentifier);
    // Copies the name (empty for null) and works out whether it is the final
    // scenario of the current campaign and whether winning it unlocks the next.
    void SetCurrentScenario(const char16_t* pName);
    const char16_t* GetCurrentCampaign() const { return m_CurrentCampaign.c_str(); }
    const char16_t* GetCurrentScenario() const { return m_CurrentScenario.c_str(); }
    bool IsLastScenario() const { return m_bLastScenario != 0; }
    bool IsNextUnlock() const { return m_bNextUnlock != 0; }
    bool IsUnlockDone() const { return m_bUnlockDone != 0; }

    // The unlocked count of the campaign in the current noble profile (1
    // without a profile or a record).
    int32_t GetUnlockedCount(const char16_t* pIdentifier) const;
    // The scenario names of the unlocked and of the locked entries, in order.
    void GetUnlockedBattles(const char16_t* pIdentifier, std::vector<std::u16string>& out) const;
    void GetLockedBattles(const char16_t* pIdentifier, std::vector<std::u16string>& out) const;

    // Raises the profile's unlocked count of the current campaign by one and
    // saves the profile, unless: a multiplayer game, a battle scenario that is
    // no tutorial, no profile, no current campaign, the current scenario is
    // not the last unlocked one (or is the final one), or this game already
    // unlocked. True when a scenario was unlocked.
    bool UnlockNextScenario();
    void ClearUnlockDone() { m_bUnlockDone = 0; }

    void Save(cByteWriter& out) const;
    // False (and nothing changed) for a chunk that cannot be read.
    bool Load(cByteReader& in);

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    void ResetReader();
    void FinishEntry();
    const cCampaignRecord* FindCurrent() const;
    // The number of unlocked entries: the profile's count within the list.
    size_t UnlockedEnd(const cCampaignRecord& campaign) const;
    void CollectBattles(const char16_t* pIdentifier, bool bUnlocked, std::vector<std::u16string>& out) const;

    eMode m_eMode = MODE_BETWEEN_CAMPAIGNS;
    std::unique_ptr<cCampaignRecord> m_pReading;
    std::unique_ptr<cCampaignBattleEntry> m_pEntry;
    std::u16string m_CurrentCampaign;
    std::u16string m_CurrentScenario;
    uint8_t m_bNextUnlock = 0;
    uint8_t m_bLastScenario = 0;
    uint8_t m_bUnlockDone = 0;
    std::vector<std::unique_ptr<cCampaignRecord>> m_Campaigns;
    uint8_t m_bLoaded = 0;
};

cCampaignSystem& GetCampaignSystem();

extern const GSOperatorEntry g_CampaignFunctions[];
