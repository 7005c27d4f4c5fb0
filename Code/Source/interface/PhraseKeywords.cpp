/*
 * Builds finished interface text from token texts that contain {keyword} fields. GetPhraseText
 * resolves the token and copies its text, Substitute scans that copy, FindRow picks the table row
 * for each field, and the row's getter turns the current keyword values and game state into the
 * inserted text. Getters read the shared value array when they run, so the values have to be set
 * before the text is asked for. Some getters go through Phrase back into GetPhraseText, and the
 * inner text then sees the same values as the outer one. The script functions at the end give
 * scripts the same two steps, setting a value and then showing a phrase in a dialog item or list.
 */
#include "interface/PhraseKeywords.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "battle/cUnitTypeDatabase.h"
#include "core/GSInterpreter.h"
#include "core/GSObject.h"
#include "core/WideFormat.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "dialog/DlgTokens.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalAbility.h"
#include "houses/cVassalSystem.h"
#include "net/cGamespyInterface.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioGoalList.h"
#include "shell/util_Game.h"

// Zero is an ordinary ID here and not a mark for "none". The getters that can be switched off test
// for -1 (loot, lost knights, army companies), so a caller has to store -1 in the roles it wants
// left out.
int32_t gPhraseKeywordValues[kPhraseKeywordCount] = {};
int32_t gPhraseCounter = 0;

void SetKeywordValue(int32_t n, int32_t iValue)
{
    // Scripts pass their index here unchecked, so this test is what keeps a wrong one from writing
    // outside the array.
    if (n >= 0 && n < kPhraseKeywordCount)
        gPhraseKeywordValues[n] = iValue;
}

int32_t GetKeywordValue(int32_t n) { return n >= 0 && n < kPhraseKeywordCount ? gPhraseKeywordValues[n] : 0; }

void SetAllKeywordData(const int32_t* pValues)
{
    // The block has to hold kPhraseKeywordCount values, as no length is passed. A block filled by
    // SaveKeywordValues fits, so a caller can save the values, show another text and put them
    // back.
    if (pValues)
        std::copy(pValues, pValues + kPhraseKeywordCount, gPhraseKeywordValues);
}

void SaveKeywordValues(int32_t* pValues)
{
    if (pValues)
        std::copy(gPhraseKeywordValues, gPhraseKeywordValues + kPhraseKeywordCount, pValues);
}

