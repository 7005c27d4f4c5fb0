// The house records of the scenario file and the house checks of the scenario
// validation. Every field is written "%s\t" or "%d\t", friend values "%.2f\t",
// and every record ends with "\n" (the writer makes the line ends CR LF).
#include "houses/cPlayer.h"
#include "houses/cPlayerList.h"

#include <algorithm>

#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "houses/cParcelRegion.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassalSystem.h"
#include "shell/util_Game.h"

namespace
{
// A null display name becomes an empty string, because building a u16string from a null pointer is
// undefined. The record then keeps its name column, only empty.
std::u16string DisplayName(const cPlayer* pHouse)
{
    const char16_t* p = cPlayer::GetDisplayName(pHouse);
    return p ? std::u16string(p) : std::u16string();
}

// Gives 0 when there is no rating system or it holds no ratings for this house, so a record can
// still be written.
int32_t RatingLevel(const cPlayer& house, int32_t type)
{
    const cHouseRatings* pRatings = g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(house.GetPlayerId()) : nullptr;
    return pRatings ? pRatings->GetLevel(type) : 0;
}
}  // namespace

// An unset or out-of-range nationality reads as 0 here. WriteHouseRecord and ValidateHouse use the
// raw field instead, so a -1 stays visible in the file and in the report.
int32_t cPlayer::GetNationality() const
{
    return m_iNationality >= 0 && m_iNationality < kNationalityCount ? m_iNationality : 0;
}

void cPlayer::WriteHouseRecord(std::u16string& out) const
{
    const std::u16string name = DisplayName(this);
    out += u"HOUSE\t" + name + u"\t";
    out += IsComputerControlled() ? u"AI\t" : u"HUMAN\t";
    out += (m_AIFile.empty() ? std::u16string(kDefaultAIFile) : m_AIFile) + u"\t";
    // The rating levels go out in the order type 1, 0, 2. With treasury 500, levels 3, 7 and 2 for
    // types 0, 1 and 2, and nationality 4, the fields read 500, 7, 3, 2, 4.
    out += WFormat(u"%d\t%d\t%d\t%d\t%d\t", m_iStartingTreasury, RatingLevel(*this, 1), RatingLevel(*this, 0),
                   RatingLevel(*this, 2), m_iNationality);
    out += u"\n";

    // An ID that no longer resolves is left out. A house without regions still gets its record,
    // with just the keyword and its name.
    out += u"HOUSE_REGION_LIST\t" + name + u"\t";
    for (int32_t id : m_HomeRegions)
        if (const cRegion* r = gGame.GetRegion(id))
            out += r->m_Name + u"\t";
    out += u"\n";

    out += u"HOUSE_KINGDOM_LIST\t" + name + u"\t";
    for (int32_t id : m_HomeKingdoms)
        if (const cKingdom* k = gGame.GetKingdom(id))
            out += k->m_Name + u"\t";
    out += u"\n";

    out += u"HOUSE_SPECIAL_ABILITIES\t" + name + u"\t";
    for (int32_t v : m_SpecialAbilities)
        out += WFormat(u"%d\t", v);
    out += u"\n";
}

