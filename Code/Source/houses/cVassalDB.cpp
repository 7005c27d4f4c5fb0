/*
 * Keeps vassals by ID, fills them from a table file cell by cell, and picks vassal names for a
 * house. m_Table owns each vassal, the buckets hold plain pointers to the same objects, and
 * m_Filled has one bit per bucket, so the three must change together. During a load, ReadCell
 * creates a vassal at column 0 and the later cells of the row write to it through m_pRowVassal,
 * which is null for a refused row. Name picking records its choice in the shared g_VassalNaming,
 * and a call that finds a choice there repeats it.
 */
#include <algorithm>
#include <cstdlib>
#include <string_view>

#include <strings.h>

#include "battle/cUnitTypeDatabase.h"
#include "core/RandomGenerator.h"
#include "core/TextUtil.h"
#include "houses/cPlayer.h"
#include "houses/cVassalSystem.h"
#include "shell/util_Game.h"

// The three tables below share one order, because a nationality number indexes each of them.
const char* const kNationalityNames[kNationalityCount] = {"English", "Scottish", "Irish",    "French",
                                                          "Flemish", "Swiss",    "Teutonic", "Italian"};
const char16_t* const kNationalityKeys[kNationalityCount] = {
    u"T_NationalityEnglish", u"T_NationalityScottish", u"T_NationalityIrish",    u"T_NationalityFrench",
    u"T_NationalityFlemish", u"T_NationalitySwiss",    u"T_NationalityTeutonic", u"T_NationalityItalian"};
const char* const kVassalNameFiles[kNationalityCount] = {
    "Graphics\\EnglishNames.txt", "Graphics\\ScottishNames.txt", "Graphics\\IrishNames.txt",
    "Graphics\\FrenchNames.txt",  "Graphics\\FlemishNames.txt",  "Graphics\\SwissNames.txt",
    "Graphics\\TeutonicNames.txt", "Graphics\\ItalianNames.txt"};

namespace
{
constexpr size_t kVassalMaxField = 255;
constexpr size_t kVassalMaxName = 259;

// The fields of a parenthesised cell, each ending at a delimiter and cut at
// 255 characters.
class cVassalCellFields
{
public:
    // Holds only a view, so the cell text must outlive this object. A cell without '(' is read
    // from its first character.
    explicit cVassalCellFields(const char* cell) : m_Text(cell)
    {
        const size_t open = m_Text.find('(');
        m_Pos = open == std::string_view::npos ? 0 : open + 1;
    }
    // "(A,3,0,1)" read with ',' three times and then ')' gives "A", "3", "0" and "1". Past the end
    // of the cell each call returns an empty string, which atoi turns into 0, so missing trailing
    // numbers read as 0.
    std::string Next(char delimiter)
    {
        std::string field;
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != delimiter)
        {
            // Characters over the limit are dropped but still stepped over, so the next field
            // starts after the delimiter and not inside the long one.
            if (field.size() < kVassalMaxField)
                field.push_back(m_Text[m_Pos]);
            ++m_Pos;
        }
        if (m_Pos < m_Text.size())
            ++m_Pos;
        return field;
    }

private:
    std::string_view m_Text;
    size_t m_Pos = 0;
};

std::u16string WidenVassalName(const char* cell) { return WidenBytes(std::string_view(cell).substr(0, kVassalMaxName)); }

// The line goes in as an argument of %s, so a percent sign in text taken from a table is not read
// as a format.
void VassalMainLog(const std::string& line) { gGame.m_MainLog.Printf(u"%s", WidenBytes(line).c_str()); }

int32_t CountVassalsNamed(const std::vector<cVassal*>& pool, const std::u16string& name)
{
    return int32_t(std::count_if(pool.begin(), pool.end(),
                                 [&](const cVassal* v) { return v->GetName() && v->m_Name == name; }));
}
}  // namespace

int32_t FindOrderIndex(const char* name)
{
    if (!name)
        return -1;
    for (int32_t i = 0; i < kOrderCount; ++i)
        if (strcasecmp(GetOrderName(i), name) == 0)
            return i;
    return -1;
}

