// The ships of the kingdom map (owned, in creation order). A ship is made at a
// port parcel when an army wants to travel by sea, carries at most one army
// and goes when it has nowhere to go. Ship IDs come from the army list's
// counter, so no ship shares an ID with an army. The list ticks every ship's
// AI once per server tick, mirrors the server's ships on a network client and
// saves the ships.
//
// A ship removed while the tick runs (by its own AI or another's) leaves the
// list's look-ups at once and is deleted once the pass is over.
//
// "GameShipList" chunk (int32, little-endian): the value 737, the number of
// ships, then each ship's record in list order. A negative count, one above
// kMaxLoadedShips or one the bytes left cannot hold, a repeated ship ID, one
// an army has, or a record that fails, fails the load; the ships read so far
// stay listed.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cByteReader;
class cByteWriter;
class cKnight;
class cServerResourceArmy;
class cServerResourceShip;

class cServerShipList
{
public:
    static constexpr const char* kChunkName = "GameShipList";
    static constexpr int32_t kChunkTag = 737;
    static constexpr int32_t kMaxLoadedShips = 65536;

    cServerShipList() = default;
    virtual ~cServerShipList();
    cServerShipList(const cServerShipList&) = delete;
    cServerShipList& operator=(const cServerShipList&) = delete;

    // ---- creation
    // A new ship (not listed) at the position, its data and AI linked; id -1
    // takes the army list's next ID. Its motion starts at the current tick.
    static std::unique_ptr<cServerResourceShip> CreateShip(int32_t id, const float position[3]);
    void AddShip(std::unique_ptr<cServerResourceShip> ship);
    // A network client's mirror of a ship the server announced: a new ship of
    // the ID at the position, listed.
    cServerResourceShip* CreateAndAddShip(int32_t id, const float position[3]);
    // The same with a new ID.
    cServerResourceShip* CreateAndAddShip(const float position[3]);
    // A new ship at a port parcel (0..499, a town or city whose parcel region
    // has a castle site) on the water of its placed site, owned by the
    // parcel's owner; with notify the clients are told. Null for another parcel.
    cServerResourceShip* CreateShipAtParcel(int32_t parcelID, bool notify);
    virtual cServerResourceShip* CreateShipAtParcel(int32_t parcelID) { return CreateShipAtParcel(parcelID, true); }
    // The first ship of the parcel with no destination and no army on board,
    // else a new announced one.
    virtual cServerResourceShip* GetIdleShipAtParcel(int32_t parcelID);

    // ---- look-ups
    // The ship of that ID; null when none.
    cServerResourceShip* GetShip(int32_t id) const;
    // The ship whose record holds the army on board; null when none.
    cServerResourceShip* GetShipCarryingArmy(const cServerResourceArmy* army) const;
    // The ship's client object shows the army on board.
    void ShowArmyAboard(int32_t shipID, int32_t armyID);

    // ---- removal
    // Every ship of the parcel goes; with bLanding the army each carries is
    // set ashore: off the ship, its knights sent home, and removed when its
    // record asks for it (flag 0x100000).
    void RemoveEmptyParcelShip(int32_t parcelID, bool bLanding);
    // When the knight's army has him alone, every ship carrying it is removed
    // (the clients are told first).
    void RemoveArmyShip(const cKnight* knight);
    // A network client told to remove a ship: every ship of that ID goes.
    void ClientRemoveShip(int32_t id);
    // Every ship deleted (a new game, or before a load).
    void Clear();

    // ---- per tick
    // Each ship's AI once; a ship with neither landing parcel nor destination
    // is then removed.
    virtual void Tick();

    // ---- saving
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in, int32_t version);

    size_t GetShipCount() const { return m_Ships.size(); }
    const std::vector<std::unique_ptr<cServerResourceShip>>& GetShips() const { return m_Ships; }

private:
    // Takes the ship at the index out of the list: deleted at once, or after
    // the tick's pass while it runs.
    void Drop(size_t index);

    std::vector<std::unique_ptr<cServerResourceShip>> m_Ships;
    // The ships removed during the tick's pass (their slots hold null until
    // the pass ends).
    std::vector<std::unique_ptr<cServerResourceShip>> m_Swept;
    bool m_bTicking = false;
};

extern cServerShipList* g_pServerShipList;
