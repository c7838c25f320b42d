// The engine's window as the window tests make it: its class, its creation with the client-size
// correction, and a message pump that translates and dispatches everything queued.
#pragma once

#include "platform/win32/Win32Window.h"

namespace windowtest {

inline void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Registers a class with the engine's class settings and this window procedure.
inline ATOM RegisterEngineClass(WNDPROC procedure, const char* className = "VRK Engine WND Class") {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = className;
    return RegisterClassExA(&wc);
}

// The engine's window: the outer size first, centred, then resized by the client shortfall.
inline HWND CreateEngineStyleWindow(const char* title, int width, int height, bool fixedSize) {
    DWORD style = fixedSize ? (WS_VISIBLE | WS_SYSMENU | WS_MINIMIZEBOX)
                            : (WS_VISIBLE | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    HWND window = CreateWindowExA(0, "VRK Engine WND Class", title, style, CW_USEDEFAULT, CW_USEDEFAULT, width, height,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    if (!window) {
        return nullptr;
    }
    int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    MoveWindow(window, x, y, width, height, TRUE);
    ShowWindow(window, SW_SHOW);
    RECT client;
    GetClientRect(window, &client);
    MoveWindow(window, x, y, 2 * width - client.right, 2 * height - client.bottom, TRUE);
    return window;
}

}  // namespace windowtest
