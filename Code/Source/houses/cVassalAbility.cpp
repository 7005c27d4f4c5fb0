/*
 * Turns a vassal's ability records into types, bonus values and descriptive text, and decides
 * whether a house meets a vassal's requirements. An ability's raw parameters go through
 * ConvertAbilityParameters into a keyword array, FormatAbilityDescription adds the description
 * level, and the array is handed to SetAllKeywordData before the phrase is fetched. A requirement
 * that names something by text is looked up once and the outcome cached in m_iResolved, which both
 * Test and GetDescription use. Values come from fixed tables indexed by ability type and level, so
 * table order is part of the logic. The game, rating system and vassal system are reached through
 * globals, and the last two are tested for null before use.
 */
#include "houses/cVassalAbility.h"

#include <algorithm>
#include <cmath>

#include "battle/cUnitTypeDatabase.h"
#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "shell/util_Game.h"

namespace
{

// The row position is the ability ID: lookups index this table directly and do not search the
// second column, so a row may not be moved or inserted without renumbering. GetAbilityType also
// depends on the blocks, with 0..10 for siege engines, 11..33 for companies and one type per ID
// from 34 on. A null key marks an ability without a name phrase.
const sAbilityName kAbAbilities[kAbilityCount] = {
    {"TOWER_27_UNIT", 0, u"T_Ability_SiegeTrain"},
    {"TOWER_37_UNIT", 1, u"T_Ability_SiegeTrain"},
    {"BATTERING_RAM_UNIT", 2, u"T_Ability_SiegeTrain"},
    {"BALLISTA_UNIT", 3, u"T_Ability_SiegeTrain"},
    {"SCORPION_UNIT", 4, u"T_Ability_SiegeTrain"},
    {"CATAPULT_UNIT", 5, u"T_Ability_SiegeTrain"},
    {"MANGONEL_UNIT", 6, u"T_Ability_SiegeTrain"},
    {"TREBUCHET_UNIT", 7, u"T_Ability_SiegeTrain"},
    {"GARRISON_BALLISTA_UNIT", 8, u"T_Ability_SiegeTrain"},
    {"GARRISON_CATAPULT_UNIT", 9, u"T_Ability_SiegeTrain"},
    {"GARRISON_MANGONEL_UNIT", 10, u"T_Ability_SiegeTrain"},
    {"Footmen", 11, u"T_Ability_AdditionalCompany"},
    {"Warriors", 12, u"T_Ability_AdditionalCompany"},
    {"Light Cavalry", 13, u"T_Ability_AdditionalCompany"},
    {"Crossbowmen", 14, u"T_Ability_AdditionalCompany"},
    {"Peasants", 15, u"T_Ability_AdditionalCompany"},
    {"Polearmsmen", 16, u"T_Ability_AdditionalCompany"},
    {"Swordsmen", 17, u"T_Ability_AdditionalCompany"},
    {"Cavalry", 18, u"T_Ability_AdditionalCompany"},
    {"Bowmen", 19, u"T_Ability_AdditionalCompany"},
    {"Nobles", 20, u"T_Ability_AdditionalCompany"},
    {"Welsh Longbowmen", 21, u"T_Ability_AdditionalCompany"},
    {"Highlanders", 22, u"T_Ability_AdditionalCompany"},
    {"Gallowglass", 23, u"T_Ability_AdditionalCompany"},
    {"Chevalier", 24, u"T_Ability_AdditionalCompany"},
    {"Goedendag", 25, u"T_Ability_AdditionalCompany"},
    {"Teutonic Knights", 26, u"T_Ability_AdditionalCompany"},
    {"Swiss Pikemen", 27, u"T_Ability_AdditionalCompany"},
    {"Genoese Crossbowmen", 28, u"T_Ability_AdditionalCompany"},
    {"Garrison Spearmen", 29, u"T_Ability_AdditionalCompany"},
    {"Garrison Bowmen", 30, u"T_Ability_AdditionalCompany"},
    {"Garrison Crossbowmen", 31, u"T_Ability_AdditionalCompany"},
    {"Garrison Footmen", 32, u"T_Ability_AdditionalCompany"},
    {"Garrison Swordsmen", 33, u"T_Ability_AdditionalCompany"},
    {"CastleConstructionCost", 34, u"T_Ability_Architect"},
    {"RecruitmentCosts", 35, u"T_Ability_Armorer"},
    {"MercenaryCosts", 36, u"T_Ability_Negotiator"},
    {"MoraleRecoveryRate", 37, u"T_Ability_Loyalty"},
    {"MovementRate", 38, u"T_Ability_Speed"},
    {"FoodProduction", 39, u"T_Ability_Farmer"},
    {"MoneyProduction", 40, u"T_Ability_Financier"},
    {"ChurchProduction", 41, u"T_Ability_Devotion"},
    {"ConstructionPointProduction", 42, u"T_Ability_Industrious"},
    {"Loot", 43, u"T_Ability_Loot"},
    {"ForagingPenalty", 44, u"T_Ability_Scrounger"},
    {"FoodConsumption", 45, u"T_Ability_Consumption"},
    {"ParcelGrowth", 46, u"T_Ability_Seneschal"},
    {"PillageSpeed", 47, u"T_Ability_Raider"},
    {"MercenaryMaximum", 48, u"T_Ability_Renown"},
    {"EnhancedMercSelection", 49, u"T_Ability_GoodEmployer"},
    {"SupplyStage", 50, u"T_Ability_Quartermaster"},
    {"PoliticalRatingMitigation", 51, u"T_Ability_Diplomatic"},
    {"PoliticalRatingGainLoss", 52, u"T_PoliticalRatingGainLoss"},
    {"Crusader", 53, u"T_Ability_Crusader"},
    {"Saintly", 54, u"T_Ability_Saintly"},
    {"OffensiveValueMelee", 55, u"T_Ability_Ferocity"},
    {"OffensiveValueRanged", 56, u"T_Ability_Accuracy"},
    {"DefensiveValue", 57, u"T_Ability_Tenacity"},
    {"SiegeOffensiveValue", 58, nullptr},
    {"SiegeDefensiveValue", 59, nullptr},
    {"BreakCheckModifier", 60, nullptr},
    {"Mobility", 61, u"T_Ability_Mobility"},
    {"BattleMoraleClass", 62, u"T_Ability_Bravery"},
    {"CastleComponentDefensiveValue", 63, u"T_Ability_Builder"},
    {"CaptureDeathChance", 64, u"T_Ability_Luck"},
    {"SiegeRange", 65, nullptr},
    {"SiegeAccuracy", 66, nullptr},
    {"SiegeMobility", 67, nullptr},
    {"BurnDefense", 68, nullptr},
    {"SiegeRateOfAttack", 69, nullptr},
    {"ContainerCombatModifier", 70, nullptr},
    {"ContainerCombatCasualtyModifier", 71, nullptr},
    {"FormationBonuses", 72, nullptr},
    {"ContainerCapacity", 73, nullptr},
    {"HeavyArmor", 74, u"T_Ability_Heavy_Armor"},
    {"ArmorPiercing", 75, u"T_Ability_Armor_Piercing"},
    {"FirstStrike", 76, u"T_Ability_First_Strike"},
    {"Charge", 77, nullptr},
    {"Impact", 78, nullptr},
    {"CounterStrike", 79, u"T_Ability_Counter_Strike"},
    {"RangedDefense", 80, u"T_Ability_Ranged_Defense"},
    {"Volley", 81, nullptr},
    {"FlameArrows", 82, u"T_Ability_Flame_Arrows"},
    {"ScalingLadders", 83, nullptr},
    {"FastShot", 84, nullptr},
    {"LongShot", 85, nullptr},
    {"MasterpieceArmor", 86, u"T_Ability_Masterpiece_Armor"},
    {"Mobile", 87, u"T_Ability_Mobile"},
    {"Harassment", 88, nullptr},
    {"CombatTerrainMovement", 89, nullptr},
    {"ImprovedSiegeEngines", 90, u"T_Ability_Engineering"},
};

// u##n glues the u prefix onto the literal, so each row holds the same name in 8-bit and UTF-16
// form from one spelling. It works only with a plain string literal as the first argument.
#define REQ(n, k, key) {n, u##n, k, key}
// Rows stand in kind order because GetDescription and GetRequirementKindRow index by kind. The
// same numbers are the case labels in ResolveName, Test and GetDescription, so a kind must keep
// its number in all of them.
const sRequirementKind kAbRequirements[kRequirementKindCount] = {
    REQ("HonorMore", 0, u"T_Req_HonorMore"),
    REQ("HonorLess", 1, u"T_Req_HonorLess"),
    REQ("HonorEqual", 2, u"T_Req_HonorEqual"),
    REQ("ChristianityMore", 3, u"T_Req_ChristianMore"),
    REQ("ChristianityLess", 4, u"T_Req_ChristianityLess"),
    REQ("ChristianityEqual", 5, u"T_Req_ChristianityEqual"),
    REQ("ChivalryMore", 6, u"T_Req_ChivalryMore"),
    REQ("ChivalryLess", 7, u"T_Req_ChivalryLess"),
    REQ("ChivalryEqual", 8, u"T_Req_ChivalryEqual"),
    REQ("RazeXBuildings", 9, u"T_Req_RazeXBuildings"),
    REQ("RazeXChurches", 10, u"T_Req_RazeXChurches"),
    REQ("RazeXTowns", 11, u"T_Req_RazeXTowns"),
    REQ("RazeXFiefs", 12, u"T_Req_RazeXFiefs"),
    REQ("RazeXFarms", 13, u"T_Req_RazeXFarms"),
    REQ("PossessXRegions", 14, u"T_Req_PossessXRegions"),
    REQ("PossessXCastles", 15, u"T_Req_PossessXCastles"),
    REQ("PossessXFiefs", 16, u"T_Req_PossessXFiefs"),
    REQ("PossessXChurches", 17, u"T_Req_PossessXChurches"),
    REQ("PossessXTowns", 18, u"T_Req_PossessXTowns"),
    REQ("PossessXFarms", 19, u"T_Req_PossessXFarms"),
    REQ("PossessXKingdoms", 20, u"T_Req_PossessXKingdoms"),
    REQ("PossessXMemberType", 21, u"T_Req_PossessXMemberType"),
    REQ("WinXBattles", 22, u"T_Req_WinXBattles"),
    REQ("StormXCastles", 23, u"T_Req_StormXCastles"),
    REQ("PossessXGold", 24, u"T_Req_PossessXGold"),
    REQ("PossessLevelXOfTypeY", 25, u"T_Req_PossessLevelXOfTypeY"),
    REQ("PossessXFoodSupply", 26, u"T_Req_PossessXFoodSupply"),
    REQ("PossessXUnitsOfTypeY", 27, u"T_Req_PossessXUnitsOfTypeY"),
    REQ("BeCultureX", 28, u"T_Req_BeCultureX"),
    REQ("SurviveXTime", 29, u"T_Req_SurviveXTime"),
    REQ("BePlayerX", 30, u"T_Req_BePlayerX"),
    REQ("EnemyArmyInTerritoryX", 31, u"T_Req_EnemyArmyInTerritoryX"),
    REQ("PossessKingdomNamed", 32, u"T_Req_PossessKingdomNamed"),
    REQ("PossessRegionNamed", 33, u"T_Req_PossessRegionNamed"),
    REQ("UseXEstateForUseY", 34, u"T_Req_UseXEstateForUseY"),
    REQ("VassalXOwnsTerritoryY", 35, u"T_Req_VassalXOwnsTerritoryY"),
    REQ("DeathOfVassalX", 36, u"T_Req_DeathOfVassalX"),
};
#undef REQ

// The value tables of the level-table ability types 2..19, levels 0..6.
// The eighth value (level 7) is a retainer's: the SwordMaster's Armorer value
// and the Industrious value the castle's construction takes.
const int32_t kAbValues[20][8] = {
    {},
    {},
    {0, -5, -10, -25, -50, -100, 50},   // Architect
    {0, 5, 10, 25, 50, 100, -50, 20},   // Armorer
    {0, 5, 10, 25, 50, 100, -50},       // Negotiator
    {0, 5, 10, 25, 50, 100, -50},       // Loyalty
    {0, -5, -10, -25, -33, -50, 50},    // Speed
    {},                                 // Farmer (floats)
    {0, 5, 10, 25, 50, 100, -50},       // Financier
    {0, 5, 10, 25, 50, 100, -50},       // Devotion
    {0, 5, 10, 25, 50, 100, -50, 20},   // Industrious
    {0, 5, 10, 25, 50, 100, -50},       // Loot
    {0, -5, -10, -25, -33, -50, 50},    // Scrounger
    {0, -1, -2, -3, -4, -5, 3},         // Consumption
    {0, 1, 2, 3, 4, 5, -2},             // Seneschal
    {0, 5, 10, 25, 50, 100, -50},       // Raider
    {0, 1, 2, 3, 4, 5, -2},             // Renown
    {0, -2, -4, -8, 0, 0, 4},           // GoodEmployer
    {0, -1, -6, -7, -12, -13, 6},       // Quartermaster
    {0, 5, 10, 15, 25, 50, -25},        // Diplomatic
};
// Indexed by level 0..6. There is no eighth value here, which is why GetFarmerValue stops at 7
// while AbTableValue accepts level 7.
const float kAbFarmer[7] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f, -1.0f};

