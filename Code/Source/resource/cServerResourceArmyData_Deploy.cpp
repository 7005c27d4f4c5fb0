// The deployment of an army's companies into a combat's tactical battle: in
// the open field on the combat map's deployment zones, at a castle on and
// around its components. A company stands on tile (x, y) at battle cell
// (6x + 3, 6y + 3); facings are in turns.
#include <algorithm>
#include <cmath>

#include "battle/cServerBattle.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/cLogFile.h"
#include "houses/cVassal.h"
#include "net/cMessageSystem.h"
#include "platform/win/WinApi.h"
#include "resource/cKnightData.h"
#include "resource/cServerArmyOrder.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceObject.h"
#include "shell/util_Game.h"

namespace
{
// Battle positions and zones are in cells, map lookups and deployment starts in tiles; this factor
// converts between them.
constexpr int32_t kCellsPerTile = 6;
// Cells of ground a pattern column or row claims when a place is searched: 4 columns need 32 cells
// of zone edge.
constexpr int32_t kPatternCellScale = 8;

// The facing of a forward direction by the signs of its two parts.
float FacingOf(int32_t dx, int32_t dy)
{
    // Only the signs count, so a direction of any length works: (5, -2) becomes (1, -1) and reads
    // 0.875, (0, 1) reads 0.25. The direction (0, 0) gives 0, the same as (1, 0).
    const int32_t sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
    static const float kFacing[3][3] = {
        // sy = -1, 0, 1
        {0.625f, 0.5f, 0.375f},   // sx = -1
        {0.75f, 0.0f, 0.25f},     // sx = 0
        {0.875f, 0.0f, 0.125f},   // sx = 1
    };
    return kFacing[sx + 1][sy + 1];
}

// Rounds to the nearest tile, unlike the integer division used for fitted places: 46 cells give
// tile 8 here, but 7 by division.
int32_t CentreTile(float cells) { return int32_t(std::lround(cells / float(kCellsPerTile))); }

// The knight's own unit type for the company: his vassal's second troop type
// or "Knight", mounted as the company is.
const cUnitType* KnightUnitType(const cKnightData& knight, const cKnightCompany& company)
{
    // Null here means that the company enters without a knight type; the caller passes it on as it
    // is.
    const cUnitTypeDatabase* types = gGame.m_pUnitTypes.get();
    if (!types)
        return nullptr;
    const cVassal* vassal = knight.GetVassal();
    const char* name = vassal ? vassal->GetSecondTroopTypeName() : nullptr;
    const cUnitType* type = types->FindUnitType(name && name[0] ? name : "Knight");
    // A troop type name the database does not know falls back to the plain knight, so a bad name
    // does not cost the company its knight.
    if (!type)
        type = types->FindUnitType("Knight");
    // The mount has to agree with the company's. A missing type counts as unmounted, so a mounted
    // company still gets "MountedKnight" while a company on foot gets null.
    const bool typeMounted = type && type->m_Stats.m_bMounted;
    if (company.IsMounted() && !typeMounted)
        return types->FindUnitType("MountedKnight");
    if (!company.IsMounted() && type && typeMounted)
        return types->FindUnitType("Knight");
    return type;
}

bool IsSiegeCompany(const cKnightCompany& company) { return company.IsSiege(); }

// The company enters the battle (the company entry: its values from the
// knight and his army) at the cell position and facing; the army's company
// record links to it. Null when the battle refuses it.
cServerBattleCompany* CreateBattleCompany(cServerResourceArmyData& army, cKnight& knight, int32_t c,
                                          cServerBattle& battle, int32_t combatID, float x, float y, float facing)
{
    // Precondition for the callers: a company index the knight does not have, or a company without
    // a unit type, gives null and changes nothing.
    cKnightData& kd = knight.GetData();
    cKnightCompany* company = kd.GetCompany(c);
    if (!company || !company->m_pUnitType)
        return nullptr;
    const bool siege = IsSiegeCompany(*company);
    // A siege company enters as a single man whatever its count; the same number goes into the
    // computed values and the entry itself, so the two agree.
    const int32_t men = siege ? 1 : company->m_iCurrentMen;
    cServerGame& server = GetServerGame();
    const cMessageSystem::sCompanyEntryValues values =
        cMessageSystem::ComputeCompanyEntry(server, battle, army.m_iOwnerPlayerId, combatID, knight.GetID(), men);
    cMessageSystem::sCompanyPlacement placement;
    placement.m_Position[0] = x;
    placement.m_Position[1] = y;
    placement.m_fFacing = facing;
    // The knight rides or walks with his first company.
    placement.m_pKnightType = c == 0 && !siege ? KnightUnitType(kd, *company) : nullptr;
    cServerBattleCompany* unit = cMessageSystem::EnterCompany(battle, army.m_iOwnerPlayerId, &knight,
                                                              company->m_pUnitType, placement.m_pKnightType, men, -1,
                                                              values, &placement);
    if (!unit)
        return nullptr;
    // The origin ties the battle company back to its knight, army and the parcel the army stands
    // on at this moment.
    unit->SetOrigin({knight.GetID(), army.GetID(), army.GetParcelID(), -1});
    // Troops drop their earlier links before the new one is made, so the order of these two steps
    // matters: clearing afterwards would lose the link just set. Siege companies keep the links
    // they have and gain one more.
    if (!siege)
        company->m_LinkedCompanies.clear();
    kd.LinkBattleCompany(c, unit, battle.GetBattleID());
    return unit;
}

void LogAdded(const cServerBattle& battle, const cServerResourceArmyData& army, int32_t count)
{
    gGame.m_MainLog.Printf(u"cServerBattle #%d - ArmyID = %d adding %d companies\n", battle.GetBattleID(), army.GetID(),
                           count);
}

void LogNoLocation(const char16_t* format, const cServerCombatMap& map)
{
    gGame.m_MainLog.Printf(format, map.m_pszFileName.c_str());
    OutputDebugStringW(reinterpret_cast<LPCWSTR>(map.m_pszFileName.c_str()));
}
}  // namespace

