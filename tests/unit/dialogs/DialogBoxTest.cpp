// Template dialogs run through the test implementation: the procedures get the messages a user's
// doings send, the controls answer their messages, painting reaches the pixels, and a dialog
// left waiting fails instead of hanging.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialogs/DialogBox.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/win32/Win32Resources.h"
#include "tests/unit/dialogs/BmpBytes.h"

namespace {

// A module of our own for the templates and bitmaps.
char g_ModuleTag;
// The handle is the address of a static byte, so it is non-null and differs from the handle of any
// real module. Templates and bitmaps are registered and looked up under it, and the code here
// never reads through it.
HINSTANCE Module() { return reinterpret_cast<HINSTANCE>(&g_ModuleTag); }

constexpr WORD kFormId = 108;
constexpr WORD kPictureId = 101;
constexpr int kModes = 1001;
constexpr int kQuality = 1003;
// The control ids come back in the low word of a WM_COMMAND's wParam, which is how FormProc tells
// its controls apart.
constexpr int kFull = 1004;
// Private message that FormProc posts to its own dialog; wParam carries the number of lines the
// new list gets.
constexpr UINT kRefill = WM_USER + 2;

// Positions and sizes are in dialog units, not pixels. Save is the default push button, so Return
// presses it without the tests having to move the focus.
const DialogControlTemplate kFormControls[] = {
    {DialogControlKind::Label, IDC_STATIC_ID, "Resolution", 7, 7, 50, 8},
    {DialogControlKind::ComboBox, kModes, nullptr, 60, 5, 100, 120},
    {DialogControlKind::ComboBox, kQuality, nullptr, 60, 25, 100, 60},
    {DialogControlKind::CheckBox, kFull, "Fullscreen mode", 7, 45, 80, 10},
    {DialogControlKind::DefPushButton, IDOK, "Save", 170, 60, 50, 14},
};
// The last member counts the entries of kFormControls and has to change with that array. The 231 x
// 83 units come out as 346 x 134 pixels, and DS_CENTER places the window in spite of the 0, 0
// position.
const DialogTemplate kForm = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
                              "Options",
                              0,
                              0,
                              231,
                              83,
                              "MS Shell Dlg",
                              8,
                              kFormControls,
                              5};
// No controls and no font: everything visible is painted by PictureProc, which also replaces this
// size with 500 x 500 pixels while handling WM_INITDIALOG.
const DialogTemplate kPicture = {WS_POPUP | WS_SYSMENU, "", 0, 0, 186, 90, nullptr, 0, nullptr, 0};

// What the form's procedure saw.
struct FormSeen {
    std::vector<WPARAM> commands;  // every WM_COMMAND's wParam
    // The lParam of the same WM_COMMAND, pushed together with commands, so equal indexes belong to
    // one message.
    std::vector<LPARAM> commandSources;
    // Starts at -2 because -1 (CB_ERR) is a real outcome: saving with no line selected. A value of
    // -2 means that Save never ran.
    int savedMode = -2;
    bool savedFull = false;
    int closes = 0;
    int refills = 0;
    // When false, WM_CLOSE is counted but does not end the dialog, which lets a test see what the
    // dialog code does next.
    bool endOnClose = true;
} g_Form;

