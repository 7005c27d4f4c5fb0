// The castle of a battle: its components made, linked to each other and
// stamped on the grid, the regions inside its walls, the component the
// garrison stands in and the weapons on its towers.
#include <algorithm>
#include <bit>
#include <cmath>

#include "battle/cBattleScenarioCompanyManager.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "battle/cServerBattleCompany.h"
#include "battle/cServerBattleForces.h"
#include "battle/cServerBattleGameObjectData.h"
#include "battle/cUnitTypeDatabase.h"
#include "core/TextUtil.h"
#include "core/cLogFile.h"
#include "resource/cServerResourceArmy.h"
#include "shell/util_Game.h"

namespace
{
using Component = cServerBattleCastleComponent;

bool CastleDebugOn() { return (gGame.m_uFlags & GAME_FLAG_DEBUG_COMBAT) != 0; }

// Door directions in the component's frame.
constexpr float kComponentDoorDirections[8][2] = {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};

// Picks the class that fits the kind, which the casts to the gatehouse and gate classes further
// down rely on. An unknown kind gives null, and the caller has to check for it before it uses up
// the object ID.
Component* NewCastleComponent(int32_t id, int32_t kind, int32_t owner)
{
    switch (kind)
    {
    case Component::kPlain: return new Component(id, kind);
    case Component::kTower:
    case Component::kKeep: return new cServerBattleCastleComponentWithLobby(id, kind);
    case Component::kWall: return new cServerBattleCastleComponentWithContainer(id, kind);
    case Component::kGatehouse: return new cServerBattleCastleComponentGatehouse(id, owner);
    case Component::kLadder: return new cServerBattleCastleComponentLadder(id);
    case Component::kGate:
    case Component::kDrawbridge: return new cServerBattleCastleComponentGate(id, kind);
    default: return nullptr;
    }
}

int32_t ComponentMeleeFrontage(int32_t kind)
{
    const cBattleForcesTuning& t = g_BattleForcesTuning;
    switch (kind)
    {
    case Component::kWall: return t.m_iWallMeleeFrontage;
    case Component::kTower: return t.m_iTowerMeleeFrontage;
    case Component::kKeep: return t.m_iKeepMeleeFrontage;
    case Component::kGatehouse: return t.m_iGatehouseMeleeFrontage;
    case Component::kLadder: return t.m_iLadderMeleeFrontage;
    default: return 2;
    }
}

// The mask drops whole turns and folds negative facings in, so a raw 0x14000 counts as 0x4000 and
// -0x4000 as 0xC000. Facings between the quarter turns give false.
bool IsComponentQuarterTurn(cFixed facing)
{
    const int32_t f = facing.raw & 0xFFFF;
    return f == 0x4000 || f == 0xC000;
}

// Each set bit i of the mask adds one door in direction i of the table above, given by an outer
// and an inner point relative to the centre. A 40 by 40 keep with bit 1 set gets its outer point
// at (0, 21) and its inner one at (0, 15).
void AddComponentDoors(Component& c, uint32_t mask, const float size[2], cFixed facing)
{
    cServerBattleContainer* container = c.GetContainer();
    if (!container || mask == 0)
        return;
    const bool ladder = c.m_iComponentKind == Component::kLadder;
    const float m = ladder ? 6.0f : 1.0f;
    // The inner point lies on the edge for a ladder, just outside it for a wall and 5 units inside
    // for the other kinds.
    const float f = ladder ? 0.0f : c.m_iComponentKind == Component::kWall ? 0.1f : -5.0f;
    float hw = size[0] / 2.0f, hd = size[1] / 2.0f;
    // The size runs along the world axes but the doors are in the component's frame, so a quarter
    // turn swaps the halves: 10 by 40 gives hw 20 and hd 5.
    if (IsComponentQuarterTurn(facing))
        std::swap(hw, hd);
    for (int32_t i = 0; i < 8; ++i)
        if (mask & (1u << i))
        {
            const float dx = kComponentDoorDirections[i][0], dy = kComponentDoorDirections[i][1];
            container->AddDoor(dx * (hw + m), dy * (hd + m), dx * (hw + f), dy * (hd + f), 10.0f);
        }
    container->SetDoorsOpen(true);
    if (!ladder)
        container->SetDoorsUsable(true);
}
// What the deployment sees of the castle: each component's place, facing and
// kind, its container and the garrison's component.
void DescribeCastleForDeployment(cServerBattle& battle)
{
    // The garrison choice reads the inner region masks, so this has to run after
    // ComputeInnerRegions.
    const Component* garrison = battle.FindGarrisonComponent(true);
    for (Component* c = battle.GetFirstCastleComponent(); c; c = c->m_pNextComponent)
    {
        cServerBattleCastleComponentPlace place;
        const cVector2f p = c->GetPosition();
        place.m_Position[0] = p.x;
        place.m_Position[1] = p.y;
        place.m_fFacing = c->GetFacing().ToFloat();
        place.m_iKind = c->m_iComponentKind;
        place.m_bHasContainer = c->GetContainer() != nullptr;
        place.m_bContainerEmpty = !c->GetContainer() || !c->GetContainer()->GetFirstOccupant();
        place.m_bGarrison = c == garrison;
        // A component uses -1 for no weapon while the deployment's record uses 0, hence the
        // translation.
        place.m_iWeapon = c->m_iWeapon == -1 ? 0 : c->m_iWeapon;
        place.m_bHasCauldron = c->m_bCauldron;
        battle.m_CastleComponents.push_back(place);
    }
}
}  // namespace

