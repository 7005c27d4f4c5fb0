/*
 * Builds the client objects that show the kingdom map's server objects and takes them down again.
 * A create method finds or makes the server object, loads a model, and only then builds the client
 * object with its graphic and state machine, so a failed load returns null with no client object
 * made. Trees, buildings and border pieces are entered in the registry, the map's patches and its
 * client list 0, while armies and ships go only into the map's moving list. Removal has to undo
 * the same entries before deleting the object. CreateClientGame must run first, because it sets
 * the global pointers that other code works through.
 */
#include "client/cClientGame.h"

#include <string>

#include "client/cClientASM.h"
#include "client/cClientBattle.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectList.h"
#include "client/cClientObjectRegistry.h"
#include "client/cKingdomASM.h"
#include "client/cKingdomGraphics.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/TuningCommands.h"
#include "houses/cColorSystem.h"
#include "houses/cPlayer.h"
#include "maps/cBorderSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapObjectDatabase.h"
#include "render/cGrannySystem.h"
#include "render/cMaterialManager.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerResourceSystems.h"
#include "shell/util_Game.h"

// Null until CreateClientGame runs, and null again once the game it points to is destroyed, so
// users test it first.
cClientGame* g_pClientGame = nullptr;

namespace
{
constexpr const char16_t* kShipModel = u"Graphics\\Resource Level\\Units\\RL_Transport_Boat_Stand.gr2";
constexpr const char16_t* kArmyModel = u"Graphics\\Battle Level\\Soldiers\\Meshes\\High\\Knight_WLDR.gr2";
constexpr const char16_t* kArmyTexture = u"Graphics\\Battle Level\\Soldiers\\Meshes\\Textures\\Knight.gr2";
constexpr float kMovingShadowScale = 0.85f;
constexpr float kMovingSelectionScale = 0.17f;

// The cast is unchecked, and the result is null while there is no kingdom map. The create methods
// test it before they allocate anything.
cKingdomMap* KingdomMap() { return static_cast<cKingdomMap*>(gGame.GetKingdomMap()); }

// The type's model (null: no type, no model path, or it cannot be loaded).
cModel* LoadTypeModel(const cMapObjectType* type)
{
    if (!type || type->modelFile.empty() || !g_pGrannySystem)
        return nullptr;
    cModel* model = g_pGrannySystem->LoadModel(type->modelFile.c_str());
    // The loader's dummy model counts as a failure here, so callers need only a null test and no
    // object is built around a placeholder.
    return model && model != g_pGrannySystem->GetDummyModel() ? model : nullptr;
}

// The same load for a fixed path instead of a map object type; ships and armies use it.
cModel* LoadNamedModel(const char16_t* file)
{
    if (!g_pGrannySystem)
        return nullptr;
    cModel* model = g_pGrannySystem->LoadModel(file);
    return model && model != g_pGrannySystem->GetDummyModel() ? model : nullptr;
}

// The owner's colour record (record 0 for a player that does not exist or
// has no colour).
const cColorRecord* OwnerColour(int32_t player)
{
    const cPlayer* owner = gGame.GetPlayer(player);
    const int32_t index = owner ? owner->GetColorIndex() : 0;
    // A negative index is raised to 0 before the lookup, so a player whose colour index is -1 gets
    // record 0. The next line falls back to record 0 again when the index has no record.
    const cColorRecord* colour = GetColorSystem().GetColor(index < 0 ? 0 : index);
    return colour ? colour : GetColorSystem().GetColor(0);
}

// Null means there is nothing to tint with. The callers then skip SetMaterial and the model keeps
// its own material.
cMaterial* TintedMaterial(const char16_t* texture, const cColorRecord* colour)
{
    if (!g_pMaterialManager || !colour || !texture || !*texture)
        return nullptr;
    return g_pMaterialManager->GetTintedMaterial(texture, colour->m_uRed, colour->m_uGreen, colour->m_uBlue, false);
}

void PlaceInstance(cClientGraphic* graphic, const float position[3], float scale, bool bScaled)
{
    // Works on the graphic's model instance and does nothing without one, so callers run it after
    // SetModel. With bScaled false the scale argument is ignored and the instance keeps the scale
    // it has.
    cModelInstance* instance = graphic ? graphic->GetModelInstance() : nullptr;
    if (!instance)
        return;
    instance->SetPosition(position[0], position[1], position[2]);
    if (bScaled)
        instance->SetScale(scale, scale, scale);
}

// A moving object's shadow and selection rings at their kingdom-map sizes.
void ScaleMovingDecorations(cClientAnimatedModel& graphic)
{
    graphic.SetShadowScale(kMovingShadowScale, kMovingShadowScale, kMovingShadowScale);
    graphic.SetSelectionScale(kMovingSelectionScale, kMovingSelectionScale, kMovingSelectionScale);
    graphic.SetHighlightScale(kMovingSelectionScale, kMovingSelectionScale, kMovingSelectionScale);
}

// The server object points to its new client object; one that showed it
// before forgets it, so no client object keeps a pointer its server object
// does not know of.
void LinkServerObject(cServerResourceObject* server, cClientGameObject* object)
{
    // Border pieces are made without a server object, so null is a normal case here.
    if (!server)
        return;
    // The old client object is only detached, not deleted; it stays in whatever lists hold it.
    // This has to happen before the pointer is overwritten below, which is the way to reach it.
    if (server->m_pClientObject && server->m_pClientObject != object)
        server->m_pClientObject->DetachServerObject();
    server->m_pClientObject = object;
    // An army keeps a second pointer to its client object in its army data, and both must name the
    // same object. The type test is what makes the cast valid.
    if (server->GetType() == cServerResourceObject::TYPE_ARMY)
        static_cast<cServerResourceArmy*>(server)->GetArmyData().m_pClientObject = object;
}

// A client object of the server object with its graphic (given the model)
// and its state machine; both flag bytes start cleared.
template <typename tGraphic, typename tMachine>
std::pair<cClientResourceObject*, tGraphic*> MakeResourceObject(cServerResourceObject* server, int32_t kind,
                                                                 cModel* model)
{
    // The object comes first because the link, the graphic and the machine all take its pointer.
    // Armies repeat these steps by hand in CreateClientResourceArmy, since their machine also
    // needs the animation table.
    auto* object = new cClientResourceObject(server, kind);
    LinkServerObject(server, object);
    auto* graphic = new tGraphic(object);
    object->SetGraphic(graphic);
    object->SetASM(new tMachine(object));
    graphic->SetModel(model);
    return {object, graphic};
}

bool ShowsServerObject(const cClientGameObject* object, int32_t type, int32_t id)
{
    // The kind test guards the cast below. Type and id are both compared because the moving list
    // holds armies and ships together, and an id alone would not tell one from the other.
    if (!object || !object->IsResourceObject())
        return false;
    const cServerResourceObject* server = static_cast<const cClientResourceObject*>(object)->GetServerObject();
    return server && server->GetType() == type && server->HasData() && server->GetData().GetID() == id;
}

int32_t SF_SetKingdomGrannyModelScale(GSInterpreter* p)
{
    // Starts from the current value, so if the pop leaves it untouched the setting is written back
    // unchanged. A new scale reaches objects placed afterwards; those already placed keep the
    // scale they were given.
    float scale = g_pClientGame ? g_pClientGame->m_fKingdomModelScale : 0.5f;
    PopRealSetting(p, scale);
    if (g_pClientGame)
        g_pClientGame->m_fKingdomModelScale = scale;
    return 0;
}
}  // namespace

