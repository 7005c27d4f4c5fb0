// A castle layout built into a battle that is being opened: every piece
// becomes a castle component of the battle, on the tiles of the combat map
// that the layout's castle position gives; and where on a combat map a
// layout's square lies.
#include <algorithm>

#include "battle/cCastleComponentDatabase.h"
#include "battle/cBattleGrid.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "core/cLogFile.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "maps/cBaseMap.h"
#include "net/cMessageSystem.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceCastleParcel.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceParcel.h"
#include "scenario/cScenarioInfo.h"
#include "shell/cProgressBar.h"
#include "shell/util_Game.h"

namespace
{
// A tile's middle is (tile + 0.5) * 6, so tile 10 spans 60 to 66 with its middle at 63.
constexpr float kTileSize = 6.0f;  // world units of a combat map tile
constexpr int32_t kCastleProgressSection = 30;

// The combat map a layout is built on: its size in tiles and the height of
// each tile, from the server's record when there is one, else from the map
// being shown, else (sized by the battle grid) flat.
struct BuildSite
{
    // At most one of the two pointers is set, as SiteOf looks at the shown map only when there is
    // no record. With both null every height is 0.
    cServerCombatMap* record = nullptr;
    const cBaseMap* shown = nullptr;
    int32_t width = 0, height = 0;

    float HeightAt(int32_t x, int32_t y) const
    {
        if (record)
        {
            // A tile the record doesn't have counts as height 0 instead of stopping the build.
            const cServerCombatMap::sTile* tile = record->GetTile(x, y);
            return tile ? tile->elevation : 0.0f;
        }
        return shown ? shown->GetTileElevation(x, y) : 0.0f;
    }
};

// The combat's battle; without a combat the stand-alone battle (a battle scenario's).
cServerBattle* BattleOf(const cServerResourceBattleData* battleData)
{
    // Battle data without a battle answers null and does not fall back to the stand-alone battle,
    // so a combat's castle can't end up in a scenario's battle.
    if (battleData)
        return battleData->m_pBattle;
    return g_pResourceBattleSystem ? g_pResourceBattleSystem->m_pStandAloneBattle : nullptr;
}

// Takes the first source that exists and reads both sizes from it. With none of them the size
// stays 0 x 0, and the fit test in BuildInBattle then refuses the first piece that has a kind and
// a type.
BuildSite SiteOf(cServerResourceBattleData* battleData, const cServerBattle* battle)
{
    BuildSite site;
    site.record = battleData ? battleData->m_pCombatMap : nullptr;
    if (site.record)
    {
        site.width = site.record->GetWidth();
        site.height = site.record->GetHeight();
    }
    else if ((site.shown = gGame.GetCombatMap()) != nullptr)
    {
        site.width = site.shown->GetWidthInTiles();
        site.height = site.shown->GetHeightInTiles();
    }
    else if (const cBattleGrid* grid = battle ? battle->GetBattleGrid() : nullptr)
    {
        site.width = grid->GetWidth();
        site.height = grid->GetHeight();
    }
    return site;
}

// The index is the layout's cell index (x + 64 * y), not a combat map tile, so the parcel's damage
// list matches wherever the castle's origin lies. Without a message system the game counts as
// single-player.
bool IsRuinedPiece(const cServerResourceBattleData* battleData, int32_t index)
{
    if (!battleData || battleData->m_iParcelID < 0 || battleData->m_iParcelID >= 500)
        return false;
    const cMessageSystem* messages = gGame.GetMessageSystem();
    if (messages && messages->IsMultiplayer())
        return false;
    // The cast gives null for a missing parcel or one of another class, and then no piece is
    // ruined.
    const auto* castle = dynamic_cast<const cServerResourceCastleParcel*>(battleData->GetParcel());
    return castle && std::find(castle->m_DamagedComponents.begin(), castle->m_DamagedComponents.end(), index) !=
                         castle->m_DamagedComponents.end();
}

// The battle's class of a component kind of the component table.
int32_t BattleComponentKind(int32_t typeKind)
{
    // Buildings fall under the plain class here. CreateBattleComponent therefore sets m_bBuilding
    // from the type's own kind afterwards, as the battle's class no longer tells them apart.
    switch (typeKind)
    {
    case cCastleComponentType::KIND_WALL: return cServerBattleCastleComponent::kWall;
    case cCastleComponentType::KIND_TOWER: return cServerBattleCastleComponent::kTower;
    case cCastleComponentType::KIND_GATE: return cServerBattleCastleComponent::kGatehouse;
    case cCastleComponentType::KIND_KEEP: return cServerBattleCastleComponent::kKeep;
    default: return cServerBattleCastleComponent::kPlain;
    }
}

// The tower weapon of a piece's attachment: ballista, catapult, mangonel; -1 none.
int32_t TowerWeapon(uint32_t flags)
{
    // The first match wins: flags 0x30, ballista and catapult together, give 8. A tower gets one
    // weapon at most.
    if (flags & cCastleLayoutPiece::FLAG_BALLISTA)
        return 8;
    if (flags & cCastleLayoutPiece::FLAG_CATAPULT)
        return 9;
    if (flags & cCastleLayoutPiece::FLAG_MANGONEL)
        return 10;
    return -1;
}
}  // namespace

