/*
 * Keeps the parcel records of the kingdom map and the lists of regions and kingdoms that group the
 * parcels, with their scenario text, save chunks and script functions. Marking the parcels that
 * have tiles on the map builds the active list, and AssignVassals walks that list to place
 * castles, vassals and finally knight armies. A parcel record names its region and a region names
 * its kingdom, while a kingdom also lists its regions, so both directions have to change together.
 * The fixed tables tie a record's ID to its index, and the game state loaders read a whole chunk
 * before they replace live data.
 */
#include "houses/cParcelRegion.h"
#include "houses/HouseScriptFunctions.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <span>

#include "core/ByteStream.h"
#include "core/RandomGenerator.h"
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
#include "maps/cOverviewMap.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceSystems.h"
#include "maps/cTileMap.h"
#include "shell/util_Game.h"

namespace
{
// Null has to be expected here: callers test the result before they touch the borders, the
// overview map or the parcel records.
cKingdomMap* CurrentKingdomMap() { return cKingdomMap::Of(gGame.GetKingdomMap()); }

// Tile coordinates of a site: -1 (none) or on the largest map.
constexpr int32_t kMaxSiteCoordinate = 511;
bool ValidSite(const int32_t site[2])
{
    // Each axis may be -1 on its own, so an unset site of (-1, -1) passes. A coordinate of -2 or
    // 512 fails, and with it the chunk being read.
    return site[0] >= -1 && site[0] <= kMaxSiteCoordinate && site[1] >= -1 && site[1] <= kMaxSiteCoordinate;
}

// A record's parcel ID is its index, or -1 for a parcel not on the map.
bool ValidRecordID(int32_t id, int32_t index) { return id == -1 || id == index; }

uint8_t ClampSizeCode(int32_t code)
{
    // The code is limited while it is still 32 bits wide. Cast first, 256 would wrap to size 0
    // instead of stopping at kMaxSizeCode.
    return uint8_t(code < 0 ? 0 : code > cParcelRegion::kMaxSizeCode ? cParcelRegion::kMaxSizeCode : code);
}
}  // namespace

// Puts the record in its blank state, including the start vassal, castle name and region bytes
// that Clear leaves alone. The parcel ID becomes -1, so a list that wants index IDs must write
// them afterwards, as its constructor does through Reset.
void cParcelRegion::Init()
{
    m_uFlags = 0;
    m_iParcelId = -1;
    m_uRegionID = m_uKingdomID = kNoRegionByte;
    ClearSeedTile();
    ClearCastleSite();
    m_iStartVassal = -1;
    m_iDevelopment = m_iFood = m_iCastleConstruction = 0;
    m_iMilitary = m_iEconomic = m_iSocial = m_iFarm = 0;
    m_uVisibility = 0;
    m_Neighbours = {};
    FreeCastleName();
    m_bHasCastleLayout = 0;
}

// Wipes flags, statistics, neighbours and visibility, and both sites unless bKeepSites is set. The
// parcel ID, region and kingdom bytes, start vassal, development, food, castle construction and
// castle name survive; Init is the call that drops those.
void cParcelRegion::Clear(bool bKeepSites)
{
    m_uFlags = 0;
    if (!bKeepSites)
    {
        ClearSeedTile();
        ClearCastleSite();
    }
    m_iMilitary = m_iEconomic = m_iSocial = m_iFarm = 0;
    m_Neighbours = {};
    m_uVisibility = 0;
}

void cParcelRegion::SetSeedTile(int32_t sizeCode, int32_t x, int32_t y)
{
    // The coordinates are stored as given, with -1 meaning none. ReadSites checks the range of
    // loaded ones before they arrive here; only the size code is limited on this path.
    m_Seed[0] = x, m_Seed[1] = y;
    m_uSeedSize = ClampSizeCode(sizeCode);
}

void cParcelRegion::ClearSeedTile()
{
    m_Seed[0] = m_Seed[1] = -1;
    m_uSeedSize = 0;
}

void cParcelRegion::SetCastleSite(int32_t sizeCode, int32_t x, int32_t y)
{
    m_Castle[0] = x, m_Castle[1] = y;
    m_uCastleSize = ClampSizeCode(sizeCode);
}

void cParcelRegion::ClearCastleSite()
{
    m_Castle[0] = m_Castle[1] = -1;
    // The placed tile goes with the castle site, because GetCastleFacing works from the difference
    // between the two.
    m_Placed[0] = m_Placed[1] = -1;
    m_uCastleSize = 0;
}

// Tries the seed tile, then the castle site, then the middle of the parcel's border rectangle. The
// first two return the site's own tile, which is the low corner of its footprint and not the
// footprint's middle.
void cParcelRegion::GetCenterTile(int32_t& x, int32_t& y) const
{
    if (HasSeedTile())
    {
        x = m_Seed[0], y = m_Seed[1];
        return;
    }
    if (HasCastleSite())
    {
        x = m_Castle[0], y = m_Castle[1];
        return;
    }
    // Set before the lookup, so a missing map or a parcel without a rectangle leaves (-1, -1) for
    // the caller.
    x = y = -1;
    cBorderRect rect;
    if (cKingdomMap* pMap = CurrentKingdomMap(); pMap && pMap->GetBorderSystem().GetParcelRect(m_iParcelId, rect))
    {
        // Integer division rounds down for positive bounds: a rectangle from 10 to 15 gives 12.
        x = (rect.minX + rect.maxX) / 2;
        y = (rect.minY + rect.maxY) / 2;
    }
}

// Returns the highest elevation under the footprint of the castle or seed site, so that no tile of
// the footprint counted here rises above the result. Without a map or a site the result is -0.1.
float cParcelRegion::GetSiteHeight(bool bCastle) const
{
    // This start value is also a floor: if every tile lies lower than -0.1, the result is still
    // -0.1.
    float height = -0.1f;
    const int32_t* site = bCastle ? m_Castle : m_Seed;
    const cBaseMap* pMap = gGame.GetKingdomMap();
    if (!pMap || site[0] == -1 || site[1] == -1)
        return height;
    // The site is the low corner and the square grows toward higher x and y. With a side of 4, a
    // site at (10, 20) covers x 10 to 13 and y 20 to 23; tiles off the map are left out.
    const int32_t side = FootprintSide(bCastle ? m_uCastleSize : m_uSeedSize);
    for (int32_t y = site[1]; y < site[1] + side; ++y)
        for (int32_t x = site[0]; x < site[0] + side; ++x)
            if (pMap->IsValidTile(x, y))
                height = std::max(height, pMap->GetTileElevation(x, y));
    return height;
}

