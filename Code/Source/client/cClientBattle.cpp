/*
 * Ties the client's records of tactical battles to the server objects behind them and keeps the
 * pointers to the battle on show in step. A battle object leads to an info, the info to a client
 * battle, and that to company records, which read their server company live and remember its owner
 * and unit count. CreateClientCompany fills such a record by walking the server company's units,
 * and needs the info's client battle to exist already. On teardown a battle stops being current
 * and leaves its list before it is deleted, because the shared pointers do not own it.
 */
#include "client/cClientBattle.h"

#include <algorithm>
#include <cmath>

#include "battle/cCompanyMoraleIndicator.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCompanyParts.h"
#include "battle/cServerBattleCompanyUnits.h"
#include "battle/cServerBattleGameObject.h"
#include "battle/cUnitTypeDatabase.h"
#include "client/cClientGame.h"
#include "shell/util_Game.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "render/cParticleEmitter.h"
#include "render/cDrawable.h"
#include "render/cModelInstance.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceObjectData.h"

// Neither pointer owns its target. Both can be null, so the code here tests them before following
// them.
cClientBattle* g_pClientBattle = nullptr;
cClientBattleList* g_pClientBattleList = nullptr;

// ---- cClientCompany ---------------------------------------------------------------

cClientCompany::cClientCompany(const cUnitType* pUnitType, int32_t iCompanyID)
    : m_iCompanyId(iCompanyID), m_pUnitType(pUnitType),
      m_iGarrisonKind(pUnitType ? GarrisonKindOf(pUnitType->m_WideName) : kNoGarrison)
{
}

// The markers are raw pointers, so the vector would not free them; the interface soldier goes with
// its unique_ptr.
cClientCompany::~cClientCompany() { DeleteWaypointMarkers(); }

// The default member initialisers run first, so the copy starts with no soldier and no markers
// before the assignment fills in the values.
cClientCompany::cClientCompany(const cClientCompany& other) { *this = other; }

// The target keeps its own soldier and markers. Sharing the marker pointers would make both
// records delete the same emitters.
cClientCompany& cClientCompany::operator=(const cClientCompany& other)
{
    if (this == &other)
        return *this;
    m_pServerCompany = other.m_pServerCompany;
    m_iCompanyId = other.m_iCompanyId;
    m_pUnitType = other.m_pUnitType;
    m_bSelected = other.m_bSelected;
    m_bHighlight = other.m_bHighlight;
    m_iLeaderValue = other.m_iLeaderValue;
    m_iVassalID = other.m_iVassalID;
    m_iGarrisonKind = other.m_iGarrisonKind;
    m_iOwnerPlayerId = other.m_iOwnerPlayerId;
    m_iUnitCount = other.m_iUnitCount;
    m_iOrdering = other.m_iOrdering;
    m_bCanCharge = other.m_bCanCharge;
    m_FormationSwitches = other.m_FormationSwitches;
    return *this;
}

// Matches by substring, so text around the name does not matter: "Elite Garrison Bowmen" gives 4,
// while "Garrison Pikemen" matches no entry and gives 255. The comparison is case-sensitive.
int32_t cClientCompany::GarrisonKindOf(const std::u16string& wideName)
{
    if (wideName.find(u"Garrison") == std::u16string::npos)
        return kNoGarrison;
    struct sKind
    {
        const char16_t* name;
        int32_t kind;
    };
    static constexpr sKind kKinds[] = {
        {u"Garrison Spearmen", 3}, {u"Garrison Bowmen", 4},    {u"Garrison Crossbowmen", 2},
        {u"Garrison Footmen", 5},  {u"Garrison Swordsmen", 1},
    };
    for (const sKind& k : kKinds)
        if (wideName.find(k.name) != std::u16string::npos)
            return k.kind;
    return kOtherGarrison;
}

