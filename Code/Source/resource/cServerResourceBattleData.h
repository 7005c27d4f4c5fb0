// The data of one resource-level combat. Only what the end of a combat's
// rating changes and the army AI read is here so far: the combat's kind, its
// parcel, the armies that joined it (in the order they joined; the first is
// its first army) and the winner and loser, and whether its tactical battle
// is open.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "resource/cServerResourceObjectData.h"

class cServerBattle;
class cServerCombatMap;
class cServerResourceArmyData;
class cServerResourceBattleObject;
class cServerResourceParcel;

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

    int32_t GetBattleWinner() const { return m_iWinner; }
    int32_t GetBattleLoser() const { return m_iLoser; }
    bool HasTacticalBattleOpen() const { return m_bTacticalBattleOpen; }
    // Whether the house may join the combat's tactical battle; no house may
    // until tactical battles are fought.
    bool CanPlayerJoinBattle(int32_t /*player*/) const { return false; }
    // The army is listed among the combat's armies (once).
    void AddArmy(const cServerResourceArmyData* army)
    {
        if (army && std::find(m_Armies.begin(), m_Armies.end(), army) == m_Armies.end())
            m_Armies.push_back(army);
    }
    // True unless the army is the combat's first army.
    bool IsNotFirstArmy(const cServerResourceArmyData& army) const
    {
        return m_Armies.empty() || m_Armies.front() != &army;
    }
    // Once every army of an open-field combat is in position its first two
    // armies turn to face each other; the armies' stand at a combat comes with
    // the combat AI, and until then nobody turns.
    virtual void FaceCombatants() {}

    cServerResourceBattleObject* m_pObject = nullptr;
    int32_t m_iKind = KIND_OPEN_FIELD;
    const cServerResourceParcel* m_pParcel = nullptr;
    std::vector<const cServerResourceArmyData*> m_Armies;  // reached, not owned
    int32_t m_iWinner = -1;
    int32_t m_iLoser = -1;
    bool m_bTacticalBattleOpen = false;

    // ---- what the battle view reads of the combat
    enum : uint32_t
    {
        FLAG_OVER = 0x10,  // nobody may join any more
    };
    uint32_t m_uFlags = 0;
    cServerBattle* m_pBattle = nullptr;         // its tactical battle; not owned here
    cServerCombatMap* m_pCombatMap = nullptr;   // the combat map loaded for it; not owned here
};
