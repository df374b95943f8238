/*
 * Sends one form on the calling thread and judges the outcome by the collected reply. An atomic
 * flag shared by all posts is read before any setup and again during the transfer, so another
 * thread can stop a post under way. The libcurl handle and the header list have owners that free
 * them on every return.
 */
#include "telemetry/BiPost.h"

#include <curl/curl.h>

#include <atomic>
#include <memory>

#include "engine/core/CurlGlobal.h"
#include "engine/core/Log.h"
#include "platform/base/Text.h"
#include "telemetry/BuildSettings.h"

namespace {

std::atomic<bool> g_aborted{false};

int AbortCheck(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero result makes libcurl give up the transfer, so curl_easy_perform returns an error
    // and PostBiLog false.
    return g_aborted.load() ? 1 : 0;
}

struct EasyHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

size_t BiResponseWriter(char* data, size_t size, size_t count, void* reply) {
    static_cast<std::string*>(reply)->append(data, size * count);
    // libcurl takes any count other than the one it passed in as a write error and ends the
    // transfer.
    return size * count;
}

void SetBiPostsAborted(bool aborted) {
    g_aborted.store(aborted);
}

bool PostBiLog(const std::wstring& uploadType, const std::wstring& record) {
    if (g_aborted.load())
        return false;
    CurlGlobal curl;
    if (!curl.Ok())
        return false;
    std::unique_ptr<CURL, EasyHandleDeleter> easy(curl_easy_init());
    if (!easy)
        return false;

    std::string url = GetBuildSetting(BuildSetting::BiBaseUrl) + kBiServicePath;
    std::unique_ptr<curl_slist, HeaderListDeleter> headers(
        curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded"));
    curl_easy_setopt(easy.get(), CURLOPT_CUSTOMREQUEST, "POST");
    curl_easy_setopt(easy.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());

    std::string formFromType = plat::WideToUtf8(L"type=" + uploadType + L"&log=" + record);
    // The text goes in as an argument because a percent sign in the record would otherwise be read
    // as a format.
    WriteLog("%s", formFromType.c_str());
    std::string body = "appkey=" + GetBuildSetting(BuildSetting::BiAppKey) + "&" + formFromType;
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // libcurl keeps this pointer without copying the bytes, so the body must stay alive and
    // unchanged until the transfer ends.
    curl_easy_setopt(easy.get(), CURLOPT_POSTFIELDS, body.c_str());

    std::string reply;
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &reply);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, BiResponseWriter);
    // A silent service must not hold an event's thread, nor the program's exit, for ever.
    curl_easy_setopt(easy.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(GetBuildSettingNumber(BuildSetting::BiConnectTimeoutMs)));
    curl_easy_setopt(easy.get(), CURLOPT_TIMEOUT_MS,
                     static_cast<long>(GetBuildSettingNumber(BuildSetting::BiTotalTimeoutMs)));
    curl_easy_setopt(easy.get(), CURLOPT_XFERINFOFUNCTION, AbortCheck);
    // libcurl calls the progress function only while NOPROGRESS is 0; without this line AbortCheck
    // would never run.
    curl_easy_setopt(easy.get(), CURLOPT_NOPROGRESS, 0L);

    CURLcode result = curl_easy_perform(easy.get());
    return result == CURLE_OK && reply.find('0') != std::string::npos;
}
