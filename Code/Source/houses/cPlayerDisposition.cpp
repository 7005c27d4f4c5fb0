// The political disposition of a house toward every other house: a level
// with points inside it, kept in one float, moved by agreements, fighting
// modes and the rewards and region changes that call Raise/LowerDisposition;
// and the news of agreements for the local player.
#include <algorithm>
#include <cstdint>
#include <string>

#include "ai/cAIPlayer.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cPoliticsTuning.h"
#include "houses/cRatingSystem.h"
#include "interface/PhraseKeywords.h"
#include "interface/cUIMessageSystem.h"
#include "net/cMessageSystem.h"
#include "shell/util_Game.h"

namespace
{
// Includes the terminator, so the text itself holds at most 259 characters.
constexpr int32_t kPhraseChars = 260;

using R = cPoliticalRelationships;

int32_t Relation(int32_t a, int32_t b) { return GetPoliticalRelationships().GetRelation(a, b); }
bool Allied(int32_t a, int32_t b) { return Relation(a, b) == R::RELATION_ALLIANCE; }
bool AtPeace(int32_t a, int32_t b) { return Relation(a, b) == R::RELATION_PEACE; }
bool AtWar(int32_t a, int32_t b) { return R::IsAtWar(Relation(a, b)); }

// Keeps the low 32 bits of the clock's tick count, the width of the stamps stored in m_TickStamps.
int32_t DispositionCurrentTick() { return int32_t(uint32_t(uint64_t(gGame.m_Clock.m_iTickCount))); }

// Guards the arrays indexed by house, so the upper bound is exclusive.
bool ValidHouse(int32_t house) { return house >= 0 && house < cPlayer::kHouses; }

// The points of an act scaled by the sensitivity of the house that changes.
int32_t Scaled(const cPlayer& house, int32_t points)
{
    // The cast drops the fraction: 10 points at a sensitivity of 0.75 become 7.
    return int32_t(float(points) * house.GetPoliticalSensitivity());
}

// Raises (bRaise) or lowers house's disposition toward other by points × its sensitivity.
void Move(cPlayer& house, int32_t other, int32_t points, bool bRaise)
{
    // Points are given as positive amounts in both directions; the flag carries the sign.
    // RaiseDisposition and LowerDisposition then apply their own multiplier for the current level
    // on top of the sensitivity.
    if (bRaise)
        house.RaiseDisposition(other, Scaled(house, points));
    else
        house.LowerDisposition(other, Scaled(house, points));
}

// Every house in the list, in player ID order.
template <class tVisit>
void ForEachHouse(tVisit visit)
{
    // Empty player slots are skipped, and visit receives the index as the house's ID.
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        if (cPlayer* p = gGame.GetPlayer(i))
            visit(*p, i);
}

// The reactions of every house i != actor toward actor, by i's relation to target.
struct sByRelation
{
    // The first three are amounts to take away and iEnemy an amount to add, so all are written as
    // positive numbers. With bPeaceChanges false, houses at peace with the target are left alone.
    int32_t iMe, iAlly, iPeace, iEnemy;  // lowered, lowered, lowered, raised
    bool bPeaceChanges = true;
};
void ReactByRelationToTarget(int32_t actor, int32_t target, const sByRelation& points)
{
    ForEachHouse([&](cPlayer& house, int32_t i) {
        if (i == actor)
            return;
        // The target is tested first so that it is never judged by a relation to itself. A house
        // that is neither allied, at peace nor at war with the target keeps its disposition.
        if (i == target)
            Move(house, actor, points.iMe, false);
        else if (Allied(i, target))
            Move(house, actor, points.iAlly, false);
        else if (AtPeace(i, target))
        {
            if (points.bPeaceChanges)
                Move(house, actor, points.iPeace, false);
        }
        else if (AtWar(i, target))
            Move(house, actor, points.iEnemy, true);
    });
}

// Every house i changes its disposition toward the declaring house by the
// value of i's relation to the target (me, ally, any other); a house at war
// with the target is left alone.
void FightingModeReactions(int32_t declarer, int32_t target, int32_t me, int32_t ally, int32_t other, bool bRaise)
{
    ForEachHouse([&](cPlayer& house, int32_t i) {
        if (i == target)
            Move(house, declarer, me, bRaise);
        else if (Allied(i, target))
            Move(house, declarer, ally, bRaise);
        else if (!AtWar(i, target))
            Move(house, declarer, other, bRaise);
    });
}

// Fills the first two "%s" of a phrase with the two names; "%%" is one "%",
// any other "%" is copied as it stands. At most kPhraseChars - 1 characters.
std::u16string FormatTwoNames(const char16_t* pFormat, const char16_t* pFirst, const char16_t* pSecond)
{
    // With the names A and B, "%s fights %s" becomes "A fights B". A null name counts as empty,
    // and a third "%s" stays in the text as written. Reading p[1] is valid at the last character
    // because it is then the terminator.
    std::u16string out;
    const char16_t* names[2] = {pFirst ? pFirst : u"", pSecond ? pSecond : u""};
    int32_t used = 0;
    for (const char16_t* p = pFormat; *p; ++p)
    {
        // The extra ++p steps over the second character of the pair, which the loop would
        // otherwise copy.
        if (p[0] == u'%' && p[1] == u'%')
            out += u'%', ++p;
        else if (p[0] == u'%' && p[1] == u's' && used < 2)
            out += names[used++], ++p;
        else
            out += *p;
    }
    if (out.size() > size_t(kPhraseChars - 1))
        out.resize(size_t(kPhraseChars - 1));
    return out;
}

// Picks the phrase for a house that is itself concerned; null means there is nothing to tell.
const char16_t* OwnNewsToken(int32_t type, int32_t phase, int32_t from, int32_t to)
{
    // Indexed by phase, so the entries must stay in the order of the AGREEMENT_PHASE values. The
    // same holds for kPeace.
    static constexpr const char16_t* kAlliance[] = {u"T_PHRASE_Alliance_Offered", u"T_PHRASE_Alliance_Retracted",
                                                    u"T_PHRASE_Alliance_Expired", u"T_PHRASE_Alliance_Accepted",
                                                    u"T_PHRASE_Alliance_Declined"};
    static constexpr const char16_t* kPeace[] = {u"T_PHRASE_Peace_Proposed", u"T_PHRASE_Peace_Retracted",
                                                 u"T_PHRASE_Peace_Expired", u"T_PHRASE_Peace_Accepted",
                                                 u"T_PHRASE_Peace_Declined"};
    // Keeps a phase outside the tables from being used as an index; such a phase yields no news.
    const bool bPhase = phase >= 0 && phase <= AGREEMENT_PHASE_DECLINED;
    switch (type)
    {
    case AGREEMENT_DECLARE_WAR:
        return u"T_PHRASE_War_Declared";
    case AGREEMENT_DECLARE_CRUSADE:
        return u"T_PHRASE_Corrupt_Crusade_Against";
    case AGREEMENT_CRUSADE_FROM_WAR:
        return u"T_PHRASE_Crusade_Declared";
    case AGREEMENT_BREAK_ALLIANCE:
        // Reads the relation at the time of the call, so this news appears only while the alliance
        // still stands in the political relationships.
        return Allied(from, to) ? u"T_PHRASE_Alliance_Broken" : nullptr;
    case AGREEMENT_OFFER_ALLIANCE:
        return bPhase ? kAlliance[phase] : nullptr;
    case AGREEMENT_OFFER_PEACE:
        return bPhase ? kPeace[phase] : nullptr;
    case AGREEMENT_WARN:
        return u"T_PHRASE_Warn";
    case AGREEMENT_INVITE_ATTACK:
    case AGREEMENT_REQUEST_HELP:
    case AGREEMENT_GIFT:
        return u"T_PHRASE_Gift_Offered";
    case AGREEMENT_HONORABLE_WITHDRAWAL:
        return u"T_PHRASE_HonorableWithdraw_Granted";
    default:
        return nullptr;
    }
}

// Phrase for a house that is not a party. War and crusade are told in any phase, alliance and
// peace only once accepted, and everything else gives null.
const char16_t* OtherNewsToken(int32_t type, int32_t phase)
{
    if (type == AGREEMENT_DECLARE_WAR)
        return u"T_PHRASE_DeclareWar_Other";
    if (type == AGREEMENT_DECLARE_CRUSADE || type == AGREEMENT_CRUSADE_FROM_WAR)
        return u"T_PHRASE_DeclareCrusade_Other";
    if (phase == AGREEMENT_PHASE_ACCEPTED && type == AGREEMENT_OFFER_ALLIANCE)
        return u"T_PHRASE_Alliance_Other";
    if (phase == AGREEMENT_PHASE_ACCEPTED && type == AGREEMENT_OFFER_PEACE)
        return u"T_PHRASE_Peace_Other";
    return nullptr;
}
}  // namespace

