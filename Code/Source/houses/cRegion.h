// A region of the kingdom map (IDs 1..100): up to 9 parcels with one estate
// parcel, inside a kingdom, held by a house and perhaps occupied by another;
// titles for its holder, the vassals bound to it, five location variables for
// scripts and the statistics of its parcels that feed parcel production.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class cByteReader;
class cByteWriter;
class cParcelRegionlist;
class cServerResourceParcel;
class cVassal;

class cRegion
{
public:
    enum : uint8_t
    {
        FLAG_DEFINED = 0x04,
        FLAG_CATHEDRAL = 0x08,
        FLAG_CATHEDRAL_BONUS = 0x10,  // the cathedral bonus is computed
    };
    static constexpr int32_t kMaxParcels = 9;
    static constexpr int32_t kMaxTextPairs = 10;
    static constexpr int32_t kParcelKinds = 10;
    static constexpr int32_t kLocationVariables = 5;
    static constexpr uint8_t kNoKingdom = 255;
    // Parcels whose data carries this flag count only by kind.
    static constexpr uint32_t kParcelDataNoStatistics = 0x100;

    // The initial values (the vassal list is emptied, the texts are kept).
    void Initialize();
    // Frees name, titles and fourth text, clears the flags and the region vassals.
    void Reset();
    bool IsDefined() const { return (m_uFlags & FLAG_DEFINED) != 0; }

    const char16_t* GetName() const { return m_Name.c_str(); }
    void SetName(const char16_t* p) { m_Name = p ? p : u""; }
    void FreeName() { m_Name.clear(); }
    const char16_t* GetMaleTitle() const { return m_MaleTitle.c_str(); }
    void SetMaleTitle(const char16_t* p) { m_MaleTitle = p ? p : u""; }
    void FreeMaleTitle() { m_MaleTitle.clear(); }
    void SetFemaleTitle(const char16_t* p) { m_FemaleTitle = p ? p : u""; }
    void FreeFemaleTitle() { m_FemaleTitle.clear(); }
    void SetTitleType(const char16_t* p) { m_TitleType = p ? p : u""; }
    void FreeTitleType() { m_TitleType.clear(); }
    void FreeText4() { m_Text4.clear(); }

    // The kingdom ID, 255 for none.
    int32_t GetKingdomID() const { return m_uKingdomId; }
    // Stores the kingdom and writes it into the parcel region records of its parcels.
    void SetKingdomID(int32_t id);
    // Stores the occupier (-1 none); the estate parcel's display follows.
    void SetOccupyingPlayer(int32_t player) { m_iOccupier = player; }

    bool HasParcel(int32_t parcel) const;
    // False outside 1..499, when 9 are held or when present.
    bool AddParcel(int32_t parcel);
    // False outside 1..499 or when absent; the last ID moves into its place.
    bool RemoveParcel(int32_t parcel);
    int32_t GetParcelCount() const { return int32_t(m_Parcels.size()); }
    // Each parcel's record gets this region and loses the estate flag; then the
    // estate parcel's record gets it.
    void UpdateParcelRecords();

    // The server parcels of the parcel IDs, the estate parcel first.
    void AddParcelObject(cServerResourceParcel* p);
    void RemoveParcelObject(cServerResourceParcel* p);
    void SwapParcelObject(cServerResourceParcel* pOld, cServerResourceParcel* pNew);
    void ClearParcelObjects();
    // Clears the objects and adds the parcel of each ID; an ID outside 0..499 or
    // without a parcel leaves the IDs.
    void RebuildParcelObjects();
    const std::vector<cServerResourceParcel*>& GetParcelObjects() const { return m_ParcelObjects; }

    // Recounts the parcels by kind, the devotion, the church value and the farm total.
    void UpdateParcelStatistics();
    float GetCathedralBonus();
    float GetDevotion() const { return m_fDevotion; }
    int32_t GetParcelCountOfKind(int32_t kind) const
    {
        return kind >= 0 && kind < kParcelKinds ? m_ParcelCounts[kind] : 0;
    }
    // Every parcel's borders take the colour of the owner's colour index.
    void PaintParcelColors() const;
    bool IsAdjacentToRegion(int32_t id) const;

    int32_t GetLocationVariable(int32_t i) const { return m_LocationVariables[i]; }
    void SetLocationVariable(int32_t i, int32_t v) { m_LocationVariables[i] = v; }

    // Scenario editor: the parcel moves into this region or out of it, and the
    // kingdom map's borders are built again.
    void ToggleParcel(int32_t parcel);
    // The same without building the borders, for a caller that moves many
    // parcels and builds them once afterwards (the scenario reader): false
    // when there is no parcel record to move, and so no borders to build.
    bool ToggleParcelWithoutBorders(int32_t parcel);
    // Scenario editor: the house becomes the home house, or stops being it.
    void ToggleHomeHouse(int32_t player);

    // The REGION record of the scenario file.
    void WriteRegionRecord(std::u16string& out) const;
    // Scenario validation: each problem appends a line to the report; false on any.
    bool Validate(std::u16string& report) const;

    // The full record of "GameRegionList".
    void Save(cByteWriter& out) const;
    // False for a record the chunk cannot hold or with a count or ID out of bounds.
    bool Load(cByteReader& in, int32_t version);
    // The header of "RegionList": flags and region ID (older versions carried more).
    void SaveHeader(cByteWriter& out) const;
    bool LoadHeader(cByteReader& in, int32_t version);
    // The parcel objects, and the vassal list from the saved IDs (IDs without a
    // vassal are skipped; the vassals' placement stays as saved).
    void AfterLoad();

    // The vassal's placement becomes this region; he is appended.
    void AddRegionVassal(cVassal* vassal);
    // The first region vassal with the ID, taken out of the list when remove is set.
    cVassal* FindRegionVassal(int32_t id, bool remove);
    // Empties the list; each vassal's placement becomes -1.
    void ClearRegionVassals();

    uint8_t m_uFlags = 0;
    int32_t m_iId = -1;
    uint8_t m_uReserved = 255;
    uint8_t m_uKingdomId = kNoKingdom;
    std::u16string m_Name, m_MaleTitle, m_FemaleTitle, m_TitleType, m_Text4;
    std::u16string m_Description;
    std::vector<std::pair<std::u16string, std::u16string>> m_TextPairs;
    int32_t m_iOwner = -1;
    int32_t m_iOccupier = -1;
    std::vector<int32_t> m_Parcels;  // parcel IDs 1..499, at most 9
    std::vector<cServerResourceParcel*> m_ParcelObjects;
    int32_t m_iEstateParcelId = -1;
    cServerResourceParcel* m_pEstateParcel = nullptr;
    // The region vassals in list order (not owned), and the saved vassal IDs
    // between loading and AfterLoad.
    std::vector<cVassal*> m_Vassals;
    std::vector<int32_t> m_VassalIds;
    int32_t m_ParcelCounts[kParcelKinds + 1] = {};
    float m_fDevotion = 0.0f;
    float m_fCathedralBonus = 0.0f;
    int32_t m_iFarmTotal = 0;
    int32_t m_iDevelopment = 0;  // the development value the parcels of the region grow by
    int32_t m_iChurchValue = 0;
    int32_t m_LocationVariables[kLocationVariables] = {100, 100, 100, 100, 100};
};

// The cathedral bonus is the farm total divided by this (the parcel classes' tuning).
extern float g_fCathedralSocialServiceBonusModifier;
