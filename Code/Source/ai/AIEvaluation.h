// The measures with which the behaviors of computer houses weigh forces and
// choose among options: strength vectors (normal, siege) of unit types,
// knights, armies, parcels and houses; counts of war opponents and hostile
// neighbours; a random choice weighted by scores; and an iterator over the
// armies hostile to a house.
//
// A unit type's vector per man is its normal and siege strength; a knight's
// raw vector sums his companies' men times their type's vector, and the
// scaled vectors are the raw ones times 0.001. Holdings of a house are its
// owned regions plus the parcels in them.
#pragma once

#include <cstdint>

class cKnight;
class cPlayer;
class cRegionList;
class cServerResourceArmy;
class cServerResourceParcel;
struct cUnitType;

struct cStrengthVector
{
    float m_fNormal = 0.0f;
    float m_fSiege = 0.0f;
    cStrengthVector& operator+=(const cStrengthVector& o)
    {
        m_fNormal += o.m_fNormal, m_fSiege += o.m_fSiege;
        return *this;
    }
    cStrengthVector Scaled(float f) const { return {m_fNormal * f, m_fSiege * f}; }
};

float GetUnitTypeStrength(const cUnitType* type);
cStrengthVector GetKnightStrengthVectorRaw(const cKnight* knight);
cStrengthVector MakeKnightStrengthVector(const cKnight* knight);
cStrengthVector GetArmyStrengthVectorRaw(const cServerResourceArmy* army);
cStrengthVector GetArmyStrengthVector(const cServerResourceArmy* army);
// The armies held in the building of a fief, castle, town or city; (0, 0) otherwise.
cStrengthVector GetParcelStrengthVector(const cServerResourceParcel* parcel);
// Every knight of the house's vassals.
cStrengthVector GetHouseStrengthVector(const cPlayer* house);
bool IsSiegeOnlyKnight(const cKnight* knight);
bool HasOnlySiegeCompanies(const cKnight* knight);

// Regions owned plus the parcels in them; 0 for a null house. With the
// kingdom's region list given, the list is not looked up again.
int32_t GetHouseHoldings(const cPlayer* house);
int32_t GetHouseHoldings(const cPlayer* house, const cRegionList* regions);
// Other houses in the game whose relation with the house is below 3 (peace).
int32_t CountWarOpponents(int32_t playerID);
float GetHoldingsPerWar(int32_t playerID);
// Over the other houses in the game at war with the house: their holdings
// divided by their war opponents.
float SumEnemyHoldingsShare(int32_t playerID);
// Neighbours of the parcel whose owner is not allied with its owner.
int32_t CountNonAlliedNeighbourParcels(int32_t parcelID);

// T <= 0: the first largest score (0 for n <= 1). T > 0: the scores become
// the weights e^(s / T) in place and the index is drawn with the fraction r
// in [0, 1) (0 for n < 2).
int32_t ChooseWeighted(float* scores, int32_t n, float temperature, float r);

// The armies of the server's list whose house is not allied with one house.
class cHostileArmyIterator
{
public:
    void Init(const cPlayer* house);
    void Reset();
    // The next hostile army from the current position; false at the end.
    bool Next(cServerResourceArmy*& army);
    void Advance();

private:
    int32_t m_iPlayerID = -1;
    const void* m_pCurrent = nullptr;  // the list node
    bool m_bStarted = false;
};
