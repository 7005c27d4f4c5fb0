/*
 * Runs the political screen: the house list, one house's information page, the user's ratings and
 * gold, the house colour panels and the markers on the overview map. Data comes from the players,
 * relationships and ratings and goes into dialog items found by name. The items' user values hold
 * house IDs, which later steps read back, so a row must be given its house before its icons are
 * updated. Scrolling changes only an offset; the rows show it when they are filled again. The
 * PLIOn functions at the end take changes of the house model and refresh what they affect.
 */
#include "interface/cPoliticalLevelInterface.h"

#include <algorithm>
#include <string>

#include "core/WideFormat.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSlider.h"
#include "dialog/DlgSys.h"
#include "dialog/ResItem.h"
#include "houses/cColorSystem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "interface/PoliticalScreenItems.h"
#include "interface/User.h"
#include "maps/cBaseMap.h"
#include "maps/cOverviewMap.h"
#include "render/cBillboardSprite.h"
#include "render/cMaterial.h"
#include "render/cMaterialManager.h"
#include "render/cTexture.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "shell/FrontEndItems.h"
#include "shell/NobleProfiles.h"
#include "shell/util_Game.h"

// Indexed by house ID; holds the fighting mode, 0 to 2, that the attitude icons show for that
// house.
int32_t gPLIAttitudeCache[16] = {};
// Owned through raw pointers: Marker creates the sprites and the interface's destructor deletes
// them.
cBillboardSprite* gPLIMarkerSprites[cPoliticalLevelInterface::kMarkerSprites] = {};
int32_t gPLIGiftTarget = -1;
cPLIBreakAllianceList gPLIBreakAllianceList;

