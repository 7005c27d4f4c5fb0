#include "interface/cFormationDialog.h"

#include "interface/cBattleLevelInterface.h"

const sFormationRecord gFormationTable[kFormationTableSize] = {};
DlgButton* gFormationButtons[kFormationButtons] = {};

const sFormationRecord& FormationRecord(int32_t iFormation)
{
    return gFormationTable[iFormation >= 0 && iFormation < kFormationTableSize ? iFormation : 0];
}
void HideFormationButtons() {}
void SetupFormationButton(DlgButton*, int32_t) {}
void OpenFormationDialog(DlgItem*) {}
int32_t ClampFormationRequest(int32_t iFormation) { return iFormation >= 0 && iFormation <= 20 ? iFormation : 0; }
void cBattleLevelInterface::ChangeFormation(int32_t, int32_t) {}
void cBattleLevelInterface::UseFormationSlot(int32_t) {}
