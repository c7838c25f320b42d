// The OpenGL device tests' own SDL window behind a made-up window handle: the device finds it, and
// its focus and minimised state, through the window queries the test installs.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/GlBackend.h"

namespace gltest {

inline SDL_Window* g_window = nullptr;
inline SDL_Window* g_otherWindow = nullptr;  // a second device window, for the tests that need one
inline std::atomic<bool> g_focused{true};
inline std::atomic<bool> g_minimized{false};
inline HWND const kWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5150));
inline HWND const kOtherWindow = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x5151));

inline SDL_Window* TestGetWindow(HWND h) {
    if (h == kWindow) return g_window;
    if (h == kOtherWindow) return g_otherWindow;
    return nullptr;
}
inline bool TestFocused(HWND) { return g_focused; }
inline bool TestMinimized(HWND) { return g_minimized; }

// Starts SDL's video, opens the window (flags as SDL_CreateWindow's) and installs the queries.
// Call it under ASSERT_NO_FATAL_FAILURE from SetUpTestSuite.
inline void OpenTestWindow(const char* title, int width, int height, Uint32 flags) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    g_window = SDL_CreateWindow(title, 0, 0, width, height, flags);
    ASSERT_NE(g_window, nullptr) << SDL_GetError();
    static const d3d9impl::WindowQueries queries{&TestGetWindow, &TestFocused, &TestMinimized};
    d3d9impl::SetWindowQueries(&queries);
}

// Puts the window family's queries back and closes the window.
inline void CloseTestWindow() {
    d3d9impl::SetWindowQueries(nullptr);
    SDL_DestroyWindow(g_window);
    g_window = nullptr;
}

}  // namespace gltest
