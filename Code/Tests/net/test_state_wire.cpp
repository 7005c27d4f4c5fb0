// The kingdom map's state on the wire: the layouts of the army, ship, parcel
// and house messages, the bounds their decoders keep, the host's periodic
// broadcast, and a client's mirror following what the host sends.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NetLoopback.h"
#include "../ServerReset.h"
#include "../TestArmies.h"
#include "core/ByteStream.h"
#include "houses/cPlayer.h"
#include "net/NetWireGame.h"
#include "net/NetWireState.h"
#include "net/cArmyMotionMessage.h"
#include "net/cMessageSystem.h"
#include "net/cNetSession.h"
#include "resource/cKnightData.h"
#include "resource/cKnightList.h"
#include "resource/cServerGame.h"
#include "resource/cServerResourceArmy.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceParcel.h"
#include "shell/util_Game.h"

namespace state_wire_test
{
using namespace net_test;

// Drives the encoders and decoders of the kingdom map's messages over one army of known content.
// Host and client share one process and the same global game, so a single record serves as the
// host's state and as the client's mirror. The codec tests write a message with its id in byte 0,
// read it from byte 1 on and apply it to a record whose values were changed meanwhile. The
// broadcast tests set the game tick by hand and collect what the server's message system writes to
// a socket pair. The mirror tests send first, spoil the shared record and pump until the message
// restores it.
constexpr int32_t kOwner = 1;

// A game of three houses with an army of two knights (three companies).
class StateWire : public ::testing::Test
{
public:
    // The inner loop runs to c <= k, so knight 0 gets one company and knight 1 gets two. That
    // makes three unit records with unit types 40, 40, 41 and 30, 30, 31 current men, uneven
    // enough to show a record that lands on the wrong knight. Base 20 and full 50 men feed the
    // strength sum checked below.
    void SetUp() override
    {
        ResetServerGameWithHouses(3);
        cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
        // The pointer goes into a record held by the server game's army list. It is good until
        // that army is removed or the list is cleared.
        m_pArmy = &AddTestArmy(armies, 9, kOwner, 4, 5).GetArmyData();
        // All three coordinates are exact in binary floating point, so the tests can compare them
        // with EXPECT_EQ after a trip over the wire.
        const float at[3] = {10.5f, 20.25f, 1.0f};
        m_pArmy->PlaceAt(at);
        m_pArmy->m_iHeading = 90;
        m_pArmy->m_iCombatID = 3;
        for (int32_t k = 0; k < 2; ++k)
        {
            cKnight* knight = GetKnightList().CreateKnight(0, -1);
            // Removes whatever companies a new knight may start with, so that the number of unit
            // records depends on the loop below alone.
            knight->GetData().DeleteCompanies();
            for (int32_t c = 0; c <= k; ++c)
            {
                cKnightCompany* company = knight->GetData().AddCompany();
                company->m_iUnitTypeID = 40 + c;
                company->m_iCurrentMen = 30 + c, company->m_iBaseMen = 20, company->m_iFullMen = 50;
            }
            m_pArmy->AddKnight(knight);
            // The wire carries morale as a whole number and drops the fraction: 72.9 must arrive
            // as 72, while rounding would give 73.
            knight->GetData().m_fMorale = 72.9f;
            m_Knights.push_back(knight->GetID());
        }
    }
    // The armies go before the knights, so that no army is left listing a deleted knight. The
    // knight list is cleared by a call of its own before the server game is reset.
    void TearDown() override
    {
        GetServerGame().GetResourceLevel().m_Armies.Clear();
        GetKnightList().DeleteAll();
        ResetServerGameWithHouses();
    }
    cServerResourceArmyData* m_pArmy = nullptr;
    // The knights' IDs in army order. CreateKnight picks them, so the tests compare with these and
    // not with fixed numbers.
    std::vector<int32_t> m_Knights;
};

TEST_F(StateWire, ArmyMessagesHaveTheirLengthsAndRoundTrip)
{
    const sArmyWire wire = ArmyWireOf(*m_pArmy, false);
    // On the wire a knight counts as a company and each of his own companies as a unit: two
    // knights with one and two companies give 2 here and 3 on the next line.
    ASSERT_EQ(wire.m_uCompanies, 2);
    ASSERT_EQ(wire.m_Units.size(), 3u);
    // The first record of each company names its knight, the others -1.
    EXPECT_EQ(wire.m_Units[0].m_iId, m_Knights[0]);
    EXPECT_EQ(wire.m_Units[1].m_iId, m_Knights[1]);
    EXPECT_EQ(wire.m_Units[2].m_iId, -1);
    EXPECT_EQ(wire.m_Units[2].m_uCompany, 1);
    EXPECT_EQ(wire.m_Units[0].m_uCondition, 72);
    // Two companies + 100 x (20 + 20 + 20) + 100000 x (50 + 50 + 50).
    EXPECT_EQ(wire.m_iStrength, 2 + 6000 + 15000000);

    // The lengths include the id byte. Messages 15 to 17 end with the unit records, three of ten
    // bytes, which is the + 30; so 15 takes 24 + 30 = 54 bytes. Messages 18 to 21 have no records
    // and a fixed length. 17, 20 and 21 are each two bytes shorter than 16, 18 and 19.
    const struct
    {
        uint8_t id;
        size_t length;
    } cases[] = {{15, 24 + 30}, {16, 32 + 30}, {17, 30 + 30}, {18, 29}, {19, 41}, {20, 27}, {21, 39}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.id));
        std::vector<uint8_t> m;
        WriteArmyMessage(c.id, wire, m);
        ASSERT_EQ(m.size(), c.length);
        // The reader starts behind the id byte, because the id is passed to ReadArmyMessage
        // separately and selects the layout.
        cByteReader in(m.data() + 1, m.size() - 1);
        sArmyWire back;
        ASSERT_TRUE(ReadArmyMessage(c.id, in, back));
        EXPECT_EQ(back.m_iArmy, 9);
        EXPECT_EQ(back.m_Position[1], 20.25f);
        EXPECT_EQ(back.m_uFlagWord, wire.m_uFlagWord);
        // Size minus 2 is the payload with its last byte cut off. The decoder must report failure
        // instead of returning a partly filled army.
        cByteReader shortIn(m.data() + 1, m.size() - 2);
        EXPECT_FALSE(ReadArmyMessage(c.id, shortIn, back));
    }
    // The short summaries end with the lead company; the long ones carry the strength before it.
    std::vector<uint8_t> m;
    WriteArmyMessage(MsgArmySummary, wire, m);
    // Offsets count the id as byte 0. In the 41 bytes of this summary the strength takes bytes 30
    // to 33 and the lead company the last four, 37 to 40.
    EXPECT_EQ(int32_t(GetLE32(m.data() + 30)), wire.m_iStrength);
    EXPECT_EQ(int32_t(GetLE32(m.data() + 37)), wire.m_iLeadCompany);
}

