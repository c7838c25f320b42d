// Pieces of a model scene on the headless window system shared by the model tests, the model
// fuzz target and the particle benchmark (no test framework here): a window for the recording
// device.
#pragma once

#include <memory>
#include <vector>

#include "engine/model/ModelInstance.h"
#include "engine/model/ParticleSystem.h"
#include "platform/win32/Win32Window.h"

namespace modeltest {

// Switches to headless windows, registers `className` with the default window procedure and
// opens a visible window of that class (null on failure).
inline HWND OpenHeadlessWindow(const char* className, const char* title, int width, int height) {
    Win32UseHeadlessWindows(true);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = className;
    RegisterClassExA(&windowClass);
    return CreateWindowExA(0, className, title, WS_VISIBLE, 0, 0, width, height, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace modeltest
