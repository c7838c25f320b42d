// Platform-internal: the window records, the system events the two window backends produce and
// the backend interface (SDL2 or headless). The state logic in Win32Window.cpp turns system
// events into window messages, key state and input events for DirectInput.
#pragma once

#include "platform/win32/Win32Window.h"

#include <string>
#include <vector>

namespace win32internal {

struct WindowRecord {
    std::uint32_t magic = 0x57494E44u;  // "WIND"
    std::string className;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    std::string title;
    // The client area in screen coordinates; the frame lies around it.
    int clientX = 0;
    int clientY = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    int frameLeft = 0;
    int frameTop = 0;
    int frameRight = 0;
    int frameBottom = 0;
    bool visible = false;
    bool minimized = false;
    bool focused = false;
    bool enabled = true;
    HICON bigIcon = nullptr;  // WM_SETICON
    HICON smallIcon = nullptr;
    int iconChanges = 0;
    LONG_PTR userData = 0;
    void* sdlWindow = nullptr;  // SDL_Window* of the SDL backend
    std::uint32_t sdlWindowId = 0;
};

enum class SystemEventKind {
    FocusGained,
    FocusLost,
    Close,
    Minimized,
    Restored,
    Moved,        // a, b: new client position
    Resized,      // a, b: new client size
    Key,          // code: DirectInput key code; down; repeat
    MouseMotion,  // a, b: relative movement; x, y: position in the client area
    MouseButton,  // code: button 0-2; down
    MouseWheel,   // a: notches
};

struct SystemEvent {
    SystemEventKind kind;
    WindowRecord* window;  // null when the event names no window of ours
    unsigned code = 0;
    bool down = false;
    bool repeat = false;
    int a = 0;
    int b = 0;
    int x = 0;
    int y = 0;
};

struct DisplayModeInfo {
    int width;
    int height;
    int bitsPerPixel;
    int refreshRate;
};

class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // Makes the window (hidden) with the record's client rectangle; false on failure.
    virtual bool Create(WindowRecord& window) = 0;
    virtual void Destroy(WindowRecord& window) = 0;
    // The frame the system puts around a window of this style.
    virtual void Frame(const WindowRecord& window, int& left, int& top, int& right, int& bottom) = 0;
    virtual void ApplyRect(WindowRecord& window) = 0;
    virtual void Show(WindowRecord& window, bool show) = 0;
    virtual void Minimize(WindowRecord& window, bool minimize) = 0;
    // Asks for the keyboard focus (answered by a FocusGained event).
    virtual void Activate(WindowRecord& window) = 0;
    virtual void SetTitle(WindowRecord& window) = 0;
    // Appends the events that arrived since the last call.
    virtual void Pump(std::vector<SystemEvent>& events) = 0;
    // Queues an event as the window system would deliver it (the test's injection).
    virtual void Inject(const SystemEvent& event) = 0;
    virtual bool ScreenSize(int& width, int& height) = 0;
    virtual bool DisplayModes(std::vector<DisplayModeInfo>& modes) = 0;
    virtual bool DesktopMode(DisplayModeInfo& mode) = 0;
    // Shows a box; false when the system cannot (the caller records it and answers itself).
    virtual bool MessageBox(WindowRecord* owner, const char* text, const char* caption, UINT type, int& answer) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    virtual void ClipCursor(WindowRecord* window, const RECT* rect) = 0;
    virtual void SetRelativeMouse(WindowRecord* window, bool relative) = 0;
    virtual bool CursorPos(POINT& point) = 0;
    virtual void SetCursorPos(int x, int y) = 0;
    // Shows the record's big icon (the window system's own when it has none).
    virtual void SetIcon(WindowRecord&) {}
};

WindowSystem* CreateSdlWindowSystem();
WindowSystem* CreateHeadlessWindowSystem();

// Headless settings (Win32Test* calls).
void HeadlessSetScreen(int width, int height);
void HeadlessSetDisplayModes(const DisplayModeInfo* modes, int count);
void HeadlessSetFrame(int left, int top, int right, int bottom);

// Key tables: DirectInput key code from an SDL scancode (0: none), the SDL scancode of a key
// code (0: none), and the virtual key of a key code (0: none).
unsigned KeyCodeFromScancode(int scancode);
int ScancodeFromKeyCode(unsigned keyCode);
int VirtualKeyFromKeyCode(unsigned keyCode);

}  // namespace win32internal
