/*
 * Keeps a company's units in numbered slots, turns the slots into field positions and repairs the
 * arrangement as units come and go. Create fills the slots, and a later change of kind runs
 * through Reshape, which packs the soldiers and stores each slot's offset, before ReassignSlots
 * deals the units to the new places by distance. Soldiers hold the indices below
 * m_iKnightSlotIndex and the knight's slot sits at that index, so most steps here lean on that
 * boundary. Slot and unit point at each other, and both links must change together. Layout has to
 * come before anything that asks a slot for its world pose, because poses are built from the
 * stored offsets.
 */
#include "battle/cServerBattleFormation.h"

#include <algorithm>
#include <cmath>

#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleUnit.h"
#include "battle/cServerBattleUnitData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/TuningCommands.h"

// Read afresh at each layout and bounds calculation. Slots already laid out keep their stored
// offsets until they are laid out again, so a changed setting does not move a standing company by
// itself.
cFormationTuning g_FormationTuning;

// The header declares this array without a size, so the null pair at the end marks where it stops.
const GSOperatorEntry g_FormationFunctions[] = {
    {"SetMaxLineFormationCavalryWidth",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_FormationTuning.m_iMaxLineFormationCavalryWidth); }},
    {"SetMaxLineFormationFootWidth",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_FormationTuning.m_iMaxLineFormationFootWidth); }},
    {"SetFormationSpacing", [](GSInterpreter* p) { return PopIntegerSetting(p, g_FormationTuning.m_iFormationSpacing); }},
    {"SetMaxHedgehogRingCount",
     [](GSInterpreter* p) { return PopIntegerSetting(p, g_FormationTuning.m_iMaxHedgehogRingCount); }},
    {nullptr, nullptr},
};

namespace
{
// A full turn in raw angle units. Angles are wrapped by masking with this value less one, which
// works only while it is a power of two.
constexpr int32_t kFormationFullTurn = 0x10000;

// The sign tells on which side of a the vector b lies; the result is zero when the two are
// parallel.
float FormationCross(const cVector2f& a, const cVector2f& b) { return a.x * b.y - a.y * b.x; }

float FormationDistanceSquared(const cVector2f& a, const cVector2f& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}

// The company's units, in list order.
template <typename F> void ForEachFormationUnit(const cServerBattleCompany* company, F f)
{
    // The next link is read after f returns, so f must not unlink or destroy the unit it is given.
    for (cServerBattleUnit* u = company ? company->GetFirstUnit() : nullptr; u; u = u->m_pNextInCompany)
        f(u);
}

// The link back to the slot lives in the unit's data, so a unit without data has no slot as far as
// this code can tell.
cFormationSlot* FormationSlotOf(const cServerBattleUnit* unit)
{
    const cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    return data ? data->m_pFormationSlot : nullptr;
}

void ForgetFormationSlot(cServerBattleUnit* unit)
{
    if (cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr)
        data->m_pFormationSlot = nullptr;
}

cVector2f FormationUnitPosition(const cServerBattleUnit* unit)
{
    const cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    return data ? data->GetPosition() : cVector2f();
}

cFixed FormationUnitFacing(const cServerBattleUnit* unit)
{
    const cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
    return data ? data->GetFacing() : cFixed();
}
}  // namespace

// ---------------------------------------------------------------------------
// the slot

cFormationSlot::sPose cFormationSlot::GetWorldPose(const cVector2f& anchor, cFixed facing) const
{
    // The offset is turned first and moved second; the other way round the anchor itself would
    // swing about the field's origin.
    cVector2f offset(m_fOffsetX, m_fOffsetY);
    offset.Rotate(facing);
    sPose pose;
    pose.m_Position = cVector2f(anchor.x + offset.x, anchor.y + offset.y);
    // The mask wraps the sum into 0..0xFFFF, negative sums included: facing 0xC000 plus offset
    // 0x8000 gives 0x14000, which becomes 0x4000.
    pose.m_Facing = cFixed::FromRaw(int32_t(uint32_t(facing.raw + m_FacingOffset.raw) & uint32_t(kFormationFullTurn - 1)));
    return pose;
}

// Sets both links for the new unit but leaves the previous occupant's data pointing here, and does
// not empty the slot the new unit came from. Callers that move units have to take care of both.
// With null the slot is simply emptied.
void cFormationSlot::SetUnit(cServerBattleUnit* unit)
{
    m_pUnit = unit;
    if (cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr)
        data->m_pFormationSlot = this;
}

// ---------------------------------------------------------------------------
// creation and change of kind

cCompanyFormation::cCompanyFormation(cServerBattleCompany* company) : m_pCompany(company) {}

// A unit's link is cleared only when it still names this very slot; a unit that has since been
// given another slot keeps its newer link.
cCompanyFormation::~cCompanyFormation()
{
    // The units forget the slots they stood in.
    for (cFormationSlot& s : m_Slots)
        if (s.m_pUnit && FormationSlotOf(s.m_pUnit) == &s)
            ForgetFormationSlot(s.m_pUnit);
}

void cCompanyFormation::Form(int32_t kind)
{
    if (!m_bFormed)
        Create(kind);
    else if (kind != m_iKind)
    {
        // The order matters: ChangeKind stores the new offsets, the set-up flag and possibly a new
        // leader, and SendUnitsToSlots reads all three.
        ChangeKind(kind);
        SendUnitsToSlots();
    }
}

