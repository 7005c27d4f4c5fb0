// A vassal: one person who serves, or may serve, a house. His type, power
// level, texts, portrait, personal ratings, troop, abilities, requirements
// and the bindings that place him in the game, with his two save records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "houses/cVassalAbility.h"

class cByteReader;
class cByteWriter;
class cPlayer;

inline constexpr int32_t kVassalTypeCount = 8;
inline constexpr int32_t kPowerLevelCount = 4;
inline constexpr int32_t kOrderCount = 20;
inline constexpr int32_t kVassalDataVersion = 4;

enum VassalType : int32_t
{
    VASSAL_KNIGHT = 0,
    VASSAL_CLERGY,
    VASSAL_BURGHER,
    VASSAL_SERF,
    VASSAL_MERCENARY_CAPTAIN,
    VASSAL_SIEGE_ENGINEER,
    VASSAL_AGENT,
    VASSAL_RETAINER,
};

enum PowerLevel : int32_t
{
    POWER_LESSER = 0,
    POWER_COMMON,
    POWER_REGIONAL,
    POWER_KINGDOM,
};

// The naming context shared by every set-up: the house whose nationality
// names the next ordinary vassal and the name index and ordinal the naming
// rule chose (-1 each when idle).
struct sVassalNamingContext
{
    int32_t m_iHouse = -1;
    int32_t m_iNameIndex = -1;
    int32_t m_iOrdinal = -1;
};
extern sVassalNamingContext g_VassalNaming;

// The 8-bit name of a type 0..7 (the vassal table's word); null outside.
const char* GetVassalTypeName(int32_t type);
const char16_t* GetVassalTypeKey(int32_t type);
const char16_t* GetPowerLevelKey(int32_t type, int32_t powerLevel);
const char* GetOrderName(int32_t order);
const char* GetNamedVassalTitleText(int32_t order);
const char16_t* GetNamedVassalTitleKey(int32_t order);
std::u16string GetVassalPortraitName(bool small, int32_t type, int32_t variant);
// How many portrait variants the editor steps through for a type (0 outside 0..7).
int32_t GetPortraitVariantCount(int32_t type);
// The bitmap of named group 0..19 (the vassal's order): "guild01_info" for
// the six guilds, "league_info" for the four leagues, "order%02d_info" for
// each knightly and monastic order (10..16); null for the captains,
// lieutenants and marshals (17..19) and outside 0..19.
const char16_t* GetNamedGroupBitmapName(int32_t group);
// The worth of a power level 0..3 (0 outside).
int32_t GetPowerLevelWorth(int32_t powerLevel);

class cVassal
{
public:
    enum : int32_t
    {
        FLAG_STARTING_POOL = 0x01,
        FLAG_IN_GAME = 0x02,
        FLAG_HOUSE_VASSAL = 0x04,
        FLAG_REGION_VASSAL = 0x08,
        FLAG_KINGDOM_VASSAL = 0x10,
        FLAG_DEAD = 0x20,
        FLAG_HOMELESS = 0x40,
        FLAGS_KEPT_BY_RESET = 0x01 | 0x02 | 0x80,
        FLAGS_CATEGORY = 0x04 | 0x08 | 0x10,
    };

    // With a name a table vassal (nothing more is set up); without one the
    // set-up of his type runs.
    cVassal(const char16_t* name, int32_t type, int32_t powerLevel, int32_t subType, const char* troopName,
            int32_t fullMen, int32_t baseMen);
    // A record with the defaults only (the vassal table and loading fill it).
    cVassal() { SetDefaults(); }

    void SetDefaults();
    void SetUpByType(int32_t subType, const char* troopName, int32_t fullMen, int32_t baseMen);