// The null pair at the end marks the end of the table and must stay last.
const GSOperatorEntry g_ClientGameFunctions[] = {
    {"SetKingdomGrannyModelScale", SF_SetKingdomGrannyModelScale},
    {nullptr, nullptr},
};

// Calling it again returns the same static object and sets the same globals once more.
cClientGame* CreateClientGame()
{
    // It lives until the program ends.
    static cClientFullGame s_ClientGame;
    g_pClientGame = &s_ClientGame;
    // The battle list is a member of the registry, so this pointer is good only as long as the
    // registry is. The destructor clears it for that reason.
    g_pClientBattleList = &s_ClientGame.GetRegistry().m_ClientBattleList;
    InstallMapObjectPresenter();
    return g_pClientGame;
}

cClientGame::cClientGame()
    : m_pRegistry(new cClientObjectRegistry), m_pArmyAnimations(std::make_unique<cArmyAnimationTable>())
{
}

// The registry lives as long as the game (the one client game is never
// destroyed; a test's client game frees it).
cClientGame::~cClientGame()
{
    // Done before the delete, as the list goes with the registry. The comparison leaves the global
    // alone when it belongs to another client game.
    if (g_pClientBattleList == &m_pRegistry->m_ClientBattleList)
        g_pClientBattleList = nullptr;
    delete m_pRegistry;
    // Client battle records still listed belong to battle infos that outlive
    // the game; they free them on their own.
    if (g_pClientGame == this)
        g_pClientGame = nullptr;
    m_pClientBattles = nullptr;
}