// The entry of a value table; 0 for a level outside 0..7.
int32_t AbTableValue(int32_t type, int32_t level) { return level >= 0 && level < 8 ? kAbValues[type][level] : 0; }

// Description levels: rising gains, with thresholds below which a level applies.
int32_t AbGainLevel(int32_t v)
{
    // A negative value is a penalty and gets -1. Zero is not negative and so falls into level 1.
    if (v < 0)
        return -1;
    if (v < 25)
        return 1;
    if (v < 50)
        return 2;
    if (v < 100)
        return 3;
    // Exactly 100 is level 4 and anything above it level 5. Table values 5, 10, 25, 50 and 100
    // therefore give levels 1, 1, 2, 3 and 4.
    return v == 100 ? 4 : 5;
}
// Falling values (a bonus is a negative number): v > 0 none; v >= a level 1,
// v >= b level 2, v >= c level 3, v == d level 4, below level 5.
int32_t AbCutLevel(int32_t v, int32_t a, int32_t b, int32_t c, int32_t d)
{
    // The sign is reversed against AbGainLevel: here a positive value is the penalty. With the
    // limits -24, -49, -99, -100, a value of -25 fails the first test, passes v >= -49 and gives
    // level 2.
    if (v > 0)
        return -1;
    if (v >= a)
        return 1;
    if (v >= b)
        return 2;
    if (v >= c)
        return 3;
    // Callers pass d as c - 1, so no whole number lies between them. With a wider gap the values
    // in between would land in level 5.
    return v == d ? 4 : 5;
}
// Small rising steps: v < 0 none; v <= a level 1; then b, c, d exactly.
int32_t AbStepLevel(int32_t v, int32_t a, int32_t b, int32_t c, int32_t d)
{
    if (v < 0)
        return -1;
    // With the limits 2, 3, 4, 5 the values 0 to 2 give level 1, then 3, 4 and 5 give levels 2, 3
    // and 4, and 6 or more gives 5. The exact comparisons below rely on the limits being
    // consecutive.
    if (v <= a)
        return 1;
    if (v == b)
        return 2;
    if (v == c)
        return 3;
    if (v == d)
        return 4;
    return 5;
}
// Battle values: v < 0 none; 0 level 0; v >= top 5; else the first range whose upper bound holds it.
int32_t AbRangeLevel(int32_t v, int32_t top, int32_t u1, int32_t u2, int32_t u3)
{
    if (v < 0)
        return -1;
    if (v == 0)
        return 0;
    // Tested before the upper bounds so that level 4 is what remains between u3 and top. With top
    // 50 and bounds 4, 9, 24, a value of 24 gives 3, 25 to 49 give 4, and 50 gives 5.
    if (v >= top)
        return 5;
    if (v <= u1)
        return 1;
    if (v <= u2)
        return 2;
    return v <= u3 ? 3 : 4;
}

