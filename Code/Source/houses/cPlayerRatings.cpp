// The ratings of one house and the events of play that change them.
#include <cmath>

#include "core/ByteStream.h"
#include "core/cLogFile.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRatingTuning.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalAbility.h"
#include "interface/cPoliticalLevelInterface.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceParcelKinds.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

// The point limits AddRatingPoints tests after each change. At m_fLow a level is lost, at m_fHigh
// one is won, and in both cases the points restart from m_fReset. That value has to lie between
// the two limits, or the points would restart at a limit and the next small change could move the
// level again.
constinit sRatingThresholds g_RatingThresholds;

namespace
{
constexpr uint32_t kRatingLogFlag = 0x100000;
// The estate parcel data flag of the Holy Scholars retainer.
constexpr uint32_t kHolyScholarsFlag = 0x2000;
constexpr int32_t kChristianityPeriodSeconds = 60;

// Values of cVassal::m_uSubType that HireMercenary tells apart when the vassal is an agent. An
// agent with a value not listed here is hired without any change of rating.
constexpr int32_t kAgentSaboteur = 1, kAgentAssassin = 2, kAgentMinstrels = 4, kAgentDestituteMonks = 5,
                  kAgentTravelingTroupe = 6, kAgentThieves = 7, kAgentDisillusionedPeasantry = 9;

const cServerResourceParcel* ParcelOf(int32_t id)
{
    // The table pointer may be null, so a null parcel is an ordinary answer here and each caller
    // tests for it before reading the parcel.
    return g_pServerParcelTable ? g_pServerParcelTable->GetParcel(id) : nullptr;
}

const cServerResourceParcel* EstateParcelOfRegion(int32_t regionId)
{
    const cRegion* region = gGame.GetRegion(regionId);
    return region ? ParcelOf(region->m_iEstateParcelId) : nullptr;
}

// The amount of a power level 0..3 (0 for another), plus the special amount
// for a vassal with requirements.
template <class tValue>
float ByPowerLevel(const tValue (&table)[5], const cVassal& vassal)
{
    // A vassal of level 2 with requirements gives table[2] + table[4]. One of level 5 with
    // requirements gives table[4] alone, since the range test keeps a level above 3 from picking
    // up the special amount as its own.
    const int32_t level = vassal.m_iPowerLevel;
    float amount = level >= 0 && level <= 3 ? float(table[level]) : 0.0f;
    if (vassal.HasRequirements())
        amount += float(table[4]);
    return amount;
}

bool IsChurchOrCathedral(int32_t kind)
{
    return kind == cServerResourceParcel::KIND_CHURCH || kind == cServerResourceParcel::KIND_CATHEDRAL;
}
}

// ---- basics

void cHouseRatings::Reset(int32_t player)
{
    // Each rating type has its own points and its own level. The points move within the
    // thresholds, and the level changes when they reach one of them.
    for (int32_t t = 0; t < kTypes; ++t)
    {
        m_Points[t] = g_RatingTuning.StartingRating;
        m_Levels[t] = g_RatingTuning.StartingLevel;
    }
    for (int32_t& r : m_Reserved)
        r = 0;
    m_iPlayerID = player;
}

// The house is looked up by ID at each call and no pointer is kept, so the callers have to handle
// a null house.
cPlayer* cHouseRatings::GetHouse() const { return gGame.GetPlayer(m_iPlayerID); }

// Ratings stop moving once the game is decided or the house is out of it. AddRatingPoints and
// SetRatingLevel both ask here first, so the event methods below need no such test. A house that
// can't be found does not count as frozen.
bool cHouseRatings::IsFrozen() const
{
    if (GetServerGame().IsDecided())
        return true;
    const cPlayer* house = GetHouse();
    return house && !house->IsInGame();
}

