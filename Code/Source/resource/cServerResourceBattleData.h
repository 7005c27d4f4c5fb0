// The record of one resource-level combat: the fight on the kingdom map
// between armies of hostile houses, or between an army and a parcel's
// defenders. It lists the armies in the combat (in the order they joined),
// the parcel fought over (-1 in the open field), the tactical battle that may
// be fought for it and the combat map loaded for that battle, and carries the
// operations its AI (cServerResourceCombatAI) calls in each phase: the
// overwhelm, no-defender and siege-only tests, the battle set-up, the
// settlement at the battle's end and the post-combat step that closes it.
//
// Flag word: 0x2 announced, 0x4 tactical battle set up, 0x8 no attacking
// army left to hand to the battle, 0x10 over (nobody joins any more), 0x20
// battle over processed (kept by a load), 0x40 post-combat requested, 0x80
// overwhelm test made, 0x100 ticked this server tick, 0x400 a side was
// overwhelmed.
//
// Save record (after the 20 bytes of the base record): uint32 flag word,
// int32 army count, int32 phase counter, int32 parcel ID, int8 announced
// armies, int8 combat kind, then int32 n and n army IDs. The armies come back
// with ResolveAfterLoad; unless flag 0x20 is set the combat then starts again
// from its announcement.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "resource/cServerResourceObjectData.h"

class cCastleLayout;
class cParcelRegion;
class cServerBattle;
class cServerCombatMap;
class cServerResourceArmyData;
class cServerResourceBattleObject;
class cServerResourceParcel;
struct GSOperatorEntry;

// The tuning values the end of a combat reads (set by the start-up scripts).
struct cCombatTuning
{
    float m_fAttritionDueToFlight = 0.0f;
    float m_fAttritionDueToRetreat = 0.0f;
    float m_fAttritionIncreaseNoQuarter = 0.0f;
    float m_fLootingLossFactor = 0.0f;
    // Stored; the winner's morale bonus per defeated company is kMoraleBonusPerCompany.
    float m_fMoraleBonusPerCompanyDefeated = 0.0f;
    static constexpr float kMoraleBonusPerCompany = 5.0f;
    // Knight fate weights (killed, captured, escaped) per final state s of the
    // knight's unit: row 2s for the winning side, 2s + 1 for the losing side.
    static constexpr int32_t kFateStates = 16;
    int32_t m_KnightFate[kFateStates * 2][3] = {};
};
extern cCombatTuning g_CombatTuning;
// SetProbabilityOfAttritionDueToFlight and the other combat tuning commands.
extern const GSOperatorEntry g_CombatTuningFunctions[];

class cServerResourceBattleData : public cServerResourceObjectData
{
public:
    enum : int32_t
    {
        KIND_OPEN_FIELD = 0,
        KIND_CASTLE = 1,
        KIND_FIEF = 2,
        KIND_CITY = 3,
    };
    enum : uint32_t
    {
        FLAG_ANNOUNCED = 0x2,
        FLAG_TACTICAL_STAGE = 0x4,
        FLAG_NO_ATTACKER_LEFT = 0x8,
        FLAG_OVER = 0x10,
        FLAG_BATTLE_OVER_DONE = 0x20,
        FLAG_POST_COMBAT = 0x40,
        FLAG_OVERWHELM_TESTED = 0x80,
        FLAG_TICKED = 0x100,
        FLAG_OVERWHELMED = 0x400,
    };
    // Army flags the combat sets and reads.
    enum : uint32_t
    {
        ARMY_IN_COMBAT = 0x1,
        ARMY_ATTACKER_WITHDREW = 0x100,
        ARMY_DEFENDER_WITHDREW = 0x200,
        ARMY_ATTACKING = 0x400,
        ARMY_HANDED_TO_BATTLE = 0x800,
        ARMY_DEPLOYED = 0x1000,
        ARMY_CELEBRATING = 0x2000,
        ARMY_KEPT_IN_BUILDING = 0x80000,
        ARMY_TO_BE_REMOVED = 0x100000,
        ARMY_BATTLE_WINNER = 0x200000,
        ARMY_PAUSE_OVER = 0x400000,
    };
    // A saved army list longer than this is refused.
    static constexpr int32_t kMaxSavedArmies = 4096;

    cServerResourceBattleData() = default;
    ~cServerResourceBattleData() override;
    cServerResourceBattleData(const cServerResourceBattleData&) = delete;
    cServerResourceBattleData& operator=(const cServerResourceBattleData&) = delete;

    bool Load(cByteReader& in, int32_t version) override;
    void Save(cByteWriter& out) const override;
    // The loaded army IDs become the armies of the army list.
    void ResolveAfterLoad();

