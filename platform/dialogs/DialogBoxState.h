// The dialog boxes' records and the interface of their two implementations (GTK 3 and the
// test's). Private to platform/dialogs.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs/DialogBox.h"

namespace dialogbox {

constexpr std::uint32_t kDialogMagic = 0x444C4742u;   // "DLGB"
constexpr std::uint32_t kControlMagic = 0x444C4743u;  // "DLGC"

struct Dialog;

struct Control {
    std::uint32_t magic = kControlMagic;
    Dialog* dialog = nullptr;
    DialogControlKind kind = DialogControlKind::Label;
    int id = 0;
    std::string text;
    RECT rect{};  // pixels in the dialog's client area
    std::vector<std::string> lines;
    std::vector<LPARAM> lineData;
    int selection = -1;
    bool checked = false;
    bool enabled = true;
    bool visible = true;
    void* widget = nullptr;               // the GTK widget
    std::vector<std::string> shownLines;  // the lines the widget shows
};

// What shows one dialog (a GTK window, or nothing for the test).
class DialogView {
public:
    virtual ~DialogView() = default;
    virtual void Show(bool show) = 0;
    virtual void Place() = 0;  // the dialog's rectangle changed
    virtual void CaptionChanged() = 0;
    virtual void Redraw() = 0;  // the surface changed (may run with GDI's lock held)
    virtual void ControlChanged(Control& control) = 0;
    virtual void EnabledChanged() = 0;
    virtual void IconChanged() = 0;
};

struct Dialog {
    std::uint32_t magic = kDialogMagic;
    WORD templateId = 0;
    DLGPROC procedure = nullptr;
    HWND owner = nullptr;
    DWORD style = 0;
    std::string caption;
    RECT rect{};  // the client area in screen coordinates
    std::vector<std::unique_ptr<Control>> controls;
    HBITMAP surface = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    bool enabled = true;
    bool visible = false;
    bool needsPaint = false;
    int paints = 0;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;
    std::unique_ptr<DialogView> view;
};

// The implementation that shows dialogs and waits for the user.
class DialogBackend {
public:
    virtual ~DialogBackend() = default;
    virtual std::unique_ptr<DialogView> CreateView(Dialog& dialog) = 0;
    // Waits for (and handles) the user's next doings on the innermost dialog; false when the
    // dialog has to fail (the note is in error).
    virtual bool Wait(Dialog& dialog, std::string* error) = 0;
    // A message was posted (any thread): a waiting Wait returns.
    virtual void Wake() = 0;
};

DialogBackend& TestBackend();
// Null when no display can be opened.
DialogBackend* GtkBackend();

// ---- shared logic used by both implementations ------------------------------------------------
Dialog* AsDialog(HWND window);
Control* AsControl(HWND window);
HWND Handle(Dialog* dialog);
HWND Handle(Control* control);
// The innermost running dialog (null when none).
Dialog* Innermost();
// What a user's doing sends: a picked line, a click, a key, the close box, the mouse.
void UserSelects(Control& control, int line);
void UserClicks(Control& control);
void UserKey(Dialog& dialog, int virtualKey, bool down);
void UserCloses(Dialog& dialog);
void UserMouse(Dialog& dialog, UINT message, int x, int y);
// A record of the dialog as it is.
TestDialogSnapshot Snapshot(const Dialog& dialog);
// Called when a dialog ends (the test records it).
void RecordClosed(const Dialog& dialog);
// Clears the test's queue, records and error (DialogsUseTestBackend).
void ResetTest();

}  // namespace dialogbox
