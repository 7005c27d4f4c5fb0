// The bonuses the abilities of a house's assigned vassals give: at a parcel,
// at a parcel for a knight, for an army, for the house's ratings and for the
// fate of a knight at the end of a combat.
#include <algorithm>

#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cVassal.h"
#include "houses/cVassalAbility.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmyData.h"
#include "shell/util_Game.h"

namespace
{

// The vassal's first ability of the type (abilities in his list order), null when none.
const cVassalAbility* FirstAbilityOfType(const cVassal& vassal, int32_t type)
{
    for (const cVassalAbility& ability : vassal.m_Abilities)
        if (GetAbilityType(ability.m_iID) == type)
            return &ability;
    return nullptr;
}

// Looks the knight up by ID on each call. An ID of -1 means the vassal has no knight, so callers
// must expect null.
const cKnight* KnightOf(const cVassal& vassal)
{
    return vassal.m_iKnightID == -1 ? nullptr : GetKnightList().FindKnight(vassal.m_iKnightID);
}

// Passes null through, so it can wrap KnightOf without a check in between.
const cServerResourceArmyData* ArmyOf(const cKnight* knight) { return knight ? knight->GetData().GetArmy() : nullptr; }

// Region and kingdom of a parcel from its parcel region record; -1 (also for a
// record holding 255) matches nothing.
void ParcelPlace(int32_t parcel, int32_t& region, int32_t& kingdom)
{
    // Both outputs are set first, so a negative parcel or a missing record still leaves defined
    // values.
    region = kingdom = -1;
    if (const cParcelRegion* r = parcel >= 0 ? gGame.GetParcelRegion(parcel) : nullptr)
        region = r->GetRegionID(), kingdom = r->GetKingdomID();
}

// The -1 test matters because two unknown places would otherwise compare equal: an unassigned
// vassal and a parcel without a record would both give -1.
bool SamePlace(int32_t a, int32_t b) { return a != -1 && a == b; }

// Whether an ability of a vassal reaches the parcel (scopes 3..6), or, with
// knightScopes, the given knight (scopes 1 and 2).
bool ReachesParcel(const cVassal& vassal, const cVassalAbility& ability, int32_t parcel, const cKnight* knight,
                   bool knightScopes)
{
    // A higher scope is not simply a wider one: 6 reaches everything, 5 the vassal's kingdom, 4
    // his region, 3 his own parcel, 2 his knight's army and 1 his knight. Any other value reaches
    // nothing.
    switch (ability.m_iScope)
    {
    case 6:
        return true;
    case 5:
    case 4:
    {
        int32_t region, kingdom, vRegion, vKingdom;
        ParcelPlace(parcel, region, kingdom);
        ParcelPlace(vassal.m_iAssignedParcel, vRegion, vKingdom);
        return ability.m_iScope == 5 ? SamePlace(kingdom, vKingdom) : SamePlace(region, vRegion);
    }
    case 3:
        // Without the first test a vassal whose parcel is -1 would match a query for parcel -1.
        return parcel != -1 && vassal.m_iAssignedParcel == parcel;
    case 2:
    {
        const cServerResourceArmyData* own = knightScopes && knight ? ArmyOf(KnightOf(vassal)) : nullptr;
        // Requires a real army, since two knights without one would otherwise match as null equal
        // to null.
        return own && own == ArmyOf(knight);
    }
    case 1:
        return knightScopes && knight && KnightOf(vassal) == knight;
    default:
        return false;
    }
}

// Adds value(level) for each vassal whose ability reaches the parcel. The sum takes the return
// type of value, so a function returning float is added up without truncation.
template <class Value>
auto SumParcelBonus(const std::vector<cVassal*>& vassals, int32_t type, int32_t parcel, const cKnight* knight,
                    bool knightScopes, Value value)
{
    decltype(value(0)) sum{};
    // A vassal adds at most one value. If his first ability of the type does not reach, a later
    // one of the same type is not tried.
    for (const cVassal* vassal : vassals)
        if (const cVassalAbility* ability = vassal ? FirstAbilityOfType(*vassal, type) : nullptr)
            if (ReachesParcel(*vassal, *ability, parcel, knight, knightScopes))
                sum += value(ability->m_iLevel);
    return sum;
}

bool InArmy(const cServerResourceArmyData& army, const cKnight* knight)
{
    for (int32_t i = 0; i < army.GetKnightCount(); ++i)
        if (army.GetKnight(i) == knight)
            return true;
    return false;
}

// How ArmyBonus merges the values of several vassals. Values 10, 25 and 15 give 25, 10 or 50 for
// Largest, Smallest and Sum.
enum class eCombine
{
    Largest,
    Smallest,
    Sum,
};

// Looks at vassals whose knight rides in the army and whose first ability of the type has scope 1
// or 2. The place scopes 3 to 6 give an army nothing here. No army or no matching vassal gives 0.
int32_t ArmyBonus(const std::vector<cVassal*>& vassals, const cServerResourceArmyData* army, int32_t type,
                  int32_t (*value)(int32_t), eCombine combine, bool scopeOneNeedsLoneKnight)
{
    if (!army)
        return 0;
    // Tells "no value yet" from a real value. Starting from 0 instead would make Smallest of 5 and
    // 8 return 0, and Largest of -10 and -20 return 0.
    bool found = false;
    int32_t result = 0;
    for (const cVassal* vassal : vassals)
    {
        const cKnight* knight = vassal ? KnightOf(*vassal) : nullptr;
        const cVassalAbility* ability = knight ? FirstAbilityOfType(*vassal, type) : nullptr;
        // Level 0 is skipped before value() is called, so it cannot take part in a Smallest or
        // Largest comparison.
        if (!ability || ability->m_iLevel == 0 || !InArmy(*army, knight))
            continue;
        if (ability->m_iScope != 2 && ability->m_iScope != 1)
            continue;
        // The vassal's knight is already known to be in the army, so a count above 1 means he has
        // company.
        if (ability->m_iScope == 1 && scopeOneNeedsLoneKnight && army->GetKnightCount() > 1)
            continue;
        const int32_t v = value(ability->m_iLevel);
        if (!found)
            result = v;
        else if (combine == eCombine::Sum)
            result += v;
        else if (combine == eCombine::Largest)
            result = std::max(result, v);
        else
            result = std::min(result, v);
        found = true;
    }
    return result;
}

}  // namespace

