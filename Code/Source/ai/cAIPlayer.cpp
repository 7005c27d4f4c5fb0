/*
 * Runs one computer house: every unpaused Update chooses a base, stuck, panic or kill personality,
 * loads it when the choice changes, and then lets the behavior manager act. The core personality,
 * read at construction, supplies the thresholds and file names for that choice and the rating
 * limits for judging actions. RebuildGoalLists turns the scenario's goals into target lists and
 * stricter rating minimums. Game events are passed on to the manager's behaviors, which share this
 * controller's state. Script operators at the end set the defaults that new core personalities
 * start from.
 */
#include "ai/cAIPlayer.h"

#include <limits>

#include "ai/AIEvaluation.h"
#include "ai/cAIPersonality.h"
#include "ai/cParcelThreatMap.h"
#include "ai/cArmyBehavior.h"
#include "ai/cPoliticalBehavior.h"
#include "ai/cResourceBehaviorManager.h"
#include "ai/cVassalBehavior.h"
#include <algorithm>
#include <cmath>

#include "core/ByteStream.h"
#include "core/WideFormat.h"
#include "core/GSInterpreter.h"
#include "core/IParse.h"
#include "core/TuningCommands.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cPoliticalRelationships.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cMissionGoal.h"
#include "scenario/cScenarioGoalList.h"
#include "shell/cGameClock.h"
#include "shell/util_Game.h"

float GetHouseStrength(const cPlayer* pHouse)
{
    return pHouse ? float(pHouse->CountRegionParcels()) : 0.0f;
}

namespace
{
constexpr uint32_t kTickPauseAI = 0x8000;

// B above A in a rating type: a higher level, or the same level and more
// points (rounded).
bool Higher(const cHouseRatings& b, const cHouseRatings& a, int32_t type)
{
    if (b.GetLevel(type) != a.GetLevel(type))
        return b.GetLevel(type) > a.GetLevel(type);
    // Points are compared after rounding, so at equal level 9.6 and 10.4 both count as 10 and
    // neither side is higher.
    return std::lround(b.GetPoints(type)) > std::lround(a.GetPoints(type));
}
}  // namespace

// ---- core personality

cCorePersonality::cCorePersonality(cAIPlayer* owner) : m_pOwner(owner)
{
    SetDefaults();
}

// Reads the global defaults at the moment of the call, so a script that changes them affects only
// personalities set up afterwards.
void cCorePersonality::SetDefaults()
{
    // With these two thresholds panic would need a negative strength ratio, while kill starts as
    // soon as the house holds more than its rival side.
    fPanicStrengthRatio = 0.0f;
    fKillStrengthRatio = 1.0f;
    fNumSecondsUntilStuck = 0.0f;
    fStuckPriorityThreshold = 0.0f;
    panicInstantPersonality = baseInstantPersonality = killInstantPersonality = stuckInstantPersonality = "default";
    fPoliticalSensitivity = g_fDefaultPoliticalSensitivity;
    fGiftSensitivity = g_fDefaultGiftSensitivity;
    fDefenseSensitivity = g_fDefaultDefenseSensitivity;
    fOffenseSensitivity = g_fDefaultOffenseSensitivity;
    iMinimumTolerableChivalry = g_iDefaultMinimumTolerableChivalry;
    iMaximumTolerableChivalry = g_iDefaultMaximumTolerableChivalry;
    iMinimumTolerableHonor = g_iDefaultMinimumTolerableHonor;
    iMaximumTolerableHonor = g_iDefaultMaximumTolerableHonor;
    iMinimumTolerableChristianity = g_iDefaultMinimumTolerableChristianity;
    iMaximumTolerableChristianity = g_iDefaultMaximumTolerableChristianity;
}

