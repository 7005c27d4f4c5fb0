/*
 * Holds one region of the kingdom map: its parcels, owner, vassals and texts, with their editing,
 * statistics and saved form. Parcel membership lives in three places: the ID list, which is what
 * gets saved, the object list rebuilt from it, and the region byte in the map's parcel records,
 * which UpdateParcelRecords writes from the list. Load restores only IDs, so AfterLoad has to
 * follow once server parcels and vassals exist. UpdateParcelStatistics works from the object list
 * and also drops the cached cathedral bonus, so it belongs after any change of parcels.
 */
#include "houses/cRegion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/ByteStream.h"
#include "core/WideFormat.h"
#include "houses/cColorSystem.h"
#include "houses/cParcelRegion.h"
#include "houses/VassalLists.h"
#include "houses/cPlayer.h"
#include "houses/cVassalSystem.h"
#include "maps/cKingdomMap.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceParcelKinds.h"
#include "shell/util_Game.h"

// Farm points that make up 1.0 of cathedral bonus: 150 points give 0.5. Setting it to 0 switches
// the bonus off.
float g_fCathedralSocialServiceBonusModifier = 300.0f;

namespace
{
// Editing accepts parcel IDs from 1, while Load and RebuildParcelObjects also let 0 through their
// range checks.
constexpr int32_t kMinParcel = 1;
constexpr int32_t kMaxParcel = 499;

bool IsParcelId(int32_t id) { return id >= kMinParcel && id <= kMaxParcel; }

// Null when there is no kingdom map, so callers test the result before use.
cKingdomMap* KingdomMap() { return cKingdomMap::Of(gGame.GetKingdomMap()); }

// The parcel region record of a parcel ID 1..499 that has a parcel.
cParcelRegion* ParcelRecord(cParcelRegionlist& records, int32_t id)
{
    cParcelRegion* r = IsParcelId(id) ? records.Get(id) : nullptr;
    return r && r->IsUsed() ? r : nullptr;
}

cParcelRegion* ParcelRecord(int32_t id)
{
    cKingdomMap* pMap = KingdomMap();
    return pMap ? ParcelRecord(pMap->GetParcelRegions(), id) : nullptr;
}

// A farm's held construction bonus points, 0 for other kinds.
int32_t FarmPoints(const cServerResourceParcel& p)
{
    // Decided by the object's real class rather than its kind number, so a mismatch gives 0
    // instead of a bad cast.
    const auto* farm = dynamic_cast<const cServerResourceFarmParcel*>(&p);
    return farm ? farm->m_iHeldConstructionBonusPoints : 0;
}

// A cathedral's cap of the region's cathedral bonus.
float CathedralCap(const cServerResourceParcel& p)
{
    const auto* cathedral = dynamic_cast<const cServerResourceCathedralParcel*>(&p);
    return cathedral ? cathedral->GetMaxSocialServiceBonus() : 0.0f;
}

cServerResourceParcel* ServerParcel(int32_t id)
{
    return g_pServerParcelTable ? g_pServerParcelTable->GetParcel(id) : nullptr;
}

// An 8-bit line of an old header: ends at a zero, a line feed or a carriage
// return (whose next character is taken as the end).
bool SkipLine8(cByteReader& in)
{
    for (;;)
    {
        uint8_t c = 0;
        if (!in.ReadU8(c))
            return false;
        if (c == 0 || c == '\n')
            return true;
        // Taking one more byte makes a carriage return and line feed count as a single end;
        // otherwise the line feed would be read as an extra empty line.
        if (c == '\r')
            return in.ReadU8(c);
    }
}

bool SkipZeroEnded8(cByteReader& in)
{
    // Unlike SkipLine8, line breaks are part of this text and only a zero ends it.
    for (uint8_t c = 1; c != 0;)
        if (!in.ReadU8(c))
            return false;
    return true;
}
}  // namespace