TEST_F(StateWire, AnArmyWithoutCompaniesCarriesNoUnitRecords)
{
    // With no knights there are no unit records, so the messages shrink to their heads: 54 - 30 =
    // 24 bytes for 15 and 62 - 30 = 32 for 16. The record count must still be sent, as 0.
    m_pArmy->ReleaseAllKnights();
    const sArmyWire wire = ArmyWireOf(*m_pArmy, false);
    for (const uint8_t id : {MsgCreateArmy, MsgArmyDetail})
    {
        std::vector<uint8_t> m;
        WriteArmyMessage(id, wire, m);
        ASSERT_EQ(m.size(), id == MsgCreateArmy ? 24u : 32u);
        // n is the byte before the flag word in 15 and the last byte in 16.
        EXPECT_EQ(m[id == MsgCreateArmy ? 19 : 31], 0);
    }
}

TEST_F(StateWire, TheFlagWordCarriesTheEmptyFieldAndTheTwoBitValue)
{
    // The flag word is built from three sources: the record's own flags, a bit that is set because
    // m_iValueB is 0, and the supply state shifted to bits 23 and 24. Here 0x4000, bit 17 and 2 <<
    // 23 give 0x1024000. Only the empty bit is written back to the record's flags; the supply bits
    // are not.
    m_pArmy->m_uFlags = 0x4000;
    m_pArmy->m_iValueB = 0;
    m_pArmy->m_iSupplyState = 2;
    const sArmyWire wire = ArmyWireOf(*m_pArmy, true);
    EXPECT_EQ(wire.m_uFlagWord, 0x4000u | kArmyWireEmptyBit | (2u << 23));
    // The sender stores bit 17 back into the record.
    EXPECT_EQ(m_pArmy->m_uFlags, 0x4000u | kArmyWireEmptyBit);
    // The receiver takes the field and the value back from the word.
    m_pArmy->m_iValueB = 1, m_pArmy->m_iSupplyState = 0;
    ApplyArmyWire(MsgArmySummaryShort, wire, *m_pArmy);
    EXPECT_EQ(m_pArmy->m_iValueB, 0);
    EXPECT_EQ(m_pArmy->m_iSupplyState, 2);
}

