/*
 * Keeps one set of reader functions for the whole program and passes questions about a client
 * object on to it, answering false or null when the object or the matching reader is null.
 */
#include "client/cClientObjectAccess.h"

namespace {
sClientObjectReaders s_Readers;
}

void SetClientObjectReaders(const sClientObjectReaders& readers) { s_Readers = readers; }

bool IsClientObjectHidden(const cClientGameObject* pObject)
{
    return pObject && s_Readers.isHidden && s_Readers.isHidden(pObject);
}

cServerResourceObject* GetClientServerObject(const cClientGameObject* pObject)
{
    return pObject && s_Readers.serverObject ? s_Readers.serverObject(pObject) : nullptr;
}

cClientGraphic* GetClientObjectGraphic(const cClientGameObject* pObject)
{
    return pObject && s_Readers.graphic ? s_Readers.graphic(pObject) : nullptr;
}
