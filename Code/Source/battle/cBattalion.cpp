/*
 * Groups the idle companies of one battle side into battalions, each with a kind, a lead and a
 * formation of three rows. cBattalionSet::Update plans first and then lets every battalion work.
 * Planning drops lost members, counts which kinds are wanted, deletes and creates battalions to
 * match, recruits in rounds by the templates and puts the remaining companies into one last
 * battalion. The battalions reach their set and controller through two static pointers, which are
 * set only while a CurrentScope lives. Company records are only linked to a battalion, never owned
 * by it.
 */
#include "battle/cBattalion.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "battle/cBattalionUtil.h"
#include "battle/cCompanyPath.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleFormation.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "core/TuningCommands.h"

cBattalionTuning g_BattalionTuning;

// The pair of nulls ends the table.
const GSOperatorEntry g_BattalionFunctions[] = {
    {"SetHowMuchWeakerThanEnemyForDefensiveBattalion",
     [](GSInterpreter* p) { return PopRealSetting(p, g_BattalionTuning.m_fHowMuchWeakerThanEnemyForDefensiveBattalion); }},
    {nullptr, nullptr},
};

// Null outside a CurrentScope. The battalion methods that use them test for that and then recruit
// or drop nothing.
cBattleSideController* cBattalionSet::s_pCurrentController = nullptr;
cBattalionSet* cBattalionSet::s_pCurrentSet = nullptr;

// Named so that it stays apart from its neighbours in a unity batch.
namespace battalion_layout
{
constexpr int32_t kBattalionTicksPerSecond = 15;
// How far ahead of the anchor the formation is led: 5 seconds of its pace.
constexpr float kAdvanceSeconds = 5.0f;
// A member further than this from its spot forms up in Box first.
constexpr float kReformDistanceSq = 200.0f * 200.0f;
// A member closer than this to its goal spot gets no move order.
constexpr float kOnSpotDistanceSq = 10.0f * 10.0f;
// A member this close to its current spot keeps the battalion's pace.
constexpr float kPaceDistanceSq = 15.0f * 15.0f;

// The corners a battalion without members recruits from, by start corner.
constexpr float kStartCorners[4][2] = {{10000.0f, 10000.0f}, {-10000.0f, 10000.0f}, {-10000.0f, -10000.0f},
                                       {10000.0f, -10000.0f}};

// A type of -1 makes RecruitStep pass over the row. In the templates below, the number before the
// rows is the place rule that PlaceMatches reads, and each row names a basic type, a formation row
// and a formation.
constexpr cBattalionTemplateRow kNone = {-1, -1, -1};
constexpr cBattalionTemplateRow Row(int32_t type, int32_t row, int32_t formation) { return {type, row, formation}; }
constexpr int32_t LI = BASIC_LIGHT_INFANTRY, HI = BASIC_HEAVY_INFANTRY, MI = BASIC_MISSILE, LC = BASIC_LIGHT_CAVALRY,
                  HC = BASIC_HEAVY_CAVALRY, CA = BASIC_CAULDRON, TW = BASIC_TOWER, RA = BASIC_RAM, CP = BASIC_CATAPULT;
constexpr int32_t BOX = FORMATION_BOX, LINE = FORMATION_LINE;

// The place rule of a template: 1 outside the castle, 2 inside, 0 anywhere.
bool PlaceMatches(int32_t place, const cBattleCompanyRecord* record)
{
    if (place == 1)
        return record->m_uCastleRegionMask == 0;
    if (place == 2)
        return record->m_uCastleRegionMask != 0;
    return true;
}

float WalkSpeed(const cServerBattleCompany* company)
{
    // FLT_MAX leaves a company without a unit type out when the slowest pace is sought with
    // std::min.
    return company && company->m_pUnitType ? company->m_pUnitType->m_Stats.m_fWalkSpeed : FLT_MAX;
}

// The company's formation rectangle for the kind, in its own frame (x along
// its facing).
cFormationBounds FormationBox(const cServerBattleCompany* company, int32_t kind)
{
    if (!company || !company->m_pFormation)
        return {};
    return company->m_pFormation->GetBounds(kind, false);
}

cVector2f BoxCentre(const cFormationBounds& box)
{
    return cVector2f((box.m_fMinX + box.m_fMaxX) * 0.5f, (box.m_fMinY + box.m_fMaxY) * 0.5f);
}

float DistanceSq(const cVector2f& a, const float b[2]) { return battalion::DistanceSq(a.x, a.y, b[0], b[1]); }

bool AnyType(int32_t) { return true; }
} // namespace battalion_layout

using namespace battalion_layout;
using battalion::IsEngineType;
using battalion::IsFinalState;
using battalion::IsFootType;

