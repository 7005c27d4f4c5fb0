/*
 * Keeps the player's noble profiles as .nif files in the Nobles folder and runs the front-end
 * dialogs that pick, create, rename and delete them. The script functions at the end are the way
 * in: they call gNobleList, which owns the loaded profiles, while m_pCurrent is a bare pointer to
 * one of them (or to m_pKept after ClearProfiles). The editor works on a separate copy, m_Working.
 * Saving writes that copy to disk and reloads the whole list, which leaves no current noble until
 * CloseEditor selects a row. The scenario preview is drawn from a cached material that is loaded
 * again only when m_bPreviewRefresh is set.
 */
#include "shell/NobleProfiles.h"
#include "shell/NobleProfilesPortrait.h"

#include <algorithm>

#include "core/ByteStream.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "net/cMessageSystem.h"
#include "net/cMultiplayerInterface.h"
#include "platform/win/WinApi.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cTexture.h"
#include "scenario/cCampaignSystem.h"
#include "shell/FrontEndItems.h"
#include "shell/GameInfo.h"
#include "shell/PlayerSetup.h"
#include "shell/PlayerSetupScreen.h"
#include "shell/ScenarioList.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellUtil.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"
#include "sound/cSoundManager.h"

cNobleList gNobleList;

namespace
{
constexpr const char16_t* kNoblesFolder = u"Nobles";
constexpr const char16_t* kSetupDialog = u"Player_setup_dlg";
constexpr const char16_t* kSetupList = u"Player_setup_Listbox1";
constexpr const char16_t* kEditorDialog = u"NobleInfo_Editor_Dlg";
constexpr const char16_t* kNameBox = u"NobleEditor_Name_Box";
constexpr const char16_t* kSaveButton = u"NobleInfo_Editor_Save";
// Upper bound for the campaign count in a profile file; a larger or negative count fails the whole
// load.
constexpr int32_t kMaxCampaigns = 4096;

void RefuseWith(const char16_t* pKey)
{
    QueueMessageBoxCall(pKey, true, false, nullptr, false);
}

// Text is stored as a signed 32-bit count followed by that many 16-bit units. A refused count
// leaves the output string untouched.
bool ReadText(cByteReader& r, int32_t iMax, std::u16string& out)
{
    int32_t n = 0;
    // The count is checked against the bytes left before the string is resized, so a damaged count
    // cannot cause a huge allocation. A count of 10 with 12 bytes left needs 20 bytes and is
    // refused.
    if (!r.ReadS32(n) || n < 0 || n > iMax || static_cast<size_t>(n) * 2 > r.Remaining())
        return false;
    out.resize(static_cast<size_t>(n));
    for (char16_t& c : out)
    {
        uint16_t u = 0;
        r.ReadU16(u);
        c = u;
    }
    return !r.Failed();
}

// Counterpart of ReadText. The length is not capped here: the caller keeps the text within the
// limit ReadText is given for the same field, since a longer one would fail the load.
void WriteText(cByteWriter& w, const std::u16string& text)
{
    w.WriteS32(static_cast<int32_t>(text.size()));
    for (char16_t c : text)
        w.WriteU16(c);
}

void CloseSetupPanels()
{
    for (const char16_t* pName : {u"Player_setup_BattlePanel", u"Player_setup_CampaignPanel",
                                  u"Player_setup_SaveGamePanel", u"Player_Setup_Victory_Conditions",
                                  u"Player_Setup_NoMap_Panel"})
        CloseGameDialog(pName);
}

}  // namespace

// ----- names and paths ------------------------------------------------------------------

bool IsValidNobleName(const char16_t* pName)
{
    // Names become part of file paths, so each path that writes or deletes by name tests this
    // first. Null counts as invalid.
    return pName && !IsInvalidFileName(pName, false);
}

std::u16string NobleFilePath(const std::u16string& name)
{
    // The name "Ann" gives Nobles\Ann.nif.
    return WFormat(u"Nobles\\%s.nif", name.c_str());
}

std::u16string NobleFolderPath(const std::u16string& name)
{
    // The folder stands beside the .nif file under the same name and holds the noble's saved
    // games, so a rename has to move both.
    return u"Nobles\\" + name;
}

// ----- one profile ----------------------------------------------------------------------

void cNobleInfo::Clear()
{
    *this = cNobleInfo();
}

// Null means no name at all, while an empty string still counts as a name; SaveFromEditor reports
// the two cases differently. m_StoredName is left alone, so that a later save can recognise a
// rename.
void cNobleInfo::SetName(const char16_t* pName)
{
    m_bHasName = pName != nullptr;
    m_Name = pName ? pName : u"";
}

// Follows m_Name, not m_StoredName: once the name is edited, this is the path of the new file.
std::u16string cNobleInfo::ProfilePath() const
{
    return NobleFilePath(m_Name);
}

