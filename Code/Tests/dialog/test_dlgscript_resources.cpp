// Sounds, movies and text dictionaries as interface resources: the kinds the
// registry makes, the sound procedure scripts set, the player each open item
// keeps, and a text dictionary's stay on the dictionary stack.
#include "core/OsLayer.h"
#include "dialog/DialogFixture.h"
#include "dialog/ResMovie.h"
#include "dialog/ResSound.h"
#include "dialog/ResSys.h"
#include "dialog/ResTextdict.h"

#include <fstream>

class DlgResourceKindTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        OsChangeDirectory(u"\\");   // relative paths from the installation folder
    }
    void TearDown() override
    {
        ResSound::SetSoundProcedure(GSObject());
        DialogTest::TearDown();
    }

    void WriteFile(const char* pName, const char* pText)
    {
        std::ofstream(m_Folder + "/" + pName) << pText;
        cFileSystem::InvalidateCache();
    }

    // The player the item's record of the resource holds.
    static ResPlayer* PlayerOf(ResItem* pResource, DlgItem* pItem)
    {
        const ResUser* pRecord = pResource->FindUser(pItem);
        return pRecord ? pRecord->m_pPlayer : nullptr;
    }
};

TEST_F(DlgResourceKindTest, TheRegistryMakesEachKindByTypeOrExtension)
{
    struct Case
    {
        const char16_t* path;
        int32_t type;
        int32_t made;   // -1: none
    } const cases[] = {
        {u"Sounds\\Click.wav", -1, ResItem::RES_SOUND},  {u"Movies\\Intro.avi", -1, ResItem::RES_MOVIE},
        {u"Texts\\Words.gs", ResItem::RES_TEXTDICT, ResItem::RES_TEXTDICT},
        {u"Fonts\\Small.gs", -1, ResItem::RES_FONT},      {u"Other.wav", ResItem::RES_MOVIE, ResItem::RES_MOVIE},
        {u"Walk.imp", -1, -1},                            {u"Walk.xyz", -1, -1},
        {u"Six.wav", 6, -1},
    };
    for (const Case& c : cases)
    {
        const ResItem* pResource = m_pDlg->CreateResource(c.path, c.type);
        ASSERT_EQ(pResource != nullptr, c.made >= 0) << U16ToUtf8(c.path);
        if (pResource)
        {
            EXPECT_EQ(pResource->GetType(), c.made) << U16ToUtf8(c.path);
        }
    }
    const ResItem* pMovie = m_pDlg->FindResource(u"Intro");
    ASSERT_NE(pMovie, nullptr);
    EXPECT_TRUE(pMovie->IsMovie());
    EXPECT_TRUE(pMovie->IsGraphic());
    EXPECT_EQ(static_cast<const ResGraphic*>(pMovie)->GetSize().cx, 0);
    EXPECT_FALSE(m_pDlg->FindResource(u"Click")->IsGraphic());
}

TEST_F(DlgResourceKindTest, ASoundPlaysThroughTheScriptsProcedureAndEachOpenItemHasItsPlayer)
{
    ResItem* pSound = m_pDlg->CreateResource(u"Sounds\\Click.WAV", -1);
    ASSERT_NE(pSound, nullptr);
    DlgItem* pMain = Panel(u"Main", RECT{0, 0, 400, 300});
    DlgItem* pA = Item(DLG_KIND_BUTTON, u"A", RECT{10, 10, 100, 40}, pMain);
    DlgItem* pB = Panel(u"B", RECT{500, 10, 600, 40});
    ASSERT_TRUE(m_pDlg->AssignResource(pA, u"Click"));
    ASSERT_TRUE(m_pDlg->AssignResource(pB, u"Click"));
    EXPECT_EQ(PlayerOf(pSound, pA), nullptr) << "players come with the open state";

    // Before a procedure is set nothing is played and nothing is reported.
    pA->PlaySound(pSound);
    EXPECT_TRUE(Events().empty());
    EXPECT_TRUE(m_Errors.empty());

    ASSERT_TRUE(Run("{ note } Dlg_SetSoundCallback"));
    pA->PlaySound(pSound);
    EXPECT_EQ(Events(), std::vector<std::string>{"sounds\\click.wav"});
    EXPECT_EQ(Stack(), "");

    // Two open items get a player each; closing one leaves the other's.
    m_pDlg->OpenDialog(pMain);
    m_pDlg->OpenDialog(pB);
    ResPlayer* pPlayerA = PlayerOf(pSound, pA);
    ASSERT_NE(pPlayerA, nullptr);
    ASSERT_NE(PlayerOf(pSound, pB), nullptr);
    EXPECT_NE(pPlayerA, PlayerOf(pSound, pB));
    EXPECT_EQ(pPlayerA->GetResource(), pSound);
    m_pDlg->CloseDialog(pMain, true);
    EXPECT_EQ(PlayerOf(pSound, pA), nullptr);
    EXPECT_NE(PlayerOf(pSound, pB), nullptr);
    // Detaching gives the record, and its player, back.
    m_pDlg->DetachResource(pB, u"Click");
    EXPECT_EQ(pSound->FindUser(pB), nullptr);
    EXPECT_FALSE(static_cast<ResSound*>(pSound)->HasBuffer()) << "no sound device, no buffer";
}

