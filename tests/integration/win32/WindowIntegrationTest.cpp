// The SDL window layer under a real X server (Xvfb): the engine's window has an exact client
// area, focus changes produce activation messages, closing ends a message loop, and keys and
// mouse input typed into the window (xdotool, through XTEST) arrive as DirectInput records.
#include "platform/dinput/DirectInput8.h"
#include "platform/win32/Win32Resources.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/WindowBackend.h"
#include "tests/unit/win32/EngineWindow.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Runs the window layer with real windows and compares what the engine side receives with what the
// X server reports. Windows share EngineLikeProc, which records activations and closes in the two
// globals here; the tests pump messages until an expected state appears, because X events arrive
// with a delay. Shell tools supply the other side: they find a window by title, read its size and
// icon, and type or click into it. The fixture destroys leftover windows and resets the globals
// after each test.
std::vector<WPARAM> g_Activations;
int g_Closes = 0;

// Messages it only observes go on to DefWindowProcA, while those it answers with 0 stop here.
// WM_ACTIVATE is recorded without its window, so the list shows the order of changes across
// windows but not whose they were.
LRESULT EngineLikeProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
    case WM_SYSKEYUP:
        return 0;
    case WM_ACTIVATE:
        // The low word is the activation state; the high word tells whether the window is
        // minimized and would spoil a comparison with WA_ACTIVE.
        g_Activations.push_back(LOWORD(wParam));
        break;
    case WM_CLOSE:
        ++g_Closes;
        // The window is destroyed here and the message ends with 0, so the default handling does
        // not destroy it a second time.
        DestroyWindow(window);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Pumps until the condition holds or about three seconds have passed.
bool PumpUntil(const std::function<bool()>& condition) {
    // The limit counts passes, not time: a condition that starts a process, as the icon test's
    // does, stretches the wait. The condition is tested after each pump, so it sees the messages
    // just handled.
    for (int i = 0; i < 300; ++i) {
        windowtest::Pump();
        if (condition()) {
            return true;
        }
        Sleep(10);
    }
    return false;
}

// Runs the command through the shell, blocks until it ends and returns its standard output. A pipe
// that cannot be opened gives an empty string and the exit status is dropped, so callers judge by
// the text.
std::string RunCommand(const std::string& command) {
    std::string output;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe)) {
            output += buffer;
        }
        pclose(pipe);
    }
    return output;
}

// The X window of our window, found by its title.
std::string XWindowId(const std::string& title) {
    // The anchors keep a longer title from matching. The title lands inside a quoted regular
    // expression, so it must hold no quotes or pattern characters.
    std::string out = RunCommand("xdotool search --name '^" + title + "$' 2>/dev/null");
    // With several matches the first line wins; no match leaves an empty id, which the tests
    // assert against.
    std::size_t end = out.find('\n');
    return end == std::string::npos ? out : out.substr(0, end);
}

// Remembers the windows made through it, so one left open by a failed assertion is still
// destroyed. The window class is registered once for the whole suite, before its first window.
class RealWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Win32UseHeadlessWindows(false);
        setenv("SKYVORN_NO_MESSAGE_BOXES", "1", 1);
        windowtest::RegisterEngineClass(&EngineLikeProc);
    }

    void TearDown() override {
        for (HWND window : windows) {
            // Some tests close their window themselves, and its handle is still in the list.
            if (IsWindow(window)) {
                DestroyWindow(window);
            }
        }
        // Pumped before the globals are reset, so activations caused by the destruction are wiped
        // here and not counted in the next test.
        windowtest::Pump();
        g_Activations.clear();
        g_Closes = 0;
    }

    // Created the way the engine creates its window.
    HWND CreateEngineStyleWindow(const char* title, int width, int height, bool fixedSize) {
        HWND window = windowtest::CreateEngineStyleWindow(title, width, height, fixedSize);
        if (window) {
            windows.push_back(window);
        }
        return window;
    }

    std::vector<HWND> windows;
};