bool cHouseRatings::IsCrusaderAgainst(int32_t other) const
{
    // The relation is stored once for a pair of houses, so the crusade value names the crusader by
    // the order of the IDs. If house 2 asks about house 5, it is the crusader under
    // RELATION_CRUSADE_BY_LOWER; if house 5 asks about house 2, it must be
    // RELATION_CRUSADE_BY_HIGHER.
    const int32_t relation = GetPoliticalRelationships().GetRelation(m_iPlayerID, other);
    if (m_iPlayerID == other)
        return false;
    return m_iPlayerID < other ? relation == cPoliticalRelationships::RELATION_CRUSADE_BY_LOWER
                               : relation == cPoliticalRelationships::RELATION_CRUSADE_BY_HIGHER;
}

// The mode this house has set toward the other one, not the reverse. The range test lets callers
// pass the owner of unowned land, such as -1, and get the neutral mode without reading outside the
// array.
int32_t cHouseRatings::FightingModeToward(int32_t other) const
{
    const cPlayer* house = GetHouse();
    return house && other >= 0 && other < cPlayer::kHouses ? house->m_FightingModes[other] : cPlayer::kFightingNeutral;
}

// Call this after the new level is stored, because the message takes it from m_Levels. The change
// is new minus old, so a fall from 3 to 2 sends -1 together with 2.
void cHouseRatings::SendLevelChange(int32_t type, int32_t change)
{
    if (gGame.m_uDebugFlags & kRatingLogFlag)
        LogPrintf(u"Agreements_debug.txt", u"a",
                  u"Server sends to clients updating the rating iPlayerID = %d eType = %d iNewLevel = %d \n",
                  m_iPlayerID, type, m_Levels[type]);
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageRatingChanged(m_iPlayerID, type, change, m_Levels[type]);
}

// The common path of the rating events: each of them ends here, or does nothing. A zero amount, an
// unknown type or a frozen house leaves points and level as they are, and sends nothing.
void cHouseRatings::AddRatingPoints(int32_t type, float amount)
{
    if (type < 0 || type >= kTypes || amount == 0.0f || IsFrozen())
        return;
    const cPlayer* house = GetHouse();
    // The house's diplomatic bonus for this type is applied before the points move, and a false
    // result drops the whole change. Without a house the bonus is 0.
    if (!ApplyDiplomaticBonus(house ? house->GetDiplomaticBonus(type) : 0, amount))
        return;
    const int32_t before = m_Levels[type];
    float& points = m_Points[type];
    points += amount;
    // One call moves the level by one step at most, however large the amount is. What goes beyond
    // the threshold is dropped, as the points restart from m_fReset. At level 0 or kMaxLevel there
    // is no further step, so the points stay pinned to the threshold.
    if (points <= g_RatingThresholds.m_fLow)
    {
        if (m_Levels[type] > 0)
        {
            --m_Levels[type];
            points = g_RatingThresholds.m_fReset;
        }
        else
            points = g_RatingThresholds.m_fLow;
    }
    else if (points >= g_RatingThresholds.m_fHigh)
    {
        if (m_Levels[type] < kMaxLevel)
        {
            ++m_Levels[type];
            points = g_RatingThresholds.m_fReset;
        }
        else
            points = g_RatingThresholds.m_fHigh;
    }
    // Temporary copies change their numbers in silence, so a trial calculation reaches neither the
    // clients nor the interface. For real ratings the message needs a change of level, while the
    // interface is told of a change in points too.
    if (m_Levels[type] != before && !IsTemporary())
        SendLevelChange(type, m_Levels[type] - before);
    if (!IsTemporary())
        PLIOnRatingsChanged(m_iPlayerID);
}

// Sets the level directly and leaves the points where they are. The level is stored as given, so
// the caller must keep it within 0 to kMaxLevel. With notify off, or when the level stays the
// same, no message goes out.
void cHouseRatings::SetRatingLevel(int32_t type, int32_t level, bool notify)
{
    if (type < 0 || type >= kTypes || IsFrozen())
        return;
    const int32_t before = m_Levels[type];
    m_Levels[type] = level;
    if (notify && level != before)
        SendLevelChange(type, level - before);
}