int32_t cServerBattle::GetComponentBurnDefense(int32_t kind, bool, bool burnable) const
{
    // The result -1 means the component cannot burn. A keep also gets it when the battle is
    // neither at a castle (1) nor at a fief (2), even if burnable is set. The cauldron argument
    // has no influence.
    if (!burnable)
        return -1;
    const cBattleForcesTuning& t = g_BattleForcesTuning;
    switch (kind)
    {
    case Component::kTower: return t.m_iWoodTowerBurnDefense;
    case Component::kWall: return t.m_iWoodWallBurnDefense;
    case Component::kKeep:
        return m_iBattleType == 1 ? t.m_iWoodKeepBurnDefense : m_iBattleType == 2 ? t.m_iWoodFiefKeepBurnDefense : -1;
    case Component::kGate: return t.m_iWoodGateBurnDefense;
    case Component::kDrawbridge: return t.m_iDrawbridgeBurnDefense;
    default: return t.m_iWoodBurnDefense;
    }
}

cServerBattleCastleComponent* cServerBattle::CreateStandardCastleComponent(
    const float position[2], cFixed facing, int32_t owner, const float size[2], int32_t kind, bool cauldron,
    int32_t weapon, uint32_t doorMask, cFixed hitPoints, cFixed defense, int32_t burnDefense, int32_t height,
    bool drawbridge, bool stamps)
{
    // 1. The object of the kind.
    Component* c = NewCastleComponent(m_iNextObjectID, kind, owner);
    if (!c)
        return nullptr;
    // The ID is taken before any part is made, because the calls below for a ladder or a gate read
    // the same counter: a wall with ID 12 gets a ladder with ID 13.
    ++m_iNextObjectID;
    if (CastleDebugOn())
        LogPrintf(u"Combat_debug.txt", u"a",
                  u"cServerBattle::CreateStandardCastleComponent : iServerBattleID = %d iObjectID = %d (eComponent = "
                  u"%d)\n",
                  m_iBattleID, c->m_iObjectID, kind);
    // 2.
    c->m_bStamps = stamps;
    c->m_iHeight = height;
    if (cServerBattleContainer* container = c->GetContainer())
        container->m_iMeleeFrontage = ComponentMeleeFrontage(kind);
    // 3. Its data, placed.
    c->m_pBattle = this;
    c->SetData(new cServerBattleGameObjectData);
    c->QueueAI(new cServerBattleStaticGameObjectAI);
    cServerBattleGameObjectData* data = c->GetData();
    data->m_HitPoints = data->m_MaxHitPoints = hitPoints;
    data->m_Defense = defense;
    data->SetPosition(cVector2f(position[0], position[1]));
    data->m_Facing = facing;
    c->m_fWidth = size[0];
    c->m_fDepth = size[1];
    c->m_bCauldron = cauldron;
    c->m_iWeapon = weapon;
    c->m_iBurnDefense = burnDefense;
    AddObjectToMasterList(c);
    AddCastleComponent(c);
    c->m_iPlayerId = owner;
    // 4. Doors.
    AddComponentDoors(*c, doorMask, size, facing);
    // 5. A wall's ladder, on its outer face.
    if (kind == Component::kWall)
    {
        // The wall's height falls into one of three steps that set both the ladder's distance from
        // the wall and its height: a wall of height 12 gets a ladder 4 units out and 15 high.
        const float e = height <= 10 ? 2.25f : height <= 15 ? 4.0f : 5.75f;
        const int32_t ladderHeight = height <= 10 ? 10 : height <= 15 ? 15 : 25;
        const cVector2f at = c->ToWorld(c->GetHalfLengthAlongFacing() + e, g_BattleForcesTuning.m_fLadderOffset - 9.0f);
        cVector2f ladderSize(0.1f, 0.2f);
        ladderSize.Rotate(facing);
        const float p[2] = {at.x, at.y};
        // Rotating can turn a part of the size negative, and a size must be positive. At a quarter
        // turn 0.1 by 0.2 becomes 0.2 by 0.1.
        const float s[2] = {std::fabs(ladderSize.x), std::fabs(ladderSize.y)};
        // The call recurses only one level, since a ladder is neither a wall nor a gatehouse. Door
        // mask 0x80 is bit 7, direction (1, 0), so its door points away from the wall along the
        // facing. The ladder has 100 hit points of its own, so it does not fall along with a wall
        // created as a ruin. The link is made from the ladder's container to the wall's only.
        if (Component* ladder = CreateStandardCastleComponent(p, facing, owner, s, Component::kLadder, false, -1, 0x80,
                                                              cFixed::FromInt(100), cFixed::FromInt(100), 0,
                                                              ladderHeight, false, false))
            ladder->GetContainer()->LinkOneWay(c->GetContainer());
    }
    // 6. A gatehouse's gate, in its passage.
    if (kind == Component::kGatehouse)
    {
        const int32_t gateKind = drawbridge ? Component::kDrawbridge : Component::kGate;
        const cVector2f at = c->ToWorld(8.0f, 0.0f);
        const float p[2] = {at.x, at.y};
        float s[2] = {size[0] / 3.0f, size[1] / 3.0f};
        s[c->FacesAlongY() ? 0 : 1] = 3.0f;
        auto* gatehouse = static_cast<cServerBattleCastleComponentGatehouse*>(c);
        // The gate takes over the gatehouse's hit points, defense, height and stamping, but its
        // burn defense is looked up as burnable whatever the gatehouse was given. The two then
        // point at each other.
        if (Component* gate = CreateStandardCastleComponent(p, facing, owner, s, gateKind, false, -1, 0, hitPoints,
                                                            defense, GetComponentBurnDefense(gateKind, false, true),
                                                            height, false, stamps))
        {
            gatehouse->m_pGate = static_cast<cServerBattleCastleComponentGate*>(gate);
            gatehouse->m_pGate->m_pGatehouse = gatehouse;
        }
    }
    // 7. A ruin falls at once (a gate stays and still stamps).
    if (hitPoints <= cFixed() && kind < Component::kGate)
        c->Destroy(10);
    // A ruin is returned too, so the component a caller gets may already have fallen. Null comes
    // back only for an unknown kind.
    return c;
}

