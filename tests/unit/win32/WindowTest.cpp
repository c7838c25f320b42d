// The window layer's state logic on the headless window system: creation and the client-size
// resize, activation, close and destroy, the message queue, the key state, display modes,
// metrics and message boxes.
#include "platform/win32/Win32Resources.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "platform/win32/WindowBackend.h"
#include "tests/unit/win32/EngineWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One message as the window procedure received it. The lParam is not kept.
struct Seen {
    HWND window;
    UINT message;
    WPARAM wParam;
};
// Global because a window procedure is a plain function with no place for a pointer to the test.
// SetUp empties it, so that a test counts only its own messages.
std::vector<Seen> g_Seen;

// Records before handling, so messages that the default procedure sends in turn, such as
// WM_DESTROY during WM_CLOSE, follow the one that caused them.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_Seen.push_back({window, message, wParam});
    if (message == WM_CREATE) {
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// Answering WM_CREATE with -1 makes the creation fail, so CreateWindowExA returns null for this
// class.
LRESULT RefusingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return message == WM_CREATE ? -1 : DefWindowProcA(window, message, wParam, lParam);
}

int Count(UINT message) {
    int n = 0;
    for (const Seen& s : g_Seen) {
        // The comparison adds 1 for a match and 0 otherwise.
        n += s.message == message;
    }
    return n;
}

// Lists the activation states in order of arrival. The high word of wParam carries the minimised
// flag, so LOWORD is needed before comparing with WA_ACTIVE and WA_INACTIVE.
std::vector<WPARAM> ActivationStates() {
    std::vector<WPARAM> states;
    for (const Seen& s : g_Seen) {
        if (s.message == WM_ACTIVATE) {
            states.push_back(LOWORD(s.wParam));
        }
    }
    return states;
}

using windowtest::Pump;

// The headless mode and the two window classes are set up once for the suite, because a class name
// can be registered only once. Each test then starts with a known screen and frame and an empty
// record, and windows it leaves open are destroyed afterwards.
class HeadlessWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        Win32UseHeadlessWindows(true);
        ASSERT_NE(windowtest::RegisterEngineClass(&RecordingProc), 0);
        ASSERT_NE(windowtest::RegisterEngineClass(&RefusingProc, "Refusing"), 0);
    }

    void SetUp() override {
        Win32TestSetScreen(1920, 1200);
        // The order is left, top, right, bottom: 16 pixels are added to the width and 39 to the
        // height.
        Win32TestSetFrame(8, 31, 8, 8);
        // Drains leftovers from an earlier test first. Clearing the record before the pump would
        // let them count for this test.
        Pump();
        g_Seen.clear();
    }

    void TearDown() override {
        for (HWND window : windows) {
            // Some tests destroy their windows themselves, so the list can hold handles that are
            // no longer windows.
            if (IsWindow(window)) {
                DestroyWindow(window);
            }
        }
        Pump();
    }

    // Remembers the window for TearDown. A failed creation returns null and is not listed.
    HWND CreateLikeTheEngine(int width, int height, bool fixedSize) {
        HWND window = windowtest::CreateEngineStyleWindow("Test", width, height, fixedSize);
        if (window) {
            windows.push_back(window);
        }
        return window;
    }

    std::vector<HWND> windows;
};

TEST_F(HeadlessWindows, EngineResizeGivesTheExactClientSize) {
    struct Case {
        int frame[4];
        int width, height;
        bool fixedSize;
    } cases[] = {
        {{8, 31, 8, 8}, 1024, 768, true},
        {{8, 31, 8, 8}, 1024, 768, false},
        {{0, 0, 0, 0}, 1024, 768, true},
        {{3, 20, 5, 2}, 800, 600, true},
    };
    for (const Case& c : cases) {
        Win32TestSetFrame(c.frame[0], c.frame[1], c.frame[2], c.frame[3]);
        HWND window = CreateLikeTheEngine(c.width, c.height, c.fixedSize);
        ASSERT_NE(window, nullptr);
        RECT client, outer;
        ASSERT_TRUE(GetClientRect(window, &client));
        ASSERT_TRUE(GetWindowRect(window, &outer));
        EXPECT_EQ(client.left, 0);
        EXPECT_EQ(client.top, 0);
        EXPECT_EQ(client.right, c.width);
        EXPECT_EQ(client.bottom, c.height);
        // With the first frame a 1024 x 768 client area needs an outer window of 1040 x 807. The
        // uneven last frame gives 808 x 622 for 800 x 600, which would expose mixed-up sides.
        EXPECT_EQ(outer.right - outer.left, c.width + c.frame[0] + c.frame[2]);
        EXPECT_EQ(outer.bottom - outer.top, c.height + c.frame[1] + c.frame[3]);
        // The position stays where the centring put it.
        EXPECT_EQ(outer.left, (1920 - c.width) / 2);
        // The centring uses the client size, not the outer one: 1024 x 768 on the 1920 x 1200
        // screen starts at 448, 216.
        EXPECT_EQ(outer.top, (1200 - c.height) / 2);
        DestroyWindow(window);
    }
}

