// The client object lists, the registry and the objects' ownership: list
// removal fills the hole with the last entry, the registry finds the latest
// object under an ID and forgets an object that is deleted, the per-frame
// passes move only in frames with a tick at normal speed, an object coming
// into view is drawn from its second frame, and duplicate sprites go.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/cClientASM.h"
#include "client/cClientGameObject.h"
#include "client/cClientGraphic.h"
#include "client/cClientObjectList.h"
#include "client/cClientObjectRegistry.h"
#include "core/TextUtil.h"
#include "core/FileSystem.h"
#include "maps/cKingdomMap.h"
#include "render/cGrannySystem.h"
#include "render/cModelInstance.h"
#include "render/cParticleEmitter.h"
#include "resource/cServerResourceObject.h"
#include "shell/util_Game.h"

namespace
{
// Each fake holds a reference to one of these and still counts in its destructor, so the counters
// must outlive every object that uses them. The deleted field counts graphics and machines
// together: one object from Counted adds 2 when it goes.
struct Calls
{
    int32_t moves = 0, draws = 0, updates = 0, renders = 0, deleted = 0;
};

class FakeGraphic : public cClientGraphic
{
public:
    FakeGraphic(cClientGameObject* owner, Calls& calls, cModelInstance* instance = nullptr)
        : cClientGraphic(owner), m_rCalls(calls), m_pInstance(instance)
    {
    }
    ~FakeGraphic() override { ++m_rCalls.deleted; }
    void Draw() override { ++m_rCalls.draws; }
    void Move() override { ++m_rCalls.moves; }
    // Hands back the pointer given at construction, null by default. The fake does not delete it,
    // so a test can pass instances that live on its own stack.
    cModelInstance* GetModelInstance() const override { return m_pInstance; }

private:
    Calls& m_rCalls;
    cModelInstance* m_pInstance;
};

class FakeASM : public cClientASM
{
public:
    FakeASM(cClientGameObject* owner, Calls& calls) : cClientASM(owner), m_rCalls(calls) {}
    ~FakeASM() override { ++m_rCalls.deleted; }
    void Update(float) override { ++m_rCalls.updates; }
    void Render() override { ++m_rCalls.renders; }

private:
    Calls& m_rCalls;
};

// A client object with counting graphic and machine.
cClientGameObject* Counted(Calls& calls, cModelInstance* instance = nullptr)
{
    // The object is on the heap and the caller has to see to its deletion. Deleting it also
    // deletes the two fakes, which is what the deleted counter shows.
    auto* object = new cClientGameObject;
    object->SetGraphic(new FakeGraphic(object, calls, instance));
    object->SetASM(new FakeASM(object, calls));
    return object;
}

// Copies the pointers in index order, so one comparison checks both which entries remain and where
// removal has put them.
std::vector<cClientGameObject*> Entries(const cClientObjectList& list)
{
    std::vector<cClientGameObject*> out;
    for (int32_t i = 0; i < list.Count(); ++i)
        out.push_back(list.GetAt(i));
    return out;
}

// A kingdom map whose visible blocks are the objects the test names.
class ViewMap : public cKingdomMap
{
public:
    // The flag is ignored and objects are matched by address, so a test moves an object in or out
    // of view by editing m_Visible between passes.
    bool IsObjectInVisibleBlock(bool, const cClientGameObject& object) const override
    {
        return m_Visible.count(&object) != 0;
    }
    std::set<const cClientGameObject*> m_Visible;
};
}  // namespace

TEST(ClientObjectListTest, RemovalFillsTheHoleWithTheLastEntryAndOutOfRangeChangesNothing)
{
    // These live on the stack, so the list may only drop its pointers to them. That is why this
    // test ends with FreeStorage and not DeleteObjects.
    cClientGameObject a, b, c, d, absent;
    cClientObjectList list;
    for (cClientGameObject* o : {&a, &b, &c, &d})
        list.Add(o);
    // From a, b, c, d, removing index 1 moves d into the hole and leaves a, d, c. Order is not
    // kept, so an index held across a removal may name another object.
    EXPECT_TRUE(list.RemoveAt(1));
    EXPECT_EQ(Entries(list), (std::vector<cClientGameObject*>{&a, &d, &c}));
    // Three entries are left, so 3 is the first index past the end.
    EXPECT_FALSE(list.RemoveAt(3));
    EXPECT_FALSE(list.RemoveAt(-1));
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    // The list accepts the same pointer twice, giving a, d, c, b, b.
    list.Add(&b);
    list.Add(&b);
    // Remove answers the index where it found the object, or the count when it found none. A
    // caller has to compare with the count from before the call, since 0 is also a valid index.
    EXPECT_EQ(list.Remove(&absent), 5) << "an absent object answers the count";
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(list.Remove(&b), 3) << "the first of two";
    EXPECT_EQ(Entries(list), (std::vector<cClientGameObject*>{&a, &d, &c, &b}));
    list.FreeStorage();
    EXPECT_EQ(list.Remove(&a), 0) << "an empty list answers 0";
    list.FreeStorage();
}

