/*
 * Fills, draws and closes the setup screen of a network game, moves chat in and out of the
 * front-end rooms, and draws the network statistics overlay. FillPlayerRows stamps the row items
 * with network slot numbers as user values, and the script operators read them back to draw a
 * shield or to kick a player. A slot's choices live in the session, while SetupState caches the
 * shield built from them, and DrawSlotHeraldry rebuilds it when the two differ. The heraldry
 * buttons only send a request and clear the cache. Starting needs the host and a house for every
 * named slot, and the start message is flushed before the local game begins.
 */
#include "shell/PlayerSetupScreen.h"

#include <cstdio>
#include <string>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "editors/cMapEditor.h"
#include "houses/cColorSystem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cPlayer.h"
#include "interface/PhraseKeywords.h"
#include "interface/User.h"
#include "net/cChatDialogSystem.h"
#include "net/cMessageSystem.h"
#include "net/cMultiplayerInterface.h"
#include "net/cNetSession.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/gfx_Graphics.h"
#include "shell/CommandPrompt.h"
#include "shell/FrontEndItems.h"
#include "shell/GameInfo.h"
#include "shell/NobleProfiles.h"
#include "shell/NobleProfilesPortrait.h"
#include "shell/Patterns.h"
#include "shell/PlayerSetup.h"
#include "shell/ShellDialogs.h"
#include "shell/ShellUtil.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{
constexpr const char16_t* kSetupScreen = u"Multiplayer_Player_Setup_Dlg";
constexpr const char16_t* kStagingRoom = u"Multiplayer_Staging_Room";
constexpr const char16_t* kTitleRoom = u"Gamespy_Title_Room";
constexpr const char16_t* kWaitingDialog = u"Waiting_For_Player_X";
// Fewer rows than network slots, so a row number is not a slot number; the slot travels in the
// item's user value.
constexpr int32_t kSetupRows = 8;
constexpr int32_t kKickCallback = 63;
// The keyword that carries a slot from ShowWaitingForPlayer to SF_kickplayerx.
constexpr int32_t kWaitedSlotKeyword = 36;

// The shields of the 20 network slots, the noble shown, the large symbol
// sheets held while the screen is open.
struct SetupScreenState
{
    cHouseHeraldry m_Heraldry[cNetSession::kPlayerSlots];
    int32_t m_iNobleIndex = -1;
    // Both sheets are references held from FillPlayerSetup to ClosePlayerSetup. Null means not
    // loaded, and DrawSlotHeraldry then loads them for a single build.
    cMaterial* m_pGoldSheet = nullptr;
    cMaterial* m_pWhiteSheet = nullptr;
};

// Built on first use and kept for the whole run. Closing the screen releases the sheets but leaves
// the slots' shields cached.
SetupScreenState& SetupState()
{
    static SetupScreenState s_State;
    return s_State;
}

// The caller holds the reference and gives it back through ReleaseSetupSheet. Null without a
// material manager.
cMaterial* LoadSetupSheet(const char16_t* pFile)
{
    return g_pMaterialManager ? g_pMaterialManager->GetMaterial(pFile, nullptr, cMaterial::kTypeGeneral, false)
                              : nullptr;
}

// Takes the pointer by reference so that it can be nulled: a second call does nothing, and the
// null test in FillPlayerSetup loads the sheet again.
void ReleaseSetupSheet(cMaterial*& pSheet)
{
    if (pSheet)
        pSheet->Release();
    pSheet = nullptr;
}

cNetSession& SetupSession() { return gGame.m_NetSession; }

// Despite its name pFormat holds no placeholder; the number is appended, so MPS_Player_Name with 3
// gives MPS_Player_Name3.
std::u16string NumberedItem(const char16_t* pFormat, int32_t i)
{
    return std::u16string(pFormat) + Utf8ToU16(std::to_string(i));
}

// An item that is not found is passed over, and null text empties the item.
void SetItemText(const char16_t* pName, const char16_t* pText)
{
    if (DlgItem* pItem = FindFrontEndItem(pName))
        pItem->SetText(pText ? pText : u"", false, false);
}

// The heraldry system's default shield into the item.
void DrawDefaultShield(const DlgItem& item)
{
    cHeraldrySystem& heraldry = GetHeraldrySystem();
    if (heraldry.m_pBlankShield && heraldry.m_pBlankShield->GetMaterial())
        heraldry.m_pBlankShield->Draw(&item.GetRect());
}

