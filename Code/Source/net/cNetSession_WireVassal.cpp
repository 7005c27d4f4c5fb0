// The wire of the host's row notifications (vassals, knights, mercenaries,
// agreements, combat news) and of the records of 118, 125 and 126: their
// layouts, writers and decoders. A decoder checks the length, and every house
// and parcel field against its table, before the message system sees it.
#include <algorithm>
#include <cstring>

#include "battle/cServerBattle.h"
#include "houses/cPlayer.h"
#include "net/NetWire.h"
#include "net/NetWireGame.h"
#include "net/NetWireVassal.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "shell/util_Game.h"

namespace
{
// Pairs a message id with the layout of the body behind it, one letter for each field in wire
// order. The letters b, h and o take one byte, w and r two, and d four. Of these, h, o and r are
// also range-checked on reading.
struct sRow
{
    uint8_t id;
    const char* layout;
};

// Writer and reader both walk this table, so a changed layout changes both ends at once, and two
// builds with different rows can't read each other. No layout may have more letters than
// kWireMaxRowFields, because SendRow and DecodeRow size their arrays by it. A row here also needs
// its handler in RegisterVassalDecoders, or DecodeRow refuses the message.
constexpr sRow kRows[] = {
    {MsgCastleUnderAttack, "dddddw"},
    {MsgLeaveCombatView, "d"},
    {MsgAddCompanyToBattle, "oddddddddddddddddd"},
    {MsgVassalCreated, "dddwwwoddw"},
    {MsgVassalAssignedToPlayer, "hd"},
    {MsgRemovedFromParcel, "r"},
    {MsgUnlinkVassalFromParcel, "rb"},
    {MsgVassalMovedFromPlayerToPlayer, "doo"},
    {MsgVassalMovedToHomelessPool, "do"},
    {MsgVassalMovedToUnassignedPool, "do"},
    {MsgVassalRemovedFromPlayer, "do"},
    {MsgVassalMovedFromHomelessToPlayer, "dh"},
    {MsgVassalMovedFromCapturedToPlayer, "dh"},
    {MsgVassalMovedFromCapturedToVoid, "d"},
    {MsgVassalKilled, "dob"},
    {MsgVassalMovedToCapturePool, "do"},
    {MsgMercenaryCreateVassal, "ddddddww"},
    {MsgMercenaryMovedToParcel, "drd"},
    {MsgMercenaryHiredByPlayer, "dh"},
    {MsgMercenaryDestroyed, "db"},
    {MsgVassalLeaving, "hd"},
    {MsgVassalAvailable, "hd"},
    {MsgRemoveKnightsFromRansomUI, "d"},
    {MsgKnightExecuted, "hod"},
    {MsgKnightReparented, "hod"},
    {MsgKnightReturnedHome, "ohd"},
    {MsgKnightReturnedToUnassigned, "hod"},
    {MsgReplaceRetainer, "hddddd"},
    {MsgAgentReport, "hdddd"},
    {MsgAgreementRefused, "ood"},
    {MsgRemoveAgreement, "d"},
    {MsgAgreementNews, "hddoowddd"},
    {MsgRansomDialog, "d"},
    {MsgGameCallback53, "h"},
    {MsgSelectMercenaryTarget, "dhw"},
    {MsgCombatNews, "dwb"},
    {MsgRegionVassals, "whb"},
    {MsgCombatMarked, "d"},
    {MsgReleaseCapturedVassal, "hd"},
};

// Any letter without a case counts as four bytes, so a mistyped letter in a layout silently
// becomes a d field.
int32_t FieldBytes(char f)
{
    switch (f)
    {
    case 'b':
    case 'h':
    case 'o': return 1;
    case 'w':
    case 'r': return 2;
    default: return 4;
    }
}

// Only house and parcel letters have a range, since they are checked against tables of fixed size.
// The letters b, w and d let every value through, so a handler can't take their range as given.
bool FieldFits(char f, int32_t v)
{
    switch (f)
    {
    case 'h': return v >= 0 && v < kWireHouses;
    // Unlike h, this letter also admits -1. It travels as the byte 0xFF and comes back as -1
    // through the signed read in ReadRow.
    case 'o': return v >= -1 && v < kWireHouses;
    case 'r': return v >= 0 && v < kWireParcels;
    default: return true;
    }
}
}

const char* RowLayout(uint8_t id)
{
    for (const sRow& r : kRows)
        if (r.id == id)
            return r.layout;
    return nullptr;
}

