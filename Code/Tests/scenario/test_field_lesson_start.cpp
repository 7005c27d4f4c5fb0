// The first lesson started headless as the front end's Go starts it: the
// knight placed on a parcel by the scenario raises his army in the parcel's
// building, and the game start takes it out onto the knight's start tile,
// where the lesson's army steps look for it.
#include "shell/VaelScenarioFixture.h"

#include <cmath>

#include "houses/cVassal.h"
#include "maps/cBaseMap.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"

namespace field_lesson_start
{
class FieldLessonStartTest : public VaelScenarioTest
{
};

TEST_F(FieldLessonStartTest, OdrinsArmyLeavesItsBuildingForHisStartTileAndKarvelWaitsUnplaced)
{
    ASSERT_NO_FATAL_FAILURE(PrepareStart());
    gGame.m_PendingScenario = u"FieldLesson1";
    gGame.StartScenarioWithIntro(false);
    ASSERT_NE(g_pServerArmyList, nullptr);

    // Odrin is the start vassal of parcel 8: his fief keeps him, his army is out.
    const cServerResourceParcel* fief = g_pServerParcelTable->GetParcel(8);
    ASSERT_NE(fief, nullptr);
    EXPECT_EQ(fief->GetVassal(), 1178);
    cServerResourceArmy* odrin = g_pServerArmyList->GetArmyOfVassal(1178);
    ASSERT_NE(odrin, nullptr) << "Odrin's knight has no army at the start";
    const cServerResourceArmyData& d = odrin->GetArmyData();
    EXPECT_EQ(d.m_uFlags & cServerResourceArmyData::FLAG_BESIEGING, 0u) << "the army stayed in its building";
    EXPECT_EQ(fief->GetFirstFieldArmyInBuilding(), -1);
    // On the start tile (59, 52), or the first usable one right of and below it.
    const cBaseMap* map = gGame.GetKingdomMap();
    ASSERT_NE(map, nullptr);
    bool bOnTheBlock = false;
    for (int32_t y = 52; y < 57; ++y)
        for (int32_t x = 59; x < 64; ++x)
        {
            float tile[3];
            map->GetTileWorldPosition(x, y, tile);
            bOnTheBlock |= std::abs(tile[0] - d.GetPosition()[0]) < 0.01f && std::abs(tile[1] - d.GetPosition()[1]) < 0.01f;
        }
    EXPECT_TRUE(bOnTheBlock) << "at " << d.GetPosition()[0] << "," << d.GetPosition()[1];
    EXPECT_EQ(d.m_iOwnerPlayerId, 0);

    // Karvel starts in the house's pool, free to be dragged onto parcel 9,
    // which is empty; his army comes with that assignment.
    const cVassal* karvel = g_pVassalSystem->FindVassal(450);
    ASSERT_NE(karvel, nullptr);
    EXPECT_EQ(karvel->m_iAssignedParcel, -1);
    EXPECT_EQ(g_pServerArmyList->GetArmyOfVassal(450), nullptr);
    EXPECT_EQ(g_pServerParcelTable->GetParcel(9)->GetVassal(), -1);
}
}  // namespace field_lesson_start
