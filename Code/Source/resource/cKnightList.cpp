/*
 * Owns the knights through one pointer list: a knight made here joins the list at once and is
 * freed through DeleteKnight, DeleteAll or the destructor, while Shutdown drops the nodes only.
 * Garrison requests go through one shared method that recycles an idle knight of the wanted kind
 * before it makes a new one. Loading replaces the whole list, and AfterLoad then relinks the
 * records in a separate pass. The script functions at the end pop a knight's ID, look him up in
 * the same list and push an answer even when there is no such knight.
 */
#include "resource/cKnightList.h"

#include "core/ByteStream.h"
#include "core/GSInterpreter.h"
#include "houses/cPlayer.h"
#include "houses/cVassal.h"
#include "core/TuningCommands.h"
#include "resource/cKnightData.h"
#include "shell/util_Game.h"

cKnightList& GetKnightList()
{
    // Left to the end of the program like the registry's Shutdown: the knights'
    // records reach the vassals, which may be gone by then.
    static cKnightList* s_pList = new cKnightList;
    return *s_pList;
}

cKnightList::~cKnightList() { DeleteAll(); }

cKnight* cKnightList::FindKnight(int32_t id) const
{
    for (auto* node = m_Knights.Head(); node; node = node->next)
        if (node->item->GetID() == id)
            return node->item;
    return nullptr;
}

bool cKnightList::AddKnight(cKnight* knight)
{
    // From here on the list owns the knight, so the caller must not delete him. Null is refused
    // and gives false.
    return knight && m_Knights.PushBack(knight);
}

bool cKnightList::DeleteKnight(cKnight* knight)
{
    // Removal decides ownership: a knight who is not in this list is left undeleted and the call
    // returns false.
    if (!knight || !m_Knights.Remove(knight))
        return false;
    delete knight;
    return true;
}

cKnight* cKnightList::CreateKnight(uint32_t flags, int32_t vassalID)
{
    auto* knight = new cKnight(vassalID);
    cKnightData& d = knight->GetData();
    // The counter is read before it is advanced, so the first knight after DeleteAll gets ID 0 and
    // the next gets 1.
    d.m_iObjectId = m_iNextKnightID++;
    d.SetFlags(flags);
    d.SetVassalID(vassalID);  // the companies again, under the new flags
    AddKnight(knight);
    return knight;
}

cKnight* cKnightList::CreateEmptyKnight()
{
    // No ID is drawn from the counter here; Load uses this for knights whose records come from the
    // file.
    auto* knight = new cKnight(-1);
    AddKnight(knight);
    return knight;
}

void cKnightList::DeleteAll()
{
    m_iNextKnightID = 0;
    // Deleting the knight leaves his node intact, so node->next is still valid; the nodes
    // themselves go in RemoveAll afterwards.
    for (auto* node = m_Knights.Head(); node; node = node->next)
        delete node->item;
    m_Knights.RemoveAll();
}

void cKnightList::Shutdown()
{
    g_ArmiesLog.Close();
    g_KnightsLog.Close();
    m_Knights.RemoveAll();
}

cKnight* cKnightList::GetGarrisonKnight(uint32_t kindBit, const char16_t* unitType, int32_t men, int32_t currentMen)
{
    cKnight* knight = nullptr;
    for (auto* node = m_Knights.Head(); node && !knight; node = node->next)
    {
        const uint32_t flags = node->item->GetData().GetFlags();
        // The in-use bit keeps a knight already handed out from being given to a second caller.
        // When all of a kind are taken, a new one without a vassal (-1) is created below.
        if ((flags & kindBit) && !(flags & cKnightData::FLAG_IN_USE))
            knight = node->item;
    }
    if (!knight)
        knight = CreateKnight(kindBit, -1);
    cKnightData& d = knight->GetData();
    // A recycled knight still carries his last garrison, so his companies and data are cleared
    // before the new flags, unit type and strengths go in. The companies are built last, from
    // those values.
    d.DeleteCompanies();
    knight->ResetData();
    d.SetFlags(kindBit);
    d.SetLeaderUnitType(unitType);
    d.SetFlags(cKnightData::FLAG_IN_USE);
    d.SetCompanyFullStrength(men, 0);
    d.SetCompanyMen(currentMen, 0);
    d.BuildCompaniesFromVassal();
    return knight;
}

cKnight* cKnightList::GetFiefGarrisonKnight(const char16_t* unitType, int32_t men)
{
    return GetGarrisonKnight(cKnightData::FLAG_FIEF_GARRISON, unitType, men, men);
}

cKnight* cKnightList::GetCityGarrisonKnight(const char16_t* unitType, int32_t men)
{
    return GetGarrisonKnight(cKnightData::FLAG_CITY_GARRISON, unitType, men, men);
}

