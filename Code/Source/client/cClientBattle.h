// The client side's records of tactical battles.
//
// cClientBattleList (one, inside the client object registry, reached through
// g_pClientBattleList) owns one cClientResourceBattleObject per combat of the
// resource level and knows the battle being shown: that object, its
// cClientResourceBattleInfo and the info's cClientBattle (g_pClientBattle
// follows the last). The info owns the client objects of the battle (units;
// objects that stand still) and the client battle; the client game keeps
// every cClientBattle in its list (newest first). A cClientBattle holds the
// battle's company records (cClientCompany, newest first), ten selection
// groups and the companies added after the battle opened, which get their
// client side when the battle is first shown.
//
// The interface reads a company through its record: the owner, the men, the
// morale and engagement, the formation buttons the scenario has switched
// off, the markers of its path. Lookups answer null when nothing matches.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "client/cClientObjectList.h"
#include "core/cDynArray.h"
#include "core/cPtrList.h"

class cClientGame;
class cClientGameObject;
class cClientResourceBattleObject;
class cParticleEmitter;
class cServerBattleCompany;
class cServerBattleGameObject;
class cUnitType;

class cClientCompany
{
public:
    // The garrison kinds a unit type's wide name gives.
    static constexpr int32_t kNoGarrison = -1;
    static constexpr int32_t kOtherGarrison = 255;

    cClientCompany() = default;
    // The record of the company with that ID, of that unit type.
    cClientCompany(const cUnitType* pUnitType, int32_t iCompanyID);
    virtual ~cClientCompany();
    // A copy takes the record's values and its formation switches; the
    // interface soldier and the path markers stay with the original.
    cClientCompany(const cClientCompany& other);
    cClientCompany& operator=(const cClientCompany& other);

    // The command a right click would give the company at the target (a
    // company or null, a castle component or null, the game point): kind
    // 0..16 and whether it is possible, as the server company previews it.
    // Without a server company: kind 0, possible.
    virtual void GetCommandForTarget(cClientCompany* pTarget, cServerBattleGameObject* pComponent,
                                     const float point[3], int32_t& kind, bool& valid);

    // ---- what the battle interface reads of the server company
    // The owner and the living units (the record's own values while it has no
    // server company; reading refreshes them).
    int32_t GetOwner() const;
    int32_t GetUnitCount() const;
    // The morale indicator's frame for the morale as a whole percentage.
    int32_t GetMoraleLevel() const;
    // -1 none, 0 in melee, 1 under fire, 2 holding, 3 routing or resting.
    int32_t GetEngagement() const;
    int32_t GetStrengthPercent() const;
    bool IsMoveCompleted() const;
    void ClearMoveCompleted();
    // (x, y) of the company's lead unit in the current battle; (-1, -1) when
    // the battle, the company or the lead unit is missing.
    void GetPosition(float& x, float& y) const;

    // ---- formation buttons: one switch per formation of the unit type, made
    // on the first DisableFormation; set means the button is disabled.
    int32_t CountDisabledFormations() const;
    bool IsFormationButtonDisabled(int32_t index) const;
    void DisableFormation(int32_t index);
    void EnableFormation(int32_t index);
    // The index of the formation code among the unit type's, -1 when it has none.
    int32_t FindFormationButton(int32_t iFormation) const;

    // The soldier shown in the interface (owned; null for none). Its model
    // stands at (0, 0, 0).
    void SetInterfaceSoldier(cClientGameObject* pSoldier);
    cClientGameObject* GetInterfaceSoldier() const { return m_pInterfaceSoldier.get(); }
    // Every frame for a selected company of the local player: after a move
    // completed its markers go; then one "DownArrow" per point of its path.
    void UpdateWaypointMarkers();
    int32_t GetWaypointMarkerCount() const { return int32_t(m_WaypointMarkers.size()); }

    // 3 "Garrison Spearmen", 4 "Garrison Bowmen", 2 "Garrison Crossbowmen", 5
    // "Garrison Footmen", 1 "Garrison Swordsmen" (in this order), 255 another
    // name with "Garrison", -1 one without.
    static int32_t GarrisonKindOf(const std::u16string& wideName);

    cServerBattleCompany* m_pServerCompany = nullptr;  // not owned
    int32_t m_iCompanyId = -1;
    const cUnitType* m_pUnitType = nullptr;
    bool m_bSelected = false;
    bool m_bHighlight = false;  // the mouse is over one of its units
    int32_t m_iLeaderValue = 0;
    int32_t m_iVassalID = -1;   // the vassal whose troops a scenario company is
    int32_t m_iGarrisonKind = kNoGarrison;
    // The owner and the living units as last read (what the combat map's
    // orders and selection count).
    mutable int32_t m_iOwnerPlayerId = -1;
    mutable int32_t m_iUnitCount = 0;
    int32_t m_iOrdering = 0;  // the ordering value the cursor compares
    bool m_bCanCharge = false;

private:
    void DeleteWaypointMarkers();
    // The markers go to this frame's drawing, with lines from the lead unit
    // through each of them.
    void DrawWaypointLines();

    std::vector<uint8_t> m_FormationSwitches;  // empty until the first switch
    std::vector<cParticleEmitter*> m_WaypointMarkers;  // owned
    std::unique_ptr<cClientGameObject> m_pInterfaceSoldier;
};

// A company added to the battle after it opened, given its client side when
// the battle is first shown.
struct cClientAddedCompany
{
    const cUnitType* m_pUnitType = nullptr;
    const cUnitType* m_pLeaderType = nullptr;
    cServerBattleCompany* m_pServerCompany = nullptr;
    int32_t m_iLeaderValue = 0;
};

