/*
 * Drives the Options dialog with scripted input and checks what it shows and what it writes to the
 * settings file. A test first sets up display modes or stored settings, then queues user actions
 * and inspections, and only then runs the dialog, which plays the queue in order. Checks inside an
 * inspection see the open dialog; checks after the run see the saved result. The list of modes on
 * screen and the global mode table are compared because a selected line stands for the table entry
 * at the same index.
 */
#include "projects/game/frontend/OptionsDialog.h"

#include "tests/unit/game/frontend/FrontendDialogFixture.h"

namespace {

using frontendtest::Mode;
using Lines = std::vector<std::string>;

class OptionsDialog : public frontendtest::FrontendDialogTest {
protected:
    INT_PTR Run() { return RunOptionsDialog(Program(), nullptr); }
    // Takes a fresh snapshot on each call and returns a reference into a static copy. The next
    // call replaces that copy, so a reference kept from an earlier call must not be used after it.
    // A missing control fails the test but still yields an empty state, so the caller does not
    // dereference null.
    static const TestDialogControlState& Control(HWND dialog, int id) {
        static TestDialogSnapshot snapshot;
        snapshot = TestDialogSnapshotOf(dialog);
        const TestDialogControlState* control = snapshot.Control(id);
        EXPECT_NE(control, nullptr) << id;
        static const TestDialogControlState none;
        return control ? *control : none;
    }
};

// The added mode comes first in the list, and 800 x 600 x 16 appears only once. Saving the
// untouched dialog therefore stores the format X1R5G5B5, not R5G6B5.
TEST_F(OptionsDialog, FirstStartOffersTheDefaultsAndSaveWritesThem) {
    config.modes.push_back(Mode(800, 600, D3DFMT_X1R5G5B5));  // looked at before R5G6B5
    UseConfig();
    TestDialogQueueInspect([](HWND dialog) {
        const TestDialogSnapshot s = TestDialogSnapshotOf(dialog);
        EXPECT_EQ(s.caption, "Options");
        EXPECT_EQ(s.Control(OptionsDeviceList)->lines.size(), 1u);
        EXPECT_EQ(s.Control(OptionsDeviceList)->selection, 0);
        EXPECT_EQ(s.Control(OptionsResolutionList)->lines,
                  (Lines{"800 x 600 x 16", "640 x 480 x 16", "1024 x 768 x 16", "640 x 480 x 32", "800 x 600 x 32",
                         "1024 x 768 x 32", "1920 x 1080 x 32"}));
        EXPECT_EQ(s.Control(OptionsResolutionList)->selection, 0);
        EXPECT_EQ(s.Control(OptionsParticlesList)->lines, (Lines{"Low Quality", "Medium Quality", "High Quality"}));
        EXPECT_EQ(s.Control(OptionsParticlesList)->selection, 2);
        EXPECT_TRUE(s.Control(OptionsFullscreenBox)->checked);
        // Text lines and modes are parallel arrays. If their lengths differed, a selected line
        // could pick the wrong mode or none.
        EXPECT_EQ(g_OptionsDisplayModes.lines.size(), g_OptionsDisplayModes.modes.size());
    });
    TestDialogQueueClick(OptionsSaveButton);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(TestDialogsError(), "");
    // The values are, in order, adapter, width, height, format, particle quality and full screen.
    EXPECT_EQ(Stored(), (DisplaySettings{0, 800, 600, D3DFMT_X1R5G5B5, 2, 1}));
    EXPECT_EQ(g_LauncherDirect3D, nullptr) << "the dialog's Direct3D object is released after it";
}

// With no 800 x 600 at 16 bits, the first case takes 800 x 600 at 32 bits although it is second in
// the list. The second case has no 800 x 600 at all and ends at 1024 x 768: the A2R10G10B10 mode
// ahead of it does not count as the first line. Format 22 is D3DFMT_X8R8G8B8.
TEST_F(OptionsDialog, DefaultLineFallsBackTo32BitsThenTheFirstLine) {
    struct Case {
        std::vector<D3DDISPLAYMODE> modes;
        DisplaySettings expected;
    };
    const Case cases[] = {
        {{Mode(1024, 768, D3DFMT_X8R8G8B8), Mode(800, 600, D3DFMT_X8R8G8B8)}, {0, 800, 600, 22, 2, 1}},
        {{Mode(1280, 1024, D3DFMT_A2R10G10B10), Mode(1024, 768, D3DFMT_X8R8G8B8)}, {0, 1024, 768, 22, 2, 1}},
    };
    for (const Case& c : cases) {
        DialogsUseTestBackend();
        config.modes = c.modes;
        UseConfig();
        TestDialogQueueKey(VK_RETURN);  // Return presses Save
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Stored(), c.expected);
    }
}

// The stored values must select the matching entries before the queued changes are applied.
// Adapter 1 is left alone and so survives the save, while the click turns full screen from 0 to 1.
TEST_F(OptionsDialog, StoredSettingsAreShownAndChangesSaved) {
    config.adapterCount = 2;
    UseConfig();
    Store({1, 1024, 768, D3DFMT_X8R8G8B8, 0, 0});
    TestDialogQueueInspect([](HWND dialog) {
        EXPECT_EQ(Control(dialog, OptionsDeviceList).selection, 1);
        const TestDialogControlState& modes = Control(dialog, OptionsResolutionList);
        ASSERT_GE(modes.selection, 0);
        EXPECT_EQ(modes.lines[static_cast<std::size_t>(modes.selection)], "1024 x 768 x 32");
        EXPECT_EQ(Control(dialog, OptionsParticlesList).selection, 0);
        EXPECT_FALSE(Control(dialog, OptionsFullscreenBox).checked);
    });
    TestDialogQueueSelect(OptionsResolutionList, 1);  // "800 x 600 x 16"
    TestDialogQueueSelect(OptionsParticlesList, 1);
    TestDialogQueueClick(OptionsFullscreenBox);
    TestDialogQueueClick(OptionsSaveButton);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Stored(), (DisplaySettings{1, 800, 600, D3DFMT_R5G6B5, 1, 1}));
}