// Leaves the name and titles alone; Reset releases those, but in turn keeps the ID, owner and
// parcels. A record that is to start completely fresh needs both.
void cRegion::Initialize()
{
    m_uFlags = 0;
    m_iId = -1;
    m_uReserved = 255;
    m_uKingdomId = kNoKingdom;
    m_Description.clear();
    m_TextPairs.clear();
    m_iOwner = m_iOccupier = -1;
    m_Parcels.clear();
    m_ParcelObjects.clear();
    m_iEstateParcelId = -1;
    m_pEstateParcel = nullptr;
    m_Vassals.clear();
    m_VassalIds.clear();
    // Block copies: the region table clears all its records with every scenario load.
    static constexpr int32_t kInitialLocations[kLocationVariables] = {100, 100, 100, 100, 100};
    std::memset(m_ParcelCounts, 0, sizeof m_ParcelCounts);
    std::memcpy(m_LocationVariables, kInitialLocations, sizeof m_LocationVariables);
    m_fDevotion = m_fCathedralBonus = 0.0f;
    m_iFarmTotal = m_iChurchValue = 0;
}

void cRegion::Reset()
{
    FreeName();
    FreeMaleTitle();
    FreeFemaleTitle();
    FreeText4();
    m_uFlags = 0;
    m_Vassals.clear();
    m_VassalIds.clear();
}

// Turns the saved vassal IDs into pointers, so the vassals must be loaded by now: an ID that finds
// none is dropped for good. Emptying the ID list also keeps a second call from linking a vassal
// twice and Save, which writes both lists, from storing it twice.
void cRegion::AfterLoad()
{
    RebuildParcelObjects();
    if (g_pVassalSystem)
        for (int32_t id : m_VassalIds)
            if (cVassal* v = g_pVassalSystem->FindVassal(id))
                m_Vassals.push_back(v);
    m_VassalIds.clear();
}

// Neither looks for a duplicate nor takes the vassal out of another region's list; that is left to
// the caller.
void cRegion::AddRegionVassal(cVassal* vassal)
{
    if (!vassal)
        return;
    vassal->m_iPlacement = m_iId;
    m_Vassals.push_back(vassal);
    VassalLog("cRegion::AddRegionVassal iRegionID = %d iVassalID = %d\n", m_iId, vassal->m_iVassalID);
}

cVassal* cRegion::FindRegionVassal(int32_t id, bool remove) { return FindVassalIn(m_Vassals, id, remove); }

void cRegion::ClearRegionVassals() { ClearPlacedVassals(m_Vassals); }

void cRegion::SetKingdomID(int32_t id)
{
    // Stored as a byte, so -1 becomes 255. Without a map only the region itself changes and the
    // parcel records keep their old kingdom.
    m_uKingdomId = uint8_t(id);
    cKingdomMap* pMap = KingdomMap();
    if (!pMap)
        return;
    for (int32_t p : m_Parcels)
        if (cParcelRegion* r = ParcelRecord(pMap->GetParcelRegions(), p))
            r->m_uKingdomID = m_uKingdomId;
}

bool cRegion::HasParcel(int32_t parcel) const
{
    return std::find(m_Parcels.begin(), m_Parcels.end(), parcel) != m_Parcels.end();
}

// Changes the ID list alone; the parcel's record and object are updated elsewhere. False means the
// ID is out of range, already listed or the region is full, and nothing has changed.
bool cRegion::AddParcel(int32_t parcel)
{
    if (!IsParcelId(parcel) || GetParcelCount() >= kMaxParcels || HasParcel(parcel))
        return false;
    m_Parcels.push_back(parcel);
    return true;
}

// The last ID fills the gap, so the order is not kept: removing 3 from 3, 7, 9 leaves 9, 7.
bool cRegion::RemoveParcel(int32_t parcel)
{
    auto it = std::find(m_Parcels.begin(), m_Parcels.end(), parcel);
    if (!IsParcelId(parcel) || it == m_Parcels.end())
        return false;
    *it = m_Parcels.back();
    m_Parcels.pop_back();
    return true;
}

