// libFuzzer target for castle layouts built into a battle: arbitrary bytes as
// a layout file (".cas"), built at the origin its castle position gives on a
// 128 x 128 combat map, then linked (stamped on the grid, the inner regions
// found). A layout that does not fit the map leaves the battle without a
// castle; one that does has no more components than two a piece (a wall's
// ladder, a gatehouse's gate), each within the map and with its tile's height;
// every component registered under its cell is found again.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "FuzzScratchFolder.h"
#include "battle/cBattleGrid.h"
#include "battle/cCastleComponentDatabase.h"
#include "battle/cServerBattle.h"
#include "battle/cServerBattleCastleComponent.h"
#include "core/cFixed.h"
#include "editors/cCastleLayoutList.h"
#include "editors/cMapEditor.h"
#include "resource/cServerCombatMap.h"
#include "resource/cServerResourceBattleData.h"
#include "shell/util_Game.h"

namespace
{
constexpr int32_t kSide = 128;
constexpr float kWorld = kSide * 6.0f;

float Height(int32_t x, int32_t y) { return float((x * 7 + y * 3) % 11); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzscratch::UseScratchFolder();
    static const bool s_Ready = [] {
        BuildTrigTables();
        static const char kTable[] =
            "Wall_Wood\tWALL\t1\t1\t10\tm\t0\t0\t0\t10\t2\t200\t50\t10\r\n"
            "Wall_Stone\tWALL\t1\t1\t11\tm\t1\t0\t0\t25\t5\t600\t150\t20\r\n"
            "Tower_Wood\tTOWER\t2\t2\t20\tm\t0\t1\t0\t40\t8\t400\t100\t15\r\n"
            "Tower_Stone\tTOWER\t2\t2\t21\tm\t1\t1\t0\t100\t20\t1200\t300\t15\r\n"
            "Gatehouse_Wood\tGATE\t3\t2\t30\tm\t0\t0\t0\t60\t12\t500\t120\t12\r\n"
            "Gatehouse_Stone\tGATE\t3\t2\t31\tm\t1\t0\t0\t150\t30\t0\t350\t12\r\n"
            "Keep_Wood\tKEEP\t4\t4\t40\tm\t0\t0\t0\t200\t40\t1000\t250\t25\r\n"
            "Keep_Stone\tKEEP\t4\t4\t41\tm\t1\t0\t0\t500\t100\t3000\t700\t25\r\n"
            "Granary\tBUILDING\t2\t2\t51\tm\t0\t0\t0\t60\t12\t300\t0\r\n"
            "Well\tBUILDING\t1\t1\t56\tm\t0\t0\t0\t20\t4\t100\t0\r\n"
            "GarrisonBarracks_Bowmen\tBUILDING\t2\t2\t64\tm\t0\t0\t0\t90\t18\t300\t0\r\n"
            "Ballista\tOTHER\t1\t1\t70\tm\t0\t0\t12\t30\t6\t150\t0\t0\t0\t70\t0\t1\r\n"
            "Cauldron_Main\tOTHER\t1\t1\t73\tm\t0\t0\t8\t20\t4\t100\t0\t0\t0\t73\t0\t1\r\n";
        gGame.m_pCastleComponents = std::make_unique<cCastleComponentDatabase>();
        return gGame.m_pCastleComponents->LoadText(reinterpret_cast<const uint8_t*>(kTable), sizeof kTable - 1);
    }();
    if (!s_Ready)
        std::abort();

    cDatabaseCastleLayout layout;
    if (!layout.LoadFromBytes(data, size))
        return 0;

    cServerCombatMap record;
    record.ResizeGrid(kSide, kSide);
    for (int32_t y = 0; y < kSide; ++y)
        for (int32_t x = 0; x < kSide; ++x)
            record.SetTileInfo(x, y, 0, Height(x, y), 0, 0);
    record.SetCastleLayout(&layout);
    cServerBattle battle(1, 0, 5, 0, 1);
    battle.m_BattleRect[2] = battle.m_BattleRect[3] = kWorld;
    battle.SetBattleGrid(std::make_unique<cBattleGrid>(kSide, kSide));
    battle.m_iCastleOwner = 1;
    battle.m_iBattleType = 1;
    cServerResourceBattleData combat;
    combat.m_pBattle = &battle;
    combat.m_pCombatMap = &record;

    int32_t originX = -1, originY = -1;
    GetMapEditor().GetCastleOrigin(&combat, originX, originY);
    if (originX < 0 || originY < 0 || originX > kSide - 64 || originY > kSide - 64)
        std::abort();
    const bool built = layout.BuildInBattle(&combat, originX, originY, false, true);
    int32_t components = 0;
    for (const cServerBattleCastleComponent* c = battle.GetFirstCastleComponent(); c; c = c->m_pNextComponent)
    {
        ++components;
        const int32_t kind = c->m_iComponentKind;
        if (kind == cServerBattleCastleComponent::kLadder || kind == cServerBattleCastleComponent::kGate ||
            kind == cServerBattleCastleComponent::kDrawbridge)
            continue;
        const float x = c->GetPosition().x, y = c->GetPosition().y;
        if (!(x > 0.0f && y > 0.0f && x < kWorld && y < kWorld))
            std::abort();
        if (c->m_Position[2] != Height(c->m_iTileX + originX, c->m_iTileY + originY))
            std::abort();
        const cCastleLayoutPiece* piece = layout.GetPiece(cCastleLayout::CellIndex(c->m_iTileX, c->m_iTileY));
        if (!piece || !piece->m_pComponentType)
            std::abort();
        const cCombatMapGatehouse* entry = record.FindGatehouse(piece->m_pComponentType->m_iNameHash,
                                                                cCastleLayout::CellIndex(c->m_iTileX, c->m_iTileY));
        if (!entry || !entry->component)
            std::abort();
    }
    if ((!built && components != 0) || components > 2 * layout.GetPieceCount())
        std::abort();
    battle.LinkCastleComponents();
    combat.m_pBattle = nullptr;
    combat.m_pCombatMap = nullptr;
    return 0;
}