// Reads into a local object and moves it over this one only at the end. A failed read therefore
// leaves the profile cleared, never half filled.
bool cNobleInfo::Deserialize(const uint8_t* pData, size_t size)
{
    Clear();
    cByteReader r(pData, size);
    cNobleInfo in;
    int32_t v = 0;
    if (!r.ReadS32(v) || v < 1 || v > kFileVersion)
        return false;
    if (!ReadText(r, kMaxName, in.m_Name))
        return false;
    in.m_bHasName = true;
    r.ReadS32(in.m_iColor);
    r.ReadS32(in.m_iPattern);
    r.ReadS32(in.m_iTrim);
    // The three reads above are not tested one by one; a short read of any of them shows up in
    // Failed().
    if (r.Failed() || !in.m_Portrait.Read(r))
        return false;
    // Version 2 has four extra texts and version 3 has five, each followed by one byte. Nothing of
    // this is kept, but it is still read, so a file cut short here is refused.
    if (v == 2 || v == 3)
    {
        std::u16string dropped;
        for (int32_t i = 0; i < (v == 3 ? 5 : 4); ++i)
            if (!ReadText(r, kMaxName, dropped))
                return false;
        uint8_t b = 0;
        if (!r.ReadU8(b))
            return false;
    }
    if (v >= 5)
    {
        int32_t n = 0;
        // An entry takes at least 8 bytes: 4 for the number and 4 for the length of an empty name.
        // Three entries thus need 24 bytes left, which stops a damaged count before the loop.
        if (!r.ReadS32(n) || n < 0 || n > kMaxCampaigns || static_cast<size_t>(n) * 8 > r.Remaining())
            return false;
        for (int32_t i = 0; i < n; ++i)
        {
            CampaignProgress entry;
            if (!r.ReadS32(entry.m_iUnlocked) || !ReadText(r, kMaxCampaignName, entry.m_Name))
                return false;
            in.m_Campaigns.push_back(std::move(entry));
        }
    }
    // Files before version 6 leave this field at its default.
    if (v >= 6 && !r.ReadS32(in.m_iReserved))
        return false;
    // Damaged heraldry never reaches the colour and pattern tables.
    if (in.m_iColor < 0 || in.m_iColor >= 8)
        in.m_iColor = 0;
    // A value out of range is reset to 0 instead of failing the load, so the name and campaign
    // progress survive.
    if (in.m_iTrim != 0 && in.m_iTrim != 1)
        in.m_iTrim = 0;
    if (in.m_iPattern < 0 || in.m_iPattern >= 40)
        in.m_iPattern = 0;
    // Remembers the name as it is on disk; SaveFromEditor compares the edited name with it.
    in.m_StoredName = in.m_Name;
    *this = std::move(in);
    return true;
}

// Writes the current version whatever version was loaded, so saving an older profile upgrades it.
// The order of the fields must match the path Deserialize takes for kFileVersion.
std::vector<uint8_t> cNobleInfo::Serialize() const
{
    std::vector<uint8_t> bytes;
    cByteWriter w(bytes);
    w.WriteS32(kFileVersion);
    WriteText(w, m_Name);
    w.WriteS32(m_iColor);
    w.WriteS32(m_iPattern);
    w.WriteS32(m_iTrim);
    m_Portrait.Write(w);
    w.WriteS32(static_cast<int32_t>(m_Campaigns.size()));
    for (const CampaignProgress& entry : m_Campaigns)
    {
        w.WriteS32(entry.m_iUnlocked);
        WriteText(w, entry.m_Name);
    }
    w.WriteS32(m_iReserved);
    return bytes;
}

// False leaves the profile cleared, whether the file could not be read, was damaged or had no
// usable name.
bool cNobleInfo::Load(const char16_t* pPath, const char16_t* pFallbackName)
{
    std::vector<uint8_t> bytes;
    if (!cFileSystem::ReadWholeFile(pPath, bytes) || !Deserialize(bytes.data(), bytes.size()))
    {
        Clear();
        return false;
    }
    // The name inside the file is used later to build paths, so an invalid one is replaced by the
    // fallback, which LoadAllProfiles takes from the file name.
    if (!IsValidNobleName(m_Name.c_str()))
    {
        if (!IsValidNobleName(pFallbackName))
        {
            Clear();
            return false;
        }
        OutputDebugStringA("noble profile: the name in the file is not a valid noble name; the file's name is used\n");
        m_Name = pFallbackName;
    }
    // Deserialize stored the name found in the file; it is set again here because the fallback may
    // have replaced it.
    m_StoredName = m_Name;
    return true;
}

// Shows the failure message itself, so callers only have to stop on false. m_StoredName is not
// updated here.
bool cNobleInfo::Save(const char16_t* pPath)
{
    const std::vector<uint8_t> bytes = Serialize();
    if (!cFileSystem::WriteWholeFile(pPath, bytes.data(), bytes.size()))
    {
        RefuseWith(u"T_Cannot_Save_Noble");
        return false;
    }
    return true;
}