namespace
{
// How deep GetPhraseText runs inside a keyword's own phrase.
int32_t g_iNesting = 0;

// The buffer of each row, kept until the row's keyword runs again.
std::u16string g_RowBuffers[PhraseKeywordTable::kRowCount];

// Does no range check, so callers pass fixed indexes within 0..40.
int32_t V(int32_t i) { return gPhraseKeywordValues[i]; }

// Moves the text into the row's buffer so that the pointer outlives the getter. The argument is
// the row's position in kRows and not its m_iId: the IDs run up to 106, past the end of the 77
// buffers.
const char16_t* Keep(int32_t row, std::u16string text)
{
    g_RowBuffers[row] = std::move(text);
    return g_RowBuffers[row].c_str();
}

// The result lies in a buffer that later lookups reuse, so it has to be copied or formatted before
// the next token is resolved.
const char16_t* Text(const char16_t* pKey) { return ResolveTokenText(pKey); }

const char16_t* Number(int32_t row, int32_t value) { return Keep(row, WFormat(u"%d", value)); }

// "%d %s" of a value and the singular or plural token; a value below 0 keeps
// what the row's buffer held.
const char16_t* Counted(int32_t row, int32_t value, const char16_t* pOne, const char16_t* pMany)
{
    // A value of -1 after a call with 3 months shows "3 months" again; before any use of the row
    // it gives an empty text.
    if (value < 0)
        return g_RowBuffers[row].c_str();
    // Exactly 1 takes the singular, so 0 reads like "0 months". A word that cannot be resolved
    // leaves the number and the space.
    const char16_t* pWord = Text(value == 1 ? pOne : pMany);
    return Keep(row, WFormat(u"%d %s", value, pWord ? pWord : u""));
}

// The phrase text of a token as a keyword's text, of at most capacity characters.
const char16_t* Phrase(int32_t row, const char16_t* pKey, int32_t capacity)
{
    // The outermost GetPhraseText has already raised the depth to 1, so phrases can open at depths
    // 1, 2 and 3. At depth 4 the field gets null and disappears, while the text around it goes on.
    if (g_iNesting >= PhraseKeywordTable::kMaxNesting)
        return nullptr;
    // The text is built in a local buffer because a nested phrase may run the same row. The inner
    // run's text is copied into this buffer before Keep overwrites the row's buffer with the
    // finished outer text.
    std::vector<char16_t> buffer(size_t(capacity), 0);
    GetPhraseText(pKey, buffer.data(), capacity);
    return Keep(row, buffer.data());
}

// Checks the ID before asking the game, since keyword values can be any number. Getters turn the
// null into an empty field.
const cPlayer* House(int32_t id) { return id >= 0 && id < cPlayerList::kMaxPlayers ? gGame.GetPlayer(id) : nullptr; }

const cServerResourceParcel* Parcel(int32_t id)
{
    return g_pServerParcelTable && id >= 0 && id < cServerParcelTable::kSlots ? g_pServerParcelTable->GetParcel(id)
                                                                              : nullptr;
}

const cVassal* Vassal(int32_t id) { return g_pVassalSystem ? g_pVassalSystem->FindVassal(id) : nullptr; }

// Goes from the vassal to its knight record and on to the knight's data. An unknown vassal, one
// with knight ID -1 and an ID missing from the knight list all end as null.
const cKnightData* KnightOf(int32_t vassalID)
{
    const cVassal* pVassal = Vassal(vassalID);
    const cKnight* pKnight = pVassal && pVassal->m_iKnightID != -1 ? GetKnightList().FindKnight(pVassal->m_iKnightID)
                                                                   : nullptr;
    return pKnight ? &pKnight->GetData() : nullptr;
}

const cMissionGoal* Goal(int32_t index) { return GetScenarioGoalList().GetGoal(index, true); }

// Null for a value outside the list makes the field disappear. The count is passed by hand and has
// to match the array's length, so adding a key means changing the call as well.
const char16_t* FromList(int32_t value, const char16_t* const* pKeys, int32_t count)
{
    return value >= 0 && value < count ? Text(pKeys[value]) : nullptr;
}

// Indexed directly by the parcel's kind, so the order is fixed by those numbers; GetParcelType's
// upper bound of 10 is the length of this list.
constexpr const char16_t* kParcelTypes[] = {
    u"T_ParcelType_Normal", u"T_ParcelType_Estate",      u"T_ParcelType_Fief",   u"T_ParcelType_Castle",
    u"T_ParcelType_Farm",   u"T_ParcelType_Manor_House", u"T_ParcelType_Town",   u"T_ParcelType_City",
    u"T_ParcelType_Church", u"T_ParcelType_Cathedral"};
constexpr const char16_t* kOrders[] = {
    u"T_Carpenter", u"T_Blacksmith", u"T_Wainright",  u"T_Banker",     u"T_Stonemason",  u"T_Brewer",
    u"T_Hansaetic", u"T_Swabian",    u"T_Lombard",    u"T_Florentine", u"T_Templar",     u"T_Hospitalier",
    u"T_Teutonic",  u"T_Franciscan", u"T_Benedicitine", u"T_Cistercian", u"T_Dominican", u"T_Captains",
    u"T_Lieutenants", u"T_Marshals"};
constexpr const char16_t* kNationalities[] = {
    u"T_NationalityEnglish", u"T_NationalityScottish", u"T_NationalityIrish",    u"T_NationalityFrench",
    u"T_NationalityFlemish", u"T_NationalitySwiss",    u"T_NationalityTeutonic", u"T_NationalityItalian"};
// Parcel kinds 2..9.
constexpr const char16_t* kBuildings[] = {u"T_Fief", u"T_Castle", u"T_Farm", u"T_ManorHouse",
                                          u"T_Town", u"T_City",   u"T_Church", u"T_Cathedral"};

// The name the house-with-title keyword gives.
constexpr const char16_t* kDefaultLeaderName = u"Lord Aldric";

// A getter receives just its row number, so the value index is fixed by the template argument.
// That lets one body serve every keyword that shows a plain number.
template <int32_t tIndex> const char16_t* GetNumberOf(int32_t row) { return Number(row, V(tIndex)); }
// A null text removes the field and lets the substitution go on, whereas a keyword missing from
// the table would end the text at that point.
const char16_t* GetNothing(int32_t) { return nullptr; }

const char16_t* GetVersion(int32_t) { return gGame.m_ShortVersionText.c_str(); }
const char16_t* GetMilestone(int32_t row) { return Number(row, 1); }
const char16_t* GetPercentage(int32_t row) { return Keep(row, WFormat(u"%d%%", V(0))); }
const char16_t* GetCounter(int32_t row)
{
    // Formats before counting, so the first use shows 0 and the second 1.
    const char16_t* p = Number(row, gPhraseCounter);
    ++gPhraseCounter;
    return p;
}
// Takes a value index and not a row, unlike the getters in the table; the two wrappers below
// supply the index.
const char16_t* GetHouseName(int32_t index)
{
    const cPlayer* pHouse = House(V(index));
    return pHouse ? cPlayer::GetDisplayName(pHouse) : nullptr;
}
const char16_t* GetPlayerHouseName(int32_t) { return GetHouseName(2); }
const char16_t* GetOtherHouseName(int32_t) { return GetHouseName(3); }
const char16_t* GetHouseWithTitle(int32_t) { return kDefaultLeaderName; }
const char16_t* GetPlayerRank(int32_t row)
{
    const cPlayer* pHouse = House(V(3));
    return pHouse ? Number(row, int32_t(pHouse->GetScore())) : nullptr;
}
// The kingdom and region of the values; a slot not defined on the map is none.
const cKingdom* Kingdom()
{
    const cKingdom* p = gGame.GetKingdom(V(4));
    return p && p->IsDefined() ? p : nullptr;
}
const cRegion* Region()
{
    const cRegion* p = gGame.GetRegion(V(5));
    return p && p->IsDefined() ? p : nullptr;
}
const char16_t* GetKingdomName(int32_t)
{
    const cKingdom* p = Kingdom();
    return p ? p->GetName() : nullptr;
}
const char16_t* GetKingdomFullName(int32_t)
{
    const cKingdom* p = Kingdom();
    return p && p->GetFullName() ? p->GetFullName() : Text(u"T_No_Name_Assigned");
}
const char16_t* GetRegionEditorName(int32_t)
{
    // Regions keep one name, which the editor gives them.
    const cRegion* p = Region();
    return p && p->GetName()[0] ? p->GetName() : Text(u"T_no_def_region");
}
const char16_t* GetRegionFullName(int32_t)
{
    // The codes -2 and -4 are tested before the region lookup, because a failed lookup gives the
    // general "no name" text instead of these two.
    if (V(5) == -2)
        return Text(u"T_NoRegion");
    if (V(5) == -4)
        return Text(u"T_RegionSea");
    const cRegion* p = Region();
    return p ? p->GetName() : Text(u"T_No_Name_Assigned");
}
const char16_t* GetParcelName(int32_t)
{
    // Parcels carry no names of their own yet.
    return Parcel(V(7)) ? nullptr : Text(u"T_space");
}
const char16_t* GetParcelMouseInfo(int32_t row)
{
    // The inner phrase reads the same values, so its parcel fields describe this parcel. The
    // capacity includes the terminator, which leaves 99 characters.
    return Parcel(V(7)) ? Phrase(row, u"T_PHRASE_Parcel_Mouse_Help", 100) : nullptr;
}
const char16_t* GetParcelType(int32_t)
{
    const cServerResourceParcel* p = Parcel(V(7));
    if (!p)
        return nullptr;
    const int32_t kind = p->GetKind();
    // A parcel of a kind outside 0..9 shows the placeholder text, while a parcel that does not
    // exist gives no text at all.
    return kind >= 0 && kind < 10 ? Text(kParcelTypes[kind]) : Text(u"T_placeholder");
}
const char16_t* GetRatingType(int32_t)
{
    // Rating 3 has no text of its own and falls to the default with the unknown numbers.
    // GetAbilityType passes the same value 17 to its key lookup, so one text cannot use two
    // different ratings for the two keywords.
    switch (V(17))
    {
    case 0: return Text(u"T_RatingType_Chivalry");
    case 1: return Text(u"T_RatingType_Christianity");
    case 2: return Text(u"T_RatingType_Honor");
    case 4: return Text(u"T_All");
    default: return Text(u"T_space");
    }
}
const char16_t* GetAgreementMonths(int32_t row) { return Counted(row, V(10), u"T_month", u"T_months"); }
const char16_t* GetSeconds(int32_t row) { return Counted(row, V(13), u"T_second", u"T_seconds"); }
// Splits a number of seconds: 125 gives 125 / 60 = 2 and 125 % 60 = 5, shown as "2:05".
const char16_t* GetMinutes(int32_t row) { return Keep(row, WFormat(u"%d:%02d", V(13) / 60, V(13) % 60)); }
const char16_t* GetGoalAmount(int32_t row)
{
    const cMissionGoal* p = Goal(V(14));
    const int32_t kind = p ? p->GetTypeID() : -1;
    // The goal kinds whose number is an amount to show; other kinds show 0. A missing goal has
    // kind -1, which is in none of these groups, so p is read below just when it is set.
    const bool counted = kind == 0 || kind == 1 || (kind >= 4 && kind <= 8) || kind == 10 || kind == 11 ||
                         kind == 13 || kind == 17;
    return Number(row, counted ? p->m_iNumber : 0);
}
const char16_t* GetGoalStr(int32_t)
{
    const cMissionGoal* p = Goal(V(14));
    if (!p)
        return nullptr;
    const int32_t kind = p->GetTypeID();
    // Kinds 0 to 3 carry their own text. The later kinds refer to a house or a vassal, whose name
    // has to be looked up.
    if (kind >= 0 && kind <= 3)
        return p->GetText();
    if (kind == cMissionGoal::TYPE_HOUSE)
    {
        // A house goal holds the house's internal name, so the players are searched for an equal
        // name and the match's display name is shown. The test of GetText in the loop condition
        // keeps a null text out of the string comparison.
        for (int32_t i = 0; p->GetText() && i < gGame.GetPlayerCount(); ++i)
            if (const cPlayer* pHouse = gGame.GetPlayer(i); pHouse && pHouse->GetName() &&
                                                           std::u16string_view(pHouse->GetName()) == p->GetText())
                return cPlayer::GetDisplayName(pHouse);
        return nullptr;
    }
    if (kind == cMissionGoal::TYPE_KILL_VASSAL || kind == cMissionGoal::TYPE_POSSESS_VASSAL)
    {
        // For the two vassal kinds the goal's number is a vassal ID and not an amount, which is
        // why GetGoalAmount shows 0 for kinds outside its own list.
        const cVassal* pVassal = Vassal(p->m_iNumber);
        return pVassal ? pVassal->GetName() : nullptr;
    }
    return nullptr;
}
const char16_t* GetVassalName(int32_t)
{
    // -3 stands for the garrison, which is not looked up as a vassal.
    if (V(15) == -3)
        return Text(u"T_YourGarrison");
    const cVassal* p = Vassal(V(15));
    return p ? p->GetName() : nullptr;
}
const char16_t* GetMercType(int32_t)
{
    // The max_amount keyword prints this same value 16 as a number, so a text that uses both
    // fields gets the type number as its amount.
    switch (V(16))
    {
    case 4: return Text(u"T_TypeMercenaryCaptain");
    case 5: return Text(u"T_TypeSiegeEngineer");
    case 6: return Text(u"T_TypeRetainer");
    case 7: return Text(u"T_TypeAgent");
    case 9: return Text(u"T_All");
    default: return nullptr;
    }
}
const char16_t* GetVassalPowerLevel(int32_t row)
{
    const cVassal* p = Vassal(V(15));
    return p ? Keep(row, p->GetPowerLevelText()) : nullptr;
}
const char16_t* GetVassalNone(int32_t) { return Vassal(V(15)) ? Text(u"T_None") : nullptr; }
// The counting method is a template argument, so one body serves the current strength, the full
// strength and the number of companies. A vassal without a knight leaves the field empty.
template <int32_t (cKnightData::*tCount)() const> const char16_t* GetKnightCount(int32_t row)
{
    const cKnightData* p = KnightOf(V(15));
    return p ? Number(row, (p->*tCount)()) : nullptr;
}
const char16_t* GetRegions(int32_t row) { return Counted(row, V(0), u"T_region_lower", u"T_regions"); }
const char16_t* GetKingdoms(int32_t row) { return Counted(row, V(0), u"T_kingdom_lower", u"T_kingdoms"); }
const char16_t* GetFiefs(int32_t row) { return Counted(row, V(0), u"T_fief_lower", u"T_fiefs"); }
const char16_t* GetCastles(int32_t row) { return Counted(row, V(0), u"T_castle_lower", u"T_castles"); }
const char16_t* GetCrowns(int32_t row) { return Counted(row, V(0), u"T_crown", u"T_crowns_lower"); }
const char16_t* GetBattleOutcome(int32_t row) { return Phrase(row, u"T_Battle_Outcome", 100); }
const char16_t* GetLootWon(int32_t row) { return V(19) == -1 ? nullptr : Phrase(row, u"T_Loot_Won", 100); }
const char16_t* GetKnightsLost(int32_t row)
{
    // One used slot among the ten is enough to show the phrase, and the used slots need not be the
    // first ones. Unused slots have to be -1: the start value 0 counts as a vassal ID and would
    // open the phrase.
    for (int32_t i = 20; i < 30; ++i)
        if (V(i) != -1)
            return Phrase(row, u"T_Knights_Lost", 2000);
    return nullptr;
}
// Just 1 counts as won; every other value reads as lost.
const char16_t* GetWonLost(int32_t) { return Text(V(18) == 1 ? u"T_Won" : u"T_Lost"); }
const char16_t* GetLootCrowns(int32_t row)
{
    // The test for -1 is needed here because Counted answers a negative value with the row's
    // previous text, which would show the loot of an earlier battle. A loot of 0 is still shown.
    return V(19) == -1 ? nullptr : Counted(row, V(19), u"T_crown", u"T_crowns_lower");
}
template <int32_t tKnight> const char16_t* GetKnightName(int32_t row)
{
    if (V(20 + tKnight) == -1)
        return nullptr;
    const cVassal* p = Vassal(V(20 + tKnight));
    // The line break belongs to the name, so knight fields placed side by side form one line per
    // knight and an empty slot leaves no blank line.
    return p ? Keep(row, WFormat(u"%s\n", p->GetName() ? p->GetName() : u"")) : nullptr;
}
const char16_t* GetKnightsCaptured(int32_t) { return V(30) > 0 ? Text(u"T_Knights_Captured") : nullptr; }
const char16_t* GetOrderType(int32_t) { return FromList(V(31), kOrders, 20); }
const char16_t* GetNationality(int32_t) { return FromList(V(32), kNationalities, 8); }
// The list starts at kind 2: a castle, kind 3, becomes index 1, T_Castle. Kinds 0 and 1 become
// negative and give no text.
const char16_t* GetBuildingType(int32_t) { return FromList(V(33) - 2, kBuildings, 8); }
const char16_t* GetUnitType(int32_t row)
{
    const cUnitType* p = gGame.m_pUnitTypes ? gGame.m_pUnitTypes->FindUnitTypeByID(V(34)) : nullptr;
    return p ? Keep(row, p->GetDisplayName()) : nullptr;
}
const char16_t* GetAbilityType(int32_t row)
{
    // Values outside 0..90 give no text. The ability's text goes through Phrase and not Text, so
    // fields inside it, such as {ability_level}, are replaced too.
    const char16_t* pKey = V(35) >= 0 && V(35) <= 90 ? GetAbilityNameKey(V(35), V(17)) : nullptr;
    return pKey ? Phrase(row, pKey, 2000) : nullptr;
}
const char16_t* GetArmyCompanies(int32_t row)
{
    // Without this test, -1 would reach Counted and bring back the number shown last time.
    return V(0) == -1 ? nullptr : Counted(row, V(0), u"T_company", u"T_companies");
}
const char16_t* GetPlayerInfoName(int32_t)
{
    const NetPlayerSlot* p = gGame.m_NetSession.GetPlayerSlot(V(36));
    return p ? p->GetName() : nullptr;
}
// The player name of online profile v[37].
const char16_t* GetProfilePlayerName(int32_t)
{
    // Static so that the returned pointer stays valid after the return; the next run of this
    // keyword replaces the text.
    static std::u16string s_Name;
    s_Name = GetGamespyInterface().GetProfileNick(V(37));
    return s_Name.empty() ? nullptr : s_Name.c_str();
}
const char16_t* GetVassalType(int32_t)
{
    const char16_t* pKey = GetVassalTypeKey(V(39));
    return pKey ? Text(pKey) : nullptr;
}
const char16_t* GetPowerLevel(int32_t)
{
    // The key depends on the vassal type as well as on the level, so values 39 and 40 have to be
    // set together.
    const char16_t* pKey = GetPowerLevelKey(V(39), V(40));
    return pKey ? Text(pKey) : nullptr;
}

// The order decides what a field means, because FindRow takes the first keyword that begins with
// the field's name. {player_housename} works because its row stands before the two longer
// player_housename_with_ keywords; placed after them, it would yield their text. A new row needs a
// higher kRowCount, which also sizes the row buffers, and has to stay before the end row, whose
// null keyword stops the search.
const PhraseKeywordTable::Row kRows[PhraseKeywordTable::kRowCount + 1] = {
    {0, u"version", GetVersion},
    {1, u"milestone", GetMilestone},
    {2, u"amount", GetNumberOf<0>},
    {3, u"percentage", GetPercentage},
    {4, u"cost", GetNumberOf<1>},
    {5, u"counter", GetCounter},
    {6, u"player_id", GetNumberOf<2>},
    {7, u"player_type", GetNothing},
    // Houses have no leader names of their own yet.
    {9, u"player_leadername", GetNothing},
    {8, u"player_housename", GetPlayerHouseName},
    {10, u"player_housename_with_title", GetHouseWithTitle},
    {11, u"player_housename_with_kingdom_title", GetNothing},
    {12, u"player_rank", GetPlayerRank},
    {13, u"other_player_id", GetNumberOf<3>},
    {14, u"other_player_type", GetNothing},
    {15, u"other_player_housename", GetOtherHouseName},
    {16, u"kingdom_id", GetNumberOf<4>},
    {17, u"kingdom_name", GetKingdomName},
    {18, u"kingdom_full_name", GetKingdomFullName},
    {19, u"region_id", GetNumberOf<5>},
    {20, u"region_editor_name", GetRegionEditorName},
    {21, u"region_full_name", GetRegionFullName},
    {35, u"parcel_id", GetNumberOf<7>},
    {36, u"parcel_name", GetParcelName},
    {37, u"parcel_efficiency", GetNothing},
    {38, u"parcel_mouse_info", GetParcelMouseInfo},
    {39, u"parcel_type", GetParcelType},
    {40, u"rating_type", GetRatingType},
    {51, u"agreement_type", GetNothing},
    {52, u"agreement_expires_in", GetNothing},
    {53, u"agreement_months", GetAgreementMonths},
    {59, u"seconds", GetSeconds},
    {60, u"minutes", GetMinutes},
    {62, u"goal_amount", GetGoalAmount},
    {63, u"goal_str", GetGoalStr},
    {64, u"vassal_name", GetVassalName},
    {65, u"merc_type", GetMercType},
    {66, u"vassal_power_level", GetVassalPowerLevel},
    {67, u"vassal_office_held", GetVassalNone},
    {69, u"vassal_requirements", GetVassalNone},
    {70, u"vassal_army", GetVassalNone},
    {71, u"vassal_size", GetKnightCount<&cKnightData::GetCurrentStrength>},
    {72, u"vassal_max_size", GetKnightCount<&cKnightData::GetFullStrength>},
    {73, u"vassal_companies", GetKnightCount<&cKnightData::GetTroopCompanyCount>},
    {74, u"regions", GetRegions},
    {75, u"kingdoms", GetKingdoms},
    {76, u"fiefs", GetFiefs},
    {77, u"castles", GetCastles},
    {78, u"crowns", GetCrowns},
    {79, u"max_amount", GetNumberOf<16>},
    {80, u"Battle_Outcome", GetBattleOutcome},
    {81, u"Loot_Won", GetLootWon},
    {82, u"Knights_Lost", GetKnightsLost},
    {83, u"won_lost", GetWonLost},
    {84, u"loot_crowns", GetLootCrowns},
    {85, u"knight0", GetKnightName<0>},
    {86, u"knight1", GetKnightName<1>},
    {87, u"knight2", GetKnightName<2>},
    {88, u"knight3", GetKnightName<3>},
    {89, u"knight4", GetKnightName<4>},
    {90, u"knight5", GetKnightName<5>},
    {91, u"knight6", GetKnightName<6>},
    {92, u"knight7", GetKnightName<7>},
    {93, u"knight8", GetKnightName<8>},
    {94, u"knight9", GetKnightName<9>},
    {95, u"knights_captured", GetKnightsCaptured},
    {96, u"ordertype", GetOrderType},
    {97, u"nationality", GetNationality},
    {98, u"buildingtype", GetBuildingType},
    {99, u"unittype", GetUnitType},
    {100, u"ability_type", GetAbilityType},
    {101, u"army_companies", GetArmyCompanies},
    {102, u"player_info_name", GetPlayerInfoName},
    {103, u"profile_player_name", GetProfilePlayerName},
    {104, u"ability_level", GetNumberOf<38>},
    {105, u"vassal_type", GetVassalType},
    {106, u"power_level", GetPowerLevel},
    {-1, nullptr, nullptr},
};
}  // namespace

