// Game callbacks bound by scripts and the deferred dialog-call queue.
#include "ShellFixture.h"

#include "interface/PhraseKeywords.h"
#include "render/cCamera.h"
#include "render/gfx_Graphics.h"
#include "render/gfx_Scene.h"
#include "shell/MainLoop.h"

class CallbackTest : public ShellTest
{
protected:
    // Binds a procedure to the event that counts its calls in c<event> and
    // stores its arguments, top first, in e<event>a0, e<event>a1, ...
    void Record(int32_t iEvent, int32_t iArgs)
    {
        const std::string e = std::to_string(iEvent);
        std::string proc = "{ ";
        for (int32_t i = 0; i < iArgs; ++i)
            proc += "/e" + e + "a" + std::to_string(i) + " exch def ";
        proc += "/c" + e + " c" + e + " 1 add def }";
        ASSERT_TRUE(Run("/c" + e + " 0 def " + e + " " + proc + " setgamecallback"));
    }
};

TEST_F(CallbackTest, BoundEventsRunTheirProcedureWithTheArguments)
{
    Record(CB_QUICK_SAVE, 1);
    Record(CB_PURCHASE_MERCENARY, 2);
    const int32_t values[] = {7, 8};
    EXPECT_TRUE(CallGameCallback(CB_PURCHASE_MERCENARY, values, 2));
    EXPECT_TRUE(CallGameCallbackWithText(CB_QUICK_SAVE, u"quicksave", 1));
    EXPECT_EQ(StackAfter("c9 e9a0 e9a1 c22 e22a0"), "1 8 7 1 \"quicksave\"");

    // An unbound event does nothing and pushes nothing.
    Interp()->ClearOperands();
    EXPECT_FALSE(CallGameCallback(CB_GENERIC, values, 2));
    EXPECT_FALSE(CallGameCallbackWithText(CB_LOAD_GAME, u"x", 1));
    EXPECT_EQ(Interp()->OperandCount(), 0);
}

TEST_F(CallbackTest, SetGameCallbackRefusesBadNumbersAndProcedures)
{
    Record(CB_GENERIC, 0);
    // Outside 0..71 nothing is bound.
    ASSERT_TRUE(Run("72 { } setgamecallback -1 { } setgamecallback"));
    EXPECT_FALSE(g_GameCallbackTable.IsBound(CB_LOADING_ERROR_MISSING_CASTLE));
    // A fixed-point or real number is taken as its whole part.
    ASSERT_TRUE(Run("71.9 { } setgamecallback"));
    EXPECT_TRUE(g_GameCallbackTable.IsBound(CB_LOADING_ERROR_MISSING_CASTLE));

    // A name for the number, or no procedure: the error box, nothing bound.
    const int before = platform::win::LastMessageBox().count;
    ASSERT_TRUE(Run("/x { } setgamecallback"));
    EXPECT_EQ(platform::win::LastMessageBox().count, before + 1);
    EXPECT_EQ(platform::win::LastMessageBox().text, "SF_setgamecallback");
    EXPECT_EQ(platform::win::LastMessageBox().caption, " Error");
    EXPECT_FALSE(g_GameCallbackTable.IsBound(CB_MOUSE_HELP));
    Interp()->ClearOperands();
    ASSERT_TRUE(Run("5 setgamecallback"));
    EXPECT_EQ(platform::win::LastMessageBox().count, before + 2);
    EXPECT_FALSE(g_GameCallbackTable.IsBound(CB_WIN_LOSE));
}