void cServerResourceArmyData::CreateOrderRetreat()
{
    // Cancelling comes first because the army acts on the front order; a retreat appended behind
    // older orders would have to wait for them.
    CancelOrders();
    AppendOrderOfKind(cServerArmyOrder::KIND_RETREAT);
}

void cServerResourceArmyData::CreateDeploymentPattern(const cDeploymentPattern& pattern)
{
    // The copy is built before the old pattern is released, so passing the army's own current
    // pattern works too.
    m_pDeploymentPattern = std::make_unique<cDeploymentPattern>(pattern);
}

// Walks the width along the zone's first step and the depth along its second, so the tested area
// turns with the zone. With a width or depth of 0 no cell is tested and the answer is true.
bool cServerResourceArmyData::IsAreaFree(int32_t x, int32_t y, int32_t width, int32_t depth,
                                         const cDeploymentZone& zone, const cServerCombatMap& grid)
{
    for (int32_t j = 0; j < depth; ++j)
        for (int32_t i = 0; i < width; ++i)
        {
            const int32_t cx = int32_t(std::lround(float(x) + zone.m_Step1[0] * float(i) + zone.m_Step2[0] * float(j)));
            const int32_t cy = int32_t(std::lround(float(y) + zone.m_Step1[1] * float(i) + zone.m_Step2[1] * float(j)));
            uint32_t flags = 0;
            float elevation = 0;
            uint16_t layers = 0, id = 0;
            // A cell whose tile the map cannot report does not block the area; it is passed over.
            if (!grid.GetTileInfo(cx / kCellsPerTile, cy / kCellsPerTile, flags, elevation, layers, id))
                continue;
            // Either of the two low bits blocks the tile unless 0x100 is set as well: flags 0x1
            // refuse the area, 0x101 let it pass.
            if ((flags & 3) != 0 && !(flags & 0x100))
                return false;
        }
    return true;
}

