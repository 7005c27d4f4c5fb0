/*
 * Creates vassals of eight types and carries them through assignment, display, ranking and saving.
 * Construction fills in defaults and, when no name is given, hands over to a set-up method for the
 * type, which picks name, portrait, abilities and, for the fighting types, a knight record. The
 * constant tables are indexed directly by type, power level or order, so lookups and Load check
 * ranges first. A vassal refers to house, parcel, home and knight by ID, with -1 for none, and
 * looks the objects up through the global systems when needed. Naming depends on shared state: the
 * naming context, the running counters and the phrase keyword values, which must be set before a
 * phrase is fetched.
 */
#include "houses/cVassal.h"

#include <algorithm>
#include <cstdio>

#include "battle/cUnitTypeDatabase.h"
#include "client/cClientGame.h"
#include "core/ByteStream.h"
#include "core/RandomGenerator.h"
#include "core/TextUtil.h"
#include "dialog/DlgSys.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

// NameByCounter reads this during construction: m_iHouse selects the house whose name table
// supplies names, -1 for none. It must therefore be set before a vassal is constructed, not after.
sVassalNamingContext g_VassalNaming;

namespace
{
struct VassalSTypeRow
{
    const char* name;
    const char16_t* key;
    const char16_t* prefix;
    int32_t portraits;  // the variants the editor steps through
};
// Indexed by the type value, so the row order must match the type constants. The zero portrait
// counts of the last two rows make SwitchPortraitVariant leave those variants alone.
const VassalSTypeRow kVassalTypes[kVassalTypeCount] = {
    {"Knight", u"T_TypeKnight", u"portrait_knight_", 53},
    {"Clergy", u"T_TypeClergy", u"portrait_clergy_", 16},
    {"Burgher", u"T_TypeBurgher", u"portrait_burgher_", 15},
    {"Serf", u"T_TypeSerf", u"portrait_serf_", 10},
    {"MercenaryCaptain", u"T_TypeMercenaryCaptain", u"Portrait_Mercenary_", 10},
    {"SiegeEngineer", u"T_TypeSiegeEngineer", u"Portrait_Mercenary_", 10},
    {"Agent", u"T_TypeAgent", u"Portrait_Agent_", 0},
    {"Retainer", u"T_TypeRetainer", u"Portrait_Retainer_", 0},
};

struct VassalSOrderRow
{
    const char* name;
    const char* info;
    const char16_t* key;
};
// Indexed by the order value. A null info text has an effect of its own: GetTitle then ignores the
// order and builds the title from type and power level, so the last three rows never give a title
// there.
const VassalSOrderRow kVassalOrders[kOrderCount] = {
    {"Carpenter", "guild01_info", u"T_Carpenter"},
    {"Blacksmith", "guild01_info", u"T_Blacksmith"},
    {"Wainright", "guild01_info", u"T_Wainright"},
    {"Banker", "guild01_info", u"T_Banker"},
    {"Stonemason", "guild01_info", u"T_Stonemason"},
    {"Brewer", "guild01_info", u"T_Brewer"},
    {"Hansaetic", "league_info", u"T_Hansaetic"},
    {"Swabian", "league_info", u"T_Swabian"},
    {"Lombard", "league_info", u"T_Lombard"},
    {"Florentine", "league_info", u"T_Florentine"},
    {"Templar", "knightly_order_Templar_info", u"T_Templar"},
    {"Hospitalier", "knightly_order_Hospitalier_info", u"T_Hospitalier"},
    {"Teutonic", "knightly_order_teutonic_info", u"T_Teutonic"},
    {"Franciscans", "monastic_order_franciscan_info", u"T_Franciscan"},
    {"Benedictines", "monastic_order_benedictine_info", u"T_Benedicitine"},
    {"Cistercians", "monastic_order_cistercian_info", u"T_Cistercian"},
    {"Dominicans", "monastic_order_dominican_info", u"T_Dominican"},
    {"Captain", nullptr, u"T_Captains"},
    {"Lieutenant", nullptr, u"T_Lieutenants"},
    {"Marshall", nullptr, u"T_Marshals"},
};

// One row per type, one column per power level. There are rows only for types 0 to 5; agents and
// retainers have none, so a reader must bound the type more tightly than VassalValidType does.
const char16_t* const kVassalTitleKeys[6][kPowerLevelCount] = {
    {u"T_Lesser_Knight", u"T_Common_Knight", u"T_Knight_Of_Region", u"T_Knight_Of_Kingdom"},
    {u"T_Lesser_Priest", u"T_Common_Priest", u"T_Bishop_Of_Region", u"T_Archbishop_Of_Kingdom"},
    {u"T_Lesser_Burgher", u"T_Common_Burgher", u"T_Mayor_of_Region", u"T_Councilor_of_Kingdom"},
    {u"T_Lesser_Serf", u"T_Common_Serf", u"T_Yeoman_Of_Region", u"T_Yeoman_Of_Kingdom"},
    {u"T_Common_Mercenary_Captain", u"T_Regular_Mercenary_Captain", u"T_Veteran_Mercenary_Captain",
     u"T_Elite_Mercenary_Captain"},
    {u"T_Irregular_Engineer", u"T_Regular_Engineer", u"T_Veteran_Engineer", u"T_Elite_Engineer"},
};
// Used in GetTitle for the four ordinary types when the vassal has requirements and is no
// mercenary; the power level then plays no part in the title.
const char16_t* const kVassalRealmTitleKeys[4] = {u"T_Knight_Of_The_Realm", u"T_Eminence_of_the_Realm",
                                            u"T_Merchant_Prince_of_The_Realm", u"T_Yeoman_Of_The_Realm"};
const char16_t* const kVassalPowerKeys[kPowerLevelCount] = {u"T_PowerLevelLesser", u"T_PowerLevelCommon",
                                                      u"T_PowerLevelRegional", u"T_PowerLevelKingdom"};
const char16_t* const kVassalGradeKeys[kPowerLevelCount] = {
    u"T_Irregular_Mercenary_Captain_Short", u"T_Regular_Mercenary_Captain_Short",
    u"T_Veteran_Mercenary_Captain_Short", u"T_Elite_Mercenary_Captain_Short"};
const char16_t* const kVassalAgentKeys[10] = {u"T_Spy",
                                        u"T_Saboteur",
                                        u"T_Assassin",
                                        u"T_Fair_Maiden",
                                        u"T_Minstrels",
                                        u"T_Destitute_Monks",
                                        u"T_Traveling_Troupe",
                                        u"T_Thieves",
                                        u"T_Corrupt_Cardinal",
                                        u"T_Disillusioned_Peasantry"};
const char16_t* const kVassalRetainerKeys[7] = {u"T_Merchant", u"T_Alewife",       u"T_Sword_Master", u"T_Artists",
                                          u"T_Holy_Scholars", u"T_Mason", u"T_Mediator"};
// Worth falls as the power level rises: level 0 gives 100, level 3 gives 25.
const int32_t kVassalWorth[kPowerLevelCount] = {100, 75, 50, 25};

// The naming counters of the four ordinary types; never reset.
int32_t gVassal_SetUpCounters[4] = {};
const char16_t* const kVassalCounterKeys[4] = {u"T_Knight_Amount", u"T_Clergyman_Amount", u"T_Burgher_Amount",
                                         u"T_Serf_Amount"};

bool VassalValidType(int32_t type) { return type >= 0 && type < kVassalTypeCount; }
bool VassalValidPower(int32_t level) { return level >= 0 && level < kPowerLevelCount; }

// Falls back to the key itself when the token has no text, so the result is null only for a null
// key and can go straight into a string.
const char16_t* VassalTokenOrKey(const char16_t* key)
{
    const char16_t* text = DlgSys::GetTokenText(key);
    return text ? text : key;
}

// Drops the presence flag, so an absent text and an empty one look the same afterwards. The name
// is read with ReadText directly because it keeps that flag.
bool VassalReadOptionalText(cByteReader& in, std::u16string& text)
{
    bool present = false;
    return in.ReadText(text, present);
}
// An absent text is written as a single zero 32-bit value in place of the string, so the reader
// still finds a field in that position.
void WriteVassalText(cByteWriter& out, const std::u16string& text, bool present = true)
{
    if (present)
        out.WriteText(text);
    else
        out.WriteU32(0);
}
}  // namespace