// A coloured piece: code 1, the colour number and a blank, the piece, back to colour 0.
void AppendColouredPiece(std::u16string& line, int32_t colour, const std::u16string& piece, bool bCodes)
{
    // With codes on, colour 14 and the piece "Bob" become character 1, "14 ", "Bob", character 1,
    // "0 ".
    if (bCodes)
        line += char16_t(1) + Utf8ToU16(std::to_string(colour)) + u" ";
    line += piece;
    // The literal is split in two because a hex escape takes every hex digit that follows; joined,
    // the 0 would become part of the character code.
    if (bCodes)
        line += u"\x01" u"0 ";
}
}  // namespace

// ----- state ------------------------------------------------------------------------------

cHouseHeraldry* GetSlotHeraldry(int32_t slot)
{
    // Points into the static state, so it stays valid for the whole run and is not the caller's to
    // free.
    return slot >= 0 && slot < cNetSession::kPlayerSlots ? &SetupState().m_Heraldry[slot] : nullptr;
}

int32_t GetSetupNobleIndex() { return SetupState().m_iNobleIndex; }
void SetSetupNobleIndex(int32_t index) { SetupState().m_iNobleIndex = index; }

int32_t SetupLocalSlot() { return IsHostMachine() ? 0 : g_iLocalNetSlot; }

int32_t StepSetupPortrait(int32_t step)
{
    const int32_t count = gNobleList.GetCount();
    // Wraps to the far end and does not count on past it. With five profiles, 4 plus 1 gives 5 and
    // becomes 0, and 0 minus 1 gives -1 and becomes 4. Only steps of one therefore move evenly.
    int32_t index = SetupState().m_iNobleIndex + step;
    if (index >= count)
        index = 0;
    else if (index < 0)
        index = count - 1;
    SetupState().m_iNobleIndex = index;
    // The current profile is the one at the index, none out of range.
    gNobleList.SetCurrentRow(index);
    GetPortraitSystem().UpdateUserPortrait();
    return index;
}

bool KickNetSlot(int32_t slot)
{
    for (NetConnection* p = SetupSession().m_pClientConnections; p; p = p->m_pNext)
        if (p->m_iSlot == slot)
        {
            // Only the flag is set; the connection stays linked in the list.
            p->m_bDead = 1;
            return true;
        }
    return false;
}

void OpenMultiplayerPlayerSetup(bool host)
{
    if (g_pMultiplayerInterface)
        g_pMultiplayerInterface->OpenPlayerSetup(host);
}

// ----- the player setup screen --------------------------------------------------------------

void cMultiplayerInterface::OpenPlayerSetup(bool host)
{
    // The staging room closes even when the setup screen is already up. The early return below
    // then leaves the open screen alone, since filling it again would reload the scenario and
    // empty the chat.
    CloseGameDialog(kStagingRoom);
    if (IsDialogOpen(kSetupScreen))
        return;
    OpenGameDialog(kSetupScreen);
    // Must follow the opening: the fill finds its items by name, and ClearChat looks for a screen
    // that is open.
    FillPlayerSetup();
    // Only the host sees the Go button; SF_OnStartButton tests for the host again.
    if (DlgItem* pGo = FindFrontEndItem(u"MPS_Go"))
        pGo->SetVisible(host);
    if (DlgItem* pLeave = FindFrontEndItem(u"MPS_Leave"))
        pLeave->SetVisible(true);
}

void cMultiplayerInterface::ClosePlayerSetup()
{
    CloseGameDialog(kSetupScreen);
    SetupScreenState& state = SetupState();
    ReleaseSetupSheet(state.m_pGoldSheet);
    ReleaseSetupSheet(state.m_pWhiteSheet);
}

void cMultiplayerInterface::FillPlayerSetup()
{
    SetupScreenState& state = SetupState();
    // Loads only what is not held yet, so filling twice does not take a second reference that
    // ClosePlayerSetup would not release.
    if (!state.m_pGoldSheet)
        state.m_pGoldSheet = LoadSetupSheet(cHeraldrySystem::kGold128);
    if (!state.m_pWhiteSheet)
        state.m_pWhiteSheet = LoadSetupSheet(cHeraldrySystem::kWhite128);
    GetPortraitSystem().FindPortraitItem();

    // A fresh player starts with a valid heraldry.
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
    {
        pMessages->RequestNextColor();
        pMessages->RequestNextTrim();
        pMessages->RequestNextPattern();
    }
    // Whatever shield an earlier session left for this slot is dropped, and the next draw builds
    // it from the slot's present values.
    ResetSlotHeraldry(SetupLocalSlot());

    // The scenario's houses without its house relations.
    const char16_t* pScenario = m_pGameInfo ? m_pGameInfo->m_szScenario : u"";
    if (pScenario && *pScenario)
    {
        // The flag has to span the clearing, the load and the map refresh, and come down straight
        // after. Left up, it would still be in force at the next full load.
        gGame.m_uFlags |= GAME_FLAG_LOAD_SCENARIO_INFO_ONLY;
        gGame.ClearScenarioState();
        GetMapEditor().LoadScenario(pScenario);
        gGame.RefreshKingdomMapAfterLoad();
        gGame.m_uFlags &= ~uint32_t(GAME_FLAG_LOAD_SCENARIO_INFO_ONLY);
    }

    // A placeholder house until ApplySlotsToHouses gives the user the one its slot picked.
    gGame.m_User.SetPlayerID(0);
    ResetPlayerSetupSelection();

    // Starts from the row the noble list already has selected, so StepSetupPortrait counts on from
    // there.
    state.m_iNobleIndex = gNobleList.GetSelectedRow();
    gNobleList.SetCurrentRow(state.m_iNobleIndex);

    FillPlayerRows();
    ClearChat();

    // A slot without a name yet falls back to the local player name.
    const NetPlayerSlot* pLocal = SetupSession().GetPlayerSlot(g_iLocalNetSlot);
    const char16_t* pName = pLocal && pLocal->HasName() ? pLocal->GetName() : GetPlayerName();
    SetItemText(u"MPS_Player_Name", pName);
}

