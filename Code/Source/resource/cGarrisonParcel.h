// The garrison of a city or a fief: a garrison army of the parcel's own,
// built per level from garrison knights of the kind's garrison definition,
// reinforced every garrison recruitment period and rested every morale
// recovery period, and the lord's armies kept inside the walls.
//
// The two kinds share one machinery, cGarrisonParcel<Base, tKind>; the kind
// struct holds what differs:
//
//   |                                              | city                  | fief                  |
//   | refuses to act while its region is occupied  | yes                   | no                    |
//   | garrison flag of its garrison army           | 0x08                  | 0x04                  |
//   | garrison definition and settings             | g_CityGarrison        | g_FiefGarrison        |
//   | garrison knights (knight flag)               | GetCityGarrisonKnight | GetFiefGarrisonKnight |
//   |                                              | (0x20)                | (0x10)                |
//
// A garrison definition is five lists of garrison entries (level 0..4), each
// a number the simulation does not use, a unit type name and a number of
// men, appended by SetCityGarrison / SetFiefGarrison. The frequencies are
// given in seconds; ConvertRealTimeVars turns them into ticks (the city's
// conversion command and FiefSetRealTimeVars2TickTime run it). A frequency of
// 0 ticks (never set, or 0 seconds) means that garrisons never recruit, or
// never recover morale.
//
// The garrison part of a saved parcel (after the kind's own fields): int32
// garrison level, int32 garrison army ID (-1 none), then from parcel save
// version 7 on int32 recruit tick, int32 knight count n and n int32 knight
// IDs, then the fief member (cServerResourceFief) and the garrison list. A
// knight count above kMaxLoadedKnights or beyond the bytes left, or a
// negative knight ID, fails the load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resource/cKnightList.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcelKinds.h"

class cByteReader;
class cByteWriter;
struct GSOperatorEntry;

// One line of a garrison definition.
struct cGarrisonEntry
{
    int32_t m_iNumber = 0;
    std::u16string m_UnitType;
    int32_t m_iMen = 0;
};

// The garrison definition and settings of one kind (process-wide).
struct cGarrisonSettings
{
    static constexpr int32_t kLevels = cServerResourceParcel::kLevels;

    std::vector<cGarrisonEntry> m_Levels[kLevels];
    float m_fRecruitmentFrequency = 0.0f;
    int32_t m_iRecruitmentTicks = 0;
    int32_t m_BaseRecruitmentRevenue[kLevels] = {};
    float m_fMoraleRecoveryFrequency = 0.0f;
    int32_t m_iMoraleRecoveryTicks = 0;
    int32_t m_BaseMoraleRecovery[kLevels] = {};

    // The entries of the level; none outside 0..4.
    const std::vector<cGarrisonEntry>* GetLevel(int32_t level) const
    {
        return level >= 0 && level < kLevels ? &m_Levels[level] : nullptr;
    }
    // The two frequencies into ticks by the seconds-to-ticks rule of the game clock.
    void ConvertRealTimeVars();
};

extern cGarrisonSettings g_CityGarrison;
extern cGarrisonSettings g_FiefGarrison;

// The points of one garrison recruitment: the base revenue raised by the
// Armorer bonus and then by the chivalry modifier (each in percent, integer
// arithmetic truncated toward zero, skipped when 0), plus the carried points.
int32_t GarrisonRecruitmentPoints(int32_t base, int32_t armorerBonus, int32_t chivalryModifier, int32_t carry);

// The chivalry level of the house (0 without a house or rating system).
int32_t HouseChivalryLevel(const cPlayer* house);

// The kinds' differences.
struct sCityGarrisonKind
{
    static constexpr const char16_t* kClassName = u"cServerResourceCityParcel";
    static constexpr uint32_t kArmyFlag = 0x08;
    static constexpr bool kRefusesInOccupiedRegion = true;
    // The city alone logs the message of a garrison army raised by recruitment.
    static constexpr bool kLogsRecruitedArmy = true;
    static cGarrisonSettings& Settings() { return g_CityGarrison; }
    static cKnight* GetGarrisonKnight(const char16_t* unitType, int32_t men)
    {
        return GetKnightList().GetCityGarrisonKnight(unitType, men);
    }
};

struct sFiefGarrisonKind
{
    static constexpr const char16_t* kClassName = u"cServerResourceFiefParcel";
    static constexpr uint32_t kArmyFlag = 0x04;
    static constexpr bool kRefusesInOccupiedRegion = false;
    static constexpr bool kLogsRecruitedArmy = false;
    static cGarrisonSettings& Settings() { return g_FiefGarrison; }
    static cKnight* GetGarrisonKnight(const char16_t* unitType, int32_t men)
    {
        return GetKnightList().GetFiefGarrisonKnight(unitType, men);
    }
};

template <class Base, class tKind> class cGarrisonParcel : public cArmyKeepingParcel<Base>
{
public:
    // A knight count from a file above this is refused.
    static constexpr int32_t kMaxLoadedKnights = 4096;

    using cArmyKeepingParcel<Base>::cArmyKeepingParcel;
    // Unless gbNetworkClient is set, the garrison army goes: the clients are
    // told to remove it, or without a message system the army list destroys it.
    ~cGarrisonParcel() override;

    bool CanMergeKeptArmiesWith(const cServerResourceArmy* army) const override;
    // As the keeping parcel, and the army leaves the local user's selection.
    void AddKingdomArmyToBuilding(cServerResourceArmy* army) override;
    // A garrison army out of combat leaves and the clients remove it; in every
    // case the garrison knights are released. Returns true.
    bool DestroyGarrisonArmy() override;
    void DetachGarrisonArmy() override;
    // The fief member's knight leaves, the field armies move out, the garrison
    // army goes and the garrison knights are released.
    void PrepareForReplacement() override;

    // The garrison knights for the garrison level from the kind's definition.
    void BuildGarrisonKnightList();
    // The garrison of the parcel's level at full strength; true when a
    // garrison army exists or was made.
    virtual bool CreateGarrisonArmy();
    // The per-tick garrison work: recruitment and morale recovery.
    virtual void DoGarrisonRecruitment();

    int32_t m_iGarrisonLevel = -1;
    int32_t m_iGarrisonRecruitCarry = 0;
    int32_t m_iGarrisonArmyID = -1;

protected:
    // The state the kinds' Init gives the garrison.
    void InitGarrison();
    // The city refuses while its region has an occupying player.
    bool RefusesForRegion() const;
    // The world position of the parcel's seed tile.
    void GetSeedPosition(float out[3]) const;
    // A new garrison army at the position, with the kind's flag, kept inside.
    cServerResourceArmy* RaiseGarrisonArmy(const float position[3]);
    void SendCreateArmy(const cServerResourceArmy& army, const float position[3]) const;
    void SaveGarrison(cByteWriter& out) const;
    bool LoadGarrison(cByteReader& in);
    void PostLoadGarrison();
};

extern template class cGarrisonParcel<cServerResourceManorHouse, sCityGarrisonKind>;
extern template class cGarrisonParcel<cServerResourceParcel, sFiefGarrisonKind>;

// SetCityGarrison*, SetFiefGarrison* (the conversions are the kinds' own commands).
extern const GSOperatorEntry g_GarrisonFunctions[];
