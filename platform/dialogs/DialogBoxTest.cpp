// The test implementation of dialog boxes: queued user actions instead of a display.
#include <deque>
#include <mutex>
#include <string>
#include <utility>

#include "platform/dialogs/DialogBoxState.h"
#include "platform/dialogs/Dialogs.h"

namespace dialogbox {

namespace {

// Each kind stands for one step of a scripted user. Paint and Inspect are not user input: they
// request a repaint and let the test look at the running dialog.
enum class ActionKind { Select, Click, MouseMove, MouseClick, Key, Close, Paint, Inspect };

// What a and b hold depends on the kind; kinds that need neither leave them 0. Only Inspect uses
// check.
struct Action {
    ActionKind kind;
    int a = 0;  // control id, x, or virtual key
    int b = 0;  // line or y
    std::function<void(HWND)> check;
};

// The script still to be played and what came of it; mutex guards the changes made to it.
struct TestState {
    std::recursive_mutex mutex;
    std::deque<Action> actions;
    std::vector<TestDialogSnapshot> closed;
    std::string error;
};

// Allocated once and not deleted, so it can still be used while other static objects are being
// destroyed at exit.
TestState& T() {
    static auto* state = new TestState();
    return *state;
}

void Queue(Action action) {
    std::lock_guard lock(T().mutex);
    T().actions.push_back(std::move(action));
}

// With no display there is nothing to bring up to date; the test reads the dialog's own records
// through snapshots.
class NoView : public DialogView {
public:
    void Show(bool) override {}
    void Place() override {}
    void CaptionChanged() override {}
    void Redraw() override {}
    void ControlChanged(Control&) override {}
    void EnabledChanged() override {}
    void IconChanged() override {}
};

std::string Describe(const Dialog& d) { return "dialog " + std::to_string(d.templateId); }

// The first control with the id wins if several share it; null when there is none.
Control* Find(Dialog& d, int id) {
    for (auto& c : d.controls) {
        if (c->id == id) return c.get();
    }
    return nullptr;
}

// Client to screen coordinates: with the dialog's left edge at 100, x = 20 puts the cursor at 120.
// The cursor therefore agrees with the mouse message that follows.
void MoveCursor(Dialog& d, int x, int y) { SetCursorPos(d.rect.left + x, d.rect.top + y); }

// Carries the action out; false with a note when it cannot be done as a user could.
bool Perform(Dialog& d, const Action& action, std::string* error) {
    switch (action.kind) {
    case ActionKind::Select: {
        Control* c = Find(d, action.a);
        // A user could not do this with a missing, disabled or different kind of control, so the
        // script fails instead of going on.
        if (!c || c->kind != DialogControlKind::ComboBox || !c->enabled) {
            *error = Describe(d) + ": no enabled combo box " + std::to_string(action.a) + " to pick a line in";
            return false;
        }
        if (action.b < 0 || action.b >= static_cast<int>(c->lines.size())) {
            *error =
                Describe(d) + ": combo box " + std::to_string(action.a) + " has no line " + std::to_string(action.b);
            return false;
        }
        UserSelects(*c, action.b);
        return true;
    }
    case ActionKind::Click: {
        Control* c = Find(d, action.a);
        const bool button = c && (c->kind == DialogControlKind::CheckBox || c->kind == DialogControlKind::PushButton ||
                                  c->kind == DialogControlKind::DefPushButton);
        // button is already false for a null c, so c->enabled is read only for a control that
        // exists. Labels count as not clickable.
        if (!button || !c->enabled) {
            *error = Describe(d) + ": no enabled button " + std::to_string(action.a) + " to click";
            return false;
        }
        UserClicks(*c);
        return true;
    }
    case ActionKind::MouseMove:
        MoveCursor(d, action.a, action.b);
        UserMouse(d, WM_MOUSEMOVE, action.a, action.b);
        return true;
    case ActionKind::MouseClick:
        MoveCursor(d, action.a, action.b);
        UserMouse(d, WM_LBUTTONDOWN, action.a, action.b);
        // The press may already have ended the dialog, and then no release is sent to it.
        if (!d.ended) UserMouse(d, WM_LBUTTONUP, action.a, action.b);
        return true;
    case ActionKind::Key:
        UserKey(d, action.a, true);
        UserKey(d, action.a, false);
        return true;
    case ActionKind::Close:
        UserCloses(d);
        return true;
    case ActionKind::Paint:
        // Just marks the dialog as due for painting; nothing is drawn at this point.
        d.needsPaint = true;
        return true;
    case ActionKind::Inspect:
        if (action.check) action.check(Handle(&d));
        return true;
    }
    return false;
}

class TestDialogBackend : public DialogBackend {
public:
    std::unique_ptr<DialogView> CreateView(Dialog&) override { return std::make_unique<NoView>(); }