// Packs the named slots into consecutive rows. With slots 0, 2 and 5 in use, rows 0, 1 and 2 carry
// the user values 0, 2 and 5.
void cMultiplayerInterface::FillPlayerRows()
{
    int32_t row = 0;
    for (int32_t j = 0; j < cNetSession::kPlayerSlots; ++j)
    {
        const NetPlayerSlot* pSlot = SetupSession().GetPlayerSlot(j);
        if (!pSlot->HasName())
            continue;
        // A used slot beyond the eighth finds no row item.
        if (DlgItem* pName = FindFrontEndItem(NumberedItem(u"MPS_Player_Name", row).c_str()))
        {
            pName->SetText(pSlot->GetName(), false, false);
            pName->SetVisible(true);
            pName->SetUserValue(j);
        }
        // The shield is not shown here, as the name is; DrawSlotHeraldry makes it visible when it
        // is drawn.
        if (DlgItem* pShield = FindFrontEndItem(NumberedItem(u"MPS_Player_Heraldry", row).c_str()))
            pShield->SetUserValue(j);
        ++row;
    }
    // The shield of the local player's own choice is tied to the local slot and not to a row.
    if (DlgItem* pNoble = FindFrontEndItem(u"MPS_Noble_Heraldry"))
        pNoble->SetUserValue(g_iLocalNetSlot);
    // The row count carries on from the loop above: after three players, rows 3 to 7 are hidden.
    // Their -1 makes the draw and kick operators pass them over, and with eight or more players
    // nothing is left to hide.
    for (; row < kSetupRows; ++row)
        for (const char16_t* pFormat : {u"MPS_Player_Name", u"MPS_Player_Heraldry"})
            if (DlgItem* pItem = FindFrontEndItem(NumberedItem(pFormat, row).c_str()))
            {
                pItem->SetVisible(false);
                pItem->SetUserValue(-1);
            }
    GetPortraitSystem().UpdateUserPortrait();
}

