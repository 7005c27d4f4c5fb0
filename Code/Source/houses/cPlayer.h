// A noble house, addressed by its player ID 0..15: its flags, names, AI
// personality and controller, the regions and kingdoms it holds by right and
// in fact, its treasury, special abilities and statistics, its per-house
// political values toward every house and its food accounts. The player list
// creates, saves and deletes the houses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "houses/cHouseHoldings.h"

class cAgreement;
class cAIPlayer;
class cByteReader;
class cByteWriter;
class cGameClock;
class cKnight;
class cServerResourceArmy;
class cServerResourceParcel;
class cVassal;
class cVassalAbility;
struct cVassalRanking;

class cPlayer
{
public:
    enum : uint8_t
    {
        FLAG_COMPUTER = 0x2,      // computer-controlled
        FLAG_VICTORIOUS = 0x4,
        FLAG_OUT_OF_GAME = 0x8,
        FLAG_NO_VASSAL_TOP_UP = 0x10,  // the unassigned vassals are not topped up
        FLAG_ENOUGH_FOOD_SHOWN = 0x20,
    };
    static constexpr int32_t kHouses = 16;
    static constexpr int32_t kBattleStatCount = 9;
    static constexpr int32_t kStatisticCount = 15;
    static constexpr int32_t kSpecialAbilityCount = 14;
    static constexpr int32_t kReservedTexts = 5;
    static constexpr int32_t kTickStamps = 4;
    static constexpr int32_t kParcelKinds = 10;
    static constexpr int32_t kFightingNeutral = 2;
    // The personality a house starts with; "Random" picks one of the folder's files.
    static constexpr const char16_t* kDefaultAIFile = u"Random.aip";
    static constexpr const char16_t* kPersonalityFolder = u"./AI/CorePersonality";

    // A new house starts without heraldry.
    explicit cPlayer(int32_t iPlayerId = -1);
    virtual ~cPlayer();
    cPlayer(const cPlayer&) = delete;
    cPlayer& operator=(const cPlayer&) = delete;

    // ---- identity and names
    void SetPlayerID(int32_t id);
    int32_t GetPlayerId() const { return m_iPlayerId; }
    void SetName(const char16_t* p) { m_Name = p ? p : u""; }
    void SetSecondName(const char16_t* p) { m_SecondName = p ? p : u""; }
    const char16_t* GetName() const { return m_Name.c_str(); }
    // The name shown for the house (null for a null house).
    static const char16_t* GetDisplayName(const cPlayer* pHouse);
    void SetAIFileName(const char16_t* p) { m_AIFile = p ? p : u""; }
    const std::u16string& GetAIFileName() const { return m_AIFile; }
    // The nationality 0..7 the house's vassals and names are drawn from; a
    // house without one (or with a value outside the table) counts as 0.
    int32_t GetNationality() const;

    // ---- control
    bool IsInGame() const { return (m_uFlags & FLAG_OUT_OF_GAME) == 0; }
    bool IsComputerControlled() const { return (m_uFlags & FLAG_COMPUTER) != 0; }
    void SetComputerControlled() { m_uFlags |= FLAG_COMPUTER; }
    void SetHumanControlled() { m_uFlags &= uint8_t(~FLAG_COMPUTER); }
    // Builds the AI controller from the personality file (a house with flag 0x02 only).
    void CreateAIController();
    // False for a computer-controlled house or one out of the game; else the
    // computer takes it over.
    bool HandOverToComputer();
    cAIPlayer* GetAIController() const { return m_pAI.get(); }

    // ---- the per-tick steps of the resource-level update
    // The AI controller's step of a computer house.
    virtual void UpdateAI(const cGameClock& clock);
    // Sums the food the house makes, needs and stores, sets every army's supply
    // stage and, once per feeding period, fills or draws on the manor stores.
    virtual void DistributeFood();
    // The distance the food reaches over between two parcels, -1 when they are
    // not connected (the kingdom map's distance table; tests set their own).
    static inline int32_t (*s_pParcelDistance)(int32_t a, int32_t b) = nullptr;