// The result can be tested for null, as TickRatingGain does before it touches the ratings.
cPlayer* AbHouseOf(const cVassal& vassal) { return gGame.GetPlayer(vassal.m_iPlayerID); }
}  // namespace

// An ID out of range is clamped to the nearest row, so -1 returns the row of ID 0. A caller that
// must tell a bad ID apart has to check it first, or use GetAbilityNameKey, which returns null.
const sAbilityName& GetAbilityNameRow(int32_t id) { return kAbAbilities[std::clamp(id, 0, kAbilityCount - 1)]; }
const sRequirementKind& GetRequirementKindRow(int32_t kind)
{
    // Clamped like the ability rows: the reference is valid for any kind, but an unknown kind
    // yields the first or last row.
    return kAbRequirements[std::clamp(kind, 0, kRequirementKindCount - 1)];
}

// These getters share one rule: a level outside 0..7 gives 0, and so does a level the type's row
// leaves unfilled. Level 7 gives 20 for Armorer but 0 for Architect, whose row has seven values.
int32_t GetArchitectValue(int32_t level) { return AbTableValue(ABILITY_ARCHITECT, level); }
int32_t GetArmorerValue(int32_t level) { return AbTableValue(ABILITY_ARMORER, level); }
// The percentage of the bonus by level. GetNegotiatorValue is a different mapping, from the
// ability's second parameter to a keyword value.
int32_t GetNegotiatorValue2(int32_t level) { return AbTableValue(ABILITY_NEGOTIATOR, level); }
int32_t GetLoyaltyValue(int32_t level) { return AbTableValue(ABILITY_LOYALTY, level); }
int32_t GetSpeedValue(int32_t level) { return AbTableValue(ABILITY_SPEED, level); }
// Farmer needs its own table because its steps are fractions. Its row in kAbValues is empty, so
// AbTableValue would return 0 for every level.
float GetFarmerValue(int32_t level) { return level >= 0 && level < 7 ? kAbFarmer[level] : 0.0f; }
int32_t GetFinancierValue(int32_t level) { return AbTableValue(ABILITY_FINANCIER, level); }
int32_t GetDevotionValue(int32_t level) { return AbTableValue(ABILITY_DEVOTION, level); }
int32_t GetIndustriousValue(int32_t level) { return AbTableValue(ABILITY_INDUSTRIOUS, level); }
int32_t GetLootValue(int32_t level) { return AbTableValue(ABILITY_LOOT, level); }
int32_t GetScroungerValue(int32_t level) { return AbTableValue(ABILITY_SCROUNGER, level); }
int32_t GetConsumptionValue(int32_t level) { return AbTableValue(ABILITY_CONSUMPTION, level); }
int32_t GetSeneschalValue(int32_t level) { return AbTableValue(ABILITY_SENESCHAL, level); }
int32_t GetRaiderValue(int32_t level) { return AbTableValue(ABILITY_RAIDER, level); }
int32_t GetRenownValue(int32_t level) { return AbTableValue(ABILITY_RENOWN, level); }
int32_t GetGoodEmployerValue(int32_t level) { return AbTableValue(ABILITY_GOOD_EMPLOYER, level); }
int32_t GetQuartermasterValue(int32_t level) { return AbTableValue(ABILITY_QUARTERMASTER, level); }
int32_t GetDiplomaticValue(int32_t level) { return AbTableValue(ABILITY_DIPLOMATIC, level); }

