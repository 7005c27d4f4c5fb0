/*
 * Builds the unit types from a table handed over cell by cell and answers lookups by name or ID.
 * Column 0 opens a type and makes it current; the later cells of the row write into that type
 * until the next column 0 or until the row is refused. Within a row the basic type must come
 * before the run speed, which depends on it. The types also produce adjusted copies of their stats
 * for upgraded units, leaving the shared type unchanged. The knight pointers are looked up
 * separately, once the table is filled.
 */
#include "battle/cUnitTypeDatabase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include <strings.h>

#include "battle/cServerBattleGameObjectData.h"
#include "core/TextUtil.h"
#include "dialog/DlgSys.h"
#include "shell/util_Game.h"

namespace
{
// Shared by all databases and not set back here, so a second table continues the numbering.
int32_t g_iUnitTypeCounter = 0;
// Turns the table's seconds into ticks and its speeds per second into speeds per tick.
constexpr float kUnitTicksPerSecond = 15.0f;

// A word's index is its code, which is compared with the BASIC_ constants, so the order must match
// theirs.
const char* const kUnitBasicTypes[] = {"LightInfantry", "HeavyInfantry", "Missile", "LightCavalry",
                                   "HeavyCavalry",  "Cauldron",      "Tower",   "Ram",
                                   "Ballista",      "Catapult",      "Mangonel", "Trebuchet"};
const char* const kUnitFormations[] = {"Box",    "Line",   "Skirmish",   "Staggered", "Phalanx",
                                   "Mantlet", "Stakes", "ShieldWall", "Hedgehog",  "Column"};

// Ignores case and returns the index of the word, or -1 when it is not in the list.
template <size_t N>
int32_t FindUnitWord(const char* const (&words)[N], const char* name)
{
    for (size_t i = 0; i < N; ++i)
        if (strcasecmp(words[i], name) == 0)
            return int32_t(i);
    return -1;
}

// A text column: widened and cut to 259 characters.
std::u16string UnitTextCell(const char* cell)
{
    return WidenBytes(std::string_view(cell).substr(0, cUnitType::kTextChars - 1));
}

// Only the exact text "1" sets a flag; "01" or "yes" leaves it 0.
uint8_t UnitFlagCell(const char* cell) { return strcasecmp(cell, "1") == 0 ? 1 : 0; }

// Rounds to the nearest tick, halves upward for positive times: "1.5" is 22.5 and becomes 23. Text
// that is no number gives 0.
int32_t UnitSecondsToTicks(const char* cell) { return int32_t(std::lround(std::atof(cell) * kUnitTicksPerSecond)); }
}  // namespace

cKnightUnitTypes gKnightUnitTypes;

int32_t FindBasicType(const char* name) { return FindUnitWord(kUnitBasicTypes, name); }
int32_t FindFormation(const char* name) { return FindUnitWord(kUnitFormations, name); }

void cUnitStats::SetRunSpeed(float fPerTick)
{
    // Unmounted types with a code above the missile troops cannot run, so their charge distance is
    // 0 too. Basic type and mounted flag must be set before this call.
    m_fRunSpeed = (!m_bMounted && m_iBasicType > BASIC_MISSILE) ? 0.0f : fPerTick;
    // The distance run in 10 seconds mounted or 5 on foot: at 0.4 per tick that is 60 or 30.
    m_fChargeDistance = kUnitTicksPerSecond * (m_bMounted ? 10.0f : 5.0f) * m_fRunSpeed;
}

void cUnitStats::ApplyToUnitData(cServerBattleGameObjectData& data) const
{
    data.m_Defense = m_Defense;
    data.m_HitPoints = m_HitPoints;
    // The maximum is only ever raised here, so a higher one already in the data stays.
    if (data.m_MaxHitPoints.raw < m_HitPoints.raw)
        data.m_MaxHitPoints = m_HitPoints;
}

