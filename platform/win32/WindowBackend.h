// Platform-internal view of the engine window, for the other families of the platform layer
// (the OpenGL device draws into the window, the device becomes lost when a full-screen window
// loses focus). Nothing above platform/ includes this header.
#pragma once

#include "platform/win32/Win32Types.h"

struct SDL_Window;

namespace win32internal {

// The SDL window behind a window handle; null for a test window or an unknown handle.
SDL_Window* GetSdlWindow(HWND window);

// Whether the window has keyboard focus (a test window reports what the test set).
bool IsWindowFocused(HWND window);

// Whether the window is minimised.
bool IsWindowMinimized(HWND window);

}  // namespace win32internal