TEST_F(StateWire, TheMirrorHoldsTheKnightsTheDetailNamesAndTheirMen)
{
    // The message is taken before the army is changed, so it holds the two original knights and
    // their men. Applying it must undo both changes made below.
    const sArmyWire wire = ArmyWireOf(*m_pArmy, false);
    // The mirror has a knight the host's army does not, and stale men.
    cKnight* stray = GetKnightList().CreateKnight(0, -1);
    m_pArmy->ClientAddKnight(stray);
    // The second company of the second knight is the third unit record and had 30 + 1 = 31 men.
    // The pointer is read again after the apply, so the test also needs the company to be updated
    // in place and not replaced.
    cKnightCompany* company = m_pArmy->GetKnight(1)->GetData().GetCompany(1);
    company->m_iCurrentMen = 1;
    ApplyArmyWire(MsgArmyDetail, wire, *m_pArmy);
    ASSERT_EQ(m_pArmy->GetKnightCount(), 2);
    EXPECT_EQ(m_pArmy->GetKnight(0)->GetID(), m_Knights[0]);
    EXPECT_EQ(m_pArmy->GetKnight(1)->GetID(), m_Knights[1]);
    // The stray knight leaves the army but still exists in the knight list, which is why he can be
    // read here; TearDown deletes him.
    EXPECT_EQ(stray->GetData().GetArmy(), nullptr);
    EXPECT_EQ(company->m_iCurrentMen, 31);
}

TEST_F(StateWire, AGarrisonsMirrorRefreshesItsOwnKnightsInPlace)
{
    // The host's garrison knights carry IDs that name this client's field
    // knights: the garrison takes knights of its own, by count, and the
    // records' men by company index; the field army keeps its knights.
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    // m_pArmy is still used after this second army is added, so adding an army must not move the
    // records already in the list.
    cServerResourceArmyData& garrison = AddTestArmy(armies, 11, kOwner, 6, 7).GetArmyData();
    sArmyWire wire = ArmyWireOf(*m_pArmy, false);
    wire.m_iArmy = 11;
    // Only the message has this bit; the garrison's own record was never given it. The receiver
    // therefore has to decide by the flag word it was sent how to treat the knights.
    wire.m_uFlagWord |= 0x04;   // a fief's garrison
    ASSERT_EQ(wire.m_Units.size(), 3u);
    // Gives the three records different values, men 5, 6, 7 and condition 60, 61, 62, so that each
    // result below can be traced to one record.
    for (size_t i = 0; i < wire.m_Units.size(); ++i)
        wire.m_Units[i].m_uMen = uint8_t(5 + i), wire.m_Units[i].m_uCondition = uint8_t(60 + i);
    ApplyArmyWire(MsgArmyDetail, wire, garrison);
    ASSERT_EQ(m_pArmy->GetKnightCount(), 2);
    EXPECT_EQ(m_pArmy->GetKnight(0)->GetID(), m_Knights[0]);
    EXPECT_EQ(m_pArmy->GetKnight(1)->GetID(), m_Knights[1]);
    ASSERT_EQ(garrison.GetKnightCount(), 2);
    for (int32_t k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k);
        const cKnightData& d = garrison.GetKnight(k)->GetData();
        EXPECT_TRUE(d.IsGarrisonKnight());
        EXPECT_EQ(d.GetArmy(), &garrison);
        ASSERT_NE(d.GetCompany(0), nullptr);
        // Knight 0's one record is record 0; knight 1's first is record 1.
        EXPECT_EQ(d.GetCompany(0)->m_iCurrentMen, 5 + k);
        // Each record of a knight sets his morale, so his last one counts. Knight 0 has record 0
        // alone and gets 60. Knight 1 has records 1 and 2 and ends at 60 + 1 + 1 = 62, although
        // his first company took its men from record 1.
        EXPECT_EQ(d.m_fMorale, float(60 + k + (k == 1)));
    }
    // A count of 0 releases them all.
    wire.m_uCompanies = 0;
    wire.m_Units.clear();
    ApplyArmyWire(MsgArmyDetail, wire, garrison);
    EXPECT_EQ(garrison.GetKnightCount(), 0);
    EXPECT_EQ(m_pArmy->GetKnightCount(), 2);
}