TEST_F(RealWindow, EngineWindowHasAnExactClientArea) {
    HWND window = CreateEngineStyleWindow("Skyvorn size test", 1024, 768, true);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(win32internal::GetSdlWindow(window), nullptr);
    // The result is ignored on purpose: the wait gives the window time to appear, and the sizes
    // are checked with or without focus.
    PumpUntil([&] { return win32internal::IsWindowFocused(window); });
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    // A client rectangle starts at 0, 0, so right and bottom are the width and height.
    EXPECT_EQ(client.right, 1024);
    EXPECT_EQ(client.bottom, 768);
    // The X server's own view of the window.
    std::string id = XWindowId("Skyvorn size test");
    ASSERT_FALSE(id.empty());
    std::string geometry = RunCommand("xwininfo -id " + id);
    EXPECT_NE(geometry.find("Width: 1024"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("Height: 768"), std::string::npos) << geometry;
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1200);
    DEVMODEA mode{};
    // The caller has to fill in the structure's size before the call.
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 0, &mode));
    EXPECT_GT(mode.dmPelsWidth, 0u);
    EXPECT_GT(mode.dmBitsPerPel, 8u);
}

TEST_F(RealWindow, BigIconSentToTheWindowReachesTheXServer) {
    // A 2 x 1 BMP file (blue, red) as the program's icon 104: file header, information header,
    // one row of two B, G, R pixels and two bytes of padding.
    static const BYTE file[62] = {'B', 'M', 62, 0, 0, 0,   0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                  40,  0,   0,  0, 2, 0,   0, 0, 1, 0, 0,  0, 1, 0, 24, 0,
                                  0,   0,   0,  0, 8, 0,   0, 0,                            // size, 2 x 1, 24 bits
                                  0,   0,   0,  0, 0, 0,   0, 0, 0, 0, 0,  0, 0, 0, 0,  0,  // resolution, colours
                                  255, 0,   0,  0, 0, 255, 0, 0};                           // blue, red, padding
    // The 62 bytes are 54 of headers plus one row: two pixels of 3 bytes make 6, padded to 8
    // because BMP rows end on a multiple of 4. Being static, they stay valid for the whole
    // registration.
    static const ModuleResource icon{RESOURCE_TYPE_ICON, 104, sizeof(file), file};
    HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterModuleResources(program, &icon, 1));
    HWND window = CreateEngineStyleWindow("Skyvorn icon test", 320, 240, true);
    ASSERT_NE(window, nullptr);
    HICON loaded = LoadIconA(program, MAKEINTRESOURCEA(104));
    ASSERT_NE(loaded, nullptr);
    // Both sizes get the same icon, so the expected property is the same whichever of them the X
    // window ends up with.
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(loaded));
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(loaded));
    windowtest::Pump();
    const std::string id = XWindowId("Skyvorn icon test");
    ASSERT_FALSE(id.empty());
    std::string property;
    PumpUntil([&] {
        // The format 32c prints unsigned decimal words: opaque blue 0xFF0000FF reads 4278190335
        // and opaque red 0xFFFF0000 reads 4294901760. The 24-bit file has no alpha, so full
        // opacity is expected.
        property = RunCommand("xprop -notype -id " + id + " 32c _NET_WM_ICON");
        return property.find("= 2, 1,") != std::string::npos;
    });
    // Width, height, then the pixels as ARGB words.
    EXPECT_NE(property.find("= 2, 1, 4278190335, 4294901760"), std::string::npos) << property;
    UnregisterModuleResources(program);
}

