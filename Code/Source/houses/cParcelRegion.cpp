#include "houses/cParcelRegion.h"
#include "houses/HouseScriptFunctions.h"

#include <algorithm>

#include <memory>
#include <span>

#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgCombobox.h"
#include "dialog/DlgListbox.h"
#include "dialog/DlgSys.h"
#include "houses/cColorSystem.h"
#include "houses/VassalLists.h"
#include "houses/cPlayer.h"
#include "houses/cVassalSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cTileMap.h"
#include "shell/util_Game.h"

void cParcelRegion::Init()
{
    m_iParcelId = -1;
    m_uFlags = 0;
    m_iRegion = -1;
    m_iKingdom = -1;
    m_Seed[0] = m_Seed[1] = -1;
    m_Castle[0] = m_Castle[1] = -1;
    m_Neighbours.clear();
}

void cParcelRegion::Clear(bool bKeepSites)
{
    int32_t seed[2] = {m_Seed[0], m_Seed[1]};
    int32_t castle[2] = {m_Castle[0], m_Castle[1]};
    Init();
    if (bKeepSites)
    {
        m_Seed[0] = seed[0], m_Seed[1] = seed[1];
        m_Castle[0] = castle[0], m_Castle[1] = castle[1];
    }
}

void cParcelRegion::AddNeighbour(int32_t value)
{
    const uint16_t v = uint16_t(value);
    if (std::find(m_Neighbours.begin(), m_Neighbours.end(), v) == m_Neighbours.end())
        m_Neighbours.push_back(v);
}

cParcelRegionlist::cParcelRegionlist()
{
    for (cParcelRegion& r : m_Records)
        r.Init();
    Reset();
}

void cParcelRegionlist::Reset()
{
    for (cParcelRegion& r : m_Records)
        r.m_Neighbours.clear();
    m_Active.clear();
}

void cParcelRegionlist::Clear()
{
    for (cParcelRegion& r : m_Records)
        r.Clear(m_bKeepSites);
    m_Active.clear();
    m_iHighest = 0;
}

int32_t cParcelRegionlist::UpdateHighestParcelID(const int32_t* tileCounts)
{
    m_iHighest = 0;
    for (int32_t n = kParcelRegionCount - 1; n >= 1; --n)
        if (tileCounts[n] > 0)
        {
            m_iHighest = n;
            break;
        }
    return m_iHighest;
}

void cParcelRegionlist::MarkParcelsOnMap(const int32_t* tileCounts)
{
    UpdateHighestParcelID(tileCounts);
    m_Active.clear();
    for (int32_t n = 1; n < kParcelRegionCount; ++n)
    {
        cParcelRegion& r = m_Records[n];
        if (tileCounts[n] > 0)
        {
            r.m_iParcelId = n;
            r.m_uFlags |= PARCEL_REGION_ON_MAP;
            m_Active.push_back(n);
        }
        else
            r.m_uFlags &= ~PARCEL_REGION_ON_MAP;
    }
}

namespace
{
// Parcel ID, flags, region, kingdom, seed and castle site.
constexpr size_t kRecordBytes = 4 + 4 + 1 + 1 + 4 * 4;
constexpr int32_t kMaxSiteCoordinate = 511;

bool ValidSite(const int32_t site[2])
{
    for (int i = 0; i < 2; ++i)
        if (site[i] < -1 || site[i] > kMaxSiteCoordinate)
            return false;
    return true;
}
}

void cParcelRegionlist::Save(cByteWriter& out) const
{
    int32_t count = 0;
    for (int32_t n = 1; n < kParcelRegionCount; ++n)
        count += m_Records[n].IsUsed() ? 1 : 0;
    out.WriteS32(kChunkVersion);
    out.WriteS32(count);
    for (int32_t n = 1; n < kParcelRegionCount; ++n)
    {
        const cParcelRegion& r = m_Records[n];
        if (!r.IsUsed())
            continue;
        out.WriteS32(n);
        out.WriteU32(r.m_uFlags);
        out.WriteS8(r.m_iRegion);
        out.WriteS8(r.m_iKingdom);
        for (int32_t v : {r.m_Seed[0], r.m_Seed[1], r.m_Castle[0], r.m_Castle[1]})
            out.WriteS32(v);
    }
}

