// A game test scene drawn on the recording device in a headless window: its start, and its end
// (what the fixture's set-up made, released in the reverse order).
#pragma once

#include <gtest/gtest.h>

#include "engine/archive/ArchiveManager.h"
#include "engine/core/RenderDevice.h"
#include "engine/core/VertexBuffers.h"
#include "engine/model/ParticleSystem.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Window.h"
#include "tests/unit/archive/ArchiveFixtures.h"
#include "tests/unit/model/HeadlessScene.h"

namespace gametest {

// Opens a headless window of `className` at width x height into *window, the default settings,
// the recording back end of `config`, Direct3D and the render device of that size. Fails the test
// at the first step that fails.
inline void OpenRecordedDevice(D3D9TestConfig& config, const char* className, int width, int height, HWND* window) {
    *window = modeltest::OpenHeadlessWindow(className, "test", width, height);
    ASSERT_NE(*window, nullptr);
    LoadDefaultConfig();
    D3D9UseRecordingBackend(&config);
    ASSERT_TRUE(CreateDirect3D());
    ASSERT_TRUE(CreateRenderDevice(*window, 0, 0, width, height, 0, 24, 2));
}

// Mounts a copy of the archive at `path` made in `scratch` as the only archive: a mounted archive is
// held unshared, and the test programs run side by side, so each mounts a copy. Fails the test when
// it does not mount.
inline void MountArchiveCopy(archive_fixtures::ScratchFolder& scratch, const char* path) {
    ArchiveManager::Instance()->Mount(scratch.Write("data.vrk", archive_fixtures::ReadWholeFile(path)), 1);
    ASSERT_EQ(ArchiveManager::Instance()->Archives().size(), 1u) << "could not mount " << path;
}

// Destroys the particle system and the archive (its cached resources first).
inline void ReleaseSceneResources() {
    ParticleSystem::DestroyInstance();
    ArchiveManager::Instance()->ReleaseCachedResources();
    ArchiveManager::DestroyInstance();
}

// Ends the open scene, releases the dynamic vertex buffer (with `quads` the quad buffer too, when
// the scene made it on its device) and the device, leaves the recording back end, and closes the
// window and unregisters its class.
inline void CloseRecordedDevice(HWND window, const char* className, bool quads = false) {
    if (GetDevice()) GetDevice()->EndScene();
    DestroyDynamicVertexBuffer();
    if (quads) DestroyQuadVertexBuffer();
    ReleaseRenderDevice();
    D3D9UseRecordingBackend(nullptr);
    DestroyWindow(window);
    UnregisterClassA(className, nullptr);
}

// Both, in that order.
inline void CloseRecordedScene(HWND window, const char* className) {
    ReleaseSceneResources();
    CloseRecordedDevice(window, className);
}

}  // namespace gametest