float cParcelRegion::GetCastleFacing() const
{
    constexpr float kPi = 3.14159265358979f;
    const int32_t dx = m_Placed[0] - m_Castle[0];
    const int32_t dy = m_Placed[1] - m_Castle[1];
    if (dx == 0)
        return dy > 0 ? 0.0f : kPi;
    return std::atan2(float(dy), float(-dx)) + kPi;
}

// Draws tiles around the center until one fits, at most kMaxRandomDraws times. Each draw takes two
// numbers from the shared generator, so the number of failed draws also decides what later users
// of that generator get.
void cParcelRegion::GetRandomTileNearCenter(int32_t& x, int32_t& y) const
{
    int32_t cx = 0, cy = 0;
    GetCenterTile(cx, cy);
    const cBaseMap* pMap = gGame.GetKingdomMap();
    auto inParcel = [&](int32_t tx, int32_t ty) {
        // The map test comes first, so without a map each draw is refused and the center is
        // returned.
        return pMap && pMap->IsValidTile(tx, ty) && pMap->GetParcelAtTile(tx, ty) == m_iParcelId;
    };
    for (int32_t draw = 0; draw < kMaxRandomDraws; ++draw)
    {
        const int32_t tx = cx - 5 + g_randomGenerator.Next(14);
        const int32_t ty = cy - 5 + g_randomGenerator.Next(14);
        // A second tile, two steps further out on both axes, must lie in the parcel too. This
        // keeps the result off the parcel's outer edge: with cx = 10, a draw of tx = 16 also tests
        // 18, and tx = 9 tests 7.
        const int32_t px = tx <= cx + 2 ? tx - 2 : tx + 2;
        const int32_t py = ty <= cy + 2 ? ty - 2 : ty + 2;
        // The distance is measured from two tiles past the center tile, and its square must lie
        // between 9 and 50, both excluded. Offsets (4, 0) give 16 and pass; (3, 0) gives 9 and (5,
        // 5) gives 50, and both fail.
        const int32_t ex = tx - cx - 2, ey = ty - cy - 2;
        const int32_t d2 = ex * ex + ey * ey;
        if (inParcel(tx, ty) && inParcel(px, py) && d2 > 9 && d2 < 50)
        {
            x = tx, y = ty;
            return;
        }
    }
    // No draw fitted, so the center itself is the answer. It is (-1, -1) when GetCenterTile found
    // nothing, which callers have to expect.
    x = cx, y = cy;
}

void cParcelRegion::AddNeighbour(int32_t value)
{
    // Narrowed before the search, so that the duplicate test compares what is really stored: 65537
    // becomes 1 and counts as a duplicate of 1.
    const uint16_t v = uint16_t(value);
    if (std::find(m_Neighbours.begin(), m_Neighbours.end(), v) != m_Neighbours.end())
        return;
    // Room is added in small fixed steps, because the record table is large and a vector's own
    // growth could reserve more than a short neighbour list needs.
    if (m_Neighbours.size() == m_Neighbours.capacity())
        m_Neighbours.reserve(m_Neighbours.size() + kNeighbourGrowStep);
    m_Neighbours.push_back(v);
}

// Stores the visibility mask of all players but reports, and redraws for, a change in the given
// player's bit alone. Going from binary 0101 to 0111 returns true for player 1 and false for
// player 0.
bool cParcelRegion::SetFlags(uint32_t visibility, int32_t player)
{
    // A player outside 0 to 31 gets an empty bit, which avoids an undefined shift. The mask is
    // then still stored, but the result is false and nothing is redrawn.
    const uint32_t bit = player >= 0 && player < 32 ? 1u << player : 0u;
    const bool changed = ((m_uVisibility ^ visibility) & bit) != 0;
    // The new mask is in place before the redraw, so a redraw that reads this record sees the new
    // state.
    m_uVisibility = visibility;
    if (changed)
        if (cKingdomMap* pMap = CurrentKingdomMap())
            if (auto* pOverview = dynamic_cast<cKingdomOverview*>(pMap->GetOverviewMap()))
                pOverview->RedrawParcel(m_iParcelId);
    return changed;
}

// Null frees the text, and GetCastleName is tested for null elsewhere to tell a parcel with a
// named layout from one without.
void cParcelRegion::SetCastleName(const char16_t* pName)
{
    if (!pName)
        m_CastleName.reset();
    else if (m_CastleName)
        *m_CastleName = pName;  // the text's storage is kept
    else
        m_CastleName = std::make_unique<std::u16string>(pName);
}

cServerResourceParcel* cParcelRegion::GetParcel() const
{
    // The table is indexed by the record's own parcel ID, which can be -1 for a parcel not on the
    // map. The result may be null, also before the parcel table exists.
    return g_pServerParcelTable ? g_pServerParcelTable->GetParcel(m_iParcelId) : nullptr;
}

cRegion* cParcelRegion::GetRegion() const { return gGame.GetRegion(GetRegionID()); }

// ---- the list ------------------------------------------------------------------

cParcelRegionlist* GetParcelRegionlist()
{
    cKingdomMap* pMap = CurrentKingdomMap();
    return pMap ? &pMap->GetParcelRegions() : nullptr;
}

cParcelRegionlist::cParcelRegionlist()
{
    // Init leaves each parcel ID at -1, and Reset then writes the index into it. In the other
    // order all records would end without an ID.
    for (cParcelRegion& r : m_Records)
        r.Init();
    Reset();
}