bool cParcelRegionlist::Load(cByteReader& in)
{
    for (cParcelRegion& r : m_Records)
        r.Init();
    m_Active.clear();
    m_iHighest = 0;
    int32_t version = 0, count = 0;
    if (!in.ReadS32(version) || version < 1 || !in.ReadS32(count) || count < 0 || count >= kParcelRegionCount ||
        size_t(count) * kRecordBytes > in.Remaining())
        return false;
    bool ok = true;
    for (int32_t i = 0; ok && i < count; ++i)
    {
        int32_t id = 0;
        uint32_t flags = 0;
        int8_t region = -1, kingdom = -1;
        int32_t seed[2], castle[2];
        ok = in.ReadS32(id) && in.ReadU32(flags) && in.ReadS8(region) && in.ReadS8(kingdom) && in.ReadS32(seed[0]) &&
             in.ReadS32(seed[1]) && in.ReadS32(castle[0]) && in.ReadS32(castle[1]) && id >= 1 &&
             id < kParcelRegionCount && !m_Records[id].IsUsed() && ValidSite(seed) && ValidSite(castle);
        if (!ok)
            break;
        cParcelRegion& r = m_Records[id];
        r.m_iParcelId = id;
        r.m_uFlags = flags;
        r.m_iRegion = region;
        r.m_iKingdom = kingdom;
        r.m_Seed[0] = seed[0], r.m_Seed[1] = seed[1];
        r.m_Castle[0] = castle[0], r.m_Castle[1] = castle[1];
    }
    if (!ok)
        for (cParcelRegion& r : m_Records)
            r.Init();
    return ok;
}

void cParcelRegionlist::BlockSeedTiles(cMoveGrid& army) const
{
    static constexpr int32_t kOffsets[14][2] = {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                                                {0, 2}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}};
    if (!army.bytes || army.width <= 0 || army.height <= 0 ||
        army.size < uint32_t(army.width) * uint32_t(army.height))
        return;
    for (int32_t id : m_Active)
    {
        const cParcelRegion* r = Get(id);
        if (!r || !r->HasSeedTile())
            continue;
        for (const auto& o : kOffsets)
        {
            const int32_t x = r->m_Seed[0] + o[0], y = r->m_Seed[1] + o[1];
            if (x < army.width && y < army.height)
                army.bytes[size_t(x) + size_t(y) * size_t(army.width)] = kMoveBlocked;
        }
    }
}


// ---- regions -------------------------------------------------------------------

bool ReadIdList(cByteReader& in, std::vector<int32_t>& out, int32_t least, int32_t most, size_t limit)
{
    uint32_t count = 0;
    if (!in.ReadU32(count) || count > limit || count > in.Remaining() / 4)
        return false;
    out.clear();
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        int32_t id = 0;
        if (!in.ReadS32(id) || id < least || id > most)
            return false;
        out.push_back(id);
    }
    return true;
}

namespace
{
// Defined lists of IDs run newest first; a loaded one keeps file order.
void PushFront(std::vector<int32_t>& list, int32_t id) { list.insert(list.begin(), id); }

cKingdomMap* CurrentKingdomMap() { return dynamic_cast<cKingdomMap*>(gGame.GetKingdomMap()); }
}  // namespace

cRegionList::cRegionList()
{
    for (int32_t i = 0; i < kRegionCount; ++i)
    {
        m_Regions[i].Initialize();
        m_Regions[i].m_iId = i;
    }
}