// The steps build on each other: stamping decides which cells are blocked, the derived maps are
// rebuilt from those cells, the inner regions are read from the maps, and the deployment's
// description needs the region masks to name the garrison component.
void cServerBattle::LinkCastleComponents()
{
    for (const cServerBattleCastleComponentPlace& c : m_CastleComponents)
        if (c.m_bHasContainer)
            m_bCastleHasContainers = true;
    // 1. Touching components share their soldiers; a lobby leads into its own
    // container.
    for (Component* c = m_pCastleComponentList; c; c = c->m_pNextComponent)
    {
        cServerBattleContainer* container = c->GetContainer();
        if (!container)
            continue;
        m_bCastleHasContainers = true;
        // Each component with a container overwrites the owner, so the last one in the list
        // decides. The loop thus relies on all of them belonging to the same player.
        m_iCastleOwner = c->GetPlayerID();
        // Growing the rectangle by 1 unit lets components with a small gap still count as
        // touching: one ending at x 50 reaches one starting at 50.8. A pair is met twice, once
        // from each side, and FindLink keeps the second meeting from linking it again.
        cBattleGrid::sWorldRect grown = c->GetFootprintRect();
        grown.minX -= 1.0f;
        grown.minY -= 1.0f;
        grown.maxX += 1.0f;
        grown.maxY += 1.0f;
        for (Component* o = m_pCastleComponentList; o; o = o->m_pNextComponent)
            if (o != c && o->GetContainer() && o->OverlapsRect(grown) && !container->FindLink(o->GetContainer()))
                container->LinkBoth(o->GetContainer());
        if (cServerBattleContainer* lobby = c->GetLobbyContainer())
            lobby->LinkOneWay(container);
    }
    // 2. Everything standing marks the grid; gates at any health.
    for (cServerBattleGameObject* o = m_pMasterList; o; o = o->m_pNextObject)
    {
        // The walk covers the whole master list, so map buildings are stamped here as well as the
        // castle. A ruined wall or tower leaves no mark, while a gate with 0 hit points still
        // does.
        const cServerBattleGameObjectData* data = o->GetData();
        const Component* c = o->AsCastleComponent();
        if ((data && data->m_HitPoints > cFixed()) ||
            (c && (c->m_iComponentKind == Component::kGate || c->m_iComponentKind == Component::kDrawbridge)))
            o->StampOnGrid(true);
    }
    // 3, 4.
    if (cBattleGrid* grid = GetBattleGrid())
    {
        // Regions can only be told apart once the walls are on the grid, so the rebuild has to
        // follow the stamping and precede the search for inner regions.
        grid->RebuildDerivedMaps();
        ComputeInnerRegions();
    }
    DescribeCastleForDeployment(*this);
    m_bCastleLinked = true;
}

