// A small kingdom map for the border, table and click tests: parcels laid out by
// a callback on a square grid, their tiles counted and the borders rebuilt, and
// the game's local user, server parcels and armies, script interface and message
// system replaced by recording fakes.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "resource/cServerGame.h"
#include "scenario/cScriptImplementation.h"
#include "shell/util_Game.h"

// Every request as a line "<request> <arguments...>".
class cRecordingMessages : public cMessageSystemSinglePlayer
{
public:
    bool RequestArmyMoveToParcel(int32_t a, int32_t p) override { return Add("MoveToParcel", {a, p}); }
    bool RequestArmyAttackParcel(int32_t a, int32_t p) override { return Add("AttackParcel", {a, p}); }
    bool RequestArmyMerge(int32_t a, int32_t t) override { return Add("Merge", {a, t}); }
    bool RequestArmyAttackArmy(int32_t a, int32_t t) override { return Add("AttackArmy", {a, t}); }
    bool RequestArmyMove(int32_t a, int32_t x, int32_t y) override { return Add("Move", {a, x, y}); }
    bool RequestArmySeaTravelTo(int32_t a, int32_t x, int32_t y) override { return Add("SeaTravelTo", {a, x, y}); }
    bool RequestArmySeaTravelToParcel(int32_t a, int32_t p) override { return Add("SeaTravelToParcel", {a, p}); }
    bool RequestShipToParcel(int32_t a, int32_t p) override { return Add("ShipToParcel", {a, p}); }
    bool RequestArmySplit(int32_t a) override { return Add("Split", {a}); }
    int32_t RequestAssignVassal(int32_t pl, int32_t p, int32_t v) override { return Add("AssignVassal", {pl, p, v}); }
    bool RequestArmyRaze(int32_t a, int32_t p) override { return Add("Raze", {a, p}); }
    void RequestBatchCallToArms(int32_t n, const int32_t* parcels, int32_t x, int32_t y) override
    {
        std::vector<int32_t> v(parcels, parcels + n);
        v.push_back(x), v.push_back(y);
        Add("CallToArms", v);
    }
    void RequestSelectMercenaryTarget(int32_t pl, int32_t t, int32_t s, int32_t v, int32_t tg, int32_t z) override
    {
        Add("MercenaryTarget", {pl, t, s, v, tg, z});
    }

    std::vector<std::string> m_Lines;

private:
    bool Add(const char* name, const std::vector<int32_t>& args)
    {
        std::string line = name;
        for (int32_t a : args)
            line += " " + std::to_string(a);
        m_Lines.push_back(line);
        return true;
    }
};

class cFakeScript : public cScriptImplementation
{
public:
    bool OnMapClick(int32_t, int32_t, bool) override { return m_bConsume; }
    bool IsTroopMovementDisabled() const override { return m_bNoTroops; }
    bool m_bConsume = false;
    bool m_bNoTroops = false;
};

// A kingdom map that can be told a blocking dialog is shown.
class cTestKingdomMap : public cKingdomMap
{
public:
    bool IsBlockingDialogShown() const override { return m_bDialog; }
    bool m_bDialog = false;
};

class KingdomTest : public ::testing::Test
{
protected:
    // The map is the game's current kingdom map while the test runs.
    KingdomTest() : m_Map(RegisterMap()) {}
    ~KingdomTest() override
    {
        gGame.GetMapList().SetCurrentMap(-1);
        gGame.GetMapList().SetMap(KINGDOM, nullptr);
    }
    static cTestKingdomMap& RegisterMap()
    {
        auto map = std::make_unique<cTestKingdomMap>();
        cTestKingdomMap& ref = *map;
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        gGame.GetMapList().SetCurrentMap(KINGDOM);
        return ref;
    }

    void SetUp() override
    {
        auto messages = std::make_unique<cRecordingMessages>();
        m_pMessages = messages.get();
        m_pSavedMessages = std::move(gGame.m_pMessageSystem);
        gGame.m_pMessageSystem = std::move(messages);
        m_Script = cFakeScript();
        m_Map.m_bDialog = false;
        SetScriptInterface(&m_Script);
        gGame.m_User = User();
        gGame.m_User.m_iPlayerID = 0;
        gGame.m_uFlags = 0;
        gGame.m_bShift = 0;
        GetServerGame().GetResourceLevel().m_Parcels.Clear();
        GetServerGame().GetResourceLevel().m_Armies.Clear();
    }

    void TearDown() override
    {
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        SetScriptInterface(nullptr);
        gGame.m_User = User();
        GetServerGame().GetResourceLevel().m_Parcels.Clear();
        GetServerGame().GetResourceLevel().m_Armies.Clear();
    }

    // A size x size map whose tile (x, y) gets parcel(x, y) (0 none), with the
    // tiles counted and the borders rebuilt.
    void BuildMap(int32_t size, const std::function<int32_t(int32_t, int32_t)>& parcel)
    {
        ASSERT_TRUE(m_Map.CreateTileMap(size, size));
        ASSERT_TRUE(m_Map.CreateTileIdGrid(size, size, false));
        cBorderSystem& borders = m_Map.GetBorderSystem();
        borders.ClearTileCounts();
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
            {
                const int32_t p = parcel(x, y);
                m_Map.SetTileParcel(x, y, p);
                borders.RecordParcelTile(p, x, y);
            }
        m_Map.RebuildBorders();
    }

    // Every tile of the size x size map is land, and each listed parcel
    // (ID, seed x, seed y) is on the map with its seed tile.
    void MakeLandWithSeeds(int32_t size, const std::vector<std::array<int32_t, 3>>& seeds)
    {
        for (int32_t y = 0; y < size; ++y)
            for (int32_t x = 0; x < size; ++x)
                m_Map.OrTileFlags(x, y, 0x10);
        for (const auto& seed : seeds)
        {
            cParcelRegion& r = *m_Map.GetParcelRegions().Get(seed[0]);
            r.m_uFlags |= PARCEL_REGION_ON_MAP;
            r.SetSeedTile(0, seed[1], seed[2]);
        }
    }

public:
    cTestKingdomMap& m_Map;
    cFakeScript m_Script;
    cRecordingMessages* m_pMessages = nullptr;
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
};