cRegion* cRegionList::CreateRegion(int32_t id)
{
    cRegion* pRegion = GetRegion(id);
    if (!pRegion)
        return nullptr;
    pRegion->m_iId = id;
    pRegion->m_uFlags |= cRegion::FLAG_DEFINED;
    AddRegion(id, true);
    return pRegion;
}

cRegion* cRegionList::CreateNewRegion(const char16_t* pName)
{
    for (int32_t id = 1; id < kRegionCount; ++id)
        if (!m_Regions[id].IsDefined())
        {
            cRegion& r = m_Regions[id];
            r.Initialize();
            r.m_iId = id;
            r.SetName(pName);
            return CreateRegion(id);
        }
    return nullptr;
}

void cRegionList::ClearRegionTypes()
{
    m_Defined.clear();
    for (int32_t i = 0; i < kRegionCount; ++i)
    {
        cRegion& r = m_Regions[i];
        r.Reset();
        r.FreeTitleType();
        r.Initialize();
        r.m_iId = i;
    }
}

bool cRegionList::AddRegion(int32_t id, bool bUnique)
{
    if (!GetRegion(id) || (bUnique && Contains(id)))
        return false;
    PushFront(m_Defined, id);
    return true;
}

void cRegionList::RemoveRegion(int32_t id)
{
    m_Defined.erase(std::remove(m_Defined.begin(), m_Defined.end(), id), m_Defined.end());
}

bool cRegionList::Contains(int32_t id) const
{
    return std::find(m_Defined.begin(), m_Defined.end(), id) != m_Defined.end();
}

cRegion* cRegionList::FindRegionByName(const char16_t* pName)
{
    if (!pName)
        return nullptr;
    for (int32_t id : m_Defined)
        if (WStrICmp(m_Regions[id].m_Name, pName) == 0)
            return &m_Regions[id];
    return nullptr;
}

void cRegionList::PaintAllParcelColors()
{
    for (int32_t id : m_Defined)
        m_Regions[id].PaintParcelColors();
}

void cRegionList::UpdateAllParcelStatistics()
{
    for (int32_t id : m_Defined)
        m_Regions[id].UpdateParcelStatistics();
}

void cRegionList::RebuildAllParcelObjects()
{
    for (int32_t id : m_Defined)
        m_Regions[id].RebuildParcelObjects();
}

void cRegionList::WriteRegionRecords(std::u16string& out) const
{
    for (int32_t id : m_Defined)
        m_Regions[id].WriteRegionRecord(out);
}

bool cRegionList::Validate(std::u16string& report) const
{
    bool ok = true;
    for (int32_t id : m_Defined)
        ok = m_Regions[id].Validate(report) && ok;
    return ok;
}

void cRegionList::Save(cByteWriter& out) const
{
    out.WriteU32(kChunkVersion);
    for (const cRegion& r : std::span(m_Regions.get(), size_t(kRegionCount)))
        r.SaveHeader(out);
}

bool cRegionList::Load(cByteReader& in)
{
    uint32_t version = 0;
    if (!in.ReadU32(version) || version > uint32_t(kChunkVersion))
        return false;
    const int32_t count = version == 0 ? kOldHeaderCount : kRegionCount;
    struct sHeader
    {
        uint8_t flags;
        int32_t id;
    };
    std::vector<sHeader> headers;
    headers.reserve(size_t(count));
    cRegion scratch;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!scratch.LoadHeader(in, int32_t(version)))
            return false;
        headers.push_back({scratch.m_uFlags, scratch.m_iId});
    }
    for (int32_t i = 0; i < count; ++i)
    {
        m_Regions[i].m_uFlags = headers[size_t(i)].flags;
        // A record's ID is its index.
        m_Regions[i].m_iId = i;
    }
    return true;
}

void cRegionList::SaveGameState(cByteWriter& out) const
{
    out.WriteU32(kChunkVersion);
    for (const cRegion& r : std::span(m_Regions.get(), size_t(kRegionCount)))
        r.Save(out);
    out.WriteU32(uint32_t(m_Defined.size()));
    for (int32_t id : m_Defined)
        out.WriteS32(id);
}

