// The local user: the house at this computer, the armies and parcels it has
// selected on the kingdom map, the mercenary or agent action waiting for a
// target, and the interface-state objects of the resource and battle levels.
//
// The user never changes the simulation: every order is a request of the
// current message system, one per selected army. The selection is two arrays
// of IDs in the order they were selected; an ID may name an army that is gone,
// so every walk looks the ID up again and skips what no longer exists.
// Operations that take a player ID refuse (false, nothing changed) a player
// other than the user's.
#pragma once

#include <cstdint>
#include <memory>

#include "interface/cBattleLevelInterface.h"
#include "interface/cPoliticalLevelInterface.h"
#include "interface/cResourceLevelInterface.h"
#include "shell/ShellUtil.h"

class cServerResourceArmy;
class cServerResourceParcel;

class User
{
public:
    static constexpr int32_t kMaxSelection = 100;
    // The deferred dialog call that asks whether to go to an army's battle.
    static constexpr int32_t kGoToBattleCall = 61;

    User();

    // Stores a changed player and clears the selection.
    void SetPlayerID(int32_t player);
    // The map editor is active or a player is set.
    bool IsInGame() const;

    // ---- selection
    // Markers of existing armies off (kingdom map), both arrays emptied (the
    // parcels' selected flag cleared), cursors 0, bounds and centre reset.
    void ClearSelection();
    // False when the player is not the user's, 100 armies are selected, the
    // army is missing or another house's. Already selected: true. Without
    // keep-all, an army on the tile of a selected one decides alone: a field
    // army replaces a selected garrison army in place (true), anything else is
    // refused.
    bool AddSelectedArmy(int32_t player, int32_t army, bool bKeepAll);
    // The army becomes the only selected army.
    bool SelectArmy(int32_t player, int32_t army);
    // Closes the gap keeping the order; markers and bounds stay.
    bool RemoveSelectedArmy(int32_t player, int32_t army);
    // The first / next still existing selected army, null at the end.
    cServerResourceArmy* GetFirstSelectedArmy();
    cServerResourceArmy* GetNextSelectedArmy();
    // On the kingdom map the first still existing selected army, else null.
    cServerResourceArmy* GetSelectedArmy() const;
    // Kingdom map only: calls fn for each still existing selected army in
    // order; true as soon as one call answers false.
    bool ForEachSelectedArmy(bool (*fn)(cServerResourceArmy*, void*), void* pData);
    int32_t GetSelectedArmyCount() const { return m_iSelectedArmyCount; }
    bool IsArmySelected(int32_t army) const;

    // False when the player is not the user's, 100 parcels are selected, the
    // ID is outside 0..499, the parcel is missing or another house's, or it is
    // selected already. Sets the parcel's selected flag.
    bool AddSelectedParcel(int32_t player, int32_t parcel);
    // The first selected parcel that exists, null none.
    cServerResourceParcel* GetFirstSelectedParcel();
    int32_t GetSelectedParcelCount() const { return m_iSelectedParcelCount; }

    void ResetSelectionBounds();
    void RecomputeSelectionBounds();
    // ((min + max) / 2) of the bounds; (-1, -1) with no army or empty bounds.
    void ComputeSelectionCenter();
    // Moves (x, y) by the target's distance from the centre, kept off the
    // map's border rows and columns.
    void OffsetFromSelectionCenter(int32_t& x, int32_t& y, int32_t tx, int32_t ty) const;
    // Battle map: the selected and highlighted states of the user's companies
    // with units reach their units' graphics.
    void UpdateCompanySelectionMarkers();

    // ---- orders (one request per selected army that can take it)
    // A right click on open ground; one voice for the whole selection.
    void OrderSelectionToTile(int32_t x, int32_t y, uint8_t* pVoicePlayed);
    // Armies on a friendly parcel set sail; they become the selection. False
    // when none did.
    bool OrderSelectionSeaTravelToTile(int32_t x, int32_t y);
    void OrderSelectionToParcel(int32_t parcel);
    void OrderSelectionAttackParcel(int32_t parcel);
    void OrderSelectionSeaTravelToParcel(int32_t parcel);
    void OrderSelectionAttackArmy(int32_t target);
    void OrderSelectionMergeInto(int32_t target);
    void SplitSelectedArmies();
    void RazeWithSelectedArmies();
    // One batch call to arms of the selected parcels that can answer it.
    void CallSelectedParcelsToArms(int32_t x, int32_t y, uint8_t* pVoicePlayed);