TEST(ClientObjectListTest, DeletingTheObjectsDeletesTheirMachinesAndGraphicsAndLeavesNullEntries)
{
    Calls calls;
    cClientObjectList list;
    list.Add(Counted(calls));
    list.Add(Counted(calls));
    list.DeleteObjects();
    EXPECT_EQ(calls.deleted, 4);
    // DeleteObjects nulls the slots but keeps the count, so every later pass has to cope with null
    // entries until DeleteAll brings the count to 0.
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetAt(0), nullptr);
    list.DrawAll();
    list.RenderStateMachines(0.0f);  // the null entries are skipped
    list.DeleteAll();
    EXPECT_EQ(list.Count(), 0);
}

TEST(ClientObjectRegistryTest, TheLatestObjectUnderAnIdIsFoundAndADeletedObjectLeavesTheRegistry)
{
    const float at[3] = {0, 0, 0};
    // IDs 7 and 263 have the same low eight bits, so a lookup that compared only those would mix
    // them up.
    cServerResourceObject first(7, 1, at), second(7, 1, at), other(7 + 256, 1, at);
    auto* older = new cClientResourceObject(&first, cClientResourceObject::KIND_TREE);
    auto* newer = new cClientResourceObject(&second, cClientResourceObject::KIND_TREE);
    auto* sameBucket = new cClientResourceObject(&other, cClientResourceObject::KIND_TREE);
    // Neither of the next two has a server object to take an ID from, so the registry passes them
    // over and the count stays at 3.
    cClientResourceObject border(nullptr, cClientResourceObject::KIND_BORDER_PIECE);
    cClientGameObject battleLevel;

    cClientObjectRegistry registry;
    registry.Add(older);
    registry.Add(sameBucket);
    registry.Add(newer);
    registry.Add(&border);
    registry.Add(&battleLevel);
    EXPECT_EQ(registry.GetEntryCount(), 3) << "only objects with a server object go in";
    EXPECT_EQ(registry.Find(7), newer);
    EXPECT_EQ(registry.Find(7 + 256), sameBucket);
    EXPECT_EQ(registry.Find(8), nullptr);
    // Remove drops the entry but leaves the object alive, so newer still has to be deleted by the
    // test. The entry it was hiding becomes visible again.
    registry.Remove(7);
    EXPECT_EQ(registry.Find(7), older) << "only the latest entry went";
    registry.Remove(8);  // nothing under it
    delete newer;        // it had no entry any more

    delete older;
    EXPECT_EQ(registry.Find(7), nullptr) << "a deleted object takes its entry with it";
    EXPECT_EQ(registry.Find(7 + 256), sameBucket);
    registry.Clear();
    EXPECT_EQ(registry.Find(7 + 256), nullptr);
    delete sameBucket;  // after Clear: no entry to remove
    EXPECT_EQ(registry.GetEntryCount(), 0);
}

TEST(ClientObjectTest, AServerObjectAndItsClientObjectForgetEachOtherWhicheverGoesFirst)
{
    const float at[3] = {0, 0, 0};
    auto* server = new cServerResourceObject(3, 1, at);
    auto* client = new cClientResourceObject(server, cClientResourceObject::KIND_TREE);
    // The constructor argument gives the client its link to the server object; the link back is
    // set here by hand.
    server->m_pClientObject = client;
    delete server;
    EXPECT_EQ(client->GetServerObject(), nullptr) << "the client object no longer points at the freed server";
    delete client;

    cServerResourceObject kept(4, 1, at);
    kept.m_pClientObject = new cClientResourceObject(&kept, cClientResourceObject::KIND_TREE);
    // Now the client goes first. It has to clear the pointer in kept, which would otherwise dangle
    // when kept is destroyed at the end of the test.
    delete kept.m_pClientObject;
    EXPECT_EQ(kept.m_pClientObject, nullptr);

    cClientGameObject named;
    named.SetName("Oak_1");
    EXPECT_STREQ(named.GetName(), "Oak_1");
    // A null name clears the old one, and the getter then answers null, not an empty string.
    named.SetName(nullptr);
    EXPECT_EQ(named.GetName(), nullptr);
}