// Slides the pattern's rectangle over the zone and takes the first place IsAreaFree accepts. The
// result is in cells, and x and y are written only on success, so callers must check the answer
// before using them.
bool cServerResourceArmyData::FitPatternInZone(const cServerCombatMap& grid, const cDeploymentZone& zone,
                                               const cDeploymentPattern& pattern, int32_t& x, int32_t& y)
{
    const int32_t width = kPatternCellScale * pattern.m_iColumns, depth = kPatternCellScale * pattern.m_iRows;
    const float len1 = std::hypot(zone.m_Edge1[0] - zone.m_Start[0], zone.m_Edge1[1] - zone.m_Start[1]);
    const float len2 = std::hypot(zone.m_Edge2[0] - zone.m_Start[0], zone.m_Edge2[1] - zone.m_Start[1]);
    // The play left along each edge once the pattern lies in it: an edge of 60 cells with 4
    // columns leaves 60 - 32 = 28. A negative value means that the pattern is too large for the
    // zone.
    float usable1 = len1 - float(width), usable2 = len2 - float(depth);
    if (usable1 < 0.0f || usable2 < 0.0f)
        return false;
    // Less than one cell of play counts as none, which leaves a single position to try along that
    // edge.
    usable1 = usable1 < 1.0f ? 0.0f : usable1;
    usable2 = usable2 < 1.0f ? 0.0f : usable2;
    // The lower bound keeps a zero step from dividing by zero below and from making the loops run
    // without end.
    const float step1 = std::max(std::hypot(zone.m_Step1[0], zone.m_Step1[1]), 1e-3f);
    const float step2 = std::max(std::hypot(zone.m_Step2[0], zone.m_Step2[1]), 1e-3f);
    for (float b = 0.0f; b <= usable2; b += step2)
        for (float a = 0.0f; a <= usable1; a += step1)
        {
            // Dividing by the step's length makes a and b distances in cells. With a start y of
            // 20, a first step of (0, 2) and a = 4, the cell's y is 20 + 2 * 4 / 2 = 24.
            const int32_t cx = int32_t(std::lround(zone.m_Start[0] + zone.m_Step1[0] * a / step1 + zone.m_Step2[0] * b / step2));
            const int32_t cy = int32_t(std::lround(zone.m_Start[1] + zone.m_Step1[1] * a / step1 + zone.m_Step2[1] * b / step2));
            if (IsAreaFree(cx, cy, width, depth, zone, grid))
            {
                x = cx;
                y = cy;
                return true;
            }
        }
    return false;
}

// Takes the start in tiles, a forward direction (fx, fy) and a sideways one (sx, sy). Companies
// are placed from the army's own stored pattern, so an army without one places none and logs 0.
void cServerResourceArmyData::mDeployToOpenField(int32_t x, int32_t y, int32_t fx, int32_t fy, int32_t sx, int32_t sy,
                                                 const cServerCombatMap& map, cServerBattle& battle, int32_t combatID)
{
    ArmiesLog(u"cServerResourceArmyData::mDeployToOpenField - Start\n");
    const float facing = FacingOf(fx, fy);
    int32_t added = 0;
    if (m_pDeploymentPattern)
        for (const auto& box : m_pDeploymentPattern->m_Boxes)
        {
            // Only the boxes that received a company.
            if (box->m_bFree)
                continue;
            cKnight* knight = GetKnight(box->m_iArmyIndex);
            const cKnightCompany* company = knight ? knight->GetData().GetCompany(box->m_iTroopIndex) : nullptr;
            // The box holds indexes, not pointers, so the knight and company are looked up again
            // and a box that no longer matches is passed over. Siege companies also need a map
            // that allows them.
            if (!company || (IsSiegeCompany(*company) && !map.m_bSiegeAllowed))
                continue;
            // Rows stand behind the front, columns along it.
            const int32_t e = int32_t(box->m_Offset[1] * (-1.0f / 6.0f));
            const int32_t m = int32_t(box->m_Offset[0] * (1.0f / 6.0f));
            const int32_t tx = x + e * fx + m * sx, ty = y + e * fy + m * sy;
            if (CreateBattleCompany(*this, *knight, box->m_iTroopIndex, battle, combatID,
                                    float(tx * kCellsPerTile + 3), float(ty * kCellsPerTile + 3), facing))
                ++added;
        }
    LogAdded(battle, *this, added);
    ArmiesLog(u"cServerResourceArmyData::mDeployToOpenField - End\n");
}