TEST_F(CallbackTest, QueueKeepsOneWithdrawQuestionAndHonoursTheFront)
{
    EXPECT_TRUE(QueueDialogCallback(CB_OPEN_WITHDRAW_SURRENDER, nullptr, nullptr, 0, false));
    EXPECT_FALSE(QueueDialogCallback(CB_OPEN_WITHDRAW_SURRENDER, nullptr, nullptr, 0, false));
    EXPECT_TRUE(QueueDialogCallback(CB_OPEN_RL_WITHDRAW_SURRENDER, nullptr, nullptr, 0, false));
    EXPECT_FALSE(QueueDialogCallback(CB_OPEN_RL_WITHDRAW_SURRENDER, nullptr, nullptr, 0, true));
    const int32_t values[] = {1};
    EXPECT_TRUE(QueueDialogCallback(CB_PURCHASE_MERCENARY, nullptr, values, 1, false));
    EXPECT_TRUE(QueueDialogCallback(CB_PURCHASE_MERCENARY, nullptr, values, 1, false));
    EXPECT_TRUE(QueueDialogCallback(CB_ASSIGN_VASSAL, nullptr, values, 1, true));
    QueueMessageBoxCall(u"T_Hello", true, false, nullptr, false);
    ASSERT_EQ(g_DialogCallQueue.Count(), 6u);
    EXPECT_EQ(g_DialogCallQueue.At(0)->m_iEvent, CB_ASSIGN_VASSAL);
    const DialogCallRecord* pBox = g_DialogCallQueue.At(5);
    EXPECT_EQ(pBox->m_iEvent, CB_OK_DIALOG);
    ASSERT_EQ(pBox->m_iArgCount, 3);
    EXPECT_EQ(pBox->m_Args[0].m_Text, u"T_Hello");
    EXPECT_EQ(pBox->m_Args[1].m_iValue, 1);
    EXPECT_EQ(pBox->m_Args[2].m_iValue, 0);
    // A script queues a call without arguments at the back.
    ASSERT_TRUE(Run("21 AddCallbackToDialogQueue 24 AddCallbackToDialogQueue"));
    ASSERT_EQ(g_DialogCallQueue.Count(), 7u);
    EXPECT_EQ(g_DialogCallQueue.At(6)->m_iEvent, CB_OPEN_START_DLG);
    EXPECT_EQ(g_DialogCallQueue.At(6)->m_iArgCount, 0);
}

TEST_F(CallbackTest, RunNextRunsOneCallWithItsKeywordsAndWaitsForAModalDialog)
{
    Record(CB_PURCHASE_MERCENARY, 1);
    Record(CB_OK_DIALOG, 3);
    int32_t keywords[kPhraseKeywordCount] = {};
    keywords[5] = 42;
    const int32_t values[] = {3};
    QueueDialogCallback(CB_PURCHASE_MERCENARY, keywords, values, 1, false);
    QueueMessageBoxCall(u"T_Box", false, true, nullptr, false);
    SetKeywordValue(5, 9);

    DlgItem* pModal = AddDialog(u"Modal_Dlg");
    pModal->SetFlag(DLG_FLAG_MODAL, true);
    m_pDlg->SetCurrentDialog(pModal);
    g_DialogCallQueue.RunNext();
    EXPECT_EQ(g_DialogCallQueue.Count(), 2u);
    m_pDlg->SetCurrentDialog(nullptr);

    g_DialogCallQueue.RunNext();
    EXPECT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(StackAfter("c9 e9a0 c33"), "1 3 0");
    int32_t now[kPhraseKeywordCount];
    SaveKeywordValues(now);
    EXPECT_EQ(now[5], 9);   // restored after the call
    g_DialogCallQueue.RunNext();
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
    EXPECT_EQ(StackAfter("c33 e33a0 e33a1 e33a2"), "1 1 0 \"T_Box\"");
}

// A call queued with keyword values shows them; one queued without shows
// the values in force when it runs.
TEST_F(CallbackTest, ACallQueuedWithoutValuesKeepsTheValuesInForce)
{
    InstallTexts({{u"T_Region_Line", u"region {region_id}"}});
    DlgItem* pText = AddDialog(u"Callback_Text", DLG_KIND_TEXTBOX);
    ASSERT_TRUE(Run(std::to_string(CB_GENERIC) +
                    " { \"T_Region_Line\" \"Callback_Text\" SetItemTextPhrase } setgamecallback"));
    int32_t keywords[kPhraseKeywordCount] = {};
    keywords[5] = 42;
    QueueDialogCallback(CB_GENERIC, keywords, nullptr, 0, false);
    QueueDialogCallback(CB_GENERIC, nullptr, nullptr, 0, false);
    SetKeywordValue(5, 9);
    g_DialogCallQueue.RunNext();
    ASSERT_NE(pText->GetText(), nullptr);
    EXPECT_EQ(std::u16string(pText->GetText()), u"region 42");
    EXPECT_EQ(GetKeywordValue(5), 9);
    g_DialogCallQueue.RunNext();
    EXPECT_EQ(std::u16string(pText->GetText()), u"region 9");
}