int32_t cClientCompany::GetOwner() const
{
    // The cached value is mutable so that this const getter can refresh it. Once m_pServerCompany
    // is null, the last owner read is still answered.
    if (m_pServerCompany)
        m_iOwnerPlayerId = m_pServerCompany->m_iPlayerID;
    return m_iOwnerPlayerId;
}

int32_t cClientCompany::GetUnitCount() const
{
    if (m_pServerCompany)
        m_iUnitCount = m_pServerCompany->m_iUnitCount;
    return m_iUnitCount;
}

int32_t cClientCompany::GetMoraleLevel() const
{
    // The fraction is cut off, not rounded: a morale of 79.9 is looked up as 79. A record without
    // a server company counts as morale 0.
    const float morale = m_pServerCompany ? m_pServerCompany->m_fMorale : 0.0f;
    return PercentToIndicatorFrame(cFixed::FromInt(int32_t(std::trunc(morale))));
}

int32_t cClientCompany::GetEngagement() const
{
    return m_pServerCompany ? m_pServerCompany->m_iEngagement : cServerBattleCompany::ENGAGEMENT_NONE;
}

int32_t cClientCompany::GetStrengthPercent() const
{
    return m_pServerCompany ? m_pServerCompany->GetStrengthPercent() : 0;
}

void cClientCompany::GetCommandForTarget(cClientCompany* pTarget, cServerBattleGameObject* pComponent,
                                         const float point[3], int32_t& kind, bool& valid)
{
    // Both outputs are set before the server company is asked, so the caller gets defined values
    // either way. A target record that has no server company is passed on as null, just like a
    // missing target.
    kind = 0;
    valid = true;
    if (m_pServerCompany)
        m_pServerCompany->PreviewOrder(pTarget ? pTarget->m_pServerCompany : nullptr, pComponent, point, kind,
                                       valid);
}

bool cClientCompany::IsMoveCompleted() const { return m_pServerCompany && m_pServerCompany->IsMoveCompleted(); }

void cClientCompany::ClearMoveCompleted()
{
    if (m_pServerCompany)
        m_pServerCompany->SetMoveCompleted(false);
}

namespace
{
// The company of the ID in the battle the view shows, null when none.
const cServerBattleCompany* CurrentBattleCompany(int32_t iCompanyID)
{
    // Searches the stand-alone battle by ID instead of following a record's m_pServerCompany, so
    // it also serves a record that has none.
    const cServerBattle* pBattle = g_pResourceBattleSystem ? g_pResourceBattleSystem->m_pStandAloneBattle : nullptr;
    return pBattle ? pBattle->FindCompany(iCompanyID) : nullptr;
}

// The ground level under a world point: its battle cell's height.
float GroundLevel(float x, float y)
{
    const cServerBattle* pBattle = g_pResourceBattleSystem ? g_pResourceBattleSystem->m_pStandAloneBattle : nullptr;
    const cBattleGrid* pGrid = pBattle ? pBattle->GetBattleGrid() : nullptr;
    const int32_t cx = cBattleGrid::CellOf(x), cy = cBattleGrid::CellOf(y);
    // A point outside the grid, or a missing battle, counts as level 0.
    return pGrid && pGrid->ContainsCell(cx, cy) ? float(pGrid->GetCellHeight(cx, cy)) : 0.0f;
}

// Added when a marker is placed and subtracted again when its line is drawn, so both places must
// use this same value.
constexpr float kMarkerHeight = 5.0f;
constexpr float kWaypointLineColor[4] = {1.0f, 0.988f, 0.7686f, 1.0f};
}  // namespace

void cClientCompany::GetPosition(float& x, float& y) const
{
    // Set first, so that the early return leaves (-1, -1) as the answer.
    x = y = -1.0f;
    const cServerBattleCompany* pCompany = CurrentBattleCompany(m_iCompanyId);
    const cServerBattleUnit* pLead = pCompany ? pCompany->GetLeadUnit() : nullptr;
    if (!pLead)
        return;
    float at[2];
    CompanyUnits::UnitPosition(pLead, at);
    x = at[0];
    y = at[1];
}