// Clearing first makes a refill replace the list instead of adding to it, and it drops the
// selection too. With 150 and "mode " the lines run from "mode 0" to "mode 149".
void FillModes(HWND dialog, int count, const char* prefix) {
    SendDlgItemMessageA(dialog, kModes, CB_RESETCONTENT, 0, 0);
    for (int i = 0; i < count; ++i) {
        const std::string line = std::string(prefix) + std::to_string(i);
        // The string dies at the end of each pass, so the combo box must have taken the text by
        // the time this call returns. That holds for a sent message, but would not for a posted
        // one.
        SendDlgItemMessageA(dialog, kModes, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    }
}

// Leaves what it saw in g_Form, where the tests read it during and after the run. Ending is done
// through EndDialog, whose second argument becomes the result of DialogBoxParamA: 10 for Save, 20
// for a close.
INT_PTR FormProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        FillModes(dialog, 150, "mode ");
        // The order fixes the line numbers the tests use: High is 0, Medium 1 and Low 2.
        for (const char* q : {"High", "Medium", "Low"}) {
            SendDlgItemMessageA(dialog, kQuality, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(q));
        }
        // The starting state is chosen to differ from what the tests set later. Setting it by
        // message raises no WM_COMMAND, so the recorded commands begin with the user's first
        // action.
        SendDlgItemMessageA(dialog, kModes, CB_SETCURSEL, 7, 0);
        SendDlgItemMessageA(dialog, kFull, BM_SETCHECK, BST_CHECKED, 0);
        return TRUE;
    case WM_COMMAND:
        // Recorded before anything is acted on, so the command that ends the dialog is in the list
        // as well.
        g_Form.commands.push_back(wParam);
        g_Form.commandSources.push_back(lParam);
        if (LOWORD(wParam) == IDOK) {
            // The controls are read before EndDialog, while they still exist. With no selection
            // CB_GETCURSEL gives CB_ERR, and savedMode becomes -1.
            g_Form.savedMode = static_cast<int>(SendDlgItemMessageA(dialog, kModes, CB_GETCURSEL, 0, 0));
            g_Form.savedFull = SendDlgItemMessageA(dialog, kFull, BM_GETCHECK, 0, 0) == BST_CHECKED;
            EndDialog(dialog, 10);
        }
        // A combo box sends other notifications under the same id, so the high word has to be
        // checked too. The refill is posted and therefore runs from the message loop, after this
        // WM_COMMAND has returned.
        if (LOWORD(wParam) == kQuality && HIWORD(wParam) == CBN_SELCHANGE) {
            // The user's choice asks for another list, as a device change does.
            PostMessageA(dialog, kRefill, 3, 0);
        }
        return 0;
    // A wParam of 3 turns the 150 modes into "other 0" to "other 2" and leaves nothing selected.
    case kRefill:
        ++g_Form.refills;
        FillModes(dialog, static_cast<int>(wParam), "other ");
        return 0;
    case WM_CLOSE:
        ++g_Form.closes;
        if (g_Form.endOnClose) EndDialog(dialog, 20);
        return 0;
    default:
        return 0;
    }
}

// The picture dialog: a 500 x 500 window painted from two bitmaps, one button that lights up
// under the mouse (hit x 170-327, y 186-225, drawn at 169, 185, 159 x 41) and ends the dialog
// with 1, a second area (y 246-285) that opens the form with the picture as owner, and Escape.
HBITMAP g_Normal = nullptr;
HBITMAP g_Lit = nullptr;
// Both colours are 0x00RRGGBB, as testbmp::Make takes them, while the pixel checks use RGB(),
// which keeps red in the low byte. Red, green and blue differ within each colour, so swapped
// channels would show.
constexpr std::uint32_t kNormalColour = 0x00203040u;
constexpr std::uint32_t kLitColour = 0x00F0C010u;
// -99 is a result the form does not give, so it shows that the nested dialog was not run.
int g_FormResultInside = -99;

// Both ends are inclusive, which gives 158 x 40 pixels. The drawn area starts one pixel further
// left and up, so the pixel at 169, 185 lights up with the button but does not react to a click.
bool OnButton(int x, int y) { return x >= 170 && x <= 327 && y >= 186 && y <= 225; }
// Same columns, 60 rows lower. The two areas do not overlap, so one click cannot both end the
// picture and open the form.
bool OnSecond(int x, int y) { return x >= 170 && x <= 327 && y >= 246 && y <= 285; }

// Draws the button for a mouse position in client coordinates. The lit image is a small bitmap
// copied from its own corner; the normal one is cut out of the full picture at the button's own
// place, so drawing it restores the background exactly.
void PaintButton(HDC target, int x, int y) {
    HDC memory = CreateCompatibleDC(target);
    const bool lit = OnButton(x, y);
    SelectObject(memory, lit ? g_Lit : g_Normal);
    BitBlt(target, 169, 185, 159, 41, memory, lit ? 0 : 169, lit ? 0 : 185, SRCCOPY);
    // Deleting the memory DC also lets go of the bitmap selected into it. While a bitmap is still
    // selected in a DC, DeleteObject cannot delete it.
    DeleteDC(memory);
}