// Brings the slot's cached shield up to date, draws it into the item and reports what was drawn. A
// missing item, cache or slot gives kShieldNone and draws nothing.
int32_t cMultiplayerInterface::DrawSlotHeraldry(DlgItem* pItem, int32_t slot)
{
    cHouseHeraldry* pCache = GetSlotHeraldry(slot);
    const NetPlayerSlot* pSlot = SetupSession().GetPlayerSlot(slot);
    if (!pItem || !pCache || !pSlot)
        return kShieldNone;
    pItem->SetVisible(true);
    // The sprite is made once per slot and reused; later changes only rebuild the texture.
    if (!pCache->m_pShieldSprite)
        pCache->CreateShieldSprite(cHouseHeraldry::kLargeSize, cHouseHeraldry::kLargeSize);

    const int32_t colour = pSlot->m_iHeraldryColor;
    const int32_t pattern = pSlot->m_iHeraldryPattern;
    const int32_t trim = pSlot->m_iTrim;
    // A choice that changed since the shield was built is built anew, even
    // when nobody cleared the cache.
    if (pCache->m_iColor != colour || pCache->m_iPattern != pattern || pCache->m_iTrim != trim)
        pCache->Reset();
    // Entered for a new or reset cache, and again at each draw for as long as the slot's own
    // choice is incomplete.
    if (!pCache->HasValidColor() || !pCache->IsComplete())
    {
        gNobleList.m_bPreviewRefresh = 1;
        pCache->m_iColor = colour;
        pCache->m_iPattern = pattern;
        pCache->m_iTrim = trim;
        // Tested again because the values just copied may themselves be incomplete. No texture is
        // built then, and the default shield is drawn below.
        if (pCache->HasValidColor() && pCache->IsComplete())
        {
            SetupScreenState& state = SetupState();
            pCache->ReleaseLargeTexture();
            // One held sheet is enough to take this path, and the other is then passed as null.
            // With neither held, as when the screen is closed, both are loaded for this build and
            // released right after it.
            if (state.m_pGoldSheet || state.m_pWhiteSheet)
                pCache->BuildLargeTexture(state.m_pGoldSheet, state.m_pWhiteSheet);
            else
            {
                cMaterial* pGold = LoadSetupSheet(cHeraldrySystem::kGold128);
                cMaterial* pWhite = LoadSetupSheet(cHeraldrySystem::kWhite128);
                pCache->BuildLargeTexture(pGold, pWhite);
                ReleaseSetupSheet(pGold);
                ReleaseSetupSheet(pWhite);
            }
        }
    }

    // Reports the default shield unless the heraldry is really drawn below.
    int32_t shown = kShieldDefault;
    if (pCache->HasValidColor() && pCache->IsComplete() && pCache->m_pShieldSprite)
    {
        GetHeraldrySystem().DrawHouseHeraldry(pCache->m_pShieldSprite.get(), *pCache, pItem->GetRect());
        shown = kShieldHeraldry;
    }
    else
        DrawDefaultShield(*pItem);

    // Every row shield passes through here too, but only the local player's own shield may write
    // the text items; otherwise the last row drawn would decide them.
    if (pItem->GetName() && WStrCmp(pItem->GetName(), u"MPS_Noble_Heraldry") == 0)
    {
        cColorSystem& colours = GetColorSystem();
        // A value of -1 is no choice, and the text item then keeps what it showed. The same goes
        // for trim and pattern.
        if (colour != -1)
            if (const cColorRecord* p = colours.GetColor(colour))
                SetItemText(u"MPS_Color_Text", p->m_Name.c_str());
        // A trim is a record of the colour system's own trim table, not an
        // entry of the main colours.
        if (trim != -1)
            if (const cColorRecord* p = colours.GetTrim(trim))
                SetItemText(u"MPS_Trim_Text", p->m_Name.c_str());
        // An entry without display text is shown by its name.
        if (pattern != -1)
            if (const cPatternSystem::Entry* p = GetPatternSystem().GetEntry(pattern))
                SetItemText(u"MPS_Pattern_Text", (p->m_DisplayText.empty() ? p->m_Name : p->m_DisplayText).c_str());
        if (const cNobleInfo* pNoble = gNobleList.GetProfile(gNobleList.GetSelectedRow()))
            SetItemText(u"MPS_Portrait_Text", pNoble->m_Name.c_str());
    }
    return shown;
}

// Clears only; DrawSlotHeraldry rebuilds the shield at its next draw. A slot number out of range
// is ignored.
void cMultiplayerInterface::ResetSlotHeraldry(int32_t slot)
{
    if (cHouseHeraldry* pCache = GetSlotHeraldry(slot))
        pCache->Reset();
}

// Slots without a name do not count, so a session with no named slot passes as well.
bool cMultiplayerInterface::AllPlayersPlaced()
{
    for (const NetPlayerSlot& slot : SetupSession().m_aSlots)
        if (slot.HasName() && slot.m_iPlayerID == -1)
            return false;
    return true;
}

// Does not test whether everybody is placed; SF_OnStartButton does that before it calls.
void cMultiplayerInterface::StartGame()
{
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (m_pGameInfo && m_pGameInfo->m_bCustomCastles && pMessages)
        pMessages->SendCastleList();
    CloseGameDialog(u"Title_Screen_dlg");
    // The houses take their slots' heraldry before the two builds below, which would otherwise
    // work from the houses' earlier colours and patterns.
    ApplySlotsToHouses();
    cHeraldrySystem& heraldry = GetHeraldrySystem();
    heraldry.BuildLargeHeraldry();
    heraldry.BuildSmallHeraldry();
    // The scenario name moves into the global game info before the game starts; an empty name
    // leaves the one already there.
    if (m_pGameInfo && m_pGameInfo->m_szScenario[0])
        CopyGameInfoText(gGameInfo.m_Scenario, int32_t(sizeof(gGameInfo.m_Scenario) / sizeof(char16_t)),
                         m_pGameInfo->m_szScenario);
    ClosePlayerSetup();
    gGame.StartFromPlayerSetup(true);
    // The kingdom map's view presets and light, as the single-player Go runs them.
    if (GSInterpreter* pInterp = gGame.GetInterpreter())
        pInterp->RunFile(u"kingdom.gs");
}

