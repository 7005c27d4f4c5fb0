// The request handlers of the server game. Each takes IDs, never pointers,
// and does nothing when an ID names no object. The army orders forward to the
// army's AI or data; the vassal assignment answers its refusal codes 1..5 in
// the order of its checks; calls to arms raise fief knights and send kept
// armies out; a detach list moves every listed knight or none; the castle
// requests start construction or repair; only the victory candidate's yes ends
// the game. Hires, releases and targets go to the mercenary system (a target
// not taken is told back), ransom choices and answers to the ransom system;
// combats keep their least behaviour until that system takes them.
#include "resource/cServerGame.h"

#include <algorithm>
#include <vector>

#include "battle/cAutoDeploymentManager.h"
#include "battle/cServerBattle.h"
#include "editors/cCastleLayoutList.h"
#include "resource/cServerCombatMap.h"
#include "houses/cAgreementSystem.h"
#include "houses/cPlayerList.h"
#include "houses/cRegion.h"
#include "houses/cVassalSystem.h"
#include "interface/AgreementRefusal.h"
#include "net/cMessageSystem.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cMercenary.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceSystems.h"
#include "resource/cServerResourceLevel.h"
#include "shell/util_Game.h"

namespace
{
// The army of a request's ID, or null.
cServerResourceArmy* HandlerArmy(int32_t id)
{
    return g_pServerArmyList ? g_pServerArmyList->GetArmy(id) : nullptr;
}
cServerResourceArmyAI* HandlerArmyAI(int32_t id)
{
    cServerResourceArmy* army = HandlerArmy(id);
    return army ? army->GetArmyAI() : nullptr;
}
// The vassal of a request's ID (unknown IDs name none).
cVassal* HandlerVassal(int32_t id) { return g_pVassalSystem ? g_pVassalSystem->FindVassal(id) : nullptr; }
// The knight of a vassal, or null.
cKnight* HandlerVassalKnight(const cVassal* vassal)
{
    return vassal && vassal->m_iKnightID != -1 ? GetKnightList().FindKnight(vassal->m_iKnightID) : nullptr;
}
// The vassal's mercenary record, or null.
cMercenary* HandlerMercenaryOf(const cVassal* vassal)
{
    return vassal && vassal->m_iMercenaryID != -1 && g_pMercenarySystem
               ? g_pMercenarySystem->FindMercenaryByID(vassal->m_iMercenaryID)
               : nullptr;
}
// An order that answers nothing: true once the army's AI has it.
bool HandlerOrderToParcel(int32_t army, void (cServerResourceArmyAI::*order)(int32_t), int32_t parcel)
{
    cServerResourceArmyAI* ai = HandlerArmyAI(army);
    if (!ai)
        return false;
    (ai->*order)(parcel);
    return true;
}
// A switch of the army's data: true once it is set.
bool HandlerSwitch(int32_t army, void (cServerResourceArmyData::*set)(bool), bool on)
{
    cServerResourceArmy* a = HandlerArmy(army);
    if (!a)
        return false;
    (a->GetArmyData().*set)(on);
    return true;
}
// The lord's army stands on the parcel (set beside the enemy-army flag).
constexpr uint32_t kHandlerLordArmyOnParcel = 0x20;

// Sets a castle to build the entry's layout at that layout's price, or to its
// repair at the repair's price when there is no entry; an entry without a
// layout (an unknown name or ID) asks for nothing. False when nothing started.
bool StartCastleWork(cServerResourceCastleParcel& castle, const cCastleLayoutEntry* entry)
{
    if (!entry)
    {
        castle.StartConstruction(0, castle.GetRepairCost());
        return true;
    }
    if (!entry->m_pLayout)
        return false;
    castle.StartConstruction(entry->m_iID, castle.GetLayoutCost(*entry));
    return true;
}
}  // namespace

