// A game with a few houses, a fresh vassal system and rating system, and a
// small unit type table, for the vassal tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "battle/cUnitTypeDatabase.h"
#include "core/RandomGenerator.h"
#include "houses/cParcelRegion.h"
#include "houses/cPlayer.h"
#include "houses/cRatingSystem.h"
#include "houses/cRegion.h"
#include "houses/cVassal.h"
#include "houses/cVassalSystem.h"
#include "maps/cKingdomMap.h"
#include "shell/util_Game.h"

// Swaps the game's vassal system, rating system and unit types for its own in SetUp and puts them
// back in TearDown. A derived fixture has to call both.
class VassalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pSavedVassals = g_pVassalSystem;
        m_pSavedRatings = g_pRatingSystem;
        // Takes the game's table out and leaves the null of the member in its place until the
        // small table is installed below.
        std::swap(m_pSavedUnitTypes, gGame.m_pUnitTypes);
        auto types = std::make_unique<cUnitTypeDatabase>();
        // Ten names, each ended by CR LF. The size passed to LoadText leaves out the string's
        // closing zero.
        const std::string table = "Peasants\r\nCommon Knight\r\nFootmen\r\nCATAPULT_UNIT\r\nCrossbowmen\r\n"
                                  "Light Cavalry\r\nWarriors\r\nTREBUCHET_UNIT\r\nBALLISTA_UNIT\r\nBATTERING_RAM_UNIT\r\n";
        types->LoadText(reinterpret_cast<const uint8_t*>(table.data()), table.size());
        gGame.m_pUnitTypes = std::move(types);
        m_Vassals = std::make_unique<cVassalSystem>();
        g_pVassalSystem = m_Vassals.get();
        g_pRatingSystem = &m_Ratings;
        gGame.m_PlayerList.Clear();
        gGame.m_Clock.m_iTickCount = 0;
        g_VassalNaming = {};
        // A fixed state makes the random draws repeat, so a test sees the same results on each
        // run.
        g_randomGenerator.SetState(12345);
    }
    void TearDown() override
    {
        // Both lists can be null, since only a test that needs regions loads the kingdom map.
        if (cRegionList* regions = gGame.GetRegionList())
            regions->ClearRegionTypes();
        if (cKingdomList* kingdoms = gGame.GetKingdomList())
            kingdoms->ClearKingdomTypes();
        gGame.m_PlayerList.Clear();
        g_VassalNaming = {};
        // The global is pointed back before m_Vassals is reset, so it does not point at a
        // destroyed system.
        g_pVassalSystem = m_pSavedVassals;
        g_pRatingSystem = m_pSavedRatings;
        m_Vassals.reset();
        // The swap returns the game's table and leaves the test's own in the member, which is
        // destroyed with the fixture.
        std::swap(m_pSavedUnitTypes, gGame.m_pUnitTypes);
        gGame.m_Clock.m_iTickCount = 0;
    }

    cPlayer* AddHouses(int32_t n)
    {
        // Stays null when n is 0; otherwise the first house added is returned, not the last.
        cPlayer* first = nullptr;
        for (int32_t i = 0; i < n; ++i)
        {
            cPlayer* p = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
            if (!first)
                first = p;
        }
        return first;
    }
    // Region id of the game's kingdom map, defined and held by the house (-1 none).
    static cRegion* HeldRegion(int32_t id, int32_t owner)
    {
        if (!gGame.m_MapList.GetMap(KINGDOM))
        {
            EXPECT_TRUE(gGame.m_MapList.initialize());
        }
        cRegion* r = gGame.GetRegionList() ? gGame.GetRegionList()->CreateRegion(id) : nullptr;
        // EXPECT with an explicit return, because ASSERT cannot be used in a function that returns
        // a value.
        EXPECT_NE(r, nullptr);
        if (!r)
            return nullptr;
        r->m_iOwner = owner;
        // Records the holding on the house's side too. Nothing checks for duplicates, so a second
        // call with the same region and house lists the id twice.
        if (cPlayer* p = gGame.GetPlayer(owner))
            p->m_OwnedRegions.push_back(id);
        return r;
    }
    // A table vassal registered under id.
    cVassal* TableVassal(int32_t id, int32_t type, int32_t power, const char16_t* name = u"Table")
    {
        auto v = std::make_unique<cVassal>(name, type, power, -1, nullptr, 30, 10);
        // The raw pointer is taken before the move empties v; from then on the database holds the
        // vassal.
        cVassal* p = v.get();
        m_Vassals->GetDB().RegisterVassal(std::move(v), id);
        return p;
    }
    static void AddRequirement(cVassal* v, int32_t kind, int32_t x, int32_t y = 0, const char16_t* text = nullptr)
    {
        // Requirements are appended, so repeated calls build up a list in call order.
        cVassalRequirement r;
        r.Set(kind, x, y, text);
        v->m_Requirements.push_back(r);
    }

    std::unique_ptr<cVassalSystem> m_Vassals;
    cRatingSystem m_Ratings;

private:
    cVassalSystem* m_pSavedVassals = nullptr;
    cRatingSystem* m_pSavedRatings = nullptr;
    std::unique_ptr<cUnitTypeDatabase> m_pSavedUnitTypes;
};
