// The kingdom-map voices of armies: the set is the unit type of the leading
// knight's first company, "UnitsOnShip" aboard a ship.
#include <gtest/gtest.h>

#include "../BattleOnGrid.h"
#include "../ServerReset.h"
#include "../TestArmies.h"
#include "RecordingSoundOutput.h"
#include "SoundTableText.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceLevel.h"
#include "sound/cSoundManager.h"
#include "sound/cVoiceSoundDB.h"

namespace {

// Each case asks PlayArmyVoice for a line from an army built in the server game and compares the
// streams that the recorder saw start. The sound manager's counter shows that the request arrived
// even when nothing is heard. The voice table, the server game and the unit types outlive a test,
// so SetUp fills what it needs and TearDown clears it.
struct ArmyVoices : ::testing::Test
{
    void SetUp() override
    {
        LoadShippedUnitTypes();
        RLVoiceSoundDB().Clear();
        // Tabs separate a set's name from its file and number pairs, and \r ends the row; index 1
        // of "Knights" is knight1.wav.
        LoadTableText(RLVoiceSoundDB(), "Knights\tknight0.wav\t1\tknight1.wav\t1\rUnitsOnShip\tship0.wav\t1\r");
    }
    void TearDown() override
    {
        RLVoiceSoundDB().Clear();
        ResetServerGame();
        // Companies made by Army keep pointers from FindUnitType, so the types go only after the
        // server game is reset.
        gGame.m_pUnitTypes.reset();
    }
    // An army of the player led by a knight whose company is of the type
    // (none: no knight).
    cServerResourceArmy& Army(int32_t id, const char* type)
    {
        cServerResourceArmy& army = AddTestArmy(GetServerGame().GetResourceLevel().m_Armies, id, 0, 5, 5);
        if (type) {
            cKnight* k = GetKnightList().CreateKnight(0, -1);
            cKnightData& kd = k->GetData();
            // Cleared first so that the company added next is the knight's first, whose type picks
            // the set.
            kd.DeleteCompanies();
            kd.AddCompany()->m_pUnitType = gGame.m_pUnitTypes->FindUnitType(type);
            army.GetArmyData().AddKnight(k);
        }
        return army;
    }
    cRecordingSoundOutput out;
};

TEST_F(ArmyVoices, TheLeadingKnightsTypeOrTheShipSpeaks)
{
    Army(1, "Knights");
    Army(2, nullptr);
    // Same knight type as army 1, so only the flag can account for ship0.wav.
    Army(3, "Knights").GetArmyData().m_uFlags |= cServerResourceArmyData::FLAG_ON_SHIP;
    Army(4, "Peasants");
    const struct { int32_t army, first, count; const char16_t* file; const char* why; } cases[] = {
        {1, 1, 1, u"Audio\\Voice Files\\knight1.wav", "the knight's unit type"},
        {3, 0, 1, u"Audio\\Voice Files\\ship0.wav", "aboard a ship"},
        {2, 0, 1, nullptr, "an army without a knight"},
        {9, 0, 1, nullptr, "an unknown army"},
        {4, 0, 2, nullptr, "a type without a voice set"},
    };
    for (const auto& c : cases) {
        out.m_Streams.clear();
        const int32_t before = GetSoundManager().m_iArmyVoiceRequests;
        PlayArmyVoice(c.army, c.first, c.count);
        EXPECT_EQ(GetSoundManager().m_iArmyVoiceRequests, before + 1) << c.why;
        const auto starts = out.Starts();
        // Stops the test before starts[0] could be read from an empty list.
        ASSERT_EQ(starts.size(), c.file ? 1u : 0u) << c.why;
        if (c.file) {
            EXPECT_EQ(starts[0], std::make_pair(1, std::u16string(c.file))) << c.why;
        }
    }
}

}  // namespace
