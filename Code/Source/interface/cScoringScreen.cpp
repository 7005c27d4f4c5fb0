/*
 * Fills the end-of-game statistics tables, one list box per house, for the kingdom game and for a
 * single battle. The kingdom tables have two views, swapped by a mode flag, and show eight houses
 * at a time from a shared scroll offset. Script functions drive everything: a scroll only moves
 * the offset and sets the arrow buttons, and the houses' figures change when the refresh next runs
 * with that offset. The refresh also stores the house count that scrolling depends on, so it has
 * to run first. Battle tables use neither offset nor mode, and their boxes are emptied by the
 * reset, not by the fill.
 */
#include "interface/cScoringScreen.h"

#include <algorithm>
#include <cmath>

#include "core/GSInterpreter.h"
#include "core/GSObject.h"
#include "core/WideFormat.h"
#include "dialog/DlgButton.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

// 1 shows the holdings view (regions, ratings, parcels, treasury); any other value shows the
// kingdom battle view.
uint8_t gScoringScreenMode = 0;
// Index in the game's player list of the house in the top row.
int32_t gScoringScreenOffset = 0;
// Set only by RefreshConquestScoringScreen; while it is still 0 both scroll functions return at
// once.
int32_t gScoringScreenCount = 0;

namespace
{
// Rows are bound to the boxes SS_StatsListbox0 to SS_StatsListbox7, so a larger page needs more
// boxes in the dialog too.
constexpr int32_t kScoringPageRows = 8;
constexpr int32_t kScoringColumns = 10;
// One battle list box a house slot.
constexpr int32_t kScoringBattleRows = 16;

constexpr const char16_t* kScoringConquestPanel = u"ScoringScreenConquestOverlay_Panel";
constexpr const char16_t* kScoringBattlePanel = u"ScoringScreenConquestBattleOverlay_Panel";
constexpr const char16_t* kScoringViewButton = u"SS_ShowConquestBattleStatsButton";
constexpr const char16_t* kScoringUpButton = u"ScoringScreenUpButton";
constexpr const char16_t* kScoringDownButton = u"ScoringScreenDownButton";

DlgItem* ScoringItem(const char16_t* pName) { return g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr; }

// Null for a missing item and also for an item of that name that is not a list box, so callers
// need one check.
DlgListbox* ScoringListbox(const char16_t* pName) { return dynamic_cast<DlgListbox*>(ScoringItem(pName)); }

void ScoringShow(const char16_t* pName, bool bVisible)
{
    if (DlgItem* p = ScoringItem(pName))
        p->SetVisible(bVisible);
}

void ScoringOpenPanel(const char16_t* pName)
{
    DlgItem* p = ScoringItem(pName);
    // A found item implies the dialog system exists, which is why g_pDlgSys is not checked again
    // here.
    if (p && !p->IsOpen())
        g_pDlgSys->OpenAsScript(p);
}

std::u16string ScoringNumber(int64_t value) { return WFormat(u"%lld", static_cast<long long>(value)); }

// One row of ten columns: column 0 is the row's own text, the others are set on it.
void ScoringAddRow(DlgListbox& list, const std::u16string (&columns)[kScoringColumns])
{
    // A negative row means nothing was added, so there is no row whose other columns could be set.
    const int32_t row = list.AddItem(columns[0].c_str(), 0, true);
    if (row < 0)
        return;
    for (int32_t c = 1; c < kScoringColumns; ++c)
        list.SetItemText(row, columns[c].c_str(), c, true);
}

int32_t ScoringRating(const cPlayer& house, int32_t type)
{
    // Levels are displayed one higher than they are stored; without a rating system the column
    // reads 1.
    return (g_pRatingSystem ? g_pRatingSystem->GetRatingLevel(house.GetPlayerId(), type) : 0) + 1;
}

// The kingdom game's time in seconds, counted as the houses' finish times are.
double ScoringKingdomSeconds()
{
    return static_cast<double>(GetServerGame().m_iTick) * gGame.m_Clock.m_dSecondsPerTick;
}

double ScoringBattleSeconds()
{
    return static_cast<double>(gGame.m_Clock.m_iBattleTickCount) * gGame.m_Clock.m_dSecondsPerTick;
}

// The buttons after a scroll: up while not on the first page, down while
// another page follows.
void ScoringScrollButtons()
{
    ScoringShow(kScoringUpButton, gScoringScreenOffset != 0);
    ScoringShow(kScoringDownButton, false);
    // The inequality is enough because scrolling down clamps the offset to count - 8: with 11
    // houses the last offset is 3, and 3 + 8 equals 11, so the button stays hidden.
    if (gScoringScreenCount > kScoringPageRows && gScoringScreenOffset + kScoringPageRows != gScoringScreenCount)
        ScoringShow(kScoringDownButton, true);
}
}  // namespace

