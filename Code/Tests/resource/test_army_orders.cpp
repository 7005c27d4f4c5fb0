// Army orders: the factory, targets and the save records of every kind.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/ByteStream.h"
#include "resource/cServerArmyOrder.h"

namespace
{
// The factory hands back a raw pointer, and wrapping it here makes the caller its owner. A kind
// the factory refuses gives a null pointer, which the tests compare with nullptr.
std::unique_ptr<cServerArmyOrder> Make(int32_t kind) { return std::unique_ptr<cServerArmyOrder>(CreateArmyOrder(kind)); }

std::vector<uint8_t> Saved(const cServerArmyOrder& order)
{
    std::vector<uint8_t> bytes;
    cByteWriter out(bytes);
    order.Save(out);
    return bytes;
}

TEST(ArmyOrders, TheFactoryMakesKindsOneToNine)
{
    EXPECT_EQ(Make(0), nullptr);
    EXPECT_EQ(Make(10), nullptr);
    EXPECT_EQ(Make(-1), nullptr);
    // Bytes of each kind's record: the kind byte and its fields.
    const size_t sizes[] = {0, 17, 17, 13, 17, 17, 10, 21, 17, 21};
    // The loop starts at 1, so the 0 at the front of the sizes only lets a kind serve as its own
    // index.
    for (int32_t kind = 1; kind <= 9; ++kind)
    {
        SCOPED_TRACE(kind);
        auto order = Make(kind);
        ASSERT_NE(order, nullptr);
        EXPECT_EQ(order->GetKind(), kind);
        const std::vector<uint8_t> bytes = Saved(*order);
        EXPECT_EQ(bytes.size(), sizes[kind]);
        EXPECT_EQ(bytes[0], kind);
        // A second order of the same kind loads the bytes and is saved again. Equal bytes show
        // that Load and Save agree on the order and width of the fields.
        auto copy = Make(kind);
        cByteReader in(bytes.data(), bytes.size());
        EXPECT_TRUE(copy->Load(in, 7));
        EXPECT_EQ(Saved(*copy), bytes);
    }
}

TEST(ArmyOrders, TargetsAreTheFirstParameterOfTargetKinds)
{
    struct sCase
    {
        int32_t kind;
        bool targets;
    } cases[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true}, {7, false}, {8, false}, {9, false}};
    for (const sCase& c : cases)
    {
        auto order = Make(c.kind);
        // Every kind's first saved field is at byte 1; set it to 5 through a load.
        std::vector<uint8_t> bytes = Saved(*order);
        // Offset 1 skips the kind byte, which must stay as it is or the load refuses the record.
        PutLE32(bytes.data() + 1, 5);
        cByteReader in(bytes.data(), bytes.size());
        ASSERT_TRUE(order->Load(in, 7));
        EXPECT_EQ(order->IsTarget(5), c.targets) << c.kind;
        EXPECT_FALSE(order->IsTarget(6));
    }
}

TEST(ArmyOrders, AMoveOrderReadsItsStartTileFromVersionSeven)
{
    cServerArmyOrderMove move;
    move.m_iTargetColumn = 1, move.m_iTargetRow = 2, move.m_iStartColumn = 3, move.m_iStartRow = 4;
    std::vector<uint8_t> bytes = Saved(move);

    cServerArmyOrderMove back;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Load(in, 7));
    EXPECT_EQ(back.m_iStartColumn, 3);
    EXPECT_EQ(back.m_iStartRow, 4);

    // An older file has no start tile: the next field follows the target row.
    std::vector<uint8_t> old(bytes.begin(), bytes.begin() + 9);
    old.push_back(0x77);
    cServerArmyOrderMove oldBack;
    cByteReader oldIn(old.data(), old.size());
    ASSERT_TRUE(oldBack.Load(oldIn, 6));
    EXPECT_EQ(oldBack.m_iTargetRow, 2);
    EXPECT_EQ(oldBack.m_iStartColumn, -1);
    EXPECT_EQ(oldBack.m_iStartRow, -1);
    uint8_t next = 0;
    // Version 6 must leave the reader right behind the target row. Had Load tried to read a start
    // tile, this byte would be used up.
    EXPECT_TRUE(oldIn.ReadU8(next));
    EXPECT_EQ(next, 0x77);
}

TEST(ArmyOrders, WorkingValuesAreNotSavedAndBadRecordsFail)
{
    cServerArmyOrderPillaging pillage;
    pillage.m_iParcelID = 8, pillage.m_fRaiderRemainder = 0.5f, pillage.m_fCrownsRemainder = 0.25f;
    const std::vector<uint8_t> bytes = Saved(pillage);
    cServerArmyOrderPillaging back;
    // A value other than 0 beforehand shows that Load itself resets the raider remainder, rather
    // than leaving what the order held.
    back.m_fRaiderRemainder = 0.75f;
    cByteReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(back.Load(in, 7));
    EXPECT_EQ(back.m_fRaiderRemainder, 0.0f);
    EXPECT_EQ(back.m_fCrownsRemainder, 0.25f);

    cServerArmyOrderRetreat other;
    // The record starts with the pillaging kind, so a retreat order must refuse it.
    cByteReader wrongKind(bytes.data(), bytes.size());
    EXPECT_FALSE(other.Load(wrongKind, 7));
    // Without its last byte the record ends inside its last field.
    cByteReader cut(bytes.data(), bytes.size() - 1);
    EXPECT_FALSE(back.Load(cut, 7));
}
}
