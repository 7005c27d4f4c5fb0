#include "battle/cBattalion.h"

#include "core/TuningCommands.h"

cBattalionTuning g_BattalionTuning;

const GSOperatorEntry g_BattalionFunctions[] = {
    {"SetHowMuchWeakerThanEnemyForDefensiveBattalion",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattalionTuning.m_fHowMuchWeakerThanEnemyForDefensiveBattalion); }},
    {nullptr, nullptr},
};

cBattleSideController* cBattalionSet::s_pCurrentController = nullptr;
cBattalionSet* cBattalionSet::s_pCurrentSet = nullptr;

cBattalion* cBattalion::Create(int32_t kind, bool attack)
{
    switch (kind)
    {
    case BATTALION_GATE_OPENING: return new cGateOpeningBattalion;
    case BATTALION_CAULDRON: return new cCauldronBattalion;
    case BATTALION_MOAT_FILLING: return new cMoatFillingBattalion;
    case BATTALION_SIEGE_TOWER: return new cSiegeTowerBattalion;
    case BATTALION_SIEGE_LADDER: return new cSiegeLadderBattalion;
    case BATTALION_CATAPULT: return new cCatapultBattalion;
    case BATTALION_RAM: return new cRamBattalion;
    case BATTALION_OPEN_FIELD_ATTACK: return new cOpenFieldAttackBattalion;
    case BATTALION_CASTLE: return new cCastleBattalion;
    case BATTALION_OPEN_FIELD_DEFENSE: return new cOpenFieldDefenseBattalion;
    case BATTALION_RAM_RESERVE: return new cRamReserveBattalion;
    case BATTALION_SIEGE_TOWER_RESERVE: return new cSiegeTowerReserveBattalion;
    case BATTALION_ALL_IDLE:
    {
        cBattalion* b = attack ? static_cast<cBattalion*>(new cOpenFieldAttackBattalion)
                               : static_cast<cBattalion*>(new cOpenFieldDefenseBattalion);
        b->TakeAllIdle();
        return b;
    }
    default: return nullptr;
    }
}

cBattalion::~cBattalion() = default;
bool cBattalion::Prune(bool&) { return false; }
cBattleCompanyRecord* cBattalion::ChooseSecond() { return nullptr; }
bool cBattalion::RecruitStep() { return false; }
void cBattalion::TakeAllIdle() { m_iKind = BATTALION_ALL_IDLE; }
bool cBattalion::Reevaluate(bool&) { return m_pLead == nullptr; }
float cBattalion::MoveInFormation(cBattleCompanyRecord*, const float*, const float*, cFixed) { return 0.0f; }
void cBattalion::AdvanceInFormation(cBattleCompanyRecord*, float) {}
void cBattalion::SetAllInFormation(bool) {}
void cBattalion::KeepOrderable() {}
void cBattalion::SetFootInFormation(bool) {}
void cBattalion::SetTypeInFormation(int32_t, bool) {}
void cBattalion::DropInsideCastle() {}
int32_t cBattalion::DropEngaged(float) { return 0; }
void cBattalion::DropChangingFormation() {}
void cBattalion::ClearWaits() {}
bool cBattalion::AnyHasTakenLosses() const { return false; }
void cBattalion::FightAll() {}
void cBattalion::FightLoose() {}
void cBattalion::TurnLoose() {}
void cBattalion::RemoveMember(cBattleCompanyRecord*) {}

void cGateOpeningBattalion::Work() {}
void cGateOpeningBattalion::ChooseLead() {}
void cCauldronBattalion::ChooseLead() {}
void cMoatFillingBattalion::Work() {}
void cMoatFillingBattalion::ChooseLead() {}
void cSiegeTowerBattalion::Work() {}
void cSiegeTowerBattalion::ChooseLead() {}
void cSiegeLadderBattalion::Work() {}
void cSiegeLadderBattalion::ChooseLead() {}
void cCatapultBattalion::Work() {}
cBattleCompanyRecord* cCatapultBattalion::ChooseSecond() { return m_pLead; }
void cCatapultBattalion::ChooseLead() {}
void cRamBattalion::Work() {}
void cRamBattalion::ChooseLead() {}
void cOpenFieldAttackBattalion::Work() {}
void cOpenFieldAttackBattalion::ChooseLead() {}
void cCastleBattalion::ChooseLead() {}
bool cOpenFieldDefenseBattalion::Prune(bool& replan) { return cBattalion::Prune(replan); }
void cOpenFieldDefenseBattalion::Work() {}
void cRamReserveBattalion::Work() {}
void cRamReserveBattalion::ChooseLead() {}
void cSiegeTowerReserveBattalion::ChooseLead() {}

cBattalionSet::cBattalionSet(cBattleSideController* controller) : m_pController(controller) {}
cBattalionSet::~cBattalionSet() { Clear(); }
void cBattalionSet::Update(cBattleSideController* controller) { m_pController = controller; }
void cBattalionSet::Plan() {}
void cBattalionSet::Clear() { m_Battalions.clear(); }
void cBattalionSet::CountWanted(int32_t wanted[BATTALION_KINDS])
{
    for (int32_t i = 0; i < BATTALION_KINDS; ++i)
        wanted[i] = 0;
}

cBattalionSet::CurrentScope::CurrentScope(cBattalionSet* set)
    : m_pOldController(s_pCurrentController), m_pOldSet(s_pCurrentSet)
{
    s_pCurrentSet = set;
    s_pCurrentController = set ? set->m_pController : nullptr;
}
cBattalionSet::CurrentScope::~CurrentScope()
{
    s_pCurrentController = m_pOldController;
    s_pCurrentSet = m_pOldSet;
}

const cBattalionTemplate BattalionTemplate[BATTALION_ALL_IDLE] = {};
bool BattalionTypeMatches(int32_t wanted, int32_t basicType) { return wanted == basicType; }
int32_t cBattalionRow::Add(float, float) { return 0; }
void cBattalionRow::Centre() {}
void cBattalionRow::PlaceRows(cBattalionRow*) {}

void BattalionMemberFight(cBattleCompanyRecord*) {}
void BattalionAttackNearest(cBattleCompanyRecord*) {}
void BattalionSiegeShoot(cBattleCompanyRecord*) {}
void BattalionTurnToFace(cBattleCompanyRecord*) {}
