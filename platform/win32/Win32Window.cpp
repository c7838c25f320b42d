// The window layer's state logic, shared by the SDL and the headless window systems: classes,
// window records, the message queue, activation, the asynchronous key state, cursor state and
// the routing of keyboard and mouse events to DirectInput.
#include "platform/win32/Win32Window.h"

#include "platform/win32/InputRouting.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32WindowInternal.h"
#include "platform/win32/WindowBackend.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

using win32internal::SystemEvent;
using win32internal::SystemEventKind;
using win32internal::WindowRecord;
using win32internal::WindowSystem;

namespace {

struct ClassRecord {
    WNDCLASSEXA record;
    std::string name;
};

struct State {
    bool headless = false;
    std::unique_ptr<WindowSystem> system;
    std::map<std::string, ClassRecord> classes;
    std::set<WindowRecord*> windows;
    WindowRecord* focus = nullptr;
    int cursorCount = 0;
    bool clipActive = false;
    RECT clip{};
    bool relativeMouse = false;
    WindowRecord* relativeWindow = nullptr;
    // GetAsyncKeyState: bit 0x80 down, bit 0x01 went down since the last query.
    BYTE keys[256] = {};
    win32internal::InputEventSink sink = nullptr;
    void* sinkContext = nullptr;
    Win32TestMessageBoxRecord lastBox{};
    int boxAnswer = 0;
};

State& S()
{
    static State state;
    return state;
}

// Posted messages; PostMessageA may be called from any thread.
std::mutex& QueueMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::deque<MSG>& Queue()
{
    static std::deque<MSG> queue;
    return queue;
}

WindowSystem& System()
{
    State& s = S();
    if (!s.system) {
        s.system.reset(s.headless ? win32internal::CreateHeadlessWindowSystem()
                                  : win32internal::CreateSdlWindowSystem());
    }
    return *s.system;
}

// Windows are made and destroyed on the main thread; PostMessageA may test a handle from any
// thread, so the set of live windows has its own lock.
std::mutex& WindowsMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool IsLive(WindowRecord* record)
{
    std::lock_guard lock(WindowsMutex());
    return S().windows.count(record) != 0;
}

WindowRecord* Record(HWND window)
{
    auto* record = reinterpret_cast<WindowRecord*>(window);
    if (!record || !IsLive(record)) {
        return nullptr;
    }
    return record;
}

HWND Handle(WindowRecord* record) { return reinterpret_cast<HWND>(record); }

void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    std::lock_guard lock(QueueMutex());
    Queue().push_back(msg);
}

LRESULT Send(WindowRecord* record, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!record || !record->procedure) {
        return 0;
    }
    return record->procedure(Handle(record), message, wParam, lParam);
}

void Route(win32internal::InputEventKind kind, WindowRecord* window, unsigned code, bool down, int dx, int dy)
{
    State& s = S();
    if (!s.sink) {
        return;
    }
    win32internal::InputEvent event{kind, Handle(window), code, down, dx, dy, timeGetTime()};
    s.sink(event, s.sinkContext);
}

void SetKeyState(int virtualKey, bool down)
{
    if (virtualKey <= 0 || virtualKey > 255) {
        return;
    }
    BYTE& key = S().keys[virtualKey];
    if (down) {
        key = static_cast<BYTE>(key | 0x80 | ((key & 0x80) ? 0 : 0x01));
    } else {
        key = static_cast<BYTE>(key & ~0x80);
    }
}