const char* GetVassalTypeName(int32_t type) { return VassalValidType(type) ? kVassalTypes[type].name : nullptr; }
const char16_t* GetVassalTypeKey(int32_t type) { return VassalValidType(type) ? kVassalTypes[type].key : u"T_Space"; }
// Types from the mercenary captain upwards, agents and retainers included, use the grade wording;
// the four ordinary types use the power wording. Either value out of range gives the blank key.
const char16_t* GetPowerLevelKey(int32_t type, int32_t level)
{
    if (!VassalValidPower(level) || !VassalValidType(type))
        return u"T_Space";
    return type >= VASSAL_MERCENARY_CAPTAIN ? kVassalGradeKeys[level] : kVassalPowerKeys[level];
}
const char* GetOrderName(int32_t order) { return order >= 0 && order < kOrderCount ? kVassalOrders[order].name : nullptr; }
const char* GetNamedVassalTitleText(int32_t order)
{
    return order >= 0 && order < kOrderCount ? kVassalOrders[order].info : nullptr;
}
const char16_t* GetNamedVassalTitleKey(int32_t order)
{
    return order >= 0 && order < kOrderCount ? kVassalOrders[order].key : nullptr;
}
int32_t GetPortraitVariantCount(int32_t type) { return VassalValidType(type) ? kVassalTypes[type].portraits : 0; }
int32_t GetPowerLevelWorth(int32_t level) { return VassalValidPower(level) ? kVassalWorth[level] : 0; }

// Joins prefix, size and a number of at least two digits: small, type 0, variant 7 gives
// "portrait_knight_sm07", and large with variant 12 gives "portrait_knight_lg12". An unknown type
// falls back to the serf prefix.
std::u16string GetVassalPortraitName(bool small, int32_t type, int32_t variant)
{
    std::u16string name = VassalValidType(type) ? kVassalTypes[type].prefix : u"portrait_serf_";
    name += small ? u"sm" : u"lg";
    if (variant < 10)
        name += u"0";
    name += WidenBytes(std::to_string(variant));
    return name;
}