int32_t cClientCompany::CountDisabledFormations() const
{
    return int32_t(std::count_if(m_FormationSwitches.begin(), m_FormationSwitches.end(), [](uint8_t b) { return b != 0; }));
}

bool cClientCompany::IsFormationButtonDisabled(int32_t index) const
{
    // An index outside the switches counts as enabled, which covers all buttons while the vector
    // is still empty. The sign is tested before the cast because -1 would become a huge size_t.
    return index >= 0 && size_t(index) < m_FormationSwitches.size() && m_FormationSwitches[size_t(index)] != 0;
}

void cClientCompany::DisableFormation(int32_t index)
{
    // Without a unit type the vector stays empty and the call has no effect. With four formations,
    // the first call with index 2 gives {0, 0, 1, 0}; index 4 would create the switches but set
    // none.
    if (m_FormationSwitches.empty() && m_pUnitType)
        m_FormationSwitches.assign(m_pUnitType->m_Formations.size(), 0);
    if (index >= 0 && size_t(index) < m_FormationSwitches.size())
        m_FormationSwitches[size_t(index)] = 1;
}

void cClientCompany::EnableFormation(int32_t index)
{
    // Does not create the switches, since an empty vector already means that no button is
    // disabled.
    if (index >= 0 && size_t(index) < m_FormationSwitches.size())
        m_FormationSwitches[size_t(index)] = 0;
}

int32_t cClientCompany::FindFormationButton(int32_t iFormation) const
{
    if (!m_pUnitType)
        return -1;
    // The answer is a position, as the other formation methods expect, not the code itself: with
    // codes {5, 2, 9}, looking for 9 gives 2 and looking for 7 gives -1.
    const std::vector<int32_t>& codes = m_pUnitType->m_Formations;
    const auto it = std::find(codes.begin(), codes.end(), iFormation);
    return it == codes.end() ? -1 : int32_t(it - codes.begin());
}

void cClientCompany::SetInterfaceSoldier(cClientGameObject* pSoldier)
{
    if (pSoldier && pSoldier->m_pGraphic)
        if (cModelInstance* pInstance = pSoldier->m_pGraphic->GetModelInstance())
            pInstance->SetPosition(0.0f, 0.0f, 0.0f);
    // Takes ownership and deletes the soldier held before, so the same pointer must not be passed
    // twice. An object without a graphic or model instance is taken too, just not moved.
    m_pInterfaceSoldier.reset(pSoldier);
}

void cClientCompany::UpdateWaypointMarkers()
{
    // The flag is what triggers a rebuild; a path that changes without it keeps the old markers. A
    // true answer also proves that m_pServerCompany is set, so the block below can use it
    // unchecked.
    if (IsMoveCompleted())
    {
        // Cleared at once, otherwise the markers would be deleted and made again every frame.
        ClearMoveCompleted();
        DeleteWaypointMarkers();
        // The path's destination, then the targets of the queued orders.
        if (const cCompanyPath* pPath = m_pServerCompany->m_pPath.get())
        {
            cCompanyPath::Iterator it(*pPath, m_pServerCompany->m_pOrderQueue.get());
            for (float p[2]; it.Next(p);)
                if (cParticleEmitter* pEmitter = g_ParticleEmitterList.AddEmitter(
                        u"DownArrow", D3DXVECTOR3(p[0], p[1], GroundLevel(p[0], p[1]) + kMarkerHeight), false))
                    m_WaypointMarkers.push_back(pEmitter);
        }
    }
    // Outside the block because emitters and lines have to be submitted again on each call, not
    // just after a rebuild.
    DrawWaypointLines();
}

