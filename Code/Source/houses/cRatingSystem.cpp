/*
 * Compares the ratings of two houses and turns agreements between houses into rating changes. The
 * constructor makes one ratings object for each house ID and nothing replaces it later, so
 * ResetAll and Load work in place and pointers from GetHouseRatings stay valid as long as the
 * system lives. Agreements arrive by phase: one just made affects its sender alone, while an
 * accepted peace or alliance affects both sides. The crusade and blessing questions read levels,
 * vassals and kingdoms and change nothing. The table readers at the end store one cell at a time.
 */
#include "houses/cRatingSystem.h"

#include <cstdlib>

#include "core/ByteStream.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kRecruitmentModifiers[cRatingSystem::kLevels] = {-25, -10, 0, 0, 0, 10, 25};
constexpr int32_t kGarrisonModifiers[cRatingSystem::kLevels] = {-25, -10, 0, 0, 0, 10, 25};

// The rows of a house's tick stamps toward each other house.
constexpr int32_t kHonorableFightingStamp = 2;
constexpr int32_t kWarDeclaredStamp = 3;

constexpr int32_t kAgreementWar = 0;
constexpr int32_t kLastHostileAgreement = 3;
constexpr int32_t kAgreementAlliance = 4;
constexpr int32_t kAgreementPeace = 5;
constexpr int32_t kAgreementHonorableWithdrawal = 9;
constexpr int32_t kPhaseMade = 0;
constexpr int32_t kPhaseAccepted = 3;

// Returns a reference so that callers can clear a stamp as well as read it. Neither index is
// checked, so the other house must pass IsHouseID first; -1 means no stamp.
int32_t& Stamp(cPlayer& house, int32_t row, int32_t other) { return house.m_TickStamps[row][other]; }

bool IsKing(const cPlayer* house) { return house && !house->m_OwnedKingdoms.empty(); }
bool IsHouseID(int32_t id) { return id >= 0 && id < cPlayer::kHouses; }
}

int32_t GetChivalryRecruitmentModifier(int32_t level)
{
    return level >= 0 && level < cRatingSystem::kLevels ? kRecruitmentModifiers[level] : 0;
}

int32_t GetChivalryGarrisonModifier(int32_t level)
{
    return level >= 0 && level < cRatingSystem::kLevels ? kGarrisonModifiers[level] : 0;
}

cRatingSystem::cRatingSystem()
{
    for (int32_t i = 0; i < kHouses; ++i)
        m_Ratings[i] = std::make_unique<cHouseRatings>(i);
}

int32_t cRatingSystem::GetRatingLevel(int32_t player, int32_t type) const
{
    const cHouseRatings* ratings = GetHouseRatings(player);
    return ratings ? ratings->GetLevel(type) : 0;
}

int32_t cRatingSystem::GetCrusadingHouse(int32_t a, int32_t b, bool declared) const
{
    const cPlayer* houseA = gGame.GetPlayer(a);
    const cPlayer* houseB = gGame.GetPlayer(b);
    const int32_t sa = houseA && houseA->HasSaintlyVassal() ? 1 : 0;
    const int32_t sb = houseB && houseB->HasSaintlyVassal() ? 1 : 0;
    if (sa && sb)
        return -1;
    const int32_t ca = houseA && houseA->HasCrusaderVassal() ? 1 : 0;
    const int32_t cb = houseB && houseB->HasCrusaderVassal() ? 1 : 0;
    // A declared crusade counts only for a. With a crusader vassal on a's side and nothing on b's,
    // fa is 1 and fb is 0, so a is named.
    const int32_t fa = sa + ca + (declared ? 1 : 0);
    const int32_t fb = sb + cb;
    if ((ca || declared) && !sb && fa > fb)
        return a;
    if (cb && !sa && fb > fa)
        return b;
    // From here christianity levels decide, but a saintly vassal of b still rules out a crusade by
    // either house.
    if (sb)
        return -1;
    const int32_t levelA = GetRatingLevel(a, RATING_CHRISTIANITY);
    const int32_t levelB = GetRatingLevel(b, RATING_CHRISTIANITY);
    if (levelB == 0 && levelA > 0)
        return a;
    if (levelA == 0 && levelB > 0)
        return b;
    // Level 0 against a higher level was settled above, so within 0..6 only 6 against 1 reaches
    // this gap of five.
    if (IsKing(houseA) && levelA - levelB >= 5)
        return a;
    if (IsKing(houseB) && levelB - levelA >= 5)
        return b;
    return -1;
}

bool cRatingSystem::HasChurchBlessing(int32_t attacker, int32_t target) const
{
    const int32_t targetLevel = GetRatingLevel(target, RATING_CHRISTIANITY);
    if (targetLevel == 2)
        return true;
    if (!IsKing(gGame.GetPlayer(attacker)))
        return false;
    // A king needs at least three levels more than the target: against level 3 only level 6 will
    // do.
    return GetRatingLevel(attacker, RATING_CHRISTIANITY) > targetLevel + 2;
}

