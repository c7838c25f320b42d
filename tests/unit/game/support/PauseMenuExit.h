// Leaving play as the player does from the pause menu: Escape opens the in-game menu, then a left
// click on its exit button leaves.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Input.h"
#include "platform/win32/KeyCodes.h"
#include "projects/game/menus/InGameMenuState.h"
#include "tests/support/game/StageRunner.h"

namespace gametest {

// Fails the test when Escape opens no menu.
inline void LeaveFromThePauseMenu(stagerunner::StageRunner& runner) {
    stagerunner::FrameInput pause;
    pause.keys.insert(DIK_ESCAPE);
    runner.Frame(pause);
    InGameMenuState* menu = runner.Menu();
    ASSERT_NE(menu, nullptr);
    menu->cursorX = 390.0f * 1024.0f / 1280.0f;  // the exit button
    menu->cursorY = 720.0f * 768.0f / 1024.0f;
    stagerunner::FrameInput click;
    click.buttons[MouseLeft] = true;
    runner.Frame(click);
}

}  // namespace gametest
