/*
 * Implements the script operators that build, import, export, view and debug the game's maps and
 * open the kingdom and battle panels. Each operator takes its operands from the interpreter's
 * stack, where the last one written lies on top, so the pops run in the reverse of the script's
 * order. It then looks up its map, by index or as the current one, and passes the work on; without
 * such a map it mostly does nothing. A bad operand ends the operator with a message box. The table
 * at the end ties the script names to the functions.
 */
#include "maps/MapOperatorFunctions.h"

#include <cstdlib>
#include <string>

#include "core/CrtRand.h"
#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "core/RandomGenerator.h"
#include "maps/cKingdomMap.h"
#include "maps/cMapList.h"
#include "maps/cOverviewMap.h"
#include "maps/cTileset.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "render/BaseMouseCursor.h"
#include "render/gfx_Graphics.h"
#include "render/ter_BaseScene.h"
#include "shell/util_Game.h"
#include "interface/cPoliticalLevelInterface.h"

namespace
{
constexpr const char16_t* kCaption = u" Error";
constexpr const char16_t* kPlainCaption = u"Error";

// One operand in its number forms; false after the interpreter's error.
bool MapOpPopNumber(GSInterpreter* p, int32_t& i, float& f)
{
    // The count is checked first so that an empty stack is told apart from an operand of the wrong
    // type, which raises error 14 below. In both cases the outputs must not be used.
    if (p->OperandCount() < 1)
    {
        p->PopObject();  // raises the underflow
        return false;
    }
    int32_t fixed = 0;
    if (GSObject::ToNumbers(p->PopObject(), i, fixed, f))
        return true;
    p->RaiseErrorCode(14);
    return false;
}

// Takes the integer form of any operand that ToNumbers can convert, so a script may also pass a
// real number here.
bool PopInt(GSInterpreter* p, int32_t& i)
{
    float f;
    return MapOpPopNumber(p, i, f);
}

bool PopFloat(GSInterpreter* p, float& f)
{
    int32_t i;
    return MapOpPopNumber(p, i, f);
}

// Unlike the numbers, a text is not converted: an operand of another type raises error 14. A null
// string comes out as empty, so callers can use the result without a null check.
bool MapOpPopText(GSInterpreter* p, std::u16string& out)
{
    if (p->OperandCount() < 1)
    {
        p->PopObject();
        return false;
    }
    const GSObject o = p->PopObject();
    if (o.Code() != GS_STRING)
    {
        p->RaiseErrorCode(14);
        return false;
    }
    const char16_t* s = p->GetString(o);
    out = s ? s : u"";
    return true;
}

// The popping helper has already raised the interpreter's error; this adds the message box that
// names the operator. The 0 it returns is the same value the operators return on success.
int32_t MapOpFail(const char16_t* text, const char16_t* caption = kCaption)
{
    gGame.MessageBox(text, caption, 0, false);
    return 0;
}

// The range is tested before the list is asked, so an index from a script outside 0 to 2 gives
// null. Callers take null as "do nothing" and show no error.
cBaseMap* MapAt(int32_t index)
{
    return index >= 0 && index <= 2 ? gGame.GetMapList().GetMap(index) : nullptr;
}

// IsKingdomMap is checked before the cast, because the static_cast itself would not notice a map
// of another class.
cKingdomMap* MapOpKingdomMap()
{
    cBaseMap* m = gGame.GetKingdomMap();
    return m && m->IsKingdomMap() ? static_cast<cKingdomMap*>(m) : nullptr;
}

// The suffix joins the name without a separator: "north" with "Roads" gives
// map\bmp\northRoads.bmp.
std::u16string BitmapPath(const std::u16string& name, const char16_t* suffix)
{
    return u"map\\bmp\\" + name + suffix + u".bmp";
}

// The common end of a one-bitmap import: the graphics matched again, the render
// map's blocks dropped for the map's width, the whole overview painted again.
void FinishImport(cBaseMap& map)
{
    map.RematchAllTiles();
    // The render map counts in blocks of 8 tiles: a map 256 tiles wide resets it with 32.
    gGame.GetMapList().GetTileRenderMap().Reset(map.GetWidthInTiles() / 8);
    if (cOverviewMap* o = map.GetOverviewMap())
        o->RedrawRegion(-1, -1, -1, -1);
}

// Script order is map, path; the path is popped first. The || stops at the first failed pop, so an
// operand is used only when all were read.
int32_t SF_buildterrain(GSInterpreter* p)
{
    int32_t map;
    std::u16string path;
    if (!MapOpPopText(p, path) || !PopInt(p, map))
        return MapOpFail(u"SF_buildterrain");
    if (cBaseMap* m = MapAt(map))
        m->BuildTerrain(path.c_str());
    return 0;
}

int32_t SF_buildelevation(GSInterpreter* p)
{
    int32_t map, offset;
    float scale;
    std::u16string path;
    // Script order is map, path, scale, offset.
    if (!PopInt(p, offset) || !PopFloat(p, scale) || !MapOpPopText(p, path) || !PopInt(p, map))
        return MapOpFail(u"SF_buildelevation");
    if (cBaseMap* m = MapAt(map))
        m->BuildElevation(path.c_str(), scale, offset);
    return 0;
}

int32_t SF_buildmap(GSInterpreter* p)
{
    int32_t map, n;
    if (!PopInt(p, n) || !PopInt(p, map))
        return MapOpFail(u"SF_buildmap");
    if (cBaseMap* m = MapAt(map))
        m->ImportMap(nullptr, n);
    // A null name and the script's number set this call apart from kind 4 of importmap, which
    // passes a name and 0.
    return 0;
}

// Script order is map, kind, name. Kinds 0 to 3 each import one bitmap, whose path is built from
// the name and a suffix; kind 4 hands the bare name to ImportMap. Any other kind is ignored.
int32_t SF_importmap(GSInterpreter* p)
{
    int32_t map, kind;
    std::u16string name;
    if (!MapOpPopText(p, name) || !PopInt(p, kind) || !PopInt(p, map))
        return MapOpFail(u"SF_buildmap");
    cBaseMap* m = MapAt(map);
    if (!m)
        return 0;
    switch (kind)
    {
    case 0:
        // A missing terrain bitmap leaves the map untouched, without even the rematch of
        // FinishImport. Kinds 1 and 2 pass their path on without this test.
        if (const std::u16string path = BitmapPath(name, u"Terrain"); cFileSystem::Exists(path))
        {
            m->BuildTerrain(path.c_str());
            FinishImport(*m);
        }
        break;
    case 1:
        // The map's own scale and offset are passed back in, so an import keeps the values set by
        // setmapelevationscale and setmapsealevel.
        m->BuildElevation(BitmapPath(name, u"Elev").c_str(), m->GetElevationScale(), m->GetElevationOffset());
        FinishImport(*m);
        break;
    case 2:
        m->BuildRoads(BitmapPath(name, u"Roads").c_str());
        FinishImport(*m);
        break;
    case 3:
        // Parcels and borders exist only on the kingdom map, so for another map this kind does
        // nothing; the test also makes the cast below valid.
        if (m->IsKingdomMap())
        {
            cKingdomMap& k = static_cast<cKingdomMap&>(*m);
            // The order matters: the diagonals are recorded while the old borders still stand, and
            // reapplied last, once parcels, tiles and post models have been made anew.
            k.GetBorderSystem().RecordDiagonals();
            // The flag is raised for this one build and must be lowered right after it; a return
            // added in between would leave it set for later builds.
            k.GetParcelRegions().m_bKeepSites = true;
            k.BuildParcels(BitmapPath(name, u"Parcels").c_str());
            k.GetParcelRegions().m_bKeepSites = false;
            k.RematchAllTiles();
            k.GetBorderSystem().CreatePostModels(false);
            k.GetBorderSystem().ReapplyDiagonals();
        }
        break;
    case 4:
        m->ImportMap(name.c_str(), 0);
        m->RematchAllTiles();
        break;
    default: break;
    }
    return 0;
}

int32_t SF_exportmap(GSInterpreter* p)
{
    int32_t map;
    std::u16string name;
    if (!MapOpPopText(p, name) || !PopInt(p, map))
        return MapOpFail(u"SF_exportmap");
    // An empty name is passed on as null, the same "no name" form that buildmap gives ImportMap.
    if (cBaseMap* m = MapAt(map))
        m->ExportMap(name.empty() ? nullptr : name.c_str());
    return 0;
}

int32_t SF_setmapelevationscale(GSInterpreter* p)
{
    int32_t map;
    float scale;
    if (!PopFloat(p, scale) || !PopInt(p, map))
        return MapOpFail(u"SF_setmapelevationscale");
    if (cBaseMap* m = MapAt(map))
        m->SetElevationScale(scale);
    return 0;
}

int32_t SF_setmapsealevel(GSInterpreter* p)
{
    int32_t map, offset;
    if (!PopInt(p, offset) || !PopInt(p, map))
        return MapOpFail(u"SF_setmapsealevel");
    if (cBaseMap* m = MapAt(map))
        m->SetElevationOffset(offset);
    return 0;
}

int32_t SF_setmapbitmap(GSInterpreter* p)
{
    int32_t map, slot;
    std::u16string name;
    if (!PopInt(p, slot) || !MapOpPopText(p, name) || !PopInt(p, map))
        return MapOpFail(u"SF_setmapbitmap");
    // The slot comes from the script, so it is held to 0 up to kBitmapNames - 1 before it is used
    // as an index; outside that the call has no effect.
    if (cBaseMap* m = MapAt(map); m && slot >= 0 && slot < kBitmapNames)
        m->SetBitmapName(slot, name.c_str());
    return 0;
}

int32_t SF_getmapbitmap(GSInterpreter* p)
{
    int32_t map, slot;
    if (!PopInt(p, slot) || !PopInt(p, map))
        return MapOpFail(u"SF_getmapbitmap");
    if (cBaseMap* m = MapAt(map); m && slot >= 0 && slot < kBitmapNames)
        p->PushString(m->GetBitmapName(slot).c_str());
    return 0;
}

int32_t SF_setmaptilesize(GSInterpreter* p)
{
    int32_t map;
    float x, y;
    // Script order is map, x, y, hence y is popped first.
    if (!PopFloat(p, y) || !PopFloat(p, x) || !PopInt(p, map))
        return MapOpFail(u"SF_setmaptilesize");
    if (cBaseMap* m = MapAt(map))
        m->SetTileSize(x, y);
    return 0;
}

int32_t SF_buildlevelmap(GSInterpreter* p)
{
    int32_t map, n;
    if (!PopInt(p, n) || !PopInt(p, map))
        return MapOpFail(u"SF_buildlevelmap", kPlainCaption);
    // The square of n may be at most 4096: 64 gives exactly 4096 and is built, 65 gives 4225 and
    // is ignored.
    if (cBaseMap* m = MapAt(map); m && n > 0 && n * n <= 4096)
        m->BuildTerrainPatches(n);
    return 0;
}

int32_t SF_clearmap(GSInterpreter* p)
{
    int32_t map;
    if (!PopInt(p, map))
        return MapOpFail(u"SF_clearmap");
    // -1 stands for maps 0 and 1 together. Map 2 is not among them and is cleared only by its own
    // index.
    if (map == -1)
    {
        for (int32_t i : {0, 1})
            if (cBaseMap* m = MapAt(i))
                m->Clear();
    }
    else if (cBaseMap* m = MapAt(map))
        m->Clear();
    return 0;
}



int32_t SF_setdefaultview(GSInterpreter*)
{
    if (cBaseMap* m = gGame.GetCurrentMap())
    {
        m->SetDefaultView();
        // Saved after the default view is set, so that the saved camera view is the default one
        // and not the view from before.
        m->SaveCameraView();
    }
    return 0;
}

int32_t SF_setviewafterloading(GSInterpreter*)
{
    cBaseMap* m = gGame.GetCurrentMap();
    if (!m)
        return 0;
    // The preset is applied first and the saved view point after it; the other way round the
    // preset could overwrite the restored view. The restore is limited to a kingdom map that
    // carries the flag MAP_FLAG_SAVED_WHILE_COMBAT_CURRENT.
    m->SetViewPreset(m->GetCurrentPreset(), false);
    if (m->IsKingdomMap() && (m->GetMapFlags() & MAP_FLAG_SAVED_WHILE_COMBAT_CURRENT))
        m->RestoreViewPoint();
    return 0;
}

int32_t SF_setviewatloc(GSInterpreter* p)
{
    int32_t x, y;
    if (!PopInt(p, y) || !PopInt(p, x))
        return MapOpFail(u"SF_setterraintype");
    if (cBaseMap* m = gGame.GetCurrentMap())
        m->LookAtTile(x, y);
    return 0;
}

int32_t SF_setmapzoomlevelinfo(GSInterpreter* p)
{
    int32_t v[7];
    // Filling from 6 down to 0 undoes the stack's reversal, so v holds the script's order: map,
    // preset, yaw, pitch, distance, value, field of view.
    for (int32_t i = 6; i >= 0; --i)
        if (!PopInt(p, v[i]))
            return MapOpFail(u"SF_setmapzoomlevelinfo", kPlainCaption);
    cBaseMap* m = MapAt(v[0]);
    // Checked once all seven operands are off the stack, so a bad map or preset leaves none of
    // them behind.
    if (!m || v[1] < 0 || v[1] >= kViewPresets)
        return 0;
    cViewPreset& preset = m->GetViewPreset(v[1]);
    // Yaw and pitch come in degrees and are kept in radians: 90 * 0.017453293 is about 1.5708. The
    // field of view below is stored as given, without this conversion.
    preset.yaw = float(v[2]) * 0.017453293f;
    preset.pitch = float(v[3]) * 0.017453293f;
    preset.distance = float(v[4]);
    preset.value = int16_t(v[5]);
    preset.fieldOfView = float(v[6]);
    return 0;
}

int32_t SF_getzoomlevel(GSInterpreter* p)
{
    cBaseMap* m = gGame.GetCurrentMap();
    // A number is pushed in either case, -1 when there is no current map, so the script can count
    // on a result.
    p->PushInteger(m ? m->GetCurrentPreset() : -1);
    return 0;
}

int32_t SF_setzoomlevel(GSInterpreter* p)
{
    int32_t preset;
    if (!PopInt(p, preset))
        return MapOpFail(u"SF_setzoomlevel");
    // Asking for the preset already in use is dropped, so it does not set the view again.
    if (cBaseMap* m = gGame.GetCurrentMap(); m && preset != m->GetCurrentPreset())
        m->SetViewPreset(preset, true);
    return 0;
}

int32_t SF_setmaprectwidth(GSInterpreter* p)
{
    int32_t map, w;
    // The two pops are tested apart so that the message can name the operand at fault.
    if (!PopInt(p, w))
        return MapOpFail(u"SF_setmaprectwidth - input error <w>");
    if (!PopInt(p, map))
        return MapOpFail(u"SF_setmaprectwidth - input error <map_type>");
    if (cBaseMap* m = MapAt(map))
        m->SetViewRectWidth(w);
    return 0;
}

// A function of one map index operand that calls f on the map.
template <class tFn>
int32_t OnMapOperand(GSInterpreter* p, const char16_t* error, tFn&& f)
{
    int32_t map;
    if (!PopInt(p, map))
        return MapOpFail(error);
    if (cBaseMap* m = MapAt(map))
        f(*m, map);
    return 0;
}

// Takes a map index alone and no height: the view rectangle is recomputed by ResetViewRect.
int32_t SF_setmaprectheight(GSInterpreter* p)
{
    return OnMapOperand(p, u"SF_setmaprectheight - input error <map_type>",
                        [](cBaseMap& m, int32_t) { m.ResetViewRect(); });
}

int32_t SF_resetmaprect(GSInterpreter* p)
{
    return OnMapOperand(p, u"SF_resetmaprect - input error", [](cBaseMap& m, int32_t) { m.SetViewRectToScreen(); });
}

int32_t SF_showmap(GSInterpreter* p)
{
    // SetCurrentMap is reached only with an index whose map exists, so a bad index leaves the
    // current map as it is.
    return OnMapOperand(p, u"SF_showmap", [](cBaseMap&, int32_t map) { gGame.GetMapList().SetCurrentMap(map); });
}

int32_t SF_setterraintype(GSInterpreter* p)
{
    int32_t x, y, type;
    if (!PopInt(p, type) || !PopInt(p, y) || !PopInt(p, x))
        return MapOpFail(u"SF_setterraintype");
    if (cBaseMap* m = gGame.GetCurrentMap())
    {
        // The C runtime's generator is seeded from the game's own one just before the tile is set,
        // so that picks drawn from it during SetTileLayer follow the game's seed.
        CrtSrand(unsigned(g_randomGenerator.NextSeed()));
        m->SetTileLayer(x, y, type);
    }
    return 0;
}

int32_t SF_getterraintypename(GSInterpreter* p)
{
    int32_t type;
    if (!PopInt(p, type))
        return MapOpFail(u"SF_getterraintypename");
    const cTileset* t = gGame.GetCurrentMapTileset();
    const char16_t* name = t ? t->GetTerrainName(type) : nullptr;
    // No tileset, an unknown type and an empty name all end as "No Name", so one text is pushed
    // whenever the operand could be read.
    p->PushString(name && *name ? name : u"No Name");
    return 0;
}

int32_t SF_rematchtiles(GSInterpreter*)
{
    if (cBaseMap* m = gGame.GetCurrentMap())
        m->RematchAllTiles();
    return 0;
}

// Functions kept for old scripts: their operands are taken, nothing happens.
int32_t Ignore(GSInterpreter* p, int32_t numbers, bool bText, int32_t numbersAfter, const char16_t* name)
{
    int32_t v;
    std::u16string s;
    for (int32_t i = 0; i < numbersAfter; ++i)
        if (!PopInt(p, v))
            return MapOpFail(name, kPlainCaption);
    if (bText && !MapOpPopText(p, s))
        return MapOpFail(name, kPlainCaption);
    for (int32_t i = 0; i < numbers; ++i)
        if (!PopInt(p, v))
            return MapOpFail(name, kPlainCaption);
    return 0;
}

int32_t SF_setmaplod(GSInterpreter* p) { return Ignore(p, 2, false, 0, u"SF_setmaplod"); }
int32_t SF_buildlumenmaps(GSInterpreter* p) { return Ignore(p, 1, true, 1, u"SF_buildlumenmaps"); }
int32_t SF_buildsunlightlevels(GSInterpreter* p) { return Ignore(p, 3, true, 0, u"SF_buildsunlightlevels"); }
int32_t SF_nothing(GSInterpreter*) { return 0; }

// The terrain patch grid's debug displays: map index, on.
template <void (cTerrainPatchGrid::*tSet)(), void (cTerrainPatchGrid::*tClear)()>
int32_t ShowMapPatchDisplay(GSInterpreter* p, const char16_t* error)
{
    int32_t map, on;
    if (!PopInt(p, on) || !PopInt(p, map))
        return MapOpFail(error, kPlainCaption);
    if (cBaseMap* m = MapAt(map))
        (m->GetTerrainPatchGrid().*(on ? tSet : tClear))();
    return 0;
}

int32_t SF_showmapXYZAxis(GSInterpreter* p)
{
    return ShowMapPatchDisplay<&cTerrainPatchGrid::SetShowAxis, &cTerrainPatchGrid::ClearShowAxis>(
        p, u"SF_showmapXYZAxis");
}

int32_t SF_showmapControlGrid(GSInterpreter* p)
{
    return ShowMapPatchDisplay<&cTerrainPatchGrid::SetShowControlGrid, &cTerrainPatchGrid::ClearShowControlGrid>(
        p, u"SF_showmapControlGrid");
}

int32_t SF_showmapSurfaceNormals(GSInterpreter* p)
{
    return ShowMapPatchDisplay<&cTerrainPatchGrid::SetShowSurfaceNormals,
                               &cTerrainPatchGrid::ClearShowSurfaceNormals>(p, u"SF_showmapSurfaceNormals");
}

int32_t SF_showmapBoundingBoxes(GSInterpreter* p)
{
    return ShowMapPatchDisplay<&cTerrainPatchGrid::SetShowBoundingBoxes,
                               &cTerrainPatchGrid::ClearShowBoundingBoxes>(p, u"SF_showmapBoundingBoxes");
}

// The tile render map of the map list, with one number operand.
int32_t OnRenderMapNumber(GSInterpreter* p, const char16_t* error, void (*f)(cTileRenderMap&, int32_t))
{
    int32_t n;
    if (!PopInt(p, n))
        return MapOpFail(error, kPlainCaption);
    f(gGame.GetMapList().GetTileRenderMap(), n);
    return 0;
}

int32_t SF_resetrendermap(GSInterpreter* p)
{
    // The number goes to Reset undivided, so it is a count of blocks as in FinishImport: 32 for a
    // map of 256 tiles.
    return OnRenderMapNumber(p, u"SF_resetrendermap", [](cTileRenderMap& r, int32_t n) { r.Reset(n); });
}

int32_t SF_settilelevel(GSInterpreter* p)
{
    return OnRenderMapNumber(p, u"SF_settilelevel", [](cTileRenderMap& r, int32_t n) { r.SetTileLevel(n); });
}

// ---- the battle and kingdom panels

// Opens the dialog as the panel operators do: the targeting flag cleared, the
// dialog opened unless shown (it becomes the current dialog, and the full-screen
// dialog is found again when it covers the screen), then the map's overview is
// attached anew and its view rectangle recomputed.
void OpenPanelDialog(const char16_t* pDialog, int32_t mapIndex)
{
    DlgSys* pDlg = gGame.GetDlgSys();
    if (pDlg)
    {
        pDlg->SetTargeting(false);
        // A dialog already open is not opened a second time, but the map's overview is still
        // attached anew below.
        if (DlgItem* pItem = pDlg->FindItem(pDialog, false); pItem && !pItem->IsOpen())
            pDlg->OpenAsScript(pItem);
    }
    // Stands outside the dialog block, so the map's part is done even without a dialog system.
    if (cBaseMap* pMap = gGame.GetMapList().GetMap(mapIndex))
    {
        if (cOverviewMap* pOverview = pMap->GetOverviewMap())
            pOverview->Attach();
        pMap->ResetViewRect(gGame.IsMapEditorActive() != 0);
    }
}

int32_t SF_open_kingdom_panel(GSInterpreter*)
{
    OpenPanelDialog(u"Resource_Interface_dlg", KINGDOM);
    return 0;
}

int32_t SF_open_combat_panel(GSInterpreter*)
{
    // The About dialog and the kingdom interface are closed before the battle panel opens, so that
    // neither stays up together with it.
    if (DlgSys* pDlg = gGame.GetDlgSys())
        if (DlgItem* pAbout = pDlg->FindItem(u"About_dlg", false); pAbout && pAbout->IsOpen())
            pDlg->CloseAsScript(pAbout);
    if (cPoliticalLevelInterface* pPli = GetPoliticalInterface())
        pPli->CloseForCombatPanel();
    OpenPanelDialog(u"Battle_Interface_dlg1", COMBAT);
    return 0;
}

int32_t SF_mousefacingordertime(GSInterpreter* p)
{
    const BaseScene* scene = GetCurrentBaseScene();
    const BaseMouseCursor* cursor = scene ? scene->m_pCursor : nullptr;
    // Pushes a truth value, not a time: true while the button is down and has been held for at
    // least kFacingHoldSeconds. A holdStart of -1 or less counts as no hold, and without a scene
    // or cursor the result is false.
    const bool dragging = gGame.m_Mouse.m_bButtonDown && cursor && cursor->holdStart > -1.0f &&
                          cursor->GetHoldTime() >= BaseMouseCursor::kFacingHoldSeconds;
    p->PushBool(dragging);
    return 0;
}

int32_t SF_RecalculateBorders(GSInterpreter*)
{
    if (cKingdomMap* k = MapOpKingdomMap())
        k->GetBorderSystem().RecalculatePositions();
    return 0;
}

int32_t SF_parcelregion_setregionkingdom(GSInterpreter*)
{
    if (cKingdomMap* k = MapOpKingdomMap())
        k->AssignRegionsAndKingdoms();
    return 0;
}

int32_t SF_editor_region_estate_ovelay(GSInterpreter*)
{
    if (cKingdomMap* k = MapOpKingdomMap())
        k->SetMapFlags(k->GetMapFlags() ^ 0x1);
    return 0;
}
}

