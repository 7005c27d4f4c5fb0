// The battle orders of the message system, the opening of a tactical battle
// and the entry of a company into a battle.
#include <algorithm>
#include <cmath>

#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cMoraleClassTuning.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleOrder.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/RandomGenerator.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

// ---------------------------------------------------------------------------
// orders queued on a company of a battle

namespace
{
// Resolves the battle first and the company inside it, giving null when either is missing. The
// attack order uses it for its target as well as for the ordered company.
cServerBattleCompany* OrderCompany(cServerGame& server, int32_t battle, int32_t company)
{
    cServerBattle* b = server.GetServerBattle(battle);
    return b ? b->FindCompany(company) : nullptr;
}

// The company's queue, or null when the battle or the company is missing.
cServerBattleOrderQueue* OrderQueue(cServerGame& server, int32_t battle, int32_t company)
{
    cServerBattleCompany* c = OrderCompany(server, battle, company);
    return c ? c->m_pOrderQueue.get() : nullptr;
}

// The counterpart of OrderCompany for game objects: the object is looked up within the one battle,
// so an ID from another battle is not searched for there.
cServerBattleGameObject* OrderObject(cServerGame& server, int32_t battle, int32_t object)
{
    cServerBattle* b = server.GetServerBattle(battle);
    return b ? b->FindObject(object) : nullptr;
}
}  // namespace

// Returns false and queues nothing when the battle, the company, its queue or the target is
// missing. The tick comes from the caller and is handed to the queue with the order; nothing here
// derives it from the server's clock.
bool cMessageSystem::QueueMoveCompany(cServerGame& server, int32_t battle, int32_t company, const float target[2],
                                      int32_t facing, uint8_t request, float speed, int32_t tick)
{
    cServerBattleOrderQueue* queue = OrderQueue(server, battle, company);
    if (!queue || !target)
        return false;
    // The facing arrives as the raw bits of a cFixed, so it is taken over with FromRaw and not
    // converted as a number. A non-zero request byte becomes true.
    queue->AddMove(target, cFixed::FromRaw(facing), tick, request != 0, speed);
    return true;
}

// Needs three things in turn: the company's queue, the object in the same battle, and a container
// on that object. An object that is no container makes the order fail with false.
bool cMessageSystem::QueueEnterContainer(cServerGame& server, int32_t battle, int32_t company, int32_t object,
                                         int32_t tick)
{
    cServerBattleOrderQueue* queue = OrderQueue(server, battle, company);
    // The object is only looked up once the queue is found, so a null container below also covers
    // a missing company, and one test is enough.
    cServerBattleGameObject* o = queue ? OrderObject(server, battle, object) : nullptr;
    cServerBattleContainer* container = o ? o->GetContainer() : nullptr;
    if (!container)
        return false;
    queue->AddEnterContainer(container, tick);
    return true;
}

bool cMessageSystem::QueueAttackCompany(cServerGame& server, int32_t battle, int32_t company, int32_t target,
                                        int32_t tick)
{
    cServerBattleOrderQueue* queue = OrderQueue(server, battle, company);
    // The target is sought in the same battle as the attacker. It stays null when the queue is
    // missing, so the check on the target guards the queue too.
    cServerBattleCompany* t = queue ? OrderCompany(server, battle, target) : nullptr;
    if (!t)
        return false;
    queue->AddAttackCompany(t, tick);
    return true;
}

bool cMessageSystem::QueueAttackObject(cServerGame& server, int32_t battle, int32_t company, int32_t target,
                                       int32_t tick)
{
    cServerBattleOrderQueue* queue = OrderQueue(server, battle, company);
    // Same pattern as for companies: a non-null target implies a non-null queue, which is why the
    // queue is used below without a test of its own.
    cServerBattleGameObject* t = queue ? OrderObject(server, battle, target) : nullptr;
    if (!t)
        return false;
    queue->AddAttackObject(t, tick);
    return true;
}

