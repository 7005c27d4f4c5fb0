// The motion of an army or a ship as the server tells its clients (message 26,
// 39 bytes): the message ID byte, the object's ID, its position, its heading
// (16 bits), the displacement of its last move, its target heading and the
// tick of that move, little-endian. A client's mirror of the object takes it
// as its own motion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct cNetMessage;
class cServerResourceMobileObjectData;

struct cArmyMotion
{
    static constexpr uint8_t kMessageID = 26;
    static constexpr size_t kSize = 39;

    int32_t id = -1;
    float position[3] = {0.0f, 0.0f, 0.0f};
    int16_t heading = 0;
    float displacement[3] = {0.0f, 0.0f, 0.0f};
    int32_t targetHeading = 0;
    int32_t tick = 0;

    // The motion of a ship or an army record (other records have no heading).
    static cArmyMotion Of(const cServerResourceMobileObjectData& object);
    std::vector<uint8_t> Pack() const;
    // False (nothing taken) for another message or one too short.
    bool Unpack(const cNetMessage& message);
    // The mirror's position, displacement and tick of its last move
    // (SetMotion), and the headings of a ship or an army.
    void ApplyTo(cServerResourceMobileObjectData& mirror) const;
};

// A client's receipt of the motion: the ship of the ID in the ship list takes
// it. False for a malformed message or an unknown ship.
bool ClientApplyShipMotion(const cNetMessage& message);