// Light reset: drops the active list, the flags and the knight starts and restores index IDs, but
// keeps sites, statistics, neighbours and names. Clear goes further and wipes these apart from the
// names, and the sites depending on m_bKeepSites.
void cParcelRegionlist::Reset()
{
    m_Active.clear();
    for (int32_t i = 0; i < kParcelRegionCount; ++i)
    {
        m_Records[i].m_uFlags = 0;
        // Undoes ClearUnusedParcelIDs, which sets the ID of unused records to -1.
        m_Records[i].m_iParcelId = i;
    }
    m_KnightStarts.clear();
}

void cParcelRegionlist::Clear()
{
    m_Active.clear();
    for (int32_t i = 0; i < kParcelRegionCount; ++i)
    {
        m_Records[i].Clear(m_bKeepSites);
        m_Records[i].m_iParcelId = i;
    }
    m_KnightStarts.clear();
}

// Finds the largest parcel ID that has tiles by searching from the top, so the first hit is the
// answer. ID 0 is not considered, and -1 means that no parcel has tiles. The array needs
// kParcelRegionCount entries.
int32_t cParcelRegionlist::UpdateHighestParcelID(const int32_t* tileCounts)
{
    m_iHighest = -1;
    for (int32_t n = kParcelRegionCount - 1; n >= 1; --n)
        if (tileCounts[n] > 0)
        {
            m_iHighest = n;
            break;
        }
    return m_iHighest;
}

// Rebuilds the active list and the on-map flag from the tile count of each parcel. Sites and
// statistics are not touched, so it can run again after the map changes. Record 0 is skipped, and
// its flag stays as it was.
void cParcelRegionlist::MarkParcelsOnMap(const int32_t* tileCounts)
{
    UpdateHighestParcelID(tileCounts);
    m_Active.clear();
    for (int32_t n = 1; n < kParcelRegionCount; ++n)
    {
        cParcelRegion& r = m_Records[n];
        if (tileCounts[n] > 0)
        {
            r.m_uFlags |= PARCEL_REGION_ON_MAP;
            // Inserting at the front leaves the list in falling ID order: with tiles for parcels 3
            // and 7, m_Active becomes 7, 3. Walks such as AssignVassals follow that order, and
            // SaveGameState writes it unchanged.
            m_Active.insert(m_Active.begin(), n);
        }
        else
            r.m_uFlags &= uint8_t(~PARCEL_REGION_ON_MAP);
    }
}

// After this a record's index and ID may differ, but only by the ID being -1, which is the one
// exception ValidRecordID accepts when a chunk is read.
void cParcelRegionlist::ClearUnusedParcelIDs()
{
    for (cParcelRegion& r : m_Records)
        if (!r.IsUsed())
            r.m_iParcelId = -1;
}

// Marks the seed footprint of each active parcel as blocked in a movement grid held in rows of
// width bytes. Other cells are not written, so blocks from earlier steps remain.
void cParcelRegionlist::BlockSeedTiles(cMoveGrid& army) const
{
    // These are the tiles of a 4 by 4 square without (0, 0) and (0, 3), 14 in all. Those two
    // corners on the low x side keep their movement value.
    static constexpr int32_t kOffsets[14][2] = {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1},
                                                {0, 2}, {1, 2}, {2, 2}, {3, 2}, {1, 3}, {2, 3}, {3, 3}};
    // The signs are tested before the casts, since a negative width would turn into a huge
    // unsigned number. A buffer smaller than width times height is refused whole, which lets the
    // loop below check coordinates alone.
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
            // A site near the edge is clipped tile by tile. In a grid 100 wide, tile (5, 2) is
            // byte 205.
            if (x >= 0 && y >= 0 && x < army.width && y < army.height)
                army.bytes[size_t(x) + size_t(y) * size_t(army.width)] = kMoveBlocked;
        }
    }
}

// Settles the active parcels when a scenario starts: castle sites first, then parcel kinds and
// start vassals. Knight armies are placed after the loop, so they find the parcels already
// assigned, and the cultivation system sets up its parcels last.
void cParcelRegionlist::AssignVassals(cBaseMap& map)
{
    ArmiesDebugLog("Start cParcelRegionlist::AssignVassals\n");
    // Walks a copy, so the loop stays valid even if a call made inside it changes m_Active.
    for (int32_t id : std::vector<int32_t>(m_Active))
    {
        cParcelRegion* r = Get(id);
        if (!r)
            continue;
        if (r->HasCastleSite())
        {
            // The site moves in two steps: a landing tile near the old castle site becomes the
            // placed tile, then the tile of the parcel closest to that becomes the castle site. If
            // the parcel has no such tile, the old site stays.
            map.FindLandingTileNear(r->m_Castle[0], r->m_Castle[1], r->m_Placed[0], r->m_Placed[1]);
            int32_t x = -1, y = -1;
            if (map.FindClosestTileInParcel(id, r->m_Placed[0], r->m_Placed[1], x, y))
            {
                const int32_t placed[2] = {r->m_Placed[0], r->m_Placed[1]};
                // The size code drops to 0 here, so later footprint queries use the smallest size
                // code.
                r->SetCastleSite(0, x, y);
                r->m_Placed[0] = placed[0], r->m_Placed[1] = placed[1];
            }
        }
        cServerResourceParcel* parcel = g_pServerParcelTable ? g_pServerParcelTable->GetParcel(id) : nullptr;
        if (!parcel)
            continue;
        if (r->m_iStartVassal == -1)
        {
            // Without a start vassal, only the scenario's development level is applied. Old and
            // new kind are the same, so the call changes the level and keeps the parcel's kind.
            if (r->m_iDevelopment > 0 && g_pCultivationSystem)
                g_pCultivationSystem->SetParcelKind(id, parcel->GetKind(), parcel->GetKind(), r->m_iDevelopment);
            continue;
        }
        // The vassal is placed only if the parcel has an owner and that same house still has the
        // vassal unassigned. A record that names another house's vassal is passed over without a
        // message here; ValidateScenario reports such records.
        const cPlayer* owner = parcel->GetOwnerPlayer();
        const cVassal* vassal = g_pVassalSystem ? g_pVassalSystem->FindVassal(r->m_iStartVassal) : nullptr;
        if (owner && vassal && owner->HasUnassignedVassal(vassal))
        {
            g_pServerParcelTable->AssignVassal(id, r->m_iStartVassal, r->m_iDevelopment);
            // A castle of the scenario stands in the layout its record names.
            auto* castle = dynamic_cast<cServerResourceCastleParcel*>(g_pServerParcelTable->GetParcel(id));
            if (castle && r->GetCastleName())
                castle->SetCastleLayout(r->GetCastleName());
        }
    }
    ArmiesDebugLog("End cParcelRegionlist::AssignVassals\n");
    PlaceKnightStarts(map);
    if (g_pCultivationSystem)
        g_pCultivationSystem->InitParcels();
}

