// The SDL2 window system: each window is an SDL window of the client size, made with
// SDL_WINDOW_OPENGL for the Direct3D stand-in; SDL's events become system events.
#include "platform/win32/Win32WindowInternal.h"

#include <SDL.h>

#include <cstdlib>
#include <vector>

namespace win32internal {
namespace {

// Starts SDL's video part on first use and remembers the outcome. A failure is remembered too, so
// later calls return false without trying again.
bool EnsureVideo() {
    static int state = 0;  // 0 untried, 1 ready, -1 failed
    if (state == 0) {
        // Closing a window is the program's business (WM_CLOSE), not a request to quit.
        SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
        state = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 ? 1 : -1;
        if (state == 1) {
            // Clicking into an inactive window should also reach it, as on Windows.
            SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        }
    }
    return state == 1;
}

// Null before Create has succeeded and again after Destroy, which is why the methods below test
// the result before they call SDL.
SDL_Window* Sdl(const WindowRecord& window) { return static_cast<SDL_Window*>(window.sdlWindow); }

// Carries calls out to SDL and events back in. The window layer changes a record first and then
// calls a method here, which copies the record's values to the SDL window. In the other direction
// Pump drains SDL's queue and Translate turns each event into system events, finding the record by
// its SDL window id. The records belong to the caller; this class only keeps pointers to them
// between Create and Destroy.
class SdlWindowSystem final : public WindowSystem {
public:
    ~SdlWindowSystem() override = default;

    bool Create(WindowRecord& window) override {
        if (!EnsureVideo()) {
            return false;
        }
        // The window starts hidden so that nothing appears before WM_CREATE has been answered;
        // ShowWindow brings it up later.
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
        // WS_POPUP wins over WS_THICKFRAME. A style with neither gives a decorated window that the
        // user cannot resize.
        if (window.style & WS_POPUP) {
            flags |= SDL_WINDOW_BORDERLESS;
        } else if (window.style & WS_THICKFRAME) {
            flags |= SDL_WINDOW_RESIZABLE;
        }
        SDL_Window* sdl = SDL_CreateWindow(window.title.c_str(), window.clientX, window.clientY, window.clientWidth,
                                           window.clientHeight, flags);
        if (!sdl) {
            return false;
        }
        window.sdlWindow = sdl;
        // SDL events name their window by this id, so it is stored for Find to compare.
        window.sdlWindowId = SDL_GetWindowID(sdl);
        // The address is kept, so the record must stay where it is until Destroy. A window that
        // could not be made is never listed.
        windows.push_back(&window);
        return true;
    }

    void Destroy(WindowRecord& window) override {
        // DestroyWindow normally ends relative mode beforehand through SetRelativeMouse. This
        // check covers a window that still holds it, since the mode belongs to SDL as a whole and
        // would outlast the window.
        if (relativeMouse == &window) {
            SDL_SetRelativeMouseMode(SDL_FALSE);
            relativeMouse = nullptr;
        }
        if (SDL_Window* sdl = Sdl(window)) {
            SDL_DestroyWindow(sdl);
        }
        window.sdlWindow = nullptr;
        // Once the record is off the list, events still queued under its id no longer find it, and
        // ClipCursor no longer visits it.
        std::erase(windows, &window);
    }

    // SDL windows are client-sized and the window manager decorates them outside, at a time of
    // its choosing (the frame extents arrive after mapping). Reporting that late frame would make
    // the outer size change between two reads, so these windows report none: the outer rectangle
    // is the client rectangle, and "outer size = 2 x size - client size" is exact at any moment.
    void Frame(const WindowRecord&, int& left, int& top, int& right, int& bottom) override {
        left = top = right = bottom = 0;
    }

    // Size and position are both sent even if only one has changed. The size is expected to be at
    // least 1 x 1, which CreateWindowExA and SetWindowPos see to.
    void ApplyRect(WindowRecord& window) override {
        SDL_Window* sdl = Sdl(window);
        if (!sdl) {
            return;
        }
        SDL_SetWindowSize(sdl, window.clientWidth, window.clientHeight);
        SDL_SetWindowPosition(sdl, window.clientX, window.clientY);
    }

