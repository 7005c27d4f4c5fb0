/*
 * Carries the motion of a ship or army from the server's record to a client's mirror through a
 * fixed little message. Of takes the values from a record, Pack lays them out, Unpack reads them
 * back and ApplyTo puts them into the mirror. Pack and Unpack must keep the same field order and
 * widths. On receipt, only ships are looked up, through the global ship list.
 */
#include "net/cArmyMotionMessage.h"

#include "core/ByteStream.h"
#include "net/cNetMessage.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerShipList.h"

cArmyMotion cArmyMotion::Of(const cServerResourceMobileObjectData& object)
{
    cArmyMotion m;
    m.id = object.GetID();
    for (int i = 0; i < 3; ++i)
    {
        m.position[i] = object.m_Position[i];
        m.displacement[i] = object.m_LastDisplacement[i];
    }
    m.tick = object.m_iLastMoveTick;
    // The heading is narrowed to its 16 wire bits, while the target heading keeps 32. A record
    // that is neither ship nor army keeps 0 for both.
    if (const auto* ship = dynamic_cast<const cServerResourceShipData*>(&object))
        m.heading = int16_t(ship->m_iHeading), m.targetHeading = ship->m_iTargetHeading;
    else if (const auto* army = dynamic_cast<const cServerResourceArmyData*>(&object))
        m.heading = int16_t(army->m_iHeading), m.targetHeading = army->m_iTargetHeading;
    return m;
}

std::vector<uint8_t> cArmyMotion::Pack() const
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    // The fields add up to kSize: 1 + 4 + 12 + 2 + 12 + 4 + 4 = 39 bytes. A changed field needs
    // the same change in Unpack and in kSize.
    out.WriteU8(kMessageID);
    out.WriteS32(id);
    for (float f : position)
        out.WriteF32(f);
    out.WriteS16(heading);
    for (float f : displacement)
        out.WriteF32(f);
    out.WriteS32(targetHeading);
    out.WriteS32(tick);
    return bytes;
}

bool cArmyMotion::Unpack(const cNetMessage& message)
{
    // A longer message passes, and its bytes after the 39th are ignored.
    if (!message.pData || message.iSize < int32_t(kSize))
        return false;
    cByteReader in(message.pData, size_t(message.iSize));
    uint8_t messageID = 0;
    if (!in.ReadU8(messageID) || messageID != kMessageID)
        return false;
    // The fields go into a local first, so a failed read leaves this object unchanged.
    cArmyMotion m;
    in.ReadS32(m.id);
    for (float& f : m.position)
        in.ReadF32(f);
    in.ReadS16(m.heading);
    for (float& f : m.displacement)
        in.ReadF32(f);
    in.ReadS32(m.targetHeading);
    in.ReadS32(m.tick);
    if (in.Failed())
        return false;
    *this = m;
    return true;
}

void cArmyMotion::ApplyTo(cServerResourceMobileObjectData& mirror) const
{
    mirror.SetMotion(position, tick, displacement);
    if (auto* ship = dynamic_cast<cServerResourceShipData*>(&mirror))
        ship->m_iHeading = heading, ship->m_iTargetHeading = targetHeading;
    else if (auto* army = dynamic_cast<cServerResourceArmyData*>(&mirror))
        army->m_iHeading = heading, army->m_iTargetHeading = targetHeading;
}

bool ClientApplyShipMotion(const cNetMessage& message)
{
    cArmyMotion motion;
    if (!g_pServerShipList || !motion.Unpack(message))
        return false;
    cServerResourceShip* ship = g_pServerShipList->GetShip(motion.id);
    auto* mobile = ship ? dynamic_cast<cServerResourceMobileObjectData*>(&ship->GetData()) : nullptr;
    // Covers both an ID the list does not know and ship data that is no mobile object.
    if (!mobile)
        return false;
    motion.ApplyTo(*mobile);
    return true;
}