// ---- where the square lies ------------------------------------------------------------

void cMapEditor::GetCastleOrigin(const cServerResourceBattleData* battleData, int32_t& x, int32_t& y) const
{
    // Set first because the checks below can return early; the caller then gets origin 0, 0.
    // Position -1 stands for "no map found" and is caught by those checks.
    x = y = 0;
    int32_t width = 0, height = 0, position = -1;
    if (gGame.IsMapEditorActive())
    {
        if (const cBaseMap* map = gGame.GetCurrentMap())
        {
            width = map->GetWidthInTiles();
            height = map->GetHeightInTiles();
        }
        // While the castle itself is edited its square is placed as centred (0), whatever position
        // the layout has stored. In the other edit modes the stored position counts.
        position = GetMapEditor().m_cEditMode == kCastleEditMode ? 0 : m_pCastleLayout ? m_pCastleLayout->m_iCastlePosition : 0;
    }
    else
    {
        // A caller without battle data still gets the current combat's, so the shown map is used
        // only when neither gives a combat map record.
        if (!battleData && g_pResourceBattleSystem && g_pResourceBattleSystem->m_pCurrentCombat)
            battleData = &g_pResourceBattleSystem->m_pCurrentCombat->GetBattleData();
        if (const cServerCombatMap* record = battleData ? battleData->m_pCombatMap : nullptr)
        {
            width = record->GetWidth();
            height = record->GetHeight();
            // The battle data's layout comes before the record's own, and BuildCombatCastle builds
            // that same one, so position and pieces belong together.
            const cCastleLayout* layout = battleData->GetCastleLayout();
            if (!layout)
                layout = record->GetCastleLayout();
            position = layout ? layout->m_iCastlePosition : 0;
        }
        else if (const cBaseMap* map = gGame.GetCombatMap())
        {
            width = map->GetWidthInTiles();
            height = map->GetHeightInTiles();
            // With no record there is no layout to ask here, so the position comes from this
            // field. BuildScenarioCastle has to fill it before asking for the origin.
            position = m_iCombatMapCastlePosition;
        }
    }
    if (width <= 0 || height <= 0 || position < 0 || position > 4)
        return;
    GetCastleOrigin(position, width, height, x, y);
}

// ---- building the castle --------------------------------------------------------------

bool cCastleLayout::BuildInBattle(cServerResourceBattleData* battleData, int32_t originX, int32_t originY, bool skip,
                                  bool stamps) const
{
    if (skip)
        return false;
    cServerBattle* battle = BattleOf(battleData);
    const BuildSite site = SiteOf(battleData, battle);

    // A piece off the square is left out; the castle stands only when every
    // footprint fits the map at the origin.
    std::vector<int32_t> cells;
    // Two passes: the first only checks and collects, the second creates. A footprint that doesn't
    // fit is thus found before any component exists, and no half castle is left in the battle.
    cells.reserve(m_Pieces.size());
    for (const cCastleLayoutPiece& piece : m_Pieces)
    {
        const int32_t index = CellIndex(piece.m_iX, piece.m_iY);
        if (index < 0)
        {
            gGame.m_MainLog.Printf(u"Castle layout: the piece at %d, %d lies off the 64 x 64 square: not built\n",
                                   piece.m_iX, piece.m_iY);
            continue;
        }
        // Pieces that only carry moat or ground have no footprint to test. They still go into the
        // cell list, where CreateBattleComponent answers null for them.
        if (piece.m_iKind != -1 && piece.m_pComponentType)
        {
            int32_t w = 0, d = 0;
            piece.m_pComponentType->GetFootprint(piece.m_Rotation, w, d);
            // The sum is made in 64 bits so a huge origin can't wrap around and pass the test. The
            // footprint reaches from the piece's cell towards larger x and y: origin 32 and x 60
            // start at tile 92, so a width of 4 ends at 96 and fits a map 96 wide, while 5 does
            // not.
            const int64_t x0 = int64_t(originX) + piece.m_iX, y0 = int64_t(originY) + piece.m_iY;
            if (x0 < 0 || y0 < 0 || x0 + std::max(w, 1) > site.width || y0 + std::max(d, 1) > site.height)
            {
                gGame.m_MainLog.Printf(u"Castle layout: the %hs at %d, %d does not fit the %d x %d combat map at "
                                       u"origin %d, %d: the castle is not built\n",
                                       piece.GetComponentName(), piece.m_iX, piece.m_iY, site.width, site.height,
                                       originX, originY);
                return false;
            }
        }
        cells.push_back(index);
    }

    if (gpCurrentProgressBar)
        gpCurrentProgressBar->SetupSection(int32_t(cells.size()), kCastleProgressSection);
    std::vector<cServerBattleCastleComponent*> ruinedWalls;
    for (const int32_t index : cells)
    {
        // Undoes the cell index: 130 is x 2, y 2 on the square, and the origin then moves it onto
        // the combat map.
        const int32_t x = index % kSide + originX, y = index / kSide + originY;
        const float position[3] = {(float(x) + 0.5f) * kTileSize, (float(y) + 0.5f) * kTileSize, site.HeightAt(x, y)};
        cServerBattleCastleComponent* c = CreatePieceInBattle(site.record, battleData, index, position, stamps);
        // Walls made with 0 hit points are kept for after the loop, because the buildings they
        // bring down may not have been created yet.
        if (c && c->m_iComponentKind == cServerBattleCastleComponent::kWall && !c->IsAlive())
            ruinedWalls.push_back(c);
        if (gpCurrentProgressBar)
        {
            gpCurrentProgressBar->Iterate(1);
            gpCurrentProgressBar->Update();
        }
    }
    // A wall in ruins has taken the buildings beside it down, those built
    // after it too.
    for (cServerBattleCastleComponent* wall : ruinedWalls)
        wall->DestroyBuildingsAround(nullptr);
    return true;
}

