// The client game: the presentation side of the whole game. For every server
// object the player can see it keeps one client object (client/
// cClientGameObject.h) with its graphic and its animation state machine.
// There is one for the whole run (the start-up creates it); nothing deletes
// it.
//
// The kingdom map's objects:
// - trees (kind 2), buildings (kind 3) and border pieces (kind 4) are models of
//   their map object types at their positions; trees and buildings are scaled
//   by the kingdom model scale (0.5 at start, the script function
//   SetKingdomGrannyModelScale), border pieces keep their models' size. To
//   register one on the kingdom map is to add it to the registry (not a
//   border piece: it has no server object), to the terrain patches its bounds
//   cover and to the map's list of client objects;
// - armies and ships go in the kingdom map's list of moving objects only.
// Every creation needs the kingdom map and a model that loads; otherwise it
// returns null and creates nothing.
//
// The armies log "armies_debug.txt" gets the creation and removal of army
// and ship objects while debug flag 0x400000 is on.
#pragma once

#include <cstdint>
#include <memory>

#include "core/cFixed.h"

class cAnimation;
class cArmyAnimationTable;
class cBorderPost;
class cBorderSystem;
class cBaseMap;
class cCastleComponentType;
class cClientBattle;
class cClientObjectList;
class cClientResourceBattleInfo;
class cClientSiegeASM;
class cClientGameObject;
class cClientObjectRegistry;
class cMapObjectType;
class cModel;
class cServerResourceArmy;
class cServerResourceLevel;
class cServerResourceObject;
class cServerResourceShip;
class cServerBattleGameObject;
class cServerBattleUnit;
class cUnitType;
struct GSOperatorEntry;

class cClientGame
{
public:
    enum : int32_t
    {
        KIND_TREE = 2,
        KIND_BUILDING = 3,
        KIND_BORDER_PIECE = 4,
        KIND_SHIP = 7,
    };
    // The model detail level the graphics are drawn at.
    static constexpr int32_t kModelDetailLevel = 3;

    cClientGame();
    virtual ~cClientGame();
    cClientGame(const cClientGame&) = delete;
    cClientGame& operator=(const cClientGame&) = delete;

    // ---- the kingdom map's trees, buildings and border pieces
    // The server game makes the tree, then AddResourceObject shows it.
    virtual cClientGameObject* CreateTree(int32_t typeId, const float position[3]);
    // The server game makes the building, then CreateResourceBuildingObject.
    virtual cClientGameObject* CreateResourceBuilding(int32_t typeId, const float position[3], int32_t owner,
                                                      bool bLargeFlag);
    // The type's model at the position; the server object (null for none)
    // points back to the client object.
    virtual cClientGameObject* CreateResourceObject(int32_t kind, cServerResourceObject* pServer, int32_t typeId,
                                                    const float position[3]);
    // A post without a server object; the record's flags and side counts
    // choose its flags and arrows (bit 7: not drawn).
    virtual cClientGameObject* CreateBorderPiece(int32_t typeId, const float position[3], const cBorderPost& record);
    // An animated model whose model and animation are loaded on the first
    // call only and kept for every later call.
    virtual cClientGameObject* CreateAnimatedResourceObject(int32_t kind, cServerResourceObject* pServer,
                                                            int32_t typeId, const float position[3]);
    // A parcel building: its variants for a castle, the owner's flag.
    virtual cClientGameObject* CreateResourceBuildingObject(int32_t kind, cServerResourceObject* pServer,
                                                            int32_t typeId, const float position[3], int32_t owner,
                                                            bool bLargeFlag);
    // Every tree and building of the server game's resource objects on the
    // tile goes, client object and all.
    virtual void RemoveResourceObjectsAtTile(int32_t x, int32_t y);
    // The registry entry of the ID goes in any case; its client object leaves
    // the terrain patches and the map's list and is deleted.
    virtual void RemoveClientObject(int32_t serverObjectId);

    // The server game's object of the ID (made with a record at the position
    // when there is none), then CreateResourceObject.
    cClientGameObject* AddResourceObject(int32_t kind, int32_t serverObjectId, int32_t typeId,
                                         const float position[3]);