std::unique_ptr<cUnitStats> cUnitType::MakeAdjustedCopy(const cUnitStatsAdjustment& a) const
{
    const cUnitStats& base = m_Stats;
    auto copy = std::make_unique<cUnitStats>(base);
    const float f = 1.0f + float(a.m_iSpeedPercent) * 0.01f;
    copy->m_fWalkSpeed = f * base.m_fWalkSpeed;
    // Goes through SetRunSpeed so that the charge distance follows the new speed; -20 percent
    // gives a factor of 0.8 for both.
    copy->SetRunSpeed(f * base.m_fRunSpeed);
    // Worked in 64 bits, then held within 1 and twice the type's value.
    int64_t melee = base.m_MeleeAttack.raw, ranged = base.m_RangedAttack.raw, defense = base.m_Defense.raw;
    int64_t level = base.m_iLevel;
    if (base.m_iBasicType < BASIC_TOWER)
    {
        // Bonuses are whole points, and the shift brings them to the 16-bit fraction of the raw
        // values: 3 becomes 196608.
        melee += int64_t(a.m_iMeleeAttackBonus) << 16;
        ranged += int64_t(a.m_iRangedAttackBonus) << 16;
        defense += int64_t(a.m_iDefenseBonus) << 16;
        level += a.m_iLevelBonus;
    }
    else
    {
        // From the tower on, the level is fixed at 10 and the point and level bonuses are not
        // applied; only the siege upgrade counts.
        level = 10;
        // Upgrades 1..3 add a tenth, a quarter, a half (and range); 4 takes a quarter off.
        struct UnitSiegeUpgrade
        {
            int32_t divisor, sign, range;
        };
        static constexpr UnitSiegeUpgrade kUpgrades[] = {{10, 1, 30}, {4, 1, 60}, {2, 1, 120}, {4, -1, 0}};
        if (a.m_iSiegeUpgrade >= 1 && a.m_iSiegeUpgrade <= 4)
        {
            const UnitSiegeUpgrade& u = kUpgrades[a.m_iSiegeUpgrade - 1];
            // With a ranged attack of 40, upgrade 2 gives 50 and upgrade 4 gives 30. The melee
            // attack is not touched.
            ranged += u.sign * (ranged / u.divisor);
            defense += u.sign * (defense / u.divisor);
            // A type without range gains none from an upgrade.
            if (copy->m_iRange > 0)
                copy->m_iRange += u.range;
        }
    }
    const auto held = [](int64_t raw, cFixed typeValue) {
        // Raw 65536 is 1. A type value of 20 allows 1 to 40; for a type value of 0 the upper bound
        // is raised to 1, which keeps the bounds in order and makes the result exactly 1.
        return cFixed::FromRaw(int32_t(std::clamp<int64_t>(raw, 65536, std::max<int64_t>(65536, 2 * int64_t(typeValue.raw)))));
    };
    copy->m_MeleeAttack = held(melee, base.m_MeleeAttack);
    copy->m_RangedAttack = held(ranged, base.m_RangedAttack);
    copy->m_Defense = held(defense, base.m_Defense);
    copy->m_iLevel = int32_t(std::clamp<int64_t>(level, 1, 10));
    return copy;
}

bool cUnitType::HasFormation(int32_t code) const
{
    return std::find(m_Formations.begin(), m_Formations.end(), code) != m_Formations.end();
}

std::u16string cUnitType::GetDisplayName() const
{
    // "Lesser Knight" becomes the token T_Lesser_Knight, which is itself returned when there is no
    // text for it.
    std::u16string key = u"T_" + m_WideName;
    std::replace(key.begin(), key.end(), u' ', u'_');
    const char16_t* text = DlgSys::GetTokenText(key.c_str());
    return text ? std::u16string(text) : key;
}

// Takes the current type out again. The message is written first, while the type still exists, and
// every pointer to it is dropped before the erase at the end destroys it.
void cUnitTypeDatabase::RefuseCurrent(const char* basicType)
{
    const std::u16string line = u"cUnitTypeDatabase: unit type " + m_pCurrent->m_WideName +
                                u" has the unknown basic type \"" + UnitTextCell(basicType) + u"\"; row refused\n";
    gGame.m_MainLog.Printf(u"%s", line.c_str());
    cUnitType* refused = m_pCurrent;
    // With no current type, ReadCell skips the rest of this row.
    m_pCurrent = nullptr;
    // A row that repeats an earlier name never entered the name table, so the table can then stay
    // as it is.
    if (FindUnitType(refused->m_Name.c_str()) == refused)
    {
        // Rebuild the name table without it, so the name falls back to none.
        cNameCodeTable<cUnitType*> names(50);
        for (const auto& type : m_Types)
            if (type.get() != refused && !names.Find(type->m_Name.c_str()))
                names.Insert(type->m_Name.c_str(), type.get());
        m_Names = std::move(names);
    }
    m_Types.erase(std::find_if(m_Types.begin(), m_Types.end(), [&](const auto& t) { return t.get() == refused; }));
}