// ---- the scale --------------------------------------------------------------------------

int32_t cPlayer::GetDisposition(int32_t house) const
{
    // The whole part of the float is the level: 3.4 is level 3. An invalid house gives 0, which is
    // below the lowest level LowerDisposition leaves.
    return ValidHouse(house) ? int32_t(m_Dispositions[house]) : 0;
}

int32_t cPlayer::GetDispositionPoints(int32_t house) const
{
    if (!ValidHouse(house))
        return 0;
    // The fraction is the share of a level. With 100 points per level, 3.25 gives 25 points.
    // Adding 0.5 rounds to the nearest point, since a stored fraction may fall slightly short and
    // would otherwise lose a point on each read and write.
    const float d = m_Dispositions[house];
    const int32_t level = int32_t(d);
    return int32_t((d - float(level)) * float(g_PoliticsTuning.iPointsPerLevel) + 0.5f);
}

void cPlayer::RaiseDisposition(int32_t house, int32_t p)
{
    // Works on level and points separately and joins them again at the end. With 100 points per
    // level, an increase point of 100 and a start of 50, raising level 3 with 80 points by 50 uses
    // 20 to reach level 4, then adds the remaining 30 to the start, giving 4.80.
    const cPoliticsTuning& t = g_PoliticsTuning;
    // iPointsPerLevel is the divisor below, so zero must be turned away here.
    if (!ValidHouse(house) || t.iPointsPerLevel == 0)
        return;
    int32_t level = GetDisposition(house), points = GetDispositionPoints(house);
    // The multiplier comes from the level held before the change and is not looked up again for
    // levels crossed on the way. An amount that truncates to 0, or is negative, skips the loop.
    int32_t amount = int32_t(float(p) * cPoliticsTuning::Multiplier(t.PositiveMultipliers, level));
    while (amount > 0)
    {
        if (points + amount < t.iLevelIncreasePoint)
        {
            points += amount;
            break;
        }
        // What remains after the points needed to reach the increase point. It is worked out
        // before points is reset, because it needs the old value.
        amount = points + amount - t.iLevelIncreasePoint;
        ++level;
        points = t.iNewLevelStartingPoint;
        // A new level that starts at or above the increase point would rise forever.
        if (t.iNewLevelStartingPoint >= t.iLevelIncreasePoint)
            break;
    }
    // Caps the level alone; the points are kept as counted in the last level entered.
    if (level > t.iNumLevels)
        level = t.iNumLevels;
    // Points must stay from 0 to below iPointsPerLevel, or the fraction would spill into the level
    // when it is read back.
    m_Dispositions[house] = float(points) / float(t.iPointsPerLevel) + float(level);
}

