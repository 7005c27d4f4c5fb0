// The battle-level interface of the local user. Only what the keyboard
// commands set is here so far: the kind of company list shown and the company
// group the current selection was last stored as.
#pragma once

#include <cstdint>

class cClientBattle;
class cClientCompany;
class cUnitType;

class cBattleLevelInterface
{
public:
    // 0 .. 4: the company lists of the battle panel.
    void SetListKind(int32_t iKind) { m_iListKind = iKind; }
    int32_t GetListKind() const { return m_iListKind; }
    // Group 0..9 takes the current company selection.
    void StoreSelectionAsGroup(int32_t iGroup) { m_iStoredGroup = iGroup; }
    // The house of the shown battle's company led by the vassal's knight; -1
    // until the battle screen lists its companies.
    int32_t GetCompanyOwnerByVassal(int32_t /*vassalID*/) const { return -1; }

    // The company list scrolled back to its first entry.
    void ResetListPosition() { m_iListPosition = 0; }
    // The company panels of the shown battle rebuilt (list kind, first entry);
    // the battle screen's panels list no companies yet.
    void UpdateCompanyPanels(int32_t /*kind*/, int32_t /*first*/) {}

    // ---- the combat rating panel, the unit portrait and the formation
    // dialog (cCombatRating.cpp, cUnitPortrait.cpp, cFormationDialog.cpp)
    // Fills "BLI_CombatRating_Dlg" for the company of the battle.
    void UpdateCombatRating(cClientBattle* pBattle, cClientCompany* pCompany);
    // Draws the portrait of m_pPortraitUnitType into "Bli_unitmodel" while
    // gBLIShowUnitPortrait is set.
    void DrawUnitPortrait();
    // Asks the current battle to give the company the formation (0..20; any
    // other number asks for 0) and plays the company's voice for it.
    void ChangeFormation(int32_t iCompanyID, int32_t iFormation);
    // The formation at the slot of the unit type's list for the one selected
    // troop company of the user; nothing for none or several.
    void UseFormationSlot(int32_t iSlot);

    // The unit type the unit portrait shows (null none).
    const cUnitType* m_pPortraitUnitType = nullptr;

    int32_t m_iListKind = 0;
    int32_t m_iStoredGroup = -1;
    int32_t m_iListPosition = 0;
};

// The battle grid's display mode: 0 off, then 2 and 3 (Ctrl+G cycles them).
int32_t& BattleGridDisplayMode();