namespace
{
// House IDs must stay below this wherever they index the attitude cache or a player's fighting
// modes.
constexpr int32_t kPliMaxHouses = 16;

DlgItem* Item(const char16_t* pName) { return PliItem(pName); }
DlgItem* RowItem(const char16_t* pPattern, int32_t row) { return PliRowItem(pPattern, row); }

void SetVisible(DlgItem* pItem, bool bVisible)
{
    if (pItem)
        pItem->SetVisible(bVisible);
}

void DetachBitmaps(DlgItem* pItem)
{
    if (pItem && g_pDlgSys)
        g_pDlgSys->DetachResourceType(pItem, ResItem::RES_BITMAP);
}

void SetIcon(DlgItem* pButton, const char16_t* pBitmap, const char16_t* pHelp)
{
    if (!pButton)
        return;
    // A null bitmap sets only the help, as for a defeated house, which has no picture.
    if (pBitmap && g_pDlgSys)
        g_pDlgSys->AssignResource(pButton, pBitmap);
    pButton->CreateHelp(pHelp);
    // The help strings passed in are text tokens such as "T_PLI_War", not text for display, so the
    // help is marked to look them up.
    if (DlgHelpInfo* pInfo = pButton->GetHelp())
        pInfo->m_bUseToken = 1;
}

bool IsActive(int32_t player) { return gGame.IsPlayerActive(player); }
int32_t UserID() { return PliUserID(); }

int32_t FightingMode(int32_t house, int32_t toward)
{
    const cPlayer* p = gGame.GetPlayer(house);
    // The answer -1, for a missing player or a house out of range, lies outside the modes 0 to 2,
    // so ShowAttitudeIcon then assigns nothing.
    return p && toward >= 0 && toward < kPliMaxHouses ? p->m_FightingModes[toward] : -1;
}

int32_t RatingLevel(int32_t house, int32_t type)
{
    const cHouseRatings* r = g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(house) : nullptr;
    // Missing ratings count as level 0, which the callers display as 1.
    return r ? r->GetLevel(type) : 0;
}

void SetNumberText(const char16_t* pName, int32_t value)
{
    SetFrontEndItemText(pName, WFormat(u"%d", value).c_str(), false);
}


// The marker of a parcel's kind: the plain kinds take 0..4 (normal, fief,
// church, town, farm), the upgraded ones 5..9 (estate, castle, cathedral,
// city, manor house).
int32_t MarkerOfKind(int32_t kind)
{
    // The results index kMarkerFiles, so the two must keep the same order. Marker refuses the -1
    // of an unknown kind, and nothing is drawn.
    switch (kind)
    {
    case cServerResourceParcel::KIND_NORMAL: return 0;
    case cServerResourceParcel::KIND_FIEF: return 1;
    case cServerResourceParcel::KIND_CHURCH: return 2;
    case cServerResourceParcel::KIND_TOWN: return 3;
    case cServerResourceParcel::KIND_FARM: return 4;
    case cServerResourceParcel::KIND_ESTATE: return 5;
    case cServerResourceParcel::KIND_CASTLE: return 6;
    case cServerResourceParcel::KIND_CATHEDRAL: return 7;
    case cServerResourceParcel::KIND_CITY: return 8;
    case cServerResourceParcel::KIND_MANOR: return 9;
    default: return -1;
    }
}

// The twelve marker pictures, loaded when first drawn; a picture that cannot
// be loaded leaves its marker out.
constexpr const char16_t* kMarkerFiles[cPoliticalLevelInterface::kMarkerSprites] = {
    u"Interface\\pli_marker_normal.bmp",   u"Interface\\pli_marker_fief.bmp",
    u"Interface\\pli_marker_church.bmp",   u"Interface\\pli_marker_town.bmp",
    u"Interface\\pli_marker_farm.bmp",     u"Interface\\pli_marker_estate.bmp",
    u"Interface\\pli_marker_castle.bmp",   u"Interface\\pli_marker_cathedral.bmp",
    u"Interface\\pli_marker_city.bmp",     u"Interface\\pli_marker_manor.bmp",
    u"Interface\\pli_marker_site.bmp",     u"Interface\\pli_marker_army.bmp",
};
// True once the set has been tried, so that a picture that fails to load is not asked for again at
// each draw.
bool s_bMarkersTried = false;

cBillboardSprite* Marker(int32_t i)
{
    if (i < 0 || i >= cPoliticalLevelInterface::kMarkerSprites)
        return nullptr;
    // As long as there is no material manager the attempt does not count, and a later draw tries
    // again.
    if (!s_bMarkersTried && g_pMaterialManager)
    {
        s_bMarkersTried = true;
        for (int32_t m = 0; m < cPoliticalLevelInterface::kMarkerSprites; ++m)
        {
            // A sprite already in its slot is kept; loading over it would lose the only pointer to
            // it.
            if (gPLIMarkerSprites[m])
                continue;
            auto* pSprite = new cBillboardSprite;
            if (pSprite->Load(kMarkerFiles[m], nullptr))
                gPLIMarkerSprites[m] = pSprite;
            else
                delete pSprite;
        }
    }
    return gPLIMarkerSprites[i];
}

void DrawMarkerAt(int32_t i, int32_t x, int32_t y)
{
    cBillboardSprite* pSprite = Marker(i);
    if (!pSprite)
        return;
    constexpr int32_t kHalf = 4;  // markers are drawn 8 x 8 pixels
    // The given point is the centre: x 100, y 50 gives the rectangle 96,46 to 104,54.
    const RECT dest{x - kHalf, y - kHalf, x + kHalf, y + kHalf};
    pSprite->Draw(&dest);
}

// The dialogs of the screen, closed in this order.
constexpr const char16_t* kScreenDialogs[] = {
    u"pli_SubTitles_dlg",        u"pli_SubNobleHouse_dlg",  u"pli_SubBreakAlliance_dlg",
    u"pli_SubOfferManager_dlg",  u"pli_SubOfferPeace_dlg",  u"pli_SubOfferAlliance_dlg",
    u"pli_SubNobleHouseInfo_dlg", u"pli_SubRequestHelp_dlg", u"pli_SubInviteToAttack_dlg",
    u"pli_Trade_dlg",            u"pli_SubPolitics",        u"pli_Gift_dlg",
    u"RLI_MessageLog_Panel",     u"RLI_Player_Chat_Log",    u"pli_radarmap",
    u"PLIMessagePanel",          u"pli_dlg",
};

// Indexed by the relation list number, as List counts them: 0 crusade, 1 war, 2 peace, 3 allies.
constexpr const char16_t* kHeraldryPatterns[4] = {
    u"PLIHouseSubCrusadeHeraldryButton%d", u"PLIHouseSubWarHeraldryButton%d",
    u"PLIHouseSubPeaceHeraldryButton%d", u"PLIHouseSubAllyHeraldryButton%d"};
}

// ---------------------------------------------------------------------------

DlgItem* PliItem(const char16_t* pName) { return FindFrontEndItem(pName); }

DlgItem* PliRowItem(const char16_t* pPattern, int32_t row) { return FindFrontEndItem(WFormat(pPattern, row).c_str()); }

int32_t PliSelectedListData(const char16_t* pName)
{
    FrontEndList list(pName);
    const int32_t row = list.Selected();
    // No selected row gives -1 instead of reading the data of a row that does not exist.
    return row >= 0 ? list.Data(row) : -1;
}

void PliHoldButton(DlgItem* pButton, bool bHold)
{
    if (pButton && g_pDlgSys)
        g_pDlgSys->SetButtonState(pButton, DLG_BTN_STATE_DEPRESSED, bHold);
}

void PliOpenDialog(const char16_t* pName)
{
    DlgItem* pItem = g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr;
    if (!pItem)
        return;
    g_pDlgSys->SetCurrentDialog(nullptr);
    g_pDlgSys->OpenAsScript(pItem);
}