// ---- recruitment templates
const cBattalionTemplate BattalionTemplate[BATTALION_ALL_IDLE] = {
    // gate opening: its own rule
    {0, {kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone}},
    // cauldron
    {0,
     {Row(CA, -1, -1), Row(CA, -1, -1), Row(CA, -1, -1), Row(CA, -1, -1), Row(CA, -1, -1), Row(CA, -1, -1),
      Row(CA, -1, -1), Row(CA, -1, -1), Row(CA, -1, -1), Row(CA, -1, -1), Row(CA, -1, -1), Row(CA, -1, -1)}},
    // moat filling
    {0,
     {kNone, kNone, Row(LI, 0, BOX), Row(LI, 0, BOX), Row(MI, 2, LINE), Row(HI, 1, BOX), Row(LI, 0, BOX),
      Row(MI, 2, LINE), Row(HI, 1, BOX), Row(LI, 1, BOX), Row(LI, 1, BOX), Row(MI, 2, LINE)}},
    // siege tower
    {0,
     {Row(TW, 1, BOX), Row(TW, 1, BOX), Row(HI, 2, BOX), Row(LI, 2, BOX), Row(MI, 1, LINE), Row(HI, 2, BOX),
      Row(LI, 2, BOX), Row(LI, 1, LINE), Row(MI, 1, LINE), Row(HI, 1, LINE), Row(LI, 2, BOX), Row(LI, 1, BOX)}},
    // siege ladder
    {0,
     {kNone, kNone, Row(HI, 0, BOX), Row(LI, 0, BOX), Row(MI, 1, LINE), Row(HI, 0, BOX), Row(LI, 1, LINE),
      Row(LI, 1, LINE), Row(HI, 2, LINE), Row(MI, 1, LINE), Row(HI, 2, LINE), Row(LI, 2, BOX)}},
    // catapult
    {0,
     {Row(CP, 1, BOX), Row(CP, 1, BOX), Row(HI, 0, BOX), Row(HI, 0, BOX), Row(LI, 1, BOX), Row(MI, 0, LINE),
      Row(LI, 1, BOX), Row(LI, 1, BOX), Row(HI, 2, LINE), Row(MI, 0, LINE), Row(LI, 2, LINE), Row(HI, 1, BOX)}},
    // ram
    {0,
     {Row(RA, 1, BOX), Row(RA, 1, BOX), Row(HI, 1, BOX), Row(HI, 1, BOX), Row(LI, 2, LINE), Row(HC, 2, BOX),
      Row(MI, 1, LINE), Row(LI, 2, LINE), Row(MI, 1, LINE), Row(HC, 2, BOX), Row(HI, 1, BOX), Row(LI, 1, BOX)}},
    // open-field attack
    {1,
     {kNone, kNone, Row(HC, 1, BOX), Row(HI, 1, BOX), Row(HI, 1, BOX), Row(MI, 0, LINE), Row(LC, 1, BOX),
      Row(HC, 1, BOX), Row(MI, 0, LINE), Row(HI, 2, LINE), Row(LI, 0, LINE), Row(LI, 1, BOX)}},
    // castle
    {2,
     {kNone, kNone, Row(MI, 1, BOX), Row(HI, 1, BOX), Row(LI, 1, BOX), Row(MI, 1, BOX), Row(HI, 1, BOX),
      Row(LI, 1, BOX), Row(MI, 1, BOX), Row(HI, 1, BOX), Row(LI, 1, BOX), Row(MI, 1, BOX)}},
    // open-field defense
    {1,
     {kNone, kNone, Row(HI, 1, LINE), Row(HI, 1, LINE), Row(LI, 0, LINE), Row(MI, 0, LINE), Row(HI, 2, BOX),
      Row(LI, 0, LINE), Row(LI, 1, LINE), Row(HI, 2, BOX), Row(HI, 1, LINE), Row(MI, 2, LINE)}},
    // ram reserve
    {0,
     {Row(RA, 0, BOX), Row(RA, 0, BOX), Row(RA, 1, BOX), Row(RA, 1, BOX), Row(RA, 2, BOX), Row(RA, 2, BOX),
      Row(RA, 0, BOX), Row(RA, 0, BOX), Row(RA, 1, BOX), Row(RA, 1, BOX), Row(RA, 2, BOX), Row(RA, 2, BOX)}},
    // siege tower reserve
    {0,
     {Row(TW, 0, BOX), Row(TW, 0, BOX), Row(TW, 1, BOX), Row(TW, 1, BOX), Row(TW, 2, BOX), Row(TW, 2, BOX),
      Row(TW, 0, BOX), Row(TW, 0, BOX), Row(TW, 1, BOX), Row(TW, 1, BOX), Row(TW, 2, BOX), Row(TW, 2, BOX)}},
};

// The match works in one direction: a wanted missile company may be a ballista and a wanted
// catapult any type from BASIC_CATAPULT up, but a wanted ballista takes only a ballista. Negative
// types match nothing, not even each other.
bool BattalionTypeMatches(int32_t wanted, int32_t basicType)
{
    if (wanted < 0 || basicType < 0)
        return false;
    if (wanted == BASIC_MISSILE)
        return basicType == BASIC_MISSILE || basicType == BASIC_BALLISTA;
    if (wanted == BASIC_CATAPULT)
        return basicType >= BASIC_CATAPULT;
    return wanted == basicType;
}

// ---- formation rows
int32_t cBattalionRow::Add(float halfDepth, float halfWidth)
{
    // The first member stands in the middle, odd slots go to its left and even ones to its right.
    // A slot lies at least 30 from the one before it on its side, with a gap of at least 10
    // between the edges. Three members of half width 20 get 0, then min(-30, -20 - 10 - 20) = -50,
    // then 50, and the row reaches from -70 to 70.
    const int32_t slot = m_iCount;
    float offset = 0.0f;
    if (slot == 0)
    {
        m_fLeft = -halfWidth;
        m_fRight = halfWidth;
    }
    else if (slot & 1)
    {
        offset = std::min(m_Slots[std::max(slot - 2, 0)] - 30.0f, m_fLeft - 10.0f - halfWidth);
        m_fLeft = offset - halfWidth;
    }
    else
    {
        offset = std::max(m_Slots[slot - 2] + 30.0f, m_fRight + 10.0f + halfWidth);
        m_fRight = offset + halfWidth;
    }
    m_Slots[slot] = offset;
    m_fDepth = std::max(m_fDepth, halfDepth);
    // The count stops at the last slot, so further members write that slot again and the index
    // stays inside the array.
    if (m_iCount < kSlots - 1)
        ++m_iCount;
    return slot;
}

void cBattalionRow::Centre()
{
    // With two members of half width 20 the row reaches from -70 to 20, so mid is -25: the slots 0
    // and -50 become 25 and -25, and the edges -45 and 45.
    const float mid = (m_fLeft + m_fRight) * 0.5f;
    m_fLeft -= mid;
    m_fRight -= mid;
    for (int32_t i = 0; i < std::min(m_iCount, kSlots - 1); ++i)
        m_Slots[i] -= mid;
}

