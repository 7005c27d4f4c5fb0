/*
 * Hands out colours, patterns and trims to the houses on the player-setup screen and ties its
 * markers to the houses a player may take. ResetPlayerSetupSelection starts it all over: it clears
 * the taken marks, strips the houses, gives them heraldry again in single player and then assigns
 * the markers. The preview pass reads that marker table, so it has to run afterwards. A click on a
 * marker goes to ChoosePosition in single player and to the message system in multiplayer.
 */
#include "shell/PlayerSetup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/GSInterpreter.h"
#include "core/RandomGenerator.h"
#include "core/TextUtil.h"
#include "dialog/DlgEventHandler.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "houses/cColorSystem.h"
#include "houses/cHeraldrySystem.h"
#include "shell/FrontEndItems.h"
#include "shell/NobleProfiles.h"
#include "shell/Patterns.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"

namespace
{
constexpr uint32_t kGrey = 0xFF727272;

// Looks the item up anew on each call, because the dialog that is open decides the name: marker 3
// is MPS_Heraldry3 or Player_Setup_Heraldry3. Null when there is no such item.
DlgItem* FindMarker(int32_t i)
{
    const bool bMulti = IsDialogOpen(u"Multiplayer_Player_Setup_Dlg");
    const std::u16string name =
        std::u16string(bMulti ? u"MPS_Heraldry" : u"Player_Setup_Heraldry") + Utf8ToU16(std::to_string(i));
    return FindFrontEndItem(name.c_str());
}

cPlayer* House(int32_t i) { return gGame.GetPlayer(i); }
}  // namespace

cPlayerSetup& GetPlayerSetup()
{
    static cPlayerSetup s_Setup;
    return s_Setup;
}

// Gathers the free entries first and then draws once among them, so each is a candidate without
// repeated tries. An n above kColorCount is cut to it. The colour is not marked taken; that is
// left to the caller.
int32_t PickRandomFreeColor(int32_t n)
{
    cColorSystem& colors = GetColorSystem();
    std::vector<int32_t> free;
    for (int32_t i = 0; i < std::min(n, cColorSystem::kColorCount); ++i)
    {
        const uint8_t f = *colors.Flags(i);
        if ((f & cColorSystem::FLAG_DEFINED) && !(f & cColorSystem::FLAG_TAKEN))
            free.push_back(i);
    }
    if (free.empty())
        return -1;
    return free[static_cast<size_t>(GetSetupRandom().Range(0, static_cast<int32_t>(free.size()) - 1))];
}

int32_t PickFreeColor()
{
    const int32_t c = PickRandomFreeColor(8);
    return c >= 0 ? c : PickRandomFreeColor(17);
}

bool AssignPatternIfMissing(cPlayer& house)
{
    if (house.HasCompleteHeraldry())
        return true;
    cPatternSystem& patterns = GetPatternSystem();
    int32_t pattern = patterns.RandomFreePattern(GetSetupRandom());
    // When no pattern is free, the least used one is shared, so two houses can end up with the
    // same pattern.
    if (pattern < 0)
        pattern = patterns.LeastUsedPattern(gGame.m_PlayerList);
    if (pattern < 0)
        return false;
    patterns.MarkTaken(pattern);
    house.SetHeraldryPattern(pattern);
    return true;
}

bool AssignColorIfMissing(cPlayer& house)
{
    if (house.HasValidColor())
        return true;
    // Colours are not shared as patterns are: once all are taken the house stays without one, and
    // GetPlayerColorValue shows it grey.
    const int32_t color = PickFreeColor();
    if (color < 0)
        return false;
    cColorSystem& colors = GetColorSystem();
    colors.MarkTaken(color);
    house.SetColorIndex(color);
    house.SetHeraldryTrim(colors.PickTrim(colors.GetColor(color)));
    return true;
}

uint32_t GetPlayerColorValue(int32_t iPlayer)
{
    const cPlayer* pHouse = House(iPlayer);
    const uint32_t c = pHouse ? GetColorSystem().GetPackedColor(pHouse->GetColorIndex()) : 0;
    // A packed value of 0 stands for no colour, whether the house is missing or its colour has no
    // value.
    return c ? c : kGrey;
}

void PlaceHeraldryMarker(int32_t i, int32_t x, int32_t y, const RECT* pBounds)
{
    DlgItem* pMarker = FindMarker(i);
    if (!pMarker)
        return;
    const RECT& r = pMarker->GetRect();
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    LONG left = x - w / 2, top = y - h / 2;
    if (pBounds)
    {
        // The right and bottom limits are applied last, so a marker larger than the bounds lines
        // up with their right and bottom edges. A marker 40 wide centred at x 10 starts at -10 and
        // is moved to 0 when the bounds begin there.
        left = std::max(left, pBounds->left);
        top = std::max(top, pBounds->top);
        left = std::min(left, pBounds->right - w);
        top = std::min(top, pBounds->bottom - h);
    }
    pMarker->SetRect(RECT{left, top, left + w, top + h}, false, false);
}

