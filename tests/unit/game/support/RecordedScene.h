// The end of a game test scene drawn on the recording device in a headless window: what the
// fixture's set-up made, released in the reverse order.
#pragma once

#include "engine/archive/ArchiveManager.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Window.h"

namespace gametest {

// Destroys the particle system and the archive (its cached resources first), ends the open scene,
// releases the dynamic vertex buffer and the device, leaves the recording back end, and closes
// the window and unregisters its class.
inline void CloseRecordedScene(HWND window, const char* className) {
    ParticleSystem::DestroyInstance();
    ArchiveManager::Instance()->ReleaseCachedResources();
    ArchiveManager::DestroyInstance();
    if (GetDevice()) GetDevice()->EndScene();
    DestroyDynamicVertexBuffer();
    ReleaseRenderDevice();
    D3D9UseRecordingBackend(nullptr);
    DestroyWindow(window);
    UnregisterClassA(className, nullptr);
}

}  // namespace gametest