// The generic shift, control and alt keys follow either of their sides.
void UpdateGenericKeys()
{
    BYTE* keys = S().keys;
    auto either = [&](int generic, int left, int right) {
        bool down = ((keys[left] | keys[right]) & 0x80) != 0;
        SetKeyState(generic, down);
    };
    either(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    either(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    either(VK_MENU, VK_LMENU, VK_RMENU);
}

LPARAM PointParam(int x, int y)
{
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void SetFocusTo(WindowRecord* record, bool focused)
{
    State& s = S();
    if (focused) {
        if (s.focus && s.focus != record) {
            WindowRecord* old = s.focus;
            old->focused = false;
            s.focus = nullptr;
            Route(win32internal::InputEventKind::FocusLost, old, 0, false, 0, 0);
            Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(record));
        }
        if (record->focused) {
            return;
        }
        record->focused = true;
        s.focus = record;
        Send(record, WM_ACTIVATE, MAKELONG(WA_ACTIVE, record->minimized ? 1 : 0), 0);
        if (Record(Handle(record)) && s.relativeMouse && s.relativeWindow == record) {
            System().SetRelativeMouse(record, true);
        }
    } else {
        if (!record->focused) {
            return;
        }
        record->focused = false;
        if (s.focus == record) {
            s.focus = nullptr;
        }
        // Keys held while the focus goes are released for the program, as Windows does.
        std::memset(s.keys, 0, sizeof(s.keys));
        Route(win32internal::InputEventKind::FocusLost, record, 0, false, 0, 0);
        Send(record, WM_ACTIVATE, MAKELONG(WA_INACTIVE, record->minimized ? 1 : 0), 0);
    }
}

void HandleEvent(const SystemEvent& event)
{
    WindowRecord* record = event.window;
    if (record && !IsLive(record)) {
        return;  // destroyed meanwhile
    }
    HWND hwnd = Handle(record);
    switch (event.kind) {
    case SystemEventKind::FocusGained:
        if (record) {
            SetFocusTo(record, true);
        }
        break;
    case SystemEventKind::FocusLost:
        if (record) {
            SetFocusTo(record, false);
        }
        break;
    case SystemEventKind::Close:
        if (record) {
            Send(record, WM_CLOSE, 0, 0);
        }
        break;
    case SystemEventKind::Minimized:
        if (record && !record->minimized) {
            record->minimized = true;
            Send(record, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        break;
    case SystemEventKind::Restored:
        if (record && record->minimized) {
            record->minimized = false;
            Send(record, WM_SIZE, SIZE_RESTORED, PointParam(record->clientWidth, record->clientHeight));
        }
        break;
    case SystemEventKind::Moved:
        if (record) {
            record->clientX = event.a;
            record->clientY = event.b;
            Send(record, WM_MOVE, 0, PointParam(event.a, event.b));
        }
        break;
    case SystemEventKind::Resized:
        if (record && (record->clientWidth != event.a || record->clientHeight != event.b)) {
            record->clientWidth = event.a;
            record->clientHeight = event.b;
            Send(record, WM_SIZE, SIZE_RESTORED, PointParam(event.a, event.b));
        }
        break;
    case SystemEventKind::Key: {
        int vk = win32internal::VirtualKeyFromKeyCode(event.code);
        SetKeyState(vk, event.down);
        UpdateGenericKeys();
        if (!event.repeat) {
            Route(win32internal::InputEventKind::Key, record, event.code, event.down, 0, 0);
        }
        if (record) {
            bool alt = (S().keys[VK_MENU] & 0x80) != 0 || vk == VK_LMENU || vk == VK_RMENU || vk == VK_F1 + 9;
            UINT message = event.down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            int generic = vk == VK_LSHIFT || vk == VK_RSHIFT     ? VK_SHIFT
                          : vk == VK_LCONTROL || vk == VK_RCONTROL ? VK_CONTROL
                          : vk == VK_LMENU || vk == VK_RMENU       ? VK_MENU
                                                                   : vk;
            LPARAM lParam = 1 | (static_cast<LPARAM>(event.code & 0x7F) << 16) | ((event.code & 0x80) ? (1 << 24) : 0) |
                            (alt ? (1 << 29) : 0) | (event.repeat ? (1 << 30) : 0) |
                            (event.down ? 0 : (static_cast<LPARAM>(3) << 30));
            Post(hwnd, message, static_cast<WPARAM>(generic), lParam);
        }
        break;
    }
    case SystemEventKind::MouseMotion:
        Route(win32internal::InputEventKind::MouseMotion, record, 0, false, event.a, event.b);
        if (record) {
            Post(hwnd, WM_MOUSEMOVE, 0, PointParam(event.x, event.y));
        }
        break;
    case SystemEventKind::MouseButton: {
        static constexpr int kVirtualKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
        static constexpr UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static constexpr UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        if (event.code > 2) {
            break;
        }
        SetKeyState(kVirtualKeys[event.code], event.down);
        Route(win32internal::InputEventKind::MouseButton, record, event.code, event.down, 0, 0);
        if (record) {
            Post(hwnd, event.down ? kDown[event.code] : kUp[event.code], 0, PointParam(event.x, event.y));
        }
        break;
    }
    case SystemEventKind::MouseWheel:
        Route(win32internal::InputEventKind::MouseWheel, record, 0, false, event.a * WHEEL_DELTA, 0);
        if (record) {
            Post(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(event.a * WHEEL_DELTA)) << 16,
                 PointParam(event.x, event.y));
        }
        break;
    }
}

void PumpSystemEvents()
{
    std::vector<SystemEvent> events;
    System().Pump(events);
    for (const SystemEvent& event : events) {
        HandleEvent(event);
    }
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window && msg.hwnd != window) {
        return false;
    }
    if (msg.message == WM_QUIT || (filterMin == 0 && filterMax == 0)) {
        return true;
    }
    return msg.message >= filterMin && msg.message <= filterMax;
}

void FillFrame(WindowRecord& record)
{
    if (record.style & WS_POPUP) {
        record.frameLeft = record.frameTop = record.frameRight = record.frameBottom = 0;
        return;
    }
    System().Frame(record, record.frameLeft, record.frameTop, record.frameRight, record.frameBottom);
}

const WNDCLASSEXA* FindClass(const char* name)
{
    if (!name) {
        return nullptr;
    }
    auto it = S().classes.find(name);
    return it == S().classes.end() ? nullptr : &it->second.record;
}

}  // namespace

// ---- platform-internal views -------------------------------------------------------------

namespace win32internal {

SDL_Window* GetSdlWindow(HWND window)
{
    WindowRecord* record = Record(window);
    return record ? static_cast<SDL_Window*>(record->sdlWindow) : nullptr;
}

bool IsWindowFocused(HWND window)
{
    WindowRecord* record = Record(window);
    return record && record->focused;
}

bool IsWindowMinimized(HWND window)
{
    WindowRecord* record = Record(window);
    return record && record->minimized;
}

void SetInputEventSink(InputEventSink sink, void* context)
{
    S().sink = sink;
    S().sinkContext = context;
}

void SetRelativeMouseMode(HWND window, bool relative)
{
    State& s = S();
    WindowRecord* record = Record(window);
    s.relativeMouse = relative;
    s.relativeWindow = relative ? record : nullptr;
    System().SetRelativeMouse(record, relative);
}

bool GetRelativeMouseMode() { return S().relativeMouse; }

}  // namespace win32internal

// ---- classes -----------------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass)
{
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpszClassName ||
        !windowClass->lpfnWndProc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    State& s = S();
    std::string name = windowClass->lpszClassName;
    if (s.classes.count(name)) {
        SetLastError(1410);  // the class already exists
        return 0;
    }
    ClassRecord record{*windowClass, name};
    record.record.lpszClassName = nullptr;  // the caller's string may not outlive the call
    record.record.lpszMenuName = nullptr;
    s.classes.emplace(name, record);
    return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE)
{
    if (!className) {
        return FALSE;
    }
    State& s = S();
    for (WindowRecord* window : s.windows) {
        if (window->className == className) {
            return FALSE;  // still in use
        }
    }
    return s.classes.erase(className) ? TRUE : FALSE;
}

// ---- messages ----------------------------------------------------------------------------

BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage)
{
    if (!message) {
        return FALSE;
    }
    PumpSystemEvents();
    std::lock_guard lock(QueueMutex());
    auto& queue = Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (Matches(*it, window, filterMin, filterMax)) {
            *message = *it;
            if (removeMessage & PM_REMOVE) {
                queue.erase(it);
            }
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    while (!PeekMessageA(message, window, filterMin, filterMax, PM_REMOVE)) {
        Sleep(1);
    }
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* message)
{
    if (!message) {
        return FALSE;
    }
    UINT m = message->message;
    return (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* message)
{
    if (!message) {
        return 0;
    }
    WindowRecord* record = Record(message->hwnd);
    return record ? Send(record, message->message, message->wParam, message->lParam) : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !Record(window)) {
        SetLastError(1400);  // invalid window handle
        return FALSE;
    }
    Post(window, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Send(Record(window), message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM, LPARAM)
{
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    return 0;
}

// ---- windows -----------------------------------------------------------------------------

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE instance, LPVOID parameter)
{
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
    FillFrame(*record);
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
    record->clientWidth = std::max(1, width - record->frameLeft - record->frameRight);
    record->clientHeight = std::max(1, height - record->frameTop - record->frameBottom);
    if (!System().Create(*record)) {
        return nullptr;
    }
    WindowRecord* raw = record.release();
    {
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
    if (!Record(Handle(raw))) {
        return nullptr;  // the procedure destroyed it
    }
    if (style & WS_VISIBLE) {
        ShowWindow(Handle(raw), SW_SHOW);
    }
    return Handle(raw);
}

BOOL DestroyWindow(HWND window)
{
    WindowRecord* record = Record(window);
    if (!record) {
        return FALSE;
    }
    State& s = S();
    Send(record, WM_DESTROY, 0, 0);
    if (!Record(window)) {
        return TRUE;  // destroyed from inside WM_DESTROY
    }
    if (s.focus == record) {
        s.focus = nullptr;
        Route(win32internal::InputEventKind::FocusLost, record, 0, false, 0, 0);
    }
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
        std::lock_guard lock(QueueMutex());
        auto& queue = Queue();
        queue.erase(std::remove_if(queue.begin(), queue.end(), [&](const MSG& m) { return m.hwnd == window; }),
                    queue.end());
    }
    delete record;
    return TRUE;
}

BOOL IsWindow(HWND window) { return Record(window) ? TRUE : FALSE; }

BOOL ShowWindow(HWND window, int command)
{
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
        System().Minimize(*record, true);
        break;
    case SW_RESTORE:
        record->visible = true;
        System().Show(*record, true);
        System().Minimize(*record, false);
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

BOOL UpdateWindow(HWND window) { return Record(window) ? TRUE : FALSE; }

BOOL SetForegroundWindow(HWND window)
{
    WindowRecord* record = Record(window);
    if (!record) {
        return FALSE;
    }
    System().Activate(*record);
    return TRUE;
}

HWND SetFocus(HWND window)
{
    HWND previous = Handle(S().focus);
    SetForegroundWindow(window);
    return previous;
}

HWND GetFocus() { return Handle(S().focus); }
HWND GetForegroundWindow() { return Handle(S().focus); }
HWND GetActiveWindow() { return Handle(S().focus); }

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowPos(HWND window, HWND, int x, int y, int width, int height, UINT flags)
{
    WindowRecord* record = Record(window);
    if (!record) {
        return FALSE;
    }
    FillFrame(*record);
    bool resized = false;
    if (!(flags & SWP_NOMOVE)) {
        record->clientX = x + record->frameLeft;
        record->clientY = y + record->frameTop;
    }
    if (!(flags & SWP_NOSIZE)) {
        int clientWidth = std::max(1, width - record->frameLeft - record->frameRight);
        int clientHeight = std::max(1, height - record->frameTop - record->frameBottom);
        resized = clientWidth != record->clientWidth || clientHeight != record->clientHeight;
        record->clientWidth = clientWidth;
        record->clientHeight = clientHeight;
    }
    System().ApplyRect(*record);
    if (resized) {
        Send(record, WM_SIZE, SIZE_RESTORED, PointParam(record->clientWidth, record->clientHeight));
    }
    if (flags & SWP_SHOWWINDOW) {
        ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOW : SW_SHOWNORMAL);
    } else if (flags & SWP_HIDEWINDOW) {
        ShowWindow(window, SW_HIDE);
    }
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    WindowRecord* record = Record(window);
    if (!record || !rect) {
        return FALSE;
    }
    *rect = RECT{0, 0, record->clientWidth, record->clientHeight};
    return TRUE;
}

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    WindowRecord* record = Record(window);
    if (!record || !rect) {
        return FALSE;
    }
    FillFrame(*record);
    rect->left = record->clientX - record->frameLeft;
    rect->top = record->clientY - record->frameTop;
    rect->right = record->clientX + record->clientWidth + record->frameRight;
    rect->bottom = record->clientY + record->clientHeight + record->frameBottom;
    return TRUE;
}

BOOL ClientToScreen(HWND window, POINT* point)
{
    WindowRecord* record = Record(window);
    if (!record || !point) {
        return FALSE;
    }
    point->x += record->clientX;
    point->y += record->clientY;
    return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point)
{
    WindowRecord* record = Record(window);
    if (!record || !point) {
        return FALSE;
    }
    point->x -= record->clientX;
    point->y -= record->clientY;
    return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL)
{
    if (!rect) {
        return FALSE;
    }
    if (style & WS_POPUP) {
        return TRUE;
    }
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

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    WindowRecord* record = Record(window);
    if (!record) {
        return FALSE;
    }
    record->title = text ? text : "";
    System().SetTitle(*record);
    return TRUE;
}

BOOL IsIconic(HWND window)
{
    WindowRecord* record = Record(window);
    return record && record->minimized ? TRUE : FALSE;
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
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

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    WindowRecord* record = Record(window);
    if (!record) {
        return 0;
    }
    LONG_PTR previous = GetWindowLongPtrA(window, index);
    switch (index) {
    case GWLP_WNDPROC:
        record->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_USERDATA:
        record->userData = value;
        break;
    case GWL_STYLE:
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

// ---- resources ---------------------------------------------------------------------------

namespace {
// Stand-in objects for the stock icon, cursor and brushes: distinct, non-null, never freed.
char g_StockIcon;
char g_StockCursor;
char g_StockObjects[20];
}  // namespace

HICON LoadIconA(HINSTANCE, LPCSTR name) { return name ? reinterpret_cast<HICON>(&g_StockIcon) : nullptr; }
HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return name ? reinterpret_cast<HCURSOR>(&g_StockCursor) : nullptr; }

HGDIOBJ GetStockObject(int object)
{
    if (object < 0 || object >= static_cast<int>(sizeof(g_StockObjects))) {
        return nullptr;
    }
    return reinterpret_cast<HGDIOBJ>(&g_StockObjects[object]);
}

// ---- cursor and screen -------------------------------------------------------------------

int ShowCursor(BOOL show)
{
    State& s = S();
    s.cursorCount += show ? 1 : -1;
    System().SetCursorVisible(s.cursorCount >= 0);
    return s.cursorCount;
}

BOOL ClipCursor(const RECT* rect)
{
    State& s = S();
    if (rect) {
        s.clipActive = true;
        s.clip = *rect;
    } else {
        s.clipActive = false;
    }
    System().ClipCursor(s.focus, rect);
    return TRUE;
}

BOOL GetClipCursor(LPRECT rect)
{
    if (!rect) {
        return FALSE;
    }
    State& s = S();
    if (s.clipActive) {
        *rect = s.clip;
    } else {
        int width = 0, height = 0;
        System().ScreenSize(width, height);
        *rect = RECT{0, 0, width, height};
    }
    return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point) {
        return FALSE;
    }
    return System().CursorPos(*point) ? TRUE : FALSE;
}

BOOL SetCursorPos(int x, int y)
{
    System().SetCursorPos(x, y);
    return TRUE;
}

int GetSystemMetrics(int index)
{
    int width = 0, height = 0;
    if (!System().ScreenSize(width, height)) {
        return 0;
    }
    switch (index) {
    case SM_CXSCREEN:
        return width;
    case SM_CYSCREEN:
        return height;
    default:
        return 0;
    }
}

// ---- display modes -----------------------------------------------------------------------

BOOL EnumDisplaySettingsA(LPCSTR, DWORD modeNumber, DEVMODEA* mode)
{
    if (!mode) {
        return FALSE;
    }
    win32internal::DisplayModeInfo info{};
    if (modeNumber == ENUM_CURRENT_SETTINGS) {
        if (!System().DesktopMode(info)) {
            return FALSE;
        }
    } else {
        std::vector<win32internal::DisplayModeInfo> modes;
        if (!System().DisplayModes(modes) || modeNumber >= modes.size()) {
            return FALSE;
        }
        info = modes[modeNumber];
    }
    std::memset(mode, 0, sizeof(*mode));
    std::snprintf(reinterpret_cast<char*>(mode->dmDeviceName), sizeof(mode->dmDeviceName), "DISPLAY1");
    mode->dmSpecVersion = 0x0401;
    mode->dmSize = sizeof(DEVMODEA);
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode->dmBitsPerPel = static_cast<DWORD>(info.bitsPerPixel);
    mode->dmPelsWidth = static_cast<DWORD>(info.width);
    mode->dmPelsHeight = static_cast<DWORD>(info.height);
    mode->dmDisplayFrequency = static_cast<DWORD>(info.refreshRate);
    return TRUE;
}

// ---- message boxes -----------------------------------------------------------------------

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    State& s = S();
    Win32TestMessageBoxRecord& box = s.lastBox;
    std::snprintf(box.text, sizeof(box.text), "%s", text ? text : "");
    std::snprintf(box.caption, sizeof(box.caption), "%s", caption ? caption : "Error");
    box.type = type;
    ++box.count;
    int answer = 0;
    if (System().MessageBox(Record(owner), box.text, box.caption, type, answer)) {
        return answer;
    }
    if (s.boxAnswer != 0) {
        return s.boxAnswer;
    }
    switch (type & 0x0F) {
    case MB_OKCANCEL:
        return IDOK;
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
    default:
        return IDOK;
    }
}