bool cMessageSystem::QueueChangeFormation(cServerGame& server, int32_t battle, int32_t company, int32_t formation,
                                          int32_t tick)
{
    cServerBattleOrderQueue* queue = OrderQueue(server, battle, company);
    // Formations run from 0 to kMaxFormation, both ends included; a number outside that range is
    // refused before it reaches the queue.
    if (!queue || formation < 0 || formation > kMaxFormation)
        return false;
    queue->AddChangeFormation(formation, tick);
    return true;
}

bool cMessageSystem::QueueSetMeleeMode(cServerGame& server, int32_t battle, int32_t company, int32_t mode,
                                       int32_t tick)
{
    cServerBattleOrderQueue* queue = OrderQueue(server, battle, company);
    if (!queue)
        return false;
    queue->AddSetMeleeMode(mode, tick);
    return true;
}

bool cMessageSystem::QueueFillMoat(cServerGame& server, int32_t battle, int32_t company, const float target[2],
                                   int32_t tick)
{
    cServerBattleOrderQueue* queue = OrderQueue(server, battle, company);
    // The target point is read by the queue, so a null pointer is refused here along with a
    // missing company.
    if (!queue || !target)
        return false;
    queue->AddFillMoat(target, tick);
    return true;
}

namespace
{
// An order without values: the queue's add operation for the tick.
bool QueuePlain(cServerGame& server, int32_t battle, int32_t company, int32_t tick,
                void (cServerBattleOrderQueue::*add)(int32_t))
{
    // The add operation comes in as a pointer to member, so orders that carry nothing but a tick
    // share this one lookup and null check.
    cServerBattleOrderQueue* queue = OrderQueue(server, battle, company);
    if (!queue)
        return false;
    (queue->*add)(tick);
    return true;
}
}  // namespace

bool cMessageSystem::QueueAttack(cServerGame& server, int32_t battle, int32_t company, int32_t tick)
{
    // The tick is the order's sole value, so the whole job is to pick the queue operation that
    // QueuePlain calls.
    return QueuePlain(server, battle, company, tick, &cServerBattleOrderQueue::AddAttack);
}

bool cMessageSystem::QueueToggleKnightPosition(cServerGame& server, int32_t battle, int32_t company, int32_t tick)
{
    return QueuePlain(server, battle, company, tick, &cServerBattleOrderQueue::AddToggleKnightPos);
}

bool cMessageSystem::QueueHold(cServerGame& server, int32_t battle, int32_t company, int32_t tick)
{
    return QueuePlain(server, battle, company, tick, &cServerBattleOrderQueue::AddHold);
}

bool cMessageSystem::QueueCharge(cServerGame& server, int32_t battle, int32_t company, int32_t tick)
{
    return QueuePlain(server, battle, company, tick, &cServerBattleOrderQueue::AddCharge);
}

// Unlike the company orders, this one goes to the battle itself under the player's ID, with no
// company queue involved. It returns false when the battle is missing or the player is not one of
// its sides.
bool cMessageSystem::QueueWithdrawOrSurrender(cServerGame& server, int32_t battle, int32_t player, bool surrender,
                                              int32_t tick)
{
    cServerBattle* b = server.GetServerBattle(battle);
    // Only a side of the battle can give it up.
    if (!b || !b->IsSide(player))
        return false;
    // Surrender and withdrawal exclude each other within one call: the flag picks which of the two
    // the battle queues for the tick.
    if (surrender)
        b->QueueSurrender(player, tick);
    else
        b->QueueWithdrawal(player, tick);
    return true;
}

// Only the battle has to exist; the player is not compared with its sides here. Any non-zero kind
// is passed on as true, which the single player request uses for entering.
bool cMessageSystem::QueuePlayerPresence(cServerGame& server, int32_t player, int32_t kind, int32_t battle,
                                         int32_t tick)
{
    cServerBattle* b = server.GetServerBattle(battle);
    if (!b)
        return false;
    b->QueuePlayerPresence(player, kind != 0, tick);
    return true;
}

// ---------------------------------------------------------------------------
// single player: every order is queued at once for now + 10

#define SP_TICK (Server().m_iTick + kOrderDelayTicks)

// The requests below hand their values to the matching Queue function with the delayed tick: at
// server tick 500 the order carries 510. The result is dropped, so an order for a battle or
// company that no longer exists is silently ignored.
void cMessageSystemSinglePlayer::RequestMoveCompany(int32_t battle, int32_t company, const float target[2],
                                                    int32_t facing, uint8_t request, float speed)
{
    QueueMoveCompany(Server(), battle, company, target, facing, request, speed, SP_TICK);
}