// Begins from the defaults, so after a refused name or an unreadable file the object holds
// defaults, not its earlier values. The extension is always appended, so the name must come
// without it.
void cCorePersonality::Load(const char* name)
{
    SetDefaults();
    if (!IsPlainPersonalityName(name))
        return;
    IParse parse;
    parse.SetLogMissing(0);
    const std::string path = std::string(kFolder) + "\\" + name + ".aip";
    if (parse.OpenParseFile(path.c_str(), true) != IPARSE_OK)
        return;
    // The current value doubles as the fallback, so a missing key keeps what SetDefaults stored.
    // The other two readers work the same way.
    auto f = [&](const char* key, float& v) {
        int32_t status = IPARSE_SILENT;
        v = parse.GetFloat(std::string_view(key), v, status);
    };
    auto i = [&](const char* key, int32_t& v) {
        int32_t status = IPARSE_SILENT;
        v = parse.GetInt(std::string_view(key), v, status);
    };
    auto s = [&](const char* key, std::string& v) {
        int32_t status = IPARSE_SILENT;
        // A null answer leaves the string unchanged.
        if (auto text = parse.GetString(std::string_view(key), v.c_str(), status))
            v = text.get();
    };
    f("fPanicStrengthRatio", fPanicStrengthRatio);
    f("fKillStrengthRatio", fKillStrengthRatio);
    f("fNumSecondsUntilStuck", fNumSecondsUntilStuck);
    f("fStuckPriorityThreshold", fStuckPriorityThreshold);
    s("panicInstantPersonality", panicInstantPersonality);
    s("baseInstantPersonality", baseInstantPersonality);
    s("killInstantPersonality", killInstantPersonality);
    s("stuckInstantPersonality", stuckInstantPersonality);
    f("fPoliticalSensitivity", fPoliticalSensitivity);
    f("fGiftSensitivity", fGiftSensitivity);
    f("fDefenseSensitivity", fDefenseSensitivity);
    f("fOffenseSensitivity", fOffenseSensitivity);
    i("iMinimumTolerableChivalry", iMinimumTolerableChivalry);
    i("iMaximumTolerableChivalry", iMaximumTolerableChivalry);
    i("iMinimumTolerableHonor", iMinimumTolerableHonor);
    i("iMaximumTolerableHonor", iMaximumTolerableHonor);
    i("iMinimumTolerableChristianity", iMinimumTolerableChristianity);
    i("iMaximumTolerableChristianity", iMaximumTolerableChristianity);
}

// Weighs a change of ratings from a to b. Any rating that climbs to its maximum or sinks below its
// minimum gives 0 at once; otherwise the result is 1, scaled when the change brings an
// out-of-range rating back toward its range.
float cCorePersonality::GetRatingModifier(const cHouseRatings& a, const cHouseRatings& b) const
{
    struct sRange
    {
        int32_t type, minimum, maximum;
    };
    // The limits sit one above the scale of GetLevel, hence the "- 1" in the tests. A maximum of 4
    // refuses a rise to level 4 but allows level 3; a minimum of 3 refuses a fall to level 1 but
    // allows level 2.
    const sRange ranges[3] = {{RATING_CHIVALRY, iMinimumTolerableChivalry, iMaximumTolerableChivalry},
                              {RATING_HONOR, iMinimumTolerableHonor, iMaximumTolerableHonor},
                              {RATING_CHRISTIANITY, iMinimumTolerableChristianity, iMaximumTolerableChristianity}};
    // All three ratings are tested for refusal before any scaling, so a gain in one cannot
    // outweigh a forbidden change in another.
    for (const sRange& r : ranges)
    {
        if (Higher(b, a, r.type) && b.GetLevel(r.type) > r.maximum - 1)
            return 0.0f;
        if (Higher(a, b, r.type) && b.GetLevel(r.type) < r.minimum - 1)
            return 0.0f;
    }
    float value = 1.0f;
    for (const sRange& r : ranges)
        if (a.GetLevel(r.type) < r.minimum - 1 && Higher(b, a, r.type))
        {
            value = g_fHouseRatingModifierForPositiveAction;
            // The factor counts once, however many ratings improve. The loop below does likewise,
            // but both factors can apply together and then multiply.
            break;
        }
    for (const sRange& r : ranges)
        if (a.GetLevel(r.type) > r.maximum - 1 && Higher(a, b, r.type))
        {
            value *= g_fHouseRatingModifierForNegativeAction;
            break;
        }
    return value;
}