void cPlayer::LowerDisposition(int32_t house, int32_t p)
{
    // The mirror of RaiseDisposition, with its own multipliers. With 100 points per level, a
    // decrease point of 0 and a start of 50, lowering level 3 with 20 points by 40 uses 20 to fall
    // to level 2, then takes 20 from the start, giving 2.30.
    const cPoliticsTuning& t = g_PoliticsTuning;
    if (!ValidHouse(house) || t.iPointsPerLevel == 0)
        return;
    int32_t level = GetDisposition(house), points = GetDispositionPoints(house);
    int32_t amount = int32_t(float(p) * cPoliticsTuning::Multiplier(t.NegativeMultipliers, level));
    while (amount > 0)
    {
        if (points - amount > t.iLevelDecreasePoint)
        {
            points -= amount;
            break;
        }
        // Takes off the points that lay above the decrease point; the rest carries on into the
        // level below.
        amount -= points - t.iLevelDecreasePoint;
        --level;
        points = t.iNewLevelStartingPoint;
        // A new level that starts at or below the decrease point would fall forever.
        if (t.iNewLevelStartingPoint <= t.iLevelDecreasePoint)
            break;
    }
    // Level 1 is the floor. As at the top, the points are left as they are.
    if (level < 1)
        level = 1;
    m_Dispositions[house] = float(points) / float(t.iPointsPerLevel) + float(level);
}

float cPlayer::GetPoliticalSensitivity() const
{
    // A computer house uses the value of its AI; one without an AI object, or a house not under
    // computer control, uses the default.
    if (IsComputerControlled() && m_pAI)
        return m_pAI->GetPoliticalSensitivity();
    return g_fDefaultPoliticalSensitivity;
}