// Row 1 is the reference, row 0 lies ahead of it and row 2 behind. Half depths of 25, 15 and 10
// give offsets of 50, 0 and -35; the 30 keeps shallow or empty rows apart.
void cBattalionRow::PlaceRows(cBattalionRow rows[3])
{
    rows[0].m_fOffset = std::max(30.0f, rows[0].m_fDepth + rows[1].m_fDepth + 10.0f);
    rows[1].m_fOffset = 0.0f;
    rows[2].m_fOffset = std::min(-30.0f, -rows[1].m_fDepth - rows[2].m_fDepth - 10.0f);
}

// ---- battalions
cBattalion* cBattalion::Create(int32_t kind, bool attack)
{
    // The caller owns the result; an unknown kind gives null.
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
    // The one kind that looks at attack. It borrows the class of an open-field battalion and takes
    // its members at once, so a current controller must be set and recruitment must be over.
    case BATTALION_ALL_IDLE:
    {
        cBattalion* battalion = attack ? static_cast<cBattalion*>(new cOpenFieldAttackBattalion)
                                       : static_cast<cBattalion*>(new cOpenFieldDefenseBattalion);
        battalion->TakeAllIdle();
        return battalion;
    }
    default: return nullptr;
    }
}

// Frees the members for other battalions. A record that already points to another battalion is
// left alone, or its new place would be lost.
cBattalion::~cBattalion()
{
    for (cBattleCompanyRecord* record : m_Members)
    {
        if (record->m_pBattalion != this)
            continue;
        record->m_pBattalion = nullptr;
        record->m_iSlot = -1;
        record->m_iRow = -1;
        record->m_Place[0] = record->m_Place[1] = 0.0f;
        record->m_bInFormation = 1;
    }
}

// Removes members whose company is gone, has no units or is in a final state. replan is shared by
// all battalions of the set and is only ever set here. The answer true tells Plan to delete the
// battalion: it has no lead left while a new plan is due.
bool cBattalion::Prune(bool& replan)
{
    for (size_t i = 0; i < m_Members.size();)
    {
        cBattleCompanyRecord* record = m_Members[i];
        const cServerBattleCompany* company = record->m_pCompany;
        if (company && company->GetFirstUnit() && !IsFinalState(company->GetState()))
        {
            ++i;
            continue;
        }
        if (m_pLead == record)
            m_pLead = nullptr;
        if (m_pSecondLead == record)
            m_pSecondLead = nullptr;
        // The record keeps its place entries; only the link to this
        // battalion goes, so that nothing reaches it once it is deleted.
        record->m_pBattalion = nullptr;
        // The last member takes the freed place, so i is not advanced and that member is tested
        // next.
        m_Members[i] = m_Members.back();
        m_Members.pop_back();
        m_bReevaluate = true;
        replan = true;
    }
    return replan && !m_pLead;
}

// The lowest key wins, which puts the row before the slot: slot 3 of row 0 has key 3, slot 0 of
// row 1 has key 100. A member not laid out yet has slot -1 and comes before the others of its row.
// The lead itself may be the answer.
cBattleCompanyRecord* cBattalion::ChooseSecond()
{
    cBattleCompanyRecord* best = nullptr;
    int32_t bestKey = 0;
    for (cBattleCompanyRecord* record : m_Members)
    {
        if (!record->m_bInFormation)
            continue;
        const int32_t key = record->m_iSlot + 100 * record->m_iRow;
        if (!best || key < bestKey)
        {
            best = record;
            bestKey = key;
        }
    }
    return best;
}

// The same order as ChooseSecond, limited to the types from light infantry to missile.
cBattleCompanyRecord* cBattalion::ChooseFootSecond() const
{
    cBattleCompanyRecord* best = nullptr;
    int32_t bestKey = 0;
    for (cBattleCompanyRecord* record : m_Members)
    {
        const int32_t type = record->GetBasicType();
        if (!record->m_bInFormation || type < BASIC_LIGHT_INFANTRY || type > BASIC_MISSILE)
            continue;
        const int32_t key = record->m_iSlot + 100 * record->m_iRow;
        if (!best || key < bestKey)
        {
            best = record;
            bestKey = key;
        }
    }
    return best;
}

// Of equal members the first one stays; null when no type passes the test.
template <typename Test> cBattleCompanyRecord* cBattalion::StrongestMember(Test test) const
{
    cBattleCompanyRecord* best = nullptr;
    for (cBattleCompanyRecord* record : m_Members)
        if (test(record->GetBasicType()) && (!best || record->m_fStrength > best->m_fStrength))
            best = record;
    return best;
}

void cGateOpeningBattalion::ChooseLead() { m_pLead = StrongestMember(AnyType); }
void cCauldronBattalion::ChooseLead() { m_pLead = StrongestMember(AnyType); }
void cCastleBattalion::ChooseLead() { m_pLead = StrongestMember(AnyType); }
void cRamReserveBattalion::ChooseLead() { m_pLead = StrongestMember(AnyType); }
void cSiegeTowerReserveBattalion::ChooseLead() { m_pLead = StrongestMember(AnyType); }

// Heavy infantry leads only without light infantry, and missile troops only without either,
// whatever their strength.
void cMoatFillingBattalion::ChooseLead()
{
    m_pLead = StrongestMember([](int32_t t) { return t == BASIC_LIGHT_INFANTRY; });
    if (!m_pLead)
        m_pLead = StrongestMember([](int32_t t) { return t == BASIC_HEAVY_INFANTRY; });
    if (!m_pLead)
        m_pLead = StrongestMember([](int32_t t) { return t == BASIC_MISSILE; });
}