// ---------------------------------------------------------------------------
// trees, buildings and border pieces

cClientGameObject* cClientGame::RegisterOnKingdomMap(cClientGameObject* pObject, const cMapObjectType* type,
                                                     const float position[3])
{
    // Needs a type and a kingdom map, neither of which is tested here; the callers have checked
    // both by the time they have a model. Patches are addressed by x and y, so whoever takes the
    // object out again must supply the position used here.
    pObject->SetName(type->name.c_str());
    cKingdomMap* map = KingdomMap();
    m_pRegistry->Add(pObject);
    map->AddObjectToPatches(pObject, position[0], position[1]);
    if (cClientObjectList* list = map->GetClientObjectList(0))
        list->Add(pObject);
    return pObject;
}

cClientGameObject* cClientGame::CreateTree(int32_t typeId, const float position[3])
{
    // The server object is made first because its id is what AddResourceObject looks up in the
    // resource level.
    cServerResourceObject* tree = GetServerGame().ServerCreateTree(typeId, position);
    return tree ? AddResourceObject(KIND_TREE, tree->GetData().GetID(), typeId, position) : nullptr;
}

cClientGameObject* cClientGame::CreateResourceBuilding(int32_t typeId, const float position[3], int32_t owner,
                                                       bool bLargeFlag)
{
    // The owner is not passed to the server call; it only chooses the flag heraldry of the client
    // object.
    cServerResourceObject* building = GetServerGame().ServerCreateBuilding(typeId, position, 0);
    return building ? CreateResourceBuildingObject(KIND_BUILDING, building, typeId, position, owner, bLargeFlag)
                    : nullptr;
}

cClientGameObject* cClientGame::CreateResourceObject(int32_t kind, cServerResourceObject* pServer, int32_t typeId,
                                                     const float position[3])
{
    const cMapObjectType* type = GetMapObjectDatabase().FindObjectType(typeId);
    // The map is tested before the load, so without one no model is loaded. A model in hand also
    // proves that the type exists, which RegisterOnKingdomMap relies on.
    cModel* model = KingdomMap() ? LoadTypeModel(type) : nullptr;
    if (!model)
        return nullptr;
    auto [object, graphic] = MakeResourceObject<cClientResourceGraphic, cClientModelASM>(pServer, kind, model);
    // Border pieces keep their model's own scale; the other kinds take the kingdom scale.
    PlaceInstance(graphic, position, m_fKingdomModelScale, kind != KIND_BORDER_PIECE);
    return RegisterOnKingdomMap(object, type, position);
}

