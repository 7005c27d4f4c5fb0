// The formation of a company of a tactical battle: its units as slots around
// an anchor. Slot 0 is the leader's, at the anchor; the other soldiers stand
// in ranks behind and to both sides of it (in rings for the hedgehog), and the
// knight has the last slot of his own. Offsets are in the formation's frame
// (x forward, negative behind the leader; y sideways); the company's facing
// turns them and the leader's position moves them onto the field.
//
// The formation knows its bounds (the clearance the path planner keeps), closes
// gaps when units fall, deals the units to new slots when its shape changes
// (short moves whose straight paths do not cross) and turns the company about.
#pragma once

#include <cstdint>
#include <vector>

#include "battle/cFormationSlot.h"
#include "core/cFixed.h"
#include "core/cVector2f.h"

class cServerBattleCompany;
class cServerBattleUnit;
struct GSOperatorEntry;

// Formation kinds of a company. Kinds 9..20 are columns laid out like the box
// with kind - 8 slots to a rank (9, the column, is the single file).
enum eFormationKind : int32_t
{
    FORMATION_NONE = -1,
    FORMATION_BOX = 0,
    FORMATION_LINE = 1,
    FORMATION_SKIRMISH = 2,
    FORMATION_STAGGERED = 3,
    FORMATION_PHALANX = 4,
    FORMATION_MANTLET = 5,
    FORMATION_STAKES = 6,
    FORMATION_SHIELDWALL = 7,
    FORMATION_HEDGEHOG = 8,
    FORMATION_COLUMN = 9,
    FORMATION_WIDEST_COLUMN = 20,
};
// Kinds 0..20.
constexpr int32_t kFormationKindCount = 21;
constexpr bool IsFormationKind(int32_t kind) { return kind >= 0 && kind < kFormationKindCount; }
constexpr bool IsColumnKind(int32_t kind) { return kind >= FORMATION_COLUMN && kind <= FORMATION_WIDEST_COLUMN; }
// Mantlet, stakes and hedgehog are set up on the spot.
constexpr bool IsSetUpKind(int32_t kind)
{
    return kind == FORMATION_MANTLET || kind == FORMATION_STAKES || kind == FORMATION_HEDGEHOG;
}

// The formation settings of the battle tuning script.
struct cFormationTuning
{
    // Most slots to a rank of the line and the shield wall for mounted types
    // and for the others.
    int32_t m_iMaxLineFormationCavalryWidth = 10;
    int32_t m_iMaxLineFormationFootWidth = 20;
    // Feet between neighbouring slots.
    int32_t m_iFormationSpacing = 7;
    // Most slots to a ring of the hedgehog.
    int32_t m_iMaxHedgehogRingCount = 15;
};
extern cFormationTuning g_FormationTuning;
// SetMaxLineFormationCavalryWidth, SetMaxLineFormationFootWidth,
// SetFormationSpacing, SetMaxHedgehogRingCount.
extern const GSOperatorEntry g_FormationFunctions[];

// A box in the formation's frame.
struct cFormationBounds
{
    float m_fMinX = 0.0f, m_fMinY = 0.0f, m_fMaxX = 0.0f, m_fMaxY = 0.0f;
};

class cCompanyFormation
{
public:
    explicit cCompanyFormation(cServerBattleCompany* company = nullptr);
    ~cCompanyFormation();
    cCompanyFormation(const cCompanyFormation&) = delete;
    cCompanyFormation& operator=(const cCompanyFormation&) = delete;

    // The company installs its formation: one slot for each of its units
    // (and one for the knight it lacks); the first soldier leads from slot 0,
    // the knight takes the last slot, the others the slots in between in list
    // order; the slots are laid out and the units put in their places.
    void Create(int32_t kind);
    // Another kind: laid out anew, the units dealt to the new slots, and each
    // unit told that its slot changed. Nothing for the kind it has.
    void ChangeKind(int32_t kind);
    // Create the first time; after that ChangeKind, and the units head for
    // their new slots.
    void Form(int32_t kind);

    // A unit joins (the knight takes his slot; another soldier a slot before
    // the knight's, which grows the slot array when it is full) or leaves (the
    // gap is closed from behind and the knight keeps the last slot).
    void AddUnit(cServerBattleUnit* unit);
    void RemoveUnit(cServerBattleUnit* unit);

    // The company turns about where it stands: left and right, front and back
    // change places.
    void TurnAround();
    // The units' present positions are dealt to the slots around slot 0's
    // unit: nearest first, then no two straight paths crossing, then the
    // longest walk shortened. Slot 0's unit leads.
    void ReassignSlots();
    // Every living unit after slot 0 stands in its place around slot 0's unit.
    void SnapUnitsToSlots();
    // Every unit's goal becomes its place: around the company's deployed anchor
    // for set-up kinds, else around the leader's goal and the company facing.
    void SendUnitsToSlots();

