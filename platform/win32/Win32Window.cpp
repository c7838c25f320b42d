// The window layer's state logic, shared by the SDL and the headless window systems: the layer's
// state, the translation of system events into messages, activation, key state and the routing
// of keyboard and mouse events to DirectInput; window classes and the message queue.
#include "platform/win32/Win32Window.h"

#include "platform/win32/ForeignWindows.h"
#include "platform/win32/InputRouting.h"
#include "platform/win32/Win32System.h"
#include "platform/win32/Win32WindowInternal.h"
#include "platform/win32/Win32WindowState.h"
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

namespace win32internal::windowlayer {

// The state is built on first use, so code that runs before main's body may already call it. Its
// windows set is the only part IsLive locks; keys, focus and sink are read and written here
// without a lock.
State& S() {
    static State state;
    return state;
}

// Posted messages; PostMessageA may be called from any thread.
std::mutex& QueueMutex() {
    static std::mutex mutex;
    return mutex;
}
// Hold QueueMutex for as long as the returned reference or an iterator into it is in use, as Post
// and PeekMessageA do.
std::deque<MSG>& Queue() {
    static std::deque<MSG> queue;
    return queue;
}

// The first call picks the window system from s.headless and keeps it, so headless has to be set
// before anything here needs the system.
WindowSystem& System() {
    State& s = S();
    if (!s.system) {
        s.system.reset(s.headless ? win32internal::CreateHeadlessWindowSystem()
                                  : win32internal::CreateSdlWindowSystem());
    }
    return *s.system;
}

// Windows are made and destroyed on the main thread; PostMessageA may test a handle from any
// thread, so the set of live windows has its own lock.
std::mutex& WindowsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Looks the address up in the set without dereferencing it, so a pointer to a destroyed record may
// be tested. The lock is gone on return: the answer holds only while no other code destroys the
// window.
bool IsLive(WindowRecord* record) {
    std::lock_guard lock(WindowsMutex());
    return S().windows.count(record) != 0;
}

// A handle is the record's own address, so turning it back is a cast plus the IsLive test. Null,
// destroyed and unknown handles all give null, which callers treat as "no such window".
WindowRecord* Record(HWND window) {
    auto* record = reinterpret_cast<WindowRecord*>(window);
    if (!record || !IsLive(record)) {
        return nullptr;
    }
    return record;
}

HWND Handle(WindowRecord* record) { return reinterpret_cast<HWND>(record); }

// Takes QueueMutex itself. The mutex is not recursive, so a caller that already holds it would
// deadlock.
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg{};
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    std::lock_guard lock(QueueMutex());
    Queue().push_back(msg);
}

// Runs the window procedure at once on the calling thread, past the queue. The procedure may
// destroy the window, so a caller has to look the record up again before using it afterwards.
LRESULT Send(WindowRecord* record, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!record || !record->procedure) {
        return 0;
    }
    return record->procedure(Handle(record), message, wParam, lParam);
}

// Hands the event to the input sink synchronously, stamped with the current time; without a sink
// it is dropped. What code, dx and dy hold depends on kind: the wheel, for one, travels in dx.
void Route(win32internal::InputEventKind kind, WindowRecord* window, unsigned code, bool down, int dx, int dy) {
    State& s = S();
    if (!s.sink) {
        return;
    }
    win32internal::InputEvent event{kind, Handle(window), code, down, dx, dy, timeGetTime()};
    s.sink(event, s.sinkContext);
}

void SetKeyState(int virtualKey, bool down) {
    if (virtualKey <= 0 || virtualKey > 255) {
        return;
    }
    BYTE& key = S().keys[virtualKey];
    if (down) {
        // 0x80 means held and 0x01 marks a press. The mark is set only on the change from up to
        // down: 0x00 becomes 0x81, while a repeat on 0x80 leaves 0x80. Release clears 0x80 and
        // keeps the mark, so a press and release between two looks at the key still shows.
        key = static_cast<BYTE>(key | 0x80 | ((key & 0x80) ? 0 : 0x01));
    } else {
        key = static_cast<BYTE>(key & ~0x80);
    }
}