    // ---- identity and bindings
    void SetVassalID(int32_t id) { m_iVassalID = id; }
    void SetPlayerID(int32_t id) { m_iPlayerID = id; }
    void SetType(int32_t type) { m_iType = type; }
    cPlayer* GetPlayer() const;
    void SetFlags(int32_t bits, bool set) { m_iFlags = set ? (m_iFlags | bits) : (m_iFlags & ~bits); }
    void MakeHouseVassal(int32_t player) { MakeCategory(FLAG_HOUSE_VASSAL, player); }
    void MakeRegionVassal(int32_t region) { MakeCategory(FLAG_REGION_VASSAL, region); }
    void MakeKingdomVassal(int32_t kingdom) { MakeCategory(FLAG_KINGDOM_VASSAL, kingdom); }
    bool IsHouseVassal() const { return (m_iFlags & FLAG_HOUSE_VASSAL) != 0; }
    bool IsRegionVassal() const { return (m_iFlags & FLAG_REGION_VASSAL) != 0; }
    bool IsKingdomVassal() const { return (m_iFlags & FLAG_KINGDOM_VASSAL) != 0; }
    bool IsHomeHeldBy(int32_t player) const;
    void SetHomeless(bool on) { SetFlags(FLAG_HOMELESS, on); }
    bool IsHomeless() const { return (m_iFlags & FLAG_HOMELESS) != 0; }
    bool IsSpecial() const { return m_iType >= VASSAL_MERCENARY_CAPTAIN && m_iType <= VASSAL_RETAINER; }
    bool HasRequirements() const { return !m_Requirements.empty(); }
    void ResetBindings();
    bool MeetsAllRequirements(const cPlayer& house, bool skipEnemyArmy);
    bool StartingGameCheckAdded2Player();
    // A captured knight's vassal leaves the fief or castle that no longer names
    // him: true when a fief or castle let him go.
    bool RemoveFromAssignedParcel();
    void ClearResolvedRequirements();
    // His knight (the knight registry gives vassals their knights; none yet).
    // His knight, made once for a knight, mercenary captain or siege engineer:
    // his leader company with his base men (of his full men); the two
    // special kinds serve as mercenary knights.
    void CreateKnight();

    // ---- texts
    const char16_t* GetName() const { return m_bHasName ? m_Name.c_str() : nullptr; }
    void SetName(const char16_t* name);
    void SetTitleText(const char16_t* text) { m_TitleText = text ? text : u""; }
    void SetNote(const char16_t* text) { m_Note = text ? text : u""; }
    void SetRemark(const char* text);
    std::u16string GetTypeText() const;
    std::u16string GetPowerLevelText() const;
    // The title text; empty when he has none.
    std::u16string GetTitle() const;
    void SetTroopType(const char* name) { m_iTroopUnitType = FindUnitTypeID(name); }
    void SetSecondTroopType(const char* name) { m_iKnightUnitType = FindUnitTypeID(name); }
    const char* GetTroopTypeName() const { return UnitTypeName(m_iTroopUnitType); }
    const char* GetSecondTroopTypeName() const { return UnitTypeName(m_iKnightUnitType); }
    std::u16string GetTroopTypeDisplayName() const;

    // ---- portrait (the scenario editor's vassal page)
    // Steps the portrait variant by step, wrapping within his type's variants
    // (below 0 to the last, past the last to 0), and shows the new portrait,
    // small or large. A type without variants keeps its variant.
    void SwitchPortraitVariant(bool small, int32_t step);
    // The panel "Vassal_Portrait" drops its picture and shows the texture of that name.
    static void ShowPortrait(const char16_t* textureName);

    int32_t GetChivalry() const { return m_iChivalry; }
    int32_t GetChristianity() const { return m_iChristianity; }
    int32_t GetWeight() const { return m_iWeight; }
    // His house's GoodEmployer and Renown bonuses at his assigned parcel.
    int32_t GetGoodEmployerBonus() const;
    int32_t GetRenownBonus() const;

    // ---- abilities and ranking
    cVassalAbility* FindAbilityOfType(int32_t abilityType);
    cVassalAbility* FindFirstAbility(int32_t abilityType, int32_t& index);
    cVassalAbility* FindNextAbility(int32_t abilityType, int32_t& index);
    // His first ability record of the ability ID; null when he has none.
    const cVassalAbility* FindFirstAbilityWithID(int32_t id) const;
    // A siege company of his knight (the knights' companies come with the registry).
    bool HasSiegeCompany() const { return false; }
    bool HasNeededCompany(int32_t need) const { return need == 1 && HasSiegeCompany(); }
    int32_t GetWorth() const;
    void AddAbility(int32_t id, int32_t level, int32_t second, int32_t scope, int32_t unitType);

