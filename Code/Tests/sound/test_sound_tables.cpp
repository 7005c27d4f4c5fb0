// The single-event and composite sound tables, and the shipped tables against
// the names the game plays.
#include <gtest/gtest.h>

#include "SoundTableText.h"

#include <filesystem>
#include <string>

#include "battle/cUnitTypeDatabase.h"
#include "core/FileSystem.h"
#include "core/TextUtil.h"
#include "core/cFileLoader.h"
#include "sound/BattleSounds.h"
#include "sound/cSoundTables.h"

namespace {

// Feeds small tables, with tabs between cells and \r after each row, to the sound databases and
// checks what their lookups answer. Event rows hold a name, a category, a sub-folder and then
// files; a cell left out takes the value remembered from the rows above. Composite rows hold a
// path and a category and remember nothing. Lookups ignore case and answer null for what they do
// not find. The last test loads the shipped tables in place of made-up text and compares them with
// the files on disk.
TEST(SoundTables, EventRowsNamesAndRememberedCells)
{
    cSingleEventSoundDatabase db;
    LoadTableText(db,
              "First\t\t\ta.wav\r"                                       // no category, no sub-folder
              "Sword_Hit\teSoundCategory_Ranged\tMelee\tb.wav\tc.wav\r"  // row 1
              "sword_hit\teSoundCategory_Cavalry\tOther\td.wav\r"         // same name, other case
              "; a comment row\r"
              "Later\r"                                                   // only a name
              "Arrow\teSOUNDCATEGORY_MELEE\r"                             // no sub-folder cell, no file
              "Bolt\t\t\tbolt.wav\r"                                      // empty cells: the rows before's
              "Unknown\tnot a category\tX\te.wav\r"
              "Kept\r");
    // Nine lines less the comment row: ids run from 0 for First to 7 for Kept, and the comment
    // takes no id.
    EXPECT_EQ(db.GetRowCount(), 8);

    const cSingleEventRow* first = db.FindEventByName("First");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->m_Sounds.size(), 1u);
    EXPECT_EQ(first->m_Sounds[0]->m_iCategory, 0) << "the first row's remembered category";
    // The empty sub-folder still gets its separator, so the path has two backslashes in a row.
    EXPECT_EQ(first->m_Sounds[0]->m_Path, u"Audio\\\\a.wav");
    EXPECT_EQ(first->m_Sounds[0]->m_FileName, "a.wav");

    // A second row of a name keeps its id and sounds but is never found.
    const cSingleEventRow* hit = db.FindEventByName("SWORD_HIT");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->m_iSoundID, 1);
    // Both spellings must give the same object, not merely equal contents.
    EXPECT_EQ(hit, db.FindEventByName("sword_hit"));
    ASSERT_EQ(hit->m_Sounds.size(), 2u);
    // Each further file cell becomes a sound of its own with the row's category and sub-folder.
    EXPECT_EQ(hit->m_Sounds[1]->m_Path, u"Audio\\Melee\\c.wav");
    EXPECT_EQ(hit->m_Sounds[1]->m_iCategory, 1);
    // The id is the way to reach the second sword_hit row, since a search by name stops at the
    // first.
    const cSingleEventRow* second = db.FindEventById(2);
    ASSERT_TRUE(second);
    ASSERT_EQ(second->m_Sounds.size(), 1u);
    EXPECT_EQ(second->m_Sounds[0]->m_iCategory, 2);

    // Cells missing from a row are the row before's.
    const cSingleEventRow* arrow = db.FindEventByName("Arrow");
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(arrow->m_Sounds.empty());
    EXPECT_EQ(db.RandomSoundOfEvent("Arrow"), nullptr) << "a row without files plays nothing";
    const cSingleEventRow* bolt = db.FindEventByName("Bolt");
    ASSERT_TRUE(bolt && bolt->m_Sounds.size() == 1);
    // Category and sub-folder are remembered separately. Category 0 comes from Arrow, the row just
    // before. Arrow had no sub-folder cell, so Other lasts from the second sword_hit row through
    // Later and Arrow.
    EXPECT_EQ(bolt->m_Sounds[0]->m_iCategory, 0);
    EXPECT_EQ(bolt->m_Sounds[0]->m_Path, u"Audio\\Other\\bolt.wav");
    const cSingleEventRow* unknown = db.FindEventByName("Unknown");
    ASSERT_TRUE(unknown && unknown->m_Sounds.size() == 1);
    // A text that is no category gives -1 and does not fall back on the remembered one. The row
    // and its sound are still kept, so users must ask IsValid.
    EXPECT_EQ(unknown->m_Sounds[0]->m_iCategory, -1);
    EXPECT_FALSE(unknown->m_Sounds[0]->IsValid());

    EXPECT_EQ(db.FindEventByName("Missing"), nullptr);
    EXPECT_EQ(db.RandomSoundOfEvent(nullptr), nullptr);
    // Eight rows end at id 7, so 8 is the first id past the end.
    EXPECT_EQ(db.FindEventById(8), nullptr);
    // With one file in the row the draw has a single outcome, which makes the random call
    // comparable. The pointer belongs to the row.
    EXPECT_EQ(db.RandomSoundOfEvent("first"), first->m_Sounds[0].get());
}