// The name comes from the other profile's m_StoredName, so an unsaved edit of its name is not
// taken over. m_StoredName and m_iReserved are not copied; OpenEditor sets them afterwards.
void cNobleInfo::CopyFrom(const cNobleInfo& other)
{
    m_iColor = other.m_iColor;
    m_iTrim = other.m_iTrim;
    m_iPattern = other.m_iPattern;
    m_Portrait = other.m_Portrait;
    m_Campaigns = other.m_Campaigns;
    m_iCampaignRow = other.m_iCampaignRow;
    m_bHasName = true;
    m_Name = other.m_StoredName;
}

// A campaign without an entry counts as 1, which the two methods below rely on when they add
// entries.
int32_t cNobleInfo::GetCampaignProgress(const char16_t* pCampaign) const
{
    for (const CampaignProgress& entry : m_Campaigns)
        if (WStrICmp(entry.m_Name.c_str(), pCampaign) == 0)
            return entry.m_iUnlocked;
    return 1;
}

// A new entry starts at k + 1 because a missing one already counts as 1: adding 2 gives 3, the
// same as raising an existing 1. The profile is written to disk at once if its name is valid.
void cNobleInfo::AddCampaignProgress(const char16_t* pCampaign, int32_t k)
{
    auto it = std::find_if(m_Campaigns.begin(), m_Campaigns.end(),
                           [&](const CampaignProgress& e) { return WStrICmp(e.m_Name.c_str(), pCampaign) == 0; });
    if (it != m_Campaigns.end())
        it->m_iUnlocked += k;
    else
        m_Campaigns.push_back({std::u16string(pCampaign).substr(0, kMaxCampaignName), k + 1});
    if (IsValidNobleName(m_Name.c_str()))
        Save(ProfilePath().c_str());
}

void cNobleInfo::ApplyCampaignDefaults()
{
    // Every campaign of the campaign system raises its count to the
    // campaign's default (kept unsaved: the caller saves the profile).
    for (const auto& pCampaign : GetCampaignSystem().GetCampaigns())
    {
        const std::u16string& id = pCampaign->m_Identifier;
        auto it = std::find_if(m_Campaigns.begin(), m_Campaigns.end(),
                               [&](const CampaignProgress& e) { return WStrICmp(e.m_Name, id) == 0; });
        if (it == m_Campaigns.end())
        {
            // A default of 1 needs no entry, since a missing one already reads as 1. An existing
            // count is only ever raised: with a default of 3, a count of 2 becomes 3 and a count
            // of 5 stays.
            if (pCampaign->m_iDefaultUnlocked > 1)
                m_Campaigns.push_back({id.substr(0, kMaxCampaignName), pCampaign->m_iDefaultUnlocked});
        }
        else if (it->m_iUnlocked < pCampaign->m_iDefaultUnlocked)
            it->m_iUnlocked = pCampaign->m_iDefaultUnlocked;
    }
}

// ----- the list -------------------------------------------------------------------------

cNobleList::cNobleList() = default;

cNobleList::~cNobleList()
{
    ReleasePreviewMap();
}

// Gives back the list's reference to the material. It can be called repeatedly, as the pointer is
// null afterwards.
void cNobleList::ReleasePreviewMap()
{
    if (m_pPreviewMaterial)
        m_pPreviewMaterial->Release();
    m_pPreviewMaterial = nullptr;
    // The next preview is loaded afresh.
    m_bPreviewRefresh = 1;
}

// Clearing the list destroys the current noble, so a copy is kept in m_pKept and m_pCurrent is
// moved to it.
void cNobleList::ClearProfiles()
{
    if (m_pCurrent)
    {
        // The copy is complete before m_pKept is replaced, because m_pCurrent may already point at
        // the old kept copy.
        auto pCopy = std::make_unique<cNobleInfo>(*m_pCurrent);
        m_pKept = std::move(pCopy);
        m_pCurrent = m_pKept.get();
    }
    m_Profiles.clear();
    m_pPreviewSprite.reset();
    ReleasePreviewMap();
}

// Appends to m_Profiles, so callers empty it first to avoid duplicates. Files that fail to load
// are skipped, and a folder that cannot be listed adds nothing.
void cNobleList::LoadAllProfiles()
{
    std::vector<cDirEntry> entries;
    if (!cFileSystem::ListDirectory(kNoblesFolder, entries))
        return;
    for (const cDirEntry& e : entries)
    {
        if (e.isDirectory || !cFileSystem::MatchWildcard(u"*.nif", e.name))
            continue;
        // Cuts the four characters of ".nif": "Ann.nif" gives "Ann", the fallback name for Load.
        const std::u16string stem = e.name.substr(0, e.name.size() - 4);
        auto pProfile = std::make_unique<cNobleInfo>();
        if (pProfile->Load((u"Nobles\\" + e.name).c_str(), stem.c_str()))
            m_Profiles.push_back(std::move(pProfile));
    }
}

