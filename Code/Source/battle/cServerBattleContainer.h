// What units can stand in: a castle component's rooms or a siege tower. Its
// owner is the object it belongs to. It keeps its occupants (newest first,
// linked through the units), its links to the containers of touching
// components, its doors to the ground and the melee frontage of a link.
// Moving soldiers along links and fighting across them come later.
#pragma once

#include <cstdint>
#include <vector>

class cServerBattleGameObject;
class cServerBattleUnit;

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

    explicit cServerBattleContainer(cServerBattleGameObject* owner, bool lobby = false)
        : m_pOwner(owner), m_bLobby(lobby)
    {
    }
    virtual ~cServerBattleContainer() = default;
    cServerBattleContainer(const cServerBattleContainer&) = delete;
    cServerBattleContainer& operator=(const cServerBattleContainer&) = delete;

    // ---- occupants (the first is the newest)
    void AddOccupant(cServerBattleUnit* unit);
    void RemoveOccupant(cServerBattleUnit* unit);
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

    // ---- doors
    void AddDoor(float outerX, float outerY, float innerX, float innerY, float radius);
    const std::vector<sDoor>& GetDoors() const { return m_Doors; }
    // The door's points turned by the owner's facing and moved to its position.
    void GetDoorPoints(int32_t door, float outer[2], float inner[2]) const;
    // Opened doors are rays of the skeleton map; open or usable doors mark
    // their outer cells as open passage.
    void SetDoorsOpen(bool open);
    void SetDoorsUsable(bool usable);
    void StampDoors();
    bool AreDoorsOpen() const { return m_bDoorsOpen; }
    bool AreDoorsUsable() const { return m_bDoorsUsable; }

    // One tick of the container (its doors and occupants).
    void Tick() {}

    cServerBattleGameObject* GetOwner() const { return m_pOwner; }
    bool IsLobby() const { return m_bLobby; }
    int32_t m_iMeleeFrontage = 2;

private:
    class cBattleGrid* Grid() const;

    cServerBattleGameObject* m_pOwner;
    bool m_bLobby;
    bool m_bDoorsOpen = false;
    bool m_bDoorsUsable = false;
    std::vector<sLink> m_Links;
    std::vector<sDoor> m_Doors;
    cServerBattleUnit* m_pFirstOccupant = nullptr;
};
