// The state record of a ship on the kingdom map: its flags, owner, home port
// (the landing parcel) and destination parcels, the turn and step of its
// voyage, its routes and the army on board, and the operations by which an
// army boards, the ship sails and the army lands.
//
// Saved after the base record (the moving fields are not saved): flag word,
// player ID, landing parcel ID, destination parcel ID, turn rate, step length,
// step target x, y, z, target heading and heading (int32 from resource-data
// version 5, two float32 truncated before), steps left, the ID of the army on
// board (-1 none) and the path queue.
#pragma once

#include <cstdint>

#include "ai/BFindMove.h"
#include "resource/cServerResourceObjectData.h"

class cServerResourceArmyData;
class cServerResourceShip;

// The water height of the kingdom map's terrain patch (8 x 8 tiles) holding
// the tile into z; false (z unchanged) without a built patch there.
bool GetShipWaterHeight(int32_t x, int32_t y, float& z);
// The tile a ship of a parcel lies at or sails to: the parcel's placed site,
// or, where ships cannot sail there, the nearest tile within kShipSiteRings
// rings that they can sail; false without a placed site.
class cServerResourceParcel;
constexpr int32_t kShipSiteRings = 20;
bool GetShipSiteTile(const cServerResourceParcel& parcel, int32_t& x, int32_t& y);

class cServerResourceShipData : public cServerResourceMobileObjectData
{
public:
    enum : uint32_t
    {
        FLAG_STEPPING = 0x20,
        FLAG_WAITING_FOR_PATH = 0x80,
        FLAG_ARMY_ABOARD = 0x100,
    };
    // The server game's ticks per second set the defaults of turn and step.
    static constexpr int32_t kDefaultTurnRate = 90 / 15;
    static constexpr float kDefaultStepLength = 7.5f / 15.0f;
    // The first resource-data version with integer headings.
    static constexpr int32_t kIntegerHeadingVersion = 5;
    // The event sent to the ship's house when its army lands.
    static constexpr int32_t kEventArmyDisembarked = 3;

    explicit cServerResourceShipData(cServerResourceShip* owner = nullptr) : m_pShip(owner) {}
    ~cServerResourceShipData() override;

    // The moving record's move; a ship that stood still on the previous tick
    // and this one tells the clients that it moves.
    void SetPosition(const float position[3]) override;
    bool Load(cByteReader& in, int32_t version) override;
    void Save(cByteWriter& out) const override;

    cServerResourceArmyData* GetArmyAboard() const { return m_pArmy; }
    float GetHeadingRadians() const { return float(m_iHeading) * 0.017453293f; }
    // Step target = position, target heading = heading.
    void ResetMoveTarget();
    // Every route of the path queue released, no current route.
    void CancelPathRequests();
    // Stores the destination; a real one (not -1) cancels the routes.
    void SetDestinationParcel(int32_t parcelID);
    // No destination; the ship AI asks for a route from the ship's tile to the tile.
    void SailTo(int32_t x, int32_t y);
    // The army boards: it is on board (0x100, the army's 0x4000) at the ship's
    // position and the clients are told. TakeArmyAboard then sails to the tile
    // without a destination parcel; TakeArmyAboardFor leaves the voyage to the
    // destination parcel to the ship AI.
    void TakeArmyAboard(cServerResourceArmyData& army, int32_t x, int32_t y);
    void TakeArmyAboardFor(cServerResourceArmyData& army, int32_t destinationParcelID);
    // The army lands at the parcel (only one whose parcel region has a castle
    // site): on the castle site of a port, else on an open tile of the parcel
    // near its placed site. The ship is then empty, without destination or
    // landing parcel.
    void LandArmyAt(int32_t parcelID);
    // The army leaves the ship: no army on board, flag 0x100 cleared.
    void ClearArmyAboard()
    {
        m_pArmy = nullptr;
        m_uFlags &= ~uint32_t(FLAG_ARMY_ABOARD);
    }

    cServerResourceShip* m_pShip;
    uint32_t m_uFlags = 0;
    int32_t m_iOwnerPlayerId = -1;
    // The landing parcel: the port the ship belongs to, -1 none.
    int32_t m_iParcelID = -1;
    int32_t m_iDestinationParcelID = -1;
    int32_t m_iTurnRate = kDefaultTurnRate;
    float m_fStepLength = kDefaultStepLength;
    float m_StepTarget[3] = {0, 0, 0};
    int32_t m_iTargetHeading = 0;
    int32_t m_iHeading = 0;
    int32_t m_iStepsLeft = 0;
    cPathQueue m_PathQueue;
    cServerResourceArmyData* m_pArmy = nullptr;
    // The tile the last SailTo made for, -1 none (not saved).
    int32_t m_iSailToColumn = -1, m_iSailToRow = -1;

private:
    void BoardArmy(cServerResourceArmyData& army);
};