// Cases that leave the switch with break go on to the Escape poll at the end; those that return
// skip it. The bitmaps loaded at the start stay in globals for later paints and are deleted by the
// fixture's TearDown.
INT_PTR PictureProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        g_Normal = LoadBitmapA(Module(), MAKEINTRESOURCEA(104));
        g_Lit = LoadBitmapA(Module(), MAKEINTRESOURCEA(102));
        // Sizes here are pixels, unlike the template's. The origin is not 0, 0, so mixing up
        // screen and client coordinates would move the lit area and fail the pixel checks.
        MoveWindow(dialog, 100, 50, 500, 500, FALSE);
        SetWindowTextA(dialog, "SkyVorn");
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint marks the window as painted. Without it the area stays invalid and WM_PAINT
        // would keep coming.
        HDC dc = BeginPaint(dialog, &paint);
        HDC memory = CreateCompatibleDC(dc);
        SelectObject(memory, g_Normal);
        BitBlt(dc, 0, 0, 500, 500, memory, 0, 0, SRCCOPY);
        DeleteDC(memory);
        POINT cursor{};
        RECT window{};
        GetCursorPos(&cursor);
        GetWindowRect(dialog, &window);
        // GetCursorPos answers in screen coordinates, so the window's origin is taken off. With
        // the window at 100, 50, a cursor at 300, 250 becomes 200, 200, which is on the button; a
        // repaint thus keeps it lit.
        PaintButton(dc, cursor.x - window.left, cursor.y - window.top);
        EndPaint(dialog, &paint);
        break;
    }
    case WM_MOUSEMOVE: {
        // Drawing outside WM_PAINT needs a DC of its own, which has to be released. The button is
        // redrawn on every move, on it or off it, and that is what puts the light out when the
        // mouse leaves.
        HDC dc = GetDC(dialog);
        PaintButton(dc, GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        ReleaseDC(dialog, dc);
        break;
    }
    case WM_LBUTTONDOWN: {
        const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (OnButton(x, y)) EndDialog(dialog, 1);
        if (OnSecond(x, y)) {
            // The call returns only once the form has ended, so this handler stays on the stack
            // while the form runs its own loop. Its result goes to a global because the picture's
            // result is a separate value.
            g_FormResultInside =
                static_cast<int>(DialogBoxParamA(Module(), MAKEINTRESOURCEA(kFormId), dialog, FormProc, 0));
        }
        break;
    }
    case WM_CLOSE:
        EndDialog(dialog, 0);
        return 0;
    default:
        break;
    }
    // The low bit says that the key went down since the last call, and reading it clears it, so
    // one press is seen once. The poll runs on whatever message comes by, since the picture does
    // not handle a key message.
    if (message != WM_INITDIALOG && message != WM_CLOSE && (GetAsyncKeyState(VK_ESCAPE) & 1)) EndDialog(dialog, 0);
    return 0;
}