void cSiegeTowerBattalion::ChooseLead()
{
    // Without a tower there is no lead, and Reevaluate then has the battalion deleted. The ram
    // battalion depends on its ram in the same way.
    m_pLead = StrongestMember([](int32_t t) { return t == BASIC_TOWER; });
}

void cSiegeLadderBattalion::ChooseLead()
{
    m_pLead = StrongestMember([](int32_t t) { return t == BASIC_LIGHT_INFANTRY || t == BASIC_HEAVY_INFANTRY; });
    if (!m_pLead)
        m_pLead = StrongestMember([](int32_t t) { return t == BASIC_MISSILE; });
}

void cCatapultBattalion::ChooseLead() { m_pLead = StrongestMember(IsEngineType); }

// The lead is its own second until its lead unit has a ranged target; from then on the first other
// engine is second, if there is one.
cBattleCompanyRecord* cCatapultBattalion::ChooseSecond()
{
    const cServerBattleUnit* lead = m_pLead && m_pLead->m_pCompany ? m_pLead->m_pCompany->GetLeadUnit() : nullptr;
    if (!lead || !lead->GetUnitData() || !lead->GetUnitData()->GetRangedTarget())
        return m_pLead;
    for (cBattleCompanyRecord* record : m_Members)
        if (record != m_pLead && IsEngineType(record->GetBasicType()))
            return record;
    return m_pLead;
}

void cRamBattalion::ChooseLead()
{
    m_pLead = StrongestMember([](int32_t t) { return t == BASIC_RAM; });
}

// Cavalry leads only when there are no foot troops and no ballista. The battalion of the remaining
// companies also uses this class and accepts any type as a last resort, so that it is not deleted
// for want of a lead.
void cOpenFieldAttackBattalion::ChooseLead()
{
    m_pLead = StrongestMember([](int32_t t) { return IsFootType(t) || t == BASIC_BALLISTA; });
    if (!m_pLead)
        m_pLead = StrongestMember([](int32_t t) { return t == BASIC_LIGHT_CAVALRY || t == BASIC_HEAVY_CAVALRY; });
    if (!m_pLead && m_iKind == BATTALION_ALL_IDLE)
        m_pLead = StrongestMember(AnyType);
}

// Losses end the defence: the true answer deletes the battalion, and with m_bCommitted set,
// CountWanted asks for an attack battalion in the plan that follows at once.
bool cOpenFieldDefenseBattalion::Prune(bool& replan)
{
    if (AnyHasTakenLosses())
    {
        if (cBattalionSet::s_pCurrentSet)
            cBattalionSet::s_pCurrentSet->m_bCommitted = true;
        replan = true;
        return true;
    }
    return cBattalion::Prune(replan);
}

// Members before the cursor have been placed in this plan, in template order; those from the
// cursor on are left from an earlier plan and may still be claimed by a later row. Slot and place
// are cleared because MoveInFormation computes them anew.
void cBattalion::PlaceMember(cBattleCompanyRecord* record, const cBattalionTemplateRow& row)
{
    record->m_pBattalion = this;
    record->m_iSlot = -1;
    record->m_Place[0] = record->m_Place[1] = 0.0f;
    record->m_bInFormation = 1;
    record->m_iRow = row.m_iRow;
    record->m_iFormation = row.m_iFormation;
    const int32_t at = std::clamp(m_iMemberCursor, 0, int32_t(m_Members.size()));
    m_Members.insert(m_Members.begin() + at, record);
    m_iMemberCursor = at + 1;
}

// Clears this battalion's side only. The record keeps its own link, which the caller must set. The
// order of the members may change, as the last one fills the gap.
void cBattalion::RemoveMember(cBattleCompanyRecord* record)
{
    const auto it = std::find(m_Members.begin(), m_Members.end(), record);
    if (it == m_Members.end())
        return;
    *it = m_Members.back();
    m_Members.pop_back();
    if (m_pLead == record)
        m_pLead = nullptr;
    if (m_pSecondLead == record)
        m_pSecondLead = nullptr;
    m_bReevaluate = true;
}

// Compares every idle foot company with every openable gatehouse and takes the lowest score. The
// extra 300 lets a company that cannot take orders win only if its distance score is lower by more
// than that.
void cBattalion::RecruitGateOpener()
{
    cBattleSideController* controller = cBattalionSet::s_pCurrentController;
    if (!controller)
        return;
    cBattleCompanyRecord* best = nullptr;
    float bestScore = 0.0f;
    for (const cServerBattleCastleComponentGatehouse* gatehouse : controller->GetOpenableGatehouses())
    {
        const cVector2f at = gatehouse->GetPosition();
        for (cBattleCompanyRecord* record : controller->GetIdleRecords())
        {
            if (!IsFootType(record->GetBasicType()) || !record->m_pCompany)
                continue;
            float score = battalion::ScoreDistance(at.x, at.y, record->m_Centre.x, record->m_Centre.y);
            if (!record->m_pCompany->CanTakeOrders())
                score += 300.0f;
            if (!best || score < bestScore)
            {
                best = record;
                bestScore = score;
            }
        }
    }
    if (!best)
        return;
    // Unlike recruitment by template, this may take a company from another battalion, which must
    // drop it first so that no record is a member of two.
    if (best->m_pBattalion && best->m_pBattalion != this)
        best->m_pBattalion->RemoveMember(best);
    best->m_pBattalion = this;
    best->m_iSlot = -1;
    // Row -1 keeps the gate opener out of the rows of MoveInFormation.
    best->m_iRow = -1;
    best->m_Place[0] = best->m_Place[1] = 0.0f;
    best->m_bInFormation = 1;
    m_Members.push_back(best);
}

