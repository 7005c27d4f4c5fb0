// The vassal behavior of a computer house ("Vassal", every 1 to 1.5 s): it
// decides which vassal sits on which parcel, and so what the house's land
// becomes (a knight makes a fief or castle, a serf a farm or manor house, a
// burgher a town or city, a clergyman a church or cathedral). Each step does
// at most one of: give an estate without a vassal one; develop a normal
// parcel by the personality's share table; after a kind stayed the most
// under-represented for a while, exchange a vassal to fix it; now and then
// replace a weak vassal by a better one from the house's court. Every
// decision is an assignment request to the message system; the behavior
// never looks at the outcome.
//
// Share tables (the personality's parcelRatios and estateParcelRatios) are
// rows of a region count and four shares (castle, manor house, city,
// cathedral); an empty table or a row whose shares sum to 0 changes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/cBaseBehavior.h"

class cAIPersonality;
class cByteReader;
class cByteWriter;
class cKnight;
class cPlayer;
class cRegion;
class cResourceBehaviorManager;
class cVassal;
struct cParcelRatio;
struct cVassalRanking;
struct GSOperatorEntry;

// Module-level settings of the AI tuning script.
inline float g_fUnderrepresentedParcelCount = 1.7f;
inline int32_t g_iSecondsBeforeFixingUnderrepresentedParcel = 60;
extern const GSOperatorEntry g_VassalBehaviorFunctions[];
// The rankings of vassals for manor-level parcels and estates, and for
// parcel-level parcels (shared by all houses; the mode is set before each use).
extern cVassalRanking EstateVassalRanking;
extern cVassalRanking ParcelVassalRanking;

// The four shares for a house of n regions: interpolated between the rows
// around n (the last row beyond them, the first below them) and normalised to
// sum 1. False, with the shares untouched, for an empty table or a zero sum.
bool LookupParcelShares(const std::vector<cParcelRatio>& table, int32_t n, float shares[4]);
// The wanted numbers of the four classes among total parcels: total x share,
// and when the scenario asks for more towns than that (cityGoal), that many
// towns with the four scaled back to the total.
void WantedParcelCounts(int32_t total, const float shares[4], int32_t cityGoal, float want[4]);
// The index of the first largest of four values.
int32_t IndexOfLargest(const float values[4]);

class cVassalBehavior : public cBaseBehavior
{
public:
    explicit cVassalBehavior(cBaseBehaviorManager* manager) : cBaseBehavior(manager, "Vassal", 1.0f) {}
    virtual void PlaceVassal(cRegion* region) = 0;
    virtual void Save(cByteWriter& out) const = 0;
    virtual bool Load(cByteReader& in) = 0;
};

class cVassalBehaviorImp : public cVassalBehavior
{
public:
    static constexpr int32_t kSaveVersion = 1;

    explicit cVassalBehaviorImp(cResourceBehaviorManager* manager);

    void Update() override;
    void PlaceVassal(cRegion* region) override;
    void Save(cByteWriter& out) const override;
    bool Load(cByteReader& in) override;

    // The counts by kind of the usable parcels (or estates) of the house's
    // regions; the total.
    int32_t CountUsableParcelsByKind(int32_t counts[10]) const;
    int32_t CountUsableEstatesByKind(int32_t counts[10]) const;
    int32_t GetRankingMode(int32_t vassalType) const;
    bool IsKnightFree(const cKnight* knight) const;
    bool IsVassalFree(const cVassal* vassal) const;
    cVassal* FindVassalForKind(int32_t kind) const;
    cVassal* FindWeakestAssignedVassal(cVassal* candidate, const cVassalRanking& ranking, int32_t kind) const;
    bool ImproveRandomParcelVassal();
    // The house's parcels in the step's order (the last region's last parcel
    // first); position indexes it.
    std::vector<int32_t> WalkParcels() const;
    void DevelopNormalParcel(const std::vector<int32_t>& walk, size_t position);
    // The kind of parcel the development of a normal parcel aims at; -1 none.
    int32_t ChooseDevelopmentKind(int32_t parcelID) const;

    int32_t m_iPendingKind = -1;
    int32_t m_iFixTick = 0;

private:
    void RequestAssignment(const cVassal* vassal, int32_t parcelID) const;
    bool BalanceStep();

    cResourceBehaviorManager* m_pResourceManager;
    cAIPersonality* m_pPersonality;
    cPlayer* House() const;
};
