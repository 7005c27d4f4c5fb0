// The battle AI's working groups. A battalion is a handful of companies of
// one computer-controlled side that march in one formation of up to three
// rows (front, middle, rear) and do one job together: open a captured gate,
// batter a gate with rams, escort siege towers to a wall, climb walls with
// ladders, fill the moat, shoot with catapults, hold or attack in the open,
// man the castle. The side's battalion set is updated on every think of the
// side's battle behavior, after its side controller has measured the field:
// it decides how many battalions of each kind the side's plan calls for,
// fills them from the side's idle companies by a fixed recruitment template
// per kind and lets every battalion give its companies the ordinary company
// orders.
//
// The battalions keep no companies of their own: their members are the side
// controller's company records, whose battalion fields (slot, row, formation
// code, place, in-formation flag, escort count, battalion) they set and
// release. A battalion is owned by its set.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/cFixed.h"

struct GSOperatorEntry;
struct cBattleCompanyRecord;
class cBattleSideController;
class cBattalionSet;
class cServerBattleCompany;

// The kinds of battalion (the order in which they choose their companies).
enum BattalionKind : int32_t
{
    BATTALION_GATE_OPENING = 0,
    BATTALION_CAULDRON = 1,
    BATTALION_MOAT_FILLING = 2,
    BATTALION_SIEGE_TOWER = 3,
    BATTALION_SIEGE_LADDER = 4,
    BATTALION_CATAPULT = 5,
    BATTALION_RAM = 6,
    BATTALION_OPEN_FIELD_ATTACK = 7,
    BATTALION_CASTLE = 8,
    BATTALION_OPEN_FIELD_DEFENSE = 9,
    BATTALION_RAM_RESERVE = 10,
    BATTALION_SIEGE_TOWER_RESERVE = 11,
    // Every idle company left over after a replan, as an open-field attack or
    // defense battalion.
    BATTALION_ALL_IDLE = 12,
    BATTALION_KINDS = 13,
};

// The battalion settings of the battle tuning script.
struct cBattalionTuning
{
    // A side in the open holds (defense battalion) while its strength outside
    // the castle is below this part of the enemy's there; otherwise it attacks.
    float m_fHowMuchWeakerThanEnemyForDefensiveBattalion = 0.75f;
};
extern cBattalionTuning g_BattalionTuning;
// SetHowMuchWeakerThanEnemyForDefensiveBattalion.
extern const GSOperatorEntry g_BattalionFunctions[];

// One row of a kind's recruitment template: the basic type wanted (-1 none;
// a wanted Missile also takes a Ballista, a wanted Catapult any engine of
// basic type 9 or more), the formation row (0 front, 1 middle, 2 rear; -1:
// none) and the formation code the company takes.
struct cBattalionTemplateRow
{
    int32_t m_iBasicType = -1;
    int32_t m_iRow = -1;
    int32_t m_iFormation = -1;
};
// Place: 0 any company, 1 only one outside the castle (castle region mask 0),
// 2 only one inside it.
struct cBattalionTemplate
{
    static constexpr int32_t kRows = 12;
    int32_t m_iPlace = 0;
    cBattalionTemplateRow m_Rows[kRows];
};
// The templates of the kinds 0..11 (kind 0 recruits by its own rule).
extern const cBattalionTemplate BattalionTemplate[BATTALION_ALL_IDLE];
// The basic type of a record's company fits the template's wanted type.
bool BattalionTypeMatches(int32_t wanted, int32_t basicType);

// One row of a formation layout, built afresh at every layout.
struct cBattalionRow
{
    static constexpr int32_t kSlots = 10;
    float m_Slots[kSlots] = {};
    // Members laid out: the next slot; it stops at 9, so a tenth and any later
    // member share the last slot.
    int32_t m_iCount = 0;
    float m_fLeft = 0.0f;
    float m_fRight = 0.0f;
    // The largest half-depth of the row's members.
    float m_fDepth = 0.0f;
    // How far the row stands ahead of the middle row (negative: behind).
    float m_fOffset = 0.0f;

    // Lays out a member of the half-depth and half-width; its slot. Members
    // spread alternately to the left and right of the middle, their centres
    // at least 30 and their rectangles at least 10 world units apart.
    int32_t Add(float halfDepth, float halfWidth);
    // Shifts the row so that its edges are centred on 0.
    void Centre();
    // The rows' forward offsets from their depths (rows[0..2]).
    static void PlaceRows(cBattalionRow rows[3]);
};

class cBattalion
{
public:
    // A new battalion of the kind's class (null for a kind outside 0..12).
    // For kind 12 the attack flag chooses an open-field attack or defense
    // battalion, which takes every idle company at once.
    static cBattalion* Create(int32_t kind, bool attack);
    virtual ~cBattalion();
    cBattalion(const cBattalion&) = delete;
    cBattalion& operator=(const cBattalion&) = delete;