// ---- controller

cAIPlayer::cAIPlayer(int32_t iPlayerId, std::string personality)
    : m_iPlayerId(iPlayerId), m_Personality(std::move(personality))
{
    OpenLog();
    // The order matters: the core file names the instant personality to load, and the manager
    // comes last because it receives this controller, which by then has both.
    m_pCore = std::make_unique<cCorePersonality>(this);
    m_pCore->Load(m_Personality.c_str());
    m_pInstant = std::make_unique<cAIPersonality>();
    m_pInstant->Load(m_pCore->baseInstantPersonality.c_str());
    m_pManager = std::make_unique<cResourceBehaviorManager>(this);
}

cAIPlayer::~cAIPlayer()
{
    // The manager was given a pointer to this controller, so it goes first, while the log and both
    // personalities still exist.
    m_pManager.reset();
    m_Log.Close();
}

void cAIPlayer::OpenLog()
{
    m_Log.Open(WFormat(u"Logs\\ai_player_%d.txt", m_iPlayerId).c_str());
}

// Looked up by number on each call instead of being kept, so the answer can change or be null;
// Update checks for that.
cPlayer* cAIPlayer::GetPlayer() const { return gGame.GetPlayer(m_iPlayerId); }

float cAIPlayer::GetPoliticalSensitivity() const { return m_pCore->fPoliticalSensitivity; }
float cAIPlayer::GetGiftSensitivity() const { return m_pCore->fGiftSensitivity; }

// Repeated calls with true keep the first start tick, so the stuck time keeps growing until a call
// with false. A negative start means not stuck.
void cAIPlayer::SetStuck(bool stuck)
{
    if (!stuck)
        m_dStuckStart = -1.0;
    else if (m_dStuckStart < 0.0)
        m_dStuckStart = double(gGame.m_Clock.m_iTickCount);
}

float cAIPlayer::GetStuckSeconds() const
{
    if (m_dStuckStart < 0.0)
        return -1.0f;
    // The start is kept in ticks and converted only here: 50 ticks at 0.1 seconds each give 5
    // seconds.
    return float((double(gGame.m_Clock.m_iTickCount) - m_dStuckStart) * gGame.m_Clock.m_dSecondsPerTick);
}

bool cAIPlayer::NeedsMoreSiege() const
{
    const cStrengthVector v = GetHouseStrengthVector(GetPlayer());
    // A house with practically no normal strength gets an infinite ratio and so never asks for
    // siege. With a desired ratio of 0.25, siege 10 against normal 50 gives 0.2 and answers true.
    const float ratio = v.m_fNormal < 0.00001f ? std::numeric_limits<float>::infinity() : v.m_fSiege / v.m_fNormal;
    return ratio < m_pInstant->fDesiredRatioOfSiegeToNormalTotalStrength;
}

void cAIPlayer::SetEnabled(bool flag) { m_pManager->SetActive(flag); }

