// The engine started as the game starts it, on the real window and the OpenGL device under X:
// the main loop runs a state that clears and draws, the device survives a loss and a reset, and
// the loop ends when the window closes.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/core/Engine.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "engine/core/VertexBuffers.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "tests/support/engine/BackBufferPixels.h"

namespace {

constexpr D3DCOLOR ClearColour = 0xFF203040;
constexpr D3DCOLOR QuadColour = 0xFFE01020;
// Half transparent: blended over the clear colour by the default source-alpha blending.
constexpr D3DCOLOR BlendColour = 0x8000FF00;
// Alpha 5: discarded by the default alpha test (reference 10, greater or equal).
constexpr D3DCOLOR DiscardedColour = 0x05FFFFFF;

struct Pixel {
    int x, y;
    DWORD argb;
};

// Reads the given back-buffer pixels (0x00RRGGBB).
bool ReadBackBuffer(std::vector<Pixel>& pixels) {
    std::vector<DWORD> all;
    UINT width = 0, height = 0;
    if (!backbuffer::ReadPixels(all, width, height)) return false;
    for (Pixel& p : pixels) p.argb = all[static_cast<std::size_t>(p.y) * width + static_cast<std::size_t>(p.x)];
    return true;
}

// The test screen: clears, draws three quads through the shared quad buffer and, when asked,
// reads the frame back. Its update runs the test's script.
class ClearAndDrawState : public State {
public:
    bool Update(double, InputState*) override {
        ++updates;
        return script ? script(updates) : true;
    }
    bool Draw() override {
        IDirect3DDevice9* device = GetDevice();
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, ClearColour, 1.0f, 0);
        device->SetTexture(0, nullptr);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetFVF(ScreenVertexFVF);
        QuadVertexBuffer* quads = QuadVertexBuffer::Instance();
        device->SetStreamSource(0, quads->buffer, 0, sizeof(ScreenVertex));
        DrawScreenQuad(100.0f, 100.0f, 300.0f, 200.0f, QuadColour, 0, 0, 1, 1);
        DrawScreenQuad(400.0f, 100.0f, 600.0f, 200.0f, BlendColour, 0, 0, 1, 1);
        DrawScreenQuad(700.0f, 100.0f, 900.0f, 200.0f, DiscardedColour, 0, 0, 1, 1);
        ++draws;
        if (readBack) {
            readBack = false;
            frames.emplace_back(probes);
            readOk = ReadBackBuffer(frames.back()) && readOk;
        }
        return true;
    }
    void OnDeviceReset() override { ++deviceResets; }

    std::function<bool(int)> script;
    std::vector<Pixel> probes = {{50, 50, 0}, {200, 150, 0}, {500, 150, 0}, {800, 150, 0}, {1023, 767, 0}};
    std::vector<std::vector<Pixel>> frames;
    bool readBack = false;
    bool readOk = true;
    int updates = 0;
    int draws = 0;
    int deviceResets = 0;
};

struct DeviceEvents {
    int lost = 0;
    int reset = 0;
    bool Lost() {
        ++lost;
        return false;
    }
    bool Reset() {
        ++reset;
        return false;
    }
};

void ExpectFramePixels(const std::vector<Pixel>& frame) {
    ASSERT_EQ(frame.size(), 5u);
    EXPECT_EQ(frame[0].argb, ClearColour & 0xFFFFFF) << "clear colour";
    EXPECT_EQ(frame[1].argb, QuadColour & 0xFFFFFF) << "opaque quad";
    // 0x80 / 255 of green over the clear colour.
    const DWORD blended = frame[2].argb;
    const int r = (blended >> 16) & 0xFF, g = (blended >> 8) & 0xFF, b = blended & 0xFF;
    EXPECT_NEAR(r, 0x20 * 127 / 255, 2);
    EXPECT_NEAR(g, (0xFF * 128 + 0x30 * 127) / 255, 2);
    EXPECT_NEAR(b, 0x40 * 127 / 255, 2);
    EXPECT_EQ(frame[3].argb, ClearColour & 0xFFFFFF) << "alpha-tested quad";
    EXPECT_EQ(frame[4].argb, ClearColour & 0xFFFFFF) << "bottom-right corner";
}

// What the test reads after the loop (the loop deletes its states when it ends).
struct Outcome {
    int draws = 0;
    int deviceResets = 0;
    bool readOk = true;
    std::vector<std::vector<Pixel>> frames;
    void Take(const ClearAndDrawState& state) {
        draws = state.draws;
        deviceResets = state.deviceResets;
        readOk = state.readOk;
        frames = state.frames;
    }
};

constexpr UINT WM_TEST_RETURN_FOCUS = WM_USER + 7;
WNDPROC g_EngineProc = nullptr;
HRESULT g_LevelWhileAway = S_OK;

// Wraps the engine's procedure: a test message looks at the device while the window is away and
// then gives the focus back, as a user switching back to the game would.
LRESULT ReturnFocusProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TEST_RETURN_FOCUS) {
        g_LevelWhileAway = GetDevice()->TestCooperativeLevel();
        Win32TestFocus(window, true);
        return 0;
    }
    return g_EngineProc(window, message, wParam, lParam);
}

