// The kingdom map's state in a network game: the host's notifications of
// armies and ships (applied for its own player, then sent), the state it
// re-sends between ticks (armies, ships, parcels, houses, each at its own
// phase), and the client's side of each message, which applies it to the
// client's mirror of the object and does nothing for an ID it does not know.
#include <algorithm>

#include "client/cClientGame.h"
#include "core/cLogFile.h"
#include "houses/cPlayer.h"
#include "net/NetWire.h"
#include "net/NetWireGame.h"
#include "net/NetWireState.h"
#include "net/cArmyMotionMessage.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceParcel.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerShipList.h"
#include "shell/util_Game.h"

namespace
{
// Host and client both reach armies through this one list: on the host it holds the real armies,
// on a client the mirrors that incoming messages change.
cServerArmyList& MirrorArmies() { return GetServerGame().GetResourceLevel().m_Armies; }

// Null for an ID the list does not hold. Otherwise the pointer leads into the army object itself,
// so a write through it changes the army, not a copy.
cServerResourceArmyData* StateArmyData(int32_t id)
{
    cServerResourceArmy* army = MirrorArmies().GetArmy(id);
    return army ? &army->GetArmyData() : nullptr;
}

// Null as well while no ship list exists, so callers need one check for both cases.
cServerResourceShip* StateShip(int32_t id) { return g_pServerShipList ? g_pServerShipList->GetShip(id) : nullptr; }

// Skips the message ID in byte 0 so that reading starts at the first field. The clamp matters for
// an empty message: 0 - 1 would turn into a huge size_t, and here it becomes an empty reader.
cByteReader StateFields(const cNetMessage& m) { return cByteReader(m.pData + 1, size_t(std::max(m.iSize - 1, 0))); }

void LogUnknown(const cNetMessage& m, int32_t id)
{
    // An empty message has no ID byte to read and is logged as message -1.
    LogPrintf(kMessagesLog, u"a", u"Network: message %d names object %d, which this machine does not have\n",
              m.iSize > 0 ? m.pData[0] : -1, id);
}

// The houses of slots 0..15.
int32_t HouseCount()
{
    // Counts occupied slots, not the highest one: houses in slots 0, 3 and 5 give 3.
    // BroadcastServerState hands the count to IsParcelDue as the number of objects to spread.
    int32_t n = 0;
    for (int32_t i = 0; i < kWireHouses; ++i)
        n += gGame.GetPlayer(i) ? 1 : 0;
    return n;
}
}

// ---------------------------------------------------------------------------
// server: notifications of armies and ships

void cMessageSystemMultiplayerServer::GameServerMessageCreateArmy(int32_t army, int32_t owner,
                                                                 const float position[3])
{
    // The host's own player is served even when MayNotify holds the network message back. Armies
    // made in that time reach the clients through AnnounceArmiesAtStart, which calls
    // SendCreateArmy directly.
    m_Local.GameServerMessageCreateArmy(army, owner, position);
    if (MayNotify())
        SendCreateArmy(army, owner, position);
}

void cMessageSystemMultiplayerServer::SendCreateArmy(int32_t army, int32_t owner, const float position[3])
{
    // Starts from the army's full data if the host has it, then lets the arguments win: ID and
    // owner are overwritten below, the position only when one is given. For an unknown army the
    // remaining fields keep the defaults of sArmyWire.
    sArmyWire wire;
    if (cServerResourceArmyData* data = StateArmyData(army))
        wire = ArmyWireOf(*data, false);
    wire.m_iArmy = army, wire.m_iOwner = owner;
    if (position)
        std::copy(position, position + 3, wire.m_Position);
    std::vector<uint8_t> m;
    WriteArmyMessage(MsgCreateArmy, wire, m);
    Session().SendBytes(Session().m_pClientConnections, m);
}

void cMessageSystemMultiplayerServer::GameServerMessageArmyState(int32_t army)
{
    // Sends the army's data as it stands at the call, so change the army first. There is no local
    // step, and MayNotify is not asked; having connections is enough.
    const cServerResourceArmyData* data = StateArmyData(army);
    if (!data || !Session().m_pClientConnections)
        return;
    std::vector<uint8_t> m;
    WriteArmyState(ArmyStateOf(*data), m);
    Session().SendBytes(Session().m_pClientConnections, m);
}

void cMessageSystemMultiplayerServer::GameServerMessageShipMotion(int32_t ship)
{
    // Packs the motion stored in the ship, so the caller has to have set it before, as
    // GameServerMessageShipHalt does.
    if (cServerResourceShip* s = StateShip(ship); s && Session().m_pClientConnections)
        Session().SendBytes(Session().m_pClientConnections, cArmyMotion::Of(s->GetShipData()).Pack());
}