void cHouseRatings::AddRating(int32_t type, int32_t amount)
{
    // RATING_ALL stands for the whole set and is no index into the arrays, so it is tested before
    // the range. Each type then takes the full amount, not a share of it.
    if (type == RATING_ALL)
    {
        for (int32_t t = 0; t < kTypes; ++t)
            AddRatingPoints(t, float(amount));
    }
    else if (type >= 0 && type < kTypes)
        AddRatingPoints(type, float(amount));
}

void cHouseRatings::Save(cByteWriter& out) const
{
    // The player ID comes first, then points and level in turn for each type. Load reads the same
    // order and widths, so the two must change together. The reserved values are not written.
    out.WriteS32(m_iPlayerID);
    for (int32_t t = 0; t < kTypes; ++t)
    {
        out.WriteF32(m_Points[t]);
        out.WriteS32(m_Levels[t]);
    }
}

bool cHouseRatings::Load(cByteReader& in)
{
    // Everything is read into locals first and copied over once the last read has succeeded. A
    // stream that ends early returns false and leaves the ratings as they were, not half replaced.
    int32_t player = 0;
    float points[kTypes] = {};
    int32_t levels[kTypes] = {};
    if (!in.ReadS32(player))
        return false;
    for (int32_t t = 0; t < kTypes; ++t)
        if (!in.ReadF32(points[t]) || !in.ReadS32(levels[t]))
            return false;
    m_iPlayerID = player;
    for (int32_t t = 0; t < kTypes; ++t)
    {
        m_Points[t] = points[t];
        m_Levels[t] = levels[t];
    }
    return true;
}

cTempHouseRatings::cTempHouseRatings(int32_t player)
{
    // The assignment goes through the base class, so just the cHouseRatings part is copied from
    // the real ratings. If there is no rating system or no entry for this player, the copy begins
    // from the starting values.
    if (const cHouseRatings* real = g_pRatingSystem ? g_pRatingSystem->GetHouseRatings(player) : nullptr)
        static_cast<cHouseRatings&>(*this) = *real;
    else
        Reset(player);
}

// ---- the events of play

void cHouseRatings::KnightDeserts() { AddRatingPoints(RATING_CHIVALRY, g_RatingTuning.Chivalry_KnightDeserts); }
void cHouseRatings::MercenaryDeserts() { AddRatingPoints(RATING_HONOR, g_RatingTuning.Honor_MercenaryDeserts); }
void cHouseRatings::BecomeKing() { AddRatingPoints(RATING_CHIVALRY, g_RatingTuning.Chivalry_BecomeKing); }

void cHouseRatings::DeclareNoQuarter(int32_t target)
{
    if (target != m_iPlayerID)
        AddRatingPoints(RATING_CHIVALRY, g_RatingTuning.Chivalry_DeclareNoQuarter);
}

void cHouseRatings::ExecuteKnight(const cVassal& knight)
{
    // While the house's mode toward the knight's house is 0, an execution leaves honor alone. In
    // the other modes the amount depends on the knight's power level.
    if (FightingModeToward(knight.m_iPlayerID) == 0)
        return;
    AddRatingPoints(RATING_HONOR, ByPowerLevel(g_RatingTuning.Honor_ExecuteKnight, knight));
}

void cHouseRatings::OfferKnightForRansom(const cVassal& knight)
{
    AddRatingPoints(RATING_HONOR, ByPowerLevel(g_RatingTuning.Honor_OfferKnightForRansom, knight));
}

void cHouseRatings::PayRansom(const cVassal& knight)
{
    AddRatingPoints(RATING_CHIVALRY, ByPowerLevel(g_RatingTuning.Chivalry_PayRansom, knight));
}

void cHouseRatings::FailToRansom(const cVassal& knight)
{
    AddRatingPoints(RATING_CHIVALRY, ByPowerLevel(g_RatingTuning.Chivalry_FailToRansom, knight));
}

void cHouseRatings::FightHonorablyThroughWar()
{
    AddRatingPoints(RATING_HONOR, g_RatingTuning.Honor_FightHonorablyThroughEntireWar);
}

