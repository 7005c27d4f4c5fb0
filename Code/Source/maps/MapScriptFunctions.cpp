/*
 * Gives scripts their operators for the terrain and overlay tile sets and for the elevation
 * ranges. An operator takes its operands off the interpreter's stack through the small pop
 * helpers, last one first, and hands the values to the tile set lists held by gGame, to a map of
 * the map list or to the ranges of cBaseMap. A failed pop ends the operator early, with the
 * operands popped so far gone. The functions return 0 even then, so an error reaches the script
 * through the interpreter and not through the return value. The table at the end binds the script
 * names to the functions.
 */
#include "maps/MapScriptFunctions.h"

#include <algorithm>
#include <vector>

#include "core/GSInterpreter.h"
#include "dialog/DlgSys.h"
#include "maps/cBaseMap.h"
#include "maps/cTilesetList.h"
#include "shell/util_Game.h"

namespace
{
// Upper limit on width times height of a macro tile: 15x17 = 255 graphics pass, 16x16 = 256 are
// refused.
constexpr int32_t kMaxMacroGraphics = 255;

// Pops a number as an integer; a missing operand raises only its underflow.
bool MapScriptPopNumber(GSInterpreter* p, int32_t& out)
{
    if (p->OperandCount() < 1)
    {
        // The pop from an empty stack is made for the underflow error it raises; returning right
        // after it keeps error 14 from being raised as well.
        p->PopObject();
        return false;
    }
    if (GSObject::ToInteger(p->PopObject(), out))
        return true;
    p->RaiseErrorCode(14);
    return false;
}

// Pops several numbers; out[0] is the first in script order.
bool PopNumbers(GSInterpreter* p, int32_t* out, int32_t count)
{
    // The stack gives the last operand first, so the index runs down: with count 3 the pops fill
    // out[2], out[1] and out[0]. After a failure the lower entries are unset and the operands
    // below the bad one are still on the stack. A count of 0 pops nothing and succeeds.
    for (int32_t i = count - 1; i >= 0; --i)
        if (!MapScriptPopNumber(p, out[i]))
            return false;
    return true;
}

// Pops a string operand: false after the error for a missing operand or another
// type; a string that no longer holds text gives true with null.
bool MapScriptPopText(GSInterpreter* p, const char16_t*& out)
{
    out = nullptr;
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
    out = p->GetString(o);
    return true;
}

}  // namespace

// Opens the pop loop, which is private to this file, to other sources; out must have room for
// count values.
bool PopMapScriptNumbers(GSInterpreter* p, int32_t* out, int32_t count)
{
    return PopNumbers(p, out, count);
}