// Goes on from the template row where the last call stopped and returns true once it has filled a
// row from index 2 on, so Plan should call again. Rows 0 and 1 are filled in passing: a first call
// can bring in up to three companies. A row that finds nobody is passed over until the next plan
// resets the cursor.
bool cBattalion::RecruitStep()
{
    if (m_iKind == BATTALION_GATE_OPENING)
    {
        if (m_Members.empty())
            RecruitGateOpener();
        return false;
    }
    cBattleSideController* controller = cBattalionSet::s_pCurrentController;
    if (m_iKind < 0 || m_iKind >= BATTALION_ALL_IDLE || !controller)
        return false;
    const cBattalionTemplate& plan = BattalionTemplate[m_iKind];
    while (m_iTemplateRow < cBattalionTemplate::kRows)
    {
        const int32_t r = m_iTemplateRow;
        const cBattalionTemplateRow& row = plan.m_Rows[r];
        ++m_iTemplateRow;
        if (row.m_iBasicType == -1)
            continue;
        cBattleCompanyRecord* found = nullptr;
        // The battalion's own members come first, so companies tend to stay where they are from
        // plan to plan. The one found is taken out here and put back at the cursor by PlaceMember.
        for (size_t i = size_t(std::max(m_iMemberCursor, 0)); i < m_Members.size(); ++i)
        {
            cBattleCompanyRecord* member = m_Members[i];
            if (BattalionTypeMatches(row.m_iBasicType, member->GetBasicType()) && PlaceMatches(plan.m_iPlace, member))
            {
                found = member;
                m_Members[i] = m_Members.back();
                m_Members.pop_back();
                break;
            }
        }
        if (!found)
        {
            // A new company should be close to the battalion, so distances are measured from its
            // first member, or from a start corner far outside while it has none.
            float reference[2];
            if (!m_Members.empty())
            {
                reference[0] = m_Members.front()->m_Centre.x;
                reference[1] = m_Members.front()->m_Centre.y;
            }
            else
            {
                const int32_t corner = controller->TakeStartCorner();
                reference[0] = kStartCorners[corner & 3][0];
                reference[1] = kStartCorners[corner & 3][1];
            }
            float bestSq = 0.0f;
            for (cBattleCompanyRecord* record : controller->GetIdleRecords())
            {
                // Only companies without a battalion qualify, so recruiting by template does not
                // pull members out of other battalions.
                if (record->m_pBattalion || !record->m_pCompany || IsFinalState(record->m_pCompany->GetState()) ||
                    !BattalionTypeMatches(row.m_iBasicType, record->GetBasicType()) ||
                    !PlaceMatches(plan.m_iPlace, record))
                    continue;
                const float sq = DistanceSq(record->m_Centre, reference);
                if (!found || sq < bestSq)
                {
                    found = record;
                    bestSq = sq;
                }
            }
            // A company from outside may be stronger than the present lead; rearranging own
            // members alone does not call for a new choice.
            if (found)
                m_bReevaluate = true;
        }
        if (!found)
            continue;
        PlaceMember(found, row);
        // Stopping after one such row lets the battalions take turns, so the first does not use up
        // all companies of a type.
        if (r >= 2)
            return true;
    }
    return false;
}

void cBattalion::TakeAllIdle()
{
    // Set before the lead is chosen, as ChooseLead of the attack class looks at the kind.
    m_iKind = BATTALION_ALL_IDLE;
    const cBattleSideController* controller = cBattalionSet::s_pCurrentController;
    if (!controller)
        return;
    const std::vector<cBattleCompanyRecord*>& idle = controller->GetIdleRecords();
    for (size_t i = 0; i < idle.size(); ++i)
    {
        cBattleCompanyRecord* record = idle[i];
        if (record->m_pBattalion || !record->m_pCompany || IsFinalState(record->m_pCompany->GetState()))
            continue;
        record->m_pBattalion = this;
        record->m_iSlot = -1;
        // Spreads the companies over the rows by their index in the idle list: 0, 1, 2, 3 go to
        // rows 1, 2, 0, 1. Records passed over count in the index too.
        record->m_iRow = int32_t((i + 1) % 3);
        record->m_iFormation = FORMATION_BOX;
        record->m_bInFormation = 1;
        m_Members.push_back(record);
    }
}

// Chooses the leads again only when the membership has changed. True means there is no lead and
// Plan deletes the battalion; if that sets members free, replan is set so that the next Plan finds
// them a place.
bool cBattalion::Reevaluate(bool& replan)
{
    if (m_bReevaluate)
    {
        m_pLead = nullptr;
        ChooseLead();
        m_pSecondLead = ChooseSecond();
    }
    if (!m_Members.empty() && !m_pLead)
        replan = true;
    return !m_pLead;
}

