// Dialog boxes on GTK 3: a window per dialog with a drawing area that shows the dialog's
// surface bitmap and the controls laid over it; GTK's signals become the user's doings.
#include <gtk/gtk.h>

#include <cstring>

#include "platform/dialogs/DialogBoxState.h"
#include "platform/dialogs/DialogsGtk.h"
#include "platform/gdi/GdiInternal.h"

namespace dialogbox {

namespace {

// The virtual key of a GDK key value (0: none we report).
int VirtualKey(guint keyval) {
    // Letters of either case give the upper-case code, so Shift and Caps Lock do not change the
    // key: GDK_KEY_c gives 'A' + 2, which is 'C'.
    if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return static_cast<int>('A' + (keyval - GDK_KEY_a));
    if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return static_cast<int>('A' + (keyval - GDK_KEY_A));
    // These are the digits of the main row. The keypad's digits have key values of their own and
    // fall through to 0.
    if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return static_cast<int>('0' + (keyval - GDK_KEY_0));
    switch (keyval) {
    case GDK_KEY_Escape:
        return VK_ESCAPE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
        return VK_RETURN;
    case GDK_KEY_space:
        return VK_SPACE;
    case GDK_KEY_Tab:
        return VK_TAB;
    case GDK_KEY_Left:
        return VK_LEFT;
    case GDK_KEY_Right:
        return VK_RIGHT;
    case GDK_KEY_Up:
        return VK_UP;
    case GDK_KEY_Down:
        return VK_DOWN;
    // Left and right modifiers are reported as one key, so a handler cannot tell which side was
    // pressed.
    case GDK_KEY_Shift_L:
    case GDK_KEY_Shift_R:
        return VK_SHIFT;
    case GDK_KEY_Control_L:
    case GDK_KEY_Control_R:
        return VK_CONTROL;
    // On 0, OnKey leaves the event to GTK and the dialog does not hear of it.
    default:
        return 0;
    }
}

// Shows one Dialog. The records are the truth: the overrides copy them into the widgets, while the
// static handlers turn GTK signals into the User... calls. Handlers for the window and the drawing
// area get the view as their data, handlers for a control get its Control record, so both have to
// outlive the widgets.
class GtkView : public DialogView {
public:
    // Builds the tree from the outside in: the window holds an overlay, the overlay holds the
    // drawing area and, above it, the fixed container with the controls. The title and the
    // rectangle are applied last, once the widgets they touch exist.
    explicit GtkView(Dialog& dialog) : dialog(dialog) {
        window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
        // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME, so the whole mask is compared: a
        // style with WS_BORDER alone gets no title bar.
        gtk_window_set_decorated(GTK_WINDOW(window), (dialog.style & WS_CAPTION) == WS_CAPTION ? TRUE : FALSE);
        gtk_window_set_modal(GTK_WINDOW(window), TRUE);
        // Only an owner that is itself one of our dialogs and has a view can be linked. The cast
        // counts on that view being a GtkView too, so the two kinds of backend must not be mixed
        // within one chain of owners.
        if (Dialog* owner = AsDialog(dialog.owner); owner && owner->view) {
            gtk_window_set_transient_for(GTK_WINDOW(window),
                                         GTK_WINDOW(static_cast<GtkView*>(owner->view.get())->window));
        }
        overlay = gtk_overlay_new();
        area = gtk_drawing_area_new();
        // A drawing area does not ask for pointer events by itself; without this mask OnMotion and
        // OnButton would not be called.
        gtk_widget_add_events(area, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK);
        gtk_container_add(GTK_CONTAINER(overlay), area);
        fixed = gtk_fixed_new();
        gtk_overlay_add_overlay(GTK_OVERLAY(overlay), fixed);
        // The fixed container lies over the whole drawing area. Pass-through lets the pointer
        // reach the area in the gaps between controls; otherwise the container would stand in the
        // way of the dialog's mouse messages.
        gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(overlay), fixed, TRUE);
        gtk_container_add(GTK_CONTAINER(window), overlay);
        // Has to follow the creation of the fixed container, because MakeWidget puts each control
        // into it.
        for (auto& c : dialog.controls) MakeWidget(*c);
        g_signal_connect(area, "draw", G_CALLBACK(OnDraw), this);
        g_signal_connect(area, "motion-notify-event", G_CALLBACK(OnMotion), this);
        g_signal_connect(area, "button-press-event", G_CALLBACK(OnButton), this);
        g_signal_connect(area, "button-release-event", G_CALLBACK(OnButton), this);
        // Keys are caught on the window, ahead of the focused control, so that OnKey can decide
        // whether the control gets them as well.
        g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), this);
        g_signal_connect(window, "key-release-event", G_CALLBACK(OnKey), this);
        g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), this);
        g_signal_connect(window, "configure-event", G_CALLBACK(OnConfigure), this);
        CaptionChanged();
        Place();
        // Starts at the overlay and not at the window, which stays hidden until Show(true).
        gtk_widget_show_all(overlay);
    }

    ~GtkView() override {
        // Destroying the window destroys the widgets inside it too. The window leaves the screen
        // only as GTK handles its events, hence the loop below, which may also run handlers of
        // other windows.
        gtk_widget_destroy(window);
        // Lets GTK finish the unmapping, for at most a quarter of a second (some widgets keep
        // sources running that would never let the queue empty).
        const gint64 end = g_get_monotonic_time() + 250000;
        while (gtk_events_pending() && g_get_monotonic_time() < end) gtk_main_iteration_do(FALSE);
    }

    void Show(bool show) override {
        if (show) {
            gtk_widget_show(window);
            gtk_window_present(GTK_WINDOW(window));
        } else {
            gtk_widget_hide(window);
        }
    }

    // Carries the dialog's rectangle over to GTK. The size is requested for the drawing area
    // because a window that cannot be resized takes its size from its content. A rectangle of
    // {100, 50, 500, 350} asks for 400 by 300 at 100, 50; OnConfigure then writes back the
    // position really given.
    void Place() override {
        const int width = dialog.rect.right - dialog.rect.left;
        const int height = dialog.rect.bottom - dialog.rect.top;
        gtk_widget_set_size_request(area, width, height);
        gtk_window_resize(GTK_WINDOW(window), width, height);
        gtk_window_move(GTK_WINDOW(window), dialog.rect.left, dialog.rect.top);
    }

    void CaptionChanged() override { gtk_window_set_title(GTK_WINDOW(window), dialog.caption.c_str()); }

    void Redraw() override { gtk_widget_queue_draw(area); }

    // Copies one control's record into its widget. Setting a widget's state emits the same signals
    // as a user's action, so updating is raised meanwhile and OnComboChanged and OnToggled ignore
    // what they hear. A control without a widget is skipped.
    void ControlChanged(Control& c) override {
        auto* widget = static_cast<GtkWidget*>(c.widget);
        if (!widget) return;
        // A count instead of a flag, so that a nested call does not lower the guard while the
        // outer one is still writing.
        ++updating;
        switch (c.kind) {
        case DialogControlKind::ComboBox: {
            GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(widget);
            // The list is rebuilt only when its lines differ from those last shown; a change of
            // selection or state alone leaves it as it is.
            if (c.shownLines != c.lines) {
                gtk_combo_box_text_remove_all(combo);
                for (const std::string& line : c.lines) gtk_combo_box_text_append_text(combo, line.c_str());
                c.shownLines = c.lines;
            }
            // Comes after the refill, since emptying the list also drops the active line. Both
            // sides use -1 for no selection.
            if (gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) != c.selection)
                gtk_combo_box_set_active(GTK_COMBO_BOX(combo), c.selection);
            break;
        }
        case DialogControlKind::CheckBox:
            gtk_button_set_label(GTK_BUTTON(widget), c.text.c_str());
            gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget), c.checked ? TRUE : FALSE);
            break;
        case DialogControlKind::Label:
            gtk_label_set_text(GTK_LABEL(widget), c.text.c_str());
            break;
        // Both kinds of push button end here; they have just a caption to update.
        default:
            gtk_button_set_label(GTK_BUTTON(widget), c.text.c_str());
            break;
        }
        gtk_widget_set_sensitive(widget, c.enabled ? TRUE : FALSE);
        gtk_widget_set_visible(widget, c.visible ? TRUE : FALSE);
        --updating;
    }

    // Nothing to pass on: Accepts reads dialog.enabled afresh at each event.
    void EnabledChanged() override {}

    // Decodes the icon's image data and gives it to the window. When there is no data or it cannot
    // be decoded, the window keeps the icon it had.
    void IconChanged() override {
        const BYTE* data = nullptr;
        DWORD size = 0;
        if (!Win32IconBitmapFile(dialog.bigIcon, &data, &size)) return;
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
        if (gdk_pixbuf_loader_write(loader, data, size, nullptr) && gdk_pixbuf_loader_close(loader, nullptr)) {
            if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader))
                gtk_window_set_icon(GTK_WINDOW(window), pixbuf);
        } else {
            gdk_pixbuf_loader_close(loader, nullptr);
        }
        // The pixbuf belongs to the loader, but the window has taken its own reference, so the
        // loader can go.
        g_object_unref(loader);
    }