// ---- construction and set-up

cVassal::cVassal(const char16_t* name, int32_t type, int32_t powerLevel, int32_t subType, const char* troopName,
                 int32_t fullMen, int32_t baseMen)
{
    // Defaults come first because they would overwrite the name, portrait and men set below. Power
    // level and type are not among the defaults and must be stored before SetUpByType, which
    // branches on both.
    SetDefaults();
    m_iPowerLevel = powerLevel;
    m_iType = type;
    // A given name skips the set-up by type altogether: no drawn portrait, no abilities, no knight
    // and no in-game flag, and the sub type, troop name and men arguments are ignored.
    if (name)
        SetName(name);
    else
        SetUpByType(subType, troopName, fullMen, baseMen);
}

void cVassal::SetDefaults()
{
    m_iVassalID = -1;
    m_uSubType = 255;
    m_iFlags = 0;
    m_iReserved = 0;
    m_iAssignedParcel = -1;
    m_iPlayerID = -1;
    m_uPortrait = 0;
    m_Name = u"Enter Name";
    m_bHasName = true;
    m_Note.clear();
    m_iNationality = -1;
    m_TitleText = u"Shire Reeve";
    m_iOrder = -1;
    m_iWeight = 180;
    m_Remark.clear();
    // Agents and retainers later overwrite chivalry, Christianity and honor, but not repute, which
    // stays at 3 for them.
    m_iChivalry = m_iChristianity = m_iRepute = m_iHonor = 3;
    // Both IDs become -1 when the unit type database is not there yet or does not know the name.
    m_iTroopUnitType = FindUnitTypeID("Peasants");
    m_iKnightUnitType = FindUnitTypeID("Common Knight");
    m_iFullMen = 30;
    m_iBaseMen = 10;
    m_iPlacement = -1;
    m_iHomeID = -1;
    m_Abilities.clear();
    m_Requirements.clear();
    m_iKilledBy = -1;
    m_iBarredHouse = -1;
}

void cVassal::SetUpByType(int32_t subType, const char* troopName, int32_t fullMen, int32_t baseMen)
{
    // Set before the branch, so it holds even for a type without a case or an agent or retainer
    // kind that is out of range.
    m_iFlags |= FLAG_IN_GAME;
    switch (m_iType)
    {
    case VASSAL_KNIGHT: SetUpKnight(troopName, fullMen, baseMen); break;
    case VASSAL_CLERGY: SetUpClergy(); break;
    case VASSAL_BURGHER: SetUpBurgher(); break;
    case VASSAL_SERF: SetUpSerf(); break;
    case VASSAL_MERCENARY_CAPTAIN: SetUpMercenaryCaptain(troopName, fullMen, baseMen); break;
    case VASSAL_SIEGE_ENGINEER: SetUpSiegeEngineer(troopName, fullMen, baseMen); break;
    case VASSAL_AGENT: SetUpAgent(subType); break;
    case VASSAL_RETAINER: SetUpRetainer(subType); break;
    default: break;
    }
}

// Prefers a name from the naming house's table and leaves the counter untouched in that case.
// Otherwise the counter's present value goes into the phrase and is then raised, so the first
// vassal named this way gets 0 and the next gets 1.
void cVassal::NameByCounter(const char16_t* key, int32_t& counter)
{
    const int32_t house = g_VassalNaming.m_iHouse;
    cVassalDB* db = g_pVassalSystem ? &g_pVassalSystem->GetDB() : nullptr;
    if (house != -1 && db && !db->HouseNameTableIsEmpty(house))
    {
        SetName(db->GetNameForHouse(house));
        return;
    }
    // No naming house, or its name table has no names: the counter names him.
    SetKeywordValue(0, counter);
    char16_t buffer[1024];
    GetPhraseTextOrKey(key, buffer, 1024);
    ++counter;
    SetName(buffer);
}

// Troop type and men must be stored before CreateKnight, which copies the men into the knight's
// company. A lesser knight draws his portrait from a narrower range and gets abilities 35 and 37
// at level 6.
void cVassal::SetUpKnight(const char* troopName, int32_t fullMen, int32_t baseMen)
{
    NameByCounter(kVassalCounterKeys[0], gVassal_SetUpCounters[0]);
    SetTroopType(troopName);
    m_iFullMen = fullMen;
    m_iBaseMen = baseMen;
    m_uPortrait = uint8_t(g_randomGenerator.Range(1, m_iPowerLevel == POWER_LESSER ? 48 : 53));
    CreateKnight();
    if (m_iPowerLevel == POWER_LESSER)
    {
        AddAbility(35, 6, 0, 3, -1);
        AddAbility(37, 6, 0, 3, -1);
    }
}