    // Plays exactly one queued action per call and returns without blocking. An empty queue is a
    // failure, since no user will ever come to end the wait. The note goes to the caller and also
    // into the shared state, where TestDialogsError finds it.
    bool Wait(Dialog& dialog, std::string* error) override {
        Action action;
        {
            std::lock_guard lock(T().mutex);
            if (T().actions.empty()) {
                *error = Describe(dialog) + " waited for the user with nothing queued";
                T().error = *error;
                return false;
            }
            // Taken off the queue under the lock but carried out after it is released, so an
            // Inspect check or a dialog procedure can queue further actions, which go to the end.
            action = std::move(T().actions.front());
            T().actions.pop_front();
        }
        if (!Perform(dialog, action, error)) {
            std::lock_guard lock(T().mutex);
            T().error = *error;
            return false;
        }
        return true;
    }

    // Nothing to wake: Wait does not block here.
    void Wake() override {}
};

}  // namespace

DialogBackend& TestBackend() {
    static TestDialogBackend backend;
    return backend;
}

// Keeps the dialog's final state for the test, and does nothing with the GTK backend. The snapshot
// is taken before the lock, which then covers only the append.
void RecordClosed(const Dialog& dialog) {
    if (!DialogsUsingTestBackend()) return;
    TestDialogSnapshot s = Snapshot(dialog);
    std::lock_guard lock(T().mutex);
    T().closed.push_back(std::move(s));
}

// Runs with the lock of Dialogs.cpp held, from DialogsUseTestBackend. Code holding this file's
// lock should therefore not go on to take that one, or the two orders could deadlock.
void ResetTest() {
    std::lock_guard lock(T().mutex);
    T().actions.clear();
    T().closed.clear();
    T().error.clear();
}

}  // namespace dialogbox

using namespace dialogbox;

void TestDialogQueueSelect(int controlId, int line) { Queue({ActionKind::Select, controlId, line, {}}); }
void TestDialogQueueClick(int controlId) { Queue({ActionKind::Click, controlId, 0, {}}); }
void TestDialogQueueMouseMove(int x, int y) { Queue({ActionKind::MouseMove, x, y, {}}); }
void TestDialogQueueMouseClick(int x, int y) { Queue({ActionKind::MouseClick, x, y, {}}); }
void TestDialogQueueKey(int virtualKey) { Queue({ActionKind::Key, virtualKey, 0, {}}); }
void TestDialogQueueClose() { Queue({ActionKind::Close, 0, 0, {}}); }
void TestDialogQueuePaint() { Queue({ActionKind::Paint, 0, 0, {}}); }
// The check gets the dialog's handle when its turn in the queue comes, between the actions queued
// before and after it.
void TestDialogQueueInspect(std::function<void(HWND dialog)> check) {
    Queue({ActionKind::Inspect, 0, 0, std::move(check)});
}

// A handle that is not a dialog gives an empty snapshot.
TestDialogSnapshot TestDialogSnapshotOf(HWND dialog) {
    Dialog* d = AsDialog(dialog);
    return d ? Snapshot(*d) : TestDialogSnapshot{};
}

// A reference to the live list: later closings and a reset show through it, and pointers to its
// elements may not survive them.
const std::vector<TestDialogSnapshot>& TestDialogsClosed() { return T().closed; }
const std::string& TestDialogsError() { return T().error; }

const TestDialogControlState* TestDialogSnapshot::Control(int id) const {
    for (const TestDialogControlState& c : controls) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// Turns a stored 0x00RRGGBB word into a COLORREF, whose red is in the low byte: 0x00FF8000 becomes
// RGB(255, 128, 0), which is 0x000080FF. Points outside the picture give CLR_INVALID.
COLORREF TestDialogSnapshot::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    // Rows follow each other from the top: in a picture 10 wide, x = 3 and y = 2 is word 23.
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