cClientGameObject* cClientGame::CreateBorderPiece(int32_t typeId, const float position[3], const cBorderPost& record)
{
    const cMapObjectType* type = GetMapObjectDatabase().FindObjectType(typeId);
    cModel* model = KingdomMap() ? LoadTypeModel(type) : nullptr;
    if (!model)
        return nullptr;
    auto [object, graphic] =
        MakeResourceObject<cClientResourceBorderGraphic, cClientModelASM>(nullptr, KIND_BORDER_PIECE, model);
    // A side counts only when its number is above 0. Bit 0x01 adds flags, with 0x08 as their
    // second argument, and 0x10 adds arrows. For example, flags 0x19 with side A = 2 and side B =
    // 0 give AddFlag(1, true) and AddArrow(1), and nothing for side 2. Bit 0x08 has no effect
    // without 0x01.
    const uint8_t flags = record.m_uFlags;
    const bool first = record.m_iSideA > 0, second = record.m_iSideB > 0;
    if (flags & 0x01)
    {
        if (first)
            graphic->AddFlag(1, (flags & 0x08) != 0);
        if (second)
            graphic->AddFlag(2, (flags & 0x08) != 0);
    }
    if (flags & 0x10)
    {
        if (first)
            graphic->AddArrow(1);
        if (second)
            graphic->AddArrow(2);
    }
    // A hidden piece is still placed and registered, so RefreshBorderPieces finds and deletes it
    // like the others.
    if (flags & 0x80)
        graphic->m_uFlags |= cClientResourceBorderGraphic::DO_NOT_DRAW;
    PlaceInstance(graphic, position, 1.0f, false);
    return RegisterOnKingdomMap(object, type, position);
}

cClientGameObject* cClientGame::CreateAnimatedResourceObject(int32_t kind, cServerResourceObject* pServer,
                                                             int32_t typeId, const float position[3])
{
    // The type of the first successful call supplies the shared model and animation. Later types
    // must still exist and have a model path, but they contribute only the object's name.
    const cMapObjectType* type = GetMapObjectDatabase().FindObjectType(typeId);
    if (!KingdomMap() || !type || type->modelFile.empty() || !g_pGrannySystem)
        return nullptr;
    // One model and animation for every call, whatever the type.
    if (!m_bAnimatedLoaded)
    {
        m_pAnimatedModel = LoadTypeModel(type);
        m_pAnimatedAnimation = g_pGrannySystem->LoadAnimation(type->modelFile.c_str());
        // Set only when the model loaded, so a failed load is tried again on the next call, with
        // that call's type.
        m_bAnimatedLoaded = m_pAnimatedModel != nullptr;
    }
    if (!m_pAnimatedModel)
        return nullptr;
    auto [object, graphic] =
        MakeResourceObject<cClientAnimatedModel, cClientModelASM>(pServer, kind, m_pAnimatedModel);
    PlaceInstance(graphic, position, m_fKingdomModelScale, true);
    // The animation is optional: if it could not be loaded, the object is still created and simply
    // gets none.
    if (cModelInstance* instance = graphic->GetModelInstance(); instance && m_pAnimatedAnimation)
        instance->AddAnimation(m_pAnimatedAnimation, true, 1.0f, 0, 0.0f, nullptr, nullptr);
    return RegisterOnKingdomMap(object, type, position);
}

cClientGameObject* cClientGame::CreateResourceBuildingObject(int32_t kind, cServerResourceObject* pServer,
                                                             int32_t typeId, const float position[3], int32_t owner,
                                                             bool bLargeFlag)
{
    const cMapObjectType* type = GetMapObjectDatabase().FindObjectType(typeId);
    // Unlike CreateResourceObject, this one refuses a null server object.
    cModel* model = KingdomMap() && pServer ? LoadTypeModel(type) : nullptr;
    if (!model)
        return nullptr;
    auto [object, graphic] =
        MakeResourceObject<cClientResourceBuildingGraphic, cClientResourceBuildingASM>(pServer, kind, model);
    // Decided by the type's name: any type with "Castle" in it, case-sensitive, loads variants.
    // Renaming a type can therefore change how it is shown.
    if (type->name.find("Castle") != std::string::npos)
        graphic->LoadVariants(type->name.c_str());
    // An owner number without a player leaves the building without heraldry.
    if (gGame.GetPlayer(owner))
        graphic->SetFlagHeraldry(owner, bLargeFlag, false);
    PlaceInstance(graphic, position, m_fKingdomModelScale, true);
    graphic->AttachParticleEmitters();
    return RegisterOnKingdomMap(object, type, position);
}

