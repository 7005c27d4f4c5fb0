// The data record of an army on the kingdom map. Only what the mouse cursor
// reads is here so far: the flag word, the owner, the target parcel, the tile,
// the company counts and the highlight byte of its client graphic.
#pragma once

#include <cstdint>

#include "resource/cServerResourceLevel.h"

class cClientGameObject;
class cKnight;

class cServerResourceArmyData : public cServerResourceObjectData
{
public:
    enum : uint32_t
    {
        FLAG_IN_COMBAT = 0x1,
        FLAG_GARRISONS = 0x1c,  // the three garrison kinds together
        FLAG_ON_SHIP = 0x4000,
        FLAG_FORCE_MARCH = 0x40000,
        FLAG_BESIEGING = 0x80000,
        FLAG_TO_BE_REMOVED = 0x100000,
    };

    ~cServerResourceArmyData() override = default;

    // The tile column and row on the kingdom map.
    virtual void GetTilePosition(int32_t& x, int32_t& y) const
    {
        x = m_iTileX;
        y = m_iTileY;
    }
    // A field army (no garrison) that can take orders.
    virtual bool IsCommandable() const { return (m_uFlags & FLAG_GARRISONS) == 0; }
    // The parcel under the army belongs to its own player or an ally.
    virtual bool IsOnFriendlyParcel() const { return m_bOnFriendlyParcel; }
    virtual bool IsRetreating() const { return m_bRetreating; }
    // Troop companies (unit class below 6), and all companies.
    virtual int32_t GetTroopCompanyCount() const { return m_iTroopCompanies; }
    virtual int32_t GetCompanyCount() const { return m_iCompanies; }
    // Whether this army may merge with the other; adds this army's troop and
    // other company counts to the two counters.
    virtual bool CanMergeWith(const cServerResourceArmyData& other, int32_t& troops, int32_t& others, int32_t) const;

    bool IsGarrison() const { return (m_uFlags & FLAG_GARRISONS) != 0; }
    bool IsInCombat() const { return (m_uFlags & FLAG_IN_COMBAT) != 0; }
    // Not in combat, not aboard a ship, no garrison.
    bool IsFreeToAct() const { return (m_uFlags & (FLAG_IN_COMBAT | FLAG_ON_SHIP | FLAG_GARRISONS)) == 0; }
    // The knight leaves the army for his home.
    void KnightGoHome(cKnight* knight);

    uint32_t m_uFlags = 0;
    int32_t m_iOwnerPlayerId = -1;
    int32_t m_iTargetParcelId = -1;
    int32_t m_iTileX = 0, m_iTileY = 0;
    int32_t m_iTroopCompanies = 0, m_iCompanies = 0;
    bool m_bOnFriendlyParcel = false;
    bool m_bRetreating = false;
    uint8_t m_bHighlight = 0;  // the highlight byte of the army's client graphic
    cClientGameObject* m_pClientObject = nullptr;
};

// The army record of that ID among the resource level's armies; null when none.
cServerResourceArmyData* FindServerArmyData(int32_t id);