void PliCloseDialog(const char16_t* pName)
{
    DlgItem* pItem = g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr;
    // A dialog that is not open is passed over, so CloseDialogs can run through its whole list
    // whatever is on the screen.
    if (pItem && pItem->IsOpen())
        g_pDlgSys->CloseAsScript(pItem);
}

bool PliIsOpen(const char16_t* pName)
{
    const DlgItem* pItem = PliItem(pName);
    return pItem && pItem->IsOpen();
}

int32_t PliUserID() { return g_pUser ? g_pUser->m_iPlayerID : -1; }

// ---------------------------------------------------------------------------

int32_t UserRelation(int32_t me, int32_t other)
{
    // A house has no relation to itself, so the table is not asked.
    if (me == other)
        return USER_RELATION_NONE;
    switch (GetPoliticalRelationships().GetRelation(me, other))
    {
    // The table stores which side leads the crusade by comparing the IDs, and only that side sees
    // a crusade. With houses 2 and 5 and a crusade by the lower, house 2 gets crusade and house 5
    // gets war.
    case cPoliticalRelationships::RELATION_CRUSADE_BY_LOWER:
        return me < other ? USER_RELATION_CRUSADE : USER_RELATION_WAR;
    case cPoliticalRelationships::RELATION_CRUSADE_BY_HIGHER:
        return me > other ? USER_RELATION_CRUSADE : USER_RELATION_WAR;
    case cPoliticalRelationships::RELATION_WAR: return USER_RELATION_WAR;
    case cPoliticalRelationships::RELATION_PEACE: return USER_RELATION_PEACE;
    case cPoliticalRelationships::RELATION_ALLIANCE: return USER_RELATION_ALLY;
    default: return USER_RELATION_NONE;
    }
}

const char16_t* UserRelationToken(int32_t relation)
{
    static constexpr const char16_t* kTokens[] = {u"T_PLI_Crusade", u"T_PLI_War", u"T_PLI_Peace", u"T_PLI_Ally",
                                                  u"T_PLI_None"};
    // A number outside the table reads as no relation. The tokens stand in the order of the
    // USER_RELATION values.
    return relation >= 0 && relation <= USER_RELATION_NONE ? kTokens[relation] : kTokens[USER_RELATION_NONE];
}

cPoliticalLevelInterface* GetPoliticalInterface()
{
    return g_pUser ? g_pUser->m_pPoliticalInterface.get() : nullptr;
}

int32_t GetPoliticalClickMode()
{
    cBaseMap* pMap = gGame.GetKingdomMap();
    const cOverviewMap* pOverview = pMap ? pMap->GetOverviewMap() : nullptr;
    return pOverview ? pOverview->m_iPoliticalActionMode : 0;
}

bool SetPoliticalClickMode(int32_t mode)
{
    cBaseMap* pMap = gGame.GetKingdomMap();
    cOverviewMap* pOverview = pMap ? pMap->GetOverviewMap() : nullptr;
    // Without a kingdom map or its overview there is nowhere to keep the mode, and the caller
    // learns so by false.
    if (!pOverview)
        return false;
    pOverview->m_iPoliticalActionMode = mode;
    return true;
}

// ---------------------------------------------------------------------------

cPoliticalLevelInterface::cPoliticalLevelInterface() : m_pColorPanelSprite(std::make_unique<cBillboardSprite>())
{
    for (cDynArray<int32_t>* p : {&m_aAgreements, &m_aWarHouses, &m_aCrusadeHouses, &m_aPeaceHouses, &m_aAllyHouses})
        p->SetGrowStep(4);
}

cPoliticalLevelInterface::~cPoliticalLevelInterface()
{
    // Materials come from the material manager and are given back with Release; the marker sprites
    // below were made with new and are deleted.
    for (cMaterial*& pMaterial : m_apColorPanelMaterial)
        if (pMaterial)
        {
            pMaterial->Release();
            pMaterial = nullptr;
        }
    for (cBillboardSprite*& pSprite : gPLIMarkerSprites)
    {
        delete pSprite;
        pSprite = nullptr;
    }
    // The sprites are gone, so the next interface has to be able to load them again.
    s_bMarkersTried = false;
}

void cPoliticalLevelInterface::Reset()
{
    m_iHouseScroll = 0;
    std::fill(std::begin(m_aiListScroll), std::end(m_aiListScroll), 0);
    // The agreement IDs start again with the next game: the rows' IDs go.
    m_aAgreements.Init();
    m_iSelectedAgreement = -1;
}

// ---- the house list

