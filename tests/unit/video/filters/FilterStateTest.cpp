// Filter states: Run passes through Pause under the filter's recursive lock, only connected
// pins are told, Stop stops whatever the pins say, and the clock gives the stream time.
#include <gtest/gtest.h>

#include <thread>

#include "tests/unit/video/filters/FakeParserPin.h"
#include "tests/unit/video/filters/TestFilter.h"

namespace {

using Log = std::vector<std::string>;

// Connects a pin that offers one type to a parser that takes anything.
void ConnectToParser(TestPin* pin, FakeParserPin& parser) {
    pin->offered = {StreamType(kSubtypeA)};
    ASSERT_EQ(pin->Connect(&parser, nullptr), S_OK);
}

void DisconnectFromParser(TestPin* pin, FakeParserPin& parser) {
    EXPECT_EQ(pin->Disconnect(), S_OK);
    parser.Disconnect();
}

FILTER_STATE StateOf(TestFilter* filter) {
    FILTER_STATE state = State_Running;
    EXPECT_EQ(filter->GetState(0, &state), S_OK);
    return state;
}

// Three pins, the first and the last connected.
struct ThreePinFilter {
    FakeParserPin parser0;
    FakeParserPin parser2;
    FilterHandle handle;
    TestFilter* filter = handle.filter;
    TestPin* pins[3] = {filter->AddPin(), filter->AddPin(), filter->AddPin()};

    ThreePinFilter() {
        ConnectToParser(pins[0], parser0);
        ConnectToParser(pins[2], parser2);
    }
    ~ThreePinFilter() {
        filter->Stop();
        DisconnectFromParser(pins[0], parser0);
        DisconnectFromParser(pins[2], parser2);
        const LONG liveBefore = handle.liveBefore;
        handle.filter->Release();
        handle.filter = nullptr;
        EXPECT_EQ(g_LiveComObjectCount.load(), liveBefore);
    }
};

TEST(FilterState, RunFromStoppedActivatesThenRunsTheConnectedPins) {
    ThreePinFilter f;
    EXPECT_EQ(StateOf(f.filter), State_Stopped);
    EXPECT_EQ(f.filter->Run(500), S_OK);
    EXPECT_EQ(f.filter->log, (Log{"0 Active", "2 Active", "0 Run 500", "2 Run 500"}));
    EXPECT_EQ(StateOf(f.filter), State_Running);
    EXPECT_EQ(f.filter->StartTime(), 500);

    // Running already: the start is taken, the pins are not told again.
    f.filter->log.clear();
    EXPECT_EQ(f.filter->Run(900), S_OK);
    EXPECT_TRUE(f.filter->log.empty());
    EXPECT_EQ(f.filter->StartTime(), 900);

    // Paused to running: no second activation.
    EXPECT_EQ(f.filter->Pause(), S_OK);
    EXPECT_EQ(StateOf(f.filter), State_Paused);
    EXPECT_EQ(f.filter->Run(1000), S_OK);
    EXPECT_EQ(f.filter->log, (Log{"0 Run 1000", "2 Run 1000"}));

    f.filter->log.clear();
    EXPECT_EQ(f.filter->Stop(), S_OK);
    EXPECT_EQ(f.filter->log, (Log{"0 Inactive", "2 Inactive"}));
    EXPECT_EQ(StateOf(f.filter), State_Stopped);
    // Stopped already: the pins are not told.
    f.filter->log.clear();
    EXPECT_EQ(f.filter->Stop(), S_OK);
    EXPECT_TRUE(f.filter->log.empty());
}

TEST(FilterState, StopReportsTheFirstFailureButStopsAnyway) {
    ThreePinFilter f;
    ASSERT_EQ(f.filter->Pause(), S_OK);
    f.pins[0]->inactiveResult = E_UNEXPECTED;
    f.pins[2]->inactiveResult = E_ABORT;
    f.filter->log.clear();
    EXPECT_EQ(f.filter->Stop(), E_UNEXPECTED);
    EXPECT_EQ(f.filter->log, (Log{"0 Inactive", "2 Inactive"}));
    EXPECT_EQ(StateOf(f.filter), State_Stopped);
    f.pins[0]->inactiveResult = S_OK;
    f.pins[2]->inactiveResult = S_OK;
}

TEST(FilterState, FailedActivationOrRunIsReturnedAtOnce) {
    ThreePinFilter f;
    f.pins[0]->activeResult = E_ABORT;
    EXPECT_EQ(f.filter->Pause(), E_ABORT);
    EXPECT_EQ(StateOf(f.filter), State_Stopped);
    EXPECT_EQ(f.filter->Run(7), E_ABORT);
    EXPECT_EQ(StateOf(f.filter), State_Stopped);
    EXPECT_EQ(f.filter->log, (Log{"0 Active", "0 Active"}));  // the later pins are not reached

    f.pins[0]->activeResult = S_OK;
    f.pins[0]->runResult = E_UNEXPECTED;
    f.filter->log.clear();
    EXPECT_EQ(f.filter->Run(7), E_UNEXPECTED);
    EXPECT_EQ(StateOf(f.filter), State_Paused);  // the pause happened, the run did not
    EXPECT_EQ(f.filter->log, (Log{"0 Active", "2 Active", "0 Run 7"}));
    f.pins[0]->runResult = S_OK;
}

TEST(FilterState, RunHoldsTheFilterLockWhilePausing) {
    ThreePinFilter f;
    int checks = 0;
    f.pins[0]->onActive = [&] {
        // Inside Run's Pause: another thread cannot enter the filter's lock.
        BOOL entered = TRUE;
        std::thread other([&] {
            entered = TryEnterCriticalSection(f.filter->Lock());
            if (entered) LeaveCriticalSection(f.filter->Lock());
        });
        other.join();
        EXPECT_FALSE(entered);
        ++checks;
    };
    EXPECT_EQ(f.filter->Run(0), S_OK);
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(StateOf(f.filter), State_Running);
}

// A clock at a settable time that counts its references.
struct FakeClock : IReferenceClock {
    LONG count = 0;
    REFERENCE_TIME now = 0;
    HRESULT timeResult = S_OK;
    HRESULT QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return static_cast<ULONG>(++count); }
    ULONG Release() override { return static_cast<ULONG>(--count); }
    HRESULT GetTime(REFERENCE_TIME* time) override {
        *time = now;
        return timeResult;
    }
    HRESULT AdviseTime(REFERENCE_TIME, REFERENCE_TIME, HEVENT, DWORD_PTR*) override { return E_NOTIMPL; }
    HRESULT AdvisePeriodic(REFERENCE_TIME, REFERENCE_TIME, HSEMAPHORE, DWORD_PTR*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD_PTR) override { return E_NOTIMPL; }
};

