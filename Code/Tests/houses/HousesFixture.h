// The game's kingdom map with empty region and kingdom tables, an empty player
// list and an empty server parcel table, for the house, region and kingdom tests.
#pragma once

#include <gtest/gtest.h>

#include "houses/cParcelRegion.h"
#include "houses/cPlayerList.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceLevel.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceParcelKinds.h"
#include "shell/util_Game.h"

class HousesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!gGame.m_MapList.GetMap(KINGDOM))
        {
            ASSERT_TRUE(gGame.m_MapList.initialize());
        }
        ASSERT_NE(KingdomMap(), nullptr);
        Clean();
    }
    void TearDown() override { Clean(); }

    static cKingdomMap* KingdomMap() { return dynamic_cast<cKingdomMap*>(gGame.GetKingdomMap()); }
    static cRegionList& Regions() { return KingdomMap()->GetRegionList(); }
    static cKingdomList& Kingdoms() { return KingdomMap()->GetKingdomList(); }
    static cServerParcelTable& Parcels() { return GetServerGame().GetResourceLevel().m_Parcels; }

    // A house in the next slot.
    static cPlayer& AddHouse()
    {
        const int32_t id = gGame.m_PlayerList.Add();
        EXPECT_NE(id, -1);
        return *gGame.m_PlayerList.GetPlayer(id);
    }
    // A server parcel of the kind with its parcel region record.
    static cServerResourceParcel& AddParcel(int32_t id, int32_t kind)
    {
        static constexpr float kOrigin[3] = {0, 0, 0};
        cServerResourceParcel& p = *Parcels().CreateParcel(kind, id, kOrigin);
        KingdomMap()->GetParcelRegions().Get(id)->m_iParcelId = id;
        KingdomMap()->GetParcelRegions().Get(id)->m_uFlags |= PARCEL_REGION_ON_MAP;
        return p;
    }
    // Region id defined with the parcels (the first the estate), linked to their
    // server parcels when those exist.
    static cRegion& AddRegion(int32_t id, std::initializer_list<int32_t> parcels)
    {
        cRegion& r = *Regions().CreateRegion(id);
        for (int32_t p : parcels)
            EXPECT_TRUE(r.AddParcel(p));
        r.m_iEstateParcelId = parcels.size() ? *parcels.begin() : -1;
        for (int32_t p : parcels)
            r.AddParcelObject(Parcels().GetParcel(p));
        return r;
    }

private:
    static void Clean()
    {
        gGame.m_PlayerList.Clear();
        Parcels().Clear();
        Regions().ClearRegionTypes();
        Kingdoms().ClearKingdomTypes();
        for (int32_t i = 0; i < kParcelRegionCount; ++i)
            KingdomMap()->GetParcelRegions().Get(i)->Init();
        GetServerGame().m_iWinner = -1;
        GetServerGame().m_iTick = 0;
    }
};

// The same with a vassal system of its own.
class HousesVassalsTest : public HousesTest
{
protected:
    void SetUp() override
    {
        HousesTest::SetUp();
        m_pSavedVassals = g_pVassalSystem;
        m_Vassals = std::make_unique<cVassalSystem>();
        g_pVassalSystem = m_Vassals.get();
    }
    void TearDown() override
    {
        g_pVassalSystem = m_pSavedVassals;
        HousesTest::TearDown();
    }
    cVassal& AddVassal(int32_t id, int32_t type, int32_t house)
    {
        auto v = std::make_unique<cVassal>();
        v->m_iVassalID = id;
        v->m_iType = type;
        v->m_iPlayerID = house;
        cVassal& ref = *v;
        m_Vassals->GetDB().AddVassal(std::move(v));
        return ref;
    }
    std::unique_ptr<cVassalSystem> m_Vassals;
    cVassalSystem* m_pSavedVassals = nullptr;
};