void cPoliticalLevelInterface::PopulateNobleHouseMainScreen()
{
    // Filling the list also cancels a pending click mode on the map. RefreshOpenScreens comes
    // through here too, so a change of relations while the list is open has the same effect.
    SetPoliticalClickMode(PLI_CLICK_NONE);
    const int32_t count = gGame.GetPlayerCount();
    // The arrows appear only when there are more houses than rows; with an equal number the whole
    // list fits.
    SetVisible(Item(u"PLIHouseScrollUpButton"), count > kHouseRows);
    SetVisible(Item(u"PLIHouseScrollDownButton"), count > kHouseRows);
    const int32_t user = UserID();
    const int32_t rows = std::min(count, kHouseRows);
    for (int32_t k = 0; k < kHouseRows; ++k)
    {
        DlgItem* pHouse = RowItem(u"PLIHouseButton%d", k);
        DlgItem* pBack = RowItem(u"HouseButtonBackground%d", k);
        DlgItem* pState = RowItem(u"PLIHouseStateButton%d", k);
        DlgItem* pFrom = RowItem(u"PLIHouseAttFromButton%d", k);
        DlgItem* pTo = RowItem(u"PLIHouseAttToButton%d", k);
        // The row number plus the scroll offset gives the house: at offset 3, row 2 shows house 5.
        const int32_t i = m_iHouseScroll + k;
        const cPlayer* pPlayer = k < rows ? gGame.GetPlayer(i) : nullptr;
        // Rows past the last house, or whose player is missing, are hidden with their icons, so
        // nothing of an earlier fill stays visible.
        if (k >= rows || !pPlayer)
        {
            for (DlgItem* p : {pHouse, pBack, pState, pFrom, pTo})
                SetVisible(p, false);
            continue;
        }
        if (pHouse)
        {
            pHouse->SetVisible(true);
            pHouse->SetText(cPlayer::GetDisplayName(pPlayer), false, false);
            pHouse->SetUserValue(i);
            // A house that has left the game keeps its row, but its button is disabled.
            EnableFrontEndButton(pHouse->GetName(), pPlayer->IsInGame());
        }
        SetVisible(pBack, true);
        for (DlgItem* p : {pState, pFrom, pTo})
            if (p)
            {
                p->SetUserValue(i);
                // The user's own row shows no state or attitude icons.
                p->SetVisible(i != user);
            }
        // UpdateAttitudeButton reads the house back from the row's house button, so this must come
        // after its user value is set.
        UpdateAttitudeButton(pTo, i);
        UpdateAttitudeButton(pFrom, i);
    }
}

void cPoliticalLevelInterface::ScrollHouseButtonsDown()
{
    const int32_t count = gGame.GetPlayerCount();
    // With fewer houses than rows the largest offset would be negative, so nothing scrolls; at
    // that largest offset the list is already at its end.
    if (count < kHouseRows || m_iHouseScroll == count - kHouseRows)
        return;
    // A step is one less than the number of rows, so the house in the bottom row moves to the top,
    // unless the end of the list stops the step earlier.
    m_iHouseScroll = std::min(m_iHouseScroll + kHouseRows - 1, count - kHouseRows);
}

void cPoliticalLevelInterface::ScrollHouseButtonsUp()
{
    if (gGame.GetPlayerCount() < kHouseRows || m_iHouseScroll == 0)
        return;
    // Upwards the step is a full page, stopped at the first house.
    m_iHouseScroll = std::max(m_iHouseScroll - kHouseRows, 0);
}

void cPoliticalLevelInterface::ShowRelationIcon(DlgItem* pButton, int32_t a, int32_t b)
{
    if (!pButton)
        return;
    // The first house being out of the game removes the help and sets no icon, whatever the second
    // one is.
    if (!IsActive(a))
    {
        pButton->DeleteHelp();
        return;
    }
    if (!IsActive(b))
    {
        pButton->DeleteHelp();
        SetIcon(pButton, nullptr, u"T_Defeated");
        return;
    }
    // Codes up to RELATION_WAR share the war picture; this icon has no picture of its own for a
    // crusade. A code that fits no branch leaves the button as it is.
    const int32_t relation = GetPoliticalRelationships().GetRelation(a, b);
    if (relation <= cPoliticalRelationships::RELATION_WAR)
        SetIcon(pButton, u"state_war", u"T_PLI_War");
    else if (relation == cPoliticalRelationships::RELATION_PEACE)
        SetIcon(pButton, u"state_peace", u"T_PLI_Peace");
    else if (relation == cPoliticalRelationships::RELATION_ALLIANCE)
        SetIcon(pButton, u"state_alliance", u"T_PLI_Ally");
}

