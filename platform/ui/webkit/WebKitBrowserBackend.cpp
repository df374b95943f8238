/*
 * Shows pages in WebKit views placed over top-level windows, and turns the views' signals into
 * page events. The public calls hand their work to the GTK thread, where `pages_` holds the state
 * of each open page. Attach makes a page's view once its window is drawn, and NewView connects the
 * signals, which find their page through the Binding stored on the view. A pop-up passes through
 * NewPopup when a script asks for it and ShowPopup when it is ready. Callbacks that may run late
 * look the page up again with Find, and a page missing from `pages_` means it has been closed.
 */
#include "platform/ui/webkit/WebKitBrowserBackend.h"

#include <algorithm>

#include "platform/ui/gtk/GtkDisplayHost.h"

namespace plat::webkit {
namespace {

using gtkhost::OnGtkThread;

// Who a view reports to; lives as long as the view (object data).
struct Binding {
    HWND page = nullptr;
    bool popup = false;
};

const char* const kBindingKey = "velmora-page";
const char* const kRectKey = "velmora-rect";  // a GdkRectangle: the view's place in the overlay

void DeleteRect(gpointer rect) {
    delete static_cast<GdkRectangle*>(rect);
}

Binding* BindingOf(gpointer view) {
    return static_cast<Binding*>(g_object_get_data(G_OBJECT(view), kBindingKey));
}

// Only for views made by NewView, which sets the binding. A pop-up reports to the same window as
// its page, so the flag is what tells their events apart.
void Report(gpointer view, PageEvent event) {
    Binding* binding = BindingOf(view);
    event.popup = binding->popup;
    PostPageEvent(binding->page, std::move(event));
}

// An absolute http or https address with a host: what a pop-up may show.
bool IsWebPageAddress(const std::string& address) {
    GUri* uri = g_uri_parse(address.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (uri == nullptr) {
        return false;
    }
    const char* scheme = g_uri_get_scheme(uri);
    const char* host = g_uri_get_host(uri);
    // The scheme and host belong to `uri`, so the verdict is reached before it is released.
    const bool web = (g_ascii_strcasecmp(scheme, "http") == 0 || g_ascii_strcasecmp(scheme, "https") == 0) &&
                     host != nullptr && *host != '\0';
    g_uri_unref(uri);
    return web;
}

uint32_t NowMilliseconds() {
    // The cast drops the high bits, so the value starts again from zero about every 50 days. Only
    // unsigned differences between two readings hold across that point.
    return static_cast<uint32_t>(g_get_monotonic_time() / 1000);
}

int MainResourceStatus(WebKitWebView* view) {
    WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
    WebKitURIResponse* response = resource != nullptr ? webkit_web_resource_get_response(resource) : nullptr;
    // 0 stands for a load that got no response, so it must not be read as a status sent by a
    // server.
    return response != nullptr ? static_cast<int>(webkit_uri_response_get_status_code(response)) : 0;
}

}  // namespace

// The references keep the context and settings alive for views made later. The signal handlers get
// `this` as a plain pointer, so the backend has to outlive the context and every view it made.
WebKitBrowserBackend::WebKitBrowserBackend(WebKitWebContext* context, WebKitSettings* settings,
                                           std::function<void(const std::string&)> log)
    : context_(WEBKIT_WEB_CONTEXT(g_object_ref(context))),
      settings_(WEBKIT_SETTINGS(g_object_ref(settings))),
      log_(std::move(log)) {
    // A page saves nothing on the user's disk.
    g_signal_connect(context_, "download-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer data) {
                         WebKitURIRequest* request = webkit_download_get_request(download);
                         const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
                         auto* backend = static_cast<WebKitBrowserBackend*>(data);
                         backend->Log(backend->downloads_, std::string("a page's download was cancelled: ") +
                                                               (uri != nullptr ? uri : ""));
                         webkit_download_cancel(download);
                     }),
                     this);
}

void WebKitBrowserBackend::Log(LogThrottle& throttle, const std::string& line) const {
    // Without a log the throttle is left untouched. Otherwise a count of zero holds the line back,
    // and the line that does pass is written with its own text and the count.
    if (!log_) {
        return;
    }
    if (const uint32_t count = throttle.Pass(NowMilliseconds())) {
        log_(line + LogThrottle::Times(count));
    }
}

WebKitBrowserBackend::~WebKitBrowserBackend() {
    // Installed backends live as long as the process; GTK objects are not released from here.
}

