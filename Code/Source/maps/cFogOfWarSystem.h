// The switch of the kingdom map's fog of war and the player whose view the map
// shows. The parcels keep their own per-player visibility words; turning the fog
// off clears them.
#pragma once

#include <cstdint>

class cParcelRegionlist;

class cFogOfWarSystem
{
public:
    virtual ~cFogOfWarSystem() = default;

    // Fog on, then the local user's player is the viewing player.
    void Enable();
    // On: every active parcel region of the kingdom map gets visibility 0, then off.
    // Off: on again.
    void Toggle();
    void Toggle(cParcelRegionlist* regions);
    // Stores the player and asks the kingdom map's terrain and overview to redraw.
    void SetViewingPlayer(int32_t player);
    // When a game starts: the fog ends on when the flag word's top bit is clear and
    // off when it is set.
    void MatchGameFlags(uint32_t flags);

    bool IsOn() const { return m_bOn; }
    int32_t GetViewingPlayer() const { return m_iViewingPlayer; }
    // Redraws asked of the kingdom map since the start.
    int32_t GetRedrawCount() const { return m_iRedraws; }
    // Parcels whose viewing player's bit changed on the last toggle off.
    int32_t GetChangedParcelCount() const { return m_iChangedParcels; }

private:
    bool m_bOn = true;
    int32_t m_iViewingPlayer = -1;
    int32_t m_iRedraws = 0;
    int32_t m_iChangedParcels = 0;
};

cFogOfWarSystem& GetFogOfWarSystem();