// The generic shift, control and alt keys follow either of their sides.
void UpdateGenericKeys() {
    BYTE* keys = S().keys;
    auto either = [&](int generic, int left, int right) {
        // With both shift keys held, releasing the left one leaves 0x80 in the right one's entry,
        // so VK_SHIFT stays down until that is released too.
        bool down = ((keys[left] | keys[right]) & 0x80) != 0;
        SetKeyState(generic, down);
    };
    either(VK_SHIFT, VK_LSHIFT, VK_RSHIFT);
    either(VK_CONTROL, VK_LCONTROL, VK_RCONTROL);
    either(VK_MENU, VK_LMENU, VK_RMENU);
}

// Packs x into the low word and y into the high word, each cut to 16 bits. Negative coordinates
// keep their two's complement form: (-1, 2) gives 0x0002FFFF, and the reader has to take each word
// as signed.
LPARAM PointParam(int x, int y) { return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(x), static_cast<WORD>(y))); }

void SetFocusTo(WindowRecord* record, bool focused) {
    State& s = S();
    if (focused) {
        // Focus may arrive at a new window before the old one's loss is reported. The old window
        // is then deactivated here first, so two windows are not marked focused together.
        if (s.focus && s.focus != record) {
            WindowRecord* old = s.focus;
            old->focused = false;
            s.focus = nullptr;
            Route(win32internal::InputEventKind::FocusLost, old, 0, false, 0, 0);
            Send(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(record));
        }
        // A repeated gain sends no second WM_ACTIVATE.
        if (record->focused) {
            return;
        }
        record->focused = true;
        s.focus = record;
        // The high word tells the procedure that the window is minimized: WA_ACTIVE on a minimized
        // window gives 0x00010001.
        Send(record, WM_ACTIVATE, MAKELONG(WA_ACTIVE, record->minimized ? 1 : 0), 0);
        // The procedure may have destroyed the window during WM_ACTIVATE, so the record is looked
        // up again before use. Relative mouse mode asked for earlier is then applied again, now
        // that its window has the focus.
        if (Record(Handle(record)) && s.relativeMouse && s.relativeWindow == record) {
            System().SetRelativeMouse(record, true);
        }
    } else {
        // When another window's gain has already deactivated this one, the system's late loss
        // event ends here. The keys pressed since then are kept and WA_INACTIVE is not sent twice.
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

// Updates the recorded state before telling the program, so a procedure that asks about its window
// sees the new values. Focus, close, size and move changes are sent straight to the procedure;
// keyboard and mouse input is posted and waits for PeekMessageA. Input without a window still
// reaches the key state and the sink, but makes no message.
void HandleEvent(const SystemEvent& event) {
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
        // Only a real change is reported; a second Minimized event is ignored, as is a Restored
        // event for a window that is not minimized.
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
        // An event that repeats the recorded size sends nothing.
        if (record && (record->clientWidth != event.a || record->clientHeight != event.b)) {
            record->clientWidth = event.a;
            record->clientHeight = event.b;
            Send(record, WM_SIZE, SIZE_RESTORED, PointParam(event.a, event.b));
        }
        break;
    case SystemEventKind::Key: {
        int vk = win32internal::VirtualKeyFromKeyCode(event.code);
        // The side key has to be stored before the generic keys are derived from it, and both
        // before alt is read below.
        SetKeyState(vk, event.down);
        UpdateGenericKeys();
        // Auto-repeat goes to the program as a message only; the sink sees one press and one
        // release.
        if (!event.repeat) {
            Route(win32internal::InputEventKind::Key, record, event.code, event.down, 0, 0);
        }
        if (record) {
            // Releasing alt has already cleared VK_MENU at this point, so the alt keys are tested
            // by name to make their release a WM_SYSKEYUP. VK_F1 + 9 is F10, which Windows treats
            // as a system key even without alt.
            bool alt = (S().keys[VK_MENU] & 0x80) != 0 || vk == VK_LMENU || vk == VK_RMENU || vk == VK_F1 + 9;
            UINT message = event.down ? (alt ? WM_SYSKEYDOWN : WM_KEYDOWN) : (alt ? WM_SYSKEYUP : WM_KEYUP);
            // Messages carry the generic key; which side was pressed shows only in the key state
            // and the routed code.
            int generic = vk == VK_LSHIFT || vk == VK_RSHIFT       ? VK_SHIFT
                          : vk == VK_LCONTROL || vk == VK_RCONTROL ? VK_CONTROL
                          : vk == VK_LMENU || vk == VK_RMENU       ? VK_MENU
                                                                   : vk;
            // Layout: repeat count 1, the low seven code bits from bit 16, the extended flag in
            // bit 24, alt in bit 29, previously down in bit 30, release in bit 31. Code 0xC8
            // pressed without alt gives 0x01480001, and its release 0xC1480001.
            LPARAM lParam = 1 | (static_cast<LPARAM>(event.code & 0x7F) << 16) | ((event.code & 0x80) ? (1 << 24) : 0) |
                            (alt ? (1 << 29) : 0) | (event.repeat ? (1 << 30) : 0) |
                            (event.down ? 0 : (static_cast<LPARAM>(3) << 30));
            Post(hwnd, message, static_cast<WPARAM>(generic), lParam);
        }
        break;
    }
    case SystemEventKind::MouseMotion:
        // The sink gets the movement from a and b, the message gets the position from x and y.
        Route(win32internal::InputEventKind::MouseMotion, record, 0, false, event.a, event.b);
        if (record) {
            Post(hwnd, WM_MOUSEMOVE, 0, PointParam(event.x, event.y));
        }
        break;
    case SystemEventKind::MouseButton: {
        static constexpr int kVirtualKeys[3] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON};
        static constexpr UINT kDown[3] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
        static constexpr UINT kUp[3] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
        // The tables hold three buttons; a higher code is dropped before it can index them, so it
        // changes no key state and is not routed.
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
            // The signed distance sits in the high word. One notch back is -120, as a WORD 0xFF88,
            // so wParam is 0xFF880000; without the cast to WORD the sign would spread into the
            // upper half of wParam.
            Post(hwnd, WM_MOUSEWHEEL, static_cast<WPARAM>(static_cast<WORD>(event.a * WHEEL_DELTA)) << 16,
                 PointParam(event.x, event.y));
        }
        break;
    }
}