// ---- parcel bonuses

int32_t cPlayer::GetArchitectBonus(int32_t parcel) const
{
    // Limited below but not above: reductions of -60 and -70 add to -130 and come out as -100.
    return std::max(-100, SumParcelBonus(m_AssignedVassals, ABILITY_ARCHITECT, parcel, nullptr, false, GetArchitectValue));
}
float cPlayer::GetFarmerBonus(int32_t parcel) const
{
    return SumParcelBonus(m_AssignedVassals, ABILITY_FARMER, parcel, nullptr, false, GetFarmerValue);
}
int32_t cPlayer::GetFinancierBonus(int32_t parcel) const
{
    return SumParcelBonus(m_AssignedVassals, ABILITY_FINANCIER, parcel, nullptr, false, GetFinancierValue);
}
int32_t cPlayer::GetDevotionBonus(int32_t parcel) const
{
    return SumParcelBonus(m_AssignedVassals, ABILITY_DEVOTION, parcel, nullptr, false, GetDevotionValue);
}
int32_t cPlayer::GetIndustriousBonus(int32_t parcel) const
{
    return std::max(-75,
                    SumParcelBonus(m_AssignedVassals, ABILITY_INDUSTRIOUS, parcel, nullptr, false, GetIndustriousValue));
}
int32_t cPlayer::GetSeneschalBonus(int32_t parcel) const
{
    return SumParcelBonus(m_AssignedVassals, ABILITY_SENESCHAL, parcel, nullptr, false, GetSeneschalValue);
}
int32_t cPlayer::GetRenownBonus(int32_t parcel) const
{
    // Without a region record the answer is 0 even for scope 6, which ReachesParcel would accept
    // for any parcel.
    if (!gGame.GetParcelRegion(parcel))
        return 0;
    return SumParcelBonus(m_AssignedVassals, ABILITY_RENOWN, parcel, nullptr, false, GetRenownValue);
}
int32_t cPlayer::GetGoodEmployerBonus(int32_t parcel) const
{
    return std::max(-8,
                    SumParcelBonus(m_AssignedVassals, ABILITY_GOOD_EMPLOYER, parcel, nullptr, false, GetGoodEmployerValue));
}

// ---- parcel-and-knight bonuses

int32_t cPlayer::GetArmorerBonus(int32_t parcel, const cKnight* knight) const
{
    // Passing true lets scopes 1 and 2 count for the given knight. With a null knight just the
    // parcel scopes remain.
    return std::clamp(SumParcelBonus(m_AssignedVassals, ABILITY_ARMORER, parcel, knight, true, GetArmorerValue), -75,
                      100);
}
int32_t cPlayer::GetLoyaltyBonus(int32_t parcel, const cKnight* knight) const
{
    return std::clamp(SumParcelBonus(m_AssignedVassals, ABILITY_LOYALTY, parcel, knight, true, GetLoyaltyValue), -75,
                      100);
}
int32_t cPlayer::GetNegotiatorBonus(int32_t mercenaryKind, int32_t parcel) const
{
    // Written out instead of using SumParcelBonus because each ability must also match the
    // mercenary kind: m_iSecond selects the kind and m_iLevel the amount.
    int32_t sum = 0;
    for (const cVassal* vassal : m_AssignedVassals)
        if (const cVassalAbility* ability = vassal ? FirstAbilityOfType(*vassal, ABILITY_NEGOTIATOR) : nullptr)
        {
            const int32_t kind = GetNegotiatorValue(ability->m_iSecond);
            // Kind 9 matches whatever kind is asked for. Knight scopes are off, so scopes 1 and 2
            // add nothing.
            if ((kind == 9 || kind == mercenaryKind) && ReachesParcel(*vassal, *ability, parcel, nullptr, false))
                sum += GetNegotiatorValue2(ability->m_iLevel);
        }
    return std::max(-75, sum);
}