// Serves clergy, burghers and serfs, types 1 to 3; row 0 is an empty filler so that the type can
// index the table directly. A lesser burgher, for example, draws a portrait from Range(1, 11) and
// gets abilities 40 and 48, both with scope 3; a higher one draws from Range(1, 15) and gets none.
void cVassal::SetUpOrdinary(int32_t type)
{
    // Portrait ranges (Lesser, other) and the two flaws of a lesser vassal
    // with their scopes.
    static const struct
    {
        int32_t lo, lesserHi, hi;
        int32_t first, firstScope, second, secondScope;
    } kRows[4] = {{}, {1, 7, 16, 46, 4, 41, 3}, {1, 11, 15, 40, 3, 48, 3}, {3, 4, 10, 39, 3, 42, 3}};
    const auto& row = kRows[type];
    NameByCounter(kVassalCounterKeys[type], gVassal_SetUpCounters[type]);
    const bool lesser = m_iPowerLevel == POWER_LESSER;
    // Serfs are the exception in the lower bound: a lesser serf draws from Range(3, 4), while a
    // higher one starts at 1 and not at the row's 3.
    m_uPortrait = uint8_t(lesser ? g_randomGenerator.Range(row.lo, row.lesserHi)
                                 : g_randomGenerator.Range(type == VASSAL_SERF ? 1 : row.lo, row.hi));
    if (lesser)
    {
        AddAbility(row.first, 6, 0, row.firstScope, -1);
        AddAbility(row.second, 6, 0, row.secondScope, -1);
    }
}

// Power level and type go into keywords 40 and 39 before the phrase is fetched, since the name is
// built from that text. As with knights, troop type and men are stored before CreateKnight.
void cVassal::SetUpMercenary(const char16_t* textKey, const char* troopName, int32_t fullMen, int32_t baseMen)
{
    SetKeywordValue(40, m_iPowerLevel);
    SetKeywordValue(39, m_iType);
    char16_t buffer[1024];
    GetPhraseText(textKey, buffer, 1024);
    SetName(buffer);
    if (!troopName && m_iType == VASSAL_SIEGE_ENGINEER)
    {
        static const char* const kEngines[] = {"CATAPULT_UNIT", "TREBUCHET_UNIT", "BALLISTA_UNIT",
                                               "BATTERING_RAM_UNIT"};
        troopName = kEngines[g_randomGenerator.Next(3)];
    }
    // Only a siege engineer without a troop name gets an engine; any other mercenary without one
    // leads peasants.
    SetTroopType(troopName ? troopName : "Peasants");
    m_iFullMen = fullMen;
    m_iBaseMen = baseMen;
    m_uPortrait = uint8_t(g_randomGenerator.Range(1, 10));
    CreateKnight();
}

void cVassal::SetUpAgent(int32_t kind)
{
    if (kind < 0 || kind >= 10)
        return;
    SetName(VassalTokenOrKey(kVassalAgentKeys[kind]));
    m_uSubType = uint8_t(kind);
    m_uPortrait = uint8_t(kind + 1);
    // Clears the default 3s first, so that only the values the kind sets below remain. Kind 5 ends
    // with Christianity 50 and kind 6 with chivalry 50, both with honor 0.
    m_iHonor = m_iChivalry = m_iChristianity = 0;
    static const int32_t kHonor[10] = {0, -50, -150, 0, 50, 0, 0, -100, 0, 0};
    m_iHonor = kHonor[kind];
    if (kind == 5)
        m_iChristianity = 50;
    if (kind == 6)
        m_iChivalry = 50;
}

// Works like SetUpAgent, with kinds 0..6 and no virtues of its own: kind 4 becomes sub type 4 with
// portrait 5. Other kinds leave the defaults in place.
void cVassal::SetUpRetainer(int32_t kind)
{
    if (kind < 0 || kind >= 7)
        return;
    SetName(VassalTokenOrKey(kVassalRetainerKeys[kind]));
    m_uSubType = uint8_t(kind);
    m_uPortrait = uint8_t(kind + 1);
    m_iHonor = m_iChivalry = m_iChristianity = 0;
}

// Appending may move the list's storage, so pointers handed out earlier by the Find methods must
// not be used after this call.
void cVassal::AddAbility(int32_t id, int32_t level, int32_t second, int32_t scope, int32_t unitType)
{
    cVassalAbility ability;
    ability.Set(id, level, second, scope, unitType);
    m_Abilities.push_back(ability);
}

// ---- bindings

cPlayer* cVassal::GetPlayer() const { return m_iPlayerID == -1 ? nullptr : gGame.GetPlayer(m_iPlayerID); }

// A vassal tied to neither a kingdom nor a region has no home that could be lost, so the answer is
// true for any player.
bool cVassal::IsHomeHeldBy(int32_t player) const
{
    if (IsKingdomVassal())
        return KingdomOwner(m_iHomeID) == player;
    if (IsRegionVassal())
        return RegionOwner(m_iHomeID) == player;
    return true;
}

// Cuts the ties to house, parcel, home and mercenary record and keeps only the flags in the mask.
// The knight ID and the placement are not touched, so CreateKnight still finds the existing knight
// afterwards.
void cVassal::ResetBindings()
{
    m_iFlags &= FLAGS_KEPT_BY_RESET;
    m_iAssignedParcel = m_iPlayerID = m_iKilledBy = m_iHomeID = m_iMercenaryID = -1;
    m_iBarredHouse = -1;
}

void cVassal::ClearResolvedRequirements()
{
    for (cVassalRequirement& r : m_Requirements)
        r.m_iResolved = -1;
}