void cMessageSystemMultiplayerServer::GameServerMessageShipHalt(int32_t ship)
{
    // A halt is a motion without displacement from the place where the ship now is, stamped with
    // the current tick. It is stored first because GameServerMessageShipMotion reads it back from
    // the ship. With no clients connected the host's ship still halts.
    cServerResourceShip* s = StateShip(ship);
    if (!s)
        return;
    cServerResourceShipData& data = s->GetShipData();
    const float none[3] = {0.0f, 0.0f, 0.0f};
    data.SetMotion(data.m_Position, GetServerGame().m_iTick, none);
    GameServerMessageShipMotion(ship);
}

void cMessageSystemMultiplayerServer::GameServerMessageArmyAboardShip(int32_t army, int32_t ship)
{
    // The host's own effect comes first and does not depend on MayNotify; only the sending below
    // does.
    m_Local.GameServerMessageArmyAboardShip(army, ship);
    if (!MayNotify())
        return;
    std::vector<uint8_t> m;
    cByteWriter w(m);
    // The ship ID is cut to its low byte: ship 258 goes out as 2. ClientProcessArmyAboardShip
    // compares low bytes to find it again.
    w.WriteU8(MsgArmyAboardShip), w.WriteS32(army), w.WriteU8(uint8_t(ship));
    Session().SendBytes(Session().m_pClientConnections, m);
}

void cMessageSystemMultiplayerServer::GameServerMessageCreateShip(int32_t ship, int32_t owner, int32_t value,
                                                                 const float position[3])
{
    // Applied on the host first, with the uncut values; the narrowing below concerns the message
    // alone.
    m_Local.GameServerMessageCreateShip(ship, owner, value, position);
    if (!MayNotify())
        return;
    std::vector<uint8_t> m;
    cByteWriter w(m);
    // Owner and value are narrowed, so they arrive unchanged only within 0..255 and 0..65535.
    // ClientProcessCreateShip reads the same widths in the same order; change both together.
    w.WriteU8(MsgCreateShip), w.WriteS32(ship), w.WriteU8(uint8_t(owner)), w.WriteU16(uint16_t(value));
    // Without a position three zeros are written, because the client reads three floats in any
    // case and drops a message that is too short.
    for (int32_t i = 0; i < 3; ++i)
        w.WriteF32(position ? position[i] : 0.0f);
    Session().SendBytes(Session().m_pClientConnections, m);
}

void cMessageSystemMultiplayerServer::GameServerMessageRemoveEmptyParcelShip(int32_t parcel)
{
    m_Local.GameServerMessageRemoveEmptyParcelShip(parcel);
    if (!MayNotify())
        return;
    std::vector<uint8_t> m;
    cByteWriter w(m);
    // The parcel travels in 16 bits, the width that ClientProcessRemoveEmptyParcelShip reads.
    w.WriteU8(MsgRemoveEmptyParcelShip), w.WriteU16(uint16_t(parcel));
    Session().SendBytes(Session().m_pClientConnections, m);
}

void cMessageSystemMultiplayerServer::GameServerMessageRemoveShip(int32_t ship)
{
    // Unlike the creation of a ship this has no local step and does not wait for MayNotify.
    if (Session().m_pClientConnections)
        Session().SendOneValue(Session().m_pClientConnections, MsgRemoveShip, ship);
}

void cMessageSystemMultiplayerServer::GameServerMessageSelectArmy(int32_t player, int32_t army)
{
    // A selection by the host's own player stays on this machine; no client hears of it.
    if (player >= 0 && player == gGame.m_User.m_iPlayerID)
        return m_Local.GameServerMessageSelectArmy(player, army);
    // For another player the army must exist here, since its detail follows the selection. Both go
    // to the client connections as a whole, and the message carries the player it is meant for.
    cServerResourceArmyData* data = StateArmyData(army);
    if (!MayNotify() || !data)
        return;
    std::vector<uint8_t> m;
    cByteWriter w(m);
    w.WriteU8(MsgSelectArmy), w.WriteU8(uint8_t(player)), w.WriteS32(army);
    Session().SendBytes(Session().m_pClientConnections, m);
    Session().SendArmyDetail(*data, false);
}

// ---------------------------------------------------------------------------
// server: the state re-sent between ticks