    // ---- armies and ships (the kingdom map's moving objects)
    // The server ship of the ID (on a network client made at the position,
    // with the parcel and player), then CreateShipObject.
    cClientGameObject* CreateClientResourceShip(int32_t shipId, int32_t player, int32_t parcel,
                                                const float position[3]);
    cClientGameObject* CreateShipObject(cServerResourceShip* pShip, const float position[3], int32_t player);
    // The server army of the ID (made when there is none), then
    // CreateClientResourceArmy.
    cClientGameObject* AddClientArmy(int32_t armyId, int32_t player, const float position[3]);
    cClientGameObject* CreateClientResourceArmy(cServerResourceArmy* pArmy, const float position[3], int32_t player);

    // ---- the shell's calls
    // The client objects of every tree and building of the resource level
    // that has none yet; answers how many were created.
    int32_t CreateResourceObjects(const cServerResourceLevel& level);
    // The client object of one tree or building read from a file: a building
    // as a resource building (kind 3), anything else by its type code.
    cClientGameObject* CreateLoadedObject(cServerResourceObject& object);
    // The pieces of every border post that was given a model.
    int32_t CreateBorderPieces(const cBorderSystem& borders);
    // The border pieces made anew for the posts as they are now (after the
    // borders were rebuilt); answers how many were created.
    int32_t RefreshBorderPieces(const cBorderSystem& borders);
    // The game is cleared: the registry is emptied.
    void ClearGame();
    // The game ends: every client object of the kingdom map (its lists, the
    // moving objects) is deleted and the registry emptied.
    void RemoveAll();
    // A saved game was loaded: the armies and ships get their client objects
    // and every combat its battle object.
    void RebuildAfterLoad();

    cClientObjectRegistry& GetRegistry() const { return *m_pRegistry; }
    // Slots 1..6 are loaded as armies are made; the army machines read them.
    const cArmyAnimationTable& GetArmyAnimations() const { return *m_pArmyAnimations; }

    float m_fKingdomModelScale = 0.5f;
    // The client battle records, newest first; null when none.
    cClientBattle* m_pClientBattles = nullptr;
    // ---- client battle records
    // A new record for the battle, at the head of the list.
    cClientBattle* CreateClientBattle(int32_t iBattleID);
    // The first record from the head with the ID; null when none.
    cClientBattle* FindClientBattle(int32_t iBattleID) const;
    // Unlinks the record when the list holds it, then deletes it.
    void DeleteClientBattle(cClientBattle* pBattle);

    // The battle scoring screen at the end of a battle-only game: kept as it
    // is when it is open and bKeepIfOpen is set; otherwise every dialog is
    // closed and the screen opened with the result (won, lost, or no winner
    // recorded), the scenario's name and end texts and the houses' shields.
    void ShowBattleScoringScreen(bool bKeepIfOpen);

