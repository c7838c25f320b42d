// Template dialogs shown by GTK on a real X display, driven by xdotool as a user would: a form
// saved with Return after a check box click, a picture window that lights a button under the
// mouse and ends on a click, and Escape reaching GetAsyncKeyState.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialogs/DialogBox.h"
#include "platform/dialogs/Dialogs.h"

// Each test starts a std::async task that plays the user through xdotool processes, then calls
// DialogBoxParamA on its own thread, which stays there until a dialog procedure calls EndDialog.
// The task must start first because that call blocks. The procedures record what they observed in
// g_Seen, and the test reads it once the dialog has ended, together with the dialog's result and
// the task's own success. SetUp resets g_Seen and registers both templates under the handle from
// Module().
extern char** environ;

namespace {

// True only when xdotool started, exited normally and returned 0. argv points into the strings of
// args, so args must not change once argv is filled.
bool XdoTool(std::vector<std::string> args) {
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp returns an error number and leaves no child on failure, so waitpid is reached
    // only with a real pid.
    const int spawned = posix_spawnp(&pid, "xdotool", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Shown(const char* title) { return XdoTool({"search", "--onlyvisible", "--name", title}); }

// Repeats act every 200 ms until the window titled title is gone (20 s at most).
template <typename Act>
bool UntilClosed(const char* title, Act act) {
    // Waits for the window to appear and gives it the focus, since the keys act sends go to the
    // focused window. The 20 s start counting only after this.
    if (!XdoTool({"search", "--sync", "--onlyvisible", "--name", title, "windowfocus", "--sync"})) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (Shown(title)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The result is ignored: an input sent too early, or just as the window closes, is covered
        // by the next look at Shown.
        act();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

// Only the address matters, as a module handle unique within the process.
char g_ModuleTag;
HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(&g_ModuleTag); }

const DialogControlTemplate kFormControls[] = {
    {DialogControlKind::ComboBox, 1001, nullptr, 7, 5, 100, 120},
    {DialogControlKind::CheckBox, 1004, "Fullscreen mode", 7, 25, 80, 10},
    {DialogControlKind::DefPushButton, IDOK, "Save", 170, 60, 50, 14},
};
const DialogTemplate kForm = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                              "Skyvorn form test",
                              0,
                              0,
                              231,
                              83,
                              "MS Shell Dlg",
                              8,
                              kFormControls,
                              3};
// PictureProc replaces the size and the empty title in WM_INITDIALOG; the tests search for the
// title set there.
const DialogTemplate kPicture = {WS_POPUP | WS_SYSMENU | DS_CENTER, "", 0, 0, 100, 100, nullptr, 0, nullptr, 0};

// The starting values differ from what the form test expects (false and 1), so a save that never
// ran cannot pass.
struct Seen {
    bool savedChecked = true;
    int savedLine = -2;
    int litMoves = 0;
    bool escapeSeen = false;
} g_Seen;

INT_PTR FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        for (const char* line : {"800 x 600 x 16", "1024 x 768 x 32"}) {
            SendDlgItemMessageA(dialog, 1001, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
        }
        // The index counts from 0, so this picks the second line; the test expects the same 1 back
        // on saving.
        SendDlgItemMessageA(dialog, 1001, CB_SETCURSEL, 1, 0);
        // Starts checked, so the saved state is unchecked only if the click arrived.
        SendDlgItemMessageA(dialog, 1004, BM_SETCHECK, BST_CHECKED, 0);
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
        g_Seen.savedChecked = SendDlgItemMessageA(dialog, 1004, BM_GETCHECK, 0, 0) == BST_CHECKED;
        g_Seen.savedLine = static_cast<int>(SendDlgItemMessageA(dialog, 1001, CB_GETCURSEL, 0, 0));
        // Ends the dialog after both controls are read, while they still exist.
        EndDialog(dialog, 5);
    }
    return 0;
}

// 300 x 300, black; the square 100-199 turns white under the mouse; a click in it ends with 1.
INT_PTR PictureProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    // The coordinates mean something only for mouse messages; the other cases don't use them.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    const bool inside = x >= 100 && x < 200 && y >= 100 && y < 200;
    switch (message) {
    case WM_INITDIALOG:
        MoveWindow(dialog, 200, 200, 300, 300, FALSE);
        SetWindowTextA(dialog, "Skyvorn picture test");
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(dialog, &paint);
        HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
        FillRect(dc, &paint.rcPaint, black);
        DeleteObject(black);
        EndPaint(dialog, &paint);
        break;
    }
    case WM_MOUSEMOVE: {
        HDC dc = GetDC(dialog);
        HBRUSH brush = CreateSolidBrush(inside ? RGB(255, 255, 255) : RGB(0, 0, 0));
        RECT square{100, 100, 200, 200};
        FillRect(dc, &square, brush);
        DeleteObject(brush);
        // Counts a move only when the square's middle reads back white, so the fill must have
        // reached the dialog's surface.
        if (inside && GetPixel(dc, 150, 150) == RGB(255, 255, 255)) ++g_Seen.litMoves;
        ReleaseDC(dialog, dc);
        break;
    }
    case WM_LBUTTONDOWN:
        if (inside) EndDialog(dialog, 1);
        break;
    case WM_CLOSE:
        // 7 is a result no test expects, so closing the window by other means shows up as a
        // failure.
        EndDialog(dialog, 7);
        return 0;
    default:
        break;
    }
    // Bit 0 reports a press since the previous query, so a key already released again still
    // counts. Cases that break get here; WM_INITDIALOG and WM_CLOSE have returned.
    if (message != WM_INITDIALOG && (GetAsyncKeyState(VK_ESCAPE) & 1)) {
        g_Seen.escapeSeen = true;
        EndDialog(dialog, 0);
    }
    return 0;
}

class GtkDialogBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        // g_Seen outlives each test, so results of an earlier one must be cleared.
        g_Seen = Seen{};
        RegisterDialogTemplate(Module(), 1, &kForm);
        RegisterDialogTemplate(Module(), 2, &kPicture);
    }
};

TEST_F(GtkDialogBoxes, FormSavesWithReturnAfterTheCheckBoxIsClicked) {
    auto user = std::async(std::launch::async, [] {
        if (!XdoTool({"search", "--sync", "--onlyvisible", "--name", "Skyvorn form test", "windowfocus", "--sync"})) {
            return false;
        }
        // The check box lies at dialog units (7, 25): pixels (10, 40) of the client area.
        XdoTool({"search", "--onlyvisible", "--name", "Skyvorn form test", "mousemove", "--window", "%1", "20", "46",
                 "click", "1"});
        // xdotool returns once the click is sent; the pause lets the dialog handle it before
        // Return saves the form.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return UntilClosed("Skyvorn form test", [] { XdoTool({"key", "Return"}); });
    });
    EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(1), nullptr, FormProc, 0), 5);
    EXPECT_TRUE(user.get());
    EXPECT_FALSE(g_Seen.savedChecked);
    EXPECT_EQ(g_Seen.savedLine, 1);
}

TEST_F(GtkDialogBoxes, PictureLightsUnderTheMouseAndEndsOnAClick) {
    auto user = std::async(std::launch::async, [] {
        if (!XdoTool(
                {"search", "--sync", "--onlyvisible", "--name", "Skyvorn picture test", "windowfocus", "--sync"})) {
            return false;
        }
        // Each round ends at (145, 145), inside the square, so it both lights the square and
        // clicks in it.
        return UntilClosed("Skyvorn picture test", [] {
            XdoTool({"search", "--onlyvisible", "--name", "Skyvorn picture test", "mousemove", "--window", "%1", "140",
                     "140", "mousemove_relative", "5", "5", "click", "1"});
        });
    });
    EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(2), nullptr, PictureProc, 0), 1);
    EXPECT_TRUE(user.get());
    EXPECT_GE(g_Seen.litMoves, 1);
}

TEST_F(GtkDialogBoxes, EscapeReachesTheKeyStateOfTheFocusedDialog) {
    auto escape = std::async(std::launch::async, [] {
        return UntilClosed("Skyvorn picture test", [] { XdoTool({"key", "Escape"}); });
    });
    EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(2), nullptr, PictureProc, 0), 0);
    EXPECT_TRUE(escape.get());
    // Shows that the result 0 came from the key check in PictureProc.
    EXPECT_TRUE(g_Seen.escapeSeen);
}

}  // namespace
