// The scrolling lists of the secondary info panel's pages, drawn into rows of
// dialog items, and the special-ability bonus lists of the parcel and army
// pages.
//
// Each list is one program-wide object built at start-up with its number of
// rows; its items are 32-bit values: an ability index (or -4 none, -5 the
// vassal serves another house), a requirement index (or -2 kingdom, -3 region,
// -4, -5), vassal ID x 256 + company index, a battle ID, a realm line number.
// The scripts' paging functions move the first shown row only; the panel's
// next refresh draws the rows.
//
// A bonus entry is the 41 description parameters of one ability (the amount
// first) with its ability ID. Entries of scope class 2 with the same ID add
// their amounts, of class 1 keep the larger amount; any other entry is
// appended.
#pragma once

#include <cstdint>
#include <vector>

#include "core/GSObject.h"
#include "core/cScrollableList.h"
#include "houses/cVassalAbility.h"

class cVassal;

class cVassalSpecialAbilitiesList final : public cScrollableList
{
public:
    cVassalSpecialAbilitiesList() : cScrollableList(4) {}
    void DrawRow(int32_t row) override;
    void ClearRow(int32_t row) override;
    void Fill() override;
    void SetScrollButtons(bool canScrollUp, bool canScrollDown) override;
    cVassal* m_pVassal = nullptr;
};

class cVassalRequirementList final : public cScrollableList
{
public:
    cVassalRequirementList() : cScrollableList(2) {}
    void DrawRow(int32_t row) override;
    void ClearRow(int32_t row) override;
    void Fill() override;
    void SetScrollButtons(bool canScrollUp, bool canScrollDown) override;
    cVassal* m_pVassal = nullptr;
};

class cArmyCompanyList final : public cScrollableList
{
public:
    cArmyCompanyList() : cScrollableList(6) {}
    void DrawRow(int32_t row) override;
    void ClearRow(int32_t row) override;
    void Fill() override;
    void SetScrollButtons(bool canScrollUp, bool canScrollDown) override;
    cVassal* m_pVassal = nullptr;
};

class cBattlesList final : public cScrollableList
{
public:
    cBattlesList() : cScrollableList(2) {}
    void DrawRow(int32_t row) override;
    void ClearRow(int32_t row) override;
    void Fill() override;
    void SetScrollButtons(bool canScrollUp, bool canScrollDown) override;
};

class cRealmList final : public cScrollableList
{
public:
    static constexpr int32_t kUnitTypes = 500;
    static constexpr int32_t kFirstUnitTypeLine = 24;
    static constexpr int32_t kSiegeLine = 524;

    cRealmList() : cScrollableList(10) {}
    void DrawRow(int32_t row) override;
    void ClearRow(int32_t) override {}
    void Fill() override;
    void SetScrollButtons(bool canScrollUp, bool canScrollDown) override;
    // The statistics of the user's house, gathered anew.
    void GatherStatistics(int32_t player);
    // The text of line n (the program-wide buffer of 300 characters).
    const char16_t* LineText(int32_t line);

    int32_t m_ParcelCounts[10] = {};
    int32_t m_iParcels = 0, m_iFoodProduction = 0, m_iFoodStored = 0, m_iPorts = 0, m_iGoldProduction = 0;
    int32_t m_iMercenaryMaximum = 0, m_iMercenariesHired = 0, m_iAverageLevel = 0, m_iCompanies = 0;
    int32_t m_iSiegePieces = 0, m_iManpower = 0, m_iOutOfSupply = 0;
    int32_t m_iRegions = 0;
    int32_t m_UnitTypeCounts[kUnitTypes] = {};
};

cVassalSpecialAbilitiesList& GetVassalSpecialAbilitiesList();
cVassalRequirementList& GetVassalRequirementList();
cArmyCompanyList& GetArmyCompanyList();
cBattlesList& GetBattlesList();
cRealmList& GetRealmList();

struct sBonusEntry
{
    int32_t m_iAbility = -1;
    int32_t m_Parameters[kAbilityKeywordCount] = {};
    int32_t Amount() const { return m_Parameters[0]; }
};
// The bonus list being gathered.
std::vector<sBonusEntry>& CurrentBonusList();
// Merges one ability into the current bonus list.
void AddBonusEntry(int32_t ability, const int32_t parameters[kAbilityKeywordCount]);
// The parcel bonuses of a vassal with an assigned parcel, and the army
// bonuses of the vassal's army, into the current list (emptied first).
void GatherParcelBonuses(const cVassal& vassal);
void GatherArmyBonuses(const cVassal& vassal);

// The army walk of a house's statistics: for every army of the player (not
// garrisons when skipGarrisons), for every knight: companies += his troop
// companies, siege += his other companies, outOfSupply += his troop companies
// when the army is out of supply, manpower += his troop companies' present
// men; counts[unit type ID] grows by one for each of his companies (500
// entries, added to and not cleared). The four outputs start at 0.
void GatherArmyStatistics(int32_t player, int32_t counts[cRealmList::kUnitTypes], bool skipGarrisons,
                          int32_t& companies, int32_t& siege, int32_t& outOfSupply, int32_t& manpower);

// The frame 0..5 of an indicator for an offence or defence value, a morale
// percentage and a health percentage.
int32_t RatingFrame(int32_t value);
int32_t MoraleFrame(int32_t percent);
int32_t HealthFrame(int32_t percent);
// The bitmap of an indicator frame 0..5 ("CombatRating_Weak" .. ), null outside.
const char16_t* RatingFrameBitmap(int32_t frame);

// The lists' paging functions and heraldry_updateSIPBheraldry.
extern const GSOperatorEntry g_SecondaryInfoListFunctions[];