    // ---- presentation of the server's notifications
    // What the single-player message system (and a network client's receive
    // operations) hand to the client game. Each decides what the local player
    // (the local user's house) gets: a line in the interface's message log,
    // a voice or sound, a question or a screen; a test that fails shows
    // nothing. Texts are posted by their keys, their {keyword} fields filled
    // from the keyword values set just before.
    virtual void NotifyRansomCaptor(int32_t negotiation, int32_t captor, int32_t captive, const int32_t* knights,
                                    int32_t count);
    virtual void NotifyRansomCaptive(int32_t negotiation, int32_t captor, int32_t captive, const int32_t* knights,
                                     int32_t count);
    // The outcome of a vassal assignment: the vassal concerned (the one removed
    // for a removal), the server game's code and the removal mark. Code 0 (made)
    // plays the vassal's voice and, for an assignment, the assign sound; codes
    // 1-4 say why it was refused; 5 that the vassal leaves.
    virtual void NotifyVassalAction(int32_t player, int32_t parcel, int32_t vassal, int32_t result, bool removal);
    // A new army or ship of the server: its client object (AddClientArmy,
    // CreateClientResourceShip).
    virtual void NotifyArmyCreated(int32_t army, int32_t owner, const float position[3]);
    // The first moving object showing the army (ship) of the ID leaves the
    // list and is deleted; nothing when none does.
    virtual void RemoveResourceArmy(int32_t army);
    virtual void RemoveResourceShip(int32_t ship);
    virtual void NotifyShipCreated(int32_t ship, int32_t owner, int32_t parcel, const float position[3]);
    // Forwarded to the server game's combat steps on every machine.
    virtual void NotifyCombatArmy(int32_t combat, int32_t army);
    virtual void NotifyArmyJoinsBattle(int32_t combat, int32_t army);
    virtual void NotifyCombatNews(int32_t player, int32_t combat, int32_t news);
    // The kingdom changes hands: it leaves the former owner's kingdoms for
    // the new owner's; its parcels are painted anew in any case.
    virtual void NotifyKingdomOwner(int32_t kingdom, int32_t owner, int32_t former);
    // A battle's or the game's end: multiplayer 0 single player, 1 a network
    // game; the game object records the winner or the local loser.
    virtual void NotifyBattleEnd(int32_t winner, int32_t multiplayer, int32_t value);
    // The local house is the last human one: the script's question 53 is queued.
    virtual void NotifyGameCallback53(int32_t player);
    virtual void NotifyPlayerDefeated(int32_t player, int32_t multiplayer, int32_t value);
    virtual void NotifyScenarioEnd(int32_t winner);
    // The mercenary button of the second house's parcel: its region becomes
    // the region keyword for the local house.
    virtual void NotifyMercenaryButton(int32_t player, int32_t parcel, int32_t other, int32_t otherParcel);
    virtual void NotifyRegionVassals(int32_t region, int32_t player, int32_t value);
    virtual void NotifyVassalLeaving(int32_t player, int32_t vassal);
    // One vassal: one message naming him; several: a header, then one each.
    virtual void NotifyGainedVassals(int32_t player, const int32_t* vassals, int32_t count);
    virtual void NotifyVassalAvailable(int32_t player, int32_t vassal);
    virtual void NotifyReleaseCapturedVassal(int32_t player, int32_t vassal);
    // An estate parcel of the local house has no vassal and wants one.
    virtual void NotifyEstateNeedsVassal(int32_t parcel);
    // The ransom sound plays on every machine; the payer hears the message.
    virtual void NotifyPaidRansom(int32_t player, int32_t other, int32_t amount, const int32_t* knights,
                                  int32_t count);
    virtual void NotifyCantPayRansom(int32_t player, int32_t knight);
    // (executing house, the knight's house, the knight's vassal)
    virtual void NotifyKnightExecuted(int32_t player, int32_t other, int32_t knight);
    // (house, former house, vassal): a vassal available to the house unless it
    // was the local house's already.
    virtual void NotifyKnightReparented(int32_t player, int32_t former, int32_t vassal);
    // (an unused value, house, vassal)
    virtual void NotifyKnightReturnedHome(int32_t unused, int32_t player, int32_t vassal);
    virtual void NotifyNoMoneyToUpgradeCastle(int32_t player, int32_t parcel);
    virtual void NotifyUpgradeCastleDone(int32_t player, int32_t parcel);
    // (house, action kind, new retainer kind, mercenary vassal, current
    // retainer kind, target): without a current retainer the mercenary action
    // is set at once; otherwise the user keeps it pending and question 62 asks
    // whether the current retainer is to be replaced.
    virtual void NotifyReplaceRetainer(int32_t player, int32_t kind, int32_t newKind, int32_t vassal,
                                       int32_t currentKind, int32_t target);
    // (agent owner, report kind, agent kind, target house, value): only report
    // kind 6, for the owner or the target of the agent.
    virtual void NotifyAgentReport(int32_t owner, int32_t report, int32_t agentKind, int32_t target, int32_t value);
    // A castle parcel of the local house is attacked.
    virtual void NotifyCastleUnderAttack(int32_t player, int32_t parcel);
    // The local player hears that an overwhelming army entered the parcel (the army is not named).
    virtual void NotifyOverwhelmingArmy(int32_t army, int32_t parcel, int32_t player);
    // The local player's post-battle information: the record's entries and a value.
    virtual void NotifyPostBattleInfo(int32_t player, const int32_t* entries, int32_t count, int32_t value);
    // (house, rating type 0 chivalry 1 christianity 2 honor, change, church
    // state 1 heretic 2 excommunicated 3 in the fold)
    virtual void NotifyRatingChanged(int32_t player, int32_t type, int32_t change, int32_t church);
    // The local player's battle news (the message system passes only the
    // local player's): a category of 0 or more is the battle's ID.
    virtual void NotifyWallsBreached(int32_t battle, int32_t player, int32_t object, int32_t attacker);
    // (category, vassal or -1 for a garrison company, unit type, position x, y)
    virtual void NotifyCompanySurrender(int32_t category, int32_t vassal, int32_t unitType, float x, float y);
    virtual void NotifyCompanyRout(int32_t category, int32_t vassal, int32_t unitType, float x, float y);
    virtual void NotifyCompanyDied(int32_t category, int32_t vassal, int32_t unitType, float x, float y);
    virtual void NotifyKnightDied(int32_t category, int32_t vassal, int32_t unitType, bool knight, float x, float y);
    virtual void NotifyEnemyWithdraw(int32_t category, bool surrender);
    virtual void NotifyBattleNews(int32_t player, int32_t battle, int32_t value);
    // ---- end of the presentation of notifications

