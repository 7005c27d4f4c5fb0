// The combat rating panel of the battle screen ("BLI_CombatRating_Dlg"): the
// single selected company's offence, defence, morale and health, each in six
// steps, with a marker beside offence and defence when a knight of the user
// in the battle improves them by his special ability.
//
// A rating is a class code 0..5, shown as the bitmap "CombatRating_Weak",
// "_Panic", "_Low", "_High", "_Fanatical" or "_Average" of that code. The
// strip rebuild of the battle screen fills the panel through
// cBattleLevelInterface::UpdateCombatRating while it is open and exactly one
// company is selected; the panel keeps no state of its own.
#pragma once

#include <cstdint>

#include "core/GSObject.h"

class cClientBattle;
class cClientCompany;

// Value to class code, the first matching band winning: offence and defence
// (average values) up to 25 give 1, 50 give 2, 70 give 5, 99 give 3, above
// give 4; health (strength percent) up to 30 give 1, 50 give 2, 75 give 5, 99
// give 3, above give 4. Class 0 never comes of them.
int32_t GetOffenceRatingClass(float average);
int32_t GetDefenceRatingClass(float average);
int32_t GetHealthRatingClass(int32_t percent);

// The bitmap of a rating class 0..5; null outside.
const char16_t* CombatRatingImage(int32_t ratingClass);

// What the panel shows of one company.
struct cCombatRating
{
    // A knight of the user in the battle raises the company's offence or
    // defence within his ability's scope.
    bool m_bOffenceMarker = false;
    bool m_bDefenceMarker = false;
    // False when the company has no unit past its first: the rating images
    // then keep what they showed.
    bool m_bRated = false;
    float m_fOffence = 0.0f;  // average over the counted units
    float m_fDefence = 0.0f;
    int32_t m_iOffenceClass = 0;
    int32_t m_iDefenceClass = 0;
    int32_t m_iMoraleClass = 0;
    int32_t m_iHealthClass = 0;
};

// The rating of the company in the battle for the user's house (player ID).
cCombatRating RateCompany(const cClientBattle& battle, const cClientCompany& company, int32_t iUserPlayer);

// The special abilities the panel looks at (the first record of each ID).
constexpr int32_t kAbilityOffensiveValueMelee = 55;
constexpr int32_t kAbilityOffensiveValueRanged = 56;
constexpr int32_t kAbilityDefensiveValue = 57;
constexpr int32_t kAbilityImprovedSiegeEngines = 90;

// The panel's, the portrait's and the formation dialog's script functions:
// toggle_combatrating_info, draw_BLI_unit_portait, open_formation_dialog and
// set_knight_formation.
extern const GSOperatorEntry g_CombatRatingFunctions[];
