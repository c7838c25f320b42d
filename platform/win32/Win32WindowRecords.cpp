// Window records: creation and destruction, showing, activation requests, placement and rectangles.
#include "platform/win32/Win32Window.h"

#include "platform/win32/ForeignWindows.h"

#include "platform/win32/Win32System.h"
#include "platform/win32/Win32WindowState.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

using win32internal::SystemEvent;
using win32internal::SystemEventKind;
using win32internal::WindowRecord;
using win32internal::WindowSystem;
using namespace win32internal::windowlayer;

// ---- windows -----------------------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE instance, LPVOID parameter) {
    // The class must be registered first. An unknown name fails before anything is allocated, so
    // there is nothing to undo.
    const WNDCLASSEXA* windowClass = FindClass(className);
    if (!windowClass) {
        SetLastError(1407);  // class not found
        return nullptr;
    }
    auto record = std::make_unique<WindowRecord>();
    record->className = className;
    record->procedure = windowClass->lpfnWndProc;
    record->instance = instance;
    record->style = style;
    record->exStyle = exStyle;
    record->title = windowName ? windowName : "";
    // The frame has to be known before the sizes below are worked out: width and height arrive as
    // outer sizes, while the record stores the client area.
    FillFrame(*record);
    // The default is a 640 x 480 client area. With a frame of 8 left and 8 right the outer width
    // becomes 656, and the subtraction below gives 640 again. A default width replaces the height
    // too, whatever was passed for it.
    if (width == CW_USEDEFAULT) {
        width = 640 + record->frameLeft + record->frameRight;
        height = 480 + record->frameTop + record->frameBottom;
    }
    if (x == CW_USEDEFAULT) {
        x = 32;
        y = 32;
    }
    record->clientX = x + record->frameLeft;
    record->clientY = y + record->frameTop;
    // A width smaller than the frame would come out zero or negative, so the client area is held
    // to at least 1 x 1.
    record->clientWidth = std::max(1, width - record->frameLeft - record->frameRight);
    record->clientHeight = std::max(1, height - record->frameTop - record->frameBottom);
    // On failure the unique_ptr frees the record, which is not yet in the live set.
    if (!System().Create(*record)) {
        return nullptr;
    }
    // From here the live set refers to a plain pointer, and DestroyWindow is what deletes it.
    WindowRecord* raw = record.release();
    {
        // The record joins the live set before WM_CREATE is sent, so the procedure can already use
        // the handle in calls such as SetWindowPos. The lock ends with this block and is not held
        // while the procedure runs.
        std::lock_guard lock(WindowsMutex());
        S().windows.insert(raw);
    }
    // WM_CREATE carries the creation parameters; a -1 answer refuses the window.
    struct {
        LPVOID lpCreateParams;
    } create{parameter};
    if (Send(raw, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(Handle(raw));
        return nullptr;
    }
    // The procedure may have called DestroyWindow, which deletes the record. The handle is
    // therefore looked up again before the record is used.
    if (!Record(Handle(raw))) {
        return nullptr;  // the procedure destroyed it
    }
    if (style & WS_VISIBLE) {
        ShowWindow(Handle(raw), SW_SHOW);
    }
    return Handle(raw);
}

// Tears a window down in a fixed order: tell the procedure, let go of focus and relative mouse,
// destroy the system's window, leave the live set, drop posted messages, and free the record last
// because the earlier steps still read it.
BOOL DestroyWindow(HWND window) {
    WindowRecord* record = Record(window);
    if (!record) {
        return FALSE;
    }
    State& s = S();
    Send(record, WM_DESTROY, 0, 0);
    // A nested DestroyWindow has already freed the record, so touching it past this point would be
    // a use after free.
    if (!Record(window)) {
        return TRUE;  // destroyed from inside WM_DESTROY
    }
    // The focus pointer is cleared before the loss is routed, so the sink never sees the dying
    // window as focused.
    if (s.focus == record) {
        s.focus = nullptr;
        Route(win32internal::InputEventKind::FocusLost, record, 0, false, 0, 0);
    }
    // Relative mouse mode outlives the window unless it is ended here, and relativeWindow would be
    // left pointing at freed memory.
    if (s.relativeWindow == record) {
        s.relativeWindow = nullptr;
        s.relativeMouse = false;
        System().SetRelativeMouse(nullptr, false);
    }
    System().Destroy(*record);
    {
        std::lock_guard lock(WindowsMutex());
        s.windows.erase(record);
    }
    {
        // The queue has its own mutex. It is taken after the other one is released, so the two are
        // never nested here.
        std::lock_guard lock(QueueMutex());
        auto& queue = Queue();
        // Messages still waiting for this window are removed so that none is delivered to a dead
        // handle. Those for other windows keep their order.
        queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const MSG& m) { return m.hwnd == window; }),
                    queue.end());
    }
    delete record;
    return TRUE;
}