    // ---- requests
    // The player's orders, each handed unchanged to the current message system
    // (the game object's), which applies it at once (single player, host) or
    // sends it to the server; each answers what the message system answered
    // (false, null or nothing without one). None checks its arguments.
    bool RequestArmyMove(int32_t army, int32_t x, int32_t y);
    bool RequestArmyAttackArmy(int32_t army, int32_t target);
    bool RequestArmyMerge(int32_t army, int32_t other);
    bool RequestArmyMoveToParcel(int32_t army, int32_t parcel);
    bool RequestArmyAttackParcel(int32_t army, int32_t parcel);
    void RequestBatchCallToArms(int32_t count, const int32_t* parcels, int32_t x, int32_t y);
    bool RequestArmySplit(int32_t army);
    void RequestArmyDetachKnights(int32_t army, const int32_t* vassals, int32_t count);
    bool RequestArmyRaze(int32_t army, int32_t parcel);
    bool RequestArmySeaTravelToParcel(int32_t army, int32_t parcel);
    // An army aboard a ship: the ship sails to the parcel.
    bool RequestArmyTargetParcel(int32_t army, int32_t parcel);
    bool RequestArmySeaTravelTo(int32_t army, int32_t x, int32_t y);
    void RequestHireMercenary(int32_t player, int32_t parcel, int32_t mercenary);
    // stance 1 defensive, 0 aggressive; answers the army (null when missing).
    class cServerResourceArmyData* RequestArmyStance(int32_t army, int32_t stance);
    bool RequestArmyForcedMarch(int32_t army, bool on);
    bool RequestArmyPillage(int32_t army, bool on);
    bool RequestStartCastleConstruction(int32_t parcel, int32_t layout, int32_t cost);
    bool RequestRansomChoice(int32_t negotiation, int32_t value, const int32_t* knights, int32_t count);
    void RequestRansomAnswer(int32_t negotiation, int32_t value, const int32_t* knights, int32_t count);
    // The client side's script functions: DeclareAutomaticVictory.
    static const struct GSOperatorEntry* GetRequestScriptFunctions();
    // ---- end of the requests

