/*
 * Rates one company of a client battle and shows the result as markers and images in dialog items.
 * The rating is built afresh in a local record on each call: first the ability markers, then the
 * unit averages, and only if there is an average the classes that select the images. The markers
 * look at the knights of the user's companies throughout the battle, while the averages read only
 * the rated company's server units. The script table at the end lets scripts toggle the rating
 * dialog and also lists the portrait and formation functions.
 */
#include "interface/cCombatRating.h"

#include "battle/cCompanyMoraleIndicator.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitAI.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientBattle.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/RLIDialogItems.h"
#include "interface/cBattleLevelInterface.h"
#include "interface/cSecondaryInfoLists.h"
#include "shell/ShellDialogs.h"
#include "shell/util_Game.h"
#include "interface/cFormationDialog.h"
#include "interface/cUnitPortrait.h"

namespace
{
constexpr const char16_t* kRatingDialog = u"BLI_CombatRating_Dlg";
// The variants of the indicator bands: health's, and offence's and defence's.
constexpr int32_t kHealthBands = 1;
constexpr int32_t kValueBands = 2;
// A knight's own company asks an ability for scope 1, another company of the
// user for scope 2 and above.
constexpr int32_t kScopeOwnCompany = 1;
constexpr int32_t kScopeWider = 2;

// Gives null for the ID -1, and also while no vassal system exists, so callers must test the
// result.
cVassal* VassalOf(int32_t iVassalID)
{
    return iVassalID != -1 && g_pVassalSystem ? g_pVassalSystem->FindVassal(iVassalID) : nullptr;
}

// The vassal's first record of the ability reaches the scope.
bool Reaches(const cVassal& vassal, int32_t iAbility, int32_t iScope)
{
    const cVassalAbility* pAbility = vassal.FindFirstAbilityWithID(iAbility);
    // A record of scope 1 passes for the knight's own company (1 >= 1) but fails for another
    // company (1 >= 2).
    return pAbility && pAbility->m_iScope >= iScope;
}

// Step 2 of the rating: the markers the knights of the user's companies give C.
void MarkSpecialAbilities(const cClientBattle& battle, const cClientCompany& company, int32_t iUserPlayer,
                          cCombatRating& rating)
{
    const cUnitType* pType = company.m_pUnitType;
    if (!pType)
        return;
    // May be null. The loop below skips companies without a knight, so a null here never matches
    // and each knight is then asked for the wider scope.
    const cVassal* pOwn = VassalOf(company.m_iVassalID);
    const bool bSiege = pType->m_Stats.m_iBasicType >= BASIC_TOWER;
    // Without a server company the melee mode counts as off, so a type with range is then judged
    // by the ranged ability.
    const bool bMelee = company.m_pServerCompany && company.m_pServerCompany->m_bMeleeMode;
    const bool bRanged = pType->m_Stats.m_iRange > 0 && !bMelee;
    for (const cClientCompany* pOther : battle.m_Companies)
    {
        if (!pOther || pOther->GetOwner() != iUserPlayer)
            continue;
        const cVassal* pVassal = VassalOf(pOther->m_iVassalID);
        if (!pVassal)
            continue;
        const int32_t scope = pVassal == pOwn ? kScopeOwnCompany : kScopeWider;
        if (bSiege)
        {
            // For siege types this one ability raises both markers, and its level must not be 0 as
            // well. The troop abilities further down are not asked.
            const cVassalAbility* pAbility = pVassal->FindFirstAbilityWithID(kAbilityImprovedSiegeEngines);
            if (pAbility && pAbility->m_iScope >= scope && pAbility->m_iLevel != 0)
                rating.m_bOffenceMarker = rating.m_bDefenceMarker = true;
            continue;
        }
        if (Reaches(*pVassal, bRanged ? kAbilityOffensiveValueRanged : kAbilityOffensiveValueMelee, scope))
            rating.m_bOffenceMarker = true;
        if (Reaches(*pVassal, kAbilityDefensiveValue, scope))
            rating.m_bDefenceMarker = true;
    }
}

// Steps 4 and 5: the average offence and defence of C's units past its first.
void AverageUnits(const cClientCompany& company, cCombatRating& rating)
{
    const cServerBattleCompany* pServer = company.m_pServerCompany;
    const cUnitType* pType = company.m_pUnitType;
    if (!pServer || !pType || !pServer->GetFirstUnit())
        return;
    const cUnitStats& stats = pType->m_Stats;
    // A type without range uses its melee attack. One with range does so only in melee mode and
    // below BASIC_BALLISTA; from there on it keeps the ranged attack whatever the mode.
    const bool bMeleeAttack = stats.m_iRange <= 0 || (pServer->m_bMeleeMode && stats.m_iBasicType < BASIC_BALLISTA);
    // Summed wide: a large company's values pass the range of 16.16.
    int64_t offence = 0, defence = 0;
    int32_t count = 0;
    // The walk starts behind the first unit, so a company of one unit gives a count of 0 and stays
    // unrated.
    for (const cServerBattleUnit* pUnit = pServer->GetFirstUnit()->m_pNextInCompany; pUnit;
         pUnit = pUnit->m_pNextInCompany)
    {
        const cServerBattleUnitAI* pAI = pUnit->GetUnitAI();
        const cServerBattleUnitData* pData = pUnit->GetUnitData();
        cFixed attack = bMeleeAttack ? stats.m_MeleeAttack : stats.m_RangedAttack;
        // Only a melee attack passes through the unit's AI; a ranged one stays the type's plain
        // value. Defence takes that path in both cases.
        if (bMeleeAttack && pAI)
            pAI->MeleeOffense(attack, nullptr);
        cFixed defense = pData ? pData->m_Defense : stats.m_Defense;
        if (pAI)
            pAI->MeleeDefense(defense, nullptr);
        offence += attack.raw;
        defence += defense.raw;
        ++count;
    }
    // Guards the divisions below and leaves the company unrated.
    if (count == 0)
        return;
    rating.m_bRated = true;
    // Units of 10.0 and 13.0 sum to raw 655360 + 851968 = 1507328; halved, that is 753664, or
    // 11.5. An average lies between the smallest and largest value, so it fits 32 bits again.
    rating.m_fOffence = cFixed::FromRaw(int32_t(offence / count)).ToFloat();
    rating.m_fDefence = cFixed::FromRaw(int32_t(defence / count)).ToFloat();
}
}  // namespace