bool CloseDialogIfOpen(DlgItem* pDialog)
{
    return g_pDlgSys && g_pDlgSys->CloseAsScript(pDialog);
}

std::u16string FormatScoringTime(double seconds)
{
    // Whole seconds; a tick count times the tick's length may fall a hair short.
    const int64_t whole = static_cast<int64_t>(std::floor(seconds + 1e-6));
    // Minutes are not carried into hours: 3725 seconds gives "62:05". With the small allowance
    // above, 59.9999999 gives "1:00" and not "0:59".
    return WFormat(u"%d:%02d", static_cast<int32_t>(whole / 60), static_cast<int32_t>(whole % 60));
}

std::u16string FormatScoringPercent(int32_t part, int32_t whole)
{
    // Nothing to compare against gives a dash, which keeps it distinct from a real "0 %" and
    // avoids the division by zero.
    if (whole == 0)
        return u"-";
    // The casts keep the fraction that an integer division would lose; the result is cut, not
    // rounded, so 2 of 3 gives "66 %".
    const double percent = std::trunc(static_cast<double>(part) / static_cast<double>(whole) * 100.0);
    return ScoringNumber(static_cast<int64_t>(percent)) + u" %";
}

// Adds a row without emptying the box; RefreshConquestScoringScreen empties it beforehand.
void FillConquestStatsRow(const cPlayer& house, const char16_t* pListName)
{
    DlgListbox* pList = ScoringListbox(pListName);
    if (!pList)
        return;
    int32_t kinds[cPlayer::kParcelKinds] = {};
    house.CountParcelsByKind(kinds);
    const std::u16string columns[kScoringColumns] = {
        ScoringNumber(static_cast<int64_t>(house.GetOwnedRegions().size())),
        ScoringNumber(ScoringRating(house, RATING_CHRISTIANITY)),
        ScoringNumber(ScoringRating(house, RATING_CHIVALRY)),
        ScoringNumber(ScoringRating(house, RATING_HONOR)),
        ScoringNumber(kinds[cServerResourceParcel::KIND_CASTLE]),
        ScoringNumber(kinds[cServerResourceParcel::KIND_CATHEDRAL]),
        ScoringNumber(kinds[cServerResourceParcel::KIND_CITY]),
        ScoringNumber(kinds[cServerResourceParcel::KIND_TOWN]),
        ScoringNumber(kinds[cServerResourceParcel::KIND_CHURCH]),
        ScoringNumber(house.GetTreasury()),
    };
    ScoringAddRow(*pList, columns);
}

void FillConquestBattleStatsRow(const cPlayer& house, const char16_t* pListName)
{
    DlgListbox* pList = ScoringListbox(pListName);
    if (!pList)
        return;
    pList->RemoveAllItems();
    // An end time of 0 means none has been recorded, so the time column shows the running kingdom
    // clock instead.
    const double finish = house.GetEndTime();
    // The order here is the order of the columns on screen and differs from the statistic indices,
    // so a statistic must be moved together with its column.
    const std::u16string columns[kScoringColumns] = {
        ScoringNumber(house.GetStatistic(2)),
        ScoringNumber(house.GetStatistic(3)),
        ScoringNumber(house.GetStatistic(4)),
        ScoringNumber(house.GetStatistic(5)),
        ScoringNumber(house.GetStatistic(9)),
        FormatScoringTime(finish != 0.0 ? finish : ScoringKingdomSeconds()),
        ScoringNumber(house.GetStatistic(0)),
        ScoringNumber(house.GetStatistic(1)),
        ScoringNumber(house.GetStatistic(7)),
        ScoringNumber(house.GetStatistic(6)),
    };
    ScoringAddRow(*pList, columns);
}

