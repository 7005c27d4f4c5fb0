// The politics tuning commands: operand conversions, the scale commands, the
// multiplier lists, the gift table and what a bad operand leaves, and the
// game's own politics script.
#include <iterator>

#include "ai/cAIPlayer.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/GSObject.h"
#include "houses/PoliticsFixture.h"

namespace
{
// Fixture that gives each test a freshly constructed g_PoliticsTuning and puts back the two
// cPlayer statics that some commands write. Those statics lie outside the tuning object, so
// resetting it does not cover them.
class PoliticsTuningTest : public PoliticsTest
{
protected:
    void SetUp() override
    {
        PoliticsTest::SetUp();
        g_PoliticsTuning = cPoliticsTuning();
        m_iSavedPerRegion = cPlayer::s_iNumUnassignedVassalsPerRegion;
        m_iSavedSpecial = cPlayer::s_iOneSpecialVassalComingPerX;
    }
    void TearDown() override
    {
        cPlayer::s_iNumUnassignedVassalsPerRegion = m_iSavedPerRegion;
        cPlayer::s_iOneSpecialVassalComingPerX = m_iSavedSpecial;
        // Clears the code on the interpreter, which may be shared through gGame, so that no error
        // outlives the test.
        Interp()->SetErrorCode(0);
        PoliticsTest::TearDown();
    }
    static GSInterpreter* Interp()
    {
        // Reuses the game's interpreter if there is one and creates it on first use, so calls
        // within a test share one operand stack.
        GSInterpreter* p = gGame.GetInterpreter();
        return p ? p : gGame.CreateInterpreter();
    }
    // Runs the text; the error code it left (0 none: a bad operand's error is
    // raised and handled inside).
    static int32_t Run(const char16_t* text)
    {
        // Cleared before the text runs, so the code read afterwards can only come from this text.
        Interp()->SetErrorCode(0);
        Interp()->ExecuteString(text);
        const int32_t code = Interp()->ErrorCode();
        Interp()->SetErrorCode(0);
        return code;
    }
    int32_t m_iSavedPerRegion = 0, m_iSavedSpecial = 0;
};

TEST_F(PoliticsTuningTest, IntegerCommandsConvertTheirOperand)
{
    const cPoliticsTuning& t = g_PoliticsTuning;
    EXPECT_EQ(t.iLevelIncreasePoint, -1);
    // For GS_REAL rows the value field is a placeholder: the operand comes from reals at the same
    // index. Reals are cut toward zero, so -2.9 gives -2, while fixed-point values round down:
    // -640 / 256 is -2.5 and gives -3.
    const struct
    {
        uint32_t type, value;
        int32_t want;
    } kCases[] = {
        {GS_INTEGER, uint32_t(-12), -12},
        {GS_REAL, 0, 2},          // 2.9
        {GS_REAL, 0, -2},         // -2.9
        {GS_FIXED8, uint32_t(-640), -3},  // -2.5
        {GS_FIXED8, 640, 2},      // 2.5
    };
    // Runs parallel to kCases by index, so a new row before the real ones needs an entry here too.
    // Entry 0 is filler, because case 0 is an integer.
    const float reals[] = {0.0f, 2.9f, -2.9f};
    for (size_t i = 0; i < std::size(kCases); ++i)
    {
        const auto& c = kCases[i];
        if (c.type == GS_REAL)
            Interp()->PushReal(reals[i]);
        else
            Interp()->PushObject(c.type, c.value);
        // The operand is already on the stack, so the text holds just the command that takes it.
        EXPECT_EQ(Run(u"SetPoliticalDispositionLevelIncreasePoint"), 0);
        EXPECT_EQ(t.iLevelIncreasePoint, c.want) << i;
    }
    // A missing or wrong operand keeps the value.
    Run(u"SetPoliticalDispositionLevelIncreasePoint");
    Run(u"\"x\" SetPoliticalDispositionLevelIncreasePoint");
    // The 2 is left from the last case of the loop, the fixed-point 2.5.
    EXPECT_EQ(t.iLevelIncreasePoint, 2);
    // Every act command stores into its own value.
    EXPECT_EQ(Run(u"15 SetPoliticalDispositionWarnPenalty 9 SetLegitimateClaimReturnHonorBonus "
                  u"3 SetNumUnassignedVassalsPerRegion 60.5 SetFeedingTime"),
              0);
    EXPECT_EQ(t.iWarnPenalty, 15);
    EXPECT_EQ(t.iLegitimateClaimReturnHonorBonus, 9);
    // This command writes a static of cPlayer and not g_PoliticsTuning, which is why the fixture
    // saves it.
    EXPECT_EQ(cPlayer::s_iNumUnassignedVassalsPerRegion, 3);
    EXPECT_FLOAT_EQ(t.fFeedingTime, 60.5f);
}

TEST_F(PoliticsTuningTest, TheDefaultValueUsesThePointsPerLevel)
{
    EXPECT_EQ(Run(u"4 50 SetPoliticalDispositionDefaultValue"), 0);
    EXPECT_FLOAT_EQ(g_fPoliticalDispositionDefaultValue, 4.0f);  // no points per level yet
    // The points per level must be set earlier in the text than the default value: 4 + 50 / 100 =
    // 4.5. The first call, without them, kept the plain level 4.
    EXPECT_EQ(Run(u"100 SetPoliticalDispositionNumPointsPerLevel 4 50 SetPoliticalDispositionDefaultValue"), 0);
    EXPECT_FLOAT_EQ(g_fPoliticalDispositionDefaultValue, 4.5f);
    // A bad operand stores nothing.
    Run(u"6 \"x\" SetPoliticalDispositionDefaultValue");
    EXPECT_FLOAT_EQ(g_fPoliticalDispositionDefaultValue, 4.5f);
}

TEST_F(PoliticsTuningTest, MultipliersTakeOneOperandPerLevel)
{
    const cPoliticsTuning& t = g_PoliticsTuning;
    // The number of levels has to be set first, because it decides how many operands the
    // multiplier command takes.
    EXPECT_EQ(Run(u"5 SetPoliticalDispositionNumLevels 1.0 1.2 1.4 1.6 1.8 SetPoliticalDispositionPositiveMultipliers"), 0);
    ASSERT_EQ(t.PositiveMultipliers.size(), 5u);
    // Multiplier counts levels from 1, so level 5 reads the last of five entries. Level 6 has no
    // entry and gets the neutral 1.0.
    EXPECT_FLOAT_EQ(cPoliticsTuning::Multiplier(t.PositiveMultipliers, 1), 1.0f);
    EXPECT_FLOAT_EQ(cPoliticsTuning::Multiplier(t.PositiveMultipliers, 5), 1.8f);
    EXPECT_FLOAT_EQ(cPoliticsTuning::Multiplier(t.PositiveMultipliers, 6), 1.0f);
    // Too few operands, or a bad one, leave the table as it was.
    Run(u"2 2 SetPoliticalDispositionPositiveMultipliers");
    // The bad operand sits in the middle, so good operands on both sides of it must be dropped
    // too, not stored as a partial table.
    Run(u"2 2 \"x\" 2 2 SetPoliticalDispositionNegativeMultipliers");
    EXPECT_FLOAT_EQ(cPoliticsTuning::Multiplier(t.PositiveMultipliers, 5), 1.8f);
    EXPECT_TRUE(t.NegativeMultipliers.empty());
}

TEST_F(PoliticsTuningTest, GiftLevelsAreInsertedBeforeEqualThresholds)
{
    EXPECT_EQ(Run(u"500 12 AddGiftDispositionBonusLevel 100 5 AddGiftDispositionBonusLevel "
                  u"100 7 AddGiftDispositionBonusLevel 250.9 3 AddGiftDispositionBonusLevel"),
              0);
    // The list is kept in ascending order of threshold whatever the order of the commands. 250.9
    // is cut to 250, and the later 100 7 lands ahead of the earlier 100 5.
    EXPECT_EQ(g_PoliticsTuning.GiftBonusLevels,
              (std::vector<cGiftBonusLevel>{{100, 7}, {100, 5}, {250, 3}, {500, 12}}));
    Run(u"300 \"x\" AddGiftDispositionBonusLevel");
    // The valid threshold 300 must not leave an entry behind when its bonus is bad.
    EXPECT_EQ(g_PoliticsTuning.GiftBonusLevels.size(), 4u);
}

TEST_F(PoliticsTuningTest, TheDefaultSensitivityScalesAHumanHousesReactions)
{
    EXPECT_EQ(Run(u"0.5 SetDefaultCorePersonalityPoliticalSensitivity 2 SetDefaultCorePersonalityGiftSensitivity"), 0);
    AddHouses(1);
    EXPECT_FLOAT_EQ(House(0).GetPoliticalSensitivity(), 0.5f);
    EXPECT_FLOAT_EQ(House(0).GetGiftSensitivity(), 1.0f);
    Run(u"\"x\" SetDefaultCorePersonalityPoliticalSensitivity");
    EXPECT_FLOAT_EQ(House(0).GetPoliticalSensitivity(), 0.5f);
    // Set back by hand, because these two globals are not members of g_PoliticsTuning and the
    // fixture's reset of that object does not reach them.
    g_fDefaultPoliticalSensitivity = g_fDefaultGiftSensitivity = 1.0f;
}

TEST_F(PoliticsTuningTest, TheGamesScriptSetsTheScale)
{
    const std::string saved = cFileSystem::InstallFolder();
    // The script is looked up by bare name, so the install folder points at the source tree's Data
    // while it runs and is put back before the checks.
    cFileSystem::SetInstallFolder(GAME_SOURCE_DIR "/Data");
    Interp()->RunFile(u"politics.gs");
    cFileSystem::SetInstallFolder(saved);
    const cPoliticsTuning& t = g_PoliticsTuning;
    // These numbers mirror the game's data file, so a balance change in politics.gs has to be
    // repeated here.
    EXPECT_EQ(t.iNumLevels, 7);
    EXPECT_EQ(t.iPointsPerLevel, 100);
    EXPECT_EQ(t.iLevelIncreasePoint, 100);
    EXPECT_EQ(t.iLevelDecreasePoint, 0);
    EXPECT_EQ(t.iNewLevelStartingPoint, 50);
    EXPECT_EQ(t.PositiveMultipliers, std::vector<float>(7, 1.0f));
    EXPECT_EQ(t.NegativeMultipliers, std::vector<float>(7, 1.0f));
    EXPECT_EQ(t.GiftBonusLevels, (std::vector<cGiftBonusLevel>{{100, 5}, {500, 12}}));
    EXPECT_FLOAT_EQ(g_fPoliticalDispositionDefaultValue, 4.5f);
    EXPECT_EQ(t.iWarnPenalty, 15);
}
}  // namespace
