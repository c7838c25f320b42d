// Dialog boxes: templates, the modal loop, the default handling, the window calls of
// platform/win32 on dialog and control handles, and painting. Shared by the GTK and the test
// implementation.
#include "platform/dialogs/DialogBox.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_set>

#include "platform/dialogs/DialogBoxState.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/gdi/GdiInternal.h"
#include "platform/win32/ForeignWindows.h"
#include "platform/win32/Win32Resources.h"

namespace dialogbox {

namespace {

// Process-wide state behind every dialog. A Dialog and its Controls enter live together and leave
// it together, and a handle counts as valid only while its address is in that set.
struct Registry {
    std::mutex mutex;  // guards live and posted (PostMessageA may come from any thread)
    std::unordered_set<const void*> live;
    std::deque<MSG> posted;
    // Reached under mutex as well. The pointers are borrowed from the registering module, so
    // nothing here frees them.
    std::map<std::pair<HINSTANCE, WORD>, const DialogTemplate*> templates;
    // DialogBoxParamA pushes and pops this without taking the mutex, so dialogs must be run and
    // queried from one thread.
    std::vector<Dialog*> running;  // outermost first
};

// Allocated once and not destroyed, so handle lookups still work while static objects are being
// torn down at exit.
Registry& R() {
    static auto* registry = new Registry();
    return *registry;
}

void SetLive(const void* object, bool live) {
    std::lock_guard lock(R().mutex);
    if (live) {
        R().live.insert(object);
    } else {
        R().live.erase(object);
    }
}

// Compares the address without reading through it, so stale or foreign handles may be passed in.
// The mutex is not recursive: a caller that already holds it would deadlock here.
bool IsLiveObject(const void* object) {
    std::lock_guard lock(R().mutex);
    return R().live.count(object) != 0;
}

// Looked up on each call rather than cached, so a switch of implementation takes effect at once.
// The result can be null, which callers check.
DialogBackend* Backend() { return DialogsUsingTestBackend() ? &TestBackend() : GtkBackend(); }

// Dialog units to pixels: base units of 6 x 13 pixels for 4 x 8 units.
int UnitsToX(int units) { return units * 6 / 4; }
// Integer division drops the fraction: 100 units give 1300 / 8 = 162 pixels, not 162.5.
int UnitsToY(int units) { return units * 13 / 8; }

// GDI asks this hook which bitmap a window handle draws on. Controls and unknown handles yield
// null.
HBITMAP SurfaceOf(HWND window) {
    // Runs with GDI's lock held: only our own records are read.
    Dialog* dialog = AsDialog(window);
    return dialog ? dialog->surface : nullptr;
}

void SurfaceDrawn(HWND window) {
    if (Dialog* dialog = AsDialog(window); dialog && dialog->view) dialog->view->Redraw();
}

// Every message to a dialog procedure goes through here. The ended test is what keeps the
// procedure from being called again after EndDialog, even when the same action would send further
// messages.
LRESULT CallProcedure(Dialog& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (dialog.ended || !dialog.procedure) return 0;
    if (message == WM_PAINT) ++dialog.paints;
    return dialog.procedure(Handle(&dialog), message, wParam, lParam);
}

LRESULT Command(Dialog& dialog, int id, WORD code, HWND control) {
    return CallProcedure(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), code),
                         reinterpret_cast<LPARAM>(control));
}

// When several controls share an id, as labels with IDC_STATIC_ID may, the first in template order
// is returned.
Control* FindControl(Dialog& dialog, int id) {
    for (auto& c : dialog.controls) {
        if (c->id == id) return c.get();
    }
    return nullptr;
}