TEST_F(StateWire, TheMirrorsKnightsServeTheArmysOwner)
{
    // The records carry no house: a field army's knights and a garrison's
    // take their army's owner from every message that lists them.
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    cServerResourceArmyData& garrison = AddTestArmy(armies, 11, kOwner + 1, 6, 7).GetArmyData();
    garrison.m_uFlags |= 0x04;  // a fief's garrison
    // The new garrison has no knights. Trimming to a count of 1 also works upwards and gives it
    // one, so that its message has a knight to list.
    garrison.ClientTrimKnights(1);
    const struct
    {
        uint8_t id;
        cServerResourceArmyData* army;
        int32_t owner;
    } kCases[] = {
        {MsgCreateArmy, m_pArmy, kOwner}, {MsgArmyDetail, m_pArmy, kOwner}, {MsgArmyDetailB, m_pArmy, kOwner},
        {MsgArmyDetail, &garrison, kOwner + 1}};
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(int32_t(c.id));
        // The order matters: the message is built while the army is intact, then the knights lose
        // their house, then the message is applied. The owner found afterwards can only have come
        // from the apply.
        const sArmyWire wire = ArmyWireOf(*c.army, false);
        ASSERT_GT(c.army->GetKnightCount(), 0);
        for (int32_t i = 0; i < c.army->GetKnightCount(); ++i)
            c.army->GetKnight(i)->GetData().SetPlayer(-1);
        ApplyArmyWire(c.id, wire, *c.army);
        // Without knights the loop below would check nothing and still pass.
        ASSERT_GT(c.army->GetKnightCount(), 0);
        for (int32_t i = 0; i < c.army->GetKnightCount(); ++i)
            EXPECT_EQ(c.army->GetKnight(i)->GetData().GetPlayerID(), c.owner) << i;
    }
}

TEST_F(StateWire, BadArmyShipParcelAndHouseMessagesAreRefused)
{
    struct sCase
    {
        const char* name;
        std::vector<uint8_t> message;
    };
    std::vector<sCase> cases;
    {
        std::vector<uint8_t> m;
        WriteArmyMessage(MsgArmyDetail, ArmyWireOf(*m_pArmy, false), m);
        // Byte 31 is the last one before the records. Four records would need 32 + 40 = 72 bytes
        // and the message has 62, so the decoder has to check the count against the bytes that are
        // there.
        m[31] = 4;   // four records announced, three sent
        cases.push_back({"16 count beyond the message", m});
    }
    {
        std::vector<uint8_t> m;
        WriteArmyMessage(MsgCreateArmy, ArmyWireOf(*m_pArmy, false), m);
        // Byte 5 follows the id and the four bytes of the army's ID and holds the owner.
        m[5] = 16;
        cases.push_back({"15 naming owner 16", m});
    }
    {
        std::vector<uint8_t> m;
        WriteArmyMessage(MsgArmySummary, ArmyWireOf(*m_pArmy, false), m);
        m.push_back(0);
        cases.push_back({"19 one byte long", m});
    }
    {
        std::vector<uint8_t> m = {23};
        PushS32(m, 4);
        m.push_back(16), m.push_back(0), m.push_back(0);
        m.resize(20);
        cases.push_back({"23 naming owner 16", m});
    }
    {
        // The parcel number is little-endian: 0xF4, 0x01 is 500. The well-formed list at the end
        // of this test sends 0xF3, 0x01, which is 499 and passes.
        std::vector<uint8_t> m = {24, 0xF4, 0x01};
        cases.push_back({"24 naming parcel 500", m});
    }
    {
        std::vector<uint8_t> m = {26};
        m.resize(38);
        cases.push_back({"26 one byte short", m});
    }
    {
        // Filled with zeros to the 34 bytes a castle's message has, so that the parcel number is
        // the thing at fault and not the length.
        std::vector<uint8_t> m = {76, 0xF4, 0x01};
        m.resize(34);
        cases.push_back({"76 naming parcel 500", m});
    }
    {
        std::vector<uint8_t> m = {74, 3, 0};
        m.resize(17);
        cases.push_back({"74 one byte short", m});
    }
    {
        std::vector<uint8_t> m = {72, 3, 0, 0, 0, 0, 0, 0, 0, 5};   // level 5 of a manor's 0..4
        PushS32(m, -1);
        cases.push_back({"72 at level 5", m});
    }
    {
        std::vector<uint8_t> m = {70, 3, 0, 0, 0, 0, 0, 0x70, 0};   // level 7 in the state word
        cases.push_back({"70 at level 7", m});
    }
    {
        std::vector<uint8_t> m = {77};
        m.resize(13);
        // The byte holds the house number with the out-of-game mark in bit 7. The bound must apply
        // to the number without the mark: 0x80 | 16 is house 16, while 0x82 is house 2 and fine.
        m.push_back(0x80 | 16);
        PushS32(m, 0);
        cases.push_back({"77 naming house 16", m});
    }
    {
        std::vector<uint8_t> m = {153, 16};
        m.resize(34);
        cases.push_back({"153 naming house 16", m});
    }
    {
        std::vector<uint8_t> m = {155, 16};
        PushS32(m, 9);
        cases.push_back({"155 naming house 16", m});
    }
    {
        std::vector<uint8_t> m = {156};
        PushS32(m, 9), PushS32(m, 0), PushS32(m, 20);   // owner 20
        m.resize(49);
        cases.push_back({"156 naming owner 20", m});
    }
    // Each message must count as exactly one bad frame; the name tells which case failed.
    for (const sCase& c : cases)
        EXPECT_EQ(BadFramesOnReceiving(c.message), 1) << c.name;
    // Their well-formed neighbours pass.
    std::vector<uint8_t> detail, state, house;
    WriteArmyMessage(MsgArmyDetail, ArmyWireOf(*m_pArmy, false), detail);
    WriteArmyState(ArmyStateOf(*m_pArmy), state);
    WritePlayerState(PlayerStateOf(*gGame.GetPlayer(2)), house);
    for (const auto& good : {detail, state, house, std::vector<uint8_t>{24, 0xF3, 0x01}})
        EXPECT_EQ(BadFramesOnReceiving(good), 0) << int(good[0]);
}