// Searches with the pattern given by the caller, while the placing itself reads each army's stored
// pattern. With two armies the search covers both zone groups, with one only group 0. The combat
// ID and battle are just passed through.
bool cServerResourceArmyData::FindOpenFieldLocation(cServerResourceArmyData* other, const cServerCombatMap& map,
                                                    cServerBattle& battle, const cDeploymentPattern& pattern,
                                                    int32_t combatID, int32_t side)
{
    // A zone's direction holds the forward pair first, then the sideways pair; the start must
    // already be in tiles.
    const auto deployAt = [&](cServerResourceArmyData& army, const cDeploymentZone& zone, int32_t tx, int32_t ty) {
        army.mDeployToOpenField(tx, ty, zone.m_Direction[0], zone.m_Direction[1], zone.m_Direction[2],
                                zone.m_Direction[3], map, battle, combatID);
    };
    if (other)
    {
        // An opponent without a pattern is measured with the one passed in.
        const cDeploymentPattern& otherPattern = other->m_pDeploymentPattern ? *other->m_pDeploymentPattern : pattern;
        for (int32_t g = 0; g < 2; ++g)
            for (int32_t j = 0; j < 4; ++j)
            {
                const cDeploymentZone& zone = map.m_Zones[g][j];
                // Zones j and j + 2 face each other, wrapping at four: zone 3 is paired with zone
                // 1.
                const cDeploymentZone& facing = map.m_Zones[g][(j + 2) % 4];
                int32_t x = 0, y = 0, ox = 0, oy = 0;
                // Both places must be found before either army is deployed, so a failed pair
                // leaves no companies behind on the field.
                if (!zone.m_bEnabled || !facing.m_bEnabled || !FitPatternInZone(map, zone, pattern, x, y) ||
                    !FitPatternInZone(map, facing, otherPattern, ox, oy))
                    continue;
                deployAt(*this, zone, x / kCellsPerTile, y / kCellsPerTile);
                deployAt(*other, facing, ox / kCellsPerTile, oy / kCellsPerTile);
                return true;
            }
        LogNoLocation(u"Unable to find open field combat locations in map: %s\r\n", map);
        // When no pair fits, both armies still enter the battle: they go to the centres of the
        // first group's zones 0 and 2 without a test of the ground.
        const cDeploymentZone& z0 = map.m_Zones[0][0];
        const cDeploymentZone& z2 = map.m_Zones[0][2];
        deployAt(*this, z0, CentreTile(z0.m_Centre[0]), CentreTile(z0.m_Centre[1]));
        deployAt(*other, z2, CentreTile(z2.m_Centre[0]), CentreTile(z2.m_Centre[1]));
        return true;
    }
    const auto tryZone = [&](int32_t j) {
        const cDeploymentZone& zone = map.m_Zones[0][j];
        int32_t x = 0, y = 0;
        if (!zone.m_bEnabled || !FitPatternInZone(map, zone, pattern, x, y))
            return false;
        deployAt(*this, zone, x / kCellsPerTile, y / kCellsPerTile);
        return true;
    };
    // The preferred zone gets the first try; -1 or any other side outside 0..3 goes straight to
    // the search in order.
    if (side >= 0 && side < 4 && tryZone(side))
        return true;
    for (int32_t j = 0; j < 4; ++j)
        if (tryZone(j))
            return true;
    // Last resort when no zone has room: the centre of the first enabled zone, blocked or not.
    // False remains for a map whose group 0 has no enabled zone.
    for (int32_t j = 0; j < 4; ++j)
        if (const cDeploymentZone& zone = map.m_Zones[0][j]; zone.m_bEnabled)
        {
            LogNoLocation(u"Unable to find open field combat location in map: %s\r\n", map);
            deployAt(*this, zone, CentreTile(zone.m_Centre[0]), CentreTile(zone.m_Centre[1]));
            return true;
        }
    return false;
}

