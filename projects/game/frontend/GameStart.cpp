#include "projects/game/frontend/GameStart.h"

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/StateStack.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/menus/ScreenFader.h"
#include "projects/game/player/ProfileRecord.h"
#include "projects/game/stage/Stage.h"

namespace {

constexpr BYTE EscapeKey = 1;

}  // namespace

bool ProgramBackdrop::Update(double, InputState* input) {
    if (input && (input->keys[EscapeKey] & KeyPressed)) RequestQuit();
    return true;
}

bool ProgramBackdrop::Draw() {
    if (IDirect3DDevice9* device = GetDevice()) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(8, 10, 24), 1.0f, 0);
    }
    return true;
}

void PushFirstStage() {
    // The fader exists before the stage, whose construction starts the fade-in.
    ScreenFader* fader = g_ScreenFader ? g_ScreenFader : new ScreenFader;
    const ProfileRecord freshProfile;
    StateStack::Push(new ProgramBackdrop);
    StateStack::Push(new Stage(0, 0, &freshProfile));
    StateStack::Push(fader);
}