// ---- keyboard state ----------------------------------------------------------------------

SHORT GetAsyncKeyState(int virtualKey)
{
    if (virtualKey <= 0 || virtualKey > 255) {
        return 0;
    }
    BYTE& key = S().keys[virtualKey];
    SHORT result = static_cast<SHORT>(((key & 0x80) ? 0x8000 : 0) | (key & 0x01));
    key = static_cast<BYTE>(key & ~0x01);
    return result;
}

// ---- backend selection and test control --------------------------------------------------

void Win32UseHeadlessWindows(bool headless)
{
    State& s = S();
    if (s.headless == headless && s.system) {
        return;
    }
    s.headless = headless;
    if (s.windows.empty()) {
        s.system.reset();
    }
}

bool Win32IsHeadless() { return S().headless; }

void Win32TestSetScreen(int width, int height) { win32internal::HeadlessSetScreen(width, height); }

void Win32TestSetDisplayModes(const Win32TestDisplayMode* modes, int count)
{
    std::vector<win32internal::DisplayModeInfo> list;
    for (int i = 0; i < count; ++i) {
        list.push_back({modes[i].width, modes[i].height, modes[i].bitsPerPixel, modes[i].refreshRate});
    }
    win32internal::HeadlessSetDisplayModes(list.data(), count);
}