void cMessageSystemMultiplayerServer::BroadcastServerState()
{
    // One pass per tick at most: a second call in the same tick stops at the m_iLastBroadcastTick
    // test. Nothing is sent either once a winner is set (-1 means none yet).
    cServerGame& server = GetServerGame();
    const int32_t T = server.m_iTick;
    if (!Session().m_pClientConnections || server.m_iWinner != -1 || m_iLastBroadcastTick >= T)
        return;
    const int32_t R = server.m_iTicksPerSecond;
    NetConnection* all = Session().m_pClientConnections;
    std::vector<uint8_t> m;

    // Armies: each once in 1.5 s at 75 x ID, unless already sent this period.
    const int32_t A = R * 1500 / 1000;
    // A due army that carries the sent mark is passed over, as its detail has gone out already.
    // The updated mark is cleared only where the detail is sent here, so a skipped army keeps it.
    for (auto* n = MirrorArmies().GetArmies().Head(); n; n = n->next)
        if (n->item)
        {
            cServerResourceArmyData& army = n->item->GetArmyData();
            if (IsArmyDue(T, army.GetID(), A) && !(army.m_uFlags & kArmyMarkSent))
            {
                Session().SendArmyDetail(army, true);
                army.m_uFlags &= ~kArmyMarkUpdated;
            }
        }
    // Cleared for the whole list, due or not, and only after the loop above has tested it. A mark
    // therefore holds back one broadcast and no later one.
    for (auto* n = MirrorArmies().GetArmies().Head(); n; n = n->next)
        if (n->item)
            n->item->GetArmyData().m_uFlags &= ~kArmyMarkSent;

    // Ships: each once in 2 s, the motion only when it began on the last tick.
    const int32_t S = R * 2000 / 1000;
    if (g_pServerShipList)
        for (const auto& ship : g_pServerShipList->GetShips())
            if (ship && IsArmyDue(T, ship->GetShipData().GetID(), S))
            {
                // This is a copy, so clearing its displacement leaves the ship's stored motion
                // alone. At T = 100 a ship last moved on tick 99 keeps its displacement; one last
                // moved on tick 98 is sent as standing.
                cArmyMotion motion = cArmyMotion::Of(ship->GetShipData());
                if (ship->GetShipData().m_iLastMoveTick + 1 != T)
                    std::fill(motion.displacement, motion.displacement + 3, 0.0f);
                // Stamped with the current tick rather than the one at which the motion was
                // stored.
                motion.tick = T;
                Session().SendBytes(all, motion.Pack());
            }

    // Parcels: each once in 5 s, spread over the period by ID.
    const cServerParcelTable& table = server.GetResourceLevel().m_Parcels;
    // The total is needed before the first IsParcelDue call, hence a separate pass over the slots.
    // Empty slots are not counted, so the spread follows the parcels that exist.
    int32_t parcels = 0;
    for (int32_t id = 0; id < cServerParcelTable::kSlots; ++id)
        parcels += table.GetParcel(id) ? 1 : 0;
    const int32_t P = R * 5000 / 1000;
    for (int32_t id = 0; id < cServerParcelTable::kSlots; ++id)
        if (const cServerResourceParcel* p = table.GetParcel(id); p && IsParcelDue(T, id, parcels, P))
            Session().SendParcelState(all, *p);

    // Houses: the state every 0.2 s, the status every three minutes.
    const int32_t houses = HouseCount();
    // Periods are in ticks, by integer division: at 30 ticks a second Q is 30 * 200 / 1000 = 6 and
    // L is 30 * 180 = 5400.
    const int32_t Q = R * 200 / 1000, L = R * 180;
    for (int32_t i = 0; i < kWireHouses; ++i)
        if (const cPlayer* player = gGame.GetPlayer(i))
        {
            // State and status are tested separately, so a house can have both sent in one tick.
            if (IsParcelDue(T, i, houses, Q))
            {
                WritePlayerState(PlayerStateOf(*player), m);
                Session().SendBytes(all, m);
            }
            if (IsParcelDue(T, i, houses, L))
            {
                WritePlayerStatus(*player, m);
                Session().SendBytes(all, m);
            }
        }
    // Set at the end of a full pass; the early return above leaves it untouched, so a tick without
    // clients does not count as broadcast.
    m_iLastBroadcastTick = T;
}

void cNetSession::SendParcelState(NetConnection* to, const cServerResourceParcel& parcel)
{
    // The receiver is a parameter: BroadcastServerState passes the whole set of client
    // connections.
    std::vector<uint8_t> m;
    WriteParcelMessage(ParcelWireOf(parcel), m);
    SendBytes(to, m);
}

// ---------------------------------------------------------------------------
// client: the mirrors take what the host sends