TEST(ParcelStateWire, EachKindGoesOutAsItsOwnMessage)
{
    ResetServerGame();
    cServerParcelTable& table = GetServerGame().GetResourceLevel().m_Parcels;
    table.Allocate();
    // The first four kinds share message 70, so the id alone does not tell the receiver which of
    // them a parcel is. The other kinds have an id each.
    const struct
    {
        int32_t kind;
        uint8_t id;
        size_t length;
    } cases[] = {
        {cServerResourceParcel::KIND_NORMAL, 70, 9},     {cServerResourceParcel::KIND_ESTATE, 70, 9},
        {cServerResourceParcel::KIND_FARM, 70, 9},       {cServerResourceParcel::KIND_CHURCH, 70, 9},
        {cServerResourceParcel::KIND_CATHEDRAL, 71, 10}, {cServerResourceParcel::KIND_MANOR, 72, 14},
        {cServerResourceParcel::KIND_TOWN, 73, 13},      {cServerResourceParcel::KIND_CITY, 74, 18},
        {cServerResourceParcel::KIND_FIEF, 75, 17},      {cServerResourceParcel::KIND_CASTLE, 76, 34},
    };
    const float origin[3] = {0, 0, 0};
    int32_t slot = 20;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        cServerResourceParcel* parcel = table.CreateParcel(c.kind, slot, origin);
        ASSERT_NE(parcel, nullptr);
        cServerResourceParcelData& data = parcel->GetParcelData();
        data.m_uHalfScale = 77, data.m_iLevel = 3, data.m_iVassalID = 12, data.m_uFlags = 0x10010;
        std::vector<uint8_t> m;
        const sParcelWire wire = ParcelWireOf(*parcel);
        WriteParcelMessage(wire, m);
        ASSERT_EQ(m[0], c.id);
        ASSERT_EQ(m.size(), c.length);
        EXPECT_EQ(GetLE16(m.data() + 1), slot);
        // The client's mirror takes the head and the kind's values back.
        data.m_uHalfScale = 0, data.m_iLevel = 0, data.m_uFlags = 0;
        // Only 72, 73 and 74 have their vassal cleared here, so for these the check for 12 shows
        // that the message brought him back. For the other kinds the 12 was left standing, and the
        // check shows that applying the message does not disturb it.
        if (c.id == 72 || c.id == 73 || c.id == 74)
            data.m_iVassalID = -1;
        cByteReader in(m.data() + 1, m.size() - 1);
        sParcelWire back;
        ASSERT_TRUE(ReadParcelMessage(c.id, in, back));
        ApplyParcelWire(back, *parcel);
        EXPECT_EQ(data.m_uHalfScale, 77);
        EXPECT_EQ(data.m_iLevel, 3);
        EXPECT_EQ(data.m_uFlags, 0x10010u);
        EXPECT_EQ(data.m_iVassalID, 12);
        ++slot;
    }
    table.DeleteAll();
    ResetServerGame();
}