// A named slot whose ID yields no player is skipped, and so keeps no other house from being set.
void ApplySlotsToHouses()
{
    cPlayerSetup& setup = GetPlayerSetup();
    for (const NetPlayerSlot& slot : SetupSession().m_aSlots)
        if (slot.HasName() && gGame.GetPlayer(slot.m_iPlayerID))
            setup.ApplyHeraldry(slot.m_iPlayerID, slot.m_iHeraldryColor, slot.m_iHeraldryPattern, slot.m_iTrim);
    // The local user leaves the placeholder house of FillPlayerSetup here. A slot without a house,
    // at -1, changes nothing.
    if (const NetPlayerSlot* pLocal = SetupSession().GetPlayerSlot(SetupLocalSlot()))
        if (pLocal->m_iPlayerID >= 0)
            gGame.m_User.SetPlayerID(pLocal->m_iPlayerID);
}

// ----- the chat of the front-end rooms --------------------------------------------------------

const char16_t* FindChatEntryBoxName()
{
    // The order decides if more than one of these dialogs is open: title room, staging room,
    // player setup.
    if (IsDialogOpen(kTitleRoom))
        return u"Gamespy_Title_Room_Enter_Chat";
    if (IsDialogOpen(kStagingRoom))
        return u"Multiplayer_Staging_Room_Enter_Chat";
    if (IsDialogOpen(kSetupScreen))
        return u"MPS_Enter_Chat";
    return nullptr;
}

// The kind must fit the open screen. A line of kind 2 finds no log while only the title room is
// open, and PostChatMessage then hands it to the chat dialog system.
const char16_t* FindChatLogName(int32_t roomKind)
{
    const bool bTitle = IsDialogOpen(kTitleRoom);
    if ((roomKind == 0 || roomKind == 1 || roomKind == -1) && bTitle)
        return u"Gamespy_Title_Room_Chat";
    if (roomKind == 2 || roomKind == -1)
    {
        if (IsDialogOpen(kStagingRoom))
            return u"Multiplayer_Staging_Room_Chat";
        if (IsDialogOpen(kSetupScreen))
            return u"MPS_Chat";
    }
    return nullptr;
}

// Kind 0 is "name: text", kind 1 a whisper with the token's text between name and message, kind 2
// the text alone. Any other kind gives an empty line.
std::u16string cMultiplayerInterface::FormatChatLine(int32_t kind, const char16_t* name, const char16_t* text,
                                                     int32_t player)
{
    const std::u16string who = name ? name : u"";
    // AddChatLine joins lines without a separator, so each one brings its own line end.
    const std::u16string said = std::u16string(text ? text : u"") + u"\n";
    // Every font of the dialogs takes the colour codes, and the dialog system
    // has no switch that keeps them out.
    const bool bCodes = true;
    std::u16string line;
    switch (kind)
    {
    case 0:
        AppendColouredPiece(line, 14, who, bCodes);
        AppendColouredPiece(line, 14, u": ", bCodes);
        // The message colour follows the player: player 3 speaks in colour 8, and -1, no player,
        // in colour 17.
        AppendColouredPiece(line, player == -1 ? 17 : player + 5, said, bCodes);
        break;
    case 1:
    {
        // A missing token text leaves the piece empty, and name and message still appear.
        const char16_t* pWhisper = DlgSys::GetTokenText(u"T_Whispers_To_You");
        AppendColouredPiece(line, 14, who, bCodes);
        AppendColouredPiece(line, 14, pWhisper ? pWhisper : u"", bCodes);
        AppendColouredPiece(line, 16, said, bCodes);
        break;
    }
    case 2:
        AppendColouredPiece(line, 13, said, bCodes);
        break;
    default:
        break;
    }
    return line;
}

// False means that no fitting log is open; PostChatMessage relies on it to choose the other
// outlet.
bool cMultiplayerInterface::AddChatLine(const char16_t* line, int32_t roomKind)
{
    const char16_t* pLogName = FindChatLogName(roomKind);
    DlgItem* pLog = pLogName ? FindFrontEndItem(pLogName) : nullptr;
    if (!pLog)
        return false;
    const char16_t* pOld = pLog->GetText();
    // The log is one growing text, read back, extended and set again; ClearChat empties it.
    const std::u16string text = std::u16string(pOld ? pOld : u"") + (line ? line : u"");
    pLog->SetText(text.c_str(), false, false);
    if (pLog->IsOpen() && pLog->NeedsVScroll())
    {
        const int32_t lineHeight = pLog->GetTextLineHeight();
        if (lineHeight > 0)
            pLog->SetTextLine(pLog->GetContentHeight() / lineHeight);
    }
    return true;
}