void cCompanyFormation::Create(int32_t kind)
{
    m_iKind = kind;
    m_bFormed = true;
    int32_t units = 0;
    ForEachFormationUnit(m_pCompany, [&](cServerBattleUnit*) { ++units; });
    cServerBattleUnit* knight = m_pCompany ? m_pCompany->GetKnight() : nullptr;
    // The old links go before the assign below, which overwrites the slots and with them the
    // record of who stood where.
    for (cFormationSlot& s : m_Slots)
        if (s.m_pUnit && FormationSlotOf(s.m_pUnit) == &s)
            ForgetFormationSlot(s.m_pUnit);
    // The knight is counted among the units, so a company without one gets an extra slot that
    // stays empty for him. Twelve units with a knight give 12 slots, soldiers in 0..10 and the
    // knight in 11; twelve without give 13, with slot 12 free.
    m_Slots.assign(size_t(units + (knight ? 0 : 1)), cFormationSlot());
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        m_Slots[i].m_iIndex = int32_t(i);
        m_Slots[i].m_pFormation = this;
    }
    m_iKnightSlotIndex = int32_t(m_Slots.size()) - 1;
    cServerBattleUnit* first = m_pCompany ? m_pCompany->GetFirstSoldier() : nullptr;
    if (first)
    {
        m_Slots[0].SetUnit(first);
        m_pCompany->SetLeader(first);
    }
    // Slot 0 is reserved for the first soldier, so the rest start at 1. The check against the
    // knight's index below keeps them out of his slot.
    int32_t next = 1;
    ForEachFormationUnit(m_pCompany, [&](cServerBattleUnit* u) {
        if (u == knight)
            m_Slots[size_t(m_iKnightSlotIndex)].SetUnit(u);
        else if (u != first && next < m_iKnightSlotIndex)
            m_Slots[size_t(next++)].SetUnit(u);
    });
    // Offsets must exist before the units are snapped to them.
    Reshape();
    SnapUnitsToSlots();
}

void cCompanyFormation::ChangeKind(int32_t kind)
{
    if (kind == m_iKind)
        return;
    m_iKind = kind;
    // Reshape comes first because ReassignSlots measures distances to the new places, not the old
    // ones.
    Reshape();
    ReassignSlots();
    ForEachFormationUnit(m_pCompany, [](cServerBattleUnit* u) {
        if (cServerBattleUnitData* data = u->GetUnitData())
            data->SetFlagA(cServerBattleUnitData::FLAGA_SLOT_CHANGED, true);
    });
}

// ---------------------------------------------------------------------------
// widths, layouts and bounds

float cCompanyFormation::Spacing() const { return float(g_FormationTuning.m_iFormationSpacing); }

float cCompanyFormation::UnitRadius() const
{
    const cUnitType* type = m_pCompany ? m_pCompany->m_pUnitType : nullptr;
    return type ? type->m_Stats.m_fRadius : 0.0f;
}

int32_t cCompanyFormation::SoldierCount() const
{
    if (!m_pCompany)
        return 0;
    int32_t n = m_pCompany->m_iUnitCount;
    // The floor of 1 keeps the rank width and bounds usable for a company of which only the knight
    // is left.
    if (m_pCompany->GetKnight())
        n = std::max(n - 1, 1);
    return n;
}

int32_t cCompanyFormation::PresentSoldierCount() const
{
    // Counts slots, not men: for mantlet and stakes, which keep their gaps, an emptied soldier
    // slot is still counted.
    if (m_iKnightSlotIndex > 0)
        return m_iKnightSlotIndex;
    return !m_Slots.empty() && m_Slots[0].m_pUnit ? 1 : 0;
}

// The unit count comes from the company and the slot count from this formation. Only the hedgehog
// chooses between them, so that its ring fits the soldiers it actually holds.
int32_t cCompanyFormation::GetRankWidth(int32_t kind, bool fromUnitCount) const
{
    if (IsColumnKind(kind))
        return kind - 8;
    const int32_t n = kind == FORMATION_HEDGEHOG && !fromUnitCount ? PresentSoldierCount() : SoldierCount();
    switch (kind)
    {
    case FORMATION_BOX:
    case FORMATION_SKIRMISH:
    case FORMATION_PHALANX:
    case FORMATION_STAGGERED:   // the box, every second rank shifted
        // The smallest width whose square holds n, from 3 up to 8: 20 soldiers stand 5 wide in 4
        // ranks. Beyond 64 the width stays 8 and the ranks grow in number.
        return n <= 9 ? 3 : n <= 16 ? 4 : n <= 25 ? 5 : n <= 36 ? 6 : n <= 49 ? 7 : 8;
    case FORMATION_LINE:
    case FORMATION_SHIELDWALL:
    {
        const cUnitType* type = m_pCompany ? m_pCompany->m_pUnitType : nullptr;
        const bool mounted = type && type->m_Stats.m_bMounted != 0;
        // One single rank until the cap is reached: with a cap of 20, 30 foot soldiers form a rank
        // of 20 and one of 10.
        return std::min(n, mounted ? g_FormationTuning.m_iMaxLineFormationCavalryWidth
                                   : g_FormationTuning.m_iMaxLineFormationFootWidth);
    }
    case FORMATION_MANTLET:
    // Two ranks for 6 to 20 soldiers: 8 give (8 + 1) / 2 = 4 to a rank. Larger companies keep
    // ranks of 10 and add more of them.
    case FORMATION_STAKES: return n >= 20 ? 10 : std::max(3, (n + 1) / 2);
    case FORMATION_HEDGEHOG: return std::min(n, g_FormationTuning.m_iMaxHedgehogRingCount);
    // LayoutSlot takes a width below 1 as "everyone at the anchor", and GetBounds then leaves only
    // the unit radius.
    default: return -1;
    }
}