// The pointer holds only while the page is in the map. Work that runs later must keep the HWND and
// call this again, since the page may be closed in between.
WebKitBrowserBackend::Views* WebKitBrowserBackend::Find(HWND page) {
    auto it = pages_.find(page);
    return it == pages_.end() ? nullptr : it->second.get();
}

void WebKitBrowserBackend::Open(HWND page, const PagePlacement& placement, const std::string& utf8Url) {
    // Everything is captured by value, because the work may run after the caller's strings and
    // placement are gone.
    OnGtkThread([this, page, placement, utf8Url] {
        auto views = std::make_unique<Views>();
        views->page = page;
        views->placement = placement;
        views->url = utf8Url;
        pages_[page] = std::move(views);
        // The callback keeps the page's handle, not its Views: the page may be closed before its
        // window is drawn, and Attach then finds nothing to do.
        if (gtkhost::GtkDisplayHost* host = gtkhost::CurrentGtkHost()) {
            // Making a view takes a while: the window's frame goes to the screen first.
            host->WhenDrawn(placement.topLevel, [this, page](GtkOverlay* overlay) { Attach(page, overlay); });
        }
    });
}

void WebKitBrowserBackend::Load(HWND page, const std::string& utf8Url) {
    OnGtkThread([this, page, utf8Url] {
        if (Views* views = Find(page)) {
            // Kept even without a view: Attach loads whatever address is here by then. Open with
            // one address and Load with another before the window is drawn, and only the second is
            // loaded.
            views->url = utf8Url;
            if (views->view != nullptr) {
                webkit_web_view_load_uri(views->view, utf8Url.c_str());
            }
        }
    });
}

void WebKitBrowserBackend::Place(HWND page, const PagePlacement& placement) {
    OnGtkThread([this, page, placement] {
        if (Views* views = Find(page)) {
            // Stored first for the same reason: before the view exists ApplyPlacement returns at
            // once, and Attach applies the latest placement.
            views->placement = placement;
            ApplyPlacement(*views);
        }
    });
}

void WebKitBrowserBackend::Close(HWND page) {
    OnGtkThread([this, page] {
        auto it = pages_.find(page);
        if (it == pages_.end()) {
            return;
        }
        // Taken out of the map before the entry is erased, so that Destroy still has the views to
        // work on.
        std::unique_ptr<Views> views = std::move(it->second);
        pages_.erase(it);  // first, so that the pop-ups' ends report nothing
        Destroy(*views);
    });
}

void WebKitBrowserBackend::Attach(HWND page, GtkOverlay* overlay) {
    Views* views = Find(page);
    // The page may have been closed while its window was waiting to be drawn, or may have its view
    // already.
    if (views == nullptr || views->view != nullptr) {
        return;
    }
    views->view = NewView(page, false, nullptr);
    // Turns the new widget's floating reference into ours. The pointer then stays valid even if
    // the overlay is destroyed with its window, until Destroy gives the reference back.
    g_object_ref_sink(views->view);
    GtkWidget* widget = GTK_WIDGET(views->view);
    // The display host shows its windows with gtk_widget_show_all; a page shows only when asked.
    gtk_widget_set_no_show_all(widget, TRUE);
    gtk_overlay_add_overlay(overlay, widget);
    // The view gets exactly its rectangle, whatever size it would like.
    g_signal_connect_object(
        overlay, "get-child-position",
        G_CALLBACK(+[](GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer view) -> gboolean {
            // The overlay asks about each of its children, so a view's handler answers only for
            // its own widget. FALSE leaves another child to its own handler or to the overlay's
            // default placing.
            auto* place = static_cast<GdkRectangle*>(g_object_get_data(G_OBJECT(view), kRectKey));
            if (child != GTK_WIDGET(view) || place == nullptr) {
                return FALSE;
            }
            *allocation = *place;
            return TRUE;
        }),
        widget, GConnectFlags(0));
    // Needs the view already set, and comes before the load so that the page starts out with its
    // real size and visibility.
    ApplyPlacement(*views);
    // Posted before the load starts, so it goes out ahead of the events that the load brings.
    PostPageEvent(page, PageEvent{});
    webkit_web_view_load_uri(views->view, views->url.c_str());
}