int32_t GetAbilityType(int32_t id)
{
    // IDs from 55 on have no type and return -1 like negative ones, although they have rows in the
    // name table. ConvertAbilityParameters handles that -1 as a case of its own.
    if (id < 0 || id > 54)
        return -1;
    if (id <= 10)
        return ABILITY_SIEGE_TRAIN;
    if (id <= 33)
        return ABILITY_ADDITIONAL_COMPANY;
    // One type per ID from here: 34 becomes 2, the first type with a value table, and 54 becomes
    // 22. The type constants, the rows of kAbValues and the IDs must stay in step for this
    // subtraction to hold.
    return id - 32;
}

int32_t GetAbilityScopeClass(int32_t id)
{
    const int32_t type = GetAbilityType(id);
    // Lets through the types of IDs 34 to 50 except 36. An ID without a type gives -1, fails the
    // lower bound and returns 0 as well.
    if (type < ABILITY_ARCHITECT || type > ABILITY_QUARTERMASTER || type == ABILITY_NEGOTIATOR)
        return 0;
    switch (type)
    {
    case ABILITY_SPEED:
    case ABILITY_LOOT:
    case ABILITY_SCROUNGER:
    case ABILITY_RAIDER:
    case ABILITY_QUARTERMASTER:
        return 1;
    default:
        return 2;
    }
}

