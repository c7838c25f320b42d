/*
 * Checks the order, linking and ownership rules of callback lists, and the getters that create the
 * shared ones. Most tests link heap nodes that write their calls and deletions to one log, so a
 * single comparison covers both what happened and in which order. A node whose Invoke returns true
 * is deleted by Run, and Clear deletes those still linked, while an unlinked node is the caller's
 * to delete.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Callback.h"

namespace {

TEST(CallbackGetters, FiveDistinctListsCreatedOnFirstUse) {
    // This is the first test of its program that touches the lists.
    EXPECT_FALSE(FrameCallbacksExist());
    // Asking whether the list exists does not create it; this first getter call does, and later
    // calls return the same pointer.
    CallbackList* frame = GetFrameCallbacks();
    EXPECT_TRUE(FrameCallbacksExist());
    EXPECT_EQ(GetFrameCallbacks(), frame);
    CallbackList* lists[] = {frame, GetDeviceCreatedCallbacks(), GetDeviceDestroyCallbacks(), GetDeviceLostCallbacks(),
                             GetDeviceResetCallbacks()};
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(lists[i], nullptr);
        EXPECT_EQ(lists[i]->first, nullptr);
        for (int j = i + 1; j < 5; ++j) EXPECT_NE(lists[i], lists[j]);
    }
}

// A node that logs its invocation and asks for removal when told to.
class LogNode : public Callback {
public:
    LogNode(std::string name, std::vector<std::string>* log, bool removeMe = false)
        : name(std::move(name)), log(log), removeMe(removeMe) {}
    // Deletion is logged beside the calls, so the log must outlive the node.
    ~LogNode() override { log->push_back("delete " + name); }
    bool Invoke() override {
        log->push_back(name);
        return removeMe;
    }

private:
    std::string name;
    std::vector<std::string>* log;
    bool removeMe;
};

TEST(CallbackList, LaterNodesRunEarlier) {
    std::vector<std::string> log;
    CallbackList list;
    list.Link(new LogNode("first", &log));
    list.Link(new LogNode("second", &log));
    list.Run();
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
    // Neither node asked for removal, so both are still linked and Clear deletes them.
    list.Clear();
}

TEST(CallbackList, LinkSetsNeighboursAndFlag) {
    std::vector<std::string> log;
    CallbackList list;
    auto* a = new LogNode("a", &log);
    auto* b = new LogNode("b", &log);
    EXPECT_EQ(a->linked, 0);
    list.Link(a);
    list.Link(b);
    // Link puts a node at the head: b goes in front of a, and a's prev, null until then, points
    // back to b.
    EXPECT_EQ(list.first, b);
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(a->prev, b);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->linked, 1);
    EXPECT_EQ(b->linked, 1);
    list.Clear();
}

TEST(CallbackList, RemovedNodeIsDeletedAndTheRestStillRun) {
    // Lists of three nodes (run order c, b, a); each case removes one position.
    struct Case {
        const char* remover;
        std::vector<std::string> secondPass;
    };
    const Case cases[] = {
        {"c", {"b", "a"}},
        {"b", {"c", "a"}},
        {"a", {"c", "b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remover);
        std::vector<std::string> log;
        CallbackList list;
        for (const char* name : {"a", "b", "c"}) {
            list.Link(new LogNode(name, &log, std::string(name) == c.remover));
        }
        list.Run();
        std::vector<std::string> expected{"c", "b", "a"};
        // The deletion follows the remover's own call, before the next node runs.
        auto at = std::find(expected.begin(), expected.end(), c.remover);
        // With b as the remover the expected log becomes c, b, delete b, a.
        expected.insert(at + 1, std::string("delete ") + c.remover);
        EXPECT_EQ(log, expected);

        log.clear();
        list.Run();
        EXPECT_EQ(log, c.secondPass);
        log.clear();
        list.Clear();
        // One node went in the first pass, so Clear deletes the other two, each logging one line.
        EXPECT_EQ(log.size(), 2u);
        EXPECT_EQ(list.first, nullptr);
    }
}

TEST(CallbackList, EveryNodeAskingForRemovalEmptiesTheList) {
    std::vector<std::string> log;
    CallbackList list;
    list.Link(new LogNode("a", &log, true));
    list.Link(new LogNode("b", &log, true));
    // Nodes are freed during the pass, so Run has to know the next node before it deletes the
    // current one.
    list.Run();
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"b", "delete b", "a", "delete a"}));
}

TEST(CallbackList, UnlinkJoinsNeighboursAndClearsFlag) {
    std::vector<std::string> log;
    CallbackList list;
    auto* a = new LogNode("a", &log);
    auto* b = new LogNode("b", &log);
    auto* c = new LogNode("c", &log);
    list.Link(a);
    list.Link(b);
    list.Link(c);  // order c, b, a

    // b is in the middle, so both neighbours change; Unlink does not free it, and its flag can
    // still be read before the delete below.
    list.Unlink(b);
    EXPECT_EQ(b->linked, 0);
    EXPECT_EQ(c->next, a);
    EXPECT_EQ(a->prev, c);
    delete b;

    list.Unlink(c);  // the first node: the head moves on
    EXPECT_EQ(list.first, a);
    EXPECT_EQ(a->prev, nullptr);
    delete c;

    // Unlinking a node twice leaves the list alone.
    list.Unlink(a);
    // The first call emptied the list and cleared a's flag; the repeat must not disturb the head.
    list.Unlink(a);
    EXPECT_EQ(list.first, nullptr);
    delete a;

    // The three deletes above logged a line each; with those cleared, an empty log shows that
    // running an empty list calls nothing.
    log.clear();
    list.Run();
    EXPECT_TRUE(log.empty());
}

// The registrants' node type: a member function of the target.
struct Counter {
    int calls = 0;
    bool answer = false;
    bool Tick() {
        ++calls;
        return answer;
    }
};

TEST(MemberCallback, CallsTheMethodAndPassesItsAnswer) {
    Counter counter;
    CallbackList list;
    // The node keeps a pointer to counter, which therefore has to outlive it.
    auto* node = new MemberCallback<Counter>(&counter, &Counter::Tick);
    list.Link(node);
    list.Run();
    list.Run();
    EXPECT_EQ(counter.calls, 2);
    EXPECT_EQ(list.first, node);

    // Tick now answers true, so the third pass still counts the call and then deletes the node;
    // node dangles from here and only the head is checked.
    counter.answer = true;
    list.Run();
    EXPECT_EQ(counter.calls, 3);
    EXPECT_EQ(list.first, nullptr);
}

TEST(CallbackGetters, ExitDeleterDeletesRemainingNodes) {
    std::vector<std::string> log;
    GetDeviceLostCallbacks()->Link(new LogNode("x", &log));
    // The node points at this test's local log, so it has to be deleted before the test returns.
    DeleteDeviceLostCallbacks();
    EXPECT_EQ(log, (std::vector<std::string>{"delete x"}));
    // A later getter call makes a fresh, empty list.
    EXPECT_EQ(GetDeviceLostCallbacks()->first, nullptr);
}

}  // namespace