bool cRegionList::LoadGameState(cByteReader& in)
{
    uint32_t version = 0;
    if (!in.ReadU32(version) || version > uint32_t(kChunkVersion))
        return false;
    if (!m_pLoadScratch)
        m_pLoadScratch = std::make_unique<cRegion[]>(size_t(kRegionCount));
    cRegion* records = m_pLoadScratch.get();
    for (int32_t i = 0; i < kRegionCount; ++i)
    {
        if (!records[size_t(i)].Load(in, int32_t(version)))
            return false;
        records[size_t(i)].m_iId = i;
    }
    std::vector<int32_t> defined;
    if (!ReadIdList(in, defined, 1, kRegionCount - 1, size_t(kRegionCount - 1)))
        return false;
    std::swap(m_Regions, m_pLoadScratch);
    m_Defined = std::move(defined);
    return true;
}

// ---- kingdoms ------------------------------------------------------------------

void cKingdom::Reset()
{
    m_iOwner = -1;
    m_Name.clear();
    m_Regions.clear();
    m_iReserved = 0;
    m_MaleTitle.clear();
    m_FemaleTitle.clear();
    m_FullName.clear();
}

void cKingdom::Clear()
{
    m_uFlags = 0;
    m_TitleType.clear();
    m_Vassals.clear();   // unlinked; the vassals keep their placement
    m_Values.clear();
    Reset();
}

void cKingdom::AddKingdomVassal(cVassal* vassal)
{
    if (!vassal)
        return;
    vassal->m_iPlacement = m_iId;
    VassalLog("cKingdom::AddKingdomVassal iKingdomID = %d iVassalID = %d\n", m_iId, vassal->m_iVassalID);
    m_Vassals.push_back(vassal);
}

cVassal* cKingdom::FindKingdomVassal(int32_t id, bool remove) { return FindVassalIn(m_Vassals, id, remove); }

void cKingdom::ClearKingdomVassals() { ClearPlacedVassals(m_Vassals); }

void cKingdom::PropagateKingdomID(cRegionList& regions) const
{
    for (int32_t id : m_Regions)
        if (cRegion* pRegion = regions.GetRegion(id))
            pRegion->SetKingdomID(m_iId);
}

bool cKingdom::AddRegion(int32_t id)
{
    if (int32_t(m_Regions.size()) >= kMaxRegions)
        return false;
    m_Regions.push_back(id);
    if (cKingdomMap* pMap = CurrentKingdomMap())
        pMap->GetBorderSystem().BuildBordersIfNeeded();
    return true;
}

void cKingdom::RemoveRegion(int32_t id)
{
    auto it = std::find(m_Regions.begin(), m_Regions.end(), id);
    if (it == m_Regions.end())
        return;
    *it = m_Regions.back();
    m_Regions.pop_back();
    if (cKingdomMap* pMap = CurrentKingdomMap())
        pMap->GetBorderSystem().BuildBordersIfNeeded();
}

bool cKingdom::HasRegionOfHouse(int32_t player) const
{
    for (int32_t id : m_Regions)
        if (const cRegion* r = gGame.GetRegion(id); r && r->m_iOwner == player)
            return true;
    return false;
}

void cKingdom::PaintParcelColors() const
{
    for (int32_t id : m_Regions)
        if (const cRegion* r = gGame.GetRegion(id))
            r->PaintParcelColors();
}

void cKingdom::ToggleRegionOfParcel(int32_t parcel)
{
    const cParcelRegion* pRecord = gGame.GetParcelRegion(parcel);
    cRegion* pRegion = pRecord ? gGame.GetRegion(pRecord->GetRegion()) : nullptr;
    if (!pRegion)
        return;
    if (pRegion->GetKingdomID() == m_iId)
    {
        RemoveRegion(pRegion->m_iId);
        pRegion->SetKingdomID(-1);
        return;
    }
    if (cKingdom* pOld = gGame.GetKingdom(pRegion->GetKingdomID()))
        pOld->RemoveRegion(pRegion->m_iId);
    AddRegion(pRegion->m_iId);
    pRegion->SetKingdomID(m_iId);
}

