/*
 * Shows one picture over the menu until a closing input arrives. Construction hides the menu
 * through the shared g_MenuVisible; the closing input sets it back before the object leaves the
 * stack and frees itself, and the destructor returns the picture to the cache.
 */
#include "projects/game/menus/HelpState.h"

#include "engine/core/Input.h"
#include "engine/core/StateStack.h"
#include "platform/win32/KeyCodes.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/menus/SurfaceResource.h"

std::uint8_t g_MenuVisible = 1;

namespace {

// The fader is gone when the whole stack is deleted (the fader first): only a live one flashes.
void FlashFader() {
    if (g_ScreenFader) g_ScreenFader->Flash(0.25f, 0.0f, 1);
}

}  // namespace

HelpState::HelpState() {
    picture = SurfaceCache::Acquire("help.jpg");
    g_MenuVisible = 0;
    FlashFader();
}

HelpState::~HelpState() {
    SurfaceCache::Release(picture);
    FlashFader();
}

bool HelpState::Update(double, InputState* input) {
    if (!input) return false;
    const bool close = (input->keys[DIK_ESCAPE] & KeyPressed) || (input->keys[DIK_SPACE] & KeyPressed) ||
                       (input->keys[DIK_RETURN] & KeyPressed) || (input->mouseButtons[MouseLeft] & KeyPressed);
    if (close) {
        g_MenuVisible = 1;
        // Off the stack first, so that the stack keeps no pointer to a deleted state; after the
        // delete no member may be touched.
        StateStack::Remove(this);
        delete this;
    }
    return false;
}

bool HelpState::Draw() {
    DrawFullScreenPicture(picture);
    return true;
}
