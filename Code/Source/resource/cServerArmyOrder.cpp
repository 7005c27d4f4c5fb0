/*
 * Reads and writes army orders as bare sequences of values. The base class handles the kind byte,
 * then passes the rest to the LoadFields or SaveFields of the order's own class. Records carry no
 * field names or lengths, so each such pair must keep the same fields in the same order.
 * CreateArmyOrder makes the blank order that Load then fills.
 */
#include "resource/cServerArmyOrder.h"

#include <new>

#include "core/ByteStream.h"

namespace
{
void ReadAll(cByteReader& in, std::initializer_list<int32_t*> fields)
{
    // Single results are not checked here; Load asks the stream once at the end through Failed().
    for (int32_t* f : fields)
        in.ReadS32(*f);
}

void WriteAll(cByteWriter& out, std::initializer_list<int32_t> fields)
{
    for (int32_t f : fields)
        out.WriteS32(f);
}
}

bool cServerArmyOrder::Load(cByteReader& in, int32_t version)
{
    uint8_t kind = 0;
    // The constructor has already fixed the kind, and the byte only confirms it. Load consumes
    // that byte itself, so a caller choosing the class by it must not have consumed it.
    if (!in.ReadU8(kind) || kind != uint8_t(m_iKind))
        return false;
    LoadFields(in, version);
    return !in.Failed();
}

void cServerArmyOrder::Save(cByteWriter& out) const
{
    out.WriteU8(uint8_t(m_iKind));
    SaveFields(out);
}

void cServerArmyOrderArmy::LoadFields(cByteReader& in, int32_t)
{
    ReadAll(in, {&m_iArmyID, &m_iLastColumn, &m_iLastRow, &m_iCheckCounter});
}

void cServerArmyOrderArmy::SaveFields(cByteWriter& out) const
{
    WriteAll(out, {m_iArmyID, m_iLastColumn, m_iLastRow, m_iCheckCounter});
}

void cServerArmyOrderCombat::LoadFields(cByteReader& in, int32_t)
{
    // The leave flag is a single byte between two int32 values, 9 bytes in all, so ReadAll does
    // not fit.
    in.ReadS32(m_iCombatID);
    in.ReadU8(m_uLeave);
    in.ReadS32(m_iCheckCounter);
}

void cServerArmyOrderCombat::SaveFields(cByteWriter& out) const
{
    out.WriteS32(m_iCombatID);
    out.WriteU8(m_uLeave);
    out.WriteS32(m_iCheckCounter);
}

void cServerArmyOrderMove::LoadFields(cByteReader& in, int32_t version)
{
    ReadAll(in, {&m_iTargetColumn, &m_iTargetRow});
    // Before version 7 the record ends after 8 bytes; reading four values there would eat into
    // whatever follows. SaveFields writes all 16 bytes, so its output must be loaded as version 7
    // or later.
    m_iStartColumn = m_iStartRow = -1;
    if (version >= kMoveStartVersion)
        ReadAll(in, {&m_iStartColumn, &m_iStartRow});
}

void cServerArmyOrderMove::SaveFields(cByteWriter& out) const
{
    WriteAll(out, {m_iTargetColumn, m_iTargetRow, m_iStartColumn, m_iStartRow});
}

void cServerArmyOrderMoveToParcel::LoadFields(cByteReader& in, int32_t)
{
    ReadAll(in, {&m_iParcelID, &m_iTargetColumn, &m_iTargetRow});
}

void cServerArmyOrderMoveToParcel::SaveFields(cByteWriter& out) const
{
    WriteAll(out, {m_iParcelID, m_iTargetColumn, m_iTargetRow});
}

void cServerArmyOrderAttackParcel::LoadFields(cByteReader& in, int32_t)
{
    ReadAll(in, {&m_iParcelID, &m_iTargetColumn, &m_iTargetRow, &m_iCheckCounter});
}

void cServerArmyOrderAttackParcel::SaveFields(cByteWriter& out) const
{
    WriteAll(out, {m_iParcelID, m_iTargetColumn, m_iTargetRow, m_iCheckCounter});
}

void cServerArmyOrderPillaging::LoadFields(cByteReader& in, int32_t)
{
    ReadAll(in, {&m_iParcelID, &m_iTotalPillaged, &m_iTickCounter});
    in.ReadF32(m_fFoodRemainder);
    in.ReadF32(m_fCrownsRemainder);
    // Not in the record, so the fraction of a tile in hand at saving is dropped.
    m_fRaiderRemainder = 0.0f;
}

void cServerArmyOrderPillaging::SaveFields(cByteWriter& out) const
{
    WriteAll(out, {m_iParcelID, m_iTotalPillaged, m_iTickCounter});
    out.WriteF32(m_fFoodRemainder);
    out.WriteF32(m_fCrownsRemainder);
}

void cServerArmyOrderRetreat::LoadFields(cByteReader& in, int32_t)
{
    ReadAll(in, {&m_iTargetColumn, &m_iTargetRow, &m_iRetreatParcelID, &m_iAttempts});
    // The pacing starts afresh after a load, while the number of attempts carries on.
    m_iCheckCounter = 0;
}

void cServerArmyOrderRetreat::SaveFields(cByteWriter& out) const
{
    WriteAll(out, {m_iTargetColumn, m_iTargetRow, m_iRetreatParcelID, m_iAttempts});
}

void cServerArmyOrderSeaTravel::LoadFields(cByteReader& in, int32_t)
{
    // The reserved pair is kept and written back so that the check counter stays the fifth value.
    ReadAll(in, {&m_iBoardingParcelID, &m_iDestinationParcelID, &m_Reserved[0], &m_Reserved[1], &m_iCheckCounter});
}

void cServerArmyOrderSeaTravel::SaveFields(cByteWriter& out) const
{
    WriteAll(out, {m_iBoardingParcelID, m_iDestinationParcelID, m_Reserved[0], m_Reserved[1], m_iCheckCounter});
}

// The caller owns the order and may delete it through the base pointer. Null means an unknown kind
// or, because of nothrow, no memory.
cServerArmyOrder* CreateArmyOrder(int32_t kind)
{
    switch (kind)
    {
    case cServerArmyOrder::KIND_MOVE: return new (std::nothrow) cServerArmyOrderMove;
    case cServerArmyOrder::KIND_MERGE_ARMY: return new (std::nothrow) cServerArmyOrderMergeArmy;
    case cServerArmyOrder::KIND_MOVE_TO_PARCEL: return new (std::nothrow) cServerArmyOrderMoveToParcel;
    case cServerArmyOrder::KIND_ATTACK_PARCEL: return new (std::nothrow) cServerArmyOrderAttackParcel;
    case cServerArmyOrder::KIND_ATTACK_ARMY: return new (std::nothrow) cServerArmyOrderAttackArmy;
    case cServerArmyOrder::KIND_GOTO_COMBAT: return new (std::nothrow) cServerArmyOrderGotoCombat;
    case cServerArmyOrder::KIND_PILLAGING: return new (std::nothrow) cServerArmyOrderPillaging;
    case cServerArmyOrder::KIND_RETREAT: return new (std::nothrow) cServerArmyOrderRetreat;
    case cServerArmyOrder::KIND_SEA_TRAVEL: return new (std::nothrow) cServerArmyOrderSeaTravel;
    default: return nullptr;
    }
}
