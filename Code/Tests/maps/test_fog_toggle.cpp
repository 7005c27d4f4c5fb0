// The fog of war switch: toggling off clears the visibility word of every active
// parcel region, toggling on changes nothing else, and the game flags decide the
// state at a game's start.
#include <gtest/gtest.h>

#include "houses/cParcelRegion.h"
#include "maps/cFogOfWarSystem.h"

TEST(FogOfWar, ToggleClearsTheActiveParcelsAndKeepsTheViewingPlayer)
{
    cParcelRegionlist regions;
    int32_t tiles[kParcelRegionCount] = {};
    tiles[3] = tiles[7] = 1;
    regions.MarkParcelsOnMap(tiles);
    regions.Get(3)->m_uVisibility = 0x4;
    regions.Get(7)->m_uVisibility = 0x1;
    regions.Get(9)->m_uVisibility = 0x4;   // not active: kept

    cFogOfWarSystem fog;
    EXPECT_TRUE(fog.IsOn());
    EXPECT_EQ(-1, fog.GetViewingPlayer());
    fog.Toggle(&regions);   // a viewing player of -1 still clears the words
    EXPECT_FALSE(fog.IsOn());
    EXPECT_EQ(0u, regions.Get(3)->m_uVisibility);
    EXPECT_EQ(0u, regions.Get(7)->m_uVisibility);
    EXPECT_EQ(0x4u, regions.Get(9)->m_uVisibility);
    EXPECT_EQ(0, fog.GetChangedParcelCount());

    regions.Get(3)->m_uVisibility = 0x4;
    fog.Toggle(&regions);   // on again: nothing else happens
    EXPECT_TRUE(fog.IsOn());
    EXPECT_EQ(0x4u, regions.Get(3)->m_uVisibility);

    const int32_t redraws = fog.GetRedrawCount();
    fog.SetViewingPlayer(2);
    EXPECT_EQ(redraws + 1, fog.GetRedrawCount());
    fog.Toggle(&regions);
    EXPECT_EQ(2, fog.GetViewingPlayer());
    EXPECT_EQ(1, fog.GetChangedParcelCount());   // player 2's bit of parcel 3
    fog.Toggle(&regions);
    EXPECT_TRUE(fog.IsOn());
    EXPECT_EQ(0u, regions.Get(3)->m_uVisibility);
}

TEST(FogOfWar, GameFlagsDecideTheStateAtTheStart)
{
    struct Case
    {
        bool startOn;
        uint32_t flags;
        bool endOn;
    };
    const Case cases[] = {
        {true, 0, true}, {true, 0x80000000u, false}, {false, 0x7FFFFFFFu, true}, {false, 0x80000001u, false}};
    for (const Case& c : cases)
    {
        cFogOfWarSystem fog;
        if (!c.startOn)
            fog.Toggle(nullptr);
        fog.MatchGameFlags(c.flags);
        EXPECT_EQ(c.endOn, fog.IsOn()) << c.flags;
    }
}