// The estate mark is taken off every listed parcel before it is set on the current one, so a moved
// estate leaves no old mark. A parcel no longer in the list is not touched, and whoever removed it
// must clear its region byte.
void cRegion::UpdateParcelRecords()
{
    cKingdomMap* pMap = KingdomMap();
    if (!pMap)
        return;
    cParcelRegionlist& records = pMap->GetParcelRegions();
    for (int32_t p : m_Parcels)
        if (cParcelRegion* r = ParcelRecord(records, p))
        {
            r->m_uRegionID = uint8_t(m_iId);
            r->m_uFlags &= ~PARCEL_REGION_ESTATE;
        }
    if (IsParcelId(m_iEstateParcelId))
        records.Get(m_iEstateParcelId)->m_uFlags |= PARCEL_REGION_ESTATE;
}

// The estate's object goes to the front of the list, which works only if the estate ID is set
// before objects are added. Adding the same object twice lists it twice.
void cRegion::AddParcelObject(cServerResourceParcel* p)
{
    if (!p)
        return;
    if (p->GetId() == m_iEstateParcelId)
    {
        m_pEstateParcel = p;
        m_ParcelObjects.insert(m_ParcelObjects.begin(), p);
    }
    else
        m_ParcelObjects.push_back(p);
    p->m_iRegionId = m_iId;
    p->m_pRegion = this;
}

// The parcel's own region fields are left as they were; AddParcelObject of its next region
// overwrites them.
void cRegion::RemoveParcelObject(cServerResourceParcel* p)
{
    if (m_Parcels.empty())
        return;
    m_ParcelObjects.erase(std::remove(m_ParcelObjects.begin(), m_ParcelObjects.end(), p), m_ParcelObjects.end());
    if (m_pEstateParcel == p)
        m_pEstateParcel = nullptr;
}

// Used when a parcel's object is replaced while its ID stays. A new object with the estate's ID
// takes the front place again, and a null one amounts to a plain removal.
void cRegion::SwapParcelObject(cServerResourceParcel* pOld, cServerResourceParcel* pNew)
{
    if (m_Parcels.empty())
        return;
    RemoveParcelObject(pOld);
    AddParcelObject(pNew);
}

void cRegion::ClearParcelObjects()
{
    m_ParcelObjects.clear();
    m_pEstateParcel = nullptr;
}

void cRegion::RebuildParcelObjects()
{
    ClearParcelObjects();
    // While the server has made no parcels at all (a map in the editor, a map
    // before its game starts) a parcel ID is not dropped for want of its object.
    const bool bParcelsMade = g_pServerParcelTable && !g_pServerParcelTable->GetAll().empty();
    // The index advances only past an ID that stays. When one is dropped, the last ID moves into
    // its slot and must be checked too: if 5 has no object, 5, 8, 9 becomes 9, 8 and 9 is looked
    // at next.
    for (size_t i = 0; i < m_Parcels.size();)
    {
        const int32_t id = m_Parcels[i];
        const bool bValid = id >= 0 && id <= kMaxParcel;
        cServerResourceParcel* p = bValid ? ServerParcel(id) : nullptr;
        if (!p && bValid && !bParcelsMade)
        {
            ++i;
            continue;
        }
        if (!p)
        {
            m_Parcels[i] = m_Parcels.back();
            m_Parcels.pop_back();
            continue;
        }
        AddParcelObject(p);
        ++i;
    }
}

