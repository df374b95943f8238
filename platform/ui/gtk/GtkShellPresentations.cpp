// The shell objects' presentations on GTK: a status icon for each tray icon, the folder chooser
// and pop-up menus. All of it runs on the GTK thread; answers go back through the callbacks.
#include "platform/base/Text.h"
#include "platform/ui/TrayIcon.h"
#include "platform/ui/gtk/GtkDisplayHost.h"

namespace plat::gtkhost {

// The copy is opaque RGB without an alpha channel, so transparency in the image is not carried
// over. The caller owns the returned reference and must unref it.
GdkPixbuf* PixbufOf(const Image& image) {
    if (image.IsNull()) {
        return nullptr;
    }
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, image.Width(), image.Height());
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < image.Height(); ++y) {
        for (int x = 0; x < image.Width(); ++x) {
            COLORREF c = image.GetPixel(x, y);
            // Rows are addressed by stride because GdkPixbuf may pad them: at width 5 a row holds
            // 15 bytes of colour but the stride is 16, so pixel (2, 1) starts at 16 + 6 = 22.
            guchar* p = pixels + static_cast<size_t>(y) * stride + x * 3;
            p[0] = GetRValue(c);
            p[1] = GetGValue(c);
            p[2] = GetBValue(c);
        }
    }
    return pixbuf;
}

// GtkStatusIcon is deprecated in GTK 3, so the warnings are silenced around the method that makes
// most use of it.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS
void GtkDisplayHost::ShowTrayIcon(HWND owner, uint32_t id, const Image& icon, const std::wstring& tip) {
    // Picture and text are converted on the calling thread, so the queued work does not depend on
    // the caller's `icon` and `tip`. The reference to `pixbuf` passes to that work, which releases
    // it.
    GdkPixbuf* pixbuf = PixbufOf(icon.Clone());
    std::string text = WideToUtf8(tip);
    OnGtkThread([this, owner, id, pixbuf, text] {
        // One status icon per owner and id: the first call finds an empty slot and creates the
        // icon, later calls only change its picture and tip.
        GObject*& slot = trayIcons_[std::make_pair(owner, id)];
        if (slot == nullptr) {
            GtkStatusIcon* created = gtk_status_icon_new();
            slot = G_OBJECT(created);
            // The handler outlives this call, so it gets a heap copy of the key, which GTK deletes
            // together with the handler.
            auto* key = new std::pair<HWND, uint32_t>(owner, id);
            g_signal_connect_data(
                created, "button-press-event",
                G_CALLBACK((+[](GtkStatusIcon*, GdkEventButton* event, gpointer data) -> gboolean {
                    auto* k = static_cast<std::pair<HWND, uint32_t>*>(data);
                    // GDK reports a double click as an extra event of another type besides the two
                    // presses; only the plain presses are passed on. Button 3 counts as right,
                    // every other button, the middle one included, as left.
                    if (event->type == GDK_BUTTON_PRESS) {
                        ClickTrayIcon(k->first, k->second,
                                      event->button == 3 ? WM_RBUTTONDOWN : WM_LBUTTONDOWN);
                    }
                    return TRUE;
                })),
                key, [](gpointer data, GClosure*) { delete static_cast<std::pair<HWND, uint32_t>*>(data); },
                GConnectFlags(0));
        }
        GtkStatusIcon* statusIcon = GTK_STATUS_ICON(slot);
        // With a null image, an existing icon keeps its last picture. The status icon holds its
        // own reference, so ours is dropped.
        if (pixbuf != nullptr) {
            gtk_status_icon_set_from_pixbuf(statusIcon, pixbuf);
            g_object_unref(pixbuf);
        }
        gtk_status_icon_set_tooltip_text(statusIcon, text.c_str());
        gtk_status_icon_set_visible(statusIcon, TRUE);
    });
}
G_GNUC_END_IGNORE_DEPRECATIONS

void GtkDisplayHost::RemoveTrayIcon(HWND owner, uint32_t id) {
    OnGtkThread([this, owner, id] {
        auto it = trayIcons_.find(std::make_pair(owner, id));
        // Removing an icon that was never added does nothing. Erasing the slot lets a later
        // ShowTrayIcon create a fresh icon.
        if (it != trayIcons_.end()) {
            g_object_unref(it->second);
            trayIcons_.erase(it);
        }
    });
}