void cHouseRatings::MakePeace() { AddRatingPoints(RATING_HONOR, g_RatingTuning.Honor_MakePeace); }
void cHouseRatings::BreakAlliance() { AddRatingPoints(RATING_HONOR, g_RatingTuning.Honor_BreakAlliance); }
void cHouseRatings::MakeAlliance(int32_t) { AddRatingPoints(RATING_HONOR, g_RatingTuning.Honor_MakeAlliance); }

void cHouseRatings::DeclareWar(int32_t target)
{
    // A war that this house fights as the crusader, or with the Church's blessing against the
    // target, costs nothing. The return comes before both honor changes, so the one for attacking
    // an ally is skipped as well.
    if (g_pRatingSystem && (g_pRatingSystem->GetCrusadingHouse(m_iPlayerID, target, false) == m_iPlayerID ||
                            g_pRatingSystem->HasChurchBlessing(m_iPlayerID, target)))
        return;
    // Read before the first change: the caller's relation change comes after.
    const bool allied =
        GetPoliticalRelationships().GetRelation(m_iPlayerID, target) == cPoliticalRelationships::RELATION_ALLIANCE;
    // War on an ally applies two separate changes. Each passes through AddRatingPoints, so
    // together they can move the honor level by two steps where a single sum could move it by one.
    AddRatingPoints(RATING_HONOR, g_RatingTuning.Honor_DeclareWar);
    if (allied)
        AddRatingPoints(RATING_HONOR, g_RatingTuning.Honor_DeclareWarOnAlly);
}

void cHouseRatings::GrantHonorableWithdrawal(int32_t)
{
    AddRatingPoints(RATING_HONOR, g_RatingTuning.Honor_GrantHonorableWithdrawl);
}

void cHouseRatings::HireMercenary(const cVassal& vassal)
{
    const sRatingTuning& t = g_RatingTuning;
    switch (vassal.m_iType)
    {
    case VASSAL_MERCENARY_CAPTAIN:
    case VASSAL_SIEGE_ENGINEER:
        // Taking a hired man while vassals of the house stand unassigned changes chivalry too. The
        // honor change below follows in either case.
        if (const cPlayer* house = GetHouse(); house && !house->m_UnassignedVassals.empty())
            AddRatingPoints(RATING_CHIVALRY, t.Chivalry_HireMercenaryWhenVassalAvailable);
        AddRatingPoints(RATING_HONOR, t.Honor_HireMercenary);
        return;
    case VASSAL_AGENT:
        switch (vassal.m_uSubType)
        {
        case kAgentSaboteur: AddRatingPoints(RATING_HONOR, float(t.HireSaboteurHonor)); return;
        case kAgentAssassin: AddRatingPoints(RATING_HONOR, float(t.HireAssassinHonor)); return;
        case kAgentMinstrels: AddRatingPoints(RATING_HONOR, float(t.HireMinstrelsHonor)); return;
        case kAgentDestituteMonks:
            AddRatingPoints(RATING_CHRISTIANITY, float(t.HireDestituteMonksChristianity));
            return;
        case kAgentTravelingTroupe: AddRatingPoints(RATING_CHIVALRY, float(t.HireTravelingTroupeChivalry)); return;
        case kAgentThieves: AddRatingPoints(RATING_HONOR, float(t.HireThievesHonor)); return;
        case kAgentDisillusionedPeasantry:
            AddRatingPoints(RATING_HONOR, float(t.HireDisillusionedPeasantryHonor));
            return;
        default: return;
        }
    default: return;
    }
}

