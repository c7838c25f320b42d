// Clipboard, file dialogs and pop-up menus: the state shared by both implementations, the test
// implementation, and the dispatch to GTK.
#include "platform/dialogs/Dialogs.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_set>

#include "platform/dialogs/DialogBoxState.h"
#include "platform/dialogs/DialogsGtk.h"
#include "platform/gdi/GdiInternal.h"

namespace {

// flags are kept as InsertMenuA got them; TrackPopupMenu derives from them whether the item can be
// chosen.
struct MenuItem {
    std::string text;
    UINT_PTR id;
    UINT flags;
};
struct Menu {
    std::vector<MenuItem> items;
};

struct State {
    std::recursive_mutex mutex;
    bool testBackend = false;
    // Answers for coming file dialogs, first in, first out; an empty optional means the user
    // cancels.
    std::deque<std::optional<std::string>> fileReplies;
    std::deque<int> menuReplies;
    TestDialogRecord record;
    // The menus alive now. An HMENU is the address of one of them and counts only while it is in
    // this set.
    std::unordered_set<Menu*> menus;
    bool clipboardOpen = false;
};

// Left undeleted on purpose of use: calls made during program exit still find the state and its
// mutex.
State& S() {
    static auto* state = new State();
    return *state;
}

// Copies the chosen paths into the record's buffer in the Windows layout; false when they do
// not fit.
bool StoreFileName(OPENFILENAMEA* dialog, std::vector<std::string> paths, bool save) {
    // Without a path or a buffer to write to there is nothing to store, and the dialog counts as
    // failed.
    if (paths.empty() || !dialog->lpstrFile || dialog->nMaxFile == 0) return false;
    if (save && dialog->lpstrDefExt && dialog->lpstrDefExt[0] && paths.size() == 1) {
        // A name typed without an extension gets the default one.
        std::string& p = paths[0];
        const std::size_t slash = p.find_last_of('/');
        const std::size_t dot = p.find_last_of('.');
        // A dot before the last slash belongs to a folder: in "/a.b/map" the slash is at 4 and the
        // dot at 2, so the name has no extension and the default one is added.
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
            p += '.';
            p += dialog->lpstrDefExt;
        }
    }
    std::string out;
    if (paths.size() == 1) {
        out = paths[0];
        out.push_back('\0');
        // For "/tmp/a.bmp" the name starts at 5 and the extension at 7. Without an extension,
        // nFileExtension is the path's length and points at the closing zero.
        const std::size_t slash = paths[0].find_last_of('/');
        const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        const std::size_t dot = paths[0].find_last_of('.');
        dialog->nFileOffset = static_cast<WORD>(nameStart);
        dialog->nFileExtension =
            static_cast<WORD>((dot == std::string::npos || dot < nameStart) ? paths[0].size() : dot + 1);
    } else {
        // Several files: the folder, then each name, and one more zero.
        const std::size_t slash = paths[0].find_last_of('/');
        // The files are taken to share the folder of the first one, as only their names are kept.
        // "/d/a.png" and "/d/b.png" become "/d", "a.png" and "b.png", each closed by a zero, with
        // nFileOffset at 3.
        const std::string folder = slash == std::string::npos ? std::string(".") : paths[0].substr(0, slash);
        out = folder;
        out.push_back('\0');
        dialog->nFileOffset = static_cast<WORD>(out.size());
        dialog->nFileExtension = 0;
        for (const std::string& p : paths) {
            const std::size_t s = p.find_last_of('/');
            out += (s == std::string::npos) ? p : p.substr(s + 1);
            out.push_back('\0');
        }
    }
    out.push_back('\0');
    // The size includes both closing zeros, so a path of 10 characters needs a buffer of 12. If it
    // does not fit, nothing is copied, not even a part.
    if (out.size() > dialog->nMaxFile) return false;
    std::memcpy(dialog->lpstrFile, out.data(), out.size());
    if (dialog->lpstrFileTitle && dialog->nMaxFileTitle > 0) {
        // Reads up to the next zero, so with several files the title is the first name. It is cut
        // to leave room for its zero: "a.bmp" in a title buffer of 4 becomes "a.b".
        const std::string title = out.c_str() + dialog->nFileOffset;
        const std::size_t n = std::min<std::size_t>(title.size(), dialog->nMaxFileTitle - 1);
        std::memcpy(dialog->lpstrFileTitle, title.data(), n);
        dialog->lpstrFileTitle[n] = 0;
    }
    return true;
}