// Mans the castle for the combat's prepared groups, not just for this army: one company per
// suitable component, nearest the garrison first, then the remaining companies in front of the
// garrison. Runs once per combat, called by the last army to deploy.
void cServerResourceArmyData::mDeployArmyOnComponents(cServerResourceBattleObject& combat, cServerBattle& battle,
                                                      int32_t combatID, int32_t)
{
    ArmiesLog(u"cServerResourceArmyData::mDeployArmyOnComponents - Start\n");
    // The garrison component anchors both the sorting and the places outside, so without it
    // nothing is placed.
    const cServerBattleCastleComponentPlace* garrison = battle.FindGarrisonComponent();
    if (!garrison)
        return;
    std::vector<const cServerBattleCastleComponentPlace*> components;
    for (const cServerBattleCastleComponentPlace& c : battle.m_CastleComponents)
        components.push_back(&c);
    // Squared distance is enough, as it is only compared.
    const auto distance = [garrison](const cServerBattleCastleComponentPlace* c) {
        const float dx = c->m_Position[0] - garrison->m_Position[0], dy = c->m_Position[1] - garrison->m_Position[1];
        return dx * dx + dy * dy;
    };
    // The stable sort keeps components at equal distance in the battle's order, so the same castle
    // fills the same way.
    std::stable_sort(components.begin(), components.end(),
                     [&](const auto* a, const auto* b) { return distance(a) < distance(b); });

    // The prepared groups, each taken from its front.
    int32_t next[cServerResourceBattleObject::kGroups] = {};
    // Hands out the group's next usable entry. The position advances before the entry is checked,
    // so one whose army, knight or company cannot be found is used up and the search goes on to
    // the next.
    const auto take = [&](int32_t group, cServerResourceArmyData*& army, cKnight*& knight, int32_t& company) {
        cServerResourceBattleObject::Group& g = combat.m_Groups[group];
        while (next[group] < g.m_ArmyIndex.Count())
        {
            const int32_t i = next[group]++;
            const int32_t armyIndex = g.m_ArmyIndex[i];
            army = armyIndex >= 0 && armyIndex < combat.m_DeployedArmies.Count()
                       ? FindServerArmyData(combat.m_DeployedArmies[armyIndex])
                       : nullptr;
            knight = army ? army->GetKnight(g.m_KnightIndex[i]) : nullptr;
            company = g.m_CompanyIndex[i];
            if (knight && knight->GetData().GetCompany(company))
                return true;
        }
        return false;
    };
    const auto left = [&](int32_t group) { return next[group] < combat.m_Groups[group].m_ArmyIndex.Count(); };
    int32_t added = 0;
    for (const cServerBattleCastleComponentPlace* c : components)
    {
        // Group 2 is not asked here: its companies are not put on components.
        if (!left(0) && !left(1))
            break;
        // A component of kind 4 takes a company as it is; the other kinds need a container.
        if (c->m_iKind != 4 && !c->m_bHasContainer)
            continue;
        // An empty container draws from group 1 first, all else from group 0; the other group
        // steps in when the first choice has run out.
        const bool secondFirst = c->m_iKind != 4 && c->m_bContainerEmpty;
        cServerResourceArmyData* army = nullptr;
        cKnight* knight = nullptr;
        int32_t company = 0;
        if (take(secondFirst ? 1 : 0, army, knight, company) || take(secondFirst ? 0 : 1, army, knight, company))
        {
            if (IsSiegeCompany(*knight->GetData().GetCompany(company)))
                continue;
            if (CreateBattleCompany(*army, *knight, company, battle, combatID, c->m_Position[0], c->m_Position[1],
                                    c->m_fFacing))
                ++added;
        }
    }

    // The rest stand outside the garrison component.
    struct sSteps
    {
        float s[2], a[2], b[2], c[2];
    };
    static const sSteps kByFacing[4] = {
        {{48, 0}, {0, -48}, {0, 48}, {48, 0}},
        {{0, 48}, {-48, 0}, {48, 0}, {0, 48}},
        {{-48, 0}, {0, 48}, {0, -48}, {-48, 0}},
        {{0, -48}, {48, 0}, {-48, 0}, {0, -48}},
    };
    const float f = garrison->m_fFacing;
    // The exact comparisons rely on quarter turns being exact in a float; any other facing uses
    // the last row. The start offset lies 48 cells, or 8 tiles, ahead in the facing: facing 0.25
    // gives (0, 48).
    const sSteps& steps = kByFacing[f == 0.0f ? 0 : f == 0.25f ? 1 : f == 0.5f ? 2 : 3];
    float at[2] = {garrison->m_Position[0] + steps.s[0], garrison->m_Position[1] + steps.s[1]};
    int32_t k = 0;
    // Group 2 goes first and so stands closest in the sequence of places, followed by what the
    // components left of groups 1 and 0.
    for (int32_t group : {2, 1, 0})
    {
        cServerResourceArmyData* army = nullptr;
        cKnight* knight = nullptr;
        int32_t company = 0;
        while (take(group, army, knight, company))
        {
            if (IsSiegeCompany(*knight->GetData().GetCompany(company)) && combat.GetBattleData().m_iKind == 0)
                continue;
            // A refused company does not move the position or the step count, so the next one is
            // offered the same place.
            if (!CreateBattleCompany(*army, *knight, company, battle, combatID, at[0], at[1], f))
                continue;
            ++added;
            const float* step = k % 3 == 0 ? steps.a : k % 3 == 1 ? steps.b : steps.c;
            at[0] += step[0];
            at[1] += step[1];
            ++k;
        }
    }
    LogAdded(battle, *this, added);
    ArmiesLog(u"cServerResourceArmyData::mDeployArmyOnComponents - End\n");
}

