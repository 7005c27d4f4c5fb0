// The second lesson started headless as the front end's Go starts it: the
// game refuses its library with the loader's message and plays the scenario
// on without it.
#include "shell/VaelScenarioFixture.h"

#include <string>

#include "houses/cParcelRegion.h"
#include "houses/cRegion.h"
#include "scenario/cEntityRegistry.h"
#include "scenario/cInferenceEngine.h"
#include "scenario/cScenarioInfo.h"
#include "scenario/cTriggerLibrary.h"

namespace
{
class FieldLesson2StartTest : public VaelScenarioTest
{
};
}  // namespace

TEST_F(FieldLesson2StartTest, TheLessonPlaysOnWithoutItsRefusedLibrary)
{
    ASSERT_NO_FATAL_FAILURE(PrepareStart());
    gGame.m_PendingScenario = u"FieldLesson2";
    testing::internal::CaptureStderr();
    gGame.StartScenarioWithIntro(false);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("MessageBox [ Error] IEScript load Failure, Scenarios\\IEScripts\\FieldLesson2.iel was compiled "
                       "with cScriptInterface version 78d, exe was compiled with version 81d."),
              std::string::npos)
        << log;
    EXPECT_EQ(std::u16string(gScenarioTriggerLibrary), u"FieldLesson2.iel");
    EXPECT_EQ(GetTriggerLibraryHandle(), nullptr) << "autosaves are written";
    EXPECT_TRUE(GetEntityRegistry().GetWorld()->GetEngine()->GetAllRules().empty());
    EXPECT_TRUE(GetEntityRegistry().GetWorld()->GetScripts().empty());
    // On the lesson's map: London (parcels 5 and 6) is the region to take.
    for (int32_t parcel : {5, 6})
    {
        const cParcelRegion* p = gGame.GetParcelRegion(parcel);
        ASSERT_NE(p, nullptr) << parcel;
        ASSERT_NE(p->GetRegion(), nullptr) << parcel;
        EXPECT_EQ(std::u16string(p->GetRegion()->GetName()), u"London") << parcel;
    }

    // The game goes on and saves.
    for (int32_t t = 0; t < 300; ++t)
    {
        gGame.AdvanceTick();
        GetServerGame().ServerTick();
        gGame.GetMessageSystem()->Update();
    }
    EXPECT_TRUE(gGame.SaveGameFile(u"lesson2.qxg"));
    EXPECT_EQ(GetTriggerLibraryHandle(), nullptr);
}