    // ---- saving
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in, int32_t version);
    void SaveBindings(cByteWriter& out) const;
    // Relinks the knight and mercenary records by ID (none are kept yet).
    void RelinkAfterLoad() {}

    int32_t m_iVassalID = -1;
    int32_t m_iPowerLevel = 0;
    int32_t m_iType = 0;
    uint8_t m_uSubType = 255;
    int32_t m_iFlags = 0;
    int32_t m_iReserved = 0;
    int32_t m_iAssignedParcel = -1;
    int32_t m_iPlayerID = -1;
    uint8_t m_uPortrait = 0;
    std::u16string m_Name;
    bool m_bHasName = true;
    std::u16string m_Note;
    int32_t m_iNationality = -1;
    std::u16string m_TitleText;
    int32_t m_iOrder = -1;
    int32_t m_iWeight = 180;
    std::u16string m_Remark;
    int32_t m_iChivalry = 3;
    int32_t m_iChristianity = 3;
    int32_t m_iRepute = 3;
    int32_t m_iHonor = 3;
    int32_t m_iTroopUnitType = -1;
    int32_t m_iKnightUnitType = -1;
    int32_t m_iFullMen = 30;
    int32_t m_iBaseMen = 10;
    int32_t m_iPlacement = -1;
    int32_t m_iKnightID = -1;
    int32_t m_iHomeID = -1;
    int32_t m_iMercenaryID = -1;
    std::vector<cVassalAbility> m_Abilities;
    std::vector<cVassalRequirement> m_Requirements;
    int32_t m_iKilledBy = -1;
    int8_t m_iBarredHouse = -1;

private:
    void MakeCategory(int32_t bit, int32_t home)
    {
        m_iFlags = (m_iFlags & ~FLAGS_CATEGORY) | bit;
        m_iHomeID = home;
    }
    static int32_t FindUnitTypeID(const char* name);
    static const char* UnitTypeName(int32_t id);
    void SetUpKnight(const char* troopName, int32_t fullMen, int32_t baseMen);
    void SetUpClergy() { SetUpOrdinary(VASSAL_CLERGY); }
    void SetUpBurgher() { SetUpOrdinary(VASSAL_BURGHER); }
    void SetUpSerf() { SetUpOrdinary(VASSAL_SERF); }
    void SetUpOrdinary(int32_t type);
    void SetUpMercenaryCaptain(const char* troopName, int32_t fullMen, int32_t baseMen)
    {
        SetUpMercenary(u"T_MercCaptInfo", troopName, fullMen, baseMen);
    }
    void SetUpSiegeEngineer(const char* troopName, int32_t fullMen, int32_t baseMen)
    {
        SetUpMercenary(u"T_SeigeEngInfo", troopName, fullMen, baseMen);
    }
    void SetUpMercenary(const char16_t* textKey, const char* troopName, int32_t fullMen, int32_t baseMen);
    void SetUpAgent(int32_t kind);
    void SetUpRetainer(int32_t kind);
    void NameByCounter(const char16_t* key, int32_t& counter);
};

// The ranking of two vassals for the houses and the computer houses.
struct cVassalRanking
{
    float m_fRequirementWeight = 0.0f;
    int32_t m_iNeed = 0;
    float m_fNeedWeight = 0.0f;
    float m_fStrengthWeight = 0.0f;

    bool IsBetter(const cVassal& a, const cVassal& b) const;
};

// The factor a mercenary's hire cost is multiplied by: 1.0 when the
// Negotiator bonus and the honor level value cancel, else 1 + (n + l) / 100,
// at least 0.
float NegotiationFactor(int32_t negotiatorBonus, float levelValue);
float GetVassalNegotiationFactor(int32_t mercenaryKind, int32_t vassalID);
// 0 for -1; otherwise the vassal's Renown bonus (a vassal of that ID must exist).
int32_t GetVassalRenownBonus(int32_t vassalID);