    void Show(WindowRecord& window, bool show) override {
        if (SDL_Window* sdl = Sdl(window)) {
            if (show) {
                SDL_ShowWindow(sdl);
            } else {
                SDL_HideWindow(sdl);
            }
        }
    }

    void Minimize(WindowRecord& window, bool minimize) override {
        if (SDL_Window* sdl = Sdl(window)) {
            if (minimize) {
                SDL_MinimizeWindow(sdl);
            } else {
                SDL_RestoreWindow(sdl);
            }
        }
    }

    // This is a request only. The focus change itself is reported when SDL's focus event comes
    // through Pump.
    void Activate(WindowRecord& window) override {
        if (SDL_Window* sdl = Sdl(window)) {
            SDL_RaiseWindow(sdl);
            // Without a window manager nobody hands out the focus: ask for it directly.
            SDL_SetWindowInputFocus(sdl);
        }
    }

    void SetTitle(WindowRecord& window) override {
        if (SDL_Window* sdl = Sdl(window)) {
            SDL_SetWindowTitle(sdl, window.title.c_str());
        }
    }

    // Empties SDL's queue and appends to the list without clearing it, so events the caller has
    // already collected stay in front.
    void Pump(std::vector<SystemEvent>& events) override {
        if (!EnsureVideo()) {
            return;
        }
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            Translate(e, events);
        }
    }

    // The reverse of Translate for made-up input. The event goes into SDL's own queue, so the next
    // Pump handles it along the same path as real input. Only the fields that Translate reads need
    // filling.
    void Inject(const SystemEvent& event) override {
        if (!EnsureVideo()) {
            return;
        }
        SDL_Event e{};
        // No SDL window has the id 0, so Find returns null for it. Translate then drops a window
        // event but passes key and mouse events on without a window.
        Uint32 id = event.window ? event.window->sdlWindowId : 0;
        switch (event.kind) {
        case SystemEventKind::FocusGained:
        case SystemEventKind::FocusLost:
        case SystemEventKind::Close:
        case SystemEventKind::Minimized:
        case SystemEventKind::Restored:
            e.type = SDL_WINDOWEVENT;
            e.window.windowID = id;
            e.window.event = event.kind == SystemEventKind::FocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED
                             : event.kind == SystemEventKind::FocusLost ? SDL_WINDOWEVENT_FOCUS_LOST
                             : event.kind == SystemEventKind::Close     ? SDL_WINDOWEVENT_CLOSE
                             : event.kind == SystemEventKind::Minimized ? SDL_WINDOWEVENT_MINIMIZED
                                                                        : SDL_WINDOWEVENT_RESTORED;
            break;
        case SystemEventKind::Key:
            e.type = event.down ? SDL_KEYDOWN : SDL_KEYUP;
            e.key.windowID = id;
            e.key.state = event.down ? SDL_PRESSED : SDL_RELEASED;
            // Translate looks at the scancode and not at SDL's key symbol, so the symbol stays
            // zero. The repeat count stays zero as well, so an injected key never counts as a
            // repeat.
            e.key.keysym.scancode = static_cast<SDL_Scancode>(ScancodeFromKeyCode(event.code));
            break;
        case SystemEventKind::MouseMotion:
            e.type = SDL_MOUSEMOTION;
            e.motion.windowID = id;
            // Only the relative movement is carried over. The position stays 0, so the translated
            // event has x and y of 0.
            e.motion.xrel = event.a;
            e.motion.yrel = event.b;
            break;
        case SystemEventKind::MouseButton:
            e.type = event.down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            e.button.windowID = id;
            // Uses the same numbering as Translate: 0 left, 1 right, 2 middle. Any other code is
            // sent as the middle button.
            e.button.button = event.code == 0   ? SDL_BUTTON_LEFT
                              : event.code == 1 ? SDL_BUTTON_RIGHT
                                                : SDL_BUTTON_MIDDLE;
            e.button.state = event.down ? SDL_PRESSED : SDL_RELEASED;
            break;
        case SystemEventKind::MouseWheel:
            e.type = SDL_MOUSEWHEEL;
            e.wheel.windowID = id;
            e.wheel.y = event.a;
            // With the normal direction Translate keeps the sign, so a value of 2 comes back as 2.
            e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            break;
        default:
            // Kinds without a case, such as Moved and Resized, are not injected.
            return;
        }
        SDL_PushEvent(&e);
    }

