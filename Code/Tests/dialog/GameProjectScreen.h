// A screen test of the game's own dialog project: the staged pictures,
// project and texts (and any further staged files) in the installation, the
// game's script operators on an interpreter, a dialog manager that loads the
// project, and a frame drawn by its frame pass.
#pragma once

#include "DialogScreen.h"

#include <initializer_list>

#include "dialog/DlgSys.h"
#include "dialog/DlgTokens.h"
#include "shell/GameOperatorTable.h"

class GameProjectScreenTest : public DialogScreenTest
{
protected:
    using DialogScreenTest::DialogScreenTest;

    void TearDown() override
    {
        g_pDlgSys = m_pBefore;
        m_pDlg.reset();
        FreeTextLibrary();
        ClearTokenTable();
        m_pGameInterp.reset();
        DialogScreenTest::TearDown();
    }

    // The staged pictures, project and texts, and the further files named.
    void InstallStage(std::initializer_list<const char*> further = {})
    {
        const std::filesystem::path stage = std::filesystem::path(GAME_BINARY_DIR) / "stage";
        for (const char* folder : {"Interface", "graphics"})
            std::filesystem::copy(stage / folder, m_Install / folder, std::filesystem::copy_options::recursive);
        for (const char* file : {"qarv3.idp", "qarv3text.dll", "stringtable.xfr"})
            std::filesystem::copy_file(stage / file, m_Install / file);
        for (const char* file : further)
            std::filesystem::copy_file(stage / file, m_Install / file);
        cFileSystem::InvalidateCache();
    }

    // The dialog manager on the game's operators, the project loaded; the
    // texts too.
    bool OpenProject()
    {
        m_pGameInterp = std::make_unique<GSInterpreter>(GetGameOperatorTable(), GetGameConstantTable(), 0, 0,
                                                        GS_NAME_CAPACITY);
        m_pDlg = std::make_unique<DlgSys>(m_pGameInterp.get(), nullptr,
                                          SIZE{DlgSys::kDesignWidth, DlgSys::kDesignHeight});
        m_pBefore = g_pDlgSys;
        g_pDlgSys = m_pDlg.get();
        if (!m_pDlg->LoadProject(u"qarv3.idp"))
            return false;
        LoadTextLibraryFile(u"qarv3text.dll");
        return true;
    }

    void Frame(gl_screen::Image* pFrame)
    {
        BeginFrame();
        m_pDlg->UpdateFrame();
        EXPECT_TRUE(m_pDlg->Draw());
        EndFrame(pFrame);
    }

    std::unique_ptr<GSInterpreter> m_pGameInterp;
    std::unique_ptr<DlgSys> m_pDlg;
    DlgSys* m_pBefore = nullptr;
};
