// The castle of a battle as battle objects: walls that soldiers stand on,
// towers and keeps they garrison (with a lobby they enter first), gatehouses
// whose gate opens and closes on stamped ticks, the gates and drawbridges
// themselves and the ladders up the walls. Each marks its footprint on the
// battle grid while it stands: a destroyed wall leaves passable rubble, a
// destroyed tower or keep stays blocked but lower; an open gate, a lowered
// drawbridge, frees the passage.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/cAdjacencyMap.h"
#include "battle/cBattleGrid.h"
#include "battle/cServerBattleContainer.h"
#include "battle/cServerBattleGameObject.h"
#include "core/cFixed.h"
#include "core/cVector2f.h"

class cServerBattle;

class cServerBattleCastleComponent : public cServerBattleGameObject
{
public:
    // Component kinds.
    enum : int32_t
    {
        kPlain = 0,
        kTower = 1,
        kWall = 2,
        kKeep = 3,
        kGatehouse = 4,
        kLadder = 5,
        kGate = 6,
        kDrawbridge = 7,
        kKinds = 8,
    };

    cServerBattleCastleComponent() = default;
    cServerBattleCastleComponent(int32_t objectID, int32_t kind);
    ~cServerBattleCastleComponent() override;

    // The data's hit points are above 0.
    bool IsAlive() const override;
    // The castle owner's.
    int32_t GetPlayerID() const override { return m_iPlayerId; }
    // Strictly inside the footprint grown by the radius on every side.
    bool IsWithinRange(float radius, const float point[3]) const override;
    cServerBattleCastleComponent* AsCastleComponent() override { return this; }
    const cServerBattleCastleComponent* AsCastleComponent() const override { return this; }
    // Marks the footprint on the battle grid (on) or takes it off (off).
    void StampOnGrid(bool on) override;
    // Appends the regions around the footprint that the list lacks (found on
    // the first call).
    void CollectSurroundingRegions(std::vector<cAdjacencyMap::sRegionEntry>& list) const override;
    // Fire passes to the owner of every container linked to this one, with the
    // strength of this component's level.
    void SpreadFire() override;

    // The footprint around the position, along the world axes.
    cBattleGrid::sWorldRect GetFootprintRect() const;
    // Closed intervals.
    bool OverlapsRect(const cBattleGrid::sWorldRect& rect) const;
    // Where soldiers placed in the component stand.
    cBattleGrid::sWorldRect GetInteriorRect() const;
    bool IsTowerOrKeep() const { return m_iComponentKind == kTower || m_iComponentKind == kKeep; }
    // Where a siege tower stands to dock at the wall.
    cVector2f GetDockingPoint() const;
    // Half the footprint along the component's own x axis.
    float GetHalfLengthAlongFacing() const;
    // The data position, and a point of the component's frame in the world.
    cVector2f GetPosition() const;
    cVector2f ToWorld(float x, float y) const;
    // The facing is 0 or half a turn (the footprint's width lies along x).
    bool FacesAlongY() const;

    // Takes the component down: its occupants die, its doors close, its links
    // go (a linked ladder falls with it), the breach is announced and it
    // leaves the grid; a gate frees its passage, a gatehouse's gate falls, a
    // tower kills the units standing inside its footprint.
    void Destroy(int32_t cause);
    // A fallen wall takes down the castle buildings on the tiles around its
    // footprint (on every machine alike, whatever it shows).
    void DestroyBuildingsAround(cServerBattleGameObject* killer);

    cBattleGrid* GetGrid() const;
    // The data's facing.
    cFixed GetFacing() const;

    // Link of the battle's castle component list.
    cServerBattleCastleComponent* m_pNextComponent = nullptr;
    // The castle owner.
    int32_t m_iPlayerId = -1;