namespace
{
// The error is reported here, so callers just skip their work when they get null.
cTileset* FindTileset(GSInterpreter* p, int32_t id)
{
    cTileset* t = gGame.GetTileset(id);
    if (!t)
        p->ReportError(u"No such tileset");
    return t;
}

cOverlayTileset* FindOverlayTileset(GSInterpreter* p, int32_t id)
{
    cOverlayTileset* t = gGame.GetOverlayTileset(id);
    if (!t)
        p->ReportError(u"No such tileset");
    return t;
}

// The result can be null, and each caller here tests it before use.
cBaseMap* MapOfKind(int32_t kind)
{
    return gGame.GetMapList().GetMap(kind);
}

// ---- terrain tile sets

int32_t SF_tileset_new(GSInterpreter* p)
{
    p->PushInteger(gGame.GetTilesetList().Add());
    return 0;
}

int32_t SF_tileset_get(GSInterpreter* p)
{
    int32_t kind;
    if (!MapScriptPopNumber(p, kind))
        return 0;
    const cBaseMap* pMap = MapOfKind(kind);
    // With -1 for a missing map the operator leaves one result whenever its operand was a number.
    p->PushInteger(pMap ? pMap->GetTilesetId() : -1);
    return 0;
}

int32_t SF_tileset_assign_to_map(GSInterpreter* p)
{
    int32_t v[2];   // kind, id
    // Assign takes the id before the kind, the reverse of script order. The existing map is given
    // the new set after the list has accepted the assignment; a refused one changes nothing on the
    // map.
    if (!PopNumbers(p, v, 2) || !gGame.GetTilesetList().Assign(v[1], v[0]))
        return 0;
    if (cBaseMap* pMap = MapOfKind(v[0]))
        pMap->SetTilesetId(v[1]);
    return 0;
}

int32_t SF_tileset_get_assigned(GSInterpreter* p)
{
    int32_t kind;
    if (MapScriptPopNumber(p, kind))
        p->PushInteger(gGame.GetTilesetList().GetAssigned(kind));
    return 0;
}

int32_t SF_tileset_setup(GSInterpreter* p)
{
    int32_t v[6];   // id, a, b, columns, rows, extra (not used)
    // The sixth operand has no effect but must be popped with the others, or it would stay on the
    // stack.
    if (!PopNumbers(p, v, 6))
        return 0;
    if (cTileset* t = FindTileset(p, v[0]))
        t->Setup(v[1], v[2], v[3], v[4]);
    return 0;
}

int32_t SF_tileset_set_terrain_type(GSInterpreter* p)
{
    const char16_t* pFile = nullptr;
    const char16_t* pToken = nullptr;
    int32_t props[3];   // property 0, 1, 2
    int32_t v[5];       // id, type, red, green, blue
    // The pops run against script order, which is id, type, red, green, blue, token, the three
    // properties, file name. The order of the terms in this condition is therefore part of the
    // operand layout.
    if (!MapScriptPopText(p, pFile) || !PopNumbers(p, props, 3) || !MapScriptPopText(p, pToken) || !PopNumbers(p, v, 5))
        return 0;
    if (!pFile || !pToken)
        return 0;
    const char16_t* pName = DlgSys::GetTokenText(pToken);
    if (!pName)
        return 0;
    if (cTileset* t = FindTileset(p, v[0]))
        p->PushInteger(int32_t(t->SetTerrainType(pFile, v[1], v[2], v[3], v[4], pName, props[0], props[1],
                                                 props[2])));
    return 0;
}

int32_t SF_tileset_add_rule(GSInterpreter* p)
{
    int32_t v[12];   // id, graphic, type, mask 0..7, weight
    if (!PopNumbers(p, v, 12))
        return 0;
    // Operands 3 to 10 are the masks of directions 0 to 7, which leaves v[11] for the weight.
    uint32_t masks[kTilesetDirections];
    for (int32_t d = 0; d < kTilesetDirections; ++d)
        masks[d] = uint32_t(v[3 + d]);
    if (cTileset* t = FindTileset(p, v[0]))
        if (!t->AddRule(v[1], v[2], masks, v[11]))
            p->ReportError(u"Failed to add tileset rule");
    return 0;
}

// In script order the id comes first, then the graphics, then these five numbers. The five must
// come off first because width and height tell how many graphics lie below them: 3 wide and 2 high
// pops 6 graphics and then the id.
int32_t SF_tileset_add_macrotile(GSInterpreter* p)
{
    int32_t v[5];   // type, second type, weight, width, height
    if (!PopNumbers(p, v, 5))
        return 0;
    // The product is made in 64 bits, since two large script numbers would overflow 32. A width or
    // height below 1 counts as no cells, so no graphic is popped.
    const int64_t cells = (v[3] > 0 && v[4] > 0) ? int64_t(v[3]) * v[4] : 0;
    if (cells > kMaxMacroGraphics)
    {
        // More graphics than a macro tile holds: refused before any of them is taken.
        // Its graphics and the tile set id are still taken off the stack (as far as the
        // stack holds them), so that nothing of the refused call is left for the script.
        LogMapMessage(u"SF_tileset_add_macrotile - %dx%d is more than 255 graphics, refused\n", v[3], v[4]);
        // The extra one is the tile set id. A refused 20x20 tile should drop 401 objects; if the
        // stack holds 50, just those 50 go and no underflow is raised.
        const int64_t drop = std::min<int64_t>(cells + 1, p->OperandCount());
        for (int64_t i = 0; i < drop; ++i)
            p->PopObject();
        p->ReportError(u"Failed to add tileset macrotile rule");
        return 0;
    }
    std::vector<int32_t> graphics(size_t(cells) + 1);   // one spare for an empty list
    int32_t id;
    if (!PopNumbers(p, graphics.data(), int32_t(cells)) || !MapScriptPopNumber(p, id))
        return 0;
    if (cTileset* t = FindTileset(p, id))
        if (!t->AddMacroTile(v[0], v[3], v[4], graphics.data(), v[2], v[1]))
            p->ReportError(u"Failed to add tileset macrotile rule");
    return 0;
}

int32_t SF_tileset_type_used(GSInterpreter* p)
{
    int32_t type;
    if (!MapScriptPopNumber(p, type))
        return 0;
    const cBaseMap* pMap = gGame.GetMapList().GetCurrentMap();
    // The set asked is that of the current map, not one named by the script. When it isn't found
    // no bool is pushed.
    if (const cTileset* t = FindTileset(p, pMap ? pMap->GetTilesetId() : -1))
        p->PushBool(t->IsTerrainTypeDefined(type));
    return 0;
}

// ---- overlay tile sets

int32_t SF_overlay_tileset_new(GSInterpreter* p)
{
    p->PushInteger(gGame.GetOverlayTilesetList().Add());
    return 0;
}

int32_t SF_overlay_tileset_get(GSInterpreter* p)
{
    int32_t kind;
    if (!MapScriptPopNumber(p, kind))
        return 0;
    const cBaseMap* pMap = MapOfKind(kind);
    p->PushInteger(pMap ? pMap->GetOverlayTilesetId() : -1);
    return 0;
}

int32_t SF_overlay_tileset_assign_to_map(GSInterpreter* p)
{
    int32_t v[2];   // kind, id
    // This stores the assignment without setting an id on an existing map, unlike the terrain
    // operator. cBaseMap::SetMapKind reads the assignment when a map is loaded or built.
    if (PopNumbers(p, v, 2))
        gGame.GetOverlayTilesetList().Assign(v[1], v[0]);
    return 0;
}

int32_t SF_overlay_tileset_get_assigned(GSInterpreter* p)
{
    int32_t kind;
    if (MapScriptPopNumber(p, kind))
        p->PushInteger(gGame.GetOverlayTilesetList().GetAssigned(kind));
    return 0;
}

int32_t SF_overlay_tileset_setup(GSInterpreter* p)
{
    int32_t v[5];   // id, a, b, columns, rows
    if (!PopNumbers(p, v, 5))
        return 0;
    if (cOverlayTileset* t = FindOverlayTileset(p, v[0]))
        t->Setup(v[1], v[2], v[3], v[4]);
    return 0;
}

int32_t SF_overlay_tileset_set_terrain_type(GSInterpreter* p)
{
    const char16_t* pToken = nullptr;
    int32_t v[7];   // id, page, type, red, green, blue, value
    // pToken is tested last so that the seven numbers leave the stack even when the string holds
    // no text.
    if (!MapScriptPopText(p, pToken) || !PopNumbers(p, v, 7) || !pToken)
        return 0;
    const char16_t* pName = DlgSys::GetTokenText(pToken);
    if (!pName)
        return 0;
    if (cOverlayTileset* t = FindOverlayTileset(p, v[0]))
        p->PushInteger(int32_t(t->SetTerrainType(v[1], v[2], v[3], v[4], v[5], v[6], pName)));
    return 0;
}

int32_t SF_overlay_tileset_add_rule(GSInterpreter* p)
{
    int32_t v[12];   // id, graphic, type, mask 0..7, weight
    if (!PopNumbers(p, v, 12))
        return 0;
    uint32_t masks[kTilesetDirections];
    for (int32_t d = 0; d < kTilesetDirections; ++d)
        masks[d] = uint32_t(v[3 + d]);
    if (cOverlayTileset* t = FindOverlayTileset(p, v[0]))
        if (!t->AddRule(v[1], v[2], masks, v[11]))
            p->ReportError(u"Failed to add tileset rule");
    return 0;
}

int32_t SF_overlay_tileset_add_graphic(GSInterpreter* p)
{
    const char16_t* pFile = nullptr;
    // The operands are popped one by one so that each has its own message. When the pop itself
    // failed, this message comes on top of the interpreter's error.
    if (!MapScriptPopText(p, pFile) || !pFile)
    {
        p->ReportError(u"Invalid Overlay Page Filename");
        return 0;
    }
    int32_t page, id;
    if (!MapScriptPopNumber(p, page))
    {
        p->ReportError(u"Invalid Overlay Page Id");
        return 0;
    }
    if (!MapScriptPopNumber(p, id))
    {
        p->ReportError(u"Invalid Overlay Page Tileset ID");
        return 0;
    }
    cOverlayTileset* t = FindOverlayTileset(p, id);
    if (t && !t->SetPageFile(page, pFile))
        p->ReportError(u"Invalid Overlay Page Id");
    return 0;
}

// ---- elevation ranges

int32_t SF_addelevationrange(GSInterpreter* p)
{
    int32_t v[3];   // low, high, elevation
    // Called without a map object: the ranges belong to the class, not to one map.
    if (PopNumbers(p, v, 3))
        cBaseMap::AddElevationRange(v[0], v[1], v[2]);
    return 0;
}

int32_t SF_clearelevationranges(GSInterpreter*)
{
    cBaseMap::ClearElevationRanges();
    return 0;
}
}

