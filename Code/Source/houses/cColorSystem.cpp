/*
 * Keeps the one table of house colours and trims and gives scripts the operators that fill, read
 * and clear it. Each operator works on the shared object GetColorSystem returns, and a record is
 * written only after the arguments and the index have passed their checks. The packed words are
 * derived from the red, green and blue bytes: built for the whole table on first request, then
 * rebuilt at once when the tincture operator redefines a colour. PickTrim joins the table's taken
 * flags with the player list to choose between the two trims.
 */
#include "houses/cColorSystem.h"

#include "core/GSInterpreter.h"
#include "core/TuningCommands.h"
#include "dialog/DlgSys.h"
#include "houses/cPlayerList.h"
#include "shell/util_Game.h"

cColorSystem& GetColorSystem()
{
    static cColorSystem s_Colors;
    return s_Colors;
}

void cColorSystem::ClearMarks()
{
    // The mask spares 0x01, so a colour with flags 0x0F is left with 0x01: still defined, but free
    // to be taken again.
    for (cColorRecord& c : m_Colors)
        c.m_uFlags &= static_cast<uint8_t>(~(FLAG_MARK_2 | FLAG_TAKEN | FLAG_MARK_8));
}

void cColorSystem::PackColors()
{
    for (cColorRecord& c : m_Colors)
        c.m_uPacked = Pack(c.m_uRed, c.m_uGreen, c.m_uBlue);
    // From here GetPackedColor trusts the stored words, so code that writes a colour's bytes
    // directly has to call PackColors again.
    m_bPacked = 1;
}

uint32_t cColorSystem::GetPackedColor(int32_t i)
{
    if (i < 0 || i >= kColorCount)
        return 0;
    if (!m_bPacked)
        PackColors();
    return m_Colors[i].m_uPacked;
}

int32_t cColorSystem::PickTrim(const cColorRecord* pRecord) const
{
    return PickTrim(pRecord, gGame.m_PlayerList);
}

int32_t cColorSystem::PickTrim(const cColorRecord* pRecord, const cPlayerList& players) const
{
    if (!pRecord)
        return -1;
    // The first similar colour that is both flagged taken and borne by a listed house decides. If
    // that house has trim 0 the answer is 1, with any other trim it is 0.
    for (const int32_t similar : pRecord->m_Similar)
    {
        // Unset entries hold -1, for which GetColor gives null, so they drop out here.
        const cColorRecord* pSimilar = GetColor(similar);
        if (!pSimilar || !(pSimilar->m_uFlags & FLAG_TAKEN))
            continue;
        for (int32_t i = 0; i < cPlayerList::kMaxPlayers; ++i)
        {
            const cPlayer* pHouse = players.GetPlayer(i);
            if (pHouse && pHouse->GetColorIndex() == similar)
                return pHouse->GetHeraldryTrim() == 0 ? 1 : 0;
        }
    }
    return 0;
}