void Win32TestSetFrame(int left, int top, int right, int bottom)
{
    win32internal::HeadlessSetFrame(left, top, right, bottom);
}

static void InjectEvent(SystemEvent event) { System().Inject(event); }

void Win32TestFocus(HWND window, bool focused)
{
    InjectEvent({focused ? SystemEventKind::FocusGained : SystemEventKind::FocusLost, Record(window)});
}

void Win32TestClose(HWND window) { InjectEvent({SystemEventKind::Close, Record(window)}); }

void Win32TestMinimize(HWND window, bool minimized)
{
    InjectEvent({minimized ? SystemEventKind::Minimized : SystemEventKind::Restored, Record(window)});
}

void Win32TestKey(HWND window, unsigned keyCode, bool down)
{
    SystemEvent event{SystemEventKind::Key, Record(window)};
    event.code = keyCode;
    event.down = down;
    InjectEvent(event);
}

void Win32TestMouseMotion(HWND window, int dx, int dy)
{
    SystemEvent event{SystemEventKind::MouseMotion, Record(window)};
    event.a = dx;
    event.b = dy;
    InjectEvent(event);
}

void Win32TestMouseButton(HWND window, int button, bool down)
{
    SystemEvent event{SystemEventKind::MouseButton, Record(window)};
    event.code = static_cast<unsigned>(button);
    event.down = down;
    InjectEvent(event);
}

void Win32TestMouseWheel(HWND window, int notches)
{
    SystemEvent event{SystemEventKind::MouseWheel, Record(window)};
    event.a = notches;
    InjectEvent(event);
}

const Win32TestMessageBoxRecord& Win32TestLastMessageBox() { return S().lastBox; }

void Win32TestSetMessageBoxAnswer(int answer) { S().boxAnswer = answer; }