TEST_F(DlgResourceKindTest, AMovieWithoutMaterialsDrawsNothing)
{
    ResItem* pMovie = m_pDlg->CreateResource(u"Intro.avi", -1);
    DlgItem* pPanel = Panel(u"Screen", RECT{0, 0, 200, 100});
    ASSERT_TRUE(m_pDlg->AssignResource(pPanel, u"Intro"));
    const RECT rect{0, 0, 200, 100};
    EXPECT_FALSE(pMovie->Draw(pPanel, &rect, true)) << "no player while closed";
    m_pDlg->OpenDialog(pPanel);
    EXPECT_NE(PlayerOf(pMovie, pPanel), nullptr);
    EXPECT_FALSE(pMovie->Load());
    EXPECT_FALSE(pMovie->Draw(pPanel, &rect, true));
    EXPECT_FALSE(pMovie->DrawCentered(pPanel, nullptr, true));
    m_pDlg->CloseDialog(pPanel, true);
    EXPECT_EQ(PlayerOf(pMovie, pPanel), nullptr);
}

TEST_F(DlgResourceKindTest, ATextDictionaryStaysOnTheDictionaryStackWhileLoaded)
{
    WriteFile("words.gs", "10 dict begin /greeting \"hello\" def");
    WriteFile("nothing.gs", "/unused 1 def");
    auto* pWords = static_cast<ResTextdict*>(m_pDlg->CreateResource(u"words.gs", ResItem::RES_TEXTDICT));
    auto* pNothing = static_cast<ResTextdict*>(m_pDlg->CreateResource(u"nothing.gs", ResItem::RES_TEXTDICT));
    ASSERT_NE(pWords, nullptr);
    ASSERT_NE(pNothing, nullptr);
    const int32_t iDepth = m_pInterp->DictStackCount();

    // Loaded twice with an unload in between: exactly one copy on the stack.
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_TRUE(pWords->Load()) << (m_Errors.empty() ? "" : m_Errors.front());
        EXPECT_EQ(m_pInterp->DictStackCount(), iDepth + 1);
        EXPECT_EQ(pWords->GetDictionary(), m_pInterp->CurrentDict());
        Run("greeting");
        EXPECT_EQ(Stack(), "\"hello\"");
        m_pInterp->ClearOperands();
        ASSERT_TRUE(pWords->Unload());
        EXPECT_EQ(m_pInterp->DictStackCount(), iDepth);
        EXPECT_EQ(Stack(), "") << "an unload leaves no operand behind";
    }
    EXPECT_FALSE(pWords->Unload()) << "nothing stored";

    // Loading again replaces the dictionary it had, wherever it stands.
    ASSERT_TRUE(pWords->Load());
    Run("5 dict begin");
    ASSERT_TRUE(pWords->Load());
    EXPECT_EQ(m_pInterp->DictStackCount(), iDepth + 2);
    ASSERT_TRUE(pWords->Unload());
    EXPECT_EQ(m_pInterp->DictStackCount(), iDepth + 1);

    // A file that leaves no new dictionary on top keeps the resource empty.
    EXPECT_FALSE(pNothing->Load());
    EXPECT_EQ(pNothing->GetDictionary().Code(), GS_NULL);
    EXPECT_FALSE(pNothing->Unload());
}
