// The registry of the scenario-script entities and the world tick, the
// heartbeat of scenario scripting that the server tick runs first in every
// tick. Only the tick's clock is here so far: the entity "WORLD", its rules
// and step scripts come with the scenario-script runtime. The game uses one
// registry (GetEntityRegistry).
#pragma once

#include <cstdint>

class cEntityRegistry
{
public:
    virtual ~cEntityRegistry() = default;
    // One world tick of fSecondsPerTick seconds.
    virtual void Tick(float fSecondsPerTick);

    // The world ticks run and the script time they add up to.
    int32_t m_iTickCount = 0;
    double m_dTime = 0.0;
};

// The current registry; never null. Set replaces it (null: the game's own).
cEntityRegistry& GetEntityRegistry();
void SetEntityRegistry(cEntityRegistry* p);