BOOL IsWindow(HWND window) { return Record(window) || win32internal::ForeignOwner(window) ? TRUE : FALSE; }

// For the layer's own windows the result is the earlier visibility, not success: showing a hidden
// window returns FALSE. A window with a foreign owner returns what that owner answers.
BOOL ShowWindow(HWND window, int command) {
    if (auto* foreign = win32internal::ForeignOwner(window)) {
        return foreign->Show(window, command != SW_HIDE) ? TRUE : FALSE;
    }
    WindowRecord* record = Record(window);
    if (!record) {
        return FALSE;
    }
    BOOL wasVisible = record->visible ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        record->visible = false;
        System().Show(*record, false);
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        record->visible = true;
        System().Show(*record, true);
        // A minimized window still counts as visible. With the SDL system this call leaves
        // record->minimized alone; the change comes back later as a Minimized event.
        System().Minimize(*record, true);
        break;
    case SW_RESTORE:
        record->visible = true;
        System().Show(*record, true);
        System().Minimize(*record, false);
        // Restoring activates in every case, unlike the default branch, which does so only if the
        // window was hidden.
        System().Activate(*record);
        break;
    default:
        record->visible = true;
        System().Show(*record, true);
        if (!wasVisible) {
            System().Activate(*record);  // showing a new top-level window activates it
        }
        break;
    }
    return wasVisible;
}

// No paint message is sent; the result only tells whether the handle is live.
BOOL UpdateWindow(HWND window) { return Record(window) ? TRUE : FALSE; }

BOOL SetForegroundWindow(HWND window) {
    WindowRecord* record = Record(window);
    if (!record) {
        return FALSE;
    }
    System().Activate(*record);
    return TRUE;
}

// Returns the window that held the focus before the request. S().focus is not written here, so
// GetFocus may still name the old window right after this call.
HWND SetFocus(HWND window) {
    HWND previous = Handle(S().focus);
    SetForegroundWindow(window);
    return previous;
}

// This and the two functions below read the same pointer: the layer keeps one focus window and
// makes no difference between focused, foreground and active.
HWND GetFocus() { return Handle(S().focus); }
HWND GetForegroundWindow() { return Handle(S().focus); }
HWND GetActiveWindow() { return Handle(S().focus); }

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Takes an outer rectangle and stores it as a client rectangle. The insert-after handle is
// ignored, so the stacking order does not change here.
BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags) {
    if (auto* foreign = win32internal::ForeignOwner(window)) {
        return foreign->Place(window, x, y, width, height, flags) ? TRUE : FALSE;
    }
    WindowRecord* record = Record(window);
    if (!record) {
        return FALSE;
    }
    // The style may have been changed through SetWindowLongPtrA since the last call, so the frame
    // is refreshed before it is used in the sums.
    FillFrame(*record);
    bool resized = false;
    if (!(flags & SWP_NOMOVE)) {
        record->clientX = x + record->frameLeft;
        record->clientY = y + record->frameTop;
    }
    if (!(flags & SWP_NOSIZE)) {
        int clientWidth = std::max(1, width - record->frameLeft - record->frameRight);
        int clientHeight = std::max(1, height - record->frameTop - record->frameBottom);
        // Compared before the fields are overwritten, so that setting the same size again sends no
        // WM_SIZE.
        resized = clientWidth != record->clientWidth || clientHeight != record->clientHeight;
        record->clientWidth = clientWidth;
        record->clientHeight = clientHeight;
    }
    System().ApplyRect(*record);
    if (resized) {
        // The record and the system already hold the new size when the procedure hears of it. The
        // procedure may also destroy the window, so the steps below go by the handle, which
        // ShowWindow looks up again, and not by the record.
        Send(record, WM_SIZE, SIZE_RESTORED, PointParam(record->clientWidth, record->clientHeight));
    }
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOW : SW_SHOWNORMAL);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(window, SW_HIDE);
    }
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
    if (auto* foreign = win32internal::ForeignOwner(window)) {
        // A foreign owner gives screen coordinates. Only the size is kept: (100, 50, 740, 530)
        // becomes (0, 0, 640, 480).
        RECT r{};
        if (!rect || !foreign->ScreenRect(window, &r)) return FALSE;
        *rect = RECT{0, 0, r.right - r.left, r.bottom - r.top};
        return TRUE;
    }
    WindowRecord* record = Record(window);
    if (!record || !rect) {
        return FALSE;
    }
    *rect = RECT{0, 0, record->clientWidth, record->clientHeight};
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
    if (auto* foreign = win32internal::ForeignOwner(window)) {
        return rect && foreign->ScreenRect(window, rect) ? TRUE : FALSE;
    }
    WindowRecord* record = Record(window);
    if (!record || !rect) {
        return FALSE;
    }
    // Undoes the sums of SetWindowPos, so a rectangle read here can be passed back unchanged. A
    // client area at (32, 32) of 640 x 480 with no frame gives (32, 32, 672, 512).
    FillFrame(*record);
    rect->left = record->clientX - record->frameLeft;
    rect->top = record->clientY - record->frameTop;
    rect->right = record->clientX + record->clientWidth + record->frameRight;
    rect->bottom = record->clientY + record->clientHeight + record->frameBottom;
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point) {
    if (auto* foreign = win32internal::ForeignOwner(window)) {
        // For a foreign window the top left of its screen rectangle serves as the client origin,
        // so no frame is taken into account.
        RECT r{};
        if (!point || !foreign->ScreenRect(window, &r)) return FALSE;
        point->x += r.left;
        point->y += r.top;
        return TRUE;
    }
    WindowRecord* record = Record(window);
    if (!record || !point) {
        return FALSE;
    }
    point->x += record->clientX;
    point->y += record->clientY;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
    if (auto* foreign = win32internal::ForeignOwner(window)) {
        RECT r{};
        if (!point || !foreign->ScreenRect(window, &r)) return FALSE;
        point->x -= r.left;
        point->y -= r.top;
        return TRUE;
    }
    WindowRecord* record = Record(window);
    if (!record || !point) {
        return FALSE;
    }
    point->x -= record->clientX;
    point->y -= record->clientY;
    return TRUE;
}

