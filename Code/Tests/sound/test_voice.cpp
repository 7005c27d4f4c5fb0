// The voice tables: weighted draws, fixed voices by type, the voice stream.
#include <gtest/gtest.h>

#include "SoundTableText.h"

#include <string>

#include "RecordingSoundOutput.h"
#include "core/CrtRand.h"
#include "core/TextUtil.h"
#include "sound/SoundRandom.h"
#include "sound/cVoiceSoundDB.h"

namespace {

// Checks the weighted choice on its own, then the voice tables that choose with it. A voice row
// holds a set name followed by pairs of file and weight, one pair for each event. The playing
// tests read the stream calls back from a cRecordingSoundOutput: a request first stops the voice
// stream and then starts a file if there is one to play. The draws come from SoundRandom, which
// can be seeded to repeat them.
TEST(VoiceTables, WeightedChoiceByDraw)
{
    cRandomChoiceList<int32_t> list;
    list.Add(7, 1);
    list.Add(8, 3);
    EXPECT_EQ(list.GetTotal(), 4);
    // Draws count from 1 to the total of 4. Value 7 with weight 1 owns draw 1, and value 8 with
    // weight 3 owns draws 2 to 4.
    const struct { int64_t draw; int32_t value; } cases[] = {{1, 7}, {2, 8}, {3, 8}, {4, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(*list.Pick(c.draw), c.value) << c.draw;
    for (int i = 0; i < 100; ++i) {
        const int64_t r = list.Draw();
        EXPECT_TRUE(r >= 1 && r <= 4) << r;
    }
    cRandomChoiceList<int32_t> empty;
    EXPECT_EQ(empty.Draw(), 0) << "no modulo by a total of 0";
    // A draw of 0 lies below the first valid draw, so an empty list picks nothing.
    EXPECT_EQ(empty.Pick(empty.Draw()), nullptr);
}

TEST(VoiceTables, CellsFilesWeightsAndSets)
{
    cVoiceSoundDB db;
    LoadTableText(db,
              "Spearmen\ts0.wav\t1\ts1.wav\t3\t\t5\r"
              "SPEARMEN\tother.wav\t9\r"  // a second row of the set is never found
              "Knights\r");
    EXPECT_EQ(db.GetVoiceFile(u"spearmen", 0), std::u16string(u"s0.wav"));
    EXPECT_EQ(db.GetVoiceWeight(u"Spearmen", 1), 3);
    EXPECT_EQ(db.GetVoiceFile(u"Spearmen", 2), nullptr) << "an empty file cell";
    // File and weight are stored independently: the empty file cell does not clear the 5 beside
    // it.
    EXPECT_EQ(db.GetVoiceWeight(u"Spearmen", 2), 5);
    EXPECT_EQ(db.GetVoiceWeight(u"Spearmen", 3), 0);
    // Events run from 0 to 44, so 45 and -1 lie just outside on either side and read as weight 0.
    EXPECT_EQ(db.GetVoiceWeight(u"Spearmen", 45), 0);
    EXPECT_EQ(db.GetVoiceWeight(u"Spearmen", -1), 0);
    EXPECT_EQ(db.GetVoiceFile(u"Knights", 0), nullptr);
    EXPECT_EQ(db.GetVoiceWeight(u"Nobody", 0), 0);

    cRLVoiceSoundDB rl;
    std::string row = "Knights";
    // Thirty pairs are written for a table of 25 events, so k24.wav is the last one kept.
    for (int k = 0; k < 30; ++k)
        row += "\tk" + std::to_string(k) + ".wav\t1";
    LoadTableText(rl, row + "\r");
    EXPECT_TRUE(rl.GetVoiceFile(u"Knights", 24));
    EXPECT_EQ(rl.GetVoiceFile(u"Knights", 25), nullptr) << "cells beyond the 25th event are ignored";
}

TEST(VoiceTables, WeightedVoicePlaysOnTheVoiceStream)
{
    cVoiceSoundDB db;
    LoadTableText(db, "Bowmen\ta.wav\t1\tb.wav\t3\tc.wav\t0\t\t2\r");
    cRecordingSoundOutput out;

    // Weights 1 and 3: both come up, the second more often, and each start
    // stops the voice before.
    int32_t counts[2] = {};
    for (int i = 0; i < 400; ++i) {
        // Cleared in each round so that exactly two records remain: the stop, marked x, and the
        // start, marked s.
        out.m_Streams.clear();
        const int32_t event = db.PlayWeightedVoice(u"Bowmen", 0, 2);
        ASSERT_TRUE(event == 0 || event == 1);
        ++counts[event];
        ASSERT_EQ(out.m_Streams.size(), 2u);
        EXPECT_EQ(out.m_Streams[0].m_cWhat, 'x');
        EXPECT_EQ(out.m_Streams[0].m_iStream, 1);
        EXPECT_EQ(out.m_Streams[1].m_cWhat, 's');
        EXPECT_EQ(out.m_Streams[1].m_iStream, 1);
        EXPECT_EQ(out.m_Streams[1].m_iLoops, 1);
        EXPECT_EQ(out.m_Streams[1].m_File, event == 0 ? u"Audio\\Voice Files\\a.wav" : u"Audio\\Voice Files\\b.wav");
    }
    // With weights 1 and 3, about 100 and 300 of the 400 draws are expected. Both limits leave
    // room for chance: the first count may fall to 51 or rise to 133.
    EXPECT_GT(counts[0], 50);
    EXPECT_GT(counts[1], 2 * counts[0]);

    // Ranges that give no voice: the voice playing stops, nothing starts.
    const struct { const char16_t* set; int32_t first, count; const char* why; } silent[] = {
        {u"Bowmen", 2, 1, "weight 0"},
        {u"Bowmen", 3, 1, "a weight without a file"},
        {u"Bowmen", 43, 5, "past the last event"},
        {u"Nobody", 0, 3, "an unknown set"},
        {u"Bowmen", 0, 0, "no events"},
    };
    for (const auto& c : silent) {
        out.m_Streams.clear();
        // Marking the stream as playing makes the stop visible even though no start follows it.
        out.m_bStreamPlaying[1] = true;
        db.PlayWeightedVoice(c.set, c.first, c.count);
        EXPECT_TRUE(out.Starts().empty()) << c.why;
        EXPECT_FALSE(out.m_bStreamPlaying[1]) << c.why;
    }
    // A range of one weighted event and some at 0 always takes that one.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(db.PlayWeightedVoice(u"Bowmen", 1, 2), 1);
}

TEST(VoiceTables, FixedVoiceByType)
{
    std::string row = "Crossbowmen";
    // Cell k names file vk.wav, so the file that starts tells which entry was used. All weights
    // are 0, which shows that a fixed voice ignores them.
    for (int k = 0; k < 45; ++k)
        row += "\tv" + std::to_string(k) + ".wav\t0";
    cVoiceSoundDB db;
    LoadTableText(db, row + "\r");
    cRecordingSoundOutput out;
    // Types 0 to 8 go through a fixed mapping in which 5 and 6 share entry 22. From 9 on, the rows
    // expect the type's own number as the entry.
    const struct { int32_t type, entry; } cases[] = {
        {0, 20}, {1, 19}, {2, 21}, {3, 27}, {4, 23}, {5, 22}, {6, 22}, {7, 25}, {8, 26}, {9, 9}, {30, 30},
    };
    for (const auto& c : cases) {
        out.m_Streams.clear();
        db.PlayVoiceEvent(u"Crossbowmen", c.type);
        ASSERT_EQ(out.Starts().size(), 1u) << c.type;
        EXPECT_EQ(out.Starts()[0].second, u"Audio\\Voice Files\\v" + WidenBytes(std::to_string(c.entry)) + u".wav")
            << c.type;
    }
    out.m_Streams.clear();
    // Entry 44 is the last, so type 45 has no file to start.
    db.PlayVoiceEvent(u"Crossbowmen", 45);
    EXPECT_TRUE(out.Starts().empty());
    EXPECT_EQ(out.m_Streams.size(), 1u) << "the voice playing still stops";
}

// The voices draw from the sound's own generator: the simulation's sequence
// is where it was.
TEST(VoiceTables, DrawsLeaveTheSimulationsSequenceAlone)
{
    cVoiceSoundDB db;
    LoadTableText(db, "Bowmen\ta.wav\t1\tb.wav\t3\r");
    cRecordingSoundOutput out;
    CrtSrand(77);
    const int expected = CrtRand();
    // The same seed is set again after its first number was noted. If a voice draw used this
    // generator, the next CrtRand would give a later number of the sequence.
    CrtSrand(77);
    for (int i = 0; i < 10; ++i)
        db.PlayWeightedVoice(u"Bowmen", 0, 2);
    EXPECT_EQ(CrtRand(), expected);
    SoundRandom().Seed(5);
    const int32_t a = db.PlayWeightedVoice(u"Bowmen", 0, 2);
    SoundRandom().Seed(5);
    EXPECT_EQ(db.PlayWeightedVoice(u"Bowmen", 0, 2), a) << "the same state draws the same voice";
}

}  // namespace