// Both public file dialogs come through here. The test answers from its queue while holding the
// lock; the GTK chooser runs after the lock is released, so other threads are not held up while
// the user decides.
BOOL RunFileDialog(OPENFILENAMEA* dialog, bool save) {
    if (!dialog) return FALSE;
    State& s = S();
    std::vector<std::string> paths;
    {
        std::lock_guard guard(s.mutex);
        if (s.testBackend) {
            // Recorded before the reply is looked at, so a cancelled dialog shows up in the record
            // too.
            s.record.fileDialogTitles.push_back(dialog->lpstrTitle ? dialog->lpstrTitle : "");
            s.record.fileDialogFlags.push_back(dialog->Flags);
            // No queued reply counts as a cancel, the same as an empty one.
            if (s.fileReplies.empty()) return FALSE;
            std::optional<std::string> reply = s.fileReplies.front();
            s.fileReplies.pop_front();
            if (!reply) return FALSE;
            paths.push_back(*reply);
            return StoreFileName(dialog, paths, save) ? TRUE : FALSE;
        }
    }
    if (!dialogsgtk::Available()) return FALSE;
    if (!dialogsgtk::RunFileChooser(save, *dialog, &paths)) return FALSE;
    return StoreFileName(dialog, paths, save) ? TRUE : FALSE;
}

// Looks the address up without reading through it, so a handle already destroyed or made up gives
// null. Callers hold the lock, and must keep it for as long as they use the result.
Menu* ToMenu(HMENU menu) {
    auto* m = reinterpret_cast<Menu*>(menu);
    return S().menus.count(m) ? m : nullptr;
}

}  // namespace

// ---- Test control ---------------------------------------------------------------------------------

void DialogsUseTestBackend() {
    // Switches to the test backend, which then stays on, and empties the queues and the record so
    // that each test starts afresh. Menus that exist are kept.
    State& s = S();
    std::lock_guard guard(s.mutex);
    s.testBackend = true;
    s.fileReplies.clear();
    s.menuReplies.clear();
    s.record = TestDialogRecord{};
    s.clipboardOpen = false;
    dialogbox::ResetTest();
}

bool DialogsUsingTestBackend() {
    std::lock_guard guard(S().mutex);
    return S().testBackend;
}

// A null path queues a cancel.
void TestDialogsQueueFileName(const char* path) {
    std::lock_guard guard(S().mutex);
    S().fileReplies.push_back(path ? std::optional<std::string>(path) : std::nullopt);
}

// The position counts from 0 and includes separators; one that is out of range or cannot be chosen
// plays a user who picks nothing.
void TestDialogsQueueMenuChoice(int position) {
    std::lock_guard guard(S().mutex);
    S().menuReplies.push_back(position);
}

const TestDialogRecord& TestDialogsRecord() { return S().record; }

// ---- Clipboard ------------------------------------------------------------------------------------

BOOL OpenClipboard(HWND) {
    // One holder at a time: a second open fails until CloseClipboard, even from the same caller.
    State& s = S();
    std::lock_guard guard(s.mutex);
    if (s.clipboardOpen) return FALSE;
    if (!s.testBackend && !dialogsgtk::Available()) return FALSE;
    s.clipboardOpen = true;
    return TRUE;
}

BOOL EmptyClipboard() {
    State& s = S();
    std::lock_guard guard(s.mutex);
    if (!s.clipboardOpen) return FALSE;
    // The recorded image goes, but clipboardWrites keeps counting.
    if (s.testBackend) {
        s.record.clipboardWidth = 0;
        s.record.clipboardHeight = 0;
        s.record.clipboardPixels.clear();
    }
    return TRUE;
}