void cHouseRatings::Pillage(int32_t parcelId, int32_t tiles)
{
    const cServerResourceParcel* parcel = ParcelOf(parcelId);
    if (!parcel)
        return;
    // The factors multiply. Three tiles of the house's own church land give 3 × the penalty per
    // tile × the own-land multiplier × the church multiplier.
    float amount = float(tiles) * g_RatingTuning.Christianity_PenaltyPerTilePillaged;
    const int32_t owner = parcel->GetOwnerPlayerID();
    // Own land is tested first, so the crusade exemption concerns just the land of another house.
    // A crusader pillaging its target leaves here with no change, even on church land.
    if (owner == m_iPlayerID)
        amount *= g_RatingTuning.Christianity_PillagingOwnLandMultiplier;
    else if (IsCrusaderAgainst(owner))
        return;
    if (parcel->m_iKind == cServerResourceParcel::KIND_CHURCH)
        amount *= g_RatingTuning.Christianity_PillagingChurchLandMultiplier;
    AddRatingPoints(RATING_CHRISTIANITY, amount);
}

void cHouseRatings::ConquerRegion(const cServerResourceParcel*, int32_t previousOwner)
{
    float gain = g_RatingTuning.Chivalry_ConquerRegion;
    // Mode 1 toward the previous holder scales the chivalry gain. The crusade gain further down is
    // a change to another rating and is not scaled.
    if (FightingModeToward(previousOwner) == 1)
        gain *= g_RatingTuning.Chivalry_ConquerRegionFightingHonorably;
    AddRatingPoints(RATING_CHIVALRY, gain);
    if (IsCrusaderAgainst(previousOwner))
        AddRatingPoints(RATING_CHRISTIANITY, g_RatingTuning.Christianity_ConquerRegionUnderCrusade);
}

void cHouseRatings::Raze(int32_t parcelId)
{
    const cServerResourceParcel* parcel = ParcelOf(parcelId);
    if (!parcel)
        return;
    const sRatingTuning& t = g_RatingTuning;
    // Honor is settled before the crusade test, so a crusader who razes a city or town of its
    // target still takes the honor change. The test below spares it the Christianity change alone.
    if (parcel->m_iKind == cServerResourceParcel::KIND_CITY)
        AddRatingPoints(RATING_HONOR, t.Honor_RazeCity);
    else if (parcel->m_iKind == cServerResourceParcel::KIND_TOWN)
        AddRatingPoints(RATING_HONOR, t.Honor_RazeTown);
    if (IsCrusaderAgainst(parcel->GetOwnerPlayerID()))
        return;
    switch (parcel->m_iKind)
    {
    case cServerResourceParcel::KIND_CATHEDRAL: AddRatingPoints(RATING_CHRISTIANITY, t.Christianity_RazeCathedral); break;
    case cServerResourceParcel::KIND_CHURCH: AddRatingPoints(RATING_CHRISTIANITY, t.Christianity_RazeChurch); break;
    case cServerResourceParcel::KIND_MANOR: AddRatingPoints(RATING_CHRISTIANITY, t.Christianity_RazeManorHouse); break;
    case cServerResourceParcel::KIND_FARM: AddRatingPoints(RATING_CHRISTIANITY, t.Christianity_RazeFarm); break;
    default: break;
    }
}

void cHouseRatings::StartBattle(const cServerResourceParcel* parcel, int32_t enemy)
{
    const sRatingTuning& t = g_RatingTuning;
    if (parcel)
    {
        // The same tuning amount serves both sides: it counts as it stands for the owner of the
        // parcel and negated for a house fighting on land that isn't its own.
        const float sign = parcel->GetOwnerPlayerID() == m_iPlayerID ? 1.0f : -1.0f;
        const cServerResourceParcel* estate = EstateParcelOfRegion(parcel->m_iRegionId);
        // At most one of these cases applies, and their order decides which. A church parcel in a
        // region whose estate is a cathedral counts as a battle in a cathedral region, not as one
        // on a church parcel.
        if (parcel->m_iKind == cServerResourceParcel::KIND_CATHEDRAL)
            AddRatingPoints(RATING_CHRISTIANITY, sign * t.Christianity_BattleOnCathedralParcel);
        else if (estate && estate->m_iKind == cServerResourceParcel::KIND_CATHEDRAL)
            AddRatingPoints(RATING_CHRISTIANITY, sign * t.Christianity_BattleInCathedralRegion);
        else if (parcel->m_iKind == cServerResourceParcel::KIND_CHURCH)
            AddRatingPoints(RATING_CHRISTIANITY, sign * t.Christianity_BattleOnChurchParcel);
    }
    const cPoliticalRelationships& relations = GetPoliticalRelationships();
    // Each ally at war with the enemy counts separately, so two such allies bring the honor amount
    // twice. The enemy and the house itself are passed over.
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        if (i != enemy && i != m_iPlayerID &&
            relations.GetRelation(m_iPlayerID, i) == cPoliticalRelationships::RELATION_ALLIANCE &&
            relations.AtWar(i, enemy))
            AddRatingPoints(RATING_HONOR, t.Honor_BattleAllysEnemy);
    // This applies to fighting on the enemy's own land, with neither a blessing nor a crusade
    // against him. A battle on the house's own parcel or on a third party's does not bring it.
    if (parcel && parcel->GetOwnerPlayerID() == enemy &&
        !(g_pRatingSystem && g_pRatingSystem->HasChurchBlessing(m_iPlayerID, enemy)) && !IsCrusaderAgainst(enemy))
        AddRatingPoints(RATING_CHRISTIANITY, t.Christianity_AttackWithoutChurchBlessing);
}