// Compares a house's holdings with those of the strongest other house plus half of each of that
// rival's allies. With 6 holdings against a rival of 8 and its ally of 5, the result is 6 / (8 +
// 2) = 0.6. Infinity stands for no house, no rival or a rival side without holdings.
float ComputeHouseStrengthRatio(const cPlayer* house)
{
    if (!house)
        return std::numeric_limits<float>::infinity();
    // The holdings of every house, counted once for all the houses that ask.
    const int32_t n = std::min(gGame.GetPlayerCount(), int32_t(cPlayer::kHouses));
    const cRegionList* regions = gGame.GetRegionList();
    int32_t holdings[cPlayer::kHouses] = {};
    for (int32_t i = 0; i < n; ++i)
        if (const cPlayer* p = gGame.GetPlayer(i); p && p->IsInGame())
            holdings[i] = GetHouseHoldings(p, regions);
    int32_t rival = -1;
    for (int32_t i = 0; i < n; ++i)
    {
        const cPlayer* p = gGame.GetPlayer(i);
        // The strict comparison gives a tie to the house with the lower index.
        if (p && p != house && p->IsInGame() && (rival < 0 || holdings[i] > holdings[rival]))
            rival = i;
    }
    if (rival < 0)
        return std::numeric_limits<float>::infinity();
    int32_t strength = holdings[rival];
    for (int32_t i = 0; i < n; ++i)
    {
        const cPlayer* p = gGame.GetPlayer(i);
        // The asking house is left out even when it is allied with the rival, so its own holdings
        // never count against it.
        if (p && p != house && i != rival && p->IsInGame() &&
            GetPoliticalRelationships().GetRelation(rival, p->GetPlayerId()) == cPoliticalRelationships::RELATION_ALLIANCE)
            strength += holdings[i] / 2;
    }
    if (strength == 0)
        return std::numeric_limits<float>::infinity();
    return float(GetHouseHoldings(house, regions)) / float(strength);
}

void cAIPlayer::Update(const cGameClock& clock)
{
    if (gGame.m_uTickPauseFlags & kTickPauseAI)
        return;
    cPlayer* house = GetPlayer();
    if (!house || !house->IsComputerControlled() || !house->IsInGame())
        return;
    const cCorePersonality& core = *m_pCore;
    int32_t choice = PERSONALITY_BASE;
    const std::string* file = &core.baseInstantPersonality;
    // Being stuck takes precedence over strength, and the ratio is then not computed at all. A
    // house that is not stuck reports -1, which stays below a threshold of 0.
    if (GetStuckSeconds() > core.fNumSecondsUntilStuck)
        choice = PERSONALITY_STUCK, file = &core.stuckInstantPersonality;
    else
    {
        const float r = ComputeHouseStrengthRatio(house);
        // Panic is tested first and so wins if a file's thresholds overlap. An infinite ratio, as
        // with no rival left, leads to kill for any finite threshold.
        if (r < core.fPanicStrengthRatio)
            choice = PERSONALITY_PANIC, file = &core.panicInstantPersonality;
        else if (r > core.fKillStrengthRatio)
            choice = PERSONALITY_KILL, file = &core.killInstantPersonality;
    }
    // The file is read only when the choice changes, not on every tick. The choice is recorded
    // even if the load fails: the previous weights then stay in use and the file is not tried
    // again until the choice has changed.
    if (choice != m_iCurrentInstant)
    {
        m_pInstant->Load(file->c_str());
        ++m_iInstantLoads;
        m_iCurrentInstant = choice;
    }
    m_pManager->Update(float(clock.m_dSecondsPerTick));
}

bool cAIPlayer::IsHouseToDefeat(int32_t house) const
{
    return std::find(m_HousesToDefeat.begin(), m_HousesToDefeat.end(), house) != m_HousesToDefeat.end();
}

bool cAIPlayer::IsRegionToHold(int32_t region) const
{
    return std::find(m_RegionsToHold.begin(), m_RegionsToHold.end(), region) != m_RegionsToHold.end();
}

