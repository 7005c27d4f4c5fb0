// The bundled kingdom map "Vael" loaded as the game loads it: the Granny
// system, the map object table, the tile sets with their textures (their
// terrain names from the text library), then the staged map file with its
// trees, buildings and border posts. The destructor takes it all down again.
// No test framework here: the screen tests and the benchmarks both use it.
#pragma once

#include <memory>

#include "core/GSInterpreter.h"
#include "dialog/DlgTokens.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cMapObjectDatabase.h"
#include "maps/cOverlayTileset.h"
#include "maps/cTilesetList.h"
#include "net/cMessageSystem.h"
#include "render/cGrannySystem.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceLevel.h"
#include "shell/GameOperatorTable.h"
#include "shell/cSerializeGame.h"
#include "shell/util_Game.h"

namespace map_screen
{
class VaelMap
{
public:
    ~VaelMap()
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

    // Null when the map is loaded (map is the kingdom map then), else the
    // step that failed.
    const char* LoadMap()
    {
        if (!granny.Init(0.0f, 0.0f, nullptr, 2))
            return "the Granny system did not start";
        m_bGranny = true;
        g_pGrannySystem = &granny;
        cMapObjectDatabase& db = GetMapObjectDatabase();
        db.Clear();
        cMapObjectDatabase::ResetDecorationCounters();
        if (!db.LoadTable())
            return "no map object table";
        LoadTextLibraryFile(u"qarv3text.dll");
        interp = CreateGameInterpreter();
        // As in the game: the maps first, then the script that sets them up
        // (tile sets, the kingdom map's tile size), then the map file.
        if (!gGame.GetMapList().initialize())
            return "the map list did not start";
        interp->RunFile(u"tilesets.gs");
        gGame.GetTilesetList().LoadAllTextures();
        gGame.GetOverlayTilesetList().LoadAllTextures();
        cGameGeneralInfo info;
        cSerializeMap load(u"Map\\Resource\\Vael.qxm");
        cChunkOwners owners{&gGame.GetMapList(), &info, nullptr, nullptr};
        owners.pResourceObjects = &GetServerGame().GetResourceLevel();
        load.SetOwners(owners);
        if (!load.Load())
            return "the map file did not load";
        map = static_cast<cKingdomMap*>(gGame.GetKingdomMap());
        if (!map)
            return "no kingdom map";
        if (map->GetWidthInTiles() != 64)
            return "the kingdom map is not 64 tiles wide";
        map->GetBorderSystem().RebuildAfterLoad();
        return nullptr;
    }

    // A field army of the owner standing at the world point, announced as the
    // server announces a new army (the client game makes its object).
    static cServerResourceArmy* AnnounceArmy(int32_t owner, const float at[3])
    {
        cServerResourceArmy* army = GetServerGame().GetResourceLevel().m_Armies.ServerCreateArmy(at);
        army->GetArmyData().m_iOwnerPlayerId = owner;
        army->GetArmyData().PlaceAt(at);
        army->GetArmyData().ResetMoveTarget();
        gGame.GetMessageSystem()->GameServerMessageCreateArmy(army->GetID(), owner, at);
        return army;
    }

    cGrannySystem granny;
    std::unique_ptr<GSInterpreter> interp;  // the game's, with the map's functions
    cKingdomMap* map = nullptr;

private:
    bool m_bGranny = false;
};
}  // namespace map_screen