namespace
{
// The hedgehog's ring radius and step for w slots to a ring.
void HedgehogRingFor(int32_t w, float g, float& radius, cFixed& step)
{
    // A width of 0 would divide by zero below, and a single slot has no neighbour to keep a
    // distance from.
    if (w <= 1)
    {
        radius = g;
        step = cFixed();
        return;
    }
    // Neighbours on a ring of radius R stand 2 * R * sin(half the step) apart. Setting that equal
    // to g gives R = g / (2 * s). For w = 15 and g = 7, s is about 0.208 and R about 16.8; below
    // six slots the floor of g takes over.
    const float s = cFixed::FromRaw(0x8000 / w).Sin().ToFloat();
    radius = s > 0.0f ? std::max(g, g / (2.0f * s)) : g;
    // The division rounds down, so the few raw units left over widen the gap where the ring
    // closes: 0x10000 / 15 is 4369, one unit short of a full turn.
    step = cFixed::FromRaw(kFormationFullTurn / w);
}
}  // namespace

// Works from m_iRankWidth, which must already be that of the hedgehog.
void cCompanyFormation::ComputeRing() { HedgehogRingFor(m_iRankWidth, Spacing(), m_fRingRadius, m_RingStep); }

// Uses the stored rank width, and for the hedgehog the stored ring, so both must be current. The
// slot's place depends on its index alone, which is why one new slot can be laid out without
// touching the others.
void cCompanyFormation::LayoutSlot(int32_t i)
{
    cFormationSlot* slot = GetSlot(i);
    if (!slot)
        return;
    const int32_t w = m_iRankWidth;
    const float g = Spacing();
    slot->m_FacingOffset = cFixed();
    if (w < 1)
    {
        // No width: every slot stands at the anchor.
        slot->m_bFrontRank = i == 0;
        slot->m_pFollowedSlot = i > 0 ? GetSlot(0) : nullptr;
        slot->m_fOffsetX = slot->m_fOffsetY = 0.0f;
        return;
    }
    // 1. Rank and lateral index (alternating left and right, outward).
    const int32_t r = i / w;
    slot->m_bFrontRank = r == 0;
    // Positions 0, 1, 2, 3, 4 in a rank give 0, 1, 1, 2, 2 steps from the centre.
    int32_t s = (i - r * w + 1) / 2;
    // The side comes from the slot index, not from the position in the rank. At width 5, slots 1
    // and 2 stand at -1 and +1, but slots 6 and 7 at +1 and -1: the sides swap from rank to rank.
    // At even widths they do not, and the negative side holds one more.
    if (i & 1)
        s = -s;
    // 2. The slot kept behind.
    int32_t followed = -1;
    if (i > 0)
    {
        // In the front rank a slot follows its inner neighbour on the same side, as 3 follows 1;
        // slots 1 and 2 both follow slot 0. Further back it follows the slot of its own file one
        // rank ahead. At odd widths the swapped sides shift that index by one: at width 5, slot 6
        // follows 2 and slot 7 follows 1.
        if (r == 0)
            followed = std::max(i - 2, 0);
        else if (m_iKind == FORMATION_HEDGEHOG || (w & 1) == 0 || i == r * w)
            followed = i - w;
        else
            followed = ((i & 1) != (r & 1)) ? i - w + 1 : i - w - 1;
    }
    // Slot 0 leaves the index at -1, for which GetSlot returns null.
    slot->m_pFollowedSlot = GetSlot(followed);
    // 3. The offset.
    const bool oddRank = (r & 1) != 0;
    switch (m_iKind)
    {
    // Ranks close up to half a spacing, and odd ranks shift sideways by half a spacing cut to a
    // whole number: 3 for a spacing of 7.
    case FORMATION_PHALANX:
        slot->m_fOffsetX = -0.5f * g * float(r);
        slot->m_fOffsetY = g * float(s) - (oddRank ? std::trunc(g / 2.0f) : 0.0f);
        break;
    case FORMATION_MANTLET:
    case FORMATION_STAKES:
        slot->m_fOffsetX = -g * float(r);
        slot->m_fOffsetY = 1.5f * g * float(s) - (oddRank ? 0.75f * g : 0.0f);
        break;
    // Shoulder distance is half the normal spacing and ranks are 0.6 of it apart: 3.5 and 4.2 for
    // a spacing of 7.
    case FORMATION_SHIELDWALL:
        slot->m_fOffsetX = -0.6f * g * float(r);
        slot->m_fOffsetY = 0.5f * g * float(s);
        break;
    case FORMATION_STAGGERED:
        slot->m_fOffsetX = -g * float(r);
        slot->m_fOffsetY = g * float(s) - (oddRank ? 0.5f * g : 0.0f);
        break;
    case FORMATION_HEDGEHOG:
    {
        const int32_t k = i / w, p = i % w;
        // Each further ring lies half a spacing inside the one before.
        const float radius = m_fRingRadius - 0.5f * g * float(k);
        int32_t angle = m_RingStep.raw * ((p + 1) / 2);
        if (p & 1)
            angle = -angle;
        // Odd rings turn by half a step, so their slots face the gaps of the ring outside them.
        if (k & 1)
            angle += m_RingStep.raw / 2;
        const cFixed a = cFixed::FromRaw(int32_t(uint32_t(angle) & uint32_t(kFormationFullTurn - 1)));
        // Taking off the radius puts the ring's foremost point, slot 0, at the anchor and the
        // ring's centre one radius behind it.
        slot->m_fOffsetX = radius * a.Cos().ToFloat() - m_fRingRadius;
        slot->m_fOffsetY = radius * a.Sin().ToFloat();
        // The angle on the ring also serves as the facing, so each man looks outward from the
        // centre.
        slot->m_FacingOffset = a;
        break;
    }
    default:   // box, line, skirmish, the columns
        slot->m_fOffsetX = -g * float(r);
        slot->m_fOffsetY = g * float(s);
        break;
    }
}