// With prefix set, a only has to begin with b, so an empty b matches every line; otherwise the
// lengths must agree first. The casts to unsigned char are needed because tolower is undefined for
// negative char values.
bool SameText(const std::string& a, const char* b, bool prefix) {
    const std::size_t n = std::strlen(b);
    if (prefix ? a.size() < n : a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

LRESULT FindLine(const Control& c, WPARAM start, LPARAM text, bool prefix) {
    if (!text) return CB_ERR;
    const int count = static_cast<int>(c.lines.size());
    // Going through the signed INT_PTR restores a start of -1 that travelled as an unsigned
    // WPARAM.
    const int first = static_cast<int>(static_cast<INT_PTR>(start));
    for (int k = 0; k < count; ++k) {
        const int i = first < 0 || first >= count ? k : (first + 1 + k) % count;
        if (SameText(c.lines[i], reinterpret_cast<const char*>(text), prefix)) return i;
    }
    return CB_ERR;
}

// Cuts the text to fit and terminates it. "Hello" with size 4 stores "Hel" plus the zero byte and
// returns 3; the count excludes the terminator. A zero size or null buffer writes nothing.
LRESULT CopyText(const std::string& text, WPARAM size, LPARAM buffer) {
    if (!buffer || size == 0) return 0;
    const std::size_t n = std::min<std::size_t>(text.size(), size - 1);
    std::memcpy(reinterpret_cast<char*>(buffer), text.data(), n);
    reinterpret_cast<char*>(buffer)[n] = 0;
    return static_cast<LRESULT>(n);
}

// Keeps three things in step: lines, lineData (one entry per line, same index) and selection,
// which is -1 or a valid line index. Any new case that adds or removes lines must update all
// three.
LRESULT ComboMessage(Control& c, UINT message, WPARAM wParam, LPARAM lParam) {
    const int count = static_cast<int>(c.lines.size());
    const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
    const bool valid = index >= 0 && index < count;
    switch (message) {
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        if (!lParam) return CB_ERR;
        // An insert position of -1 or beyond the end falls back to appending, as CB_ADDSTRING
        // does.
        const int at = message == CB_ADDSTRING || index < 0 || index > count ? count : index;
        c.lines.insert(c.lines.begin() + at, reinterpret_cast<const char*>(lParam));
        c.lineData.insert(c.lineData.begin() + at, 0);
        if (c.selection >= at) ++c.selection;
        return at;
    }
    case CB_DELETESTRING:
        if (!valid) return CB_ERR;
        c.lines.erase(c.lines.begin() + index);
        c.lineData.erase(c.lineData.begin() + index);
        if (c.selection == index) {
            c.selection = -1;
        } else if (c.selection > index) {
            --c.selection;
        }
        // count was taken before the erase, so this is the number of lines left.
        return count - 1;
    case CB_RESETCONTENT:
        c.lines.clear();
        c.lineData.clear();
        c.selection = -1;
        return 0;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return c.selection;
    case CB_SETCURSEL:
        // A bad index clears the selection as well as returning CB_ERR. Passing -1 to deselect
        // takes this same path, so CB_ERR is the normal answer there.
        c.selection = valid ? index : -1;
        return valid ? index : CB_ERR;
    case CB_GETLBTEXTLEN:
        return valid ? static_cast<LRESULT>(c.lines[index].size()) : CB_ERR;
    case CB_GETLBTEXT:
        if (!valid || !lParam) return CB_ERR;
        // The message carries no buffer size; the caller must provide CB_GETLBTEXTLEN + 1 bytes,
        // since the terminator is copied too.
        std::memcpy(reinterpret_cast<char*>(lParam), c.lines[index].c_str(), c.lines[index].size() + 1);
        return static_cast<LRESULT>(c.lines[index].size());
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT:
        return FindLine(c, wParam, lParam, message == CB_FINDSTRING);
    case CB_SELECTSTRING: {
        const LRESULT found = FindLine(c, wParam, lParam, true);
        // When nothing matches, the earlier selection is kept, unlike CB_SETCURSEL with a bad
        // line.
        if (found != CB_ERR) c.selection = static_cast<int>(found);
        return found;
    }
    case CB_GETITEMDATA:
        return valid ? c.lineData[index] : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid) return CB_ERR;
        c.lineData[index] = lParam;
        return 0;
    default:
        return 0;
    }
}