void PumpSystemEvents() {
    // Each call gathers its events in its own list, so a procedure run by HandleEvent may itself
    // call PeekMessageA. Events left in the list for a window destroyed meanwhile are skipped by
    // HandleEvent.
    std::vector<SystemEvent> events;
    System().Pump(events);
    for (const SystemEvent& event : events) {
        HandleEvent(event);
    }
}

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window && msg.hwnd != window) {
        return false;
    }
    // WM_QUIT passes whatever the message range, so a loop that filters for a few messages can
    // still be told to end. A range of 0 to 0 means no filter; otherwise both ends are included.
    if (msg.message == WM_QUIT || (filterMin == 0 && filterMax == 0)) {
        return true;
    }
    return msg.message >= filterMin && msg.message <= filterMax;
}

void FillFrame(WindowRecord& record) {
    // A WS_POPUP window has no border or title, so its frame is zero on all sides without asking
    // the window system.
    if (record.style & WS_POPUP) {
        record.frameLeft = record.frameTop = record.frameRight = record.frameBottom = 0;
        return;
    }
    System().Frame(record, record.frameLeft, record.frameTop, record.frameRight, record.frameBottom);
}

// The pointer leads into the class table and is good until that class is unregistered; registering
// others does not move it.
const WNDCLASSEXA* FindClass(const char* name) {
    if (!name) {
        return nullptr;
    }
    auto it = S().classes.find(name);
    return it == S().classes.end() ? nullptr : &it->second.record;
}

}  // namespace win32internal::windowlayer

using namespace win32internal::windowlayer;

// ---- platform-internal views -------------------------------------------------------------

namespace win32internal {

SDL_Window* GetSdlWindow(HWND window) {
    WindowRecord* record = Record(window);
    return record ? static_cast<SDL_Window*>(record->sdlWindow) : nullptr;
}

bool IsWindowFocused(HWND window) {
    WindowRecord* record = Record(window);
    return record && record->focused;
}

bool IsWindowMinimized(HWND window) {
    WindowRecord* record = Record(window);
    return record && record->minimized;
}

// The context is handed back to the sink unchanged on each event and must stay valid while the
// sink is set. A null sink turns routing off.
void SetInputEventSink(InputEventSink sink, void* context) {
    S().sink = sink;
    S().sinkContext = context;
}

void SetRelativeMouseMode(HWND window, bool relative) {
    State& s = S();
    WindowRecord* record = Record(window);
    // The wish is stored as well as applied, since SetFocusTo needs it to restore the mode when
    // the window regains the focus.
    s.relativeMouse = relative;
    s.relativeWindow = relative ? record : nullptr;
    System().SetRelativeMouse(record, relative);
}

bool GetRelativeMouseMode() { return S().relativeMouse; }

}  // namespace win32internal