void cMessageSystemSinglePlayer::RequestEnterContainer(int32_t battle, int32_t company, int32_t object)
{
    QueueEnterContainer(Server(), battle, company, object, SP_TICK);
}

void cMessageSystemSinglePlayer::RequestAttackCompany(int32_t battle, int32_t company, int32_t target)
{
    QueueAttackCompany(Server(), battle, company, target, SP_TICK);
}

void cMessageSystemSinglePlayer::RequestAttackObject(int32_t battle, int32_t company, int32_t target)
{
    QueueAttackObject(Server(), battle, company, target, SP_TICK);
}

void cMessageSystemSinglePlayer::RequestChangeFormation(int32_t battle, int32_t company, int32_t formation)
{
    QueueChangeFormation(Server(), battle, company, formation, SP_TICK);
}

void cMessageSystemSinglePlayer::RequestSetMeleeMode(int32_t battle, int32_t company, int32_t mode)
{
    QueueSetMeleeMode(Server(), battle, company, mode, SP_TICK);
}

void cMessageSystemSinglePlayer::RequestAttack(int32_t battle, int32_t company)
{
    QueueAttack(Server(), battle, company, SP_TICK);
}

void cMessageSystemSinglePlayer::RequestToggleKnightPosition(int32_t battle, int32_t company)
{
    QueueToggleKnightPosition(Server(), battle, company, SP_TICK);
}

void cMessageSystemSinglePlayer::RequestFillMoat(int32_t battle, int32_t company, const float target[2])
{
    QueueFillMoat(Server(), battle, company, target, SP_TICK);
}

void cMessageSystemSinglePlayer::RequestHold(int32_t battle, int32_t company)
{
    QueueHold(Server(), battle, company, SP_TICK);
}

void cMessageSystemSinglePlayer::RequestCharge(int32_t battle, int32_t company)
{
    QueueCharge(Server(), battle, company, SP_TICK);
}

void cMessageSystemSinglePlayer::RequestWithdrawOrSurrender(int32_t battle, int32_t player, bool surrender)
{
    QueueWithdrawOrSurrender(Server(), battle, player, surrender, SP_TICK);
}

// The enters value becomes the kind of QueuePlayerPresence, where zero means false and anything
// else true.
void cMessageSystemSinglePlayer::RequestPlayerPresence(int32_t player, int32_t enters, int32_t battle)
{
    QueuePlayerPresence(Server(), player, enters, battle, SP_TICK);
}

#undef SP_TICK

// ---------------------------------------------------------------------------
// opening a tactical battle: one seed and a start tick every machine shares

void cMessageSystemSinglePlayer::GameServerMessageOpenTacticalBattle(int32_t combat, const float position[3],
                                                                     int32_t parcel, const char* combatMap,
                                                                     const char* castleLayout, int32_t c, int32_t d,
                                                                     int32_t attacker, int32_t f, int32_t defender,
                                                                     int32_t h)
{
    // The seed is drawn once, here, and passed on as a value. Drawing it again while processing
    // the message would give a different number and break the agreement on one seed.
    const int32_t seed = g_randomGenerator.Range(0, 0x7FFFFFFF);
    // The start tick is likewise fixed here as an absolute server tick, so whoever processes the
    // message gets the same start and does not add a delay to a clock of its own.
    Server().ProcessMessageOpenTacticalBattle(combat, position, parcel, combatMap, castleLayout, c, d, attacker, f,
                                              defender, h, seed, Server().m_iTick + kBattleStartDelayTicks, true);
}

// ---------------------------------------------------------------------------
// company entry