// Counts the id byte as well as the fields: the layout "rb" gives 1 + 2 + 1 = 4, and "dddddw"
// gives 1 + 20 + 2 = 23. An id without a row gives 0, which can't be mistaken for a real length.
int32_t RowLength(uint8_t id)
{
    const char* layout = RowLayout(id);
    if (!layout)
        return 0;
    int32_t n = 1;
    for (const char* f = layout; *f; ++f)
        n += FieldBytes(*f);
    return n;
}

// Writes the id and then each field, and returns the bytes written, or 0 for an id without a row.
// The buffer must hold RowLength(id) bytes. The layout decides how many fields go out: missing
// values, or a null array, are sent as 0, and surplus values are dropped. Values are cut to the
// field width without a range check, so a bad house is noticed only by the reader.
int32_t WriteRow(uint8_t id, const int32_t* values, int32_t count, uint8_t* out)
{
    const char* layout = RowLayout(id);
    if (!layout)
        return 0;
    cWireWriter w(out);
    w.U8(id);
    for (int32_t i = 0; layout[i]; ++i)
    {
        const int32_t v = values && i < count ? values[i] : 0;
        switch (FieldBytes(layout[i]))
        {
        case 1: w.U8(uint8_t(v)); break;
        case 2: w.U16(uint16_t(v)); break;
        default: w.S32(v); break;
        }
    }
    return w.Length();
}

// Expects the reader to stand behind the id byte, as the layout doesn't include it. The values
// array needs room for every field of the layout. It is filled field by field, so after a false
// return it may hold the first fields of a refused message.
bool ReadRow(uint8_t id, cByteReader& in, int32_t* values)
{
    const char* layout = RowLayout(id);
    if (!layout)
        return false;
    for (int32_t i = 0; layout[i]; ++i)
    {
        int8_t s8 = 0;
        int16_t s16 = 0;
        int32_t s32 = 0;
        switch (FieldBytes(layout[i]))
        {
        // Signed reads keep -1 intact for o fields, but b and w fields come back signed too: a
        // byte of 200 reads as -56.
        case 1: in.ReadS8(s8), s32 = s8; break;
        case 2: in.ReadS16(s16), s32 = s16; break;
        default: in.ReadS32(s32); break;
        }
        // A parcel travels as 16 bits: 500 and above come back negative or too large.
        if (layout[i] == 'r')
            s32 = uint16_t(s16);
        // The failure test is needed beside the range test: the locals start at 0, and 0 would
        // pass as a valid house or parcel.
        if (in.Failed() || !FieldFits(layout[i], s32))
            return false;
        values[i] = s32;
    }
    return netwire::Done(in);
}

// The record has a fixed size: 4 + 1 + 2 + 2 + 8 * 4 + 8 = 49 bytes, plus four for each battle
// statistic. kWireHouseSummaryBytes must agree with that sum, because DecodeHouseSummary skips
// exactly that many bytes.
void WriteHouseSummary(const cPlayer& p, uint8_t (&out)[kWireHouseSummaryBytes])
{
    cWireWriter w(out);
    w.S32(p.GetTreasury());
    w.U8(uint8_t(p.GetConqueredBy()));
    // The first two statistics travel as 16 bits, so a value of 65536 would arrive as 0; the
    // others keep all 32.
    w.U16(uint16_t(p.GetStatistic(0))), w.U16(uint16_t(p.GetStatistic(1)));
    for (int32_t s = 2; s <= 9; ++s)
        w.S32(p.GetStatistic(s));
    // The double is sent as its bit pattern, low half first, so no precision is lost. For 1.0 the
    // two words are 0 and 0x3FF00000.
    const double end = p.GetEndTime();
    uint64_t bits;
    std::memcpy(&bits, &end, 8);
    w.U32(uint32_t(bits)), w.U32(uint32_t(bits >> 32));
    for (int32_t s = 0; s < cPlayer::kBattleStatCount; ++s)
        w.S32(p.GetBattleStat(s));
}

void SendRow(cNetSession& session, NetConnection* to, uint8_t id, std::initializer_list<int32_t> values)
{
    // Sized for the widest case, the id plus four bytes for every field. An id without a row makes
    // WriteRow return 0, and nothing is sent.
    uint8_t m[1 + 4 * kWireMaxRowFields];
    if (const int32_t n = WriteRow(id, values.begin(), int32_t(values.size()), m))
        session.SendMessage(to, m, n);
}