void cKingdom::ToggleRegionsHomeHouse(int32_t player)
{
    for (int32_t id : std::vector<int32_t>(m_Regions))
        if (cRegion* r = gGame.GetRegion(id))
            r->ToggleHomeHouse(player);
}

void cKingdom::ToggleHomeHouse(int32_t player)
{
    cPlayer* pHouse = gGame.GetPlayer(player);
    if (!pHouse)
        return;
    auto leave = [this](cPlayer& house) {
        auto& home = house.m_HomeKingdoms;
        home.erase(std::remove(home.begin(), home.end(), m_iId), home.end());
    };
    if (player == m_iOwner)
    {
        leave(*pHouse);
        m_iOwner = -1;
        return;
    }
    if (cPlayer* pOld = gGame.GetPlayer(m_iOwner))
        leave(*pOld);
    auto& home = pHouse->m_HomeKingdoms;
    if (std::find(home.begin(), home.end(), m_iId) == home.end())
    {
        home.push_back(m_iId);
        std::sort(home.begin(), home.end());
    }
    pHouse->AddKingdomID(m_iId);
    m_iOwner = player;
}

void cKingdom::Save(cByteWriter& out) const
{
    out.WriteU8(m_uFlags);
    out.WriteS32(m_iId);
    out.WriteS32(m_iOwner);
    out.WriteS32(int32_t(m_Regions.size()));
    for (int32_t i = 0; i < kMaxRegions; ++i)
        out.WriteS32(i < int32_t(m_Regions.size()) ? m_Regions[size_t(i)] : -1);
    out.WriteTextOrNone(m_Name);
    out.WriteS32(m_iReserved);
    out.WriteTextOrNone(m_MaleTitle);
    out.WriteTextOrNone(m_FemaleTitle);
    out.WriteTextOrNone(m_FullName);
    out.WriteTextOrNone(m_TitleType);
}

bool cKingdom::Load(cByteReader& in, int32_t version)
{
    Clear();
    in.ReadU8(m_uFlags);
    in.ReadS32(m_iId);
    if (version >= 4)
        in.ReadS32(m_iOwner);
    int32_t count = 0;
    if (!in.ReadS32(count) || count < 0 || count > kMaxRegions)
        return false;
    int32_t ids[kMaxRegions];
    for (int32_t& id : ids)
        in.ReadS32(id);
    for (int32_t i = 0; i < count; ++i)
    {
        if (ids[i] < 1 || ids[i] >= kRegionCount)
            return false;
        m_Regions.push_back(ids[i]);
    }
    in.ReadText(m_Name);
    if (version >= 2)
        in.ReadS32(m_iReserved);
    if (version >= 3)
    {
        in.ReadText(m_MaleTitle);
        in.ReadText(m_FemaleTitle);
        in.ReadText(m_FullName);
    }
    if (version >= 5)
        in.ReadText(m_TitleType);
    return !in.Failed();
}

cKingdomList::cKingdomList()
{
    for (int32_t i = 0; i < kKingdomCount; ++i)
    {
        m_Kingdoms[i].Clear();
        m_Kingdoms[i].m_iId = i;
    }
}

cKingdom* cKingdomList::CreateNewKingdom(const char16_t* pName)
{
    for (int32_t i = 1; i < kKingdomCount; ++i)
        if (!m_Kingdoms[i].IsDefined())
        {
            cKingdom& k = m_Kingdoms[i];
            k.m_iId = i;
            k.SetName(pName);
            k.m_uFlags |= cKingdom::FLAG_DEFINED;
            AddDefinedAtHead(i);
            return &k;
        }
    return nullptr;
}

