/*
 * Runs the file dialogs and the popup menu against a scripted backend: a test queues the user's
 * reply, makes the call, then checks the result and the flags, titles or menu entries that were
 * recorded. A null file name stands for cancel. The overwrite question goes through the message
 * box layer, whose answer is set separately. The GDI test needs no script; it draws into a memory
 * bitmap and reads the pixels back.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <string>

#include "engine/diag/ToolDialogs.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

namespace {

class ToolDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        Win32UseHeadlessWindows(true);
        DialogsUseTestBackend();
        // The process id in both names keeps test runs going on at the same time from sharing
        // files.
        existing = ::testing::TempDir() + "/" + std::to_string(::getpid()) + "_tool_dialog_existing.txt";
        std::FILE* f = std::fopen(existing.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
        missing = ::testing::TempDir() + "/" + std::to_string(::getpid()) + "_tool_dialog_missing.txt";
        std::remove(missing.c_str());
    }
    void TearDown() override {
        std::remove(existing.c_str());
        // The answer is held outside the fixture and would otherwise carry over into the next
        // test.
        Win32TestSetMessageBoxAnswer(0);
    }
    std::string existing;
    std::string missing;
};

TEST_F(ToolDialogs, OpenReturnsWhetherTheChosenFileExists) {
    struct Case {
        const char* reply;
        std::uint8_t multi;
        bool result;
    } cases[] = {
        {existing.c_str(), 0, true}, {missing.c_str(), 0, false}, {nullptr, 0, false}, {existing.c_str(), 1, true}};
    for (const Case& k : cases) {
        FileDialog dialog(nullptr);
        TestDialogsQueueFileName(k.reply);
        // The filter is a list of label and pattern pairs separated by null characters and closed
        // by an extra one, so it cannot be handled as an ordinary C string.
        EXPECT_EQ(dialog.ShowOpen("Open font", "Fonts\0*.gly\0\0", "gly", k.multi), k.result)
            << (k.reply ? k.reply : "cancel");
        const DWORD flags = TestDialogsRecord().fileDialogFlags.back();
        // Multiple selection adds the bit 0x200 to the flags and changes nothing else.
        EXPECT_EQ(flags, k.multi ? 0x1A00u : 0x1800u);
        EXPECT_EQ(TestDialogsRecord().fileDialogTitles.back(), "Open font");
        if (k.result) {
            EXPECT_EQ(std::string(dialog.fileName), k.reply);
        }
    }
}

TEST_F(ToolDialogs, FileDialogStartsInTheCurrentFolder) {
    FileDialog dialog(nullptr);
    char cwd[512];
    ASSERT_GT(GetCurrentDirectoryA(sizeof(cwd), cwd), 0u);
    EXPECT_STREQ(dialog.initialDirectory, cwd);
    // The record points into the dialog object itself, so a plain member-wise copy of a FileDialog
    // would still refer to the buffers of the original.
    EXPECT_EQ(dialog.record.lpstrInitialDir, dialog.initialDirectory);
    EXPECT_EQ(dialog.record.lpstrFile, dialog.fileName);
    EXPECT_EQ(dialog.record.nMaxFile, 5024u);
    EXPECT_EQ(dialog.record.lStructSize, 76u);
}

TEST_F(ToolDialogs, SaveAsksBeforeOverwriting) {
    FileDialog dialog(nullptr);
    // A new file needs no question.
    int boxes = Win32TestLastMessageBox().count;
    TestDialogsQueueFileName(missing.c_str());
    EXPECT_TRUE(dialog.ShowSave("Save", "All\0*\0\0", "txt"));
    EXPECT_EQ(Win32TestLastMessageBox().count, boxes);
    EXPECT_EQ(TestDialogsRecord().fileDialogFlags.back(), 0x800u);
    // An existing file: "no" shows the dialog again, "yes" accepts.
    Win32TestSetMessageBoxAnswer(IDNO);
    TestDialogsQueueFileName(existing.c_str());
    // Two replies are needed: the existing file raises the question, "no" opens the dialog again,
    // and the cancel ends it with false. That makes two dialogs but only one box.
    TestDialogsQueueFileName(nullptr);
    const std::size_t shown = TestDialogsRecord().fileDialogTitles.size();
    EXPECT_FALSE(dialog.ShowSave("Save", "All\0*\0\0", "txt"));
    EXPECT_EQ(TestDialogsRecord().fileDialogTitles.size(), shown + 2);
    EXPECT_EQ(Win32TestLastMessageBox().count, boxes + 1);
    EXPECT_STREQ(Win32TestLastMessageBox().caption, "Warning");
    EXPECT_STREQ(Win32TestLastMessageBox().text, "The specified filename exists. Do you wish to overwrite it?");
    EXPECT_EQ(Win32TestLastMessageBox().type, 0x24u);
    Win32TestSetMessageBoxAnswer(IDYES);
    TestDialogsQueueFileName(existing.c_str());
    EXPECT_TRUE(dialog.ShowSave("Save", "All\0*\0\0", "txt"));
    EXPECT_EQ(std::string(dialog.fileName), existing);
}

TEST_F(ToolDialogs, SaveAddsTheDefaultExtension) {
    FileDialog dialog(nullptr);
    const std::string bare = ::testing::TempDir() + "/" + std::to_string(::getpid()) + "_tool_dialog_bare";
    TestDialogsQueueFileName(bare.c_str());
    EXPECT_TRUE(dialog.ShowSave("Save", "Fonts\0*.gly\0\0", "gly"));
    // The extension is passed without a dot, and ShowSave puts one in when the chosen name has no
    // extension.
    EXPECT_EQ(std::string(dialog.fileName), bare + ".gly");
}

// Item i has the id 2000 + i and returns i + 1, which is the id minus 1999: choice 1 is id 2001
// and gives 2. With no valid choice the result is -1999, as an id of 0 would give, so callers
// should test for a positive number.
TEST_F(ToolDialogs, PopupMenuReturnsTheItemNumber) {
    struct Case {
        int choice;
        std::int32_t result;
    } cases[] = {{1, 2}, {0, 1}, {2, 3}, {-1, -1999}, {7, -1999}};
    for (const Case& k : cases) {
        TestDialogsQueueMenuChoice(k.choice);
        // The 3 tells the variadic function how many labels follow, so it has to match the list.
        EXPECT_EQ(ShowPopupMenu(nullptr, 30, 40, 3, "Copy", "Paste", "Delete"), k.result) << k.choice;
        EXPECT_EQ(TestDialogsRecord().menuItems, (std::vector<std::string>{"Copy", "Paste", "Delete"}));
        EXPECT_EQ(TestDialogsRecord().menuIds, (std::vector<UINT_PTR>{2000, 2001, 2002}));
        EXPECT_EQ(TestDialogsRecord().menuPosition.x, 30);
        EXPECT_EQ(TestDialogsRecord().menuPosition.y, 40);
    }
    // Without a reply the menu is dismissed.
    EXPECT_EQ(ShowPopupMenu(nullptr, 0, 0, 1, "Only"), -1999);
}

TEST(ToolGdi, FillRectangleAndLineUseTheirColourAndRestoreTheDc) {
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
    // one compatible with it would have no colour.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 12, 12);
    HGDIOBJ old = SelectObject(dc, bitmap);
    FillRectangleGdi(dc, 2, 2, 6, 5, RGB(10, 200, 30));
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 12; ++x) {
            // The arguments are corners, not sizes, and the right and bottom edges are excluded: x
            // runs from 2 to 5 and y from 2 to 4.
            const bool inside = x >= 2 && x < 6 && y >= 2 && y < 5;
            EXPECT_EQ(GetPixel(dc, x, y), inside ? RGB(10, 200, 30) : RGB(0, 0, 0)) << x << "," << y;
        }
    }
    DrawLineGdi(dc, 0, 8, 5, 8, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 8), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 4, 8), RGB(255, 0, 0));
    // A GDI line leaves out its end point, so the pixels 0 to 4 are red and 5 stays black.
    EXPECT_EQ(GetPixel(dc, 5, 8), RGB(0, 0, 0));
    // The DC's own brush and pen are back: a plain rectangle is white inside, black outlined.
    Rectangle(dc, 7, 7, 11, 11);
    EXPECT_EQ(GetPixel(dc, 7, 7), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(255, 255, 255));
    // The bitmap is taken out of the DC before it is deleted, as GDI objects should not be deleted
    // while selected.
    SelectObject(dc, old);
    EXPECT_TRUE(DeleteObject(bitmap));
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

}  // namespace