    // ---- armies
    // Nothing for null or an army already in the combat.
    void AddArmy(cServerResourceArmyData* army);
    bool HasArmy(const cServerResourceArmyData* army) const
    {
        return std::find(m_Armies.begin(), m_Armies.end(), army) != m_Armies.end();
    }
    cServerResourceArmyData* GetArmy(int32_t n) const
    {
        return n >= 0 && n < int32_t(m_Armies.size()) ? m_Armies[size_t(n)] : nullptr;
    }
    int32_t GetArmyCount() const { return m_iArmyCount; }
    // An army that leaves the game while the combat holds it: the combat forgets it.
    void ForgetArmy(const cServerResourceArmyData* army);
    // True unless the army is the combat's first army.
    bool IsNotFirstArmy(const cServerResourceArmyData& army) const
    {
        return m_Armies.empty() || m_Armies.front() != &army;
    }
    void ClearArmyList();
    void ClearArmyCombatIDs();
    bool AllArmiesAttacking() const;
    cServerResourceArmyData* GetFirstAttackingArmy();
    bool AnyArmyCelebrating() const;
    int32_t GetOtherPlayer(int32_t player) const;
    // The vassal of the leading knight of the player's first field army; -3 when none.
    int32_t GetPlayerLeaderVassal(int32_t player) const;
    // The two sides: the first army's player and the first other player.
    void GetCombatSides(int32_t& sideA, int32_t& sideB) const;

    // ---- parcel
    // The main parcel kinds of a region: estate, castle, manor house, city, cathedral.
    static bool IsEstateParcelKind(int32_t kind) { return kind >= 1 && kind <= 9 && (kind & 1); }
    bool IsAtParcel() const { return m_iParcelID != -1; }
    int32_t GetParcelID() const { return m_iParcelID; }
    // The parcel of the parcel ID in the server parcel table, or null.
    cServerResourceParcel* GetParcel() const;
    void SetParcelID(int32_t id);
    cParcelRegion* GetParcelRegionAtPosition() const;
    const cCastleLayout* GetCastleLayout() const;

    // ---- the tactical battle
    bool HasTacticalBattleOpen() const { return m_pBattle != nullptr || m_bTacticalBattleOpen; }
    cServerBattle* GetTacticalBattle() const { return m_pBattle; }
    bool IsBattleDecided() const;
    bool IsTacticalBattleDecided() const { return IsBattleDecided(); }
    int32_t GetBattleWinner() const;
    int32_t GetBattleLoser() const;
    bool IsBattleAttacker(int32_t player) const;
    bool CanPlayerJoinBattle(int32_t player) const;
    // Whether the player is one of the combat's recorded parties.
    bool IsPlayerInBattle(int32_t player) const;
    // (besieged player, siege ticks, side A and its supply state, side B and its supply state)
    void GetBattleSetup(int32_t& besieged, int32_t& siegeTicks, int32_t& sideA, int32_t& supplyA, int32_t& sideB,
                        int32_t& supplyB) const;
    // A battle of the combat's ID when it has none; the two sides become participants.
    cServerBattle* CreateTacticalBattle(int32_t attacker, int32_t defender, int32_t seed, int32_t startTick);
    bool LoadCombatMap(const char* fileName);
    void SetUpCastle(const cCastleLayout* layout, bool flag);
    // The tactical battle is destroyed by the server game that owns it.
    void DestroyTacticalBattle();

    // ---- the combat AI's tests
    void FeedBesiegedKnights();
    void UpdateBuildingArmies() {}
    cServerResourceArmyData* FaceOff();
    // Once every army of an open-field combat is in position its first two
    // armies turn to face each other (FaceOff).
    virtual void FaceCombatants() { FaceOff(); }
    bool CheckForOverwhelming();
    bool CheckForNoDefender();
    bool CheckForSeigeUnitsInOpenField();

    // ---- the end (cServerResourceBattleData_End.cpp)
    bool DoBattleOver();
    void SendBattleEndEvents(int32_t winner, int32_t loser);
    void mRemoveArmiesFromList();
    bool DoPostCombat(bool afterBattle);

    cServerResourceBattleObject* m_pObject = nullptr;
    uint32_t m_uFlags = 0;
    // The armies in the combat, in the order they joined (the army list owns them).
    std::vector<cServerResourceArmyData*> m_Armies;
    int32_t m_iArmyCount = 0;
    int32_t m_iPhaseCounter = 0;
    int32_t m_iParcelID = -1;
    // The parcel fought over, kept with the parcel ID (null in the open field).
    const cServerResourceParcel* m_pParcel = nullptr;
    cServerBattle* m_pBattle = nullptr;          // owned by the server game
    cServerCombatMap* m_pCombatMap = nullptr;    // owned by the battle system
    int8_t m_iAnnouncedArmies = 0;
    int32_t m_iKind = KIND_OPEN_FIELD;
    std::vector<int32_t> m_LoadedArmyIDs;
    std::vector<int32_t> m_Participants;
    // The result once the battle is over (the battle's, or set directly).
    int32_t m_iWinner = -1;
    int32_t m_iLoser = -1;
    // Open without a battle record (the kingdom map's display of a battle).
    bool m_bTacticalBattleOpen = false;

private:
    // The knight dies in the combat, killed by the killer's house (see the callers' logs).
    void KillKnightInCombat(cServerResourceArmyData* army, class cKnight* knight, int32_t killer, const char16_t* unlinkLog,
                            const char16_t* removedLog, const char16_t* killedLog, bool unlinkCastle);
    // The knights of the armies of the player die (from the last).
    void KillArmiesOfPlayer(int32_t player, int32_t killer, const char16_t* unlinkLog, const char16_t* removedLog,
                            const char16_t* killedLog, bool unlinkCastle);
};
