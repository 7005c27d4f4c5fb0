// What units can stand in: a castle component's rooms or a siege tower. Its
// owner is the object it belongs to. It keeps its occupants (newest first,
// linked through the units), its links to the containers of touching
// components, its doors to the ground and the melee frontage of a link.
// Soldiers move along the links one at a time (the link release countdown)
// and leave through the doors one at a time (the ground release countdown);
// soldiers of linked containers held by different players fight across the
// link in melee rounds every 11 ticks, at most the frontage of enemies
// struck per link and round.
#pragma once

#include <cstdint>
#include <vector>

struct GSOperatorEntry;
class cServerBattleGameObject;
class cServerBattleUnit;

// The containers' timings, set by the battle tuning script ("battle.gs").
struct cContainerTuning
{
    // After a soldier left through a door, or moved along a link, the next
    // one waits this long.
    int32_t m_iGroundReleasePeriodMs = 500;
    int32_t m_iLinkReleasePeriodMs = 500;
    // Climbing a 25-foot ladder, and the spacing of two climbers on it; the
    // 15-foot ladder takes 60 % of these, the 10-foot one 40 %. The climbing
    // times in use are those of the program's start.
    int32_t m_iLadderClimbTimeMs = 5000;
    int32_t m_iLadderClimbSeparationTimeMs = 2000;
};
extern cContainerTuning g_ContainerTuning;

// SetDEFAULT_CONTAINER_GROUND_OBJECT_RELEASE_PERIOD_IN_MILLISECONDS,
// SetDEFAULT_CONTAINER_LINK_OBJECT_RELEASE_PERIOD_IN_MILLISECONDS,
// SetLadderClimbTimeInMilliseconds, SetLadderClimbSeparationTimeInMilliseconds.
extern const GSOperatorEntry g_ContainerFunctions[];

// Ticks a climber spends on a ladder of the height before he may step onto
// the wall, and ticks the first climber must have been on it before the next
// may get on (from the timings of the program's start).
int32_t LadderClimbTicks(int32_t ladderHeight);
int32_t LadderSeparationTicks(int32_t ladderHeight);
// Milliseconds as whole game ticks (truncated).
int32_t ContainerMsToTicks(int32_t ms);

class cServerBattleContainer
{
public:
    struct sLink
    {
        cServerBattleContainer* other = nullptr;
        bool usable = true;  // false for the back half of a one-way link
    };
    // Points in the owner's frame (x along its facing).
    struct sDoor
    {
        float outer[2] = {0, 0};
        float inner[2] = {0, 0};
        float radius = 0.0f;
    };

    // Most enemies one melee round strikes per link, by default.
    static constexpr int32_t kDefaultMeleeFrontage = 2;
    // Most melee attackers one tick registers.
    static constexpr int32_t kMaxPendingAttackers = 10;
    // Ticks from a round's start to its strike.
    static constexpr int32_t kStrikeCooldown = 10;

    // The release periods from the tuning; no round pending.
    explicit cServerBattleContainer(cServerBattleGameObject* owner, bool lobby = false);
    ~cServerBattleContainer() = default;
    cServerBattleContainer(const cServerBattleContainer&) = delete;
    cServerBattleContainer& operator=(const cServerBattleContainer&) = delete;

    // ---- occupants (the first is the newest)
    // The first occupant of an empty container restarts both countdowns; the
    // unit's time in the container starts at 0.
    void AddOccupant(cServerBattleUnit* unit);
    void RemoveOccupant(cServerBattleUnit* unit);
    // The unit leaves the container it stands in, if any (a fallen soldier).
    static void DropOccupant(cServerBattleUnit* unit);
    // Every occupant falls with the container's owner.
    void KillAllOccupants();
    // A unit in or under a falling object dies with it (its company hears).
    static void KillUnit(cServerBattleUnit* unit, int32_t cause);
    cServerBattleUnit* GetFirstOccupant() const { return m_pFirstOccupant; }
    int32_t CountOccupants() const;
    // The player holding the container: its first occupant's; -1 when empty.
    int32_t GetOccupantPlayer() const;