// Empties the lists and values first, so it can be run again without doubling entries. Goals whose
// names match nothing are passed over.
void cAIPlayer::RebuildGoalLists()
{
    m_RegionsToHold.clear();
    m_RegionsToTake.clear();
    m_HousesToDefeat.clear();
    m_iGoalValue1 = m_iGoalValue2 = 0;
    m_FurtherGoalValues.clear();
    const cScenarioGoalList& goals = GetScenarioGoalList();
    int32_t first = 0, end = 0;
    goals.FindHouseGoals(m_iPlayerId, first, end, true);
    cRegionList* regions = gGame.GetRegionList();
    cKingdomList* kingdoms = gGame.GetKingdomList();
    // Answers -1 without a region list, a text or a match; 0 is a valid region number, which is
    // why callers test for >= 0.
    auto regionNamed = [&](const cMissionGoal& g) -> int32_t {
        cRegion* r = regions && g.GetText() ? regions->FindRegionByName(g.GetText()) : nullptr;
        return r ? r->m_iId : -1;
    };
    for (int32_t i = first; i < end; ++i)
    {
        const cMissionGoal* g = goals.GetGoal(i, true);
        if (!g)
            continue;
        const int32_t target = g->m_iNumber;
        switch (g->GetTypeID())
        {
        case 0:
            if (g->m_iSubType == 3 && kingdoms && g->GetText())
                if (const cKingdom* k = kingdoms->FindKingdomByName(g->GetText()))
                    for (int32_t id : k->m_Regions)
                        m_RegionsToTake.push_back(id);
            break;
        case 1:
            if (g->m_iSubType == 3)
                if (const int32_t id = regionNamed(*g); id >= 0)
                    m_RegionsToTake.push_back(id);
            break;
        case 2:
            // The comma joins both pushes under the one condition: this goal type makes a region
            // both a target to take and one to hold, while types 1 and 3 fill just one of the
            // lists.
            if (const int32_t id = regionNamed(*g); id >= 0)
                m_RegionsToHold.push_back(id), m_RegionsToTake.push_back(id);
            break;
        case 3:
            if (const int32_t id = regionNamed(*g); id >= 0)
                m_RegionsToHold.push_back(id);
            break;
        case 5:
            if (const cPlayer* p = g->GetText() ? gGame.FindPlayerByName(g->GetText()) : nullptr)
                m_HousesToDefeat.push_back(p->GetPlayerId());
            break;
        case 6:
            m_pCore->iMinimumTolerableChivalry = std::max(m_pCore->iMinimumTolerableChivalry, target);
            // A goal can only tighten the limit: with a minimum of 2, a goal of 4 raises it to 4
            // and a goal of 1 changes nothing. The next two cases follow the same rule.
            break;
        case 7:
            m_pCore->iMinimumTolerableChristianity = std::max(m_pCore->iMinimumTolerableChristianity, target);
            break;
        case 8:
            m_pCore->iMinimumTolerableHonor = std::max(m_pCore->iMinimumTolerableHonor, target);
            break;
        case 10:
            // With several goals of this type the last one wins, as for type 11; type 13 collects
            // them all.
            m_iGoalValue1 = target;
            break;
        case 11:
            m_iGoalValue2 = target;
            break;
        case 13:
            m_FurtherGoalValues.push_back(target);
            break;
        default:
            break;
        }
    }
}

void cAIPlayer::RequestVassalForParcel(cRegion* region)
{
    m_pManager->GetVassalBehavior()->PlaceVassal(region);
}

void cAIPlayer::OnRegionOccupied(const cServerResourceParcel* parcel, int32_t occupier)
{
    // The house's own occupations are not reported to its political behavior.
    if (parcel && occupier != m_iPlayerId)
        m_pManager->GetPoliticalBehavior()->OnRegionOccupied(occupier);
}

void cAIPlayer::OnRegionLostTo(const cServerResourceParcel* parcel)
{
    if (!parcel)
        return;
    // The new owner is read from the parcel itself, so this has to be called after ownership has
    // changed; before that the owner is still this house and nothing happens.
    const int32_t owner = parcel->GetOwnerPlayerID();
    if (owner != m_iPlayerId)
    {
        m_pManager->GetPoliticalBehavior()->OnRegionLostTo(owner);
        // Losing land restarts the stuck time: the next SetStuck(true) counts from its own tick.
        SetStuck(false);
    }
}

void cAIPlayer::ReactToAgreement(const cAgreement& agreement, int32_t phase)
{
    m_pManager->GetPoliticalBehavior()->ReactToAgreement(agreement, phase);
}