void cRatingSystem::ApplyAgreementEvent(const cAgreement& agreement, int32_t phase)
{
    const int32_t from = agreement.m_iFromPlayer, to = agreement.m_iToPlayer;
    cHouseRatings* fromRatings = GetHouseRatings(from);
    cHouseRatings* toRatings = GetHouseRatings(to);
    if (!fromRatings || !toRatings)
        return;
    const int32_t type = agreement.m_iType;
    if (phase == kPhaseMade)
    {
        // The relation is read as it stands now, so the alliance must not be dissolved before this
        // phase is applied, or its breaking goes uncharged.
        const bool allied =
            GetPoliticalRelationships().GetRelation(from, to) == cPoliticalRelationships::RELATION_ALLIANCE;
        if (allied && type >= kAgreementWar && type <= kLastHostileAgreement)
            fromRatings->BreakAlliance();
        // War on an ally costs the sender twice, once for the broken alliance and once for the
        // declaration.
        if (type == kAgreementWar)
            fromRatings->DeclareWar(to);
        if (type == kAgreementHonorableWithdrawal)
            fromRatings->GrantHonorableWithdrawal(to);
        return;
    }
    if (phase != kPhaseAccepted)
        return;
    if (type == kAgreementPeace)
    {
        cPlayer* fromHouse = gGame.GetPlayer(from);
        cPlayer* toHouse = gGame.GetPlayer(to);
        if (fromHouse && toHouse && IsHouseID(from) && IsHouseID(to))
        {
            // Copied before both stamps are cleared, because the honorable fighting checks below
            // still compare against it.
            const int32_t war = Stamp(*fromHouse, kWarDeclaredStamp, to);
            if (war != -1)
            {
                Stamp(*fromHouse, kWarDeclaredStamp, to) = -1;
                Stamp(*toHouse, kWarDeclaredStamp, from) = -1;
                const int32_t fromHonorable = Stamp(*fromHouse, kHonorableFightingStamp, to);
                // Honorable fighting must have begun no later than the war. With war at tick 40, a
                // stamp of 38 earns the reward, while 45 or -1 does not.
                if (fromHonorable != -1 && fromHonorable <= war)
                    fromRatings->FightHonorablyThroughWar();
                const int32_t toHonorable = Stamp(*toHouse, kHonorableFightingStamp, from);
                if (toHonorable != -1 && toHonorable <= war)
                    toRatings->FightHonorablyThroughWar();
            }
        }
        // Outside the stamp check, so both houses gain from peace even when no war tick was
        // recorded.
        fromRatings->MakePeace();
        toRatings->MakePeace();
    }
    else if (type == kAgreementAlliance)
    {
        fromRatings->MakeAlliance(to);
        toRatings->MakeAlliance(from);
    }
}

void cRatingSystem::UpdateChristianityTicks()
{
    for (int32_t i = 0; i < gGame.GetPlayerCount() && i < kHouses; ++i)
        m_Ratings[i]->UpdateChristianityTick();
}

void cRatingSystem::ResetAll()
{
    for (int32_t i = 0; i < kHouses; ++i)
        m_Ratings[i]->Reset(i);
}

void cRatingSystem::Save(cByteWriter& out, int32_t playerCount) const
{
    const int32_t count = playerCount < 0 ? 0 : playerCount > kHouses ? kHouses : playerCount;
    out.WriteS32(count);
    for (int32_t i = 0; i < count; ++i)
        m_Ratings[i]->Save(out);
}

bool cRatingSystem::Load(cByteReader& in)
{
    // Houses beyond the saved count thus keep starting ratings. After a failure midway, the houses
    // already read keep their loaded values.
    ResetAll();
    int32_t count = 0;
    // The whole body is measured before any house is read: at 28 bytes each, three houses need 84.
    if (!in.ReadS32(count) || count < 0 || count > kHouses ||
        in.Remaining() < size_t(count) * size_t(cHouseRatings::kSavedBytes))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!m_Ratings[i]->Load(in))
            return false;
    return true;
}

// ---- the table readers

bool cRatingSystemDB::ReadCell(int32_t column, const char* cell)
{
    switch (column)
    {
    case 1: g_RatingThresholds.m_fFourth = float(std::atof(cell)); break;
    case 2: g_RatingThresholds.m_fReset = float(std::atof(cell)); break;
    case 3: g_RatingThresholds.m_fHigh = float(std::atof(cell)); break;
    case 4: g_RatingThresholds.m_fLow = float(std::atof(cell)); break;
    default: break;  // column 0: the row number, ignored
    }
    return true;
}

bool cRatingsDB::ReadCell(int32_t column, const char* cell)
{
    if (column == 0)
    {
        // Rows count from 1 in the table and from 0 here. The row is remembered for the cells that
        // follow, so column 0 has to come first; text that is no number gives -1 and its row is
        // skipped.
        m_iRow = std::atoi(cell) - 1;
        return true;
    }
    // A row number outside the level table names no row.
    if (m_iRow < 0 || m_iRow >= cRatingSystem::kLevels)
        return true;
    switch (column)
    {
    case 1: m_System.m_LevelPairs[m_iRow][0] = float(std::atof(cell)); break;
    case 2: m_System.m_LevelPairs[m_iRow][1] = float(std::atof(cell)); break;
    case 3: m_System.m_LevelValues[m_iRow] = std::atoi(cell); break;
    default: break;
    }
    return true;
}