float cPlayer::GetGiftSensitivity() const
{
    const float gift = IsComputerControlled() && m_pAI ? m_pAI->GetGiftSensitivity() : g_fDefaultGiftSensitivity;
    // The political sensitivity is already contained in the result: 0.5 for gifts and 1.5
    // politically give 0.75. Callers must not scale by it again.
    return gift * GetPoliticalSensitivity();
}

// ---- agreements ---------------------------------------------------------------------------

void cPlayer::ReactToAgreement(const cAgreement& a, int32_t phase)
{
    // Lets the AI react, moves the dispositions, then posts the news. Several branches move all
    // houses and not just this one, so a second call for the same agreement and phase would apply
    // those changes twice. A retracted offer changes no disposition here but still reaches the
    // news.
    const cPoliticsTuning& t = g_PoliticsTuning;
    const int32_t type = a.m_iType, from = a.m_iFromPlayer, to = a.m_iToPlayer, me = m_iPlayerId;
    // Runs before the changes below, so the AI sees the dispositions as they were before this
    // reaction.
    if (IsComputerControlled() && m_pAI)
        m_pAI->ReactToAgreement(a, phase);

    if (phase == AGREEMENT_PHASE_OFFERED)
    {
        // Read once, so the broken alliance and the war on an ally are judged by the same
        // relation.
        const bool allied = Allied(from, to);
        // Declaring war on an ally costs twice if war counts as a hostile type: these penalties
        // first, then the declare-war ones below.
        if (IsHostileAgreementType(type) && allied)  // the alliance is broken
            ReactByRelationToTarget(from, to,
                                    {t.iBreakAllianceWithMePenalty, t.iBreakAllianceWithAllyPenalty,
                                     t.iBreakAllianceWithPeacePenalty, t.iBreakAllianceWithEnemyBonus});
        if (type == AGREEMENT_DECLARE_WAR)
        {
            const int32_t now = DispositionCurrentTick();
            // Visits both directions, so each of the two houses records the war against the other.
            for (auto [x, y] : {std::pair{from, to}, std::pair{to, from}})
                if (cPlayer* p = gGame.GetPlayer(x); p && ValidHouse(y))
                {
                    p->m_TickStamps[STAMP_WAR_DECLARED][y] = now;
                    // Must stay ahead of the declare-war penalties, so that the stored value does
                    // not include them. Penalties for a broken alliance have already been applied.
                    p->m_DispositionsAtWar[y] = p->m_Dispositions[y];
                }
            if (allied)
                ReactByRelationToTarget(from, to,
                                        {t.iDeclareWarOnAllyMePenalty, t.iDeclareWarOnAllyAlliesPenalty,
                                         t.iDeclareWarOnAllyPeacePenalty, t.iDeclareWarOnAllyEnemyBonus});
            else if (AtPeace(from, to))
                ReactByRelationToTarget(from, to,
                                        {t.iDeclareWarOnPeaceMePenalty, t.iDeclareWarOnPeaceAlliesPenalty, 0,
                                         t.iDeclareWarOnPeaceEnemyBonus, false});
        }
        switch (type)
        {
        case AGREEMENT_DECLARE_CRUSADE:
        case AGREEMENT_CRUSADE_FROM_WAR:
            // The target loses disposition toward the declarer and the other houses gain. The flag
            // i != to picks the direction to match the amount.
            ForEachHouse([&](cPlayer& house, int32_t i) {
                if (i != from)
                    Move(house, from, i == to ? t.iDeclareCrusadeOnMePenalty : t.iDeclareCrusadeOnSomeoneBonus,
                         i != to);
            });
            break;
        case AGREEMENT_INVITE_ATTACK:
        {
            // Equal strength counts as not stronger, so the invitation then raises the
            // disposition.
            const bool stronger = GetHouseStrength(this) > GetHouseStrength(gGame.GetPlayer(from));
            Move(*this, from, stronger ? t.iInvitationFromWeakerHousePenalty : t.iInvitationFromStrongerHouseBonus,
                 !stronger);
            break;
        }
        case AGREEMENT_REQUEST_HELP:
            // A request from a house that is neither ally nor at peace changes nothing.
            if (Allied(me, from))
                Move(*this, from, t.iHelpRequestFromAllyPenalty, false);
            else if (AtPeace(me, from))
                Move(*this, from, t.iHelpRequestFromPeacePenalty, false);
            break;
        case AGREEMENT_WARN:
            Move(*this, from, t.iWarnPenalty, false);
            break;
        case AGREEMENT_GIFT:
            // Calls RaiseDisposition directly because GetGiftSensitivity already includes the
            // political sensitivity; Move would multiply it in a second time.
            RaiseDisposition(from, int32_t(float(GetGiftDispositionBonus(a.m_iAmount)) * GetGiftSensitivity()));
            break;
        case AGREEMENT_TRADE_REQUEST:
            Move(*this, from, t.iRequestPenalty, false);
            break;
        case AGREEMENT_HONORABLE_WITHDRAWAL:
            // Unlike a crusade, this raises the target as well as the onlookers, just by a
            // different amount.
            ForEachHouse([&](cPlayer& house, int32_t i) {
                if (i != from)
                    Move(house, from,
                         i == to ? t.iGrantHonorableWithdrawalToMeBonus : t.iGrantHonorableWithdrawalToSomeoneBonus,
                         true);
            });
            break;
        default:
            break;
        }
    }
    else if (phase == AGREEMENT_PHASE_ACCEPTED &&
             (type == AGREEMENT_OFFER_ALLIANCE || type == AGREEMENT_OFFER_PEACE))
    {
        const bool alliance = type == AGREEMENT_OFFER_ALLIANCE;
        // Stamps this house's entry toward the other party only, whereas the war branch stamps
        // both sides.
        if (ValidHouse(to))
            m_TickStamps[alliance ? STAMP_ALLIANCE_START : STAMP_PEACE_START][to] = DispositionCurrentTick();
        const int32_t parties = alliance ? t.iMakeAlliancePartiesInvolvedBonus : t.iPeaceTreatyPartiesInvolvedBonus;
        const int32_t neutral = alliance ? t.iMakeAllianceNonEnemiesBonus : t.iPeaceTreatyNonEnemiesBonus;
        // The parties gain toward each other, and a house at war with neither gains toward both. A
        // house at war with at least one of them loses toward both for an alliance, but is left
        // alone for a peace treaty.
        ForEachHouse([&](cPlayer& house, int32_t i) {
            if (i == from)
                Move(house, to, parties, true);
            else if (i == to)
                Move(house, from, parties, true);
            else if (!AtWar(i, from) && !AtWar(i, to))
                Move(house, from, neutral, true), Move(house, to, neutral, true);
            else if (alliance)
                Move(house, from, t.iMakeAllianceAtWarPenalty, false),
                    Move(house, to, t.iMakeAllianceAtWarPenalty, false);
        });
    }
    else if ((phase == AGREEMENT_PHASE_EXPIRED || phase == AGREEMENT_PHASE_DECLINED) &&
             (type == AGREEMENT_OFFER_PEACE || type == AGREEMENT_OFFER_ALLIANCE))
        Move(*this, to, type == AGREEMENT_OFFER_PEACE ? t.iDeclinePeaceWithMePenalty : t.iDeclineAllianceWithMePenalty,
             false);

    // Shows the news on this machine when the local player should see it; the message below passes
    // the same values on. Both are done for every phase, whether or not a disposition moved.
    PostAgreementNews(type, phase, from, to, a.m_iRegion, a.m_iExpiryTick, a.m_iCreationTick, a.m_iAmount);
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        pMessages->GameServerMessageAgreementNews(me, type, phase, from, to, a.m_iRegion, a.m_iExpiryTick,
                                                  a.m_iCreationTick, a.m_iAmount);
}