// Branches that set result fall through to ControlChanged so the view follows the new state; the
// others return directly. Combo box queries also take the fall-through. The dialog procedure is
// not told, which is why changes made by message raise no CBN_SELCHANGE or BN_CLICKED.
LRESULT ControlMessage(Control& c, UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    if (message == WM_SETTEXT) {
        c.text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        result = TRUE;
    } else if (message == WM_GETTEXT) {
        return CopyText(c.text, wParam, lParam);
    } else if (c.kind == DialogControlKind::ComboBox && message >= CB_ADDSTRING && message <= CB_FINDSTRINGEXACT) {
        result = ComboMessage(c, message, wParam, lParam);
    } else if (c.kind == DialogControlKind::CheckBox && message == BM_GETCHECK) {
        return c.checked ? BST_CHECKED : BST_UNCHECKED;
    } else if (c.kind == DialogControlKind::CheckBox && message == BM_SETCHECK) {
        // Any value other than BST_CHECKED unchecks the box.
        c.checked = wParam == BST_CHECKED;
    } else {
        return 0;
    }
    if (c.dialog->view) c.dialog->view->ControlChanged(c);
    return result;
}

// The procedure sees the message first, and a nonzero answer suppresses the default handling
// below. An ended dialog answers 0 without a call, so the defaults still apply to it.
LRESULT DialogMessage(Dialog& d, UINT message, WPARAM wParam, LPARAM lParam) {
    const LRESULT answer = CallProcedure(d, message, wParam, lParam);
    if (answer != 0) return answer;
    // Windows' default handling of a dialog.
    switch (message) {
    case WM_SETICON: {
        // Any wParam other than ICON_BIG addresses the small icon. The replaced icon is handed
        // back to the sender; neither icon is destroyed here.
        HICON& slot = wParam == ICON_BIG ? d.bigIcon : d.smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        if (d.view) d.view->IconChanged();
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SETTEXT:
        d.caption = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (d.view) d.view->CaptionChanged();
        return TRUE;
    case WM_GETTEXT:
        return CopyText(d.caption, wParam, lParam);
    case WM_CLOSE:
        // The procedure may have called EndDialog and still returned 0, in which case no IDCANCEL
        // follows.
        if (!d.ended) Command(d, IDCANCEL, BN_CLICKED, nullptr);
        return 0;
    default:
        return 0;
    }
}

// Lets the window calls of platform/win32 work on dialog and control handles. The methods try the
// handle as a dialog, then as a control, and report failure when it is neither.
class Foreign : public win32internal::ForeignWindows {
public:
    bool Owns(HWND window) override { return IsLiveObject(window); }
    // Synchronous: the dialog procedure runs on the caller's stack before this returns, and may
    // open a nested dialog or end this one.
    LRESULT Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (Dialog* d = AsDialog(window)) return DialogMessage(*d, message, wParam, lParam);
        if (Control* c = AsControl(window)) return ControlMessage(*c, message, wParam, lParam);
        return 0;
    }
    bool Post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
        {
            std::lock_guard lock(R().mutex);
            // Tests the set directly because IsLiveObject would lock the mutex a second time.
            // Checking and queueing under one lock means the window cannot be retired in between.
            if (!R().live.count(window)) return false;
            MSG msg{};
            msg.hwnd = window;
            msg.message = message;
            msg.wParam = wParam;
            msg.lParam = lParam;
            R().posted.push_back(msg);
        }
        // The loop may be blocked in Wait and has to be woken to notice the message. This happens
        // after the lock is released, so a backend that looks up a handle does not deadlock.
        if (DialogBackend* backend = Backend()) backend->Wake();
        return true;
    }
    bool ScreenRect(HWND window, RECT* rect) override {
        if (Dialog* d = AsDialog(window)) {
            *rect = d->rect;
            return true;
        }
        // Control rectangles are stored relative to the dialog, so its origin is added: a control
        // at left 15 in a dialog at left 100 reports 115.
        if (Control* c = AsControl(window)) {
            *rect = RECT{c->dialog->rect.left + c->rect.left, c->dialog->rect.top + c->rect.top,
                         c->dialog->rect.left + c->rect.right, c->dialog->rect.top + c->rect.bottom};
            return true;
        }
        return false;
    }
    bool Place(HWND window, int x, int y, int width, int height, UINT flags) override {
        Dialog* d = AsDialog(window);
        if (!d) return AsControl(window) != nullptr;  // controls keep their template rectangle
        RECT r = d->rect;
        // A move keeps the size. The size step below starts from the already moved left and top,
        // so the two must stay in this order.
        if (!(flags & SWP_NOMOVE)) r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
        if (!(flags & SWP_NOSIZE)) {
            // At least 1 pixel each way, so the surface bitmap never gets an empty size.
            r.right = r.left + std::max(1, width);
            r.bottom = r.top + std::max(1, height);
        }
        const bool resized =
            r.right - r.left != d->rect.right - d->rect.left || r.bottom - r.top != d->rect.bottom - d->rect.top;
        d->rect = r;
        // Only a change of size touches the bitmap and asks for a repaint; after a pure move the
        // drawn pixels remain valid.
        if (resized) {
            gdiinternal::ResizeBitmap(d->surface, r.right - r.left, r.bottom - r.top, 0x00F0F0F0u);
            d->needsPaint = true;
        }
        if (d->view) d->view->Place();
        return true;
    }
    // Sent as WM_SETTEXT rather than stored directly, so a dialog procedure can intercept it.
    bool SetText(HWND window, const char* text) override {
        return Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) != 0;
    }
    // Returns whether the window was disabled before, as EnableWindow does. DialogBoxParamA
    // depends on this when the owner is itself a dialog.
    bool Enable(HWND window, bool enable) override {
        if (Dialog* d = AsDialog(window)) {
            const bool was = !d->enabled;
            d->enabled = enable;
            if (d->view) d->view->EnabledChanged();
            return was;
        }
        if (Control* c = AsControl(window)) {
            const bool was = !c->enabled;
            c->enabled = enable;
            if (c->dialog->view) c->dialog->view->ControlChanged(*c);
            return was;
        }
        return false;
    }
    bool IsEnabled(HWND window) override {
        if (Dialog* d = AsDialog(window)) return d->enabled;
        if (Control* c = AsControl(window)) return c->enabled;
        return false;
    }
    // Returns whether the window was visible before, as ShowWindow does; note that Enable reports
    // the opposite sense, the earlier disabled state.
    bool Show(HWND window, bool show) override {
        if (Dialog* d = AsDialog(window)) {
            const bool was = d->visible;
            d->visible = show;
            if (d->view) d->view->Show(show);
            return was;
        }
        if (Control* c = AsControl(window)) {
            const bool was = c->visible;
            c->visible = show;
            if (c->dialog->view) c->dialog->view->ControlChanged(*c);
            return was;
        }
        return false;
    }
};