    bool ScreenSize(int& width, int& height) override {
        SDL_DisplayMode mode;
        // Asks for the desktop mode of the first display. On failure width and height are left
        // untouched.
        if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
            return false;
        }
        width = mode.w;
        height = mode.h;
        return true;
    }

    bool DisplayModes(std::vector<DisplayModeInfo>& modes) override {
        if (!EnsureVideo()) {
            return false;
        }
        int count = SDL_GetNumDisplayModes(0);
        // A negative count is an error and leaves the caller's list alone. A count of 0 is a
        // success with an empty list.
        if (count < 0) {
            return false;
        }
        modes.clear();
        for (int i = 0; i < count; ++i) {
            SDL_DisplayMode mode;
            // A mode that cannot be read is skipped, so the list may be shorter than count.
            if (SDL_GetDisplayMode(0, i, &mode) == 0) {
                modes.push_back({mode.w, mode.h, BitsOf(mode.format), mode.refresh_rate});
            }
        }
        return true;
    }

    bool DesktopMode(DisplayModeInfo& info) override {
        SDL_DisplayMode mode;
        if (!EnsureVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
            return false;
        }
        info = {mode.w, mode.h, BitsOf(mode.format), mode.refresh_rate};
        return true;
    }

    // The return value tells whether a box was shown, and answer is set only in that case. The
    // button ids are the Win32 answers themselves, so what SDL reports needs no conversion.
    bool MessageBox(WindowRecord* owner, const char* text, const char* caption, UINT type, int& answer) override {
        // Test runs under a virtual display set this: nobody would press the button.
        if (std::getenv("SKYVORN_NO_MESSAGE_BOXES") || !EnsureVideo()) {
            return false;
        }
        SDL_MessageBoxButtonData buttons[3];
        int count = 0;
        // The low four bits choose the buttons and the next four the icon. MB_YESNO with
        // MB_ICONERROR is 0x14: 0x04 gives Yes and No, 0x10 gives the error icon.
        switch (type & 0x0F) {
        case MB_OKCANCEL:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"};
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
            break;
        case MB_YESNO:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
            break;
        case MB_YESNOCANCEL:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
            buttons[count++] = {0, IDNO, "No"};
            // In each case the button tied to Escape is added last. The fallback for a closed box
            // relies on that order.
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"};
            break;
        default:
            buttons[count++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK,
                                "OK"};
            break;
        }
        Uint32 icon = SDL_MESSAGEBOX_INFORMATION;
        UINT iconBits = type & 0xF0;
        if (iconBits == MB_ICONERROR) {
            icon = SDL_MESSAGEBOX_ERROR;
        } else if (iconBits == MB_ICONWARNING) {
            icon = SDL_MESSAGEBOX_WARNING;
        }
        SDL_MessageBoxData data{};
        data.flags = icon;
        data.window = owner ? Sdl(*owner) : nullptr;
        data.title = caption;
        data.message = text;
        data.numbuttons = count;
        data.buttons = buttons;
        int pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) != 0) {
            return false;
        }
        // SDL reports -1 if the box is closed without a button. The last button then stands as the
        // answer: Cancel, No, or OK when it is the only one.
        answer = pressed < 0 ? buttons[count - 1].buttonid : pressed;
        return true;
    }

    void SetCursorVisible(bool visible) override {
        if (EnsureVideo()) {
            SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
        }
    }

    void ClipCursor(WindowRecord* window, const RECT* rect) override {
        // Which window confines the cursor is not recorded, so releasing without a window clears
        // the limit on every listed one.
        if (!window || !Sdl(*window)) {
            for (WindowRecord* each : windows) {
                SDL_SetWindowMouseRect(Sdl(*each), nullptr);
            }
            return;
        }
        if (!rect) {
            SDL_SetWindowMouseRect(Sdl(*window), nullptr);
            return;
        }
        // SDL confines the cursor to a rectangle of the client area.
        SDL_Rect area{rect->left - window->clientX, rect->top - window->clientY, rect->right - rect->left,
                      rect->bottom - rect->top};
        // The rectangle comes in screen coordinates and is cut to the client area. For a client
        // area at (100, 50) of 640 x 480, the screen rectangle (0, 0, 400, 300) first becomes x
        // -100, y -50, 400 x 300, and after the cut x 0, y 0, 300 x 250.
        SDL_Rect client{0, 0, window->clientWidth, window->clientHeight};
        SDL_Rect clipped;
        if (SDL_IntersectRect(&area, &client, &clipped)) {
            SDL_SetWindowMouseRect(Sdl(*window), &clipped);
        }
    }

    void SetRelativeMouse(WindowRecord* window, bool relative) override {
        if (!EnsureVideo()) {
            return;
        }
        // SDL's switch is global and names no window. The owner is remembered here so that Destroy
        // can tell whether the mode must end with it.
        relativeMouse = relative ? window : nullptr;
        SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
    }

    bool CursorPos(POINT& point) override {
        if (!EnsureVideo()) {
            return false;
        }
        int x = 0, y = 0;
        // The position is in desktop coordinates, not relative to a window; ScreenToClient
        // converts it where needed.
        SDL_GetGlobalMouseState(&x, &y);
        point = POINT{x, y};
        return true;
    }

    void SetCursorPos(int x, int y) override {
        if (EnsureVideo()) {
            SDL_WarpMouseGlobal(x, y);
        }
    }

    void SetIcon(WindowRecord& window) override {
        auto* sdl = static_cast<SDL_Window*>(window.sdlWindow);
        const BYTE* data = nullptr;
        DWORD size = 0;
        // Without icon data the window keeps the icon it has.
        if (!sdl || !Win32IconBitmapFile(window.bigIcon, &data, &size)) {
            return;
        }
        // Icons are BMP files, which SDL reads itself.
        SDL_Surface* icon = SDL_LoadBMP_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
        if (icon) {
            SDL_SetWindowIcon(sdl, icon);
            // SDL makes its own copy of the image, so the surface can be freed at once. The memory
            // stream was already closed by the loader, which the final argument 1 asks for.
            SDL_FreeSurface(icon);
        }
    }