// Tests queue the user's actions first and then call RunForm or RunPicture, which blocks while the
// dialog's loop works through the queue in order. Inspections are queued too, so each one sees the
// dialog exactly between two actions. Templates and bitmaps are registered anew for every test.
class DialogBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        Win32UseHeadlessWindows(true);
        // Starts the test backend afresh; tests that run several dialogs in a loop call it again,
        // so that errors and queued actions of one case do not reach the next.
        DialogsUseTestBackend();
        g_Form = FormSeen{};
        g_FormResultInside = -99;
        GetAsyncKeyState(VK_ESCAPE);  // forget an earlier test's key
        ASSERT_TRUE(RegisterDialogTemplate(Module(), kFormId, &kForm));
        ASSERT_TRUE(RegisterDialogTemplate(Module(), kPictureId, &kPicture));
        // The two files differ in depth and row order, 24 bits bottom-up and 32 bits top-down, so
        // both layouts are used by the painting tests. A row of the large one takes 1500 bytes,
        // which makes the file 54 + 750000 bytes.
        normal = testbmp::Make(500, 500, std::vector<std::uint32_t>(500 * 500, kNormalColour));
        lit = testbmp::Make(159, 41, std::vector<std::uint32_t>(159 * 41, kLitColour), 32, true);
        resources[0] = ModuleResource{RESOURCE_TYPE_BITMAP, 104, static_cast<DWORD>(normal.size()), normal.data()};
        resources[1] = ModuleResource{RESOURCE_TYPE_BITMAP, 102, static_cast<DWORD>(lit.size()), lit.data()};
        ASSERT_TRUE(RegisterModuleResources(Module(), resources, 2));
    }
    // Runs before the members are destroyed, so the tables are withdrawn while the bytes they
    // point to still exist.
    void TearDown() override {
        UnregisterModuleResources(Module());
        UnregisterDialogTemplates(Module());
        for (HBITMAP* b : {&g_Normal, &g_Lit}) {
            // Tests that open only the form load no bitmaps, hence the null check. Resetting the
            // handle keeps the next TearDown from deleting it a second time.
            if (*b) DeleteObject(*b);
            *b = nullptr;
        }
    }
    // Gives the value passed to EndDialog, or -1 when the dialog could not be opened or failed
    // while running.
    static INT_PTR RunForm() { return DialogBoxParamA(Module(), MAKEINTRESOURCEA(kFormId), nullptr, FormProc, 0); }
    static INT_PTR RunPicture() {
        return DialogBoxParamA(Module(), MAKEINTRESOURCEA(kPictureId), nullptr, PictureProc, 0);
    }
    // The resource entries point into these two vectors, so neither may be resized or freed while
    // the table is registered.
    std::vector<unsigned char> normal;
    std::vector<unsigned char> lit;
    ModuleResource resources[2];
};

TEST_F(DialogBoxes, ComboWithManyLinesKeepsOrderAndTheUsersPick) {
    TestDialogQueueInspect([](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessageA(dialog, kModes, CB_GETCOUNT, 0, 0), 150);
        const TestDialogSnapshot s = TestDialogSnapshotOf(dialog);
        const TestDialogControlState* modes = s.Control(kModes);
        // An ASSERT inside the lambda leaves only the lambda. It protects the lines below it, but
        // the queued actions and the rest of the test still run.
        ASSERT_NE(modes, nullptr);
        ASSERT_EQ(modes->lines.size(), 150u);
        EXPECT_EQ(modes->lines[0], "mode 0");
        EXPECT_EQ(modes->lines[149], "mode 149");
        EXPECT_EQ(modes->selection, 7);
        EXPECT_TRUE(s.Control(kFull)->checked);
        EXPECT_EQ(s.caption, "Options");
    });
    TestDialogQueueSelect(kModes, 123);
    TestDialogQueueClick(kFull);
    TestDialogQueueKey(VK_RETURN);
    EXPECT_EQ(RunForm(), 10);
    EXPECT_EQ(g_Form.savedMode, 123);
    EXPECT_FALSE(g_Form.savedFull);
    // The pick, the check box and Return (the default button), each from its control.
    ASSERT_EQ(g_Form.commands.size(), 3u);
    EXPECT_EQ(g_Form.commands[0], MAKEWPARAM(kModes, CBN_SELCHANGE));
    EXPECT_EQ(g_Form.commands[1], MAKEWPARAM(kFull, BN_CLICKED));
    EXPECT_EQ(g_Form.commands[2], MAKEWPARAM(IDOK, BN_CLICKED));
    // A control's notification carries the control's window handle in lParam, so it cannot be
    // zero.
    EXPECT_NE(g_Form.commandSources[0], 0);
    // Closed dialogs are kept as snapshots, so their controls can still be checked after the
    // windows are gone.
    ASSERT_EQ(TestDialogsClosed().size(), 1u);
    EXPECT_EQ(TestDialogsClosed()[0].Control(kModes)->selection, 123);
    EXPECT_EQ(TestDialogsClosed()[0].result, 10);
    EXPECT_EQ(TestDialogsError(), "");
}