    // ---- end of play (each acts once)
    void SetVictorious();
    void SetDefeated();
    void MarkOutOfGame();
    // At a scenario's start: whether the house still takes part. The house's
    // holdings decide this once they are judged; until then the flag answers.
    bool CheckStillInGame() const { return IsInGame(); }
    bool IsVictorious() const { return (m_uFlags & FLAG_VICTORIOUS) != 0; }
    double GetEndTime() const { return m_dEndTime; }
    // The player ID of the house that put this one out of the game, -1 none.
    int32_t GetConqueredBy() const { return m_iConqueredBy; }

    // ---- treasury (ignored once the game has a winner and for a house out of the game)
    int32_t GetTreasury() const { return m_iTreasury; }
    void AddTreasury(int32_t crowns);
    // Takes min(crowns, treasury); the crowns taken.
    int32_t SpendTreasury(int32_t crowns);
    // The share of the treasury a parcel of the kind carries away when its region is lost.
    int32_t GetTreasuryShare(int32_t kind) const;
    void YieldTreasuryShare(const cServerResourceParcel& parcel);
    // The house pays the mercenary's price and its ratings take the hiring.
    void HireMercenary(const class cMercenary& mercenary);

    // ---- statistics and abilities (other indexes change nothing and read as 0)
    void AddStatistic(int32_t i, int32_t amount);
    int32_t GetStatistic(int32_t i) const { return i >= 0 && i < kStatisticCount ? m_Statistics[i] : 0; }
    void AddBattleStat(int32_t i, int32_t amount);
    // A parcel of the kind razed by the house's armies: statistic 13 for a fief
    // or castle, 11 for a church or cathedral, 12 for a town or city, 14 for a
    // farm or manor house; other kinds count nowhere.
    void CountRazedParcel(int32_t kind);
    int32_t GetBattleStat(int32_t i) const { return i >= 0 && i < kBattleStatCount ? m_BattleStats[i] : 0; }
    void ClearBattleStats();
    void SetBattleStats(const int32_t stats[kBattleStatCount]);
    void SetSpecialAbility(int32_t i, int32_t value);
    int32_t GetSpecialAbility(int32_t i) const
    {
        return i >= 0 && i < kSpecialAbilityCount ? m_SpecialAbilities[i] : 0;
    }

