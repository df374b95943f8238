/*
 * Keeps the process-wide count of live drawing objects. Relaxed atomics suffice, as the number
 * orders no other memory access.
 */
#include "platform/ui/LiveObjects.h"

#include <atomic>
#include <cstddef>

#include "platform/ui/Image.h"

namespace plat {
namespace {
std::atomic<size_t> g_live{0};
}

namespace live {
void Created() {
    g_live.fetch_add(1, std::memory_order_relaxed);
}
void Destroyed() {
    g_live.fetch_sub(1, std::memory_order_relaxed);
}
}  // namespace live

size_t LiveDrawingObjects() {
    return g_live.load(std::memory_order_relaxed);
}

}  // namespace plat