// Returns at once; `done` runs later on the GTK thread. The owner is not used, so the dialog has
// no parent window.
void GtkDisplayHost::ChooseFolder(HWND, std::function<void(bool, const std::string&)> done) {
    OnGtkThread([done] {
        GtkWidget* dialog =
            gtk_file_chooser_dialog_new("", nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, "_Cancel",
                                        GTK_RESPONSE_CANCEL, "_OK", GTK_RESPONSE_ACCEPT, nullptr);
        UseScreenDefaultVisual(dialog);
        auto* answer = new std::function<void(bool, const std::string&)>(done);
        g_signal_connect_data(
            dialog, "response", G_CALLBACK((+[](GtkDialog* d, gint response, gpointer data) {
                auto* reply = static_cast<std::function<void(bool, const std::string&)>*>(data);
                std::string path;
                // Cancelling, closing the dialog or choosing something without a local path leaves
                // `path` empty, which is answered as (false, "").
                if (response == GTK_RESPONSE_ACCEPT) {
                    if (gchar* chosen = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(d))) {
                        path = chosen;
                        g_free(chosen);
                    }
                }
                (*reply)(!path.empty(), path);
                gtk_widget_destroy(GTK_WIDGET(d));
            })),
            answer,
            [](gpointer data, GClosure*) {
                delete static_cast<std::function<void(bool, const std::string&)>*>(data);
            },
            GConnectFlags(0));
        gtk_widget_show_all(dialog);
    });
}

void GtkDisplayHost::PopupMenu(Point screen, const std::vector<MenuEntry>& entries,
                               std::function<void(uint32_t)> done) {
    OnGtkThread([screen, entries, done] {
        struct Pending {
            std::function<void(uint32_t)> done;
            uint32_t chosen = 0;
            GtkWidget* menu = nullptr;
        };
        // Shared by the handlers of the menu and its items; freed by the idle call after the menu
        // closes, or below when the menu never appeared.
        auto* pending = new Pending{done, 0, nullptr};
        GtkWidget* menu = gtk_menu_new();
        for (const MenuEntry& entry : entries) {
            GtkWidget* item = entry.utf8Text.empty() ? gtk_separator_menu_item_new()
                                                     : gtk_menu_item_new_with_label(entry.utf8Text.c_str());
            // The id travels on the item itself, so a single handler serves all entries. `chosen`
            // stays 0 when the menu is dismissed, so an entry with id 0 looks the same as no
            // choice.
            g_object_set_data(G_OBJECT(item), "velmora-id", GUINT_TO_POINTER(entry.id));
            g_signal_connect(item, "activate", G_CALLBACK((+[](GtkMenuItem* item, gpointer data) {
                                 static_cast<Pending*>(data)->chosen =
                                     GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "velmora-id"));
                             })),
                             pending);
            gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
        }
        // A chosen item is activated after the menu deactivates, within the same event: answer
        // once GTK is idle again, with the item (or none).
        g_signal_connect(menu, "deactivate", G_CALLBACK((+[](GtkMenuShell* shell, gpointer data) {
                             auto* p = static_cast<Pending*>(data);
                             p->menu = GTK_WIDGET(shell);
                             g_idle_add(
                                 [](gpointer d) -> gboolean {
                                     auto* q = static_cast<Pending*>(d);
                                     q->done(q->chosen);
                                     // Destroyed here rather than in the "deactivate" handler,
                                     // where the menu is still emitting its signal and the item's
                                     // "activate" is yet to come.
                                     gtk_widget_destroy(q->menu);
                                     delete q;
                                     return G_SOURCE_REMOVE;
                                 },
                                 p);
                         })),
                         pending);
        // For a GtkMenu this shows the items but not the menu itself, which is what gives the
        // visibility check below its meaning.
        gtk_widget_show_all(menu);
        GdkWindow* root = gdk_get_default_root_window();
        // A one-pixel rectangle in root window coordinates: for the point (200, 300) the menu's
        // top left corner is put at (200, 300), unless GTK moves it to fit the monitor.
        GdkRectangle at{screen.x, screen.y, 1, 1};
        gtk_menu_popup_at_rect(GTK_MENU(menu), root, &at, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST,
                               nullptr);
        // GTK leaves the menu hidden when it cannot pop it up, for instance when the pointer grab
        // fails. The caller still gets its answer, 0 for no choice.
        if (!gtk_widget_get_visible(menu)) {
            pending->done(0);
            delete pending;
            gtk_widget_destroy(menu);
        }
    });
}

}  // namespace plat::gtkhost