void cNobleList::Reload()
{
    if (m_bLoadedOnce)
    {
        ClearProfiles();
        // m_pCurrent still points at this copy until it is set to null further down, so nothing in
        // between may use it.
        m_pKept.reset();
    }
    m_bLoadedOnce = true;
    // Created before the listing, so a first start finds an empty folder to list.
    cFileSystem::MakeDirectory(kNoblesFolder);
    LoadAllProfiles();
    m_pCurrent = nullptr;
    m_bSinglePlayer = 0;
    m_pPreviewSprite = std::make_unique<cBillboardSprite>();
    m_bPreviewRefresh = 0;
    m_iSelectedRow = 0;
}

// Keeps the row in gGameInfo in step, from where the next start takes it. The current noble does
// not change; SetCurrentRow does both.
void cNobleList::SetSelectedRow(int32_t iRow)
{
    m_iSelectedRow = iRow;
    gGameInfo.m_iSelectedNoble = iRow;
}

void cNobleList::SetCurrentRow(int32_t iRow)
{
    SetSelectedRow(iRow);
    m_pCurrent = GetProfile(iRow);
}

// Rows are added in the order of m_Profiles. SelectNoble uses the selected row directly as a
// profile index, so the two orders must stay the same.
void cNobleList::FillList(const char16_t* pItemName)
{
    FrontEndList list(pItemName);
    if (!list.Exists())
        return;
    list.Clear();
    for (int32_t i = 0; i < GetCount(); ++i)
        list.Add(m_Profiles[static_cast<size_t>(i)]->m_Name.c_str(), i);
}

// Name edits reach the working copy while the editor is open. Otherwise the result may be null,
// and callers test for it.
cNobleInfo* cNobleList::GetCurrentNobleInfo()
{
    return IsDialogOpen(kEditorDialog) ? &m_Working : m_pCurrent;
}

void cNobleList::OpenPlayerSetup()
{
    gGame.m_pMessageSystem = std::make_unique<cMessageSystemSinglePlayer>();
    m_bSinglePlayer = 1;
    // Without a profile there is nothing to choose from, so the editor opens for a new noble in
    // place of the setup dialog.
    if (m_Profiles.empty())
    {
        OpenEditor(true);
        return;
    }
    int32_t row = m_iSelectedRow;
    if (!GetProfile(row))
        row = 0;
    // The dialog opens before the list is filled, because FillList does nothing when it cannot
    // find its list item.
    OpenGameDialog(kSetupDialog);
    gGameInfo.m_Scenario[0] = 0;
    FillList(kSetupList);
    SetCurrentRow(row);
    FrontEndList(kSetupList).Select(row);
    GetPortraitSystem().UpdateUserPortrait();
}

// Editing without a current noble turns into creating a new one.
void cNobleList::OpenEditor(bool bNew)
{
    m_bEditingNew = bNew ? 1 : 0;
    if (!bNew && m_pCurrent)
    {
        // The current noble is read again from disk, which drops unsaved changes. A failed Load
        // clears the profile, so the name is copied first and put back.
        const std::u16string name = m_pCurrent->m_Name;
        if (m_pCurrent->Load(NobleFilePath(name).c_str(), name.c_str()))
            m_pCurrent->m_StoredName = m_pCurrent->m_Name;
        else
            m_pCurrent->SetName(name.c_str()), m_pCurrent->m_StoredName = name;
    }
    CloseGameDialog(kSetupDialog);
    OpenGameDialog(kEditorDialog);
    if (bNew || !m_pCurrent)
    {
        m_bEditingNew = 1;
        m_Working.Clear();
        SetFrontEndItemText(kNameBox, u"", false);
        if (DlgItem* pBox = FindFrontEndItem(kNameBox))
            if (g_pDlgSys)
                g_pDlgSys->SetFocus(pBox);
        SetFrontEndItemText(kSaveButton, u"T_CreateNoble", true);
    }
    else
    {
        SetFrontEndItemText(kNameBox, m_pCurrent->m_Name.c_str(), false);
        m_Working.Clear();
        m_Working.CopyFrom(*m_pCurrent);
        // Completes what CopyFrom leaves out. Without the stored name, SaveFromEditor would take
        // every update for a rename.
        m_Working.m_StoredName = m_pCurrent->m_StoredName;
        m_Working.m_iReserved = m_pCurrent->m_iReserved;
        m_Working.m_Portrait.FreeSprites();
        SetFrontEndItemText(kSaveButton, u"T_UpdateNoble", true);
    }
    // The editor's portrait: a new noble's starts from the first of each part.
    GetPortraitSystem().UpdateNoblePortrait(m_Working);
    m_Working.m_bChanged = 0;
}

