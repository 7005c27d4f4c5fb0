/*
 * Drives one combat on the server, tick by tick, from its announcement to its post-combat
 * handling. Progress lives in the flag bits and phase counter of the combat's battle data, so each
 * tick reads them to decide which stage to run. Armies are announced and gathered first, then
 * StartTacticalStage opens the battle once, and later ticks poll it until it is decided. Setting
 * the over flag only marks the end; the closing messages go out on a following tick, and the last
 * of them destroys the combat together with this AI.
 */
#include "ai/cServerResourceCombatAI.h"

#include <string>

#include "battle/cBattleMap.h"
#include "battle/cServerBattle.h"
#include "core/TextUtil.h"
#include "editors/cCastleLayoutList.h"
#include "interface/cUIMessageEvent.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceCityParcel.h"
#include "resource/cServerResourceObject.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kKeywordVassal = 15;
constexpr int32_t kKeywordRegion = 5;
constexpr size_t kMaxPath = 260;

// The battle map for the combat's tile: a city's own, else the one the game
// picks for the tile; the field map when none.
std::string CombatMapPath(const cServerResourceBattleData& combat)
{
    const cBattleMap* map = nullptr;
    if (const cServerResourceParcel* parcel = combat.GetParcel();
        parcel && parcel->GetKind() == cServerResourceParcel::KIND_CITY)
        map = static_cast<const cServerResourceCityParcel*>(parcel)->GetBattleMap();
    // Also reached for a city that has no map of its own, so the tile lookup covers both cases.
    if (!map)
    {
        int32_t x = -1, y = -1;
        combat.GetTilePosition(gGame.GetKingdomMap(), x, y);
        map = gGame.FindBattleMapForTile(x, y, combat.IsAtParcel() ? 0 : 1);
    }
    // An empty name would leave just the folder as the path, so it counts as having no map.
    if (!map || !map->GetName()[0])
        return cServerResourceBattleSystem::kDefaultCombatMap;
    std::string path = std::string("Map\\Battle\\") + map->GetName();
    // The prefix takes 11 characters, so a name longer than 249 loses its tail.
    if (path.size() > kMaxPath)
        path.resize(kMaxPath);
    return path;
}

// The file name of the combat's castle layout entry, empty without a layout.
std::string CastleName(const cServerResourceBattleData& combat)
{
    const cCastleLayout* layout = combat.GetCastleLayout();
    if (!layout)
        return {};
    const std::u16string& name = cCastleLayoutList::Get().FindByLayoutOrDefault(layout).m_FileName;
    // Each UTF-16 unit is narrowed to one char, which keeps ASCII names intact.
    return std::string(name.begin(), name.end());
}

void SendEngaged(const cServerResourceBattleData& combat, int32_t player, int32_t other)
{
    cMessageSystem* messages = gGame.GetMessageSystem();
    // -1 stands for no player, so a side that stayed unresolved gets no event.
    if (!messages || player == -1)
        return;
    cUIMessageEvent event(cServerResourceCombatAI::kEventEngaged);
    event.AddRecipient(player);
    event.AddKeywordValue(kKeywordVassal, combat.GetPlayerLeaderVassal(other));
    const cServerResourceParcel* parcel = combat.GetParcel();
    // Without a parcel the region comes from the first army, and -2 is sent when there is no army
    // either.
    event.AddKeywordValue(kKeywordRegion, parcel ? parcel->m_iRegionId
                                                 : (combat.m_Armies.empty() ? -2 : combat.m_Armies.front()->GetRegionIDForEvents()));
    event.SetPosition(combat.m_Position[0], combat.m_Position[1]);
    messages->GameServerMessageEvent(event);
}
}  // namespace

cServerResourceBattleData& cServerResourceCombatAI::Combat() const
{
    // The cast is unchecked: this AI must be owned by a battle object.
    return static_cast<cServerResourceBattleObject*>(GetOwner())->GetBattleData();
}

