// Platform-internal: the window layer's shared state and helpers, used by the files of the
// window layer (Win32Window.cpp, Win32WindowRecords.cpp, Win32WindowDesktop.cpp) only.
#pragma once

#include "platform/win32/InputRouting.h"
#include "platform/win32/Win32WindowInternal.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace win32internal::windowlayer {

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

// The one state of the window layer.
State& S();
// The window system in use (SDL or headless), made on first use.
WindowSystem& System();
// Posted messages; PostMessageA may be called from any thread.
std::mutex& QueueMutex();
std::deque<MSG>& Queue();
// Guards the set of live windows (handles may be tested from any thread).
std::mutex& WindowsMutex();
bool IsLive(WindowRecord* record);
// The live record of a handle, or null.
WindowRecord* Record(HWND window);
HWND Handle(WindowRecord* record);
void Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure.
LRESULT Send(WindowRecord* record, UINT message, WPARAM wParam, LPARAM lParam);
// Hands an input event to the input family's sink.
void Route(InputEventKind kind, WindowRecord* window, unsigned code, bool down, int dx, int dy);
LPARAM PointParam(int x, int y);
// Refreshes the record's frame from the window system (none for WS_POPUP).
void FillFrame(WindowRecord& record);
const WNDCLASSEXA* FindClass(const char* name);

}  // namespace win32internal::windowlayer
