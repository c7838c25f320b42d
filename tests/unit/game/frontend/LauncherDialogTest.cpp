/*
 * Runs the launcher dialog from start to end on the test dialog backend, with solid-colour bitmaps
 * in place of its pictures. Each test first queues mouse moves, clicks, keys and inspections, then
 * calls Run, which plays them inside the modal loop and returns the dialog's result. Because
 * inspections run only during that call, whatever they capture must still exist then. The results
 * are 1 for PLAY, 0 for EXIT, Escape or closing, and -1 if the queue runs out while the launcher
 * still waits.
 */
#include "projects/game/frontend/Launcher.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "projects/game/frontend/OptionsDialog.h"
#include "tests/unit/game/frontend/FrontendDialogFixture.h"

namespace {

using frontendtest::Bytes;

constexpr std::uint32_t PictureColour = 0x203040;
constexpr std::uint32_t LitColour = 0xF0C010;
// The bitmap colours above are written as 0xRRGGBB, but a COLORREF keeps red in the low byte:
// RGB(0x20, 0x30, 0x40) is 0x403020. Comparing a pixel with PictureColour would therefore fail.
constexpr COLORREF PictureRgb = RGB(0x20, 0x30, 0x40);
constexpr COLORREF LitRgb = RGB(0xF0, 0xC0, 0x10);

class LauncherDialog : public frontendtest::FrontendDialogTest {
protected:
    // The resource entries point into these two buffers, so they are members that live until
    // TearDown has unregistered the table, and they must not be resized after SetUp.
    std::vector<std::uint8_t> picture = MakeBmpFile(500, 500, std::vector<std::uint32_t>(500 * 500, PictureColour));
    std::vector<std::uint8_t> lit = MakeBmpFile(280, 230, std::vector<std::uint32_t>(280 * 230, LitColour));
    ModuleResource bitmaps[2] = {};

