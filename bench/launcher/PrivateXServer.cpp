/*
 * Runs Xvfb as a child that picks its own display number and reports it through a pipe, then
 * connects to it as a client. Failure at any step leaves display_ null, which is what Ok() and
 * Pixel() test.
 */
#include "bench/launcher/PrivateXServer.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace velmora::bench {

PrivateXServer::PrivateXServer() {
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen", "0",
                          "1920x1080x24", "-nolisten",  "tcp",      nullptr};
    const int spawned =
        posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With this copy of the write end open, the read loop would never see the end of the pipe if
    // Xvfb died silently.
    close(fds[1]);
    if (spawned != 0) {
        pid_ = -1;
        close(fds[0]);
        return;
    }
    std::string number;
    char c = 0;
    // Reading "99" and a newline gives display ":99"; waiting for the newline also waits for the
    // server to be ready.
    while (read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        return;
    }
    const std::string name = ":" + number;
    setenv("DISPLAY", name.c_str(), 1);
    display_ = XOpenDisplay(name.c_str());
}

PrivateXServer::~PrivateXServer() {
    // The connection closes first, because Xlib ends the process when a server vanishes under it.
    if (display_ != nullptr) {
        XCloseDisplay(static_cast<Display*>(display_));
    }
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    unsetenv("DISPLAY");
}

uint32_t PrivateXServer::Pixel(int x, int y) {
    auto* display = static_cast<Display*>(display_);
    if (display == nullptr) {
        return 0xFFFFFFFFu;
    }
    XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return 0xFFFFFFFFu;
    }
    // Masking to 24 bits keeps a real pixel from ever equalling the 0xFFFFFFFF failure value.
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
    XDestroyImage(image);
    return pixel;
}

}  // namespace velmora::bench