// Reads the offset of slot 0 or of the last rank's first slot, so the soldiers must be laid out
// first.
void cCompanyFormation::PlaceKnightSlot()
{
    cFormationSlot* knight = GetSlot(m_iKnightSlotIndex);
    if (!knight)
        return;
    knight->m_bFrontRank = false;
    knight->m_FacingOffset = cFixed();
    const int32_t k = m_iKnightSlotIndex;
    const float g = Spacing();
    const int32_t w = std::max(m_iRankWidth, 1);
    const cFormationSlot* behind = nullptr;
    float dx = 0.0f;
    // Without soldiers the knight follows nobody and stands at the anchor.
    if (k == 0)
        ;
    else if (m_iKind == FORMATION_HEDGEHOG)
    {
        behind = GetSlot(0);
        dx = -m_fRingRadius;
    }
    else if (m_pCompany && m_pCompany->m_bKnightLeadsFromFront)
    {
        behind = GetSlot(0);
        dx = g;
    }
    else
    {
        // The centre slot of the last occupied rank: with 12 soldiers 5 wide, 5 * (11 / 5) is slot
        // 10.
        behind = GetSlot(w * ((k - 1) / w));
        dx = -g;
    }
    knight->m_pFollowedSlot = const_cast<cFormationSlot*>(behind);
    knight->m_fOffsetX = behind ? behind->m_fOffsetX + dx : 0.0f;
    knight->m_fOffsetY = behind ? behind->m_fOffsetY : 0.0f;
}

void cCompanyFormation::Reshape()
{
    // Close the gaps among the soldiers; the knight moves down with them.
    int32_t to = 0;
    // Soldiers keep their order while moving down. With units in 0, 2 and 3 and the knight at 4,
    // they end in 0, 1 and 2 and the knight at 3. Slots past him remain as spares.
    for (int32_t from = 0; from < m_iKnightSlotIndex; ++from)
        if (m_Slots[size_t(from)].m_pUnit)
        {
            if (from != to)
                MoveUnit(from, to);
            ++to;
        }
    if (to != m_iKnightSlotIndex)
    {
        MoveUnit(m_iKnightSlotIndex, to);
        m_iKnightSlotIndex = to;
    }
    m_bSetUp = IsSetUpKind(m_iKind);
    // From here each step feeds the next: the width sets the ring, both set the soldiers' offsets,
    // and those place the knight.
    m_iRankWidth = GetRankWidth(m_iKind, false);
    if (m_iKind == FORMATION_HEDGEHOG)
        ComputeRing();
    for (int32_t i = 0; i < m_iKnightSlotIndex; ++i)
        LayoutSlot(i);
    PlaceKnightSlot();
    m_FullBounds = GetBounds(m_iKind, true);
    UpdateBounds();
}

