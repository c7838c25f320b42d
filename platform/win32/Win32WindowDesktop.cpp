// The desktop around the windows: stock resources, the cursor, screen metrics, display modes,
// message boxes, the asynchronous key state, and the backend selection and test control.
#include "platform/win32/Win32Window.h"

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

// ---- resources ---------------------------------------------------------------------------

namespace {
// Stand-in objects for the stock cursor and brushes: distinct, non-null, never freed.
char g_StockCursor;
char g_StockObjects[20];
}  // namespace

// The instance and the value of the name play no part: every non-null name gives the same handle,
// and only a null name fails.
HCURSOR LoadCursorA(HINSTANCE, LPCSTR name) { return name ? reinterpret_cast<HCURSOR>(&g_StockCursor) : nullptr; }

// The handle is the address of one byte of g_StockObjects, so numbers 0 to 19 each give a distinct
// handle that stays the same on every call. Nothing is stored at that address for a caller to
// read.
HGDIOBJ GetStockObject(int object) {
    if (object < 0 || object >= static_cast<int>(sizeof(g_StockObjects))) {
        return nullptr;
    }
    return reinterpret_cast<HGDIOBJ>(&g_StockObjects[object]);
}

// ---- cursor and screen -------------------------------------------------------------------

int ShowCursor(BOOL show) {
    State& s = S();
    // Hides and shows must balance. From 0, two hides give -1 and -2; the first show returns to -1
    // with the cursor still hidden, and the second reaches 0 and shows it.
    s.cursorCount += show ? 1 : -1;
    System().SetCursorVisible(s.cursorCount >= 0);
    return s.cursorCount;
}

BOOL ClipCursor(const RECT* rect) {
    State& s = S();
    if (rect) {
        s.clipActive = true;
        // The rectangle is copied so that GetClipCursor can return it later. Freeing the cursor
        // leaves the old copy in place, so clipActive has to be checked before clip is read.
        s.clip = *rect;
    } else {
        s.clipActive = false;
    }
    System().ClipCursor(s.focus, rect);
    return TRUE;
}

BOOL GetClipCursor(LPRECT rect) {
    if (!rect) {
        return FALSE;
    }
    State& s = S();
    if (s.clipActive) {
        *rect = s.clip;
    } else {
        // An unconfined cursor may go anywhere on the screen, so the answer is the whole screen,
        // for example 0, 0, 1920, 1200 with the headless defaults.
        int width = 0, height = 0;
        System().ScreenSize(width, height);
        *rect = RECT{0, 0, width, height};
    }
    return TRUE;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) {
        return FALSE;
    }
    return System().CursorPos(*point) ? TRUE : FALSE;
}

BOOL SetCursorPos(int x, int y) {
    System().SetCursorPos(x, y);
    return TRUE;
}