// ---- army bonuses

int32_t cPlayer::GetSpeedBonus(const cServerResourceArmyData* army) const
{
    // The final false lets a scope 1 ability help an army of several knights; the other army
    // bonuses pass true and need him alone.
    return std::clamp(ArmyBonus(m_AssignedVassals, army, ABILITY_SPEED, GetSpeedValue, eCombine::Largest, false), -75,
                      100);
}
int32_t cPlayer::GetScroungerBonus(const cServerResourceArmyData* army) const
{
    return std::clamp(ArmyBonus(m_AssignedVassals, army, ABILITY_SCROUNGER, GetScroungerValue, eCombine::Largest, true),
                      -75, 100);
}
int32_t cPlayer::GetConsumptionBonus(const cServerResourceArmyData* army) const
{
    // The one army bonus that adds up, and it is not clamped.
    return ArmyBonus(m_AssignedVassals, army, ABILITY_CONSUMPTION, GetConsumptionValue, eCombine::Sum, true);
}
int32_t cPlayer::GetRaiderBonus(const cServerResourceArmyData* army) const
{
    // The smallest value wins, so -10 and -30 give -30.
    return ArmyBonus(m_AssignedVassals, army, ABILITY_RAIDER, GetRaiderValue, eCombine::Smallest, true);
}
int32_t cPlayer::GetQuartermasterBonus(const cServerResourceArmyData* army) const
{
    return ArmyBonus(m_AssignedVassals, army, ABILITY_QUARTERMASTER, GetQuartermasterValue, eCombine::Largest, true);
}
int32_t cPlayer::GetLootBonus(const cServerResourceArmyData* army) const
{
    return ArmyBonus(m_AssignedVassals, army, ABILITY_LOOT, GetLootValue, eCombine::Smallest, true);
}

// ---- other house-wide answers

int32_t cPlayer::GetCombatAbilityBonus(const cKnight* knight) const
{
    if (!knight)
        return 0;
    constexpr int32_t kCaptureDeathChance = 64;
    const cServerResourceArmyData* army = ArmyOf(knight);
    // The knight's place: his army's parcel when he is in one, else his vassal's parcel.
    int32_t place = army ? army->GetParcelID() : -1;
    // With neither army nor vassal the place stays -1, and scopes 4 and 5 then match nobody.
    if (!army)
        if (const cVassal* own = knight->GetData().GetVassal())
            place = own->m_iAssignedParcel;
    int32_t placeRegion, placeKingdom;
    ParcelPlace(place, placeRegion, placeKingdom);
    int32_t sum = 0;
    for (const cVassal* vassal : m_AssignedVassals)
    {
        if (!vassal)
            continue;
        for (const cVassalAbility& ability : vassal->m_Abilities)
        {
            // Compares the ability ID itself, not its type. A level 0 entry is passed over and the
            // search goes on, unlike in FirstAbilityOfType.
            if (ability.m_iID != kCaptureDeathChance || ability.m_iLevel == 0)
                continue;
            const cKnight* own = KnightOf(*vassal);
            int32_t region, kingdom;
            ParcelPlace(vassal->m_iAssignedParcel, region, kingdom);
            bool counts = false;
            switch (ability.m_iScope)
            {
            case 6: counts = true; break;
            case 1: counts = own == knight; break;
            case 2: counts = ArmyOf(own) && army && ArmyOf(own) == army; break;
            // Scope 3 here means the knight belongs to this vassal; in ReachesParcel it compares
            // parcels.
            case 3: counts = knight->GetData().GetVassalID() == vassal->m_iVassalID; break;
            case 4: counts = SamePlace(region, placeRegion); break;
            case 5: counts = SamePlace(kingdom, placeKingdom); break;
            default: break;
            }
            if (counts)
                sum += ability.m_iLevel;
            // Ends the search after the first ability with a level, whether or not it counted, so
            // a vassal adds at most once.
            break;
        }
    }
    // Levels are added raw, with no value function: 60 and 70 make 130, returned as 100.
    return std::clamp(sum, -100, 100);
}