// ---- classes -----------------------------------------------------------------------------

ATOM RegisterClassExA(const WNDCLASSEXA* windowClass) {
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
    // The structure and the name are copied, so the caller may discard both after the call.
    ClassRecord record{*windowClass, name};
    record.record.lpszClassName = nullptr;  // the caller's string may not outlive the call
    record.record.lpszMenuName = nullptr;
    s.classes.emplace(name, record);
    return static_cast<ATOM>(0xC000 + s.classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    if (!className) {
        return FALSE;
    }
    State& s = S();
    // A class stays while a window names it; an unknown name also returns FALSE, because nothing
    // is erased.
    for (WindowRecord* window : s.windows) {
        if (window->className == className) {
            return FALSE;  // still in use
        }
    }
    return s.classes.erase(className) ? TRUE : FALSE;
}

// ---- messages ----------------------------------------------------------------------------

BOOL PeekMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT removeMessage) {
    if (!message) {
        return FALSE;
    }
    // Must come before the lock: handling events calls Post, which takes the same mutex, and runs
    // window procedures that may post as well.
    PumpSystemEvents();
    std::lock_guard lock(QueueMutex());
    auto& queue = Queue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (Matches(*it, window, filterMin, filterMax)) {
            *message = *it;
            // Without PM_REMOVE the message stays queued, and the next matching call returns it
            // again.
            if (removeMessage & PM_REMOVE) {
                queue.erase(it);
            }
            return TRUE;
        }
    }
    return FALSE;
}

BOOL GetMessageA(LPMSG message, HWND window, UINT filterMin, UINT filterMax) {
    // Polls about once a millisecond, because window system events are seen only when PeekMessageA
    // pumps them.
    while (!PeekMessageA(message, window, filterMin, filterMax, PM_REMOVE)) {
        Sleep(1);
    }
    return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL TranslateMessage(const MSG* message) {
    if (!message) {
        return FALSE;
    }
    UINT m = message->message;
    // Only reports whether this is a key message; no character message is made from it.
    return (m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP) ? TRUE : FALSE;
}

LRESULT DispatchMessageA(const MSG* message) {
    if (!message) {
        return 0;
    }
    // The window may have been destroyed while the message was queued; such a message, or one
    // posted without a window, is dropped with result 0.
    WindowRecord* record = Record(message->hwnd);
    return record ? Send(record, message->message, message->wParam, message->lParam) : 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* foreign = win32internal::ForeignOwner(window)) {
        return foreign->Post(window, message, wParam, lParam) ? TRUE : FALSE;
    }
    // A null window is allowed: the message is queued without a target, for the program's loop to
    // read.
    if (window && !Record(window)) {
        SetLastError(1400);  // invalid window handle
        return FALSE;
    }
    Post(window, message, wParam, lParam);
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (auto* foreign = win32internal::ForeignOwner(window)) {
        return foreign->Send(window, message, wParam, lParam);
    }
    // Does not pass through the queue, so it overtakes messages already posted. A dead handle
    // gives 0.
    return Send(Record(window), message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { Post(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Closing destroys the window by default; a procedure that wants to keep it open must not pass
    // WM_CLOSE on to here.
    if (message == WM_CLOSE) {
        DestroyWindow(window);
    }
    if (message == WM_SETICON) {
        WindowRecord* record = Record(window);
        if (!record) {
            return 0;
        }
        // Any wParam other than ICON_BIG selects the small icon. The old handle is returned, not
        // released, and only a new big icon is passed to the window system.
        HICON& slot = wParam == ICON_BIG ? record->bigIcon : record->smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        ++record->iconChanges;
        if (wParam == ICON_BIG) {
            System().SetIcon(*record);
        }
        return reinterpret_cast<LRESULT>(previous);
    }
    return 0;
}
