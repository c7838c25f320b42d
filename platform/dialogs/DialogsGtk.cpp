// GTK 3 file choosers, pop-up menus and the clipboard.
#include "platform/dialogs/DialogsGtk.h"

#include <gtk/gtk.h>

#include <cstring>

namespace dialogsgtk {

namespace {

// Lets GTK finish what a closed dialog or menu left (unmapping, clipboard requests), for at most
// a quarter of a second: some widgets keep sources running that would never let the queue empty.
void Drain() {
    const gint64 end = g_get_monotonic_time() + 250000;
    while (gtk_events_pending() && g_get_monotonic_time() < end) gtk_main_iteration_do(FALSE);
}

// Adds the filters of a Windows filter list: description, patterns separated by ';', ..., "".
void AddFilters(GtkFileChooser* chooser, const char* filter, DWORD index) {
    if (!filter) return;
    DWORD number = 1;
    const char* p = filter;
    while (*p) {
        const char* description = p;
        p += std::strlen(p) + 1;
        if (!*p) break;
        const char* patterns = p;
        p += std::strlen(p) + 1;
        GtkFileFilter* f = gtk_file_filter_new();
        gtk_file_filter_set_name(f, description);
        std::string list(patterns);
        std::size_t start = 0;
        while (start <= list.size()) {
            const std::size_t end = list.find(';', start);
            const std::string one = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!one.empty()) gtk_file_filter_add_pattern(f, one.c_str());
            if (end == std::string::npos) break;
            start = end + 1;
        }
        gtk_file_chooser_add_filter(chooser, f);
        if (number == index) gtk_file_chooser_set_filter(chooser, f);
        ++number;
    }
}

struct MenuRun {
    GMainLoop* loop = nullptr;
    int chosen = -1;
};

void OnItemActivate(GtkMenuItem* item, gpointer data) {
    auto* run = static_cast<MenuRun*>(data);
    run->chosen = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), "skyvorn-position"));
}

gboolean QuitLoop(gpointer data) {
    g_main_loop_quit(static_cast<MenuRun*>(data)->loop);
    return G_SOURCE_REMOVE;
}

void OnMenuDeactivate(GtkMenuShell*, gpointer data) {
    // The chosen item is activated after the menu deactivates: end the loop once that ran.
    g_idle_add(QuitLoop, data);
}

}  // namespace

bool Available() {
    // GTK would otherwise switch the whole process to the user's locale, behind the back of
    // everything that reads and writes text: numbers would parse and print with the locale's
    // decimal comma, and the window system would name the game's later windows in another encoding.
    static const bool available = [] {
        gtk_disable_setlocale();
        return gtk_init_check(nullptr, nullptr) != FALSE;
    }();
    return available;
}

bool RunFileChooser(bool save, const OPENFILENAMEA& dialog, std::vector<std::string>* paths) {
    GtkWidget* widget =
        gtk_file_chooser_dialog_new(dialog.lpstrTitle ? dialog.lpstrTitle : (save ? "Save" : "Open"), nullptr,
                                    save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(widget);
    // Return in the name field confirms, as in the Windows dialogs.
    gtk_dialog_set_default_response(GTK_DIALOG(widget), GTK_RESPONSE_ACCEPT);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // The caller asks about overwriting itself.
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
    if (!save && (dialog.Flags & OFN_ALLOWMULTISELECT)) gtk_file_chooser_set_select_multiple(chooser, TRUE);
    if (dialog.lpstrInitialDir && dialog.lpstrInitialDir[0]) {
        gtk_file_chooser_set_current_folder(chooser, dialog.lpstrInitialDir);
    }
    if (dialog.lpstrFile && dialog.lpstrFile[0]) {
        if (save) {
            gtk_file_chooser_set_current_name(chooser, dialog.lpstrFile);
        } else {
            gtk_file_chooser_set_filename(chooser, dialog.lpstrFile);
        }
    }
    AddFilters(chooser, dialog.lpstrFilter, dialog.nFilterIndex);
    const gint response = gtk_dialog_run(GTK_DIALOG(widget));
    bool chosen = false;
    if (response == GTK_RESPONSE_ACCEPT) {
        GSList* names = gtk_file_chooser_get_filenames(chooser);
        for (GSList* n = names; n; n = n->next) {
            paths->push_back(static_cast<const char*>(n->data));
            g_free(n->data);
        }
        g_slist_free(names);
        chosen = !paths->empty();
    }
    gtk_widget_destroy(widget);
    Drain();
    return chosen;
}

int RunPopupMenu(const std::vector<std::string>& items, const std::vector<bool>& enabled, int x, int y) {
    MenuRun run;
    GtkWidget* menu = gtk_menu_new();
    for (std::size_t i = 0; i < items.size(); ++i) {
        GtkWidget* item = items[i].empty() && !enabled[i] ? gtk_separator_menu_item_new()
                                                          : gtk_menu_item_new_with_label(items[i].c_str());
        gtk_widget_set_sensitive(item, enabled[i] ? TRUE : FALSE);
        g_object_set_data(G_OBJECT(item), "skyvorn-position", GINT_TO_POINTER(static_cast<int>(i)));
        g_signal_connect(item, "activate", G_CALLBACK(OnItemActivate), &run);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    }
    gtk_widget_show_all(menu);
    // A tiny window at the screen position anchors the menu.
    GtkWidget* anchor = gtk_window_new(GTK_WINDOW_POPUP);
    gtk_window_move(GTK_WINDOW(anchor), x, y);
    gtk_window_resize(GTK_WINDOW(anchor), 1, 1);
    gtk_widget_show(anchor);
    Drain();
    run.loop = g_main_loop_new(nullptr, FALSE);
    g_signal_connect(menu, "deactivate", G_CALLBACK(OnMenuDeactivate), &run);
    gtk_menu_popup_at_widget(GTK_MENU(menu), anchor, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    if (gtk_widget_get_visible(menu)) g_main_loop_run(run.loop);
    g_main_loop_unref(run.loop);
    gtk_widget_destroy(menu);
    gtk_widget_destroy(anchor);
    Drain();
    return run.chosen;
}

bool SetClipboardImage(int width, int height, const std::vector<std::uint32_t>& pixels) {
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
    if (!pixbuf) return false;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < height; ++y) {
        guchar* row = data + static_cast<std::ptrdiff_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            row[3 * x + 0] = static_cast<guchar>((p >> 16) & 0xFF);
            row[3 * x + 1] = static_cast<guchar>((p >> 8) & 0xFF);
            row[3 * x + 2] = static_cast<guchar>(p & 0xFF);
        }
    }
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    gtk_clipboard_set_image(clipboard, pixbuf);
    // Hand the image to a clipboard manager, when one runs, so it outlives the tool.
    gtk_clipboard_store(clipboard);
    g_object_unref(pixbuf);
    Drain();
    return true;
}

}  // namespace dialogsgtk
