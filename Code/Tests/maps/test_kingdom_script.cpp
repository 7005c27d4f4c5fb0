// The map script functions through the game's table: their effects on the maps,
// and their bad operands (the interpreter's error, then a message box naming the
// function, and the script goes on).
#include "core/ScriptFixture.h"

#include "maps/cKingdomMap.h"
#include "platform/win/WinControl.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"

namespace
{
class MapScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        MakeInterpreter(GetGameOperatorTable(), GetGameConstantTable());
        CaptureErrors();
        ASSERT_TRUE(gGame.GetMapList().initialize());
        gGame.GetMapList().SetCurrentMap(KINGDOM);
    }
    void TearDown() override
    {
        gGame.GetMapList().GetMap(KINGDOM)->Clear();
        ScriptTest::TearDown();
    }
    cKingdomMap& Kingdom() { return static_cast<cKingdomMap&>(*gGame.GetMapList().GetMap(KINGDOM)); }
};
}

TEST_F(MapScriptTest, BadOperandsNameTheFunction)
{
    struct Case
    {
        const char* text;
        const char* box;
        const char* caption;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"0 \"x\" buildmap", "SF_buildmap", " Error", "Invalid Operand Type"},
        {"buildmap", "SF_buildmap", " Error", "Underflow"},
        {"0 1 \"Vael\" \"x\" importmap", "SF_buildmap", " Error", "Invalid Operand Type"},
        {"\"a\" 4 setviewatloc", "SF_setterraintype", " Error", "Invalid Operand Type"},
        {"0 \"x\" setmaprectwidth", "SF_setmaprectwidth - input error <w>", " Error", "Invalid Operand Type"},
        {"\"k\" 400 setmaprectwidth", "SF_setmaprectwidth - input error <map_type>", " Error", "Invalid Operand Type"},
        {"0 \"n\" buildlevelmap", "SF_buildlevelmap", "Error", "Invalid Operand Type"},
        {"0 1 2 3 4 \"v\" 6 setmapzoomlevelinfo", "SF_setmapzoomlevelinfo", "Error", "Invalid Operand Type"},
        {"1 setmaplod", "SF_setmaplod", "Error", "Underflow"},
        {"\"x\" clearmap", "SF_clearmap", " Error", "Invalid Operand Type"},
        {"0 3 getmapbitmap \"x\" getterraintypename", "SF_getterraintypename", " Error", "Invalid Operand Type"},
    };
    for (const Case& c : cases)
    {
        m_pInterp->ClearOperands();
        m_Errors.clear();
        ASSERT_TRUE(Run(c.text)) << c.text;
        ASSERT_FALSE(m_Errors.empty()) << c.text;
        EXPECT_NE(std::string::npos, m_Errors.back().find(c.error)) << c.text << ": " << m_Errors.back();
        EXPECT_EQ(c.box, platform::win::LastMessageBox().text) << c.text;
        EXPECT_EQ(c.caption, platform::win::LastMessageBox().caption) << c.text;
    }
}

TEST_F(MapScriptTest, BuildShowAndViewAMap)
{
    ASSERT_TRUE(Run("0 16 buildmap"));
    EXPECT_TRUE(Kingdom().IsSize(16, 16));
    EXPECT_TRUE(m_Errors.empty());
    struct Case
    {
        const char* text;
        const char* stack;
    };
    const std::vector<Case> cases = {
        {"0 \"VaelTerrain.bmp\" 0 setmapbitmap 0 0 getmapbitmap", "\"VaelTerrain.bmp\""},
        {"0 \"x\" 9 setmapbitmap 0 9 getmapbitmap", ""},
        {"2 setzoomlevel getzoomlevel", "2"},
        {"0 2 90 45 300 7 60 setmapzoomlevelinfo getzoomlevel", "2"},
        {"77 getterraintypename", "\"No Name\""},
        {"5 showmap getzoomlevel", "2"},
        {"0 3.5 setmapsealevel", ""},
    };
    for (const Case& c : cases)
    {
        m_pInterp->ClearOperands();
        ASSERT_TRUE(Run(c.text)) << c.text;
        EXPECT_EQ(c.stack, Stack()) << c.text;
    }
    EXPECT_EQ(3, Kingdom().GetElevationOffset());
    EXPECT_NEAR(1.5707963f, Kingdom().GetViewPreset(2).yaw, 1e-5f);
    EXPECT_EQ(60.0f, Kingdom().GetViewPreset(2).fieldOfView);

    // Importing a name without a terrain bitmap changes nothing.
    Kingdom().SetTileParcel(3, 3, 9);
    ASSERT_TRUE(Run("0 0 \"Nowhere\" importmap"));
    EXPECT_EQ(9, Kingdom().GetParcelAtTile(3, 3));

    // clearmap -1 clears the kingdom map (its parcel grid goes).
    ASSERT_TRUE(Kingdom().HasParcelGrid());
    ASSERT_TRUE(Run("-1 clearmap"));
    EXPECT_FALSE(Kingdom().HasParcelGrid());
    EXPECT_TRUE(m_Errors.empty()) << m_Errors.front();
}

TEST_F(MapScriptTest, RegionOperatorsOfTheKingdomMap)
{
    ASSERT_TRUE(Run("0 8 buildmap"));
    cKingdomMap& k = Kingdom();
    const uint32_t before = k.GetMapFlags();
    ASSERT_TRUE(Run("editor_region_estate_ovelay"));
    EXPECT_EQ(before ^ 1u, k.GetMapFlags());

    k.GetParcelRegions().Get(3)->m_iParcelId = 3;
    k.GetParcelRegions().Get(3)->m_uFlags = PARCEL_REGION_ON_MAP;
    k.GetRegionList().CreateRegion(6)->m_Parcels = {3};
    k.GetKingdomList().CreateKingdom(2)->m_Regions = {6};
    ASSERT_TRUE(Run("parcelregion_setregionkingdom RecalculateBorders"));
    EXPECT_EQ(6, k.GetParcelRegions().Get(3)->m_iRegion);
    EXPECT_EQ(2, k.GetParcelRegions().Get(3)->m_iKingdom);
    EXPECT_EQ(std::vector<int32_t>{6}, k.GetRegionList().GetDefined());
    EXPECT_EQ(std::vector<int32_t>{2}, k.GetKingdomList().GetDefined());
    EXPECT_TRUE(k.GetKingdomList().GetKingdom(2)->m_uFlags & 0x4);
}
