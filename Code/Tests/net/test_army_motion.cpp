// The motion message of a ship or an army: what the server packs from its
// record is what the client's mirror takes, headings included; a short or
// foreign message changes nothing; the client finds the ship by its ID.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "net/cArmyMotionMessage.h"
#include "net/cNetMessage.h"
#include "resource/cServerResourceArmyData.h"
#include "resource/cServerResourceObject.h"
#include "resource/cServerResourceShipData.h"
#include "resource/cServerShipList.h"

namespace
{
// Position, last move, tick and headings as a moving record holds them.
template <class Record>
void SetMotion(Record& r, int32_t id, int32_t heading, int32_t targetHeading)
{
    // Halves and quarters are exact in binary floating point, and the negative values show whether
    // signs survive.
    const float at[3] = {120.5f, -7.25f, 3.0f}, moved[3] = {0.5f, -0.25f, 0.0f};
    r.m_iObjectId = id;
    r.SetMotion(at, 4711, moved);
    // Set after SetMotion, so the headings hold the given values whatever that call does to them.
    r.m_iHeading = heading;
    r.m_iTargetHeading = targetHeading;
}

// The object ID is left out on purpose of the comparison: callers check it on the message or by
// the ship that was found.
template <class Record>
void ExpectSameMotion(const Record& mirror, const Record& source)
{
    for (int i = 0; i < 3; ++i)
    {
        // Exact equality, not a tolerance: the floats must cross the message bit for bit in value.
        EXPECT_EQ(mirror.m_Position[i], source.m_Position[i]);
        EXPECT_EQ(mirror.m_LastDisplacement[i], source.m_LastDisplacement[i]);
    }
    EXPECT_EQ(mirror.m_iLastMoveTick, source.m_iLastMoveTick);
    EXPECT_EQ(mirror.m_iHeading, source.m_iHeading);
    EXPECT_EQ(mirror.m_iTargetHeading, source.m_iTargetHeading);
}

// The message only points into the vector, which must outlive it. The size is passed separately so
// that a test can claim fewer bytes than there are.
cNetMessage AsMessage(const std::vector<uint8_t>& bytes, size_t size)
{
    cNetMessage m;
    m.pData = bytes.data();
    m.iSize = int32_t(size);
    return m;
}

template <class Record>
void RoundTrip(int32_t heading, int32_t targetHeading)
{
    // The mirror gets no values from the test, so a match can only come from ApplyTo.
    Record source, mirror;
    SetMotion(source, 17, heading, targetHeading);
    const std::vector<uint8_t> bytes = cArmyMotion::Of(source).Pack();
    // Must stop here on a wrong size, because the next line reads the first byte.
    ASSERT_EQ(bytes.size(), cArmyMotion::kSize);
    EXPECT_EQ(bytes[0], 26);
    cArmyMotion received;
    ASSERT_TRUE(received.Unpack(AsMessage(bytes, bytes.size())));
    EXPECT_EQ(received.id, 17);
    received.ApplyTo(mirror);
    ExpectSameMotion(mirror, source);
}

TEST(ArmyMotion, TheMirrorTakesWhatTheServerSent)
{
    // Headings cross 16 bits as signed degrees.
    for (auto [heading, target] : {std::pair{0, 0}, {359, 270}, {-90, 45}})
    {
        // Names the heading in a failure, since the checks themselves sit in the shared RoundTrip.
        SCOPED_TRACE(heading);
        RoundTrip<cServerResourceShipData>(heading, target);
        RoundTrip<cServerResourceArmyData>(heading, target);
    }
}

TEST(ArmyMotion, AShortOrForeignMessageChangesNothing)
{
    cServerResourceShipData source;
    SetMotion(source, 3, 90, 180);
    const std::vector<uint8_t> good = cArmyMotion::Of(source).Pack();
    std::vector<uint8_t> foreign = good;
    // Only the first byte differs from a good message and the size stays right, so the refusal
    // must come from that byte.
    foreign[0] = 27;
    struct Case
    {
        const char* what;
        cNetMessage message;
    } cases[] = {
        {"empty", AsMessage(good, 0)},
        {"one byte short", AsMessage(good, good.size() - 1)},
        {"another message", AsMessage(foreign, foreign.size())},
        {"no bytes", cNetMessage{}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        cArmyMotion m;
        // A marker unlike the 3 in the packed record, so an ID written before the refusal would
        // show.
        m.id = 99;
        EXPECT_FALSE(m.Unpack(c.message));
        EXPECT_EQ(m.id, 99);
    }
}

TEST(ArmyMotion, TheClientMovesTheShipOfTheID)
{
    cServerShipList ships;
    cServerShipList* saved = g_pServerShipList;
    // ClientApplyShipMotion is given no list, so the test puts its own in the global one's place.
    g_pServerShipList = &ships;
    const float at[3] = {0, 0, 0};
    // Starts at the origin, away from the position sent below, so the later match proves that the
    // ship was moved.
    cServerResourceShip* mirror = ships.CreateAndAddShip(5, at);
    ASSERT_NE(mirror, nullptr);

    cServerResourceShipData source;
    SetMotion(source, 5, 45, 90);
    const std::vector<uint8_t> bytes = cArmyMotion::Of(source).Pack();
    EXPECT_TRUE(ClientApplyShipMotion(AsMessage(bytes, bytes.size())));
    ExpectSameMotion(mirror->GetShipData(), source);

    // The list holds only ship 5, so a well-formed message for ship 6 finds nothing and must
    // answer false.
    SetMotion(source, 6, 0, 0);
    const std::vector<uint8_t> other = cArmyMotion::Of(source).Pack();
    EXPECT_FALSE(ClientApplyShipMotion(AsMessage(other, other.size()))) << "no ship 6";
    ships.Clear();
    // The list is a local of this test, so the global must not keep pointing at it afterwards.
    g_pServerShipList = saved;
}
}  // namespace