bool cServerGame::ProcessMessageArmyAttackParcel(int32_t army, int32_t parcel)
{
    cServerResourceArmyAI* ai = HandlerArmyAI(army);
    return ai && ai->OrderAttackParcel(parcel);
}
bool cServerGame::ProcessMessageArmyAttackArmy(int32_t army, int32_t target)
{
    cServerResourceArmyAI* ai = HandlerArmyAI(army);
    return ai && ai->OrderAttackArmy(target);
}
bool cServerGame::ProcessMessageArmyMerge(int32_t army, int32_t target)
{
    cServerResourceArmyAI* ai = HandlerArmyAI(army);
    return ai && ai->OrderMergeArmy(target);
}
bool cServerGame::ProcessMessageArmySplit(int32_t army)
{
    cServerResourceArmyAI* ai = HandlerArmyAI(army);
    if (!ai)
        return false;
    ai->SplitArmy();
    return true;
}
bool cServerGame::ProcessMessageArmyRaze(int32_t army, int32_t parcel)
{
    return HandlerOrderToParcel(army, &cServerResourceArmyAI::OrderRazeParcel, parcel);
}
bool cServerGame::ProcessMessageArmyMoveToParcel(int32_t army, int32_t parcel)
{
    return HandlerOrderToParcel(army, &cServerResourceArmyAI::OrderMoveToParcel, parcel);
}
bool cServerGame::ProcessMessageArmySeaTravelToParcel(int32_t army, int32_t parcel)
{
    return HandlerOrderToParcel(army, &cServerResourceArmyAI::OrderSeaTravelToParcel, parcel);
}
bool cServerGame::ProcessMessageShipToParcel(int32_t army, int32_t parcel)
{
    return HandlerOrderToParcel(army, &cServerResourceArmyAI::OrderShipToParcel, parcel);
}
bool cServerGame::ProcessMessageArmySeaTravelTo(int32_t army, int32_t x, int32_t y)
{
    cServerResourceArmyAI* ai = HandlerArmyAI(army);
    if (!ai)
        return false;
    ai->OrderSeaTravelTo(x, y);
    return true;
}
bool cServerGame::ProcessMessageArmyForcedMarch(int32_t army, bool on)
{
    return HandlerSwitch(army, &cServerResourceArmyData::SetForcedMarch, on);
}
bool cServerGame::ProcessMessageArmyPillage(int32_t army, bool on)
{
    return HandlerSwitch(army, &cServerResourceArmyData::SetPillaging, on);
}
cServerResourceArmyData* cServerGame::ProcessMessageSetArmyAIControl(int32_t army, int32_t control)
{
    cServerResourceArmy* a = HandlerArmy(army);
    if (!a)
        return nullptr;
    a->GetArmyData().m_iAIControl = control;
    return &a->GetArmyData();
}
bool cServerGame::ProcessMessageArmyMove(int32_t army, int32_t x, int32_t y)
{
    cServerResourceArmy* a = HandlerArmy(army);
    if (!a || !a->GetArmyData().IsCommandable())
        return false;
    a->GetArmyAI()->CancelOrders();
    a->GetArmyAI()->OrderMove(x, y);
    return true;
}
bool cServerGame::ProcessMessageStartCastleConstruction(int32_t parcel, int32_t layout, int32_t /*cost*/)
{
    // The price comes from the layout (or the repair), never from the request.
    auto* castle = dynamic_cast<cServerResourceCastleParcel*>(GetResourceLevel().m_Parcels.GetParcel(parcel));
    if (!castle)
        return false;
    if (layout == 0)
        return StartCastleWork(*castle, nullptr);
    return StartCastleWork(*castle, &cCastleLayoutList::Get().FindByID(layout));
}

int32_t cServerGame::ProcessMessageAssignVassal(int32_t player, int32_t parcel, int32_t vassal)
{
    const auto refuse = [&](int32_t code, const char* because) {
        VassalLog("iPlayerID = %d can't assign VassalID = %d to iParcelID = %d because %s\n", player, vassal, parcel,
                  because);
        return code;
    };
    if (vassal != -1)
    {
        cVassal* v = HandlerVassal(vassal);
        if (!v || v->m_iPlayerID != player)
            return refuse(5, "this player is not a vassal owner #1");
        cPlayer* house = gGame.m_PlayerList.GetPlayer(player);
        if (!house || !house->HasUnassignedVassal(v))
            return refuse(5, "this player is not a vassal owner #2");
    }
    cServerResourceParcel* p = GetResourceLevel().m_Parcels.GetParcel(parcel);
    if (!p || p->GetControllingPlayerID() != player)
        return refuse(1, "this player has no right (not region lord or conquerer)");
    const uint32_t flags = p->GetParcelData().m_uFlags;
    if (flags & cServerResourceParcelData::FLAG_RAZED)
        return refuse(2, "this parcel is razed");
    const bool occupierOfEstate = p->IsEstate() && p->m_pRegion && p->m_pRegion->m_iOccupier == player;
    if ((flags & cServerResourceParcelData::FLAG_OCCUPIED) || (occupierOfEstate && (flags & kHandlerLordArmyOnParcel)))
    {
        if (!g_pServerArmyList || !g_pServerArmyList->IsPlayerDominantOnParcel(player, parcel, false))
            return refuse(3, "enemy occupied this parcel");
    }
    else if (p->GetVassal() != -1 && !occupierOfEstate)
    {
        const cKnight* knight = HandlerVassalKnight(HandlerVassal(p->GetVassal()));
        const cServerResourceArmyData* army = knight ? knight->GetData().GetArmy() : nullptr;
        if (army && army->IsInCombat())
            return refuse(4, "the knight of this parcel is in combat");
    }
    GetResourceLevel().m_Parcels.AssignVassal(parcel, vassal, 0);
    return 0;
}