// ---- formation layout
float cBattalion::MoveInFormation(cBattleCompanyRecord* anchor, const float current[2], const float goal[2],
                                  cFixed facing)
{
    // Lays out the three rows afresh from the members' present formation sizes, then orders every
    // member in formation except the anchor to its spot relative to the anchor's goal. The
    // anchor's own move is left to the caller. The result is how far the worst member trails
    // behind its present spot, or -FLT_MAX when none was measured.
    cBattalionRow rows[3];
    for (cBattleCompanyRecord* member : m_Members)
    {
        cServerBattleCompany* company = member->m_pCompany;
        if (!company || member->m_iRow < 0 || member->m_iRow > 2)
            continue;
        company->OrderChangeFormation(member->m_iFormation);
        const cFormationBounds box = FormationBox(company, member->m_iFormation);
        // In a company's own frame x is the depth and y the width, so half of each goes to the row
        // in that order.
        member->m_iSlot = rows[member->m_iRow].Add((box.m_fMaxX - box.m_fMinX) * 0.5f,
                                                   (box.m_fMaxY - box.m_fMinY) * 0.5f);
    }
    cBattalionRow::PlaceRows(rows);
    for (cBattalionRow& row : rows)
        row.Centre();

    // The slowest company in formation, anchor included, sets the pace for all.
    float pace = anchor ? WalkSpeed(anchor->m_pCompany) : FLT_MAX;
    for (const cBattleCompanyRecord* member : m_Members)
        if (member->m_bInFormation)
            pace = std::min(pace, WalkSpeed(member->m_pCompany));

    // A loop of its own, since a slot has its final offset only after all members are added and
    // the rows are centred.
    for (cBattleCompanyRecord* member : m_Members)
    {
        if (member->m_iRow < 0 || member->m_iRow > 2 || member->m_iSlot < 0)
            continue;
        member->m_Place[0] = rows[member->m_iRow].m_fOffset;
        member->m_Place[1] = rows[member->m_iRow].m_Slots[member->m_iSlot];
    }
    // Without an anchor the places are still stored, but nobody is ordered to move.
    if (!anchor || !anchor->m_pCompany)
        return -FLT_MAX;

    // The positions passed in are the anchor's origin, which need not be the middle of its
    // formation. The layout places middles, so the turned middle is added to both points.
    cVector2f anchorCentre = BoxCentre(FormationBox(anchor->m_pCompany, anchor->m_iFormation));
    anchorCentre.Rotate(facing);
    const cVector2f centreNow(current[0] + anchorCentre.x, current[1] + anchorCentre.y);
    const cVector2f centreGoal(goal[0] + anchorCentre.x, goal[1] + anchorCentre.y);
    cVector2f backward(1.0f, 0.0f);
    backward.Rotate(facing + cFixed::FromRaw(0x8000));
    const cBattleGrid* grid = battalion::ReadyGrid(anchor->m_pCompany);

    float lag = -FLT_MAX;
    for (cBattleCompanyRecord* member : m_Members)
    {
        cServerBattleCompany* company = member->m_pCompany;
        if (member == anchor || !member->m_bInFormation || !company)
            continue;
        const cServerBattleUnit* lead = company->GetLeadUnit();
        if (!lead)
            continue;
        const cFormationBounds box = FormationBox(company, member->m_iFormation);
        const cVector2f ownCentre = BoxCentre(box);
        // From the anchor's middle to the member's origin: the difference of the places less the
        // member's own middle. With the anchor at place (50, 0), the member at (0, -50) and its
        // middle at (-10, 0), this is (-40, -50) before turning.
        cVector2f offset(member->m_Place[0] - anchor->m_Place[0] - ownCentre.x,
                         member->m_Place[1] - anchor->m_Place[1] - ownCentre.y);
        offset.Rotate(facing);
        const float spotNow[2] = {centreNow.x + offset.x, centreNow.y + offset.y};
        const float spotGoal[2] = {centreGoal.x + offset.x, centreGoal.y + offset.y};
        float at[2];
        CompanyUnits::UnitPosition(lead, at);
        const cVector2f leadAt(at[0], at[1]);
        const float nowSq = DistanceSq(leadAt, spotNow);
        if (nowSq > kReformDistanceSq)
            company->OrderChangeFormation(FORMATION_BOX);
        if (DistanceSq(leadAt, spotGoal) > kOnSpotDistanceSq)
        {
            // A member whose formation does not fit at the goal leaves the formation and gets no
            // order here. Without a ready grid this test is skipped.
            if (grid && !grid->FootprintFits(box.m_fMinX, box.m_fMinY, box.m_fMaxX, box.m_fMaxY,
                                             cVector2f(spotGoal[0], spotGoal[1]), facing, 1.0f, 0.0f))
                member->m_bInFormation = 0;
            else
            {
                // Only a member near its present spot is held to the common pace; one further off
                // gets -1 instead, so that the slowest company does not keep it from catching up.
                company->OrderMove(spotGoal, facing, false, nowSq < kPaceDistanceSq ? pace : -1.0f);
                // An order that produced no path would leave the member standing while the others
                // wait for it, so it leaves the formation as well.
                if (!company->m_pPath || company->m_pPath->GetWaypointCount() == 0)
                    member->m_bInFormation = 0;
            }
        }
        // Measured along backward, so being off to the side does not count. Members that have just
        // left the formation are not waited for.
        if (member->m_bInFormation)
            lag = std::max(lag, (leadAt.x - spotNow[0]) * backward.x + (leadAt.y - spotNow[1]) * backward.y);
    }
    return lag;
}

void cBattalion::AdvanceInFormation(cBattleCompanyRecord* anchor, float threshold)
{
    // Leads the formation straight ahead along the anchor's facing, starting from where its lead
    // unit stands.
    cServerBattleCompany* company = anchor ? anchor->m_pCompany : nullptr;
    const cServerBattleUnit* lead = company ? company->GetLeadUnit() : nullptr;
    if (!lead)
        return;
    float from[2];
    CompanyUnits::UnitPosition(lead, from);
    float pace = WalkSpeed(company);
    for (const cBattleCompanyRecord* member : m_Members)
        if (member->m_bInFormation)
            pace = std::min(pace, WalkSpeed(member->m_pCompany));
    // No company with a known speed leaves FLT_MAX, which would put the goal at an absurd
    // distance; 0 makes the goal the present position.
    if (pace == FLT_MAX)
        pace = 0.0f;
    // Walk speed is per tick: a pace of 0.5 gives 0.5 * 15 * 5 = 37.5 world units.
    const float step = pace * static_cast<float>(kBattalionTicksPerSecond) * kAdvanceSeconds;
    cVector2f ahead(step, 0.0f);
    ahead.Rotate(company->m_fxFacing);
    const float to[2] = {from[0] + ahead.x, from[1] + ahead.y};
    const float lag = MoveInFormation(anchor, from, to, company->m_fxFacing);
    // Renewed on every call, so the anchor walks on by itself once the worst member is within the
    // threshold. With nobody measured, the lag of -FLT_MAX does not hold it up.
    company->m_bWaitForBattalion = lag > threshold;
}