namespace
{
// What the battle formulas weigh of a combat, seen from one house.
struct sBattleWeights
{
    float own = 0.0f, enemy = 0.0f, total = 0.0f;
    float ownSiege = 0.0f, enemySiege = 0.0f;
};

// Sums the companies of both sides and the worth of the walls. An army that isn't the given
// house's counts as enemy, so the same combat weighs differently for each house asked about.
// Open-field battles count troop companies, other kinds the full company count.
sBattleWeights WeighCombat(const cServerResourceBattleData& combat, int32_t player)
{
    sBattleWeights w;
    const bool openField = combat.m_iKind == cServerResourceBattleData::KIND_OPEN_FIELD;
    for (const cServerResourceArmyData* army : combat.m_Armies)
    {
        if (!army)
            continue;
        const float companies = float(openField ? army->GetTroopCompanyCount() : army->GetCompanyCount());
        (army->m_iOwnerPlayerId == player ? w.own : w.enemy) += companies;
        w.total += companies;
    }
    const cServerResourceParcel* parcel = combat.m_pParcel;
    float siege = 0.0f;
    // Walls count when the kind of battle and the kind of parcel agree. A castle is worth its
    // layout cost divided by the tuning value, so a cost of 500 with a value of 100 adds 5, as if
    // five more companies stood there. The zero test guards that division.
    if (parcel && combat.m_iKind == cServerResourceBattleData::KIND_CASTLE &&
        parcel->m_iKind == cServerResourceParcel::KIND_CASTLE && g_RatingTuning.Chivalry_CastleSiegeValue != 0.0f)
        siege = float(parcel->m_iCastleLayoutCost) / g_RatingTuning.Chivalry_CastleSiegeValue;
    else if (parcel && combat.m_iKind == cServerResourceBattleData::KIND_CITY &&
             parcel->m_iKind == cServerResourceParcel::KIND_CITY)
        siege = g_RatingTuning.GetCitySiegeValue(parcel->m_iCityLevel);
    (parcel && parcel->GetOwnerPlayerID() == player ? w.ownSiege : w.enemySiege) = siege;
    return w;
}

// (numerator ÷ divisor) × weight; no change at all when the dividing side
// counts nothing.
bool BattleRatio(float numerator, float divisor, float weight, float& x)
{
    // Written as a negated comparison so that a NaN divisor is refused along with zero and
    // negative ones.
    if (!(divisor > 0.0f))
        return false;
    x = numerator / divisor * weight;
    return std::isfinite(x);
}
}