TEST_F(RealWindow, FocusInAndOutProduceActivationMessages) {
    HWND first = CreateEngineStyleWindow("Skyvorn focus one", 320, 240, true);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return win32internal::IsWindowFocused(first); }));
    ASSERT_FALSE(g_Activations.empty());
    EXPECT_EQ(g_Activations.back(), WA_ACTIVE);

    HWND second = CreateEngineStyleWindow("Skyvorn focus two", 320, 240, false);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return win32internal::IsWindowFocused(second); }));
    EXPECT_FALSE(win32internal::IsWindowFocused(first));
    // Marked once the second window has the focus, so activations from creating the windows stay
    // out of the comparison. With 3 entries so far, the switch back is judged by entries 3 and 4.
    std::size_t before = g_Activations.size();
    SetForegroundWindow(first);
    ASSERT_TRUE(PumpUntil([&] { return win32internal::IsWindowFocused(first); }));
    std::vector<WPARAM> changes(g_Activations.begin() + static_cast<long>(before), g_Activations.end());
    // The window losing the focus must hear of it before the other gains it, and a repeated
    // message fails the comparison too.
    std::vector<WPARAM> expected = {WA_INACTIVE, WA_ACTIVE};
    EXPECT_EQ(changes, expected);
}

TEST_F(RealWindow, ClosingTheWindowEndsTheMessageLoop) {
    HWND window = CreateEngineStyleWindow("Skyvorn close test", 320, 240, true);
    ASSERT_NE(window, nullptr);
    PumpUntil([&] { return win32internal::IsWindowFocused(window); });
    Win32TestClose(window);  // through SDL's queue, as the window manager's close arrives
    bool ended = false;
    // A plain engine-style loop, limited to 300 passes of at least 5 ms. It ends when the window
    // is gone, since EngineLikeProc posts no quit message on destruction.
    for (int pass = 0; pass < 300 && !ended; ++pass) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        ended = !IsWindow(window);
        Sleep(5);
    }
    EXPECT_TRUE(ended);
    EXPECT_EQ(g_Closes, 1);
    // A quit message ends a loop as well.
    PostQuitMessage(0);
    MSG msg;
    // The loop above has drained the queue, so the quit message must come first. Removing it also
    // keeps it from a later test's pump.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
}

TEST_F(RealWindow, AnInterruptAsksEveryWindowToClose) {
    HWND window = CreateEngineStyleWindow("Skyvorn interrupt test", 320, 240, true);
    ASSERT_NE(window, nullptr);
    PumpUntil([&] { return win32internal::IsWindowFocused(window); });
    // Needs SDL's signal handler, in place once SDL is running for the window; by default the
    // signal would end the test process.
    std::raise(SIGINT);  // SDL turns it into its quit event
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(window); }));
    EXPECT_EQ(g_Closes, 1);
}