// Probes both sides of each wall to find the regions it encloses, sorts them by size and then
// gives each component a bit mask of those around it. Without a grid the list ends up empty and
// the masks keep their old values.
void cServerBattle::ComputeInnerRegions()
{
    m_InnerRegions.clear();
    cBattleGrid* grid = GetBattleGrid();
    if (!grid)
        return;
    cAdjacencyMap& regions = grid->GetAdjacencyMap();
    const auto regionAt = [&](const cVector2f& p) {
        const int32_t x = cBattleGrid::CellOf(p.x), y = cBattleGrid::CellOf(p.y);
        // Points off the grid give 0, which the wall loop below treats as no region.
        return grid->ContainsCell(x, y) ? regions.GetRegion(x, y) : 0;
    };
    // A wall's inner side: the region in front of it that differs from the
    // one behind it.
    for (Component* c = m_pCastleComponentList; c; c = c->m_pNextComponent)
    {
        if (c->m_iComponentKind != Component::kWall)
            continue;
        const float h = c->GetHalfLengthAlongFacing();
        // The inner side is the one behind the wall, away from its ladder. With a half length of 3
        // the probes lie 4 units behind and 4 units in front of the centre.
        const cVector2f a = c->ToWorld(-(h + 1.0f), 0.0f);
        const cVector2f b = c->ToWorld(h + 1.0f, 0.0f);
        const int32_t ra = regionAt(a);
        // A region is taken once, however many walls border it. If both probes find the same
        // region, the wall separates nothing and adds no region.
        if (ra != 0 && std::find(m_InnerRegions.begin(), m_InnerRegions.end(), ra) == m_InnerRegions.end() &&
            regionAt(b) != ra)
            m_InnerRegions.push_back(ra);
    }
    // The position in this order becomes the bit number in the masks: of two regions with 900 and
    // 300 cells, the one with 300 gets bit 0. Sorting after the masks were set would make them
    // point at the wrong regions.
    std::stable_sort(m_InnerRegions.begin(), m_InnerRegions.end(), [&](int32_t x, int32_t y) {
        return regions.GetRegionCellCount(x) < regions.GetRegionCellCount(y);
    });
    std::vector<cAdjacencyMap::sRegionEntry> around;
    for (Component* c = m_pCastleComponentList; c; c = c->m_pNextComponent)
    {
        around.clear();
        c->CollectSurroundingRegions(around);
        c->m_uInnerRegionMask = 0;
        // The mask has 32 bits, so regions past the 32nd, which are the largest ones, get no bit;
        // shifting by 32 or more would be undefined.
        for (size_t i = 0; i < m_InnerRegions.size() && i < 32; ++i)
            for (const cAdjacencyMap::sRegionEntry& e : around)
                if (e.region == m_InnerRegions[i])
                    c->m_uInnerRegionMask |= 1u << i;
    }
}