void cPlayer::WritePoliticalRecords(std::u16string& out) const
{
    const std::u16string name = DisplayName(this);
    const cPoliticalRelationships& relations = GetPoliticalRelationships();
    const cPlayerList& houses = gGame.m_PlayerList;
    // One record naming every other house that meets the test, in slot order.
    auto record = [&](const char16_t* keyword, auto test) {
        // The keyword brings its own tab. The house itself and empty slots are passed over before
        // the test runs.
        out += keyword + name + u"\t";
        for (int32_t i = 0; i < houses.GetCount(); ++i)
            if (const cPlayer* other = houses.GetPlayer(i); other && i != m_iPlayerId && test(i))
                out += DisplayName(other) + u"\t";
        out += u"\n";
    };
    // Relations below 3 are war, 3 is peace and 4 is alliance, so a house lands in at most one of
    // these three records.
    record(u"HOUSE_POLITICAL_AT_WAR\t", [&](int32_t i) { return relations.GetRelation(m_iPlayerId, i) < 3; });
    record(u"HOUSE_POLITICAL_AT_PEACE\t", [&](int32_t i) { return relations.GetRelation(m_iPlayerId, i) == 3; });
    record(u"HOUSE_POLITICAL_ALLY\t", [&](int32_t i) { return relations.GetRelation(m_iPlayerId, i) == 4; });

    // Name and value alternate: a disposition of 0.5 towards a house gives its name, a tab, "0.50"
    // and a tab.
    out += u"HOUSE_FRIEND_VALUES\t" + name + u"\t";
    for (int32_t i = 0; i < kHouses; ++i)
        if (const cPlayer* other = houses.GetPlayer(i); other && i != m_iPlayerId)
            out += DisplayName(other) + WFormat(u"\t%.2f\t", double(m_Dispositions[i]));
    out += u"\n";

    // The bound is tested before the array is read, since the slot count comes from the player
    // list and not from kHouses.
    record(u"HOUSE_POLITICAL_NOQUARTER\t", [&](int32_t i) { return i < kHouses && m_FightingModes[i] == 0; });
    record(u"HOUSE_POLITICAL_HONORABLEFIGHTING\t", [&](int32_t i) { return i < kHouses && m_FightingModes[i] == 1; });
    record(u"HOUSE_POLITICAL_NEUTRAL\t", [&](int32_t i) { return i < kHouses && m_FightingModes[i] == 2; });
}

// Appends to a report that may already hold text and judges success by whether it grew. A new
// check therefore only has to call add to make the house fail.
bool cPlayer::ValidateHouse(std::u16string& report) const
{
    const size_t before = report.size();
    // Each line is at most 260 characters, as the report's lines are.
    auto add = [&](std::u16string line) {
        if (line.size() > 260)
            line.resize(260);
        report += line;
    };
    // A region has one owner, so when houses 1 and 2 both list it and its owner is 2, house 1
    // reports it. A listed region owned by nobody is reported too, while an ID that does not
    // resolve is passed over.
    for (int32_t id : m_HomeRegions)
        if (const cRegion* r = gGame.GetRegion(id); r && r->m_iOwner != m_iPlayerId)
            add(WFormat(u"\nRegion %s is assigned to more than one House!", r->GetName()));
    for (int32_t id : m_HomeKingdoms)
        if (const cKingdom* k = gGame.GetKingdom(id); k && k->m_iOwner != m_iPlayerId)
            add(WFormat(u"\nKingdom %s is assigned to more than one House!", k->GetName()));
    if (m_iNationality == -1)
        add(WFormat(u"\n%s has no nationality assigned, this will cause a crash!", DisplayName(this).c_str()));
    return report.size() == before;
}

// Returns the first match in slot order, ignoring case, or null. It compares GetName, not the
// display name used in the records, and the list keeps ownership of the result.
cPlayer* cPlayerList::FindPlayerByName(const char16_t* pName) const
{
    if (!pName)
        return nullptr;
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i] && WStrICmp(m_Players[i]->GetName(), pName) == 0)
            return m_Players[i].get();
    return nullptr;
}

// Two passes, so that every house has its HOUSE record in the text before any political record
// refers to it by name.
void cPlayerList::WriteHouseRecords(std::u16string& out) const
{
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i])
            m_Players[i]->WriteHouseRecord(out);
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i])
            m_Players[i]->WritePoliticalRecords(out);
}

bool cPlayerList::ValidateHouses(std::u16string& report) const
{
    bool ok = true;
    // The loop goes on after a failure so that the report gathers the problems of all houses.
    for (int32_t i = 0; i < m_iCount; ++i)
        if (m_Players[i] && !m_Players[i]->ValidateHouse(report))
            ok = false;
    return ok;
}
