// The headless window system: windows are records in memory, events come from the test's
// injection queue, the screen and its display modes are settings.
#include "platform/win32/Win32WindowInternal.h"

#include <deque>
#include <mutex>

namespace win32internal {
namespace {

// Settings for the simulated screen, kept apart from the backend object so that tests can change
// them before one exists and they survive its replacement.
struct HeadlessSettings {
    int screenWidth = 1920;
    int screenHeight = 1200;
    std::vector<DisplayModeInfo> modes = {
        {1920, 1200, 32, 60}, {1920, 1080, 32, 60}, {1280, 1024, 32, 60}, {1024, 768, 32, 60},
        {1024, 768, 16, 60},  {800, 600, 32, 60},   {640, 480, 32, 60},   {640, 480, 8, 60},
    };
    // Order is left, top, right, bottom. With these defaults a framed 640 x 480 client area has an
    // outer size of 656 x 519.
    int frame[4] = {8, 31, 8, 8};
};

HeadlessSettings& Settings() {
    static HeadlessSettings settings;
    return settings;
}

class HeadlessWindowSystem final : public WindowSystem {
public:
    bool Create(WindowRecord&) override { return true; }
    // Queued events may still point to this record, which is about to go away. Their window is set
    // to null and Pump skips them, so no event reaches a dead record.
    void Destroy(WindowRecord& window) override {
        std::lock_guard lock(mutex);
        for (SystemEvent& event : queuedEvents) {
            if (event.window == &window) {
                event.window = nullptr;
            }
        }
    }
    void Frame(const WindowRecord&, int& left, int& top, int& right, int& bottom) override {
        const int* frame = Settings().frame;
        left = frame[0];
        top = frame[1];
        right = frame[2];
        bottom = frame[3];
    }
    void ApplyRect(WindowRecord&) override {}
    void Show(WindowRecord&, bool) override {}
    void Minimize(WindowRecord& window, bool minimize) override {
        // The minimize event is queued before the loss of focus. Restoring queues no focus event;
        // that takes a separate Activate.
        Inject({minimize ? SystemEventKind::Minimized : SystemEventKind::Restored, &window});
        if (minimize) {
            Inject({SystemEventKind::FocusLost, &window});
        }
    }
    // A window manager gives the focus to a window that asks for it.
    void Activate(WindowRecord& window) override { Inject({SystemEventKind::FocusGained, &window}); }
    void SetTitle(WindowRecord&) override {}
    // Copying and clearing happen under one lock, so an event injected from another thread is
    // neither lost nor delivered twice. Events are appended in arrival order.
    void Pump(std::vector<SystemEvent>& events) override {
        std::lock_guard lock(mutex);
        for (const SystemEvent& event : queuedEvents) {
            if (event.window) {
                events.push_back(event);
            }
        }
        queuedEvents.clear();
    }
    // Takes the lock itself, and the mutex is not recursive, so it must not be called while the
    // lock is held.
    void Inject(const SystemEvent& event) override {
        std::lock_guard lock(mutex);
        queuedEvents.push_back(event);
    }
    bool ScreenSize(int& width, int& height) override {
        width = Settings().screenWidth;
        height = Settings().screenHeight;
        return true;
    }
    bool DisplayModes(std::vector<DisplayModeInfo>& modes) override {
        modes = Settings().modes;
        return true;
    }
    bool DesktopMode(DisplayModeInfo& mode) override {
        // Built from the screen size with fixed depth and rate, so the desktop mode need not
        // appear in the mode list.
        mode = {Settings().screenWidth, Settings().screenHeight, 32, 60};
        return true;
    }
    // False sends MessageBoxA to its fallback, which writes to standard error and picks the
    // answer.
    bool MessageBox(WindowRecord*, const char*, const char*, UINT, int&) override { return false; }
    void SetCursorVisible(bool) override {}
    void ClipCursor(WindowRecord*, const RECT*) override {}
    void SetRelativeMouse(WindowRecord*, bool) override {}
    bool CursorPos(POINT& point) override {
        point = cursor;
        return true;
    }
    // Only stores the position for CursorPos: no motion event is queued, and injected motion does
    // not change it.
    void SetCursorPos(int x, int y) override { cursor = POINT{x, y}; }

private:
    std::mutex mutex;
    std::deque<SystemEvent> queuedEvents;
    POINT cursor{0, 0};
};

}  // namespace

// The object is allocated with new and ownership passes to the caller.
WindowSystem* CreateHeadlessWindowSystem() { return new HeadlessWindowSystem(); }

void HeadlessSetScreen(int width, int height) {
    Settings().screenWidth = width;
    Settings().screenHeight = height;
}

void HeadlessSetDisplayModes(const DisplayModeInfo* modes, int count) { Settings().modes.assign(modes, modes + count); }

void HeadlessSetFrame(int left, int top, int right, int bottom) {
    int* frame = Settings().frame;
    frame[0] = left;
    frame[1] = top;
    frame[2] = right;
    frame[3] = bottom;
}

}  // namespace win32internal
