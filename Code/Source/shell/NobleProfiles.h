// Noble profiles: the player plays as a noble with a name, a heraldry, a
// portrait and campaign progress, kept in "Nobles\<name>.nif" beside a folder
// "Nobles\<name>" that holds the noble's saved games. The list of every
// profile (gNobleList) feeds the player-setup screen and the noble editor.
//
// File "Nobles\<name>.nif", little-endian, written as version 6:
//   int32 version, int32 L, L UTF-16 units of the name (no zero), int32
//   colour, int32 pattern, int32 trim, the portrait record (32 bytes, see
//   cNoblePortrait), int32 n and n campaign entries {int32 unlocked count,
//   int32 M, M UTF-16 units}, int32 reserved.
// Versions 1 to 5 are read: versions 2 and 3 hold four (version 3 five)
// dropped texts and one dropped byte after the portrait, campaign entries
// come with version 5 and the reserved value with version 6.
//
// Outside input is bounded: a name of more than 251 units, a campaign name of
// more than 259, a count beyond the bytes left or a version outside 1..6 make
// the file unreadable (the profile is cleared). A colour outside 0..7, a trim
// other than 0 and 1 and a pattern outside 0..39 read as 0. A name that is
// not a valid noble name (IsInvalidFileName with the dot forbidden) is never
// used as one: the file's own name is used in its place, and a file whose
// name is not valid either is skipped. So a name never climbs out of
// "Nobles\" or reaches another noble's files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interface/cNoblePortrait.h"

struct GSOperatorEntry;
class cBillboardSprite;
class cMaterial;

class cNobleInfo
{
public:
    static constexpr int32_t kFileVersion = 6;
    static constexpr int32_t kMaxName = 251;
    static constexpr int32_t kMaxCampaignName = 259;

    struct CampaignProgress
    {
        std::u16string m_Name;
        int32_t m_iUnlocked = 0;
    };

    void Clear();
    // Reads the file; a profile whose name is invalid takes the fallback name
    // (the file's own name). False (profile cleared) when it cannot be read.
    bool Load(const char16_t* pPath, const char16_t* pFallbackName);
    // Writes version 6; a file that cannot be opened queues "T_Cannot_Save_Noble".
    bool Save(const char16_t* pPath);
    bool Deserialize(const uint8_t* pData, size_t size);
    std::vector<uint8_t> Serialize() const;
    void CopyFrom(const cNobleInfo& other);
    // The unlocked count of the campaign (ignoring case), 1 without an entry.
    int32_t GetCampaignProgress(const char16_t* pCampaign) const;
    // Adds k (a new entry starts at k + 1) and saves the profile.
    void AddCampaignProgress(const char16_t* pCampaign, int32_t k);
    void UnlockNextCampaignScenario(const char16_t* pCampaign) { AddCampaignProgress(pCampaign, 1); }
    // Raises every campaign of the campaign system to its default count.
    void ApplyCampaignDefaults();
    bool HasName() const { return m_bHasName; }
    void SetName(const char16_t* pName);
    // "Nobles\<name>.nif" and "Nobles\<name>".
    std::u16string ProfilePath() const;

    int32_t m_iColor = 0;
    int32_t m_iTrim = 0;
    int32_t m_iPattern = 0;
    cNoblePortrait m_Portrait;
    uint8_t m_bChanged = 0;
    bool m_bHasName = false;
    std::u16string m_Name;
    std::u16string m_StoredName;
    std::vector<CampaignProgress> m_Campaigns;
    // The row of the campaign list last chosen (kept while the program runs;
    // the file has no place for it).
    int32_t m_iCampaignRow = 0;
    int32_t m_iReserved = 0;
};

// "Nobles\<name>.nif" and "Nobles\<name>" of a name.
std::u16string NobleFilePath(const std::u16string& name);
std::u16string NobleFolderPath(const std::u16string& name);
// The typed-name rule for nobles: no separators, no dot, no ".." and the
// other characters IsInvalidFileName refuses.
bool IsValidNobleName(const char16_t* pName);

class cNobleList
{
public:
    cNobleList();
    ~cNobleList();

    // Empties the list (a current profile is kept as a private copy), creates
    // "Nobles", loads every profile; no current profile, row 0.
    void Reload();
    void LoadAllProfiles();
    void ClearProfiles();
    void FillList(const char16_t* pItemName);
    // The working copy while the editor is open, else the current profile.
    cNobleInfo* GetCurrentNobleInfo();
    void OpenPlayerSetup();
    void OpenEditor(bool bNew);
    void CloseEditor(bool bSaved);
    bool SaveFromEditor();
    void DeleteNoble(const std::u16string& name);
    bool CreateNobleNamed(const char16_t* pName);
    void RemoveProfile(const cNobleInfo* pProfile);
    // The row of the list becomes the selected row and current profile.
    void SelectNoble(const char16_t* pListName);
    // The scenario preview: "Scenarios\PreviewMaps\<scenario>.tga", else
    // ".gr2"; without one the markers go to their default points.
    void LoadPreviewMap(const char16_t* pScenario);
    // Loads the preview when marked for refresh (a resource scenario's start
    // points and house colours are applied to it), then draws it into the item.
    void RenderPreviewMap(const char16_t* pScenario, const char16_t* pItemName);
    // The preview of the scenario selected in the open panel's list.
    void ShowScenarioMap();
    cMaterial* GetPreviewMaterial() const { return m_pPreviewMaterial; }
    // Lets go of the preview picture's material (the next preview loads anew).
    void ReleasePreviewMap();

    int32_t GetCount() const { return static_cast<int32_t>(m_Profiles.size()); }
    cNobleInfo* GetProfile(int32_t i) const
    {
        return i >= 0 && i < GetCount() ? m_Profiles[static_cast<size_t>(i)].get() : nullptr;
    }
    cNobleInfo* GetCurrent() const { return m_pCurrent; }
    void SetCurrentRow(int32_t iRow);
    int32_t GetSelectedRow() const { return m_iSelectedRow; }
    void SetSelectedRow(int32_t iRow);

    cNobleInfo m_Working;
    uint8_t m_bEditingNew = 0;
    uint8_t m_bSinglePlayer = 0;
    uint8_t m_bPreviewRefresh = 0;

private:
    std::vector<std::unique_ptr<cNobleInfo>> m_Profiles;
    cNobleInfo* m_pCurrent = nullptr;
    std::unique_ptr<cNobleInfo> m_pKept;  // the current profile outliving a cleared array
    std::unique_ptr<cBillboardSprite> m_pPreviewSprite;
    cMaterial* m_pPreviewMaterial = nullptr;  // one reference held
    int32_t m_iSelectedRow = 0;
    bool m_bLoadedOnce = false;
};

extern cNobleList gNobleList;

// Start-up step: reloads the profiles, keeping the selected row that the
// player options read.
void LoadNobleProfilesAtStartup();

// The way back to the front end after a game: the ambience stops and the
// single-player setup screen opens (a network game's front end is not built).
void ReturnToFrontEnd();

// The scenario named by the selected row of a setup scenario list (its data a
// row of the scenario list, the name without ".txt"); empty without a
// selection.
std::u16string SelectedScenarioOfList(const char16_t* pList);

extern const GSOperatorEntry g_NobleFunctions[];
