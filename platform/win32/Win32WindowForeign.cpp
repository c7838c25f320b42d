// The hand-over of window calls to foreign windows (the dialogs), their key state, and the
// enabled state of our own windows.
#include "platform/win32/ForeignWindows.h"
#include "platform/win32/Win32WindowState.h"

#include <atomic>

using namespace win32internal::windowlayer;

namespace win32internal {

namespace {
// Holds the registered object without owning it: it must outlive its registration, and storing
// null ends that.
std::atomic<ForeignWindows*> g_Foreign{nullptr};
}  // namespace

void SetForeignWindows(ForeignWindows* windows) { g_Foreign.store(windows); }

ForeignWindows* ForeignOwner(HWND window) {
    // The pointer is loaded once, so the null test and the Owns call use the same object even if
    // another thread replaces it. Our own records are ruled out before Owns is asked.
    ForeignWindows* foreign = g_Foreign.load();
    if (!window || !foreign || Record(window)) return nullptr;
    return foreign->Owns(window) ? foreign : nullptr;
}

void SetAsyncKeyState(int virtualKey, bool down) {
    if (virtualKey <= 0 || virtualKey > 255) return;
    BYTE& key = S().keys[virtualKey];
    // A press sets the down bit and the pressed bit; a release clears only the down bit. A tap
    // between two polls goes 0x00, 0x81, 0x01, so GetAsyncKeyState still reports it.
    key = down ? static_cast<BYTE>(key | 0x81) : static_cast<BYTE>(key & ~0x80);
}

}  // namespace win32internal

BOOL EnableWindow(HWND window, BOOL enable) {
    if (auto* foreign = win32internal::ForeignOwner(window)) {
        return foreign->Enable(window, enable != FALSE) ? TRUE : FALSE;
    }
    win32internal::WindowRecord* record = Record(window);
    if (!record) return FALSE;
    // The old state must be read before the next line overwrites it, since it is the return value.
    const bool wasDisabled = !record->enabled;
    record->enabled = enable != FALSE;
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
    if (auto* foreign = win32internal::ForeignOwner(window)) {
        return foreign->IsEnabled(window) ? TRUE : FALSE;
    }
    win32internal::WindowRecord* record = Record(window);
    return record && record->enabled ? TRUE : FALSE;
}

HICON Win32TestWindowIcon(HWND window, WPARAM which) {
    win32internal::WindowRecord* record = Record(window);
    if (!record) return nullptr;
    // Any value other than ICON_BIG selects the small icon.
    return which == ICON_BIG ? record->bigIcon : record->smallIcon;
}

int Win32TestWindowIconChanges(HWND window) {
    win32internal::WindowRecord* record = Record(window);
    return record ? record->iconChanges : 0;
}