void cClientCompany::DrawWaypointLines()
{
    const cServerBattleUnit* pLead = m_pServerCompany ? m_pServerCompany->GetLeadUnit() : nullptr;
    // Without a lead unit the markers are not drawn either, but they are kept for a later frame.
    if (!pLead)
        return;
    for (cParticleEmitter* pEmitter : m_WaypointMarkers)
        g_ParticleEmitterList.SubmitEmitter(pEmitter);
    if (m_WaypointMarkers.empty())
        return;
    float at[2];
    CompanyUnits::UnitPosition(pLead, at);
    cVector3f from(at[0], at[1], GroundLevel(at[0], at[1]));
    cDrawableImp draw;
    for (const cParticleEmitter* pEmitter : m_WaypointMarkers)
    {
        // An emitter without data has no position, so it is skipped and the next line starts from
        // the last point reached.
        if (!pEmitter->m_pData)
            continue;
        const D3DXVECTOR3& p = pEmitter->m_pData->m_vPosition;
        // Lowers the end point from the marker back to the ground: a marker at height 8 stands
        // over ground level 3.
        const cVector3f to(p.x, p.y, p.z - kMarkerHeight);
        draw.DrawLine(&from, &to, kWaypointLineColor);
        // Chains the segments: with two markers, one line runs from the lead unit to the first and
        // another from the first to the second.
        from = to;
    }
}

void cClientCompany::DeleteWaypointMarkers()
{
    for (cParticleEmitter* pEmitter : m_WaypointMarkers)
        delete pEmitter;
    // Emptied after the deletes, so that a later call, such as the destructor's, does not free the
    // same emitters again.
    m_WaypointMarkers.clear();
}

// ---- cClientBattle ----------------------------------------------------------------

cClientBattle::cClientBattle(int32_t iBattleID) : m_iBattleID(iBattleID)
{
    m_AddedCompanies.SetGrowStep(kAddedCompanyGrowStep);
}

cClientBattle::~cClientBattle()
{
    // Only the entries for added companies need deleting by hand. The company records go with
    // m_OwnedCompanies, and the server objects in m_Objects are not owned.
    for (cClientAddedCompany* pRecord : m_AddedCompanies)
        delete pRecord;
}

cClientCompany* cClientBattle::CreateCompany(const cUnitType* pUnitType, int32_t iCompanyID)
{
    return AdoptCompany(std::make_unique<cClientCompany>(pUnitType, iCompanyID));
}

cClientCompany* cClientBattle::AdoptCompany(std::unique_ptr<cClientCompany> pCompany)
{
    // Taken before the move, which leaves pCompany null.
    cClientCompany* p = pCompany.get();
    if (!p)
        return nullptr;
    m_OwnedCompanies.push_back(std::move(pCompany));
    // Two lists hold the same records: m_OwnedCompanies frees them and stays in creation order,
    // while m_Companies is searched and has the newest first. After adopting A and then B they
    // read A, B and B, A.
    m_Companies.insert(m_Companies.begin(), p);
    return p;
}

cClientCompany* cClientBattle::FindCompany(int32_t iCompanyID) const
{
    // Where two records share an ID, the newer one is found, because it stands nearer the head.
    for (cClientCompany* p : m_Companies)
        if (p && p->m_iCompanyId == iCompanyID)
            return p;
    return nullptr;
}

void cClientBattle::AddCompany(cServerBattleCompany* pCompany, const cUnitType* pUnitType,
                               const cUnitType* pLeaderType, int32_t iLeaderValue)
{
    // The values follow the member order of cClientAddedCompany, which differs from this
    // function's parameter order. Changing the struct's order means changing this line.
    auto* pRecord = new cClientAddedCompany{pUnitType, pLeaderType, pCompany, iLeaderValue};
    // If the array cannot take the entry, the entry is freed and the company is not recorded; the
    // caller is not told.
    if (!m_AddedCompanies.Add(pRecord))
        delete pRecord;
}

// ---- cClientGame's list of client battles ------------------------------------------