// ---- knight starts ---------------------------------------------------------------

void cParcelRegionlist::PlaceKnightStarts(cBaseMap& map)
{
    if (!g_pServerArmyList)
        return;
    // A copy again, so that calls in the loop may alter m_KnightStarts without breaking the walk.
    for (const cKnightStart& start : std::vector<cKnightStart>(m_KnightStarts))
    {
        cServerResourceArmy* army = g_pServerArmyList->GetArmyOfVassal(start.m_iVassalID);
        if (!army)
            continue;
        cServerResourceArmyData& d = army->GetArmyData();
        // A besieging army is first released from the building it stands at. Moved without this,
        // it would still be tied to its old target parcel while standing elsewhere.
        if (d.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING)
            if (cServerResourceParcel* home =
                    g_pServerParcelTable ? g_pServerParcelTable->GetParcel(d.m_iTargetParcelId) : nullptr)
            {
                ArmiesDebugLog("cParcelRegionlist::AssignVassals calls RemoveKingdomArmyFromBuilding\n");
                home->RemoveKingdomArmyFromBuilding(army, true);
            }
        int32_t x = start.m_iX, y = start.m_iY;
        // A blocked start tile is replaced by a usable one in the same parcel. The search gets the
        // original start position as its origin, and x and y carry the result.
        if (map.GetMoveCost(true, x, y) == kMoveBlocked)
            map.FindUsableTileInParcel(map.GetParcelAtTile(x, y), start.m_iX, start.m_iY, x, y);
        float position[3];
        map.GetTileWorldPosition(x, y, position);
        const float none[3] = {0, 0, 0};
        d.SetMotion(position, GetServerGame().m_iTick, none);
        if (!map.ContainsTile(x, y))
            d.m_iTileX = x, d.m_iTileY = y;
        // An old move target would send the army away from its start again, so it is dropped
        // before the army may merge with another one on the tile.
        d.ResetMoveTarget();
        g_pServerArmyList->MergeWithArmyOnTile(army, x, y, 1);
    }
}

// Takes the cells of a KNIGHT_STARTS row one at a time, counted from 1, in threes: vassal, x, y.
// Values stay in this object between calls, so one object must receive the whole row in order.
// Cells 7, 12, 30 make vassal 7 start at (12, 30), and cell 4 begins the next start.
void cKnightStart::SetCell(const char16_t* pText, int32_t cell)
{
    if (cell < 1 || !pText)
        return;
    int32_t value = 0;
    bool negative = *pText == u'-';
    // Reading stops at the first character that is not a digit, so an empty or non-numeric cell
    // gives 0 and "12a" gives 12.
    for (const char16_t* c = pText + (negative ? 1 : 0); *c >= u'0' && *c <= u'9'; ++c)
        value = int32_t(int64_t(value) * 10 % 0x100000000LL + (*c - u'0'));
    value = negative ? -value : value;
    switch ((cell - 1) % 3)
    {
    case 0:
        m_iVassalID = value;
        break;
    case 1:
        m_iX = value;
        break;
    default:
        // The third cell completes a start, and only now is it added. A row that ends after one or
        // two cells of a group adds nothing for that group.
        m_iY = value;
        if (cParcelRegionlist* pList = GetParcelRegionlist())
            pList->AddKnightStart(*this);
        break;
    }
}

void cParcelRegionlist::AddKnightStart(const cKnightStart& start)
{
    // A full list and an exact duplicate are both dropped silently; the caller gets no sign of it.
    if (m_KnightStarts.size() >= kMaxKnightStarts ||
        std::find(m_KnightStarts.begin(), m_KnightStarts.end(), start) != m_KnightStarts.end())
        return;
    m_KnightStarts.push_back(start);
}

const cKnightStart* cParcelRegionlist::FindKnightStart(int32_t vassalID) const
{
    // The first match wins. Two starts for one vassal on different tiles can both be listed, since
    // AddKnightStart refuses only equal entries.
    for (const cKnightStart& k : m_KnightStarts)
        if (k.m_iVassalID == vassalID)
            return &k;
    return nullptr;
}

void cParcelRegionlist::RemoveKnightStart(const cKnightStart& start)
{
    // The last entry takes the freed place, so removal does not keep the order of the list.
    auto it = std::find(m_KnightStarts.begin(), m_KnightStarts.end(), start);
    if (it == m_KnightStarts.end())
        return;
    *it = m_KnightStarts.back();
    m_KnightStarts.pop_back();
}

// ---- scenario rows -----------------------------------------------------------------

namespace
{
// A start vassal that the vassal system still offers.
const cVassal* AvailableVassal(int32_t id)
{
    // Searching the pool rather than all vassals means that a vassal already taken counts as
    // absent, both for the written rows and for the checks below.
    const cVassalSystem* pSystem = g_pVassalSystem;
    if (!pSystem || id < 0)
        return nullptr;
    for (const cVassal* v : pSystem->GetAvailablePool())
        if (v->m_iVassalID == id)
            return v;
    return nullptr;
}
}  // namespace