void WebKitBrowserBackend::ApplyPlacement(const Views& views) {
    if (views.view == nullptr) {
        return;
    }
    GtkWidget* widget = GTK_WIDGET(views.view);
    const Rect& rect = views.placement.rect;
    // At least one pixel each way: a rectangle from 10 to 10 has width 0 and is given 1.
    auto* allocation =
        new GdkRectangle{rect.left, rect.top, std::max(1, rect.Width()), std::max(1, rect.Height())};
    // Replacing the data frees the previous rectangle through DeleteRect, and the last one goes
    // with the widget.
    g_object_set_data_full(G_OBJECT(widget), kRectKey, allocation, DeleteRect);
    // Storing the rectangle moves nothing by itself; the resize makes the overlay ask for the
    // child's position again.
    gtk_widget_queue_resize(widget);
    if (views.placement.visible) {
        gtk_widget_show(widget);
    } else {
        gtk_widget_hide(widget);
    }
}

void WebKitBrowserBackend::Destroy(Views& views) {
    // Walks a copy, because a window's "destroy" handler erases it from `popupWindows` when the
    // page is still in the map.
    for (GtkWidget* window : std::vector<GtkWidget*>(views.popupWindows)) {
        gtk_widget_destroy(window);
    }
    if (views.view != nullptr) {
        // The overlay may have gone with its window already; destroying twice is harmless.
        gtk_widget_destroy(GTK_WIDGET(views.view));
        // Our reference goes last, since it is what keeps the object valid for the call above.
        g_object_unref(views.view);
        views.view = nullptr;
    }
}

// Makes both kinds of view, with the same signals; the Binding's flag decides where their handling
// differs. The new view has a floating reference, which Attach sinks for a page.
WebKitWebView* WebKitBrowserBackend::NewView(HWND page, bool popup, WebKitWebView* opener) {
    // A pop-up shares its opener's context and web process.
    auto* view = WEBKIT_WEB_VIEW(
        opener != nullptr
            ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "settings", settings_, nullptr)
            : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "settings", settings_, nullptr));
    g_object_set_data_full(G_OBJECT(view), kBindingKey, new Binding{page, popup},
                           [](gpointer data) { delete static_cast<Binding*>(data); });
    g_signal_connect(view, "load-changed",
                     G_CALLBACK(+[](WebKitWebView* self, WebKitLoadEvent load, gpointer) {
                         // The earlier stages are not reported. A failed load finishes too, so
                         // LoadEnd alone does not mean that the page arrived; the status tells
                         // more.
                         if (load == WEBKIT_LOAD_FINISHED) {
                             PageEvent event;
                             event.kind = PageEvent::Kind::LoadEnd;
                             event.httpStatus = MainResourceStatus(self);
                             Report(self, std::move(event));
                         }
                     }),
                     nullptr);
    g_signal_connect(
        view, "user-message-received",
        G_CALLBACK(+[](WebKitWebView* self, WebKitUserMessage* message, gpointer) -> gboolean {
            PageEvent event;
            event.kind = PageEvent::Kind::Message;
            event.name = webkit_user_message_get_name(message);
            GVariant* parameters = webkit_user_message_get_parameters(message);
            // A message with no parameters, or with parameters of another type, is still reported
            // by name, with `text` left at its default.
            if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE_STRING)) {
                event.text = g_variant_get_string(parameters, nullptr);
            }
            Report(self, std::move(event));
            return TRUE;
        }),
        nullptr);
    // A response the view cannot show would become a download: it is not taken.
    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) -> gboolean {
                         // FALSE leaves navigations and new windows to WebKit's default handling;
                         // only responses are judged here.
                         if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
                             return FALSE;
                         }
                         auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
                         if (webkit_response_policy_decision_is_mime_type_supported(response)) {
                             return FALSE;
                         }
                         WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
                         auto* backend = static_cast<WebKitBrowserBackend*>(data);
                         backend->Log(backend->responses_,
                                      std::string("a response the page cannot show was not taken: ") +
                                          webkit_uri_request_get_uri(request));
                         // TRUE below tells WebKit that the decision has been made, so it has to
                         // be made here: ignoring it drops the response.
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                     }),
                     this);
    // The script closed its window (window.close()).
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView* self, gpointer) {
                         Binding* binding = BindingOf(self);
                         if (binding->popup) {
                             // No report here: destroying the window runs the "destroy" handler
                             // set in ShowPopup, which posts the Closed event. Reporting here as
                             // well would send it twice.
                             gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(self)));
                         } else {
                             // The page window follows the view and closes it (Close).
                             gtk_widget_hide(GTK_WIDGET(self));
                             PageEvent event;
                             event.kind = PageEvent::Kind::Closed;
                             Report(self, std::move(event));
                         }
                     }),
                     nullptr);
    g_signal_connect(
        view, "create",
        G_CALLBACK(+[](WebKitWebView* self, WebKitNavigationAction* action, gpointer data) -> GtkWidget* {
            WebKitURIRequest* request = webkit_navigation_action_get_request(action);
            const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
            WebKitWebView* popup =
                static_cast<WebKitBrowserBackend*>(data)->NewPopup(self, uri != nullptr ? uri : "");
            // A null widget tells WebKit that no window is opened for the script.
            return popup != nullptr ? GTK_WIDGET(popup) : nullptr;
        }),
        this);
    return view;
}

