// Diagnostics on the headless window layer: the display-mode table, message boxes, the log and
// leak-report files, system queries and the block-memory routines.
#include "engine/diag/Diagnostics.h"

#include "engine/base/FastMath.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The path is cut at its last separator, so the result has no trailing slash and callers put "/"
// before the file name they append.
std::string ExecutableFolder() {
    char path[4096];
    GetModuleFileNameA(nullptr, path, sizeof(path));
    *FindLastPathSeparator(path) = 0;
    return path;
}

std::string CurrentFolder() {
    char path[4096];
    GetCurrentDirectoryA(sizeof(path), path);
    return path;
}

class Diagnostics : public ::testing::Test {
protected:
    // This runs before each test of the fixture, so the windows and message boxes the tests cause
    // go to the headless layer, where Win32TestLastMessageBox can read them back.
    void SetUp() override { Win32UseHeadlessWindows(true); }
};

// Of the five modes two survive. The 8-bit and the 320x240 entries are left out, and the two
// 800x600x16 entries differ only in their last number, so they count as one.
TEST_F(Diagnostics, DisplayModeTableFiltersDuplicatesAndSorts) {
    Win32TestDisplayMode modes[] = {
        {800, 600, 16, 60}, {640, 480, 32, 60}, {640, 480, 8, 60}, {320, 240, 32, 60}, {800, 600, 16, 75},
    };
    Win32TestSetDisplayModes(modes, 5);
    BuildDisplayModeTable();
    ASSERT_EQ(GetDisplayModeCount(), 2);
    EXPECT_EQ(GetDisplayModeWidth(0), 800);
    EXPECT_EQ(GetDisplayModeHeight(0), 600);
    EXPECT_EQ(GetDisplayModeDepth(0), 16);
    EXPECT_EQ(GetDisplayModeWidth(1), 640);
    EXPECT_EQ(GetDisplayModeDepth(1), 32);
    EXPECT_TRUE(HasDisplayMode(640, 480, 32));
    EXPECT_FALSE(HasDisplayMode(640, 480, 16));
    EXPECT_FALSE(HasDisplayMode(640, 480, 8));
    // Outside the table every field reads 0.
    EXPECT_EQ(GetDisplayModeWidth(2), 0);
    EXPECT_EQ(GetDisplayModeDepth(1000), 0);

    Win32TestDisplayMode more[] = {
        {1024, 768, 16, 60}, {1280, 720, 32, 60}, {1024, 768, 32, 60}, {1280, 1024, 32, 60}, {1024, 600, 32, 60},
    };
    Win32TestSetDisplayModes(more, 5);
    BuildDisplayModeTable();  // the table is rebuilt, not extended
    ASSERT_EQ(GetDisplayModeCount(), 5);
    // Larger widths come first, then larger heights, then greater depths. So 1280x720 precedes
    // 1024x768 despite its smaller height, and 1024x768 at 32 bits precedes the same size at 16.
    int expected[5][3] = {{1280, 1024, 32}, {1280, 720, 32}, {1024, 768, 32}, {1024, 768, 16}, {1024, 600, 32}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(GetDisplayModeWidth(i), expected[i][0]) << i;
        EXPECT_EQ(GetDisplayModeHeight(i), expected[i][1]) << i;
        EXPECT_EQ(GetDisplayModeDepth(i), expected[i][2]) << i;
    }
}

// Width decides before height, and height before depth: 1024x768x16 precedes 1024x600x32 although
// it has fewer bits. The last case compares equal modes and must give false, because a sort needs
// a strict ordering in which nothing precedes itself.
TEST_F(Diagnostics, CompareDisplayModesOrder) {
    struct Case {
        DisplayMode a, b;
        bool before;
    } cases[] = {
        {{1024, 768, 16}, {800, 600, 32}, true},   {{800, 600, 32}, {1024, 768, 16}, false},
        {{1024, 768, 16}, {1024, 600, 32}, true},  {{1024, 768, 32}, {1024, 768, 16}, true},
        {{1024, 768, 32}, {1024, 768, 32}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CompareDisplayModes(c.a, c.b), c.before) << c.a.width << "x" << c.a.height << "x" << c.a.bitsPerPixel;
    }
}