cServerBattleCastleComponent* cCastleLayout::CreatePieceInBattle(cServerCombatMap* map,
                                                                 cServerResourceBattleData* battleData, int32_t index,
                                                                 const float position[3], bool stamps) const
{
    cServerBattle* battle = BattleOf(battleData);
    cServerBattleCastleComponent* component =
        CreateBattleComponent(battle, map, index, position, stamps, IsRuinedPiece(battleData, index));
    // Despite its name the call registers components of every kind, not just gatehouses. A
    // component exists only if the cell had a piece with a type, so GetPiece and the type need no
    // further check here.
    if (component && map)
        map->AddGatehouse(component, GetPiece(index)->m_pComponentType->m_iNameHash, index, component->m_iObjectID);
    return component;
}

cServerBattleCastleComponent* cCastleLayout::CreateBattleComponent(cServerBattle* battle, const cServerCombatMap*,
                                                                   int32_t index, const float position[3],
                                                                   bool stamps, bool zeroHitPoints) const
{
    const cCastleLayoutPiece* piece = GetPiece(index);
    if (!battle || !piece || piece->m_iKind == -1 || !piece->m_pComponentType)
        return nullptr;
    const cCastleComponentType& type = *piece->m_pComponentType;

    // The footprint's middle, and its size in world units.
    int32_t w = 0, d = 0;
    type.GetFootprint(piece->m_Rotation, w, d);
    w = std::max(w, 1);
    d = std::max(d, 1);
    // The position passed in is the middle of the piece's first tile, so the centre lies (size -
    // 1) half tiles further on. A width of 3 starting at 63 gives 63 + 2 * 6 * 0.5 = 69, the
    // middle of 60 to 78.
    const float at[2] = {position[0] + float(w - 1) * kTileSize * 0.5f, position[1] + float(d - 1) * kTileSize * 0.5f};
    const float size[2] = {float(w) * kTileSize, float(d) * kTileSize};

    uint32_t doors = piece->m_BattleFlags;
    if (piece->m_uFlags & cCastleLayoutPiece::FLAG_GROUND_DOOR)
        doors |= 0x08;
    // The class follows the component type's kind; the piece's own kind only tells whether the
    // cell is empty.
    const int32_t kind = BattleComponentKind(type.m_iKind);
    int32_t weapon = -1;
    bool drawbridge = false;
    if (kind == cServerBattleCastleComponent::kTower)
        weapon = TowerWeapon(piece->m_uFlags);
    else if (kind == cServerBattleCastleComponent::kGatehouse)
    {
        // A gatehouse gets the ground door bit even when its piece lacks the flag.
        doors |= 0x08;
        drawbridge = GateFacesMoat(*piece);
    }
    else if (kind == cServerBattleCastleComponent::kKeep)
        doors |= 0x80;

    const bool cauldron = (piece->m_uFlags & cCastleLayoutPiece::FLAG_CAULDRON) != 0;
    const bool burnable = !type.IsStone();
    const bool typeStamps = stamps && !(type.m_uFlags & cCastleComponentType::FLAG_COLUMN17);
    // A ruined piece is still created, with 0 hit points but its normal defense, so it keeps its
    // place in the battle and can be registered.
    const cFixed hitPoints = zeroHitPoints ? cFixed() : cFixed::FromInt(type.m_iColumns11To14[0]);
    const cFixed defense = cFixed::FromInt(type.m_iColumns11To14[1]);
    cServerBattleCastleComponent* c = battle->CreateStandardCastleComponent(
        at, piece->m_Rotation, battle->m_iCastleOwner, size, kind, cauldron, weapon, doors & 0xFF, hitPoints, defense,
        battle->GetComponentBurnDefense(kind, cauldron, burnable), type.m_iColumns11To14[2], drawbridge, typeStamps);
    if (c)
    {
        c->m_Position[0] = at[0];
        c->m_Position[1] = at[1];
        // The height is that of the piece's first tile, so the whole footprint stands at one level
        // even on sloping ground.
        c->m_Position[2] = position[2];
        // These are cells of the layout's 64 x 64 square without the origin, unlike m_Position,
        // which is in world units on the combat map.
        c->m_iTileX = piece->m_iX;
        c->m_iTileY = piece->m_iY;
        c->m_bBuilding = type.m_iKind == cCastleComponentType::KIND_BUILDING;
    }
    return c;
}

