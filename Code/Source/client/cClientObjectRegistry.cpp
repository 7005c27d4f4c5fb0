/*
 * Finds client objects by server ID through hash chains and keeps a back reference, m_pRegistry
 * and m_iRegistryKey, in the listed object. Add writes both, Unlink clears the reference before it
 * frees the node, and RemoveObject uses them to reach the right chain without asking the server
 * object. RebuildArmiesAndShips stands apart: it has the client game create objects and adds
 * nothing to the chains itself.
 */
#include "client/cClientObjectRegistry.h"

#include "client/cClientGame.h"
#include "client/cClientGameObject.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerResourceSystems.h"

cClientObjectRegistry::cClientObjectRegistry() { m_Buckets.Allocate(kBuckets); }

void cClientObjectRegistry::Add(cClientGameObject* pObject)
{
    if (!pObject || !pObject->IsResourceObject() || m_Buckets.Empty())
        return;
    const cServerResourceObject* pServer = static_cast<cClientResourceObject*>(pObject)->GetServerObject();
    if (!pServer || !pServer->HasData())
        return;
    // An object is listed once: a second Add moves it under the new ID.
    RemoveObject(pObject);
    const int32_t id = pServer->GetData().GetID();
    // IDs 5 and 261 share chain 5 (261 & 255 = 5), so the node keeps the full ID for Find to
    // compare.
    Node*& head = m_Buckets[Bucket(id)];
    head = new Node{id, pObject, head};
    pObject->m_pRegistry = this;
    pObject->m_iRegistryKey = id;
    ++m_iEntries;
}

cClientGameObject* cClientObjectRegistry::Find(int32_t id) const
{
    if (m_Buckets.Empty())
        return nullptr;
    for (const Node* node = m_Buckets[Bucket(id)]; node; node = node->next)
        if (node->key == id)
            return node->value;
    return nullptr;
}

void cClientObjectRegistry::Unlink(Node* node)
{
    if (!node)
        return;
    // With the reference null, a later RemoveObject for this object returns at once instead of
    // searching a chain.
    node->value->m_pRegistry = nullptr;
    delete node;
    --m_iEntries;
}

void cClientObjectRegistry::Remove(int32_t id)
{
    if (!m_Buckets.Empty())
        Unlink(DetachFromChain(m_Buckets[Bucket(id)], [id](const Node* n) { return n->key == id; }));
}

void cClientObjectRegistry::RemoveObject(cClientGameObject* pObject)
{
    if (!pObject || pObject->m_pRegistry != this || m_Buckets.Empty())
        return;
    // The key stored by Add picks the chain, so the entry is found even if the server object's ID
    // has changed since.
    Unlink(DetachFromChain(m_Buckets[Bucket(pObject->m_iRegistryKey)],
                           [pObject](const Node* n) { return n->value == pObject; }));
}

void cClientObjectRegistry::Clear()
{
    for (uint32_t b = 0; b < m_Buckets.Count(); ++b)
        while (Node* node = m_Buckets[b])
        {
            // The head moves on before Unlink frees the node, as node->next cannot be read
            // afterwards.
            m_Buckets[b] = node->next;
            Unlink(node);
        }
    for (cClientObjectList& list : m_Lists)
        list.FreeStorage();
}

void cClientObjectRegistry::RebuildArmiesAndShips()
{
    if (!g_pClientGame)
        return;
    for (auto* node = GetServerGame().GetResourceLevel().m_Armies.GetArmies().Head(); node; node = node->next)
    {
        cServerResourceArmy* army = node->item;
        const cServerResourceArmyData& d = army->GetArmyData();
        g_pClientGame->AddClientArmy(army->GetID(), d.m_iOwnerPlayerId, d.GetPosition());
    }
    if (g_pServerShipList)
        for (const auto& ship : g_pServerShipList->GetShips())
            g_pClientGame->CreateShipObject(ship.get(), ship->GetShipData().GetPosition(),
                                            ship->GetShipData().m_iOwnerPlayerId);
}