void cServerGame::ProcessMessageCallToArms(int32_t parcel, int32_t x, int32_t y)
{
    cServerResourceParcel* p = GetResourceLevel().m_Parcels.GetParcel(parcel);
    if (cServerResourceFief* fief = p && p->IsFree() ? p->GetFief() : nullptr)
        fief->CallToArms(x, y, x, y);
}

void cServerGame::ProcessMessageBatchCallToArms(int32_t count, const int32_t* parcels, int32_t x, int32_t y)
{
    if (!parcels)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        const int32_t id = parcels[i];
        cServerResourceParcel* p = GetResourceLevel().m_Parcels.GetParcel(id);
        if (!p || !p->IsFree())
            continue;
        if (cServerResourceFief* fief = p->GetFief())
        {
            int32_t seedX = -1, seedY = -1;
            p->GetSeedColRow(seedX, seedY);
            fief->CallToArms(seedX, seedY, x, y);
        }
        if (p->GetKeptArmyCount() <= 0)
            continue;
        for (;;)
        {
            cServerResourceArmy* out = nullptr;
            for (auto* node = p->GetGarrisonList().GetArmies().Head(); node && !out; node = node->next)
                if (node->item && node->item->GetArmyData().IsCommandable())
                    out = node->item;
            if (!out)
                break;
            ArmiesLog(u"cServerGame::ProcessMessageBatchCallToArms calls RemoveKingdomArmyFromBuilding\n");
            if (!p->RemoveKingdomArmyFromBuilding(out, true) && p->GetGarrisonList().Contains(out))
                break;  // the building keeps it: asking again would never end
            ArmiesLog(u"cServerGame::ProcessMessageBatchCallToArms - iArmyID = %d is out from iParcelID = %d \n",
                      out->GetID(), id);
            if (cMessageSystem* messages = gGame.GetMessageSystem())
                messages->ServerArmyMove(out->GetID(), x, y);
        }
    }
}

void cServerGame::ProcessMessageArmyDetachKnights(int32_t army, const int32_t* vassals, int32_t count)
{
    cServerResourceArmy* a = HandlerArmy(army);
    if (count <= 0 || !vassals || !a || !a->GetArmyData().IsCommandable())
        return;
    cServerResourceArmyData& from = a->GetArmyData();
    std::vector<cKnight*> knights;
    for (int32_t i = 0; i < count; ++i)
    {
        cKnight* knight = HandlerVassalKnight(HandlerVassal(vassals[i]));
        // One stranger in the list, or one knight named twice, and nobody leaves.
        if (!knight || knight->GetData().GetArmy() != &from ||
            std::find(knights.begin(), knights.end(), knight) != knights.end())
            return;
        knights.push_back(knight);
    }
    int32_t x = 0, y = 0;
    from.GetTilePosition(x, y);
    const int32_t owner = from.m_iOwnerPlayerId;
    cServerResourceArmy* made = nullptr;
    for (cKnight* knight : knights)
    {
        if (!made)
        {
            if (from.IsInCombat())
                break;
            from.RemoveKnight(knight, false);
            made = knight->CreateArmyAt(x, y, x, y, false);
            if (!made)
                break;
        }
        else
        {
            // Joining leaves the old army; the knight then names the new one.
            made->GetArmyData().AddKnight(knight);
            knight->GetData().SetArmy(&made->GetArmyData());
        }
    }
    const cPlayer* house = gGame.m_PlayerList.GetPlayer(owner);
    if (made && house && !house->IsComputerControlled())
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->GameServerMessageSelectArmy(made->GetOwnerPlayerID(), made->GetID());
}

