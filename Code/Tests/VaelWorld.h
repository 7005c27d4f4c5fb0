// The bundled kingdom map "Vael" loaded for a screen test as the game loads
// it: the Granny system, the map object table, the tile sets with their
// textures (their terrain names from the text library), then the staged map
// file with its trees, buildings and border posts. The destructor takes it all
// down again, so the next test starts from nothing.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "core/GSInterpreter.h"
#include "dialog/DlgTokens.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cMapObjectDatabase.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTilesetList.h"
#include "render/cGrannySystem.h"
#include "resource/cServerGame.h"
#include "shell/GameOperatorTable.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"

namespace map_screen
{
class VaelWorld
{
public:
    ~VaelWorld()
    {
        gGame.GetMapList().SetCurrentMap(-1);
        gGame.GetMapList().DeleteMaps();
        GetServerGame().GetResourceLevel().DeleteResourceObjects();
        gGame.GetTilesetList().DeleteAll();
        gGame.GetOverlayTilesetList().DeleteAll();
        for (int32_t kind = 0; kind < 3; ++kind)
        {
            gGame.GetTilesetList().Assign(-1, kind);
            gGame.GetOverlayTilesetList().Assign(-1, kind);
        }
        if (m_bGranny)
            granny.Shutdown();
        g_pGrannySystem = nullptr;
        interp.reset();
        FreeTextLibrary();
    }

    // Call with ASSERT_NO_FATAL_FAILURE; map is the kingdom map afterwards.
    void Load()
    {
        ASSERT_TRUE(granny.Init(0.0f, 0.0f, nullptr, 2));
        m_bGranny = true;
        g_pGrannySystem = &granny;
        cMapObjectDatabase& db = GetMapObjectDatabase();
        db.Clear();
        cMapObjectDatabase::ResetDecorationCounters();
        ASSERT_TRUE(db.LoadTable());
        LoadTextLibraryFile(u"qarv3text.dll");
        interp = CreateGameInterpreter();
        // As in the game: the maps first, then the script that sets them up
        // (tile sets, the kingdom map's tile size), then the map file.
        ASSERT_TRUE(gGame.GetMapList().initialize());
        interp->RunFile(u"tilesets.gs");
        gGame.GetTilesetList().LoadAllTextures();
        gGame.GetOverlayTilesetList().LoadAllTextures();
        cGameGeneralInfo info;
        cSerializeMap load(u"Map\\Resource\\Vael.qxm");
        cChunkOwners owners{&gGame.GetMapList(), &info, nullptr, nullptr};
        owners.pResourceObjects = &GetServerGame().GetResourceLevel();
        load.SetOwners(owners);
        ASSERT_TRUE(load.Load());
        map = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
        ASSERT_NE(map, nullptr);
        ASSERT_EQ(map->GetWidthInTiles(), 64);
        map->GetBorderSystem().RebuildAfterLoad();
    }

    cGrannySystem granny;
    std::unique_ptr<GSInterpreter> interp;  // the game's, with the map's functions
    cKingdomMap* map = nullptr;

private:
    bool m_bGranny = false;
};
}  // namespace map_screen
