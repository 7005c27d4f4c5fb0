/*
 * Reads a scenario text into the game's lists and globals, writes such a text back, and stores the
 * scenario's identity in saved games. A row's first cell is a keyword that picks a mode; the cells
 * after it go to the record which that mode opened or looked up. Rows refer to regions, kingdoms
 * and houses by name, so the rows defining them have to come earlier in the text. Name indexes and
 * map borders are only marked stale while rows are read: an index is rebuilt at the next lookup,
 * the borders once after the whole text.
 */
#include "scenario/cScenarioLoad.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <strings.h>

#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/ByteStream.h"
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "houses/cParcelRegion.h"
#include "maps/cBaseMap.h"
#include "maps/cKingdomMap.h"
#include "maps/cOverviewMap.h"
#include "houses/cPlayerList.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "resource/cServerResourceSystems.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioGoalList.h"
#include "scenario/cScenarioInfo.h"
#include "shell/cGameCallbackTable.h"
#include "shell/util_Game.h"

namespace
{

// The goal type whose goals the scenario editor cannot keep.
constexpr int32_t kCustomGoalType = 19;
constexpr const char16_t* kCustomGoalWarning =
    u"WARNING! This scenario contains custom goals that will be lost next time you save this scenario, please go "
    u"into the text file, cut and paste the custom goal, then you can paste it back in after the scenario editor "
    u"save.";

// Pairs a row's first cell with the mode in which the rest of the row is read.
struct sKeyword
{
    const char* name;
    cScenarioLoad::eMode mode;
};
// The order of this table is free, because FindKeyword groups the entries by length. Positions are
// stored there in a uint8_t, so the table must stay below 256 entries.
constexpr sKeyword kKeywords[] = {
    {"RESOURCE_SCENARIO", cScenarioLoad::MODE_RESOURCE_SCENARIO},
    {"BATTLE_SCENARIO", cScenarioLoad::MODE_BATTLE_SCENARIO},
    {"BATTLE_SCENARIO_MULTIPLAYER", cScenarioLoad::MODE_BATTLE_SCENARIO_MULTIPLAYER},
    {"BATTLE_SCENARIO_TUTORIAL", cScenarioLoad::MODE_BATTLE_SCENARIO_TUTORIAL},
    {"MAP_NAME", cScenarioLoad::MODE_MAP_NAME},
    {"CASTLE_NAME", cScenarioLoad::MODE_CASTLE_NAME},
    {"TRIGGER_EVENT_NAME", cScenarioLoad::MODE_TRIGGER_EVENT_NAME},
    {"REGION", cScenarioLoad::MODE_REGION},
    {"KINGDOM", cScenarioLoad::MODE_KINGDOM},
    {"ADDITIONAL_KINGDOM_DATA", cScenarioLoad::MODE_ADDITIONAL_KINGDOM_DATA},
    {"HOUSE", cScenarioLoad::MODE_HOUSE},
    {"HOUSE_REGION_LIST", cScenarioLoad::MODE_HOUSE_REGION_LIST},
    {"HOUSE_KINGDOM_LIST", cScenarioLoad::MODE_HOUSE_KINGDOM_LIST},
    {"HOUSE_SPECIAL_ABILITIES", cScenarioLoad::MODE_HOUSE_SPECIAL_ABILITIES},
    {"HOUSE_POLITICAL_AT_WAR", cScenarioLoad::MODE_HOUSE_POLITICAL_AT_WAR},
    {"HOUSE_POLITICAL_AT_PEACE", cScenarioLoad::MODE_HOUSE_POLITICAL_AT_PEACE},
    {"HOUSE_POLITICAL_ALLY", cScenarioLoad::MODE_HOUSE_POLITICAL_ALLY},
    {"HOUSE_POLITICAL_NOQUARTER", cScenarioLoad::MODE_HOUSE_POLITICAL_NOQUARTER},
    {"HOUSE_POLITICAL_HONORABLEFIGHTING", cScenarioLoad::MODE_HOUSE_POLITICAL_HONORABLEFIGHTING},
    {"HOUSE_POLITICAL_NEUTRAL", cScenarioLoad::MODE_HOUSE_POLITICAL_NEUTRAL},
    {"HOUSE_FRIEND_VALUES", cScenarioLoad::MODE_HOUSE_FRIEND_VALUES},
    {"SCENARIO_VASSAL_POOL", cScenarioLoad::MODE_SCENARIO_VASSAL_POOL},
    {"REGION_VASSAL_LIST", cScenarioLoad::MODE_REGION_VASSAL_LIST},
    {"KINGDOM_VASSAL_LIST", cScenarioLoad::MODE_KINGDOM_VASSAL_LIST},
    {"HOUSE_VASSAL_LIST", cScenarioLoad::MODE_HOUSE_VASSAL_LIST},
    {"PARCEL_INFO", cScenarioLoad::MODE_PARCEL_INFO},
    {"KNIGHT_STARTS", cScenarioLoad::MODE_KNIGHT_STARTS},
    {"SCENARIO_GOAL", cScenarioLoad::MODE_SCENARIO_GOAL},
    {"SPECIAL_SCENARIO_GOAL", cScenarioLoad::MODE_SPECIAL_SCENARIO_GOAL},
    {"MERC_RETAINER_VALUES", cScenarioLoad::MODE_MERC_RETAINER_VALUES},
    {"MERC_AGENT_VALUES", cScenarioLoad::MODE_MERC_AGENT_VALUES},
    {"MERC_CAPTAIN_SETUP", cScenarioLoad::MODE_MERC_CAPTAIN_SETUP},
    {"SIEGE_ENGINEER_SETUP", cScenarioLoad::MODE_SIEGE_ENGINEER_SETUP},
    {"DISABLE_IN_GAME_MERCENARIES", cScenarioLoad::MODE_DISABLE_IN_GAME_MERCENARIES},
    {"DISABLE_CHECK_MIN_VASSALS", cScenarioLoad::MODE_DISABLE_CHECK_MIN_VASSALS},
    {"BATTLE_COMPANY", cScenarioLoad::MODE_BATTLE_COMPANY},
};

// Found at compile time, so a longer keyword resizes the lookup tables by itself. At present it is
// 33, the length of HOUSE_POLITICAL_HONORABLEFIGHTING, which makes kKeywordWords (33 + 7) / 8 = 5.
constexpr size_t kLongestKeyword = [] {
    size_t longest = 0;
    for (const sKeyword& k : kKeywords)
        longest = std::max(longest, std::char_traits<char>::length(k.name));
    return longest;
}();

// The case bit is ignored at every character but '_'. A digit in a keyword would therefore match a
// wrong character too: '1' is 0x31 and would equal 0x11.
static_assert([] {
    for (const sKeyword& k : kKeywords)
        for (const char* p = k.name; *p; ++p)
            if (!((*p >= 'A' && *p <= 'Z') || *p == '_'))
                return false;
    return true;
}(), "the keywords are upper case letters and '_'");

// A keyword as 8-byte words, for comparing a row's first cell a word at a
// time: its name padded with zeros, and the bit that tells a letter's case
// (0x20) at each letter, which the comparison ignores.
constexpr size_t kKeywordWords = (kLongestKeyword + 7) / 8;
struct sKeywordWords
{
    uint64_t name[kKeywordWords] = {};
    uint64_t caseBits[kKeywordWords] = {};
};

// The bytes are laid out as text and then copied into words, so each word has the same byte order
// as one loaded straight from a cell.
sKeywordWords KeywordWords(const char* keyword)
{
    char name[kKeywordWords * 8] = {}, caseBits[kKeywordWords * 8] = {};
    for (size_t i = 0; keyword[i]; ++i)
    {
        name[i] = keyword[i];
        // '_' is 0x5F and must match exactly; with its case bit ignored, 0x7F would pass for it.
        caseBits[i] = keyword[i] == '_' ? 0 : 0x20;
    }
    sKeywordWords words;
    std::memcpy(words.name, name, sizeof name);
    std::memcpy(words.caseBits, caseBits, sizeof caseBits);
    return words;
}

// The cell of that length is the keyword, in any case. Its whole words are
// loaded straight from the cell and the bytes of its last word are gathered in
// a register: a word stored by a copy of the cell and loaded again at once
// waits for the copy's stores.
bool IsKeyword(const sKeywordWords& keyword, const char* cell, size_t length)
{
    // The caller must pass a cell of exactly the keyword's length. "region" has 6 characters, so
    // this loop is skipped and the bytes are gathered below; each differs from "REGION" by 0x20
    // alone, which the mask removes.
    size_t w = 0;
    for (; 8 * w + 8 <= length; ++w)
    {
        uint64_t word;
        std::memcpy(&word, cell + 8 * w, sizeof word);
        if ((word ^ keyword.name[w]) & ~keyword.caseBits[w])
            return false;
    }
    // Only a keyword that fills all the words gets here with nothing left to compare; reading on
    // would pass the end of the array. A shorter one of 8 characters, such as MAP_NAME, goes on
    // and compares 0 with its zero padding.
    if (w == kKeywordWords)
        return true;
    uint64_t last = 0;
    for (size_t i = 0; 8 * w + i < length; ++i)
    {
        // Puts byte i where a memory load would put it: at bit 8 * i on a little-endian machine,
        // at bit 56 - 8 * i on a big-endian one.
        const size_t shift = std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i;
        last |= uint64_t(uint8_t(cell[8 * w + i])) << shift;
    }
    return ((last ^ keyword.name[w]) & ~keyword.caseBits[w]) == 0;
}

// Takes the cells ToInt can't read as plain digits. Trailing text is dropped and large values are
// clamped: "12abc" gives 12 and "99999999999" gives 2147483647.
[[gnu::noinline]] int32_t ToIntByLibrary(const char* cell)
{
    const long long v = std::strtoll(cell, nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// The C library's integer conversion, held to 32 bits: text that is no number reads as 0.
[[gnu::always_inline]] inline int32_t ToInt(const char* cell)
{
    // Most cells are a few plain digits: read them here, the rest as the C library does.
    const char* p = cell + (*cell == '-');
    // Nine digits can't overflow 32 bits. With "1234567890" the loop stops before the tenth digit,
    // the terminator test below fails, and the library reads the whole cell.
    int32_t digits = 0, v32 = 0;
    while (p[digits] >= '0' && p[digits] <= '9' && digits < 9)
        v32 = v32 * 10 + (p[digits++] - '0');
    // A lone "-" has no digits and a cell with trailing text has no terminator here, so both go to
    // the library path.
    if (digits > 0 && p[digits] == 0)
        return *cell == '-' ? -v32 : v32;
    return ToIntByLibrary(cell);
}

// A decimal fraction; text that is no finite number reads as 0.
double ToDecimal(const char* cell)
{
    const char* p = cell;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    if (!(*p >= '0' && *p <= '9') && *p != '.')
        return 0.0;  // no "inf", "nan" or hexadecimal forms
    // A number too large for a double, such as "1e999", becomes infinity and so reads as 0.
    const double v = std::strtod(cell, nullptr);
    return std::isfinite(v) ? v : 0.0;
}

// The integer part of a decimal fraction (toward zero). A plain "-12.50" of at
// most 15 digits is read here: its nearest double lies below the next integer,
// so its integer part is the digits before the point. The rest is read as
// ToDecimal reads it.
double WholePart(const char* cell)
{
    const bool negative = *cell == '-';
    const char* p = cell + (negative || *cell == '+');
    int64_t whole = 0;
    // Counts the digits on both sides of the point. The loops may count one digit past 15, and a
    // count of 16 is what sends the cell to the slow path.
    int32_t digits = 0;
    for (; *p >= '0' && *p <= '9' && digits <= 15; ++p, ++digits)
        whole = whole * 10 + (*p - '0');
    if (digits > 0 && *p == '.')
        for (++p; *p >= '0' && *p <= '9' && digits <= 15; ++p)
            ++digits;
    // "-12.50" arrives here with whole = 12 and digits = 4 and gives -12. ".5" has no digit before
    // the point and falls through to ToDecimal.
    if (digits > 0 && digits <= 15 && *p == 0)
        return negative ? -double(whole) : double(whole);
    return std::trunc(ToDecimal(cell));
}

// True when only the scenario's information is wanted. The HOUSE_POLITICAL_ rows then change
// neither the relations nor the fighting modes.
bool QuickLoad() { return (gGame.m_uFlags & GAME_FLAG_LOAD_SCENARIO_INFO_ONLY) != 0; }

// Cuts the text to 259 characters, which leaves room for the terminator.
void CopyInfoText(char16_t* dst, std::u16string_view text)
{
    WStrCopy(dst, kScenarioInfoChars, text.substr(0, kScenarioInfoChars - 1));
}

// Names the modes whose column 1 is an existing house. MODE_HOUSE is left out because its column 1
// names a new one. A new mode of this kind must be added here, or ReadRowCell drops its cells.
bool IsHouseRow(cScenarioLoad::eMode mode)
{
    switch (mode)
    {
    case cScenarioLoad::MODE_HOUSE_REGION_LIST:
    case cScenarioLoad::MODE_HOUSE_KINGDOM_LIST:
    case cScenarioLoad::MODE_HOUSE_SPECIAL_ABILITIES:
    case cScenarioLoad::MODE_HOUSE_POLITICAL_AT_WAR:
    case cScenarioLoad::MODE_HOUSE_POLITICAL_AT_PEACE:
    case cScenarioLoad::MODE_HOUSE_POLITICAL_ALLY:
    case cScenarioLoad::MODE_HOUSE_POLITICAL_NOQUARTER:
    case cScenarioLoad::MODE_HOUSE_POLITICAL_HONORABLEFIGHTING:
    case cScenarioLoad::MODE_HOUSE_POLITICAL_NEUTRAL:
    case cScenarioLoad::MODE_HOUSE_FRIEND_VALUES:
    case cScenarioLoad::MODE_HOUSE_VASSAL_LIST:
        return true;
    default:
        return false;
    }
}
}  // namespace

// The name gets appended to a folder path, as in "Map\Resource\" plus the map name, so path
// separators, a drive colon and ".." anywhere are refused, even in "a..b". An empty name passes; a
// null pointer does not.
bool IsPlainScenarioName(const char16_t* pName)
{
    if (!pName)
        return false;
    const std::u16string_view name(pName);
    return name.find_first_of(u"\\/:") == std::u16string_view::npos && name.find(u"..") == std::u16string_view::npos;
}

// Constructing a reader already changes process-wide state. The names, the scenario type, the
// castle owner and the house counts keep their values here.
cScenarioLoad::cScenarioLoad()
{
    gbScenarioInvalid = 0;
    gbRelationsInitialised = 0;
    gbBattleTutorial = 0;
    gbBattleMultiplayer = 0;
}

// Gives MODE_NONE for null, for an unknown word and for one longer than any keyword. The lookup
// table is built once, on the first call.
cScenarioLoad::eMode cScenarioLoad::FindKeyword(const char* keyword)
{
    if (!keyword)
        return MODE_NONE;
    // A row's keyword is compared only with the keywords of its length.
    static const auto s_ByLength = [] {
        struct
        {
            std::array<uint8_t, std::size(kKeywords)> order{};
            // There is one entry for each length from 0 to the longest and one more for the end of
            // the last group, hence + 2: 35 entries for a longest keyword of 33.
            std::array<uint8_t, kLongestKeyword + 2> start{};  // order[start[n]..start[n + 1]) have length n
            std::array<sKeywordWords, std::size(kKeywords)> words{};
        } table;
        size_t next = 0;
        for (size_t length = 0; length <= kLongestKeyword; ++length)
        {
            // Each length begins where the one before it ended, so a length that no keyword has
            // gets an empty range and the search below compares nothing.
            table.start[length] = uint8_t(next);
            for (size_t i = 0; i < std::size(kKeywords); ++i)
                if (std::strlen(kKeywords[i].name) == length)
                    table.order[next++] = uint8_t(i);
        }
        table.start[kLongestKeyword + 1] = uint8_t(next);
        for (size_t i = 0; i < std::size(kKeywords); ++i)
            table.words[i] = KeywordWords(kKeywords[i].name);
        return table;
    }();
    // The scan stops one character past the longest keyword, which is enough to tell that a long
    // cell can't match.
    const size_t length = strnlen(keyword, kLongestKeyword + 1);
    if (length > kLongestKeyword)
        return MODE_NONE;
    // A cell of 6 characters, for example, is compared with REGION alone.
    for (size_t i = s_ByLength.start[length]; i < s_ByLength.start[length + 1]; ++i)
        if (const size_t k = s_ByLength.order[i]; IsKeyword(s_ByLength.words[k], keyword, length))
            return kKeywords[k].mode;
    return MODE_NONE;
}

// Runs before each row starts, so a row that opens no record can't write into the record of the
// row before. The stale flags and m_iFirstFreeRegion concern the whole text and are left alone.
void cScenarioLoad::ClearRowState()
{
    m_eMode = MODE_NONE;
    m_pRegion = nullptr;
    m_pKingdom = nullptr;
    m_pHouse = nullptr;
    m_pAdditionalKingdom = nullptr;
    m_pParcel = nullptr;
    m_iParcelID = -1;
    m_iGoalType = -1;
    m_pGoal = nullptr;
    m_bGoalRefused = false;
    m_KnightStart.Reset();
}

// Parcels and regions are joined without borders while rows are read, because building the borders
// after each cell would repeat the work.
bool cScenarioLoad::ReadText(const uint8_t* pText, size_t size)
{
    const bool ok = LoadText(pText, size);
    // Done even if the load failed, since the rows read before the failure have already changed
    // the map's regions.
    if (m_bBordersStale)
        if (cKingdomMap* pMap = cKingdomMap::Of(gGame.GetKingdomMap()))
            pMap->GetBorderSystem().BuildBordersIfNeeded();
    m_bBordersStale = false;
    return ok;
}

// Column 0 selects the mode and later columns are read in it. A null cell changes nothing and
// counts as success.
bool cScenarioLoad::ReadCell(int32_t column, const char* cell)
{
    if (!cell)
        return true;
    if (column == 0)
    {
        // StartRow gets the keyword as its argument. m_pCell still refers to an earlier cell at
        // this point, so Text() and CellView() are of no use inside it.
        ClearRowState();
        return StartRow(cell);
    }
    m_pCell = cell;
    // The wide text is made only if a handler calls Text(), which spares numeric cells the
    // conversion.
    m_bTextMade = false;
    return ReadRowCell(column, cell);
}

// The current cell in its 8-bit form, cut to kMaxCellChars. It points into the reader's cell and
// holds only while that cell is being read.
std::string_view cScenarioLoad::CellView() const
{
    return std::string_view(m_pCell ? m_pCell : "").substr(0, kMaxCellChars);
}

// Converts the current cell on the first call and returns the same buffer on later ones. The next
// converted cell overwrites it, so a caller that needs the text for longer must copy it.
const char16_t* cScenarioLoad::Text()
{
    if (!m_bTextMade)
    {
        m_bTextMade = true;
        const std::string_view cell = CellView();
        Cp1252ToU16(cell, m_Text);
        // One cell byte becomes one UTF-16 unit, so the length of the 8-bit cell is also the
        // length of the wide text.
        m_Text[cell.size()] = 0;
        m_iTextLength = cell.size();
    }
    return m_Text;
}

// Does the work that the keyword alone calls for. An unknown keyword still returns true and its
// cells are ignored; only REGION and KINGDOM rows can fail here.
bool cScenarioLoad::StartRow(const char* keyword)
{
    m_eMode = FindKeyword(keyword);
    switch (m_eMode)
    {
    case MODE_RESOURCE_SCENARIO:
        gScenarioType = eScenarioType_Resource;
        break;
    case MODE_BATTLE_SCENARIO:
        gScenarioType = eScenarioType_Battle;
        break;
    case MODE_BATTLE_SCENARIO_MULTIPLAYER:
        gScenarioType = eScenarioType_Battle;
        gbBattleMultiplayer = 1;
        break;
    case MODE_BATTLE_SCENARIO_TUTORIAL:
        gScenarioType = eScenarioType_Battle;
        gbBattleTutorial = 1;
        break;
    case MODE_REGION:
        return StartRegion();
    case MODE_KINGDOM:
        return StartKingdom();
    case MODE_HOUSE:
        StartHouse();
        break;
    case MODE_SCENARIO_VASSAL_POOL:
        if (g_pVassalSystem)
        {
            // The pool is emptied at the keyword and filled by the row's cells, so a second such
            // row replaces the first.
            g_pVassalSystem->ResetAvailablePool();
            g_pVassalSystem->ClearInGameList();
        }
        break;
    case MODE_DISABLE_IN_GAME_MERCENARIES:
        cMercenarySystem::s_bDisabledInGame = true;
        break;
    case MODE_DISABLE_CHECK_MIN_VASSALS:
        // Marks only the houses present when this row is read, so the row belongs after the HOUSE
        // rows. BuildScenarioText writes it near the end for that order.
        for (int32_t i = 0; i < gGame.m_PlayerList.GetCount(); ++i)
            if (cPlayer* p = gGame.m_PlayerList.GetPlayer(i))
                p->m_uFlags |= cPlayer::FLAG_NO_VASSAL_TOP_UP;
        break;
    default:
        break;
    }
    return true;
}

// Claims the next undefined region record for this row. Returns false if there is no region list
// or if no record below kRegionCount is left.
bool cScenarioLoad::StartRegion()
{
    cRegionList* pRegions = gGame.GetRegionList();
    if (!pRegions)
        return false;
    // The records below the first free one stay defined while the file is read.
    for (int32_t id = m_iFirstFreeRegion; id < kRegionCount; ++id)
    {
        cRegion* r = pRegions->GetRegion(id);
        if (r->IsDefined())
            continue;
        r->Initialize();
        r->m_iId = id;
        r->m_uFlags |= cRegion::FLAG_DEFINED;
        pRegions->AppendRegion(id);
        m_pRegion = r;
        // The name arrives with column 1, so the index is only marked here and rebuilt when a
        // later row looks up a region.
        m_bRegionIndexStale = true;
        m_iFirstFreeRegion = id + 1;
        return true;
    }
    return false;
}

// Claims the first undefined kingdom record, counting from 1, so record 0 is never handed out.
// Returns false if there is no list or no undefined record.
bool cScenarioLoad::StartKingdom()
{
    cKingdomList* pKingdoms = gGame.GetKingdomList();
    if (!pKingdoms)
        return false;
    for (int32_t id = 1; id < kKingdomCount; ++id)
    {
        cKingdom* k = pKingdoms->GetKingdom(id);
        if (k->IsDefined())
            continue;
        k->m_iId = id;
        k->m_uFlags |= cKingdom::FLAG_DEFINED;
        pKingdoms->AddDefinedAtHead(id);
        m_pKingdom = k;
        return true;
    }
    return false;
}

void cScenarioLoad::StartHouse()
{
    // With 16 houses the row is ignored.
    const int32_t id = gGame.m_PlayerList.Add();
    // When no slot is left, m_pHouse stays null and ReadRowCell skips the row's cells, but reading
    // goes on, unlike a region or kingdom that finds no record.
    m_pHouse = id >= 0 ? gGame.m_PlayerList.GetPlayer(id) : nullptr;
    if (m_pHouse)
        m_pHouse->SetPlayerID(id);
    m_bHouseIndexStale = true;
}

// On a refusal it sets m_bRefused and writes the name to the log; the false it returns is passed
// up through ReadCell.
bool cScenarioLoad::IsPlainNameCell(const char16_t* pWhat)
{
    if (IsPlainScenarioName(Text()))
        return true;
    m_bRefused = true;
    LogPrintf(kMessagesLog, u"a", u"cScenarioLoad - the %s \"%s\" is not a plain name\n", pWhat, Text());
    return false;
}

// Kept out of ReadRowCell, which every cell passes: these rows come once a file.
[[gnu::noinline]] bool cScenarioLoad::ReadFileNameCell(int32_t column, const char* cell)
{
    switch (m_eMode)
    {
    case MODE_MAP_NAME:
        if (column != 1)
            return true;
        // Checked before the copy, so a refused name leaves gScenarioMapName as it was.
        if (!IsPlainNameCell(u"map name"))
            return false;
        CopyInfoText(gScenarioMapName, TextView());
        if (gGame.IsMapEditorActive())
        {
            gGame.LoadMapFile((std::u16string(u"Map\\Resource\\") + Text()).c_str(), true);
            // The index and the first free id describe the region records from before the map was
            // loaded, so both start over.
            m_bRegionIndexStale = true;
            m_iFirstFreeRegion = 1;
            if (cBaseMap* pMap = gGame.GetKingdomMap())
                if (cOverviewMap* pOverview = pMap->GetOverviewMap())
                    pOverview->UpdateColours();
        }
        return true;
    // Column 1 is the castle's name and column 3 its owner; other columns are skipped.
    case MODE_CASTLE_NAME:
        if (column == 1)
        {
            if (!IsPlainNameCell(u"castle name"))
                return false;
            // The scenario type must be known by now, so the row giving it has to come before
            // CASTLE_NAME. In a resource scenario, or with the name "None" in any case, the castle
            // name is stored empty.
            const bool keep = gScenarioType == eScenarioType_Battle && WStrICmp(Text(), u"None") != 0;
            CopyInfoText(gScenarioCastleName, keep ? TextView() : std::u16string_view());
        }
        else if (column == 3)
            gScenarioCastleOwner = ToInt(cell);
        return true;
    case MODE_TRIGGER_EVENT_NAME:
        if (column != 1)
            return true;
        if (!IsPlainNameCell(u"script library"))
            return false;
        WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars,
                 TextView().substr(0, kScenarioTriggerLibraryChars - 1));
        return true;
    default:
        return true;
    }
}

// Sends a cell after the first to the handler of the row's mode. Where the row found no record,
// its cells are skipped and the result is still true. Modes without a case, such as
// MODE_SPECIAL_SCENARIO_GOAL, have their cells ignored.
bool cScenarioLoad::ReadRowCell(int32_t column, const char* cell)
{
    switch (m_eMode)
    {
    case MODE_MAP_NAME:
    case MODE_CASTLE_NAME:
    case MODE_TRIGGER_EVENT_NAME:
        return ReadFileNameCell(column, cell);
    case MODE_SCENARIO_VASSAL_POOL:
        if (g_pVassalSystem)
            if (cVassal* v = g_pVassalSystem->FindVassal(ToInt(cell)))
                g_pVassalSystem->AddAvailableVassal(v);
        return true;
    case MODE_REGION:
        if (m_pRegion)
            ReadRegionCell(column, cell);
        return true;
    case MODE_KINGDOM:
        if (m_pKingdom)
            ReadKingdomCell(column);
        return true;
    case MODE_ADDITIONAL_KINGDOM_DATA:
        // Column 1 looks up the kingdom by name. Each later cell sets its title type, so the last
        // one stays.
        if (column == 1)
        {
            cKingdomList* pKingdoms = gGame.GetKingdomList();
            m_pAdditionalKingdom = pKingdoms ? pKingdoms->FindKingdomByName(Text()) : nullptr;
        }
        else if (m_pAdditionalKingdom)
            m_pAdditionalKingdom->SetTitleType(Text());
        return true;
    case MODE_REGION_VASSAL_LIST:
        if (column == 1)
        {
            m_pRegion = FindRegion();
            // The list is cleared as soon as the region is found, so a second row for the same
            // region replaces the first instead of adding to it.
            if (m_pRegion)
                m_pRegion->ClearRegionVassals();
        }
        else if (cVassal* v = m_pRegion && g_pVassalSystem ? g_pVassalSystem->FindVassal(ToInt(cell)) : nullptr)
        {
            // The link is kept on both sides: the region lists the vassal and the vassal holds the
            // region's id. KINGDOM_VASSAL_LIST does the same for kingdoms.
            m_pRegion->AddRegionVassal(v);
            v->MakeRegionVassal(m_pRegion->m_iId);
        }
        return true;
    case MODE_KINGDOM_VASSAL_LIST:
        if (column == 1)
        {
            cKingdomList* pKingdoms = gGame.GetKingdomList();
            m_pKingdom = pKingdoms ? pKingdoms->FindKingdomByName(Text()) : nullptr;
            if (m_pKingdom)
                m_pKingdom->ClearKingdomVassals();
        }
        else if (cVassal* v = m_pKingdom && g_pVassalSystem ? g_pVassalSystem->FindVassal(ToInt(cell)) : nullptr)
        {
            m_pKingdom->AddKingdomVassal(v);
            v->MakeKingdomVassal(m_pKingdom->m_iId);
        }
        return true;
    case MODE_HOUSE:
        if (m_pHouse)
            ReadHouseCell(column, cell);
        return true;
    case MODE_PARCEL_INFO:
        ReadParcelCell(column, cell);
        return true;
    case MODE_KNIGHT_STARTS:
        // The third field of each triple adds the start; an incomplete one is dropped.
        m_KnightStart.SetCell(Text(), column);
        return true;
    case MODE_SCENARIO_GOAL:
        ReadGoalCell(column, cell);
        return true;
    case MODE_MERC_RETAINER_VALUES:
        // Column 1 fills value 0. Columns past the last value are ignored.
        if (column <= cMercenarySystem::kRetainerValues)
            SetMercenaryRetainerValue(column - 1, ToInt(cell));
        return true;
    case MODE_MERC_AGENT_VALUES:
        if (column <= cMercenarySystem::kAgentValues)
            SetMercenaryAgentValue(column - 1, ToInt(cell));
        return true;
    case MODE_MERC_CAPTAIN_SETUP:
    case MODE_SIEGE_ENGINEER_SETUP:
    {
        // Cells come in pairs, a unit type's name in an odd column and its percentage in the next.
        // The reference binds to a member, so the type found in column 3 is still there for column
        // 4. An unknown type leaves null and its percentage is skipped.
        cUnitType*& pType = m_eMode == MODE_MERC_CAPTAIN_SETUP ? m_pCaptainType : m_pEngineerType;
        if (column % 2 == 1)
            pType = gGame.m_pUnitTypes ? gGame.m_pUnitTypes->FindUnitType(cell) : nullptr;
        else if (pType)
            (m_eMode == MODE_MERC_CAPTAIN_SETUP ? pType->m_iCaptainPercent : pType->m_iEngineerPercent) = ToInt(cell);
        return true;
    }
    case MODE_BATTLE_COMPANY:
    {
        cBattleScenarioCompanyManager& companies = GetBattleScenarioCompanyManager();
        companies.ReadCell(column, cell);
        // The second test closes a last row that reaches the end of the text without a line end.
        if (m_bRowEnded || m_iPosition >= m_iSize)
            companies.EndRow();
        return true;
    }
    default:
        break;
    }
    if (IsHouseRow(m_eMode))
    {
        // An unknown house name leaves m_pHouse null, which drops the rest of the row.
        if (column == 1)
            m_pHouse = FindHouse();
        else if (m_pHouse)
            ReadHouseCell(column, cell);
    }
    return true;
}

// Columns 1 to 3 hold the name and titles, 4 the estate parcel, 5 to 13 nine parcel ids, 14 to 18
// the location variables 0 to 4 and 19 the title type. Column 16, for example, sets variable 2.
// Later columns are ignored.
void cScenarioLoad::ReadRegionCell(int32_t column, const char* cell)
{
    cRegion& r = *m_pRegion;
    if (column == 1)
        r.SetName(Text());
    else if (column == 2)
        r.SetMaleTitle(Text());
    else if (column == 3)
        r.SetFemaleTitle(Text());
    else if (column == 4)
        r.m_iEstateParcelId = ToInt(cell);
    else if (column <= 13)
    {
        // The writer pads the nine parcel cells with -1.
        if (const int32_t parcel = ToInt(cell); parcel >= 0 && r.ToggleParcelWithoutBorders(parcel))
            m_bBordersStale = true;
    }
    else if (column <= 18)
        r.SetLocationVariable(column - 14, ToInt(cell));
    else if (column == 19)
        r.SetTitleType(Text());
}

// From column 4 on, a cell names a region to join the kingdom. Only regions already defined are
// found; other names are skipped.
void cScenarioLoad::ReadKingdomCell(int32_t column)
{
    cKingdom& k = *m_pKingdom;
    if (column == 1)
        k.SetName(Text());
    else if (column == 2)
        k.SetMaleTitle(Text());
    else if (column == 3)
        k.SetFemaleTitle(Text());
    else if (cRegion* r = FindRegion())
        // The writer's count of regions in column 4 names no region and is skipped.
        if (k.AddRegionWithoutBorders(r->m_iId))
        {
            // The region gets its kingdom id only if the kingdom accepted it, so both sides agree.
            r->SetKingdomID(k.m_iId);
            m_bBordersStale = true;
        }
}

// Looks up the current cell as a region name. The index is rebuilt only after regions were added
// or a map was loaded, so a run of REGION rows costs one rebuild at the next lookup. Without a
// region list the index is empty and the result is null.
cRegion* cScenarioLoad::FindRegion()
{
    if (m_bRegionIndexStale)
    {
        m_bRegionIndexStale = false;
        cRegionList* pRegions = gGame.GetRegionList();
        m_RegionsByName.Clear();
        if (pRegions)
            for (int32_t id : pRegions->GetDefined())
                if (cRegion* r = pRegions->GetRegion(id))
                    m_RegionsByName.Add(r);  // the first defined keeps the name
    }
    return m_RegionsByName.Find(CellView());
}

// The house counterpart of FindRegion. StartHouse marks the index, and a HOUSE row itself looks up
// no house, so the new name is in place before the rebuild.
cPlayer* cScenarioLoad::FindHouse()
{
    if (m_bHouseIndexStale)
    {
        m_bHouseIndexStale = false;
        m_HousesByName.Clear();
        for (int32_t i = 0; i < gGame.m_PlayerList.GetCount(); ++i)
            if (cPlayer* p = gGame.m_PlayerList.GetPlayer(i))
                m_HousesByName.Add(p);  // the first slot keeps the name
    }
    return m_HousesByName.Find(CellView());
}

// Needs m_pHouse set, which its callers ensure. The current cell names the region; an unknown name
// does nothing. If two houses list one region, m_iOwner ends up with the later house.
void cScenarioLoad::AddHomeRegion()
{
    if (cRegion* r = FindRegion())
    {
        m_pHouse->AddHomeRegion(r->m_iId);
        r->m_iOwner = m_pHouse->GetPlayerId();
        r->m_iOccupier = -1;
    }
}

// Builds the starting relations from the kingdoms and the number of houses, once until the flag is
// cleared. Houses or kingdoms added afterwards are not taken into account.
void SetUpScenarioRelations()
{
    if (gbRelationsInitialised)
        return;
    // Set before the quick-load test, so a quick load also counts as done and later calls return
    // at once.
    gbRelationsInitialised = 1;
    if (QuickLoad())
        return;
    if (const cKingdomList* pKingdoms = gGame.GetKingdomList())
        GetPoliticalRelationships().InitFromKingdoms(gGame.m_PlayerList.GetCount(), cHouseKingdoms(*pKingdoms));
    else
        GetPoliticalRelationships().Reset();
}

// Handles the HOUSE row from column 1 and the other house rows from column 2, their column 1
// having been used to find m_pHouse.
void cScenarioLoad::ReadHouseCell(int32_t column, const char* cell)
{
    cPlayer& house = *m_pHouse;
    const int32_t player = house.GetPlayerId();
    // Reads the current cell as a house name and gives that house's id, or -1 if there is none.
    auto otherHouse = [&]() -> int32_t {
        const cPlayer* p = FindHouse();
        return p ? p->GetPlayerId() : -1;
    };
    switch (m_eMode)
    {
    case MODE_HOUSE:
        switch (column)
        {
        case 1:
            house.SetName(Text());
            house.SetSecondName(Text());
            break;
        case 2:
            // Only the beginning is compared, and case counts: "AI 2" is a computer house, "ai" is
            // neither kind and leaves the controller and both counts alone.
            if (std::strncmp(cell, "AI", 2) == 0)
            {
                house.SetComputerControlled();
                ++gScenarioAIHouseCount;
            }
            else if (std::strncmp(cell, "HUMAN", 5) == 0)
            {
                house.SetHumanControlled();
                ++gScenarioHumanHouseCount;
                // The first human house becomes the default, as long as the global still holds -1.
                if (gScenarioDefaultHouse == -1)
                    gScenarioDefaultHouse = player;
            }
            break;
        case 3:
            house.SetAIFileName(Text());
            break;
        case 4:
            house.m_iTreasury = house.m_iStartingTreasury = ToInt(cell);
            break;
        case 5:
        case 6:
        case 7:
            if (cHouseRatings* pRatings = g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(player) : nullptr)
                pRatings->SetRatingLevel(column == 5 ? 1 : column == 6 ? 0 : 2, ToInt(cell), false);
            break;
        case 8:
            house.m_iNationality = ToInt(cell);
            break;
        case 9:
        {
            // The text must match exactly; anything else gives mode 2. The mode is set towards all
            // houses at once, and later HOUSE_POLITICAL_ rows can change it for single ones.
            const int32_t mode = std::strcmp(cell, "NO QUARTER") == 0           ? 0
                                 : std::strcmp(cell, "FIGHTING HONORABLY") == 0 ? 1
                                                                                : 2;
            std::fill(std::begin(house.m_FightingModes), std::end(house.m_FightingModes), mode);
            break;
        }
        case 10:
            break;
        default:
            // From column 11 on, each cell names a home region, just as in a HOUSE_REGION_LIST
            // row.
            AddHomeRegion();
            break;
        }
        return;
    case MODE_HOUSE_REGION_LIST:
        AddHomeRegion();
        return;
    case MODE_HOUSE_KINGDOM_LIST:
    {
        cKingdomList* pKingdoms = gGame.GetKingdomList();
        if (cKingdom* k = pKingdoms ? pKingdoms->FindKingdomByName(Text()) : nullptr)
        {
            // A kingdom named twice is kept once in the list.
            if (std::find(house.m_HomeKingdoms.begin(), house.m_HomeKingdoms.end(), k->m_iId) ==
                house.m_HomeKingdoms.end())
                house.m_HomeKingdoms.push_back(k->m_iId);
            house.AddKingdomID(k->m_iId);
            k->m_iOwner = player;
        }
        return;
    }
    case MODE_HOUSE_SPECIAL_ABILITIES:
        // Column 1 was the house name, so column 2 is ability 0.
        if (column - 2 < cPlayer::kSpecialAbilityCount)
            house.SetSpecialAbility(column - 2, ToInt(cell));
        return;
    case MODE_HOUSE_POLITICAL_AT_WAR:
    case MODE_HOUSE_POLITICAL_AT_PEACE:
    case MODE_HOUSE_POLITICAL_ALLY:
    {
        // The starting relations must exist before the first war is entered, or building them
        // later would work over it. Peace and ally rows don't make this call, so the order of the
        // rows matters.
        if (m_eMode == MODE_HOUSE_POLITICAL_AT_WAR)
            SetUpScenarioRelations();
        if (QuickLoad())
            return;
        // The relation is stored as 1 for war, 2 for peace and 3 for ally. An unknown house name
        // is skipped.
        if (const int32_t other = otherHouse(); other != -1)
            GetPoliticalRelationships().SetRelation(player, other,
                                                    m_eMode == MODE_HOUSE_POLITICAL_AT_WAR     ? 1
                                                    : m_eMode == MODE_HOUSE_POLITICAL_AT_PEACE ? 2
                                                                                               : 3);
        return;
    }
    case MODE_HOUSE_POLITICAL_NOQUARTER:
    case MODE_HOUSE_POLITICAL_HONORABLEFIGHTING:
    case MODE_HOUSE_POLITICAL_NEUTRAL:
        if (QuickLoad())
            return;
        // Changes only how this house fights the other; the other house's own mode is untouched.
        if (const int32_t other = otherHouse(); other >= 0 && other < cPlayer::kHouses)
            house.m_FightingModes[other] = m_eMode == MODE_HOUSE_POLITICAL_NOQUARTER            ? 0
                                           : m_eMode == MODE_HOUSE_POLITICAL_HONORABLEFIGHTING ? 1
                                                                                                : 2;
        return;
    case MODE_HOUSE_FRIEND_VALUES:
        // Cells come in pairs: a house name in an even column, its value in the next. An unknown
        // house gives -1, which makes the value after it be skipped.
        if (column % 2 == 0)
            m_iFriendHouse = otherHouse();
        else if (m_iFriendHouse >= 0 && m_iFriendHouse < cPlayer::kHouses)
            house.m_Dispositions[m_iFriendHouse] = float(WholePart(cell) + 0.5);
        return;
    case MODE_HOUSE_VASSAL_LIST:
        if (cVassal* v = g_pVassalSystem ? g_pVassalSystem->FindVassal(ToInt(cell)) : nullptr)
        {
            v->MakeHouseVassal(player);
            v->m_iPlacement = player;
        }
        return;
    default:
        return;
    }
}

// Column 1 selects the parcel by id. Columns 3 to 9 map to the table in order, so column 5 sets
// m_iMilitary. The other columns go to ReadParcelNameCell, and without a parcel nothing is stored.
void cScenarioLoad::ReadParcelCell(int32_t column, const char* cell)
{
    // Columns 3 to 9, the values of the record, are most of a file's cells.
    static constexpr int32_t cParcelRegion::*kValues[] = {
        &cParcelRegion::m_iDevelopment, &cParcelRegion::m_iFood,   &cParcelRegion::m_iMilitary,
        &cParcelRegion::m_iEconomic,    &cParcelRegion::m_iSocial, &cParcelRegion::m_iFarm,
        &cParcelRegion::m_iCastleConstruction};
    if (column == 1)
    {
        m_iParcelID = ToInt(cell);
        m_pParcel = gGame.GetParcelRegion(m_iParcelID);
    }
    else if (m_pParcel && column >= 3 && column < 3 + int32_t(std::size(kValues)))
        m_pParcel->*kValues[column - 3] = ToInt(cell);
    else if (m_pParcel)
        ReadParcelNameCell(column, cell);
}

// Columns 2 (the start vassal) and 10 (the castle layout) of a PARCEL_INFO row.
[[gnu::noinline]] void cScenarioLoad::ReadParcelNameCell(int32_t column, const char* cell)
{
    cParcelRegion& r = *m_pParcel;
    switch (column)
    {
    case 2:
        // Cleared first, so an empty cell or an unknown vassal leaves the parcel without one.
        r.m_iStartVassal = -1;
        // An empty cell would read as 0 in ToInt and be looked up as vassal 0.
        if (*cell)
            if (cVassal* v = g_pVassalSystem ? g_pVassalSystem->FindVassal(ToInt(cell)) : nullptr)
            {
                r.m_iStartVassal = v->m_iVassalID;
                v->m_iAssignedParcel = m_iParcelID;
            }
        break;
    case 10:
        if (std::strcmp(cell, "NO_CASTLE_HERE") == 0)
        {
            r.m_bHasCastleLayout = 0;
            r.FreeCastleName();
        }
        else
        {
            r.SetCastleName(Text());
            r.m_bHasCastleLayout = 1;
        }
        break;
    default: break;
    }
}

// Column 1 holds the goal's type, column 2 creates the goal and the later cells are passed to it.
void cScenarioLoad::ReadGoalCell(int32_t column, const char* cell)
{
    if (column == 1)
    {
        m_iGoalType = ToInt(cell);
        return;
    }
    if (m_bGoalRefused)
        return;
    // The editor builds no goal of this type and queues the warning instead, so m_pGoal stays
    // null.
    if (m_iGoalType == kCustomGoalType && gGame.IsMapEditorActive())
    {
        QueueMessageBoxCall(kCustomGoalWarning, false, false, nullptr, false);
        return;
    }
    if (column == 2)
    {
        // Every word other than WIN, in any case, makes the goal one that isn't for winning.
        const bool win = strcasecmp(cell, "WIN") == 0;
        std::unique_ptr<cMissionGoal> goal(CreateMissionGoal(m_iGoalType, win));
        if (!goal)
        {
            // Without this mark the row's later cells would go through the checks below; with it
            // they are ignored until ClearRowState.
            m_bGoalRefused = true;
            return;
        }
        // The pointer is taken before the goal moves to the list, which owns it from then on. It
        // is used only for the rest of this row.
        m_pGoal = goal.get();
        GetScenarioGoalList().AddGoal(std::move(goal), win);
        return;
    }
    if (m_pGoal)
    {
        // The goal takes the cell as the reader keeps it: at most 259 characters.
        if (std::strlen(cell) > kMaxCellChars)
            m_pGoal->ReadCell(std::string(cell, kMaxCellChars).c_str(), column);
        else
            m_pGoal->ReadCell(cell, column);
    }
}

// ---- writing ------------------------------------------------------------------------

namespace
{
// Wide rows with "\n" ends to 8-bit text with CR LF ends.
void AppendRows(std::string& out, const std::u16string& rows)
{
    const std::string narrow = U16ToCp1252(rows);
    // The extra sixteenth is room for the added carriage returns; shorter rows merely make the
    // string grow.
    out.reserve(out.size() + narrow.size() + narrow.size() / 16);
    for (char c : narrow)
    {
        if (c == '\n')
            out += '\r';
        out += c;
    }
}
}  // namespace

// Writes the records in the order the reader needs: regions, then the kingdoms that name them,
// then the houses that name both. The text always begins as a resource scenario.
std::string BuildScenarioText()
{
    std::u16string rows;
    rows += u"RESOURCE_SCENARIO\n";
    rows += u"MAP_NAME\t" + std::u16string(gScenarioMapName) + u"\n";
    rows += u"TRIGGER_EVENT_NAME\t" + std::u16string(gScenarioTriggerLibrary) + u"\n";
    if (const cRegionList* pRegions = gGame.GetRegionList())
        pRegions->WriteRegionRecords(rows);
    if (const cKingdomList* pKingdoms = gGame.GetKingdomList())
        pKingdoms->WriteKingdomRecords(rows);
    gGame.m_PlayerList.WriteHouseRecords(rows);
    if (g_pVassalSystem)
        g_pVassalSystem->WriteScenarioRecords(rows);
    if (const cParcelRegionlist* pParcels = gGame.GetParcelRegionList())
        pParcels->WriteScenarioRecords(rows);
    std::string text;
    // The goals append 8-bit text directly, so the wide rows gathered so far must be converted
    // first to keep their place. The buffer is then reused for the rows after the goals.
    AppendRows(text, rows);
    GetScenarioGoalList().WriteScenarioRecords(text);

    rows.clear();
    cMercenarySystem::WriteScenarioRecords(rows);
    if (gGame.m_pUnitTypes)
        gGame.m_pUnitTypes->WriteSetupRows(rows);
    // One row is enough, because the reader applies it to all houses; the loop stops at the first
    // house that has the flag.
    for (int32_t i = 0; i < gGame.m_PlayerList.GetCount(); ++i)
        if (const cPlayer* p = gGame.m_PlayerList.GetPlayer(i); p && (p->m_uFlags & cPlayer::FLAG_NO_VASSAL_TOP_UP))
        {
            rows += u"DISABLE_CHECK_MIN_VASSALS\n";
            break;
        }
    AppendRows(text, rows);
    return text;
}

// ---- the chunk "GameScenarioLoadInfo" -------------------------------------------------

namespace
{
// Stores the count of characters and then each as 16 bits, without a terminator. "abc" takes 4 + 6
// = 10 bytes.
void WriteInfoText(cByteWriter& out, const char16_t* text)
{
    const size_t n = std::min(WStrLen(text), kScenarioInfoChars - 1);
    out.WriteS32(int32_t(n));
    for (size_t i = 0; i < n; ++i)
        out.WriteU16(uint16_t(text[i]));
}

// Reads what WriteInfoText wrote. A count outside 0 to 259 is logged and refused, since the
// globals hold no more.
bool ReadInfoText(cByteReader& in, std::u16string& text, const char* field)
{
    int32_t n = 0;
    if (!in.ReadS32(n))
        return false;
    if (n < 0 || n > int32_t(kScenarioInfoChars - 1))
    {
        LogPrintf(kMessagesLog, u"a",
                  u"LoadScenarioInfo - the %hs of the saved game holds %d characters, at most %d are allowed\n", field,
                  n, int32_t(kScenarioInfoChars - 1));
        return false;
    }
    // Checked before the resize, so the reads in the loop below have their bytes and need no test
    // of their own.
    if (size_t(n) * 2 > in.Remaining())
        return false;
    text.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
    {
        uint16_t c = 0;
        in.ReadU16(c);
        text[size_t(i)] = char16_t(c);
    }
    // A zero inside the text ends it, as the terminator would.
    if (const size_t z = text.find(u'\0'); z != std::u16string::npos)
        text.resize(z);
    return true;
}
}  // namespace

// The fields have no tags, so LoadScenarioInfo must read them in this same order. A new field
// needs a higher version and a version test there, as the tutorial flag has.
void SaveScenarioInfo(cByteWriter& out)
{
    out.WriteS32(kScenarioInfoVersion);
    out.WriteU8(gbRelationsInitialised);
    out.WriteU8(gbBattleMultiplayer);
    out.WriteU8(gbBattleTutorial);
    WriteInfoText(out, gScenarioMapName);
    WriteInfoText(out, gScenarioFileName);
    WriteInfoText(out, gScenarioCastleName);
    WriteInfoText(out, gScenarioTriggerLibrary);
    out.WriteS32(gScenarioType);
    out.WriteS32(gScenarioCastleOwner);
    out.WriteS32(gScenarioAIHouseCount);
    out.WriteS32(gScenarioHumanHouseCount);
    out.WriteS32(gScenarioDefaultHouse);
}

// Reads everything into locals first and assigns the globals only when all of it succeeded, so a
// refused chunk leaves the current scenario's identity whole.
bool LoadScenarioInfo(cByteReader& in)
{
    int32_t version = 0;
    uint8_t relations = 0, multiplayer = 0, tutorial = 0;
    if (!in.ReadS32(version) || !in.ReadU8(relations) || !in.ReadU8(multiplayer))
        return false;
    // Data below version 2 has no tutorial flag, and the value stays 0.
    if (version >= 2 && !in.ReadU8(tutorial))
        return false;
    std::u16string map, name, castle, library;
    if (!ReadInfoText(in, map, "map name") || !ReadInfoText(in, name, "scenario name") ||
        !ReadInfoText(in, castle, "castle name") || !ReadInfoText(in, library, "script library"))
        return false;
    int32_t type = 0, owner = 0, ai = 0, human = 0, house = 0;
    if (!in.ReadS32(type) || !in.ReadS32(owner) || !in.ReadS32(ai) || !in.ReadS32(human) || !in.ReadS32(house))
        return false;
    gbRelationsInitialised = relations;
    gbBattleMultiplayer = multiplayer;
    gbBattleTutorial = tutorial;
    CopyInfoText(gScenarioMapName, map);
    CopyInfoText(gScenarioFileName, name);
    CopyInfoText(gScenarioCastleName, castle);
    WStrCopy(gScenarioTriggerLibrary, kScenarioTriggerLibraryChars, library);
    gScenarioType = type;
    gScenarioCastleOwner = owner;
    gScenarioAIHouseCount = ai;
    gScenarioHumanHouseCount = human;
    gScenarioDefaultHouse = house;
    return true;
}