// Runs the name checks first, then the rename, the write and the reload. On false the editor is
// still open and a message has been shown, so the player can correct the name.
bool cNobleList::SaveFromEditor()
{
    cNobleInfo& w = m_Working;
    if (!w.HasName())
    {
        RefuseWith(u"T_No_Noble_Name");
        return false;
    }
    if (w.m_Name.empty())
    {
        RefuseWith(u"T_ERROR_NoNobleNameEntered");
        return false;
    }
    if (!IsValidNobleName(w.m_Name.c_str()))
    {
        ShowOkMessageBox(u"T_ERROR_NobleNameInvalidChars", true, false);
        return false;
    }
    // This comparison respects case, so changing "ann" to "Ann" also counts as a rename.
    if (!m_bEditingNew && m_pCurrent && w.m_Name != m_pCurrent->m_StoredName)
    {
        // A rename. The file layer matches names without regard to case, so
        // another profile's name in any case is refused as taken.
        for (const auto& pProfile : m_Profiles)
            if (pProfile.get() != m_pCurrent && WStrICmp(pProfile->m_Name.c_str(), w.m_Name.c_str()) == 0)
            {
                RefuseWith(u"T_ERROR_NobleNameAlreadyExists");
                return false;
            }
        // With the editor open, DeleteNoble moves the old folder to the new name instead of
        // emptying it, so the saved games follow the noble. Only the old .nif file is removed.
        DeleteNoble(m_pCurrent->m_StoredName);
    }
    const std::u16string path = NobleFilePath(w.m_Name);
    // No file of this name means a new or renamed noble, which needs its folder. An existing file
    // is overwritten for an update but refuses a new noble.
    if (!cFileSystem::Exists(path))
    {
        cFileSystem::MakeDirectory(NobleFolderPath(w.m_Name));
        if (m_bEditingNew)
            w.m_Campaigns.clear();
    }
    else if (m_bEditingNew)
    {
        RefuseWith(u"T_Error_NobleWithThisNameExists");
        return false;
    }
    w.ApplyCampaignDefaults();
    if (!w.Save(path.c_str()))
        return false;
    w.m_bChanged = 0;
    w.m_StoredName = w.m_Name;
    // Both pointers are dropped before the profiles they may refer to are destroyed. m_Working is
    // a separate object and keeps the saved name for CloseEditor.
    m_pCurrent = nullptr;
    m_pKept.reset();
    m_Profiles.clear();
    LoadAllProfiles();
    return true;
}

// Expects the list to be up to date, as SaveFromEditor leaves it. With no profiles at all, only
// the editor is closed.
void cNobleList::CloseEditor(bool bSaved)
{
    CloseGameDialog(kEditorDialog);
    if (m_Profiles.empty())
        return;
    if (!bSaved)
    {
        int32_t row = GetProfile(m_iSelectedRow) ? m_iSelectedRow : 0;
        OpenGameDialog(kSetupDialog);
        FillList(kSetupList);
        FrontEndList(kSetupList).Select(row);
        SetCurrentRow(row);
    }
    else if (m_bSinglePlayer)
    {
        OpenGameDialog(kSetupDialog);
        FillList(kSetupList);
        FrontEndList list(kSetupList);
        // The reload may have changed the order of the profiles, so the saved noble's row is
        // looked up by name.
        int32_t row = list.Find(m_Working.m_Name.c_str());
        if (row < 0)
            row = 0;
        list.Select(row);
        SetCurrentRow(row);
    }
    else
    {
        SetCurrentRow(0);
        OpenGameDialog(u"Multiplayer_Start_Dlg");
    }
}

// Deletes a noble, or does the first half of a rename when the editor is open. The list entry
// removed is always the current noble, so the name passed in must be that noble's.
void cNobleList::DeleteNoble(const std::u16string& name)
{
    if (!IsValidNobleName(name.c_str()))
        return;  // never a path outside the noble's own folder
    const std::u16string folder = NobleFolderPath(name);
    if (IsDialogOpen(kEditorDialog))
    {
        if (IsValidNobleName(m_Working.m_Name.c_str()) && cFileSystem::IsDirectory(folder))
            cFileSystem::Rename(folder, NobleFolderPath(m_Working.m_Name));
    }
    else if (cFileSystem::IsDirectory(folder))
    {
        // The files are removed first so that the folder can go. Subfolders are not entered.
        std::vector<cDirEntry> entries;
        if (cFileSystem::ListDirectory(folder, entries))
            for (const cDirEntry& e : entries)
                if (!e.isDirectory)
                    cFileSystem::Remove(folder + u"\\" + e.name);
        cFileSystem::Remove(folder);
    }
    // Last use of the name: the caller's string may belong to the profile that RemoveProfile
    // destroys below.
    cFileSystem::Remove(NobleFilePath(name));

    int32_t row = -1;
    const int32_t count = GetCount();
    // Picks the row to select afterwards. If the current noble is the last of 4, in row 3, the row
    // above it, 4 - 2 = 2, is taken; -1 means no row is selected here.
    if (count < 2)
        row = 0;
    else if (m_pCurrent && m_Profiles.back().get() == m_pCurrent)
        row = count - 2;
    const cNobleInfo* pRemoved = m_pCurrent;
    m_pCurrent = nullptr;
    if (pRemoved)
        RemoveProfile(pRemoved);
    FillList(m_bSinglePlayer ? kSetupList : u"Multiplayer_Select_Noble_Listbox");
    if (row >= 0)
    {
        SetCurrentRow(row);
        FrontEndList list(kSetupList);
        list.ScrollToTop();
        list.Select(row);
    }
    if (m_Profiles.empty())
    {
        m_pCurrent = nullptr;
        if (m_bSinglePlayer)
        {
            CloseGameDialog(kSetupDialog);
            CloseSetupPanels();
            OpenGameDialog(u"Start_Dlg");
        }
        else
            CloseGameDialog(u"Multiplayer_Select_Noble");
    }
}