const PhraseKeywordTable::Row* PhraseKeywordTable::GetRows() { return kRows; }

int32_t PhraseKeywordTable::FindRow(const char16_t* pName, int32_t n)
{
    for (int32_t row = 0; kRows[row].m_pKeyword; ++row)
    {
        // The name is a piece of the source text without a terminator, so n alone sets its length.
        // Case counts: {battle_outcome} does not find Battle_Outcome. A name longer than the
        // keyword cannot match.
        const std::u16string_view keyword(kRows[row].m_pKeyword);
        if (int32_t(keyword.size()) >= n && keyword.compare(0, size_t(n), pName, size_t(n)) == 0)
            return row;
    }
    return -1;
}

// Copies plain characters and replaces fields in a single pass. Inserted text is not scanned
// again, so a brace in a house or vassal name comes out as it is; a keyword whose text has fields
// of its own has to resolve them through Phrase.
bool PhraseKeywordTable::Substitute(const char16_t* pSource, char16_t* pOut, int32_t iCapacity)
{
    if (!pOut || iCapacity <= 0)
        return false;
    int32_t written = 0;
    // Stops: the output ends at what was written (full: at iCapacity - 1).
    const auto stop = [&]() {
        // With a capacity of 5 and the source "abcdef", five characters are written before the
        // sixth is refused; the terminator then replaces the fifth and leaves "abcd". When there
        // is room left, it goes right behind the last character.
        pOut[std::min(written, iCapacity - 1)] = 0;
        return false;
    };
    const auto put = [&](char16_t c) {
        if (written == iCapacity)
            return false;
        pOut[written++] = c;
        return true;
    };
    if (!pSource)
        return stop();
    for (const char16_t* p = pSource;; ++p)
    {
        if (*p != u'{')
        {
            // The terminator passes through put like any other character, so a text counts as
            // complete only if its end also fits: "abcd" fills a capacity of 5 exactly, and
            // "abcde" is cut.
            if (!put(*p))
                return stop();
            if (*p == 0)
                return true;
            continue;
        }
        const char16_t* pEnd = p + 1;
        while (*pEnd && *pEnd != u'}')
            ++pEnd;
        // An unclosed field ends the text at its brace: "Cost {cos" gives "Cost ".
        if (!*pEnd)
            return stop();
        // The length leaves out both braces: in "{cost}" the closing one is 5 characters after the
        // opening one, so 5 - 1 = 4.
        const int32_t row = FindRow(p + 1, int32_t(pEnd - p - 1));
        if (row < 0)
            return stop();
        // The text is copied out before another getter runs, which matters because resolved tokens
        // share a buffer that the next lookup may overwrite. A null text adds nothing and the scan
        // goes on.
        if (const char16_t* pText = kRows[row].m_pGetter(row))
            for (; *pText; ++pText)
                if (!put(*pText))
                    return stop();
        // Stops on the closing brace; the loop's own step then moves past it.
        p = pEnd;
    }
}