cClientBattle* cClientGame::CreateClientBattle(int32_t iBattleID)
{
    // No check is made for an existing battle with this ID. A second one goes to the head and
    // hides the first from FindClientBattle.
    auto* pBattle = new cClientBattle(iBattleID);
    pBattle->m_pNext = m_pClientBattles;
    m_pClientBattles = pBattle;
    return pBattle;
}

cClientBattle* cClientGame::FindClientBattle(int32_t iBattleID) const
{
    for (cClientBattle* p = m_pClientBattles; p; p = p->m_pNext)
        if (p->m_iBattleID == iBattleID)
            return p;
    return nullptr;
}

void cClientGame::DeleteClientBattle(cClientBattle* pBattle)
{
    if (!pBattle)
        return;
    // Walks the links rather than the nodes, so removing the head needs no special case. A battle
    // that is not in the list is still deleted below.
    for (cClientBattle** pp = &m_pClientBattles; *pp; pp = &(*pp)->m_pNext)
        if (*pp == pBattle)
        {
            *pp = pBattle->m_pNext;
            break;
        }
    // The shared pointers are cleared before the delete. An info that holds this battle has to
    // drop its own pointer, as the destructor of cClientResourceBattleInfo does.
    if (g_pClientBattleList && g_pClientBattleList->m_pCurrentBattle == pBattle)
        g_pClientBattleList->m_pCurrentBattle = nullptr;
    if (g_pClientBattle == pBattle)
        g_pClientBattle = nullptr;
    delete pBattle;
}

// ---- cClientResourceBattleInfo -----------------------------------------------------

cClientResourceBattleInfo::~cClientResourceBattleInfo()
{
    // A battle being shown is shown no longer.
    if (g_pClientBattleList && g_pClientBattleList->m_pCurrentInfo == this)
        g_pClientBattleList->SetCurrentBattle(static_cast<cClientResourceBattleInfo*>(nullptr));
    // The client objects go before the client battle, and both go only after the info has stopped
    // being current.
    m_Units.DeleteAll();
    m_Statics.DeleteAll();
    if (g_pClientGame)
        g_pClientGame->DeleteClientBattle(m_pClientBattle);
    else
    {
        // With no client game to do it, the global is cleared here before the battle is freed. A
        // null m_pClientBattle passes through harmlessly.
        if (g_pClientBattle == m_pClientBattle)
            g_pClientBattle = nullptr;
        delete m_pClientBattle;
    }
    m_pClientBattle = nullptr;
}

cClientBattle* cClientResourceBattleInfo::CreateClientBattle(int32_t iBattleID)
{
    // Later calls answer the first battle and ignore their iBattleID. Without a client game the
    // battle is in no list, and this info alone frees it.
    if (!m_pClientBattle)
        m_pClientBattle = g_pClientGame ? g_pClientGame->CreateClientBattle(iBattleID) : new cClientBattle(iBattleID);
    return m_pClientBattle;
}

// ---- cClientBattleList -------------------------------------------------------------

namespace
{
int32_t CombatIDOf(const cClientResourceBattleObject* pObject)
{
    // Objects without a combat or without data answer -1, so a search for any other ID passes over
    // them.
    const cServerResourceObject* pServer = pObject ? pObject->GetServerObject() : nullptr;
    return pServer && pServer->HasData() ? pServer->GetData().GetID() : -1;
}
}  // namespace

void cClientBattleList::Clear()
{
    // The cast picks the overload: a bare nullptr would fit both the object and the info version
    // and not compile. This version also clears m_pCurrentObject.
    SetCurrentBattle(static_cast<cClientResourceBattleObject*>(nullptr));
    // Each object is unlinked before it goes, so its destructor finds the
    // list without it.
    while (cPtrListNode<cClientResourceBattleObject*>* pNode = m_BattleObjects.Head())
    {
        // The object is read out before RemoveNode, as the node must not be used afterwards. The
        // loop starts from the head each time for the same reason.
        cClientResourceBattleObject* pObject = pNode->item;
        m_BattleObjects.RemoveNode(pNode);
        delete pObject;
    }
}

