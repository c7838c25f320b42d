// The window the input tests type into: a plain window class on the headless window system, a
// visible window of that class, and the message pump that delivers the injected events.
#pragma once

#include "platform/win32/Win32System.h"
#include "platform/win32/Win32Window.h"

namespace inputtest {

inline LRESULT PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageA(&msg);
    }
}

// Switches to headless windows and registers `className` with the default window procedure.
inline void RegisterPlainClass(const char* className) {
    Win32UseHeadlessWindows(true);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = &PlainProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = className;
    RegisterClassExA(&wc);
}

// A visible 320 x 240 window of that class, its activation already delivered (null on failure).
inline HWND OpenPlainWindow(const char* className) {
    HWND window = CreateWindowExA(0, className, "t", WS_VISIBLE | WS_SYSMENU, 0, 0, 320, 240, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    Pump();
    return window;
}

}  // namespace inputtest