void cRegion::UpdateParcelStatistics()
{
    // Clearing the bonus mark makes the next GetCathedralBonus work its value out again.
    m_uFlags &= uint8_t(~(FLAG_CATHEDRAL | FLAG_CATHEDRAL_BONUS));
    std::fill(std::begin(m_ParcelCounts), std::end(m_ParcelCounts), 0);
    m_iFarmTotal = 0;
    m_fDevotion = 0.0f;
    m_iChurchValue = 0;
    float cap = 0.0f, largest = 0.0f;
    int32_t largestChurch = 0;
    for (const cServerResourceParcel* p : m_ParcelObjects)
    {
        const int32_t kind = p->GetKind();
        if (kind >= 0 && kind < kParcelKinds)
            ++m_ParcelCounts[kind];
        if (kind == cServerResourceParcel::KIND_CATHEDRAL)
            m_uFlags |= FLAG_CATHEDRAL;
        // Such a parcel still counts by kind, and a cathedral among them still sets its flag. The
        // cap then stays 0, which brings a positive devotion down to 0 below.
        if (p->GetParcelData().m_uFlags & kParcelDataNoStatistics)
            continue;
        const float d = p->GetProductivityBonus();
        m_fDevotion += d;
        if (kind == cServerResourceParcel::KIND_CATHEDRAL)
        {
            cap = p->GetMaxProductivityBonus();
            m_iChurchValue = p->GetParcelGrowthIncrease();
        }
        else
            largest = std::max(largest, std::floor(d));
        if (kind == cServerResourceParcel::KIND_CHURCH)
            largestChurch = std::max(largestChurch, p->GetParcelGrowthIncrease());
        if (kind == cServerResourceParcel::KIND_FARM)
            m_iFarmTotal += FarmPoints(*p);
    }
    if (!(m_uFlags & FLAG_CATHEDRAL))
    {
        // Without a cathedral bonuses do not add up: 2.5 and 1.2 sum to 3.7, but the best single
        // one, rounded down, gives 2.
        if (largest < m_fDevotion)
            m_fDevotion = largest;
        // The best church counts only here; with a cathedral, the cathedral's own growth increase
        // stands and churches add nothing to this value.
        m_iChurchValue = largestChurch;
    }
    else if (cap < m_fDevotion)
        m_fDevotion = cap;
}

// Computed on first use and then kept until the mark is cleared, so later changes to farm points
// or the modifier show only after UpdateParcelStatistics. It sums the farms itself and does not
// depend on the stored farm total.
float cRegion::GetCathedralBonus()
{
    if (m_uFlags & FLAG_CATHEDRAL_BONUS)
        return m_fCathedralBonus;
    m_fCathedralBonus = 0.0f;
    const cServerResourceParcel* pCathedral = nullptr;
    int32_t farms = 0;
    for (const cServerResourceParcel* p : m_ParcelObjects)
    {
        if (p->GetKind() == cServerResourceParcel::KIND_CATHEDRAL)
            pCathedral = p;
        if (p->GetKind() == cServerResourceParcel::KIND_FARM && !(p->GetParcelData().m_uFlags & kParcelDataNoStatistics))
            farms += FarmPoints(*p);
    }
    // The zero test prevents a division by zero. With 450 farm points and a modifier of 300 the
    // share is 1.5, which a cathedral cap of 1 would cut to 1.
    if (pCathedral && g_fCathedralSocialServiceBonusModifier != 0.0f)
        m_fCathedralBonus = std::min(float(farms) / g_fCathedralSocialServiceBonusModifier, CathedralCap(*pCathedral));
    // Set even when the bonus is 0, so a region without a cathedral is not searched again on each
    // call.
    m_uFlags |= FLAG_CATHEDRAL_BONUS;
    return m_fCathedralBonus;
}

void cRegion::PaintParcelColors() const
{
    const cPlayer* pOwner = gGame.GetPlayer(m_iOwner);
    cKingdomMap* pMap = KingdomMap();
    // An unowned region gets -1 and is left unpainted by the range test below.
    const int32_t index = pOwner ? pOwner->GetColorIndex() : -1;
    if (m_Parcels.empty() || index < 0 || index >= cColorSystem::kColorCount || !pMap)
        return;
    // The top byte is forced to 255 whatever the packed colour holds there.
    const uint32_t colour = 0xFF000000u | GetColorSystem().GetPackedColor(index);
    for (int32_t p : m_Parcels)
        pMap->GetBorderSystem().ColorParcelBorders(p, colour);
}