// The null entry marks the end of the table, so new operators go above it.
const GSOperatorEntry g_MapScriptFunctions[] = {
    {"tileset_new", SF_tileset_new},
    {"tileset_get", SF_tileset_get},
    {"tileset_assign_to_map", SF_tileset_assign_to_map},
    {"tileset_get_assigned", SF_tileset_get_assigned},
    {"tileset_setup", SF_tileset_setup},
    {"tileset_set_terrain_type", SF_tileset_set_terrain_type},
    {"tileset_add_rule", SF_tileset_add_rule},
    {"tileset_add_macrotile", SF_tileset_add_macrotile},
    {"tileset_type_used", SF_tileset_type_used},
    {"overlay_tileset_new", SF_overlay_tileset_new},
    {"overlay_tileset_get", SF_overlay_tileset_get},
    {"overlay_tileset_assign_to_map", SF_overlay_tileset_assign_to_map},
    {"overlay_tileset_get_assigned", SF_overlay_tileset_get_assigned},
    {"overlay_tileset_setup", SF_overlay_tileset_setup},
    {"overlay_tileset_set_terrain_type", SF_overlay_tileset_set_terrain_type},
    {"overlay_tileset_add_rule", SF_overlay_tileset_add_rule},
    {"overlay_tileset_add_graphic", SF_overlay_tileset_add_graphic},
    {"addelevationrange", SF_addelevationrange},
    {"clearelevationranges", SF_clearelevationranges},
    {nullptr, nullptr},
};
