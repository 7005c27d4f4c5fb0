// The state the host tells its clients about the kingdom map: armies (their
// creation, their detail for the owner and summaries for the others, their
// full state), ships, the parcels by kind and the houses. Each layout has a
// writer into a byte vector (ID byte first) and a reader of the fields after
// the ID that fails unless they fill the message exactly; the client applies
// what a reader gave it to its mirror of the object.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ByteStream.h"

class cPlayer;
class cServerResourceArmyData;
class cServerResourceParcel;

// The army flag word's bits the wire gives a meaning of its own.
constexpr uint32_t kArmyWireEmptyBit = 0x20000;      // set: the mirrored field is 0
constexpr uint32_t kArmyWireSupplyShift = 23;        // a 2-bit value in bits 23 and 24
constexpr uint32_t kArmyWireSupplyBits = 3u << kArmyWireSupplyShift;
// The broadcast's marks on an army's flag word.
constexpr uint32_t kArmyMarkUpdated = 0x2000000;     // changed since it was last sent
constexpr uint32_t kArmyMarkSent = 0x4000000;        // sent this period already
// The detail of the B family: an army aboard a ship or besieging.
constexpr uint32_t kArmyFamilyBFlags = 0x84000;
// Unit records a frame can hold.
constexpr int32_t kWireMaxArmyUnits = 255;

// One unit record of an army message (10 bytes).
struct sArmyUnitWire
{
    int32_t m_iId = -1;          // on a company's first record only
    uint8_t m_uCompany = 0;      // the company's index in the army
    uint16_t m_uUnitType = 0;
    uint8_t m_uMen = 0;
    uint8_t m_uBaseMen = 0;
    uint8_t m_uCondition = 0;    // 0..100
};

// The values of the army messages 15 to 21; each layout carries its part.
struct sArmyWire
{
    int32_t m_iArmy = -1;
    int32_t m_iOwner = -1;       // 15 only
    uint32_t m_uFlagWord = 0;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    int16_t m_iValue1 = 0;       // the heading
    int16_t m_iValue2 = 0;       // the supply stage (header A only)
    int32_t m_iValue3 = -1;      // the combat
    uint8_t m_uFlagByte = 0;     // low 4 bits the move state, above them the size class
    uint8_t m_uCompanies = 0;
    std::vector<sArmyUnitWire> m_Units;
    int32_t m_iStrength = 0;
    int16_t m_iLeadValue = 0;
    uint8_t m_uLeadCondition = 0;
    int32_t m_iLeadCompany = -1;
};

// The wire values of the army as the server holds it. Bit 17 of the flag word
// follows the mirrored field; with store the word goes back into the record.
sArmyWire ArmyWireOf(cServerResourceArmyData& army, bool store);
// The message's length without its frame (0 for an ID that is no army message).
int32_t ArmyMessageLength(uint8_t id, int32_t units);
void WriteArmyMessage(uint8_t id, const sArmyWire& army, std::vector<uint8_t>& out);
bool ReadArmyMessage(uint8_t id, cByteReader& in, sArmyWire& army);
// The client's mirror takes what the message carries.
void ApplyArmyWire(uint8_t id, const sArmyWire& wire, cServerResourceArmyData& army);

// The full state of 156: the army and eleven values.
struct sArmyStateWire
{
    int32_t m_iArmy = -1;
    uint32_t m_uFlags = 0;
    int32_t m_iOwner = -1;
    float m_Position[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_iHeading = 0;
    float m_MoveTarget[3] = {0.0f, 0.0f, 0.0f};
    int32_t m_iTargetHeading = 0;
    int32_t m_iCombat = -1;
};
sArmyStateWire ArmyStateOf(const cServerResourceArmyData& army);
void WriteArmyState(const sArmyStateWire& state, std::vector<uint8_t>& out);
bool ReadArmyState(cByteReader& in, sArmyStateWire& state);
void ApplyArmyState(const sArmyStateWire& state, cServerResourceArmyData& army);

// The parcel messages 70 to 76: the head and the values of the kind.
struct sParcelWire
{
    uint8_t m_uId = 70;
    int32_t m_iParcel = -1;
    uint16_t m_uHalfScale = 0;
    uint32_t m_uStateWord = 0;
    uint8_t m_uLevel = 0;        // the byte of the second record (71, 72, 74, 76)
    int32_t m_iLinked = -1;      // the linked object (74, 75, 76)
    int32_t m_iValue = 0;        // the vassal (72, 73, 74), the crowns (75), the cost (76)
    int32_t m_Castle[4] = {};    // 76: two further values, then the two optional parts
};
// The message of the parcel's kind.
uint8_t ParcelMessageId(int32_t kind);
int32_t ParcelMessageLength(uint8_t id);
sParcelWire ParcelWireOf(const cServerResourceParcel& parcel);
void WriteParcelMessage(const sParcelWire& parcel, std::vector<uint8_t>& out);
bool ReadParcelMessage(uint8_t id, cByteReader& in, sParcelWire& parcel);
void ApplyParcelWire(const sParcelWire& wire, cServerResourceParcel& parcel);

// 77: the house's treasury, statistics 0 and 1, conquered-by, its ID (bit 7:
// out of the game) and its fighting modes toward the sixteen houses.
struct sPlayerStateWire
{
    int32_t m_iTreasury = 0;
    int16_t m_Stats[2] = {0, 0};
    int32_t m_iConqueredBy = -1;
    uint8_t m_uPlayer = 0;
    uint32_t m_uModes = 0;
};
sPlayerStateWire PlayerStateOf(const cPlayer& player);
void WritePlayerState(const sPlayerStateWire& state, std::vector<uint8_t>& out);
bool ReadPlayerState(cByteReader& in, sPlayerStateWire& state);
void ApplyPlayerState(const sPlayerStateWire& state, cPlayer& player);

// 153: the house's ID and its status record (32 bytes).
void WritePlayerStatus(const cPlayer& player, std::vector<uint8_t>& out);
bool ApplyPlayerStatus(cByteReader& in, cPlayer& player);
