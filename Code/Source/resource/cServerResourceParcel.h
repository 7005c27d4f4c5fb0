// A parcel of the kingdom map on the server. Only what the mouse cursor reads
// is here so far: owner, kind, flags, defenders, landing site, region and the
// highlight byte of its main building's graphic.
#pragma once

#include <cstdint>

class cParcelRegion;
class cServerResourceArmyData;

class cServerResourceParcel
{
public:
    enum : int32_t
    {
        KIND_NORMAL = 0,
        KIND_ESTATE = 1,
        KIND_TOWN = 2,
        KIND_CITY = 3,
    };
    // Bit 7 of the parcel data's flag byte: no siege cursor is offered.
    static constexpr uint8_t kNoSiegeFlag = 0x80;

    virtual ~cServerResourceParcel() = default;

    virtual int32_t GetOwnerPlayerID() const { return m_iOwnerPlayerId; }
    virtual bool IsNormalOrEstate() const { return m_iKind == KIND_NORMAL || m_iKind == KIND_ESTATE; }
    // A town or city parcel with a castle site.
    virtual bool IsPort() const;
    // The army may enter the parcel.
    virtual bool CanEnter(const cServerResourceArmyData&) const { return m_bEnterable; }
    // The defending strength as the server and as a multiplayer client know it.
    virtual int32_t GetDefenderValue() const { return m_iDefenderValue; }
    virtual int32_t GetDefenderValueClient() const { return m_iDefenderValue; }
    cParcelRegion* GetParcelRegion() const { return m_pParcelRegion; }
    // The castle site tile of the parcel's region, where armies land from ships;
    // (-1, -1) without a region.
    void GetCastleSiteTile(int32_t& x, int32_t& y) const;
    void GetTilePosition(int32_t& x, int32_t& y) const
    {
        x = m_iTileX;
        y = m_iTileY;
    }

    int32_t m_iParcelId = -1;
    int32_t m_iKind = KIND_NORMAL;
    int32_t m_iOwnerPlayerId = -1;
    int32_t m_iRegionId = -1;
    uint8_t m_uFlagByte = 0;
    int32_t m_iDefenderValue = 0;
    bool m_bEnterable = true;
    int32_t m_iTileX = 0, m_iTileY = 0;
    cParcelRegion* m_pParcelRegion = nullptr;
    uint8_t m_bHighlight = 0;  // the highlight byte of the main building's graphic
};