class EngineRun : public ::testing::Test {
protected:
    void SetUp() override {
        LoadDefaultConfig();
        LinkNode(GetDeviceLostCallbacks(), &DeviceEvents::Lost);
        LinkNode(GetDeviceResetCallbacks(), &DeviceEvents::Reset);
    }
    void TearDown() override {
        for (auto& [list, node] : nodes) {
            list->Unlink(node);
            delete node;
        }
        ShutdownEngine();
        DestroyEngineWindow();
        // The shared buffer belongs to one device's life; the next test makes a new device.
        DestroyQuadVertexBuffer();
        LoadDefaultConfig();
    }
    void LinkNode(CallbackList* list, bool (DeviceEvents::*method)()) {
        auto* node = new MemberCallback<DeviceEvents>(&events, method);
        list->Link(node);
        nodes.emplace_back(list, node);
    }
    // Makes sure the new window is the active one (a bare X server has no window manager that
    // would give it the focus).
    void Activate() {
        for (int i = 0; i < 50 && g_AppActive == 0; ++i) {
            PumpMessages();
            if (i == 5) Win32TestFocus(g_EngineWindow, true);
            Sleep(10);
        }
        ASSERT_EQ(g_AppActive, 1);
    }

    DeviceEvents events;
    std::vector<std::pair<CallbackList*, Callback*>> nodes;
};

TEST_F(EngineRun, WindowedDefaultConfigurationDrawsAndEndsWhenTheWindowCloses) {
    EngineConfig config;
    GetEngineConfig(&config);
    config.fullscreen = 0;
    SetEngineConfig(&config);
    ASSERT_TRUE(InitEngine("Skyvorn engine test", 0));

    RECT client{};
    GetClientRect(g_EngineWindow, &client);
    EXPECT_EQ(client.right - client.left, 1024);
    EXPECT_EQ(client.bottom - client.top, 768);
    EXPECT_EQ(GetScreenWidth(), 1024);
    EXPECT_EQ(GetScreenHeight(), 768);
    Activate();

    auto* state = new ClearAndDrawState;
    Outcome outcome;
    HWND window = g_EngineWindow;
    state->script = [state, window, &outcome](int pass) {
        if (pass == 3) state->readBack = true;
        if (pass == 6) {
            outcome.Take(*state);
            Win32TestClose(window);  // through the window system's own close event
        }
        return true;
    };
    StateStack::Push(state);

    EXPECT_TRUE(RunMainLoop());
    EXPECT_EQ(g_EngineWindow, nullptr);
    EXPECT_EQ(g_StateStackTop, nullptr);
    EXPECT_EQ(outcome.draws, 5);
    EXPECT_TRUE(outcome.readOk);
    ASSERT_EQ(outcome.frames.size(), 1u);
    ExpectFramePixels(outcome.frames[0]);
    EXPECT_EQ(events.lost, 0);  // a window never loses the device
}

TEST_F(EngineRun, FullScreenDeviceSurvivesLossAndReset) {
    // The default configuration as it stands: full screen, 1024 x 768, the desktop's format.
    ASSERT_TRUE(InitEngine("Skyvorn engine test", 0));
    Activate();
    HWND window = g_EngineWindow;
    g_EngineProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ReturnFocusProc));
    g_LevelWhileAway = S_OK;

    auto* state = new ClearAndDrawState;
    Outcome outcome;
    std::thread comeBack;
    state->script = [&, state, window](int pass) {
        if (pass == 2) state->readBack = true;
        if (pass == 4) {
            // The full-screen window loses the focus; the loop goes idle until, 200 ms later,
            // another thread asks for the focus back.
            Win32TestFocus(window, false);
            comeBack = std::thread([window] {
                Sleep(200);
                PostMessageA(window, WM_TEST_RETURN_FOCUS, 0, 0);
            });
        }
        if (state->deviceResets == 1 && state->frames.size() == 1 && !state->readBack) state->readBack = true;
        if (state->frames.size() == 2 || pass == 500) {
            outcome.Take(*state);
            Win32TestClose(window);
        }
        return true;
    };
    StateStack::Push(state);

    EXPECT_TRUE(RunMainLoop());
    if (comeBack.joinable()) comeBack.join();

    EXPECT_EQ(g_EngineWindow, nullptr);
    EXPECT_EQ(g_LevelWhileAway, D3DERR_DEVICELOST);
    EXPECT_EQ(events.lost, 1);
    EXPECT_EQ(events.reset, 1);
    EXPECT_EQ(outcome.deviceResets, 1);
    EXPECT_TRUE(outcome.readOk);
    ASSERT_EQ(outcome.frames.size(), 2u);
    ExpectFramePixels(outcome.frames[0]);
    // Drawn again after the reset, through the re-created shared quad buffer.
    ExpectFramePixels(outcome.frames[1]);
}

}  // namespace
