// Platform-internal: windows that another family of the platform layer makes (the dialogs of
// platform/dialogs), so that the window calls of this layer reach them, and the key state those
// windows feed. Nothing above platform/ includes this header.
#pragma once

#include "platform/win32/Win32Window.h"

namespace win32internal {

// The calls of the window layer that a foreign window answers. Every call first asks Owns: a
// handle the window layer does not know and the foreign family owns goes to it. Owns and Post may
// be called from any thread.
class ForeignWindows {
public:
    virtual ~ForeignWindows() = default;
    virtual bool Owns(HWND window) = 0;
    virtual LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The client area in screen coordinates (the window rectangle is the same).
    virtual bool ScreenRect(HWND window, RECT* rect) = 0;
    // SetWindowPos's x, y, width, height and its SWP_NOMOVE / SWP_NOSIZE flags.
    virtual bool Place(HWND window, int x, int y, int width, int height, UINT flags) = 0;
    virtual bool SetText(HWND window, const char* text) = 0;
    // Returns whether the window was disabled before.
    virtual bool Enable(HWND window, bool enable) = 0;
    virtual bool IsEnabled(HWND window) = 0;
    // Returns whether the window was visible before.
    virtual bool Show(HWND window, bool show) = 0;
};

// Installs the one foreign family (null: none). The object must outlive its use.
void SetForeignWindows(ForeignWindows* windows);
// The foreign family when it owns the handle, else null.
ForeignWindows* ForeignOwner(HWND window);

// A key went down or up in a foreign window that has the keyboard focus: GetAsyncKeyState sees it.
void SetAsyncKeyState(int virtualKey, bool down);

}  // namespace win32internal