void ResetOverviewHeraldryPosition()
{
    // Fills two columns row by row: marker 5 goes to x 730 and y 295 + 2 x 55 = 405.
    for (int32_t i = 0; i < cPlayerSetup::kMarkerCount; ++i)
        PlaceHeraldryMarker(i, (i % 2) ? 730 : 674, 295 + (i / 2) * 55, nullptr);
}

void ApplyPreviewPixels(int32_t iWidth, int32_t iHeight, const RECT& item,
                        const std::function<uint32_t(int32_t, int32_t)>& get,
                        const std::function<void(int32_t, int32_t, uint32_t)>& set)
{
    if (iWidth <= 0 || iHeight <= 0)
        return;
    const cPlayerSetup& setup = GetPlayerSetup();
    const LONG itemW = item.right - item.left, itemH = item.bottom - item.top;
    for (int32_t y = 0; y < iHeight; ++y)
        for (int32_t x = 0; x < iWidth; ++x)
        {
            const uint32_t px = get(x, y);
            // Red and blue are tested separately, so one pixel can both place a marker and take a
            // colour. Positions are multiplied before they are divided to keep precision: x 50 of
            // a picture 100 wide in an item 200 wide lands 100 from its left edge. If a red value
            // occurs more than once, the last pixel scanned decides.
            const int32_t red = static_cast<int32_t>((px >> 16) & 0xFF), blue = static_cast<int32_t>(px & 0xFF);
            // The preview counts the houses a player may take as the markers
            // are given out (in ID order, the computer's left out): red 10 + n
            // is the start of the n-th, whose marker is marker n.
            if (red >= 10 && red <= 17 && setup.GetMarkerHouse(red - 10) != -1)
                PlaceHeraldryMarker(red - 10, x * itemW / iWidth + item.left, y * itemH / iHeight + item.top, &item);
            if (blue >= 10 && blue <= 25)
                set(x, y, GetPlayerColorValue(blue - 10));
        }
}

void ApplyPreviewPixels(uint32_t* pPixels, int32_t iWidth, int32_t iHeight, const RECT& item)
{
    if (!pPixels)
        return;
    // Rows must follow one another without padding, since the width is also the step from row to
    // row.
    const auto at = [=](int32_t x, int32_t y) -> uint32_t& {
        return pPixels[static_cast<size_t>(y) * static_cast<size_t>(iWidth) + static_cast<size_t>(x)];
    };
    // Reads and writes the same pixels, so the house codes in blue are overwritten by the colours.
    // Colouring again after a change of heraldry needs a fresh copy of the picture.
    ApplyPreviewPixels(
        iWidth, iHeight, item, [&](int32_t x, int32_t y) { return at(x, y); },
        [&](int32_t x, int32_t y, uint32_t v) { at(x, y) = v; });
}

void cPlayerSetup::ApplyHeraldry(int32_t iPlayer, int32_t iColor, int32_t iPattern, int32_t iTrim)
{
    cColorSystem& colors = GetColorSystem();
    colors.MarkTaken(iColor);
    GetPatternSystem().MarkTaken(iPattern);
    // A trim without an entry just goes unmarked; the house still receives the trim number below.
    if (cColorRecord* pTrim = colors.GetTrim(iTrim))
        pTrim->m_uFlags |= cColorSystem::FLAG_TAKEN;
    if (cPlayer* pHouse = House(iPlayer))
    {
        pHouse->SetColorIndex(iColor);
        pHouse->SetHeraldryPattern(iPattern);
        pHouse->SetHeraldryTrim(iTrim);
    }
}

void cPlayerSetup::ApplyAllHeraldry()
{
    // The noble's heraldry goes first so that its colour and pattern are already marked taken when
    // the other houses draw theirs.
    if (const cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo())
        ApplyHeraldry(gGame.m_User.m_iPlayerID, pNoble->m_iColor, pNoble->m_iPattern, pNoble->m_iTrim);
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        AssignPatternIfMissing(*House(i));
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        AssignColorIfMissing(*House(i));
}

void cPlayerSetup::AssignHeraldryMarkers()
{
    int32_t next = 0;
    for (int32_t id = 0; id < 16 && next < kMarkerCount; ++id)
    {
        const cPlayer* pHouse = House(id);
        if (!pHouse || pHouse->IsComputerControlled())
            continue;
        // Recorded even when the marker item is not found, so the table stays right without the
        // dialog. If houses 0 and 2 are open to players and 1 is the computer's, marker 0 gets
        // house 0 and marker 1 gets house 2.
        m_MarkerHouse[next] = id;
        if (DlgItem* pMarker = FindMarker(next))
        {
            // The marker's shield is drawn from the house its item names.
            pMarker->SetUserValue(id);
            pMarker->SetVisible(true);
        }
        ++next;
    }
    for (; next < kMarkerCount; ++next)
    {
        m_MarkerHouse[next] = -1;
        if (DlgItem* pMarker = FindMarker(next))
        {
            pMarker->SetUserValue(-1);
            pMarker->SetVisible(false);
        }
    }
}