    // ---- regions and kingdoms
    // Appended unless present.
    void AddHomeRegion(int32_t id);
    // The last moves into its place.
    void RemoveHomeRegion(int32_t id);
    // ---- regions and kingdoms held, gained and lost (cPlayerRegions.cpp)
    // Appended unless present; AddKingdomID also makes the house the kingdom's owner.
    void AddRegionID(int32_t id);
    void AddKingdomID(int32_t id);
    // An army of the house (or none named) takes the parcel's region, forced
    // or not: a house out of the game, a retreating army or a house not at war
    // with the region's holder takes nothing; unless forced a combat at the
    // parcel, a garrison, a stronger defence or (without an army) an enemy army
    // on it stop it. True when the house now occupies the region; its own
    // region only loses its occupier (false).
    virtual bool OccupyRegion(cServerResourceParcel* parcel, bool forced, cServerResourceArmy* army);
    // The region of the parcel leaves the house (its share of the treasury
    // goes to the occupier, the vassals of its special parcels leave them).
    // The reference may be replaced by the rebuilt parcel.
    void LoseRegion(cServerResourceParcel*& parcel);
    // The region of the parcel becomes the house's, taken from the previous
    // owner (-1 none): with the kingdom when it was the loser's last region of
    // it, the region's and kingdom's vassals, a share of the loser's common
    // vassals and a morale lift for the house's field armies. A loser left
    // without regions is defeated.
    void GainRegion(cServerResourceParcel*& parcel, int32_t previousOwner);
    // The house, having lost a region to the gainer, gives it its share of its
    // common vassals at court: a / (owned regions + 1) of them, all when it
    // owns none.
    void LoseCommonVassalsDueToLosingRegion(cPlayer& gainer);
    // A client's mirror of the server giving the house the region.
    void TakeOverRegion(int32_t regionID);
    const std::vector<int32_t>& GetHomeRegions() const { return m_HomeRegions; }
    const std::vector<int32_t>& GetOwnedRegions() const { return m_OwnedRegions; }
    const std::vector<int32_t>& GetOwnedKingdoms() const { return m_OwnedKingdoms; }
    // The owned regions and kingdoms become copies of the home ones.
    void ResetHoldingsToHome();
    // Every existing home kingdom and region gets the house as owner (the
    // regions without occupier).
    void ApplyStartingOwnership();
    // At game start: the holdings back to home; a house with a region tops
    // up its lesser vassals, one without is defeated.
    void SetUpStartingHoldings();
    // The player ID of the region's legitimate claimant: the first house in
    // slot order whose home regions hold it; -1 none.
    static int32_t GetLegitimateClaimant(int32_t regionID);
    // The morale change of the house's field armies on gaining a region, and
    // on gaining its kingdom with it.
    static constexpr float kRegionGainMorale = 20.0f;
    static constexpr float kKingdomGainMorale = 40.0f;
    // The house event lines of region changes.
    enum : int32_t
    {
        EVENT_GAIN_REGION = 8,
        EVENT_LOSE_REGION = 9,
        EVENT_LOSE_CITY_OR_CASTLE = 10,
        EVENT_BECOME_KING = 13,
        EVENT_BECOME_KING_OTHER = 14,
    };
    // The reason a house is defeated when its last region is taken.
    static constexpr int32_t kDefeatLastRegionLost = 4;

    // ---- parcels and score
    // Every parcel of the owned regions counted by kind; the total.
    int32_t CountParcelsByKind(int32_t counts[kParcelKinds]) const;
    // The estate parcel of each owned region counted by kind; the number of owned regions.
    int32_t CountEstateKinds(int32_t counts[kParcelKinds]) const;
    int32_t CountRegionParcels() const;
    float GetScore() const;
    // Added to the kingdom count of the score.
    virtual int32_t GetScoreKingdomBonus() const { return 0; }

    // Among the parcels of the owned regions of the kind, the one whose seed tile
    // is nearest the tile; null when none.
    cServerResourceParcel* FindNearestOwnedParcel(int32_t kind, int32_t x, int32_t y) const;

    // ---- political disposition toward each house (cPlayerDisposition.cpp)
    // The level (the disposition truncated) and the points within it; 0 for
    // a player ID outside 0..15.
    int32_t GetDisposition(int32_t house) const;
    int32_t GetDispositionPoints(int32_t house) const;
    // Moves the disposition toward the house by the points times the level's
    // multiplier (1.0 when the table has none for the level), over the level
    // bounds. Nothing changes while the points per level are 0.
    void RaiseDisposition(int32_t house, int32_t points);
    void LowerDisposition(int32_t house, int32_t points);
    // The reactions of every house to one phase of an agreement, run on the
    // reacting house; then its news.
    void ReactToAgreement(const cAgreement& agreement, int32_t phase);
    // The news of an agreement phase as this house sees it.
    void PostAgreementNews(int32_t type, int32_t phase, int32_t from, int32_t to, int32_t region, int32_t expiry,
                           int32_t creation, int32_t amount) const;
    // The sensitivity the house's disposition changes are scaled by, and the
    // one of gifts (gift sensitivity times political sensitivity).
    float GetPoliticalSensitivity() const;
    float GetGiftSensitivity() const;