namespace
{
// A name key's display text (the key itself when it has none).
std::u16string DisplayText(const char16_t* pKey)
{
    const char16_t* pText = pKey ? DlgSys::GetTokenText(pKey) : nullptr;
    return pText ? pText : pKey ? pKey : u"";
}

// Keeps the low eight bits: 256 becomes 0 and -1 becomes 255.
uint8_t Byte(int32_t v) { return static_cast<uint8_t>(v); }

// index extra "key" red green blue similar1 similar2 similar3
int32_t SF_colorsystem_settincturecolor(GSInterpreter* p)
{
    int32_t rgbs[6] = {};
    bool ok = PopIntegers(p, rgbs, 6);
    const char16_t* pKey = p->PopString();
    int32_t extra = 0, index = 0;
    // The pop stands before ok so that it runs even after an earlier failure; the other way round,
    // && would skip it and leave the argument on the stack.
    ok = p->PopInteger(extra) && ok;
    ok = p->PopInteger(index) && ok;
    cColorRecord* pColor = GetColorSystem().GetColor(index);
    if (!ok || !pKey || !pColor)
        return 0;
    pColor->m_uExtra = Byte(extra);
    pColor->m_uRed = Byte(rgbs[0]), pColor->m_uGreen = Byte(rgbs[1]), pColor->m_uBlue = Byte(rgbs[2]);
    for (int32_t i = 0; i < 3; ++i)
        pColor->m_Similar[i] = rgbs[3 + i];
    pColor->m_Name = DisplayText(pKey);
    pColor->m_uFlags |= cColorSystem::FLAG_DEFINED;
    // A colour defined after packing is packed again when next read.
    if (GetColorSystem().IsPacked())
        GetColorSystem().PackColors();
    return 0;
}

// index "key" red green blue
int32_t SF_colorsystem_settrimcolor(GSInterpreter* p)
{
    int32_t rgb[3] = {};
    bool ok = PopIntegers(p, rgb, 3);
    const char16_t* pKey = p->PopString();
    int32_t index = 0;
    ok = p->PopInteger(index) && ok;
    cColorRecord* pTrim = GetColorSystem().GetTrim(index);
    if (!ok || !pKey || !pTrim)
        return 0;  // refused: nothing stored
    // No repacking follows, because PackColors covers the colours only.
    pTrim->m_uRed = Byte(rgb[0]), pTrim->m_uGreen = Byte(rgb[1]), pTrim->m_uBlue = Byte(rgb[2]);
    pTrim->m_Name = DisplayText(pKey);
    pTrim->m_uFlags |= cColorSystem::FLAG_DEFINED;
    return 0;
}

// selector index: 0 or 1 the name, 4 the flags; anything else pushes nothing.
void PushRecordData(GSInterpreter* p, const cColorRecord* pRecord, int32_t selector)
{
    if (!pRecord)
        return;
    if (selector == 0 || selector == 1)
        p->PushString(pRecord->m_Name.c_str());
    else if (selector == 4)
        p->PushInteger(pRecord->m_uFlags);
}

// selector index: the data of the record lookup(index) gives.
int32_t PushRecordData(GSInterpreter* p, cColorRecord* (cColorSystem::*lookup)(int32_t))
{
    int32_t index = 0, selector = 0;
    const bool bIndex = p->PopInteger(index);
    if (p->PopInteger(selector) && bIndex)
        PushRecordData(p, (GetColorSystem().*lookup)(index), selector);
    return 0;
}

// GetColor has a const and a non-const form; the parameter type of PushRecordData selects the
// non-const one.
int32_t SF_colorsystem_getcolordata(GSInterpreter* p) { return PushRecordData(p, &cColorSystem::GetColor); }

int32_t SF_colorsystem_gettrimcolordata(GSInterpreter* p) { return PushRecordData(p, &cColorSystem::GetTrim); }

int32_t SF_colorsystem_clear(GSInterpreter*)
{
    GetColorSystem().ClearMarks();
    return 0;
}

// red green blue
int32_t SF_colorsystem_SetEmptyParcelColors(GSInterpreter* p)
{
    // Popped into a local first, so a failed pop leaves the old tint whole. BuildSmallTextures
    // reads the tint when it makes the neutral symbols.
    int32_t rgb[3] = {};
    if (PopIntegers(p, rgb, 3))
        for (int32_t i = 0; i < 3; ++i)
            GetColorSystem().m_NeutralTint[i] = rgb[i];
    return 0;
}
}  // namespace

const GSOperatorEntry g_ColorSystemFunctions[] = {
    {"colorsystem_settincturecolor", SF_colorsystem_settincturecolor},
    {"colorsystem_settrimcolor", SF_colorsystem_settrimcolor},
    {"colorsystem_getcolordata", SF_colorsystem_getcolordata},
    {"colorsystem_gettrimcolordata", SF_colorsystem_gettrimcolordata},
    {"colorsystem_clear", SF_colorsystem_clear},
    {"colorsystem_SetEmptyParcelColors", SF_colorsystem_SetEmptyParcelColors},
    {nullptr, nullptr},
};
