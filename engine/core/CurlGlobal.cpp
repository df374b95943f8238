/*
 * Counts the live CurlGlobal objects under one mutex; libcurl is set up when the count leaves zero
 * and torn down when it returns there.
 */
#include "engine/core/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace {
std::mutex g_mutex;
int g_holders = 0;
bool g_initialised = false;
}  // namespace

CurlGlobal::CurlGlobal() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_holders++ == 0) {
        g_initialised = curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
    }
    // Later holders take over the first one's result; a failed initialisation is not retried while
    // anyone still holds on.
    ok_ = g_initialised;
}

CurlGlobal::~CurlGlobal() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (--g_holders == 0 && g_initialised) {
        curl_global_cleanup();
        g_initialised = false;
    }
}