namespace
{
// Trait IDs of a vassal's trait list.
constexpr int32_t kTraitMeleeAttack = 55;
constexpr int32_t kTraitRangedAttack = 56;
constexpr int32_t kTraitDefense = 57;
constexpr int32_t kTraitSpeed = 61;
constexpr int32_t kTraitMorale = 62;
// Handled apart from the traits above: SumArmyTraits takes the highest level of this one instead
// of adding the levels up.
constexpr int32_t kTraitSiegeUpgrade = 90;
// Bounds for the summed speed trait of an army, which ends up as the percentage in
// m_iSpeedPercent.
constexpr int32_t kTraitSpeedMin = -75;
constexpr int32_t kTraitSpeedMax = 100;
// Trait scopes.
constexpr int32_t kScopeLeaderOnly = 1;
// Counts for the army whoever holds the trait, whereas the leader-only scope needs the holder to
// be the leading knight.
constexpr int32_t kScopeWholeArmy = 2;
// A company without a knight: 45 + 5 per unit.
constexpr int32_t kBaseValueWithoutKnight = 45;
constexpr int32_t kBaseValuePerUnit = 5;
// Chivalry levels with a morale class value.
// The fighting mode of no quarter.
constexpr int32_t kNoQuarter = 0;
// Levels 2 to 4 have no constant because GetMoraleClassModifier adds nothing for them.
constexpr int32_t kChivalryReallyLow = 0, kChivalryLow = 1, kChivalryHigh = 5, kChivalryReallyHigh = 6;

// The value of the knight's first trait of the ID when it counts for him
// (whole army, or leader only and he leads); null when it does not.
const cVassalAbility* CountingTrait(const cVassal& vassal, int32_t trait, bool leader)
{
    // The first entry with the ID settles the answer: if its scope does not count, a later entry
    // with the same ID is not tried. The result points into the vassal's own list, so it must not
    // be kept beyond a change to that list.
    for (const cVassalAbility& a : vassal.m_Abilities)
        if (a.m_iID == trait)
            return a.m_iScope == kScopeWholeArmy || (a.m_iScope == kScopeLeaderOnly && leader) ? &a : nullptr;
    return nullptr;
}

// The relationship of the house toward the other as the chat shows it: 0 a
// crusade of the house against the other, the symmetric codes one lower.
int32_t DecodedRelationship(int32_t house, int32_t other)
{
    // A crusade code names its side by the order of the two house numbers, so the direction of the
    // question matters. With RELATION_CRUSADE_BY_LOWER between houses 2 and 5, asking for 2 toward
    // 5 gives 0, and asking for 5 toward 2 gives 1.
    const int32_t code = GetPoliticalRelationships().GetRelation(house, other);
    switch (code)
    {
    case cPoliticalRelationships::RELATION_CRUSADE_BY_LOWER: return house < other ? 0 : 1;
    case cPoliticalRelationships::RELATION_CRUSADE_BY_HIGHER: return house > other ? 0 : 1;
    default: return code - 1;
    }
}

// The combat stands on a church or cathedral parcel the house owns.
bool OnOwnChurchLand(int32_t combat, int32_t house)
{
    const cServerResourceBattleData* data = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(combat)
                                                                    : nullptr;
    // Parcel IDs start at 1, so a combat with a lower ID has no parcel. It then counts as not on
    // church land, as does an unknown combat or an absent battle system.
    const cServerResourceParcel* parcel = data && data->GetParcelID() >= 1 ? data->GetParcel() : nullptr;
    if (!parcel)
        return false;
    const int32_t kind = parcel->GetKind();
    return (kind == cServerResourceParcel::KIND_CHURCH || kind == cServerResourceParcel::KIND_CATHEDRAL) &&
           parcel->GetOwnerPlayerID() == house;
}

// In the default rounding mode nearbyint sends halves to the even neighbour: 62.5 becomes 62 and
// 63.5 becomes 64.
int32_t RoundToWhole(float v) { return int32_t(std::nearbyint(v)); }
}  // namespace