cClientGameObject* cClientGame::AddResourceObject(int32_t kind, int32_t serverObjectId, int32_t typeId,
                                                  const float position[3])
{
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    // An id the level already knows reuses its server object, and its type and position are not
    // updated from the arguments. LinkServerObject then detaches the client object that showed it
    // before.
    cServerResourceObject* server = level.GetResourceObject(serverObjectId);
    if (!server)
    {
        std::unique_ptr<cServerResourceObject> made =
            kind == KIND_TREE ? std::make_unique<cServerResourceTree>(serverObjectId, typeId, position)
                              : std::make_unique<cServerResourceObject>(serverObjectId, typeId, position);
        // The raw pointer is taken before the move, because the unique_ptr is empty afterwards and
        // the level owns the object.
        server = made.get();
        level.AddResourceObject(std::move(made));
    }
    return CreateResourceObject(kind, server, typeId, position);
}

void cClientGame::RemoveClientObject(int32_t serverObjectId)
{
    // Looked up before the registry entry is removed, since the pointer is still needed to clear
    // the patches and the list.
    cClientGameObject* object = m_pRegistry->Find(serverObjectId);
    m_pRegistry->Remove(serverObjectId);
    if (!object)
        return;
    cKingdomMap* map = KingdomMap();
    const cServerResourceObject* server =
        object->IsResourceObject() ? static_cast<cClientResourceObject*>(object)->GetServerObject() : nullptr;
    // The patch position comes from the server object, so this must run while that object still
    // exists.
    if (map && server && server->HasData())
    {
        const float* p = server->GetData().GetPosition();
        map->RemoveObjectFromPatches(object, p[0], p[1]);
    }
    if (map)
        if (cClientObjectList* list = map->GetClientObjectList(0))
            list->Remove(object);
    // Deleted last, after the registry, patches and list have been told to drop it.
    delete object;
}

void cClientGame::RemoveResourceObjectsAtTile(int32_t x, int32_t y)
{
    cKingdomMap* map = KingdomMap();
    if (!map)
        return;
    cServerResourceLevel& level = GetServerGame().GetResourceLevel();
    // Ids are collected first and removed in a second loop, because removing objects from the
    // level while walking its list would disturb the walk.
    std::vector<int32_t> doomed;
    for (const auto& object : level.GetObjects())
    {
        const int32_t t = object->GetType();
        if (t != cServerResourceObject::TYPE_TREE && t != cServerResourceObject::TYPE_BUILDING)
            continue;
        int32_t tx = 0, ty = 0;
        object->GetData().GetTilePosition(map, tx, ty);
        if (tx == x && ty == y)
            doomed.push_back(object->GetData().GetID());
    }
    // Their client objects go with them.
    for (const int32_t id : doomed)
    {
        // Client object first: RemoveClientObject reads the position from the server object that
        // the next line removes.
        RemoveClientObject(id);
        level.RemoveResourceObject(id);
    }
}

// ---------------------------------------------------------------------------
// armies and ships

cClientGameObject* cClientGame::CreateClientResourceShip(int32_t shipId, int32_t player, int32_t parcel,
                                                         const float position[3])
{
    ArmiesLog(u"cClientGame::CreateClientResourceShip iShipID = %d iPlayerID = %d iParcelID = %d\n", shipId, player,
              parcel);
    if (!g_pServerShipList)
        return nullptr;
    cServerResourceShip* ship = g_pServerShipList->GetShip(shipId);
    // Parcel and owner are written only to a ship made here. A ship already in the list keeps its
    // own values, and the player argument then affects just the colour.
    if (!ship)
    {
        ship = g_pServerShipList->CreateAndAddShip(shipId, position);
        ship->GetShipData().m_iParcelID = parcel;
        ship->GetShipData().m_iOwnerPlayerId = player;
    }
    return CreateShipObject(ship, position, player);
}

