/*
 * Provides the background for stages without a sky of their own, and the factory that picks a
 * background by stage index. The backdrop keeps no clock; its Draw wipes colour and depth.
 */
#include "projects/game/backgrounds/PlainBackdrop.h"

#include "engine/core/RenderDevice.h"
#include "platform/d3d9/Direct3D9.h"
#include "projects/game/backgrounds/BioBackground.h"
#include "projects/game/backgrounds/IonStormBackground.h"
#include "projects/game/backgrounds/NebulaBackground.h"
#include "projects/game/backgrounds/WarpBackground.h"

bool PlainBackdrop::Update(double, InputState*) { return true; }

bool PlainBackdrop::Draw() {
    if (IDirect3DDevice9* device = GetDevice()) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(8, 10, 24), 1.0f, 0);
    }
    return true;
}

// Each call allocates a new object that the caller owns; deleting it gives back its textures.
StageBackground* CreateStageBackground(std::int32_t stageIndex) {
    switch (stageIndex) {
    case 0:
        return new NebulaBackground;
    case 1:
        return new BioBackground;
    case 2:
        return new WarpBackground;
    case 3:
        return new IonStormBackground;
    default:
        return new PlainBackdrop;
    }
}