// Walks the knights of the army and adds up the trait levels that count, with the leader deciding
// which leader-only traits do. A null leader is allowed; only whole-army traits count then.
cMessageSystem::sArmyTraitTotals cMessageSystem::SumArmyTraits(const cServerResourceArmyData& army,
                                                               const cKnight* leader)
{
    sArmyTraitTotals t;
    // Pairs a trait ID with the total it feeds, so a further summed trait needs just another row
    // in the table.
    struct sSum
    {
        int32_t trait;
        int32_t sArmyTraitTotals::*total;
    };
    static constexpr sSum kSums[] = {{kTraitMeleeAttack, &sArmyTraitTotals::m_i55},
                                     {kTraitRangedAttack, &sArmyTraitTotals::m_i56},
                                     {kTraitDefense, &sArmyTraitTotals::m_i57},
                                     {kTraitSpeed, &sArmyTraitTotals::m_i61},
                                     {kTraitMorale, &sArmyTraitTotals::m_i62}};
    for (int32_t i = 0; i < army.GetKnightCount(); ++i)
    {
        const cKnight* knight = army.GetKnight(i);
        const cVassal* vassal = knight ? knight->GetData().GetVassal() : nullptr;
        // A knight without a vassal has no trait list and adds nothing.
        if (!vassal)
            continue;
        // The leader is recognised by pointer, so the caller must pass the same cKnight object
        // that the army lists.
        const bool leads = knight == leader;
        for (const sSum& s : kSums)
            if (const cVassalAbility* a = CountingTrait(*vassal, s.trait, leads))
                t.*s.total += a->m_iLevel;
        // Siege upgrades do not stack: two knights with levels 1 and 2 give 2, not 3.
        if (const cVassalAbility* a = CountingTrait(*vassal, kTraitSiegeUpgrade, leads))
            t.m_i90 = std::max(t.m_i90, a->m_iLevel);
    }
    // The limit applies to the finished sum, not along the way. Levels 80, 60 and -30 make 110 and
    // end at 100; limiting after each knight would end at 70 and depend on the order of the
    // knights.
    t.m_i61 = std::clamp(t.m_i61, kTraitSpeedMin, kTraitSpeedMax);
    return t;
}

// Adds up independent tuning values for the knight's house: chivalry, kingship, church land,
// crusade and no quarter. Several can apply at once, and none of them applying gives 0.
int32_t cMessageSystem::GetMoraleClassModifier(cServerGame& /*server*/, int32_t house, const cServerBattle& battle,
                                               int32_t combat)
{
    const cMoraleClassTuning& m = g_MoraleClassTuning;
    // A house that is not the attacker gets the attacker as its enemy, so the defender need not be
    // matched explicitly.
    const int32_t enemy =
        house == battle.m_iAttackerPlayerID ? battle.m_iDefenderPlayerID : battle.m_iAttackerPlayerID;
    int32_t value = 0;
    // Without a rating system the level is -1, which falls to the default and adds nothing, as the
    // middle levels do.
    switch (g_pRatingSystem ? g_pRatingSystem->GetRatingLevel(house, 0) : -1)
    {
    case kChivalryReallyLow: value += m.m_iLordHasReallyLowChivalry; break;
    case kChivalryLow: value += m.m_iLordHasLowChivalry; break;
    case kChivalryHigh: value += m.m_iLordHasHighChivalry; break;
    case kChivalryReallyHigh: value += m.m_iLordHasReallyHighChivalry; break;
    default: break;
    }
    if (const cPlayer* h = gGame.GetPlayer(house); h && !h->GetOwnedKingdoms().empty())
        value += m.m_iLordIsKing;
    // What decides is that the house owns the church or cathedral parcel; whether it attacks or
    // defends in the battle is not consulted.
    if (OnOwnChurchLand(combat, house))
        value += m.m_iDefendingChurchLand;
    // The enemy comes first in the call: the value is for a house that a crusade is aimed at, not
    // for the one that declared it. The range check keeps an enemy that is no house out of the
    // relationship lookup.
    if (enemy >= 0 && enemy < cPlayer::kHouses && DecodedRelationship(enemy, house) == 0)
        value += m.m_iFightingCrusade;
    // The enemy gives the house no quarter.
    if (const cPlayer* e = gGame.GetPlayer(enemy);
        e && house >= 0 && house < cPlayer::kHouses && e->m_FightingModes[house] == kNoQuarter)
        value += m.m_iFightingNoQuarter;
    return value;
}