    // ---- battle-level client objects
    // The ten creations of the battle level's objects. The plain client game
    // makes none of them (null; 0 for CreateBattleBuilding); the full game
    // makes models, the vector game line symbols for soldiers and engines.
    // The server object shown (null for a sprite) gets the client object
    // unless said otherwise.
    // A soldier of the unit type, appended to the list.
    virtual cClientGameObject* CreateSoldier(cServerBattleUnit* pUnit, cClientObjectList* pList,
                                             const cUnitType* pUnitType);
    // A castle component of a battle, kept in the info's static list; without
    // a component object a loose object its caller owns.
    virtual cClientGameObject* CreateBattleCastleComponent(cServerBattleGameObject* pComponent,
                                                           const cCastleComponentType* pType,
                                                           cClientResourceBattleInfo* pInfo, int32_t iUnused);
    // A castle component on a map (the castle editor's), in the map's patches
    // and list; bRecordUndo records it for the editor's undo.
    virtual cClientGameObject* CreateCastleComponent(cServerBattleGameObject* pComponent,
                                                     const cCastleComponentType* pType, cBaseMap* pMap,
                                                     bool bRecordUndo);
    // A siege weapon with its crew, appended to the info's unit list.
    virtual cClientGameObject* CreateSiegeWeapon(cServerBattleUnit* pUnit, cClientResourceBattleInfo* pInfo,
                                                 const cUnitType* pUnitType);
    // A model without a server object, turned by the facing (a turn
    // fraction); null when the model cannot be loaded.
    virtual cClientGameObject* CreateMapSprite(const char16_t* pModelPath, const float position[3], cFixed facing,
                                               float scale, cBaseMap* pMap, const char* pName, int32_t iDetailLevel,
                                               bool bAddToMap);
    // A building of a map object type; null for an unknown type.
    virtual cClientGameObject* CreateMapBuilding(cBaseMap* pMap, cServerBattleGameObject* pServer, float scale,
                                                 const char* pTypeName);
    virtual cClientGameObject* CreateBattleBuilding(void* pUnused, cServerBattleGameObject* pServer, float scale,
                                                    const char* pTypeName, cClientResourceBattleInfo* pInfo);
    virtual cClientGameObject* CreateAnimatedBattleBuilding(cBaseMap* pMap, cServerBattleGameObject* pServer,
                                                            cFixed facing, float scale, const char* pTypeName,
                                                            cClientResourceBattleInfo* pInfo);
    // The soldier the interface shows for a company: in no list, not given to
    // the unit; its caller owns it.
    virtual cClientGameObject* CreateInterfaceSoldier(cServerBattleUnit* pUnit, const cUnitType* pUnitType);
    // A crew figure of a siege engine standing at the bone; appended to the
    // info's unit list; the unit keeps its own client object.
    virtual cClientGameObject* CreateSiegeEngineer(cServerBattleUnit* pUnit, cClientResourceBattleInfo* pInfo,
                                                   cClientSiegeASM* pSiegeASM, int32_t index, const char* pName,
                                                   const char* pBoneName);

    // ---- battle notifications
    // A combat of the server: made on this machine from the arguments when it
    // has none (a network client); the local house hears of an attacked
    // castle parcel; then the combat's battle object.
    virtual void NotifyCombatCreated(int32_t kind, int32_t combat, const float* position, int32_t parcel);
    // The auto-deployment places the army's companies; then it joins the combat.
    virtual void NotifyArmyDeployed(int32_t combat, int32_t army);
    // (network client) The combat's battle object, tactical battle and record go.
    virtual void NotifyCombatDestroyed(int32_t combat);
    // (network client) The combat is over: a viewer of its battle leaves it.
    virtual void NotifyBattleClosed(int32_t combat);
    // ---- end of the battle-level client objects

private:
    // Names the object after its type and registers it on the kingdom map
    // (registry, patches, list); answers the object.
    cClientGameObject* RegisterOnKingdomMap(cClientGameObject* pObject, const cMapObjectType* type,
                                            const float position[3]);
    // The first moving object whose server object is of the type and ID.
    void RemoveMovingObject(int32_t serverType, int32_t id);

    cClientObjectRegistry* m_pRegistry;
    std::unique_ptr<cArmyAnimationTable> m_pArmyAnimations;
    // The one model and animation of CreateAnimatedResourceObject.
    cModel* m_pAnimatedModel = nullptr;
    cAnimation* m_pAnimatedAnimation = nullptr;
    bool m_bAnimatedLoaded = false;
};