int32_t GetOffenceRatingClass(float average) { return MoraleToIndicatorFrame(average, kValueBands); }
int32_t GetDefenceRatingClass(float average) { return MoraleToIndicatorFrame(average, kValueBands); }
int32_t GetHealthRatingClass(int32_t percent) { return MoraleToIndicatorFrame(float(percent), kHealthBands); }

const char16_t* CombatRatingImage(int32_t ratingClass) { return RatingFrameBitmap(ratingClass); }

cCombatRating RateCompany(const cClientBattle& battle, const cClientCompany& company, int32_t iUserPlayer)
{
    cCombatRating rating;
    MarkSpecialAbilities(battle, company, iUserPlayer, rating);
    AverageUnits(company, rating);
    // The markers stand without an average, but the four classes are filled in together or not at
    // all. Morale comes straight from the company's level, not from the unit values.
    if (rating.m_bRated)
    {
        rating.m_iOffenceClass = GetOffenceRatingClass(rating.m_fOffence);
        rating.m_iDefenceClass = GetDefenceRatingClass(rating.m_fDefence);
        rating.m_iMoraleClass = company.GetMoraleLevel();
        rating.m_iHealthClass = GetHealthRatingClass(company.GetStrengthPercent());
    }
    return rating;
}

void cBattleLevelInterface::UpdateCombatRating(cClientBattle* pBattle, cClientCompany* pCompany)
{
    if (!pBattle || !pCompany)
        return;
    const cCombatRating rating = RateCompany(*pBattle, *pCompany, gGame.m_User.m_iPlayerID);
    rli::Show(rli::Item(u"BLI_CR_Off_SpAb"), rating.m_bOffenceMarker);
    rli::Show(rli::Item(u"BLI_CR_Def_SpAb"), rating.m_bDefenceMarker);
    rli::Show(rli::Item(u"BLI_CR_Morale_SpAb"), false);
    rli::Show(rli::Item(u"BLI_CR_Health_SpAb"), false);
    // The markers are already set here; an unrated company has no classes to pick images by.
    if (!rating.m_bRated)
        return;
    rli::SetBitmap(rli::Item(u"BLI_CR_Off_Rating"), CombatRatingImage(rating.m_iOffenceClass));
    rli::SetBitmap(rli::Item(u"BLI_CR_Def_Rating"), CombatRatingImage(rating.m_iDefenceClass));
    rli::SetBitmap(rli::Item(u"BLI_CR_Morale_Rating"), CombatRatingImage(rating.m_iMoraleClass));
    rli::SetBitmap(rli::Item(u"BLI_CR_Health_Rating"), CombatRatingImage(rating.m_iHealthClass));
}

namespace
{
int32_t SF_toggle_combatrating_info(GSInterpreter*)
{
    if (rli::IsOpen(kRatingDialog))
        rli::CloseIfOpen(kRatingDialog);
    else
        OpenGameDialog(kRatingDialog);
    return 0;
}
}  // namespace

// The null pair ends the table, so new entries belong above it.
const GSOperatorEntry g_CombatRatingFunctions[] = {
    {"toggle_combatrating_info", SF_toggle_combatrating_info},
    {"draw_BLI_unit_portait", SF_draw_BLI_unit_portait},
    {"open_formation_dialog", SF_open_formation_dialog},
    {"set_knight_formation", SF_set_knight_formation},
    {nullptr, nullptr},
};
