#include "maps/MapOperatorFunctions.h"

#include <cstdlib>
#include <string>

#include "core/FileSystem.h"
#include "core/GSInterpreter.h"
#include "maps/cKingdomMap.h"
#include "maps/cTileset.h"
#include "render/gfx_Graphics.h"
#include "shell/util_Game.h"

namespace
{
constexpr const char16_t* kCaption = u" Error";
constexpr const char16_t* kPlainCaption = u"Error";

// One operand in its number forms; false after the interpreter's error.
bool PopNumber(GSInterpreter* p, int32_t& i, float& f)
{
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

bool PopInt(GSInterpreter* p, int32_t& i)
{
    float f;
    return PopNumber(p, i, f);
}

bool PopFloat(GSInterpreter* p, float& f)
{
    int32_t i;
    return PopNumber(p, i, f);
}

bool PopText(GSInterpreter* p, std::u16string& out)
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

int32_t Fail(const char16_t* text, const char16_t* caption = kCaption)
{
    gGame.MessageBox(text, caption, 0, false);
    return 0;
}

cBaseMap* MapAt(int32_t index)
{
    return index >= 0 && index <= 2 ? gGame.GetMapList().GetMap(index) : nullptr;
}

cKingdomMap* KingdomMap()
{
    cBaseMap* m = gGame.GetKingdomMap();
    return m && m->IsKingdomMap() ? static_cast<cKingdomMap*>(m) : nullptr;
}

std::u16string BitmapPath(const std::u16string& name, const char16_t* suffix)
{
    return u"map\\bmp\\" + name + suffix + u".bmp";
}

// The common end of a one-bitmap import.
void FinishImport(cBaseMap& map) { map.RematchAllTiles(); }

int32_t SF_buildterrain(GSInterpreter* p)
{
    int32_t map;
    std::u16string path;
    if (!PopText(p, path) || !PopInt(p, map))
        return Fail(u"SF_buildterrain");
    if (cBaseMap* m = MapAt(map))
        m->BuildTerrain(path.c_str());
    return 0;
}

int32_t SF_buildelevation(GSInterpreter* p)
{
    int32_t map, offset;
    float scale;
    std::u16string path;
    if (!PopInt(p, offset) || !PopFloat(p, scale) || !PopText(p, path) || !PopInt(p, map))
        return Fail(u"SF_buildelevation");
    if (cBaseMap* m = MapAt(map))
        m->BuildElevation(path.c_str(), scale, offset);
    return 0;
}

int32_t SF_buildmap(GSInterpreter* p)
{
    int32_t map, n;
    if (!PopInt(p, n) || !PopInt(p, map))
        return Fail(u"SF_buildmap");
    if (cBaseMap* m = MapAt(map))
        m->ImportMap(nullptr, n);
    return 0;
}

int32_t SF_importmap(GSInterpreter* p)
{
    int32_t map, kind;
    std::u16string name;
    if (!PopText(p, name) || !PopInt(p, kind) || !PopInt(p, map))
        return Fail(u"SF_buildmap");
    cBaseMap* m = MapAt(map);
    if (!m)
        return 0;
    switch (kind)
    {
    case 0:
        if (const std::u16string path = BitmapPath(name, u"Terrain"); cFileSystem::Exists(path))
        {
            m->BuildTerrain(path.c_str());
            FinishImport(*m);
        }
        break;
    case 1:
        m->BuildElevation(BitmapPath(name, u"Elev").c_str(), m->GetElevationScale(), m->GetElevationOffset());
        FinishImport(*m);
        break;
    case 2:
        m->BuildRoads(BitmapPath(name, u"Roads").c_str());
        FinishImport(*m);
        break;
    case 3:
        if (m->IsKingdomMap())
        {
            cKingdomMap& k = static_cast<cKingdomMap&>(*m);
            k.GetBorderSystem().RecordDiagonals();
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
    if (!PopText(p, name) || !PopInt(p, map))
        return Fail(u"SF_exportmap");
    if (cBaseMap* m = MapAt(map))
        m->ExportMap(name.empty() ? nullptr : name.c_str());
    return 0;
}

int32_t SF_setmapelevationscale(GSInterpreter* p)
{
    int32_t map;
    float scale;
    if (!PopFloat(p, scale) || !PopInt(p, map))
        return Fail(u"SF_setmapelevationscale");
    if (cBaseMap* m = MapAt(map))
        m->SetElevationScale(scale);
    return 0;
}

int32_t SF_setmapsealevel(GSInterpreter* p)
{
    int32_t map, offset;
    if (!PopInt(p, offset) || !PopInt(p, map))
        return Fail(u"SF_setmapsealevel");
    if (cBaseMap* m = MapAt(map))
        m->SetElevationOffset(offset);
    return 0;
}

int32_t SF_setmapbitmap(GSInterpreter* p)
{
    int32_t map, slot;
    std::u16string name;
    if (!PopInt(p, slot) || !PopText(p, name) || !PopInt(p, map))
        return Fail(u"SF_setmapbitmap");
    if (cBaseMap* m = MapAt(map); m && slot >= 0 && slot < kBitmapNames)
        m->SetBitmapName(slot, name.c_str());
    return 0;
}

int32_t SF_getmapbitmap(GSInterpreter* p)
{
    int32_t map, slot;
    if (!PopInt(p, slot) || !PopInt(p, map))
        return Fail(u"SF_getmapbitmap");
    if (cBaseMap* m = MapAt(map); m && slot >= 0 && slot < kBitmapNames)
        p->PushString(m->GetBitmapName(slot).c_str());
    return 0;
}

int32_t SF_setmaptilesize(GSInterpreter* p)
{
    int32_t map;
    float x, y;
    if (!PopFloat(p, y) || !PopFloat(p, x) || !PopInt(p, map))
        return Fail(u"SF_setmaptilesize");
    if (cBaseMap* m = MapAt(map))
        m->SetTileSize(x, y);
    return 0;
}

int32_t SF_buildlevelmap(GSInterpreter* p)
{
    int32_t map, n;
    if (!PopInt(p, n) || !PopInt(p, map))
        return Fail(u"SF_buildlevelmap", kPlainCaption);
    if (cBaseMap* m = MapAt(map); m && n > 0 && n * n <= 4096)
        m->BuildTerrainPatches(n);
    return 0;
}

int32_t SF_clearmap(GSInterpreter* p)
{
    int32_t map;
    if (!PopInt(p, map))
        return Fail(u"SF_clearmap");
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

int32_t SF_showmap(GSInterpreter* p)
{
    int32_t map;
    if (!PopInt(p, map))
        return Fail(u"SF_showmap");
    if (MapAt(map))
        gGame.GetMapList().SetCurrentMap(map);
    return 0;
}

int32_t SF_setdefaultview(GSInterpreter*)
{
    if (cBaseMap* m = gGame.GetCurrentMap())
    {
        m->SetDefaultView();
        m->SaveCameraView();
    }
    return 0;
}

int32_t SF_setviewafterloading(GSInterpreter*)
{
    cBaseMap* m = gGame.GetCurrentMap();
    if (!m)
        return 0;
    m->SetViewPreset(m->GetCurrentPreset(), false);
    if (m->IsKingdomMap() && (m->GetMapFlags() & MAP_FLAG_SAVED_WHILE_COMBAT_CURRENT))
        m->RestoreViewPoint();
    return 0;
}

int32_t SF_setviewatloc(GSInterpreter* p)
{
    int32_t x, y;
    if (!PopInt(p, y) || !PopInt(p, x))
        return Fail(u"SF_setterraintype");
    if (cBaseMap* m = gGame.GetCurrentMap())
        m->LookAtTile(x, y);
    return 0;
}

int32_t SF_setmapzoomlevelinfo(GSInterpreter* p)
{
    int32_t v[7];
    for (int32_t i = 6; i >= 0; --i)
        if (!PopInt(p, v[i]))
            return Fail(u"SF_setmapzoomlevelinfo", kPlainCaption);
    cBaseMap* m = MapAt(v[0]);
    if (!m || v[1] < 0 || v[1] >= kViewPresets)
        return 0;
    cViewPreset& preset = m->GetViewPreset(v[1]);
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
    p->PushInteger(m ? m->GetCurrentPreset() : -1);
    return 0;
}

int32_t SF_setzoomlevel(GSInterpreter* p)
{
    int32_t preset;
    if (!PopInt(p, preset))
        return Fail(u"SF_setzoomlevel");
    if (cBaseMap* m = gGame.GetCurrentMap(); m && preset != m->GetCurrentPreset())
        m->SetViewPreset(preset, true);
    return 0;
}

int32_t SF_setmaprectwidth(GSInterpreter* p)
{
    int32_t map, w;
    if (!PopInt(p, w))
        return Fail(u"SF_setmaprectwidth - input error <w>");
    if (!PopInt(p, map))
        return Fail(u"SF_setmaprectwidth - input error <map_type>");
    cBaseMap* m = MapAt(map);
    if (!m)
        return 0;
    int32_t r[4];
    gGraphics.GetViewRect(r);
    int32_t left, top, right, bottom;
    m->GetViewRect(left, top, right, bottom);
    m->SetViewRect(left, top, left + int32_t(int64_t(r[2]) * w / 800), bottom);
    m->EndViewport();
    return 0;
}

int32_t SF_setmaprectheight(GSInterpreter* p)
{
    int32_t map;
    if (!PopInt(p, map))
        return Fail(u"SF_setmaprectheight - input error <map_type>");
    if (cBaseMap* m = MapAt(map))
        m->ResetViewRect();
    return 0;
}

int32_t SF_resetmaprect(GSInterpreter* p)
{
    int32_t map;
    if (!PopInt(p, map))
        return Fail(u"SF_resetmaprect - input error");
    if (cBaseMap* m = MapAt(map))
        m->SetViewRectToScreen();
    return 0;
}

int32_t SF_setterraintype(GSInterpreter* p)
{
    int32_t x, y, type;
    if (!PopInt(p, type) || !PopInt(p, y) || !PopInt(p, x))
        return Fail(u"SF_setterraintype");
    if (cBaseMap* m = gGame.GetCurrentMap())
        m->SetTileLayer(x, y, type);
    return 0;
}

int32_t SF_getterraintypename(GSInterpreter* p)
{
    int32_t type;
    if (!PopInt(p, type))
        return Fail(u"SF_getterraintypename");
    const cTileset* t = gGame.GetCurrentMapTileset();
    const char16_t* name = t ? t->GetTerrainName(type) : nullptr;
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
            return Fail(name, kPlainCaption);
    if (bText && !PopText(p, s))
        return Fail(name, kPlainCaption);
    for (int32_t i = 0; i < numbers; ++i)
        if (!PopInt(p, v))
            return Fail(name, kPlainCaption);
    return 0;
}

int32_t SF_setmaplod(GSInterpreter* p) { return Ignore(p, 2, false, 0, u"SF_setmaplod"); }
int32_t SF_buildlumenmaps(GSInterpreter* p) { return Ignore(p, 1, true, 1, u"SF_buildlumenmaps"); }
int32_t SF_buildsunlightlevels(GSInterpreter* p) { return Ignore(p, 3, true, 0, u"SF_buildsunlightlevels"); }
int32_t SF_nothing(GSInterpreter*) { return 0; }

int32_t SF_RecalculateBorders(GSInterpreter*)
{
    if (cKingdomMap* k = KingdomMap())
        k->GetBorderSystem().RecalculatePositions();
    return 0;
}

int32_t SF_parcelregion_setregionkingdom(GSInterpreter*)
{
    if (cKingdomMap* k = KingdomMap())
        k->AssignRegionsAndKingdoms();
    return 0;
}

int32_t SF_editor_region_estate_ovelay(GSInterpreter*)
{
    if (cKingdomMap* k = KingdomMap())
        k->SetMapFlags(k->GetMapFlags() ^ 0x1);
    return 0;
}
}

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
    {"setmaplod", SF_setmaplod},
    {"buildlumenmaps", SF_buildlumenmaps},
    {"buildsunlightlevels", SF_buildsunlightlevels},
    {"enablemapFSAA", SF_nothing},
    {"RecalculateBorders", SF_RecalculateBorders},
    {"parcelregion_setregionkingdom", SF_parcelregion_setregionkingdom},
    {"editor_region_estate_ovelay", SF_editor_region_estate_ovelay},
    {nullptr, nullptr},
};