// ---- member operations
void cBattalion::SetAllInFormation(bool flag)
{
    for (cBattleCompanyRecord* record : m_Members)
        record->m_bInFormation = flag;
}

// Like the Drop methods below, this only clears flags. A member returns to the formation through
// one of the Set methods, which therefore have to come before these.
void cBattalion::KeepOrderable()
{
    for (cBattleCompanyRecord* record : m_Members)
        if (record->m_bInFormation && (!record->m_pCompany || !record->m_pCompany->CanTakeOrders()))
            record->m_bInFormation = 0;
}

void cBattalion::SetFootInFormation(bool flag)
{
    for (cBattleCompanyRecord* record : m_Members)
        if (IsFootType(record->GetBasicType()))
            record->m_bInFormation = flag;
}

void cBattalion::SetTypeInFormation(int32_t basicType, bool flag)
{
    for (cBattleCompanyRecord* record : m_Members)
        if (record->GetBasicType() == basicType)
            record->m_bInFormation = flag;
}

void cBattalion::DropInsideCastle()
{
    for (cBattleCompanyRecord* record : m_Members)
        if (record->m_uCastleRegionMask != 0)
            record->m_bInFormation = 0;
}

// Counts only the members dropped by this call, not those already out of formation.
int32_t cBattalion::DropEngaged(float margin)
{
    const cBattleSideController* controller = cBattalionSet::s_pCurrentController;
    int32_t count = 0;
    if (!controller)
        return 0;
    for (cBattleCompanyRecord* record : m_Members)
        if (record->m_bInFormation && controller->IsEnemyWithin(record, margin))
        {
            record->m_bInFormation = 0;
            ++count;
        }
    return count;
}

void cBattalion::DropChangingFormation()
{
    for (cBattleCompanyRecord* record : m_Members)
        if (record->m_bInFormation && record->m_pCompany && record->m_pCompany->IsFormationChangePending())
            record->m_bInFormation = 0;
}

// Clears the flag on every member, not just the present anchor, so that a company that has lost
// that role does not go on waiting.
void cBattalion::ClearWaits()
{
    for (cBattleCompanyRecord* record : m_Members)
        if (record->m_pCompany)
            record->m_pCompany->m_bWaitForBattalion = false;
}

bool cBattalion::AnyHasTakenLosses() const
{
    for (const cBattleCompanyRecord* record : m_Members)
        if (record->m_pCompany && record->m_pCompany->m_bHasTakenLosses)
            return true;
    return false;
}

void cBattalion::FightAll()
{
    for (cBattleCompanyRecord* record : m_Members)
        BattalionMemberFight(record);
}

// Meant for the members out of formation; those in it keep the orders of MoveInFormation.
void cBattalion::FightLoose()
{
    for (cBattleCompanyRecord* record : m_Members)
        if (!record->m_bInFormation)
            BattalionMemberFight(record);
}

void cBattalion::TurnLoose()
{
    for (cBattleCompanyRecord* record : m_Members)
        if (!record->m_bInFormation)
            BattalionTurnToFace(record);
}

// ---- the set
cBattalionSet::cBattalionSet(cBattleSideController* controller) : m_pController(controller) {}

cBattalionSet::~cBattalionSet() { Clear(); }

// Deleting a battalion writes to its members' records, so the records must still exist when the
// set is cleared or destroyed.
void cBattalionSet::Clear() { m_Battalions.clear(); }

// The former pointers are saved and put back, so scopes can be nested: Update opens one and Plan,
// called inside it, another.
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

// The scope has to be open before Plan and stay open until the last Work, since recruitment and
// the member operations read the static pointers.
void cBattalionSet::Update(cBattleSideController* controller)
{
    m_pController = controller;
    if (!controller)
        return;
    const CurrentScope scope(this);
    if (controller->GetPlan() == cBattleSideController::PLAN_SALLY)
        controller->OpenCapturedGates();
    Plan();
    for (const std::unique_ptr<cBattalion>& battalion : m_Battalions)
    {
        battalion->Work();
        // Cleared only after Work, so a battalion can still see there that its membership has
        // changed.
        battalion->m_bReevaluate = false;
    }
}