void cClientBattleList::Rebuild()
{
    Clear();
    if (!g_pResourceBattleSystem)
        return;
    // A combat without data has no ID to find it by and is skipped. Should two combats share an
    // ID, the second finds the first's object and no duplicate is made.
    for (const auto& pCombat : g_pResourceBattleSystem->GetCombats())
        if (pCombat && pCombat->HasData())
            FindOrCreateBattleObject(pCombat->GetData().GetID());
}

void cClientBattleList::SetCurrentBattle(cClientResourceBattleObject* pObject)
{
    // The object is stored here and the rest is left to the info overload, so a null object clears
    // all four pointers.
    m_pCurrentObject = pObject;
    SetCurrentBattle(pObject ? pObject->GetBattleInfo() : nullptr);
}

void cClientBattleList::SetCurrentBattle(cClientResourceBattleInfo* pInfo)
{
    // m_pCurrentObject is left as it was, since a battle shown through its info alone need not
    // have an object. The global is set from the member so that the two agree.
    m_pCurrentInfo = pInfo;
    m_pCurrentBattle = pInfo ? pInfo->GetClientBattle() : nullptr;
    g_pClientBattle = m_pCurrentBattle;
}

cClientResourceBattleObject* cClientBattleList::FindBattleObject(int32_t iCombatID) const
{
    for (const auto* pNode = m_BattleObjects.Head(); pNode; pNode = pNode->next)
        if (CombatIDOf(pNode->item) == iCombatID)
            return pNode->item;
    return nullptr;
}

cClientResourceBattleObject* cClientBattleList::FindOrCreateBattleObject(int32_t iCombatID)
{
    if (cClientResourceBattleObject* pObject = FindBattleObject(iCombatID))
        return pObject;
    return CreateBattleObject(iCombatID);
}

cClientResourceBattleObject* cClientBattleList::CreateBattleObject(int32_t iCombatID)
{
    // A missing combat does not stop the creation; the object is then made with a null combat. No
    // search for an existing object happens here, which is what FindOrCreateBattleObject adds.
    cServerResourceBattleObject* pCombat =
        g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombatObject(iCombatID) : nullptr;
    auto* pObject = new cClientResourceBattleObject(pCombat, new cClientResourceBattleInfo);
    if (!m_BattleObjects.PushBack(pObject))
    {
        delete pObject;
        return nullptr;
    }
    // Linked only after the list has accepted the object, so a failed PushBack leaves the combat
    // without a pointer to a deleted one.
    if (pCombat)
        pCombat->m_pClientObject = pObject;
    return pObject;
}

void cClientBattleList::RemoveBattleObject(int32_t iCombatID)
{
    for (auto* pNode = m_BattleObjects.Head(); pNode; pNode = pNode->next)
        if (CombatIDOf(pNode->item) == iCombatID)
        {
            cClientResourceBattleObject* pObject = pNode->item;
            m_BattleObjects.RemoveNode(pNode);
            delete pObject;
            // Returning at once matters: pNode has been removed, so the loop must not go on to
            // read its next pointer.
            return;
        }
}

void cClientBattleList::ForgetBattleObject(cClientResourceBattleObject* pObject)
{
    m_BattleObjects.Remove(pObject);
    // Being current is checked separately from being listed, because Clear and RemoveBattleObject
    // unlink an object before deleting it.
    if (m_pCurrentObject == pObject)
        SetCurrentBattle(static_cast<cClientResourceBattleObject*>(nullptr));
}

int32_t cClientBattleList::GetCount() const { return m_BattleObjects.Count(); }

// ---- the client side of a company ---------------------------------------------------