void cMultiplayerInterface::PostChatMessage(int32_t kind, const char16_t* name, const char16_t* text, int32_t player,
                                            int32_t roomKind)
{
    const std::u16string line = FormatChatLine(kind, name, text, player);
    if (!AddChatLine(line.c_str(), roomKind))
        GetChatDialogSystem().AddMessage(line.c_str(), 0);
}

void cMultiplayerInterface::ClearChat()
{
    // Kind -1 takes the log of whichever room is open.
    if (const char16_t* pLog = FindChatLogName(-1))
        SetItemText(pLog, u"");
    if (const char16_t* pBox = FindChatEntryBoxName())
        SetItemText(pBox, u"");
}

void cMultiplayerInterface::SendChatEntry()
{
    const char16_t* pBoxName = FindChatEntryBoxName();
    DlgItem* pBox = pBoxName ? FindFrontEndItem(pBoxName) : nullptr;
    if (!pBox)
        return;
    // A copy, so nothing a command does to the box can alter the text being handled.
    const std::u16string text = pBox->GetText() ? pBox->GetText() : u"";
    if (!text.empty())
    {
        // A command goes to the command prompt; plain text to everybody, the
        // way this front end sends it (the online rooms' chat, or the game's).
        if (text[0] == u'/')
            GetCommandPrompt().Submit(text.c_str());
        else
            SendChat(0, text.c_str(), nullptr);
    }
    // The focus returns to the box even after an empty entry, so the player can type on.
    if (g_pDlgSys)
        g_pDlgSys->SetFocus(pBox);
    pBox->SetText(u"", false, false);
}

// ----- waiting for a player ----------------------------------------------------------------

void cMultiplayerInterface::ShowWaitingForPlayer()
{
    // May be called while the dialog is up; it then only refreshes fit, slot and text.
    if (!IsDialogOpen(kWaitingDialog))
        OpenGameDialog(kWaitingDialog);
    FitDialogToText(FindFrontEndItem(kWaitingDialog), FindFrontEndItem(u"Waiting_For_Player_X_Text"),
                    FindFrontEndItem(u"Waiting_For_Player_X_Button"), nullptr, 300);
    const NetConnection* pWaited = SetupSession().FindWaitedForConnection();
    // Set before the phrase is fetched, so the phrase can draw on the slot. It holds -1 when no
    // connection is being waited for.
    SetKeywordValue(kWaitedSlotKeyword, pWaited ? pWaited->m_iSlot : -1);
    // Zeroed, so the item gets an empty text if the phrase writes nothing.
    char16_t text[200] = {};
    GetPhraseText(u"T_Waiting_For_Player_X", text, 200);
    SetItemText(u"Waiting_For_Player_X_Text", text);
}

// ----- the network statistics overlay ---------------------------------------------------------

NetStatsSample& GetNetStatsSample()
{
    static NetStatsSample s_Sample;
    return s_Sample;
}

namespace
{
void DrawNetStatsLine(int32_t y, const char* pText) { gGraphics.DrawDebugText(10, y, Utf8ToU16(pText).c_str()); }
}  // namespace