// Checks the barred house first, then each requirement, then who owns the home. The first failure
// ends the call, so later requirements are not tested. With skipEnemyArmy set, requirements of
// kind 31 count as met.
bool cVassal::MeetsAllRequirements(const cPlayer& house, bool skipEnemyArmy)
{
    if (m_iBarredHouse != -1 && m_iBarredHouse == house.GetPlayerId())
        return false;
    for (cVassalRequirement& r : m_Requirements)
    {
        if (skipEnemyArmy && r.m_iKind == 31)
            continue;
        if (!r.Test(house))
            return false;
    }
    // A region's occupation comes with the regions' occupation records.
    if (IsKingdomVassal())
        return KingdomOwner(m_iHomeID) == house.GetPlayerId();
    if (IsRegionVassal())
        return RegionOwner(m_iHomeID) == house.GetPlayerId();
    return true;
}

// True only when the parcel itself was released and the messages were due. False does not mean
// that nothing changed: once the parcel is found, the vassal's own assignment is cleared, even if
// the checks on the parcel's vassal or kind then end the call.
bool cVassal::RemoveFromAssignedParcel()
{
    cServerResourceParcel* parcel = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(m_iAssignedParcel) : nullptr;
    if (!parcel)
        return false;
    m_iAssignedParcel = -1;
    VassalLog("cVassal::RemoveFromAssignedParcel iVassalID = %d SetAssignedParcel = %d \n", m_iVassalID, -1);
    if (parcel->GetVassal() != -1)
        return false;
    const int32_t kind = parcel->GetKind();
    if (kind != cServerResourceParcel::KIND_FIEF && kind != cServerResourceParcel::KIND_CASTLE)
        return false;
    VassalLog("cVassal::RemoveFromAssignedParcel VassalID = %d\n", m_iVassalID);
    // Copied out before the parcel is changed, so that the messages and the notice below need not
    // read through the parcel pointer again.
    const int32_t parcelID = parcel->GetId();
    cMessageSystem* messages = gGame.GetMessageSystem();
    if (kind == cServerResourceParcel::KIND_CASTLE)
    {
        cServerResourceParcel::UnlinkVassalFromParcel(parcel);
        if (messages)
            messages->GameServerMessageUnlinkVassalFromParcel(parcelID, 0);
    }
    else
    {
        cServerResourceParcel*& slot = g_pServerParcelTable->Slot(parcelID);
        cServerResourceParcel::UnassignVassal(slot);
        if (messages)
            messages->GameServerMessageRemovedFromParcel(parcelID);
    }
    // A castle is of a kind that bears an estate: its house is asked for a new vassal.
    if (kind == cServerResourceParcel::KIND_CASTLE && g_pClientGame)
        g_pClientGame->NotifyEstateNeedsVassal(parcelID);
    return true;
}

// Finds the house that holds the vassal's home (the home house itself, or the owner of the region
// or kingdom) and puts him into its unassigned pool. False when there is no home, no holder or a
// requirement fails; he then stays where he was.
bool cVassal::StartingGameCheckAdded2Player()
{
    int32_t candidate = -1;
    if (IsHouseVassal())
        candidate = m_iHomeID;
    else if (IsRegionVassal())
    {
        if (m_iHomeID == -1)
            return false;
        VassalLog("cVassal::StartingGameCheckAdded2Player iVassalID = %d IsRegionVassal iRegionID=%d \n", m_iVassalID,
                  m_iHomeID);
        cRegion* region = gGame.GetRegion(m_iHomeID);
        if (!region)
            return false;
        // Absence from the region's list is only logged. The owner is still used, and the kingdom
        // branch below behaves the same way.
        if (!region->FindRegionVassal(m_iVassalID, false))
            VassalLog("cVassal::StartingGameCheckAdded2Player Region Vassal iVassalID = %d is not in iRegionID =%d \n",
                      m_iVassalID, m_iHomeID);
        candidate = region->m_iOwner;
    }
    else if (IsKingdomVassal())
    {
        VassalLog("cVassal::StartingGameCheckAdded2Player iVassalID = %d IsKingdomVassal iKingdomID=%d \n",
                  m_iVassalID, m_iHomeID);
        cKingdom* kingdom = gGame.GetKingdom(m_iHomeID);
        if (!kingdom)
            return false;
        if (!kingdom->FindKingdomVassal(m_iVassalID, false))
            VassalLog("cVassal::StartingGameCheckAdded2Player Kingdom Vassal iVassalID = %d is not in KingdomID =%d \n",
                      m_iVassalID, m_iHomeID);
        candidate = kingdom->m_iOwner;
    }
    else
        return false;
    cPlayer* house = candidate == -1 ? nullptr : gGame.GetPlayer(candidate);
    if (!house)
        return false;
    // The full check runs only for a vassal with requirements, with enemy army requirements
    // included. One without goes straight to the holder of his home.
    if (HasRequirements())
    {
        if (!MeetsAllRequirements(*house, false))
        {
            VassalLog("cVassal::StartingGameCheckAdded2Player VassalID = %d PlayerID = %d does not meet all vassal "
                      "requirements\n",
                      m_iVassalID, candidate);
            return false;
        }
    }
    else
        VassalLog("cVassal::StartingGameCheckAdded2Player iVassalID = %d iPlayerID = %d\n", m_iVassalID, candidate);
    house->AddVassal2UnassignedPool(this, true);
    return true;
}

