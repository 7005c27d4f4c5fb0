// The AI controller of a computer-controlled house, built from the house's
// player ID and its AI personality name. Only what the house needs of it is
// here so far: its identity and its (still empty) saved record.
#pragma once

#include <cstdint>
#include <string>

class cAgreement;
class cByteReader;
class cByteWriter;
class cPlayer;

// The sensitivities of houses without an AI personality (1.0 at start).
inline float g_fDefaultPoliticalSensitivity = 1.0f;
inline float g_fDefaultGiftSensitivity = 1.0f;

// A house's strength as the AI weighs it: its knights and the parcels of its
// owned regions (no knights are counted yet); 0 for a null house.
float GetHouseStrength(const cPlayer* pHouse);

// The commands that set the two default sensitivities.
struct GSOperatorEntry;
extern const GSOperatorEntry g_AIDefaultPersonalityFunctions[];

class cKnight;
class cServerResourceParcel;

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
    // The personality's sensitivities to political acts and to gifts (the
    // defaults until personalities are read).
    float GetPoliticalSensitivity() const { return m_fPoliticalSensitivity; }
    float GetGiftSensitivity() const { return m_fGiftSensitivity; }
    // Told of every agreement phase its house reacts to (no plans react yet).
    void ReactToAgreement(const cAgreement& /*agreement*/, int32_t /*phase*/) {}
    // The controller lets go of a knight its house no longer has (nothing kept yet).
    void ForgetKnight(cKnight*) {}
    // ---- told of region changes (the behaviours that react come with them)
    // The house occupies the parcel's region: a vassal for its estate is wanted.
    void RequestVassalForParcel(cServerResourceParcel* /*parcel*/) {}
    // The house is losing the parcel's region to its occupier.
    void OnRegionOccupied(cServerResourceParcel* /*parcel*/) {}
    // The house has taken the parcel's region from another house.
    void OnRegionLostTo(cServerResourceParcel* /*parcel*/) {}
    // The controller's own record inside the house record: nothing yet.
    void Save(cByteWriter&) const {}
    bool Load(cByteReader&) { return true; }

private:
    int32_t m_iPlayerId;
    std::string m_Personality;
    float m_fPoliticalSensitivity = g_fDefaultPoliticalSensitivity;
    float m_fGiftSensitivity = g_fDefaultGiftSensitivity;
};