TEST_F(RealWindow, TypedKeysAndMouseInputArriveAsDirectInputRecords) {
    HWND window = CreateEngineStyleWindow("Skyvorn input test", 640, 480, true);
    ASSERT_NE(window, nullptr);
    // Asserted here, unlike in the size test: both devices are acquired for the foreground only,
    // and the typed keys go to the focused window.
    ASSERT_TRUE(PumpUntil([&] { return win32internal::IsWindowFocused(window); }));

    void* object = nullptr;
    ASSERT_EQ(DirectInput8Create(GetModuleHandleA(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8A, &object, nullptr),
              DI_OK);
    auto* input = static_cast<IDirectInput8A*>(object);
    IDirectInputDevice8A* keyboard = nullptr;
    IDirectInputDevice8A* mouse = nullptr;
    ASSERT_EQ(input->CreateDevice(GUID_SysKeyboard, &keyboard, nullptr), DI_OK);
    ASSERT_EQ(input->CreateDevice(GUID_SysMouse, &mouse, nullptr), DI_OK);
    DIPROPDWORD property{};
    property.diph = {sizeof(DIPROPDWORD), sizeof(DIPROPHEADER), 0, DIPH_DEVICE};
    // A device starts with no buffer and then keeps no records to read. The size has to be set
    // before Acquire and matches the 64 records read in each pass below.
    property.dwData = 64;
    for (IDirectInputDevice8A* device : {keyboard, mouse}) {
        ASSERT_EQ(device->SetProperty(DIPROP_BUFFERSIZE, &property.diph), DI_OK);
    }
    // The format decides what dwOfs means in a record: DIK codes for the keyboard and DIMOFS
    // offsets for the mouse. It too must precede Acquire.
    ASSERT_EQ(keyboard->SetDataFormat(&c_dfDIKeyboard), DI_OK);
    ASSERT_EQ(mouse->SetDataFormat(&c_dfDIMouse), DI_OK);
    ASSERT_EQ(keyboard->SetCooperativeLevel(window, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND | DISCL_NOWINKEY), DI_OK);
    ASSERT_EQ(mouse->SetCooperativeLevel(window, DISCL_EXCLUSIVE | DISCL_FOREGROUND), DI_OK);
    ASSERT_EQ(keyboard->Acquire(), DI_OK);
    ASSERT_EQ(mouse->Acquire(), DI_OK);
    windowtest::Pump();

    std::string id = XWindowId("Skyvorn input test");
    ASSERT_FALSE(id.empty());
    // The middle of the 640 x 480 window, so the small relative movement and the clicks stay
    // inside it.
    RunCommand("xdotool mousemove --window " + id + " 320 240");
    Sleep(50);  // let the pointer settle before the relative movement
    windowtest::Pump();
    RunCommand("xdotool key --delay 20 space Up x");
    // The double dash ends the options, otherwise -7 would be read as one.
    RunCommand("xdotool mousemove_relative -- 15 -7");
    RunCommand("xdotool click 1");
    // X reports one wheel step upwards as a click of button 4; it should arrive as +120 on the Z
    // axis.
    RunCommand("xdotool click 4");

    std::vector<DIDEVICEOBJECTDATA> keys, buttons;
    bool movedX = false, movedY = false, wheel = false;
    // Input may trickle in over several passes, so the results add up across them. Reading with
    // flags 0 takes the records out of the buffer, and none is counted twice.
    PumpUntil([&] {
        DIDEVICEOBJECTDATA records[64];
        DWORD count = 64;
        if (SUCCEEDED(keyboard->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0))) {
            keys.insert(keys.end(), records, records + count);
        }
        // The call replaced the capacity with the number of records read, so it is set again for
        // the mouse.
        count = 64;
        if (SUCCEEDED(mouse->GetDeviceData(sizeof(DIDEVICEOBJECTDATA), records, &count, 0))) {
            for (DWORD i = 0; i < count; ++i) {
                movedX |= records[i].dwOfs == DIMOFS_X;
                movedY |= records[i].dwOfs == DIMOFS_Y;
                // The data field is unsigned while wheel steps are signed, hence the cast; a step
                // downwards would be -120.
                wheel |= records[i].dwOfs == DIMOFS_Z && static_cast<LONG>(records[i].dwData) == 120;
                if (records[i].dwOfs == DIMOFS_BUTTON0) {
                    buttons.push_back(records[i]);
                }
            }
        }
        // Three keys and one button, each with a press and a release, make 6 and 2 records.
        return keys.size() >= 6 && buttons.size() >= 2 && wheel && movedX && movedY;
    });
    // Stops the test here if records are missing, since the loop below indexes the first six.
    ASSERT_GE(keys.size(), 6u);
    // The high bit 0x80 marks a press and 0 a release, and each key must be released before the
    // next is pressed.
    struct Expected {
        DWORD key;
        DWORD data;
    } expected[] = {{DIK_SPACE, 0x80}, {DIK_SPACE, 0}, {DIK_UP, 0x80}, {DIK_UP, 0}, {DIK_X, 0x80}, {DIK_X, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(keys[i].dwOfs, expected[i].key) << i;
        EXPECT_EQ(keys[i].dwData, expected[i].data) << i;
    }
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0].dwData, 0x80u);
    EXPECT_EQ(buttons[1].dwData, 0u);
    EXPECT_TRUE(wheel);
    EXPECT_TRUE(movedX);
    EXPECT_TRUE(movedY);

    // The devices are let go before TearDown destroys the window they were tied to.
    keyboard->Unacquire();
    mouse->Unacquire();
    keyboard->Release();
    mouse->Release();
    input->Release();
}

}  // namespace