void cMessageSystemMultiplayerClient::ClientProcessCreateArmy(const cNetMessage& message)
{
    // A message that does not decode is dropped before the mirror is touched.
    cByteReader in = StateFields(message);
    sArmyWire wire;
    if (!ReadArmyMessage(MsgCreateArmy, in, wire))
        return;
    // A known ID is reused and not created twice, since the host may announce an army the client
    // already has. The wire's data is applied in both cases.
    cServerResourceArmy* army = MirrorArmies().GetArmy(wire.m_iArmy);
    if (!army)
        army = MirrorArmies().ClientCreateArmy(wire.m_iArmy, wire.m_Position);
    if (!army)
        return;
    ApplyArmyWire(MsgCreateArmy, wire, army->GetArmyData());
    // An army this machine shows already (its own load made it, or the start
    // told it again) keeps its one figure on the map.
    if (g_pClientGame && !army->m_pClientObject)
        g_pClientGame->NotifyArmyCreated(wire.m_iArmy, wire.m_iOwner, wire.m_Position);
}

void cMessageSystemMultiplayerClient::ClientProcessArmyState(const cNetMessage& message)
{
    cByteReader in = StateFields(message);
    sArmyWire wire;
    // This handler serves more than one kind of army message: the first byte tells ReadArmyMessage
    // and ApplyArmyWire which fields to expect. An empty message yields 0 instead of a read past
    // its end.
    const uint8_t id = message.iSize > 0 ? message.pData[0] : 0;
    if (!ReadArmyMessage(id, in, wire))
        return;
    if (cServerResourceArmyData* army = StateArmyData(wire.m_iArmy))
        ApplyArmyWire(id, wire, *army);
    else
        LogUnknown(message, wire.m_iArmy);
}

void cMessageSystemMultiplayerClient::ClientProcessArmyPosition(const cNetMessage& message)
{
    // Despite the names, this is the receiving end of GameServerMessageArmyState: it reads the
    // sArmyStateWire form, while ClientProcessArmyState takes the sArmyWire form.
    cByteReader in = StateFields(message);
    sArmyStateWire state;
    if (!ReadArmyState(in, state))
        return;
    if (cServerResourceArmyData* army = StateArmyData(state.m_iArmy))
        ApplyArmyState(state, *army);
    else
        LogUnknown(message, state.m_iArmy);
}

void cMessageSystemMultiplayerClient::ClientProcessCreateShip(const cNetMessage& message)
{
    // Fields are read in the order and widths of GameServerMessageCreateShip. The defaults stand
    // if a read fails, and Failed is checked once after the last read, before anything is changed.
    cByteReader in = StateFields(message);
    int32_t ship = -1;
    uint8_t owner = 0;
    uint16_t value = 0;
    float position[3] = {};
    in.ReadS32(ship), in.ReadU8(owner), in.ReadU16(value);
    for (float& f : position)
        in.ReadF32(f);
    if (in.Failed() || !g_pServerShipList)
        return;
    // As with armies, a ship already known is kept and gets the owner from the message. The value
    // is not stored here, only passed to the client game.
    cServerResourceShip* s = StateShip(ship);
    if (!s)
        s = g_pServerShipList->CreateAndAddShip(ship, position);
    if (s)
        s->GetShipData().m_iOwnerPlayerId = owner;
    if (g_pClientGame)
        g_pClientGame->NotifyShipCreated(ship, owner, value, position);
}

void cMessageSystemMultiplayerClient::ClientProcessRemoveEmptyParcelShip(const cNetMessage& message)
{
    // The parcel is used only if the read succeeded, and without a ship list the message has no
    // effect.
    cByteReader in = StateFields(message);
    uint16_t parcel = 0;
    if (in.ReadU16(parcel) && g_pServerShipList)
        g_pServerShipList->RemoveEmptyParcelShip(parcel, false);
}

void cMessageSystemMultiplayerClient::ClientProcessRemoveShip(const cNetMessage& message)
{
    // A truncated message or a missing ship list leaves the ships as they are.
    cByteReader in = StateFields(message);
    int32_t ship = -1;
    if (in.ReadS32(ship) && g_pServerShipList)
        g_pServerShipList->ClientRemoveShip(ship);
}

void cMessageSystemMultiplayerClient::ClientProcessShipMotion(const cNetMessage& message)
{
    // For the log the ship ID is taken from bytes 1..4, little-endian. That needs five bytes with
    // the message ID; a shorter message is logged as object -1.
    if (!ClientApplyShipMotion(message))
        LogUnknown(message, message.iSize >= 5 ? int32_t(GetLE32(message.pData + 1)) : -1);
}

