// The instant personality record: its file name, the distance falloff table,
// ratio arrays taken with exactly their declared records, a failed load that
// keeps what a good one read, names that must stay inside the folder, and the
// bundled personalities that make one house bold and another careful.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "ai/cAIPersonality.h"
#include "ai/cAIPlayer.h"
#include "core/FileSystem.h"
#include "core/IParse.h"

namespace
{
// An installation folder of the test's own with the two personality folders.
class cPersonalityFolders
{
public:
    // The process ID in the folder name keeps test processes running side by side out of each
    // other's files.
    cPersonalityFolders()
        : m_Root(std::filesystem::temp_directory_path() / ("aip_test_" + std::to_string(::getpid())))
    {
        // The folders must exist before Write is called, since an ofstream creates a file but not
        // its directory.
        std::filesystem::create_directories(m_Root / "AI" / "InstantPersonality");
        std::filesystem::create_directories(m_Root / "AI" / "CorePersonality");
        std::filesystem::create_directories(m_Root / "user");
        cFileSystem::SetInstallFolder(m_Root.string());
        cFileSystem::SetUserFolder((m_Root / "user").string());
    }
    ~cPersonalityFolders() { std::filesystem::remove_all(m_Root); }
    void Write(const std::string& relative, const std::string& text) const
    {
        // The stream is a temporary that closes at the end of the statement, so the text is on
        // disk before the cache is dropped and a later load looks again.
        std::ofstream(m_Root / relative) << text;
        cFileSystem::InvalidateCache();
    }
    std::filesystem::path m_Root;
};

// Declarations only, with no arrays, so a file must add its own records. A castle record is one
// threshold followed by eleven shares, a to k.
const char* const kRatios = R"(struct parcelRatio { int threshold; float castle; float manor; float city; float cathedral; };
struct castleRatio { int t; float a; float b; float c; float d; float e; float f; float g; float h; float i; float j; float k; };
)";

// Builds n records whose thresholds count up in twos from 0. In each the first share is 1 and the
// eleventh 0.5, so a record read with a wrong field count shows up in the last share.
std::string CastleRatios(int32_t n)
{
    std::string s = "castleRatio castleRatios[] = {\n";
    for (int32_t i = 0; i < n; ++i)
        s += std::to_string(i * 2) + ", 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5" + (i + 1 < n ? ",\n" : "\n");
    return s + "};\n";
}
}  // namespace

TEST(AIPersonality, TheExtensionIsAppendedUnlessTheNameHoldsIt)
{
    struct
    {
        // The search for ".aip" looks anywhere in the name and minds case: "Bold.aip.old" is left
        // as it is, while "Bold.AIP" gets a second ending.
        const char* name;
        const char* file;
    } cases[] = {{"Bold", "Bold.aip"}, {"Bold.aip", "Bold.aip"}, {"Bold.aip.old", "Bold.aip.old"}, {"Bold.AIP", "Bold.AIP.aip"}};
    for (const auto& c : cases)
        EXPECT_EQ(cAIPersonality::FileNameFor(c.name), c.file) << c.name;
}

TEST(AIPersonality, TheFalloffStepsEveryThreeTiles)
{
    cAIPersonality p;
    struct
    {
        // The distance divided by 3 and rounded gives the table index i, and the factor is
        // exp(-3i): 1 tile gives index 0, 2 tiles index 1, and 4.5 tiles index 2, hence exp(-6).
        // Negative distances use index 0, and far ones stop at 255, hence 3 x 255 = 765.
        float distance, factor;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 1.0f}, {2.0f, std::exp(-3.0f)}, {4.5f, std::exp(-6.0f)},
                 {-7.0f, 1.0f}, {1000.0f, std::exp(-765.0f)}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(p.GetDistanceFalloff(c.distance), c.factor) << c.distance;
    EXPECT_FLOAT_EQ(p.GetDistanceFalloff(1000.0f), p.m_Falloff[255]);

    IParse parse;
    const std::string flat = "float fDistanceScalingExponent = 0.0;";
    ASSERT_EQ(parse.ParseBytes("flat.aip", reinterpret_cast<const uint8_t*>(flat.data()), flat.size()), IPARSE_OK);
    // ReadFrom must also rebuild the falloff table. An exponent of 0 makes every entry exp(0) = 1,
    // where a stale table would still give exp(-3) at 2 tiles.
    p.ReadFrom(parse);
    for (float d : {0.0f, 2.0f, 4.5f, 1000.0f})
        EXPECT_FLOAT_EQ(p.GetDistanceFalloff(d), 1.0f) << d;
}