const char16_t* GetAbilityNameKey(int32_t id, int32_t ratingType)
{
    if (id < 0 || id >= kAbilityCount)
        return nullptr;
    // ID 52 covers several ratings under one ID, so its name depends on the rating. A rating type
    // outside 0..2 falls through to the general key of the table row.
    if (GetAbilityType(id) == ABILITY_POLITICAL_RATING_GAIN_LOSS)
    {
        static const char16_t* const kRating[] = {u"T_Ability_Chivalrous", u"T_Ability_Piety", u"T_Ability_Honorable"};
        if (ratingType >= 0 && ratingType < 3)
            return kRating[ratingType];
    }
    // May still be null for a valid ID, since some rows carry no key.
    return kAbAbilities[id].key;
}

int32_t GetAbilityRatingType(int32_t selector)
{
    // Maps the one-based selector stored in an ability to a rating index. The step is not uniform:
    // selectors 1 to 3 give 0 to 2, but 4 gives 4, and 3 is not returned at all.
    switch (selector)
    {
    case 1: return 0;
    case 2: return 1;
    case 3: return 2;
    case 4: return 4;
    default: return -1;
    }
}

int32_t GetNegotiatorValue(int32_t kind)
{
    // The order is not monotonic (3 gives 7, 4 gives 6), so the result cannot be computed from the
    // kind. An unknown kind gives -1.
    switch (kind)
    {
    case 1: return 4;
    case 2: return 5;
    case 3: return 7;
    case 4: return 6;
    case 5: return 9;
    default: return -1;
    }
}

// Fills the keyword array for one ability; v must have room for kAbilityKeywordCount values. What
// level and second mean depends on the type: level may be a count, a table index or a rating
// selector. ID 34 at level 3 has type 2, so slot 0 receives -25.
void ConvertAbilityParameters(int32_t id, int32_t unitType, int32_t level, int32_t second, int32_t* v)
{
    // Clears the whole array first because only five slots are written below, and callers pass
    // uninitialised arrays.
    std::fill(v, v + kAbilityKeywordCount, 0);
    // Rating and unit start at -1 for "none", while merc starts at 0. Types that need merc to be
    // -1 therefore set it themselves.
    int32_t amount = 0, merc = 0, rating = -1, unit = -1;
    const int32_t type = GetAbilityType(id);
    switch (type)
    {
    case ABILITY_SIEGE_TRAIN: amount = level; merc = -1; unit = unitType; break;
    case ABILITY_ADDITIONAL_COMPANY: amount = level; merc = second; unit = unitType; break;
    // Level picks the percentage and second the mercenary kind: level 2 with second 3 gives amount
    // 10 and merc 7.
    case ABILITY_NEGOTIATOR: amount = GetNegotiatorValue2(level); merc = GetNegotiatorValue(second); break;
    // The cast drops the fraction, so 0.5 becomes 0 and 1.5 becomes 1 in the text parameters.
    // GetFarmerValue itself keeps the fraction.
    case ABILITY_FARMER: amount = int32_t(GetFarmerValue(level)); merc = -1; break;
    // These two read their value tables like the default case and are listed apart because merc
    // has to be -1.
    case ABILITY_RENOWN:
    case ABILITY_GOOD_EMPLOYER: amount = AbTableValue(type, level); merc = -1; break;
    // The roles are swapped here: second is the table level and level the rating selector. Level 3
    // with second 4 gives rating 2 and amount 25.
    case ABILITY_DIPLOMATIC: amount = GetDiplomaticValue(second); rating = GetAbilityRatingType(level); break;
    // The amount is second as it stands, without a table. TickRatingGain reads the two fields the
    // same way.
    case ABILITY_POLITICAL_RATING_GAIN_LOSS: amount = second; merc = -1; rating = GetAbilityRatingType(level); break;
    case ABILITY_CRUSADER:
    case ABILITY_SAINTLY: break;
    // IDs without a type pass their level on as the amount. GetAbilityDescriptionLevel later
    // applies its own ranges to some of them, such as 55 to 57.
    case -1: amount = level; merc = -1; break;
    default: amount = AbTableValue(type, level); break;  // 2, 3, 5, 6, 8..15, 18
    }
    v[0] = amount;
    v[16] = merc;
    v[17] = rating;
    v[34] = unit;
    v[35] = id;
}