// Grows a client rectangle to the outer one. The menu argument is ignored, and a WS_POPUP
// rectangle stays as it is because such windows have no frame.
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL) {
    if (!rect) {
        return FALSE;
    }
    if (style & WS_POPUP) {
        return TRUE;
    }
    // A temporary record carries the style to the window system. It never enters the live set and
    // has no system window behind it.
    WindowRecord probe;
    probe.style = style;
    int left = 0, top = 0, right = 0, bottom = 0;
    System().Frame(probe, left, top, right, bottom);
    rect->left -= left;
    rect->top -= top;
    rect->right += right;
    rect->bottom += bottom;
    return TRUE;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    if (auto* foreign = win32internal::ForeignOwner(window)) {
        return foreign->SetText(window, text) ? TRUE : FALSE;
    }
    WindowRecord* record = Record(window);
    if (!record) {
        return FALSE;
    }
    record->title = text ? text : "";
    System().SetTitle(*record);
    return TRUE;
}

BOOL IsIconic(HWND window) {
    WindowRecord* record = Record(window);
    return record && record->minimized ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
    WindowRecord* record = Record(window);
    if (!record) {
        return 0;
    }
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(record->procedure);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(record->instance);
    case GWL_STYLE:
        // Visibility and minimization are kept in fields of their own and are merged into the
        // style bits on reading.
        return static_cast<LONG_PTR>(record->style | (record->visible ? WS_VISIBLE : 0) |
                                     (record->minimized ? WS_MINIMIZE : 0));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(record->exStyle);
    case GWLP_USERDATA:
        return record->userData;
    default:
        return 0;
    }
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
    WindowRecord* record = Record(window);
    if (!record) {
        return 0;
    }
    // Read before the switch overwrites the field. A result of 0 is ambiguous: it can mean a dead
    // handle, an index that cannot be set, or an old value of 0.
    LONG_PTR previous = GetWindowLongPtrA(window, index);
    switch (index) {
    case GWLP_WNDPROC:
        record->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_USERDATA:
        record->userData = value;
        break;
    case GWL_STYLE:
        // The two state bits are dropped because the record's fields hold that state; writing them
        // here neither shows nor minimizes the window.
        record->style = static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_MINIMIZE);
        break;
    case GWL_EXSTYLE:
        record->exStyle = static_cast<DWORD>(value);
        break;
    default:
        return 0;
    }
    return previous;
}