void cMessageSystemMultiplayerClient::ClientProcessArmyAboardShip(const cNetMessage& message)
{
    // Both fields are read before the check, so a message cut off after the army ID changes
    // nothing.
    cByteReader in = StateFields(message);
    int32_t army = -1;
    uint8_t ship = 0;
    in.ReadS32(army), in.ReadU8(ship);
    if (in.Failed() || !g_pServerShipList)
        return;
    // The ship travels as its low byte: the first ship that matches.
    for (const auto& s : g_pServerShipList->GetShips())
        if (s && uint8_t(s->GetShipData().GetID()) == ship)
        {
            // Passes the full ID of the ship found, not the byte from the wire.
            g_pServerShipList->ShowArmyAboard(s->GetShipData().GetID(), army);
            return;
        }
}

namespace
{
void ApplyParcel(const cNetMessage& message)
{
    // The first byte selects the layout in ReadParcelMessage, so the overloads below can share
    // this function. A parcel the mirror lacks is logged and left out.
    cByteReader in = StateFields(message);
    sParcelWire wire;
    if (!ReadParcelMessage(message.pData[0], in, wire))
        return;
    cServerResourceParcel* parcel = GetServerGame().GetResourceLevel().m_Parcels.GetParcel(wire.m_iParcel);
    if (!parcel)
        return LogUnknown(message, wire.m_iParcel);
    // A message of another kind than the mirror's parcel changes nothing.
    if (ParcelMessageId(parcel->GetKind()) != wire.m_uId)
        return LogUnknown(message, wire.m_iParcel);
    ApplyParcelWire(wire, *parcel);
}
}

// The message type only picks the overload; ApplyParcel works on the common cNetMessage base and
// takes the kind from the message bytes. A new parcel kind needs an overload here and a matching
// ParcelMessageId.
void cMessageSystemMultiplayerClient::ClientProcessParcelState(const MsgParcelState& m) { ApplyParcel(m); }
void cMessageSystemMultiplayerClient::ClientProcessParcelState(const MsgParcelStateCathedral& m) { ApplyParcel(m); }
void cMessageSystemMultiplayerClient::ClientProcessParcelState(const MsgParcelStateManor& m) { ApplyParcel(m); }
void cMessageSystemMultiplayerClient::ClientProcessParcelState(const MsgParcelStateTown& m) { ApplyParcel(m); }
void cMessageSystemMultiplayerClient::ClientProcessParcelState(const MsgParcelStateCity& m) { ApplyParcel(m); }
void cMessageSystemMultiplayerClient::ClientProcessParcelState(const MsgParcelStateFief& m) { ApplyParcel(m); }
void cMessageSystemMultiplayerClient::ClientProcessParcelState(const MsgParcelStateCastle& m) { ApplyParcel(m); }

void cMessageSystemMultiplayerClient::ClientProcessPlayerState(const cNetMessage& message)
{
    // The slot is in the low seven bits of m_uPlayer, so the top bit is masked off before the
    // lookup: 0x83 means slot 3. ApplyPlayerState still gets the unmasked byte.
    cByteReader in = StateFields(message);
    sPlayerStateWire state;
    if (!ReadPlayerState(in, state))
        return;
    if (cPlayer* player = gGame.GetPlayer(state.m_uPlayer & 0x7F))
        ApplyPlayerState(state, *player);
    else
        LogUnknown(message, state.m_uPlayer & 0x7F);
}

void cMessageSystemMultiplayerClient::ClientProcessPlayerStatus(const cNetMessage& message)
{
    // The reader is passed on after the slot byte, so ApplyPlayerStatus continues with the byte
    // behind it. Slots from kWireHouses up are logged without a lookup.
    cByteReader in = StateFields(message);
    uint8_t id = 0;
    in.ReadU8(id);
    if (cPlayer* player = id < kWireHouses ? gGame.GetPlayer(id) : nullptr)
        ApplyPlayerStatus(in, *player);
    else
        LogUnknown(message, id);
}

void cMessageSystemMultiplayerClient::ClientProcessSelectArmy(const cNetMessage& message)
{
    // Runs the single-player handler with the player named by the host, so the selection takes the
    // same path as in a local game.
    cByteReader in = StateFields(message);
    uint8_t player = 0;
    int32_t army = -1;
    in.ReadU8(player), in.ReadS32(army);
    if (!in.Failed())
        cMessageSystemSinglePlayer().GameServerMessageSelectArmy(player, army);
}