int32_t GetAbilityDescriptionLevel(int32_t* values)
{
    // Expects the array as ConvertAbilityParameters leaves it, with the ID in slot 35 and the
    // amount in slot 0.
    const int32_t id = values[35], v = values[0];
    // An ID without a case below keeps its amount as its level.
    int32_t level = v;
    switch (id)
    {
    case 35: case 37: case 40: case 41: case 42: case 43: case 47: case 51: level = AbGainLevel(v); break;
    case 34: level = AbCutLevel(v, -24, -49, -99, -100); break;
    case 36: case 38: case 44: level = AbCutLevel(v, -24, -32, -49, -50); break;
    case 39: level = v < 0 ? -1 : v <= 1 ? 1 : v == 2 ? 3 : v == 3 ? 4 : 5; break;
    case 45: level = AbCutLevel(v, -2, -3, -4, -5); break;
    case 46: case 48: level = AbStepLevel(v, 2, 3, 4, 5); break;
    // A table value of -2 is below -1 but not below -3 and gives level 2; -4 gives 3 and -8 gives
    // 4.
    case 49: level = AbCutLevel(v, -1, -3, -7, -8); break;
    case 50: level = AbCutLevel(v, -2, -3, -4, -5); break;
    case 52: level = v < 0 ? -1 : v <= 2 ? 1 : v <= 4 ? 2 : v <= 6 ? 3 : v == 7 ? 4 : 5; break;
    case 55: level = AbRangeLevel(v, 50, 4, 9, 24); break;
    case 56: level = AbRangeLevel(v, 40, 9, 19, 30); break;
    case 57: level = AbRangeLevel(v, 60, 4, 19, 49); break;
    case 61: level = AbRangeLevel(v, 50, 5, 10, 25); break;
    // The amount is already a level here; values above 4 are all shown as 5.
    case 62: level = v < 0 ? -1 : v > 4 ? 5 : v; break;
    case 63: level = v < 0 ? -1 : v < 50 ? 1 : v < 125 ? 2 : v < 250 ? 3 : v < 500 ? 4 : 5; break;
    case 64: level = v < 0 ? -1 : v < 10 ? 1 : v < 15 ? 2 : v < 25 ? 3 : v == 25 ? 4 : 5; break;
    // Levels 1 and 3 are not used for this ID: 0 and 1 give 2, an amount of 2 gives 4, and more
    // gives 5.
    case 90: level = v < 0 ? -1 : v <= 1 ? 2 : v == 2 ? 4 : 5; break;
    default: break;
    }
    values[38] = level;
    return level;
}

std::u16string FormatAbilityDescription(int32_t* values)
{
    // Must run before SetAllKeywordData, because it writes the level into slot 38 of the array
    // handed over there.
    GetAbilityDescriptionLevel(values);
    SetAllKeywordData(values);
    char16_t buffer[300];
    GetPhraseText(u"T_Ability_Type", buffer, 300);
    return buffer;
}

bool ApplyDiplomaticBonus(int32_t bonus, float& change)
{
    if (bonus == 0)
        return true;
    // The bonus is a percentage of the change, so e carries the sign of their product. That is why
    // the branches below add it in some cases and subtract it in others.
    const float e = float(bonus) * change * 0.01f;
    if (bonus > 0)
    {
        // A positive bonus enlarges a gain: 25 on a change of 10 gives 12.5.
        if (change > 0.0f)
        {
            change += e;
            return true;
        }
        // For a loss e is negative, so subtracting it shrinks the loss: 25 on -10 gives -7.5. A
        // bonus above 100 carries the change past zero, as 150 on -10 gives 5, and the result is
        // then false with the altered change left in place.
        change -= e;
        return change <= 0.0f;
    }
    // A negative bonus deepens a loss: -25 on -10 gives e = 2.5 and a change of -12.5.
    if (change <= 0.0f)
    {
        change -= e;
        return true;
    }
    // A gain shrinks, so -25 on 10 gives 7.5. False again means that the sign flipped, which takes
    // a bonus below -100.
    change += e;
    return change >= 0.0f;
}

bool ApplyDiplomaticAbility(int32_t player, int32_t ratingType, float& change)
{
    const cPlayer* house = gGame.GetPlayer(player);
    // A player without a house counts as a bonus of 0, which leaves the change alone and returns
    // true.
    return ApplyDiplomaticBonus(house ? house->GetDiplomaticBonus(ratingType) : 0, change);
}

// ---- abilities

void cVassalAbility::Set(int32_t id, int32_t level, int32_t second, int32_t scope, int32_t unitType)
{
    // The minute counter is not reset here, so a record that is set again keeps the ticks it has
    // counted.
    m_iID = id;
    m_iLevel = level;
    m_iSecond = second;
    m_iScope = scope;
    m_iUnitType = unitType;
}

bool cVassalAbility::Load(cByteReader& in)
{
    // Fields are read in the order Save writes them. The chain stops at the first failed read, so
    // after false the record may be partly filled.
    return in.ReadS32(m_iID) && in.ReadS32(m_iLevel) && in.ReadS32(m_iSecond) && in.ReadS32(m_iScope) &&
           in.ReadS32(m_iUnitType) && in.ReadS32(m_iMinuteCounter);
}

void cVassalAbility::Save(cByteWriter& out) const
{
    // The list order is the record layout and must match Load. The minute counter is included so
    // that a rating gain under way continues after loading.
    for (int32_t v : {m_iID, m_iLevel, m_iSecond, m_iScope, m_iUnitType, m_iMinuteCounter})
        out.WriteS32(v);
}