TEST(HouseStateWire, StateAndStatusCarryTheirFieldsInOrder)
{
    gGame.m_PlayerList.Clear();
    for (int32_t i = 0; i < 3; ++i)
        gGame.m_PlayerList.Add();
    cPlayer& house = *gGame.GetPlayer(2);
    house.m_iTreasury = 1234;
    for (int32_t i = 0; i < 10; ++i)
        house.m_Statistics[i] = 100 + i;
    house.m_uFlags |= cPlayer::FLAG_OUT_OF_GAME;
    // Sixteen modes are packed two bits each, house i at bit 2 * i. The modes 0, 1, 2, 1 give 4 +
    // 32 + 64 = 100, and the twelve left at 0 add nothing.
    const int32_t modes[16] = {0, 1, 2, 1};
    house.SetFightingModes(modes);

    std::vector<uint8_t> m;
    WritePlayerState(PlayerStateOf(house), m);
    ASSERT_EQ(m.size(), 18u);
    EXPECT_EQ(m[13], 0x82);   // house 2 with bit 7: out of the game
    EXPECT_EQ(GetLE32(m.data() + 14), 0u | (1u << 2) | (2u << 4) | (1u << 6));
    std::vector<uint8_t> status;
    WritePlayerStatus(house, status);
    // Byte 0 is the id and byte 1 the house. The statistics then start at 2, 6, 10, 14 and 18 for
    // the first five, at 22 and 24 for the two short ones and at 26 and 30 for the last two, which
    // ends at 34.
    ASSERT_EQ(status.size(), 34u);
    // Statistics 4, 5, 2, 3, 9 (32-bit), 0, 1 (16-bit), 6, 7.
    EXPECT_EQ(GetLE32(status.data() + 2), 104u);
    EXPECT_EQ(GetLE32(status.data() + 18), 109u);
    EXPECT_EQ(GetLE16(status.data() + 22), 100u);
    EXPECT_EQ(GetLE32(status.data() + 30), 107u);

    // Another house's copy takes both back.
    cPlayer& mirror = *gGame.GetPlayer(1);
    cByteReader in(m.data() + 1, m.size() - 1);
    sPlayerStateWire state;
    ASSERT_TRUE(ReadPlayerState(in, state));
    ApplyPlayerState(state, mirror);
    // Skips the id and the house number. ApplyPlayerStatus writes to the house it is handed, which
    // is how house 1 can take a message that names house 2.
    cByteReader statusIn(status.data() + 2, status.size() - 2);
    ASSERT_TRUE(ApplyPlayerStatus(statusIn, mirror));
    EXPECT_EQ(mirror.GetTreasury(), 1234);
    EXPECT_FALSE(mirror.IsInGame());
    EXPECT_EQ(mirror.m_FightingModes[2], 2);
    // Statistic 8 is not part of the message, so the copy keeps its initial 0 there.
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(mirror.GetStatistic(i), i == 8 ? 0 : 100 + i) << i;
    gGame.m_PlayerList.Clear();
}

// ---------------------------------------------------------------------------
// the host's broadcast

class Broadcast : public StateWire
{
public:
    void SetUp() override
    {
        StateWire::SetUp();
        session.m_pClock = Now;
        session.m_iMaxPlayers = 20;
        host = std::make_unique<cMessageSystemMultiplayerServer>(&session);
        session.AddClientConnection(new NetConnection(&session, pair.TakeA()));
        // The periods in ticks follow from this rate: three minutes are 3 * 60 * 15 = 2700 ticks.
        GetServerGame().m_iTicksPerSecond = 15;
    }
    void TearDown() override
    {
        host.reset();
        StateWire::TearDown();
    }
    // The IDs the broadcast sends at each tick of the range.
    std::map<int32_t, std::vector<int32_t>> Run(int32_t from, int32_t to)
    {
        // An entry is made only when a message arrives, so a tick that sends nothing is missing
        // from the map and a silent range gives an empty one. The range excludes its upper end.
        std::map<int32_t, std::vector<int32_t>> sent;
        for (int32_t t = from; t < to; ++t)
        {
            // The tick is set directly and the game does not run, so a test can jump straight to
            // the tick it needs.
            GetServerGame().m_iTick = t;
            host->BroadcastServerState();
            for (const auto& m : ReceivedMessages(session, pair.b, 0.02))
                sent[t].push_back(m[0]);
        }
        return sent;
    }
    TcpPair pair;
    cNetSession session;
    std::unique_ptr<cMessageSystemMultiplayerServer> host;
};