// Writes one PARCEL_INFO row for each record, used or not, and then one row with all knight
// starts. Cells are separated by tabs, so each value keeps its column only if every cell is
// written, also when it is empty.
void cParcelRegionlist::WriteScenarioRecords(std::u16string& out) const
{
    for (const cParcelRegion& r : m_Records)
    {
        out += WFormat(u"PARCEL_INFO\t%d\t", r.m_iParcelId);
        // A start vassal that is no longer available leaves an empty cell, which keeps the
        // following columns in place.
        out += AvailableVassal(r.m_iStartVassal) ? WFormat(u"%d\t", r.m_iStartVassal) : std::u16string(u"\t");
        // Castle construction comes after the farm value in this row, unlike in the member order
        // used by Init.
        for (int32_t v : {r.m_iDevelopment, r.m_iFood, r.m_iMilitary, r.m_iEconomic, r.m_iSocial, r.m_iFarm,
                          r.m_iCastleConstruction})
            out += WFormat(u"%d\t", v);
        out += r.GetCastleName() ? WFormat(u"%s\t", r.GetCastleName()) : std::u16string(u"NO_CASTLE_HERE\t");
        out += u"\n";
    }
    out += u"KNIGHT_STARTS\t";
    for (const cKnightStart& k : m_KnightStarts)
        out += WFormat(u"%d\t%d\t%d\t", k.m_iVassalID, k.m_iX, k.m_iY);
    out += u"\n";
}

// Appends one line to the report for each conflict and goes on, so one run lists them all. It
// returns true if it added nothing; text already in the report does not count against the result.
bool cParcelRegionlist::ValidateScenario(std::u16string& report) const
{
    const size_t before = report.size();
    auto houseName = [](int32_t player) -> std::u16string {
        const cPlayer* p = gGame.GetPlayer(player);
        const char16_t* name = cPlayer::GetDisplayName(p);
        return name ? std::u16string(name) : std::u16string();
    };
    for (const cParcelRegion& r : m_Records)
    {
        const cRegion* pRegion = r.GetRegion();
        // Parcels without a region are passed over, so the missing seed tile test applies only to
        // parcels that belong to one.
        if (!pRegion)
            continue;
        if (const cVassal* v = AvailableVassal(r.m_iStartVassal))
        {
            const int32_t house = v->m_iPlayerID;
            const std::u16string name = v->GetName() ? v->GetName() : u"";
            if (gGame.GetPlayer(house) && house != pRegion->m_iOwner)
                report += WFormat(u"\nVassal %s is placed on parcel %d which is not owned by %s, the parcel is owned by %s!",
                                  name.c_str(), r.m_iParcelId, houseName(house).c_str(),
                                  houseName(pRegion->m_iOwner).c_str());
            // The placement number alone does not say whether it is a region or a kingdom ID.
            // Looking for the vassal in the region's own list settles that, and the same is done
            // for kingdoms below. Passing false leaves the vassal in the list.
            if (cRegion* pAssigned = gGame.GetRegion(v->m_iPlacement);
                pAssigned && pAssigned->FindRegionVassal(v->m_iVassalID, false) &&
                pAssigned->m_iOwner != pRegion->m_iOwner)
                report += WFormat(u"\nVassal %s is assigned to region %s, this region is not owned by %s who owns %s!",
                                  name.c_str(), pAssigned->GetName(), houseName(pRegion->m_iOwner).c_str(),
                                  pRegion->GetName());
            const cKingdom* pOwnKingdom = gGame.GetKingdom(pRegion->GetKingdomID());
            if (cKingdom* pAssigned = gGame.GetKingdom(v->m_iPlacement);
                pAssigned && pAssigned->FindKingdomVassal(v->m_iVassalID, false) && pOwnKingdom &&
                pAssigned->m_iOwner != pOwnKingdom->m_iOwner)
                report += WFormat(u"\nVassal %s is assigned to kingdom %s this kingdom is not owned by %s who owns %s!",
                                  name.c_str(), pAssigned->GetName(), houseName(pOwnKingdom->m_iOwner).c_str(),
                                  pOwnKingdom->GetName());
        }
        if (!pRegion->HasParcel(r.m_iParcelId))
            report += WFormat(u"\nParcel %d is not part of %s", r.m_iParcelId, pRegion->GetName());
        if (r.m_Seed[0] == -1 || r.m_Seed[1] == -1)
            report += WFormat(u"\nParcel %d has no seed tile!", r.m_iParcelId);
    }
    return report.size() == before;
}

// ---- save chunks ---------------------------------------------------------------------