// Works out the numbers a company enters with, without changing the battle. They are computed
// apart from the entry, so ProcessAddCompanyToBattle receives finished values and does not work
// them out itself.
cMessageSystem::sCompanyEntryValues cMessageSystem::ComputeCompanyEntry(cServerGame& server,
                                                                        const cServerBattle& battle,
                                                                        int32_t /*player*/, int32_t combat,
                                                                        int32_t knight, int32_t unitCount)
{
    sCompanyEntryValues v;
    // An ID of -1 and an ID that no longer finds a knight are treated alike: the company enters as
    // one without a knight.
    const cKnight* k = knight != -1 ? GetKnightList().FindKnight(knight) : nullptr;
    if (!k)
    {
        // Ten units give 45 + 5 * 10 = 95. The trait values and the morale modifier keep their
        // initial state, since they all derive from a knight.
        v.m_iBaseValue = kBaseValueWithoutKnight + kBaseValuePerUnit * unitCount;
        return v;
    }
    const cKnightData& kd = k->GetData();
    v.m_iBaseValue = RoundToWhole(kd.m_fMorale);
    // Uses the house of the knight, not the player passed in.
    const int32_t moraleClass = GetMoraleClassModifier(server, kd.GetPlayerID(), battle, combat);
    sArmyTraitTotals t;
    // Traits need both a vassal and an army. A knight lacking either still gets his own morale and
    // the morale class modifier.
    if (kd.GetVassal() && kd.GetArmy())
        t = SumArmyTraits(*kd.GetArmy(), k);
    v.m_iTrait55 = t.m_i55;
    v.m_iTrait56 = t.m_i56;
    v.m_iTrait57 = t.m_i57;
    v.m_iTrait90 = t.m_i90;
    v.m_iTrait61 = t.m_i61;
    // The morale trait is merged with the class modifier here: a modifier of 5 and a trait sum of
    // 10 enter as 15.
    v.m_iMoraleModifier = moraleClass + t.m_i62;
    return v;
}

// Turns the IDs of the message into objects and unit types and leaves the creation to
// EnterCompany. Returns null when the battle, the unit type database or the soldiers' type is
// missing, or when the creation fails.
cServerBattleCompany* cMessageSystem::ProcessAddCompanyToBattle(cServerGame& server, int32_t battle,
                                                                int32_t player, int32_t /*combat*/, int32_t knight,
                                                                int32_t company, int32_t unitCount,
                                                                int32_t unitType, const char16_t* /*name*/,
                                                                int32_t target, int32_t /*parcel*/,
                                                                const sCompanyEntryValues& values,
                                                                const sCompanyPlacement* placement)
{
    cServerBattle* b = server.GetServerBattle(battle);
    if (!b || !gGame.m_pUnitTypes)
        return nullptr;
    cKnight* k = knight != -1 ? GetKnightList().FindKnight(knight) : nullptr;
    const cKnightCompany* kc = k ? k->GetData().GetCompany(company) : nullptr;
    // A company the knight does not have counts as unmounted, so the type falls back to "Knight".
    const bool mounted = kc && kc->IsMounted();
    const cUnitType* mountType = gGame.m_pUnitTypes->FindUnitType(mounted ? "MountedKnight" : "Knight");
    // A unit type of -1 means a company made up of knights: the soldiers then take the mounted or
    // unmounted knight type themselves.
    const cUnitType* soldiers = unitType != -1 ? gGame.m_pUnitTypes->FindUnitTypeByID(unitType) : mountType;
    // A placement brings its own knight type, which is used even when it is null. Without a
    // placement, a knight type is set only if the knight was found.
    const cUnitType* knightType = placement ? placement->m_pKnightType : k ? mountType : nullptr;
    return EnterCompany(*b, player, k, soldiers, knightType, unitCount, target, values, placement);
}