// The static initialiser runs once even with concurrent callers, and foreign is static because the
// window layer keeps its address.
void InstallHooks() {
    static const bool installed = [] {
        static Foreign foreign;
        win32internal::SetForeignWindows(&foreign);
        gdiinternal::SetWindowSurfaces(SurfaceOf, SurfaceDrawn);
        return true;
    }();
    (void)installed;
}

// Delivers the messages posted to live dialogs and controls; true when there was one.
bool DeliverPosted() {
    MSG msg{};
    {
        std::lock_guard lock(R().mutex);
        // Messages whose window has closed since they were posted are dropped. Clearing hwnd after
        // each one leaves it null when the queue runs dry, which is the sign that nothing was
        // found.
        while (!R().posted.empty()) {
            msg = R().posted.front();
            R().posted.pop_front();
            if (R().live.count(msg.hwnd)) break;
            msg.hwnd = nullptr;
        }
    }
    if (!msg.hwnd) return false;
    // Sent with the mutex released, since the receiver will look up handles and may post more. The
    // queue is shared, so the loop of a nested dialog also delivers messages meant for its owner.
    SendMessageA(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    return true;
}

// Builds the records and the surface but does not make the handles valid; the caller does that
// with SetLive and must later delete the surface.
std::unique_ptr<Dialog> MakeDialog(const DialogTemplate& t, WORD id, HWND owner, DLGPROC procedure) {
    auto d = std::make_unique<Dialog>();
    d->templateId = id;
    d->procedure = procedure;
    d->owner = owner;
    d->style = t.style;
    d->caption = t.caption ? t.caption : "";
    const int width = std::max(1, UnitsToX(t.width));
    const int height = std::max(1, UnitsToY(t.height));
    int x = UnitsToX(t.x), y = UnitsToY(t.y);
    RECT ownerRect{};
    // Centres on the screen, ignoring both the owner and the template position: a 300 pixel wide
    // dialog on a 1920 pixel screen gets x = 810. Otherwise the position counts from the owner's
    // corner, or from the screen's when there is no owner.
    if (t.style & DS_CENTER) {
        x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    } else if (owner && GetWindowRect(owner, &ownerRect)) {
        x += ownerRect.left;
        y += ownerRect.top;
    }
    d->rect = RECT{x, y, x + width, y + height};
    d->surface = gdiinternal::CreateFilledBitmap(width, height, 0x00F0F0F0u);
    for (int i = 0; i < t.controlCount; ++i) {
        const DialogControlTemplate& ct = t.controls[i];
        auto c = std::make_unique<Control>();
        // A plain back pointer. It stays valid because the Dialog lives on the heap and owns its
        // controls.
        c->dialog = d.get();
        c->kind = ct.kind;
        c->id = ct.id;
        c->text = ct.text ? ct.text : "";
        // The far edges are converted from x + width rather than by adding a converted width, so
        // neighbours meet exactly: units 1 to 2 become pixels 1 to 3, and a control starting at
        // unit 2 also starts at pixel 3.
        c->rect = RECT{UnitsToX(ct.x), UnitsToY(ct.y), UnitsToX(ct.x + ct.width), UnitsToY(ct.y + ct.height)};
        d->controls.push_back(std::move(c));
    }
    return d;
}

}  // namespace