namespace
{
// The records are fixed in size: both chunks code all 500 in place in one block.
constexpr size_t kSiteBytes = 18;
// The 18 site bytes are four coordinates of 4 bytes and two size codes. A map record is therefore
// 23 bytes and a game record 61. These sums size the blocks that Save and SaveGameState fill
// through a raw pointer, so a new field must be added here as well.
constexpr size_t kMapRecordBytes = 1 + 4 + kSiteBytes;
constexpr size_t kGameRecordBytes = 1 + 4 + 1 + 1 + kSiteBytes + 9 * 4;

uint8_t* PutS32(uint8_t* p, int32_t v)
{
    // Returns the position after the value, so calls can be nested to write fields in order; the
    // innermost call writes first.
    PutLE32(p, uint32_t(v));
    return p + 4;
}

// The seed tile with its size code, then the castle site with its size code.
uint8_t* PutSites(uint8_t* p, const cParcelRegion& r)
{
    p = PutS32(PutS32(p, r.m_Seed[0]), r.m_Seed[1]);
    *p++ = r.m_uSeedSize;
    p = PutS32(PutS32(p, r.m_Castle[0]), r.m_Castle[1]);
    *p++ = r.m_uCastleSize;
    return p;
}

// The two sites as a chunk holds them.
struct sSites
{
    int32_t seed[2] = {-1, -1}, castle[2] = {-1, -1};
    uint8_t seedSize = 0, castleSize = 0;
};

// The same, read back; false for a short chunk or a site off the largest map.
bool ReadSites(cByteReader& in, sSites& s)
{
    // The reads run from left to right in the order PutSites writes and stop at the first failure.
    // Sites are checked once all bytes are in, so s may hold bad values when this returns false.
    return in.ReadS32(s.seed[0]) && in.ReadS32(s.seed[1]) && in.ReadU8(s.seedSize) && in.ReadS32(s.castle[0]) &&
           in.ReadS32(s.castle[1]) && in.ReadU8(s.castleSize) && ValidSite(s.seed) && ValidSite(s.castle);
}

// Stored through SetSeedTile and SetCastleSite; the placed site is kept.
void StoreSites(const sSites& s, cParcelRegion& r)
{
    const int32_t placed[2] = {r.m_Placed[0], r.m_Placed[1]};
    r.SetSeedTile(s.seedSize, s.seed[0], s.seed[1]);
    r.SetCastleSite(s.castleSize, s.castle[0], s.castle[1]);
    r.m_Placed[0] = placed[0], r.m_Placed[1] = placed[1];
}

// One record of the "GameParcelRegionList" chunk, record index i.
struct sGameRecord
{
    // The defaults describe a parcel without region, kingdom or site, but a successful read
    // overwrites every field.
    uint8_t flags = 0, region = kNoRegionByte, kingdom = kNoRegionByte;
    int32_t id = -1;
    sSites sites;
    int32_t values[9] = {};  // placed site, start vassal, development, food, military, economic, social, farm
};

bool ReadGameRecord(cByteReader& in, int32_t i, sGameRecord& r)
{
    // The ID is checked against the index before the rest is read, which stops early on a chunk
    // that is out of step.
    bool ok = in.ReadU8(r.flags) && in.ReadS32(r.id) && in.ReadU8(r.region) && in.ReadU8(r.kingdom) &&
              ValidRecordID(r.id, i) && ReadSites(in, r.sites);
    for (int32_t& v : r.values)
        ok = ok && in.ReadS32(v);
    // The first two values are the placed tile, so the array can be passed to ValidSite as a site.
    return ok && ValidSite(r.values);
}
}  // namespace

void cParcelRegionlist::Save(cByteWriter& out) const
{
    out.WriteU32(kChunkVersion);
    // The whole block is reserved once and filled through p. Nothing else may be written to out
    // until the loop is done, as a growing buffer could leave p dangling.
    uint8_t* p = out.Append(kParcelRegionCount * kMapRecordBytes);
    for (const cParcelRegion& r : m_Records)
    {
        *p++ = r.m_uFlags;
        p = PutSites(PutS32(p, r.m_iParcelId), r);
    }
}

// Loads the map's part of the records: flags, IDs and sites. Everything else is blanked by Init
// first, also when the version turns out to be unusable. The active list and the highest ID are
// not in this chunk and stay empty until the parcels are marked on the map.
bool cParcelRegionlist::Load(cByteReader& in)
{
    for (cParcelRegion& r : m_Records)
        r.Init();
    m_Active.clear();
    m_iHighest = -1;
    uint32_t version = 0;
    if (!in.ReadU32(version) || version > kChunkVersion)
        return false;
    // Version 0 has fewer records. Those beyond its count keep the blank state from Init, with
    // parcel ID -1.
    const int32_t count = version == 0 ? kOldRecordCount : kParcelRegionCount;
    for (int32_t i = 0; i < count; ++i)
    {
        cParcelRegion& r = m_Records[i];
        sSites sites;
        if (!in.ReadU8(r.m_uFlags) || !in.ReadS32(r.m_iParcelId) || !ValidRecordID(r.m_iParcelId, i) ||
            !ReadSites(in, sites))
        {
            // Records before the bad one are already filled, so all are blanked again; a failed
            // load leaves an empty list and not half a map.
            for (cParcelRegion& rec : m_Records)
                rec.Init();
            return false;
        }
        StoreSites(sites, r);
    }
    return true;
}

void cParcelRegionlist::SaveGameState(cByteWriter& out) const
{
    // Order matters to LoadGameState: version, highest ID, records, then the active list with its
    // count.
    out.WriteU32(kChunkVersion);
    out.WriteS32(m_iHighest);
    uint8_t* p = out.Append(kParcelRegionCount * kGameRecordBytes);
    for (const cParcelRegion& r : m_Records)
    {
        *p++ = r.m_uFlags;
        p = PutS32(p, r.m_iParcelId);
        *p++ = r.m_uRegionID;
        *p++ = r.m_uKingdomID;
        p = PutSites(p, r);
        // These nine values must keep the order of the pointer table in LoadGameState; both sides
        // match by position only.
        for (int32_t v : {r.m_Placed[0], r.m_Placed[1], r.m_iStartVassal, r.m_iDevelopment, r.m_iFood, r.m_iMilitary,
                          r.m_iEconomic, r.m_iSocial, r.m_iFarm})
            p = PutS32(p, v);
    }
    out.WriteU32(uint32_t(m_Active.size()));
    p = out.Append(m_Active.size() * 4);
    for (int32_t id : m_Active)
        p = PutS32(p, id);
}

bool cParcelRegionlist::LoadGameState(cByteReader& in)
{
    uint32_t version = 0;
    int32_t highest = -1;
    // The highest ID may be -1 for an empty map but must otherwise be a valid record index.
    if (!in.ReadU32(version) || version > kChunkVersion || !in.ReadS32(highest) || highest < -1 ||
        highest >= kParcelRegionCount)
        return false;
    // Read whole before anything changes: a failed load leaves the list as it was.
    // A first pass checks every record and the active list, a second reads the
    // records again from the same place and stores them (no copy of 500 records).
    const int32_t count = version == 0 ? kOldRecordCount : kParcelRegionCount;
    // Copying the reader remembers its position, which the second pass starts from.
    const cByteReader records = in;
    sGameRecord from;
    for (int32_t i = 0; i < count; ++i)
        if (!ReadGameRecord(in, i, from))
            return false;
    std::vector<int32_t> active;
    if (!ReadIdList(in, active, 0, kParcelRegionCount - 1, size_t(kParcelRegionCount)))
        return false;
    // The position after the active list is kept too, since the second pass stops after the
    // records and the caller continues reading from in.
    const cByteReader end = in;
    in = records;
    // Clear blanks the sites and statistics of records an old chunk does not reach. Castle names,
    // castle construction and knight starts are not in the chunk and keep their present values.
    for (cParcelRegion& r : m_Records)
        r.Clear(false);
    for (int32_t i = 0; i < count; ++i)
    {
        // The result needs no test here: the first pass read the same bytes with the same checks.
        ReadGameRecord(in, i, from);
        cParcelRegion& r = m_Records[i];
        r.m_uFlags = from.flags;
        r.m_iParcelId = from.id;
        r.m_uRegionID = from.region;
        r.m_uKingdomID = from.kingdom;
        StoreSites(from.sites, r);
        // Entry k receives values[k], in the order SaveGameState writes them.
        int32_t* to[9] = {&r.m_Placed[0], &r.m_Placed[1], &r.m_iStartVassal, &r.m_iDevelopment, &r.m_iFood,
                          &r.m_iMilitary, &r.m_iEconomic, &r.m_iSocial, &r.m_iFarm};
        for (int k = 0; k < 9; ++k)
            *to[k] = from.values[k];
    }
    in = end;
    m_iHighest = highest;
    m_Active = std::move(active);
    return true;
}