cFormationBounds cCompanyFormation::GetBounds(int32_t kind, bool fullStrength) const
{
    cFormationBounds b;
    const int32_t n = fullStrength ? SoldierCount() : PresentSoldierCount();
    const int32_t w = GetRankWidth(kind, fullStrength);
    const float g = Spacing();
    if (n > 0 && w > 0)
    {
        // Ranks behind the first one: 12 soldiers 5 wide give 16 / 5 - 1 = 2.
        const int32_t q = (n + w - 1) / w - 1;
        const float h = float(std::min(w, n) / 2) * g;
        switch (kind)
        {
        case FORMATION_SKIRMISH:
        {
            // The slots are laid out one spacing apart, but the box allows three, and at least 10
            // to the rear and to either side.
            const float loose = 3.0f * g;
            b.m_fMinX = std::min(-float(q) * loose, -10.0f);
            const float hl = float(std::min(w, n) / 2) * loose;
            b.m_fMinY = std::min(-hl, -10.0f);
            b.m_fMaxY = std::max(hl, 10.0f);
            break;
        }
        case FORMATION_PHALANX:
            b.m_fMinX = -float(q) * 0.5f * g;
            b.m_fMinY = -h;
            b.m_fMaxY = h;
            break;
        case FORMATION_MANTLET:
        case FORMATION_STAKES:
        {
            // The width stops growing at 20 men, so the count is capped there: 20 men reach 0.75 *
            // 10 * 7 = 52.5 to a side at a spacing of 7. The extra 1 covers counts such as 7,
            // whose 4-wide rank reaches two steps to one side.
            const int32_t m = std::min(n, 20);
            const float hm = float(m / 2 + (m % 4 == 3 ? 1 : 0)) * g;
            b.m_fMinY = -0.75f * hm;
            b.m_fMaxY = 0.75f * hm;
            b.m_fMinX = -g * float(2 * ((n + 19) / 20) - (n % 20 == 1 ? 1 : 0) - 1);
            break;
        }
        case FORMATION_SHIELDWALL:
            b.m_fMinX = -float(q) * 0.6f * g;
            // Needs no comparison with n, since this kind's width is already at most n.
            b.m_fMinY = -0.5f * g * float(w / 2);
            b.m_fMaxY = -b.m_fMinY;
            break;
        case FORMATION_HEDGEHOG:
        {
            float radius = 0.0f;
            cFixed step;
            // Computed anew instead of read from the stored ring, because the caller may ask about
            // a kind or strength other than the present one.
            HedgehogRingFor(w, g, radius, step);
            // The leader stands on the ring's front edge, so the box runs a whole diameter back
            // from him.
            b.m_fMinX = -2.0f * radius;
            b.m_fMinY = -radius;
            b.m_fMaxY = radius;
            break;
        }
        case FORMATION_STAGGERED:
            // The box; the shifted ranks reach half a slot further out.
            b.m_fMinX = -float(q) * g;
            b.m_fMinY = -h - (q > 0 ? 0.5f * g : 0.0f);
            b.m_fMaxY = h;
            break;
        default:
            if (kind == FORMATION_BOX || kind == FORMATION_LINE || IsColumnKind(kind))
            {
                b.m_fMinX = -float(q) * g;
                b.m_fMinY = -h;
                b.m_fMaxY = h;
            }
            break;
        }
    }
    // Added outside the branch above, so a company with no soldiers or an unknown kind still has a
    // box the size of one unit.
    const float radius = UnitRadius();
    b.m_fMinX -= radius;
    b.m_fMinY -= radius;
    b.m_fMaxX += radius;
    b.m_fMaxY += radius;
    return b;
}

void cCompanyFormation::UpdateBounds() { m_Bounds = GetBounds(m_iKind, false); }

int32_t cCompanyFormation::KindForCorridorWidth(float halfWidth) const
{
    const float g = Spacing();
    // A column of c files needs c - 1 spacings between its outer men. With half width 15, radius 2
    // and spacing 7, 26 / 7 cuts to 3 gaps, hence kind 12 with 4 files. Corridors too narrow for
    // one gap are clamped to the single file.
    const float columns = g > 0.0f ? std::trunc(2.0f * (halfWidth - UnitRadius()) / g) : 0.0f;
    const float kind = std::clamp(9.0f + columns, float(FORMATION_COLUMN), float(FORMATION_WIDEST_COLUMN));
    return int32_t(kind);
}

cVector2f cCompanyFormation::GetTwoWideShift(cFixed facing) const
{
    // At least two soldier slots are needed, as the step is measured between slot 1 and the slot
    // it follows.
    if (m_iRankWidth != 2 || m_iKind == FORMATION_HEDGEHOG || m_iKnightSlotIndex < 2)
        return cVector2f();
    const cFormationSlot& one = m_Slots[1];
    const float followedY = one.m_pFollowedSlot ? one.m_pFollowedSlot->m_fOffsetY : 0.0f;
    // In a box-like column two wide, slot 1 stands at -7 for a spacing of 7, so the shift is +3.5
    // and the two files straddle the path.
    cVector2f shift(0.0f, -(one.m_fOffsetY - followedY) / 2.0f);
    shift.Rotate(facing);
    return shift;
}

// ---------------------------------------------------------------------------
// units joining and leaving

void cCompanyFormation::EnsureSlots(int32_t n)
{
    if (n <= GetSlotCount())
        return;
    // The array moves: remember the followed slots by index, then point the
    // slots and their units at the new places.
    std::vector<int32_t> followed(m_Slots.size());
    // The indices have to be read before the resize, which may free the memory these pointers lead
    // to.
    for (size_t i = 0; i < m_Slots.size(); ++i)
        followed[i] = m_Slots[i].m_pFollowedSlot ? m_Slots[i].m_pFollowedSlot->m_iIndex : -1;
    m_Slots.resize(size_t(n));
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        cFormationSlot& s = m_Slots[i];
        s.m_iIndex = int32_t(i);
        s.m_pFormation = this;
        s.m_pFollowedSlot = i < followed.size() ? GetSlot(followed[i]) : nullptr;
        // Giving a slot its own unit again changes nothing in the slot but points the unit's data
        // at the slot's new address.
        s.SetUnit(s.m_pUnit);
    }
}

// Overwrites whoever stands in the target slot, so callers pass one that is empty. A null unit may
// be moved too, as when the knight's empty slot shifts.
void cCompanyFormation::MoveUnit(int32_t from, int32_t to)
{
    if (from == to)
        return;
    cServerBattleUnit* unit = m_Slots[size_t(from)].m_pUnit;
    m_Slots[size_t(from)].m_pUnit = nullptr;
    m_Slots[size_t(to)].SetUnit(unit);
}

// Either slot may be empty; the gap then changes places with the unit.
void cCompanyFormation::ExchangeUnits(int32_t a, int32_t b)
{
    cServerBattleUnit* ua = m_Slots[size_t(a)].m_pUnit;
    m_Slots[size_t(a)].SetUnit(m_Slots[size_t(b)].m_pUnit);
    m_Slots[size_t(b)].SetUnit(ua);
}