void cPoliticalLevelInterface::ShowAttitudeIcon(DlgItem* pButton, int32_t mode)
{
    // Bitmap and help are parallel arrays indexed by the mode; a mode outside 0 to 2 leaves the
    // button unchanged.
    static constexpr const char16_t* kBitmaps[] = {u"disposition_no quarter", u"disposition_honorable foe",
                                                   u"disposition_neutral"};
    static constexpr const char16_t* kHelp[] = {u"T_PLI_NoQuarter", u"T_PLI_HonorableFighting", u"T_PLI_Neutral"};
    if (mode >= 0 && mode <= 2)
        SetIcon(pButton, kBitmaps[mode], kHelp[mode]);
}

void cPoliticalLevelInterface::UpdateStateIcon(DlgItem* pButton)
{
    if (!pButton)
        return;
    // The old picture goes first, because the user's own house gets no new one and would otherwise
    // keep that of another house.
    DetachBitmaps(pButton);
    const int32_t house = pButton->GetUserValue();
    if (house != UserID())
        ShowRelationIcon(pButton, UserID(), house);
}

void cPoliticalLevelInterface::UpdateAttitudeButton(DlgItem* pButton, int32_t house)
{
    if (!pButton)
        return;
    DetachBitmaps(pButton);
    // Turns the house back into its row: house 5 at offset 3 is row 2. A house scrolled out of
    // view has no such button, c stays -1 and the icon stays empty.
    const DlgItem* pHouse = RowItem(u"PLIHouseButton%d", house - m_iHouseScroll);
    const int32_t c = pHouse ? pHouse->GetUserValue() : -1;
    const int32_t user = UserID();
    if (c >= 0 && c < kPliMaxHouses && c != user && IsActive(user) && IsActive(c))
        ShowAttitudeIcon(pButton, gPLIAttitudeCache[c]);
}

// ---- the information page

void cPoliticalLevelInterface::ShowHouseInfo(int32_t house)
{
    // The offsets belong to the house shown before and could lie past the end of this house's
    // shorter lists.
    std::fill(m_aiListScroll, m_aiListScroll + 4, 0);
    const cPlayer* pPlayer = gGame.GetPlayer(house);
    if (DlgItem* pName = Item(u"PLISubHouseNameButton"))
    {
        pName->SetText(pPlayer ? cPlayer::GetDisplayName(pPlayer) : u"", false, false);
        // FillTitleListbox takes the house from this user value, so it must be set before that
        // call.
        pName->SetUserValue(house);
    }
    const int32_t user = UserID();
    const bool bOther = house != user;
    DlgItem* pState = Item(u"PLIHouseSubStateButton");
    DlgItem* pFrom = Item(u"PLISubHouseAttFromButton");
    DlgItem* pTo = Item(u"PLISubHouseAttToButton");
    for (DlgItem* p : {pState, pFrom, pTo})
    {
        // Done for the user's own house as well, so that no picture of the previous house is left
        // on the hidden buttons.
        DetachBitmaps(p);
        SetVisible(p, bOther);
    }
    if (bOther)
    {
        if (pState)
            pState->SetUserValue(house);
        ShowRelationIcon(pState, house, user);
        ShowAttitudeIcon(pFrom, FightingMode(house, user));
        if (house >= 0 && house < kPliMaxHouses)
            ShowAttitudeIcon(pTo, gPLIAttitudeCache[house]);
    }
    FillTitleListbox();
    // Levels count from 0 but are shown from 1, so level 0 reads "1".
    SetNumberText(u"PLI_HouseSubChivButton", RatingLevel(house, RATING_CHIVALRY) + 1);
    SetNumberText(u"PLI_HouseSubChristButton", RatingLevel(house, RATING_CHRISTIANITY) + 1);
    SetNumberText(u"PLI_HouseSubHonorButton", RatingLevel(house, RATING_HONOR) + 1);
    // The heraldry rows read these lists, so the lists are built first.
    BuildRelationLists(house);
    UpdateAllHeraldryRows();
}

void cPoliticalLevelInterface::BuildRelationLists(int32_t a)
{
    // Emptied before the test of the house, so a house out of the game shows empty lists and not
    // those of the previous one.
    for (cDynArray<int32_t>* p : {&m_aWarHouses, &m_aCrusadeHouses, &m_aPeaceHouses, &m_aAllyHouses})
        p->Init();
    if (!IsActive(a))
        return;
    for (int32_t b = 0; b < kPliMaxHouses; ++b)
    {
        if (b == a || !IsActive(b))
            continue;
        // The crusade is tested from this house's side and ends the turn, so a crusade target is
        // not listed under war as well. Where the other house leads the crusade, UserRelation
        // answers war and the tests below decide.
        if (UserRelation(a, b) == USER_RELATION_CRUSADE)
        {
            m_aCrusadeHouses.Add(b);
            continue;
        }
        const int32_t relation = GetPoliticalRelationships().GetRelation(a, b);
        if (relation <= cPoliticalRelationships::RELATION_WAR)
            m_aWarHouses.Add(b);
        else if (relation == cPoliticalRelationships::RELATION_PEACE)
            m_aPeaceHouses.Add(b);
        else if (relation == cPoliticalRelationships::RELATION_ALLIANCE)
            m_aAllyHouses.Add(b);
    }
}