cServerBattleCastleComponent* cServerBattle::FindGarrisonComponent(bool fallBackToKeep) const
{
    Component* gatehouse = nullptr;
    Component* keep = nullptr;
    for (Component* c = m_pCastleComponentList; c; c = c->m_pNextComponent)
    {
        // Counting the mask's bits gives the number of inner regions the gatehouse borders. A mask
        // of 4 has one bit and qualifies; a mask of 3 has two, so that gatehouse stands between
        // two inner regions and is passed over. Later matches replace earlier ones.
        if (c->m_iComponentKind == Component::kGatehouse && std::popcount(c->m_uInnerRegionMask) <= 1)
            gatehouse = c;
        else if (c->m_iComponentKind == Component::kKeep)
            keep = c;
    }
    return gatehouse ? gatehouse : fallBackToKeep ? keep : nullptr;
}

void cServerBattle::AddCastleWeapons()
{
    const cUnitTypeDatabase* types = gGame.m_pUnitTypes.get();
    for (Component* c = m_pCastleComponentList; c; c = c->m_pNextComponent)
    {
        // A tower's weapon goes before a cauldron: a tower with both gets only the weapon's
        // company. Other kinds can only get a cauldron.
        const bool towerWeapon = c->m_iComponentKind == Component::kTower && c->m_iWeapon != -1;
        if (!towerWeapon && !c->m_bCauldron)
            continue;
        const char* name = !towerWeapon           ? "CAULDRON_UNIT"
                           : c->m_iWeapon == 8   ? "Tower Ballista"
                           : c->m_iWeapon == 9   ? "Tower Catapult"
                                                 : "Tower Mangonel";
        // A missing database and a missing type both end in null and are handled alike: the loss
        // is logged and the loop goes on with the next component.
        const cUnitType* type = types ? types->FindUnitType(name) : nullptr;
        if (!type)
        {
            // Without its type the weapon is left out.
            gGame.m_MainLog.Printf(u"cServerBattle::AddCastleWeapons : no unit type \"%s\", component %d has no weapon\n",
                                   Utf8ToU16(name).c_str(), c->m_iObjectID);
            continue;
        }
        cVector2f at = c->GetPosition();
        if (!towerWeapon)
        {
            const float shorter = std::min(c->m_fWidth, c->m_fDepth);
            // The cauldron moves forward along the facing only on an oblong component whose
            // shorter side is over 6 units. One of 20 by 8 gets the offset; 20 by 6 and 12 by 12
            // keep it at the centre.
            const float offset =
                c->m_fWidth != c->m_fDepth && shorter > 6.0f ? g_BattleForcesTuning.m_fCauldronOffset : 0.0f;
            at = c->ToWorld(offset, 0.0f);
        }
        const float p[2] = {at.x, at.y};
        // The company has a single soldier, and morale 0 lets the unit type supply the value. A
        // tower weapon passes its own type as the leader's as well, a cauldron passes none.
        cServerBattleCompany* company = CreateCustomCompany(1, c->GetPlayerID(), p, c->GetFacing(), type,
                                                            towerWeapon ? type : nullptr, cUnitStatsAdjustment{}, 0, 1);
        if (!company)
            continue;
        ArmiesLog(u"cServerBattle::AddCastleWeapons #%d : CreateCustomCompany - iServerBattleID = %d iCompanyID = %d \n",
                  towerWeapon ? 1 : 2, m_iBattleID, company->m_iCompanyID);
        AnnounceBattleCompany(*this, company, type, towerWeapon ? type : nullptr, -1);
    }
}