// ---- regions -------------------------------------------------------------------

bool ReadIdList(cByteReader& in, std::vector<int32_t>& out, int32_t least, int32_t most, size_t limit)
{
    uint32_t count = 0;
    // The count is compared with the bytes left, at 4 per ID, before anything is reserved. A
    // damaged count thus cannot ask for a huge amount of memory.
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
}  // namespace

cRegionList::cRegionList()
{
    for (int32_t i = 0; i < kRegionCount; ++i)
    {
        // Initialize runs before the ID is written, so the rule that a region's ID is its index
        // holds whatever Initialize sets.
        m_Regions[i].Initialize();
        m_Regions[i].m_iId = i;
    }
}

// Marks the record as defined and puts it at the front of the defined list. For a region that is
// already listed, the list stays the same and the record is still returned, so a repeated call
// does no harm.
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
    // Takes the lowest free ID from 1 up; 0 is never handed out. Null means that all IDs are in
    // use.
    for (int32_t id = 1; id < kRegionCount; ++id)
        if (!m_Regions[id].IsDefined())
        {
            cRegion& r = m_Regions[id];
            // The record is blanked before it is named, so nothing of a former region with this ID
            // remains.
            r.Initialize();
            r.m_iId = id;
            r.SetName(pName);
            return CreateRegion(id);
        }
    return nullptr;
}

// Empties the defined list and blanks every record, defined or not. The records stay in their
// array, so pointers to them remain valid but now see blank regions.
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

// Adds at the front, while AppendRegion adds at the end. With bUnique false an ID can be listed
// twice, and walks over the list then visit it twice; RemoveRegion erases all copies.
bool cRegionList::AddRegion(int32_t id, bool bUnique)
{
    if (!GetRegion(id) || (bUnique && Contains(id)))
        return false;
    PushFront(m_Defined, id);
    return true;
}