void cAIPlayer::ForgetKnight(cKnight* knight) { m_pManager->GetArmyBehavior()->ReleaseKnight(knight); }

// More than a notice: it has the political behavior run PrepareAttackOn for that house.
void cAIPlayer::NotifyPolitical(int32_t house) { m_pManager->GetPoliticalBehavior()->PrepareAttackOn(house); }

// The order of the fields must match Load. The stuck time, goal lists and personality choice are
// not written here.
void cAIPlayer::Save(cByteWriter& out) const
{
    out.WriteS32(kSaveVersion);
    out.WriteS32(m_iPlayerId);
    m_pManager->Save(out);
}

bool cAIPlayer::Load(cByteReader& in)
{
    int32_t version = 0, id = -1;
    // The house number is checked before it is stored, so a short stream or a bad number leaves
    // the controller unchanged. If the manager's part fails afterwards, the new number has already
    // been taken over.
    if (!in.ReadS32(version) || !in.ReadS32(id) || id < 0 || id >= cPlayer::kHouses)
        return false;
    m_iPlayerId = id;
    // The start tick is not read from the stream, so a loaded house begins as not stuck.
    m_dStuckStart = -1.0;
    return m_pManager->Load(in);
}

void ResetSharedAIData() { cParcelThreatMap::Reset(); }

void FreeAIScratch() {}

void RefreshAIPlayers()
{
    // The threat map is shared by all controllers, so it is reset once before the loop and not per
    // house.
    ResetSharedAIData();
    for (int32_t i = 0; i < gGame.GetPlayerCount(); ++i)
        if (cPlayer* p = gGame.GetPlayer(i); p && p->IsInGame() && p->IsComputerControlled() && p->GetAIController())
            p->GetAIController()->RebuildGoalLists();
}

// Each name is bound at compile time to one global, and the null pair ends the table. The default
// values act on the next SetDefaults, while the two rating modifiers are read on each
// GetRatingModifier call and so take effect at once.
const GSOperatorEntry g_AIDefaultPersonalityFunctions[] = {
    {"SetDefaultCorePersonalityPoliticalSensitivity", SF_SetRealSetting<&g_fDefaultPoliticalSensitivity>},
    {"SetDefaultCorePersonalityGiftSensitivity", SF_SetRealSetting<&g_fDefaultGiftSensitivity>},
    {"SetDefaultCorePersonalityDefenseSensitivity", SF_SetRealSetting<&g_fDefaultDefenseSensitivity>},
    {"SetDefaultCorePersonalityOffenseSensitivity", SF_SetRealSetting<&g_fDefaultOffenseSensitivity>},
    {"SetDefaultCorePersonalityMinimumTolerableChivalry",
     SF_SetIntegerSetting<&g_iDefaultMinimumTolerableChivalry>},
    {"SetDefaultCorePersonalityMaximumTolerableChivalry",
     SF_SetIntegerSetting<&g_iDefaultMaximumTolerableChivalry>},
    {"SetDefaultCorePersonalityMinimumTolerableHonor", SF_SetIntegerSetting<&g_iDefaultMinimumTolerableHonor>},
    {"SetDefaultCorePersonalityMaximumTolerableHonor", SF_SetIntegerSetting<&g_iDefaultMaximumTolerableHonor>},
    {"SetDefaultCorePersonalityMinimumTolerableChristianity",
     SF_SetIntegerSetting<&g_iDefaultMinimumTolerableChristianity>},
    {"SetDefaultCorePersonalityMaximumTolerableChristianity",
     SF_SetIntegerSetting<&g_iDefaultMaximumTolerableChristianity>},
    {"SetHouseRatingModifierForPositiveAction", SF_SetRealSetting<&g_fHouseRatingModifierForPositiveAction>},
    {"SetHouseRatingModifierForNegativeAction", SF_SetRealSetting<&g_fHouseRatingModifierForNegativeAction>},
    {nullptr, nullptr},
};