TEST(ClientObjectListTest, TheMovementStepRunsOnlyInFramesWithATickAtNormalSpeed)
{
    struct Case
    {
        const char* what;
        double speed;
        float tickTime, frameTime;
        // Expected moves for one object; the check doubles it for the two in the list.
        int32_t moves;
    };
    // At speed 1.0 objects move when the frame time is the last tick time, 2.5 and 2.5, but not at
    // 2.6. At speed 0.3 they move at 2.6 as well, without a new tick.
    const Case cases[] = {
        {"normal speed, a tick ran in this frame", 1.0, 2.5f, 2.5f, 1},
        {"normal speed, no tick in this frame", 1.0, 2.5f, 2.6f, 0},
        {"slow speed, no tick in this frame", 0.3, 2.5f, 2.6f, 1},
    };
    // The clock is global and other tests see it, so it is put back after the loop. The checks
    // inside are EXPECT, which do not leave the test early and skip that.
    cGameClock saved = gGame.m_Clock;
    for (const Case& c : cases)
    {
        Calls calls;
        cClientObjectList list;
        list.Add(Counted(calls));
        list.Add(Counted(calls));
        gGame.m_Clock.m_dSpeedFactor = c.speed;
        gGame.m_Clock.m_fLastTickTime = c.tickTime;
        list.Update(c.frameTime);
        EXPECT_EQ(calls.moves, 2 * c.moves) << c.what;
        EXPECT_EQ(calls.updates, 2) << c.what << ": every machine is updated";
        list.DeleteAll();
    }
    gGame.m_Clock = saved;
}

TEST(ClientObjectListTest, AnObjectComingIntoViewIsDrawnFromItsSecondVisibleFrame)
{
    ViewMap map;
    Calls calls;
    cClientObjectList list;
    cClientGameObject* object = Counted(calls);
    list.Add(object);

    list.DrawVisibleOn(map);
    EXPECT_EQ(calls.draws, 0) << "out of view";
    map.m_Visible.insert(object);
    list.DrawVisibleOn(map);
    EXPECT_EQ(calls.draws, 0) << "the first frame in view is not drawn";
    list.DrawVisibleOn(map);
    EXPECT_EQ(calls.draws, 1);
    map.m_Visible.clear();
    // One frame out of view is enough to start the wait again. The five passes run out, in, in,
    // out, in, and only the third draws.
    list.DrawVisibleOn(map);
    map.m_Visible.insert(object);
    list.DrawVisibleOn(map);
    EXPECT_EQ(calls.draws, 1) << "back in view: again from the second frame";
    list.DeleteAll();
}

TEST(ClientObjectListTest, DuplicateSpritesAtOnePlaceAreDeletedAndLoggedPairByPair)
{
    // The process ID keeps test runs going on at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("client_dups_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Has to come before Open, so that the bare log name lands in this folder, where the test
    // reads it back.
    cFileSystem::SetUserFolder(folder.string());
    gGame.m_MainLog.Open(u"dups_log.txt");

    cModelInstance here[3], there;
    for (cModelInstance& i : here)
        i.SetPosition(10.0f, 20.0f, 1.0f);
    // Only y differs, by 0.5, and that is enough to make it another place.
    there.SetPosition(10.0f, 20.5f, 1.0f);
    Calls calls;
    cClientObjectList list;
    // The second name differs only in case and still counts as a duplicate. The fourth equals the
    // first, so its position alone saves it.
    const char* names[] = {"Tree_A", "tree_a", "Tree_A", "Tree_A"};
    cModelInstance* places[] = {&here[0], &here[1], &here[2], &there};
    for (int32_t i = 0; i < 4; ++i)
    {
        cClientGameObject* o = Counted(calls, places[i]);
        o->SetName(names[i]);
        list.Add(o);
    }
    // Taken before the removal, because the last object moves from index 3 to index 1.
    cClientGameObject* first = list.GetAt(0);
    cClientGameObject* elsewhere = list.GetAt(3);

    // The answer counts objects, not matching pairs. Pairs 0-1, 0-2 and 1-2 all match and give
    // three log lines, yet only the objects at 1 and 2 go. The entry at 1 is still compared with 2
    // after being found a duplicate itself, so it must stay alive and in place until then.
    EXPECT_EQ(list.RemoveDuplicateSprites(), 2);
    EXPECT_EQ(calls.deleted, 4) << "two objects with their graphics and machines";
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.GetAt(0), first);
    EXPECT_EQ(list.GetAt(1), elsewhere) << "another place is no duplicate";

    // Closed before reading, so that all the text has reached the file.
    gGame.m_MainLog.Close();
    std::ifstream in(folder / "dups_log.txt");
    std::stringstream text;
    text << in.rdbuf();
    // Each line gives the name of the object to go, the name it matched in brackets, its index
    // before any removal, then x and y.
    EXPECT_EQ(text.str(), "Log Start dups_log.txt\n"
                          "Removing dup tree_a (Tree_A) at index 1, 10 20\r\n"
                          "Removing dup Tree_A (Tree_A) at index 2, 10 20\r\n"
                          "Removing dup Tree_A (tree_a) at index 2, 10 20\r\n");
    list.DeleteAll();
    // With an error code, a failed clean-up does not throw and so cannot fail the test.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