const cDynArray<int32_t>* cPoliticalLevelInterface::List(int32_t list) const
{
    // The same numbers index m_aiListScroll and kHeraldryPatterns, so the order here has to match
    // them.
    switch (list)
    {
    case 0: return &m_aCrusadeHouses;
    case 1: return &m_aWarHouses;
    case 2: return &m_aPeaceHouses;
    case 3: return &m_aAllyHouses;
    default: return nullptr;
    }
}

int32_t cPoliticalLevelInterface::GetListCount(int32_t list) const
{
    const cDynArray<int32_t>* p = List(list);
    return p ? p->Count() : 0;
}

int32_t cPoliticalLevelInterface::GetListHouse(int32_t list, int32_t index) const
{
    const cDynArray<int32_t>* p = List(list);
    // A list number or index out of range gives -1, not a house.
    return p && index >= 0 && index < p->Count() ? (*p)[index] : -1;
}

void cPoliticalLevelInterface::ScrollListRight(int32_t list)
{
    const int32_t count = GetListCount(list);
    // Too few entries to fill the slots would make the largest offset negative. An unknown list
    // counts 0 entries and is refused before its offset is touched.
    if (list < 0 || list >= kRelationLists || count < kHeraldrySlots)
        return;
    int32_t& offset = m_aiListScroll[list];
    // As in the house list, the last visible entry becomes the first, and the offset stops where
    // the final entry fills the last slot.
    if (offset != count - kHeraldrySlots)
        offset = std::min(offset + kHeraldrySlots - 1, count - kHeraldrySlots);
}

void cPoliticalLevelInterface::ScrollListLeft(int32_t list)
{
    if (list < 0 || list >= kRelationLists || GetListCount(list) < kHeraldrySlots)
        return;
    int32_t& offset = m_aiListScroll[list];
    if (offset != 0)
        offset = std::max(offset - kHeraldrySlots, 0);
}

void cPoliticalLevelInterface::UpdateHeraldryButton(const char16_t* pName, int32_t slot, int32_t list)
{
    DlgItem* pButton = Item(pName);
    if (!pButton || list < 0 || list >= kRelationLists)
        return;
    // Slot 1 at offset 3 asks for entry 4; in a list of four, whose last entry is 3, the button is
    // hidden.
    const int32_t e = slot + m_aiListScroll[list];
    if (e >= GetListCount(list))
    {
        pButton->SetVisible(false);
        return;
    }
    pButton->SetVisible(true);
    const int32_t house = GetListHouse(list, e);
    GetHeraldrySystem().ShowHouseHeraldry(pName, house);
    // The house replaces the slot number that UpdateHeraldryRow stored.
    pButton->SetUserValue(house);
}

void cPoliticalLevelInterface::UpdateHeraldryRow(int32_t list, const char16_t* pPattern)
{
    for (int32_t k = 0; k < kHeraldrySlots; ++k)
    {
        const std::u16string name = WFormat(pPattern, k);
        // First the slot number; UpdateHeraldryButton overwrites it with the house when the slot
        // has an entry, so a hidden button keeps its slot number and no old house.
        if (DlgItem* pButton = Item(name.c_str()))
            pButton->SetUserValue(k);
        UpdateHeraldryButton(name.c_str(), k, list);
    }
}

void cPoliticalLevelInterface::UpdateAllHeraldryRows()
{
    for (const int32_t list : {1, 0, 2, 3})
        UpdateHeraldryRow(list, kHeraldryPatterns[list]);
}

void cPoliticalLevelInterface::FillTitleListbox()
{
    FrontEndList titles(u"PLISubHouseTitleListbox");
    if (!titles.Exists())
        return;
    titles.Clear();
    // The house is taken from the name button of the page, so RefreshOpenScreens can refill the
    // titles without knowing which house is shown.
    const DlgItem* pName = Item(u"PLISubHouseNameButton");
    const cPlayer* pPlayer = pName ? gGame.GetPlayer(pName->GetUserValue()) : nullptr;
    if (!pPlayer)
        return;
    auto add = [&](const char16_t* pTitle) {
        // A null or empty title becomes "(null)" and is then left out, and so is a title that
        // already reads "(null)".
        const std::u16string text = pTitle && *pTitle ? pTitle : u"(null)";
        if (text != u"(null)")
            titles.Add(text.c_str(), 0);
    };
    // Titles from home kingdoms come before those from home regions; an ID that finds no entry is
    // skipped.
    if (const cKingdomList* pKingdoms = gGame.GetKingdomList())
        for (const int32_t id : pPlayer->m_HomeKingdoms)
            if (const cKingdom* pKingdom = pKingdoms->GetKingdom(id))
                add(pKingdom->GetTitleType());
    if (const cRegionList* pRegions = gGame.GetRegionList())
        for (const int32_t id : pPlayer->GetHomeRegions())
            if (const cRegion* pRegion = pRegions->GetRegion(id))
                add(pRegion->m_TitleType.c_str());
}