    float m_fWidth = 0.0f, m_fDepth = 0.0f;
    int32_t m_iComponentKind = kPlain;
    int32_t m_iHeight = 0;
    bool m_bStamps = false;
    // The regions around the footprint, found on the first use.
    mutable std::vector<cAdjacencyMap::sRegionEntry> m_SurroundingRegions;
    mutable bool m_bSurroundingRegionsFound = false;
    // Bit i: the battle's inner region i lies around the footprint.
    uint32_t m_uInnerRegionMask = 0;
    bool m_bCauldron = false;
    int32_t m_iWeapon = -1;
    // The castle piece's flag byte (a gatehouse with it clear is one the
    // owner may open from the map).
    uint8_t m_uFlagByte = 0;
    // Whether soldiers can stand in it (a component made without a container).
    bool m_bHasContainer = false;
    // Made from a building of the castle (a well, a barracks): a plain
    // component that falls with a wall beside it.
    bool m_bBuilding = false;

protected:
    // The world rectangle (cx +- w/2, cy +- d/2).
    static cBattleGrid::sWorldRect RectAround(float cx, float cy, float w, float d);
};

// A wall: soldiers stand in its container.
class cServerBattleCastleComponentWithContainer : public cServerBattleCastleComponent
{
public:
    cServerBattleCastleComponentWithContainer(int32_t objectID, int32_t kind);
    cServerBattleContainer* GetContainer() override { return m_pContainer.get(); }
    void StampOnGrid(bool on) override;
    void TickContainer() override { m_pContainer->Tick(); }

private:
    std::unique_ptr<cServerBattleContainer> m_pContainer;
};

// A tower or keep: soldiers enter its lobby and go on into its container.
class cServerBattleCastleComponentWithLobby : public cServerBattleCastleComponentWithContainer
{
public:
    cServerBattleCastleComponentWithLobby(int32_t objectID, int32_t kind);
    cServerBattleContainer* GetLobbyContainer() override { return m_pLobby.get(); }
    void TickContainer() override;

private:
    std::unique_ptr<cServerBattleContainer> m_pLobby;
};

class cServerBattleCastleComponentGate;

// A gatehouse: its gate opens and closes on the ticks of the queued commands;
// whoever holds its container controls it.
class cServerBattleCastleComponentGatehouse : public cServerBattleCastleComponentWithLobby
{
public:
    struct sGateCommand
    {
        int32_t tick = 0;
        sGateCommand* next = nullptr;
        sGateCommand* previous = nullptr;
    };

    cServerBattleCastleComponentGatehouse(int32_t objectID, int32_t owner);
    ~cServerBattleCastleComponentGatehouse() override;
    void Tick() override;
    // Stamps the two side thirds; the passage in the middle is the gate's.
    void StampOnGrid(bool on) override;
    // Before the first queued command whose tick is not earlier.
    void QueueGateCommand(int32_t tick);
    const sGateCommand* GetFirstGateCommand() const { return m_pFirstCommand; }
    int32_t CountGateCommands() const;

    bool m_bOpen = false;
    bool m_bGateDestroyed = false;
    int32_t m_iControllingPlayer = -1;
    cServerBattleCastleComponentGate* m_pGate = nullptr;

private:
    sGateCommand* m_pFirstCommand = nullptr;
    sGateCommand* m_pLastCommand = nullptr;
};

// A ladder up a wall; raised once an attacker climbs it.
class cServerBattleCastleComponentLadder : public cServerBattleCastleComponentWithContainer
{
public:
    cServerBattleCastleComponentLadder(int32_t objectID) : cServerBattleCastleComponentWithContainer(objectID, kLadder)
    {
    }
    bool m_bRaised = false;
};

// The gate or drawbridge of a gatehouse.
class cServerBattleCastleComponentGate : public cServerBattleCastleComponent
{
public:
    cServerBattleCastleComponentGate(int32_t objectID, int32_t kind) : cServerBattleCastleComponent(objectID, kind) {}
    // Blocks the passage (on) or frees it; a drawbridge also bridges the
    // moat before it when lowered (off) and cuts it again when raised.
    void StampOnGrid(bool on) override;
    cServerBattleCastleComponentGatehouse* m_pGatehouse = nullptr;
};