// Pairs each script name with its function. The functions have internal linkage, so a new operator
// can be reached from scripts only through a row here. The row of null pointers marks the end and
// must stay last, as the table carries no count.
const GSOperatorEntry g_MapOperatorFunctions[] = {
    {"buildterrain", SF_buildterrain},
    {"buildelevation", SF_buildelevation},
    {"buildmap", SF_buildmap},
    {"importmap", SF_importmap},
    {"exportmap", SF_exportmap},
    {"setmapelevationscale", SF_setmapelevationscale},
    {"setmapsealevel", SF_setmapsealevel},
    {"setmapbitmap", SF_setmapbitmap},
    {"getmapbitmap", SF_getmapbitmap},
    {"setmaptilesize", SF_setmaptilesize},
    {"buildlevelmap", SF_buildlevelmap},
    {"clearmap", SF_clearmap},
    {"showmap", SF_showmap},
    {"setdefaultview", SF_setdefaultview},
    {"setviewafterloading", SF_setviewafterloading},
    {"setviewatloc", SF_setviewatloc},
    {"setmapzoomlevelinfo", SF_setmapzoomlevelinfo},
    {"getzoomlevel", SF_getzoomlevel},
    {"setzoomlevel", SF_setzoomlevel},
    {"setmaprectwidth", SF_setmaprectwidth},
    {"setmaprectheight", SF_setmaprectheight},
    {"resetmaprect", SF_resetmaprect},
    {"setterraintype", SF_setterraintype},
    {"getterraintypename", SF_getterraintypename},
    {"rematchtiles", SF_rematchtiles},
    {"showmapXYZAxis", SF_showmapXYZAxis},
    {"showmapControlGrid", SF_showmapControlGrid},
    {"showmapSurfaceNormals", SF_showmapSurfaceNormals},
    {"showmapBoundingBoxes", SF_showmapBoundingBoxes},
    {"resetrendermap", SF_resetrendermap},
    {"settilelevel", SF_settilelevel},
    {"setmaplod", SF_setmaplod},
    {"buildlumenmaps", SF_buildlumenmaps},
    {"buildsunlightlevels", SF_buildsunlightlevels},
    {"enablemapFSAA", SF_nothing},
    {"open_kingdom_panel", SF_open_kingdom_panel},
    {"open_combat_panel", SF_open_combat_panel},
    {"mousefacingordertime", SF_mousefacingordertime},
    {"RecalculateBorders", SF_RecalculateBorders},
    {"parcelregion_setregionkingdom", SF_parcelregion_setregionkingdom},
    {"editor_region_estate_ovelay", SF_editor_region_estate_ovelay},
    {nullptr, nullptr},
};