// A deferred call waits while the camera turns or the map is dragged.
TEST_F(CallbackTest, RunNextWaitsForTheCameraAndTheMapDrag)
{
    Record(CB_OPEN_START_DLG, 0);
    Scene scene;
    if (!scene.GetCamera())
        scene.Reset();
    ASSERT_NE(scene.GetCamera(), nullptr);
    gGraphics.setCurrentScene(&scene);
    SetCurrentMap(KINGDOM);
    QueueDialogCallback(CB_OPEN_START_DLG, nullptr, nullptr, 0, false);

    scene.GetCamera()->AddGoalYaw(30.0f);   // turning
    g_DialogCallQueue.RunNext();
    EXPECT_EQ(g_DialogCallQueue.Count(), 1u);
    scene.GetCamera()->SetYawStep(0.0f);   // the turn is over; now a drag
    gGame.GetCurrentMap()->m_bSelectionDragActive = true;
    g_DialogCallQueue.RunNext();
    EXPECT_EQ(g_DialogCallQueue.Count(), 1u);
    gGame.GetCurrentMap()->m_bSelectionDragActive = false;
    g_DialogCallQueue.RunNext();
    EXPECT_EQ(g_DialogCallQueue.Count(), 0u);
    EXPECT_EQ(StackAfter("c21"), "1");
    gGraphics.setCurrentScene(nullptr);
}

// The resource-level withdraw question is not queued while the box asks it.
TEST_F(CallbackTest, TheShownWithdrawQuestionIsNotQueuedAgain)
{
    InstallTexts({{u"T_Withdraw_Battle", u"Withdraw?"}, {u"T_Surrender", u"Surrender?"}});
    ASSERT_NE(DlgSys::GetTokenText(u"T_Surrender"), nullptr);
    DlgItem* pBox = AddDialog(u"Gen2Buttons_dlg");
    DlgItem* pText = AddDialog(u"Gen2Buttons_dlg_text", DLG_KIND_TEXTBOX);
    pBox->AddChild(pText);
    m_pDlg->OpenDialog(pBox);
    struct Case
    {
        const char16_t* shown;   // a text key whose text the box shows, or a plain text
        bool queued;
    } cases[] = {{u"T_Withdraw_Battle", false}, {u"T_Surrender", false}, {u"Something else", true}};
    for (const auto& c : cases)
    {
        g_DialogCallQueue.Clear();
        const char16_t* pShown = DlgSys::GetTokenText(c.shown);
        pText->SetText(pShown ? pShown : c.shown, false, false);
        EXPECT_EQ(QueueDialogCallback(CB_OPEN_RL_WITHDRAW_SURRENDER, nullptr, nullptr, 0, false), c.queued);
        // The battle-level question has no such rule.
        EXPECT_TRUE(QueueDialogCallback(CB_OPEN_WITHDRAW_SURRENDER, nullptr, nullptr, 0, false));
    }
}

// Each pass of the main loop runs at most one deferred call.
TEST_F(CallbackTest, TheMainLoopRunsOneDeferredCallPerFrame)
{
    Record(CB_OPEN_START_DLG, 0);
    WNDCLASS wc{0, DefWindowProc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, "ShellTest"};
    RegisterClass(&wc);
    HWND hWnd = CreateWindowEx(0, "ShellTest", "", WS_CAPTION, 0, 0, 320, 240, HWND(), HMENU(), HINSTANCE(), nullptr);
    ASSERT_TRUE(gGraphics.initialize(HINSTANCE(), hWnd, nullptr, true, true, true));
    for (int i = 0; i < 3; ++i)
        QueueDialogCallback(CB_OPEN_START_DLG, nullptr, nullptr, 0, false);
    Render3DEnvironment();
    EXPECT_EQ(g_DialogCallQueue.Count(), 2u);
    Render3DEnvironment();
    EXPECT_EQ(g_DialogCallQueue.Count(), 1u);
    EXPECT_EQ(StackAfter("c21"), "2");
    // No frame runs once the quit flag is set.
    gGame.m_bQuit = true;
    Render3DEnvironment();
    EXPECT_EQ(g_DialogCallQueue.Count(), 1u);
    gGraphics.shutdown();
}