// Finds the entry by name without regard to case, not by pointer. Erasing destroys the profile, so
// the caller must not use pProfile afterwards.
void cNobleList::RemoveProfile(const cNobleInfo* pProfile)
{
    const std::u16string name = pProfile->m_Name;
    auto it = std::find_if(m_Profiles.begin(), m_Profiles.end(),
                           [&](const auto& p) { return WStrICmp(p->m_Name.c_str(), name.c_str()) == 0; });
    if (it != m_Profiles.end())
    {
        if (m_pCurrent == it->get())
            m_pCurrent = nullptr;
        m_Profiles.erase(it);
    }
}

// Runs the editor's own path without the player. The name is set after OpenEditor because that
// clears the working copy, and the editor is closed whether or not the save worked.
bool cNobleList::CreateNobleNamed(const char16_t* pName)
{
    OpenEditor(true);
    m_Working.SetName(pName);
    const bool ok = SaveFromEditor();
    CloseEditor(ok);
    return ok;
}

void cNobleList::SelectNoble(const char16_t* pListName)
{
    const int32_t row = FrontEndList(pListName).Selected();
    SetCurrentRow(row);
    // A scenario chosen for the previous noble is forgotten, and the preview is loaded again on
    // the next draw.
    gGameInfo.m_Scenario[0] = 0;
    m_bPreviewRefresh = 1;
    // The chosen noble's portrait (an unset one shows the first of each part).
    GetPortraitSystem().UpdateUserPortrait();
}

// Expects the scenario name without an extension. A .tga picture is preferred, then a .gr2 one; if
// neither exists, the heraldry positions are reset and nothing is drawn.
void cNobleList::LoadPreviewMap(const char16_t* pScenario)
{
    std::u16string file = u"Scenarios\\PreviewMaps\\" + std::u16string(pScenario) + u".tga";
    if (!cFileSystem::Exists(file))
        file = u"Scenarios\\PreviewMaps\\" + std::u16string(pScenario) + u".gr2";
    ReleasePreviewMap();
    if (cFileSystem::Exists(file) && g_pMaterialManager)
        m_pPreviewMaterial = g_pMaterialManager->GetMaterial(file.c_str(), nullptr, cMaterial::kTypeGeneral, false);
    else
        ResetOverviewHeraldryPosition();
}

// Draws on every call, but loads the picture and places the markers only when a refresh is due.
void cNobleList::RenderPreviewMap(const char16_t* pScenario, const char16_t* pItemName)
{
    if (!pScenario)
        return;
    DlgItem* pItem = FindFrontEndItem(pItemName);
    if (!pItem)
        return;
    const RECT item = pItem->GetRect();
    if (m_bPreviewRefresh)
    {
        LoadPreviewMap(pScenario);
        // Must come after LoadPreviewMap, which sets the flag again through ReleasePreviewMap; the
        // other way round, the picture would be reloaded on every draw.
        m_bPreviewRefresh = 0;
        cTexture* pTexture = m_pPreviewMaterial ? m_pPreviewMaterial->GetTexture(0) : nullptr;
        if (pTexture && GetScenarioNameTable().GetKind(pScenario) == 0)
        {
            // The pixel callbacks read and write the texture directly, so they run between Lock
            // and Unlock.
            pTexture->Lock(false);
            ApplyPreviewPixels(
                pTexture->m_sImageWidth, pTexture->m_sImageHeight, item,
                [&](int32_t x, int32_t y) { return pTexture->GetPixel(x, y); },
                [&](int32_t x, int32_t y, uint32_t v) { pTexture->SetPixel(x, y, v); });
            pTexture->Unlock();
        }
        else if (pTexture)
        {
            // A battle scenario's markers stand at the averaged deployment
            // points of their houses; without deployments, at the item's corner.
            for (int32_t i = 0; i < cPlayerSetup::kMarkerCount; ++i)
                PlaceHeraldryMarker(i, item.left, item.top, nullptr);
        }
    }
    if (m_pPreviewMaterial && m_pPreviewSprite)
    {
        // The whole picture, stretched over the item.
        if (const cTexture* pTexture = m_pPreviewMaterial->GetTexture(0))
            m_pPreviewSprite->SetSourceRect(RECT{0, 0, pTexture->m_sImageWidth, pTexture->m_sImageHeight});
        m_pPreviewSprite->DrawWithMaterial(m_pPreviewMaterial, &item);
    }
}

