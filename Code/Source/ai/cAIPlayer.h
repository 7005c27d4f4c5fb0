// The AI controller of a computer-controlled house. It holds the house's two
// personality layers, the behavior manager that runs the house's behaviors
// (vassal, army, purchasing, politics), the goal lists taken from the
// scenario, and the log "Logs\ai_player_%d.txt".
//
// The core personality (a file of "./AI/CorePersonality") names four instant
// personalities (panic, base, kill, stuck) with the strength ratios and the
// stuck time that switch between them, and the house's tolerated rating
// ranges. Each tick Update picks the instant personality from the house's
// situation, reloads it only when the pick changes, then runs the manager.
//
// A saved controller keeps its player ID and the manager's state; the
// personalities are read again from their files and the instant personality
// restarts at base.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cLogFile.h"

class cAgreement;
class cAIPersonality;
class cByteReader;
class cByteWriter;
class cGameClock;
class cHouseRatings;
class cKnight;
class cPlayer;
class cRegion;
class cResourceBehaviorManager;
class cServerResourceParcel;
struct GSOperatorEntry;

// The core-personality defaults the AI tuning script sets (module-level).
inline float g_fDefaultPoliticalSensitivity = 1.0f;
inline float g_fDefaultGiftSensitivity = 1.0f;
inline float g_fDefaultDefenseSensitivity = 1.0f;
inline float g_fDefaultOffenseSensitivity = 1.0f;
inline int32_t g_iDefaultMinimumTolerableChivalry = 1;
inline int32_t g_iDefaultMaximumTolerableChivalry = 7;
inline int32_t g_iDefaultMinimumTolerableHonor = 1;
inline int32_t g_iDefaultMaximumTolerableHonor = 7;
inline int32_t g_iDefaultMinimumTolerableChristianity = 1;
inline int32_t g_iDefaultMaximumTolerableChristianity = 7;
inline float g_fHouseRatingModifierForPositiveAction = 1.5f;
inline float g_fHouseRatingModifierForNegativeAction = 1.5f;

// A house's strength as the disposition rules weigh it: the parcels of its
// owned regions; 0 for a null house.
float GetHouseStrength(const cPlayer* pHouse);

// The commands that set the core-personality defaults and the rating modifiers.
extern const GSOperatorEntry g_AIDefaultPersonalityFunctions[];

class cAIPlayer;

class cCorePersonality
{
public:
    static constexpr const char* kFolder = "./AI/CorePersonality";

    explicit cCorePersonality(cAIPlayer* owner);
    // Reads "<name>.aip" of the folder; a name that is not a plain file name or
    // a file that cannot be opened leaves every value at its default.
    void Load(const char* name);
    // How acceptable an action is that would turn the ratings 'now' into
    // 'after': 0 unacceptable, 1 neutral, above 1 favoured.
    float GetRatingModifier(const cHouseRatings& now, const cHouseRatings& after) const;

    cAIPlayer* m_pOwner;
    float fPanicStrengthRatio = 0.0f;
    float fKillStrengthRatio = 1.0f;
    float fNumSecondsUntilStuck = 0.0f;
    float fStuckPriorityThreshold = 0.0f;
    std::string panicInstantPersonality = "default";
    std::string baseInstantPersonality = "default";
    std::string killInstantPersonality = "default";
    std::string stuckInstantPersonality = "default";
    float fPoliticalSensitivity;
    float fGiftSensitivity;
    float fDefenseSensitivity;
    float fOffenseSensitivity;
    int32_t iMinimumTolerableChivalry;
    int32_t iMaximumTolerableChivalry;
    int32_t iMinimumTolerableHonor;
    int32_t iMaximumTolerableHonor;
    int32_t iMinimumTolerableChristianity;
    int32_t iMaximumTolerableChristianity;

private:
    void SetDefaults();
};

class cAIPlayer
{
public:
    static constexpr int32_t kSaveVersion = 1;
    enum : int32_t
    {
        PERSONALITY_PANIC = 0,
        PERSONALITY_BASE = 1,
        PERSONALITY_KILL = 2,
        PERSONALITY_STUCK = 3,
    };

    cAIPlayer(int32_t iPlayerId, std::string personality);
    ~cAIPlayer();
    cAIPlayer(const cAIPlayer&) = delete;
    cAIPlayer& operator=(const cAIPlayer&) = delete;

    void SetPlayerID(int32_t id) { m_iPlayerId = id; }
    int32_t GetPlayerID() const { return m_iPlayerId; }
    const std::string& GetPersonality() const { return m_Personality; }
    cPlayer* GetPlayer() const;
    cCorePersonality& GetCorePersonality() { return *m_pCore; }
    const cCorePersonality& GetCorePersonality() const { return *m_pCore; }
    cAIPersonality& GetInstantPersonality() { return *m_pInstant; }
    cResourceBehaviorManager& GetBehaviorManager() { return *m_pManager; }
    int32_t GetCurrentInstantPersonality() const { return m_iCurrentInstant; }
    // How many instant personality files the controller has read since it was made.
    int32_t GetInstantLoadCount() const { return m_iInstantLoads; }

    // The personality's sensitivities to political acts and to gifts.
    float GetPoliticalSensitivity() const;
    float GetGiftSensitivity() const;

    // The per-tick step.
    void Update(const cGameClock& clock);

    void SetStuck(bool stuck);
    float GetStuckSeconds() const;
    bool NeedsMoreSiege() const;
    void SetEnabled(bool flag);
    void OpenLog();
    cLogFile& GetLog() { return m_Log; }

    // The goal lists from the scenario's goals of the house.
    void RebuildGoalLists();
    std::vector<int32_t> m_RegionsToHold, m_RegionsToTake, m_HousesToDefeat;
    int32_t m_iGoalValue1 = 0, m_iGoalValue2 = 0;
    std::vector<int32_t> m_FurtherGoalValues;
    bool IsHouseToDefeat(int32_t house) const;
    bool IsRegionToHold(int32_t region) const;

    // Events of the rest of the game, forwarded to the behavior concerned.
    void RequestVassalForParcel(cRegion* region);
    void OnRegionOccupied(const cServerResourceParcel* parcel, int32_t occupier);
    void OnRegionLostTo(const cServerResourceParcel* parcel);
    void ReactToAgreement(const cAgreement& agreement, int32_t phase);
    void ForgetKnight(cKnight* knight);
    void NotifyPolitical(int32_t house);

    // Version 1, the player ID, the manager's state.
    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);

private:
    int32_t m_iPlayerId;
    std::string m_Personality;
    std::unique_ptr<cCorePersonality> m_pCore;
    std::unique_ptr<cAIPersonality> m_pInstant;
    int32_t m_iCurrentInstant = PERSONALITY_BASE;
    int32_t m_iInstantLoads = 0;
    std::unique_ptr<cResourceBehaviorManager> m_pManager;
    double m_dStuckStart = -1.0;
    cLogFile m_Log;
};

// The strength ratio of a house: its holdings over its rival's (the largest
// other house in the game plus half of each house allied with that rival);
// infinite without a rival or with a rival of strength 0.
float ComputeHouseStrengthRatio(const cPlayer* house);

// After a game is started or loaded: the shared AI data is reset and every
// computer house in the game rebuilds its goal lists.
void RefreshAIPlayers();
void ResetSharedAIData();
void FreeAIScratch();