void cVassalAbility::GetTextParameters(int32_t* values) const
{
    // The unit type goes second here, unlike in Set, where it comes last. All of these are
    // int32_t, so the compiler would not notice a swap.
    ConvertAbilityParameters(m_iID, m_iUnitType, m_iLevel, m_iSecond, values);
}

std::u16string cVassalAbility::GetDescription() const
{
    int32_t values[kAbilityKeywordCount];
    GetTextParameters(values);
    return FormatAbilityDescription(values);
}

// Adds the rating gain of ID 52 once every kVassalTicksPerMinute calls. It counts calls, not time,
// so it has to be called once per tick.
void cVassalAbility::TickRatingGain(const cVassal& vassal)
{
    if (m_iID != 52)
        return;
    ++m_iMinuteCounter;
    if (m_iMinuteCounter < kVassalTicksPerMinute)
        return;
    // Level is the rating selector and second the points added. A missing house or rating record
    // skips the gain.
    if (m_iSecond != 0 && g_pRatingSystem && AbHouseOf(vassal))
        if (cHouseRatings* ratings = g_pRatingSystem->GetHouseRatings(vassal.m_iPlayerID))
            ratings->AddRating(GetAbilityRatingType(m_iLevel), m_iSecond);
    // Reset even when nothing was added, so a minute without a house is lost and not made up
    // later.
    m_iMinuteCounter = 0;
}

// ---- requirements

void cVassalRequirement::Set(int32_t kind, int32_t x, int32_t y, const char16_t* text)
{
    // m_iResolved is left as it is. A record that was already resolved has to return to -1 before
    // a new text is looked up.
    m_iKind = kind;
    m_iX = x;
    m_iY = y;
    m_bHasText = text != nullptr;
    m_Text = text ? text : u"";
}

bool cVassalRequirement::Load(cByteReader& in)
{
    return in.ReadS32(m_iKind) && in.ReadS32(m_iX) && in.ReadS32(m_iY) && in.ReadText(m_Text, m_bHasText);
}

void cVassalRequirement::Save(cByteWriter& out) const
{
    out.WriteS32(m_iKind);
    out.WriteS32(m_iX);
    out.WriteS32(m_iY);
    // Without a text one zero word takes its place, so the record still has something for ReadText
    // to read in Load.
    if (m_bHasText)
        out.WriteText(m_Text);
    else
        out.WriteU32(0);
}

int32_t cVassalRequirement::ResolveName()
{
    // m_iResolved is -1 before the first lookup, -2 after a failed one, and otherwise the ID
    // found. A failure is not retried, so the unit types, regions and kingdoms must be loaded
    // before the first Test or GetDescription.
    if (m_iResolved == -2)
        return -2;
    // Stored first, so that a missing list, an unknown name or a kind without a lookup leaves the
    // failure mark without further code.
    m_iResolved = -2;
    // The 8-bit name, cut to 259 characters, serves the order and unit type lookups. Regions and
    // kingdoms are searched with the full UTF-16 text.
    const std::string name = NarrowToBytes(std::u16string_view(m_Text).substr(0, 259));
    switch (m_iKind)
    {
    case 21:
        m_iResolved = FindOrderIndex(name.c_str());
        break;
    case 27:
        if (gGame.m_pUnitTypes)
            if (const cUnitType* type = gGame.m_pUnitTypes->FindUnitType(name.c_str()))
                m_iResolved = type->m_iID;
        break;
    case 31:
    case 33:
        if (cRegionList* regions = gGame.GetRegionList())
            if (const cRegion* region = regions->FindRegionByName(m_Text.c_str()))
                m_iResolved = region->m_iId;
        break;
    case 32:
        if (cKingdomList* kingdoms = gGame.GetKingdomList())
            if (const cKingdom* kingdom = kingdoms->FindKingdomByName(m_Text.c_str()))
                m_iResolved = kingdom->m_iId;
        break;
    default:
        break;
    }
    return m_iResolved;
}