bool GetPhraseText(const char16_t* pKey, char16_t* pBuffer, int32_t iCapacity)
{
    if (!pBuffer || iCapacity <= 0)
        return false;
    const char16_t* pText = pKey ? ResolveTokenText(pKey) : nullptr;
    if (!pText)
    {
        // A capacity of 1 has room for the terminator alone, so the text is empty instead of a
        // space.
        pBuffer[0] = iCapacity > 1 ? u' ' : 0;
        if (iCapacity > 1)
            pBuffer[1] = 0;
        return false;
    }
    // The resolved text lives in a buffer the keywords' own lookups reuse.
    size_t n = 0;
    // A longer text is cut at the limit. If the cut falls inside a field, that field is no longer
    // closed and the output ends before it.
    while (n < size_t(PhraseKeywordTable::kMaxSourceChars) && pText[n])
        ++n;
    const std::u16string source(pText, n);
    ++g_iNesting;
    // The result is ignored on purpose of the contract: true means that the token had a text, and
    // a text that ended early is still shown as far as it got.
    PhraseKeywordTable::Substitute(source.c_str(), pBuffer, iCapacity);
    --g_iNesting;
    return true;
}

bool GetPhraseTextOrKey(const char16_t* pKey, char16_t* pBuffer, int32_t iCapacity)
{
    if (GetPhraseText(pKey, pBuffer, iCapacity))
        return true;
    if (pKey && iCapacity > 0)
    {
        // Replaces the space that GetPhraseText left. One place is kept for the terminator: the
        // key T_Won with a capacity of 5 is cut to min(5, 4) = 4 characters, "T_Wo".
        const size_t n = std::min(std::char_traits<char16_t>::length(pKey), size_t(iCapacity - 1));
        std::copy(pKey, pKey + n, pBuffer);
        pBuffer[n] = 0;
    }
    return false;
}

