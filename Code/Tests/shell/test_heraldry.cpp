// The house colours and the heraldry as scripts and the setup screens use
// them: the colorsystem_ operators and their refusals, packing, the trim that
// keeps similar colours apart, the heraldry_ operators, the noble editor's
// steps, the houses' accessors and when a house's shield is shown.
#include "ShellFixture.h"

#include "core/ByteStream.h"
#include "houses/cColorSystem.h"
#include "houses/cHeraldrySystem.h"
#include "houses/cPlayerList.h"
#include "dialog/DlgListbox.h"
#include "shell/NobleProfiles.h"
#include "shell/Patterns.h"

namespace
{
// Drives the process-wide colour system, heraldry system and player list through script strings
// and direct calls, then compares the records, the script stack or the dialog items. Houses keep
// no arms of their own: a player's accessors read and write the heraldry record of its ID, so
// emptying the player list and resetting the heraldry are separate steps. Since these objects
// outlive a test, the fixture empties them before and after it. Most tests walk a table of cases
// and restore the starting values inside the loop, so that one row cannot lean on the row before.
class HeraldryTest : public ShellTest
{
protected:
    // The base fixture is set up first; the globals are then put into a known empty state,
    // whatever an earlier test left in them.
    void SetUp() override
    {
        ShellTest::SetUp();
        GetColorSystem() = cColorSystem();
        GetHeraldrySystem().ResetAll();
        gGame.m_PlayerList.Clear();
    }
    // Undoes SetUp in reverse, with the base fixture last, so the colours and records set here do
    // not reach the next test.
    void TearDown() override
    {
        gGame.m_PlayerList.Clear();
        GetHeraldrySystem().ResetAll();
        GetColorSystem() = cColorSystem();
        ShellTest::TearDown();
    }
    cColorSystem& Colors() { return GetColorSystem(); }
};

TEST_F(HeraldryTest, ATinctureIsDefinedByItsOperatorAndPacksOpaque)
{
    InstallTexts({{u"T_Color_Gules", u"Gules"}});
    // The operands are index 3, extra value 7, the name's text ID, red, green, blue, and the three
    // similar colours. The ID is looked up among the installed texts, hence "Gules" in the record
    // below.
    ASSERT_TRUE(Run("3 7 \"T_Color_Gules\" 200 16 32 8 9 10 colorsystem_settincturecolor"));
    const cColorRecord& c = *Colors().GetColor(3);
    EXPECT_EQ(c.m_uFlags, cColorSystem::FLAG_DEFINED);
    EXPECT_EQ(c.m_uExtra, 7);
    EXPECT_EQ(std::vector<int>({c.m_uRed, c.m_uGreen, c.m_uBlue}), std::vector<int>({200, 16, 32}));
    EXPECT_EQ(std::vector<int32_t>(c.m_Similar, c.m_Similar + 3), std::vector<int32_t>({8, 9, 10}));
    EXPECT_EQ(U16ToUtf8(c.m_Name), "Gules");
    EXPECT_FALSE(Colors().IsPacked());
    Colors().PackColors();
    EXPECT_TRUE(Colors().IsPacked());
    const uint32_t packed = Colors().GetColor(3)->m_uPacked;
    // Alpha is the top byte, followed by red, green and blue. Shifts bind tighter than &, so
    // packed >> 16 & 0xFF takes the red byte. 200, 16 and 32 are C8, 10 and 20 in hex, giving
    // 0xFFC81020.
    EXPECT_EQ(std::vector<int>({int(packed >> 24), int(packed >> 16 & 0xFF), int(packed >> 8 & 0xFF), int(packed & 0xFF)}),
              std::vector<int>({255, 200, 16, 32}));
    EXPECT_EQ(Colors().GetPackedColor(3), 0xFFC81020u);
    // The field number comes before the colour index: field 0 pushes the name, and field 4 pushes
    // 1 for this defined colour.
    EXPECT_EQ(StackAfter("0 3 colorsystem_getcolordata"), "\"Gules\"");
    EXPECT_EQ(StackAfter("4 3 colorsystem_getcolordata"), "1");
}

TEST_F(HeraldryTest, TheColourOperatorsRefuseIndexesOutsideTheirRecords)
{
    // A refused operator still takes its operands and pushes nothing, so the 5 beneath them is all
    // that stays. Two getcolordata rows name colour 0, which is in range, with 2 and 3 as the
    // field; these push nothing either.
    const struct
    {
        const char* script;
        const char* stack;  // left on a stack that held "5"
    } kCases[] = {
        {"18 0 \"T\" 1 2 3 0 0 0 colorsystem_settincturecolor", "5"},
        {"-1 0 \"T\" 1 2 3 0 0 0 colorsystem_settincturecolor", "5"},
        {"2 \"T\" 1 2 3 colorsystem_settrimcolor", "5"},
        {"-1 \"T\" 1 2 3 colorsystem_settrimcolor", "5"},
        {"0 18 colorsystem_getcolordata", "5"},
        {"2 0 colorsystem_getcolordata", "5"},
        {"3 0 colorsystem_getcolordata", "5"},
        {"0 2 colorsystem_gettrimcolordata", "5"},
        {"1 -3 colorsystem_gettrimcolordata", "5"},
    };
    for (const auto& c : kCases)
    {
        EXPECT_EQ(StackAfter(std::string("5 ") + c.script), c.stack) << c.script;
        // All records are checked, not just a neighbour, so a refused index that landed in another
        // record would show up.
        for (int32_t i = 0; i < cColorSystem::kColorCount; ++i)
            EXPECT_EQ(Colors().GetColor(i)->m_uFlags, 0) << c.script;
        EXPECT_EQ(Colors().GetTrim(0)->m_uFlags | Colors().GetTrim(1)->m_uFlags, 0) << c.script;
    }
    // A trim of the two is defined.
    ASSERT_TRUE(Run("1 \"T_Trim_Gold\" 230 184 56 colorsystem_settrimcolor"));
    EXPECT_EQ(Colors().GetTrim(1)->m_uFlags, cColorSystem::FLAG_DEFINED);
    EXPECT_EQ(Colors().GetTrim(1)->m_uGreen, 184);
    EXPECT_EQ(StackAfter("4 1 colorsystem_gettrimcolordata"), "1");
}

TEST_F(HeraldryTest, ClearingForgetsTheMarksButNotTheDefinitions)
{
    // Sets the low four bits, the defined bit among them, so that the clear has marks to remove
    // and a definition to keep.
    for (int32_t i = 0; i < cColorSystem::kColorCount; ++i)
        *Colors().Flags(i) = 0x0F;
    Colors().GetTrim(0)->m_uFlags = 0x05;
    // The clear takes no operands; the three numbers belong to the second operator, which stores
    // them in order as the neutral tint.
    ASSERT_TRUE(Run("colorsystem_clear 10 20 30 colorsystem_SetEmptyParcelColors"));
    for (int32_t i = 0; i < cColorSystem::kColorCount; ++i)
        EXPECT_EQ(*Colors().Flags(i), cColorSystem::FLAG_DEFINED);
    // The clear works on the colours; a trim's flags stay as they were, even bits other than the
    // defined one.
    EXPECT_EQ(Colors().GetTrim(0)->m_uFlags, 0x05);
    EXPECT_EQ(std::vector<int32_t>(Colors().m_NeutralTint, Colors().m_NeutralTint + 3),
              std::vector<int32_t>({10, 20, 30}));
}

// PickTrim goes through the similar colours in their stored order, stops at the first one marked
// taken, and looks for the house bearing it. Trim 0 there gives 1, any other trim tried here gives
// 0, and with no taken colour or no bearer the result is 0.
TEST_F(HeraldryTest, TheTrimKeepsAColourApartFromTheSimilarColoursHousesBear)
{
    // Colour 0 is like 1, 2 and 3.
    cColorRecord& colour = *Colors().GetColor(0);
    colour.m_Similar[0] = 1, colour.m_Similar[1] = 2, colour.m_Similar[2] = 3;
    cPlayer* pA = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    cPlayer* pB = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    // In the row where the first taken colour decides, 2 comes before 3 in the list. House B bears
    // 2 with trim 0, so the answer is 1; had colour 3 decided, borne by A with trim 1, it would be
    // 0. The row with nothing taken shows that bearing a similar colour does not count without the
    // mark.
    const struct
    {
        const char* what;
        int32_t colourA, trimA, colourB, trimB;
        uint8_t taken2, taken3;
        int32_t trim;
    } kCases[] = {
        {"a similar colour borne with gold", 2, 1, 5, 0, 1, 0, 0},
        {"a similar colour borne with silver", 2, 0, 5, 1, 1, 0, 1},
        {"a similar colour borne with trim 2", 3, 2, 5, 0, 0, 1, 0},
        {"no similar colour taken", 2, 0, 3, 0, 0, 0, 0},
        {"the first taken similar colour decides", 3, 1, 2, 0, 1, 1, 1},
        {"taken but borne by no house", 7, 0, 8, 0, 1, 1, 0},
    };
    for (const auto& c : kCases)
    {
        // Marks add up across calls, so without this a colour taken in one row would still be
        // taken in the next.
        Colors().ClearMarks();
        if (c.taken2)
            Colors().MarkTaken(2);
        if (c.taken3)
            Colors().MarkTaken(3);
        pA->SetColorIndex(c.colourA), pA->SetHeraldryTrim(c.trimA);
        pB->SetColorIndex(c.colourB), pB->SetHeraldryTrim(c.trimB);
        EXPECT_EQ(Colors().PickTrim(&colour), c.trim) << c.what;
    }
    EXPECT_EQ(Colors().PickTrim(nullptr), -1);
}

TEST_F(HeraldryTest, HeraldrySetDataStoresTheSpriteFilesAndTheShieldSize)
{
    cHeraldrySystem& h = GetHeraldrySystem();
    h.m_SpriteFiles[0] = u"old0", h.m_SpriteFiles[1] = u"old1";
    h.m_iShieldSize = 64;
    // The last operand picks what is set: 0 a sprite file, with its index before it, and 1 the
    // shield size. File index 2, a number in place of a file name and a string in place of a size
    // leave all three values alone.
    const struct
    {
        const char* script;
        const char* file0;
        const char* file1;
        int32_t size;
    } kCases[] = {
        {"\"back.gr2\" 0 0 heraldry_setdata", "back.gr2", "old1", 64},
        {"\"field.gr2\" 1 0 heraldry_setdata", "old0", "field.gr2", 64},
        {"\"other.gr2\" 2 0 heraldry_setdata", "old0", "old1", 64},
        {"128 1 heraldry_setdata", "old0", "old1", 128},
        {"7 0 0 heraldry_setdata", "old0", "old1", 64},
        {"\"x\" 1 heraldry_setdata", "old0", "old1", 64},
    };
    for (const auto& c : kCases)
    {
        h.m_SpriteFiles[0] = u"old0", h.m_SpriteFiles[1] = u"old1", h.m_iShieldSize = 64;
        // The result is not checked, as the table mixes accepted and refused operands; the stored
        // values tell them apart.
        Run(c.script);
        EXPECT_EQ(U16ToUtf8(h.m_SpriteFiles[0]), c.file0) << c.script;
        EXPECT_EQ(U16ToUtf8(h.m_SpriteFiles[1]), c.file1) << c.script;
        EXPECT_EQ(h.m_iShieldSize, c.size) << c.script;
    }
}

TEST_F(HeraldryTest, TheNobleEditorStepsRoundAndClampsItsChoices)
{
    AddDialog(u"NobleInfo_Editor_Dlg")->SetFlag(DLG_FLAG_OPEN, true);
    for (const char16_t* pBox : {u"HeraldryColorTextbox", u"HeraldryTrimTextbox", u"HeraldryPatternTextbox"})
        AddDialog(pBox, DLG_KIND_TEXTBOX);
    InstallTexts({{u"T_Color_Vert", u"Vert"}});
    // Colour 7 and pattern 39 get names because they are the highest choices, where the rows that
    // check a text box end up.
    Run("7 0 \"T_Color_Vert\" 1 2 3 0 0 0 colorsystem_settincturecolor");
    GetPatternSystem().GetEntry(39)->m_DisplayText = u"Chief Indented";
    cNobleInfo& noble = gNobleList.m_Working;
    // Kind 0 is the colour, 1 the trim and 2 the pattern. A relative step wraps round: colour 1 -
    // 3 = -2 becomes 6 of 8, and pattern 10 + 45 = 55 becomes 15 of 40. An absolute value is
    // clamped instead: colour 9 becomes 7 and -4 becomes 0.
    const struct
    {
        int32_t kind, value;
        bool relative;
        int32_t before, after;
        const char16_t* box;
        const char* text;
    } kCases[] = {
        {2, -1, true, 0, 39, u"HeraldryPatternTextbox", "Chief Indented"},
        {2, 1, true, 39, 0, nullptr, nullptr},
        {0, 9, false, 0, 7, u"HeraldryColorTextbox", "Vert"},
        {0, -4, false, 5, 0, nullptr, nullptr},
        {0, 1, true, 7, 0, nullptr, nullptr},
        {0, -3, true, 1, 6, nullptr, nullptr},
        {1, 1, true, 1, 0, nullptr, nullptr},
        {1, 5, false, 0, 1, nullptr, nullptr},
        {2, 45, true, 10, 15, nullptr, nullptr},
    };
    for (const auto& c : kCases)
    {
        int32_t* fields[3] = {&noble.m_iColor, &noble.m_iTrim, &noble.m_iPattern};
        *fields[c.kind] = c.before;
        // Cleared for each row, so the 1 expected below must come from this row's step, including
        // a step that clamps.
        noble.m_bChanged = 0;
        Run(std::to_string(c.kind) + " " + std::to_string(c.value) + (c.relative ? " 1" : " 0") +
            " NobleEditorChangeHeraldryInfo");
        EXPECT_EQ(*fields[c.kind], c.after) << c.kind << " " << c.value;
        EXPECT_EQ(noble.m_bChanged, 1);
        if (c.box)
        {
            EXPECT_EQ(U16ToUtf8(m_pDlg->FindItem(c.box, false)->GetText()), c.text);
        }
    }
    // Another kind changes nothing.
    noble.m_bChanged = 0;
    Run("3 1 1 NobleEditorChangeHeraldryInfo");
    EXPECT_EQ(noble.m_bChanged, 0);
}

TEST_F(HeraldryTest, AHousesHeraldryLivesInTheRecordOfItsPlayerId)
{
    // Takes ID 0, so the house under test gets ID 1 and a record lookup that ignored the ID would
    // be noticed.
    gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    cPlayer* pHouse = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    // -1 stands for a choice not made yet; 0 is a real colour, trim and pattern.
    EXPECT_EQ(pHouse->GetColorIndex(), -1);
    EXPECT_FALSE(pHouse->HasCompleteHeraldry());
    pHouse->SetColorIndex(12);
    pHouse->SetHeraldryTrim(1);
    pHouse->SetHeraldryPattern(39);
    const cHouseHeraldry& record = *GetHeraldrySystem().GetHouseHeraldry(1);
    EXPECT_EQ(std::vector<int32_t>({record.m_iColor, record.m_iTrim, record.m_iPattern}),
              std::vector<int32_t>({12, 1, 39}));
    EXPECT_TRUE(pHouse->HasValidColor() && pHouse->HasColorIndex(12) && pHouse->HasHeraldryPattern(39));
    EXPECT_TRUE(pHouse->HasCompleteHeraldry());
    EXPECT_EQ(GetHeraldrySystem().GetHouseHeraldry(16), nullptr);
    EXPECT_EQ(GetHeraldrySystem().GetHouseHeraldry(-1), nullptr);

    // Saved as three fields; a short record is refused.
    cByteWriter w;
    record.Save(w);
    cHouseHeraldry copy;
    cByteReader r(w.Data(), w.Size());
    ASSERT_TRUE(copy.Load(r));
    EXPECT_EQ(std::vector<int32_t>({copy.m_iColor, copy.m_iTrim, copy.m_iPattern}),
              std::vector<int32_t>({12, 1, 39}));
    // Eight bytes have room for two 32-bit values, so the read fails at the third field.
    cByteReader shortRecord(w.Data(), 8);
    EXPECT_FALSE(copy.Load(shortRecord));

    // Resets the records while the house stays in the list; its accessors then read -1, which
    // shows that it holds no copy.
    ASSERT_TRUE(Run("heraldry_reset"));
    EXPECT_EQ(pHouse->GetColorIndex(), -1);
    EXPECT_EQ(pHouse->GetHeraldryTrim(), -1);
    EXPECT_EQ(pHouse->GetHeraldryPattern(), -1);
}

// A house added to a slot another house held starts without that house's arms.
TEST_F(HeraldryTest, AHouseAddedToAFreedSlotStartsWithoutHeraldry)
{
    cPlayer* pOld = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    pOld->SetColorIndex(4);
    pOld->SetHeraldryTrim(1);
    pOld->SetHeraldryPattern(7);
    gGame.m_PlayerList.Clear();
    cPlayer* pNew = gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    // The new house must have the old one's ID, or the checks below would read a record that was
    // never filled.
    ASSERT_EQ(pNew->GetPlayerId(), 0);
    EXPECT_EQ(pNew->GetColorIndex(), -1);
    EXPECT_EQ(pNew->GetHeraldryTrim(), -1);
    EXPECT_EQ(pNew->GetHeraldryPattern(), -1);
}

TEST_F(HeraldryTest, AShieldIsShownOnlyForAHouseAndAChosenCampaign)
{
    gGame.m_PlayerList.GetPlayer(gGame.m_PlayerList.Add());
    DlgItem* pMarker = AddDialog(u"Player_Setup_Heraldry0");
    DlgItem* pCampaigns = AddDialog(u"Player_setup_CampaignPanel");
    auto* pList = static_cast<DlgListbox*>(AddDialog(u"Player_Setup_CampaignSubListbox", DLG_KIND_LISTBOX));
    pList->AddItem(u"The March", 0, true);
    DlgItem* pSaves = AddDialog(u"Player_setup_SaveGamePanel");
    // An open saved-games panel hides the shield even for a real house, and an open campaign panel
    // hides it until a list entry is selected. With both closed, the house's existence decides.
    const struct
    {
        const char* what;
        int32_t player;
        bool campaigns, chosen, saves;
        bool shown;
    } kCases[] = {
        {"a house", 0, false, false, false, true},
        {"no house of the ID", 1, false, false, false, false},
        {"not a player ID", -1, false, false, false, false},
        {"the campaigns without a choice", 0, true, false, false, false},
        {"a chosen campaign", 0, true, true, false, true},
        {"the saved games", 0, false, false, true, false},
    };
    for (const auto& c : kCases)
    {
        pCampaigns->SetFlag(DLG_FLAG_OPEN, c.campaigns);
        if (c.chosen)
            pList->SelectItem(0);
        else
            pList->ClearSelection();
        pSaves->SetFlag(DLG_FLAG_OPEN, c.saves);
        // Starts the marker at the opposite of the expected state, so an operator that did nothing
        // would fail every row.
        pMarker->SetVisible(!c.shown);
        // The marker's user value is the player ID whose shield it shows; the list holds just
        // house 0.
        pMarker->SetUserValue(c.player);
        ASSERT_TRUE(Run("\"Player_Setup_Heraldry0\" heraldry_updateplayerheraldry"));
        EXPECT_EQ(pMarker->IsVisible(), c.shown) << c.what;
    }
    // An empty or unknown item name does nothing.
    pMarker->SetVisible(true);
    // No house has ID 5, so an update that reached this marker by mistake would hide it.
    pMarker->SetUserValue(5);
    ASSERT_TRUE(Run("\"\" heraldry_updateplayerheraldry \"Nothing\" heraldry_updateplayerheraldry"));
    EXPECT_TRUE(pMarker->IsVisible());
}
}  // namespace