TEST(SoundTables, LongEventNamesAreLookedUpByTheirFirst255Characters)
{
    const std::string name(300, 'q');
    cSingleEventSoundDatabase db;
    LoadTableText(db, name + "\teSoundCategory_Misc\tx\tf.wav\r");
    // The name has 300 letters but counts by its first 255, so the full text and its 255-letter
    // cut find the same row. With 254 letters it is a different name: the lookup does not accept
    // prefixes.
    EXPECT_TRUE(db.FindEventByName(name.c_str()));
    EXPECT_TRUE(db.FindEventByName(name.substr(0, 255).c_str()));
    EXPECT_FALSE(db.FindEventByName(name.substr(0, 254).c_str()));
}

TEST(SoundTables, RandomSoundDrawsEveryFileOfTheRow)
{
    cSingleEventSoundDatabase db;
    LoadTableText(db, "Hit\teSoundCategory_Melee\tM\ta.wav\tb.wav\tc.wav\r");
    bool seen[3] = {};
    const cSingleEventRow* row = db.FindEventByName("Hit");
    // With three equally likely files, the chance that a given one is missed in 200 draws is
    // (2/3)^200, less than 1 in 10^35, so the check does not fail by bad luck.
    for (int i = 0; i < 200; ++i) {
        // The draw answers a pointer into the row, so comparing addresses tells which file was
        // taken.
        const cSingleEventSound* s = db.RandomSoundOfEvent("Hit");
        for (int k = 0; k < 3; ++k)
            seen[k] |= s == row->m_Sounds[size_t(k)].get();
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

TEST(SoundTables, CompositesNeedACategoryAndKeepTheirFirst)
{
    cCompositeSoundDatabase db;
    // Three of the six rows are stored: melee1, melee2 and horse. One has no category, one has an
    // unknown category, and one repeats a path. The third cell of the first row has no effect.
    LoadTableText(db,
              "melee1.wav\teSoundCategory_Melee\tignored\r"
              "nocategory.wav\r"
              "bad.wav\tnonsense\r"
              "MELEE1.WAV\teSoundCategory_Ranged\r"  // the same path in another case
              "melee2.wav\teSoundCategory_Melee\r"
              "horse.wav\teSoundCategory_MovementMachine\r");
    EXPECT_EQ(db.GetCompositeCount(0), 2);
    EXPECT_EQ(db.GetCompositeCount(1), 0) << "a path listed twice keeps its first category";
    EXPECT_EQ(db.GetCompositeCount(7), 1);
    // A category outside 0 to 7 counts as empty, so callers may ask without checking the range
    // first.
    EXPECT_EQ(db.GetCompositeCount(-1), 0);
    EXPECT_EQ(db.GetCompositeCount(8), 0);
    EXPECT_EQ(db.GetInsertionOrder().size(), 3u) << "rows without a valid category add nothing";
    const cSoundCategory* second = db.GetComposite(0, 1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->m_Path, u"Audio\\CompositeSounds\\melee2.wav");
    // The position counts within the category, from 0, and is the same index that GetComposite
    // takes.
    EXPECT_EQ(second->m_iListPosition, 1);
    // A row turned down for its category cannot be found by its path either.
    EXPECT_EQ(db.FindComposite(u"audio\\compositesounds\\NOCATEGORY.wav"), nullptr);
    EXPECT_EQ(db.FindComposite(u"AUDIO\\COMPOSITESOUNDS\\MELEE1.WAV"), db.GetComposite(0, 0));
    EXPECT_EQ(db.GetComposite(0, 2), nullptr);
    // An empty category answers null, so a caller must test the result before using it.
    EXPECT_EQ(db.RandomComposite(1), nullptr);
    EXPECT_EQ(db.RandomComposite(7), db.GetComposite(7, 0));
}

TEST(SoundTables, CategoryTexts)
{
    // Case is ignored but the whole text must match: eSoundCategory_Movement is merely the start
    // of three valid names and gives -1, as do an empty text and null.
    const struct { const char* text; int32_t category; } cases[] = {
        {"eSoundCategory_Melee", 0}, {"esoundcategory_ranged", 1}, {"eSoundCategory_Cavalry", 2},
        {"eSoundCategory_Machine", 3}, {"eSoundCategory_Misc", 4}, {"eSoundCategory_MovementFoot", 5},
        {"eSoundCategory_MovementHorse", 6}, {"ESOUNDCATEGORY_MOVEMENTMACHINE", 7},
        {"eSoundCategory_Movement", -1}, {"", -1}, {nullptr, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundCategoryOfText(c.text), c.category) << (c.text ? c.text : "null");
}

// The shipped tables: every event the battle objects play is there with
// files that exist, every composite category has a sound, and the voice sets
// cover the unit types.
TEST(SoundTables, ShippedTablesHoldTheGamesEventsAndFiles)
{
    // The folder is set before the tables load, because the table and sound paths used below are
    // relative to it.
    cFileSystem::SetInstallFolder(std::string(GAME_SOURCE_DIR) + "/Data");
    LoadSoundTables();
    const cSingleEventSoundDatabase& singles = SingleEventSounds();
    ASSERT_GT(singles.GetRowCount(), 0);
    for (const char* name : {"Bowmen_Fire", "Soldier_Die", "Footman_Armored_Attack_Medium",
                             "LightFootman_Movement_Walk", "Catapult_Destroyed", "Catapult_Fire", "Catapult_Moving",
                             "BoilingOil_Splash", "eSoundType_Wallcollapse", "Drawbridge"}) {
        const cSingleEventRow* row = singles.FindEventByName(name);
        ASSERT_TRUE(row) << name;
        EXPECT_FALSE(row->m_Sounds.empty()) << name;
        for (const auto& s : row->m_Sounds) {
            EXPECT_TRUE(IsValidSoundCategory(s->m_iCategory)) << name;
            EXPECT_TRUE(FileExists(s->m_Path.c_str())) << NarrowToBytes(s->m_Path);
        }
    }
    for (int32_t c = 0; c < kSoundCategoryCount; ++c) {
        // This has to stop the test on failure, since the next line uses the first composite
        // without a null check.
        ASSERT_GT(CompositeSounds().GetCompositeCount(c), 0) << c;
        EXPECT_TRUE(FileExists(CompositeSounds().GetComposite(c, 0)->m_Path.c_str())) << c;
    }
    cUnitTypeDatabase types;
    ASSERT_TRUE(types.Load("Graphics\\Unittypes.txt"));
    ASSERT_FALSE(types.GetTypes().empty());
    for (const auto& type : types.GetTypes()) {
        // The unit type's name is the key of its voice set, widened because the voice tables take
        // UTF-16 names.
        const std::u16string set = WidenBytes(type->m_Name);
        int32_t voiced = 0;
        // Events without a file are allowed. Each file that is named must exist, and a type needs
        // at least one over all its events.
        for (int32_t e = 0; e < cVoiceSoundDB::kEntries; ++e)
            if (const char16_t* file = VoiceSoundDB().GetVoiceFile(set, e)) {
                ++voiced;
                // The table stores bare file names, so the voice folder has to be put in front.
                EXPECT_TRUE(FileExists((std::u16string(kVoiceFolder) + file).c_str())) << type->m_Name << " " << e;
            }
        EXPECT_GT(voiced, 0) << type->m_Name;
        EXPECT_TRUE(RLVoiceSoundDB().GetVoiceFile(set, 0)) << type->m_Name;
    }
    // This set belongs to no unit type, so the loop above does not cover it.
    EXPECT_TRUE(RLVoiceSoundDB().GetVoiceFile(cRLVoiceSoundDB::kOnShipSet, 0));
    for (int32_t n = 1; n <= 10; ++n)
        EXPECT_TRUE(FileExists((u"Audio\\Music\\Drask3Underscore" + WidenBytes(std::to_string(n)) + u".mp3").c_str()))
            << n;
    EXPECT_TRUE(FileExists(u"Audio\\Ambience\\Ambience.mp3"));
    EXPECT_EQ(LoadSoundTableFiles(), 0) << "the default output loads nothing into an engine of its own";
}

}  // namespace
