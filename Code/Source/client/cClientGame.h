// The client game: the one object through which the simulation creates the
// graphics of its objects. There is one for the whole run (the start-up
// creates it); nothing deletes it.
//
// Its objects of the kingdom map: the models of the resource
// level's trees and buildings and of the border posts. Only creation, removal
// and the per-frame queueing of their model instances are here so far.
//
// A kingdom-map object (kind 2 tree, 3 building) is the model of its map object
// type placed at the object's position and scaled by the kingdom model scale
// (0.5 at start); a border piece (kind 4) keeps its model's own size. Types
// without a model path, and models that cannot be loaded, create nothing.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class cBorderSystem;
class cGrannySystem;
class cMapObjectDatabase;
class cModelInstance;
class cServerResourceLevel;

class cClientGame
{
public:
    enum : int32_t
    {
        KIND_TREE = 2,
        KIND_BUILDING = 3,
        KIND_BORDER_PIECE = 4,
    };

    cClientGame();
    virtual ~cClientGame();
    cClientGame(const cClientGame&) = delete;
    cClientGame& operator=(const cClientGame&) = delete;

    // The model of the type at the position (world x, y and height); null when
    // the type, its model path or its model is missing.
    cModelInstance* CreateResourceObject(int32_t kind, int32_t serverObjectId, int32_t typeId,
                                         const float position[3]);
    cModelInstance* CreateBorderPiece(int32_t typeId, const float position[3]);
    // The presentation of every tree and building of the resource level.
    int32_t CreateResourceObjects(const cServerResourceLevel& level);
    // The post models of every border post that was given a model.
    int32_t CreateBorderPieces(const cBorderSystem& borders);
    // The border pieces made anew for the posts as they are now (after the
    // borders were rebuilt); answers how many were created.
    int32_t RefreshBorderPieces(const cBorderSystem& borders);
    // Every client object of the kind removed.
    void RemoveKind(int32_t kind);
    // Removes the client object of the server object ID; false when none.
    bool RemoveClientObject(int32_t serverObjectId);
    void RemoveAll();
    // Queues every model instance into the render list (once a frame).
    void QueueObjects(cGrannySystem& granny, int32_t list) const;

    int32_t GetObjectCount() const { return int32_t(m_Objects.size()); }
    float m_fKingdomModelScale = 0.5f;

private:
    struct sObject
    {
        int32_t kind;
        int32_t serverObjectId;
        std::unique_ptr<cModelInstance> instance;
    };
    cModelInstance* Create(int32_t kind, int32_t serverObjectId, int32_t typeId, const float position[3]);
    std::vector<sObject> m_Objects;
};

// The client game with full battle graphics, the one the start-up creates.
// The battle objects' creation operations come with the battle graphics.
class cClientFullGame : public cClientGame
{
};

// The one client game; null until the start-up or a test sets it.
extern cClientGame* g_pClientGame;
// Creates the full client game once and keeps it in g_pClientGame.
cClientGame* CreateClientGame();
