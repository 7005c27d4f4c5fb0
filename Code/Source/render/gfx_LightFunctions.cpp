// Script functions that create, edit, list, dim, save and load the scene's
// lights. Light IDs are integers; an ID without a light stands for the ambient
// colour in getlightcolor and setlightcolor, and otherwise makes a function do
// nothing. Operands that fail their conversion raise error 14; the functions
// that go on with the other operands take such an operand as 0.
#include "render/gfx_ScriptFunctions.h"

#include <cmath>

#include "core/GSInterpreter.h"
#include "core/WideFormat.h"
#include "dialog/DlgItem.h"
#include "dialog/DlgSys.h"
#include "render/cRenderStateManager.h"
#include "render/ter_BaseScene.h"
#include "shell/util_Game.h"

namespace {

constexpr float kLargestRange = 1.8446744e19f;  // the square root of the largest float

BaseScene* LightScene() { return GetCurrentBaseScene(); }

// The light the popped ID names, or null.
Light* PopLight(GSInterpreter* p, bool& ok)
{
    int32_t id = 0;
    // Null means a bad operand, no scene or an unknown ID; ok tells the first from the other two.
    // The ID is the deepest operand, so setters must pop their values before calling this.
    ok = p->PopInteger(id);
    return ok && LightScene() ? LightScene()->FindLight(id) : nullptr;
}

// Any number that is neither vector nor spot becomes a point light, so the record always holds a
// valid Direct3D type. The callers keep the script's own number in m_iKind beside it.
D3DLIGHTTYPE TypeOfKind(int32_t kind)
{
    switch (kind) {
    case LIGHT_KIND_VECTOR: return D3DLIGHT_DIRECTIONAL;
    case LIGHT_KIND_SPOT: return D3DLIGHT_SPOT;
    default: return D3DLIGHT_POINT;
    }
}

// Both creating functions come through here, so their lights carry the script source and the user
// mark. The answer is null without a scene or when no light could be created, and callers must
// test it.
Light* MakeUserLight()
{
    Light* l = LightScene() ? LightScene()->CreateLight(LIGHT_SOURCE_SCRIPT) : nullptr;
    if (l)
        l->m_bUser = true;
    return l;
}

void PushReals(GSInterpreter* p, std::initializer_list<float> values)
{
    // Pushed in the written order, so the last value ends on top. That is the order the setters
    // pop, and a getter's x, y, z can go to the matching setter once an ID lies beneath them.
    for (float v : values)
        p->PushReal(v);
}

// The ambient colour as r, g, b from D3DRS_AMBIENT; false when unreadable.
bool AmbientColor(float rgb[3], DWORD& raw, HRESULT& hr)
{
    raw = 0;
    hr = g_pRenderStateManager->GetRenderState(D3DRS_AMBIENT, &raw);
    // On failure rgb is left untouched, so the caller's starting values remain, and hr carries the
    // reason.
    if (FAILED(hr))
        return false;
    // The word is laid out as alpha, red, green, blue from the top byte down: 0x00804020 gives
    // 128/255, 64/255 and 32/255, about 0.50, 0.25 and 0.13.
    rgb[0] = ((raw >> 16) & 0xFF) / 255.0f;
    rgb[1] = ((raw >> 8) & 0xFF) / 255.0f;
    rgb[2] = (raw & 0xFF) / 255.0f;
    return true;
}

int32_t SF_addlight(GSInterpreter* p)
{
    // Without a light nothing is pushed, so the script finds no ID on the stack.
    Light* l = MakeUserLight();
    if (!l)
        return 0;
    l->SetPosition(D3DXVECTOR3(0.0f, 0.0f, 2.0f));
    l->SetDirection(D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    // Only red, green and blue become white; the alpha the light was created with is kept.
    // ApplyFade follows because the base colour has changed, as it does in setlightcolor.
    l->m_BaseColor = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, l->m_BaseColor.a};
    l->ApplyFade();
    l->isactive = true;
    p->PushInteger(l->m_iLightID);
    return 0;
}

int32_t SF_addlighttypeat(GSInterpreter* p)
{
    float dz, dy, dx, pz, py, px;
    int32_t kind;
    // The reverse of the script's order: kind, position x y z, direction x y z. Everything is
    // popped before the light is made, so the operands are gone even when creation fails.
    p->PopReal(dz), p->PopReal(dy), p->PopReal(dx);
    p->PopReal(pz), p->PopReal(py), p->PopReal(px);
    p->PopInteger(kind);
    Light* l = MakeUserLight();
    if (!l)
        return 0;
    // The kind is stored as given, while the record gets its Direct3D equivalent. getlighttype
    // later returns this number, not the mapped type.
    l->m_iKind = kind;
    l->lightData.Type = TypeOfKind(kind);
    l->SetPosition(D3DXVECTOR3(px, py, pz));
    l->SetDirection(D3DXVECTOR3(dx, dy, dz));
    p->PushInteger(l->m_iLightID);
    return 0;
}

int32_t SF_removelight(GSInterpreter* p)
{
    int32_t id = 0;
    p->PopInteger(id);
    if (LightScene())
        LightScene()->RemoveLight(id);
    return 0;
}

int32_t SF_getlightpos(GSInterpreter* p)
{
    // Without a light nothing is pushed, and a script that expects three numbers must know the ID
    // is good.
    bool ok;
    if (Light* l = PopLight(p, ok))
        PushReals(p, {l->lightData.Position.x, l->lightData.Position.y, l->lightData.Position.z});
    return 0;
}

int32_t SF_setlightpos(GSInterpreter* p)
{
    float z, y, x;
    // The three values lie above the ID and have to be popped first, even if the ID then turns out
    // to name no light.
    p->PopReal(z), p->PopReal(y), p->PopReal(x);
    bool ok;
    if (Light* l = PopLight(p, ok))
        l->SetPosition(D3DXVECTOR3(x, y, z));
    return 0;
}

int32_t SF_getlightdir(GSInterpreter* p)
{
    bool ok;
    if (Light* l = PopLight(p, ok))
        PushReals(p, {l->lightData.Direction.x, l->lightData.Direction.y, l->lightData.Direction.z});
    return 0;
}

int32_t SF_setlightdir(GSInterpreter* p)
{
    float z, y, x;
    // Stricter than setlightpos: the first bad component ends the function, the light keeps its
    // direction, and the operands below, the ID included, are not popped.
    if (!p->PopReal(z) || !p->PopReal(y) || !p->PopReal(x))
        return 0;
    bool ok;
    if (Light* l = PopLight(p, ok))
        l->SetDirection(D3DXVECTOR3(x, y, z));
    return 0;
}

int32_t SF_getlightcolor(GSInterpreter* p)
{
    bool ok;
    if (Light* l = PopLight(p, ok)) {
        PushReals(p, {l->m_BaseColor.r, l->m_BaseColor.g, l->m_BaseColor.b});
        return 0;
    }
    // White is the answer when the ambient state cannot be read, since AmbientColor then leaves
    // these values alone. Three numbers are pushed in either case, unlike getlightpos and
    // getlightdir.
    float rgb[3] = {1.0f, 1.0f, 1.0f};
    DWORD raw;
    HRESULT hr;
    AmbientColor(rgb, raw, hr);
    PushReals(p, {rgb[0], rgb[1], rgb[2]});
    return 0;
}

int32_t SF_setlightcolor(GSInterpreter* p)
{
    float b, g, r;
    p->PopReal(b), p->PopReal(g), p->PopReal(r);
    bool ok;
    if (Light* l = PopLight(p, ok)) {
        l->m_BaseColor = D3DCOLORVALUE{r, g, b, l->m_BaseColor.a};  // the alpha stays
        // The base colour is the unfaded one, so the source's fade has to be applied again after
        // each change to it.
        l->ApplyFade();
        l->m_bDirty = true;
        return 0;
    }
    // Read first so that the top byte of the ambient word survives; only the three colour bytes
    // are replaced.
    DWORD ambient = 0;
    g_pRenderStateManager->GetRenderState(D3DRS_AMBIENT, &ambient);
    // Cuts instead of rounding, so 0.5 gives 127 and 1.0 gives 255. The mask keeps each channel
    // within its own byte, so a large or negative value cannot spill into its neighbour.
    auto byte = [](float c) { return static_cast<DWORD>(static_cast<int32_t>(c * 255.0f)) & 0xFF; };
    const DWORD word = (ambient & 0xFF000000) | (byte(r) << 16) | (byte(g) << 8) | byte(b);
    g_pRenderStateManager->SetRenderState(D3DRS_AMBIENT, word);
    return 0;
}

int32_t SF_getlighttype(GSInterpreter* p)
{
    bool ok;
    if (Light* l = PopLight(p, ok))
        p->PushInteger(l->m_iKind);
    return 0;
}

int32_t SF_setlighttype(GSInterpreter* p)
{
    int32_t kind = 0;
    p->PopInteger(kind);
    bool ok;
    if (Light* l = PopLight(p, ok)) {
        // The kind and the record's type are changed together; one without the other would make
        // getlighttype and the drawn light disagree.
        l->m_iKind = kind;
        l->lightData.Type = TypeOfKind(kind);
        l->m_bDirty = true;
    }
    return 0;
}

// A getter of one float field of the light record.
template <float D3DLIGHT8::*Field>
int32_t GetField(GSInterpreter* p)
{
    // The field is a template argument, so each table entry becomes a plain function of the
    // signature the operator table needs.
    bool ok;
    if (Light* l = PopLight(p, ok))
        p->PushReal(l->lightData.*Field);
    return 0;
}

// A setter of one float field; the value's bad operand is reported and the
// light still gets the value 0.
template <float D3DLIGHT8::*Field>
int32_t SetField(GSInterpreter* p)
{
    float value = 0.0f;
    p->PopReal(value);
    bool ok;
    if (Light* l = PopLight(p, ok)) {
        // The value goes in without conversion. Direct3D takes Theta and Phi in radians, unlike
        // setcameraperspective, whose operand is in degrees.
        l->lightData.*Field = value;
        // Writes made straight into the record are marked by hand here; the functions that use
        // SetPosition or SetDirection set no mark of their own.
        l->m_bDirty = true;
    }
    return 0;
}

int32_t SF_getlightattenuation(GSInterpreter* p)
{
    bool ok;
    // The order matches setlightattenuation: three factors, then the range on top.
    if (Light* l = PopLight(p, ok))
        PushReals(p, {l->lightData.Attenuation0, l->lightData.Attenuation1, l->lightData.Attenuation2,
                      l->lightData.Range});
    return 0;
}

int32_t SF_setlightattenuation(GSInterpreter* p)
{
    float range, a2, a1, a0;
    // All four operands must convert before the light is touched, so a bad one never leaves a
    // half-changed attenuation.
    if (!p->PopReal(range) || !p->PopReal(a2) || !p->PopReal(a1) || !p->PopReal(a0))
        return 0;
    bool ok;
    if (Light* l = PopLight(p, ok)) {
        l->lightData.Attenuation0 = a0;
        l->lightData.Attenuation1 = a1;
        l->lightData.Attenuation2 = a2;
        // Direct3D 8 allows no range above this limit, so larger requests are cut to it.
        l->lightData.Range = range > kLargestRange ? kLargestRange : range;
        l->m_bDirty = true;
    }
    return 0;
}

int32_t SF_getlightenabled(GSInterpreter* p)
{
    bool ok;
    if (Light* l = PopLight(p, ok))
        p->PushBool(l->isactive);
    return 0;
}

int32_t SF_setlightenabled(GSInterpreter* p)
{
    int32_t flag;
    if (!p->PopInteger(flag))
        return 0;
    bool ok;
    if (Light* l = PopLight(p, ok)) {
        l->isactive = flag != 0;
        l->m_bDirty = true;
    }
    return 0;
}

int32_t SF_getlightsource(GSInterpreter* p)
{
    bool ok;
    if (Light* l = PopLight(p, ok))
        p->PushInteger(l->m_iSource);
    return 0;
}

// Guards the calls that take a source number. A number outside 0 to LIGHT_SOURCE_COUNT - 1 raises
// error 15, and the caller must then stop.
bool ValidSource(GSInterpreter* p, int32_t source)
{
    if (source >= 0 && source < LIGHT_SOURCE_COUNT)
        return true;
    p->RaiseErrorCode(15);
    return false;
}

int32_t SF_getlightfade(GSInterpreter* p)
{
    int32_t source;
    if (p->PopInteger(source) && ValidSource(p, source))
        p->PushReal(GetLightFade(source));
    return 0;
}

int32_t SF_setlightfade(GSInterpreter* p)
{
    float factor;
    int32_t source;
    // The factor lies above the source. The range is checked last, and only when both operands
    // have converted.
    if (!p->PopReal(factor) || !p->PopInteger(source) || !ValidSource(p, source))
        return 0;
    // With a scene the change goes through the scene; without one the factor is still recorded by
    // the direct call, so a script may set fades before a scene exists.
    if (LightScene())
        LightScene()->SetLightFade(source, factor);
    else
        SetLightFadeFactor(source, factor);
    return 0;
}

int32_t SF_dimlights(GSInterpreter*)
{
    if (!LightScene())
        return 0;
    // Walks the whole list, starting from null for the head, and switches off lights of every
    // source, not just the script's. Nothing is removed, so the current light remains a valid
    // starting point for the next step.
    for (Light* l = LightScene()->GetNextLight(nullptr); l; l = LightScene()->GetNextLight(l)) {
        l->isactive = false;
        l->m_bDirty = true;
    }
    return 0;
}

int32_t SF_flushuserlights(GSInterpreter*)
{
    if (LightScene())
        LightScene()->flushLights(true);
    return 0;
}

// The next or previous light's ID; from no light, the head or the tail.
template <bool Next>
int32_t NeighbourLight(GSInterpreter* p)
{
    bool ok;
    // An ID without a light gives null here, which the scene's list calls take as the request for
    // an end of the list.
    Light* l = PopLight(p, ok);
    Light* n = nullptr;
    if (LightScene())
        n = Next ? LightScene()->GetNextLight(l) : LightScene()->GetPreviousLight(l);
    // Always pushes a number, with -1 for the end of the list or a missing scene, so a script can
    // loop until it sees -1.
    p->PushInteger(n ? n->m_iLightID : -1);
    return 0;
}

template <bool Save>
int32_t LightSet(GSInterpreter* p)
{
    int32_t n = 0;
    p->PopInteger(n);
    if (!LightScene())
        return 0;
    // Save picks the direction at compile time, and both directions share the message. The log is
    // flushed at once so that the message is written out without waiting for later output.
    if (!(Save ? LightScene()->SaveLightSet(n) : LightScene()->LoadLightSet(n))) {
        p->WriteOutput(u"Could not open light save file!");
        GetBaseGame()->FlushLogStream();
    }
    return 0;
}

// Pushes the value only when the light exists.
template <bool Value>
int32_t ExistsAnswer(GSInterpreter* p)
{
    bool ok;
    // The answer is a constant of the instantiation: getlightisshown gives false and
    // getlighttarget true for any light that exists.
    if (PopLight(p, ok))
        p->PushBool(Value);
    return 0;
}

// Takes count operands and does nothing else.
template <int Count>
int32_t NoEffect(GSInterpreter* p)
{
    // Popping keeps the operand stack balanced for scripts that call these names. The operands are
    // taken as plain objects, so their type does not matter.
    for (int i = 0; i < Count; ++i)
        p->PopObject();
    return 0;
}

int32_t SF_getlightnodenames(GSInterpreter* p)
{
    bool ok;
    Light* l = PopLight(p, ok);
    if (l && l->m_iSource != LIGHT_SOURCE_SCENE)
        p->ReportError(u"light must be created in scene (i.e. in 3DI or GEO file)");
    return 0;
}

// lightinfotoggle: closes the "Light Info" dialog when it is open; else
// moves the item "Light info" to the screen's corner and opens the dialog as
// the current one. Nothing without the item.
int32_t SF_lightinfotoggle(GSInterpreter*)
{
    if (!g_pDlgSys)
        return 0;
    DlgItem* pItem = g_pDlgSys->FindItem(u"Light info", false);
    if (!pItem)
        return 0;
    if (DlgItem* pDialog = g_pDlgSys->FindItem(u"Light Info", false); pDialog && pDialog->IsOpen()) {
        g_pDlgSys->CloseAsScript(pDialog);
        return 0;
    }
    // Runs only when the dialog was not open, since closing has already returned.
    pItem->MoveTo(POINT{0, 0}, true);
    if (DlgItem* pDialog = g_pDlgSys->FindItem(u"Light Info", false); pDialog && !pDialog->IsOpen())
        g_pDlgSys->OpenAsScript(pDialog);
    return 0;
}

const char16_t* LightSourceName(int32_t source)
{
    // Indexed by the source number, so the order must follow the LIGHT_SOURCE constants. A new
    // constant without a name here would leave a null entry that still passes the range test.
    static constexpr const char16_t* kNames[LIGHT_SOURCE_COUNT] = {
        u"general", u"special effect", u"script", u"scene (3DI or GEO file)", u"sunlight"};
    return source >= 0 && source < LIGHT_SOURCE_COUNT ? kNames[source] : u"?";
}

const char16_t* LightKindText(int32_t kind)
{
    switch (kind) {
    case LIGHT_KIND_VECTOR: return u"vector";
    case LIGHT_KIND_SPOT: return u"spot";
    // The same fallback as in TypeOfKind, so an unknown kind is shown as the point light it is
    // drawn as.
    default: return u"point";
    }
}

// updatelightinfo (id): the light's values, or the ambient's, into the items
// of the "Light Info" dialog in table order, up to the first missing item.
// A null text leaves its item unchanged.
int32_t SF_updatelightinfo(GSInterpreter* p)
{
    int32_t id = 0;
    if (!p->PopInteger(id) || !g_pDlgSys)
        return 0;
    const Light* l = LightScene() ? LightScene()->FindLight(id) : nullptr;
    // Entry i belongs to kItems[i] below; the two lists must be reordered together.
    std::u16string texts[14];
    const char16_t* dash = u"-";
    if (l) {
        const D3DLIGHT8& d = l->lightData;
        texts[0] = WFormat(u"%d", id);
        texts[1] = WFormat(u"%.2f, %.2f, %.2f", double(d.Attenuation0), double(d.Attenuation1), double(d.Attenuation2));
        texts[2] = WFormat(u"%.2f", double(d.Range));
        texts[3] = WFormat(u"%.2f, %.2f, %.2f", double(l->m_BaseColor.r), double(l->m_BaseColor.g),
                           double(l->m_BaseColor.b));
        texts[4] = LightKindText(l->m_iKind);
        // Constant for every light, in line with setlightspecular, which only discards its
        // operands.
        texts[6] = u"false";
        texts[7] = WFormat(u"%.2f", double(d.Theta));
        texts[8] = WFormat(u"%.2f", double(d.Phi));
        texts[9] = WFormat(u"%.2f", double(d.Falloff));
        texts[10] = l->isactive ? u"true" : u"false";
        texts[11] = LightSourceName(l->m_iSource);
        texts[12] = dash;
    } else {
        texts[0] = u"none (ambient)";
        float rgb[3];
        DWORD raw;
        HRESULT hr;
        // AmbientColor sets hr on both paths, so a failed read can show its code in place of the
        // colour.
        texts[3] = AmbientColor(rgb, raw, hr)
                       ? WFormat(u"%.2f, %.2f, %.2f", double(rgb[0]), double(rgb[1]), double(rgb[2]))
                       : WFormat(u"error 0x%x", uint32_t(hr));
        // The ambient colour has no such properties, so these rows get a dash. Row 5 is among
        // them, although the loop below passes over it for a real light.
        for (int i : {1, 2, 4, 5, 6, 7, 8, 9, 11, 12})
            texts[i] = dash;
        texts[10] = u"always";
    }
    static constexpr const char16_t* kItems[14] = {
        u"light id",          u"light atten",       u"light range",       u"light color",
        u"light type",        u"light visible",     u"light specular",    u"light inner angle",
        u"light outer angle", u"light falloff",     u"light enabled",     u"light source",
        u"light model source", u"light model source2"};
    constexpr size_t kMaxLightInfoText = 128;
    for (int i = 0; i < 14; ++i) {
        DlgItem* pItem = g_pDlgSys->FindItem(kItems[i], false);
        if (!pItem)
            break;
        if (l && i == 5)
            continue;  // "light visible" stays as it is for a light
        // Cuts the text to at most 128 UTF-16 units before it reaches the item.
        const std::u16string text = texts[i].substr(0, kMaxLightInfoText);
        pItem->SetText(text.c_str(), false, true);
    }
    return 0;
}

} // namespace

