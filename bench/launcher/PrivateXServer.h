#pragma once
// A private Xvfb server for a benchmark (1920 × 1080 × 24) that the process's children reach
// through DISPLAY, and one-pixel reads of its screen. Single-threaded.
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace velmora::bench {

class PrivateXServer {
public:
    // Starts the server and sets DISPLAY; Ok() tells whether it runs.
    PrivateXServer();
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool Ok() const { return display_ != nullptr; }
    // The colour of a screen pixel as 0x00RRGGBB; 0xFFFFFFFF when it cannot be read.
    uint32_t Pixel(int x, int y);

private:
    pid_t pid_ = -1;
    void* display_ = nullptr;
};

}  // namespace velmora::bench