    // ---- fighting modes toward each house: 0 no quarter, 1 honourable, 2 neutral
    void DeclareNoQuarter(int32_t house);
    void DeclareFightHonorably(int32_t house);
    void SetFightingModeNeutral(int32_t house);
    // Takes back the dispositions honourable fighting gave; the mode stays.
    void EndHonorableFighting(int32_t house);
    // Mode 0, 1 or 2 for each player ID; other values are ignored.
    void SetFightingModes(const int32_t modes[kHouses]);

    // ---- the records of the scenario file (cPlayerScenarioRecords.cpp)
    // HOUSE, HOUSE_REGION_LIST, HOUSE_KINGDOM_LIST, HOUSE_SPECIAL_ABILITIES.
    void WriteHouseRecord(std::u16string& out) const;
    // The relation, friend value and fighting-mode records toward the other houses.
    void WritePoliticalRecords(std::u16string& out) const;
    // Appends a line to the report for each fault; false when there was one.
    bool ValidateHouse(std::u16string& report) const;

    // ---- the house status a multiplayer client receives from the server
    // Treasury (32 bits), conquered-by (8), statistics 0 and 1 (16 each),
    // statistics 2..9 (32 each), the end time (64) and the nine battle statistics
    // (32 each), little-endian; false for a record too short.
    bool ClientApplyStatus(const uint8_t* record, size_t size);
    // Statistics 0 and 1 (16 bits each) and statistics 2..7 and 9 (32 bits each).
    bool ClientApplyStatusExtra(const uint8_t* record, size_t size);

    void GetFoodValues(int32_t& needed, int32_t& produced, int32_t& stored) const
    {
        needed = m_iFoodNeeded, produced = m_iFoodProducedWhole, stored = m_iFoodStored;
    }

    // ---- the house record of "GamePlayerList"; iHouses is the list's count
    void Save(cByteWriter& out, int32_t iHouses) const;
    // False for a record the chunk cannot hold or with a count or ID out of bounds.
    bool Load(cByteReader& in, int32_t version, int32_t iHouses);

    uint8_t m_uFlags = 0;
    int32_t m_iPlayerId = -1;
    std::u16string m_ReservedTexts[kReservedTexts];
    std::u16string m_Name, m_SecondName;
    int32_t m_iReserved = 0;
    int32_t m_iNationality = -1;
    int32_t m_iConqueredBy = -1;
    std::u16string m_AIFile = kDefaultAIFile;
    std::unique_ptr<cAIPlayer> m_pAI;
    std::vector<int32_t> m_HomeRegions, m_OwnedRegions, m_HomeKingdoms, m_OwnedKingdoms;
    int32_t m_iTreasury = 0;
    int32_t m_iStartingTreasury = 0;
    int32_t m_SpecialAbilities[kSpecialAbilityCount] = {};
    int32_t m_Statistics[kStatisticCount] = {};
    double m_dEndTime = 0.0;  // seconds of game time at the victory or defeat
    float m_Dispositions[kHouses];
    int32_t m_TickStamps[kTickStamps][kHouses];
    float m_DispositionsAtWar[kHouses];
    int32_t m_FightingModes[kHouses];
    // The saved vassal IDs of the two pools until the pools are resolved.
    std::vector<int32_t> m_AssignedVassalIds, m_UnassignedVassalIds;
    float m_fFoodProduced = 0.0f;
    int32_t m_iFoodNeeded = 0, m_iFoodProducedWhole = 0, m_iFoodStored = 0, m_iFoodPeriod = 0;
    int32_t m_iArrivalPhase = 1, m_iLeavingPhase = 2;
    int32_t m_BattleStats[kBattleStatCount] = {};