void FillBattleStatsRow(const cPlayer& house, const char16_t* pListName)
{
    DlgListbox* pList = ScoringListbox(pListName);
    if (!pList)
        return;
    // The enemy men fielded and the enemy men removed with no killer: every
    // other house of the list.
    int32_t enemyFielded = 0, enemyRemoved = 0;
    const int32_t count = gGame.GetPlayerCount();
    for (int32_t i = 0; i < count; ++i)
    {
        const cPlayer* pOther = gGame.GetPlayer(i);
        // The house itself is skipped by comparing list index with player ID, which relies on the
        // two being the same number.
        if (!pOther || i == house.GetPlayerId())
            continue;
        enemyFielded += pOther->GetBattleStat(0);
        enemyRemoved += pOther->GetBattleStat(7);
    }
    const int32_t kills = house.GetBattleStat(4);
    const int32_t fielded = house.GetBattleStat(0);
    // Losses are derived, not stored: with 40 in statistic 0 and 30 in statistic 1 the columns
    // read "10/40" and "25 %".
    const int32_t lost = fielded - house.GetBattleStat(1);
    const std::u16string columns[kScoringColumns] = {
        ScoringNumber(kills) + u"/" + ScoringNumber(enemyFielded),
        FormatScoringPercent(kills, enemyFielded),
        ScoringNumber(enemyRemoved),
        ScoringNumber(house.GetBattleStat(5)),
        ScoringNumber(lost) + u"/" + ScoringNumber(fielded),
        FormatScoringPercent(lost, fielded),
        ScoringNumber(house.GetBattleStat(2) - house.GetBattleStat(3)),
        ScoringNumber(house.GetBattleStat(8)),
        ScoringNumber(house.GetBattleStat(6)),
        FormatScoringTime(ScoringBattleSeconds()),
    };
    ScoringAddRow(*pList, columns);
}

void RefreshConquestScoringScreen(uint8_t mode)
{
    DlgItem* pViewButton = ScoringItem(kScoringViewButton);
    // The button names the view a click leads to, so the holdings view carries the battle label
    // and the reverse.
    if (pViewButton)
        pViewButton->SetText(mode == 1 ? u"T_ShowConquestBattleStats" : u"T_ShowConquestStats", true, true);
    if (g_pDlgSys)
    {
        g_pDlgSys->SetButtonState(pViewButton, DLG_BTN_STATE_DEPRESSED, false);
        // The other view's overlay is closed before this one opens, so the two are not left open
        // together.
        CloseDialogIfOpen(ScoringItem(mode == 1 ? kScoringBattlePanel : kScoringConquestPanel));
        ScoringOpenPanel(mode == 1 ? kScoringConquestPanel : kScoringBattlePanel);
    }

    gScoringScreenCount = gGame.GetPlayerCount();
    ScoringShow(kScoringUpButton, gScoringScreenOffset != 0);
    // The refresh only ever hides the down button; showing it is left to ResetScoringScreens and
    // the scroll functions.
    if (gScoringScreenCount <= kScoringPageRows)
        ScoringShow(kScoringDownButton, false);

    const int32_t rows = std::min(gScoringScreenCount, kScoringPageRows);
    for (int32_t r = 0; r < rows; ++r)
    {
        const std::u16string name = WFormat(u"SS_StatsListbox%d", r);
        // Emptied before the house is looked up, so a row without a house is left blank and does
        // not keep its old figures.
        if (DlgListbox* pList = ScoringListbox(name.c_str()))
            pList->RemoveAllItems();
        // r is the place on the screen, and adding the offset gives the house: at offset 3 the top
        // box shows house 3.
        const cPlayer* pHouse = gGame.GetPlayer(r + gScoringScreenOffset);
        if (!pHouse)
            continue;
        if (mode == 1)
            FillConquestStatsRow(*pHouse, name.c_str());
        else
            FillConquestBattleStatsRow(*pHouse, name.c_str());
    }
}