// The slot belongs to the page's window, not to the view that asks. A pop-up that tries to open
// another therefore finds the slot taken by itself and is refused.
WebKitWebView* WebKitBrowserBackend::NewPopup(WebKitWebView* opener, const std::string& address) {
    HWND owner = BindingOf(opener)->page;
    Views* views = Find(owner);
    if (views == nullptr) {
        return nullptr;
    }
    // Refused before it has a view, so no window ever shows for it.
    if (!IsWebPageAddress(address)) {
        // Cut to 200 characters, since a data: address can carry a whole document.
        Log(otherAddressPopups_,
            "a page's pop-up of an address that is not a web page was refused: " + address.substr(0, 200));
        return nullptr;
    }
    if (views->popup != nullptr) {
        Log(secondPopups_, "a page's second pop-up was refused");
        return nullptr;
    }
    WebKitWebView* popup = NewView(owner, true, opener);
    // Taken now, not when the window is shown, so that a second request in between is refused.
    views->popup = popup;
    // The page may open another once this one is gone, shown or not.
    struct Forget {
        WebKitBrowserBackend* backend;
        HWND page;
    };
    g_object_weak_ref(
        G_OBJECT(popup),
        +[](gpointer data, GObject* gone) {
            auto* forget = static_cast<Forget*>(data);
            Views* owner = forget->backend->Find(forget->page);
            // The old view may end after the "destroy" handler has cleared the slot and a newer
            // pop-up has filled it; the comparison keeps the newer one. `gone` is on its way out
            // and serves only as an address to compare.
            if (owner != nullptr && G_OBJECT(owner->popup) == gone) {
                owner->popup = nullptr;
            }
            // A weak reference's callback runs once, so this is the place to free its data.
            delete forget;
        },
        new Forget{this, owner});
    // The window waits for this signal because the size the script asked for is known only by
    // then.
    g_signal_connect(
        popup, "ready-to-show", G_CALLBACK(+[](WebKitWebView* shown, gpointer backendData) {
            static_cast<WebKitBrowserBackend*>(backendData)->ShowPopup(BindingOf(shown)->page, shown);
        }),
        this);
    return popup;
}

void WebKitBrowserBackend::ShowPopup(HWND page, WebKitWebView* popup) {
    Views* views = Find(page);
    if (views == nullptr) {
        return;
    }
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtkhost::UseScreenDefaultVisual(window);
    GdkRectangle geometry{0, 0, 0, 0};
    webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(popup), &geometry);
    // Each side falls back on its own: a script that asks only for a width of 500 gets 500 by 600.
    gtk_window_set_default_size(GTK_WINDOW(window), geometry.width > 0 ? geometry.width : 800,
                                geometry.height > 0 ? geometry.height : 600);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(popup));
    views->popupWindows.push_back(window);
    struct Closing {
        WebKitBrowserBackend* backend;
        HWND page;
    };
    // The long form of connect takes a function that frees `Closing` along with the handler, so
    // the handler itself must not delete it.
    g_signal_connect_data(
        window, "destroy", G_CALLBACK(+[](GtkWidget* self, gpointer data) {
            auto* closing = static_cast<Closing*>(data);
            Views* owner = closing->backend->Find(closing->page);
            if (owner == nullptr) {
                return;  // the page is closing its pop-ups itself
            }
            // Reached when the user or the script closes the pop-up while its page stays open.
            // Clearing the slot as well lets the page open another at once, without waiting for
            // the view's end.
            std::erase(owner->popupWindows, self);
            owner->popup = nullptr;  // its view goes with its window
            PageEvent event;
            event.kind = PageEvent::Kind::Closed;
            // Set by hand because the event does not pass through Report: the signal comes from
            // the window, which has no Binding.
            event.popup = true;
            PostPageEvent(closing->page, std::move(event));
        }),
        new Closing{this, page}, [](gpointer data, GClosure*) { delete static_cast<Closing*>(data); },
        GConnectFlags(0));
    // Shows the view along with its window; Attach sets no-show-all only on a page's own view.
    gtk_widget_show_all(window);
}

}  // namespace plat::webkit