bool cUnitTypeDatabase::ReadCell(int32_t column, const char* cell)
{
    if (column == 0)
    {
        auto type = std::make_unique<cUnitType>();
        type->m_iID = g_iUnitTypeCounter++;
        type->m_Name = std::string(cell).substr(0, 255);
        type->m_WideName = WidenBytes(type->m_Name);
        m_pCurrent = type.get();
        // The first row of a name keeps it; a later one with the same name is stored but found
        // only by ID.
        if (!m_Names.Find(type->m_Name.c_str()))
            m_Names.Insert(type->m_Name.c_str(), type.get());
        // Moving the owning pointer leaves the object where it is, so m_pCurrent and the name
        // table stay valid as the vector grows.
        m_Types.push_back(std::move(type));
        return true;
    }
    if (!m_pCurrent || column >= kColumns)
        return true;
    cUnitType& t = *m_pCurrent;
    cUnitStats& s = t.m_Stats;
    const int32_t whole = std::atoi(cell);
    switch (column)
    {
    case 1: t.m_Mesh = UnitTextCell(cell); break;
    case 2: t.m_Texture = UnitTextCell(cell); break;
    case 3: t.m_Icon = UnitTextCell(cell); break;
    case 4:
        // An empty cell keeps the default basic type; only an unknown word refuses the row.
        if (*cell)
        {
            const int32_t code = FindBasicType(cell);
            if (code < 0)
            {
                RefuseCurrent(cell);
                break;
            }
            s.m_iBasicType = code;
            s.m_bMounted = (code == BASIC_LIGHT_CAVALRY || code == BASIC_HEAVY_CAVALRY) ? 1 : 0;
            t.m_BasicTypeText = std::string(cell).substr(0, cUnitType::kTextChars - 1);
        }
        break;
    case 5: t.m_WeaponMesh = UnitTextCell(cell); break;
    case 6: s.m_HitPoints = cFixed::FromParts(whole, 0); break;
    case 7: s.m_MeleeAttack = cFixed::FromParts(whole, 0); break;
    case 8: s.m_RangedAttack = cFixed::FromParts(whole, 0); break;
    case 9: s.m_Defense = cFixed::FromParts(whole, 0); break;
    case 10: s.m_fWalkSpeed = float(std::atof(cell)) / kUnitTicksPerSecond; break;
    // Relies on column 4 having set the basic type and mounted flag already.
    case 11: s.SetRunSpeed(float(std::atof(cell)) / kUnitTicksPerSecond); break;
    case 12: t.m_fSortKey = float(std::atof(cell)); break;
    case 13: s.m_iMeleeInterval = UnitSecondsToTicks(cell); break;
    case 14: s.m_iRangedInterval = UnitSecondsToTicks(cell); break;
    case 15: s.m_iRange = whole; break;
    case 16:
    {
        const float speed = float(std::atof(cell));
        // Stored as ticks per unit of distance: a speed of 30 gives 0.5. A speed of 0 gives 0
        // instead of a division by zero.
        s.m_fProjectileTimePerDistance = speed > 0.0f ? kUnitTicksPerSecond / speed : 0.0f;
        break;
    }
    case 17: s.m_fProjectileTimeAdded = float(std::atof(cell)) * kUnitTicksPerSecond; break;
    // Widened to 64 bits so that the shift cannot overflow; 90 gives a raw value of 1092.
    case 18: s.m_TurnRate = cFixed::FromRaw(int32_t((int64_t(whole) << 16) / 5400)); break;
    case 19: s.m_fRadius = float(whole); break;
    case 20: s.m_fColumn20 = float(whole); break;
    case 21: s.m_fColumn21 = float(whole); break;
    case 22:
    case 23:
    case 24:
    case 25:
    {
        // The four columns fill one list in order; empty, unknown and repeated words are passed
        // over.
        const int32_t code = FindFormation(cell);
        if (code >= 0 && !t.HasFormation(code))
            t.m_Formations.push_back(code);
        break;
    }
    case 26: s.m_iLevel = whole; break;
    case 27: s.m_fHeight = float(std::atof(cell)); break;
    case 28: s.m_bHeavyArmor = UnitFlagCell(cell); break;
    case 29: s.m_bArmorPiercing = UnitFlagCell(cell); break;
    case 30: s.m_bFirstStrike = UnitFlagCell(cell); break;
    case 31: s.m_bCounterStrike = UnitFlagCell(cell); break;
    case 32: s.m_bRangedDefense = UnitFlagCell(cell); break;
    case 33: s.m_bFlameArrows = UnitFlagCell(cell); break;
    case 34: s.m_bMasterpieceArmor = UnitFlagCell(cell); break;
    case 35: s.m_bMobility = UnitFlagCell(cell); break;
    case 36: t.m_SecondWeaponMesh = UnitTextCell(cell); break;
    case 37: t.m_Column37 = UnitTextCell(cell); break;
    case 38: s.m_fSiegeStrength = float(std::atof(cell)); break;
    case 39: s.m_fNormalStrength = float(std::atof(cell)); break;
    default: break;
    }
    return true;
}