bool cRegion::IsAdjacentToRegion(int32_t id) const
{
    cKingdomMap* pMap = KingdomMap();
    return pMap && pMap->GetBorderSystem().AreRegionsAdjacent(m_iId, id);
}

void cRegion::ToggleParcel(int32_t parcel)
{
    // The map needs no null test here, because a true result is possible only when there is one.
    if (ToggleParcelWithoutBorders(parcel))
        KingdomMap()->GetBorderSystem().BuildBordersIfNeeded();
}

// Adds the parcel if it belongs elsewhere and removes it if it is already here. True means that
// the parcel has a record, not that the list changed. Borders are left as they were, so a caller
// with many parcels can rebuild them once at the end.
bool cRegion::ToggleParcelWithoutBorders(int32_t parcel)
{
    cKingdomMap* pMap = KingdomMap();
    cParcelRegion* pRecord = pMap && parcel >= 0 && parcel <= kMaxParcel ? pMap->GetParcelRegions().Get(parcel) : nullptr;
    if (!pRecord)
        return false;
    const int32_t current = pRecord->GetRegionID();
    if (current != m_iId)
    {
        // The former region gives the parcel up first, so that two regions do not list it at once.
        if (cRegion* pOld = pMap->GetRegionList().GetRegion(current))
            pOld->RemoveParcel(parcel);
        if (AddParcel(parcel))
            pRecord->m_uRegionID = uint8_t(m_iId);
    }
    else if (RemoveParcel(parcel))
        pRecord->m_uRegionID = kNoRegionByte;
    UpdateParcelRecords();
    return true;
}

void cRegion::ToggleHomeHouse(int32_t player)
{
    cPlayer* pHouse = gGame.GetPlayer(player);
    if (!pHouse)
        return;
    // Choosing the present owner again takes the region away from that house. The house's home
    // list and the region's owner must change together, here and below, or the two would disagree.
    if (player == m_iOwner)
    {
        pHouse->RemoveHomeRegion(m_iId);
        m_iOwner = m_iOccupier = -1;
        return;
    }
    if (cPlayer* pOld = gGame.GetPlayer(m_iOwner))
        pOld->RemoveHomeRegion(m_iId);
    pHouse->AddHomeRegion(m_iId);
    m_iOccupier = -1;
    m_iOwner = player;
}

void cRegion::WriteRegionRecord(std::u16string& out) const
{
    out += u"REGION\t";
    for (const std::u16string* t : {&m_Name, &m_MaleTitle, &m_FemaleTitle})
        out += *t + u"\t";
    out += WFormat(u"%d\t", m_iEstateParcelId);
    // The parcel columns are padded with -1 up to kMaxParcels, so the location variables after
    // them stand in the same columns for every region.
    for (int32_t i = 0; i < kMaxParcels; ++i)
        out += WFormat(u"%d\t", i < GetParcelCount() ? m_Parcels[size_t(i)] : -1);
    for (int32_t v : m_LocationVariables)
        out += WFormat(u"%d\t", v);
    out += m_TitleType + u"\t";
    out += u"\n";
}

bool cRegion::Validate(std::u16string& report) const
{
    // The report may already hold other regions' lines, so success is judged by whether this call
    // made it longer.
    const size_t before = report.size();
    const char16_t* name = GetName();
    if (m_Parcels.empty())
    {
        report += WFormat(u"\nRegion %s has no Estate Parcel!", name);
        report += WFormat(u"\nRegion %s has no parcels assigned to it!", name);
    }
    else
    {
        // Parcels without a used record are passed over; only a record naming a different region
        // is reported.
        for (int32_t p : m_Parcels)
            if (const cParcelRegion* r = ParcelRecord(p); r && r->GetRegionID() != m_iId)
                report += WFormat(u"\nRegion %s should not contain Parcel %d!", name, p);
        if (!HasParcel(m_iEstateParcelId))
            report += WFormat(u"\nRegion %s has no Estate Parcel!", name);
    }
    if (m_uKingdomId == kNoKingdom)
        report += WFormat(u"\nRegion %s is not assigned to a kingdom!", name);
    return report.size() == before;
}

