// A vassal's special abilities and his requirements: the records, the tables
// that name and classify them, the value tables by level, their descriptions
// and the tests of the requirements.
#pragma once

#include <cstdint>
#include <string>

class cByteReader;
class cByteWriter;
class cPlayer;
class cVassal;

inline constexpr int32_t kAbilityCount = 91;
inline constexpr int32_t kRequirementKindCount = 37;
inline constexpr int32_t kAbilityKeywordCount = 41;
// 60 seconds of 15 ticks.
inline constexpr int32_t kVassalTicksPerMinute = 900;

enum AbilityType : int32_t
{
    ABILITY_SIEGE_TRAIN = 0,
    ABILITY_ADDITIONAL_COMPANY,
    ABILITY_ARCHITECT,
    ABILITY_ARMORER,
    ABILITY_NEGOTIATOR,
    ABILITY_LOYALTY,
    ABILITY_SPEED,
    ABILITY_FARMER,
    ABILITY_FINANCIER,
    ABILITY_DEVOTION,
    ABILITY_INDUSTRIOUS,
    ABILITY_LOOT,
    ABILITY_SCROUNGER,
    ABILITY_CONSUMPTION,
    ABILITY_SENESCHAL,
    ABILITY_RAIDER,
    ABILITY_RENOWN,
    ABILITY_GOOD_EMPLOYER,
    ABILITY_QUARTERMASTER,
    ABILITY_DIPLOMATIC,
    ABILITY_POLITICAL_RATING_GAIN_LOSS,
    ABILITY_CRUSADER,
    ABILITY_SAINTLY,
};

// One row of the ability name table.
struct sAbilityName
{
    const char* name;
    int32_t id;
    const char16_t* key;  // null for a row without a name key
};
const sAbilityName& GetAbilityNameRow(int32_t id);  // id 0..90

class cVassalAbility
{
public:
    void Set(int32_t id, int32_t level, int32_t second, int32_t scope, int32_t unitType);
    bool Load(cByteReader& in);
    void Save(cByteWriter& out) const;
    bool IsGarrisonCompany() const { return m_iID >= 29 && m_iID <= 33; }
    bool IsGarrisonSiegeUnit() const { return m_iID >= 8 && m_iID <= 10; }
    // The 41 keyword values that describe the ability.
    void GetTextParameters(int32_t* values) const;
    std::u16string GetDescription() const;
    // The per-minute step of a PoliticalRatingGainLoss ability.
    void TickRatingGain(const cVassal& vassal);

    int32_t m_iID = -1;
    int32_t m_iLevel = 0;
    int32_t m_iSecond = 0;
    int32_t m_iScope = -1;
    int32_t m_iUnitType = -1;
    int32_t m_iMinuteCounter = 0;
};

// The ability type 0..22 of IDs 0..54, -1 for any other ID.
int32_t GetAbilityType(int32_t id);
int32_t GetAbilityScopeClass(int32_t id);
const char16_t* GetAbilityNameKey(int32_t id, int32_t ratingType);
int32_t GetAbilityRatingType(int32_t selector);
int32_t GetNegotiatorValue(int32_t mercenaryKind);

int32_t GetArchitectValue(int32_t level);
int32_t GetArmorerValue(int32_t level);
int32_t GetNegotiatorValue2(int32_t level);
int32_t GetLoyaltyValue(int32_t level);
int32_t GetSpeedValue(int32_t level);
float GetFarmerValue(int32_t level);
int32_t GetFinancierValue(int32_t level);
int32_t GetDevotionValue(int32_t level);
int32_t GetIndustriousValue(int32_t level);
int32_t GetLootValue(int32_t level);
int32_t GetScroungerValue(int32_t level);
int32_t GetConsumptionValue(int32_t level);
int32_t GetSeneschalValue(int32_t level);
int32_t GetRaiderValue(int32_t level);
int32_t GetRenownValue(int32_t level);
int32_t GetGoodEmployerValue(int32_t level);
int32_t GetQuartermasterValue(int32_t level);
int32_t GetDiplomaticValue(int32_t level);

void ConvertAbilityParameters(int32_t id, int32_t unitType, int32_t level, int32_t second, int32_t* values);
int32_t GetAbilityDescriptionLevel(int32_t* values);
std::u16string FormatAbilityDescription(int32_t* values);
// The change of a rating after the Diplomatic bonus b of the house (-100..100).
bool ApplyDiplomaticBonus(int32_t bonus, float& change);
bool ApplyDiplomaticAbility(int32_t player, int32_t ratingType, float& change);

// One row of the requirement kind table.
struct sRequirementKind
{
    const char* name;
    const char16_t* wideName;
    int32_t kind;
    const char16_t* key;
};
const sRequirementKind& GetRequirementKindRow(int32_t kind);  // kind 0..36

class cVassalRequirement
{
public:
    void Set(int32_t kind, int32_t x, int32_t y, const char16_t* text);
    bool Load(cByteReader& in);
    void Save(cByteWriter& out) const;
    static bool KindTakesText(int32_t kind) { return kind == 21 || kind == 27 || (kind >= 31 && kind <= 33); }
    int32_t ResolveName();
    bool Test(const cPlayer& house);
    std::u16string GetDescription();

    int32_t m_iKind = -1;
    int32_t m_iX = 0;
    int32_t m_iY = 0;
    std::u16string m_Text;
    bool m_bHasText = false;
    int32_t m_iResolved = -1;
};
