#pragma once
// One post of a telemetry record to the telemetry service: the form
// "appkey=%s&type=%s&log=%s" (not URL-encoded) to BiBaseUrl + "/wq-bi-log-service/UploadHttpServlet",
// accepted when the reply contains the digit 0. Every post is bounded by the BiConnectTimeoutMs
// and BiTotalTimeoutMs settings. Its one log line starts at "type=": the application key never
// reaches the log. Any thread; several posts may run at once.
#include <cstddef>
#include <string>

inline constexpr const wchar_t* kBiUploadType = L"adevent";
inline constexpr const char* kBiServicePath = "/wq-bi-log-service/UploadHttpServlet";

// True when the transfer completed and the reply holds the byte '0'.
bool PostBiLog(const std::wstring& uploadType, const std::wstring& record);

// The transfer's write callback: appends size * count bytes to the std::string `reply`.
size_t BiResponseWriter(char* data, size_t size, size_t count, void* reply);

// While set, running posts stop at once and new ones fail without a transfer (program exit).
void SetBiPostsAborted(bool aborted);