private:
    static int BitsOf(Uint32 format) {
        // Formats padded to 32 bits (XRGB8888) count as 32, as Windows reports them.
        int bytes = SDL_BYTESPERPIXEL(format);
        // XRGB8888 uses 24 bits but takes 4 bytes, so it counts as 32; RGB565 takes 2 bytes and
        // gives 16. Formats that SDL reports with 0 bytes per pixel, such as 1-bit indexed ones,
        // fall back to their bit count.
        return bytes > 0 ? bytes * 8 : static_cast<int>(SDL_BITSPERPIXEL(format));
    }

    // Returns null for an unknown id, for example when an event was queued before its window was
    // destroyed.
    WindowRecord* Find(Uint32 id) {
        for (WindowRecord* window : windows) {
            if (window->sdlWindowId == id) {
                return window;
            }
        }
        return nullptr;
    }

    // Appends one system event for most inputs, one per window for SDL_QUIT, and nothing for
    // events the layer has no use for.
    void Translate(const SDL_Event& e, std::vector<SystemEvent>& events) {
        switch (e.type) {
        case SDL_QUIT:
            // An interrupt or a session's end: every window is asked to close, as on Windows.
            for (WindowRecord* window : windows) {
                events.push_back({SystemEventKind::Close, window});
            }
            break;
        case SDL_WINDOWEVENT: {
            WindowRecord* window = Find(e.window.windowID);
            // A window event means nothing without its record and is dropped. Key and mouse events
            // below are passed on even if Find returns null.
            if (!window) {
                return;
            }
            switch (e.window.event) {
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                events.push_back({SystemEventKind::FocusGained, window});
                break;
            case SDL_WINDOWEVENT_FOCUS_LOST:
                events.push_back({SystemEventKind::FocusLost, window});
                break;
            case SDL_WINDOWEVENT_CLOSE:
                events.push_back({SystemEventKind::Close, window});
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                events.push_back({SystemEventKind::Minimized, window});
                break;
            case SDL_WINDOWEVENT_RESTORED:
                events.push_back({SystemEventKind::Restored, window});
                break;
            case SDL_WINDOWEVENT_MOVED: {
                SystemEvent moved{SystemEventKind::Moved, window};
                // SDL reports the top left of the client area, the same point that clientX and
                // clientY hold.
                moved.a = e.window.data1;
                moved.b = e.window.data2;
                events.push_back(moved);
                break;
            }
            // SDL sends this event for every change of size, including those made through
            // ApplyRect. SDL_WINDOWEVENT_RESIZED would follow it for outside changes, so handling
            // both would report one resize twice.
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                SystemEvent resized{SystemEventKind::Resized, window};
                resized.a = e.window.data1;
                resized.b = e.window.data2;
                events.push_back(resized);
                break;
            }
            default:
                break;
            }
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            unsigned code = KeyCodeFromScancode(e.key.keysym.scancode);
            // Code 0 marks a key without a mapping, and no event is made for it.
            if (code == 0) {
                return;
            }
            SystemEvent key{SystemEventKind::Key, Find(e.key.windowID)};
            key.code = code;
            key.down = e.type == SDL_KEYDOWN;
            // Held keys send further key-down events; the flag lets the receiver tell them from a
            // first press.
            key.repeat = e.key.repeat != 0;
            events.push_back(key);
            break;
        }
        case SDL_MOUSEMOTION: {
            SystemEvent motion{SystemEventKind::MouseMotion, Find(e.motion.windowID)};
            // a and b hold the movement since the last event, x and y the position inside the
            // window. In relative mode the movement is the part that matters, because the cursor
            // itself stays put.
            motion.a = e.motion.xrel;
            motion.b = e.motion.yrel;
            motion.x = e.motion.x;
            motion.y = e.motion.y;
            events.push_back(motion);
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            unsigned button;
            switch (e.button.button) {
            case SDL_BUTTON_LEFT:
                button = 0;
                break;
            case SDL_BUTTON_RIGHT:
                button = 1;
                break;
            case SDL_BUTTON_MIDDLE:
                button = 2;
                break;
            default:
                // Further buttons, such as the side buttons of a mouse, have no code here and are
                // ignored.
                return;
            }
            SystemEvent click{SystemEventKind::MouseButton, Find(e.button.windowID)};
            click.code = button;
            click.down = e.type == SDL_MOUSEBUTTONDOWN;
            click.x = e.button.x;
            click.y = e.button.y;
            events.push_back(click);
            break;
        }
        case SDL_MOUSEWHEEL: {
            SystemEvent wheel{SystemEventKind::MouseWheel, Find(e.wheel.windowID)};
            // With reversed scrolling SDL flips the sign and says so. Turning it back makes a
            // flipped -1 count as 1, so the receiver sees one convention.
            wheel.a = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            events.push_back(wheel);
            break;
        }
        default:
            break;
        }
    }

    // Not owned: DestroyWindow frees a record only after Destroy has taken it off this list.
    std::vector<WindowRecord*> windows;
    // The window that asked for relative mouse mode, or null while the mode is off.
    WindowRecord* relativeMouse = nullptr;
};

}  // namespace

// The caller takes ownership; the window layer's state holds its system in a unique_ptr. Nothing
// in SDL is started yet, as that waits for the first method that calls EnsureVideo.
WindowSystem* CreateSdlWindowSystem() { return new SdlWindowSystem(); }

}  // namespace win32internal