    // The base SetUp comes first, as it switches to the test backends and registers the dialog
    // templates that Run needs.
    void SetUp() override {
        FrontendDialogTest::SetUp();
        bitmaps[0] = {RESOURCE_TYPE_BITMAP, LauncherPictureId, static_cast<DWORD>(picture.size()), picture.data()};
        bitmaps[1] = {RESOURCE_TYPE_BITMAP, LauncherHighlightsId, static_cast<DWORD>(lit.size()), lit.data()};
        ASSERT_TRUE(RegisterModuleResources(Library(), bitmaps, 2));
        GetAsyncKeyState(VK_ESCAPE);  // forget an earlier test's key
    }
    void TearDown() override {
        UnregisterModuleResources(Library());
        FrontendDialogTest::TearDown();
    }
    static HMODULE Library() {
        // The address of a static serves as a unique module handle. It differs from the one
        // Program() returns, so bitmaps and templates are registered under separate modules.
        static char tag;
        return reinterpret_cast<HMODULE>(&tag);
    }
    INT_PTR Run(HMODULE library) {
        // The context may live on the stack because DialogBoxParamA returns only when the dialog
        // has ended.
        LauncherContext context{Program(), library};
        return DialogBoxParamA(Program(), MAKEINTRESOURCEA(LauncherDialogId), nullptr, LauncherDialogProc,
                               reinterpret_cast<LPARAM>(&context));
    }
    // The colour of each button's middle: lit or not.
    static std::vector<bool> LitButtons(HWND dialog) {
        const TestDialogSnapshot s = TestDialogSnapshotOf(dialog);
        std::vector<bool> lit;
        for (const LauncherButtonLayout& b : LauncherButtons) {
            // Reads one pixel per button in the order of the LauncherButtons table, so the
            // expected lists must follow that order.
            lit.push_back(s.Pixel(b.x + b.width / 2, b.y + b.height / 2) == LitRgb);
        }
        return lit;
    }
};

TEST_F(LauncherDialog, OpensCentredWithItsCaptionIconAndPicture) {
    TestDialogQueueInspect([](HWND dialog) {
        const TestDialogSnapshot s = TestDialogSnapshotOf(dialog);
        EXPECT_EQ(s.caption, "SkyVorn");
        // Half the 500 pixel picture is taken from the screen's middle: 960 - 250 = 710 across and
        // 540 - 250 = 290 down.
        EXPECT_EQ(s.windowRect.left, 1920 / 2 - 250);
        EXPECT_EQ(s.windowRect.top, 1080 / 2 - 250);
        EXPECT_EQ(s.width, 500);
        EXPECT_EQ(s.height, 500);
        EXPECT_NE(s.bigIcon, nullptr);
        EXPECT_NE(s.smallIcon, nullptr);
        EXPECT_EQ(s.Pixel(0, 0), PictureRgb);
        EXPECT_EQ(s.Pixel(499, 499), PictureRgb);
    });
    TestDialogQueueClose();
    EXPECT_EQ(Run(Library()), 0);
    EXPECT_EQ(TestDialogsError(), "");
}

TEST_F(LauncherDialog, OnlyTheButtonUnderTheMouseIsLit) {
    struct Step {
        int x, y;
        std::vector<bool> lit;  // PLAY, OPTIONS, README, EXIT
    };
    // The steps run in one dialog, so each also checks that the button lit before goes dark.
    // Moving from (170, 186) to (169, 185) crosses PLAY's corner by one pixel and leaves nothing
    // lit.
    const Step steps[] = {
        {170, 186, {true, false, false, false}}, {169, 185, {false, false, false, false}},
        {250, 265, {false, true, false, false}}, {160, 345, {false, false, true, false}},
        {297, 405, {false, false, false, true}}, {250, 470, {false, false, false, false}},
        {327, 225, {true, false, false, false}}, {328, 226, {false, false, false, false}},
    };
    for (const Step& step : steps) {
        TestDialogQueueMouseMove(step.x, step.y);
        // The lambda keeps a reference to the step and runs only inside Run, after this loop; that
        // works because the array outlives the call.
        TestDialogQueueInspect(
            [&step](HWND dialog) { EXPECT_EQ(LitButtons(dialog), step.lit) << step.x << ", " << step.y; });
    }
    // A repaint with the cursor over OPTIONS lights it from the cursor's position.
    TestDialogQueueMouseMove(200, 250);
    TestDialogQueuePaint();
    TestDialogQueueInspect([](HWND dialog) {
        const TestDialogSnapshot s = TestDialogSnapshotOf(dialog);
        EXPECT_EQ(LitButtons(dialog), (std::vector<bool>{false, true, false, false}));
        // The lit look covers the whole picture rectangle, corner pixel included.
        EXPECT_EQ(s.Pixel(179, 245), LitRgb);
        EXPECT_EQ(s.Pixel(178, 245), PictureRgb);
    });
    TestDialogQueueClose();
    EXPECT_EQ(Run(Library()), 0);
    EXPECT_EQ(TestDialogsError(), "");
}

TEST_F(LauncherDialog, ClicksEndWithPlayOrExitAndMissTheCornerPixel) {
    struct Case {
        std::vector<std::pair<int, int>> clicks;
        INT_PTR result;
    };
    // The last case shows that the corner pixel alone does nothing: the same click that precedes a
    // hit in the first case leaves the dialog open, giving -1.
    const Case cases[] = {
        {{{169, 185}, {170, 186}}, 1},  // the corner pixel is no hit; the next one starts the game
        {{{327, 225}}, 1},
        {{{200, 366}}, 0},
        {{{10, 10}, {297, 405}}, 0},
        {{{169, 185}}, -1},  // nothing hit: the launcher still waits
    };
    for (const Case& c : cases) {
        DialogsUseTestBackend();
        for (const auto& [x, y] : c.clicks) TestDialogQueueMouseClick(x, y);
        EXPECT_EQ(Run(Library()), c.result) << c.clicks.back().first << ", " << c.clicks.back().second;
    }
}

TEST_F(LauncherDialog, EscapeEndsItOnlyWithItsOwnFocus) {
    TestDialogQueueKey(VK_ESCAPE);
    EXPECT_EQ(Run(Library()), 0);

    // Escape in the options dialog does nothing there and does not reach the launcher.
    DialogsUseTestBackend();
    HWND launcher = nullptr;
    // Remembers the launcher's window, so that a later inspection can tell whether the same dialog
    // is in front again.
    TestDialogQueueInspect([&](HWND dialog) { launcher = dialog; });
    TestDialogQueueMouseClick(250, 265);  // OPTIONS
    TestDialogQueueInspect([&](HWND dialog) {
        EXPECT_EQ(TestDialogSnapshotOf(dialog).templateId, OptionsDialogId);
        EXPECT_TRUE(TestDialogSnapshotOf(dialog).ownerDisabled);
        EXPECT_NE(g_LauncherDirect3D, nullptr);
    });
    // Escape goes to the options dialog, which stays open until its save button is clicked. The
    // mouse move then gives the launcher a message to handle; had it taken the Escape for itself,
    // it would have ended with 0 before the PLAY click.
    TestDialogQueueKey(VK_ESCAPE);
    TestDialogQueueClick(OptionsSaveButton);
    TestDialogQueueMouseMove(20, 20);
    TestDialogQueueInspect([&](HWND dialog) { EXPECT_EQ(dialog, launcher) << "the launcher was ended"; });
    TestDialogQueueMouseClick(170, 186);
    EXPECT_EQ(Run(Library()), 1);
    EXPECT_EQ(TestDialogsError(), "");
}

TEST_F(LauncherDialog, OptionsRunsWithANewDirect3DEachTimeAndWrites) {
    std::vector<IDirect3D9*> seen;
    for (int run = 0; run < 2; ++run) {
        TestDialogQueueMouseClick(250, 265);
        TestDialogQueueInspect([&](HWND) {
            // The two pointers are not compared with each other, since a new object can land at an
            // address used before. The null check after each close shows that the global does not
            // outlast the options dialog.
            seen.push_back(g_LauncherDirect3D);
            EXPECT_NE(g_LauncherDirect3D, nullptr);
        });
        // Only the second run changes a setting, and it ends by closing the dialog without the
        // save button, so the value read back below was written on closing.
        if (run == 1) TestDialogQueueSelect(OptionsParticlesList, 0);
        TestDialogQueueClose();
        TestDialogQueueInspect([&](HWND) { EXPECT_EQ(g_LauncherDirect3D, nullptr); });
    }
    TestDialogQueueMouseClick(200, 366);
    EXPECT_EQ(Run(Library()), 0);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(Stored().particleQuality, 0);
    // Two options dialogs and the launcher itself.
    EXPECT_EQ(TestDialogsClosed().size(), 3u);
}

// A null library provides no pictures, so painting has to cope without them, while hits still come
// from the button table.
TEST_F(LauncherDialog, WithoutBitmapsTheButtonsStillWork) {
    TestDialogQueueMouseMove(170, 186);
    TestDialogQueuePaint();
    TestDialogQueueMouseClick(170, 186);
    EXPECT_EQ(Run(nullptr), 1);
    EXPECT_EQ(TestDialogsError(), "");
}

// README and the web strip go to the desktop's handler: a fake xdg-open on PATH notes what it got.
TEST_F(LauncherDialog, ReadmeAndTheWebStripAreOpenedByTheDesktop) {
    const std::string bin = dir + "/bin";
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    {
        std::ofstream script(bin + "/xdg-open");
        // The script appends its first argument as one line. The path is in single quotes so that
        // the shell takes it literally.
        script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << dir << "/opened.txt'\n";
    }
    ASSERT_EQ(chmod((bin + "/xdg-open").c_str(), 0700), 0);
    const char* oldPath = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    const std::string savedPath = oldPath ? oldPath : "";
    // The fake's folder goes in front, so it is found before an installed xdg-open, and the rest
    // of PATH stays usable.
    setenv("PATH", (bin + ":" + savedPath).c_str(), 1);
    Write("readme.txt", {'h', 'i'});
    {
        std::ofstream conf("skyvorn.conf");
        conf << "home = https://skyvorn.example.org/\n";
    }
    TestDialogQueueMouseClick(250, 325);  // README
    TestDialogQueueMouseClick(60, 470);   // the web strip
    TestDialogQueueMouseClick(200, 366);  // EXIT
    EXPECT_EQ(Run(Library()), 0);
    std::string opened;
    // The opener may still be running when the dialog has ended, so the file is polled for up to
    // 200 * 10 ms = 2 s. The two expected lines with their newlines take 11 + 29 = 40 characters,
    // and reaching that ends the wait early.
    for (int i = 0; i < 200 && opened.size() < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const Bytes bytes = Read(dir + "/opened.txt");
        opened.assign(bytes.begin(), bytes.end());
    }
    // PATH belongs to the whole process, so it is put back for the tests that follow.
    setenv("PATH", savedPath.c_str(), 1);
    EXPECT_NE(opened.find("readme.txt\n"), std::string::npos) << opened;
    EXPECT_NE(opened.find("https://skyvorn.example.org/\n"), std::string::npos) << opened;
}

}  // namespace