// ---- texts

void cVassal::SetName(const char16_t* name)
{
    m_bHasName = name != nullptr;
    m_Name = name ? name : u"";
}

void cVassal::SetRemark(const char* text) { m_Remark = text ? WidenBytes(text) : u""; }

std::u16string cVassal::GetTypeText() const { return VassalTokenOrKey(GetVassalTypeKey(m_iType)); }

std::u16string cVassal::GetPowerLevelText() const { return VassalTokenOrKey(GetPowerLevelKey(m_iType, m_iPowerLevel)); }

// The order decides first, if its row has an info text. After that a mercenary gets the title of
// his grade, a vassal without requirements that of type and power level, and an ordinary one with
// requirements the realm title. A type 0 vassal of level 2 without requirements or order gets
// T_Knight_Of_Region. An agent or retainer without such an order gets an empty title.
std::u16string cVassal::GetTitle() const
{
    const char16_t* key = nullptr;
    if (m_iOrder >= 0 && m_iOrder < kOrderCount && kVassalOrders[m_iOrder].info)
        key = kVassalOrders[m_iOrder].key;
    else
    {
        const bool power = VassalValidPower(m_iPowerLevel);
        if (m_iMercenaryID != -1)
        {
            if ((m_iType == VASSAL_MERCENARY_CAPTAIN || m_iType == VASSAL_SIEGE_ENGINEER) && power)
                key = kVassalTitleKeys[m_iType][m_iPowerLevel];
        }
        else if (!HasRequirements())
        {
            if (m_iType >= 0 && m_iType <= VASSAL_SIEGE_ENGINEER && power)
                key = kVassalTitleKeys[m_iType][m_iPowerLevel];
        }
        else if (m_iType >= 0 && m_iType <= VASSAL_SERF)
            key = kVassalRealmTitleKeys[m_iType];
        // The title phrases can name the home region or kingdom through these keywords, so they
        // are set before the text is fetched. The one that does not apply is set to -1, or an
        // earlier vassal's home would remain in it.
        SetKeywordValue(5, IsRegionVassal() ? m_iHomeID : -1);
        SetKeywordValue(4, IsKingdomVassal() ? m_iHomeID : -1);
    }
    if (!key)
        return u"";
    char16_t buffer[200];
    GetPhraseTextOrKey(key, buffer, 200);
    return buffer;
}

// Gives -1 for a null name, an unknown one or a missing database, so callers can store the result
// without a check.
int32_t cVassal::FindUnitTypeID(const char* name)
{
    const cUnitType* type = gGame.m_pUnitTypes && name ? gGame.m_pUnitTypes->FindUnitType(name) : nullptr;
    return type ? type->m_iID : -1;
}

// The pointer refers to the string inside the unit type, so it is good only as long as that type
// and its name are unchanged.
const char* cVassal::UnitTypeName(int32_t id)
{
    const cUnitType* type = gGame.m_pUnitTypes && id != -1 ? gGame.m_pUnitTypes->FindUnitTypeByID(id) : nullptr;
    return type ? type->m_Name.c_str() : nullptr;
}

std::u16string cVassal::GetTroopTypeDisplayName() const
{
    const cUnitType* type =
        gGame.m_pUnitTypes && m_iTroopUnitType != -1 ? gGame.m_pUnitTypes->FindUnitTypeByID(m_iTroopUnitType) : nullptr;
    return type ? type->GetDisplayName() : u"";
}

// ---- portrait

void cVassal::SwitchPortraitVariant(bool small, int32_t step)
{
    // An agent's or retainer's variant names his kind: it is kept.
    const int32_t n = GetPortraitVariantCount(m_iType);
    if (n > 0)
    {
        int32_t v = int32_t(m_uPortrait) + step;
        if (v < 0)
            v = n - 1;
        else if (v >= n)
            v = 0;
        m_uPortrait = uint8_t(v);
    }
    ShowPortrait(GetVassalPortraitName(small, m_iType, m_uPortrait).c_str());
}

void cVassal::ShowPortrait(const char16_t* textureName)
{
    DlgItem* panel = g_pDlgSys ? g_pDlgSys->FindItem(u"Vassal_Portrait", false) : nullptr;
    if (!panel)
        return;
    // The panel's present resource is detached first so that the new portrait replaces it.
    g_pDlgSys->DetachResourceType(panel, 0);
    g_pDlgSys->AssignResource(panel, textureName);
}

// ---- abilities and ranking

cVassalAbility* cVassal::FindAbilityOfType(int32_t abilityType)
{
    int32_t index = 0;
    return FindFirstAbility(abilityType, index);
}

// Starts a search by ability type, which is looked up from each ability's ID. Pass the same index
// on to FindNextAbility to continue.
cVassalAbility* cVassal::FindFirstAbility(int32_t abilityType, int32_t& index)
{
    index = -1;
    return FindNextAbility(abilityType, index);
}