    // Drops members whose company has no units left, withdraws or
    // surrenders (the lead or second lead among them is cleared; the
    // re-evaluate flag and replan are set). True: delete the battalion (a
    // replan is asked for and it has no lead).
    virtual bool Prune(bool& replan);
    // This think's orders for the members.
    virtual void Work() {}
    // The anchor on which the formation is laid out: among the members in
    // formation, the front row's first slot.
    virtual cBattleCompanyRecord* ChooseSecond();
    // Stores the lead (the kind's rule; none in the base).
    virtual void ChooseLead() {}

    // One step of recruitment by the kind's template: true when it placed a
    // member from template row 2 or later.
    bool RecruitStep();
    // Kind 12: every idle company without battalion joins, in rows 1, 2, 0,
    // 1, ... by its index in the idle list, formation Box.
    void TakeAllIdle();
    // With the re-evaluate flag, the lead and second lead are chosen again; a
    // battalion with members but no lead sets replan. True: delete it (no lead).
    bool Reevaluate(bool& replan);

    // Lays the formation out around the anchor, which moves from the current
    // to the goal point with the facing, and sends every member in formation
    // to its spot; the largest lag of a member behind its spot.
    float MoveInFormation(cBattleCompanyRecord* anchor, const float current[2], const float goal[2], cFixed facing);
    // The formation moves on to where the anchor will be in 5 seconds; the
    // anchor waits while the lag is above the threshold.
    void AdvanceInFormation(cBattleCompanyRecord* anchor, float threshold);

    // ---- member operations (each over all members)
    void SetAllInFormation(bool flag);
    void KeepOrderable();
    void SetFootInFormation(bool flag);
    void SetTypeInFormation(int32_t basicType, bool flag);
    void DropInsideCastle();
    int32_t DropEngaged(float margin);
    void DropChangingFormation();
    void ClearWaits();
    // The opening of a formation battalion's work: all in formation, no
    // waits, only orderable members, none inside the castle or engaged.
    void StartFormationWork();
    bool AnyHasTakenLosses() const;
    void FightAll();
    void FightLoose();
    void TurnLoose();

    // A member leaves the battalion (the last member takes its index); the
    // re-evaluate flag is set.
    void RemoveMember(cBattleCompanyRecord* record);

    int32_t GetKind() const { return m_iKind; }
    const std::vector<cBattleCompanyRecord*>& GetMembers() const { return m_Members; }
    cBattleCompanyRecord* GetLead() const { return m_pLead; }
    cBattleCompanyRecord* GetSecondLead() const { return m_pSecondLead; }

    // The next row of the kind's template to fill (0..12).
    int32_t m_iTemplateRow = 0;
    // Where the next placed member goes in the member array.
    int32_t m_iMemberCursor = 0;
    cBattleCompanyRecord* m_pLead = nullptr;
    cBattleCompanyRecord* m_pSecondLead = nullptr;
    std::vector<cBattleCompanyRecord*> m_Members;
    bool m_bReevaluate = true;
    int32_t m_iKind = 0;

protected:
    explicit cBattalion(int32_t kind) : m_iKind(kind) {}
    // The member of the highest record strength whose basic type passes the
    // test (ties keep the first); null when none.
    template <typename Test> cBattleCompanyRecord* StrongestMember(Test test) const;
    // The base rule restricted to members in formation whose basic type is
    // 0..2 (foot).
    cBattleCompanyRecord* ChooseFootSecond() const;
    // Places the record as a member at the member cursor.
    void PlaceMember(cBattleCompanyRecord* record, const cBattalionTemplateRow& row);
    // The gate-opening battalion's rule: the foot company nearest to an
    // openable gatehouse joins, even from another battalion.
    void RecruitGateOpener();
};

// ---- the kinds (their work is in cBattalionTactics.cpp)
class cGateOpeningBattalion : public cBattalion
{
public:
    cGateOpeningBattalion() : cBattalion(BATTALION_GATE_OPENING) {}
    void Work() override;
    void ChooseLead() override;
};

class cCauldronBattalion : public cBattalion
{
public:
    cCauldronBattalion() : cBattalion(BATTALION_CAULDRON) {}
    cBattleCompanyRecord* ChooseSecond() override { return m_pLead; }
    void ChooseLead() override;
};

class cMoatFillingBattalion : public cBattalion
{
public:
    cMoatFillingBattalion() : cBattalion(BATTALION_MOAT_FILLING) {}
    void Work() override;
    void ChooseLead() override;
    // Where the moat is filled; -1.0 until chosen.
    float m_FillPoint[2] = {-1.0f, -1.0f};
};

class cSiegeTowerBattalion : public cBattalion
{
public:
    cSiegeTowerBattalion() : cBattalion(BATTALION_SIEGE_TOWER) {}
    void Work() override;
    cBattleCompanyRecord* ChooseSecond() override { return m_pLead; }
    void ChooseLead() override;

private:
    // The tower a foot member is to board: the lowest score over the tower
    // members; null when none fits.
    cBattleCompanyRecord* ChooseTowerFor(const cBattleCompanyRecord* member) const;
};