private:
    // Creates the widget for a control's kind, connects its signal with the record as data, and
    // places it by the record's rectangle. The signal keeps a bare pointer to the record; this
    // works because the dialog holds its controls by unique_ptr, so their addresses stay put even
    // if the vector grows.
    void MakeWidget(Control& c) {
        GtkWidget* widget = nullptr;
        switch (c.kind) {
        case DialogControlKind::Label:
            widget = gtk_label_new(c.text.c_str());
            // GTK centres a label's text in its space by default; 0 puts it at the left edge.
            gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
            break;
        case DialogControlKind::ComboBox:
            // The template's height includes the dropped-down list: the closed box is one line.
            widget = gtk_combo_box_text_new();
            g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), &c);
            break;
        case DialogControlKind::CheckBox:
            widget = gtk_check_button_new_with_label(c.text.c_str());
            g_signal_connect(widget, "toggled", G_CALLBACK(OnToggled), &c);
            break;
        case DialogControlKind::PushButton:
        case DialogControlKind::DefPushButton:
            widget = gtk_button_new_with_label(c.text.c_str());
            g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), &c);
            break;
        }
        const int width = c.rect.right - c.rect.left;
        // -1 asks GTK for the widget's natural height.
        const int height = c.kind == DialogControlKind::ComboBox ? -1 : c.rect.bottom - c.rect.top;
        gtk_widget_set_size_request(widget, width, height);
        gtk_fixed_put(GTK_FIXED(fixed), widget, c.rect.left, c.rect.top);
        // Must be set before ControlChanged, which returns at once while widget is null. That call
        // then fills in what creation left out: the lines, the selection, the check mark and the
        // enabled and visible states.
        c.widget = widget;
        ControlChanged(c);
    }

    // Gives null while the dialog holds no view, which the callers check.
    static GtkView* ViewOf(Control& c) { return static_cast<GtkView*>(c.dialog->view.get()); }
    // The gate for user input: the dialog must be enabled, not yet ended, and the innermost one
    // running. While a second dialog runs on top of the first, input to the first is dropped here.
    static bool Accepts(Dialog& d) { return d.enabled && !d.ended && Innermost() == &d; }

    static void OnComboChanged(GtkComboBox* combo, gpointer data) {
        auto& c = *static_cast<Control*>(data);
        GtkView* view = ViewOf(c);
        if (!view || view->updating || !Accepts(*c.dialog)) return;
        const int line = gtk_combo_box_get_active(combo);
        // The signal also comes when no line is active, with -1, so the range is checked before
        // the line is passed on.
        if (line >= 0 && line < static_cast<int>(c.lines.size())) UserSelects(c, line);
    }

    static void OnToggled(GtkToggleButton* button, gpointer data) {
        auto& c = *static_cast<Control*>(data);
        GtkView* view = ViewOf(c);
        if (!view || view->updating || !Accepts(*c.dialog)) return;
        // UserClicks toggles the record; GTK has toggled the widget already.
        c.checked = gtk_toggle_button_get_active(button) == FALSE;
        // Example: the record is off and the user ticks the box. The widget is now active, so
        // checked is set to false, and the toggle in here brings it to true, in step with the
        // widget.
        UserClicks(c);
    }

    // Needs no look at updating: ControlChanged sets a push button's caption and state, neither of
    // which emits "clicked".
    static void OnClicked(GtkButton*, gpointer data) {
        auto& c = *static_cast<Control*>(data);
        if (Accepts(*c.dialog)) UserClicks(c);
    }

    // Paints the dialog's bitmap unscaled from the top left corner. Cairo reads the pixels in
    // place, and the stride of width * 4 means rows without padding: 400 pixels take 1600 bytes.
    // Without a bitmap, FALSE leaves the drawing to GTK.
    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer data) {
        auto* view = static_cast<GtkView*>(data);
        int width = 0, height = 0;
        const std::uint32_t* pixels = nullptr;
        if (!gdiinternal::GetBitmapPixels(view->dialog.surface, &width, &height, &pixels)) return FALSE;
        // Our pixels are 0x00RRGGBB words, which is cairo's RGB24 layout.
        cairo_surface_t* image =
            cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels)),
                                                CAIRO_FORMAT_RGB24, width, height, width * 4);
        cairo_set_source_surface(cr, image, 0, 0);
        cairo_paint(cr);
        cairo_surface_destroy(image);
        return TRUE;
    }

    // The event's position is relative to the drawing area, which makes it a client coordinate;
    // fractions are cut off, so 12.7 becomes 12.
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* event, gpointer data) {
        auto* view = static_cast<GtkView*>(data);
        if (Accepts(view->dialog)) {
            UserMouse(view->dialog, WM_MOUSEMOVE, static_cast<int>(event->x), static_cast<int>(event->y));
        }
        return TRUE;
    }

    static gboolean OnButton(GtkWidget*, GdkEventButton* event, gpointer data) {
        auto* view = static_cast<GtkView*>(data);
        // Button 1 is the left one; the others are swallowed.
        if (event->button != 1 || !Accepts(view->dialog)) return TRUE;
        // GTK sends an extra GDK_2BUTTON_PRESS on a double click through the same signal. It
        // matches neither branch, so a double click arrives as two presses and two releases.
        if (event->type == GDK_BUTTON_PRESS) {
            UserMouse(view->dialog, WM_LBUTTONDOWN, static_cast<int>(event->x), static_cast<int>(event->y));
        } else if (event->type == GDK_BUTTON_RELEASE) {
            UserMouse(view->dialog, WM_LBUTTONUP, static_cast<int>(event->x), static_cast<int>(event->y));
        }
        return TRUE;
    }

    // Serves press and release alike; the event's type tells UserKey which it was.
    static gboolean OnKey(GtkWidget*, GdkEventKey* event, gpointer data) {
        auto* view = static_cast<GtkView*>(data);
        const int key = VirtualKey(event->keyval);
        if (!key || !Accepts(view->dialog)) return FALSE;
        UserKey(view->dialog, key, event->type == GDK_KEY_PRESS);
        // Escape and Return are the dialog's; other keys also reach the focused control.
        return key == VK_ESCAPE || key == VK_RETURN ? TRUE : FALSE;
    }

    // The window manager may place the window elsewhere than asked: the dialog's rectangle follows
    // where its client area really is, so that cursor and window positions agree.
    static gboolean OnConfigure(GtkWidget*, GdkEvent*, gpointer data) {
        auto* view = static_cast<GtkView*>(data);
        GdkWindow* client = gtk_widget_get_window(view->area);
        // The area has no GDK window until it is realized, so there is no position to read yet.
        if (!client) return FALSE;
        int x = 0, y = 0;
        gdk_window_get_origin(client, &x, &y);
        RECT& r = view->dialog.rect;
        // Only the position is taken over; the size stays. If 400 by 300 was asked for at 100, 50
        // and the client area landed at 104, 80, the rectangle becomes {104, 80, 504, 380}.
        r = RECT{x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
        // FALSE lets GTK go on with its own handling of the event, which its layout depends on.
        return FALSE;
    }

    // The close box is just a request to the dialog. Returning FALSE would make GTK destroy the
    // window while this view still uses it.
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
        auto* view = static_cast<GtkView*>(data);
        if (Accepts(view->dialog)) UserCloses(view->dialog);
        return TRUE;  // the window stays until the dialog ends
    }

    // Not owned. The Dialog owns the view and declares it as its last member, so when a Dialog is
    // destroyed its view goes first, with the controls still in place.
    Dialog& dialog;
    GtkWidget* window = nullptr;
    GtkWidget* overlay = nullptr;
    GtkWidget* area = nullptr;
    GtkWidget* fixed = nullptr;
    // Above zero while ControlChanged writes to a widget.
    int updating = 0;
};

// Leaves the work to GTK's main loop: the view's signal handlers run inside Wait.
class GtkDialogBackend : public DialogBackend {
public:
    std::unique_ptr<DialogView> CreateView(Dialog& dialog) override { return std::make_unique<GtkView>(dialog); }

    // Blocks until the loop has handled something, and that may have nothing to do with this
    // dialog, so the caller has to look at the dialog's state and call again. This backend reports
    // no failure.
    bool Wait(Dialog&, std::string*) override {
        gtk_main_iteration_do(TRUE);
        return true;
    }

    // Null means GLib's default context, the one GTK's loop runs on. The call may come from any
    // thread, and if nobody is blocked yet the next iteration returns without blocking, so a wake
    // just before Wait is not lost.
    void Wake() override { g_main_context_wakeup(nullptr); }
};

}  // namespace

// The display is asked for at each call; the one backend object is made at the first call that
// finds it and is shared from then on.
DialogBackend* GtkBackend() {
    if (!dialogsgtk::Available()) return nullptr;
    static GtkDialogBackend backend;
    return &backend;
}

}  // namespace dialogbox