// ---- saved forms ------------------------------------------------------------

void cRegion::SaveHeader(cByteWriter& out) const
{
    out.WriteU8(m_uFlags);
    out.WriteS32(m_iId);
}

// Reads the flags and ID, then moves past whatever the given version stored after them. The first
// reads are not checked one by one, since Failed at the end covers them.
bool cRegion::LoadHeader(cByteReader& in, int32_t version)
{
    int32_t id = 0;
    in.ReadU8(m_uFlags);
    in.ReadS32(id);
    m_iId = id;
    // What older headers carried after flags and ID, read and dropped.
    auto skip32 = [&](int n) { return in.Skip(size_t(n) * 4); };
    auto lines = [&](int n) {
        for (int i = 0; i < n; ++i)
            if (!SkipLine8(in))
                return false;
        return true;
    };
    bool ok = true;
    // Each case must consume exactly what its version wrote, or the data that follows is read from
    // the wrong byte. Version 7, for instance, has 12 bytes, 2 bytes, four lines, 8 bytes and a
    // text ended by zero.
    switch (version)
    {
    case 10:
    case 11:
        break;
    case 8:
    case 9:
        ok = skip32(3);
        break;
    case 7:
        ok = skip32(3) && in.Skip(2) && lines(4) && skip32(2) && SkipZeroEnded8(in);
        break;
    case 6:
        ok = skip32(3) && in.Skip(1) && lines(4) && skip32(2) && SkipZeroEnded8(in);
        break;
    case 5:
        ok = skip32(3) && in.Skip(1) && lines(4) && skip32(2);
        break;
    case 4:
        ok = skip32(3) && in.Skip(1) && skip32(1) && lines(4) && skip32(2);
        break;
    case 3:
        ok = skip32(3) && in.Skip(1) && skip32(1) && lines(4) && skip32(1);
        break;
    case 2:
        ok = skip32(3) && in.Skip(2) && lines(4);
        break;
    case 0:
    case 1:
        ok = skip32(3) && in.Skip(2) && lines(1);
        break;
    default:
        // Versions after ours carry nothing we know to skip.
        ok = version > 11;
        break;
    }
    return ok && !in.Failed();
}

// Field order and widths must match Load. The statistics are left out because they can be worked
// out again from the parcels.
void cRegion::Save(cByteWriter& out) const
{
    out.WriteU8(m_uFlags);
    out.WriteS32(m_iId);
    out.WriteU8(m_uReserved);
    out.WriteU8(m_uKingdomId);
    for (const std::u16string* t : {&m_Name, &m_MaleTitle, &m_FemaleTitle, &m_Text4})
        out.WriteTextOrNone(*t);
    // Written without a length, so the text must not contain a zero or line feed: Load ends the
    // description at either one.
    for (char16_t c : m_Description)
        out.WriteU16(uint16_t(c));
    out.WriteU16(0);
    out.WriteS32(int32_t(m_TextPairs.size()));
    for (const auto& pair : m_TextPairs)
    {
        out.WriteTextOrNone(pair.first);
        out.WriteTextOrNone(pair.second);
    }
    out.WriteS32(m_iOwner);
    out.WriteS32(m_iOccupier);
    out.WriteS32(GetParcelCount());
    for (int32_t p : m_Parcels)
        out.WriteS32(p);
    out.WriteS32(m_iEstateParcelId);
    for (int32_t v : m_LocationVariables)
        out.WriteS32(v);
    // A region saved again before its vassals were relinked keeps their saved IDs.
    out.WriteU32(uint32_t(m_Vassals.size() + m_VassalIds.size()));
    for (const cVassal* v : m_Vassals)
        out.WriteS32(v->m_iVassalID);
    for (int32_t v : m_VassalIds)
        out.WriteS32(v);
    // Stays last, because Load reads it only for versions above 10 and older data simply stops
    // before it.
    out.WriteTextOrNone(m_TitleType);
}