TEST(FilterState, StreamTimeIsTheClockMinusTheStart) {
    FakeClock clock;
    FakeClock second;
    {
        FilterHandle handle;
        TestFilter* filter = handle.filter;
        REFERENCE_TIME time = 0;
        EXPECT_EQ(filter->StreamTime(&time), VFW_E_NO_CLOCK);

        EXPECT_EQ(filter->SetSyncSource(&clock), S_OK);
        EXPECT_EQ(clock.count, 1);
        ASSERT_EQ(filter->Run(2'000), S_OK);
        clock.now = 12'345;
        EXPECT_EQ(filter->StreamTime(&time), S_OK);
        EXPECT_EQ(time, 10'345);
        clock.timeResult = E_FAIL;
        EXPECT_EQ(filter->StreamTime(&time), E_FAIL);

        IReferenceClock* got = nullptr;
        EXPECT_EQ(filter->GetSyncSource(&got), S_OK);
        EXPECT_EQ(got, &clock);
        EXPECT_EQ(clock.count, 2);
        got->Release();
        EXPECT_EQ(filter->GetSyncSource(nullptr), E_POINTER);

        // Replacing the clock releases the old one; the filter's end releases the last.
        EXPECT_EQ(filter->SetSyncSource(&second), S_OK);
        EXPECT_EQ(clock.count, 0);
        EXPECT_EQ(second.count, 1);
        EXPECT_EQ(filter->GetState(0, nullptr), E_POINTER);
    }
    EXPECT_EQ(second.count, 0);
}

}  // namespace
