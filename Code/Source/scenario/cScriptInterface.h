// The interface the scenario scripts and their libraries answer through. Only the
// questions the kingdom map asks are here so far; a scenario answers them by
// overriding. The game owns one object (GetScriptInterface).
#pragma once

#include <cstdint>

class cServerResourceArmy;

class cScriptInterface
{
public:
    virtual ~cScriptInterface() = default;
    // The script's first look at a map click; true when it consumed the click.
    virtual bool OnMapClick(int32_t /*x*/, int32_t /*y*/, bool /*bLeft*/) { return false; }
    virtual bool IsTroopMovementDisabled() const { return false; }
    virtual bool IsArmySelectionBlocked(const cServerResourceArmy*, int32_t) const { return false; }
    virtual bool IsBattleViewDisabled() const { return false; }
    // The scenario script blocks facing orders (the right-button drag).
    bool IsFacingDisabled() const { return m_bFacingDisabled; }
    // The scenario script holds the simulation: the server tick runs the world
    // tick and nothing of the simulation.
    virtual bool IsSimulationPaused() const { return m_bSimulationPaused; }

    bool m_bFacingDisabled = false;
    bool m_bSimulationPaused = false;
};

// The current interface object; never null. Set replaces it (null: the game's own).
cScriptInterface& GetScriptInterface();
void SetScriptInterface(cScriptInterface* p);
