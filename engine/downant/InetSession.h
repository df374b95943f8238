#pragma once
// A small HTTP client in the shape of WinINet, the Windows internet library the download ant was
// written against: a root handle with a user agent and a status callback, URL canonicalisation
// and cracking, a connection handle per server, a GET request handle, status and header queries,
// block reads and handle close. Only what the ant needs is here, and only plain http connects:
// a connection asked for any other service fails, and redirects are followed to http only.
// libcurl (multi interface) does the transfer underneath, on the calling thread.
//
// Departures from WinINet, on purpose: a body that ends before its announced Content-Length
// fails the read instead of looking complete; a request given an abort flag ends its blocking
// call soon after the flag is set (no other thread ever touches a handle); connections time
// out after 60 s and reads after 30 s without data, WinINet's defaults.
//
// Threads: a handle and everything made from it belong to one thread at a time; the status
// callback runs on the thread of the blocking call. Failures set the last error (LastError.h)
// to the WinINet code named below.
#include <atomic>
#include <cstdint>
#include <string>

namespace DOWNANT::inet {

struct InetHandle;
using HINTERNET = InetHandle*;

// Error codes, as WinINet numbers them.
enum : uint32_t {
    ERROR_INTERNET_TIMEOUT = 12002,
    ERROR_INTERNET_INTERNAL_ERROR = 12004,
    ERROR_INTERNET_INVALID_URL = 12005,
    ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006,
    ERROR_INTERNET_NAME_NOT_RESOLVED = 12007,
    ERROR_INTERNET_OPERATION_CANCELLED = 12017,
    ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018,
    ERROR_INTERNET_CANNOT_CONNECT = 12029,
    ERROR_INTERNET_CONNECTION_ABORTED = 12030,
    ERROR_HTTP_HEADER_NOT_FOUND = 12150,
    ERROR_HTTP_REDIRECT_FAILED = 12156,
};

// Status codes given to the status callback; the information is a NUL-terminated text.
enum : uint32_t {
    INTERNET_STATUS_RESOLVING_NAME = 10,        // the host name
    INTERNET_STATUS_NAME_RESOLVED = 11,         // the host name (the address is not known yet)
    INTERNET_STATUS_CONNECTING_TO_SERVER = 20,  // the host name
    INTERNET_STATUS_CONNECTED_TO_SERVER = 21,   // the server's address
    INTERNET_STATUS_REDIRECT = 110,             // the new URL
};

// URL schemes (InternetCrackUrl) and connection services (InternetConnect).
enum : int {
    INTERNET_SCHEME_UNKNOWN = -1,
    INTERNET_SCHEME_FTP = 1,
    INTERNET_SCHEME_GOPHER = 2,
    INTERNET_SCHEME_HTTP = 3,
    INTERNET_SCHEME_HTTPS = 4,
    INTERNET_SCHEME_FILE = 5,
    INTERNET_SCHEME_NEWS = 6,
    INTERNET_SCHEME_MAILTO = 7,
};
enum : uint32_t { INTERNET_SERVICE_FTP = 1, INTERNET_SERVICE_GOPHER = 2, INTERNET_SERVICE_HTTP = 3 };

// HttpQueryInfo queries.
enum : uint32_t { HTTP_QUERY_CONTENT_LENGTH = 5, HTTP_QUERY_STATUS_CODE = 19 };

// Flags: canonicalisation in browser mode leaves the query and fragment as they are; a reload
// request never comes from a cache (there is none here; kept for the callers).
enum : uint32_t { ICU_BROWSER_MODE = 0x02000000, INTERNET_FLAG_RELOAD = 0x80000000 };

using StatusCallback = void (*)(HINTERNET handle, uintptr_t context, uint32_t status, const void* info,
                                uint32_t infoLength);

// Opens the library: the root handle. The proxy is the system's (the http_proxy variables).
HINTERNET InternetOpen(const char* agent);

// Sets the status callback of a handle; handles made from it later inherit it. Returns the
// previous callback through `previous` when given. False for a null handle.
bool InternetSetStatusCallback(HINTERNET handle, StatusCallback callback, StatusCallback* previous = nullptr);

// Writes the canonical form of `url` (unsafe characters percent-encoded before the query,
// "." and ".." path steps removed) with its NUL into `buffer`. `length` holds the buffer size
// and receives the text length; when the buffer is too small it receives the size needed and
// the call fails with ERROR_INSUFFICIENT_BUFFER (122).
bool InternetCanonicalizeUrl(const char* url, char* buffer, uint32_t* length, uint32_t flags);

// The parts of a URL as InternetCrackUrl splits them; `urlPath` keeps the query and fragment.
struct UrlComponents {
    int scheme = INTERNET_SCHEME_UNKNOWN;
    std::string schemeName;
    std::string hostName;
    uint16_t port = 0;
    std::string userName;
    std::string password;
    std::string urlPath;
};
// Fails with ERROR_INTERNET_INVALID_URL when the URL has no "scheme://host" form, an empty host
// or a bad port, and with ERROR_INTERNET_UNRECOGNIZED_SCHEME for a scheme outside 1 to 7.
bool InternetCrackUrl(const char* url, UrlComponents* components);

// A connection handle to one server; nothing goes over the network yet. Only
// INTERNET_SERVICE_HTTP is served: any other service fails with ERROR_INVALID_PARAMETER (87).
HINTERNET InternetConnect(HINTERNET root, const char* hostName, uint16_t port, uint32_t service,
                          uintptr_t context);

// A GET (or other verb) request for `objectName` (path and query) on the connection.
HINTERNET HttpOpenRequest(HINTERNET connection, const char* verb, const char* objectName, uint32_t flags,
                          uintptr_t context);

// While a request runs, a set flag ends its blocking call with ERROR_INTERNET_OPERATION_CANCELLED.
// The flag must outlive the request. Not a WinINet call: there one closes the handle instead.
bool InternetSetAbortFlag(HINTERNET request, const std::atomic<bool>* abort);

// Sends the request and returns once the final reply's headers have arrived (redirects followed).
bool HttpSendRequest(HINTERNET request);

// Writes the queried value as text with its NUL; `length` as for InternetCanonicalizeUrl.
// A missing header fails with ERROR_HTTP_HEADER_NOT_FOUND.
bool HttpQueryInfo(HINTERNET request, uint32_t query, char* buffer, uint32_t* length);

// Reads up to `toRead` body bytes; `read` 0 with true means the body is complete.
bool InternetReadFile(HINTERNET request, void* buffer, uint32_t toRead, uint32_t* read);

// Closes any handle; a null handle fails with ERROR_INVALID_HANDLE (6).
bool InternetCloseHandle(HINTERNET handle);

// The process-wide limits of connections per server (HTTP/1.1 and HTTP/1.0 servers). Every request
// here uses one connection of its own, so the limit only caps what one request may open.
void InternetSetMaxConnectionsPerServer(uint32_t perHttp11Server, uint32_t perHttp10Server);

}  // namespace DOWNANT::inet
