/*
 * Checks how a stage keeps its objects in doubly linked lists: where they are linked in, when they
 * are deleted, and in which order updates, hit tests and drawing reach them. Probes are handed to
 * the stage, and each call the stage makes on one is written to a shared log, which the tests
 * compare with the expected sequence. The links themselves are read straight from the stage's list
 * heads. A linked probe belongs to the stage, while an unlinked one is the test's to delete. The
 * last test covers the stage's sound request counters instead.
 */
#include <string>
#include <utility>
#include <vector>

#include "projects/game/objects/Polygon.h"
#include "tests/unit/game/support/GameTestSupport.h"

namespace {

// Lives outside the probes because their destructors still write to it after the test body, when
// the stage is torn down.
std::vector<std::string> g_Events;

// Records its updates and deletion; can append a follower behind itself or end itself.
class Probe : public GameObject {
public:
    std::string name;
    int list;
    // The answer Update gives: false makes UpdateList delete the probe straight after the call.
    bool keep = true;
    // The answer to both hit tests, whatever point or polygon is passed.
    bool hit = false;
    Probe* appendOnUpdate = nullptr;
    Probe* addOnUpdate = nullptr;
    Probe(std::string name, int list = ObjectList::Effects) : name(std::move(name)), list(list) {}
    ~Probe() override { g_Events.push_back("delete " + name); }
    bool Update(double, const InputState*) override {
        g_Events.push_back("update " + name);
        // The pointer is cleared before the call, so a second update cannot link the same object
        // twice.
        if (appendOnUpdate) g_Stage->AppendObject(std::exchange(appendOnUpdate, nullptr));
        if (addOnUpdate) g_Stage->AddObject(std::exchange(addOnUpdate, nullptr));
        return keep;
    }
    bool Draw() override {
        g_Events.push_back("draw " + name);
        return true;
    }
    std::uint8_t GetGroup() override { return ObjectGroup::Enemy; }
    // Decides which list AddObject and AppendObject put the probe in.
    std::int32_t GetListIndex() override { return list; }
    bool TestPoint(float, float, std::int32_t, GameObject*) override {
        g_Events.push_back("test " + name);
        return hit;
    }
    bool TestPolygon(Polygon*, GameObject*) override {
        g_Events.push_back("polygon " + name);
        return hit;
    }
};

class StageListTest : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        // Cleared for each test, since the teardown of the one before logs the deletion of the
        // probes it left in the stage.
        g_Events.clear();
    }
    // Walks forward from the head and checks each back link on the way, so a broken prev fails
    // even when the forward order is right. The casts need a list that holds nothing but probes.
    std::vector<std::string> Names(int list = ObjectList::Effects) {
        std::vector<std::string> names;
        GameObject* previous = nullptr;
        for (GameObject* o = stage->lists[list]; o; o = o->next) {
            EXPECT_EQ(o->prev, previous) << "back link of " << static_cast<Probe*>(o)->name;
            previous = o;
            names.push_back(static_cast<Probe*>(o)->name);
        }
        return names;
    }
};

TEST_F(StageListTest, AddPutsAtTheHeadAppendAtTheTailAndEachObjectInItsList) {
    stage->AddObject(new Probe("a"));
    stage->AddObject(new Probe("b"));
    stage->AppendObject(new Probe("c"));
    stage->AppendObject(new Probe("s", ObjectList::Scenery));
    // Null is accepted by both calls and leaves the lists as they were.
    stage->AddObject(nullptr);
    stage->AppendObject(nullptr);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(Names(ObjectList::Scenery), (std::vector<std::string>{"s"}));
}

TEST_F(StageListTest, RemoveUnlinksHeadMiddleAndTailWithoutDeleting) {
    Probe* a = new Probe("a");
    Probe* b = new Probe("b");
    Probe* c = new Probe("c");
    Probe* d = new Probe("d");
    for (Probe* p : {a, b, c, d}) stage->AppendObject(p);
    // Starting from a, b, c, d, this takes b from the middle, then a as the head of a, c, d, then
    // d as the tail of c, d.
    stage->RemoveObject(b);
    stage->RemoveObject(a);
    stage->RemoveObject(d);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c"}));
    EXPECT_TRUE(g_Events.empty());
    // The stage no longer knows these three; c stays linked and goes with the stage.
    for (Probe* p : {a, b, d}) delete p;
}

TEST_F(StageListTest, UpdateDeletesAnObjectBeforeTheNextIsUpdated) {
    auto* a = new Probe("a");
    auto* b = new Probe("b");
    b->keep = false;
    auto* c = new Probe("c");
    for (Probe* p : {a, b, c}) stage->AppendObject(p);
    stage->UpdateList(0.1, nullptr, ObjectList::Effects);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"update a", "update b", "delete b", "update c"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "c"}));
}

