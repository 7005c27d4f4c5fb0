// Walks over what a house holds: the parcels of a list of regions (from the
// last region and its last parcel back to the first), the estate parcels of
// those regions, and the house's knights that lead armies.
#pragma once

#include <cstdint>
#include <vector>

class cKnight;
class cPlayer;
class cRegion;
class cServerResourceParcel;

class cRegionIterator
{
public:
    explicit cRegionIterator(const std::vector<int32_t>& regions) : m_pRegions(&regions) {}
    // On the last region of the array and its last parcel; regions without
    // parcels are passed over.
    void Begin();
    // False when the walk is over; else the current parcel (null for an ID
    // outside 0..499 or without an object) and a step back.
    bool Next(cServerResourceParcel*& parcel);
    cServerResourceParcel* GetParcel() const;
    void Step();

private:
    // From region index m_iRegion down, the first region with a parcel, on its last parcel.
    void SettleOnRegion();

    const std::vector<int32_t>* m_pRegions;
    int32_t m_iRegion = -1;
    const cRegion* m_pRegion = nullptr;
    int32_t m_iParcel = -1;
};

class cRegionEstateIterator
{
public:
    explicit cRegionEstateIterator(const std::vector<int32_t>& regions)
        : m_pRegions(&regions), m_iIndex(int32_t(regions.size()) - 1)
    {
    }
    // False when the index is below 0; else the estate parcel of the region at
    // the index (null when it has none). The caller moves the index.
    bool Next(cServerResourceParcel*& estate) const;

    const std::vector<int32_t>* m_pRegions;
    int32_t m_iIndex;
};

class cPlayerVassalKnightIterator
{
public:
    void Init(const cPlayer* house);
    // The assigned vassals' knights, then those of the house's hired
    // mercenaries, that lead an army; false at the end.
    bool Next(cKnight*& knight);

private:
    const cPlayer* m_pHouse = nullptr;
    size_t m_iVassal = 0;
    size_t m_iMercenary = 0;
};