// Searches from the entry after index and leaves index on the hit. With matches at 0 and 2 in a
// list of three, the calls give 0, then 2, then null with index 3. After a miss the index stays at
// the list's size, so further calls also return null.
cVassalAbility* cVassal::FindNextAbility(int32_t abilityType, int32_t& index)
{
    for (int32_t i = index + 1; i < int32_t(m_Abilities.size()); ++i)
        if (GetAbilityType(m_Abilities[i].m_iID) == abilityType)
        {
            index = i;
            return &m_Abilities[i];
        }
    index = int32_t(m_Abilities.size());
    return nullptr;
}

// Compares the ability's ID itself, unlike the methods above, which compare its type.
const cVassalAbility* cVassal::FindFirstAbilityWithID(int32_t id) const
{
    for (const cVassalAbility& a : m_Abilities)
        if (a.m_iID == id)
            return &a;
    return nullptr;
}

// Requirements take 50 off the worth of the power level, so the result can be negative: level 0
// with requirements gives 50, level 3 gives -25.
int32_t cVassal::GetWorth() const { return GetPowerLevelWorth(m_iPowerLevel) - (HasRequirements() ? 50 : 0); }

// Adds the weighted differences in needed company and requirements to the plain difference in
// power level, which has weight 1. Levels 3 and 1 with all else equal give 2, so a is better. A
// tie gives false both ways round, as a sort comparison needs.
bool cVassalRanking::IsBetter(const cVassal& a, const cVassal& b) const
{
    // The knights' strength vectors come with the knight registry: two
    // knights rank alike on strength until then.
    const float score = float(int32_t(a.HasNeededCompany(m_iNeed)) - int32_t(b.HasNeededCompany(m_iNeed))) * m_fNeedWeight +
                        float(int32_t(a.HasRequirements()) - int32_t(b.HasRequirements())) * m_fRequirementWeight +
                        float(a.m_iPowerLevel - b.m_iPowerLevel);
    return score > 0.0f;
}

int32_t cVassal::GetGoodEmployerBonus() const
{
    const cPlayer* house = GetPlayer();
    return house ? house->GetGoodEmployerBonus(m_iAssignedParcel) : 0;
}

int32_t cVassal::GetRenownBonus() const
{
    const cPlayer* house = GetPlayer();
    return house ? house->GetRenownBonus(m_iAssignedParcel) : 0;
}

// Looks the vassal up by ID; an unknown ID, or a vassal without a house, gives 0.
int32_t GetVassalRenownBonus(int32_t vassalID)
{
    if (vassalID == -1)
        return 0;
    const cVassal* vassal = g_pVassalSystem ? g_pVassalSystem->FindVassal(vassalID) : nullptr;
    return vassal ? vassal->GetRenownBonus() : 0;
}

// Turns a percentage into a multiplier: a bonus of 10 and a level value of 5 give 1.15. A sum
// below -100 would make the factor negative, so it is held at 0.
float NegotiationFactor(int32_t negotiatorBonus, float levelValue)
{
    const float sum = float(negotiatorBonus) + levelValue;
    if (sum == 0.0f)
        return 1.0f;
    const float f = 1.0f + sum * 0.01f;
    return f < 0.0f ? 0.0f : f;
}

// Gives the neutral factor 1 when the vassal or his house cannot be found. Without ratings the
// level value counts as 0, and the house's negotiator bonus still applies.
float GetVassalNegotiationFactor(int32_t mercenaryKind, int32_t vassalID)
{
    if (vassalID == -1)
        return 1.0f;
    const cVassal* vassal = g_pVassalSystem ? g_pVassalSystem->FindVassal(vassalID) : nullptr;
    const cPlayer* house = vassal ? vassal->GetPlayer() : nullptr;
    if (!house)
        return 1.0f;
    cHouseRatings* ratings = g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(house->GetPlayerId()) : nullptr;
    const float level = ratings && g_pRatingSystem ? g_pRatingSystem->GetLevelValue(ratings->GetLevel(2)) : 0.0f;
    return NegotiationFactor(house->GetNegotiatorBonus(mercenaryKind, vassal->m_iAssignedParcel), level);
}

// ---- saving

void cVassal::Save(cByteWriter& out) const
{
    out.WriteS32(m_iVassalID);
    out.WriteU8(uint8_t(m_iPowerLevel));
    out.WriteU8(uint8_t(m_iType));
    out.WriteU8(m_uSubType);
    for (int32_t v : {m_iFlags, m_iReserved, m_iAssignedParcel, m_iPlayerID})
        out.WriteS32(v);
    out.WriteU8(m_uPortrait);
    for (int32_t v : {m_iWeight, m_iChivalry, m_iChristianity, m_iRepute, m_iHonor, m_iFullMen, m_iBaseMen,
                      m_iPlacement, m_iHomeID, m_iKnightID, m_iMercenaryID})
        out.WriteS32(v);
    WriteVassalText(out, m_Name, m_bHasName);
    WriteVassalText(out, m_Note);
    WriteVassalText(out, m_TitleText);
    out.WriteS32(m_iNationality);
    out.WriteS32(m_iOrder);
    out.WriteS32(m_iTroopUnitType);
    WriteVassalText(out, m_Remark);
    out.WriteS32(int32_t(m_Abilities.size()));
    for (const cVassalAbility& a : m_Abilities)
        a.Save(out);
    out.WriteS32(int32_t(m_Requirements.size()));
    for (const cVassalRequirement& r : m_Requirements)
        r.Save(out);
    out.WriteS32(m_iKilledBy);
    out.WriteS8(m_iBarredHouse);
}

