// The unit types of "Graphics\Unittypes.txt": one row per type of soldier,
// knight or siege engine in 40 positional columns, looked up by name.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cFixed.h"
#include "core/cNameCodeTable.h"
#include "core/cTabDelimitedFile.h"

// The basic type of a unit type (column 4): 0..4 men, 5 the cauldron on a
// wall, 6 and above siege engines.
enum BasicType : int32_t
{
    BASIC_NONE = -1,
    BASIC_LIGHT_INFANTRY = 0,
    BASIC_HEAVY_INFANTRY,
    BASIC_MISSILE,
    BASIC_LIGHT_CAVALRY,
    BASIC_HEAVY_CAVALRY,
    BASIC_CAULDRON,
    BASIC_TOWER,
    BASIC_RAM,
    BASIC_BALLISTA,
    BASIC_CATAPULT,
    BASIC_MANGONEL,
    BASIC_TREBUCHET,
};
// The code of a basic type name (without case), -1 when unknown.
int32_t FindBasicType(const char* name);
// The code of a formation name (without case), -1 when unknown.
int32_t FindFormation(const char* name);

class cServerBattleGameObjectData;

// What a company brings to its copy of a type's values: bonuses to the
// attacks and the defense (whole units), the siege upgrade 0..4, a speed
// change in percent and a level bonus.
struct cUnitStatsAdjustment
{
    int32_t m_iMeleeAttackBonus = 0;
    int32_t m_iRangedAttackBonus = 0;
    int32_t m_iDefenseBonus = 0;
    int32_t m_iSiegeUpgrade = 0;
    int32_t m_iSpeedPercent = 0;
    int32_t m_iLevelBonus = 0;
};

// The fighting values of a type, the block a company's copy is made of.
struct cUnitStats
{
    cFixed m_TurnRate = cFixed::FromRaw(65536 / 15);  // angle per tick: one turn a second
    cFixed m_RangedAttack = cFixed::FromParts(100, 0);
    cFixed m_MeleeAttack = cFixed::FromParts(100, 0);
    int32_t m_iRange = 200;
    int32_t m_iMeleeInterval = 30;
    int32_t m_iRangedInterval = 30;
    float m_fProjectileTimePerDistance = 0.5f;
    float m_fProjectileTimeAdded = 15.0f;
    int32_t m_iLevel = 5;
    int32_t m_iReach = 4;
    float m_fRadius = 1.0f;
    float m_fColumn20 = 0.0f;
    float m_fColumn21 = 1.0f;
    float m_fWalkSpeed = 8.0f / 15.0f;
    uint8_t m_bHeavyArmor = 0;
    uint8_t m_bArmorPiercing = 0;
    uint8_t m_bFirstStrike = 0;
    uint8_t m_bCounterStrike = 0;
    uint8_t m_bRangedDefense = 0;
    uint8_t m_bMasterpieceArmor = 0;
    uint8_t m_bMobility = 0;
    uint8_t m_bFlameArrows = 0;
    float m_fNormalStrength = 0.0f;
    float m_fSiegeStrength = 0.0f;
    int32_t m_iBasicType = BASIC_NONE;
    uint8_t m_bMounted = 0;
    float m_fHeight = 6.0f;
    cFixed m_HitPoints = cFixed::FromParts(500, 0);
    cFixed m_Defense = cFixed::FromParts(100, 0);
    float m_fRunSpeed = 12.0f / 15.0f;
    float m_fChargeDistance = 15.0f * 5.0f * (12.0f / 15.0f);

    // Run speed per tick and the charge distance of 5 s of running (10 s
    // mounted); 0 for a type that is not mounted and whose basic type is above 2.
    void SetRunSpeed(float fPerTick);
    // A new unit's defense and hit points from these values; its maximum hit
    // points never fall.
    void ApplyToUnitData(cServerBattleGameObjectData& data) const;
};

class cUnitType
{
public:
    static constexpr size_t kTextChars = 260;  // texts hold at most 259 characters