// Draws on every call but samples at most about once a second; the result is true only on a call
// that took a sample. Outside a multiplayer game it draws nothing and returns false.
bool cMultiplayerInterface::DrawNetStats()
{
    const cMessageSystem* pMessages = gGame.GetMessageSystem();
    if (!pMessages || !pMessages->IsMultiplayer())
        return false;
    cNetSession& session = SetupSession();
    NetStatsSample& stats = GetNetStatsSample();
    const uint32_t now = timeGetTime();
    // Unsigned subtraction survives the wrap of the millisecond clock: from 0xFFFFFF00 to 0x200 it
    // gives 0x300, or 768 ms.
    const bool bSample = now - stats.m_uLastSampleMs > 1000;
    if (bSample)
    {
        // Bytes counted since the last sample, turned into units of 1024 bits: 12800 bytes give
        // 100.
        stats.m_fSentKbps = double(session.m_iBytesSent) * 8.0 / 1024.0;
        stats.m_fReceivedKbps = double(session.m_iBytesReceived) * 8.0 / 1024.0;
        if (stats.m_fSentKbps > stats.m_fMaxSentKbps)
            stats.m_fMaxSentKbps = stats.m_fSentKbps;
        if (stats.m_fReceivedKbps > stats.m_fMaxReceivedKbps)
            stats.m_fMaxReceivedKbps = stats.m_fReceivedKbps;
        // The counters restart at each sample, so each one covers only its own interval.
        session.m_iBytesSent = 0;
        session.m_iBytesReceived = 0;
        stats.m_uLastSampleMs = now;
    }
    char line[256];
    std::snprintf(line, sizeof(line), "Bytes Sent=%fkps (Max %fkps) BytesReceived=%fkps (Max %fkps)\n",
                  stats.m_fSentKbps, stats.m_fMaxSentKbps, stats.m_fReceivedKbps, stats.m_fMaxReceivedKbps);
    DrawNetStatsLine(124, line);
    if (!pMessages->IsServer())
    {
        NetConnection* pServer = session.m_pServerConnection;
        // Shows 0 while there is no server connection.
        std::snprintf(line, sizeof(line), "Ping to Server %d", pServer ? int32_t(pServer->m_iRoundTripMs) : 0);
        DrawNetStatsLine(144, line);
        // Pings go out with the samples and not with every frame drawn.
        if (bSample && pServer)
            session.SendPing(pServer, now);
        return bSample;
    }
    // Counts places in the connection list, not slots. It also sets the line: the third
    // connection, n = 2, is drawn at 144 + 40 = 184.
    int32_t n = 0;
    for (NetConnection* p = session.m_pClientConnections; p; p = p->m_pNext, ++n)
    {
        const NetPlayerSlot* pSlot = session.GetPlayerSlot(p->m_iSlot);
        if (pSlot && pSlot->HasName())
            std::snprintf(line, sizeof(line), "Ping to Client %s (%d), %d", U16ToUtf8(pSlot->GetName()).c_str(), n,
                          int32_t(p->m_iRoundTripMs));
        else
            std::snprintf(line, sizeof(line), "Ping to Client (%d), %d", n, int32_t(p->m_iRoundTripMs));
        DrawNetStatsLine(144 + 20 * n, line);
        if (bSample)
            session.SendPing(p, now);
    }
    return bSample;
}

// ----- script operators -----------------------------------------------------------------------

namespace
{
cMultiplayerInterface* SetupFrontEnd() { return g_pMultiplayerInterface; }

int32_t SF_OnSendChatMessage(GSInterpreter*)
{
    if (cMultiplayerInterface* p = SetupFrontEnd())
        p->SendChatEntry();
    return 0;
}

int32_t SF_OnStartButton(GSInterpreter*)
{
    cMultiplayerInterface* p = SetupFrontEnd();
    cMessageSystem* pMessages = gGame.GetMessageSystem();
    // A refused start gives the script no sign; the operator returns 0 either way.
    if (!p || !pMessages || !IsHostMachine() || !p->AllPlayersPlaced())
        return 0;
    // The start message is sent and flushed before this machine starts its own game, so the
    // clients do not have to wait for that to finish.
    pMessages->StartGameForAll();
    SetupSession().FlushAll();
    p->StartGame();
    return 0;
}

// The local player's heraldry one step on, through the current message system.
template <void (cMessageSystem::*Step)()>
int32_t SF_RequestHeraldryStep(GSInterpreter*)
{
    // The step is a template argument, which gives each of the six heraldry entries in the table
    // its own plain function.
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        (pMessages->*Step)();
    // Dropping the cached shield makes the next draw read the slot again.
    if (cMultiplayerInterface* p = SetupFrontEnd())
        p->ResetSlotHeraldry(SetupLocalSlot());
    return 0;
}

int32_t SF_MPS_RequestNextPortrait(GSInterpreter*)
{
    // Works on the noble list directly; unlike colour, pattern and trim, the step is not requested
    // from the message system here.
    StepSetupPortrait(1);
    return 0;
}

int32_t SF_MPS_RequestPrevPortrait(GSInterpreter*)
{
    StepSetupPortrait(-1);
    return 0;
}

int32_t SF_MPS_DrawHeralrdyFromInfoIndex(GSInterpreter* pInterp)
{
    const char16_t* pName = pInterp->PopString();
    DlgItem* pItem = pName ? FindFrontEndItem(pName) : nullptr;
    cMultiplayerInterface* p = SetupFrontEnd();
    // The user value here is a network slot, and -1 marks a row without a player.
    if (pItem && p && pItem->GetUserValue() != -1)
        p->DrawSlotHeraldry(pItem, pItem->GetUserValue());
    return 0;
}

// The counterpart for items whose user value is a house ID; DrawHouseShieldOfItem looks up the
// slot that holds the house.
int32_t SF_MPS_DrawHeralrdyFromPlayerID(GSInterpreter* pInterp)
{
    const char16_t* pName = pInterp->PopString();
    DlgItem* pItem = pName ? FindFrontEndItem(pName) : nullptr;
    if (pItem)
        DrawHouseShieldOfItem(pItem);
    return 0;
}

int32_t SF_showkickplayerdialog(GSInterpreter*)
{
    if (!IsHostMachine() || !g_pDlgEventItem)
        return 0;
    int32_t slot = 0;
    const char16_t* pName = g_pDlgEventItem->GetName();
    // The staging room lists its players in one list box, so the slot is the data of the row under
    // the mouse. Elsewhere the clicked item carries the slot as its user value.
    if (pName && WStrCmp(pName, u"Multiplayer_Staging_Room_Players") == 0)
    {
        const auto* pList = dynamic_cast<const DlgListbox*>(g_pDlgEventItem);
        const int32_t row = pList ? pList->GetItemUnderMouse() : -1;
        // A row of 0 or more can only come from a list, so the pointer is not null when it is
        // used.
        slot = row >= 0 ? pList->GetItemData(row) : 0;
    }
    else
        slot = g_pDlgEventItem->GetUserValue();
    if (slot < 1)
        return 0;  // no row, or the host's own
    CallGameCallback(kKickCallback, &slot, 1);
    return 0;
}

int32_t SF_kickplayer(GSInterpreter* pInterp)
{
    int32_t slot = -1;
    if (pInterp->PopInteger(slot))
        KickNetSlot(slot);
    return 0;
}

int32_t SF_kickplayerx(GSInterpreter*)
{
    // Takes the slot that ShowWaitingForPlayer stored, so the script passes no argument.
    KickNetSlot(GetKeywordValue(kWaitedSlotKeyword));
    // Closes whichever dialog the clicked item belongs to, found through its topmost item.
    if (g_pDlgEventItem)
        if (DlgItem* pTop = g_pDlgEventItem->GetTopLevelItem())
            if (pTop->GetName())
                CloseGameDialog(pTop->GetName());
    return 0;
}
}  // namespace

