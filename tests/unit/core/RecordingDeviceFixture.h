// A headless window and a recording Direct3D device for the engine's device-side tests.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/RenderDevice.h"
#include "platform/d3d9/Direct3D9.h"
#include "platform/win32/Win32Window.h"

// Tests edit config first and then call CreateDevice, which installs it. SetUp only makes the
// window.
class RecordingDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Win32UseHeadlessWindows(true);
        D3D9DefaultTestConfig(&config);
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.lpszClassName = "core render test";
        RegisterClassExA(&windowClass);
        window = CreateWindowExA(0, "core render test", "test", WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX, 0, 0, 640,
                                 480, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
    }

    void TearDown() override {
        // The device goes before the backend and the window it was created with, and the class can
        // be unregistered only after its window.
        ReleaseRenderDevice();
        D3D9UseRecordingBackend(nullptr);
        DestroyWindow(window);
        UnregisterClassA("core render test", nullptr);
    }

    // Creates the Direct3D object and the device from `config`.
    bool CreateDevice(BYTE fullscreen = 0, UINT width = 1024, UINT height = 768, UINT format = 0, INT depthBits = 24) {
        // Installed on each call and before the Direct3D object is made, so a test can create
        // several devices with different settings.
        D3D9UseRecordingBackend(&config);
        if (!CreateDirect3D()) {
            return false;
        }
        return CreateRenderDevice(window, 0, fullscreen, width, height, format, depthBits, 2);
    }

    DWORD RenderState(D3DRENDERSTATETYPE state) {
        // Filled with a conspicuous value, so a read that stores nothing does not look like a
        // plausible state.
        DWORD value = 0xDEADBEEF;
        GetDevice()->GetRenderState(state, &value);
        return value;
    }

    // Valid only while a device exists.
    const D3D9Recording& Recording() { return *D3D9GetRecording(GetDevice()); }

    D3D9TestConfig config;
    HWND window = nullptr;
};