void cCastleLayout::StampGroundOnCombatMap(cServerCombatMap& combatMapRecord, int32_t originX, int32_t originY) const
{
    if (gGame.IsMapEditorActive())
        return;
    for (const cCastleLayoutPiece& piece : m_Pieces)
    {
        uint32_t mark = 0;
        if (piece.m_uFlags & cCastleLayoutPiece::FLAG_DIRT)
            mark |= 0x10;
        if (piece.m_uFlags & cCastleLayoutPiece::FLAG_COBBLESTONE)
            mark |= 0x400;
        if (!mark || CellIndex(piece.m_iX, piece.m_iY) < 0)
            continue;
        const int32_t x = piece.m_iX + originX, y = piece.m_iY + originY;
        uint32_t flags = 0;
        float elevation = 0.0f;
        uint16_t layers = 0, tile = 0;
        // The tile is read first so that flags, elevation and tile go back unchanged, and the mark
        // is added to the bits already in layers. Dirt and cobblestone together add 0x410;
        // stamping twice changes nothing more. A tile that can't be read is left alone.
        if (combatMapRecord.GetTileInfo(x, y, flags, elevation, layers, tile))
            combatMapRecord.SetTileInfo(x, y, flags, elevation, uint16_t(layers | mark), tile);
    }
}

// ---- a combat's castle ----------------------------------------------------------------

bool BuildCombatCastle(cServerResourceBattleData& battleData)
{
    const cCastleLayout* layout = battleData.GetCastleLayout();
    if (!layout || !battleData.m_pBattle || !battleData.m_pCombatMap)
        return false;
    // Must come before the build, since each component takes its owner from the battle when it is
    // created. Without a parcel the battle keeps the owner it has.
    if (const cServerResourceParcel* parcel = battleData.GetParcel())
        battleData.m_pBattle->m_iCastleOwner = parcel->GetOwnerPlayerID();
    int32_t originX = 0, originY = 0;
    GetMapEditor().GetCastleOrigin(&battleData, originX, originY);
    // Ground and pieces are given the same origin, so the marked tiles line up with the castle's
    // cells.
    layout->StampGroundOnCombatMap(*battleData.m_pCombatMap, originX, originY);
    return layout->BuildInBattle(&battleData, originX, originY, false, true);
}

// ---- a battle scenario's castle -------------------------------------------------------

bool BuildScenarioCastle(cServerBattle* battle)
{
    if (!battle || !gScenarioCastleName[0])
        return false;
    // A failed look-up answers the empty entry, which has no layout, so the null test below covers
    // an unknown name as well as an entry without a layout.
    const cCastleLayout* layout = cCastleLayoutList::Get().FindByName(gScenarioCastleName).m_pLayout.get();
    if (!layout)
    {
        gGame.m_MainLog.Printf(u"Castle layout: the battle scenario's castle \"%s\" is not in the castle list\n",
                               gScenarioCastleName);
        return false;
    }
    battle->m_iCastleOwner = gScenarioCastleOwner;
    battle->m_iBattleType = 1;
    cMapEditor& editor = GetMapEditor();
    // Stored before GetCastleOrigin is called, which reads it for the shown map when no combat
    // supplies a record.
    editor.m_iCombatMapCastlePosition = layout->m_iCastlePosition;
    int32_t originX = 0, originY = 0;
    editor.GetCastleOrigin(nullptr, originX, originY);
    if (!layout->BuildInBattle(nullptr, originX, originY, false, true))
        return false;
    // The battle is the one shown: its components get their client side now.
    layout->CreateClientComponents(nullptr);
    // The answer tells that the castle was built in the battle; the number of client objects made
    // does not affect it.
    return true;
}
