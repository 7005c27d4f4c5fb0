// What a graphic and an animation state machine read of the client object
// they serve: its graphic, its hidden flag (bit 0 of the object's flags: nothing is drawn,
// no selection marks are taken) and the kingdom-map server object it shows
// (an army, a ship, a tree or a building; null for border pieces and for
// battle objects).
//
// The client object module installs the readers once
// (SetClientObjectReaders); until it has, or for a null object, no object is
// hidden, none has a graphic and none shows a server object. Tests install readers of their own.
#pragma once

class cClientGameObject;
class cClientGraphic;
class cServerResourceObject;

struct sClientObjectReaders
{
    bool (*isHidden)(const cClientGameObject* pObject) = nullptr;
    cServerResourceObject* (*serverObject)(const cClientGameObject* pObject) = nullptr;
    cClientGraphic* (*graphic)(const cClientGameObject* pObject) = nullptr;
};

// Replaces the readers (a null member keeps the default answer).
void SetClientObjectReaders(const sClientObjectReaders& readers);

bool IsClientObjectHidden(const cClientGameObject* pObject);
cServerResourceObject* GetClientServerObject(const cClientGameObject* pObject);
cClientGraphic* GetClientObjectGraphic(const cClientGameObject* pObject);