// Not const because the first test of a requirement with a text may resolve and cache its name.
bool cVassalRequirement::Test(const cPlayer& house)
{
    if (KindTakesText(m_iKind))
    {
        if (m_iResolved == -1)
            ResolveName();
        // An unresolved name fails the requirement here, so m_iResolved is a usable ID in the
        // cases below.
        if (m_iResolved < 0)
            return false;
    }
    const int32_t x = m_iX;
    // Levels are stored from 0 but requirements count from 1, hence the + 1. A stored level of 2
    // counts as 3 and meets "at least 3". A house without ratings counts as 1.
    auto rating = [&](int32_t type) {
        const cHouseRatings* r = g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(house.GetPlayerId()) : nullptr;
        return (r ? r->GetLevel(type) : 0) + 1;
    };
    auto owns = [](const std::vector<int32_t>& list, int32_t id) {
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    const cHouseHoldings& h = house.m_Holdings;
    switch (m_iKind)
    {
    case 0: return rating(2) >= x;
    case 1: return rating(2) < x;
    case 2: return rating(2) == x;
    case 3: return rating(1) >= x;
    case 4: return rating(1) < x;
    case 5: return rating(1) == x;
    case 6: return rating(0) >= x;
    case 7: return rating(0) < x;
    case 8: return rating(0) == x;
    // Sums the three counters that kinds 10, 11 and 12 test one at a time.
    case 9: return house.GetStatistic(11) + house.GetStatistic(12) + house.GetStatistic(13) >= x;
    case 10: return house.GetStatistic(11) >= x;
    case 11: return house.GetStatistic(12) >= x;
    case 12: return house.GetStatistic(13) >= x;
    case 13: return house.GetStatistic(14) >= x;
    case 14: return h.m_iRegions >= x;
    case 15: return h.m_iCastles >= x;
    case 16: return h.m_iFiefs >= x;
    case 17: return h.m_iChurches >= x;
    case 18: return h.m_iTowns >= x;
    case 19: return h.m_iFarms >= x;
    case 20: return int32_t(house.m_OwnedKingdoms.size()) >= x;
    case 21: return h.GetMembers(m_iResolved) >= x;
    case 22: return house.GetStatistic(0) >= x;
    case 23: return house.GetStatistic(10) >= x;
    case 24: return house.m_iTreasury >= x;
    // x names the building kind and m_iY the level needed, which is why GetDescription puts them
    // in the opposite slots.
    case 25: return h.GetBuildingLevel(x) >= m_iY;
    // The fraction is dropped before comparing, so a supply of 49.9 does not meet 50.
    case 26: return int32_t(house.m_fFoodSupply) >= x;
    case 27: return h.GetUnits(m_iResolved) >= x;
    case 28: return house.GetNationality() == x;
    // x is in minutes. It is widened before the multiplication so that a large value cannot
    // overflow 32 bits.
    case 29: return gGame.m_Clock.m_iTickCount >= int64_t(x) * kVassalTicksPerMinute;
    case 30: return house.GetPlayerId() == x;
    case 31:
        // An owned region with an enemy army on one of its parcels: the
        // parcels' occupation bits come with the parcel data, so none is seen yet.
        return false;
    case 32: return owns(house.m_OwnedKingdoms, m_iResolved);
    case 33: return owns(house.GetOwnedRegions(), m_iResolved);
    case 34:
        // The parcels' use codes come with the parcel kinds.
        return false;
    case 35:
    case 36:
    {
        cVassal* v = g_pVassalSystem ? g_pVassalSystem->FindVassal(x) : nullptr;
        // A vassal who cannot be found fails both kinds: for kind 36 he must still have a record
        // with the dead flag set, and mere absence does not count as death.
        if (!v)
            return false;
        if (m_iKind == 36)
            return (v->m_iFlags & cVassal::FLAG_DEAD) != 0;
        // Both must hold: he is among the house's assigned vassals, and his parcel is exactly
        // m_iY.
        return house.HasAssignedVassal(v) && v->m_iAssignedParcel == m_iY;
    }
    default: return false;
    }
}

std::u16string cVassalRequirement::GetDescription()
{
    if (KindTakesText(m_iKind) && m_iResolved == -1)
        ResolveName();
    int32_t v[kAbilityKeywordCount];
    // Unused slots are -1 here, not 0 as in ConvertAbilityParameters.
    std::fill(std::begin(v), std::end(v), -1);
    // x is taken to be the number in the text. The kinds where it is an ID or a time set slot 0
    // back to -1 and use another slot.
    v[0] = m_iX;
    switch (m_iKind)
    {
    case 21: v[31] = m_iResolved; break;
    case 25: v[33] = m_iX; v[0] = m_iY; break;
    case 27: v[34] = m_iResolved; break;
    case 28: v[0] = -1; v[32] = m_iX; break;
    // Minutes become seconds for slot 13: 5 is passed on as 300.
    case 29: v[0] = -1; v[13] = m_iX * 60; break;
    case 30: v[0] = -1; v[2] = m_iX; break;
    case 31: case 33: v[0] = -1; v[5] = m_iResolved; break;
    case 32: v[0] = -1; v[4] = m_iResolved; break;
    case 34:
        v[0] = -1;
        if (m_iX >= 0 && m_iX < 500)
            if (const cParcelRegion* parcel = gGame.GetParcelRegion(m_iX))
            {
                // Turns the use code 0..3 in m_iY into the building kind for slot 33, the slot
                // kind 25 also fills. Another code leaves that slot at -1.
                static const int32_t kUseKinds[] = {3, 7, 9, 5};
                v[5] = parcel->GetRegionID();
                if (m_iY >= 0 && m_iY < 4)
                    v[33] = kUseKinds[m_iY];
            }
        break;
    case 35: case 36: v[0] = -1; v[15] = m_iX; break;
    default: break;
    }
    // Must stay ahead of the table access below, since m_iKind indexes kAbRequirements without
    // clamping. An unknown kind gives an empty text and leaves the shared keyword data untouched.
    if (m_iKind < 0 || m_iKind >= kRequirementKindCount)
        return u"";
    SetAllKeywordData(v);
    char16_t buffer[300];
    GetPhraseText(kAbRequirements[m_iKind].key, buffer, 300);
    return buffer;
}