const cUnitType* cUnitTypeDatabase::FindUnitType(const char* name) const
{
    cUnitType* const* found = m_Names.Find(name);
    return found ? *found : nullptr;
}

void cUnitTypeDatabase::SetSetupPercent(int32_t kind, int32_t percent)
{
    // Any other kind changes nothing; the choice below would otherwise treat it as the captain's.
    if (kind != SETUP_SIEGE_ENGINEER && kind != SETUP_MERC_CAPTAIN)
        return;
    for (const auto& type : m_Types)
        (kind == SETUP_SIEGE_ENGINEER ? type->m_iEngineerPercent : type->m_iCaptainPercent) = percent;
}

void cUnitTypeDatabase::WriteSetupRows(std::u16string& rows) const
{
    // One line per setting: its name, then each type's name and percentage, with a tab after every
    // item. The member pointer selects which percentage is written.
    const auto row = [&](const char16_t* name, int32_t cUnitType::*percent) {
        rows += name;
        rows += u"\t";
        ForEachInNameOrder([&](const cUnitType& t) {
            rows += t.m_WideName + u"\t" + WidenBytes(std::to_string(t.*percent)) + u"\t";
        });
        rows += u"\n";
    };
    row(u"MERC_CAPTAIN_SETUP", &cUnitType::m_iCaptainPercent);
    row(u"SIEGE_ENGINEER_SETUP", &cUnitType::m_iEngineerPercent);
}

// Searches by value because an ID is no index: refused rows use up numbers, and the counter may
// not have started at 0 for this table.
const cUnitType* cUnitTypeDatabase::FindUnitTypeByID(int32_t id) const
{
    for (const auto& type : m_Types)
        if (type->m_iID == id)
            return type.get();
    return nullptr;
}

// Stores pointers to types the database owns, so it must run after loading and again if the types
// are replaced. A name that is not found leaves null in its slot.
void ResolveKnightUnitTypes(const cUnitTypeDatabase& database)
{
    static const char* const kFoot[] = {"Lesser Knight", "Common Knight", "Regional Knight", "Kingdom Knight"};
    static const char* const kMounted[] = {"Lesser Mounted Knight", "Common Mounted Knight",
                                           "Regional Mounted Knight", "Kingdom Mounted Knight"};
    for (int32_t i = 0; i < cKnightUnitTypes::kPowerLevels; ++i)
    {
        gKnightUnitTypes.m_pFoot[i] = database.FindUnitType(kFoot[i]);
        gKnightUnitTypes.m_pMounted[i] = database.FindUnitType(kMounted[i]);
    }
    gKnightUnitTypes.m_pKnight = database.FindUnitType("Knight");
    gKnightUnitTypes.m_pMountedKnight = database.FindUnitType("MountedKnight");
}
