// Fiefs, cities and their garrisons for one test: the knights' unit types
// (KnightTest), the server game's own army list and parcel table, a kingdom
// map 40 x 8 whose parcel under a tile is its column's tens, a combat
// registry that reports a combat at one chosen parcel, a single-player
// message system that notes the armies it is told to create and remove, two
// houses, and the garrison and fief tuning at their program-start values.
// A city-like parcel (kind 7 over the manor house) stands in for the city
// class where the shared garrison machinery is tested for both kinds.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KnightFixture.h"
#include "ServerReset.h"
#include "houses/cRegion.h"
#include "maps/cKingdomMap.h"
#include "net/cMessageSystem.h"
#include "resource/cGarrisonParcel.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceBattleData.h"
#include "resource/cServerResourceBattleSystem.h"
#include "resource/cServerResourceFiefParcel.h"
#include "resource/cServerResourceParcel.h"

namespace garrisontest
{
// A kingdom map 40 x 8 whose parcel under a tile is its column's tens.
class TensMap : public cKingdomMap
{
public:
    int32_t GetMapKind() const override { return KINGDOM; }
    bool IsKingdomMap() const override { return true; }
    int32_t GetParcelAtTile(int32_t x, int32_t) const override { return x / 10; }
};

// "create <army> <owner>" and "remove <army>" in the order told.
struct NotingMessages : cMessageSystemSinglePlayer
{
    std::vector<std::string> told;
    void GameServerMessageCreateArmy(int32_t army, int32_t owner, const float position[3]) override
    {
        told.push_back("create " + std::to_string(army) + " " + std::to_string(owner));
        cMessageSystemSinglePlayer::GameServerMessageCreateArmy(army, owner, position);
    }
    void GameServerMessageResourceRemoveArmy(int32_t player, int32_t army) override
    {
        told.push_back("remove " + std::to_string(army));
        cMessageSystemSinglePlayer::GameServerMessageResourceRemoveArmy(player, army);
    }
};

struct CombatAtParcel : cServerResourceBattleSystem
{
    int32_t iParcel = -1;
    mutable cServerResourceBattleData combat;
    cServerResourceBattleData* GetCombatAtParcel(int32_t parcelID) const override
    {
        return parcelID == iParcel ? &combat : nullptr;
    }
};

// A city for the garrison machinery: only what the garrison needs of it.
class TestCity : public cGarrisonParcel<cServerResourceManorHouse, sCityGarrisonKind>
{
public:
    explicit TestCity(const cServerResourceParcel& from) : cGarrisonParcel(KIND_CITY, from)
    {
        InitGarrison();
        m_Fief.Init(this);
    }
    int32_t GetKind() const override { return KIND_CITY; }
};
}  // namespace garrisontest

class GarrisonTest : public KnightTest
{
protected:
    static constexpr int32_t kHouse = 0;
    static constexpr int32_t kOtherHouse = 1;

    void SetUp() override
    {
        KnightTest::SetUp();
        ResetServerGame();
        m_Saved = {g_pServerArmyList, g_pServerParcelTable, g_pResourceBattleSystem};
        g_pServerArmyList = &Level().m_Armies;
        g_pServerParcelTable = &Level().m_Parcels;
        g_pResourceBattleSystem = &m_Combats;
        std::swap(gGame.m_pMessageSystem, m_pSavedMessages);
        auto messages = std::make_unique<garrisontest::NotingMessages>();
        m_pMessages = messages.get();
        gGame.m_pMessageSystem = std::move(messages);
        auto map = std::make_unique<garrisontest::TensMap>();
        ASSERT_TRUE(map->CreateTileMap(40, 8));
        gGame.GetMapList().SetMap(KINGDOM, std::move(map));
        ASSERT_EQ(gGame.m_PlayerList.Add(), kHouse);
        ASSERT_EQ(gGame.m_PlayerList.Add(), kOtherHouse);
        ResetTuning();
    }
    void TearDown() override
    {
        Level().m_Parcels.DeleteAll();
        Level().m_Armies.Clear();
        gGame.m_pMessageSystem = std::move(m_pSavedMessages);
        gGame.GetMapList().SetMap(KINGDOM, nullptr);
        g_pServerArmyList = m_Saved.armies;
        g_pServerParcelTable = m_Saved.parcels;
        g_pResourceBattleSystem = m_Saved.combats;
        ResetTuning();
        ResetServerGame();
        KnightTest::TearDown();
    }

    static cServerResourceLevel& Level() { return GetServerGame().GetResourceLevel(); }

    static void ResetTuning()
    {
        g_CityGarrison = cGarrisonSettings();
        g_FiefGarrison = cGarrisonSettings();
        using F = cServerResourceFiefParcel;
        for (int32_t i = 0; i < F::kPlaces; ++i)
            F::s_RecruitmentFrequency[i] = 0.0f, F::s_RecruitmentTicks[i] = 0, F::s_NumCompany[i] = 0;
        for (int32_t i = 0; i < F::kLevels; ++i)
        {
            F::s_RecruitmentRevenue[i] = F::s_BaseMoraleRecovery[i] = F::s_FoodStorageCapacity[i] = 0;
            F::s_ConstructionPoints[i] = 0;
            F::s_SiegeEngineRevenue[i] = 0.0f;
        }
        F::s_fConstructionPointsFrequency = F::s_fFoodProducedModifier = F::s_fFoodProducedAtMaxRetinueModifier = 0.0f;
        F::s_iConstructionPointsTicks = F::s_iPercentStartingFood = 0;
    }

    // A normal parcel of the house in slot id (its seed tile the column id x 10 + 4).
    cServerResourceParcel& Plain(int32_t id, int32_t owner = kHouse)
    {
        const float at[3] = {0, 0, 0};
        cServerResourceParcel& p = *Level().m_Parcels.CreateParcel(cServerResourceParcel::KIND_NORMAL, id, at);
        p.m_iOwner = owner;
        return p;
    }
    // The slot's parcel replaced by a fief or the test city, in the region.
    template <class tParcel> tParcel& Make(int32_t id, cRegion* region = nullptr)
    {
        cServerResourceParcel& old = Plain(id);
        old.m_pRegion = region;
        auto* made = new tParcel(old);
        Level().m_Parcels.ReplaceParcel(&old, made);
        return *made;
    }
    // A vassal of the house holding the parcel.
    cVassal* HoldBy(cServerResourceParcel& parcel, int32_t vassalID, int32_t house = kHouse)
    {
        cVassal* v = Vassal(vassalID, VASSAL_KNIGHT, POWER_COMMON);
        v->m_iPlayerID = house;
        v->m_iAssignedParcel = parcel.GetId();
        parcel.GetParcelData().m_iVassalID = vassalID;
        return v;
    }
    static void Define(cGarrisonSettings& settings, int32_t level, const char16_t* unitType, int32_t men)
    {
        settings.m_Levels[level].push_back({0, unitType, men});
    }
    static cUnitType& MutableType(const char* name) { return const_cast<cUnitType&>(*Type(name)); }
    static int32_t Men(const cServerResourceArmy& army)
    {
        return army.GetArmyData().GetTotalMen();
    }

    garrisontest::NotingMessages* m_pMessages = nullptr;
    garrisontest::CombatAtParcel m_Combats;

private:
    struct
    {
        cServerArmyList* armies;
        cServerParcelTable* parcels;
        cServerResourceBattleSystem* combats;
    } m_Saved{};
    std::unique_ptr<cMessageSystem> m_pSavedMessages;
};