// Only a user's action raises a notification. The two changes made by message must take effect, as
// the saved values show, without adding to the commands.
TEST_F(DialogBoxes, MessagesChangeControlsWithoutNotifying) {
    TestDialogQueueInspect([](HWND dialog) {
        SendDlgItemMessageA(dialog, kModes, CB_SETCURSEL, 3, 0);
        SendDlgItemMessageA(dialog, kFull, BM_SETCHECK, BST_UNCHECKED, 0);
        EXPECT_EQ(SendDlgItemMessageA(dialog, kFull, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_UNCHECKED));
    });
    TestDialogQueueClick(IDOK);
    EXPECT_EQ(RunForm(), 10);
    ASSERT_EQ(g_Form.commands.size(), 1u);  // only the Save click
    EXPECT_EQ(g_Form.savedMode, 3);
    EXPECT_FALSE(g_Form.savedFull);
}

TEST_F(DialogBoxes, ComboMessagesAnswerAsWindowsDoes) {
    TestDialogQueueInspect([](HWND dialog) {
        HWND combo = GetDlgItem(dialog, kQuality);
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(GetDlgCtrlID(combo), kQuality);
        EXPECT_EQ(GetParent(combo), dialog);
        // The text travels in lParam; messages that need none pass null.
        auto send = [&](UINT m, WPARAM w, const char* text) {
            return SendMessageA(combo, m, w, reinterpret_cast<LPARAM>(text));
        };
        struct Case {
            UINT message;
            WPARAM wParam;
            const char* text;
            LRESULT expected;
        } cases[] = {
            {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "medium", 1},  // no regard to case
            {CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), "Med", CB_ERR},
            {CB_FINDSTRING, static_cast<WPARAM>(-1), "Med", 1},
            {CB_FINDSTRINGEXACT, 1, "High", 0},  // starts after line 1 and wraps round
            {CB_SETCURSEL, 5, nullptr, CB_ERR},
            {CB_GETCURSEL, 0, nullptr, CB_ERR},  // a bad line selects none
            {CB_SETCURSEL, 2, nullptr, 2},
            {CB_INSERTSTRING, 0, "Ultra", 0},
            {CB_GETCURSEL, 0, nullptr, 3},  // the selection moves with its line
            {CB_DELETESTRING, 3, nullptr, 3},
            {CB_GETCURSEL, 0, nullptr, CB_ERR},
            {CB_GETLBTEXTLEN, 0, nullptr, 5},
            {CB_GETLBTEXTLEN, 9, nullptr, CB_ERR},
            {CB_GETCOUNT, 0, nullptr, 3},
            {CB_RESETCONTENT, 0, nullptr, 0},
            {CB_GETCOUNT, 0, nullptr, 0},
        };
        for (const Case& k : cases) {
            EXPECT_EQ(send(k.message, k.wParam, k.text), k.expected)
                << "message " << std::hex << k.message << " " << (k.text ? k.text : "");
        }
        // CB_GETLBTEXT is given no buffer size, so the buffer must be big enough for the text and
        // its terminator. The returned 3 does not count the terminator.
        char text[16] = {};
        send(CB_ADDSTRING, 0, "Low");
        EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(text)), 3);
        EXPECT_STREQ(text, "Low");
        EXPECT_EQ(SendMessageA(combo, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), CB_ERR);
    });
    TestDialogQueueClick(IDOK);
    EXPECT_EQ(RunForm(), 10);
}

