// mkpreview: writes the house preview of resource scenarios, headless, with the
// game's own overview code, as the scenario editor's save writes it:
//
//   mkpreview FOLDER SCENARIO...
//
// FOLDER is an installation folder holding the scenario "Scenarios\SCENARIO.txt",
// its kingdom map (built before, by mapimport) and the text library. Each
// scenario's map is loaded, the scenario read onto it and its houses given
// their starting regions; then "Scenarios\PreviewMaps\SCENARIO.tga" is written
// in the same folder: one pixel per tile, a tile of a region held by house h
// holding h + 10, the start points of the houses a player may take in the red
// byte, the parcel borders drawn in. The setup screens colour it with the
// houses' colours and place the houses' shields on it. Exit code 0 on success,
// 1 when a scenario or its map cannot be read or its picture written, 2 for a
// wrong command line.
#include <cstdio>
#include <string>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "core/WideFormat.h"
#include "dialog/DlgTokens.h"
#include "editors/cMapEditor.h"
#include "houses/cPlayerList.h"
#include "maps/cOverviewMap.h"
#include "platform/d3d/D3DControl.h"
#include "platform/win/WinApi.h"
#include "platform/win/WinControl.h"
#include "render/gfx_Graphics.h"
#include "scenario/cScenarioInfo.h"
#include "shell/GameOperatorTable.h"
#include "shell/util_Game.h"

namespace
{
LRESULT WindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

// The graphics on the null device of a window of its own: the preview is
// painted into a texture of the material manager, which writes the file.
bool StartGraphics()
{
    platform::d3d::SelectBackend(platform::d3d::Backend::Null);
    WNDCLASS wc{0, WindowProc, 0, 0, HINSTANCE(), HICON(), HCURSOR(), HBRUSH(), nullptr, "mkpreview"};
    RegisterClass(&wc);
    HWND hWnd = CreateWindowEx(0, "mkpreview", "", WS_CAPTION, 0, 0, 64, 64, HWND(), HMENU(), HINSTANCE(), nullptr);
    return hWnd && gGraphics.initialize(HINSTANCE(), hWnd, nullptr, true, true, true);
}

// The preview of one scenario; false with a line on stderr when it cannot be made.
bool WritePreview(const std::u16string& scenario)
{
    const std::string name = U16ToUtf8(scenario);
    cMapEditor& editor = GetMapEditor();
    // The scenario's map first (its name is in the scenario), then the
    // scenario again onto that map.
    gGame.m_uFlags |= GAME_FLAG_LOAD_SCENARIO_INFO_ONLY;
    const bool bNamed = editor.LoadScenario(scenario.c_str());
    gGame.m_uFlags &= ~uint32_t(GAME_FLAG_LOAD_SCENARIO_INFO_ONLY);
    if (!bNamed || gScenarioType == eScenarioType_Battle)
    {
        std::fprintf(stderr, "mkpreview: %s: not a resource scenario that can be read\n", name.c_str());
        return false;
    }
    gGame.GetMapList().SetCurrentMap(KINGDOM);
    gGame.LoadMapFile(WFormat(u"Map\\Resource\\%s", gScenarioMapName).c_str(), true);
    cBaseMap* pMap = gGame.GetKingdomMap();
    if (!pMap || pMap->GetWidthInTiles() < 1 || !editor.LoadScenario(scenario.c_str()))
    {
        std::fprintf(stderr, "mkpreview: %s: its map or the scenario cannot be read\n", name.c_str());
        return false;
    }
    gGame.m_PlayerList.ApplyStartingOwnership();
    gGame.RefreshKingdomMapAfterLoad();
    cOverviewMap* pOverview = pMap->GetOverviewMap();
    pOverview->UpdateColours();
    cFileSystem::MakeDirectory(u"Scenarios\\PreviewMaps");
    const std::u16string file = WFormat(kScenarioPreviewFormat, scenario.c_str());
    if (!pOverview->SavePreviewImage(file.c_str(), false))
    {
        std::fprintf(stderr, "mkpreview: %s: the preview cannot be written\n", name.c_str());
        return false;
    }
    std::fprintf(stderr, "mkpreview: %s: %dx%d preview, %d houses\n", name.c_str(), pMap->GetWidthInTiles(),
                 pMap->GetHeightInTiles(), gGame.GetPlayerCount());
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: mkpreview FOLDER SCENARIO...\n  writes FOLDER/Scenarios/PreviewMaps/SCENARIO.tga\n");
        return 2;
    }
    platform::win::SetHeadless(true);
    cFileSystem::SetInstallFolder(argv[1]);
    cFileSystem::SetUserFolder(argv[1]);
    BuildStartupTables();
    // The tile set's terrain types are text keys: their colours paint the
    // land no house holds.
    LoadTextLibraryFile(u"qarv3text.dll");
    int code = 1;
    if (!StartGraphics())
        std::fprintf(stderr, "mkpreview: no graphics device\n");
    else if (gGame.GetMapList().initialize())
    {
        std::unique_ptr<GSInterpreter> pInterp = CreateGameInterpreter();
        pInterp->RunFile(u"tilesets.gs");
        code = 0;
        for (int i = 2; i < argc; ++i)
            if (!WritePreview(Utf8ToU16(argv[i])))
                code = 1;
        gGame.GetMapList().DeleteMaps();
    }
    FreeExitTables();
    return code;
}
