// The AI controller of a computer-controlled house, built from the house's
// player ID and its AI personality name. Only what the house needs of it is
// here so far: its identity and its (still empty) saved record.
#pragma once

#include <cstdint>
#include <string>

class cByteReader;
class cByteWriter;

class cKnight;

class cAIPlayer
{
public:
    cAIPlayer(int32_t iPlayerId, std::string personality)
        : m_iPlayerId(iPlayerId), m_Personality(std::move(personality))
    {
    }
    void SetPlayerID(int32_t id) { m_iPlayerId = id; }
    int32_t GetPlayerID() const { return m_iPlayerId; }
    const std::string& GetPersonality() const { return m_Personality; }
    // The controller lets go of a knight its house no longer has (nothing kept yet).
    void ForgetKnight(cKnight*) {}
    // The controller's own record inside the house record: nothing yet.
    void Save(cByteWriter&) const {}
    bool Load(cByteReader&) { return true; }

private:
    int32_t m_iPlayerId;
    std::string m_Personality;
};