// ---------------------------------------------------------------------------
// script functions

namespace
{
// Includes the terminator, so phrases shown by scripts are cut to 199 characters.
constexpr int32_t kScriptPhraseChars = 200;

// A string operand, or null (error 14 for another type).
const char16_t* PopStringOperand(GSInterpreter* p) { return p->PopString(); }

// Returns a string of its own, since the local buffer ends with the call. The lookup's result is
// not checked, so an unknown token becomes a single space.
std::u16string PhraseOf(const char16_t* pKey)
{
    char16_t buffer[kScriptPhraseChars] = {};
    GetPhraseText(pKey, buffer, kScriptPhraseChars);
    return buffer;
}

// SetKeywordData: the keyword index (popped first), then the value.
int32_t SF_SetKeywordData(GSInterpreter* p)
{
    int32_t index = 0, value = 0;
    const bool bIndex = p->PopInteger(index);
    // The value is popped only after the index was read, so one test covers both operands. An
    // index outside the range is not reported; SetKeywordValue ignores it.
    const bool bValue = bIndex && p->PopInteger(value);
    if (!bValue)
    {
        p->ReportError(u"Set Keyword Data - no type");
        return 0;
    }
    SetKeywordValue(index, value);
    return 0;
}

// SetItemTextPhrase: the item's name (popped first), then the text token.
int32_t SF_SetItemTextPhrase(GSInterpreter* p)
{
    const char16_t* pName = PopStringOperand(p);
    // Copied before the next pop, so the name does not depend on how long the popped pointer stays
    // valid.
    const std::u16string name = pName ? pName : u"";
    const char16_t* pKey = pName ? PopStringOperand(p) : nullptr;
    if (!pKey)
    {
        p->ReportError(u"SetItemPhrase - Missing a parameter");
        return 0;
    }
    const std::u16string text = PhraseOf(pKey);
    // Without a dialog system or an item of that name, nothing is set and no script error is
    // raised.
    if (DlgItem* pItem = g_pDlgSys ? g_pDlgSys->FindItem(name.c_str(), false) : nullptr)
        pItem->SetText(text.c_str(), false, true);
    return 0;
}

// AddListItemPhrase: the row data (popped first), the text token, the list's name.
int32_t SF_AddListItemPhrase(GSInterpreter* p)
{
    int32_t data = 0;
    const bool bData = p->PopInteger(data);
    const char16_t* pKey = bData ? PopStringOperand(p) : nullptr;
    // Copied for the same reason as the item name in SF_SetItemTextPhrase: another operand is
    // popped before the key is used.
    const std::u16string key = pKey ? pKey : u"";
    const char16_t* pName = pKey ? PopStringOperand(p) : nullptr;
    if (!pName)
    {
        p->ReportError(u"AddListItemPhrase - Missing a parameter");
        return 0;
    }
    const std::u16string text = PhraseOf(key.c_str());
    DlgItem* pItem = g_pDlgSys ? g_pDlgSys->FindItem(pName, false) : nullptr;
    // The item's real type decides, as list boxes and combo boxes are added to through separate
    // classes. A missing item or one of another type is passed over without an error.
    if (auto* pList = dynamic_cast<DlgListbox*>(pItem))
        pList->AddItem(text.c_str(), data, true);
    else if (auto* pCombo = dynamic_cast<DlgCombobox*>(pItem))
        pCombo->AddItem(text.c_str(), data, true);
    return 0;
}
}  // namespace