void cCompanyFormation::LeaderFromSlot0()
{
    // A leader that stays keeps his AI.
    if (m_pCompany && !m_Slots.empty() && m_pCompany->GetLeader() != m_Slots[0].m_pUnit)
        m_pCompany->SetLeader(m_Slots[0].m_pUnit);
}

void cCompanyFormation::AddUnit(cServerBattleUnit* unit)
{
    if (!m_bFormed || !unit || !m_pCompany)
        return;
    if (unit == m_pCompany->GetKnight())
        m_Slots[size_t(m_iKnightSlotIndex)].SetUnit(unit);
    else
    {
        bool placed = false;
        // RemoveUnit leaves gaps open in these two kinds, so a newcomer first takes the foremost
        // one.
        if (m_iKind == FORMATION_MANTLET || m_iKind == FORMATION_STAKES)
            for (int32_t i = 0; i < m_iKnightSlotIndex && !placed; ++i)
                if (!m_Slots[size_t(i)].m_pUnit)
                {
                    m_Slots[size_t(i)].SetUnit(unit);
                    placed = true;
                }
        if (!placed)
        {
            // A full array grows by the new slot.
            EnsureSlots(m_iKnightSlotIndex + 2);
            // The knight steps back before the newcomer takes his old slot: with the knight at 12,
            // he goes to 13 and the soldier to 12, which needs 14 slots.
            MoveUnit(m_iKnightSlotIndex, m_iKnightSlotIndex + 1);
            m_Slots[size_t(m_iKnightSlotIndex)].SetUnit(unit);
            ++m_iKnightSlotIndex;
            // A hedgehog's ring depends on the number of soldiers, so all slots may move. Other
            // kinds keep their stored width until the next Reshape, and only the new slot needs an
            // offset.
            if (m_iKind == FORMATION_HEDGEHOG)
                Reshape();
            else
                LayoutSlot(m_iKnightSlotIndex - 1);
            PlaceKnightSlot();
        }
    }
    const cServerBattleUnit* leader = m_pCompany->GetLeader();
    // A knight who leads from the front gives up the lead as soon as another unit joins.
    if (!leader || (leader == m_pCompany->GetKnight() && m_pCompany->m_bKnightLeadsFromFront))
        m_pCompany->SetLeader(unit);
    UpdateBounds();
}

void cCompanyFormation::RemoveUnit(cServerBattleUnit* unit)
{
    cFormationSlot* slot = FormationSlotOf(unit);
    // A unit that has no slot, or stands in another company's formation, is left alone.
    if (!slot || slot->m_pFormation != this)
        return;
    slot->m_pUnit = nullptr;
    ForgetFormationSlot(unit);
    // Only cleared here; the successor is picked at the end, once the gap is closed and the slots
    // have their final occupants.
    if (m_pCompany && m_pCompany->GetLeader() == unit)
        m_pCompany->m_pLeader = nullptr;
    const int32_t emptied = slot->m_iIndex;
    // Mantlet and stakes keep the gap for a later AddUnit, and the knight's own slot just stays
    // empty.
    if (emptied < m_iKnightSlotIndex && m_iKind != FORMATION_MANTLET && m_iKind != FORMATION_STAKES)
    {
        const int32_t last = m_iKnightSlotIndex - 1;
        const int32_t ring = g_FormationTuning.m_iMaxHedgehogRingCount;
        const bool bigHedgehog = m_iKind == FORMATION_HEDGEHOG && m_iKnightSlotIndex > ring;
        int32_t gap = emptied;
        // 1. The first slot from the back that keeps behind the gap moves up.
        for (int32_t i = last; i > emptied; --i)
            if (m_Slots[size_t(i)].m_pFollowedSlot == &m_Slots[size_t(emptied)])
            {
                // Inside one ring, a follower moving up would leave a second gap there, so the
                // last soldier comes instead. With rings of 15 and 20 soldiers, a gap at 3 is
                // filled by 18 from the inner ring and 19 then fills 18, while a gap at 10 is
                // filled directly by 19.
                const int32_t giver = bigHedgehog && ring > 0 && i / ring == emptied / ring ? last : i;
                MoveUnit(giver, gap);
                gap = giver;
                break;
            }
        // 2. The last soldier fills what is left open.
        if (gap != last)
            MoveUnit(last, gap);
        // 3. The knight keeps the last slot.
        if (m_Slots[size_t(m_iKnightSlotIndex)].m_pUnit)
            MoveUnit(m_iKnightSlotIndex, m_iKnightSlotIndex - 1);
        // The boundary drops by one whether or not the company has a knight, so the soldiers stay
        // packed below it.
        --m_iKnightSlotIndex;
        PlaceKnightSlot();
        // Below one full ring the width equals the number of soldiers, so the ring must shrink.
        // With a full outer ring its size is unchanged and the stored offsets still hold.
        if (m_iKind == FORMATION_HEDGEHOG && m_iKnightSlotIndex < ring)
            Reshape();
    }
    UpdateBounds();
    // The foremost occupied slot takes the lead; the knight gets it only when no soldier is left.
    if (m_pCompany && !m_pCompany->GetLeader())
        for (cFormationSlot& s : m_Slots)
            if (s.m_pUnit)
            {
                m_pCompany->SetLeader(s.m_pUnit);
                break;
            }
}