void cKingdomList::ClearKingdomTypes()
{
    m_Defined.clear();
    for (cKingdom& k : std::span(m_Kingdoms.get(), size_t(kKingdomCount)))
        k.Clear();
    m_iSlotCount = 0;
}

void cKingdomList::AddDefinedAtHead(int32_t i)
{
    m_Defined.erase(std::remove(m_Defined.begin(), m_Defined.end(), i), m_Defined.end());
    PushFront(m_Defined, i);
}

cKingdom* cKingdomList::FindKingdomByName(const char16_t* pName)
{
    if (!pName)
        return nullptr;
    for (int32_t i : m_Defined)
        if (WStrICmp(m_Kingdoms[i].m_Name, pName) == 0)
            return &m_Kingdoms[i];
    return nullptr;
}

bool cKingdomList::HousesShareKingdom(int32_t a, int32_t b) const
{
    for (int32_t i : m_Defined)
        if (m_Kingdoms[i].HasRegionOfHouse(a) && m_Kingdoms[i].HasRegionOfHouse(b))
            return true;
    return false;
}

void cKingdomList::PaintAllParcelColors()
{
    for (int32_t i : m_Defined)
        m_Kingdoms[i].PaintParcelColors();
}

void cKingdomList::WriteKingdomRecords(std::u16string& out) const
{
    for (int32_t i : m_Defined)
    {
        const cKingdom& k = m_Kingdoms[i];
        out += u"KINGDOM\t" + k.m_Name + u"\t" + k.m_MaleTitle + u"\t" + k.m_FemaleTitle + u"\t";
        out += WFormat(u"%d\t", int32_t(k.m_Regions.size()));
        for (int32_t id : k.m_Regions)
        {
            const cRegion* r = gGame.GetRegion(id);
            out += (r ? r->m_Name : std::u16string()) + u"\t";
        }
        out += u"\n";
        out += u"ADDITIONAL_KINGDOM_DATA\t" + k.m_Name + u"\t" + k.m_TitleType + u"\n";
    }
}

namespace
{
template <class tBox>
void AddKingdomItems(const cKingdomList& kingdoms, tBox& box)
{
    for (int32_t i : kingdoms.GetDefined())
        if (const cKingdom* k = kingdoms.GetKingdom(i))
            box.AddItem(k->m_Name.c_str(), k->m_iId, true);
}
}  // namespace

void cKingdomList::FillListBox(DlgListbox& list) const { AddKingdomItems(*this, list); }
void cKingdomList::FillComboBox(DlgCombobox& combo) const { AddKingdomItems(*this, combo); }

void cKingdomList::WriteKingdomVassalRecords(std::u16string& out) const
{
    for (int32_t i : m_Defined)
    {
        const cKingdom& k = m_Kingdoms[i];
        out += u"KINGDOM_VASSAL_LIST\t" + k.m_Name + u"\t";
        for (const cVassal* v : k.m_Vassals)
            out += WFormat(u"%d\t", v->m_iVassalID);
        out += u"\n";
    }
}

bool cKingdomList::Validate(std::u16string& report) const
{
    const size_t before = report.size();
    for (int32_t i : m_Defined)
    {
        const cKingdom& k = m_Kingdoms[i];
        for (int32_t id : k.m_Regions)
            if (const cRegion* r = gGame.GetRegion(id); r && r->GetKingdomID() != k.m_iId)
                report += WFormat(u"\nRegion %s is assigned to more than one Kingdom!", r->GetName());
        if (k.m_Regions.empty())
            report += WFormat(u"\nKingdom %s has no regions assigned to it!", k.GetName());
    }
    return report.size() == before;
}

void cKingdomList::Save(cByteWriter& out) const
{
    out.WriteU32(kChunkVersion);
    out.WriteS32(m_iSlotCount);
    for (const cKingdom& k : std::span(m_Kingdoms.get(), size_t(kKingdomCount)))
        k.Save(out);
    out.WriteS32(int32_t(m_Defined.size()));
    for (int32_t i : m_Defined)
        out.WriteS32(i);
}