TEST_F(Broadcast, EightRefreshesOfOneArmySendTheLongSummaryOnTheFirstAndFifth)
{
    // Army 9 is due where T mod 22 = 675 mod 22 = 15; the houses every 3 ticks.
    gGame.m_PlayerList.Clear();
    // Ticks 1 to 176 are eight whole periods of 22. The army is due at 15, 37, 59 and so on up to
    // 169, once in each.
    const std::map<int32_t, std::vector<int32_t>> sent = Run(1, 8 * 22 + 1);
    std::vector<int32_t> armies;
    for (const auto& [tick, ids] : sent)
        for (int32_t id : ids)
        {
            EXPECT_EQ(tick % 22, 15) << id;
            armies.push_back(id);
        }
    EXPECT_EQ(armies, std::vector<int32_t>({19, 18, 18, 18, 19, 18, 18, 18}));
}

TEST_F(Broadcast, TheOwnerGetsTheDetailAndAMarkedArmyWaitsAPeriod)
{
    gGame.m_PlayerList.Clear();
    // The connection now belongs to the army's owner, so he is sent the detail with the unit
    // records in place of a summary.
    session.m_pClientConnections->m_iPlayerID = kOwner;
    m_pArmy->m_uFlags |= 0x80000;   // besieging: the B family
    EXPECT_EQ(Run(15, 16), (std::map<int32_t, std::vector<int32_t>>{{15, {17}}}));
    // An army just sent (selected) is passed over once.
    session.SendArmyDetail(*m_pArmy, false);
    // Reads the detail off the socket, so that it is not taken for a broadcast at tick 37.
    EXPECT_EQ(ReceivedMessages(session, pair.b, 0.02).size(), 1u);
    // Tick 37 is 15 + 22, the army's next turn, and is skipped because of the detail just sent.
    // The skip uses up the mark, so at 59 it is sent again.
    EXPECT_TRUE(Run(37, 38).empty());
    EXPECT_EQ(Run(59, 60).size(), 1u);
}

TEST_F(Broadcast, SelectingAnotherHousesArmySendsTheSelectionThenTheDetail)
{
    session.m_pClientConnections->m_iPlayerID = kOwner;
    const int32_t saved = gGame.m_User.m_iPlayerID;
    // Before the start, and for the host's own house, nothing goes out.
    host->GameServerMessageSelectArmy(kOwner, 9);
    host->m_bAllReady = 1;
    gGame.m_User.m_iPlayerID = kOwner;
    host->GameServerMessageSelectArmy(kOwner, 9);
    gGame.m_User.m_iPlayerID = 2;
    host->GameServerMessageSelectArmy(kOwner, 9);
    // The local player is global state. It is put back before the first assertion that could leave
    // the test.
    gGame.m_User.m_iPlayerID = saved;
    const auto sent = ReceivedMessages(session, pair.b);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{155, kOwner, 9, 0, 0, 0}));
    EXPECT_EQ(sent[1][0], MsgArmyDetail);
}

TEST_F(Broadcast, HousesEveryThreeTicksAndTheirStatusEveryThreeMinutes)
{
    // This ends the record m_pArmy points to; nothing below uses it. Without armies only the
    // houses' messages are left to count.
    GetServerGame().GetResourceLevel().m_Armies.Clear();
    // Three houses over Q = 3 ticks: house k where T mod 3 = k; the status
    // over 2700 ticks: house k where T mod 2700 = 900 k.
    const std::map<int32_t, std::vector<int32_t>> sent = Run(1, 7);
    EXPECT_EQ(sent, (std::map<int32_t, std::vector<int32_t>>{{1, {77}}, {2, {77}}, {3, {77}}, {4, {77}}, {5, {77}},
                                                           {6, {77}}}));
    // 900 mod 3 is 0, so house 0's state is due, and 900 mod 2700 is 900 * 1, so house 1's status
    // goes out in the same tick.
    EXPECT_EQ(Run(900, 901), (std::map<int32_t, std::vector<int32_t>>{{900, {77, 153}}}));
    // Once the game has a winner nothing goes out.
    GetServerGame().m_iWinner = 0;
    EXPECT_TRUE(Run(901, 910).empty());
    GetServerGame().m_iWinner = -1;
}

// ---------------------------------------------------------------------------
// a client's mirror follows the host (one process: the host's state is
// changed behind the client's back after sending, and the message restores it)