int GetSystemMetrics(int index) {
    int width = 0, height = 0;
    // The size is asked for on each call, so a changed screen shows at once. A failed query and an
    // unsupported index both give 0.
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

BOOL EnumDisplaySettingsA(LPCSTR, DWORD modeNumber, DEVMODEA* mode) {
    if (!mode) {
        return FALSE;
    }
    win32internal::DisplayModeInfo info{};
    // This value has to be picked out first, because as an index it would lie past the end of any
    // real mode list.
    if (modeNumber == ENUM_CURRENT_SETTINGS) {
        if (!System().DesktopMode(info)) {
            return FALSE;
        }
    } else {
        std::vector<win32internal::DisplayModeInfo> modes;
        // The list is fetched anew for each call. With the eight default headless modes, numbers 0
        // to 7 succeed and 8 returns FALSE, which ends a caller's enumeration loop.
        if (!System().DisplayModes(modes) || modeNumber >= modes.size()) {
            return FALSE;
        }
        info = modes[modeNumber];
    }
    // Every failure has returned by now, so the caller's record is untouched on FALSE. The full
    // structure is cleared whatever dmSize the caller set, and members not filled below read as
    // zero.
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

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    State& s = S();
    Win32TestMessageBoxRecord& box = s.lastBox;
    // The box is recorded and counted before the backend is asked, so the record covers boxes
    // really shown as well. Text is cut to 1023 characters and the caption to 255.
    std::snprintf(box.text, sizeof(box.text), "%s", text ? text : "");
    std::snprintf(box.caption, sizeof(box.caption), "%s", caption ? caption : "Error");
    box.type = type;
    ++box.count;
    int answer = 0;
    // A shown box gets the shortened copies from the record, while the fallback below prints the
    // caller's full strings.
    if (System().MessageBox(Record(owner), box.text, box.caption, type, answer)) {
        return answer;
    }
    // No box could be shown (no display, or boxes switched off): the message still reaches the
    // user, whole, on standard error.
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "Error", text ? text : "");
    std::fflush(stderr);
    // A preset answer is returned as it is, without checking that the box type has such a button.
    if (s.boxAnswer != 0) {
        return s.boxAnswer;
    }
    // The low four bits hold the button set and the icon lies above them: MB_YESNO with
    // MB_ICONWARNING is 0x34, which masks to 4 and answers IDYES.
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

SHORT GetAsyncKeyState(int virtualKey) {
    if (virtualKey <= 0 || virtualKey > 255) {
        return 0;
    }
    BYTE& key = S().keys[virtualKey];
    // In the stored byte, bit 7 means down and bit 0 means pressed since the last read. A held key
    // stored as 0x81 gives 0x8001 on the first call and 0x8000 on the next.
    SHORT result = static_cast<SHORT>(((key & 0x80) ? 0x8000 : 0) | (key & 0x01));
    // Reading uses up the pressed bit, so two callers polling the same key share it and only the
    // first one sees the press.
    key = static_cast<BYTE>(key & ~0x01);
    return result;
}

// ---- backend selection and test control --------------------------------------------------

void Win32UseHeadlessWindows(bool headless) {
    State& s = S();
    if (s.headless == headless && s.system) {
        return;
    }
    s.headless = headless;
    // Window records hold data of the backend that made them, such as sdlWindow, so the backend is
    // dropped only while there are none. Dropping a headless one also discards its queued events
    // and cursor position.
    if (s.windows.empty()) {
        s.system.reset();
    }
}

bool Win32IsHeadless() { return S().headless; }

void Win32TestSetScreen(int width, int height) { win32internal::HeadlessSetScreen(width, height); }

void Win32TestSetDisplayModes(const Win32TestDisplayMode* modes, int count) {
    // A count of 0 leaves the list empty; headless enumeration then fails for every number except
    // ENUM_CURRENT_SETTINGS, which is built from the screen size.
    std::vector<win32internal::DisplayModeInfo> list;
    for (int i = 0; i < count; ++i) {
        list.push_back({modes[i].width, modes[i].height, modes[i].bitsPerPixel, modes[i].refreshRate});
    }
    win32internal::HeadlessSetDisplayModes(list.data(), count);
}

void Win32TestSetFrame(int left, int top, int right, int bottom) {
    win32internal::HeadlessSetFrame(left, top, right, bottom);
}

// The Win32Test event calls all end here. The event is only queued, so a test sees its effect
// after the queue has been pumped.
static void InjectEvent(SystemEvent event) { System().Inject(event); }

void Win32TestFocus(HWND window, bool focused) {
    InjectEvent({focused ? SystemEventKind::FocusGained : SystemEventKind::FocusLost, Record(window)});
}

void Win32TestClose(HWND window) { InjectEvent({SystemEventKind::Close, Record(window)}); }

void Win32TestMinimize(HWND window, bool minimized) {
    InjectEvent({minimized ? SystemEventKind::Minimized : SystemEventKind::Restored, Record(window)});
}

void Win32TestKey(HWND window, unsigned keyCode, bool down) {
    SystemEvent event{SystemEventKind::Key, Record(window)};
    event.code = keyCode;
    event.down = down;
    InjectEvent(event);
}

// Only the relative movement is filled in; the event's client position x, y stays 0, 0.
void Win32TestMouseMotion(HWND window, int dx, int dy) {
    SystemEvent event{SystemEventKind::MouseMotion, Record(window)};
    event.a = dx;
    event.b = dy;
    InjectEvent(event);
}

void Win32TestMouseButton(HWND window, int button, bool down) {
    SystemEvent event{SystemEventKind::MouseButton, Record(window)};
    event.code = static_cast<unsigned>(button);
    event.down = down;
    InjectEvent(event);
}

void Win32TestMouseWheel(HWND window, int notches) {
    SystemEvent event{SystemEventKind::MouseWheel, Record(window)};
    event.a = notches;
    InjectEvent(event);
}

// The reference is to the live record, which the next MessageBoxA overwrites; copy what must be
// compared later.
const Win32TestMessageBoxRecord& Win32TestLastMessageBox() { return S().lastBox; }

void Win32TestSetMessageBoxAnswer(int answer) { S().boxAnswer = answer; }