// The open panel decides which list names the scenario and which item shows it; the single-player
// battle panel is the default. Nothing is drawn without a selected scenario.
void cNobleList::ShowScenarioMap()
{
    const char16_t* pList = u"Player_Setup_BattleMainListbox";
    const char16_t* pPreview = u"Player_setup_map_texture";
    if (IsDialogOpen(u"Player_setup_CampaignPanel"))
        pList = u"Player_Setup_CampaignSubListbox";
    else if (IsDialogOpen(u"Multiplayer_setup_game_BattlePanel"))
        pList = u"MultiPlayer_Setup_BattleMainListbox", pPreview = u"Multiplayer_Setup_Game_Map_Preview";
    else if (IsDialogOpen(u"Multiplayer_setup_game_CampaignPanel"))
        pList = u"MultiPlayer_Setup_CampaignSubListbox", pPreview = u"Multiplayer_Setup_Game_Map_Preview";
    const std::u16string scenario = SelectedScenarioOfList(pList);
    if (!scenario.empty())
        RenderPreviewMap(scenario.c_str(), pPreview);
}

// Gives an empty string when no row is selected or the row has no scenario file.
std::u16string SelectedScenarioOfList(const char16_t* pList)
{
    FrontEndList list(pList);
    const int32_t row = list.Selected();
    if (row < 0 || list.Count() <= 0)
        return {};
    // The row's data names the scenario through the scenario list's rows.
    const char16_t* pFile = GetScenarioNameTable().FileNameOfRow(list.Data(row));
    if (!pFile)
        return {};
    std::u16string scenario = pFile;
    // "Map1.txt" becomes "Map1", the form LoadPreviewMap needs. A name that is nothing but ".txt"
    // stays as it is.
    if (scenario.size() > 4 && scenario.substr(scenario.size() - 4) == u".txt")
        scenario.resize(scenario.size() - 4);
    return scenario;
}

void ReturnToFrontEnd()
{
    GetSoundManager().StopStream(kAmbienceStream);
    // A network game's front end takes over here once it exists.
    if (!gGame.IsMultiplayer())
        gNobleList.OpenPlayerSetup();
}

void LoadNobleProfilesAtStartup()
{
    // Reload sets the list's row to 0, so the remembered row is put back afterwards. It is not
    // checked here; OpenPlayerSetup falls back to row 0 if no profile has it.
    const int32_t row = gGameInfo.m_iSelectedNoble;
    gNobleList.Reload();
    gNobleList.SetSelectedRow(row);
}

// ----- script functions -----------------------------------------------------------------