void cServerGame::ProcessMessageHireMercenary(int32_t player, int32_t parcel, int32_t vassal)
{
    cServerResourceParcel* p = GetResourceLevel().m_Parcels.GetParcel(parcel);
    if (!p || p->GetOwnerPlayerID() != player)
        return;
    const bool town = p->GetKind() == cServerResourceParcel::KIND_TOWN;
    if (p->GetKind() != cServerResourceParcel::KIND_CITY &&
        !(town && !(p->GetParcelData().m_uFlags & cServerResourceParcelData::FLAG_COMBAT)))
        return;
    cVassal* hired = HandlerVassal(vassal);
    cMercenary* record = HandlerMercenaryOf(hired);
    if (!record)
        return;
    p->HireMercenary(record);
    // An agent whose work is being hired goes at once.
    if (g_pMercenarySystem && hired->m_iPlayerID == player)
        g_pMercenarySystem->ConsumeInstantAgent(hired);
}
void cServerGame::ProcessMessageBuildCastle(int32_t parcel, const char16_t* layout)
{
    // A castle repairs itself for an empty name and builds the named layout otherwise.
    auto* castle = dynamic_cast<cServerResourceCastleParcel*>(GetResourceLevel().m_Parcels.GetParcel(parcel));
    if (!castle)
        return;
    StartCastleWork(*castle, layout && *layout ? &cCastleLayoutList::Get().FindByName(layout) : nullptr);
}
void cServerGame::ProcessMessageSelectMercenaryTarget(int32_t player, int32_t kind, int32_t subType, int32_t vassal,
                                                      int32_t target, int32_t replace)
{
    // A target not taken is told back with the retainer already there (0 none),
    // for the house to target again or to replace him.
    // A vassal without a mercenary record is not answered.
    if (!g_pMercenarySystem || !HandlerMercenaryOf(HandlerVassal(vassal)))
        return;
    int32_t present = 0;
    if (!g_pMercenarySystem->SetMercenaryTarget(player, kind, subType, vassal, target, present, replace != 0))
        if (cMessageSystem* messages = gGame.GetMessageSystem())
            messages->GameServerMessageReplaceRetainer(player, kind, subType, vassal, present, target);
}
void cServerGame::ProcessMessageReleaseMercenary(int32_t mercenary, int32_t player)
{
    // Only the house that hired him gives him back.
    cMercenary* record = g_pMercenarySystem ? g_pMercenarySystem->FindMercenaryByID(mercenary) : nullptr;
    if (!record || !record->m_pVassal || record->m_pVassal->m_iPlayerID != player || player == -1)
        return;
    record->ReleaseToParcel(player);
}
void cServerGame::ProcessMessagePendingPlayer(int32_t player, int32_t claims)
{
    // Only the asked candidate's yes ends the game.
    if (player == -1 || player != m_iVictoryCandidate || !claims)
        return;
    gGame.m_PlayerList.EndGame(player, 4);
    m_iWinner = player;
    if (cPlayer* house = gGame.m_PlayerList.GetPlayer(player))
        house->SetVictorious();
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageGameEnd(player, 1);
}

int32_t cServerGame::ProcessMessageProposeAgreement(int32_t agreement, int32_t type, int32_t from, int32_t to,
                                                    int32_t /*ignored*/, int32_t value1, int32_t value2,
                                                    int32_t value3, int32_t refusal)
{
    cAgreementSystem* pAgreements = g_pAgreementSystem;
    if (!pAgreements)
        return 0;
    if (agreement != -1)
    {
        // The server's agreement, mirrored here.
        pAgreements->ClientCreateAgreement(agreement, type, from, to, 0.0f, value1, value2, value3);
        ShowAgreementRefusalMessage(refusal);
        return refusal;
    }
    // A proposal already pending is not made twice.
    if (const cAgreement* pPending = pAgreements->FindAgreement(type, from, to, value1, value2, value3))
        return pPending->m_iID;
    const int32_t code = pAgreements->ServerCreateAgreement(type, from, to, 0.0f, value1, value2, value3);
    if (from == gGame.m_User.m_iPlayerID)
        ShowAgreementRefusalMessage(code);
    else if (code != 0)
        if (cMessageSystem* pMessages = gGame.GetMessageSystem())
            pMessages->GameServerMessageAgreementRefused(from, to, code);
    return code;
}