TEST(AIPersonality, LoadsTakeTheDeclaredRecordsAndAFailedLoadKeepsTheGoodOne)
{
    cPersonalityFolders folders;
    // Five castle records, a gift minimum other than the default, and a similarity array of three
    // entries, one shorter than the smallest size the checks below read.
    folders.Write("AI/InstantPersonality/Five.aip", std::string(kRatios) + CastleRatios(5) +
                                                         "int iGiveGiftMinimum = 75;\n"
                                                         "struct score { float v; };\n"
                                                         "score afPoliticalDispositionHonorSimilarityScores[3] = { 1, 2, 3 };\n");
    folders.Write("AI/InstantPersonality/Three.aip", std::string(kRatios) + CastleRatios(3));
    cAIPersonality p("Five");
    EXPECT_EQ(p.m_Name, "Five");
    ASSERT_EQ(p.castleRatios.size(), 5u);
    // The last of five records has index 4 and so threshold 4 x 2 = 8.
    EXPECT_EQ(p.castleRatios[4].m_iThreshold, 8);
    EXPECT_FLOAT_EQ(p.castleRatios[4].m_Shares[10], 0.5f);
    EXPECT_EQ(p.iGiveGiftMinimum, 75);
    // A shorter similarity array supplies what it declares; the rest read as 0.
    EXPECT_FLOAT_EQ(p.afPoliticalDispositionHonorSimilarityScores[2], 3.0f);
    EXPECT_FLOAT_EQ(p.afPoliticalDispositionHonorSimilarityScores[3], 0.0f);
    EXPECT_TRUE(p.parcelRatios.empty()) << "a missing ratio array gives an empty list";

    // Loaded into the same object, so the list must shrink from five records to three and the gift
    // minimum must not keep its 75.
    p.Load("Three.aip");
    EXPECT_EQ(p.castleRatios.size(), 3u);
    EXPECT_EQ(p.iGiveGiftMinimum, 50) << "a key missing from a good file takes its default";
    EXPECT_EQ(p.m_Name, "Three.aip");

    // No such file exists, so the name and the records of the last good load must both survive.
    p.Load("Missing");
    EXPECT_EQ(p.m_Name, "Three.aip");
    EXPECT_EQ(p.castleRatios.size(), 3u);
}

TEST(AIPersonality, NamesStayInsideTheirFolders)
{
    cPersonalityFolders folders;
    // Files the names could reach outside the personality folders.
    folders.Write("Outside.aip", "int iGiveGiftMinimum = 99;\nfloat fKillStrengthRatio = 9.0;\n");
    // Both personality folders lie directly under AI, so "../Outside" would reach this file and
    // "../../Outside.aip" the one above it. The planted 99 and 9.0 differ from the defaults of 50
    // and 1.0, so reading either file would show.
    folders.Write("AI/Outside.aip", "int iGiveGiftMinimum = 99;\nfloat fKillStrengthRatio = 9.0;\n");
    for (const char* name : {"../Outside", "..\\Outside", "../../Outside.aip", "/tmp/Outside", "C:Outside", ""})
    {
        cAIPersonality p(name);
        EXPECT_EQ(p.iGiveGiftMinimum, 50) << name;
        // The name is set only by a load that succeeds, so an empty one means that nothing was
        // taken.
        EXPECT_TRUE(p.m_Name.empty()) << name;
        // The core personality has a loader and a folder of its own, so each name is tried there
        // too.
        cCorePersonality core(nullptr);
        core.Load(name);
        EXPECT_FLOAT_EQ(core.fKillStrengthRatio, 1.0f) << name;
    }
    // The name as given is not tried outside the folder either.
    cAIPersonality p("Outside");
    EXPECT_EQ(p.iGiveGiftMinimum, 50);
}

TEST(AIPersonality, TheBundledHousesDifferInBoldness)
{
    // The installation folder is a setting of the whole process and an earlier test may have
    // pointed it at its temporary folder, so it is set here to the game's own data.
    cFileSystem::SetInstallFolder(std::string(GAME_SOURCE_DIR) + "/Data");
    cCorePersonality bold(nullptr), careful(nullptr), fallback(nullptr);
    bold.Load("Aggressive");
    careful.Load("Cautious");
    fallback.Load("Random");
    EXPECT_EQ(bold.baseInstantPersonality, "AggressiveBase");
    EXPECT_EQ(careful.killInstantPersonality, "CautiousKill");
    EXPECT_EQ(fallback.panicInstantPersonality, "BalancedPanic");
    // The bundled values are compared with each other, not with fixed numbers, so they can be
    // tuned as long as their order holds. A lower kill ratio lets the bold house turn to its kill
    // personality with a smaller lead.
    EXPECT_GT(bold.fOffenseSensitivity, careful.fOffenseSensitivity);
    EXPECT_LT(bold.fKillStrengthRatio, careful.fKillStrengthRatio);
    for (const cCorePersonality* core : {&bold, &careful, &fallback})
        for (const std::string* name : {&core->panicInstantPersonality, &core->baseInstantPersonality,
                                        &core->killInstantPersonality, &core->stuckInstantPersonality})
        {
            // Follows all four names of each core file, twelve loads in all. A failed load would
            // leave the name empty, so a misspelt reference in the data is caught here.
            cAIPersonality p(name->c_str());
            EXPECT_EQ(p.m_Name, *name) << "each named instant personality exists";
            EXPECT_EQ(p.parcelRatios.size(), 2u) << *name;
            EXPECT_EQ(p.castleRatios.size(), 3u) << *name;
        }
    // The difference must also hold in the base personalities, which a controller starts with.
    const cAIPersonality b(bold.baseInstantPersonality.c_str()), c(careful.baseInstantPersonality.c_str());
    EXPECT_GT(b.fArmyWarDeclarationBrashnessFactor, c.fArmyWarDeclarationBrashnessFactor);
    EXPECT_GT(b.fCurrentAdversarialStrengthRatioAtWhichToOfferPeace,
              c.fCurrentAdversarialStrengthRatioAtWhichToOfferPeace);
}