// Winner and loser share this formula, with the roles of the two sums exchanged. BattleOver calls
// it for the winner and BattleOverChivalry for the loser.
float cHouseRatings::BattleChivalry(const cServerResourceBattleData& combat, bool won)
{
    const sBattleWeights w = WeighCombat(combat, m_iPlayerID);
    // The winner weighs the enemy against itself, the loser itself against the enemy.
    const float mine = w.own + w.ownSiege, theirs = w.enemy + w.enemySiege;
    float x = 0.0f;
    // With 10 companies against 6 in the open, the winner gets 6 / 10 × 16 = 9.6 before the
    // multiplier. If those 6 held a castle worth 4, it gets 10 / 10 × 20 = 20, so beating a
    // stronger enemy weighs more.
    if (!BattleRatio(won ? theirs : mine, won ? mine : theirs, w.total + w.enemySiege + w.ownSiege, x))
        return 0.0f;
    const sRatingTuning& t = g_RatingTuning;
    float change = x * (won ? t.Chivalry_WinBattleMultiplier : t.Chivalry_LoseBattleMultiplier);
    if (FightingModeToward(won ? combat.GetBattleLoser() : combat.GetBattleWinner()) == 1)
        change *= won ? t.Chivalry_WinFightingHonorablyMultiplier : t.Chivalry_LoseFightingHonorablyMultiplier;
    AddRatingPoints(RATING_CHIVALRY, change);
    // The caller gets the change as computed here. The points may have moved by another amount, or
    // not at all, because AddRatingPoints applies the diplomatic bonus, the thresholds and the
    // freeze.
    return change;
}

int32_t cHouseRatings::BattleOver(const cServerResourceBattleData& combat)
{
    const float gain = BattleChivalry(combat, true);
    const cServerResourceParcel* parcel = combat.m_pParcel;
    if (parcel && IsChurchOrCathedral(parcel->m_iKind) && parcel->GetOwnerPlayerID() == m_iPlayerID)
        AddRatingPoints(RATING_CHRISTIANITY, g_RatingTuning.Christianity_WinDefendingChurch);
    // Converting a float outside the int32_t range is undefined in C++, so such a value, or a NaN,
    // becomes 0. Others lose their fraction: 9.6 is returned as 9.
    return gain > -2147483648.0f && gain < 2147483648.0f ? int32_t(gain) : 0;
}

float cHouseRatings::BattleOverChivalry(const cServerResourceBattleData& combat) { return BattleChivalry(combat, false); }

void cHouseRatings::UpdateChristianityTick()
{
    const int32_t tick = GetServerGame().m_iTick;
    // At 10 ticks per second the period is 60 × 10 = 600, so the points come at ticks 600, 1200
    // and so on. Tick 0 is excluded by name, since 0 % 600 is 0 too, and a period of 0 must not
    // reach the division.
    const int32_t period = kChristianityPeriodSeconds * GetServerGame().m_iTicksPerSecond;
    if (tick == 0 || period <= 0 || tick % period != 0)
        return;
    const cPlayer* house = GetHouse();
    if (!house)
        return;
    int32_t counts[cPlayer::kParcelKinds] = {};
    house->CountParcelsByKind(counts);
    // Churches pass through a bonus function of their count, while cathedrals are plainly
    // multiplied: two give twice the tuning amount. Churches, cathedrals and scholars are added in
    // separate calls, so each can move the level by itself.
    AddRatingPoints(RATING_CHRISTIANITY, cServerResourceChurchParcel::GetChurchChristianityBonus(counts[cServerResourceParcel::KIND_CHURCH]) *
                                             g_RatingTuning.Christianity_PointsPerChurchParcel);
    AddRatingPoints(RATING_CHRISTIANITY, float(counts[cServerResourceParcel::KIND_CATHEDRAL]) *
                                             g_RatingTuning.Christianity_PointsPerCathedralParcel);
    float scholars = 0.0f;
    // Goes by the regions the house owns and looks at each one's estate parcel. One point is added
    // per estate with the flag, with no tuning value in between.
    for (int32_t region : house->GetOwnedRegions())
        if (const cServerResourceParcel* estate = EstateParcelOfRegion(region);
            estate && (estate->GetParcelData().m_uFlags & kHolyScholarsFlag))
            scholars += 1.0f;
    if (scholars > 0.0f)
        AddRatingPoints(RATING_CHRISTIANITY, scholars);
}