    // ---- mercenary and agent actions
    // (kind, sub-type, mercenary vassal); kind -1 clears the pending action.
    void SetMercenaryAction(int32_t kind, int32_t subType, int32_t vassal);
    bool HasPendingMercenaryAction() const { return m_iMercenaryKind != -1; }
    // 0 region, 1 parcel, 2 army, 3 house, -1 none for the pending action.
    int32_t GetMercenaryTargetMode() const;
    // Once per server tick: cancels an action that became invalid, posts the
    // prompt again every 15 seconds.
    void UpdateMercenaryAction();
    void SetPendingRetainerReplacement(int32_t kind, int32_t subType, int32_t vassal, int32_t target);
    void ResumeMercenaryTargeting();

    // ---- the view (kingdom map only)
    void ShowNextArmy(bool bInCombatOnly);
    void ShowNextParcel();
    void ShowNextMercenaryParcel();

    // The ransom screen: a knight leaves its lists; the ransom dialog of a
    // negotiation opens (-1 none).
    void RemoveRansomKnight(int32_t knight) { m_iRansomKnightRemoved = knight; }
    void OpenRansomDialog(int32_t negotiation) { m_iRansomNegotiation = negotiation; }

    int32_t m_iPlayerID = -1;
    int32_t m_aiSelectedArmies[kMaxSelection];
    int32_t m_iSelectedArmyCount = 0;
    cBoundingRect m_SelectionBounds;
    int32_t m_iCenterX = -1, m_iCenterY = -1;
    int32_t m_iArmyCursor = 0, m_iParcelCursor = 0;
    int32_t m_aiSelectedParcels[kMaxSelection];
    int32_t m_iSelectedParcelCount = 0;
    int32_t m_iLastArmyShown = -1, m_iLastParcelShown = -1;
    // Owned; created in this order with the user, deleted in the reverse order.
    std::unique_ptr<cBattleLevelInterface> m_pBattleInterface = std::make_unique<cBattleLevelInterface>();
    std::unique_ptr<cResourceLevelInterface> m_pResourceInterface = std::make_unique<cResourceLevelInterface>();
    std::unique_ptr<cPoliticalLevelInterface> m_pPoliticalInterface = std::make_unique<cPoliticalLevelInterface>();
    // Vassal type 6 agent or 7 retainer, -1 nothing pending.
    int32_t m_iMercenaryVassalID = -1, m_iMercenaryKind = -1, m_iMercenarySubType = -1;
    int32_t m_iMercenaryTargetMode = -1;
    int32_t m_iMercenaryPromptTicks = 0;
    int32_t m_iRetainerKind = -1, m_iRetainerSubType = -1, m_iRetainerVassalID = -1, m_iRetainerTarget = -1;
    // One request to join or open a tactical battle per server tick: a map
    // click, a hot key or end_combat sets it and refuses to act while it is
    // set; every server tick clears it.
    uint8_t m_bBattleRequestPending = 0;

    int32_t m_iRansomKnightRemoved = -1;
    int32_t m_iRansomNegotiation = -1;
    bool m_bVassalAssignMode = false;
    bool m_bPendingAction = false;
    bool m_bEnteringCombat = false;
    bool m_bLeavingBattle = false;   // set once the user leaves the battle view

private:
    bool IsUsersPlayer(int32_t player) const { return player == m_iPlayerID && player != -1; }
    void AppendArmy(cServerResourceArmy& army);
    void OrderSelectionParcel(int32_t parcel, bool bAttack);
    void ShowSingleSelection();
    void PostPrompt();
};

// The local user, owned by the game object.
extern User* g_pUser;

// Posts the army's reason for taking no orders (if it has one), with its
// leading knight's vassal as phrase keyword 15.
void PostNoOrdersReason(const cServerResourceArmy& army);