    // Heraldry, kept by the heraldry system under the player ID: the colour
    // (0..17 into the colour system), the trim (1 gold, else white) and the
    // pattern (0..39); -1 unset.
    void ResetHeraldry();
    void SetColorIndex(int32_t iColor);
    int32_t GetColorIndex() const;
    bool HasColorIndex(int32_t iColor) const { return GetColorIndex() == iColor; }
    bool HasValidColor() const;
    void SetHeraldryTrim(int32_t iTrim);
    int32_t GetHeraldryTrim() const;
    void SetHeraldryPattern(int32_t iPattern);
    int32_t GetHeraldryPattern() const;
    bool HasHeraldryPattern(int32_t iPattern) const { return GetHeraldryPattern() == iPattern; }
    bool HasCompleteHeraldry() const;
    // The heraldry a "GamePlayerList" record gave, set once the list has loaded.
    int32_t m_LoadedHeraldry[3] = {-1, -1, -1};
    void ApplyLoadedHeraldry();

    // ---- vassal pools (cPlayerVassals.cpp) -------------------------------------------
    // The house's vassals: those holding a parcel (assigned) and those at court
    // (unassigned), in order of arrival; the vassal system owns them. A saved
    // game gives their IDs (m_AssignedVassalIds, m_UnassignedVassalIds) until
    // ResolveVassalPools.
    std::vector<cVassal*> m_AssignedVassals;
    std::vector<cVassal*> m_UnassignedVassals;
    // Tuning (script commands): common vassals at court per owned region, and
    // one special vassal per so many candidates.
    static inline int32_t s_iNumUnassignedVassalsPerRegion = 10;
    static inline int32_t s_iOneSpecialVassalComingPerX = 5;
    // What of the house the vassal rules read besides the fields above.
    float m_fFoodSupply = 0.0f;
    cHouseHoldings m_Holdings;
    // Every summary counter 0 / the summary counted again from the owned
    // regions' parcels, the assigned vassals and the house's armies / the
    // owned regions no house occupies counted again.
    void ClearHoldingsSummary();
    void UpdateHoldingsSummary();
    void CountUnoccupiedRegions();
    // The house's knights that lead armies.
    int32_t CountArmyKnights() const;
    // The Diplomatic percentage of the assigned vassals for a rating type 0..2
    // (-100..100).
    int32_t GetDiplomaticBonus(int32_t ratingType) const;
    // The summed ability bonuses of the assigned vassals at a parcel (scopes
    // 3..6), each within its bounds; the Negotiator bonus only of abilities for
    // the mercenary kind (a vassal type) or for any kind.
    int32_t GetNegotiatorBonus(int32_t mercenaryKind, int32_t parcel) const;
    int32_t GetGoodEmployerBonus(int32_t parcel) const;
    int32_t GetRenownBonus(int32_t parcel) const;
    int32_t GetIndustriousBonus(int32_t parcel) const;
    int32_t GetFinancierBonus(int32_t parcel) const;
    int32_t GetArchitectBonus(int32_t parcel) const;
    float GetFarmerBonus(int32_t parcel) const;
    int32_t GetDevotionBonus(int32_t parcel) const;
    int32_t GetSeneschalBonus(int32_t parcel) const;
    // The army bonuses of the vassals whose knights are in the army: the
    // largest Speed, Scrounger and Quartermaster, the smallest Raider and Loot,
    // the summed Consumption; 0 when none applies.
    int32_t GetScroungerBonus(const class cServerResourceArmyData* army) const;
    int32_t GetSpeedBonus(const class cServerResourceArmyData* army) const;
    int32_t GetQuartermasterBonus(const class cServerResourceArmyData* army) const;
    int32_t GetLootBonus(const class cServerResourceArmyData* army) const;
    int32_t GetRaiderBonus(const class cServerResourceArmyData* army) const;
    int32_t GetConsumptionBonus(const class cServerResourceArmyData* army) const;
    // How the vassals' abilities shift the knight's fate after a combat (-100..100).
    int32_t GetCombatAbilityBonus(const class cKnight* knight) const;
    void WithdrawAbilityCompanies(cVassal* /*vassal*/) {}
    // An assigned vassal has the Crusader / Saintly ability.
    bool HasCrusaderVassal() const;
    bool HasSaintlyVassal() const;
    bool HasSaintlyAbility() const { return HasSaintlyVassal(); }
    // One AdditionalCompany or SiegeTrain ability of an assigned vassal: the
    // ability, its vassal and its index in his list.
    struct sExtraUnitAbility
    {
        const cVassalAbility* pAbility;
        const cVassal* pVassal;
        int32_t iIndex;
    };
    // The company abilities of the assigned vassals other than 'except' that
    // reach the parcel: those of scope 6 (everywhere) and those of scope 3 of
    // the vassal holding the parcel (the region and kingdom scopes come with
    // the ability bonuses of the house).
    std::vector<sExtraUnitAbility> CollectExtraUnitAbilities(const cVassal* except, int32_t parcelID) const;
    // ---- the garrisons of the fortified kinds
    // The Armorer and Loyalty percent bonuses of the house's vassals at a
    // parcel, for a knight (scopes 1 and 2 reach him) or none; -75..100.
    int32_t GetArmorerBonus(int32_t parcel, const class cKnight* knight) const;
    int32_t GetLoyaltyBonus(int32_t parcel, const class cKnight* knight) const;
    // An assigned vassal has an AdditionalCompany or SiegeTrain ability.
    bool HasVassalWithExtraUnits() const;
    // The units of those abilities join the garrison knights of the parcel
    // (null: of every castle and city of the house), and the knights of the
    // army (null: of every army of the house).
    void AddAbilityCompaniesToGarrisons(const cServerResourceParcel* parcel) const;
    void AddAbilityCompaniesToArmies(const class cServerResourceArmy* army) const;