// Choosing another device drops the mode selection, even though 1024 x 768 x 32 was stored before.
// Saving without a new choice then falls back to 800 x 600 x 16, and the new adapter 1 is kept.
TEST_F(OptionsDialog, DeviceChangeRefillsTheModesWithNoneSelected) {
    config.adapterCount = 2;
    UseConfig();
    Store({0, 1024, 768, D3DFMT_X8R8G8B8, 2, 1});
    TestDialogQueueSelect(OptionsDeviceList, 1);
    TestDialogQueueInspect([](HWND dialog) {
        EXPECT_EQ(Control(dialog, OptionsResolutionList).selection, -1);
        EXPECT_EQ(Control(dialog, OptionsResolutionList).lines.size(), 7u);
    });
    TestDialogQueueClose();  // the close box saves like Save
    EXPECT_EQ(Run(), 0);
    // Nothing selected in Resolution: the list's default line, never a line outside the table.
    EXPECT_EQ(Stored(), (DisplaySettings{1, 800, 600, D3DFMT_R5G6B5, 2, 1}));
}

// Only the value that no longer fits is replaced. A missing 1600 x 1200 becomes the default mode
// while particle quality 1 and full screen 0 stay; a missing adapter 5 becomes adapter 0 while its
// mode stays, since adapter 0 offers it too.
TEST_F(OptionsDialog, SaveWithAVanishedModeOrAdapterWritesListedValues) {
    struct Case {
        const char* what;
        DisplaySettings stored;
        DisplaySettings expected;
    };
    const Case cases[] = {
        {"mode no longer offered", {0, 1600, 1200, 22, 1, 0}, {0, 800, 600, D3DFMT_R5G6B5, 1, 0}},
        {"adapter gone", {5, 1024, 768, 22, 0, 1}, {0, 1024, 768, 22, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogsUseTestBackend();
        Store(c.stored);
        TestDialogQueueInspect([&](HWND dialog) {
            EXPECT_EQ(Control(dialog, OptionsDeviceList).selection, 0);
            // The mode is unselected only in the first case. In the adapter case the stored mode
            // is found in the list of adapter 0.
            if (c.stored.adapter == 0) EXPECT_EQ(Control(dialog, OptionsResolutionList).selection, -1);
        });
        TestDialogQueueClick(OptionsSaveButton);
        EXPECT_EQ(Run(), 0);
        EXPECT_EQ(Stored(), c.expected);
    }
}

// The list and the table have to stop at the same limit. Entry 99 is 640 + 16 * 99 = 2224 wide and
// 480 + 8 * 99 = 1272 high, and saving it must store that same mode.
TEST_F(OptionsDialog, AHundredFiftyModesKeepListAndTableInStep) {
    config.modes.clear();
    for (UINT i = 0; i < 150; ++i) config.modes.push_back(Mode(640 + 16 * i, 480 + 8 * i, D3DFMT_X8R8G8B8));
    UseConfig();
    TestDialogQueueInspect([](HWND dialog) {
        EXPECT_EQ(Control(dialog, OptionsResolutionList).lines.size(), MaxListedDisplayModes);
        EXPECT_EQ(g_OptionsDisplayModes.modes.size(), MaxListedDisplayModes);
        EXPECT_EQ(Control(dialog, OptionsResolutionList).lines[99], "2224 x 1272 x 32");
    });
    TestDialogQueueSelect(OptionsResolutionList, 99);
    TestDialogQueueClick(OptionsSaveButton);
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Stored(), (DisplaySettings{0, 2224, 1272, 22, 2, 1}));
}

// The inspection between the two Escapes shows that the dialog is still open. When the queue runs
// out with the dialog still waiting, the run ends with -1 and an error text, which is the expected
// outcome here.
TEST_F(OptionsDialog, EscapeDoesNothing) {
    TestDialogQueueKey(VK_ESCAPE);
    TestDialogQueueInspect([](HWND dialog) {
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_FALSE(Exists(SettingsFileName)) << "Escape neither saves nor ends the dialog";
    });
    TestDialogQueueKey(VK_ESCAPE);
    EXPECT_EQ(Run(), -1) << "the dialog still waits after Escape";
    EXPECT_NE(TestDialogsError(), "");
    EXPECT_FALSE(Exists(SettingsFileName));
}

TEST_F(OptionsDialog, WithoutDirect3DTheListsAreEmptyAndSaveWritesDefaults) {
    g_LauncherDirect3D = nullptr;  // as when Direct3DCreate9 failed
    TestDialogQueueInspect([](HWND dialog) {
        EXPECT_TRUE(Control(dialog, OptionsDeviceList).lines.empty());
        EXPECT_TRUE(Control(dialog, OptionsResolutionList).lines.empty());
    });
    TestDialogQueueClick(OptionsSaveButton);
    // Opens the dialog procedure directly instead of through Run, which looks after the Direct3D
    // object itself, so the pointer set to null above is what the dialog sees. With no mode list
    // to choose from, the saved mode is 800 x 600 at 32 bits, not the 16-bit line preferred
    // elsewhere.
    EXPECT_EQ(DialogBoxParamA(Program(), MAKEINTRESOURCEA(OptionsDialogId), nullptr, OptionsDialogProc, 0), 0);
    EXPECT_EQ(Stored(), (DisplaySettings{0, 800, 600, D3DFMT_X8R8G8B8, 2, 1}));
}

}  // namespace
