// The two result screens: the conquest scoring screen of a kingdom game
// ("ScoringScreen_Dlg", eight houses a page in the conquest or the battle
// view) and the battle scoring screen of a battle-only game
// ("BattleScoringScreen_Dlg", one list box per house). The dialogs are data;
// the script functions bound by name here fill their rows.
#pragma once

#include <cstdint>
#include <string>

class cPlayer;
class DlgItem;
struct GSOperatorEntry;

// 0 the battle-statistics view, 1 the conquest-statistics view.
extern uint8_t gScoringScreenMode;
// The house shown in the first row of the conquest scoring screen.
extern int32_t gScoringScreenOffset;
// The house count the last refresh stored; the scroll functions read it.
extern int32_t gScoringScreenCount;

// Closes an open dialog (flag 0x400) and repairs the current and the
// full-screen dialog; false when the item is null or not open.
bool CloseDialogIfOpen(DlgItem* pDialog);

// The conquest scoring screen rebuilt in the view (1 conquest, 0 battles).
void RefreshConquestScoringScreen(uint8_t mode);
// One row of the house into the named list box (nothing unless it is a list box).
void FillConquestStatsRow(const cPlayer& house, const char16_t* pListName);
void FillConquestBattleStatsRow(const cPlayer& house, const char16_t* pListName);
void FillBattleStatsRow(const cPlayer& house, const char16_t* pListName);
// Every house's battle row into "BSS_StatsListbox%d".
void UpdateBattleScoringScreenStats();
void ScoringScreenScrollUp();
void ScoringScreenScrollDown();
// A scoring screen about to open: the first page shown, the battle rows
// emptied (each fill appends a row).
void ResetScoringScreens();

// "%d:%02d": whole minutes, then the remaining whole seconds.
std::u16string FormatScoringTime(double seconds);
// part * 100 / whole truncated and " %"; "-" while whole is 0.
std::u16string FormatScoringPercent(int32_t part, int32_t whole);

extern const GSOperatorEntry g_ScoringScreenFunctions[];