TEST_F(DialogBoxes, EscapeAndCloseGetTheDefaultHandling) {
    // A lastCommand of 0 stands for no command at all, which is unambiguous because the expected
    // IDCANCEL command is not zero.
    struct Case {
        const char* name;
        bool endOnClose;
        void (*queue)();
        INT_PTR result;
        WPARAM lastCommand;
    } cases[] = {
        // Escape is IDCANCEL, which the form ignores: it waits on and fails with nothing queued.
        {"escape", true, [] { TestDialogQueueKey(VK_ESCAPE); }, -1, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
        {"close box", true, [] { TestDialogQueueClose(); }, 20, 0},
        // A close the procedure does not end is followed by IDCANCEL.
        {"close not handled", false, [] { TestDialogQueueClose(); }, -1, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
    };
    for (const Case& k : cases) {
        // SetUp runs once for all the rows, so each one needs its own fresh backend and record.
        // endOnClose is set afterwards, since the new FormSeen puts it back to true.
        DialogsUseTestBackend();
        g_Form = FormSeen{};
        g_Form.endOnClose = k.endOnClose;
        k.queue();
        EXPECT_EQ(RunForm(), k.result) << k.name;
        if (k.lastCommand) {
            ASSERT_FALSE(g_Form.commands.empty()) << k.name;
            EXPECT_EQ(g_Form.commands.back(), k.lastCommand) << k.name;
        } else {
            EXPECT_TRUE(g_Form.commands.empty()) << k.name;
        }
        // The error text must be there exactly when the result is -1, so a failure cannot pass
        // silently and a normal end cannot leave a note behind.
        EXPECT_EQ(TestDialogsError().empty(), k.result != -1) << k.name << ": " << TestDialogsError();
    }
}

// With an empty queue nothing could ever end the form, so the run gives up with -1. Having been
// open, the dialog still appears among the closed ones.
TEST_F(DialogBoxes, ADialogLeftWaitingFailsWithANote) {
    EXPECT_EQ(RunForm(), -1);
    EXPECT_NE(TestDialogsError().find("nothing queued"), std::string::npos) << TestDialogsError();
    ASSERT_EQ(TestDialogsClosed().size(), 1u);
    EXPECT_EQ(TestDialogsClosed()[0].result, -1);
}

TEST_F(DialogBoxes, ImpossibleDoingsFailTheDialog) {
    struct Case {
        const char* name;
        void (*queue)();
    } cases[] = {
        {"line past the end",
         [] {
             // The form has 150 modes numbered 0 to 149, so 150 is the first line that does not
             // exist.
             TestDialogQueueSelect(kModes, 150);
         }},
        {"no such control",
         [] {
             TestDialogQueueClick(4242);
         }},
        {"clicking a combo box",
         [] {
             TestDialogQueueClick(kModes);
         }},
        {"picking in a check box",
         [] {
             TestDialogQueueSelect(kFull, 0);
         }},
    };
    for (const Case& k : cases) {
        DialogsUseTestBackend();
        k.queue();
        // A valid Save follows each impossible action. If the bad one were merely skipped, the
        // form would end with 10; the expected -1 shows that it stops the dialog.
        TestDialogQueueClick(IDOK);
        EXPECT_EQ(RunForm(), -1) << k.name;
        EXPECT_FALSE(TestDialogsError().empty()) << k.name;
    }
}

// An unknown id, a module without templates and a null procedure are refused before a dialog
// opens. That is why nothing is listed as closed, unlike a dialog that fails while it waits.
TEST_F(DialogBoxes, MissingTemplateOrProcedureFails) {
    EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(999), nullptr, FormProc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(kFormId), nullptr, FormProc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(Module(), MAKEINTRESOURCEA(kFormId), nullptr, nullptr, 0), -1);
    EXPECT_TRUE(TestDialogsClosed().empty());
}

// Picking Low makes FormProc post the refill, and the loop delivers it before taking the next
// queued action. The inspection therefore already finds three lines, and Return saves with nothing
// selected.
TEST_F(DialogBoxes, PostedMessagesReachTheProcedureInTheLoop) {
    TestDialogQueueSelect(kQuality, 2);  // posts the refill
    TestDialogQueueInspect([](HWND dialog) {
        EXPECT_EQ(g_Form.refills, 1);
        EXPECT_EQ(SendDlgItemMessageA(dialog, kModes, CB_GETCOUNT, 0, 0), 3);
        EXPECT_EQ(SendDlgItemMessageA(dialog, kModes, CB_GETCURSEL, 0, 0), CB_ERR);
    });
    TestDialogQueueKey(VK_RETURN);
    EXPECT_EQ(RunForm(), 10);
    // -1 is CB_ERR from a save that did run; the untouched value would be -2.
    EXPECT_EQ(g_Form.savedMode, -1);
    EXPECT_EQ(TestDialogsClosed()[0].Control(kModes)->lines[2], "other 2");
}

TEST_F(DialogBoxes, TemplateUnitsBecomePixelsCentredOnTheScreen) {
    // Set before the dialog is opened, because the centred position depends on the screen's size.
    Win32TestSetScreen(1920, 1200);
    TestDialogQueueInspect([](HWND dialog) {
        RECT r{};
        ASSERT_TRUE(GetWindowRect(dialog, &r));
        // Four horizontal units are 6 pixels and eight vertical ones 13, with integer division.
        // 231 units give 346 pixels and 83 give 134, so the window's corner lies at 787, 533.
        EXPECT_EQ(r.right - r.left, 231 * 6 / 4);
        EXPECT_EQ(r.bottom - r.top, 83 * 13 / 8);
        EXPECT_EQ(r.left, (1920 - 231 * 6 / 4) / 2);
        EXPECT_EQ(r.top, (1200 - 83 * 13 / 8) / 2);
        RECT units{4, 8, 8, 16};
        ASSERT_TRUE(MapDialogRect(dialog, &units));
        EXPECT_EQ(units.left, 6);
        EXPECT_EQ(units.top, 13);
    });
    TestDialogQueueClick(IDOK);
    EXPECT_EQ(RunForm(), 10);
}

// Actions and inspections alternate, so each pixel check belongs to the action just before it. The
// same point, 200, 200, goes from normal to lit and back.
TEST_F(DialogBoxes, PaintAndMouseReachThePixels) {
    TestDialogQueueInspect([](HWND dialog) {
        const TestDialogSnapshot s = TestDialogSnapshotOf(dialog);
        EXPECT_EQ(s.caption, "SkyVorn");
        EXPECT_EQ(s.width, 500);
        EXPECT_EQ(s.height, 500);
        EXPECT_EQ(s.windowRect.left, 100);
        EXPECT_GE(s.paints, 1);  // shown: painted once
        EXPECT_EQ(s.Pixel(0, 0), RGB(0x20, 0x30, 0x40));
        EXPECT_EQ(s.Pixel(200, 200), RGB(0x20, 0x30, 0x40));
    });
    TestDialogQueueMouseMove(200, 200);  // over the button
    TestDialogQueueInspect([](HWND dialog) {
        const TestDialogSnapshot s = TestDialogSnapshotOf(dialog);
        // These are the first and last pixels of the drawn area: 169 + 159 - 1 = 327 and 185 + 41
        // - 1 = 225. The point at 328, 226 lies just outside and must keep the picture's colour.
        EXPECT_EQ(s.Pixel(169, 185), RGB(0xF0, 0xC0, 0x10));
        EXPECT_EQ(s.Pixel(327, 225), RGB(0xF0, 0xC0, 0x10));
        EXPECT_EQ(s.Pixel(328, 226), RGB(0x20, 0x30, 0x40));
    });
    TestDialogQueuePaint();  // repainted with the cursor still there: still lit
    TestDialogQueueInspect(
        [](HWND dialog) { EXPECT_EQ(TestDialogSnapshotOf(dialog).Pixel(200, 200), RGB(0xF0, 0xC0, 0x10)); });
    TestDialogQueueMouseMove(20, 20);  // off it: normal again
    TestDialogQueueInspect(
        [](HWND dialog) { EXPECT_EQ(TestDialogSnapshotOf(dialog).Pixel(200, 200), RGB(0x20, 0x30, 0x40)); });
    TestDialogQueueClose();
    EXPECT_EQ(RunPicture(), 0);
}

// The points sit on both sides of the edges of OnButton. A miss does not end the dialog, and with
// the queue then empty the run fails with -1.
TEST_F(DialogBoxes, MouseClicksHitByClientPosition) {
    struct Case {
        int x, y;
        INT_PTR result;
    } cases[] = {{169, 185, -1}, {170, 186, 1}, {327, 225, 1}, {328, 225, -1}};
    for (const Case& k : cases) {
        DialogsUseTestBackend();
        TestDialogQueueMouseClick(k.x, k.y);
        EXPECT_EQ(RunPicture(), k.result) << k.x << ", " << k.y;
    }
}

// The picture has no cancel command and polls the key state instead, so the queued key has to show
// up there. The empty error text confirms a regular end.
TEST_F(DialogBoxes, EscapeReachesTheKeyStateOfTheFocusedDialog) {
    TestDialogQueueKey(VK_ESCAPE);
    EXPECT_EQ(RunPicture(), 0);
    EXPECT_EQ(TestDialogsError(), "");
}

TEST_F(DialogBoxes, ChildDialogDisablesItsOwnerWhileItRuns) {
    // Set by the first inspection and compared in the later ones. The lambdas capture it by
    // reference, which works because they all run inside RunPicture, while this variable is alive.
    HWND picture = nullptr;
    TestDialogQueueInspect([&](HWND dialog) {
        picture = dialog;
        EXPECT_TRUE(IsWindowEnabled(dialog));
    });
    // One queue serves both dialogs. This click opens the form, the next inspection and Return go
    // to it, and what follows goes back to the picture once the form has ended.
    TestDialogQueueMouseClick(200, 260);  // opens the form
    TestDialogQueueInspect([&](HWND dialog) {
        EXPECT_NE(dialog, picture);  // actions go to the innermost dialog
        EXPECT_EQ(GetParent(dialog), picture);
        EXPECT_FALSE(IsWindowEnabled(picture));
        EXPECT_TRUE(TestDialogSnapshotOf(dialog).ownerDisabled);
    });
    TestDialogQueueKey(VK_RETURN);  // saves the form
    TestDialogQueueInspect([&](HWND dialog) {
        EXPECT_EQ(dialog, picture);
        EXPECT_TRUE(IsWindowEnabled(picture));
    });
    TestDialogQueueMouseClick(200, 200);
    EXPECT_EQ(RunPicture(), 1);
    EXPECT_EQ(g_FormResultInside, 10);
    // The form is listed first because it closes while the picture is still open.
    ASSERT_EQ(TestDialogsClosed().size(), 2u);
    EXPECT_EQ(TestDialogsClosed()[0].templateId, kFormId);
    EXPECT_EQ(TestDialogsClosed()[1].templateId, kPictureId);
    EXPECT_FALSE(IsWindow(picture));  // gone with its dialog
}

TEST_F(DialogBoxes, IconsSentToADialogAreKept) {
    // Static because the table is unregistered only in TearDown, after the locals of the test body
    // are gone.
    static const auto icon = testbmp::Make(2, 2, {1, 2, 3, 4});
    static const ModuleResource entry{RESOURCE_TYPE_ICON, 104, static_cast<DWORD>(icon.size()), icon.data()};
    ASSERT_TRUE(RegisterModuleResources(Module(), &entry, 1));
    HICON loaded = LoadIconA(Module(), MAKEINTRESOURCEA(104));
    ASSERT_NE(loaded, nullptr);
    // Loading the same icon twice gives the same handle rather than a second icon.
    EXPECT_EQ(LoadIconA(Module(), MAKEINTRESOURCEA(104)), loaded);
    EXPECT_EQ(LoadIconA(Module(), MAKEINTRESOURCEA(105)), nullptr);
    TestDialogQueueInspect([&](HWND dialog) {
        // WM_SETICON answers with the icon it replaces, and none was set before.
        EXPECT_EQ(SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(loaded)), 0);
        SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(loaded));
        const TestDialogSnapshot s = TestDialogSnapshotOf(dialog);
        EXPECT_EQ(s.bigIcon, loaded);
        EXPECT_EQ(s.smallIcon, loaded);
    });
    TestDialogQueueClose();
    EXPECT_EQ(RunPicture(), 0);
}

}  // namespace