void cServerResourceCombatAI::Tick()
{
    cServerResourceBattleData& combat = Combat();
    cServerGame& server = GetServerGame();
    using D = cServerResourceBattleData;
    if (combat.m_uFlags & D::FLAG_OVER)
    {
        if (!(combat.m_uFlags & D::FLAG_BATTLE_OVER_DONE))
        {
            combat.m_uFlags |= D::FLAG_BATTLE_OVER_DONE;
            server.ProcessMessageDoBattleOver(combat.GetID());
        }
        // A counter below zero delays post-combat: from -3 it reaches 1 on the fourth tick. An
        // overwhelm test or a missing tactical battle skips that wait.
        ++combat.m_iPhaseCounter;
        if ((combat.m_iPhaseCounter > 0 || (combat.m_uFlags & D::FLAG_OVERWHELM_TESTED) || !combat.GetTacticalBattle()) &&
            !(combat.m_uFlags & D::FLAG_POST_COMBAT))
        {
            // Set before the call, because neither the combat nor this object may be touched after
            // it.
            combat.m_uFlags |= D::FLAG_POST_COMBAT;
            server.ProcessMessageDoPostCombat(combat.GetID());   // deletes the combat and this AI
        }
        return;
    }
    combat.UpdateBuildingArmies();
    combat.FeedBesiegedKnights();
    cMessageSystem* messages = gGame.GetMessageSystem();
    if (!(combat.m_uFlags & D::FLAG_ANNOUNCED))
    {
        if (messages)
            messages->GameServerMessageCastleUnderAttack(combat.m_iKind, combat.GetID(), combat.GetPosition(),
                                                         combat.GetParcelID());
        combat.m_uFlags |= D::FLAG_ANNOUNCED;
    }
    else if (combat.m_iAnnouncedArmies < combat.GetArmyCount())
    {
        // At most one army is announced per tick, and none on the tick that announces the combat
        // itself. A null army leaves the count alone, so the same index is tried again next tick.
        if (const cServerResourceArmyData* army = combat.GetArmy(combat.m_iAnnouncedArmies))
        {
            ++combat.m_iAnnouncedArmies;
            combat.m_uFlags &= ~uint32_t(D::FLAG_NO_ATTACKER_LEFT);
            server.NotifyCombatArmy(combat.GetID(), army->GetID());
        }
    }
    if (!(combat.m_uFlags & D::FLAG_TACTICAL_STAGE))
    {
        if (!combat.AllArmiesAttacking())
            return;
        // These tests end the combat themselves (and delete it).
        if (combat.CheckForSeigeUnitsInOpenField() || combat.CheckForNoDefender())
            return;
        StartTacticalStage(combat);
        return;
    }
    cServerBattle* battle = combat.GetTacticalBattle();
    if (!battle)
    {
        // No battle could be opened: the combat ends as it stands.
        combat.m_uFlags |= D::FLAG_OVER;
        return;
    }
    ++combat.m_iPhaseCounter;
    combat.CheckForOverwhelming();
    // The counter was raised first, so the first decision test comes a full interval after the
    // stage began, not at zero.
    if (combat.m_iPhaseCounter % kDecisionInterval == 0 && combat.IsTacticalBattleDecided())
        combat.m_uFlags |= D::FLAG_OVER;
}

void cServerResourceCombatAI::StartTacticalStage(cServerResourceBattleData& combat)
{
    using D = cServerResourceBattleData;
    combat.m_iPhaseCounter = 0;
    const std::string map = CombatMapPath(combat);
    const std::string castle = CastleName(combat);
    int32_t besieged = -1, siegeTicks = -1, sideA = -1, supplyA = 0, sideB = -1, supplyB = 0;
    combat.GetBattleSetup(besieged, siegeTicks, sideA, supplyA, sideB, supplyB);
    // A missing side is derived from the other one. With sideA -1 and sideB 7, sideA becomes the
    // opponent of 7 and sideB stays as it is.
    if (sideA == -1)
        sideA = combat.GetOtherPlayer(sideB);
    if (sideB == -1)
        sideB = combat.GetOtherPlayer(sideA);
    // Keeps the next tick from starting the stage a second time.
    combat.m_uFlags |= D::FLAG_TACTICAL_STAGE;
    GetServerGame().ProcessMessageCombatStarted(combat.GetID(), combat.m_Position, combat.GetParcelID(), map.c_str(),
                                                castle.empty() ? nullptr : castle.c_str(), besieged, siegeTicks, sideA,
                                                supplyA, sideB, supplyB);
    // Each attacking army leaves the kingdom map for the battle (every machine
    // deploys it there).
    cMessageSystem* messages = gGame.GetMessageSystem();
    // The first attacking army is asked for anew each round, so the loop ends only when none is
    // returned. Without a message system, the flag is the only change made here to an army.
    while (cServerResourceArmyData* army = combat.GetFirstAttackingArmy())
    {
        army->m_uFlags |= D::ARMY_HANDED_TO_BATTLE;
        if (messages)
            messages->GameServerMessageArmyLeavesCombat(army->GetID(), combat.GetID());
    }
    SendEngaged(combat, sideA, sideB);
    SendEngaged(combat, sideB, sideA);
}
