// The castle upgrade panel and the two ransom dialogs of the kingdom map.
//
// "Upgrade_Castle_Panel" lists what the selected castle parcel can become:
// the repair of the present castle (when one stands) and every castle layout
// other than the present one, each with its cost in crowns; OK starts the
// chosen work through the message system. Its list is asked for when the
// panel opens (OnUpgradeCastleOpen) and filled by the message system's answer
// (cResourceLevelInterface::FillCastleUpgradeList in single player).
//
// "Ransom_Captor_Dialog" shows a captor offer (the user's house holds the
// knights: each is offered for ransom or executed, with the honor the
// executions cost); "Ransom_Captive_Dialog" a captive demand (each knight is
// ransomed or abandoned, with the total in crowns; sending is refused while
// the total exceeds the treasury). The offers are in interface/cRansomOffer.h.
//
// Script functions (bound by name in the game's table), operands popped last
// pushed first: see g_CastleRansomFunctions.
#pragma once

#include <cstdint>
#include <vector>

#include "core/GSInterpreter.h"

// The castle layout files every game offers, in list order.
inline constexpr int32_t kStandardCastleLayoutCount = 11;
extern const char16_t* const kStandardCastleLayouts[kStandardCastleLayoutCount];

// The upgrade button's action: "Upgrade_Castle_Panel" opened as the current
// dialog for a castle parcel of the user's house that is selected; false
// (nothing opened) otherwise.
bool OpenUpgradeCastlePanel();

// The honor value of the user's house less the value it would have after
// executing each of the knights (the temporary ratings' preview).
float PreviewExecutionHonorLoss(const std::vector<int32_t>& knights);

// The ransom cost of the knight whose vassal has that ID; 0 without one.
int32_t RansomCostOfVassal(int32_t vassal);

extern const GSOperatorEntry g_CastleRansomFunctions[];
