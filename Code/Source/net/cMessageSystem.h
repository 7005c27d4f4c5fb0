// The request and notification hub: exactly one message system is current,
// owned by the game object. Only what the game shell calls is here so far;
// the single-player variant hands requests straight to the server side.
#pragma once

#include <cstdint>

class cMessageSystem
{
public:
    virtual ~cMessageSystem() = default;

    // True while the current message system is a multiplayer client or server.
    virtual bool IsMultiplayer() const { return false; }
    // True in single player and on the server, false on a client.
    virtual bool IsServer() const { return true; }
    // The step run once per frame and once per tick.
    virtual void Update() {}

    // While set, no ticks run.
    uint8_t m_bHold = 0;
    // Set when a multiplayer game lost its connection.
    uint8_t m_bConnectionLost = 0;
};

class cMessageSystemSinglePlayer : public cMessageSystem
{
};