void cPlayerSetup::ChoosePosition(int32_t iHouse)
{
    const int32_t current = gGame.m_User.m_iPlayerID;
    if (iHouse == current)
        return;
    // The chosen pattern and colour are what this house had before the player took it, saved by
    // the previous call. After ResetChoice they are -1 and free ones are drawn instead.
    if (cPlayer* pLeft = House(current))
    {
        // The house left behind gets its own heraldry back.
        pLeft->SetHeraldryPattern(m_iChosenPattern >= 0 ? m_iChosenPattern
                                                        : GetPatternSystem().RandomFreePattern(GetSetupRandom()));
        pLeft->SetColorIndex(m_iChosenColor >= 0 ? m_iChosenColor : PickFreeColor());
    }
    const cPlayer* pNew = House(iHouse);
    // Must be saved before ApplyHeraldry puts the noble's heraldry on the house, or there would be
    // nothing to give back when the player moves on.
    m_iChosenPattern = pNew ? pNew->GetHeraldryPattern() : -1;
    m_iChosenColor = pNew ? pNew->GetColorIndex() : -1;
    gGame.m_User.SetPlayerID(iHouse);
    if (const cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo())
        ApplyHeraldry(iHouse, pNoble->m_iColor, pNoble->m_iPattern, pNoble->m_iTrim);
    GetHeraldrySystem().BuildLargeHeraldry();
    gNobleList.m_bPreviewRefresh = 1;
}

void ResetPlayerSetupSelection()
{
    if (gGame.m_User.m_iPlayerID < 0)
        gGame.m_User.SetPlayerID(0);
    // The marks have to be cleared before heraldry is given out below; otherwise the colours and
    // patterns of the previous selection would still count as taken.
    GetColorSystem().ClearMarks();
    GetPatternSystem().Clear();
    cPlayerSetup& setup = GetPlayerSetup();
    setup.ResetChoice(-1, -1);
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        House(i)->ResetHeraldry();
    // In multiplayer the houses are left without heraldry here.
    if (!gGame.IsMultiplayer())
        setup.ApplyAllHeraldry();
    setup.AssignHeraldryMarkers();
    GetHeraldrySystem().BuildLargeHeraldry();
}

namespace
{
int32_t SF_ResetOverviewHeraldryPosition(GSInterpreter*)
{
    ResetOverviewHeraldryPosition();
    return 0;
}

// The marker whose handler runs names the house.
// The house of the heraldry marker whose handler runs, -1 when none.
int32_t EventMarkerHouse()
{
    // The test for a null event item matters: FindMarker returns null for a missing marker, and
    // the two nulls would otherwise match.
    for (int32_t i = 0; i < cPlayerSetup::kMarkerCount; ++i)
        if (g_pDlgEventItem && FindMarker(i) == g_pDlgEventItem)
            return GetPlayerSetup().GetMarkerHouse(i);
    return -1;
}

int32_t SF_chooseasplayer(GSInterpreter*)
{
    const int32_t house = EventMarkerHouse();
    if (gGame.IsMultiplayer())
    {
        // The host decides through the message system.
        if (house >= 0 && gGame.m_pMessageSystem)
            gGame.m_pMessageSystem->ChooseSetupPosition(house);
        return 0;
    }
    // With the campaign panel open, a house can be chosen only after a campaign is selected in its
    // list.
    if (IsDialogOpen(u"Player_setup_CampaignPanel") &&
        FrontEndList(u"Player_Setup_CampaignSubListbox").Selected() < 0)
        return 0;
    if (house >= 0)
        GetPlayerSetup().ChoosePosition(house);
    return 0;
}

// Multiplayer: the player leaves the house it holds on the setup screen.
int32_t SF_leaveposition(GSInterpreter*)
{
    // A position of -1 stands for no house.
    if (gGame.IsMultiplayer() && gGame.m_pMessageSystem)
        gGame.m_pMessageSystem->ChooseSetupPosition(-1);
    return 0;
}
}  // namespace

const GSOperatorEntry g_PlayerSetupFunctions[] = {
    {"ResetOverviewHeraldryPosition", SF_ResetOverviewHeraldryPosition},
    {"chooseasplayer", SF_chooseasplayer},
    {"leaveposition", SF_leaveposition},
    {nullptr, nullptr},
};