// Old content is dropped first, so a false result leaves the region partly filled, not as it was.
// Vassals are kept as IDs and the object list stays empty until AfterLoad.
bool cRegion::Load(cByteReader& in, int32_t version)
{
    FreeName();
    FreeMaleTitle();
    FreeFemaleTitle();
    FreeText4();
    FreeTitleType();
    m_Vassals.clear();
    m_VassalIds.clear();
    m_Description.clear();
    m_TextPairs.clear();
    m_Parcels.clear();
    ClearParcelObjects();
    // The statistics are not saved: they start over.
    std::fill(std::begin(m_ParcelCounts), std::end(m_ParcelCounts), 0);
    m_fDevotion = m_fCathedralBonus = 0.0f;
    m_iFarmTotal = m_iChurchValue = 0;
    // The flags return as saved, cached bonus mark included, while the bonus restarts at 0.
    // UpdateParcelStatistics must therefore run before GetCathedralBonus is asked.
    in.ReadU8(m_uFlags);
    in.ReadS32(m_iId);
    in.ReadU8(m_uReserved);
    in.ReadU8(m_uKingdomId);
    for (std::u16string* t : {&m_Name, &m_MaleTitle, &m_FemaleTitle, &m_Text4})
        in.ReadText(*t);
    // The description runs to a zero character or a line feed (dropped).
    for (;;)
    {
        uint16_t c = 0;
        if (!in.ReadU16(c) || c == 0 || c == '\n')
            break;
        m_Description.push_back(char16_t(c));
    }
    int32_t pairs = 0;
    // Checked before the resize, so that a damaged count cannot ask for a huge or negative size.
    if (!in.ReadS32(pairs) || pairs < 0 || pairs > kMaxTextPairs)
        return false;
    m_TextPairs.resize(size_t(pairs));
    for (auto& pair : m_TextPairs)
        if (!in.ReadText(pair.first) || !in.ReadText(pair.second))
            return false;
    in.ReadS32(m_iOwner);
    in.ReadS32(m_iOccupier);
    int32_t parcels = 0;
    if (!in.ReadS32(parcels) || parcels < 0 || parcels > kMaxParcels)
        return false;
    m_Parcels.reserve(size_t(parcels));
    for (int32_t i = 0; i < parcels; ++i)
    {
        int32_t p = 0;
        if (!in.ReadS32(p) || p < 0 || p > kMaxParcel)
            return false;
        m_Parcels.push_back(p);
    }
    in.ReadS32(m_iEstateParcelId);
    for (int32_t& v : m_LocationVariables)
        in.ReadS32(v);
    uint32_t vassals = 0;
    // Each ID takes four bytes, so with 40 bytes left at most 10 vassals can follow; a larger
    // count fails before memory is set aside.
    if (!in.ReadU32(vassals) || vassals > in.Remaining() / 4)
        return false;
    m_VassalIds.resize(vassals);
    for (int32_t& v : m_VassalIds)
        in.ReadS32(v);
    if (version > 10)
        in.ReadText(m_TitleType);
    // The kingdom byte must be the no-kingdom value or below kKingdomCount; anything else marks
    // the data as bad.
    if (m_uKingdomId != kNoKingdom && m_uKingdomId >= kKingdomCount)
        return false;
    // Catches the reads above whose results were not tested, such as owner, estate and location
    // variables.
    return !in.Failed();
}