// ---------------------------------------------------------------------------
// turning about and re-dealing the slots

void cCompanyFormation::TurnAround()
{
    // Units trade slots and nobody's position or goal is written here. The slots keep their
    // offsets, so the man at the rear of the leader's file ends in slot 0.
    const int32_t w = m_iRankWidth;
    if (m_bSetUp || m_iKnightSlotIndex < 2 || w < 1)
        return;
    int32_t m = -1;
    // Ends at the last soldier before the first gap; units behind a gap do not take part.
    while (m + 1 < m_iKnightSlotIndex && m_Slots[size_t(m + 1)].m_pUnit)
        ++m;
    if (m < 0)
        return;
    const bool odd = (w & 1) != 0;
    // Left and right: neighbours change places, an odd rank's centre stays.
    for (int32_t i = 0; i < m;)
    {
        // At width 5 the pairs are 1-2 and 3-4 around a fixed centre; at width 4 they are 0-1 and
        // 2-3. Both kinds of pairing stay inside one rank.
        if (odd && i % w == 0)
        {
            ++i;
            continue;
        }
        ExchangeUnits(i, i + 1);
        i += 2;
    }
    // Front and back: every file from the front rank backward is reversed.
    std::vector<int32_t> chain;
    // Follows each file backward by the same rule that LayoutSlot uses to choose the slot ahead.
    // At width 5 the file of slot 1 is 1, 7, 11, because the sides swap from rank to rank.
    for (int32_t c = 0; c < w && c <= m; ++c)
    {
        chain.clear();
        int32_t i = c;
        for (int32_t step = 1; i <= m; ++step)
        {
            chain.push_back(i);
            if (!odd || c == 0)
                i += w;
            else
                i += (i & 1) == (step & 1) ? w + 1 : w - 1;
        }
        // The chain holds at least c itself, so size() - 1 cannot wrap around.
        for (size_t a = 0, b = chain.size() - 1; a < b; ++a, --b)
            ExchangeUnits(chain[a], chain[b]);
    }
    LeaderFromSlot0();
}

bool cCompanyFormation::AssignmentPathsCross(const cVector2f& a1, const cVector2f& a2, const cVector2f& b1,
                                             const cVector2f& b2)
{
    // Solves a1 + t * d1 = b1 + u * d2, where t is cross(w, d2) and u is cross(w, d1), each over
    // the denominator.
    const cVector2f d1(a2.x - a1.x, a2.y - a1.y), d2(b2.x - b1.x, b2.y - b1.y), w(b1.x - a1.x, b1.y - a1.y);
    const float denominator = FormationCross(d1, d2);
    // Both parameters of the meeting point lie in [0, 1]: the denominator,
    // signed to make the numerator non-negative (positive where the numerator
    // is 0), is positive and at least the numerator.
    const auto within = [denominator](float numerator) {
        const bool flip = numerator < 0.0f || (numerator == 0.0f && denominator < 0.0f);
        // Compares without dividing: numerator -4 over denominator -8 is flipped to 8, and 8 >= 4
        // accepts t = 0.5. Parallel paths give a denominator of 0 and fail.
        const float d = flip ? -denominator : denominator;
        return d > 0.0f && d >= std::fabs(numerator);
    };
    return within(FormationCross(w, d2)) && within(FormationCross(w, d1));
}

void cCompanyFormation::AssignSlotsGreedy(const cVector2f* slots, const cVector2f* units, int32_t n,
                                          int32_t* assignment)
{
    for (int32_t i = 0; i < n; ++i)
        assignment[i] = i;
    std::vector<bool> taken(size_t(std::max(n, 0)), false);
    // Slots choose in index order, so slot 0 picks first and later slots take what is left. On
    // equal distance the lower unit index wins. One unit is still free for each slot, so best is
    // set whenever it is used.
    for (int32_t s = 0; s < n; ++s)
    {
        int32_t best = -1;
        float bestDistance = 0.0f;
        for (int32_t u = 0; u < n; ++u)
        {
            if (taken[size_t(u)])
                continue;
            const float d = FormationDistanceSquared(slots[s], units[u]);
            if (best < 0 || d < bestDistance)
            {
                best = u;
                bestDistance = d;
            }
        }
        assignment[s] = best;
        taken[size_t(best)] = true;
    }
}

bool cCompanyFormation::UncrossAssignments(const cVector2f* slots, const cVector2f* units, int32_t n,
                                           int32_t* assignment, int32_t passes)
{
    // An exchange can create a crossing with a pair checked earlier, so the scan repeats. The
    // limit on passes guarantees an end even when exchanges keep undoing each other.
    for (int32_t pass = 0; pass < passes; ++pass)
    {
        bool exchanged = false;
        for (int32_t j = 0; j < n; ++j)
            for (int32_t k = j + 1; k < n; ++k)
                if (AssignmentPathsCross(units[assignment[j]], slots[j], units[assignment[k]], slots[k]))
                {
                    std::swap(assignment[j], assignment[k]);
                    exchanged = true;
                }
        if (!exchanged)
            return true;
    }
    return false;
}