int32_t cServerGame::ProcessMessageAgreementResponse(int32_t agreement, int32_t accept)
{
    cAgreementSystem* pAgreements = g_pAgreementSystem;
    if (cAgreement* pAgreement = pAgreements ? pAgreements->GetAgreement(agreement) : nullptr)
    {
        const int32_t code = pAgreements->ServerResolveAgreement(pAgreement, accept != 0);
        ShowAgreementRefusalMessage(code);
        return code;
    }
    // The agreement is gone: the clients drop their mirror of it.
    if (cMessageSystem* pMessages = gGame.GetMessageSystem())
        pMessages->GameServerMessageRemoveAgreement(agreement);
    return 0;
}
bool cServerGame::ProcessMessageRansomChoice(int32_t negotiation, int32_t player, const int32_t* knights,
                                             int32_t count)
{
    return g_pServerResourceRansomSystem &&
           g_pServerResourceRansomSystem->ProcessChoice(negotiation, player, knights, count);
}
void cServerGame::ProcessMessageRansomAnswer(int32_t negotiation, int32_t player, const int32_t* knights,
                                             int32_t count)
{
    if (g_pServerResourceRansomSystem)
        g_pServerResourceRansomSystem->ProcessAnswer(negotiation, player, knights, count);
}
void cServerGame::ProcessMessageCombatStarted(int32_t combat, const float position[3], int32_t parcel,
                                              const char* combatMap, const char* castleLayout, int32_t c, int32_t d,
                                              int32_t attacker, int32_t f, int32_t defender, int32_t h)
{
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageOpenTacticalBattle(combat, position, parcel, combatMap, castleLayout, c, d,
                                                      attacker, f, defender, h);
}
void cServerGame::ProcessMessageOpenTacticalBattle(int32_t combat, const float[3], int32_t, const char* combatMap,
                                                   const char* castleLayout, int32_t, int32_t, int32_t attacker,
                                                   int32_t, int32_t defender, int32_t, int32_t seed,
                                                   int32_t startTick, bool)
{
    cServerResourceBattleData* data = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(combat) : nullptr;
    if (!data)
        return;
    data->CreateTacticalBattle(attacker, defender, seed, startTick);
    data->LoadCombatMap(combatMap ? combatMap : cServerResourceBattleSystem::kDefaultCombatMap);
    cServerBattle* battle = data->GetTacticalBattle();
    if (battle && data->m_pCombatMap)
    {
        // The side code is where the parcel's castle stands on the map.
        const cCastleLayout* layout = castleLayout ? data->GetCastleLayout() : nullptr;
        battle->SetDeploymentZones(data->m_pCombatMap->GetWidth(), data->m_pCombatMap->GetHeight(),
                                   battle->m_iBattleType, layout ? layout->m_iCastlePosition : -1);
        // The armies are placed on these zones: the edges as the map's first
        // group, the corners as its second.
        for (int32_t g = 0; g < 2; ++g)
            for (int32_t j = 0; j < 4; ++j)
                battle->GetDeploymentZone(4 * g + j, data->m_pCombatMap->m_Zones[g][j]);
    }
    data->SetUpCastle(castleLayout ? data->GetCastleLayout() : nullptr, false);
    if (battle)
        battle->AddCastleWeapons();
}
void cServerGame::ProcessMessageDoBattleOver(int32_t combat)
{
    cServerResourceBattleData* data = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(combat) : nullptr;
    if (!data)
        return;
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageLeaveCombatView(combat);
    if (data->IsBattleDecided())
        data->DoBattleOver();
}
void cServerGame::ProcessMessageDoPostCombat(int32_t combat)
{
    cServerResourceBattleData* data = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombat(combat) : nullptr;
    if (!data)
        return;
    ArmiesLog(u"cServerGame::ProcessMessageDoPostCombat calls DoPostCombat\n");
    data->DoPostCombat(true);
}
void cServerGame::NotifyCombatArmy(int32_t combat, int32_t army)
{
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageCombatArmy(combat, army);
}
void cServerGame::NotifyArmyJoinsBattle(int32_t combat, int32_t army)
{
    if (cMessageSystem* messages = gGame.GetMessageSystem())
        messages->GameServerMessageArmyJoinsBattle(combat, army);
}
void cServerGame::ProcessMessageCombatArmy(int32_t, int32_t) {}
void cServerGame::ProcessMessageArmyJoinsBattle(int32_t combat, int32_t army)
{
    cServerResourceBattleObject* object = g_pResourceBattleSystem ? g_pResourceBattleSystem->GetCombatObject(combat) : nullptr;
    cServerBattle* battle = object ? object->GetBattleData().GetTacticalBattle() : nullptr;
    cServerResourceArmyData* armyData = FindServerArmyData(army);
    if (!battle || !armyData)
        return;
    // The army takes the arrangement of its companies and enters the field:
    // once the combat's last army has joined, every army's companies enter the
    // battle through the company entry where the deployment stands them.
    if (m_pAutoDeploymentManager)
        if (const cDeploymentPattern* pattern = m_pAutoDeploymentManager->DeployCompanies(*battle, *armyData))
            armyData->CreateDeploymentPattern(*pattern);
    armyData->DeployArmy(*object);
}