// The order of the tests matters: magic may be read only once the address is known to be live.
// Magic then tells dialogs from controls, which share the same set. Takes the registry mutex, so
// it must not be called with that held.
Dialog* AsDialog(HWND window) {
    auto* d = reinterpret_cast<Dialog*>(window);
    return d && IsLiveObject(d) && d->magic == kDialogMagic ? d : nullptr;
}

Control* AsControl(HWND window) {
    auto* c = reinterpret_cast<Control*>(window);
    return c && IsLiveObject(c) && c->magic == kControlMagic ? c : nullptr;
}

// A handle is simply the record's address, which AsDialog and AsControl turn back after checking
// it.
HWND Handle(Dialog* dialog) { return reinterpret_cast<HWND>(dialog); }
HWND Handle(Control* control) { return reinterpret_cast<HWND>(control); }

Dialog* Innermost() { return R().running.empty() ? nullptr : R().running.back(); }

// The selection is stored before the notification, so a procedure that asks CB_GETCURSEL while
// handling CBN_SELCHANGE gets the new line.
void UserSelects(Control& control, int line) {
    control.selection = line;
    if (control.dialog->view) control.dialog->view->ControlChanged(control);
    Command(*control.dialog, control.id, CBN_SELCHANGE, Handle(&control));
}

// A check box toggles first, so BM_GETCHECK during BN_CLICKED reads the new state.
void UserClicks(Control& control) {
    if (control.kind == DialogControlKind::CheckBox) {
        control.checked = !control.checked;
        if (control.dialog->view) control.dialog->view->ControlChanged(control);
    }
    Command(*control.dialog, control.id, BN_CLICKED, Handle(&control));
}

// Both press and release update the key state, but the dialog keys act on the press alone. The key
// itself is not passed to the procedure as a message.
void UserKey(Dialog& dialog, int virtualKey, bool down) {
    win32internal::SetAsyncKeyState(virtualKey, down);
    if (!down) return;
    if (virtualKey == VK_ESCAPE) {
        Control* cancel = FindControl(dialog, IDCANCEL);
        Command(dialog, IDCANCEL, BN_CLICKED, cancel ? Handle(cancel) : nullptr);
    } else if (virtualKey == VK_RETURN) {
        Control* button = nullptr;
        for (auto& c : dialog.controls) {
            // No early exit: if a template has several default buttons, the last one is pressed.
            if (c->kind == DialogControlKind::DefPushButton) button = c.get();
        }
        Command(dialog, button ? button->id : IDOK, BN_CLICKED, button ? Handle(button) : nullptr);
    }
}

