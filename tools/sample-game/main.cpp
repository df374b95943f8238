// sample-game: the stand-in for the game client that the demo and the end-to-end test publish as
// Velmora.exe. It records how it was started (VELMORA_GAME_RECORD names the file), shows a window
// that says which version runs when there is a display, and ends by itself after
// VELMORA_GAME_SECONDS seconds (4 by default).
#include <gtk/gtk.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/base/Process.h"
#include "tools/sample-game/GameRecord.h"

namespace plat::sanitizer {
// GTK's process-wide caches are not leaks of ours: the layer's suppressions apply here too.
void KeepSuppressions();
}  // namespace plat::sanitizer

namespace {

// The # selectors match the widget names that AddLabel sets; a label whose name is not listed here
// gets no style of its own.
constexpr const char* kStyle =
    "window { background: #14202c; }"
    "#title { color: #f2c14e; font-size: 44px; font-weight: bold; }"
    "#version { color: #ffffff; font-size: 24px; }"
    "#detail { color: #9fb3c8; font-size: 13px; }";

// Wrapping lets a long folder or command line run over several lines instead of stretching the
// window. The box takes over the label, so the caller has nothing to free.
GtkWidget* AddLabel(GtkWidget* box, const std::string& text, const char* name) {
    GtkWidget* label = gtk_label_new(text.c_str());
    gtk_widget_set_name(label, name);
    gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
    gtk_label_set_selectable(GTK_LABEL(label), FALSE);
    gtk_box_pack_start(GTK_BOX(box), label, FALSE, FALSE, 6);
    return label;
}

// Needs an initialised GTK with a display, since the style is attached to the default screen. It
// only builds and shows the window; nothing is drawn until main enters the GTK loop.
void ShowWindow(const velmora::tools::GameRecord& record, int seconds) {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, kStyle, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The screen holds its own reference to the provider, so the style outlives this one.
    g_object_unref(css);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Velmora");
    gtk_window_set_default_size(GTK_WINDOW(window), 640, 360);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    gtk_container_set_border_width(GTK_CONTAINER(box), 24);
    gtk_container_add(GTK_CONTAINER(window), box);
    AddLabel(box, "VELMORA", "title");
    AddLabel(box, "version " + record.version + " is running", "version");
    AddLabel(box, "started in " + record.workingFolder, "detail");
    AddLabel(box, "command line: " + record.commandLine, "detail");
    AddLabel(box, "this window closes by itself after " + std::to_string(seconds) + " s", "detail");
    // Closing the window by hand ends the main loop, and with it the program, before the time is
    // up.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(window);
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    std::error_code error;
    velmora::tools::GameRecord record;
    // On Linux this path leads to the running program file itself, so the stamp is found wherever
    // the file was installed and whatever the current folder is.
    record.version = velmora::tools::ReadStampedVersion("/proc/self/exe");
    record.workingFolder = std::filesystem::current_path(error).string();
    record.commandLine = plat::GetCommandLine();

    const char* recordPath = std::getenv("VELMORA_GAME_RECORD");
    // Written before any window appears, so a reader can have the record while the game still
    // runs. An unset or empty variable means no record is wanted; a failed write ends the run with
    // code 3.
    if (recordPath != nullptr && *recordPath != '\0' &&
        !velmora::tools::WriteGameRecord(recordPath, record)) {
        return 3;
    }
    const char* secondsText = std::getenv("VELMORA_GAME_SECONDS");
    // Text that is not a number gives 0, which ends the run almost at once; negative values are
    // raised to 0 where the time is used.
    const int seconds = secondsText != nullptr ? std::atoi(secondsText) : 4;

    plat::sanitizer::KeepSuppressions();
    // Unlike gtk_init, this returns false when there is no display instead of ending the program,
    // which allows the windowless run below.
    if (gtk_init_check(&argc, &argv)) {
        ShowWindow(record, seconds);
        g_timeout_add_seconds(
            static_cast<guint>(seconds > 0 ? seconds : 0),
            [](gpointer) -> gboolean {
                gtk_main_quit();
                // Removes the timer after its first firing, so the loop is told to quit once.
                return G_SOURCE_REMOVE;
            },
            nullptr);
        gtk_main();
    } else {
        // Without a display the process still lasts as long: 4 seconds become 4,000,000
        // microseconds.
        g_usleep(static_cast<gulong>(seconds > 0 ? seconds : 0) * G_USEC_PER_SEC);
    }
    return 0;
}