// Creates the company, records its origin and announces it, in that order. It can be called with
// types already resolved; the soldiers' type is required, while knight, knight type and placement
// may be null.
cServerBattleCompany* cMessageSystem::EnterCompany(cServerBattle& b, int32_t player, cKnight* k,
                                                   const cUnitType* soldiers, const cUnitType* knightType,
                                                   int32_t unitCount, int32_t target, const sCompanyEntryValues& values,
                                                   const sCompanyPlacement* placement)
{
    if (!soldiers)
        return nullptr;
    // The company stands where its deployment puts it, else at the object it
    // is sent to, else amid the field.
    float position[2] = {(b.m_BattleRect[0] + b.m_BattleRect[2]) * 0.5f,
                         (b.m_BattleRect[1] + b.m_BattleRect[3]) * 0.5f};
    // The middle of the battle rectangle is already set, so for corners 0,0 and 200,100 an entry
    // with neither placement nor a known target object stays at 100,50. A placement takes
    // precedence over the target.
    if (placement)
    {
        position[0] = placement->m_Position[0];
        position[1] = placement->m_Position[1];
    }
    else if (const cServerBattleGameObject* o = target != -1 ? b.FindObject(target) : nullptr)
    {
        position[0] = o->m_Position[0];
        position[1] = o->m_Position[1];
    }
    // Without a placement the company gets a default cFixed as facing, even when it stands at a
    // target object.
    const cFixed facing = placement ? cFixed::FromFloat(placement->m_fFacing) : cFixed();
    cUnitStatsAdjustment adjustment;
    adjustment.m_iMeleeAttackBonus = values.m_iTrait55;
    adjustment.m_iRangedAttackBonus = values.m_iTrait56;
    adjustment.m_iDefenseBonus = values.m_iTrait57;
    adjustment.m_iSiegeUpgrade = values.m_iTrait90;
    adjustment.m_iSpeedPercent = values.m_iTrait61;
    // The combined morale modifier travels in the level bonus, separate from the base value that
    // goes to CreateCustomCompany as its own argument.
    adjustment.m_iLevelBonus = values.m_iMoraleModifier;
    cServerBattleCompany* c = b.CreateCustomCompany(unitCount, player, position, facing, soldiers, knightType,
                                                    adjustment, values.m_iBaseValue, -1);
    if (!c)
        return nullptr;
    cServerBattleCompanyOrigin origin;
    // The origin keeps the knight's ID and not a pointer, with -1 for a company that has no
    // knight.
    origin.m_iKnightID = k ? k->GetID() : -1;
    c->SetOrigin(origin);
    ArmiesDebugLog("cMessageSystem::ProcessAddCompanyToBattle : CreateCustomCompany - iServerBattleID = %d "
                   "iCompanyID = %d \n",
                   b.GetBattleID(), c->m_iCompanyID);
    const cVassal* vassal = k ? k->GetData().GetVassal() : nullptr;
    // Comes last, when the company exists and its origin is set. The vassal ID is -1 for a company
    // without a knight and for a knight without a vassal.
    AnnounceBattleCompany(b, c, soldiers, knightType, vassal ? vassal->m_iVassalID : -1);
    return c;
}

void cMessageSystemSinglePlayer::GameServerMessageAddCompanyToBattle(int32_t battle, int32_t player, int32_t combat,
                                                                     int32_t knight, int32_t company,
                                                                     const int32_t* /*units*/, int32_t unitCount,
                                                                     int32_t unitType, const char16_t* name,
                                                                     int32_t target, int32_t parcel)
{
    // The battle is resolved up front because the scan below walks its companies and
    // ComputeCompanyEntry takes it by reference.
    cServerBattle* b = Server().GetServerBattle(battle);
    if (!b)
        return;
    // The kingdom combat's deployment places a knight's company itself and
    // links it to the battle before it announces it. (The links may still
    // name companies of battles gone: only compared, never followed.)
    if (const cKnight* k = knight != -1 ? GetKnightList().FindKnight(knight) : nullptr)
        if (const cKnightCompany* kc = k->GetData().GetCompany(company))
            for (const auto& c : b->GetCompanies())
                if (std::find(kc->m_LinkedCompanies.begin(), kc->m_LinkedCompanies.end(), c.get()) !=
                    kc->m_LinkedCompanies.end())
                    return;
    // Reached only when no company of this battle is linked to the knight's company; going on
    // despite such a link would enter the same company a second time.
    const sCompanyEntryValues values = ComputeCompanyEntry(Server(), *b, player, combat, knight, unitCount);
    ProcessAddCompanyToBattle(Server(), battle, player, combat, knight, company, unitCount, unitType, name, target,
                              parcel, values);
}