// Goes through DialogMessage, not CallProcedure, because the step from an unanswered WM_CLOSE to
// IDCANCEL is made there.
void UserCloses(Dialog& dialog) { DialogMessage(dialog, WM_CLOSE, 0, 0); }

void UserMouse(Dialog& dialog, UINT message, int x, int y) {
    const WPARAM buttons = message == WM_LBUTTONDOWN ? 0x0001 : 0;  // MK_LBUTTON
    CallProcedure(dialog, message, buttons, MAKELPARAM(x, y));
}

// Copies everything, pixels included, so the snapshot stays usable after the dialog and its
// surface are gone.
TestDialogSnapshot Snapshot(const Dialog& d) {
    TestDialogSnapshot s;
    s.templateId = d.templateId;
    s.caption = d.caption;
    s.windowRect = d.rect;
    s.ownerDisabled = d.owner && !IsWindowEnabled(d.owner);
    s.enabled = d.enabled;
    for (const auto& c : d.controls) {
        TestDialogControlState state;
        state.id = c->id;
        state.kind = c->kind;
        state.text = c->text;
        state.lines = c->lines;
        state.selection = c->selection;
        state.checked = c->checked;
        state.enabled = c->enabled;
        s.controls.push_back(std::move(state));
    }
    s.bigIcon = d.bigIcon;
    s.smallIcon = d.smallIcon;
    const std::uint32_t* pixels = nullptr;
    if (gdiinternal::GetBitmapPixels(d.surface, &s.width, &s.height, &pixels)) {
        s.pixels.assign(pixels, pixels + static_cast<std::size_t>(s.width) * s.height);
    }
    s.result = d.result;
    s.paints = d.paints;
    return s;
}

}  // namespace dialogbox

using namespace dialogbox;

// A template without controls may leave the control table null; a negative count is refused
// because MakeDialog loops up to it.
BOOL RegisterDialogTemplate(HINSTANCE module, WORD id, const DialogTemplate* dialog) {
    if (!module || !dialog || (dialog->controlCount > 0 && !dialog->controls) || dialog->controlCount < 0) {
        return FALSE;
    }
    std::lock_guard lock(R().mutex);
    R().templates[{module, id}] = dialog;
    return TRUE;
}

void UnregisterDialogTemplates(HINSTANCE module) {
    std::lock_guard lock(R().mutex);
    auto& templates = R().templates;
    for (auto it = templates.begin(); it != templates.end();) {
        // erase invalidates the current iterator, so the loop continues from the one it returns.
        it = it->first.first == module ? templates.erase(it) : std::next(it);
    }
}

// Converts in place. The handle is only checked for validity, since all dialogs use the same
// units.
BOOL MapDialogRect(HWND dialog, RECT* rect) {
    if (!AsDialog(dialog) || !rect) return FALSE;
    *rect = RECT{UnitsToX(rect->left), UnitsToY(rect->top), UnitsToX(rect->right), UnitsToY(rect->bottom)};
    return TRUE;
}