// The client game with full battle graphics, the one the start-up creates:
// soldiers and engineers are animated models tinted in their house's colour
// (a house without a player: (150, 34, 58) for player 0, (0, 40, 164) for any
// other), siege engines carry their crews at the engine's alignment bones,
// castle components and buildings are models of their types.
class cClientFullGame : public cClientGame
{
public:
    cClientGameObject* CreateSoldier(cServerBattleUnit* pUnit, cClientObjectList* pList,
                                     const cUnitType* pUnitType) override;
    cClientGameObject* CreateBattleCastleComponent(cServerBattleGameObject* pComponent,
                                                   const cCastleComponentType* pType,
                                                   cClientResourceBattleInfo* pInfo, int32_t iUnused) override;
    cClientGameObject* CreateCastleComponent(cServerBattleGameObject* pComponent, const cCastleComponentType* pType,
                                             cBaseMap* pMap, bool bRecordUndo) override;
    cClientGameObject* CreateSiegeWeapon(cServerBattleUnit* pUnit, cClientResourceBattleInfo* pInfo,
                                         const cUnitType* pUnitType) override;
    cClientGameObject* CreateMapSprite(const char16_t* pModelPath, const float position[3], cFixed facing,
                                       float scale, cBaseMap* pMap, const char* pName, int32_t iDetailLevel,
                                       bool bAddToMap) override;
    cClientGameObject* CreateMapBuilding(cBaseMap* pMap, cServerBattleGameObject* pServer, float scale,
                                         const char* pTypeName) override;
    cClientGameObject* CreateBattleBuilding(void* pUnused, cServerBattleGameObject* pServer, float scale,
                                            const char* pTypeName, cClientResourceBattleInfo* pInfo) override;
    cClientGameObject* CreateAnimatedBattleBuilding(cBaseMap* pMap, cServerBattleGameObject* pServer, cFixed facing,
                                                    float scale, const char* pTypeName,
                                                    cClientResourceBattleInfo* pInfo) override;
    cClientGameObject* CreateInterfaceSoldier(cServerBattleUnit* pUnit, const cUnitType* pUnitType) override;
    cClientGameObject* CreateSiegeEngineer(cServerBattleUnit* pUnit, cClientResourceBattleInfo* pInfo,
                                           cClientSiegeASM* pSiegeASM, int32_t index, const char* pName,
                                           const char* pBoneName) override;

    // The folders of the soldiers' and engineers' textures and models.
    static constexpr const char16_t* kSoldierTextureFolder = u"Graphics\\Battle Level\\Soldiers\\Meshes\\Textures\\";
    static constexpr const char16_t* kSoldierModelFolder = u"Graphics\\Battle Level\\Soldiers\\Meshes\\High\\";
    // The tint of a house: its colour record, or the default of its player ID
    // when it has no player.
    static void GetOwnerColor(int32_t iPlayerID, uint8_t rgb[3]);
};

// The client game that draws soldiers and siege engines as line symbols (red
// for player 0, blue for the others) and makes no other battle object.
class cClientVectorGame : public cClientGame
{
public:
    cClientGameObject* CreateSoldier(cServerBattleUnit* pUnit, cClientObjectList* pList,
                                     const cUnitType* pUnitType) override;
    cClientGameObject* CreateSiegeWeapon(cServerBattleUnit* pUnit, cClientResourceBattleInfo* pInfo,
                                         const cUnitType* pUnitType) override;
    cClientGameObject* CreateBattleCastleComponent(cServerBattleGameObject*, const cCastleComponentType*,
                                                   cClientResourceBattleInfo*, int32_t) override
    {
        return nullptr;
    }
    cClientGameObject* CreateCastleComponent(cServerBattleGameObject*, const cCastleComponentType*, cBaseMap*,
                                             bool) override
    {
        return nullptr;
    }

private:
    cClientGameObject* CreateSymbol(cServerBattleUnit* pUnit, cClientObjectList* pList, float size);
};

// The first time a combat's battle is shown (and in every later showing for
// what is new): the info gets the client battle of the combat's tactical
// battle and every company of that battle its client side (the added ones
// first).
class cServerResourceBattleData;
void CreateShownBattleClientObjects(cClientGame* pGame, cClientResourceBattleInfo& info,
                                    cServerResourceBattleData* pCombat);
// Once per combat, the components of its parcel's castle get their client
// side. The pieces stand on the ground of the current map, so this waits
// until the combat's map has been built and made current.
void CreateShownBattleCastle(cClientResourceBattleInfo& info, cServerResourceBattleData* pCombat);

// The combat maps' placed objects become client objects of the client game
// (CreateMapSprite, CreateMapBuilding); the start-up installs it.
void InstallMapObjectPresenter();

// The one client game; null until the start-up or a test sets it.
extern cClientGame* g_pClientGame;
// Creates the full client game once and keeps it in g_pClientGame (and its
// registry's client battle list in g_pClientBattleList).
cClientGame* CreateClientGame();

// SetKingdomGrannyModelScale.
extern const GSOperatorEntry g_ClientGameFunctions[];