bool cRegionList::AppendRegion(int32_t id)
{
    if (!GetRegion(id) || Contains(id))
        return false;
    m_Defined.push_back(id);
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

// Searches defined regions only. Should two share a name, the one nearer the front wins, which
// among regions added by CreateRegion is the newest.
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
    // Validate stands before ok in the expression, so each region is checked and can add to the
    // report even after one has failed.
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

// Takes only the flags from the headers. All headers are read before the first record changes, so
// a failed load leaves the regions as they were.
bool cRegionList::Load(cByteReader& in)
{
    uint32_t version = 0;
    if (!in.ReadU32(version) || version > uint32_t(kChunkVersion))
        return false;
    // A version 0 chunk holds fewer headers, and regions beyond its count keep their flags. The
    // defined list is not changed by this chunk.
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

// Reads into a second array and swaps it with the live one once everything has proved readable, so
// failure leaves the live regions untouched.
bool cRegionList::LoadGameState(cByteReader& in)
{
    uint32_t version = 0;
    if (!in.ReadU32(version) || version > uint32_t(kChunkVersion))
        return false;
    // The second array is made on the first load and kept, so later loads need no new one. It has
    // to be a full table, because it becomes the live one.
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
    // Region pointers taken before this point now lead into the scratch array and must be fetched
    // again.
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

// Sets the placement and adds the vassal to the list, the two facts ValidateScenario looks at
// together. The list holds plain pointers and does not check for duplicates, so a vassal must not
// be added twice.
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

// Writes this kingdom's ID into each region it lists, so that the regions agree with the list
// again. IDs without a region are skipped.
void cKingdom::PropagateKingdomID(cRegionList& regions) const
{
    for (int32_t id : m_Regions)
        if (cRegion* pRegion = regions.GetRegion(id))
            pRegion->SetKingdomID(m_iId);
}

bool cKingdom::AddRegion(int32_t id)
{
    if (!AddRegionWithoutBorders(id))
        return false;
    if (cKingdomMap* pMap = CurrentKingdomMap())
        pMap->GetBorderSystem().BuildBordersIfNeeded();
    return true;
}

// For adding many regions in a row: borders are not rebuilt here, so the caller has to see to that
// at the end. It refuses more than kMaxRegions, the number of slots a saved kingdom has.
bool cKingdom::AddRegionWithoutBorders(int32_t id)
{
    if (int32_t(m_Regions.size()) >= kMaxRegions)
        return false;
    m_Regions.push_back(id);
    return true;
}

void cKingdom::RemoveRegion(int32_t id)
{
    // The last region fills the gap, so the order of the list changes. Nothing is rebuilt when the
    // region was not listed.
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

// Moves the region of a parcel into this kingdom, or out of it if it is already here. The region
// is taken from its old kingdom first, so it is never listed by two, which Validate would report.
void cKingdom::ToggleRegionOfParcel(int32_t parcel)
{
    const cParcelRegion* pRecord = gGame.GetParcelRegion(parcel);
    cRegion* pRegion = pRecord ? pRecord->GetRegion() : nullptr;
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
    // Uses a copy of the list, as toggling a region's house may have effects on this kingdom.
    for (int32_t id : std::vector<int32_t>(m_Regions))
        if (cRegion* r = gGame.GetRegion(id))
            r->ToggleHomeHouse(player);
}

// Gives the kingdom to a house as a home kingdom, or takes it away if that house already owns it.
// With owner 2, a call for 2 leaves no owner (-1), while a call for 3 removes the kingdom from
// house 2's list and adds it to house 3's.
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
    // The list stays sorted and free of duplicates, so a house that already lists the kingdom does
    // not get it again.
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
    // All slots are written, unused ones as -1, so this part has the same length for every
    // kingdom. Vassals and m_Values are not part of the record.
    for (int32_t i = 0; i < kMaxRegions; ++i)
        out.WriteS32(i < int32_t(m_Regions.size()) ? m_Regions[size_t(i)] : -1);
    out.WriteTextOrNone(m_Name);
    out.WriteS32(m_iReserved);
    out.WriteTextOrNone(m_MaleTitle);
    out.WriteTextOrNone(m_FemaleTitle);
    out.WriteTextOrNone(m_FullName);
    out.WriteTextOrNone(m_TitleType);
}

// Clear runs first, so fields an older version lacks keep blank values: no owner before version 4,
// no titles before 3, no title type before 5. Vassals are not read, so that list comes out empty.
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
    // All slots are read whatever the count is, or the name that follows would be read from the
    // wrong place.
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
    // Results of the single reads above are not tested one by one; the reader remembers a failure
    // and it is tested here.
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

// Uses the first undefined slot from 1 up and puts it at the front of the defined list. Null means
// that no slot is free.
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
    // Clear does not touch the ID, so the slot numbers given by the constructor survive and need
    // not be written again.
    for (cKingdom& k : std::span(m_Kingdoms.get(), size_t(kKingdomCount)))
        k.Clear();
    m_iSlotCount = 0;
}

void cKingdomList::AddDefinedAtHead(int32_t i)
{
    // Erased before it is added, so an ID already listed moves to the front instead of appearing
    // twice.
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

// True if some defined kingdom contains a region of each house. With a equal to b this only asks
// whether the house has a region in any defined kingdom.
bool cKingdomList::HousesShareKingdom(int32_t a, int32_t b) const
{
    for (int32_t i : m_Defined)
        if (m_Kingdoms[i].HasRegionOfHouse(a) && m_Kingdoms[i].HasRegionOfHouse(b))
            return true;
    return false;
}

// Collects one bit for each kingdom where a house owns a region, in a single pass over all
// kingdoms. A house with regions in kingdoms 1 and 3 gets binary 1010, or 10. Kingdom IDs must
// stay below 32 for the shift to be valid.
cHouseKingdoms::cHouseKingdoms(const cKingdomList& kingdoms)
{
    for (int32_t id : kingdoms.GetDefined())
        if (const cKingdom* k = kingdoms.GetKingdom(id))
            for (int32_t region : k->m_Regions)
                if (const cRegion* r = gGame.GetRegion(region); r && r->m_iOwner >= 0 && r->m_iOwner < kHouses)
                    m_Kingdoms[r->m_iOwner] |= 1u << id;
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
        // The count tells a reader how many name cells follow. A region that cannot be found still
        // writes an empty cell, so the count stays right.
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
// A template, because both box types offer the same AddItem call. Each item carries the kingdom's
// ID as its value, so a selection does not depend on the order of the list.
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
        // A region stores one kingdom ID only. If kingdoms 2 and 3 both list a region whose ID
        // says 3, kingdom 2 finds the mismatch and reports it.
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

// Like the region load: all slots go into a scratch table, and nothing live changes until the
// defined list has been read as well.
bool cKingdomList::Load(cByteReader& in)
{
    uint32_t version = 0;
    if (!in.ReadU32(version))
        return false;
    int32_t slots = 0;
    // Version 0 has no slot count, and 0 is used for it.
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
    // The live table and the scratch table change places, so kingdom pointers taken earlier no
    // longer lead to live records. The old table is reused by the next load, where Load clears
    // each kingdom first.
    std::swap(m_Kingdoms, m_pLoadScratch);
    m_Defined = std::move(defined);
    return true;
}

// ---- script functions ----------------------------------------------------------

// The list box of that name, emptied; null when there is none.
DlgListbox* EmptiedListBox(const char16_t* pName)
{
    // The cast also gives null when an item of that name exists but is not a list box. The box is
    // emptied even if the caller then finds nothing to add.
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
    // The operand is popped before the list is checked, so the script stack is left the same
    // whether or not a game is loaded.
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
int32_t SF_parcelregion_reset(GSInterpreter*)
{
    if (cParcelRegionlist* pList = GetParcelRegionlist())
        pList->Reset();
    return 0;
}

int32_t SF_parcelregion_clear(GSInterpreter*)
{
    if (cParcelRegionlist* pList = GetParcelRegionlist())
        pList->Clear();
    return 0;
}

// The records whose parcels have tiles on the kingdom map become the active list.
int32_t SF_parcelregion_checkonmap(GSInterpreter*)
{
    if (cKingdomMap* pMap = CurrentKingdomMap())
        pMap->ResetParcelRegions();
    return 0;
}
}  // namespace

// The names are what scripts call, so changing one breaks the scripts that use it. The null pair
// at the end closes the table and has to remain the last entry.
const GSOperatorEntry g_RegionKingdomFunctions[] = {
    {"parcelregion_reset", SF_parcelregion_reset},
    {"parcelregion_clear", SF_parcelregion_clear},
    {"parcelregion_checkonmap", SF_parcelregion_checkonmap},
    {"createnewregion", SF_createnewregion},
    {"clearregiontypes", SF_clearregiontypes},
    {"createnewkingdom", SF_createnewkingdom},
    {"clearkingdomtypes", SF_clearkingdomtypes},
    {"PopulateKingdomVarListBox", SF_PopulateKingdomVarListBox},
    {"PopulateRegionVarListBox", SF_PopulateRegionVarListBox},
    {nullptr, nullptr},
};