void cPoliticalLevelInterface::UpdatePoliticalRatings()
{
    // Callers need not check the screen: with the main dialog closed this does nothing.
    if (!PliIsOpen(u"pli_dlg"))
        return;
    struct Row
    {
        int32_t type;
        const char16_t *slider, *level, *next;
    };
    static constexpr Row kRows[] = {
        {RATING_CHIVALRY, u"PLI_ChivSlider", u"PLI_ChivButton", u"PLI_NextChivButton"},
        {RATING_CHRISTIANITY, u"PLI_ChristSlider", u"PLI_ChristButton", u"PLI_NextChristButton"},
        {RATING_HONOR, u"PLI_HonorSlider", u"PLI_HonorButton", u"PLI_NextHonorButton"},
    };
    const int32_t user = UserID();
    for (const Row& row : kRows)
    {
        const int32_t level = RatingLevel(user, row.type);
        if (auto* pSlider = dynamic_cast<DlgSlider*>(Item(row.slider)))
            pSlider->SetPosition(level);
        // The slider takes the level from 0, the texts count from 1: level 2 shows "3" here and
        // "4" as the next one.
        SetNumberText(row.level, level + 1);
        // At the top level there is no next one, so the text is blanked.
        if (level >= cHouseRatings::kMaxLevel)
            SetFrontEndItemText(row.next, u" ", false);
        else
            SetNumberText(row.next, level + 2);
    }
}

void cPoliticalLevelInterface::UpdateAvailableGold()
{
    if (const cPlayer* pPlayer = gGame.GetPlayer(UserID()); pPlayer && Item(u"PLI_AvailableGoldEdit"))
        SetNumberText(u"PLI_AvailableGoldEdit", pPlayer->GetTreasury());
}

void cPoliticalLevelInterface::RenderHouseColorPanel(int32_t panel)
{
    m_pColorPanelItem = RowItem(u"PLI_HouseColorPanel%d", panel);
    if (panel < 0 || panel >= kColorPanels)
        return;
    if (!m_apColorPanelMaterial[panel] && g_pMaterialManager)
    {
        // A panel's material is made when it is first drawn. The fill that follows colours this
        // new one and repeats the others.
        m_apColorPanelMaterial[panel] = g_pMaterialManager->CreateMaterial(32, 32, 1, nullptr, nullptr, false);
        FillHouseColorPanels();
    }
    if (!m_pColorPanelItem || !m_apColorPanelMaterial[panel])
        return;
    // The whole texture has one colour, so a single pixel stretched over the panel is enough.
    m_pColorPanelSprite->SetSourceRect(RECT{0, 0, 1, 1});
    const RECT dest = m_pColorPanelItem->GetRect();
    m_pColorPanelSprite->DrawWithMaterial(m_apColorPanelMaterial[panel], &dest);
}

void cPoliticalLevelInterface::FillHouseColorPanels()
{
    FrontEndList houses(u"PLI_NobleHouseListbox");
    const DlgItem* pList = Item(u"PLI_NobleHouseListbox");
    const int32_t first = pList ? std::max(pList->GetTextLine(), 0) : 0;
    auto fill = [](cMaterial* pMaterial, int32_t player) {
        cTexture* pTexture = pMaterial ? pMaterial->GetTexture(0) : nullptr;
        uint32_t argb = 0;
        // If no colour is found for the house, the texture keeps what it had.
        if (pTexture && GetOverviewHouseColour(player, argb))
        {
            pTexture->Fill(argb);
            pTexture->Unlock();
        }
    };
    int32_t last = -1;
    for (int32_t j = 0; j < kColorPanels; ++j)
    {
        if (!m_apColorPanelMaterial[j])
            continue;
        // Remembers the highest panel that already has a material; panels not yet drawn have none.
        last = j;
        if (first + j < houses.Count())
            fill(m_apColorPanelMaterial[j], houses.Data(first + j));
    }
    // The last existing panel shows the user's own colour, over any list colour it was just given.
    // As further panels are created this role moves up, and the loop gives the earlier holder its
    // row's colour again if it has a row.
    if (last >= 0)
        fill(m_apColorPanelMaterial[last], UserID());
}