// Fills in how many battalions of each kind the side should have now, from its role, its plan, the
// strengths and the idle companies by type. Plan uses the array up while it matches battalions to
// it.
void cBattalionSet::CountWanted(int32_t wanted[BATTALION_KINDS])
{
    for (int32_t i = 0; i < BATTALION_KINDS; ++i)
        wanted[i] = 0;
    const cBattleSideController& side = *m_pController;
    if (side.GetOpenableCount() > 0)
        wanted[BATTALION_GATE_OPENING] = 1;
    if (side.m_fEnemyOutsideStrength > 0.0f)
    {
        // With a factor of 1.5 and an enemy strength of 100 outside, an own strength of 120 is
        // below 150 and defends, while 160 attacks. Having attacked once, the side stays
        // committed, so small shifts in strength do not make it swing between the two. A besieger
        // always attacks.
        if (m_bCommitted || side.GetRole() == cBattleSideController::ROLE_BESIEGER ||
            !(g_BattalionTuning.m_fHowMuchWeakerThanEnemyForDefensiveBattalion * side.m_fEnemyOutsideStrength >
              side.m_fOwnOutsideStrength))
        {
            wanted[BATTALION_OPEN_FIELD_ATTACK] = 1;
            m_bCommitted = true;
        }
        else
            wanted[BATTALION_OPEN_FIELD_DEFENSE] = 1;
    }
    int32_t byType[BASIC_TREBUCHET + 1] = {};
    for (const cBattleCompanyRecord* record : side.GetIdleRecords())
    {
        const int32_t type = record->GetBasicType();
        // The test keeps a record without a known type out of the array.
        if (type >= 0 && type <= BASIC_TREBUCHET)
            ++byType[type];
    }
    const int32_t engines = byType[BASIC_CATAPULT] + byType[BASIC_MANGONEL] + byType[BASIC_TREBUCHET];
    const int32_t plan = side.GetPlan();
    // The siege kinds make sense only while part of the enemy's strength is not outside.
    if (side.GetRole() == cBattleSideController::ROLE_BESIEGER &&
        side.m_fEnemyOutsideStrength < side.m_fEnemyStrength)
    {
        // One battalion per two engines, rounded up, as the template has two engine rows: 3
        // engines give 2 battalions. Rams and towers are counted in the same way.
        wanted[BATTALION_CATAPULT] = (engines + 1) / 2;
        if (plan == cBattleSideController::PLAN_CLIMB)
            wanted[BATTALION_RAM] = (byType[BASIC_RAM] + 1) / 2;
        if (plan == cBattleSideController::PLAN_CLIMB || plan == cBattleSideController::PLAN_ASSAULT)
        {
            wanted[BATTALION_SIEGE_TOWER] = (byType[BASIC_TOWER] + 1) / 2;
            if (byType[BASIC_LIGHT_INFANTRY] + byType[BASIC_HEAVY_INFANTRY] > 0)
                wanted[BATTALION_SIEGE_LADDER] = 1;
        }
        if (plan == cBattleSideController::PLAN_BREACH &&
            byType[BASIC_LIGHT_INFANTRY] + byType[BASIC_HEAVY_INFANTRY] + byType[BASIC_MISSILE] > 0)
            wanted[BATTALION_MOAT_FILLING] = 1;
        // Rams or towers that the present plan has no use for are gathered in a reserve.
        if (wanted[BATTALION_RAM] == 0 && byType[BASIC_RAM] > 0)
            wanted[BATTALION_RAM_RESERVE] = 1;
        if (wanted[BATTALION_SIEGE_TOWER] == 0 && byType[BASIC_TOWER] > 0)
            wanted[BATTALION_SIEGE_TOWER_RESERVE] = 1;
    }
    else if (side.GetRole() == cBattleSideController::ROLE_CASTLE_OWNER)
    {
        if (side.m_fOwnOutsideStrength < side.m_fOwnStrength)
            wanted[BATTALION_CASTLE] = 1;
        // The template has twelve cauldron rows, so 13 cauldrons need a second battalion.
        wanted[BATTALION_CAULDRON] = (byType[BASIC_CAULDRON] + 11) / 12;
        wanted[BATTALION_CATAPULT] = (engines + 1) / 2;
    }
}

// Prunes on every call but rebuilds only when something has changed: a battalion asked for it, or
// the number of idle companies, the openable gatehouses or the side's plan differ from the last
// time.
void cBattalionSet::Plan()
{
    if (!m_pController)
        return;
    const CurrentScope scope(this);
    for (auto it = m_Battalions.begin(); it != m_Battalions.end();)
    {
        // Erasing a battalion sets its members free through its destructor, so they can be
        // recruited further down.
        if ((*it)->Prune(m_bReplan))
            it = m_Battalions.erase(it);
        else
            ++it;
    }
    const int32_t idle = m_pController->GetIdleCount();
    const int32_t openable = m_pController->GetOpenableCount();
    const int32_t plan = m_pController->GetPlan();
    if (idle != m_iLastIdleCount || openable != m_iLastOpenableCount || plan != m_iLastPlan)
    {
        m_iLastIdleCount = idle;
        m_iLastOpenableCount = openable;
        m_iLastPlan = plan;
        m_bReplan = true;
    }
    if (!m_bReplan)
        return;

    int32_t wanted[BATTALION_KINDS];
    CountWanted(wanted);
    // Keeps as many existing battalions of a kind as are wanted and leaves in wanted the number
    // still to be created. The battalion of the remaining companies is always deleted, which
    // returns its members to the pool before recruitment.
    for (auto it = m_Battalions.begin(); it != m_Battalions.end();)
    {
        const int32_t kind = (*it)->GetKind();
        if (kind >= 0 && kind < BATTALION_ALL_IDLE && wanted[kind] > 0)
        {
            --wanted[kind];
            ++it;
        }
        else
            it = m_Battalions.erase(it);
    }
    const bool attack = wanted[BATTALION_OPEN_FIELD_DEFENSE] == 0;
    for (int32_t kind = BATTALION_ALL_IDLE; kind >= 0; --kind)
        for (int32_t n = 0; n < wanted[kind]; ++n)
            if (cBattalion* battalion = cBattalion::Create(kind, true))
                m_Battalions.emplace_back(battalion);
    // Recruitment goes through the list in order, so in each round the lower kinds choose first,
    // whether a battalion is old or new.
    m_Battalions.sort([](const std::unique_ptr<cBattalion>& a, const std::unique_ptr<cBattalion>& b) {
        return a->GetKind() < b->GetKind();
    });
    // Old battalions start again at the first row too and so fill their template from their own
    // members first.
    for (const std::unique_ptr<cBattalion>& battalion : m_Battalions)
        battalion->m_iTemplateRow = battalion->m_iMemberCursor = 0;
    for (bool again = true; again;)
    {
        again = false;
        // RecruitStep stands on the left of the || on purpose: the other way round, one success
        // would keep the battalions after it from recruiting in that round.
        for (const std::unique_ptr<cBattalion>& battalion : m_Battalions)
            again = battalion->RecruitStep() || again;
    }
    // Last, as it takes every company that still has no battalion.
    m_Battalions.emplace_back(cBattalion::Create(BATTALION_ALL_IDLE, attack));
    // Reset before the loop and not after it, because Reevaluate may ask for another plan, which
    // the next call then carries out.
    m_bReplan = false;
    for (auto it = m_Battalions.begin(); it != m_Battalions.end();)
    {
        if ((*it)->Reevaluate(m_bReplan))
            it = m_Battalions.erase(it);
        else
            ++it;
    }
}