// Takes the largest value that still fits, again and again; the pairs 900, 400, 90, 40, 9 and 4
// stand in the list so that 14 becomes X and then IV. Zero or a negative number gives an empty
// string.
std::u16string ToRomanNumeral(int32_t n)
{
    static const int32_t kValues[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static const char16_t* const kTexts[] = {u"M",  u"CM", u"D",  u"CD", u"C",  u"XC", u"L",
                                             u"XL", u"X",  u"IX", u"V",  u"IV", u"I"};
    std::u16string out;
    for (size_t i = 0; i < std::size(kValues) && n >= 1; ++i)
        while (n >= kValues[i])
        {
            out += kTexts[i];
            n -= kValues[i];
        }
    return out;
}

// ---- name tables

bool cVassalNameDB::ReadCell(int32_t column, const char* cell)
{
    if (column == 0)
        m_Names.push_back(WidenVassalName(cell));
    return true;
}

// The result points into m_Names or m_Buffer, so copy it before the table is cleared or another
// numbered name is built. It is null when there is no name to give.
const char16_t* cVassalNameDB::PickName(const cPlayer& house)
{
    const int32_t n = GetCount();
    sVassalNamingContext& ctx = g_VassalNaming;
    // An index of -1 means no choice has been made yet; an ordinal of -1 means the name goes
    // without a numeral.
    if (ctx.m_iNameIndex != -1)
    {
        // A client repeating the server's choice; an index the table does not have names nobody.
        if (ctx.m_iNameIndex < 0 || ctx.m_iNameIndex >= n)
            return nullptr;
        if (ctx.m_iOrdinal == -1)
            return m_Names[size_t(ctx.m_iNameIndex)].c_str();
        m_Buffer = m_Names[size_t(ctx.m_iNameIndex)] + u" " + ToRomanNumeral(ctx.m_iOrdinal);
        return m_Buffer.c_str();
    }
    if (n == 0)
        return nullptr;
    std::vector<int32_t> counts(size_t(n), 0);
    for (int32_t i = 0; i < n; ++i)
    {
        const std::u16string& name = m_Names[size_t(i)];
        counts[size_t(i)] = CountVassalsNamed(house.m_AssignedVassals, name);
        if (counts[size_t(i)] == 0)
            counts[size_t(i)] = CountVassalsNamed(house.m_UnassignedVassals, name);
        // The first name in table order that neither pool bears is taken as it stands. Only when
        // each name is in use does the random pick below add a numeral.
        if (counts[size_t(i)] == 0)
        {
            ctx.m_iNameIndex = i;
            ctx.m_iOrdinal = -1;
            return name.c_str();
        }
    }
    const int32_t i = g_randomGenerator.Next(n - 1);
    ctx.m_iNameIndex = i;
    ctx.m_iOrdinal = counts[size_t(i)];
    m_Buffer = m_Names[size_t(i)] + u" " + ToRomanNumeral(counts[size_t(i)]);
    return m_Buffer.c_str();
}

// ---- the vassal database

cVassalDB::cVassalDB() : m_Buckets(kBuckets)
{
    for (int32_t id = 0; id < kAbilityCount; ++id)
        m_Abilities.Insert(GetAbilityNameRow(id).name, id);
    for (int32_t kind = 0; kind < kRequirementKindCount; ++kind)
        m_Requirements.Insert(GetRequirementKindRow(kind).name, kind);
    for (int32_t type = 0; type < kVassalTypeCount; ++type)
        m_Types.Insert(GetVassalTypeName(type), type);
    for (int32_t order = 0; order < kOrderCount; ++order)
        m_Orders.Insert(GetOrderName(order), order);
    for (int32_t n = 0; n < kNationalityCount; ++n)
        m_Nationalities.Insert(kNationalityNames[n], n);
}

cVassalDB::~cVassalDB() = default;

// An ID of -1 takes the next number. A given ID at or above the counter moves it on: with the
// counter at 12, ID 40 sets it to 41, so later automatic IDs do not meet it. The ID must be set
// before AddVassal, which files the vassal under it.
int32_t cVassalDB::RegisterVassal(std::unique_ptr<cVassal> vassal, int32_t id)
{
    if (id == -1)
        id = m_iNextVassalID++;
    else if (id >= m_iNextVassalID)
        m_iNextVassalID = id + 1;
    vassal->SetVassalID(id);
    AddVassal(std::move(vassal));
    return id;
}

// Takes ownership and replaces a vassal already held under the same ID. The old pointer must leave
// the bucket first, because the assignment to m_Table destroys the old object.
void cVassalDB::AddVassal(std::unique_ptr<cVassal> vassal)
{
    const int32_t id = vassal->m_iVassalID;
    auto& bucket = BucketOf(id);
    auto found = m_Table.find(id);
    if (found != m_Table.end())
        bucket.erase(std::find(bucket.begin(), bucket.end(), found->second.get()));
    bucket.push_back(vassal.get());
    NoteBucket(id);
    m_Table[id] = std::move(vassal);
}

// Call this after a bucket gains or loses an entry. Bucket 70, for example, is bit 6 of word 1.
// The mask gives the right bucket only while kBuckets is a power of two.
void cVassalDB::NoteBucket(int32_t id)
{
    const size_t bucket = size_t(id) & (kBuckets - 1);
    const uint64_t bit = uint64_t(1) << (bucket % 64);
    if (m_Buckets[bucket].empty())
        m_Filled[bucket / 64] &= ~bit;
    else
        m_Filled[bucket / 64] |= bit;
}

// Hands ownership to the caller; dropping the result destroys the vassal. Comparing the pointer as
// well as the ID keeps a vassal that is not in the table from removing another one with its ID.
std::unique_ptr<cVassal> cVassalDB::RemoveVassal(cVassal* vassal)
{
    auto found = m_Table.find(vassal->m_iVassalID);
    if (found == m_Table.end() || found->second.get() != vassal)
        return nullptr;
    auto& bucket = BucketOf(vassal->m_iVassalID);
    bucket.erase(std::find(bucket.begin(), bucket.end(), vassal));
    NoteBucket(vassal->m_iVassalID);
    std::unique_ptr<cVassal> owned = std::move(found->second);
    m_Table.erase(found);
    return owned;
}

cVassal* cVassalDB::Find(int32_t id) const
{
    auto found = m_Table.find(id);
    return found == m_Table.end() ? nullptr : found->second.get();
}

void cVassalDB::DeleteInGameVassals()
{
    m_iNextVassalID = 0;
    // Collected first and removed afterwards, since removal changes the containers that hold the
    // vassals.
    std::vector<cVassal*> doomed;
    ForEachVassal([&](cVassal& v) {
        if (v.m_iFlags & cVassal::FLAG_IN_GAME)
            doomed.push_back(&v);
        else
            v.ResetBindings();
    });
    for (cVassal* v : doomed)
        RemoveVassal(v);
}

void cVassalDB::ClearAllResolvedRequirements()
{
    ForEachVassal([](cVassal& v) {
        if (!(v.m_iFlags & cVassal::FLAG_IN_GAME))
            v.ClearResolvedRequirements();
    });
}

void cVassalDB::DeleteAll()
{
    // This destroys the vassals, so the bucket pointers are dead until the loop below drops them.
    m_Table.clear();
    for (auto& bucket : m_Buckets)
        bucket.clear();
    m_Filled.fill(0);
    m_iNextVassalID = 0;
}

// ---- the vassal table

void cVassalDB::RefuseRow(const char* word)
{
    // The ID is read from the vassal, so the log line must come before the removal that destroys
    // it.
    VassalMainLog("cVassalDB: vassal " + std::to_string(m_pRowVassal->m_iVassalID) + " has the unknown power level \"" +
            std::string(word).substr(0, kVassalMaxField) + "\"; row refused\n");
    RemoveVassal(m_pRowVassal);
    m_pRowVassal = nullptr;
}

void cVassalDB::ReadAbilityCell(const char* cell)
{
    cVassalCellFields fields(cell);
    const std::string name = fields.Next(',');
    const int32_t level = std::atoi(fields.Next(',').c_str());
    const int32_t second = std::atoi(fields.Next(',').c_str());
    const int32_t scope = std::atoi(fields.Next(')').c_str());
    const int32_t id = FindAbilityID(name.c_str());
    if (id < 0 || (id >= 8 && id <= 10))
        return;  // unknown, or a garrison siege unit
    const int32_t type = GetAbilityType(id);
    // Stays -1 unless the ability is one of the two troop types and the unit database is loaded
    // and knows the ability's name as a unit.
    int32_t unitType = -1;
    if ((type == ABILITY_SIEGE_TRAIN || type == ABILITY_ADDITIONAL_COMPANY) && gGame.m_pUnitTypes)
        if (const cUnitType* unit = gGame.m_pUnitTypes->FindUnitType(name.c_str()))
            unitType = unit->m_iID;
    m_pRowVassal->AddAbility(id, level, second, scope, unitType);
}

void cVassalDB::ReadRequirementCell(const char* cell)
{
    cVassalCellFields fields(cell);
    const std::string name = fields.Next(',');
    const int32_t kind = FindRequirementKind(name.c_str());
    if (kind < 0)
        return;
    const bool text = cVassalRequirement::KindTakesText(kind);
    const int32_t x = std::atoi(fields.Next(',').c_str());
    // Kinds with text have a fourth field, so their y ends at a comma; for the others it is the
    // last field and ends at the bracket.
    const int32_t y = std::atoi(fields.Next(text ? ',' : ')').c_str());
    cVassalRequirement r;
    if (text)
    {
        const std::u16string wide = WidenVassalName(fields.Next(')').c_str());
        r.Set(kind, x, y, wide.c_str());
    }
    else
        r.Set(kind, x, y, nullptr);
    m_pRowVassal->m_Requirements.push_back(r);
}

// Column 0 must come first in a row. Columns 1 to 11 are single values, 12 to 19 hold up to eight
// abilities, and those from 20 up to kColumns hold requirements. A refused row also returns true.
bool cVassalDB::ReadCell(int32_t column, const char* cell)
{
    if (column == 0)
    {
        const int32_t id = std::atoi(cell);
        // Cleared before the ID is tested, so that the cells of a refused row cannot write into
        // the vassal of the row before.
        m_pRowVassal = nullptr;
        if (id < 0 || Find(id))
        {
            VassalMainLog("cVassalDB: vassal ID " + std::to_string(id) + (id < 0 ? " is not an ID" : " is given twice") +
                    "; row refused\n");
            return true;
        }
        auto vassal = std::make_unique<cVassal>();
        m_pRowVassal = vassal.get();
        RegisterVassal(std::move(vassal), id);
        return true;
    }
    if (!m_pRowVassal || column >= kColumns)
        return true;
    cVassal& v = *m_pRowVassal;
    switch (column)
    {
    case 1:
    {
        const std::u16string name = WidenVassalName(cell);
        v.SetName(name.c_str());
        break;
    }
    case 2: v.m_iNationality = FindNationality(cell); break;
    case 3: v.m_iType = FindType(cell); break;
    case 4:
    {
        static const char* const kLevels[] = {"Lesser", "Common", "Regional", "Kingdom"};
        int32_t level = -1;
        for (int32_t i = 0; i < kPowerLevelCount; ++i)
            if (strcasecmp(kLevels[i], cell) == 0)
                level = i;
        // RefuseRow destroys the vassal that v refers to, so nothing may use v after it.
        if (level < 0)
            RefuseRow(cell);
        else
            v.m_iPowerLevel = level;
        break;
    }
    case 5: v.SetSecondTroopType(cell); break;
    case 6: v.SetTroopType(cell); break;
    case 7: v.m_iOrder = FindOrderIndex(cell); break;
    // Clamped before the cast: 300 becomes 255, where the cast alone would wrap it to 44.
    case 8: v.m_uPortrait = uint8_t(std::clamp(std::atoi(cell), 0, 255)); break;
    case 9: v.m_iWeight = std::atoi(cell); break;
    case 10: v.m_iBaseMen = std::atoi(cell); break;
    case 11: v.m_iFullMen = std::atoi(cell); break;
    default:
        if (column <= 19)
            ReadAbilityCell(cell);
        else
            ReadRequirementCell(cell);
        break;
    }
    return true;
}

void cVassalDB::LoadTables()
{
    Load(kFileName);
    m_pRowVassal = nullptr;
    for (int32_t n = 0; n < kNationalityCount; ++n)
    {
        // The name reader only appends, so without this a second load would list each name twice.
        m_NameTables[n].Clear();
        m_NameTables[n].Load(kVassalNameFiles[n]);
    }
}

// Null for an unknown player or when PickName has no name. The nationality is used directly as an
// index and must be from 0 to kNationalityCount - 1.
const char16_t* cVassalDB::GetNameForHouse(int32_t player)
{
    const cPlayer* house = gGame.GetPlayer(player);
    if (!house)
        return nullptr;
    return m_NameTables[house->GetNationality()].PickName(*house);
}

// An unknown player gives false, so false alone does not mean that a name can be had.
bool cVassalDB::HouseNameTableIsEmpty(int32_t player)
{
    const cPlayer* house = gGame.GetPlayer(player);
    return house && m_NameTables[house->GetNationality()].GetCount() == 0;
}