TEST_F(StageListTest, ObjectsAddedDuringAnUpdateWaitButAppendedOnesAreReached) {
    auto* a = new Probe("a");
    auto* b = new Probe("b");
    a->addOnUpdate = new Probe("head");
    b->appendOnUpdate = new Probe("tail");
    b->keep = false;  // the tail probe is appended behind an object that then goes
    stage->AppendObject(a);
    stage->AppendObject(b);
    // The new head is linked in front of a, which the walk has already reached, so it gets no
    // update this time. The tail is linked while b, the last object, is updating, so the walk must
    // read b's next link after that update and before deleting b.
    stage->UpdateList(0.1, nullptr, ObjectList::Effects);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"update a", "update b", "delete b", "update tail"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"head", "a", "tail"}));
}

TEST_F(StageListTest, ListTestsAskEveryObjectAndDrawWalksFromTheHead) {
    auto* a = new Probe("a");
    auto* b = new Probe("b");
    auto* c = new Probe("c");
    a->hit = true;
    b->hit = true;
    for (Probe* p : {a, b, c}) stage->AppendObject(p);
    // A hit on a does not end the walk: b and c are still asked, as the log shows.
    EXPECT_TRUE(stage->TestPointList(ObjectList::Effects, 0, 0, 1, nullptr));
    Polygon shape(5);
    EXPECT_TRUE(stage->TestPolygonList(ObjectList::Effects, &shape, nullptr));
    a->hit = b->hit = false;
    EXPECT_FALSE(stage->TestPointList(ObjectList::Effects, 0, 0, 1, nullptr));
    // An empty list answers false and logs nothing.
    EXPECT_FALSE(stage->TestPointList(ObjectList::Pickups, 0, 0, 1, nullptr));
    stage->DrawList(ObjectList::Effects);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"test a", "test b", "test c", "polygon a", "polygon b", "polygon c",
                                                  "test a", "test b", "test c", "draw a", "draw b", "draw c"}));
}

TEST_F(StageListTest, GetObjectAtPastTheEndGivesTheHead) {
    EXPECT_EQ(stage->GetObjectAt(ObjectList::Effects, 0), nullptr);
    auto* a = new Probe("a");
    auto* b = new Probe("b");
    stage->AppendObject(a);
    stage->AppendObject(b);
    EXPECT_EQ(stage->GetObjectAt(ObjectList::Effects, 0), a);
    EXPECT_EQ(stage->GetObjectAt(ObjectList::Effects, 1), b);
    // With two objects the valid indices are 0 and 1; 2 and 50 both fall back to the head.
    EXPECT_EQ(stage->GetObjectAt(ObjectList::Effects, 2), a);
    EXPECT_EQ(stage->GetObjectAt(ObjectList::Effects, 50), a);
    EXPECT_EQ(stage->GetObjectAt(99, 0), nullptr);
}

TEST_F(StageListTest, DeleteObjectChainDeletesFromTheTailBackToTheFirst) {
    Probe* a = new Probe("a");
    Probe* b = new Probe("b");
    Probe* c = new Probe("c");
    for (Probe* p : {a, b, c}) stage->AppendObject(p);
    // Both are unlinked first, so that the stage does not delete them again at teardown.
    stage->RemoveObject(b);
    stage->RemoveObject(c);
    b->next = c;  // the chain b -> c, as the destructor walks it
    c->prev = b;
    DeleteObjectChain(b);
    EXPECT_EQ(g_Events, (std::vector<std::string>{"delete c", "delete b"}));
    EXPECT_EQ(Names(), (std::vector<std::string>{"a"}));
}

TEST_F(StageListTest, StageTeardownDeletesEveryListAndClearsItself) {
    stage->AppendObject(new Probe("a"));
    stage->AppendObject(new Probe("b"));
    stage->AppendObject(new Probe("s", ObjectList::Scenery));
    // Deletes the stage early to read the log; the fixture's own reset then finds an empty
    // pointer. Within Effects the tail b goes before a, and Scenery follows.
    stage.reset();
    EXPECT_EQ(g_Events, (std::vector<std::string>{"delete b", "delete a", "delete s"}));
    EXPECT_EQ(g_Stage, nullptr);
}

TEST_F(StageListTest, PlaySoundCountsRequestsAndSkipsEmptySlots) {
    stage->PlaySound(StageSound::EnemyShoot, -1);
    stage->PlaySound(StageSound::EnemyShoot, -1);
    stage->PlaySound(StageSound::Wings, -1);
    // Slots run from 0 to 11, so 12 and -1 lie just outside at either end and must be ignored.
    stage->PlaySound(12, -1);
    stage->PlaySound(-1, -1);
    EXPECT_EQ(stage->soundRequests[StageSound::EnemyShoot], 2);
    EXPECT_EQ(stage->soundRequests[StageSound::Wings], 1);
    EXPECT_EQ(StageSound::Count, 12);
    EXPECT_EQ(StageState::Warning, 4);
}

}  // namespace