// Reads the fields in Save's order and stops at the first failure. The vassal is then partly
// overwritten, so a caller must not go on using him after false.
bool cVassal::Load(cByteReader& in, int32_t version)
{
    m_Abilities.clear();
    m_Requirements.clear();
    uint8_t power = 0, type = 0;
    if (!in.ReadS32(m_iVassalID) || !in.ReadU8(power) || !in.ReadU8(type) || !in.ReadU8(m_uSubType))
        return false;
    // The power level and the type index the pools' counters and the tables.
    if (!VassalValidPower(power) || !VassalValidType(type))
        return false;
    // Stored only once both bytes are known to be in range; on a bad value the old level and type
    // remain.
    m_iPowerLevel = power;
    m_iType = type;
    bool ok = in.ReadS32(m_iFlags) && in.ReadS32(m_iReserved) && in.ReadS32(m_iAssignedParcel) &&
              in.ReadS32(m_iPlayerID) && in.ReadU8(m_uPortrait);
    for (int32_t* v : {&m_iWeight, &m_iChivalry, &m_iChristianity, &m_iRepute, &m_iHonor, &m_iFullMen, &m_iBaseMen,
                       &m_iPlacement, &m_iHomeID, &m_iKnightID, &m_iMercenaryID})
        ok = ok && in.ReadS32(*v);
    ok = ok && in.ReadText(m_Name, m_bHasName) && VassalReadOptionalText(in, m_Note) && VassalReadOptionalText(in, m_TitleText) &&
         in.ReadS32(m_iNationality) && in.ReadS32(m_iOrder) && in.ReadS32(m_iTroopUnitType) &&
         VassalReadOptionalText(in, m_Remark);
    int32_t count = 0;
    // Each ability is 24 bytes, each requirement at least 16.
    if (!ok || !in.ReadS32(count) || count < 0 || size_t(count) > in.Remaining() / 24)
        return false;
    m_Abilities.resize(size_t(count));
    for (cVassalAbility& a : m_Abilities)
        if (!a.Load(in))
            return false;
    if (!in.ReadS32(count) || count < 0 || size_t(count) > in.Remaining() / 16)
        return false;
    m_Requirements.resize(size_t(count));
    for (cVassalRequirement& r : m_Requirements)
        if (!r.Load(in))
            return false;
    // Older records end earlier: version 1 has neither field, and version 3 has the first but not
    // the second. A field that is not read keeps the value it had before the call.
    if (version >= 2 && !in.ReadS32(m_iKilledBy))
        return false;
    if (version >= 4 && !in.ReadS8(m_iBarredHouse))
        return false;
    return true;
}

// A short record of IDs and flags only, in an order different from Save's, so Load cannot read it.
void cVassal::SaveBindings(cByteWriter& out) const
{
    for (int32_t v : {m_iVassalID, m_iKnightID, m_iMercenaryID, m_iFlags, m_iAssignedParcel, m_iPlayerID, m_iKilledBy})
        out.WriteS32(v);
    out.WriteS8(m_iBarredHouse);
    out.WriteS32(m_iHomeID);
}

// Does nothing for types that do not lead men, or when the stored knight ID is still found in the
// knight list; an ID the list no longer knows gets a new knight. During construction the vassal ID
// is still -1, and the knight is created with that value.
void cVassal::CreateKnight()
{
    if ((m_iKnightID != -1 && GetKnightList().FindKnight(m_iKnightID)) ||
        (m_iType != VASSAL_KNIGHT && m_iType != VASSAL_MERCENARY_CAPTAIN && m_iType != VASSAL_SIEGE_ENGINEER))
        return;
    cKnight* knight = GetKnightList().CreateKnight(0, m_iVassalID);
    if (!knight)
        return;
    m_iKnightID = knight->GetID();
    cKnightData& d = knight->GetData();
    d.SetCompanyBaseMen(m_iBaseMen, 0);
    // The company starts with the base men, not at full strength: with the defaults, 10 men out of
    // a full 30.
    d.SetCompanyMen(m_iBaseMen, 0);
    d.SetCompanyFullStrength(m_iFullMen, 0);
    if (m_iType != VASSAL_KNIGHT)
        d.SetFlags(cKnightData::FLAG_MERCENARY);
}

// Groups 0..5 share the guild picture and 6..9 the league picture, while 10..16 have one each:
// group 12 uses entry 2, "order12_info". Any other value gives null, which the caller must handle.
const char16_t* GetNamedGroupBitmapName(int32_t group)
{
    static constexpr const char16_t* kOrders[] = {u"order10_info", u"order11_info", u"order12_info", u"order13_info",
                                                  u"order14_info", u"order15_info", u"order16_info"};
    if (group >= 0 && group < 6)
        return u"guild01_info";
    if (group >= 6 && group < 10)
        return u"league_info";
    if (group >= 10 && group < 17)
        return kOrders[group - 10];
    return nullptr;
}
