// The GTK dialogs on a real X display, driven by xdotool as a user would: a file chosen in the
// open dialog, an item chosen from a pop-up menu, a bitmap put on the clipboard.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "engine/diag/ToolDialogs.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/gdi/Gdi.h"

extern char** environ;

namespace {

// Runs xdotool with the arguments; true when it exits with 0. Its output (window ids, one a line)
// goes to `output` when given, else nowhere.
bool XdoTool(std::vector<std::string> args, std::string* output = nullptr) {
    args.insert(args.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeEnds[2] = {-1, -1};
    if (output && pipe(pipeEnds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (output) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    }
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xdotool", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        close(pipeEnds[1]);
        output->clear();
        char block[256];
        ssize_t n = 0;
        while (spawned == 0 && (n = read(pipeEnds[0], block, sizeof(block))) > 0) output->append(block, n);
        close(pipeEnds[0]);
    }
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Polls `done` every 50 ms until it holds or `seconds` have passed; true when it held.
template <typename Condition>
bool WaitFor(Condition done, double seconds = 20.0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

bool WindowShown(const char* title) { return XdoTool({"search", "--onlyvisible", "--name", title}); }

// Presses `key` in the focused dialog titled `title` until the dialog has closed. A dialog that
// is not ready for the key yet (the file chooser selects its file once the folder has loaded)
// ignores it, so the key is sent again after a pause.
bool PressUntilClosed(const char* title, const char* key) {
    if (!XdoTool({"search", "--sync", "--onlyvisible", "--name", title, "windowfocus", "--sync"})) return false;
    return WaitFor([&] {
        if (!WindowShown(title)) return true;
        XdoTool({"key", key});
        return WaitFor([&] { return !WindowShown(title); }, 0.5);
    });
}

// The number of this process's windows that are shown.
int ShownWindowsOfThisProcess() {
    std::string ids;
    XdoTool({"search", "--onlyvisible", "--pid", std::to_string(getpid())}, &ids);
    int lines = 0;
    for (char c : ids) lines += c == '\n';
    return lines;
}

class GtkDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X display";
        // Keep the file chooser's settings in memory: no session bus in the test.
        setenv("GSETTINGS_BACKEND", "memory", 1);
        ASSERT_FALSE(DialogsUsingTestBackend());
    }
};

TEST_F(GtkDialogs, OpenDialogReturnsTheFileConfirmed) {
    const std::string folder = ::testing::TempDir();
    const std::string path = folder + "gtk_dialog_choice.gly";
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The dialog opens with the file selected; the user confirms with the Open button's key.
    auto user = std::async(std::launch::async, [&] { return PressUntilClosed("Pick a font", "alt+o"); });
    char file[512] = {};
    std::snprintf(file, sizeof(file), "%s", path.c_str());
    OPENFILENAMEA dialog{};
    dialog.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
    dialog.lpstrFilter = "Fonts\0*.gly\0All files\0*\0\0";
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof(file);
    dialog.lpstrInitialDir = folder.c_str();
    dialog.lpstrTitle = "Pick a font";
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    const BOOL chosen = GetOpenFileNameA(&dialog);
    EXPECT_TRUE(user.get());
    EXPECT_TRUE(chosen);
    EXPECT_EQ(std::string(file), path);
    EXPECT_EQ(std::string(file + dialog.nFileOffset), "gtk_dialog_choice.gly");
    EXPECT_EQ(std::string(file + dialog.nFileExtension), "gly");
    std::remove(path.c_str());
}

TEST_F(GtkDialogs, EscapeCancelsTheSaveDialog) {
    auto user = std::async(std::launch::async, [&] { return PressUntilClosed("Save the font", "Escape"); });
    FileDialog dialog(nullptr);
    EXPECT_FALSE(dialog.ShowSave("Save the font", "Fonts\0*.gly\0\0", "gly"));
    EXPECT_TRUE(user.get());
}

TEST_F(GtkDialogs, PopupMenuReturnsTheItemChosenWithTheKeyboard) {
    // The menu is up once both the window that anchors it and the menu's own are shown.
    auto user = std::async(std::launch::async, [&] {
        if (!WaitFor([] { return ShownWindowsOfThisProcess() >= 2; })) return false;
        return XdoTool({"key", "Down"}) && XdoTool({"key", "Down"}) && XdoTool({"key", "Return"});
    });
    const std::int32_t chosen = ShowPopupMenu(nullptr, 200, 150, 3, "First", "Second", "Third");
    EXPECT_TRUE(user.get());
    EXPECT_EQ(chosen, 2);
}

TEST_F(GtkDialogs, ClipboardTakesABitmap) {
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 16, 8);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_FALSE(OpenClipboard(nullptr));  // already open
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, bitmap), nullptr);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), nullptr);  // closed
    DeleteObject(bitmap);
    ReleaseDC(nullptr, screen);
}

}  // namespace
