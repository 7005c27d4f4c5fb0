// The scratch-map settings and the fault-line displacement generator: a fixed
// seed gives a fixed grid, the ramp of the displacement, the reseeding only at the
// start, the settings operator, and the roughen brush reading back what it wrote.
#include "core/ScriptFixture.h"

#include <cmath>
#include <set>

#include "core/CrtRand.h"
#include "maps/cCombatMap.h"
#include "maps/cScratchMapData.h"
#include "shell/GameOperatorTable.h"

namespace
{
cDisplacementGenerator Generator(int32_t w, int32_t h, int32_t seed)
{
    cDisplacementGenerator g;
    g.Init();
    g.m_iSeed = seed;
    g.SetSize(w, h);
    return g;
}
}  // namespace

TEST(ScratchMap, DefaultsOfTheDataAndTheGenerator)
{
    const cScratchMapData& d = GetScratchMapData();
    EXPECT_EQ(128, d.size);
    EXPECT_EQ(16, d.radius);
    EXPECT_FLOAT_EQ(10.0f, d.terrain.m_fMaxDisplacement);
    EXPECT_EQ(400, d.elevation.m_iIterations);
    EXPECT_EQ(2, d.terrain.m_iMode);
    EXPECT_FLOAT_EQ(1.0f, d.terrain.m_fStartDisplacement);
    EXPECT_FLOAT_EQ(0.1f, d.terrain.m_fEndDisplacement);
    EXPECT_EQ(100, d.terrain.m_iRampSteps);
    EXPECT_EQ(u"TERRAIN: displacemt max=10.000,No. of iterations =400", d.GetDebugLine(false));
    EXPECT_EQ(u"ELEVATION: displacemt max=10.000,No. of iterations =400", d.GetDebugLine(true));
}

TEST(ScratchMap, OneStepRaisesOneSideAndLowersTheOther)
{
    cDisplacementGenerator g = Generator(8, 8, 3);
    g.m_fStartDisplacement = g.m_fEndDisplacement = 1.0f;
    g.Run(1, -1, -1, -1, -1);
    int up = 0, down = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            const float v = g.GetWrapped(x, y);
            ASSERT_TRUE(v == 1.0f || v == -1.0f);
            (v > 0 ? up : down)++;
        }
    EXPECT_EQ(64, up + down);

    // By hand: the line of the first two draws of seed 3 over the centre (3, 3).
    CrtSrand(3);
    const int h = CrtRand(), l = CrtRand();
    const float R = std::sqrt(18.0f);
    const float t = R * (float(l) / 32767.0f) * 2.0f - R;
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 8; ++k)
        {
            const float s = float(j - 3) * std::cos(float(h)) + float(k - 3) * std::sin(float(h)) + t;
            EXPECT_EQ(s > 0 ? 1.0f : -1.0f, g.GetWrapped(k, j)) << k << "," << j;
        }
    EXPECT_EQ(1, g.m_iStepsDone);
}

TEST(ScratchMap, AFixedSeedGivesAFixedGridAndTheRampEnds)
{
    cDisplacementGenerator a = Generator(16, 12, 42);
    a.m_fStartDisplacement = 0.2f;
    a.Run(400, -1, -1, -1, -1);
    EXPECT_EQ(400, a.m_iStepsDone);
    EXPECT_FLOAT_EQ(0.1f, a.m_fDisplacement);

    // Two calls make the same grid: the generator reseeds only while no step was done.
    cDisplacementGenerator b = Generator(16, 12, 42);
    b.m_fStartDisplacement = 0.2f;
    b.Run(150, -1, -1, -1, -1);
    CrtSrand(42);
    for (int i = 0; i < 300; ++i)
        CrtRand();
    b.Run(250, -1, -1, -1, -1);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_FLOAT_EQ(a.GetWrapped(x, y), b.GetWrapped(x, y)) << x << "," << y;

    // The ramp: step n below 100 uses 0.2 + n / 100 x (0.1 - 0.2); from the 100th on 0.1.
    cDisplacementGenerator r = Generator(4, 4, 1);
    r.m_fStartDisplacement = 0.2f;
    r.Run(50, -1, -1, -1, -1);
    EXPECT_FLOAT_EQ(0.2f + 0.5f * -0.1f, r.m_fDisplacement);
    r.Run(50, -1, -1, -1, -1);
    EXPECT_FLOAT_EQ(0.1f, r.m_fDisplacement);

    // No cells: nothing happens.
    cDisplacementGenerator none;
    none.Init();
    none.Run(10, -1, -1, -1, -1);
    EXPECT_EQ(0, none.m_iStepsDone);
    EXPECT_EQ(0.0f, none.GetWrapped(0, 0));
}

TEST(ScratchMap, WrappedReadsAndTheRoughenBrushReadBackWhatWasWritten)
{
    cDisplacementGenerator g = Generator(4, 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            g.SetCell(x, y, float(10 * y + x));
    struct Case
    {
        int x, y;
        float v;
    };
    const Case cases[] = {{1, 2, 21}, {3, 0, 3}, {4, 1, 11}, {-1, 0, 2}, {0, 3, 10}, {2, -1, 12}};
    for (const Case& c : cases)
        EXPECT_EQ(c.v, g.GetWrapped(c.x, c.y)) << c.x << "," << c.y;

    // The brush writes each tile from its own cell: a ramp along x stays along x
    // after the fault lines (no cell comes from the transposed tile).
    cCombatMap map;
    ASSERT_TRUE(map.CreateTileMap(16, 16));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            map.SetTileElevation(x, y, float(x * 10));
    CrtSrand(11);
    RoughenMapElevations(map, 2, 3, 6);
    for (int y = 3; y <= 9; ++y)
        for (int x = 2; x <= 8; ++x)
            EXPECT_NEAR(float(x * 10), map.GetTileElevation(x, y), 8.0f) << x << "," << y;
    EXPECT_EQ(10.0f, map.GetTileElevation(1, 3));   // outside the brush
    EXPECT_EQ(90.0f, map.GetTileElevation(9, 3));
}

namespace
{
class ScratchScriptTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        MakeInterpreter(GetGameOperatorTable(), GetGameConstantTable());
        CaptureErrors();
        GetScratchMapData().size = 128;
        GetScratchMapData().radius = 16;
    }
    void TearDown() override
    {
        GetScratchMapData().size = 128;
        GetScratchMapData().radius = 16;
        ScriptTest::TearDown();
    }
};
}  // namespace

TEST_F(ScratchScriptTest, SettingsKeepTheirRanges)
{
    struct Case
    {
        const char* text;
        int32_t size, radius;
        bool error;
    };
    const Case cases[] = {
        {"64 8 setscratchmapinfo", 64, 8, false},
        {"300 20 setscratchmapinfo", 128, 20, false},    // size out of range, radius fits the old size
        {"300 200 setscratchmapinfo", 128, 16, false},   // radius above the old size
        {"10 20 setscratchmapinfo", 128, 16, true},      // radius must be less than size
        {"64 \"r\" setscratchmapinfo", 128, 16, true},
        {"\"s\" 8 setscratchmapinfo", 128, 16, true},
        {"8 setscratchmapinfo", 128, 16, true},
    };
    for (const Case& c : cases)
    {
        GetScratchMapData().size = 128;
        GetScratchMapData().radius = 16;
        Run("clear");
        m_Errors.clear();
        Run(c.text);
        EXPECT_EQ(c.size, GetScratchMapData().size) << c.text;
        EXPECT_EQ(c.radius, GetScratchMapData().radius) << c.text;
        EXPECT_EQ(c.error, !m_Errors.empty()) << c.text;
    }
}