cClientCompany* CreateClientCompany(cClientGame* pGame, cClientResourceBattleInfo* pInfo,
                                    cServerBattleCompany* pCompany, const cUnitType* pUnitType,
                                    const cUnitType* pLeaderType, int32_t iLeaderValue, int32_t iVassalID)
{
    cClientBattle* pBattle = pInfo ? pInfo->GetClientBattle() : nullptr;
    if (!pCompany || !pBattle)
        return nullptr;
    // Only the local player's companies get a soldier for the interface.
    const bool local = pCompany->GetPlayerID() == gGame.m_User.m_iPlayerID;
    // The units are gathered first because the record they will point to is not made until after
    // the walk.
    std::vector<cServerBattleGameObject*> units;
    cClientGameObject* pInterfaceSoldier = nullptr;
    for (cServerBattleUnit* pUnit = pCompany->GetFirstUnit(); pUnit; pUnit = CompanyUnits::NextInCompany(pUnit))
    {
        cServerBattleGameObject* pObject = CompanyUnits::AsObject(pUnit);
        // Units that do not belong to this company are passed over, so they get neither a client
        // object nor a link to the record.
        if (!pObject || CompanyUnits::CompanyOf(pObject) != pCompany)
            continue;
        units.push_back(pObject);
        // Without a client game nothing visible is made, but the units still count and the record
        // is still created.
        if (!pGame)
            continue;
        if (pUnitType && pUnitType->m_Stats.m_iBasicType >= BASIC_CAULDRON)
        {
            pGame->CreateSiegeWeapon(pUnit, pInfo, pUnitType);
            // Skips the soldier code, so a siege company ends up with no interface soldier.
            continue;
        }
        // The knight gets the leader type when one is given; otherwise he uses the company's unit
        // type like the rest.
        const cUnitType* pType = pUnit == pCompany->GetKnight() && pLeaderType ? pLeaderType : pUnitType;
        pGame->CreateSoldier(pUnit, &pInfo->m_Units, pType);
        // Tried for each soldier until one is made, so normally the first soldier supplies it. It
        // uses the company's type even if that soldier is the knight.
        if (local && !pInterfaceSoldier)
            pInterfaceSoldier = pGame->CreateInterfaceSoldier(pUnit, pUnitType);
    }
    // The record is what the interface reads, and its units what the cursor
    // picks among.
    cClientCompany* pRecord = pBattle->CreateCompany(pUnitType, pCompany->m_iCompanyID);
    for (cServerBattleGameObject* pObject : units)
    {
        pObject->m_pCompany = pRecord;
        pBattle->m_Objects.push_back(pObject);
    }
    pRecord->m_iLeaderValue = iLeaderValue;
    pRecord->m_pServerCompany = pCompany;
    pRecord->m_iVassalID = iVassalID;
    // Both getters are called for their side effect of filling the cached owner and unit count.
    // They must come after m_pServerCompany is set, or the caches would keep -1 and 0.
    pRecord->GetOwner();
    pRecord->GetUnitCount();
    // The record takes ownership here; null is fine and means no soldier.
    pRecord->SetInterfaceSoldier(pInterfaceSoldier);
    return pRecord;
}

void CreateAddedClientCompanies(cClientGame* pGame, cClientResourceBattleInfo& info)
{
    if (info.m_bCompaniesCreated)
        return;
    // Each new record goes to the head of the company list, so the company added last ends up
    // first. The -1 says that no vassal is attached.
    if (cClientBattle* pBattle = info.GetClientBattle())
        for (const cClientAddedCompany* pRecord : pBattle->GetAddedCompanies())
            CreateClientCompany(pGame, &info, pRecord->m_pServerCompany, pRecord->m_pUnitType,
                                pRecord->m_pLeaderType, pRecord->m_iLeaderValue, -1);
    // Set even when the info had no client battle, so this function does its work at most once per
    // info.
    info.m_bCompaniesCreated = 1;
}
