// The part of a knight's company that travels in the unit records of the army
// messages.
#include "net/NetWireState.h"
#include "resource/cKnightData.h"

void cKnightCompany::ReadFromMessage(const sArmyUnitWire& record)
{
    m_iCurrentMen = record.m_uMen;
    m_iBaseMen = record.m_uBaseMen;
}