TEST_F(HeadlessWindows, CreateSendsWmCreateBeforeReturning) {
    // No Pump follows before the checks, so WM_CREATE can only have been recorded during the call
    // itself.
    HWND window =
        CreateWindowExA(0, "VRK Engine WND Class", "T", WS_SYSMENU, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Made without the fixture's helper, so it has to be listed by hand for TearDown.
    windows.push_back(window);
    ASSERT_FALSE(g_Seen.empty());
    EXPECT_EQ(g_Seen.front().message, WM_CREATE);
    EXPECT_EQ(g_Seen.front().window, window);
    EXPECT_EQ(CreateWindowExA(0, "Refusing", "T", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateWindowExA(0, "No such class", "T", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(HeadlessWindows, IconsSentBigThenSmallAreKeptByTheDefaultProcedure) {
    // A 1 x 1 BMP file as the program's icon 104.
    static const BYTE file[] = {'B', 'M', 58, 0, 0, 0, 0, 0,  0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 1, 0, 0,
                                0,   1,   0,  0, 0, 1, 0, 24, 0, 0, 0,  0, 0, 4, 0,  0, 0, 0, 0, 0, 0,
                                0,   0,   0,  0, 0, 0, 0, 0,  0, 0, 0,  0, 0, 0, 0,  0, 9, 8, 7, 0};
    // The entry only points to the bytes. Both are static, so they stay in place however long the
    // registration lasts.
    static const ModuleResource icon{RESOURCE_TYPE_ICON, 104, sizeof(file), file};
    HMODULE program = GetModuleHandleA(nullptr);
    ASSERT_TRUE(RegisterModuleResources(program, &icon, 1));
    HICON big = LoadIconA(program, MAKEINTRESOURCEA(104));
    HICON small = LoadIconA(program, MAKEINTRESOURCEA(104));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big, small);  // a shared icon: one handle per module and id
    // No resource was registered under 103, so the lookup gives null instead of another icon.
    EXPECT_EQ(LoadIconA(program, MAKEINTRESOURCEA(103)), nullptr);
    const BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(Win32IconBitmapFile(big, &data, &size));
    // The size covers the whole BMP file with its headers, not just the pixels.
    EXPECT_EQ(size, sizeof(file));

    HWND window = CreateLikeTheEngine(320, 240, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Win32TestWindowIcon(window, ICON_BIG), nullptr);
    // WM_SETICON answers with the icon held before. There was none, so the first call for each
    // size gives 0. RecordingProc passes the message on, and DefWindowProcA stores the icon.
    EXPECT_EQ(SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big)), 0);
    EXPECT_EQ(SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small)), 0);
    EXPECT_EQ(Win32TestWindowIcon(window, ICON_BIG), big);
    EXPECT_EQ(Win32TestWindowIcon(window, ICON_SMALL), small);
    EXPECT_EQ(Win32TestWindowIconChanges(window), 2);
    // Replacing an icon answers with the one it replaced.
    EXPECT_EQ(SendMessageA(window, WM_SETICON, ICON_BIG, 0), reinterpret_cast<LRESULT>(big));
    // Takes the icon away again, since the program module is shared with the other tests.
    UnregisterModuleResources(program);
}

TEST_F(HeadlessWindows, EnableWindowReportsTheEarlierState) {
    HWND window = CreateLikeTheEngine(320, 240, true);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowEnabled(window));
    // The return value is not a success flag: it tells whether the window was disabled before the
    // call.
    EXPECT_FALSE(EnableWindow(window, FALSE));  // was enabled
    EXPECT_FALSE(IsWindowEnabled(window));
    EXPECT_TRUE(EnableWindow(window, TRUE));  // was disabled
    EXPECT_TRUE(IsWindowEnabled(window));
    EXPECT_FALSE(IsWindowEnabled(nullptr));
}