    // Closes the gaps among the soldiers and lays every slot out again.
    void Reshape();
    // Soldier slot i in its rank (its ring for the hedgehog).
    void LayoutSlot(int32_t i);
    // The knight's slot behind the last rank, in front of the leader, or at
    // the hedgehog's centre.
    void PlaceKnightSlot();

    // Slots to a rank (a ring) for the kind: from the company's unit count, or
    // for the hedgehog with fromUnitCount false from its soldier slots; -1
    // for a kind that has none.
    int32_t GetRankWidth(int32_t kind, bool fromUnitCount) const;
    // The box around the company at full strength or around its present units
    // for the kind, the unit radius included.
    cFormationBounds GetBounds(int32_t kind, bool fullStrength) const;
    // The widest column that fits a corridor of that half width.
    int32_t KindForCorridorWidth(float halfWidth) const;
    // Half the sideways step of a two-wide formation turned by the facing:
    // added to centre the column on its path.
    cVector2f GetTwoWideShift(cFixed facing) const;

    int32_t GetKind() const { return m_iKind; }
    bool IsFormed() const { return m_bFormed; }
    bool IsSetUp() const { return m_bSetUp; }
    int32_t GetRankWidth() const { return m_iRankWidth; }
    int32_t GetKnightSlotIndex() const { return m_iKnightSlotIndex; }
    // The half width of the company at full strength: the clearance the path
    // planner keeps; -1 until the formation is formed.
    float GetClearance() const { return m_bFormed ? m_FullBounds.m_fMaxY : -1.0f; }
    // The same for a kind it may not have yet.
    float GetClearance(int32_t kind) const { return GetBounds(kind, true).m_fMaxY; }
    const cFormationBounds& GetBounds() const { return m_Bounds; }
    const cFormationBounds& GetFullBounds() const { return m_FullBounds; }
    // Slots allocated (soldiers, the knight's and any spare).
    int32_t GetSlotCount() const { return int32_t(m_Slots.size()); }
    cFormationSlot* GetSlot(int32_t i) { return i >= 0 && i < GetSlotCount() ? &m_Slots[size_t(i)] : nullptr; }
    const cFormationSlot* GetSlot(int32_t i) const
    {
        return i >= 0 && i < GetSlotCount() ? &m_Slots[size_t(i)] : nullptr;
    }
    float GetRingRadius() const { return m_fRingRadius; }
    cFixed GetRingStep() const { return m_RingStep; }
    cServerBattleCompany* GetCompany() const { return m_pCompany; }

    // The steps of ReassignSlots on n slot points and n unit points:
    // assignment[slot] = unit index.
    static void AssignSlotsGreedy(const cVector2f* slots, const cVector2f* units, int32_t n, int32_t* assignment);
    // Exchanges the units of slots whose straight paths cross, for at most
    // that many passes; true when a pass ended without exchange.
    static bool UncrossAssignments(const cVector2f* slots, const cVector2f* units, int32_t n, int32_t* assignment,
                                   int32_t passes);
    // Shortens the longest walk by exchanging with the partner that leaves
    // the longer of the two walks shortest, for at most that many rounds.
    static void ImproveAssignments(const cVector2f* slots, const cVector2f* units, int32_t n, int32_t* assignment,
                                   int32_t rounds);
    // The segments a1-a2 and b1-b2 cross (touching end points do; parallel
    // segments never).
    static bool AssignmentPathsCross(const cVector2f& a1, const cVector2f& a2, const cVector2f& b1,
                                     const cVector2f& b2);

private:
    float Spacing() const;
    float UnitRadius() const;
    // The company's units less its knight (at least 1 when it has one).
    int32_t SoldierCount() const;
    // The soldier slots in use: the knight slot index, or 1 or 0 when that
    // is 0 (slot 0 occupied or not).
    int32_t PresentSoldierCount() const;
    void ComputeRing();
    void UpdateBounds();
    // The slot array holds at least n slots (pointers to slots kept right).
    void EnsureSlots(int32_t n);
    // Moves the unit of slot from into slot to (from is emptied).
    void MoveUnit(int32_t from, int32_t to);
    void ExchangeUnits(int32_t a, int32_t b);
    // The unit in slot 0 leads the company.
    void LeaderFromSlot0();

    bool m_bFormed = false;
    int32_t m_iRankWidth = 0;
    int32_t m_iKind = FORMATION_NONE;
    cServerBattleCompany* m_pCompany = nullptr;
    int32_t m_iKnightSlotIndex = 0;
    cFormationBounds m_Bounds;
    cFormationBounds m_FullBounds;
    std::vector<cFormationSlot> m_Slots;
    bool m_bSetUp = false;
    float m_fRingRadius = 0.0f;
    cFixed m_RingStep;
};