// Names that differ only in a field, a direction or a constant share one template, so a change to
// a template changes all its names. The null pair ends the table and must stay last.
const GSOperatorEntry g_LightFunctions[] = {
    {"addlight", SF_addlight},
    {"addlighttypeat", SF_addlighttypeat},
    {"removelight", SF_removelight},
    {"getlightpos", SF_getlightpos},
    {"setlightpos", SF_setlightpos},
    {"getlightdir", SF_getlightdir},
    {"setlightdir", SF_setlightdir},
    {"getlightcolor", SF_getlightcolor},
    {"setlightcolor", SF_setlightcolor},
    {"getlighttype", SF_getlighttype},
    {"setlighttype", SF_setlighttype},
    {"getlightinnerangle", GetField<&D3DLIGHT8::Theta>},
    {"setlightinnerangle", SetField<&D3DLIGHT8::Theta>},
    {"getlightouterangle", GetField<&D3DLIGHT8::Phi>},
    {"setlightouterangle", SetField<&D3DLIGHT8::Phi>},
    {"getlightfalloff", GetField<&D3DLIGHT8::Falloff>},
    {"setlightfalloff", SetField<&D3DLIGHT8::Falloff>},
    {"getlightattenuation", SF_getlightattenuation},
    {"setlightattenuation", SF_setlightattenuation},
    {"getlightenabled", SF_getlightenabled},
    {"setlightenabled", SF_setlightenabled},
    {"getlightsource", SF_getlightsource},
    {"getlightfade", SF_getlightfade},
    {"setlightfade", SF_setlightfade},
    {"dimlights", SF_dimlights},
    {"flushuserlights", SF_flushuserlights},
    {"getnextlight", NeighbourLight<true>},
    {"getprevlight", NeighbourLight<false>},
    {"savelights", LightSet<true>},
    {"loadlights", LightSet<false>},
    {"getlightisshown", ExistsAnswer<false>},
    {"getlighttarget", ExistsAnswer<true>},
    {"setlightisshown", NoEffect<2>},
    {"setlighttarget", NoEffect<2>},
    {"setlightspecular", NoEffect<2>},
    {"getlightspecular", NoEffect<1>},
    {"putcameraatlight", NoEffect<1>},
    {"putlightatcamera", NoEffect<1>},
    {"getlightnodenames", SF_getlightnodenames},
    {"lightinfotoggle", SF_lightinfotoggle},
    {"updatelightinfo", SF_updatelightinfo},
    {nullptr, nullptr},
};