cClientGameObject* cClientGame::CreateShipObject(cServerResourceShip* pShip, const float position[3], int32_t player)
{
    cKingdomMap* map = KingdomMap();
    cModel* model = map && pShip ? LoadNamedModel(kShipModel) : nullptr;
    if (!model)
        return nullptr;
    const cColorRecord* colour = OwnerColour(player);
    // The tint needs a material name to start from. That name is stored as bytes and widened
    // because TintedMaterial takes a 16-bit string; the temporary lives until the call returns.
    cMaterial* tinted = model->m_MaterialName.empty()
                            ? nullptr
                            : TintedMaterial(WidenBytes(model->m_MaterialName).c_str(), colour);
    auto [object, graphic] = MakeResourceObject<cClientResourceShipGraphic, cClientShipASM>(pShip, KIND_SHIP, model);
    // The mask keeps the low 24 bits of the packed colour, so 0xff204060 becomes 0x204060. Without
    // a colour record the value is 0.
    graphic->LoadMovingModel(colour ? colour->m_uPacked & 0xffffff : 0);
    if (cModelInstance* instance = graphic->GetModelInstance(); instance && tinted)
        instance->SetMaterial(tinted);
    PlaceInstance(graphic, position, 1.0f, false);
    ScaleMovingDecorations(*graphic);
    // Ships go into the moving list rather than the registry or the patches, so RemoveMovingObject
    // is their way out, not RemoveClientObject.
    map->GetMovingObjectList()->Add(object);
    return object;
}

cClientGameObject* cClientGame::AddClientArmy(int32_t armyId, int32_t player, const float position[3])
{
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    cServerResourceArmy* army = armies.GetArmy(armyId);
    // As with ships, the owner is stored only when the army is made here; a known army keeps the
    // owner it has.
    if (!army)
    {
        army = armies.ClientCreateArmy(armyId, position);
        army->GetArmyData().m_iOwnerPlayerId = player;
    }
    return CreateClientResourceArmy(army, position, player);
}

cClientGameObject* cClientGame::CreateClientResourceArmy(cServerResourceArmy* pArmy, const float position[3],
                                                         int32_t player)
{
    cKingdomMap* map = KingdomMap();
    if (!map || !pArmy || !g_pGrannySystem)
        return nullptr;
    cMaterial* tinted = TintedMaterial(kArmyTexture, OwnerColour(player));
    cModel* model = LoadNamedModel(kArmyModel);
    if (!model)
        return nullptr;
    // Loaded before the machine below is built, because the machines of all armies made here are
    // given this one table, which the client game owns.
    m_pArmyAnimations->Load(*g_pGrannySystem);
    auto* object = new cClientResourceObject(pArmy, cClientResourceObject::KIND_NONE);
    LinkServerObject(pArmy, object);
    auto* graphic = new cClientResourceArmyGraphic(object);
    auto* machine = new cClientArmyASM(object, m_pArmyAnimations.get());
    object->SetGraphic(graphic);
    object->SetASM(machine);
    graphic->SetModel(model);
    graphic->BuildPennant(player);
    if (cModelInstance* instance = graphic->GetModelInstance(); instance && tinted)
        instance->SetMaterial(tinted);
    PlaceInstance(graphic, position, 1.0f, false);
    ScaleMovingDecorations(*graphic);
    // Run once the object has its graphic, model and position, and before it becomes visible to
    // users of the moving list.
    machine->Reset(0);
    ArmiesLog(u"cClientGame::CreateClientResourceArmy ID = %d\n", pArmy->GetID());
    map->GetMovingObjectList()->Add(object);
    return object;
}

void cClientGame::RemoveMovingObject(int32_t serverType, int32_t id)
{
    cKingdomMap* map = KingdomMap();
    if (!map)
        return;
    cClientObjectList& list = *map->GetMovingObjectList();
    for (int32_t i = 0; i < list.Count(); ++i)
    {
        cClientGameObject* object = list.GetAt(i);
        // The type must match too, so removing army 5 leaves ship 5 in place.
        if (!ShowsServerObject(object, serverType, id))
            continue;
        // Taken out of the list before the delete, so the list is not left with a dead pointer.
        // The loop ends at the first match, which means the shifted indexes are not used again.
        list.RemoveAt(i);
        ArmiesLog(u"\tREMOVE ID = %d\n", id);
        delete object;
        return;
    }
}

void cClientGame::RemoveResourceArmy(int32_t armyId)
{
    ArmiesLog(u"cClientGame::RemoveResourceArmy ID = %d\n", armyId);
    RemoveMovingObject(cServerResourceObject::TYPE_ARMY, armyId);
}