void cPlayer::PostAgreementNews(int32_t type, int32_t phase, int32_t from, int32_t to, int32_t region,
                                int32_t expiry, int32_t creation, int32_t amount) const
{
    // The local player sees the detailed phrase when this object is his own house. Otherwise he
    // gets the two-name phrase, provided he is not one of the parties.
    const int32_t local = gGame.m_User.m_iPlayerID;
    if (local == m_iPlayerId)
    {
        SetKeywordValue(5, region);
        // The ticks left in seconds; a client's values come from the wire.
        if (expiry != 0)
        {
            // Subtracting in 64 bits avoids overflow, and the clamp comes before the cast because
            // converting a double outside the int32 range is undefined. Expiry 1100, creation 1000
            // and 0.05 seconds per tick give 5.5, stored as 5.
            const double seconds = double(int64_t(expiry) - creation) * gGame.m_Clock.m_dSecondsPerTick + 0.5;
            SetKeywordValue(0, int32_t(std::clamp(seconds, double(INT32_MIN), double(INT32_MAX))));
        }
        // Offered, retracted and expired name the sender; accepted and declined name the receiver.
        if (phase >= 0 && phase <= AGREEMENT_PHASE_DECLINED)
            SetKeywordValue(2, phase <= AGREEMENT_PHASE_EXPIRED ? from : to);
        const char16_t* pToken = OwnNewsToken(type, phase, from, to);
        if (!pToken)
            return;
        // Overwrites the seconds set above, since these types use keyword 0 for the amount. It
        // must therefore come after that step and before posting.
        if (type == AGREEMENT_INVITE_ATTACK || type == AGREEMENT_REQUEST_HELP || type == AGREEMENT_GIFT)
            SetKeywordValue(0, amount);
        cUIMessageSystem::Get().PostUIMessage(pToken, true);
        return;
    }
    // A party does not get the phrase meant for onlookers.
    if (local == from || local == to)
        return;
    const char16_t* pToken = OtherNewsToken(type, phase);
    if (!pToken)
        return;
    // Zeroed so that the buffer is a valid empty string before the phrase is fetched.
    char16_t format[kPhraseChars] = {};
    GetPhraseText(pToken, format, kPhraseChars);
    const std::u16string text = FormatTwoNames(format, GetDisplayName(gGame.GetPlayer(from)),
                                               GetDisplayName(gGame.GetPlayer(to)));
    cUIMessageSystem::Get().PostUIMessage(text.c_str(), false);
}