    cUnitStats m_Stats;
    int32_t m_iID = 0;  // from a counter over every unit type the program made
    float m_fSortKey = 1.0f;
    std::string m_Name;
    std::u16string m_WideName;
    std::u16string m_Mesh;
    std::u16string m_Texture;
    std::u16string m_WeaponMesh;
    std::u16string m_Icon;
    std::vector<int32_t> m_Formations;  // without duplicates, in column order
    std::string m_BasicTypeText;
    std::u16string m_SecondWeaponMesh;
    std::u16string m_Column37;
    int32_t m_iEngineerPercent = 100;
    int32_t m_iCaptainPercent = 100;
    // The price of one man, which the knights' reinforcement pays (no column
    // of the table sets it yet).
    float m_fUnitCost = 1.0f;

    bool HasFormation(int32_t code) const;
    // The text of "T_<wide name>" with every blank made "_"; the key itself
    // when the text library has none.
    std::u16string GetDisplayName() const;
    // A company's own copy of the values (the caller owns it): speeds scaled,
    // men get the bonuses and the level bonus, siege engines level 10 and
    // their upgrade; attacks and defense held within 1 and twice the type's,
    // the level within 1..10.
    std::unique_ptr<cUnitStats> MakeAdjustedCopy(const cUnitStatsAdjustment& adjustment) const;
};

class cUnitTypeDatabase final : public cTabDelimitedFile
{
public:
    static constexpr const char* kFileName = "Graphics\\Unittypes.txt";
    static constexpr int32_t kColumns = 40;

    cUnitTypeDatabase() = default;
    ~cUnitTypeDatabase() = default;

    // The first type of the name (compared without case, cut at 255
    // characters); null for a null or unknown name.
    const cUnitType* FindUnitType(const char* name) const;
    // The same for a caller that edits the type (the scenario's percentages).
    cUnitType* FindUnitType(const char* name)
    {
        return const_cast<cUnitType*>(static_cast<const cUnitTypeDatabase&>(*this).FindUnitType(name));
    }
    const cUnitType* FindUnitTypeByID(int32_t id) const;
    int32_t GetCount() const { return int32_t(m_Types.size()); }
    // The types in the order they were read.
    const std::vector<std::unique_ptr<cUnitType>>& GetTypes() const { return m_Types; }
    // Every type the name table holds (the first of each name), bucket by
    // bucket, each bucket newest first: the order the scenario editor lists
    // and writes them in.
    template <typename F>
    void ForEachInNameOrder(F f) const
    {
        m_Names.ForEach([&](const std::string&, cUnitType* type) { f(*type); });
    }

    // The scenario's mercenary set-ups: kind 2 sets every type's engineer
    // percent, kind 3 every type's captain percent; another kind nothing.
    enum : int32_t
    {
        SETUP_SIEGE_ENGINEER = 2,
        SETUP_MERC_CAPTAIN = 3,
    };
    void SetSetupPercent(int32_t kind, int32_t percent);
    // The rows "MERC_CAPTAIN_SETUP" and "SIEGE_ENGINEER_SETUP" of a scenario
    // file: the row name, then name and percent of every type in name order,
    // each cell followed by a TAB, then a line end.
    void WriteSetupRows(std::u16string& rows) const;

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    // Drops the current row's record (a row of an unknown basic type).
    void RefuseCurrent(const char* basicType);

    std::vector<std::unique_ptr<cUnitType>> m_Types;
    cNameCodeTable<cUnitType*> m_Names{50};
    cUnitType* m_pCurrent = nullptr;
};

// The knight types the resource level gives its knights, resolved by name
// once the unit types are read; null for a name the table does not have.
struct cKnightUnitTypes
{
    static constexpr int32_t kPowerLevels = 4;
    const cUnitType* m_pFoot[kPowerLevels] = {};     // Lesser, Common, Regional, Kingdom
    const cUnitType* m_pMounted[kPowerLevels] = {};  // the same, mounted
    const cUnitType* m_pKnight = nullptr;
    const cUnitType* m_pMountedKnight = nullptr;
};
extern cKnightUnitTypes gKnightUnitTypes;
void ResolveKnightUnitTypes(const cUnitTypeDatabase& database);