void cCompanyFormation::ImproveAssignments(const cVector2f* slots, const cVector2f* units, int32_t n,
                                           int32_t* assignment, int32_t rounds)
{
    for (int32_t round = 0; round < rounds && n > 1; ++round)
    {
        int32_t far = 0;
        float farDistance = -1.0f;
        for (int32_t s = 0; s < n; ++s)
        {
            const float d = FormationDistanceSquared(slots[s], units[assignment[s]]);
            if (d > farDistance)
            {
                far = s;
                farDistance = d;
            }
        }
        int32_t partner = -1;
        // Starting from the longest walk means a partner counts only if both new walks are shorter
        // than it. Walks of 10 and 2 that become 7 and 6 qualify. Squared distances serve, since
        // only their order matters.
        float partnerDistance = farDistance;
        for (int32_t p = 0; p < n; ++p)
        {
            if (p == far)
                continue;
            const float d = std::max(FormationDistanceSquared(slots[far], units[assignment[p]]),
                                     FormationDistanceSquared(slots[p], units[assignment[far]]));
            if (d < partnerDistance)
            {
                partner = p;
                partnerDistance = d;
            }
        }
        if (partner < 0)
            return;
        std::swap(assignment[far], assignment[partner]);
    }
}

void cCompanyFormation::ReassignSlots()
{
    const int32_t n = m_iKnightSlotIndex;
    // With fewer than two soldiers there is nothing to deal, and without a unit in slot 0 there is
    // no anchor.
    if (n < 2 || !m_Slots[0].m_pUnit || !m_pCompany)
        return;
    const cVector2f anchor = FormationUnitPosition(m_Slots[0].m_pUnit);
    const cFixed facing = FormationUnitFacing(m_Slots[0].m_pUnit);
    std::vector<cVector2f> slots(static_cast<size_t>(n)), units(static_cast<size_t>(n));
    std::vector<cServerBattleUnit*> dealt(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
    {
        slots[size_t(i)] = m_Slots[size_t(i)].GetWorldPose(anchor, facing).m_Position;
        // A copy of the present occupants, because the dealing below overwrites the slots while
        // still needing to know who stood in them.
        dealt[size_t(i)] = m_Slots[size_t(i)].m_pUnit;
        units[size_t(i)] = FormationUnitPosition(dealt[size_t(i)]);
    }
    std::vector<int32_t> assignment(static_cast<size_t>(n));
    AssignSlotsGreedy(slots.data(), units.data(), n, assignment.data());
    UncrossAssignments(slots.data(), units.data(), n, assignment.data(), 4);
    ImproveAssignments(slots.data(), units.data(), n, assignment.data(), 50);
    // Shortening the longest walk ignores crossings and may bring some back, so they are removed
    // once more.
    UncrossAssignments(slots.data(), units.data(), n, assignment.data(), 4);
    for (int32_t i = 0; i < n; ++i)
        m_Slots[size_t(i)].SetUnit(dealt[size_t(assignment[size_t(i)])]);
    LeaderFromSlot0();
}

// ---------------------------------------------------------------------------
// putting the units in their places

void cCompanyFormation::SnapUnitsToSlots()
{
    if (m_Slots.empty() || !m_Slots[0].m_pUnit)
        return;
    // Slot 0's unit is the fixed point and is not moved itself, so the loop starts at 1.
    const cVector2f anchor = FormationUnitPosition(m_Slots[0].m_pUnit);
    const cFixed facing = FormationUnitFacing(m_Slots[0].m_pUnit);
    for (size_t i = 1; i < m_Slots.size(); ++i)
    {
        cServerBattleUnit* unit = m_Slots[i].m_pUnit;
        cServerBattleUnitData* data = unit ? unit->GetUnitData() : nullptr;
        if (!data || !unit->IsAlive())
            continue;
        const cFormationSlot::sPose pose = m_Slots[i].GetWorldPose(anchor, facing);
        data->SetPosition(pose.m_Position);
        // The goal is set to the same place, so the unit has no walk left over from before.
        data->m_GoalPosition[0] = pose.m_Position.x;
        data->m_GoalPosition[1] = pose.m_Position.y;
        data->m_Facing = data->m_GoalFacing = pose.m_Facing;
    }
}

void cCompanyFormation::SendUnitsToSlots()
{
    if (!m_pCompany)
        return;
    cVector2f anchor;
    cFixed facing;
    // Set-up kinds hold the ground where they were deployed; the others form up where the leader
    // is heading, not where he stands now.
    if (m_bSetUp)
    {
        anchor = cVector2f(m_pCompany->m_vDeployedAnchor[0], m_pCompany->m_vDeployedAnchor[1]);
        facing = m_pCompany->m_fxDeployedFacing;
    }
    else
    {
        const cServerBattleUnit* leader = m_pCompany->GetLeader();
        const cServerBattleUnitData* data = leader ? leader->GetUnitData() : nullptr;
        if (!data)
            return;
        anchor = cVector2f(data->m_GoalPosition[0], data->m_GoalPosition[1]);
        facing = m_pCompany->m_fxFacing;
    }
    for (cFormationSlot& s : m_Slots)
    {
        cServerBattleUnitData* data = s.m_pUnit ? s.m_pUnit->GetUnitData() : nullptr;
        if (!data || !s.m_pUnit->IsAlive())
            continue;
        const cFormationSlot::sPose pose = s.GetWorldPose(anchor, facing);
        // Only goals change here. Unlike SnapUnitsToSlots, the units keep their positions and have
        // to walk.
        data->m_GoalPosition[0] = pose.m_Position.x;
        data->m_GoalPosition[1] = pose.m_Position.y;
        data->m_GoalFacing = pose.m_Facing;
    }
}