TEST_F(HeadlessWindows, RegisteringAClassTwiceFails) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &RecordingProc;
    wc.lpszClassName = "VRK Engine WND Class";
    // SetUpTestSuite has already registered this name, so the second attempt returns 0.
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    // The name is changed to an unused one, so that the wrong structure size is the only reason
    // left to fail.
    wc.cbSize = 12;
    wc.lpszClassName = "Other";
    EXPECT_EQ(RegisterClassExA(&wc), 0);
}

TEST_F(HeadlessWindows, FocusInAndOutProduceActivationMessages) {
    HWND window = CreateLikeTheEngine(640, 480, true);
    ASSERT_NE(window, nullptr);
    // Creating the window does not focus it yet. The change takes effect when the queue is pumped.
    EXPECT_FALSE(win32internal::IsWindowFocused(window));
    Pump();  // showing the window activates it
    EXPECT_TRUE(win32internal::IsWindowFocused(window));
    Win32TestFocus(window, false);
    Pump();
    EXPECT_FALSE(win32internal::IsWindowFocused(window));
    Win32TestFocus(window, false);  // no change, no message
    Win32TestFocus(window, true);
    Pump();
    // One entry each for showing, losing and regaining the focus. The repeated loss in between
    // adds none.
    std::vector<WPARAM> expected = {WA_ACTIVE, WA_INACTIVE, WA_ACTIVE};
    EXPECT_EQ(ActivationStates(), expected);
    EXPECT_EQ(GetFocus(), window);
}

TEST_F(HeadlessWindows, CloseDestroysThroughTheDefaultProcedure) {
    HWND window = CreateLikeTheEngine(640, 480, true);
    Pump();
    // The close request reaches the procedure as WM_CLOSE. DefWindowProcA answers by destroying
    // the window, which brings WM_DESTROY.
    Win32TestClose(window);
    Pump();
    EXPECT_EQ(Count(WM_CLOSE), 1);
    EXPECT_EQ(Count(WM_DESTROY), 1);
    EXPECT_FALSE(IsWindow(window));
    RECT rect;
    // Calls with the stale handle must fail, not return the last known state.
    EXPECT_FALSE(GetClientRect(window, &rect));
    EXPECT_FALSE(win32internal::IsWindowFocused(window));
}

TEST_F(HeadlessWindows, QuitMessageKeepsItsPlaceInTheQueue) {
    HWND window = CreateLikeTheEngine(320, 240, true);
    Pump();
    PostMessageA(window, WM_USER, 1, 0);
    // Posted between two user messages, so the reads below must give 1, then the quit, then 2. The
    // exit code 3 travels in wParam.
    PostQuitMessage(3);
    PostMessageA(window, WM_USER, 2, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(msg.wParam, 1u);
    // PM_NOREMOVE leaves the message in the queue, so the next call returns the same WM_QUIT
    // again.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 3u);
    // A quit message belongs to the thread and not to a window.
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_REMOVE));
    EXPECT_EQ(msg.wParam, 2u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // The address of msg is not a window, so the post is refused.
    EXPECT_FALSE(PostMessageA(reinterpret_cast<HWND>(&msg), WM_USER, 0, 0));
}

TEST_F(HeadlessWindows, KeysReachTheMessagesAndTheAsyncKeyState) {
    HWND window = CreateLikeTheEngine(320, 240, true);
    Pump();
    // Reading once clears a "pressed since" bit that an earlier test may have left.
    GetAsyncKeyState('A');
    Win32TestKey(window, 0x1E, true);  // A
    Pump();
    // 0x8000 says that the key is down now, 0x0001 that it was pressed since the last read.
    EXPECT_EQ(GetAsyncKeyState('A') & 0x8001, 0x8001);
    EXPECT_EQ(GetAsyncKeyState('A') & 0x8001, 0x8000);  // the "pressed since" bit is read once
    Win32TestKey(window, 0x1E, false);
    // Alt produces the WM_SYSKEY messages, so the counts below stay at one each for the A key and
    // for Alt.
    Win32TestKey(window, 0x38, true);  // left Alt
    Win32TestKey(window, 0x38, false);
    Pump();
    EXPECT_EQ(GetAsyncKeyState('A') & 0x8000, 0);
    EXPECT_EQ(Count(WM_KEYDOWN), 1);
    EXPECT_EQ(Count(WM_KEYUP), 1);
    EXPECT_EQ(Count(WM_SYSKEYDOWN), 1);
    EXPECT_EQ(Count(WM_SYSKEYUP), 1);
    // Button 0 is the left one, read back as VK_LBUTTON. It is not released by the test: the loss
    // of focus must do that.
    Win32TestMouseButton(window, 0, true);
    Pump();
    EXPECT_NE(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
    Win32TestFocus(window, false);  // losing the focus releases everything
    Pump();
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON) & 0x8000, 0);
}

