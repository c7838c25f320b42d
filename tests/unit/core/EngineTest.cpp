/*
 * Runs the engine's start-up, window procedure, main loop and shutdown on a headless window with a
 * recording Direct3D backend, and compares the effects with counters and an ordered text log. The
 * first fixture takes the start-up steps one by one, so that a test procedure can sit in front of
 * the engine's own; scripted states and callback probes write to one shared log through a
 * file-wide pointer. The loop deletes its states when it ends, so results are read from data that
 * the fixture or the test body owns. The second fixture starts the engine from the stored
 * configuration, which is process-wide and has to be put back afterwards.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

namespace {

// UnregisterClassA finds the class by this name, so it has to equal the name under which the
// engine registers its window class.
constexpr const char* EngineClass = "VRK Engine WND Class";
// The WM_USER range belongs to the window class, so no system message has this number.
constexpr UINT WM_TEST_PING = WM_USER + 1;

// Set from SetUp to TearDown and null otherwise. It points into the running fixture, so it must be
// cleared before that fixture goes away.
std::vector<std::string>* g_Log = nullptr;
int g_Pings = 0;

void Log(const std::string& line) {
    if (g_Log != nullptr) g_Log->push_back(line);
}

// The engine's procedure plus one test message.
LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Handled ahead of the engine, so the count shows exactly which pumps dispatched a posted
    // message.
    if (message == WM_TEST_PING) {
        ++g_Pings;
        return 0;
    }
    return MainWindowProc(window, message, wParam, lParam);
}

// What a scripted state saw; kept by the test, since the loop deletes its states when it ends.
struct Stats {
    int updates = 0;
    int draws = 0;
    // Negative until the first update, whereas a measured frame time is expected to be at least 0.
    double lastDt = -1.0;
    InputState* lastInput = nullptr;
};

// A state whose update, draw and notifications are scripted and logged.
class ScriptedState : public State {
public:
    // The state does not own the record. It has to outlive the state, which the loop deletes.
    ScriptedState(std::string name, Stats* stats) : name(std::move(name)), stats(stats) {}
    ~ScriptedState() override { Log("delete " + name); }
    // The count, the time and the input pointer are stored before the script runs, so a script
    // sees pass numbers from 1 and can already read this pass's values through stats.
    bool Update(double dt, InputState* input) override {
        ++stats->updates;
        stats->lastDt = dt;
        stats->lastInput = input;
        Log("update " + name);
        return onUpdate ? onUpdate(stats->updates) : true;
    }
    bool Draw() override {
        ++stats->draws;
        Log("draw " + name);
        return drawResult;
    }
    void OnDeviceReset() override { Log("reset " + name); }
    void OnActivate() override { Log("activate " + name); }
    void OnDeactivate() override { Log("deactivate " + name); }

    std::string name;
    Stats* stats;
    std::function<bool(int pass)> onUpdate;
    // False keeps the states above this one from being drawn in the same pass.
    bool drawResult = true;
};

// Writes the same word for whichever list it is linked to. Where several probes are linked, only
// their call counts tell them apart.
struct FrameProbe {
    int calls = 0;
    bool Frame() {
        ++calls;
        Log("frame");
        return false;
    }
};

// The engine's steps done one by one, so that the window can carry a test procedure.
class EngineLoop : public ::testing::Test {
protected:
    // The engine keeps its window, activity and cursor flags in globals, so they are reset here
    // for each test. The headless switch has to come before a window is created, and the 1920 x
    // 1200 screen is the base of the position and clipping numbers below.
    void SetUp() override {
        Win32UseHeadlessWindows(true);
        Win32TestSetScreen(1920, 1200);
        D3D9DefaultTestConfig(&config);
        D3D9UseRecordingBackend(&config);
        g_Log = &log;
        g_Pings = 0;
        g_AppActive = 0;
        g_CursorClipped = 0;
    }

    // States go first, while the log can still take their delete lines. The device is released
    // before the window it was created for, and the steps also have to cope with tests that
    // already closed the window or never made a device.
    void TearDown() override {
        StateStack::DeleteAll();
        ShutdownInput();
        ReleaseRenderDevice();
        DestroyEngineWindow();
        // Windows refuses to unregister a class that still has a window, so this follows the
        // destruction. A class left behind would carry its window procedure into the next test.
        UnregisterClassA(EngineClass, GetModuleHandleA(nullptr));
        D3D9UseRecordingBackend(nullptr);
        // The callback lists belong to the engine and outlive the test. A node left in one would
        // later call a probe that no longer exists.
        for (auto& [list, node] : nodes) {
            list->Unlink(node);
            delete node;
        }
        g_Log = nullptr;
        g_AppActive = 0;
    }

    // Window with the test procedure, input and device; the window is then activated.
    void StartEngine() {
        ASSERT_TRUE(CreateDirect3D());
        ASSERT_TRUE(CreateEngineWindow("engine test", 1024, 768, 1, TestWindowProc));
        ASSERT_TRUE(InitInput(g_EngineWindow));
        ASSERT_TRUE(CreateRenderDevice(g_EngineWindow, 0, 0, 1024, 768, 0, 24, 2));
        Activate(WA_ACTIVE);
        log.clear();
    }

    // SendMessageA returns after the procedure has run, so the effects of the activation can be
    // checked on the next line.
    void Activate(WORD state) { SendMessageA(g_EngineWindow, WM_ACTIVATE, state, 0); }

    // The stack takes ownership, so the returned pointer is good only until the loop or TearDown
    // deletes the states. The address taken from the map stays valid when further names are added,
    // because std::map does not move its elements.
    ScriptedState* Push(const std::string& name) {
        auto* state = new ScriptedState(name, &stats[name]);
        StateStack::Push(state);
        return state;
    }

    // The node is owned by the fixture, the target is not. The target has to live as long as the
    // list can still be run.
    template <class T>
    void LinkNode(CallbackList* list, T* target, bool (T::*method)()) {
        auto* node = new MemberCallback<T>(target, method);
        list->Link(node);
        nodes.emplace_back(list, node);
    }

    // Needs a live device. It still works after RunMainLoop, which deletes the states but leaves
    // the device in place.
    const D3D9Recording& Recording() { return *D3D9GetRecording(GetDevice()); }

    D3D9TestConfig config;
    std::map<std::string, Stats> stats;
    std::vector<std::string> log;
    std::vector<std::pair<CallbackList*, Callback*>> nodes;
};

TEST_F(EngineLoop, ActivationMessages) {
    StartEngine();
    Push("bottom");
    Push("top");
    // StartEngine leaves the window active, so without this the first row would be no change and
    // would log nothing.
    Activate(WA_INACTIVE);
    log.clear();

    // The rows depend on their order, since each starts from the activity left by the one before.
    // Both notifications go from the top state down.
    const struct {
        WORD state;
        BYTE active;
        std::vector<std::string> calls;
    } steps[] = {
        {WA_ACTIVE, 1, {"activate top", "activate bottom"}},
        {WA_CLICKACTIVE, 1, {}},  // a second activation changes nothing
        {WA_INACTIVE, 0, {"deactivate top", "deactivate bottom"}},
        {WA_INACTIVE, 0, {}},
        {WA_CLICKACTIVE, 1, {"activate top", "activate bottom"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.state);
        // Set again for every row, because a row that clears the states would otherwise leave
        // nothing for the next one to keep or clear.
        g_InputState.keys[0x1E] = KeyHeld | KeyPressed;
        g_InputState.mouseButtons[MouseLeft] = KeyHeld;
        Activate(step.state);
        EXPECT_EQ(g_AppActive, step.active);
        EXPECT_EQ(log, step.calls);
        // Key states are cleared only when the window becomes active.
        const bool cleared = !step.calls.empty() && step.active == 1;
        // Row one goes from 0 to 1 and expects 0 here. Row two is also active but logs no calls,
        // so both flags must have survived.
        EXPECT_EQ(g_InputState.keys[0x1E], cleared ? 0 : (KeyHeld | KeyPressed));
        EXPECT_EQ(g_InputState.mouseButtons[MouseLeft], cleared ? 0 : KeyHeld);
        log.clear();
    }
}

TEST_F(EngineLoop, ActivationClipsTheCursorWhenAsked) {
    StartEngine();
    g_CursorClipped = 1;
    // The flag was set after the window had been activated. Only a change from inactive to active
    // applies the clipping, so the window is switched off first.
    Activate(WA_INACTIVE);
    RECT clip{}, windowRect{};
    GetClipCursor(&clip);
    EXPECT_EQ(clip.right - clip.left, 1920);  // freed: the whole screen
    Activate(WA_CLICKACTIVE);
    GetWindowRect(g_EngineWindow, &windowRect);
    GetClipCursor(&clip);
    EXPECT_EQ(clip.left, windowRect.left);
    // The top 32 pixels of the window stay outside the clip, while the other three edges match the
    // window. A window whose top is at 216 gives a clip top of 248.
    EXPECT_EQ(clip.top, windowRect.top + 32);
    EXPECT_EQ(clip.right, windowRect.right);
    EXPECT_EQ(clip.bottom, windowRect.bottom);
    // The clip rectangle belongs to the whole screen and not to the window, so it is freed for the
    // tests that follow.
    ClipCursor(nullptr);
}

TEST_F(EngineLoop, WindowProcedures) {
    StartEngine();
    EXPECT_EQ(MainWindowProc(g_EngineWindow, WM_SYSKEYUP, 0x12, 0), 0);
    // A result of 0 lets window creation continue; -1 would make Windows destroy the window again.
    EXPECT_EQ(MainWindowProc(g_EngineWindow, WM_CREATE, 0, 0), 0);
    // Closing sets the global to null, so the handle is kept to ask afterwards whether the window
    // still exists.
    HWND window = g_EngineWindow;
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(g_EngineWindow, nullptr);
    EXPECT_FALSE(IsWindow(window));
    // False is the pump's answer to a quit, so closing the window also ends a loop that relies on
    // it. The second destroy finds no window and reports false.
    EXPECT_FALSE(PumpMessages());
    EXPECT_FALSE(DestroyEngineWindow());
}

TEST_F(EngineLoop, FallbackProcedureClosesTheWindow) {
    // StartEngine always passes the test procedure, so the window is made directly here. A null
    // procedure selects the fallback, and neither input nor a device is needed to close it.
    ASSERT_TRUE(CreateEngineWindow("fallback", 640, 480, 0, nullptr));
    HWND window = g_EngineWindow;
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&FallbackWindowProc));
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(g_EngineWindow, nullptr);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(EngineLoop, WindowGeometry) {
    const struct {
        UINT width, height;
        BYTE fixedSize;
    } cases[] = {{1024, 768, 1}, {800, 600, 0}, {1280, 1024, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        ASSERT_TRUE(CreateEngineWindow("geometry", c.width, c.height, c.fixedSize, nullptr));
        RECT client{}, outer{};
        GetClientRect(g_EngineWindow, &client);
        GetWindowRect(g_EngineWindow, &outer);
        EXPECT_EQ(client.right - client.left, static_cast<LONG>(c.width));
        EXPECT_EQ(client.bottom - client.top, static_cast<LONG>(c.height));
        // The position is computed from the client size, not the outer one. For 1024 x 768 on the
        // 1920 x 1200 screen that is 448 and 216; the frame then extends to the right and
        // downwards.
        EXPECT_EQ(outer.left, (1920 - static_cast<LONG>(c.width)) / 2);
        EXPECT_EQ(outer.top, (1200 - static_cast<LONG>(c.height)) / 2);
        const auto style = static_cast<DWORD>(GetWindowLongPtrA(g_EngineWindow, GWL_STYLE));
        EXPECT_NE(style & WS_VISIBLE, 0u);
        // The sizing border and the maximize box go together: both are there for a flag of 0 and
        // both are missing for 1.
        EXPECT_EQ((style & WS_THICKFRAME) != 0, c.fixedSize == 0);
        EXPECT_EQ((style & WS_MAXIMIZEBOX) != 0, c.fixedSize == 0);
        DestroyEngineWindow();
        // Removes the class as well as the window, so the next size starts from the same situation
        // as the first.
        UnregisterClassA(EngineClass, GetModuleHandleA(nullptr));
    }
}

TEST_F(EngineLoop, PumpStopsAtQuitAndLeavesTheRestQueued) {
    StartEngine();
    // The quit is posted ahead of the ping. The first pump stops there with the ping still queued;
    // the second finds only the ping, dispatches it and reports true.
    PostQuitMessage(0);
    PostMessageA(g_EngineWindow, WM_TEST_PING, 0, 0);
    EXPECT_FALSE(PumpMessages());
    EXPECT_EQ(g_Pings, 0);
    EXPECT_TRUE(PumpMessages());
    EXPECT_EQ(g_Pings, 1);
}

TEST_F(EngineLoop, OnePassInOrderAndCloseInTheMiddleOfAPass) {
    StartEngine();
    FrameProbe frames;
    LinkNode(GetFrameCallbacks(), &frames, &FrameProbe::Frame);
    ScriptedState* bottom = Push("bottom");
    ScriptedState* top = Push("top");
    // Closing in pass 3 happens before the bottom state's update of that pass, so the log also
    // shows that the rest of the pass is carried out.
    top->onUpdate = [](int pass) {
        if (pass == 3) SendMessageA(g_EngineWindow, WM_CLOSE, 0, 0);
        return true;
    };
    // Starts as true, so the false expected below can only come from the refused inner call.
    bool nested = true;
    bottom->onUpdate = [&](int) {
        nested = RunMainLoop();
        return true;
    };
    // Drops what the start-up recorded, so the scene and present counts below belong to the loop
    // alone.
    D3D9ClearRecording(GetDevice());

    EXPECT_TRUE(RunMainLoop());
    EXPECT_FALSE(nested);  // a second loop inside the running one is refused
    EXPECT_EQ(g_MainLoopRunning, 0);
    // Frame callbacks come first, then updates from the top state down, then draws from the bottom
    // state up. Three passes give 15 lines, and the two deletions make 17.
    const std::vector<std::string> pass = {"frame", "update top", "update bottom", "draw bottom", "draw top"};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), pass.begin(), pass.end());
    // The window closed during the third update: that pass still drew, then DeleteAll ran.
    expected.push_back("delete top");
    expected.push_back("delete bottom");
    EXPECT_EQ(log, expected);
    EXPECT_EQ(g_StateStackTop, nullptr);
    EXPECT_EQ(Recording().beginSceneCount, 3u);
    EXPECT_EQ(Recording().endSceneCount, 3u);
    EXPECT_EQ(Recording().presentCount, 3u);
}

TEST_F(EngineLoop, UpdatesGetTheFrameTimeAndTheInputBlock) {
    StartEngine();
    ScriptedState* state = Push("only");
    // Collected outside the state, which no longer exists once RunMainLoop returns.
    std::vector<double> dts;
    std::vector<InputState*> inputs;
    state->onUpdate = [&](int pass) {
        dts.push_back(state->stats->lastDt);
        inputs.push_back(state->stats->lastInput);
        // The sleep lies between the time measurements of passes 2 and 3, so it shows up in dts[2]
        // and not in dts[1].
        if (pass == 2) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (pass == 3) SendMessageA(g_EngineWindow, WM_CLOSE, 0, 0);
        return true;
    };
    EXPECT_TRUE(RunMainLoop());
    ASSERT_EQ(dts.size(), 3u);
    for (InputState* input : inputs) EXPECT_EQ(input, GetInputState());
    EXPECT_GE(dts[0], 0.0);
    // The third pass measured the 20 ms sleep of the second.
    EXPECT_GE(dts[2], 0.019);
}

TEST_F(EngineLoop, InactiveLoopOnlyPumpsThenReactivationMeasuresOnePass) {
    StartEngine();
    FrameProbe frames;
    LinkNode(GetFrameCallbacks(), &frames, &FrameProbe::Frame);
    ScriptedState* state = Push("only");
    std::thread waker;
    // Copied for the other thread, so that it does not read a global which the main thread changes
    // when the window closes.
    HWND window = g_EngineWindow;
    state->onUpdate = [&](int pass) {
        if (pass == 1) {
            // Sent from inside the update, so the deactivation is logged in the middle of pass 1:
            // frame, update, deactivate.
            Activate(WA_INACTIVE);
            // Another thread reactivates the window after 150 ms of inactive passes.
            waker = std::thread([window] {
                std::this_thread::sleep_for(std::chrono::milliseconds(150));
                // Posted ahead of the activation and therefore dispatched first. Its count proves
                // that the inactive loop still handles messages.
                PostMessageA(window, WM_TEST_PING, 0, 0);
                PostMessageA(window, WM_ACTIVATE, WA_ACTIVE, 0);
            });
        }
        if (pass == 2) SendMessageA(g_EngineWindow, WM_CLOSE, 0, 0);
        return true;
    };
    EXPECT_TRUE(RunMainLoop());
    // The thread has to be joined before its object is destroyed, or the program would be
    // terminated.
    waker.join();
    EXPECT_EQ(g_Pings, 1);
    // One pass before the pause and one after it. The inactive passes ran neither updates nor
    // frame callbacks.
    EXPECT_EQ(stats["only"].updates, 2);
    EXPECT_EQ(frames.calls, 2);
    // The timer kept ticking while inactive, so the pass after reactivation measured only itself, not
    // the 150 ms spent inactive (a loaded machine or a sanitizer build may make one pass slow).
    EXPECT_LT(stats["only"].lastDt, 0.1);
    EXPECT_EQ(log[0], "frame");
    EXPECT_EQ(log[2], "deactivate only");
}

TEST_F(EngineLoop, DeviceLossAndResetReachEveryState) {
    StartEngine();
    FrameProbe lost, reset;
    LinkNode(GetDeviceLostCallbacks(), &lost, &FrameProbe::Frame);
    LinkNode(GetDeviceResetCallbacks(), &reset, &FrameProbe::Frame);
    ScriptedState* bottom = Push("bottom");
    ScriptedState* top = Push("top");
    bottom->drawResult = false;  // the states above are never drawn
    IDirect3DVertexBuffer9* blocker = nullptr;
    // Pass 1 loses the device, pass 2 makes it resettable while the blocker is still alive, and
    // pass 3 frees the blocker. Pass 4 has no action and simply draws again; pass 5 ends the loop.
    top->onUpdate = [&](int pass) {
        IDirect3DDevice9* device = GetDevice();
        switch (pass) {
        case 1:
            // A default-pool buffer nobody releases will make the first reset fail.
            blocker = CreateDeviceVertexBuffer(64, 0x142, 1);
            D3D9LoseDevice(device);
            break;
        case 2:
            D3D9MakeDeviceResettable(device);
            break;
        case 3:
            if (blocker != nullptr) blocker->Release();
            break;
        case 5:
            SendMessageA(g_EngineWindow, WM_CLOSE, 0, 0);
            break;
        }
        return true;
    };
    D3D9ClearRecording(GetDevice());
    EXPECT_TRUE(RunMainLoop());
    // Confirms that pass 1 really got its buffer. The reference was given back in pass 3, so the
    // pointer may be compared but no longer used.
    ASSERT_NE(blocker, nullptr);

    EXPECT_EQ(stats["top"].updates, 5);  // updates go on while the device is lost
    EXPECT_EQ(stats["bottom"].updates, 5);
    EXPECT_EQ(stats["top"].draws, 0);
    EXPECT_EQ(stats["bottom"].draws, 2);  // passes 4 and 5
    EXPECT_EQ(lost.calls, 2);             // both reset attempts
    EXPECT_EQ(reset.calls, 1);            // only the successful one
    // The recording counts successful resets only, so two attempts leave 1 here.
    EXPECT_EQ(Recording().resetCount, 1u);
    EXPECT_EQ(Recording().presentCount, 2u);
    int resets = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        if (log[i] == "reset top") {
            ++resets;
            // Checked before the next entry is read, since the line found could be the last one.
            // The top state gets its notification although it is never drawn.
            ASSERT_LT(i + 1, log.size());
            EXPECT_EQ(log[i + 1], "reset bottom");
        }
    }
    EXPECT_EQ(resets, 1);
}

TEST_F(EngineLoop, QuitMessageEndsTheLoopBeforeAnyPass) {
    StartEngine();
    Push("only");
    PostQuitMessage(0);
    // Ending on a quit is still a normal result of true, and the states are deleted even though no
    // pass ran.
    EXPECT_TRUE(RunMainLoop());
    EXPECT_EQ(log, (std::vector<std::string>{"delete only"}));
}

TEST_F(EngineLoop, RequestQuitDestroysTheWindow) {
    StartEngine();
    HWND window = g_EngineWindow;
    // The return value is false although the window was destroyed, so success has to be judged by
    // the window.
    EXPECT_FALSE(RequestQuit());
    EXPECT_EQ(g_EngineWindow, nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(RunMainLoop());  // no window: the body never runs
}

// The whole start-up and shutdown from the configuration.
class EngineStartup : public EngineLoop {};

TEST_F(EngineStartup, WindowedDefaultConfiguration) {
    LoadDefaultConfig();
    EngineConfig engineConfig;
    GetEngineConfig(&engineConfig);
    // The default configuration asks for full screen, so a windowed start has to be requested
    // explicitly.
    engineConfig.fullscreen = 0;
    SetEngineConfig(&engineConfig);
    // The second argument asks for cursor clipping: 0 leaves the flag clear, and 1 in the next
    // test sets it.
    ASSERT_TRUE(InitEngine("Skyvorn", 0));
    ASSERT_NE(g_EngineWindow, nullptr);
    ASSERT_NE(GetDevice(), nullptr);
    EXPECT_NE(g_KeyboardDevice, nullptr);
    EXPECT_EQ(g_CursorClipped, 0);
    RECT client{};
    GetClientRect(g_EngineWindow, &client);
    // A client rectangle starts at 0, so its right and bottom are the width and height taken from
    // the default configuration.
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    EXPECT_EQ(GetWindowLongPtrA(g_EngineWindow, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&MainWindowProc));
    EXPECT_EQ(GetPresentParameters().AutoDepthStencilFormat, D3DFMT_D24S8);

    EXPECT_TRUE(ShutdownEngine());
    EXPECT_EQ(GetDevice(), nullptr);
    EXPECT_EQ(g_KeyboardDevice, nullptr);
    EXPECT_TRUE(IsWindow(g_EngineWindow));  // the window outlives the shutdown
    // The configuration is global and would otherwise stay windowed for later tests.
    LoadDefaultConfig();
}

TEST_F(EngineStartup, CursorClippingAtStart) {
    LoadDefaultConfig();
    EngineConfig engineConfig;
    GetEngineConfig(&engineConfig);
    engineConfig.fullscreen = 0;
    SetEngineConfig(&engineConfig);
    // ShowCursor returns the counter after the change. From 0 it gives 1, less 1 is the old value
    // 0, and the next call restores the counter.
    const int shownBefore = ShowCursor(TRUE) - 1;
    ShowCursor(FALSE);
    ASSERT_TRUE(InitEngine("Skyvorn", 1));
    EXPECT_EQ(g_CursorClipped, 1);
    // The start-up lowered the counter by one, from 0 to -1 in that example. This call returns 0
    // and so also undoes the hiding.
    EXPECT_EQ(ShowCursor(TRUE), shownBefore);  // hidden once by the start-up
    RECT clip{}, windowRect{};
    GetClipCursor(&clip);
    GetWindowRect(g_EngineWindow, &windowRect);
    EXPECT_EQ(clip.top, windowRect.top + 32);
    EXPECT_EQ(clip.bottom, windowRect.bottom);
    ClipCursor(nullptr);
    ShutdownEngine();
    LoadDefaultConfig();
}

TEST_F(EngineStartup, FailedDeviceKeepsTheEarlierSteps) {
    // Device creation makes three tries, so three failures use up all of them. The changed record
    // is then installed again, before InitEngine creates anything.
    config.failingCreateDeviceCalls = 3;
    D3D9UseRecordingBackend(&config);
    LoadDefaultConfig();
    EngineConfig engineConfig;
    GetEngineConfig(&engineConfig);
    engineConfig.fullscreen = 0;
    SetEngineConfig(&engineConfig);
    EXPECT_FALSE(InitEngine("Skyvorn", 0));
    EXPECT_EQ(GetDevice(), nullptr);
    // A failed start does not undo its earlier steps. The window and the Direct3D object remain,
    // and TearDown removes them.
    EXPECT_NE(g_EngineWindow, nullptr);
    EXPECT_NE(GetDirect3D(), nullptr);
    LoadDefaultConfig();
}

}  // namespace
