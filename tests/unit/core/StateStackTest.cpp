/*
 * Checks the global state stack through its top and bottom pointers and through a log of the calls
 * its states receive. The tests push heap states that append "update", "draw" or "delete" plus
 * their name to one vector, run a pass over the stack and compare the log, which shows both the
 * order of the calls and where a pass stops. The stack outlives a single test, so the fixture
 * empties it after each one. States still on the stack are deleted by DeleteAll, while a state
 * taken off with Remove has to be deleted by whoever removed it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/StateStack.h"

namespace {

// A state that records its calls into a shared log and answers as configured.
class LogState : public State {
public:
    LogState(std::string name, std::vector<std::string>* log, bool* deleted = nullptr)
        : name(std::move(name)), log(log), deleted(deleted) {}
    // The destructor writes to the log, so the vector must outlive the state.
    ~LogState() override {
        if (deleted != nullptr) *deleted = true;
        log->push_back("delete " + name);
    }
    bool Update(double, InputState*) override {
        log->push_back("update " + name);
        return updateResult;
    }
    bool Draw() override {
        log->push_back("draw " + name);
        return drawResult;
    }
    // These are the answers to the calls: true lets a pass go on to the next state, false makes
    // this state the last one called.
    bool updateResult = true;
    bool drawResult = true;

private:
    std::string name;
    std::vector<std::string>* log;
    bool* deleted;
};

class StateStackTest : public ::testing::Test {
protected:
    // Runs while the fixture's members still exist, so the destructors of leftover states can
    // write to log.
    void TearDown() override { StateStack::DeleteAll(); }
    // The new state is left to the stack, which deletes it in DeleteAll unless the test removes it
    // first.
    LogState* PushNew(const std::string& name) {
        auto* state = new LogState(name, &log);
        StateStack::Push(state);
        return state;
    }
    std::vector<std::string> log;
};

TEST_F(StateStackTest, PushLinksBothWays) {
    LogState* a = PushNew("a");
    EXPECT_EQ(g_StateStackTop, a);
    EXPECT_EQ(g_StateStackBottom, a);
    EXPECT_EQ(a->next, nullptr);
    EXPECT_EQ(a->prev, nullptr);

    LogState* b = PushNew("b");
    EXPECT_EQ(g_StateStackTop, b);
    EXPECT_EQ(g_StateStackBottom, a);
    // next leads down towards the bottom and prev leads up towards the top.
    EXPECT_EQ(b->next, a);
    EXPECT_EQ(b->prev, nullptr);
    EXPECT_EQ(a->prev, b);
}

TEST_F(StateStackTest, RemoveFromEachPosition) {
    struct Case {
        const char* name;
        int removed;      // index of the removed state in a, b, c (a bottom, c top)
        int top, bottom;  // expected top and bottom afterwards
    };
    const Case cases[] = {
        {"top", 2, 1, 0},
        {"middle", 1, 2, 0},
        {"bottom", 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A braced list is evaluated from left to right, so s[0] is the bottom and s[2] the top.
        LogState* s[3] = {PushNew("a"), PushNew("b"), PushNew("c")};
        StateStack::Remove(s[c.removed]);
        EXPECT_EQ(g_StateStackTop, s[c.top]);
        EXPECT_EQ(g_StateStackBottom, s[c.bottom]);
        // The remaining two are linked to each other.
        State* top = g_StateStackTop;
        EXPECT_EQ(top->prev, nullptr);
        EXPECT_EQ(top->next, g_StateStackBottom);
        EXPECT_EQ(g_StateStackBottom->prev, top);
        EXPECT_EQ(g_StateStackBottom->next, nullptr);
        // Remove only unlinks, so the removed state is still alive and is deleted here. DeleteAll
        // then takes the other two and leaves an empty stack for the next case.
        delete s[c.removed];
        StateStack::DeleteAll();
    }
}

TEST_F(StateStackTest, RemovingTheOnlyStateEmptiesTheStack) {
    LogState* a = PushNew("a");
    StateStack::Remove(a);
    EXPECT_EQ(g_StateStackTop, nullptr);
    EXPECT_EQ(g_StateStackBottom, nullptr);
    delete a;
}

TEST_F(StateStackTest, UpdateRunsTopDownAndStopsAfterFalse) {
    PushNew("a");
    LogState* b = PushNew("b");
    PushNew("c");
    // b itself still runs, as its answer is known only after the call; a below it is skipped.
    b->updateResult = false;
    StateStack::UpdateAll(0.016, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"update c", "update b"}));

    // An update cut-off stops no drawing.
    log.clear();
    StateStack::DrawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw b", "draw c"}));
}

TEST_F(StateStackTest, DrawRunsBottomUpAndStopsAfterFalse) {
    PushNew("a");
    LogState* b = PushNew("b");
    PushNew("c");
    b->drawResult = false;
    StateStack::DrawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"draw a", "draw b"}));

    // b's drawResult is still false, yet the update pass reaches a: the two answers do not affect
    // each other.
    log.clear();
    StateStack::UpdateAll(0.0, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"update c", "update b", "update a"}));
}

// A state that switches screens during its update: removes itself, pushes a replacement,
// deletes itself and stops the pass.
class SwitchingState : public State {
public:
    explicit SwitchingState(std::vector<std::string>* log) : log(log) {}
    bool Update(double, InputState*) override {
        log->push_back("update switcher");
        // The order matters: Remove needs a live object and the push still reads the member log,
        // so both come before the delete. After it no member may be touched, and the constant
        // false ends the pass.
        StateStack::Remove(this);
        StateStack::Push(new LogState("replacement", log));
        delete this;
        return false;
    }
    bool Draw() override { return true; }

private:
    std::vector<std::string>* log;
};

TEST_F(StateStackTest, StateSwitchingDuringUpdate) {
    PushNew("below");
    StateStack::Push(new SwitchingState(&log));
    StateStack::UpdateAll(0.0, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"update switcher"}));

    // The replacement is drawn in the same frame, above the state below.
    log.clear();
    StateStack::DrawAll();
    EXPECT_EQ(log, (std::vector<std::string>{"draw below", "draw replacement"}));
}

TEST_F(StateStackTest, DeleteAllDeletesFromTheTop) {
    PushNew("a");
    PushNew("b");
    StateStack::DeleteAll();
    EXPECT_EQ(log, (std::vector<std::string>{"delete b", "delete a"}));
    EXPECT_EQ(g_StateStackTop, nullptr);
    EXPECT_EQ(g_StateStackBottom, nullptr);
}

TEST_F(StateStackTest, DeleteAllOnEmptyStackClearsTheBottom) {
    // A stale bottom (as left by a removal done out of order) is cleared.
    LogState stale("stale", &log);
    // The top is null and stale was not pushed, so DeleteAll may only clear the pointer. Deleting
    // the local object would show as "delete stale" in the log.
    g_StateStackBottom = &stale;
    StateStack::DeleteAll();
    EXPECT_EQ(g_StateStackBottom, nullptr);
    EXPECT_EQ(g_StateStackTop, nullptr);
    EXPECT_TRUE(log.empty());
}

}  // namespace
