// The six action buttons of the battle screen: attack, charge, hold, stop,
// shoot (fire or melee) and lead command (lead from the front or command from
// behind). Each is a program-wide object that knows its dialog button, when
// the current selection disables it and how it refreshes its look; a press is
// one request of the current message system per selected company of the user.
#pragma once

#include <cstdint>

#include "interface/cResourceLevelActionButton.h"

class cClientBattle;
class cClientCompany;

class cBattleLevelActionButton : public cActionButton
{
public:
    // Disabled for a selected company whose type does not shoot.
    virtual bool RequiresRangedCompany() const { return false; }
    // Disabled for a selected company that is engaged.
    virtual bool RequiresUnengagedCompany() const { return false; }
    // Disabled when more than one company is selected.
    virtual bool IsSingleCompanyOnly() const { return false; }
    virtual bool GetSpareFlag() const { return false; }
    // When false: disabled for a selected siege company.
    virtual bool AllowsSiegeCompanies() const { return true; }
    // The button's own look after the common enable and disable pass.
    virtual void Refresh() {}
};

class cAttackButton final : public cBattleLevelActionButton
{
public:
    void Execute() const override;
    const char16_t* GetWidgetName() const override { return u"Bli_Attack"; }
};

class cChargeButton final : public cBattleLevelActionButton
{
public:
    void Execute() const override;
    const char16_t* GetWidgetName() const override { return u"Bli_Charge"; }
    bool AllowsSiegeCompanies() const override { return false; }
    // Disabled while a selected company's charge is resetting or its leader
    // cannot charge.
    void Refresh() override;
};

class cHoldButton final : public cBattleLevelActionButton
{
public:
    void Execute() const override;
    const char16_t* GetWidgetName() const override { return u"Bli_Hold"; }
    // Held down (taking no clicks) while a selected company holds.
    void Refresh() override;
};

class cStopButton final : public cBattleLevelActionButton
{
public:
    void Execute() const override;
    const char16_t* GetWidgetName() const override { return u"Bli_Stop"; }
};

class cShootButton final : public cBattleLevelActionButton
{
public:
    void Execute() const override;
    const char16_t* GetWidgetName() const override { return u"Bli_Shoot"; }
    bool RequiresRangedCompany() const override { return true; }
    bool AllowsSiegeCompanies() const override { return false; }
    // Melee for the next press when none of the selection fights in melee,
    // firing otherwise.
    void Refresh() override;

    uint8_t m_bRequestMelee = 0;
};

class cLeadCommandButton final : public cBattleLevelActionButton
{
public:
    void Execute() const override;
    const char16_t* GetWidgetName() const override { return u"Bli_lead_command"; }
    bool AllowsSiegeCompanies() const override { return false; }
    // Disabled unless every selected company has a knight; the last one's
    // knight position decides the picture.
    void Refresh() override;
};

constexpr int32_t kBattleActionButtonCount = 6;
// Attack, charge, hold, stop, shoot, lead command: the index of
// performcombataction and of the keyboard shortcuts.
extern cBattleLevelActionButton* const gBattleActionButtons[kBattleActionButtonCount];

// A company of the battle that counts as a selected company of the user: it
// has living units, the user owns it and it is selected.
bool IsUserSelectedCompany(const cClientCompany& company);
