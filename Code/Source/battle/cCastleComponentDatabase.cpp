/*
 * Turns the rows of the castle model table into component types, finds them by name and answers
 * the script's request for a component's mouse help. Cells arrive one at a time: column 0 opens a
 * new type and the later columns fill it through m_pCurrent, so a row's name must come before its
 * other cells. m_Types owns the types, while the name table and m_pCurrent only point to them.
 */
#include "battle/cCastleComponentDatabase.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include <strings.h>

#include "core/GSInterpreter.h"
#include "core/TextUtil.h"
#include "dialog/DlgSys.h"

namespace
{
constexpr int32_t kComponentErrorUnderflow = 6;

struct ComponentKindName
{
    const char* name;
    int32_t kind;
};
constexpr ComponentKindName kComponentKinds[] = {
    {"WALL", cCastleComponentType::KIND_WALL},         {"TOWER", cCastleComponentType::KIND_TOWER},
    {"GATE", cCastleComponentType::KIND_GATE},         {"KEEP", cCastleComponentType::KIND_KEEP},
    {"BUILDING", cCastleComponentType::KIND_BUILDING}, {"OTHER", cCastleComponentType::KIND_OTHER},
    {"CUSTOM", cCastleComponentType::KIND_CUSTOM},
};

int32_t ComponentKindOf(const char* cell)
{
    for (const ComponentKindName& k : kComponentKinds)
        if (strcasecmp(cell, k.name) == 0)
            return k.kind;
    return cCastleComponentType::KIND_WALL;
}

// The C library's conversion, held inside 32 bits.
int32_t ComponentInteger(const char* cell)
{
    // Parsing stops at the first character that is no digit, so "12x" gives 12 and a text without
    // leading digits gives 0.
    const long long v = std::strtoll(cell, nullptr, 10);
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : int32_t(v);
}

// Sets the bit only for the number 1; 0, 2 or an empty cell clears it and leaves the other bits
// alone.
void ComponentFlag(cCastleComponentType& t, uint32_t bit, const char* cell)
{
    if (ComponentInteger(cell) == 1)
        t.m_uFlags |= bit;
    else
        t.m_uFlags &= ~bit;
}

int32_t SF_getcastlecomponentmousehelp(GSInterpreter* p)
{
    if (p->OperandCount() < 1)
        return p->RaiseErrorCode(kComponentErrorUnderflow);
    const char16_t* name = p->PopString();
    if (!name)
        return 0;
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
    // The tests run left to right and stop at the first mismatch, so a shorter name is not read
    // beyond its terminator. A name starting with "bl_" in either case goes back unchanged.
    if (lower(name[0]) == u'b' && lower(name[1]) == u'l' && name[2] == u'_')
    {
        p->PushString(name);
        return 0;
    }
    // The blanks become "_" in the operand itself.
    char16_t* text = const_cast<char16_t*>(name);
    for (char16_t* c = text; *c; ++c)
        if (*c == u' ')
            *c = u'_';
    // "Stone Wall" becomes the key T_MOUSEHELP_Stone_Wall; the letters keep their case.
    const std::u16string key = u"T_MOUSEHELP_" + std::u16string(text);
    const char16_t* help = DlgSys::GetTokenText(key.c_str());
    // A key without text yields an empty string, so the script still finds a result on the stack.
    p->PushString(help ? help : u"");
    return 0;
}
}  // namespace

const GSOperatorEntry g_CastleComponentFunctions[] = {
    {"getcastlecomponentmousehelp", SF_getcastlecomponentmousehelp},
    {nullptr, nullptr},
};

void cCastleComponentType::GetFootprint(cFixed rotation, int32_t& first, int32_t& second) const
{
    // The raw values are compared without wrapping. With a = 2 and b = 3, a rotation of 0 or a
    // half turn gives 3, 2 and a quarter turn gives 2, 3.
    const bool swap = rotation.raw == 0 || rotation.raw == kFixedHalfTurn.raw;
    first = swap ? m_iFootprintB : m_iFootprintA;
    second = swap ? m_iFootprintA : m_iFootprintB;
}

bool cCastleComponentDatabase::ReadCell(int32_t column, const char* cell)
{
    if (column == 0)
    {
        auto type = std::make_unique<cCastleComponentType>();
        type->m_Name = cell;
        type->m_iNameHash = HashName8(cell);
        if (std::strstr(cell, "Stone"))
            type->m_uFlags |= cCastleComponentType::FLAG_STONE;
        // Taken before the move below empties the local pointer. It stays valid as m_Types grows,
        // because only the owning pointers move and not the types.
        m_pCurrent = type.get();
        if (!m_Names.Find(cell))
            m_Names.Insert(cell, type.get());
        m_Types.push_back(std::move(type));
        return true;
    }
    // Cells that come before the first name have no type to fill and are skipped.
    if (!m_pCurrent)
        return true;
    cCastleComponentType& t = *m_pCurrent;
    switch (column)
    {
    case 1: t.m_iKind = ComponentKindOf(cell); break;
    case 2: t.m_iFootprintA = ComponentInteger(cell); break;
    case 3: t.m_iFootprintB = ComponentInteger(cell); break;
    case 4: t.m_iColumn4 = ComponentInteger(cell); break;
    case 5:
        t.m_ModelName = WidenBytes(cell);
        break;
    case 6: ComponentFlag(t, cCastleComponentType::FLAG_COLUMN6, cell); break;
    case 7: ComponentFlag(t, cCastleComponentType::FLAG_COLUMN7, cell); break;
    case 8: t.m_iHeightOffset = ComponentInteger(cell); break;
    case 9: t.m_iPrice = ComponentInteger(cell); break;
    case 10: t.m_iConstructionPoints = ComponentInteger(cell); break;
    case 11:
    case 12:
    case 13:
    // Columns 11 to 14 land at indices 0 to 3.
    case 14: t.m_iColumns11To14[column - 11] = ComponentInteger(cell); break;
    case 15: t.m_iColumn15 = ComponentInteger(cell); break;
    case 16: t.m_iColumn16 = ComponentInteger(cell); break;
    case 17: ComponentFlag(t, cCastleComponentType::FLAG_COLUMN17, cell); break;
    default: break;
    }
    return true;
}

const cCastleComponentType* cCastleComponentDatabase::FindComponent(const char* name) const
{
    cCastleComponentType* const* found = m_Names.Find(name);
    return found ? *found : nullptr;
}