// The message has the same length whatever the count, with unused entries sent as 0, which lets
// the decoder skip a fixed number of bytes. A null array is sent as a count of 0.
void SendPostBattleInfo(cNetSession& session, NetConnection* to, int32_t player, const int32_t* entries,
                        int32_t count, int32_t value)
{
    const int32_t n = entries ? std::clamp(count, 0, kWirePostBattleEntries) : 0;
    uint8_t m[1 + 4 + kWirePostBattleRecordBytes + 4];
    cWireWriter w(m);
    w.U8(MsgPostBattleInfo), w.S32(player), w.S32(n);
    for (int32_t i = 0; i < kWirePostBattleEntries; ++i)
        w.S32(i < n ? entries[i] : 0);
    w.S32(value);
    session.SendMessage(to, m, w.Length());
}

// A player that isn't found still produces a full-length message, with an all-zero record. The
// order of player and value depends on the id and must match the PlayerFirst argument given to
// DecodeHouseSummary for that id.
void SendHouseSummary(cNetSession& session, NetConnection* to, uint8_t id, int32_t player, int32_t value)
{
    const cPlayer* p = gGame.GetPlayer(player);
    uint8_t record[kWireHouseSummaryBytes] = {};
    if (p)
        WriteHouseSummary(*p, record);
    uint8_t m[6 + kWireHouseSummaryBytes];
    cWireWriter w(m);
    w.U8(id);
    if (id == MsgGameEnd)
        w.U8(uint8_t(player)), w.S32(value);
    else
        w.S32(value), w.U8(uint8_t(player));
    w.Bytes(record, sizeof record);
    session.SendMessage(to, m, w.Length());
}

void SendScenarioResults(cNetSession& session, uint8_t id)
{
    if (!session.m_pClientConnections)
        return;
    const cBattleScenarioResults& results = g_BattleScenarioResults;
    uint8_t records[kWireScenarioRecords * kWireScenarioRecordBytes] = {};
    // Clamping keeps the loop inside both the result array and the buffer. The whole zero-filled
    // buffer is handed on along with the count.
    const int32_t n = std::clamp(results.m_iCount, 0, kWireScenarioRecords);
    cWireWriter w(records);
    for (int32_t i = 0; i < n; ++i)
    {
        w.S32(results.m_Records[i].m_iPlayerIndex);
        for (int32_t s : results.m_Records[i].m_Stats)
            w.S32(s);
    }
    session.SendScenarioRecords(session.m_pClientConnections, id, results.m_iWinner, records, n);
}

// ---------------------------------------------------------------------------
// decoders

namespace
{
using namespace netwire;
using Apply = void (cMessageSystem::*)(const cNetMessage&);

// Handlers indexed by message id, filled by RegisterVassalDecoders. A null entry makes DecodeRow
// refuse the message.
Apply s_RowApply[256] = {};

// The parsed values serve only to check the message. The handler receives the message itself, so
// it must read the fields in the same layout.
bool DecodeRow(DecodeContext& c, cByteReader& in)
{
    const uint8_t id = c.message.pData[0];
    int32_t values[kWireMaxRowFields];
    if (!ReadRow(id, in, values) || !s_RowApply[id])
        return false;
    // A company's men are created one by one: their count is bounded.
    if (id == MsgAddCompanyToBattle && (values[5] < 0 || values[5] > kWireMaxCompanyUnits))
        return false;
    (c.messages.*s_RowApply[id])(c.message);
    return true;
}

bool DecodePostBattleInfo(DecodeContext& c, cByteReader& in)
{
    int32_t player, n;
    in.ReadS32(player), in.ReadS32(n);
    // The count is bounded before the handler sees it, while the skip covers all entry slots plus
    // the trailing value, used or not.
    if (in.Failed() || n < 0 || n > kWirePostBattleEntries || !in.Skip(4 * kWirePostBattleEntries + 4) || !Done(in))
        return false;
    c.messages.ClientProcessPostBattleInfo(c.message);
    return true;
}

// 125 and 126: the player (before or after the value) must be a house.
template <bool PlayerFirst, Apply Then>
bool DecodeHouseSummary(DecodeContext& c, cByteReader& in)
{
    // Starting at -1 means a player byte that was never read is refused. A byte above 127 reads as
    // negative and is refused too.
    int8_t player = -1;
    if (!PlayerFirst)
        in.Skip(4);
    in.ReadS8(player);
    if (PlayerFirst)
        in.Skip(4);
    if (!in.Skip(kWireHouseSummaryBytes) || !Done(in) || player < 0 || player >= kWireHouses)
        return false;
    (c.messages.*Then)(c.message);
    return true;
}
}

