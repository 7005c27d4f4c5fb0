/*
 * Runs the recurring think of a computer-controlled side and halts its companies when that
 * thinking ends. Update sets up the side controller once, refreshes it, and then either queues a
 * single withdrawal or hands the controller to the battalions, which share it by pointer.
 * ShouldWithdraw and Halt both work from the own-company records the controller holds, so the
 * refresh has to come before the decision.
 */
#include "battle/cBattleBehaviorImp.h"

#include "battle/cBattalion.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/TuningCommands.h"
#include "core/cProfileTimerSet.h"
#include "resource/cServerGame.h"
#include "scenario/cScenarioInfo.h"

cBattleAITuning g_BattleAITuning;

const GSOperatorEntry g_BattleAIFunctions[] = {
    {"SetSecondsUntilAIWithdrawsFromStalemate",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_BattleAITuning.m_iSecondsUntilAIWithdrawsFromStalemate); }},
    {"SetSecondsUntilAIWithdrawsFromHopelessSiege",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_BattleAITuning.m_iSecondsUntilAIWithdrawsFromHopelessSiege); }},
    {"SetStrengthRatioForSallyForth",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattleSideTuning.m_fStrengthRatioForSallyForth); }},
    {nullptr, nullptr},
};

namespace
{
int32_t CurrentTick() { return GetServerGame().m_iTick; }

// A company that holds a besieger's ground for long: men on foot (or a
// catapult), anything but cavalry, rams and siege towers.
bool HoldsSiegeGround(const cServerBattleCompany& c)
{
    const cUnitType* type = c.m_pUnitType;
    // A company without a unit type counts as unable to hold ground, which leaves the shorter
    // siege limit in force unless another company qualifies.
    if (!type)
        return false;
    const int32_t basic = type->m_Stats.m_iBasicType;
    return !type->m_Stats.m_bMounted && basic != BASIC_TOWER && basic != BASIC_RAM;
}

// Relies on the order of the BASIC_ values: a negative type and everything from BASIC_TOWER upward
// is left out.
bool IsMen(int32_t basicType) { return basicType >= 0 && basicType < BASIC_TOWER; }
}  // namespace

// The battalion set receives the address of m_SideController, so that member must stay declared
// before m_pBattalions: it is then built first and destroyed last. A null battle makes Update
// return at once.
cBattleBehaviorImp::cBattleBehaviorImp(cBattleBehaviorManager* manager)
    : cBattleBehavior(manager),
      m_pBattle(manager ? manager->GetBattle() : nullptr),
      m_pBattalions(std::make_unique<cBattalionSet>(&m_SideController))
{
}

// Defined here because the header only forward-declares cBattalionSet, and unique_ptr needs the
// complete type to delete it.
cBattleBehaviorImp::~cBattleBehaviorImp() = default;

// Applies two rules in turn: a besieger's time limit, then the losses, which count for both roles.
// It changes nothing, so it can be asked outside a think.
bool cBattleBehaviorImp::ShouldWithdraw() const
{
    const cBattleSideController& side = m_SideController;
    const std::vector<cBattleCompanyRecord*>& own = side.GetOwnRecords();
    if (side.GetRole() == cBattleSideController::ROLE_BESIEGER && m_pBattle)
    {
        // One company that holds ground is enough for the long limit: with the defaults, infantry
        // among cavalry gives 240 seconds, cavalry alone 20.
        bool footSoldiers = false;
        for (const cBattleCompanyRecord* r : own)
            footSoldiers = footSoldiers || HoldsSiegeGround(*r->m_pCompany);
        const int32_t limit = footSoldiers ? g_BattleAITuning.m_iSecondsUntilAIWithdrawsFromStalemate
                                           : g_BattleAITuning.m_iSecondsUntilAIWithdrawsFromHopelessSiege;
        if (CurrentTick() >= m_pBattle->m_iSiegeTimerBaseTick + limit * cServerGame::kTicksPerSecond)
            return true;
    }
    if (own.empty())
        return true;
    // beaten counts routed companies of every type, while men counts only those passing IsMen,
    // routed or not. With three such companies the side gives up at the third rout; with none, 0
    // >= 0 makes it give up at once.
    int32_t beaten = 0, men = 0;
    float strength = 0.0f;
    for (const cBattleCompanyRecord* r : own)
    {
        const cServerBattleCompany& c = *r->m_pCompany;
        if (c.m_iEngagement == cServerBattleCompany::ENGAGEMENT_ROUTED)
            ++beaten;
        else
            strength += r->m_fStrength;
        if (IsMen(r->GetBasicType()))
            ++men;
    }
    return beaten >= men || strength <= 0.0f;
}

void cBattleBehaviorImp::Update()
{
    if (m_bWithdrawn || !m_pBattle)
        return;
    cProfileScope timer(kThinkTimerName);
    cBattleBehaviorManager* manager = static_cast<cBattleBehaviorManager*>(GetManager());
    // Init waits for the first think and runs once; later thinks only refresh.
    if (!m_bInitialised)
    {
        m_SideController.Init(m_pBattle, manager->GetPlayerID());
        m_bInitialised = 1;
    }
    // Comes before the disabled check, so the records stay current even while the AI gives no
    // orders.
    m_SideController.Refresh(m_pBattle);
    if (m_pBattle->IsAIDisabled())
        return;
    // In a eScenarioType_Battle scenario the rule is not even evaluated, so the side fights on.
    if (gScenarioType != eScenarioType_Battle && ShouldWithdraw())
    {
        // The flag makes every later think return early, so the withdrawal, due only after the
        // control delay, is not queued again.
        m_bWithdrawn = 1;
        m_pBattle->QueueWithdrawal(manager->GetPlayerID(), CurrentTick() + cServerBattle::kControlDelayTicks);
        return;
    }
    if (m_SideController.GetRole() == cBattleSideController::ROLE_BESIEGER)
        m_SideController.OpenCapturedGates();
    m_pBattalions->Update(&m_SideController);
}

// Orders each company to the place it already occupies. A leader with data decides first; the
// container is used only without one, and a company with neither gets no order.
void cBattleBehaviorImp::Halt(bool shutDown)
{
    for (cBattleCompanyRecord* r : m_SideController.GetOwnRecords())
    {
        cServerBattleCompany* c = r->m_pCompany;
        if (!c || !c->GetLeadUnit())
            continue;
        const cServerBattleUnit* leader = c->GetLeader();
        if (leader && leader->GetData())
        {
            const cVector2f at = leader->GetData()->GetPosition();
            const float point[2] = {at.x, at.y};
            c->OrderMove(point, shutDown ? c->m_fxFacing : cServerBattleCompany::kNoFacing, false, -1.0f);
        }
        else if (cServerBattleContainer* container = c->GetContainer())
        {
            // Shut down: into the container its owner answers (a lobby's
            // owner answers its main room).
            if (shutDown)
                if (cServerBattleGameObject* owner = container->GetOwner())
                    if (cServerBattleContainer* main = owner->GetContainer())
                        container = main;
            c->OrderEnterContainer(container);
        }
    }
}

void cBattleBehaviorImp::Stop() { Halt(false); }

// Every own company, as Stop: a shut-down must not leave busy companies
// marching under orders nobody follows up.
void cBattleBehaviorImp::ShutDown() { Halt(true); }