class MirrorFollows : public StateWire
{
public:
    void SetUp() override
    {
        StateWire::SetUp();
        m_pClient = m_Game.Join();
        ASSERT_NE(m_pClient, nullptr);
        // The client may have joined before the host has its connection on the list. The tests
        // send to that connection, so they must not start earlier.
        ASSERT_TRUE(m_Game.PumpUntil([&] { return m_Game.m_Server.m_pClientConnections != nullptr; }));
        m_Game.m_pServer->m_bAllReady = 1;
    }
    void TearDown() override
    {
        // The clients and the server's message system go before the armies and knights that their
        // messages refer to.
        m_Game.m_Clients.clear();
        m_Game.m_pServer.reset();
        StateWire::TearDown();
    }
    HostedGame m_Game;
    HostedGame::Client* m_pClient = nullptr;
};

TEST_F(MirrorFollows, ArmyStateAndSummaryMoveTheClientsArmy)
{
    m_Game.m_pServer->GameServerMessageArmyState(9);
    m_Game.m_Server.SendArmyDetail(*m_pArmy, false);
    const float stale[3] = {1.0f, 1.0f, 0.0f};
    m_pArmy->PlaceAt(stale);
    m_pArmy->m_iHeading = 0, m_pArmy->m_iCombatID = -1;
    // Two different messages were sent, so the wait covers both fields and does not stop after the
    // first message.
    ASSERT_TRUE(m_Game.PumpUntil([&] { return m_pArmy->m_Position[0] == 10.5f && m_pArmy->m_iCombatID == 3; }));
    EXPECT_EQ(m_pArmy->m_iHeading, 90);
    // 156 marks the record as updated.
    EXPECT_NE(m_pArmy->m_uFlags & kArmyMarkUpdated, 0u);
}

TEST_F(MirrorFollows, ACreatedArmyAppearsOnTheClientWithItsKnights)
{
    m_Game.m_pServer->GameServerMessageCreateArmy(9, kOwner, m_pArmy->m_Position);
    // The host's army goes; the client's mirror is made from the message.
    cServerArmyList& armies = GetServerGame().GetResourceLevel().m_Armies;
    m_pArmy->ReleaseAllKnights();
    armies.ClientRemoveArmyObject(9);
    // Makes sure that the army is gone before the wait; otherwise the host's own object would
    // satisfy it at once.
    ASSERT_EQ(armies.GetArmy(9), nullptr);
    ASSERT_TRUE(m_Game.PumpUntil([&] { return armies.GetArmy(9) != nullptr; }));
    const cServerResourceArmyData& mirror = armies.GetArmy(9)->GetArmyData();
    EXPECT_EQ(mirror.m_iOwnerPlayerId, kOwner);
    EXPECT_EQ(mirror.m_Position[1], 20.25f);
    ASSERT_EQ(mirror.GetKnightCount(), 2);
    EXPECT_EQ(mirror.GetKnight(1)->GetID(), m_Knights[1]);
}

TEST_F(MirrorFollows, TheAnnouncedArmysKnightsServeItsOwnerOnTheClient)
{
    // The client's knights start out with no house (its own load never
    // raised them): the announcement gives them the army's owner.
    m_Game.m_pServer->GameServerMessageCreateArmy(9, kOwner, m_pArmy->m_Position);
    for (int32_t i = 0; i < m_pArmy->GetKnightCount(); ++i)
        m_pArmy->GetKnight(i)->GetData().SetPlayer(-1);
    // Both knights are listed in the same message, so once the first has his owner the second can
    // be checked without another wait.
    ASSERT_TRUE(m_Game.PumpUntil([&] { return m_pArmy->GetKnight(0)->GetData().GetPlayerID() == kOwner; }));
    EXPECT_EQ(m_pArmy->GetKnight(1)->GetData().GetPlayerID(), kOwner);
}

TEST_F(MirrorFollows, HouseStateReachesTheClientsCopy)
{
    cPlayer& house = *gGame.GetPlayer(2);
    house.m_iTreasury = 900;
    std::vector<uint8_t> m;
    WritePlayerState(PlayerStateOf(house), m);
    m_Game.m_Server.SendBytes(m_Game.m_Server.m_pClientConnections, m);
    // The bytes were encoded while the treasury held 900. Zeroing it now means that only the
    // received message can bring 900 back.
    house.m_iTreasury = 0;
    EXPECT_TRUE(m_Game.PumpUntil([&] { return house.GetTreasury() == 900; }));
}
}