TEST_F(Diagnostics, InitSystemEntersTheProgramFolderAndFillsTheTables) {
    std::string before = CurrentFolder();
    // Leaving for "/" first means the folder check below shows a real move, even if the test was
    // started in the program folder.
    ASSERT_EQ(chdir("/"), 0);
    InitSystem();
    EXPECT_EQ(CurrentFolder(), ExecutableFolder());
    // Entry 64 holds the sine's peak, a quarter turn, which fits a table of 256 steps to the full
    // turn.
    EXPECT_NEAR(g_SineTable[64], 1.0f, 1e-6f);
    EXPECT_GT(GetDisplayModeCount(), 0);
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST_F(Diagnostics, ShowMessageFormatsIntoAtMost1023Characters) {
    ShowMessage(nullptr, MB_ICONERROR, "VRK Error", "%s %d", "value", 42);
    EXPECT_STREQ(Win32TestLastMessageBox().text, "value 42");
    EXPECT_STREQ(Win32TestLastMessageBox().caption, "VRK Error");
    EXPECT_EQ(Win32TestLastMessageBox().type, MB_ICONERROR);
    // The text is far longer than the limit, so the result is cut: 1023 characters and the
    // terminator make 1024 bytes.
    std::string longText(3000, 'x');
    ShowMessage(nullptr, 0, "c", "%s", longText.c_str());
    EXPECT_EQ(std::strlen(Win32TestLastMessageBox().text), 1023u);
}

// The first call shows the box, writes the heading and sets g_LeakReportWritten; the second only
// appends. The flag is global, so the test needs to start before anything else in the process has
// written a leak report.
TEST_F(Diagnostics, LeakReportStartsOnceThenAppends) {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array and
    // not a pointer to a literal.
    char folder[] = "/tmp/diag_leaks_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    std::string before = CurrentFolder();
    ASSERT_EQ(chdir(folder), 0);
    // The box count runs on across tests, so the checks compare with its value here and not with
    // fixed numbers.
    int boxes = Win32TestLastMessageBox().count;

    WriteLeakReport("block at 0x10, 12 bytes\n");
    EXPECT_EQ(Win32TestLastMessageBox().count, boxes + 1);
    EXPECT_STREQ(Win32TestLastMessageBox().caption, "VRK Message");
    EXPECT_STREQ(Win32TestLastMessageBox().text,
                 "Memory Leaks Detected in your program\nDumping to file: mem_leaks.log");
    EXPECT_EQ(g_LeakReportWritten, 1);
    WriteLeakReport("block at 0x20, 4 bytes\n");
    EXPECT_EQ(Win32TestLastMessageBox().count, boxes + 1);  // no second box

    std::string text = ReadFile("mem_leaks.log");
    // The time of writing varies, so only its shape is checked. regex_match must cover the whole
    // text, which also proves that the heading appears once and that nothing follows the second
    // block.
    std::regex expected(
        "This file was generated on: [0-2][0-9]:[0-5][0-9]:[0-5][0-9] (AM|PM)\n\n"
        "block at 0x10, 12 bytes\nblock at 0x20, 4 bytes\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;

    // The order matters: the relative name works only while this folder is current, and rmdir
    // removes only an empty folder.
    std::remove("mem_leaks.log");
    ASSERT_EQ(chdir(before.c_str()), 0);
    rmdir(folder);
}

TEST_F(Diagnostics, LogFileLinesAreFlushedBesideTheProgram) {
    std::string before = CurrentFolder();
    // Working from /tmp separates the two places: the log has to appear beside the program while
    // the current directory stays /tmp.
    ASSERT_EQ(chdir("/tmp"), 0);
    {
        LogFile log;
        ASSERT_NE(log.file, nullptr);
        EXPECT_EQ(CurrentFolder(), "/tmp");  // the current directory is restored
        log.WriteLine("frame %d", 7);
        log.WriteLineCopy("%s", "done");
        // The log is still open here, so both lines can be read only if each write has already
        // been flushed.
        EXPECT_EQ(ReadFile(ExecutableFolder() + "/log.txt"), "frame 7\ndone\n");
        log.Close();
        EXPECT_EQ(log.file, nullptr);
        // After Close the file pointer is null and a write does nothing; the comparison after the
        // block confirms that the text did not change.
        log.WriteLine("ignored once closed");
    }
    EXPECT_EQ(ReadFile(ExecutableFolder() + "/log.txt"), "frame 7\ndone\n");
    {
        LogFile again;  // a new log replaces the old one
    }
    EXPECT_EQ(ReadFile(ExecutableFolder() + "/log.txt"), "");
    ASSERT_EQ(chdir(before.c_str()), 0);
}

TEST_F(Diagnostics, FileAndLibraryTests) {
    char path[4096];
    // The running executable serves as a file that certainly exists.
    GetModuleFileNameA(nullptr, path, sizeof(path));
    EXPECT_TRUE(FileExists(path));
    EXPECT_FALSE(FileExists("/no/such/file/anywhere"));
    EXPECT_FALSE(FileExists(nullptr));
    // This is the name of glibc's maths library on Linux, so the positive case depends on such a
    // system.
    EXPECT_TRUE(CanLoadLibrary("libm.so.6"));
    EXPECT_FALSE(CanLoadLibrary("vorna_missing.dll"));
}

TEST_F(Diagnostics, MemoryQueriesAreConsistent) {
    EXPECT_GT(GetTotalPhysicalMemory(), 0u);
    EXPECT_LE(GetAvailablePhysicalMemory(), GetTotalPhysicalMemory());
    EXPECT_GT(GetTotalVirtualMemory(), GetTotalPhysicalMemory() / 1024);
    EXPECT_LE(GetAvailableVirtualMemory(), GetTotalVirtualMemory());
}

LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST_F(Diagnostics, IsKeyDownReadsTheProgramsKeyState) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &PlainProc;
    wc.lpszClassName = "DiagKeys";
    RegisterClassExA(&wc);
    HWND window = CreateWindowExA(0, "DiagKeys", "k", WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    MSG msg;
    EXPECT_FALSE(IsKeyDown(VK_ESCAPE));
    // The test key is given as a scan code, while IsKeyDown takes a virtual-key code.
    Win32TestKey(window, 0x01, true);  // Escape
    // The queue is emptied before the query because in Win32 a thread's key state follows the key
    // messages it has taken from its queue.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_TRUE(IsKeyDown(VK_ESCAPE));
    EXPECT_TRUE(IsKeyDown(VK_ESCAPE));  // held: still down on the next query
    Win32TestKey(window, 0x01, false);
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    EXPECT_FALSE(IsKeyDown(VK_ESCAPE));
    DestroyWindow(window);
}

// The 6144 bytes are three whole blocks of 2048. A size of 1000 holds no whole block, and the
// destination must then keep its old contents.
TEST_F(Diagnostics, CopyMemoryStagedCopiesWholeBlocks) {
    std::string source(6144, '\0');
    for (std::size_t i = 0; i < source.size(); ++i) {
        // The cast keeps the low byte, so the pattern runs 3, 10, 17 and wraps after 255: index 36
        // gives 255 and index 37 gives 6.
        source[i] = static_cast<char>(i * 7 + 3);
    }
    std::string destination(6144, '\0');
    CopyMemoryStaged(destination.data(), source.data(), 6144);
    EXPECT_EQ(destination, source);
    std::string untouched(4096, 'u');
    CopyMemoryStaged(untouched.data(), source.data(), 1000);  // not a multiple of 2,048: nothing
    EXPECT_EQ(untouched, std::string(4096, 'u'));
}

// The count is in units of eight bytes, each filled with the 32-bit value twice: a count of 4
// writes 32 bytes, or eight words. The last 16 bytes of the buffer keep 0xEE and would reveal a
// write past the end.
TEST_F(Diagnostics, FillMemory64WritesCountTimesEightBytes) {
    unsigned char buffer[48];
    std::memset(buffer, 0xEE, sizeof(buffer));
    FillMemory64(buffer, 0x11223344u, 4);
    for (int i = 0; i < 32; i += 4) {
        std::uint32_t word;
        std::memcpy(&word, buffer + i, 4);
        EXPECT_EQ(word, 0x11223344u) << i;
    }
    for (int i = 32; i < 48; ++i) {
        EXPECT_EQ(buffer[i], 0xEE) << i;
    }
    // The buffer is reset so that a single byte written by either refused call, the odd count or
    // the negative one, would show.
    std::memset(buffer, 0xEE, sizeof(buffer));
    FillMemory64(buffer, 1u, 3);  // odd counts are refused
    FillMemory64(buffer, 1u, -2);
    for (unsigned char b : buffer) {
        EXPECT_EQ(b, 0xEE);
    }
}

}  // namespace
