#include "interface/cBattleLevelInterface.h"

#include "core/ByteStream.h"

uint8_t gBLIShowSiege = 0;
std::set<int32_t> gBLISavedSelection;
const char16_t* const gBLIImageNames[10] = {
    u"Engaged_Melee",     u"Engaged_Ranged",    u"Engaged_HoldGround", u"Engaged_Routed",
    u"CombatRating_Weak", u"CombatRating_Panic", u"CombatRating_Low",  u"CombatRating_High",
    u"CombatRating_Fanatical", u"CombatRating_Average",
};

int32_t& BattleGridDisplayMode()
{
    static int32_t s_iMode = 0;
    return s_iMode;
}

int32_t MoraleClassCode(int32_t iMoralePercent)
{
    if (iMoralePercent <= 50)
        return 1;
    if (iMoralePercent <= 60)
        return 0;
    if (iMoralePercent <= 70)
        return 2;
    if (iMoralePercent <= 80)
        return 5;
    if (iMoralePercent <= 90)
        return 3;
    return 4;
}

cBattleLevelInterface::cBattleLevelInterface() { Reset(); }

void cBattleLevelInterface::Reset()
{
    m_pFocusCompany = nullptr;
    m_iSortOrder = 0;
    m_iLastGroup = -1;
    m_bScripted = 0;
    gBLISavedSelection.clear();
    gBLIShowSiege = 0;
}

void cBattleLevelInterface::Save(cByteWriter&) const {}
bool cBattleLevelInterface::Load(cByteReader&) { return true; }
void cBattleLevelInterface::RestoreSelection() {}
void cBattleLevelInterface::Update() {}
void cBattleLevelInterface::UpdateCompanyPanels(int32_t, int32_t) {}
void cBattleLevelInterface::SortAndRefresh(int32_t) {}
int32_t cBattleLevelInterface::SetSortOrder(int32_t i) { return i; }
void cBattleLevelInterface::Scroll(bool) {}
void cBattleLevelInterface::ClickCompany(cClientCompany*) {}
void cBattleLevelInterface::AddToSelection(cClientCompany*) {}
void cBattleLevelInterface::DeselectAll() {}
void cBattleLevelInterface::SelectUnitType(int32_t) {}
void cBattleLevelInterface::SaveGroup(int32_t) {}
void cBattleLevelInterface::SelectGroup(int32_t) {}
void cBattleLevelInterface::GotoSelectedCompany() {}
int32_t cBattleLevelInterface::GetCompanyOwnerByVassal(int32_t) const { return -1; }