// ---- fighting modes -----------------------------------------------------------------------

void cPlayer::DeclareNoQuarter(int32_t target)
{
    // Mode 0 is no quarter and 1 is honorable fighting. Declaring the current mode again does
    // nothing, so penalties cannot pile up through repeated calls.
    if (!ValidHouse(target) || m_FightingModes[target] == 0)
        return;
    // Takes the honorable bonuses back first, so the other houses lose those as well as the
    // no-quarter penalties below.
    if (m_FightingModes[target] == 1)
        EndHonorableFighting(target);
    m_FightingModes[target] = 0;
    // Without a rating system or ratings for this house only the ratings step is skipped; the
    // dispositions still change.
    if (cHouseRatings* pRatings = g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(m_iPlayerId) : nullptr)
        pRatings->DeclareNoQuarter(target);
    const cPoliticsTuning& t = g_PoliticsTuning;
    FightingModeReactions(m_iPlayerId, target, t.iDeclareNoQuarterAtMePenalty, t.iDeclareNoQuarterAtAllyPenalty,
                          t.iDeclareNoQuarterAtNonenemyPenalty, false);
}

void cPlayer::DeclareFightHonorably(int32_t target)
{
    // Stops a repeated declaration from collecting the bonuses again or restarting the stamp.
    if (!ValidHouse(target) || m_FightingModes[target] == 1)
        return;
    // Coming from no quarter, the earlier penalties are not given back; the bonuses are simply
    // added.
    m_FightingModes[target] = 1;
    m_TickStamps[STAMP_HONORABLE_FIGHTING][target] = DispositionCurrentTick();
    const cPoliticsTuning& t = g_PoliticsTuning;
    FightingModeReactions(m_iPlayerId, target, t.iDeclareFightHonorablyAtMeBonus, t.iDeclareFightHonorablyAtAllyBonus,
                          t.iDeclareFightHonorablyAtNonenemyBonus, true);
}

void cPlayer::SetFightingModeNeutral(int32_t target)
{
    if (!ValidHouse(target) || m_FightingModes[target] == kFightingNeutral)
        return;
    // Only honorable fighting is undone on the way to neutral. Leaving no quarter moves no
    // disposition.
    if (m_FightingModes[target] == 1)
        EndHonorableFighting(target);
    m_FightingModes[target] = kFightingNeutral;
}

void cPlayer::EndHonorableFighting(int32_t target)
{
    // Leaves m_FightingModes alone, so the caller must set the new mode afterwards; otherwise a
    // later change would take the bonuses back again.
    if (!ValidHouse(target))
        return;
    // -1 marks that no honorable fighting is running against this target.
    m_TickStamps[STAMP_HONORABLE_FIGHTING][target] = -1;
    const cPoliticsTuning& t = g_PoliticsTuning;
    // Passes the same amounts as DeclareFightHonorably but lowers. The result need not equal the
    // old disposition, because relations and level multipliers are those of now and not of the
    // declaration.
    FightingModeReactions(m_iPlayerId, target, t.iDeclareFightHonorablyAtMeBonus, t.iDeclareFightHonorablyAtAllyBonus,
                          t.iDeclareFightHonorablyAtNonenemyBonus, false);
}
