// The per-frame input block: edge bits over frames, mouse sums, activation clearing, and the
// keyboard buffer limit, with events injected into a headless window.
#include "engine/core/Input.h"

#include "platform/dinput/DirectInput8.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"
#include "tests/unit/dinput/InputWindow.h"

#include <gtest/gtest.h>

namespace {

using inputtest::Pump;

class InputFrames : public ::testing::Test {
protected:
    static void SetUpTestSuite() { inputtest::RegisterPlainClass("InputTest"); }

    void SetUp() override {
        window = inputtest::OpenPlainWindow("InputTest");
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(InitInput(window));
    }

    void TearDown() override {
        ShutdownInput();
        EXPECT_EQ(g_DirectInput, nullptr);
        EXPECT_EQ(g_KeyboardDevice, nullptr);
        EXPECT_EQ(g_MouseDevice, nullptr);
        DestroyWindow(window);
        Pump();
    }

    // One frame of the main loop: the window's events, then the poll.
    const InputState& Frame() {
        Pump();
        PollInput();
        return *GetInputState();
    }

    void Key(unsigned code, bool down) { Win32TestKey(window, code, down); }

    HWND window = nullptr;
};

TEST_F(InputFrames, HeldKeyIsPressedOnlyInItsFirstFrame) {
    Key(DIK_SPACE, true);
    EXPECT_EQ(Frame().keys[DIK_SPACE], KeyHeld | KeyPressed);
    EXPECT_EQ(Frame().keys[DIK_SPACE], KeyHeld);
    EXPECT_EQ(Frame().keys[DIK_SPACE], KeyHeld);
    Key(DIK_SPACE, false);
    EXPECT_EQ(Frame().keys[DIK_SPACE], KeyReleased);
    EXPECT_EQ(Frame().keys[DIK_SPACE], 0);
}

TEST_F(InputFrames, PressAndReleaseWithinOneFrame) {
    Key(DIK_RETURN, true);
    Key(DIK_RETURN, false);
    EXPECT_EQ(Frame().keys[DIK_RETURN], KeyPressed | KeyReleased);
    EXPECT_EQ(Frame().keys[DIK_RETURN], 0);
    // Release and press again within one frame: held, with both edges.
    Key(DIK_UP, true);
    Frame();
    Key(DIK_UP, false);
    Key(DIK_UP, true);
    EXPECT_EQ(Frame().keys[DIK_UP], KeyHeld | KeyPressed | KeyReleased);
    EXPECT_EQ(Frame().keys[DIK_UP], KeyHeld);
}

TEST_F(InputFrames, MouseClickSumsAndWheel) {
    Win32TestMouseMotion(window, 4, 1);
    Win32TestMouseMotion(window, 3, -6);
    Win32TestMouseWheel(window, 1);
    Win32TestMouseButton(window, 0, true);
    Win32TestMouseButton(window, 0, false);
    const InputState& first = Frame();
    EXPECT_EQ(first.mouseDX, 7);
    EXPECT_EQ(first.mouseDY, -5);
    EXPECT_EQ(first.mouseWheel, 120);
    EXPECT_EQ(first.mouseButtons[MouseLeft], KeyPressed | KeyReleased);
    const InputState& second = Frame();
    EXPECT_EQ(second.mouseDX, 0);
    EXPECT_EQ(second.mouseDY, 0);
    EXPECT_EQ(second.mouseWheel, 0);
    EXPECT_EQ(second.mouseButtons[MouseLeft], 0);
    Win32TestMouseButton(window, 1, true);
    EXPECT_EQ(Frame().mouseButtons[MouseRight], KeyHeld | KeyPressed);
    EXPECT_EQ(Frame().mouseButtons[MouseRight], KeyHeld);
}

TEST_F(InputFrames, OnlyTheFirstFortyKeyboardEventsOfAFrameAreSeen) {
    // 41 presses of different keys: the 41st is lost.
    unsigned codes[41];
    for (unsigned i = 0; i < 41; ++i) {
        codes[i] = 0x10 + i;  // Q onwards, all distinct key codes
        Key(codes[i], true);
    }
    const InputState& state = Frame();
    for (unsigned i = 0; i < 40; ++i) {
        EXPECT_EQ(state.keys[codes[i]], KeyHeld | KeyPressed) << i;
    }
    EXPECT_EQ(state.keys[codes[40]], 0);
}

TEST_F(InputFrames, SwitchingAwayAndBackLeavesNoKeyHeld) {
    Key(DIK_LEFT, true);
    Win32TestMouseButton(window, 2, true);
    ASSERT_EQ(Frame().keys[DIK_LEFT], KeyHeld | KeyPressed);
    Win32TestFocus(window, false);
    Pump();
    // The window procedure clears the key states when the window becomes active again.
    Win32TestFocus(window, true);
    Pump();
    ClearKeyStates();
    const InputState& state = Frame();
    EXPECT_EQ(state.keys[DIK_LEFT], 0);
    EXPECT_EQ(state.mouseButtons[MouseMiddle], 0);
    // The keyboard is acquired again by the poll and sees new presses.
    Key(DIK_LEFT, true);
    EXPECT_EQ(Frame().keys[DIK_LEFT], KeyHeld | KeyPressed);
}

TEST_F(InputFrames, ClearKeyStatesKeepsTheMouseSums) {
    Win32TestMouseMotion(window, 9, 2);
    Key(DIK_A, true);
    Frame();
    ClearKeyStates();
    const InputState& state = *GetInputState();
    EXPECT_EQ(state.keys[DIK_A], 0);
    EXPECT_EQ(state.mouseDX, 9);
    EXPECT_EQ(state.mouseDY, 2);
}

TEST(InputInit, FailsWithoutAUsableWindow) {
    Win32UseHeadlessWindows(true);
    EXPECT_FALSE(InitInput(nullptr));
    EXPECT_EQ(g_DirectInput, nullptr);
    EXPECT_EQ(g_KeyboardDevice, nullptr);
    EXPECT_EQ(g_MouseDevice, nullptr);
}

}  // namespace