// Fills two tables that belong together: the caller's entries, which lead to a decoder, and
// s_RowApply, which leads DecodeRow on to the handler. It must run before any row message is
// decoded.
void netwire::RegisterVassalDecoders(DecoderEntry (&entries)[256])
{
    using M = cMessageSystem;
    const std::pair<uint8_t, Apply> rows[] = {
        {MsgCastleUnderAttack, &M::ClientProcessCastleUnderAttack},
        {MsgLeaveCombatView, &M::ClientProcessLeaveCombatView},
        {MsgAddCompanyToBattle, &M::ClientProcessAddCompanyToBattle},
        {MsgVassalCreated, &M::ClientProcessVassalCreated},
        {MsgVassalAssignedToPlayer, &M::ClientProcessVassalAssignedToPlayer},
        {MsgRemovedFromParcel, &M::ClientProcessRemovedFromParcel},
        {MsgUnlinkVassalFromParcel, &M::ClientProcessUnlinkVassalFromParcel},
        {MsgVassalMovedFromPlayerToPlayer, &M::ClientProcessVassalMovedFromPlayerToPlayer},
        {MsgVassalMovedToHomelessPool, &M::ClientProcessVassalMovedToHomelessPool},
        {MsgVassalMovedToUnassignedPool, &M::ClientProcessVassalMovedFromAssigned2UnassignedPool},
        {MsgVassalRemovedFromPlayer, &M::ClientProcessVassalRemovedFromPlayer},
        {MsgVassalMovedFromHomelessToPlayer, &M::ClientProcessVassalMovedFromHomelessToPlayer},
        {MsgVassalMovedFromCapturedToPlayer, &M::ClientProcessVassalMovedFromCapturedToPlayer},
        {MsgVassalMovedFromCapturedToVoid, &M::ClientProcessVassalMovedFromCapturedToVoid},
        {MsgVassalKilled, &M::ClientProcessVassalKilled},
        {MsgVassalMovedToCapturePool, &M::ClientProcessVassalMovedToCapturePool},
        {MsgMercenaryCreateVassal, &M::ClientProcessMercenaryCreateVassal},
        {MsgMercenaryMovedToParcel, &M::ClientProcessMercenaryMovedToParcel},
        {MsgMercenaryHiredByPlayer, &M::ClientProcessMercenaryHiredByPlayer},
        {MsgMercenaryDestroyed, &M::ClientProcessMercenaryDestroyed},
        {MsgVassalLeaving, &M::ClientProcessVassalLeaving},
        {MsgVassalAvailable, &M::ClientProcessVassalAvailable},
        {MsgRemoveKnightsFromRansomUI, &M::ClientProcessRemoveKnightsFromRansomUI},
        {MsgKnightExecuted, &M::ClientProcessKnightExecuted},
        {MsgKnightReparented, &M::ClientProcessKnightReparented},
        {MsgKnightReturnedHome, &M::ClientProcessKnightReturnedHome},
        {MsgKnightReturnedToUnassigned, &M::ClientProcessKnightReturnedToUnassigned},
        {MsgReplaceRetainer, &M::ClientProcessReplaceRetainer},
        {MsgAgentReport, &M::ClientProcessAgentReport},
        {MsgAgreementRefused, &M::ClientProcessAgreementRefused},
        {MsgRemoveAgreement, &M::ClientProcessRemoveAgreement},
        {MsgAgreementNews, &M::ClientProcessAgreementNews},
        {MsgRansomDialog, &M::ClientProcessRansomDialog},
        {MsgGameCallback53, &M::ClientProcessGameCallback53},
        {MsgSelectMercenaryTarget, &M::ClientProcessSelectMercenaryTarget},
        {MsgCombatNews, &M::ClientProcessCombatNews},
        {MsgRegionVassals, &M::ClientProcessRegionVassals},
        {MsgCombatMarked, &M::ClientProcessCombatMarked},
        {MsgReleaseCapturedVassal, &M::ClientProcessReleaseCapturedVassal},
    };
    for (const auto& [id, apply] : rows)
    {
        s_RowApply[id] = apply;
        // All row messages share one decoder, which finds layout and handler again from the id
        // byte.
        entries[id] = DecoderEntry{DecodeRow, kToClient};
    }
    entries[MsgPostBattleInfo] = DecoderEntry{DecodePostBattleInfo, kToClient};
    // The template argument mirrors SendHouseSummary: MsgGameEnd carries the player before the
    // value, MsgPlayerDefeated after it.
    entries[MsgGameEnd] = DecoderEntry{DecodeHouseSummary<true, &M::ClientProcessGameEnd>, kToClient};
    entries[MsgPlayerDefeated] = DecoderEntry{DecodeHouseSummary<false, &M::ClientProcessPlayerDefeated>, kToClient};
}