// Box i belongs to house i, with no paging. Each call appends a row, so ResetScoringScreens has to
// empty the boxes before a new fill.
void UpdateBattleScoringScreenStats()
{
    const int32_t count = gGame.GetPlayerCount();
    for (int32_t i = 0; i < count; ++i)
        if (const cPlayer* pHouse = gGame.GetPlayer(i))
            FillBattleStatsRow(*pHouse, WFormat(u"BSS_StatsListbox%d", i).c_str());
}

void ScoringScreenScrollUp()
{
    if (gScoringScreenCount < kScoringPageRows || gScoringScreenOffset == 0)
        return;
    // A step back of a full page stops at the first house: from offset 3 it goes to 0, not to -5.
    gScoringScreenOffset = std::max(0, gScoringScreenOffset - kScoringPageRows);
    ScoringScrollButtons();
}

void ScoringScreenScrollDown()
{
    if (gScoringScreenCount < kScoringPageRows || gScoringScreenOffset == gScoringScreenCount - kScoringPageRows)
        return;
    // The last page is kept full by overlapping the one before: with 11 houses, offset 0 moves to
    // 3 and not to 8, so houses 3 to 7 appear on both pages.
    gScoringScreenOffset = std::min(gScoringScreenOffset + kScoringPageRows, gScoringScreenCount - kScoringPageRows);
    ScoringScrollButtons();
}

// Leaves the view mode as it was. The kingdom boxes are not touched, since the refresh empties
// those itself.
void ResetScoringScreens()
{
    // The first page; the refresh hides the down button again when one page holds every house.
    gScoringScreenOffset = 0;
    ScoringShow(kScoringDownButton, true);
    for (int32_t i = 0; i < kScoringBattleRows; ++i)
        if (DlgListbox* pList = ScoringListbox(WFormat(u"BSS_StatsListbox%d", i).c_str()))
            pList->RemoveAllItems();
}

// ----- script functions ---------------------------------------------------------------

namespace
{
int32_t SF_UpdateScoringScreenStats(GSInterpreter*)
{
    RefreshConquestScoringScreen(gScoringScreenMode);
    return 0;
}

int32_t SF_ChangeConquestScoringScreenStatDisplayMode(GSInterpreter*)
{
    // The mode is flipped before the refresh, which reads it to pick the panel, the label and the
    // figures.
    gScoringScreenMode = gScoringScreenMode ? 0 : 1;
    RefreshConquestScoringScreen(gScoringScreenMode);
    return 0;
}

int32_t SF_ScoringScreenScrollUp(GSInterpreter*)
{
    ScoringScreenScrollUp();
    return 0;
}

int32_t SF_ScoringScreenScrollDown(GSInterpreter*)
{
    ScoringScreenScrollDown();
    return 0;
}

// "item" row heraldry_updatescoringscreenheraldry
int32_t SF_heraldry_updatescoringscreenheraldry(GSInterpreter* p)
{
    int32_t row = 0;
    // Arguments come off the stack in reverse, so the row, pushed last, is popped before the item
    // name.
    if (!p->PopInteger(row))
        return 0;
    if (const char16_t* pName = p->PopString())
        GetHeraldrySystem().ShowHouseHeraldry(pName, row + gScoringScreenOffset);
    return 0;
}

int32_t SF_UpdateBattleScoringScreenStats(GSInterpreter*)
{
    UpdateBattleScoringScreenStats();
    return 0;
}
}  // namespace

// Binds the names used by scripts to the handlers above; a new entry must go before the closing
// null pair.
const GSOperatorEntry g_ScoringScreenFunctions[] = {
    {"UpdateScoringScreenStats", SF_UpdateScoringScreenStats},
    {"ChangeConquestScoringScreenStatDisplayMode", SF_ChangeConquestScoringScreenStatDisplayMode},
    {"ScoringScreenScrollUp", SF_ScoringScreenScrollUp},
    {"ScoringScreenScrollDown", SF_ScoringScreenScrollDown},
    {"heraldry_updatescoringscreenheraldry", SF_heraldry_updatescoringscreenheraldry},
    {"UpdateBattleScoringScreenStats", SF_UpdateBattleScoringScreenStats},
    {nullptr, nullptr},
};