namespace
{
int32_t SF_openplayersetupdialog(GSInterpreter*)
{
    // A network game has its own player setup.
    if (g_pMultiplayerInterface && gGame.IsMultiplayer())
    {
        OpenMultiplayerPlayerSetup(IsHostMachine());
        return 0;
    }
    gNobleList.OpenPlayerSetup();
    return 0;
}

int32_t SF_opennewnobleinfodlg(GSInterpreter*)
{
    gNobleList.OpenEditor(true);
    return 0;
}

int32_t SF_openeditnobleinfodlg(GSInterpreter*)
{
    gNobleList.OpenEditor(false);
    return 0;
}

int32_t SF_onnobleeditornoblename(GSInterpreter*)
{
    cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo();
    if (!pNoble)
        return 0;
    const char16_t* pText = FrontEndItemText(kNameBox);
    pNoble->SetName(pText && *pText ? pText : u"???");
    // Deserialize refuses names longer than kMaxName, so a longer one would be written but could
    // not be loaded again.
    if (pNoble->m_Name.size() > static_cast<size_t>(cNobleInfo::kMaxName))
        pNoble->m_Name.resize(static_cast<size_t>(cNobleInfo::kMaxName));
    return 0;
}

int32_t SF_onnobleeditorsave(GSInterpreter*)
{
    // A refused save leaves the editor open with the player's input.
    if (gNobleList.SaveFromEditor())
        gNobleList.CloseEditor(true);
    return 0;
}

int32_t SF_onnobleeditorback(GSInterpreter*)
{
    gNobleList.CloseEditor(false);
    return 0;
}

int32_t SF_deletenobleinfo(GSInterpreter*)
{
    // The name is passed as a copy, because DeleteNoble destroys the profile it comes from.
    if (cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo())
        gNobleList.DeleteNoble(std::u16string(pNoble->m_Name));
    return 0;
}

int32_t SF_updatennobleslist(GSInterpreter* p)
{
    if (const char16_t* pName = p->PopString())
        gNobleList.FillList(pName);
    return 0;
}

int32_t SF_onselectnoble(GSInterpreter* p)
{
    if (const char16_t* pName = p->PopString())
        gNobleList.SelectNoble(pName);
    return 0;
}

int32_t SF_getcurrentnoblepath(GSInterpreter* p)
{
    // Uses the current noble, not the editor's copy, so an unsaved name never shows up in the
    // path. Without a noble the result is just "Nobles\".
    const cNobleInfo* pNoble = gNobleList.GetCurrent();
    p->PushString(NobleFolderPath(pNoble ? pNoble->m_Name : u"").c_str());
    return 0;
}

int32_t SF_SetPlayerScreenConquestButtonDepressed(GSInterpreter*)
{
    DepressRadioButton(u"Player_Setup_Conquest");
    return 0;
}

int32_t SF_SetPlayerScreenDescriptionButtonDepressed(GSInterpreter*)
{
    DepressRadioButton(u"Player_Setup_Into_Text");
    if (DlgItem* pText = FindFrontEndItem(u"Player_Setup_Scenario_Text"))
    {
        pText->SetVisible(true);
        pText->SetTextLine(0);
    }
    return 0;
}

int32_t SF_ShowHideClickShieldText(GSInterpreter*)
{
    if (DlgItem* pText = FindFrontEndItem(u"ClickShieldToSelectStartPosTextbox"))
        pText->SetVisible(true);
    return 0;
}

int32_t SF_ShowScenarioMap(GSInterpreter*)
{
    gNobleList.ShowScenarioMap();
    return 0;
}

int32_t SF_RenderScenarioMap(GSInterpreter* p)
{
    // Arguments come off the stack in reverse: the script passes the scenario first and the item
    // second. Both are popped before either is tested.
    const char16_t* pItem = p->PopString();
    const char16_t* pScenario = p->PopString();
    if (pItem && pScenario)
        gNobleList.RenderPreviewMap(pScenario, pItem);
    return 0;
}

int32_t SF_deletesavegame(GSInterpreter*)
{
    FrontEndList list(u"Player_setup_SaveGameListbox");
    const int32_t row = list.Selected();
    const cNobleInfo* pNoble = gNobleList.GetCurrent();
    const char16_t* pText = row >= 0 ? list.Text(row) : nullptr;
    // The row's text becomes part of the path to delete, so it must be a valid file name.
    if (!pNoble || !pText || IsInvalidFileName(pText, true))
        return 0;
    cFileSystem::Remove(NobleFolderPath(pNoble->m_Name) + u"\\" + pText + u".qxg");
    list.Remove(row);
    // Selects the row above the deleted one: after row 3 it is row 2, and after row 0 it is row 0
    // again.
    list.Select(row > 0 ? row - 1 : 0);
    return 0;
}

int32_t SF_ReturnToMainMenu(GSInterpreter*)
{
    CloseGameDialog(u"Player_Setup_Dlg");
    CloseSetupPanels();
    OpenGameDialog(u"Start_Dlg");
    return 0;
}

int32_t SF_ShowRelaventScreenAfterGoToMainMenuHit(GSInterpreter*)
{
    ReturnToFrontEnd();
    return 0;
}
}  // namespace

// Binds the names used by scripts to the functions above. The names have to stay exactly as the
// scripts spell them, and the null entry marks the end of the table.
const GSOperatorEntry g_NobleFunctions[] = {
    {"openplayersetupdialog", SF_openplayersetupdialog},
    {"opennewnobleinfodlg", SF_opennewnobleinfodlg},
    {"openeditnobleinfodlg", SF_openeditnobleinfodlg},
    {"onnobleeditornoblename", SF_onnobleeditornoblename},
    {"onnobleeditorsave", SF_onnobleeditorsave},
    {"onnobleeditorback", SF_onnobleeditorback},
    {"deletenobleinfo", SF_deletenobleinfo},
    {"updatennobleslist", SF_updatennobleslist},
    {"onselectnoble", SF_onselectnoble},
    {"getcurrentnoblepath", SF_getcurrentnoblepath},
    {"SetPlayerScreenConquestButtonDepressed", SF_SetPlayerScreenConquestButtonDepressed},
    {"SetPlayerScreenDescriptionButtonDepressed", SF_SetPlayerScreenDescriptionButtonDepressed},
    {"ShowHideClickShieldText", SF_ShowHideClickShieldText},
    {"ShowScenarioMap", SF_ShowScenarioMap},
    {"RenderScenarioMap", SF_RenderScenarioMap},
    {"deletesavegame", SF_deletesavegame},
    {"ReturnToMainMenu", SF_ReturnToMainMenu},
    {"ShowRelaventScreenAfterGoToMainMenuHit", SF_ShowRelaventScreenAfterGoToMainMenuHit},
    {nullptr, nullptr},
};