bool cKingdomList::Load(cByteReader& in)
{
    uint32_t version = 0;
    if (!in.ReadU32(version))
        return false;
    int32_t slots = 0;
    if (version > 0 && (!in.ReadS32(slots) || slots < 0 || slots > kKingdomCount))
        return false;
    if (!m_pLoadScratch)
        m_pLoadScratch = std::make_unique<cKingdom[]>(size_t(kKingdomCount));
    cKingdom* kingdoms = m_pLoadScratch.get();
    for (int32_t i = 0; i < kKingdomCount; ++i)
    {
        if (!kingdoms[size_t(i)].Load(in, int32_t(version)))
            return false;
        // Slot i holds kingdom ID i.
        kingdoms[size_t(i)].m_iId = i;
    }
    std::vector<int32_t> defined;
    if (!ReadIdList(in, defined, 0, kKingdomCount - 1, size_t(kKingdomCount)))
        return false;
    m_iLoadedVersion = int32_t(version);
    m_iSlotCount = slots;
    std::swap(m_Kingdoms, m_pLoadScratch);
    m_Defined = std::move(defined);
    return true;
}

// ---- script functions ----------------------------------------------------------

// The list box of that name, emptied; null when there is none.
DlgListbox* EmptiedListBox(const char16_t* pName)
{
    DlgListbox* pList = g_pDlgSys ? dynamic_cast<DlgListbox*>(g_pDlgSys->FindItem(pName, false)) : nullptr;
    if (pList)
        pList->RemoveAllItems();
    return pList;
}

namespace
{
// createnewregion (name): a missing or non-text operand makes the region without a name.
int32_t SF_createnewregion(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    if (cRegionList* pRegions = gGame.GetRegionList())
        pRegions->CreateNewRegion(pName);
    return 0;
}

int32_t SF_clearregiontypes(GSInterpreter*)
{
    if (cRegionList* pRegions = gGame.GetRegionList())
        pRegions->ClearRegionTypes();
    return 0;
}

// createnewkingdom (name): a missing or non-text operand makes the kingdom without a name.
int32_t SF_createnewkingdom(GSInterpreter* p)
{
    const char16_t* pName = p->PopString();
    if (cKingdomList* pKingdoms = gGame.GetKingdomList())
        pKingdoms->CreateNewKingdom(pName);
    return 0;
}

int32_t SF_clearkingdomtypes(GSInterpreter*)
{
    if (cKingdomList* pKingdoms = gGame.GetKingdomList())
        pKingdoms->ClearKingdomTypes();
    return 0;
}

int32_t SF_PopulateKingdomVarListBox(GSInterpreter*)
{
    if (DlgListbox* pList = EmptiedListBox(u"KingdomVarListBox"))
        if (const cKingdomList* pKingdoms = gGame.GetKingdomList())
            pKingdoms->FillListBox(*pList);
    return 0;
}

int32_t SF_PopulateRegionVarListBox(GSInterpreter*)
{
    if (DlgListbox* pList = EmptiedListBox(u"RegionVarListBox"))
        if (cRegionList* pRegions = gGame.GetRegionList())
            for (int32_t id : pRegions->GetDefined())
                if (const cRegion* r = pRegions->GetRegion(id))
                    pList->AddItem(r->m_Name.c_str(), r->m_iId, true);
    return 0;
}
}  // namespace

const GSOperatorEntry g_RegionKingdomFunctions[] = {
    {"createnewregion", SF_createnewregion},
    {"clearregiontypes", SF_clearregiontypes},
    {"createnewkingdom", SF_createnewkingdom},
    {"clearkingdomtypes", SF_clearkingdomtypes},
    {"PopulateKingdomVarListBox", SF_PopulateKingdomVarListBox},
    {"PopulateRegionVarListBox", SF_PopulateRegionVarListBox},
    {nullptr, nullptr},
};