class cSiegeLadderBattalion : public cBattalion
{
public:
    cSiegeLadderBattalion() : cBattalion(BATTALION_SIEGE_LADDER) {}
    void Work() override;
    cBattleCompanyRecord* ChooseSecond() override { return ChooseFootSecond(); }
    void ChooseLead() override;
};

class cCatapultBattalion : public cBattalion
{
public:
    cCatapultBattalion() : cBattalion(BATTALION_CATAPULT) {}
    void Work() override;
    // The lead, unless its lead unit is shooting: then the first other
    // engine of basic type 9 or more.
    cBattleCompanyRecord* ChooseSecond() override;
    void ChooseLead() override;
};

class cRamBattalion : public cBattalion
{
public:
    cRamBattalion() : cBattalion(BATTALION_RAM) {}
    void Work() override;
    void ChooseLead() override;
};

class cOpenFieldAttackBattalion : public cBattalion
{
public:
    cOpenFieldAttackBattalion() : cBattalion(BATTALION_OPEN_FIELD_ATTACK) {}
    void Work() override;
    void ChooseLead() override;

protected:
    explicit cOpenFieldAttackBattalion(int32_t kind) : cBattalion(kind) {}
};

class cCastleBattalion : public cBattalion
{
public:
    cCastleBattalion() : cBattalion(BATTALION_CASTLE) {}
    void Work() override { FightAll(); }
    void ChooseLead() override;
};

class cOpenFieldDefenseBattalion : public cOpenFieldAttackBattalion
{
public:
    cOpenFieldDefenseBattalion() : cOpenFieldAttackBattalion(BATTALION_OPEN_FIELD_DEFENSE) {}
    // Dissolves once a member has taken losses (the side then commits to
    // attacking); otherwise the base rule.
    bool Prune(bool& replan) override;
    void Work() override;
    // The facing and point the battalion holds; -1.0 until taken.
    cFixed m_HoldFacing = cFixed::FromParts(-1, 0);
    float m_HoldPoint[2] = {0.0f, 0.0f};
};

class cRamReserveBattalion : public cBattalion
{
public:
    cRamReserveBattalion() : cBattalion(BATTALION_RAM_RESERVE) {}
    void Work() override;
    void ChooseLead() override;
    bool m_bOrdersGiven = false;
};

class cSiegeTowerReserveBattalion : public cBattalion
{
public:
    cSiegeTowerReserveBattalion() : cBattalion(BATTALION_SIEGE_TOWER_RESERVE) {}
    void ChooseLead() override;
};

// One side's battalions. The set owns them.
class cBattalionSet
{
public:
    explicit cBattalionSet(cBattleSideController* controller = nullptr);
    ~cBattalionSet();
    cBattalionSet(const cBattalionSet&) = delete;
    cBattalionSet& operator=(const cBattalionSet&) = delete;

    // Every think, after the side controller's refresh: the captured gates
    // open while the side sallies, the plan, then every battalion's work.
    void Update(cBattleSideController* controller);
    // Assigns the side's companies to battalions (a replan only when the
    // idle count, the openable gatehouse count or the plan changed).
    void Plan();
    // Deletes every battalion (their members are released).
    void Clear();

    const std::list<std::unique_ptr<cBattalion>>& GetBattalions() const { return m_Battalions; }
    cBattleSideController* GetSideController() const { return m_pController; }

    // The side controller and the set being updated (valid during Update, or
    // while a CurrentScope lives).
    static cBattleSideController* s_pCurrentController;
    static cBattalionSet* s_pCurrentSet;
    struct CurrentScope
    {
        explicit CurrentScope(cBattalionSet* set);
        ~CurrentScope();
        cBattleSideController* m_pOldController;
        cBattalionSet* m_pOldSet;
    };

    std::list<std::unique_ptr<cBattalion>> m_Battalions;
    // 5 at creation, a value no plan takes: the first update replans.
    int32_t m_iLastPlan = 5;
    int32_t m_iLastIdleCount = -1;
    int32_t m_iLastOpenableCount = -1;
    bool m_bReplan = true;
    // Set the first time the side attacks in the open; never cleared.
    bool m_bCommitted = false;
    cBattleSideController* m_pController = nullptr;

private:
    // The wanted count of each kind for the side's plan (step 3 of a replan).
    void CountWanted(int32_t wanted[BATTALION_KINDS]);
};

// ---- tactics of a member that fights on its own (cBattalionTactics.cpp)
// Attacks, charges, leads with the knight, takes or leaves melee mode.
void BattalionMemberFight(cBattleCompanyRecord* record);
// Attacks the best target, castle regions weighed.
void BattalionAttackNearest(cBattleCompanyRecord* record);
// An engine shoots at a castle component or an enemy company.
void BattalionSiegeShoot(cBattleCompanyRecord* record);
// Turns toward the enemy without attacking.
void BattalionTurnToFace(cBattleCompanyRecord* record);
