// cClientObjectRegistry: the client game's index of the kingdom map's trees
// and buildings by the IDs of their server objects: 256 chains, bucket =
// ID & 255, a new entry at the head of its chain (so the latest object under
// an ID is found first). An entry never owns its object: removing an entry
// leaves the object alive, and the object's own list deletes it. A deleted
// object takes its entry with it, so no entry ever names a freed object.
//
// It also holds the client battle list (g_pClientBattleList) and two client
// object lists that nothing fills, freed by Clear.
//
// Armies and ships are not registered (their IDs come from another counter);
// they live in the kingdom map's list of moving objects.
#pragma once

#include <cstdint>

#include "client/cClientBattle.h"
#include "client/cClientObjectList.h"
#include "core/cHashTable.h"

class cClientGameObject;

class cClientObjectRegistry
{
public:
    static constexpr int32_t kBuckets = 256;

    cClientObjectRegistry();
    ~cClientObjectRegistry() { Clear(); }
    cClientObjectRegistry(const cClientObjectRegistry&) = delete;
    cClientObjectRegistry& operator=(const cClientObjectRegistry&) = delete;

    // A resource object with a server object goes in under the server
    // object's ID; anything else is not added.
    void Add(cClientGameObject* pObject);
    // The latest object under the ID; null when none.
    cClientGameObject* Find(int32_t id) const;
    // Unlinks the latest entry under the ID (the object stays).
    void Remove(int32_t id);
    // The entry of the object, wherever it is (the object is being deleted).
    void RemoveObject(cClientGameObject* pObject);
    // Every entry freed (not the objects) and the two further lists' storage.
    void Clear();
    // After a saved game was loaded: a client object for every army of the
    // server army list, then for every ship of the ship list, in list order.
    void RebuildArmiesAndShips();

    int32_t GetEntryCount() const { return m_iEntries; }
    cClientBattleList m_ClientBattleList;
    cClientObjectList m_Lists[2];

private:
    struct Node
    {
        int32_t key;
        cClientGameObject* value;
        Node* next;
    };
    static uint32_t Bucket(int32_t id) { return uint32_t(id) & (kBuckets - 1); }
    void Unlink(Node* node);

    cHashBuckets<Node> m_Buckets;
    int32_t m_iEntries = 0;
};