// Takes bitmaps only, and only while the clipboard is open. The pixels are copied, so the caller's
// bitmap is not needed afterwards; returning data itself is the sign of success, null of failure.
HANDLE SetClipboardData(UINT format, HANDLE data) {
    State& s = S();
    std::lock_guard guard(s.mutex);
    if (!s.clipboardOpen || format != CF_BITMAP) return nullptr;
    int w = 0, h = 0;
    const std::uint32_t* px = nullptr;
    if (!gdiinternal::GetBitmapPixels(static_cast<HBITMAP>(data), &w, &h, &px)) return nullptr;
    std::vector<std::uint32_t> pixels(px, px + static_cast<std::size_t>(w) * h);
    if (s.testBackend) {
        s.record.clipboardWidth = w;
        s.record.clipboardHeight = h;
        s.record.clipboardPixels = std::move(pixels);
        ++s.record.clipboardWrites;
        return data;
    }
    return dialogsgtk::SetClipboardImage(w, h, pixels) ? data : nullptr;
}

BOOL CloseClipboard() {
    State& s = S();
    std::lock_guard guard(s.mutex);
    if (!s.clipboardOpen) return FALSE;
    s.clipboardOpen = false;
    return TRUE;
}

// ---- File dialogs ---------------------------------------------------------------------------------

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog) { return RunFileDialog(dialog, false); }
BOOL GetSaveFileNameA(OPENFILENAMEA* dialog) { return RunFileDialog(dialog, true); }

// ---- Pop-up menus ---------------------------------------------------------------------------------

HMENU CreatePopupMenu() {
    std::lock_guard guard(S().mutex);
    auto* m = new Menu();
    S().menus.insert(m);
    return reinterpret_cast<HMENU>(m);
}

BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text) {
    std::lock_guard guard(S().mutex);
    Menu* m = ToMenu(menu);
    if (!m) return FALSE;
    MenuItem item{(flags & MF_SEPARATOR) ? std::string() : std::string(text ? text : ""), id, flags};
    // Inserts before the item now at position; a position at or past the end, or a call without
    // MF_BYPOSITION, appends.
    if ((flags & MF_BYPOSITION) && position < m->items.size()) {
        m->items.insert(m->items.begin() + position, std::move(item));
    } else {
        m->items.push_back(std::move(item));
    }
    return TRUE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
    // The largest UINT lies past the end of the list, so InsertMenuA takes its appending branch.
    return InsertMenuA(menu, 0xFFFFFFFFu, (flags & ~MF_BYPOSITION) | MF_BYPOSITION, id, text);
}

// Copies the menu's contents under the lock and shows the copy after releasing it, so the menu may
// be changed or destroyed while it is on screen. The GTK menu or the queued reply gives a
// position, which is checked and turned into the result.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND, const RECT*) {
    State& s = S();
    std::vector<std::string> texts;
    std::vector<bool> enabled;
    std::vector<UINT_PTR> ids;
    int chosen = -1;
    {
        std::lock_guard guard(s.mutex);
        Menu* m = ToMenu(menu);
        if (!m) return FALSE;
        for (const MenuItem& item : m->items) {
            texts.push_back(item.text);
            // Separators stay in the lists as disabled entries, which keeps positions the same in
            // all three.
            enabled.push_back(!(item.flags & (MF_GRAYED | MF_SEPARATOR)));
            ids.push_back(item.id);
        }
        if (s.testBackend) {
            s.record.menuItems = texts;
            s.record.menuIds = ids;
            s.record.menuPosition = POINT{x, y};
            ++s.record.menusTracked;
            // With no reply queued, chosen stays -1 and nothing is picked.
            if (!s.menuReplies.empty()) {
                chosen = s.menuReplies.front();
                s.menuReplies.pop_front();
            }
        }
    }
    if (!DialogsUsingTestBackend()) {
        if (!dialogsgtk::Available()) return FALSE;
        chosen = dialogsgtk::RunPopupMenu(texts, enabled, x, y);
    }
    const bool valid = chosen >= 0 && chosen < static_cast<int>(ids.size()) && enabled[chosen];
    // With ids 10, 0, 20 and a separator in the middle, position 2 returns 20 and position 1
    // returns 0. Without TPM_RETURNCMD the caller learns only whether an item was chosen.
    if (flags & TPM_RETURNCMD) return valid ? static_cast<BOOL>(ids[chosen]) : 0;
    return valid ? TRUE : FALSE;
}

BOOL DestroyMenu(HMENU menu) {
    std::lock_guard guard(S().mutex);
    Menu* m = ToMenu(menu);
    if (!m) return FALSE;
    // Removed from the set before it is freed, so ToMenu refuses the handle from here on and a
    // second DestroyMenu returns FALSE.
    S().menus.erase(m);
    delete m;
    return TRUE;
}