    // ---- links (newest first)
    void AddLink(cServerBattleContainer* other, bool usable = true);
    void RemoveLink(cServerBattleContainer* other);
    const sLink* FindLink(const cServerBattleContainer* other) const;
    void LinkBoth(cServerBattleContainer* other);
    // This one to the other usable, the other back to this one not.
    void LinkOneWay(cServerBattleContainer* other);
    void Unlink(cServerBattleContainer* other);
    const std::vector<sLink>& GetLinks() const { return m_Links; }
    // The container of the first linked ladder that is raised, null for none.
    cServerBattleContainer* FindRaisedLadderContainer() const;

    // ---- doors
    void AddDoor(float outerX, float outerY, float innerX, float innerY, float radius);
    const std::vector<sDoor>& GetDoors() const { return m_Doors; }
    // The door's points turned by the owner's facing and moved to its position.
    void GetDoorPoints(int32_t door, float outer[2], float inner[2]) const;
    void GetDoorOuterPoint(int32_t door, float outer[2]) const;
    void GetDoorInnerPoint(int32_t door, float inner[2]) const;
    // Opened doors are rays of the skeleton map; open or usable doors mark
    // their outer cells as open passage.
    void SetDoorsOpen(bool open);
    void SetDoorsUsable(bool usable);
    void StampDoors();
    bool AreDoorsOpen() const { return m_bDoorsOpen; }
    bool AreDoorsUsable() const { return m_bDoorsUsable; }

    // One tick: a lobby passes its occupants on into the main container
    // unless an enemy holds it; the melee round; both countdowns count down.
    void Tick();

    // ---- melee across the links
    // The unit fights across a link this tick: up to ten attackers a tick
    // add their strength to the round.
    void AddMeleeAttacker(cServerBattleUnit* unit);
    // Every occupant that can fight goes for the enemy (null: no one).
    void TargetOccupants(cServerBattleUnit* enemy);
    // The attackers strike the linked container's first occupants, at most
    // the frontage of them, each with the strength (the owners' kinds raise
    // or lower it); the attackers used are taken off. The number struck.
    int32_t StrikeLinked(cServerBattleContainer* target, float strength, int32_t& attackers);
    int32_t GetPendingAttackers() const { return m_iPendingAttackers; }
    float GetPendingStrength() const { return m_fPendingStrength; }
    int32_t GetStrikeCooldown() const { return m_iStrikeCooldown; }

    cServerBattleGameObject* GetOwner() const { return m_pOwner; }
    // The owner's main container, which a lobby leads into.
    cServerBattleContainer* GetMainContainer() const;
    bool IsLobby() const { return m_bLobby; }
    int32_t m_iMeleeFrontage = kDefaultMeleeFrontage;

    // ---- the pace of leaving (ticks): after a soldier left through a door
    // or moved along a link the next may go once its countdown is below 1.
    int32_t m_iGroundReleasePeriod = 0;
    int32_t m_iGroundReleaseCountdown = 0;
    int32_t m_iLinkReleasePeriod = 0;
    int32_t m_iLinkReleaseCountdown = 0;
    // The last unit that left through a door.
    cServerBattleUnit* m_pUnitInDoorway = nullptr;

private:
    class cBattleGrid* Grid() const;
    // Paths are planned again: the grid's revision goes up.
    void RaiseGridRevision() const;
    void TickLobby();
    void TickMelee();
    int32_t m_iPendingAttackers = 0;
    float m_fPendingStrength = 0.0f;
    // Ticks to the next strike; -1 while no round is pending.
    int32_t m_iStrikeCooldown = -1;

    cServerBattleGameObject* m_pOwner;
    bool m_bLobby;
    bool m_bDoorsOpen = false;
    bool m_bDoorsUsable = false;
    std::vector<sLink> m_Links;
    std::vector<sDoor> m_Doors;
    cServerBattleUnit* m_pFirstOccupant = nullptr;
};