// Called once for each army of the combat. Each call registers the army; the actual placing waits
// for the last one, when all sides are known.
void cServerResourceArmyData::DeployArmy(cServerResourceBattleObject& combat)
{
    // Links from an earlier battle are dropped before this deployment makes new ones.
    ClearCompanyLinks();
    m_uFlags |= cServerResourceBattleData::ARMY_DEPLOYED;
    cServerResourceBattleData& data = combat.GetBattleData();
    cServerBattle* battle = data.GetTacticalBattle();
    // Read before the army is added, so it is the army's own place in the list (0 for the first).
    // The groups store this index, and it is turned back into an army through the same list.
    const int32_t index = combat.m_DeployedArmies.Count();
    combat.m_DeployedArmies.Add(GetID());
    // At a castle its owner's armies man the components; the other side
    // stands in the open before it.
    const int32_t holder = !battle ? -1 : battle->m_iCastleOwner != -1 ? battle->m_iCastleOwner : battle->m_iAttackerPlayerID;
    if (data.m_iKind != cServerResourceBattleData::KIND_OPEN_FIELD && battle && m_iOwnerPlayerId == holder)
        combat.AddArmyCompanies(index, *this);
    // Every army but the last stops here, as does a combat without a tactical battle or map.
    if (combat.m_DeployedArmies.Count() < data.GetArmyCount() || !battle || !data.m_pCombatMap)
        return;
    // Stands in for a missing pattern, and must live as long as the references to it below.
    const cDeploymentPattern empty;
    const cDeploymentPattern& pattern = m_pDeploymentPattern ? *m_pDeploymentPattern : empty;
    if (data.m_iKind == cServerResourceBattleData::KIND_OPEN_FIELD)
    {
        // The first two armies in order of deployment face each other. If the second is missing,
        // the first looks for a zone alone, with no preferred side.
        cServerResourceArmyData* first = FindServerArmyData(combat.m_DeployedArmies[0]);
        cServerResourceArmyData* second =
            combat.m_DeployedArmies.Count() > 1 ? FindServerArmyData(combat.m_DeployedArmies[1]) : nullptr;
        if (first)
            first->FindOpenFieldLocation(second, *data.m_pCombatMap, *battle, pattern, data.GetID(), -1);
        return;
    }
    int32_t side = 0;
    // Turns the garrison's facing into the zone to try first: 0 gives zone 1, 0.25 zone 2, 0.5
    // zone 3, anything else zone 0. It is a preference; a full zone sends the army on to the
    // others.
    if (const cServerBattleCastleComponentPlace* garrison = battle->FindGarrisonComponent())
        side = garrison->m_fFacing == 0.0f ? 1 : garrison->m_fFacing == 0.25f ? 2 : garrison->m_fFacing == 0.5f ? 3 : 0;
    // The holder's armies are left out here because their companies are in the groups that the
    // component deployment places afterwards.
    for (int32_t i = 0; i < combat.m_DeployedArmies.Count(); ++i)
        if (cServerResourceArmyData* army = FindServerArmyData(combat.m_DeployedArmies[i]);
            army && army->m_iOwnerPlayerId != holder)
            army->FindOpenFieldLocation(nullptr, *data.m_pCombatMap, *battle,
                                        army->m_pDeploymentPattern ? *army->m_pDeploymentPattern : empty, data.GetID(),
                                        side);
    mDeployArmyOnComponents(combat, *battle, data.GetID(), side);
}