TEST_F(HeadlessWindows, DisplayModesAndMetricsFromTheTestScreen) {
    // Each entry is width, height, bits per pixel and refresh rate. With two of them the valid
    // indices are 0 and 1.
    Win32TestDisplayMode modes[] = {{800, 600, 16, 60}, {640, 480, 32, 75}};
    Win32TestSetDisplayModes(modes, 2);
    Win32TestSetScreen(1280, 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1280);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1024);
    DEVMODEA mode{};
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, 1, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 640u);
    EXPECT_EQ(mode.dmPelsHeight, 480u);
    EXPECT_EQ(mode.dmBitsPerPel, 32u);
    EXPECT_EQ(mode.dmDisplayFrequency, 75u);
    EXPECT_EQ(mode.dmSize, 156);
    // The first index past the list fails, which is how a caller finds the end of the modes.
    EXPECT_FALSE(EnumDisplaySettingsA(nullptr, 2, &mode));
    // The current settings follow the test screen, 1280 wide, although no listed mode has that
    // size.
    ASSERT_TRUE(EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
}

TEST_F(HeadlessWindows, MessageBoxesAreRecordedAndAnswered) {
    // The count runs on across tests, so only the difference is checked.
    int before = Win32TestLastMessageBox().count;
    EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", MB_OK), IDOK);
    EXPECT_STREQ(Win32TestLastMessageBox().text, "text");
    EXPECT_STREQ(Win32TestLastMessageBox().caption, "caption");
    // With no answer set, a yes/no box is answered with yes.
    EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(Win32TestLastMessageBox().type, MB_YESNO | MB_ICONQUESTION);
    Win32TestSetMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "q", "c", MB_YESNO), IDNO);
    // Takes back the IDNO so that later boxes are not answered with it.
    Win32TestSetMessageBoxAnswer(0);
    EXPECT_EQ(Win32TestLastMessageBox().count, before + 3);
}

TEST_F(HeadlessWindows, MessageBoxThatCannotBeShownGoesWholeToStandardError) {
    // Longer than the test record keeps: standard error gets every character.
    const std::string text = "The archive data.vrk could not be opened: " + std::string(2000, 'x') + " end";
    ::testing::internal::CaptureStderr();
    MessageBoxA(nullptr, text.c_str(), "Skyvorn", MB_OK | MB_ICONERROR);
    // Without a caption the output line starts with "Error".
    MessageBoxA(nullptr, "second", nullptr, MB_OK);
    const std::string err = ::testing::internal::GetCapturedStderr();
    // Each box becomes one line of caption, colon and text. The comparison is exact, so anything
    // else written to standard error meanwhile fails the test.
    EXPECT_EQ(err, "Skyvorn: " + text + "\nError: second\n");
}

TEST_F(HeadlessWindows, CursorCounterAndClip) {
    // ShowCursor returns the counter after the change, so start already includes this call. The
    // two hides go to start - 2, and the two shows below return to start.
    int start = ShowCursor(TRUE);
    EXPECT_EQ(ShowCursor(FALSE), start - 1);
    EXPECT_EQ(ShowCursor(FALSE), start - 2);
    ShowCursor(TRUE);
    ShowCursor(TRUE);
    RECT clip{10, 42, 300, 200};
    EXPECT_TRUE(ClipCursor(&clip));
    RECT read{};
    GetClipCursor(&read);
    EXPECT_EQ(read.top, 42);
    EXPECT_EQ(read.right, 300);
    // A null rectangle lifts the clip, and the area read back is then the whole screen.
    ClipCursor(nullptr);
    GetClipCursor(&read);
    EXPECT_EQ(read.right, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(HeadlessWindows, MinimizeIsReportedToTheWindowAndTheBackendView) {
    HWND window = CreateLikeTheEngine(320, 240, true);
    Pump();
    ShowWindow(window, SW_MINIMIZE);
    Pump();
    EXPECT_TRUE(IsIconic(window));
    EXPECT_TRUE(win32internal::IsWindowMinimized(window));
    EXPECT_FALSE(win32internal::IsWindowFocused(window));
    // A headless window has no SDL window behind it, so callers must expect null here.
    EXPECT_EQ(win32internal::GetSdlWindow(window), nullptr);
    ShowWindow(window, SW_RESTORE);
    Pump();
    EXPECT_FALSE(IsIconic(window));
    // Restoring also gives back the focus that minimising took away.
    EXPECT_TRUE(win32internal::IsWindowFocused(window));
}

}  // namespace