class cClientBattle
{
public:
    static constexpr int32_t kSelectionGroups = 10;
    static constexpr int32_t kAddedCompanyGrowStep = 4;

    explicit cClientBattle(int32_t iBattleID = -1);
    ~cClientBattle();
    cClientBattle(const cClientBattle&) = delete;
    cClientBattle& operator=(const cClientBattle&) = delete;

    // A new record at the head of the company list (owned by the battle).
    cClientCompany* CreateCompany(const cUnitType* pUnitType, int32_t iCompanyID);
    // A record made elsewhere, put at the head of the list and owned.
    cClientCompany* AdoptCompany(std::unique_ptr<cClientCompany> pCompany);
    // The first record from the head with the ID; null when none.
    cClientCompany* FindCompany(int32_t iCompanyID) const;
    // Records a company added after the battle opened.
    void AddCompany(cServerBattleCompany* pCompany, const cUnitType* pUnitType, const cUnitType* pLeaderType,
                    int32_t iLeaderValue);
    const cDynArray<cClientAddedCompany*>& GetAddedCompanies() const { return m_AddedCompanies; }

    cClientBattle* m_pNext = nullptr;  // the client game's list
    int32_t m_iBattleID = -1;
    // The company list, newest first.
    std::vector<cClientCompany*> m_Companies;
    // The battle's units the interface picks among.
    std::vector<cServerBattleGameObject*> m_Objects;
    cDynArray<int32_t> m_Groups[kSelectionGroups];

private:
    std::vector<std::unique_ptr<cClientCompany>> m_OwnedCompanies;
    cDynArray<cClientAddedCompany*> m_AddedCompanies;  // each owned
};

// The client's current battle (the battle list's); null when none.
extern cClientBattle* g_pClientBattle;

// The client side of a resource-level combat, owned by its battle object:
// the two lists of the battle's client objects (units; castle components and
// buildings), whose objects it deletes with itself, and the client battle.
class cClientResourceBattleInfo
{
public:
    cClientResourceBattleInfo() = default;
    ~cClientResourceBattleInfo();
    cClientResourceBattleInfo(const cClientResourceBattleInfo&) = delete;
    cClientResourceBattleInfo& operator=(const cClientResourceBattleInfo&) = delete;

    cClientObjectList m_Units;
    cClientObjectList m_Statics;
    // Set once the combat map's objects became client objects.
    uint8_t m_bMapObjectsPlaced = 0;
    // Set once the companies added before the battle was first shown got
    // their client side.
    uint8_t m_bCompaniesCreated = 0;

    // The client battle of the tactical battle with that ID, made through the
    // client game (kept by the info alone when there is none); the one made
    // before when there is one.
    cClientBattle* CreateClientBattle(int32_t iBattleID);
    cClientBattle* GetClientBattle() const { return m_pClientBattle; }

private:
    cClientBattle* m_pClientBattle = nullptr;
};

// The battle objects of the combats of the resource level, owned, in list order.
class cClientBattleList
{
public:
    cClientBattleList() = default;
    ~cClientBattleList() { Clear(); }
    cClientBattleList(const cClientBattleList&) = delete;
    cClientBattleList& operator=(const cClientBattleList&) = delete;

    // Deletes every battle object; nothing is current.
    void Clear();
    // Clear, then a battle object for every combat of the resource level.
    void Rebuild();
    // Shows the object's battle: the object, its info and the info's client
    // battle become current (each null after a null one); g_pClientBattle follows.
    void SetCurrentBattle(cClientResourceBattleObject* pObject);
    // The same for a battle without a combat (a battle scenario's).
    void SetCurrentBattle(cClientResourceBattleInfo* pInfo);
    // The first battle object whose combat has that ID; null when none.
    cClientResourceBattleObject* FindBattleObject(int32_t iCombatID) const;
    cClientResourceBattleObject* FindOrCreateBattleObject(int32_t iCombatID);
    // A new battle object with an empty info for the combat (null when there
    // is none), appended; the combat gets it as its client object.
    cClientResourceBattleObject* CreateBattleObject(int32_t iCombatID);
    // Unlinks and deletes the first battle object of the combat.
    void RemoveBattleObject(int32_t iCombatID);
    // A battle object being deleted leaves the list (and stops being current).
    void ForgetBattleObject(cClientResourceBattleObject* pObject);
    int32_t GetCount() const;

    cClientResourceBattleObject* m_pCurrentObject = nullptr;
    cClientResourceBattleInfo* m_pCurrentInfo = nullptr;
    cClientBattle* m_pCurrentBattle = nullptr;

private:
    cPtrList<cClientResourceBattleObject*> m_BattleObjects;
};

// The registry's client battle list, published at start-up.
extern cClientBattleList* g_pClientBattleList;

// Gives a server company its client side in the battle of the info: the
// record at the head of the info's client battle with its server company,
// leader value and vassal ID. Nothing without a server company or a client
// battle. Answers the record.
cClientCompany* CreateClientCompany(cClientGame* pGame, cClientResourceBattleInfo* pInfo,
                                    cServerBattleCompany* pCompany, const cUnitType* pUnitType,
                                    const cUnitType* pLeaderType, int32_t iLeaderValue, int32_t iVassalID);
// The first time a battle is shown: every added company gets its client side.
void CreateAddedClientCompanies(cClientGame* pGame, cClientResourceBattleInfo& info);