    bool HasAssignedVassal(const cVassal* vassal) const;
    bool HasUnassignedVassal(const cVassal* vassal) const;
    cVassal* GetAssignedVassal(int32_t id) const;
    cVassal* GetUnassignedVassal(int32_t id) const;
    cVassal* GetBestUnassignedVassal(int32_t type, const cVassalRanking& ranking) const;
    int32_t CountUnassignedVassals(int32_t byType[8], int32_t byLevel[5]) const;
    int32_t CountLesserUnassignedVassals(int32_t byType[8]) const;
    bool AddVassal2UnassignedPool(cVassal* vassal, bool checks);
    bool mAddVassal2UnassignedPool(cVassal* vassal);
    bool AddVassal2AssignedPool(cVassal* vassal);
    bool RemoveAssignedVassal(cVassal* vassal);
    cVassal* RemoveAssignedVassal2UnassignedVassal(int32_t id, bool checks);
    cVassal* RemoveUnassignedVassal2AssignedVassal(int32_t id);
    cVassal* RemoveUnassignedVassal(int32_t id);
    bool ClientAddVassal2UnassignedPoolVassalID(cVassal* vassal);
    bool ClientRemoveAssignedVassal(cVassal* vassal);
    void ClientRemoveAssignedVassal2UnassignedVassal(cVassal* vassal);
    virtual void ReplenishUnassignedVassals();
    virtual void UpdateVassalBalance();
    void DismissUnassignedVassal(int32_t counts[5]);
    virtual void UpdateSpecialVassals();
    virtual void CheckSpecialVassalArrivals();
    void DoSpecialVassalLeaving();
    virtual void ReleaseDefeatedHouse();
    void ResolveVassalPools();
    // ---- end of the vassal pools -------------------------------------------------------

    // The four tick stamps toward each house.
    enum : int32_t
    {
        STAMP_ALLIANCE_START = 0,
        STAMP_PEACE_START = 1,
        STAMP_HONORABLE_FIGHTING = 2,
        STAMP_WAR_DECLARED = 3,
    };

private:
    // The end of play's refresh of the local user's interface.
    void RefreshLocalInterface() const;
    // Treasury changes and statistics are ignored.
    bool IsFrozen() const;
};

// The tuning value every disposition starts at.
extern float g_fPoliticalDispositionDefaultValue;