int32_t DrawHouseShieldOfItem(DlgItem* pItem)
{
    const int32_t house = pItem ? pItem->GetUserValue() : -1;
    // Has to return before the search: a slot that has not picked a house also holds -1 and would
    // match.
    if (house == -1)
        return cMultiplayerInterface::kShieldNone;
    int32_t slot = -1;
    // Stops at the first slot that holds the house.
    for (int32_t j = 0; j < cNetSession::kPlayerSlots && slot < 0; ++j)
        if (SetupSession().m_aSlots[j].m_iPlayerID == house)
            slot = j;
    cPlayer* pHouse = gGame.GetPlayer(house);
    // Set before the drawing is chosen, so a house that nobody holds still shows its name as help.
    if (pHouse)
        pItem->CreateHelp(cPlayer::GetDisplayName(pHouse));
    cMultiplayerInterface* p = SetupFrontEnd();
    if (pHouse && slot >= 0 && p)
        return p->DrawSlotHeraldry(pItem, slot);
    // No player holds the house: the default shield.
    pItem->SetVisible(true);
    DrawDefaultShield(*pItem);
    return cMultiplayerInterface::kShieldDefault;
}

// The names scripts call these operators by, so their spelling has to match the scripts. The
// header declares the table without a length; the null pair ends it.
const GSOperatorEntry g_PlayerSetupScreenFunctions[] = {
    {"OnSendChatMessage", SF_OnSendChatMessage},
    {"OnStartButton", SF_OnStartButton},
    {"MPS_RequestNextColor", SF_RequestHeraldryStep<&cMessageSystem::RequestNextColor>},
    {"MPS_RequestPrevColor", SF_RequestHeraldryStep<&cMessageSystem::RequestPrevColor>},
    {"MPS_RequestNextPattern", SF_RequestHeraldryStep<&cMessageSystem::RequestNextPattern>},
    {"MPS_RequestPrevPattern", SF_RequestHeraldryStep<&cMessageSystem::RequestPrevPattern>},
    {"MPS_RequestNextTrim", SF_RequestHeraldryStep<&cMessageSystem::RequestNextTrim>},
    {"MPS_RequestPrevTrim", SF_RequestHeraldryStep<&cMessageSystem::RequestPrevTrim>},
    {"MPS_RequestNextPortrait", SF_MPS_RequestNextPortrait},
    {"MPS_RequestPrevPortrait", SF_MPS_RequestPrevPortrait},
    {"MPS_DrawHeralrdyFromInfoIndex", SF_MPS_DrawHeralrdyFromInfoIndex},
    {"MPS_DrawHeralrdyFromPlayerID", SF_MPS_DrawHeralrdyFromPlayerID},
    {"showkickplayerdialog", SF_showkickplayerdialog},
    {"kickplayer", SF_kickplayer},
    {"kickplayerx", SF_kickplayerx},
    {nullptr, nullptr},
};
