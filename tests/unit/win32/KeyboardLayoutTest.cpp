// Virtual keys to key codes under the keyboard layout, and a test layout that moves letters.
#include <gtest/gtest.h>

#include "platform/win32/KeyCodes.h"
#include "platform/win32/Win32KeysLayout.h"
#include "platform/win32/Win32Window.h"

namespace {

// Checks virtual-key translation against the DIK codes, first with the plain layout and then with
// letter pairs exchanged. The swaps outlive the call that sets them and show up in whatever
// GetKeyboardLayout returns next, so the fixture clears them after every test, even one that
// stopped at a failed assertion.
class KeyboardLayoutTest : public ::testing::Test {
protected:
    void TearDown() override { Win32TestSetLetterSwaps(nullptr, 0); }
};

TEST_F(KeyboardLayoutTest, DesktopLayoutMapsLettersAndOtherKeysToTheirKeyCodes) {
    struct Case {
        UINT virtualKey;
        UINT keyCode;
    } cases[] = {
        {'A', DIK_A},
        {'Q', DIK_Q},
        {'M', DIK_M},
        {'Z', DIK_Z},
        {VK_ESCAPE, DIK_ESCAPE},
        {VK_BACK, DIK_BACK},
        {VK_RETURN, DIK_RETURN},
        {VK_OEM_MINUS, DIK_MINUS},
        {'1', DIK_1},
    };
    const HKL layout = GetKeyboardLayout(0);
    ASSERT_NE(layout, nullptr);
    for (const Case& c : cases) {
        // The scan code is compared with the DIK constant directly: the two numberings have to
        // agree with no table between them.
        EXPECT_EQ(MapVirtualKeyExA(c.virtualKey, MAPVK_VK_TO_VSC, layout), c.keyCode) << c.virtualKey;
    }
    // Only the virtual-key to scan-code direction is offered; a key no layout has gives 0.
    EXPECT_EQ(MapVirtualKeyExA('A', 1, layout), 0u);
    EXPECT_EQ(MapVirtualKeyExA(0x07, MAPVK_VK_TO_VSC, layout), 0u);
}

TEST_F(KeyboardLayoutTest, SwappedLettersMoveToEachOthersKeysAndBack) {
    const HKL desktop = GetKeyboardLayout(0);
    const char swaps[][2] = {{'A', 'Q'}, {'Z', 'W'}};
    // The count is in pairs, not letters. {'A', 'Q'} works both ways: 'A' gives DIK_Q and 'Q'
    // gives DIK_A, while 'B', in no pair, stays put.
    Win32TestSetLetterSwaps(swaps, 2);
    const HKL azerty = GetKeyboardLayout(0);
    EXPECT_NE(azerty, desktop);
    EXPECT_EQ(MapVirtualKeyExA('A', MAPVK_VK_TO_VSC, azerty), DIK_Q);
    EXPECT_EQ(MapVirtualKeyExA('Q', MAPVK_VK_TO_VSC, azerty), DIK_A);
    EXPECT_EQ(MapVirtualKeyExA('Z', MAPVK_VK_TO_VSC, azerty), DIK_W);
    EXPECT_EQ(MapVirtualKeyExA('W', MAPVK_VK_TO_VSC, azerty), DIK_Z);
    EXPECT_EQ(MapVirtualKeyExA('B', MAPVK_VK_TO_VSC, azerty), DIK_B);
    Win32TestSetLetterSwaps(nullptr, 0);
    // Clearing the swaps brings back the very same handle.
    EXPECT_EQ(GetKeyboardLayout(0), desktop);
    EXPECT_EQ(MapVirtualKeyExA('A', MAPVK_VK_TO_VSC, desktop), DIK_A);
}

}  // namespace