// Sets the dialog up, runs its loop and takes it down on the caller's stack. A procedure that
// opens another dialog therefore blocks here until the inner one has ended.
INT_PTR DialogBoxParamA(HINSTANCE module, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM parameter) {
    WORD id = 0;
    const DialogTemplate* t = nullptr;
    if (ResourceIdFromName(templateName, &id)) {
        std::lock_guard lock(R().mutex);
        auto it = R().templates.find({module, id});
        if (it != R().templates.end()) t = it->second;
    }
    DialogBackend* backend = Backend();
    // Checked before anything is created or the owner is touched, so a failure here needs no
    // cleanup.
    if (!t || !procedure || !backend) return -1;
    InstallHooks();
    std::unique_ptr<Dialog> d = MakeDialog(*t, id, owner, procedure);
    // Handles must be valid before the view is created and WM_INITDIALOG is sent, because each
    // handle lookup checks the live set.
    SetLive(d.get(), true);
    for (auto& c : d->controls) SetLive(c.get(), true);
    d->view = backend->CreateView(*d);
    // Remembers an owner that was disabled already, so that it is not enabled by mistake at the
    // end.
    const bool ownerWasDisabled = owner && EnableWindow(owner, FALSE);
    R().running.push_back(d.get());

    HWND first = d->controls.empty() ? nullptr : Handle(d->controls.front().get());
    CallProcedure(*d, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), parameter);
    // The procedure may call EndDialog during WM_INITDIALOG; the dialog is then not shown and the
    // loop below is skipped.
    if (!d->ended) {
        d->visible = true;
        if (d->view) d->view->Show(true);
        d->needsPaint = true;
    }
    std::string error;
    // Posted messages come first, then painting, then waiting. Returning to the top after each
    // step rechecks ended, so nothing more is handled once EndDialog was called.
    while (!d->ended) {
        if (DeliverPosted()) continue;
        if (d->needsPaint) {
            // Cleared before the call so that an InvalidateRect made after painting asks for
            // another WM_PAINT instead of being lost.
            d->needsPaint = false;
            CallProcedure(*d, WM_PAINT, 0, 0);
            if (d->view) d->view->Redraw();
            continue;
        }
        // A failed wait ends the dialog with -1 but still passes through the normal teardown, so
        // the owner is enabled again.
        if (!backend->Wait(*d, &error)) {
            d->ended = true;
            d->result = -1;
        }
    }

    R().running.pop_back();
    if (owner && !ownerWasDisabled) EnableWindow(owner, TRUE);
    if (d->view) d->view->Show(false);
    // The controls and the surface must still exist here, because the dialog is recorded as it was
    // at the end.
    RecordClosed(*d);
    d->view.reset();
    // From here on the handles are refused everywhere, and messages still queued for them are
    // discarded by DeliverPosted. This has to precede the release of the memory behind them.
    for (auto& c : d->controls) SetLive(c.get(), false);
    SetLive(d.get(), false);
    DeleteObject(d->surface);
    return d->result;
}

// Only marks the dialog; the loop in DialogBoxParamA does the teardown. A second call returns TRUE
// but keeps the first result.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    Dialog* d = AsDialog(dialog);
    if (!d || d->ended) return d ? TRUE : FALSE;
    d->ended = true;
    d->result = result;
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    Dialog* d = AsDialog(dialog);
    Control* c = d ? FindControl(*d, id) : nullptr;
    return c ? Handle(c) : nullptr;
}

int GetDlgCtrlID(HWND control) {
    Control* c = AsControl(control);
    return c ? c->id : 0;
}

// Returns 0 when the control does not exist, which a caller cannot tell from a genuine answer of
// 0.
LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

HWND GetParent(HWND window) {
    if (Dialog* d = AsDialog(window)) return d->owner;
    if (Control* c = AsControl(window)) return Handle(c->dialog);
    return nullptr;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
    Dialog* d = AsDialog(window);
    if (!d || !paint) return nullptr;
    *paint = PAINTSTRUCT{};
    paint->hdc = GetDC(window);
    paint->rcPaint = RECT{0, 0, d->rect.right - d->rect.left, d->rect.bottom - d->rect.top};
    // Satisfies a pending paint request, even when called outside WM_PAINT.
    d->needsPaint = false;
    return paint->hdc;
}

// Needs the structure BeginPaint filled, as the DC to release is taken from it.
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
    if (!AsDialog(window) || !paint) return FALSE;
    return ReleaseDC(window, paint->hdc) ? TRUE : FALSE;
}

// Sets a flag instead of painting at once, so several calls before the loop gets to it lead to a
// single WM_PAINT. The wake is for a loop blocked in Wait.
BOOL InvalidateRect(HWND window, const RECT*, BOOL) {
    Dialog* d = AsDialog(window);
    if (!d) return FALSE;
    d->needsPaint = true;
    if (DialogBackend* backend = Backend()) backend->Wake();
    return TRUE;
}