void cPoliticalLevelInterface::RefreshOpenScreens()
{
    // Each dialog is tested by itself, since more than one may be open; a closed one is not
    // refreshed.
    auto open = PliIsOpen;
    if (open(u"pli_SubOfferManager_dlg"))
        UpdateAgreementScreen();
    if (open(u"pli_SubBreakAlliance_dlg"))
        UpdateBreakAllianceScreen();
    if (open(u"pli_SubNobleHouseInfo_dlg"))
        FillTitleListbox();
    if (open(u"pli_SubNobleHouse_dlg"))
        PopulateNobleHouseMainScreen();
}

// ---- overview markers

void cPoliticalLevelInterface::DrawArmyMarker(int32_t x, int32_t y)
{
    DrawMarkerAt(kArmyMarker, x, y);
}

void cPoliticalLevelInterface::DrawParcelMarker(int32_t parcel, int32_t x, int32_t y, int32_t second)
{
    const cServerResourceParcel* pParcel = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(parcel);
    const cParcelRegionlist* pRecords = GetParcelRegionlist();
    const cParcelRegion* pRecord = pRecords ? pRecords->Get(parcel) : nullptr;
    if (!pParcel)
        return;
    // A parcel under the user's fog (its bit in the record's mask, as the
    // cursor reads it) shows nothing.
    if (pRecord && pRecord->HasPlayer(UserID()))
        return;
    // A nonzero second asks for the site marker, whatever the parcel's kind and the two display
    // switches.
    if (second)
    {
        DrawMarkerAt(kSiteMarker, x, y);
        return;
    }
    const int32_t kind = pParcel->GetKind();
    const bool bMajor = kind == cServerResourceParcel::KIND_CASTLE || kind == cServerResourceParcel::KIND_CATHEDRAL ||
                        kind == cServerResourceParcel::KIND_CITY || kind == cServerResourceParcel::KIND_MANOR ||
                        kind == cServerResourceParcel::KIND_ESTATE;
    // m_bShowParcels shows parcels of each kind, m_bShowHouses just the upgraded ones: with only
    // the latter set, a castle is drawn and a farm is not.
    if ((m_bShowHouses && bMajor) || m_bShowParcels)
        DrawMarkerAt(MarkerOfKind(kind), x, y);
}

// ---- closing

void cPoliticalLevelInterface::CloseDialogs()
{
    for (const char16_t* pName : kScreenDialogs)
        PliCloseDialog(pName);
    // The portrait keeps its part numbers, so its sprites can be built again when it is next
    // drawn.
    if (cNobleInfo* pNoble = gNobleList.GetCurrentNobleInfo())
        pNoble->m_Portrait.FreeSprites();
}

void cPoliticalLevelInterface::CloseForCombatPanel()
{
    // Unlike Close, this neither reopens the resource interface nor touches the map.
    CloseDialogs();
}

void cPoliticalLevelInterface::Close()
{
    CloseDialogs();
    // The political dialogs are closed by now, so the resource interface takes the place of the
    // screen.
    PliOpenDialog(u"Resource_Interface_dlg");
    if (cBaseMap* pMap = gGame.GetKingdomMap())
    {
        if (cOverviewMap* pOverview = pMap->GetOverviewMap())
        {
            pOverview->Attach();
            pOverview->Rebuild();
        }
        pMap->ResetViewRect();
    }
}

// ---- the house model's calls

namespace
{
// Without a user PliUserID answers -1, and the first test keeps a player number of -1 from
// matching it.
bool IsLocal(int32_t player) { return player >= 0 && player == PliUserID(); }
bool IsScreenOpen() { return PliIsOpen(u"pli_dlg"); }
}

void PLIOnTreasuryChanged(int32_t player)
{
    if (cPoliticalLevelInterface* pPli = GetPoliticalInterface(); pPli && IsLocal(player))
        pPli->UpdateAvailableGold();
}

void PLIOnHouseLeftGame(int32_t player)
{
    // Matters only for the user's own house while the screen is up; otherwise Close would open the
    // resource interface unasked.
    if (cPoliticalLevelInterface* pPli = GetPoliticalInterface(); pPli && IsLocal(player) && IsScreenOpen())
        pPli->Close();
}

void PLIOnRelationsChanged()
{
    // The call names no houses, so it is not filtered by player; RefreshOpenScreens limits the
    // work to open dialogs.
    if (cPoliticalLevelInterface* pPli = GetPoliticalInterface())
        pPli->RefreshOpenScreens();
}

void PLIOnAgreementsChanged(int32_t from, int32_t to)
{
    // An agreement concerns the user whether he is its sender or its receiver.
    if (cPoliticalLevelInterface* pPli = GetPoliticalInterface(); pPli && (IsLocal(from) || IsLocal(to)))
        pPli->UpdateAgreementScreen();
}

void PLIOnRatingsChanged(int32_t player)
{
    if (cPoliticalLevelInterface* pPli = GetPoliticalInterface(); pPli && IsLocal(player))
        pPli->UpdatePoliticalRatings();
}