void cClientGame::RemoveResourceShip(int32_t shipId)
{
    ArmiesLog(u"cClientGame::RemoveResourceShip iShipID = %d", shipId);
    RemoveMovingObject(cServerResourceObject::TYPE_SHIP, shipId);
}


// ---------------------------------------------------------------------------
// the shell's calls

int32_t cClientGame::CreateResourceObjects(const cServerResourceLevel& level)
{
    // Objects that already have a client object are skipped, so a repeated call makes only what is
    // missing, including those whose model failed to load before. The result counts just the
    // objects made by this call.
    int32_t created = 0;
    for (const auto& object : level.GetObjects())
        if (!object->m_pClientObject)
            created += CreateLoadedObject(*object) ? 1 : 0;
    return created;
}

cClientGameObject* cClientGame::CreateLoadedObject(cServerResourceObject& object)
{
    const cServerResourceObjectData& data = object.GetData();
    // Buildings need their own graphic and state machine, so they take a separate path. The owner
    // is given as -1 here, not read from the data.
    if (object.GetType() == cServerResourceObject::TYPE_BUILDING)
        return CreateResourceBuildingObject(KIND_BUILDING, &object, data.GetTypeID(), data.GetPosition(), -1, false);
    // The server type is passed on as the client kind, so the two sets of numbers must stay in
    // step.
    return CreateResourceObject(object.GetType(), &object, data.GetTypeID(), data.GetPosition());
}

int32_t cClientGame::CreateBorderPieces(const cBorderSystem& borders)
{
    int32_t created = 0;
    // The model number indexes the type table, so a post outside 0 to kBorderPostTypes - 1, such
    // as -1, is skipped and gets no piece.
    for (const auto& post : borders.GetPosts())
        if (post->m_iModel >= 0 && post->m_iModel < kBorderPostTypes)
            created += CreateBorderPiece(cBorderSystem::s_BorderPostTypes[post->m_iModel], post->m_Position, *post)
                           ? 1
                           : 0;
    return created;
}

int32_t cClientGame::RefreshBorderPieces(const cBorderSystem& borders)
{
    cKingdomMap* map = KingdomMap();
    cClientObjectList* list = map ? map->GetClientObjectList(0) : nullptr;
    if (!list)
        return 0;
    // Walks backwards so that removal shifts only entries already visited. With five entries,
    // removing index 3 moves the old entry 4 into its place, and that one has been looked at.
    for (int32_t i = list->Count(); i-- > 0;)
    {
        cClientGameObject* object = list->GetAt(i);
        if (!object || !object->IsResourceObject() ||
            static_cast<cClientResourceObject*>(object)->GetKind() != KIND_BORDER_PIECE)
            continue;
        // A border piece has no server object to ask, so its patch position is read back from the
        // model instance. This has to precede the delete.
        if (const cModelInstance* instance = object->m_pGraphic ? object->m_pGraphic->GetModelInstance() : nullptr)
        {
            float p[3];
            instance->GetPosition(p);
            map->RemoveObjectFromPatches(object, p[0], p[1]);
        }
        list->RemoveAt(i);
        delete object;
    }
    return CreateBorderPieces(borders);
}

// Empties the registry only; the map's patches and lists are left to RemoveAll.
void cClientGame::ClearGame() { m_pRegistry->Clear(); }

void cClientGame::RemoveAll()
{
    m_pRegistry->Clear();
    cKingdomMap* map = KingdomMap();
    if (!map)
        return;
    // The patches hold pointers to the same objects that the lists delete below, so they are
    // emptied first.
    map->ClearPatchObjectLists();
    // Both client lists of the map are emptied, numbers 0 and 1, though the objects made in this
    // code go only into list 0.
    for (int32_t which = 0; which < 2; ++which)
        if (cClientObjectList* list = map->GetClientObjectList(which))
            list->DeleteAll();
    map->GetMovingObjectList()->DeleteAll();
}

void cClientGame::RebuildAfterLoad()
{
    m_pRegistry->RebuildArmiesAndShips();
    m_pRegistry->m_ClientBattleList.Rebuild();
}
