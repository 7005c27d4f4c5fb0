// The ratings of the houses: chivalry, christianity and honor, each a level
// 0..6 with points below it, the events of play that change them, and the
// rating system that holds them for every player ID, answers the crusade and
// church-blessing questions and saves them ("GamePoliticalRatings").
#pragma once

#include <cstdint>
#include <memory>

#include "core/cTabDelimitedFile.h"

class cAgreement;
class cByteReader;
class cByteWriter;
class cPlayer;
class cServerResourceBattleData;
class cServerResourceParcel;
class cVassal;

enum eRatingType : int32_t
{
    RATING_CHIVALRY = 0,
    RATING_CHRISTIANITY = 1,
    RATING_HONOR = 2,
    RATING_ALL = 4,  // AddRating only: every type
};

// One house's ratings.
class cHouseRatings
{
public:
    static constexpr int32_t kTypes = 3;
    static constexpr int32_t kMaxLevel = 6;
    static constexpr int32_t kReserved = 4;
    // The bytes of one house in the saved chunk.
    static constexpr int32_t kSavedBytes = 4 + kTypes * 8;

    explicit cHouseRatings(int32_t player = -1) { Reset(player); }
    virtual ~cHouseRatings() = default;
    virtual bool IsTemporary() const { return false; }

    // Points of every type at the starting rating, levels at the starting level.
    void Reset(int32_t player);
    // The level of type 0..2; 0 for another type.
    int32_t GetLevel(int32_t type) const { return type >= 0 && type < kTypes ? m_Levels[type] : 0; }
    float GetPoints(int32_t type) const { return type >= 0 && type < kTypes ? m_Points[type] : 0.0f; }
    int32_t GetPlayerID() const { return m_iPlayerID; }

    // The basic change every event ends in.
    void AddRatingPoints(int32_t type, float amount);
    // Sets the level directly (points unchanged); with notify a changed level is sent.
    void SetRatingLevel(int32_t type, int32_t level, bool notify);
    // The amount to type 0..2, or to all three for type 4.
    void AddRating(int32_t type, int32_t amount);

    void Save(cByteWriter& out) const;
    bool Load(cByteReader& in);

    // ---- the events of play
    void KnightDeserts();
    void MercenaryDeserts();
    void BecomeKing();
    void DeclareNoQuarter(int32_t target);
    // The knights' vassals: their power level, special kind and owner (player ID).
    void ExecuteKnight(const cVassal& knight);
    void OfferKnightForRansom(const cVassal& knight);
    void PayRansom(const cVassal& knight);
    void FailToRansom(const cVassal& knight);
    void FightHonorablyThroughWar();
    void MakePeace();
    void BreakAlliance();
    void MakeAlliance(int32_t other);
    void DeclareWar(int32_t target);
    void GrantHonorableWithdrawal(int32_t other);
    void HireMercenary(const cVassal& vassal);
    void Pillage(int32_t parcel, int32_t tiles);
    void ConquerRegion(const cServerResourceParcel* parcel, int32_t previousOwner);
    void Raze(int32_t parcel);
    void StartBattle(const cServerResourceParcel* parcel, int32_t enemy);
    // The winner's change; the chivalry gain truncated.
    int32_t BattleOver(const cServerResourceBattleData& combat);
    // The loser's change; the chivalry loss.
    float BattleOverChivalry(const cServerResourceBattleData& combat);
    void UpdateChristianityTick();

    int32_t m_iPlayerID = -1;
    float m_Points[kTypes] = {};
    int32_t m_Levels[kTypes] = {};
    int32_t m_Reserved[kReserved] = {};

private:
    cPlayer* GetHouse() const;
    // The game has a winner or the house left it.
    bool IsFrozen() const;
    // This house holds a crusade against the other.
    bool IsCrusaderAgainst(int32_t other) const;
    int32_t FightingModeToward(int32_t other) const;
    void SendLevelChange(int32_t type, int32_t change);
    // The chivalry change of the winner or the loser of a combat.
    float BattleChivalry(const cServerResourceBattleData& combat, bool won);
};

// A throw-away copy of a house's ratings on which a change is tried out: it
// changes like the real ones but sends nothing.
class cTempHouseRatings : public cHouseRatings
{
public:
    explicit cTempHouseRatings(int32_t player);
    bool IsTemporary() const override { return true; }
};

// The rating thresholds: written only by the rating system table, which the
// game never loads, so they stay 0.0.
struct sRatingThresholds
{
    float m_fLow = 0.0f;
    float m_fHigh = 0.0f;
    float m_fReset = 0.0f;
    float m_fFourth = 0.0f;
};
extern sRatingThresholds g_RatingThresholds;

// The chivalry modifiers of recruitment and garrisons, percent by chivalry level 0..6.
int32_t GetChivalryRecruitmentModifier(int32_t level);
int32_t GetChivalryGarrisonModifier(int32_t level);

class cRatingSystem
{
public:
    static constexpr int32_t kHouses = 16;
    static constexpr int32_t kLevels = cHouseRatings::kMaxLevel + 1;

    cRatingSystem();
    virtual ~cRatingSystem() = default;
    cRatingSystem(const cRatingSystem&) = delete;
    cRatingSystem& operator=(const cRatingSystem&) = delete;

    // The ratings of the house of a player ID 0..15, else null.
    cHouseRatings* GetHouseRatings(int32_t player) const
    {
        return player >= 0 && player < kHouses ? m_Ratings[player].get() : nullptr;
    }
    int32_t GetRatingLevel(int32_t player, int32_t type) const;
    // The level value table's entry (0 outside 0..6).
    int32_t GetLevelValue(int32_t level) const { return level >= 0 && level < kLevels ? m_LevelValues[level] : 0; }

    // The house of the two that may hold a crusade against the other; -1 for
    // neither. Overridable so that tests can name a crusader.
    virtual int32_t GetCrusadingHouse(int32_t a, int32_t b, bool declared) const;
    bool HasChurchBlessing(int32_t attacker, int32_t target) const;
    // The rating consequences of an agreement's phase (0 made, 3 accepted).
    void ApplyAgreementEvent(const cAgreement& agreement, int32_t phase);
    // The periodic christianity change of every house of the game; overridable
    // so that tests can note the step.
    virtual void UpdateChristianityTicks();
    void ResetAll();

    // "GamePoliticalRatings": the count of the game's houses, then each one's ratings.
    void Save(cByteWriter& out, int32_t playerCount) const;
    // A count outside 0..16 or a short body fails.
    bool Load(cByteReader& in);

    // The level pairs and level values only the ratings table would fill.
    float m_LevelPairs[kLevels][2] = {};
    int32_t m_LevelValues[kLevels] = {};

private:
    std::unique_ptr<cHouseRatings> m_Ratings[kHouses];
};

// The table readers of the thresholds and the level table; the game builds
// them but no file of theirs exists, so they are never loaded.
class cRatingSystemDB final : public cTabDelimitedFile
{
protected:
    bool ReadCell(int32_t column, const char* cell) override;
};

class cRatingsDB final : public cTabDelimitedFile
{
public:
    explicit cRatingsDB(cRatingSystem& system) : m_System(system) {}

protected:
    bool ReadCell(int32_t column, const char* cell) override;

private:
    cRatingSystem& m_System;
    int32_t m_iRow = 0;
};

// The game's rating system (the game object's); tests may point it elsewhere.
extern cRatingSystem* g_pRatingSystem;