const GSOperatorEntry g_PhraseFunctions[] = {
    {"SetKeywordData", SF_SetKeywordData},
    {"SetItemTextPhrase", SF_SetItemTextPhrase},
    {"AddListItemPhrase", SF_AddListItemPhrase},
    {nullptr, nullptr},
};

// Takes the script name from the enumerator itself, so renaming an enumerator also renames the
// constant that scripts use.
#define GS_CONSTANT(name) {#name, static_cast<int32_t>(name)}
// Not every role has a constant. Scripts can set the others by plain number, such as 4 for the
// kingdom, since SetKeywordData accepts any index from 0 to 40.
const GSConstantEntry g_PhraseConstants[] = {
    GS_CONSTANT(KEYWORD_DATA_AMOUNT),
    GS_CONSTANT(KEYWORD_DATA_COST),
    GS_CONSTANT(KEYWORD_DATA_PLAYER_ID),
    GS_CONSTANT(KEYWORD_DATA_OTHER_PLAYER_ID),
    GS_CONSTANT(KEYWORD_DATA_REGION_ID),
    GS_CONSTANT(KEYWORD_DATA_ESTATE_ID),
    GS_CONSTANT(KEYWORD_DATA_MUNI_ID),
    GS_CONSTANT(KEYWORD_DATA_AGREEMENT_TYPE),
    GS_CONSTANT(KEYWORD_DATA_AGREEMENT_MONTHS),
    GS_CONSTANT(KEYWORD_DATA_WON_STATUS),
    GS_CONSTANT(KEYWORD_DATA_INTERNET_GROUP_ID),
    GS_CONSTANT(KEYWORD_DATA_SECONDS),
    GS_CONSTANT(KEYWORD_DATA_VASSAL_ID),
    GS_CONSTANT(KEYWORD_DATA_MAX_AMOUNT),
    GS_CONSTANT(KEYWORD_DATA_PLAYER_INFO_INDEX),
    GS_CONSTANT(KEYWORD_DATA_GS_PROFILE_ID),
    {nullptr, 0},
};
#undef GS_CONSTANT
