/*
 * Turns scenario goals into yes-or-no tests on the running game and into text keys for the
 * interface. CreateMissionGoal picks the class; the fields then come either from ReadCell, one
 * table cell at a time, or from Load, which must read what the same class's Save wrote. The tests
 * look houses, regions, kingdoms and vassals up afresh on each call, so a goal holds only names
 * and IDs and no pointers into the world. Phrase getters return a key and, where the phrase needs
 * values, first put them into shared keyword slots, which a later getter may overwrite.
 */
#include "scenario/cMissionGoal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <strings.h>

#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "interface/PhraseKeywords.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

namespace
{
// The phrase keyword slots the goals fill.
constexpr int32_t kKeyAmount = 0;
constexpr int32_t kKeyHouse = 2;
constexpr int32_t kKeySeconds = 13;
constexpr int32_t kKeyCurrent = 16;

// Columns count from zero along the row that WriteRowStart begins: the SCENARIO_GOAL tag is 0 and
// the type is 1, so WIN or LOSE lands in 2. The writers and ReadCell must agree on these
// positions.
constexpr int32_t kColumnWin = 2;
constexpr int32_t kColumnSubType = 3;
constexpr int32_t kColumnNumber = 4;
constexpr int32_t kColumnText = 5;
constexpr int32_t kColumnHouse = 6;
constexpr int32_t kColumnGroup = 7;
constexpr int32_t kColumnExtra = 8;

// A decimal cell read as the C runtime's atoi does, kept inside 32 bits.
int32_t CellToInt(const char* cell)
{
    errno = 0;
    // strtoll stops at the first character that is not a digit and gives 0 when there is none.
    // Reading 64 bits first lets the clamp see values too large for the result: "3000000000"
    // becomes 2147483647 instead of wrapping negative.
    const long long v = std::strtoll(cell, nullptr, 10);
    return int32_t(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// Decodes code page 1252 and cuts the result to kMaxTextChars UTF-16 units. House and region cells
// pass through here as well, so an overlong name is looked up in its shortened form.
std::u16string CellToText(const char* cell)
{
    std::u16string text = Cp1252ToU16(cell);
    if (text.size() > cMissionGoal::kMaxTextChars)
        text.resize(cMissionGoal::kMaxTextChars);
    return text;
}

void AppendInt(std::string& text, int32_t v) { text += std::to_string(v); }

// The fraction of a second is dropped: 103 ticks of 0.25 seconds make 25.75, which gives 25.
int32_t ElapsedSeconds() { return int32_t(double(GetServerGame().m_iTick) * gGame.m_Clock.m_dSecondsPerTick); }

// A missing region list, a null name and an unknown name all give null, so callers need just one
// test. A goal without text can therefore pass its text straight in.
cRegion* FindRegion(const char16_t* name)
{
    cRegionList* regions = gGame.GetRegionList();
    return regions && name ? regions->FindRegionByName(name) : nullptr;
}

cKingdom* FindKingdom(const char16_t* name)
{
    cKingdomList* kingdoms = gGame.GetKingdomList();
    return kingdoms && name ? kingdoms->FindKingdomByName(name) : nullptr;
}

int32_t DefinedRegionCount()
{
    const cRegionList* regions = gGame.GetRegionList();
    return regions ? int32_t(regions->GetDefined().size()) : 0;
}

int32_t DefinedKingdomCount()
{
    const cKingdomList* kingdoms = gGame.GetKingdomList();
    return kingdoms ? int32_t(kingdoms->GetDefined().size()) : 0;
}

// A null player counts as holding nothing, which lets the status getters pass a house that does
// not exist. kind indexes the array directly and must lie in 0 to kParcelKinds - 1.
int32_t CountHouseParcels(const cPlayer* player, int32_t kind)
{
    if (!player)
        return 0;
    int32_t counts[cPlayer::kParcelKinds];
    player->CountParcelsByKind(counts);
    return counts[kind];
}

const cVassal* FindVassal(int32_t id) { return g_pVassalSystem ? g_pVassalSystem->FindVassal(id) : nullptr; }

// The counting test shared by the kingdom and region goals.
bool CountingTest(int32_t subType, bool bWin, int32_t owned, int32_t defined, int32_t number, bool named,
                  int32_t namedOwner, int32_t house)
{
    // The two sides of the amount test overlap: with number 3 and 3 owned, both "at least 3" and
    // "at most 3" hold. For a named target that was not found, neither side holds, so a misspelt
    // name can neither win nor lose.
    switch (subType)
    {
    case cMissionGoal::SUBKIND_ANY: return bWin ? owned > 0 : owned < 1;
    case cMissionGoal::SUBKIND_ALL: return bWin ? owned == defined : owned != defined;
    case cMissionGoal::SUBKIND_AMOUNT: return bWin ? owned >= number : owned <= number;
    case cMissionGoal::SUBKIND_ONE: return named && (bWin ? namedOwner == house : namedOwner != house);
    default: return false;
    }
}

// The name, briefing and status keys of the counting kinds by sub-kind.
const char16_t* BySubType(int32_t subType, const char16_t* const (&keys)[4])
{
    // Sub-kinds come unchecked from a table cell or a save, so the range test guards the array
    // access. Each key array must be ordered by the numeric value of the sub-kinds.
    return subType >= 0 && subType < 4 ? keys[subType] : nullptr;
}
}

// ---- base

void cMissionGoal::SetText(const char16_t* p)
{
    // The flag keeps "no text" apart from an empty text, since m_Text is empty in both cases.
    m_bHasText = p != nullptr;
    m_Text = p ? p : u"";
}

// A negative number means no house; ReadCell stores -1 when it cannot find the name.
const cPlayer* cMissionGoal::GetHouse(int32_t house) const { return house >= 0 ? gGame.GetPlayer(house) : nullptr; }

// Writes columns 0 to 3 and the tab after them, so the caller goes on directly with the contents
// of the number cell.
void cMissionGoal::WriteRowStart(std::string& text) const
{
    text += "SCENARIO_GOAL\t";
    AppendInt(text, GetTypeID());
    text += m_iWin ? "\tWIN\t" : "\tLOSE\t";
    AppendInt(text, m_iSubType);
    text += '\t';
}

void cMissionGoal::WriteHouseCell(std::string& text) const
{
    // The tab follows even when there is no name to write; without it the group would slide into
    // the house column on reading.
    if (const char16_t* name = cPlayer::GetDisplayName(GetHouse(m_iHouse)))
        text += U16ToCp1252(name);
    text += '\t';
}

void cMissionGoal::WriteScenarioRecord(std::string& text) const
{
    // A goal with sub-type 2, number 5, no text, no house name and group 1 ends in the cells 2, 5,
    // empty, empty, 1. The empty cells keep columns 4 to 7 where ReadCell expects them.
    WriteRowStart(text);
    AppendInt(text, m_iNumber);
    text += '\t';
    if (m_bHasText)
        text += U16ToCp1252(m_Text);
    text += '\t';
    WriteHouseCell(text);
    AppendInt(text, m_iGroup);
    text += "\r\n";
}

void cMissionGoal::ReadCell(const char* cell, int32_t column)
{
    // A null cell leaves the field as it was. An empty cell is different: it sets a numeric field
    // to 0.
    if (!cell)
        return;
    switch (column)
    {
    // Every word other than WIN, in whatever case, makes this a losing goal.
    case kColumnWin: m_iWin = strcasecmp(cell, "WIN") == 0 ? 1 : 0; break;
    case kColumnSubType: m_iSubType = CellToInt(cell); break;
    case kColumnNumber: m_iNumber = CellToInt(cell); break;
    case kColumnText:
        // An empty cell is the writer's form of no text.
        if (*cell)
            SetText(CellToText(cell).c_str());
        else
            SetText(nullptr);
        break;
    case kColumnHouse:
    {
        // The name is resolved to a player ID at once, so the players must exist before the goal
        // rows are read. An unknown name leaves -1, and the tests in these classes that require an
        // existing house then stay false.
        const cPlayer* house = gGame.FindPlayerByName(CellToText(cell).c_str());
        m_iHouse = house ? house->GetPlayerId() : -1;
        break;
    }
    case kColumnGroup: m_iGroup = CellToInt(cell); break;
    default: break;
    }
}

void cMissionGoal::SaveHead(cByteWriter& out) const
{
    // The order must match LoadHead. Neither the type nor m_iWin is stored here, so loading does
    // not restore them; they have to be settled when the goal object is made.
    out.WriteS32(m_iSubType);
    out.WriteS32(m_iHouse);
    out.WriteS32(m_iGroup);
}

bool cMissionGoal::LoadHead(cByteReader& in, int32_t saveVersion)
{
    in.ReadS32(m_iSubType);
    // Saves older than kHouseGroupSaveVersion hold only the sub-type here. Reading house and group
    // regardless would consume the bytes of the fields that follow; skipping them leaves both
    // members at the values they had.
    if (saveVersion >= kHouseGroupSaveVersion)
    {
        in.ReadS32(m_iHouse);
        in.ReadS32(m_iGroup);
    }
    return !in.Failed();
}

void cMissionGoal::Save(cByteWriter& out) const
{
    SaveHead(out);
    out.WriteText(GetText());
    out.WriteS32(m_iNumber);
}

bool cMissionGoal::Load(cByteReader& in, int32_t saveVersion)
{
    // A false return does not mean an untouched goal: the head, and possibly the number, may have
    // been overwritten by then. Only the text waits until all reads have succeeded.
    if (!LoadHead(in, saveVersion))
        return false;
    std::u16string text;
    bool present = false;
    if (!in.ReadText(text, present) || !in.ReadS32(m_iNumber))
        return false;
    SetText(present ? text.c_str() : nullptr);
    return true;
}

// ---- kingdoms and regions

namespace
{
// What a counting goal counts for a house: its holdings, the defined ones, and
// the named one's owner.
struct sHoldings
{
    int32_t owned = 0, defined = 0;
    bool named = false;
    int32_t namedOwner = -1;
};

sHoldings KingdomHoldings(const cPlayer* player, const char16_t* name)
{
    // The braces below fill sHoldings by position, so their order must follow its fields. A null
    // player still gets the defined count and the named owner, which the status phrase can show.
    const cKingdom* named = FindKingdom(name);
    return {player ? int32_t(player->GetOwnedKingdoms().size()) : 0, DefinedKingdomCount(), named != nullptr,
            named ? named->m_iOwner : -1};
}

sHoldings RegionHoldings(const cPlayer* player, const char16_t* name)
{
    const cRegion* named = FindRegion(name);
    return {player ? int32_t(player->GetOwnedRegions().size()) : 0, DefinedRegionCount(), named != nullptr,
            named ? named->m_iOwner : -1};
}

// The status of a counting goal; bMet its own test.
const char16_t* CountingStatus(int32_t subType, int32_t number, const sHoldings& h, bool bMet, const char16_t* allKey)
{
    switch (subType)
    {
    case cMissionGoal::SUBKIND_ANY: return bMet ? u"T_Yes" : u"T_No";
    case cMissionGoal::SUBKIND_ALL:
    case cMissionGoal::SUBKIND_AMOUNT:
        // Both sub-kinds show "owned against wanted" and differ in the second figure. With 3
        // owned, 7 defined and number 5, all fills in 7 and 3, while amount fills in 5 and 3.
        SetKeywordValue(kKeyAmount, subType == cMissionGoal::SUBKIND_ALL ? h.defined : number);
        SetKeywordValue(kKeyCurrent, h.owned);
        return allKey;
    // Shows whoever owns the named place now, which need not be the goal's house; -1 goes in when
    // the name was not found.
    case cMissionGoal::SUBKIND_ONE: SetKeywordValue(kKeyHouse, h.namedOwner); return u"T_PHRASE_Player_Housename";
    default: return nullptr;
    }
}

const char16_t* CountingBriefing(int32_t subType, int32_t number, const char16_t* const (&keys)[4])
{
    // Only the amount sub-kind has a figure to show; the others leave the slot as the last getter
    // set it.
    if (subType == cMissionGoal::SUBKIND_AMOUNT)
        SetKeywordValue(kKeyAmount, number);
    return BySubType(subType, keys);
}
}

bool cKingdomGoal::IsMet(int32_t house, bool bWin) const
{
    const cPlayer* player = GetHouse(house);
    // A goal speaks for its own house alone. Asked about another one it answers false to both the
    // winning and the losing question, so false is not proof of the opposite.
    if (house != m_iHouse || !player)
        return false;
    const sHoldings h = KingdomHoldings(player, GetText());
    return CountingTest(m_iSubType, bWin, h.owned, h.defined, m_iNumber, h.named, h.namedOwner, house);
}

const char16_t* cKingdomGoal::GetNamePhrase() const
{
    static constexpr const char16_t* kKeys[4] = {u"T_PHRASE_control_any_kingdom", u"T_PHRASE_control_all_kingdoms",
                                                 u"T_PHRASE_control_n_kingdoms", u"T_PHRASE_control_str_kingdom"};
    return BySubType(m_iSubType, kKeys);
}

const char16_t* cKingdomGoal::GetBriefingPhrase() const
{
    static constexpr const char16_t* kKeys[4] = {u"T_Control_One_Kingdom", u"T_Control_All_Kingdoms",
                                                 u"T_PHRASE_BT_Control_N_Kingdoms", u"T_PHRASE_BT_Control_str_Kingdom"};
    return CountingBriefing(m_iSubType, m_iNumber, kKeys);
}

const char16_t* cKingdomGoal::GetStatusPhrase() const
{
    return CountingStatus(m_iSubType, m_iNumber, KingdomHoldings(GetHouse(m_iHouse), GetText()), IsMetAsListed(),
                          u"T_PHRASE_ST_Control_All_Kingdoms");
}

bool cRegionGoal::IsMet(int32_t house, bool bWin) const
{
    const cPlayer* player = GetHouse(house);
    if (house != m_iHouse || !player)
        return false;
    // The same path as for kingdoms, with the region list and the player's owned regions as the
    // source of the counts.
    const sHoldings h = RegionHoldings(player, GetText());
    return CountingTest(m_iSubType, bWin, h.owned, h.defined, m_iNumber, h.named, h.namedOwner, house);
}

const char16_t* cRegionGoal::GetNamePhrase() const
{
    static constexpr const char16_t* kKeys[4] = {u"T_PHRASE_control_any_region", u"T_PHRASE_control_all_regions",
                                                 u"T_PHRASE_control_n_regions", u"T_PHRASE_control_str_region"};
    return BySubType(m_iSubType, kKeys);
}

const char16_t* cRegionGoal::GetBriefingPhrase() const
{
    static constexpr const char16_t* kKeys[4] = {u"T_Control_One_Region", u"T_Control_All_Regions",
                                                 u"T_PHRASE_BT_Control_N_Regions", u"T_PHRASE_BT_Control_str_Region"};
    return CountingBriefing(m_iSubType, m_iNumber, kKeys);
}

const char16_t* cRegionGoal::GetStatusPhrase() const
{
    return CountingStatus(m_iSubType, m_iNumber, RegionHoldings(GetHouse(m_iHouse), GetText()), IsMetAsListed(),
                          u"T_PHRASE_ST_Control_All_Regions");
}

// ---- castles

void cCastleGoal::WriteScenarioRecord(std::string& text) const
{
    WriteRowStart(text);
    // The number cell stays in the row but empty, which keeps the text in column 5.
    text += '\t';   // no number
    if (m_bHasText)
        text += U16ToCp1252(m_Text);
    text += '\t';
    WriteHouseCell(text);
    AppendInt(text, m_iGroup);
    text += "\r\n";
}

void cCastleGoal::ReadCell(const char* cell, int32_t column)
{
    // The number column is dropped so that its empty cell does not set m_iNumber to 0.
    if (column != kColumnNumber)
        cMissionGoal::ReadCell(cell, column);
}

void cCastleGoal::Save(cByteWriter& out) const
{
    // No number is stored, unlike in the base class. Save and Load are overridden as a pair for
    // that reason: the base Load would read four bytes belonging to the next record.
    SaveHead(out);
    out.WriteText(GetText());
}

bool cCastleGoal::Load(cByteReader& in, int32_t saveVersion)
{
    if (!LoadHead(in, saveVersion))
        return false;
    std::u16string text;
    bool present = false;
    if (!in.ReadText(text, present))
        return false;
    SetText(present ? text.c_str() : nullptr);
    return true;
}

bool cCastleGoal::IsMet(int32_t house, bool bWin) const
{
    if (house != m_iHouse || !GetHouse(house))
        return false;
    const cRegion* region = FindRegion(GetText());
    // Without a castle on the region's estate parcel neither side can hold, whoever owns the
    // region. Past this line the region's owner stands for the castle's owner.
    if (!region || !region->m_pEstateParcel || region->m_pEstateParcel->GetKind() != cServerResourceParcel::KIND_CASTLE)
        return false;
    return bWin ? region->m_iOwner == house : region->m_iOwner != house;
}

const char16_t* cCastleGoal::GetStatusPhrase() const
{
    if (m_iSubType == SUBKIND_AMOUNT)
    {
        SetKeywordValue(kKeyCurrent, CountHouseParcels(GetHouse(m_iHouse), cServerResourceParcel::KIND_CASTLE));
        return u"T_PHRASE_ST_Control_All_Castles";
    }
    if (m_iSubType == SUBKIND_ONE)
    {
        const cRegion* region = FindRegion(GetText());
        SetKeywordValue(kKeyHouse, IsMetAsListed() ? m_iHouse : region ? region->m_iOwner : -1);
        return u"T_PHRASE_Player_Housename";
    }
    return nullptr;
}

const char16_t* cBuildCastleGoal::GetNamePhrase() const
{
    return m_iSubType == SUBKIND_AMOUNT ? u"T_PHRASE_build_n_castles"
           : m_iSubType == SUBKIND_ONE  ? u"T_PHRASE_build_castle_in_str_region"
                                        : nullptr;
}

const char16_t* cBuildCastleGoal::GetBriefingPhrase() const
{
    return m_iSubType == SUBKIND_AMOUNT ? u"T_PHRASE_BT_Control_N_Castles"
           : m_iSubType == SUBKIND_ONE  ? u"T_PHRASE_BT_Control_str_Castle"
                                        : nullptr;
}

const char16_t* cControlCastleGoal::GetNamePhrase() const
{
    return m_iSubType == SUBKIND_ONE ? u"T_PHRASE_control_castle_in_str_region" : nullptr;
}

const char16_t* cControlCastleGoal::GetBriefingPhrase() const
{
    return m_iSubType == SUBKIND_ONE ? u"T_PHRASE_BT_Control_str_Castle" : nullptr;
}

const char16_t* cControlCastleGoal::GetStatusPhrase() const
{
    // Keeps the base class from answering for the amount sub-kind, for which this goal has no name
    // or briefing either.
    return m_iSubType == SUBKIND_ONE ? cCastleGoal::GetStatusPhrase() : nullptr;
}

// ---- time

bool cTimeGoal::IsMet(int32_t house, bool bWin) const
{
    if (house != m_iHouse || !GetHouse(house))
        return false;
    // The number is in minutes: 30 gives a limit of 1800 seconds. The product needs 64 bits,
    // because 40000000 minutes are already 2400000000 seconds, more than an int32_t can hold.
    const int64_t limit = int64_t(m_iNumber) * 60;
    const int64_t elapsed = ElapsedSeconds();
    return bWin ? elapsed >= limit : elapsed <= limit;
}

const char16_t* cTimeGoal::GetNamePhrase() const { return u"T_PHRASE_Time_of_n_"; }

const char16_t* cTimeGoal::GetBriefingPhrase() const
{
    // Clamped before the cast for the same reason: 40000000 minutes are shown as 2147483647
    // seconds, not as a negative time.
    SetKeywordValue(kKeySeconds, int32_t(std::clamp<int64_t>(int64_t(m_iNumber) * 60, INT32_MIN, INT32_MAX)));
    return u"T_PHRASE_BT_Time_n_minutes";
}

const char16_t* cTimeGoal::GetStatusPhrase() const
{
    // An end time of zero or more replaces the running clock, so the remaining time stands still
    // from then on. With number 30, 1500 seconds elapsed leave 300, and 2000 leave 0 rather than
    // -200.
    const int64_t elapsed = g_dGameEndTime >= 0.0 ? int64_t(g_dGameEndTime) : int64_t(ElapsedSeconds());
    const int64_t left = std::max<int64_t>(0, int64_t(m_iNumber) * 60 - elapsed);
    SetKeywordValue(kKeySeconds, int32_t(std::min<int64_t>(left, INT32_MAX)));
    return u"T_PHRASE_ST_Time_Remaining";
}

// ---- houses

bool cHouseGoal::IsMet(int32_t house, bool bWin) const
{
    if (house != m_iHouse || !GetHouse(house))
        return false;
    const cPlayer* target = GetText() ? gGame.FindPlayerByName(GetText()) : nullptr;
    if (!target || target->IsInGame())
        return false;
    // The target is out of the game here. The winning side asks nothing more, whoever conquered
    // it; the losing side also requires that the conqueror is not this house.
    return bWin || target->GetConqueredBy() != house;
}

bool cHouseGoal::IsMetByHouse(int32_t house, bool bWin) const
{
    // Only the winning side is stricter than IsMet: the house must have conquered the target
    // itself. If house 3 conquered the target of a goal held by house 1, IsMet is true for house 1
    // and this is false.
    if (!bWin)
        return IsMet(house, bWin);
    if (house != m_iHouse || !GetHouse(house))
        return false;
    const cPlayer* target = GetText() ? gGame.FindPlayerByName(GetText()) : nullptr;
    return target && !target->IsInGame() && target->GetConqueredBy() == house;
}

const char16_t* cHouseGoal::GetNamePhrase() const
{
    static constexpr const char16_t* kKeys[4] = {u"T_PHRASE_defeat_any_house", u"T_PHRASE_defeat_all_houses",
                                                 u"T_PHRASE_defeat_n_houses", u"T_PHRASE_defeat_str_house"};
    return BySubType(m_iSubType, kKeys);
}

const char16_t* cHouseGoal::GetBriefingPhrase() const
{
    return m_iSubType == SUBKIND_ONE ? u"T_PHRASE_BT_House_Goal" : nullptr;
}

const char16_t* cHouseGoal::GetStatusPhrase() const
{
    if (m_iSubType != SUBKIND_ONE)
        return nullptr;
    return IsMetByHouse(m_iHouse, m_iWin != 0) ? u"T_Slain" : u"T_Alive";
}

// ---- ratings

int32_t cRatingGoal::RatingLevel(int32_t house) const
{
    return g_pRatingSystem ? g_pRatingSystem->GetRatingLevel(house, m_iRatingType) : 0;
}

bool cRatingGoal::IsMet(int32_t house, bool bWin) const
{
    // The rating system is checked here although RatingLevel copes without it: its fallback of 0
    // would become level 1 below and could meet a goal of number 1.
    if (house != m_iHouse || !GetHouse(house) || !g_pRatingSystem)
        return false;
    // Stored levels start at 0 and the goal's number at 1, so a stored level of 2 satisfies a
    // number of 3.
    const int32_t level = RatingLevel(house) + 1;
    return bWin ? level >= m_iNumber : level <= m_iNumber;
}

const char16_t* cRatingGoal::GetStatusPhrase() const
{
    // Shifted by one as in IsMet, so that the figure shown can be compared with the goal's number.
    SetKeywordValue(kKeyAmount, RatingLevel(m_iHouse) + 1);
    return u"T_KeyStringAmount";
}

const char16_t* cChivalryGoal::GetNamePhrase() const { return u"T_PHRASE_Chivalry_of_n_"; }
const char16_t* cChivalryGoal::GetBriefingPhrase() const { return u"T_PHRASE_BT_Chivalry_Level"; }
const char16_t* cChristianityGoal::GetNamePhrase() const { return u"T_PHRASE_Christianity_of_n_"; }
const char16_t* cChristianityGoal::GetBriefingPhrase() const { return u"T_PHRASE_BT_Christianity_Level"; }
const char16_t* cHonorGoal::GetNamePhrase() const { return u"T_PHRASE_Honor_of_n_"; }
const char16_t* cHonorGoal::GetBriefingPhrase() const { return u"T_PHRASE_BT_Honor_Level"; }

// ---- treasury and fiefs

bool cTreasuryGoal::IsMet(int32_t house, bool bWin) const
{
    const cPlayer* player = GetHouse(house);
    if (house != m_iHouse || !player)
        return false;
    // The limit itself belongs to both sides: with number 500, a treasury of exactly 500 meets
    // either one.
    return bWin ? player->GetTreasury() >= m_iNumber : player->GetTreasury() <= m_iNumber;
}

const char16_t* cTreasuryGoal::GetNamePhrase() const { return u"T_PHRASE_Treasury_of_n"; }

const char16_t* cTreasuryGoal::GetBriefingPhrase() const
{
    SetKeywordValue(kKeyAmount, m_iNumber);
    return u"T_PHRASE_BT_N_Crowns";
}

const char16_t* cTreasuryGoal::GetStatusPhrase() const
{
    const cPlayer* player = GetHouse(m_iHouse);
    // A goal whose house is not found shows an empty treasury instead of reading through a null
    // player.
    SetKeywordValue(kKeyCurrent, player ? player->GetTreasury() : 0);
    SetKeywordValue(kKeyAmount, m_iNumber);
    return u"T_PHRASE_ST_Current_Treasury";
}

bool cFiefGoal::IsMet(int32_t house, bool bWin) const
{
    const cPlayer* player = GetHouse(house);
    if (house != m_iHouse || !player)
        return false;
    const int32_t fiefs = CountHouseParcels(player, cServerResourceParcel::KIND_FIEF);
    return bWin ? fiefs >= m_iNumber : fiefs <= m_iNumber;
}

const char16_t* cFiefGoal::GetNamePhrase() const { return u"T_PHRASE_Control_n_fiefs"; }

const char16_t* cFiefGoal::GetBriefingPhrase() const
{
    SetKeywordValue(kKeyAmount, m_iNumber);
    return u"T_PHRASE_BT_Control_n_Fiefs";
}

const char16_t* cFiefGoal::GetStatusPhrase() const
{
    SetKeywordValue(kKeyAmount, m_iNumber);
    SetKeywordValue(kKeyCurrent, CountHouseParcels(GetHouse(m_iHouse), cServerResourceParcel::KIND_FIEF));
    return u"T_PHRASE_ST_Control_All_Fiefs";
}

// ---- the scenario script

void cIEScriptGoal::WriteScenarioRecord(std::string& text) const
{
    WriteRowStart(text);
    // The first tab closes the number and the second an empty text. WriteHouseCell adds its own
    // tab, so the group cell at the end of the row is empty.
    text += "0\t\t";   // number 0, no text
    WriteHouseCell(text);
    text += "\r\n";
}

void cIEScriptGoal::ReadCell(const char* cell, int32_t column)
{
    // Sub-type, number, text and group in the row are ignored; those members keep the values they
    // had.
    if (column == kColumnWin || column == kColumnHouse)
        cMissionGoal::ReadCell(cell, column);
}

void cIEScriptGoal::Save(cByteWriter& out) const { SaveHead(out); }

bool cIEScriptGoal::Load(cByteReader& in, int32_t saveVersion) { return LoadHead(in, saveVersion); }

bool cIEScriptGoal::IsMet(int32_t house, bool bWin) const
{
    if (house != m_iHouse || !GetHouse(house))
        return false;
    const cScriptInterface& script = GetScriptInterface();
    return bWin ? script.IsScriptGoalComplete() && !script.IsScriptGoalFailed() : script.IsScriptGoalComplete();
}

const char16_t* cIEScriptGoal::GetNamePhrase() const { return u"T_Phrase_finish_tutorial"; }
const char16_t* cIEScriptGoal::GetBriefingPhrase() const { return u"T_Phrase_finish_tutorial"; }

// ---- vassals

bool cKillVassalGoal::IsMet(int32_t house, bool /*bWin*/) const
{
    if (house != m_iHouse || !GetHouse(house))
        return false;
    // The number is a vassal ID here, not an amount. The vassal must be found and flagged dead;
    // outside battle scenarios its killer must also be this house, while in a battle any death
    // counts. The win flag makes no difference.
    const cVassal* vassal = FindVassal(m_iNumber);
    return vassal && (vassal->m_iFlags & cVassal::FLAG_DEAD) != 0 &&
           (gScenarioType == eScenarioType_Battle || vassal->m_iKilledBy == house);
}

const char16_t* cKillVassalGoal::GetNamePhrase() const { return u"T_PHRASE_Goal_Kill_Vassal_n"; }
const char16_t* cKillVassalGoal::GetBriefingPhrase() const { return u"T_PHRASE_BT_Kill_Vassal_Goal"; }

const char16_t* cKillVassalGoal::GetStatusPhrase() const
{
    // An unknown ID gives no status at all, so that a vassal that cannot be found is not reported
    // as alive.
    if (!FindVassal(m_iNumber))
        return nullptr;
    return IsMetAsListed() ? u"T_Slain" : u"T_Alive";
}

bool cPossessVassalGoal::IsMet(int32_t house, bool /*bWin*/) const
{
    if (house != m_iHouse || !GetHouse(house))
        return false;
    const cVassal* vassal = FindVassal(m_iNumber);
    return vassal && vassal->m_iPlayerID == house;
}

const char16_t* cPossessVassalGoal::GetNamePhrase() const { return u"T_PHRASE_Goal_Possess_Vassal_n"; }
const char16_t* cPossessVassalGoal::GetBriefingPhrase() const { return u"T_PHRASE_BT_Posses_Vassal_Goal"; }

const char16_t* cPossessVassalGoal::GetStatusPhrase() const
{
    const cVassal* vassal = FindVassal(m_iNumber);
    if (!vassal)
        return nullptr;
    // The order gives four results: no status for an unknown vassal, T_Unavailable while the goal
    // is not met, no status for a possessed one that IsHouseVassal rejects, and otherwise the
    // owner's house name.
    if (!IsMetAsListed())
        return u"T_Unavailable";
    if (!vassal->IsHouseVassal())
        return nullptr;
    SetKeywordValue(kKeyHouse, vassal->m_iPlayerID);
    return u"T_PHRASE_Player_Housename";
}

// ---- battles

void cBattleGoal::ReadCell(const char* cell, int32_t column)
{
    // Column 8 lies beyond what the base class reads, so it is taken here, with its own null check
    // because the base's is bypassed.
    if (column == kColumnExtra)
    {
        if (cell)
            m_iExtra = CellToInt(cell);
    }
    else
        cMissionGoal::ReadCell(cell, column);
}

void cBattleGoal::Save(cByteWriter& out) const { SaveHead(out); }

bool cBattleGoal::Load(cByteReader& in, int32_t saveVersion) { return LoadHead(in, saveVersion); }

const char16_t* cGenericWinBattleGoal::GetBriefingPhrase() const { return u"T_GenericBattleVictoryBreifText"; }
const char16_t* cGenericWinBattleGoal::GetStatusPhrase() const { return u"T_GenericBattleVictoryStatusText"; }

// ---- X of Y regions

void cControlXOfYRegionsGoal::ReadCell(const char* cell, int32_t column)
{
    if (!cell)
        return;
    // The number cell goes to m_iRequired, leaving m_iNumber alone. From column 8 on, each cell
    // names one region and adds its ID, so the regions must be defined before the row is read.
    // Names not found are left out, which also lowers the total shown in the phrases.
    if (column == kColumnNumber)
        m_iRequired = CellToInt(cell);
    else if (column >= kColumnExtra)
    {
        if (const cRegion* region = FindRegion(CellToText(cell).c_str()))
            m_Regions.push_back(region->m_iId);
    }
    else if (column != kColumnText)
        cMissionGoal::ReadCell(cell, column);
}

void cControlXOfYRegionsGoal::Save(cByteWriter& out) const
{
    SaveHead(out);
    out.WriteS32(m_iRequired);
    // The count precedes the IDs because Load needs it to know how many to read.
    out.WriteS32(int32_t(m_Regions.size()));
    for (int32_t id : m_Regions)
        out.WriteS32(id);
}

bool cControlXOfYRegionsGoal::Load(cByteReader& in, int32_t saveVersion)
{
    int32_t required = 0, count = 0;
    if (!LoadHead(in, saveVersion) || !in.ReadS32(required) || !in.ReadS32(count))
        return false;
    // Each ID takes four bytes: a count beyond the bytes left is a damaged record.
    if (count < 0 || size_t(count) > in.Remaining() / 4)
        return false;
    // Allocated only once the count is known to fit: with 10 bytes left, at most 2 IDs are
    // accepted. Reading into locals keeps the previous list and required number when the record
    // breaks off, although the head has been replaced by then.
    std::vector<int32_t> regions(size_t(count), 0);
    for (int32_t& id : regions)
        in.ReadS32(id);
    if (in.Failed())
        return false;
    m_iRequired = required;
    m_Regions = std::move(regions);
    return true;
}

int32_t cControlXOfYRegionsGoal::CountOwned(int32_t house) const
{
    const cPlayer* player = GetHouse(house);
    if (!player)
        return 0;
    const std::vector<int32_t>& owned = player->GetOwnedRegions();
    // Counts entries of the goal's list, not distinct regions: an ID listed twice counts twice
    // when it is owned.
    return int32_t(std::count_if(m_Regions.begin(), m_Regions.end(), [&](int32_t id) {
        return std::find(owned.begin(), owned.end(), id) != owned.end();
    }));
}

bool cControlXOfYRegionsGoal::IsMet(int32_t house, bool /*bWin*/) const
{
    if (house != m_iHouse || !GetHouse(house))
        return false;
    // A required number of 0 or less is met as soon as the house exists, even with an empty list.
    return CountOwned(house) >= m_iRequired;
}

const char16_t* cControlXOfYRegionsGoal::GetNamePhrase() const
{
    // The name shows the target: 3 required out of 5 listed regions fills in 3 and 5.
    SetKeywordValue(kKeyAmount, m_iRequired);
    SetKeywordValue(kKeyCurrent, int32_t(m_Regions.size()));
    return u"T_BT_ControlXofYRegions";
}

const char16_t* cControlXOfYRegionsGoal::GetStatusPhrase() const
{
    // The status uses the same two slots, but the amount is now what the house owns. With 2 of the
    // 5 regions held it fills in 2 and 5, so the values left by the name phrase cannot be reused.
    SetKeywordValue(kKeyCurrent, int32_t(m_Regions.size()));
    SetKeywordValue(kKeyAmount, CountOwned(m_iHouse));
    return u"T_ST_ControlXofYRegions";
}

// ---- making goals

cMissionGoal* CreateMissionGoal(int32_t type, bool win)
{
    // The caller owns the returned goal. An unknown type gives null, which has to be checked
    // because the type may come from data.
    cMissionGoal* goal = nullptr;
    switch (type)
    {
    case cMissionGoal::TYPE_KINGDOM: goal = new cKingdomGoal; break;
    case cMissionGoal::TYPE_REGION: goal = new cRegionGoal; break;
    case cMissionGoal::TYPE_BUILD_CASTLE: goal = new cBuildCastleGoal; break;
    case cMissionGoal::TYPE_CONTROL_CASTLE: goal = new cControlCastleGoal; break;
    case cMissionGoal::TYPE_TIME: goal = new cTimeGoal; break;
    case cMissionGoal::TYPE_HOUSE: goal = new cHouseGoal; break;
    case cMissionGoal::TYPE_CHIVALRY: goal = new cChivalryGoal; break;
    case cMissionGoal::TYPE_CHRISTIANITY: goal = new cChristianityGoal; break;
    case cMissionGoal::TYPE_HONOR: goal = new cHonorGoal; break;
    case cMissionGoal::TYPE_TREASURY: goal = new cTreasuryGoal; break;
    case cMissionGoal::TYPE_FIEF: goal = new cFiefGoal; break;
    case cMissionGoal::TYPE_IESCRIPT: goal = new cIEScriptGoal; break;
    case cMissionGoal::TYPE_KILL_VASSAL: goal = new cKillVassalGoal; break;
    case cMissionGoal::TYPE_BATTLE_CONTROL_POINT: goal = new cBattleControlPointGoal; break;
    case cMissionGoal::TYPE_POSSESS_VASSAL: goal = new cPossessVassalGoal; break;
    // This type and the next exist only as winning goals, so the caller's flag is overridden.
    case cMissionGoal::TYPE_GENERIC_WIN_BATTLE: goal = new cGenericWinBattleGoal; win = true; break;
    case cMissionGoal::TYPE_CONTROL_X_OF_Y_REGIONS: goal = new cControlXOfYRegionsGoal; win = true; break;
    default: return nullptr;
    }
    // Set after the switch so that the override above takes effect. Load does not touch this flag,
    // so a goal restored from a save keeps what is passed in here; a table row can still change it
    // through ReadCell.
    goal->m_iWin = win ? 1 : 0;
    return goal;
}