cKnight* cKnightList::GetCastleGarrisonKnight(const char16_t* unitType, int32_t men)
{
    // Full strength is men but only one man is present: for men = 50 the castle knight starts at 1
    // of 50, where a fief or city knight starts at 50 of 50.
    return GetGarrisonKnight(cKnightData::FLAG_CASTLE_GARRISON, unitType, men, 1);
}

bool cKnightList::Save(cByteWriter& out) const
{
    out.WriteU32(0);
    out.WriteS32(m_iNextKnightID);
    out.WriteS32(m_Knights.Count());
    bool ok = true;
    for (auto* node = m_Knights.Head(); node; node = node->next)
        ok = node->item->Save(out) && ok;
    return ok;
}

bool cKnightList::Load(cByteReader& in, int32_t iVersion)
{
    // The old knights go before anything is read, so a failed load does not bring them back. This
    // also zeroes the ID counter, which is why the saved value is stored after it.
    DeleteAll();
    uint32_t version = 0;
    int32_t next = 0, count = 0;
    in.ReadU32(version);
    in.ReadS32(next);
    // Dividing the bytes left avoids an overflowing product: with 570 bytes left, a count of 10
    // passes and 11 fails before any knight is created.
    if (!in.ReadS32(count) || count < 0 || size_t(count) > in.Remaining() / kMinKnightRecordBytes)
        return false;
    m_iNextKnightID = next;
    for (int32_t i = 0; i < count; ++i)
        if (!CreateEmptyKnight()->Load(in, iVersion))
            return false;
    return true;
}

void cKnightList::AfterLoad()
{
    for (auto* node = m_Knights.Head(); node; node = node->next)
        node->item->GetData().RelinkAfterLoad();
}

// ---------------------------------------------------------------------------
// script functions

namespace
{
// The knight of the popped ID; null (with the interpreter's error) for a bad operand.
cKnight* PopKnight(GSInterpreter* p)
{
    int32_t id = 0;
    return p->PopInteger(id) ? GetKnightList().FindKnight(id) : nullptr;
}

// knight -> his full strength; 0 for no knight
int32_t SF_GetKnightNumCompanyMaxUnits(GSInterpreter* p)
{
    const cKnight* knight = PopKnight(p);
    p->PushInteger(knight ? knight->GetData().GetFullStrength() : 0);
    return 0;
}

// knight -> the name of his vassal among his house's assigned vassals; 0 without one
int32_t SF_GetKnightCompanyName(GSInterpreter* p)
{
    const cKnight* knight = PopKnight(p);
    const cPlayer* house = knight ? knight->GetData().GetOwnerPlayer() : nullptr;
    const int32_t vassalID = knight ? knight->GetData().GetVassalID() : -1;
    const cVassal* vassal = house && vassalID != -1 ? house->GetAssignedVassal(vassalID) : nullptr;
    if (vassal && vassal->GetName())
        p->PushString(vassal->GetName());
    else
        p->PushInteger(0);
    return 0;
}

// number procedure: the operands are checked and nothing more is done.
int32_t SF_enum_knight_formations(GSInterpreter* p)
{
    // The procedure lies on top of the stack with the number beneath it. After a wrong type the
    // number is not popped.
    if (!p->PopObject().IsProcedure())
    {
        p->RaiseErrorCode(18);
        return 0;
    }
    int32_t number = 0;
    p->PopInteger(number);
    return 0;
}

int32_t SF_KnightSetUnassignedDriftTime(GSInterpreter* p) { return PopRealSetting(p, g_KnightTuning.m_fDriftTime); }
int32_t SF_KnightUnassignedDriftMen(GSInterpreter* p) { return PopIntegerSetting(p, g_KnightTuning.m_iDriftMen); }
// Must run after the drift time changes, because the tick count is worked out from it here.
int32_t SF_KnightSetRealTimeVars2TickTime(GSInterpreter*)
{
    ComputeKnightDriftTicks();
    return 0;
}
}

// The null pair ends the table, so new entries belong above it.
const GSOperatorEntry g_KnightListFunctions[] = {
    {"GetKnightNumCompanyMaxUnits", SF_GetKnightNumCompanyMaxUnits},
    {"GetKnightCompanyName", SF_GetKnightCompanyName},
    {"enum_knight_formations", SF_enum_knight_formations},
    {"KnightSetUnassignedDriftTime", SF_KnightSetUnassignedDriftTime},
    {"KnightUnassignedDriftMen", SF_KnightUnassignedDriftMen},
    {"KnightSetRealTimeVars2TickTime", SF_KnightSetRealTimeVars2TickTime},
    {nullptr, nullptr},
};
