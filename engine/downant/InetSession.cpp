/*
 * Provides a blocking HTTP interface in the style of WinINet on top of libcurl, plus URL
 * canonicalising and cracking. The root handle supplies agent and status callback, the connection
 * adds host and port, and the request owns the libcurl transfer. Sending drives that transfer
 * until the final headers are in, and reading drives it further, so libcurl's callbacks run on the
 * calling thread and fill the request's fields and body buffer. The order is open, connect, open
 * request, send, then query or read. Failures return false or null and leave a code in the last
 * error.
 */
#include "engine/downant/InetSession.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Text.h"

namespace DOWNANT::inet {

namespace {

constexpr long kConnectTimeoutMs = 60000;
// A transfer that stays below 1 byte per second for this long ends as a timeout.
constexpr long kStallSeconds = 30;
constexpr long kMaxRedirects = 10;
// Bounds one idle wait, so a raised abort flag is noticed after about 100 ms even when the server
// sends nothing.
constexpr int kPollMilliseconds = 100;
// Body bytes held while the reader is behind; libcurl pauses beyond this.
constexpr size_t kBodyBufferLimit = 64 * 1024;

// Read once while a request is being opened, so a change affects only requests opened later.
// Atomic because the setter and the opener may be on different threads.
std::atomic<uint32_t> g_maxConnectionsPerServer{2};

bool Fail(uint32_t error) {
    plat::SetLastError(error);
    return false;
}

// Copies `text` and its NUL into the caller's buffer, WinINet style.
bool CopyOut(const std::string& text, char* buffer, uint32_t* length) {
    if (length == nullptr) {
        return Fail(plat::kErrorInvalidParameter);
    }
    // On failure the length becomes the size needed with the NUL, on success the length without
    // it: "200" gives 4 or 3.
    if (buffer == nullptr || *length < text.size() + 1) {
        *length = static_cast<uint32_t>(text.size() + 1);
        return Fail(plat::kErrorInsufficientBuffer);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<uint32_t>(text.size());
    return true;
}

bool IsUnsafe(unsigned char c) {
    // '%' is not in the set, so text that is already escaped passes unchanged and encoding twice
    // does no harm: "%20" does not become "%2520".
    return c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr;
}

std::string PercentEncodeUnsafe(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    // The unsigned type keeps bytes above 0x7F from giving a negative table index; 0xE4 becomes
    // "%E4".
    for (unsigned char c : text) {
        if (IsUnsafe(c)) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// RFC 3986 dot-segment removal on an absolute path.
std::string RemoveDotSegments(const std::string& path) {
    std::vector<std::string> kept;
    // Starts behind the leading slash, which the path must have. "/a/b/../c" keeps a, drops b and
    // gives "/a/c".
    size_t start = 1;
    bool trailingSlash = false;
    // The bound includes size() so that "/a/" yields a last empty segment, which puts the closing
    // slash back.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string segment = path.substr(start, end - start);
        bool last = end == path.size();
        if (segment == "..") {
            // A ".." above the root is dropped, so "/../a" gives "/a".
            if (!kept.empty()) {
                kept.pop_back();
            }
            // A closing ".." or "." names a directory, so "/a/b/.." becomes "/a/" and not "/a".
            trailingSlash = last;
        } else if (segment == ".") {
            trailingSlash = last;
        } else {
            kept.push_back(segment);
            trailingSlash = false;
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& segment : kept) {
        out += '/' + segment;
    }
    if (trailingSlash || out.empty()) {
        out += '/';
    }
    return out;
}

int SchemeNumber(const std::string& name) {
    // The order is fixed, since the index plus one is the scheme number: "http" gives 3. Names are
    // compared in lower case, as SplitAtAuthority delivers them.
    static const char* const kNames[] = {"ftp", "gopher", "http", "https", "file", "news", "mailto"};
    for (int i = 0; i < 7; ++i) {
        if (name == kNames[i]) {
            return i + 1;
        }
    }
    return INTERNET_SCHEME_UNKNOWN;
}

uint16_t DefaultPort(int scheme) {
    switch (scheme) {
        case INTERNET_SCHEME_FTP:
            return 21;
        case INTERNET_SCHEME_GOPHER:
            return 70;
        case INTERNET_SCHEME_HTTP:
            return 80;
        case INTERNET_SCHEME_HTTPS:
            return 443;
        default:
            return 0;
    }
}

// "scheme://authority" and the rest of a URL; false when there is no such form.
bool SplitAtAuthority(const std::string& url, std::string* scheme, std::string* authority,
                      std::string* rest) {
    size_t colon = url.find("://");
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) {
        return false;
    }
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = url[i];
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    *scheme = plat::ToLowerAscii(url.substr(0, colon));
    size_t hostStart = colon + 3;
    size_t hostEnd = url.find_first_of("/\\?#", hostStart);
    if (hostEnd == std::string::npos) {
        hostEnd = url.size();
    }
    *authority = url.substr(hostStart, hostEnd - hostStart);
    *rest = url.substr(hostEnd);
    return true;
}

}  // namespace

// Common part of the three handle types. The kind is checked before a downcast, and the virtual
// destructor lets one close call free them all. A child copies what it needs from its parent and
// keeps no pointer to it, so closing the parent first leaves the child usable.
struct InetHandle {
    enum class Kind { kRoot, kConnection, kRequest };
    explicit InetHandle(Kind handleKind) : kind(handleKind) {}
    virtual ~InetHandle() = default;
    Kind kind;
    StatusCallback callback = nullptr;
    uintptr_t context = 0;
};

namespace {

using HandleKind = InetHandle::Kind;

struct RootHandle : InetHandle {
    RootHandle() : InetHandle(HandleKind::kRoot) {}
    std::string agent;
};

struct ConnectionHandle : InetHandle {
    ConnectionHandle() : InetHandle(HandleKind::kConnection) {}
    std::string agent;
    std::string hostName;
    uint16_t port = 0;
};

// One GET on its own libcurl multi handle, driven by the caller's blocking calls.
struct RequestHandle : InetHandle {
    RequestHandle() : InetHandle(HandleKind::kRequest) {}
    ~RequestHandle() override {
        // libcurl requires the easy handle to be detached before either handle is cleaned up. The
        // null checks cover a request whose setup failed halfway.
        if (multi != nullptr && easy != nullptr) {
            curl_multi_remove_handle(multi, easy);
        }
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
        }
    }

    // The length passed on includes the NUL, and the text is valid only during the call. This can
    // run inside a libcurl callback, so the receiver must not close the request from it.
    void Report(uint32_t status, const std::string& info) {
        if (callback != nullptr) {
            callback(this, context, status, info.c_str(), static_cast<uint32_t>(info.size() + 1));
        }
    }

    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    std::string url;
    std::string currentHost;
    // Borrowed from the caller; the flag must stay valid while the request is sent and read.
    const std::atomic<bool>* abort = nullptr;
    bool sent = false;

    // The reply being received; redirect replies are replaced by the next one.
    int statusCode = 0;
    std::string location;
    bool hasContentLength = false;
    std::string contentLength;
    bool headersDone = false;

    std::string body;  // received, not yet read
    size_t bodyOffset = 0;
    // Set when OnBody has refused a block. InternetReadFile has to resume the transfer, or it
    // would stall.
    bool paused = false;
    // The result below means something only once this is true.
    bool finished = false;
    CURLcode result = CURLE_OK;
};

std::string TrimmedHeaderValue(const char* data, size_t size, size_t nameLength) {
    // The name length includes the colon: "Content-Length: 512" with 15 gives "512", without the
    // line end.
    std::string value(data + nameLength, size - nameLength);
    size_t first = value.find_first_not_of(" \t");
    size_t last = value.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

bool StartsWithIgnoreCase(const char* data, size_t size, const char* prefix) {
    // libcurl's header data has no NUL at its end, so the size must be checked before comparing.
    size_t length = std::strlen(prefix);
    return size >= length && plat::EqualsIgnoreCaseAscii(std::string_view(data, length), prefix);
}

bool WillFollow(const RequestHandle& request) {
    // Tells an intermediate reply from the final one. A 3xx without a Location, and any 304,
    // counts as final, and its headers end the wait in HttpSendRequest.
    return request.statusCode >= 300 && request.statusCode < 400 && request.statusCode != 304 &&
           !request.location.empty();
}

// The absolute form of a redirect target, relative to the current URL.
std::string ResolveLocation(RequestHandle& request) {
    // The target is returned as received when libcurl cannot parse or join the two URLs.
    std::string resolved = request.location;
    char* current = nullptr;
    // This string belongs to the easy handle and must not be freed, unlike those from
    // curl_url_get.
    curl_easy_getinfo(request.easy, CURLINFO_EFFECTIVE_URL, &current);
    CURLU* url = curl_url();
    if (url == nullptr) {
        return resolved;
    }
    char* text = nullptr;
    if (current != nullptr && curl_url_set(url, CURLUPART_URL, current, 0) == CURLUE_OK &&
        curl_url_set(url, CURLUPART_URL, request.location.c_str(), CURLU_URLENCODE) == CURLUE_OK &&
        curl_url_get(url, CURLUPART_URL, &text, 0) == CURLUE_OK) {
        resolved = text;
        curl_free(text);
        if (curl_url_get(url, CURLUPART_HOST, &text, 0) == CURLUE_OK) {
            // The reports for the next connection name this host, so it has to follow the
            // redirect.
            request.currentHost = text;
            curl_free(text);
        }
    }
    curl_url_cleanup(url);
    return resolved;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
    auto& request = *static_cast<RequestHandle*>(user);
    size_t length = size * count;
    // A status line opens a new reply, so whatever an interim or redirect reply left behind is
    // cleared. Otherwise its length or location could be taken for the final reply's.
    if (StartsWithIgnoreCase(data, length, "HTTP/")) {
        request.statusCode = 0;
        request.location.clear();
        request.hasContentLength = false;
        request.contentLength.clear();
        std::string line(data, length);
        size_t space = line.find(' ');
        // The code follows the first space: "HTTP/1.1 200 OK" gives 200. Without a space it stays
        // 0, which HttpSendRequest treats as no reply.
        if (space != std::string::npos) {
            request.statusCode = std::atoi(line.c_str() + space + 1);
        }
    } else if (StartsWithIgnoreCase(data, length, "Location:")) {
        request.location = TrimmedHeaderValue(data, length, 9);
    } else if (StartsWithIgnoreCase(data, length, "Content-Length:")) {
        request.hasContentLength = true;
        request.contentLength = TrimmedHeaderValue(data, length, 15);
    } else if (length <= 2 && (length == 0 || data[0] == '\r' || data[0] == '\n')) {
        // The blank line closes one reply. A 200 or 404 is final and ends the wait for headers, a
        // 302 with a Location is reported as a redirect, and a 100 does neither, so the wait goes
        // on.
        if (request.statusCode >= 200 && !WillFollow(request)) {
            request.headersDone = true;
        } else if (WillFollow(request)) {
            request.Report(INTERNET_STATUS_REDIRECT, ResolveLocation(request));
        }
    }
    // A different count would make libcurl fail the transfer.
    return length;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto& request = *static_cast<RequestHandle*>(user);
    size_t length = size * count;
    // The unread amount is tested before the append, so the limit can be passed by one block:
    // 65535 waiting plus 16384 gives 81919. A refused block is not lost, as libcurl delivers it
    // again after the pause.
    if (request.body.size() - request.bodyOffset >= kBodyBufferLimit) {
        request.paused = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // Bytes already read are dropped only when the reader has caught up, which keeps the offset
    // valid for everything unread.
    if (request.bodyOffset == request.body.size()) {
        request.body.clear();
        request.bodyOffset = 0;
    }
    request.body.append(data, length);
    // Body bytes come after the headers, so their arrival also ends the wait in HttpSendRequest.
    request.headersDone = true;
    return length;
}

int OnSocketOption(void* user, curl_socket_t, curlsocktype purpose) {
    auto& request = *static_cast<RequestHandle*>(user);
    // libcurl calls this for a new socket before connecting it, when the name lookup is already
    // done, hence both reports together. They can repeat when several addresses are tried or a
    // redirect leads to another server.
    if (purpose == CURLSOCKTYPE_IPCXN) {
        request.Report(INTERNET_STATUS_NAME_RESOLVED, request.currentHost);
        request.Report(INTERNET_STATUS_CONNECTING_TO_SERVER, request.currentHost);
    }
    return CURL_SOCKOPT_OK;
}

int OnConnected(void* user, char* primaryIp, char*, int, int) {
    auto& request = *static_cast<RequestHandle*>(user);
    // Called once the connection stands and before the request goes out. The text is the numeric
    // address here, not the host name.
    request.Report(INTERNET_STATUS_CONNECTED_TO_SERVER, primaryIp != nullptr ? primaryIp : "");
    return CURL_PREREQFUNC_OK;
}

uint32_t ErrorOf(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return ERROR_INTERNET_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT:
            return ERROR_INTERNET_CANNOT_CONNECT;
        case CURLE_OPERATION_TIMEDOUT:
            return ERROR_INTERNET_TIMEOUT;
        case CURLE_ABORTED_BY_CALLBACK:
            return ERROR_INTERNET_OPERATION_CANCELLED;
        case CURLE_TOO_MANY_REDIRECTS:
        // The first URL is built as http, so an unsupported protocol can only come from a redirect
        // to another scheme.
        case CURLE_UNSUPPORTED_PROTOCOL:
            return ERROR_HTTP_REDIRECT_FAILED;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_WEIRD_SERVER_REPLY:
            return ERROR_INTERNET_CONNECTION_ABORTED;
        default:
            return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

bool Aborted(const RequestHandle& request) {
    // A request without a flag cannot be aborted.
    return request.abort != nullptr && request.abort->load();
}

// One round of the transfer: lets libcurl work, then waits a little for the socket.
void Drive(RequestHandle& request) {
    int running = 0;
    curl_multi_perform(request.multi, &running);
    int queued = 0;
    // The result of a transfer is available only from this message queue, which is read until it
    // is empty.
    while (CURLMsg* message = curl_multi_info_read(request.multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
            request.finished = true;
            request.result = message->data.result;
        }
    }
    // Once the transfer is over or stopped there is nothing to wait for, and the caller should see
    // it at once.
    if (!request.finished && !Aborted(request)) {
        curl_multi_poll(request.multi, nullptr, 0, kPollMilliseconds, nullptr);
    }
}

template <typename Kind>
Kind* HandleOf(HINTERNET handle, HandleKind kind) {
    // Null and wrong-kind handles leave different errors, and callers just pass the failure on.
    // The kind given must belong to the template type, since the cast below relies on it.
    if (handle == nullptr) {
        plat::SetLastError(plat::kErrorInvalidHandle);
        return nullptr;
    }
    if (handle->kind != kind) {
        plat::SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return static_cast<Kind*>(handle);
}

bool SetupTransfer(RequestHandle& request, const std::string& agent) {
    request.multi = curl_multi_init();
    request.easy = curl_easy_init();
    // A failure here or below leaves the request half set up; the caller deletes it, which frees
    // whatever exists.
    if (request.multi == nullptr || request.easy == nullptr) {
        return false;
    }
    curl_multi_setopt(request.multi, CURLMOPT_MAX_HOST_CONNECTIONS,
                      static_cast<long>(g_maxConnectionsPerServer.load()));
    CURL* easy = request.easy;
    // libcurl copies the strings but keeps the request's address for its callbacks, so the request
    // must not move. Only http is allowed, also after a redirect, so one to https fails. Signals
    // are off because transfers may run on a worker thread.
    return curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str()) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http") == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, OnHeader) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_HEADERDATA, &request) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, OnBody) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_WRITEDATA, &request) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, OnSocketOption) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_SOCKOPTDATA, &request) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, OnConnected) == CURLE_OK &&
           curl_easy_setopt(easy, CURLOPT_PREREQDATA, &request) == CURLE_OK;
}

}  // namespace

HINTERNET InternetOpen(const char* agent) {
    // Nothing touches the network yet; the caller owns the handle and frees it with
    // InternetCloseHandle.
    auto* root = new RootHandle;
    root->agent = agent != nullptr ? agent : "";
    return root;
}

bool InternetSetStatusCallback(HINTERNET handle, StatusCallback callback, StatusCallback* previous) {
    if (handle == nullptr) {
        return Fail(plat::kErrorInvalidHandle);
    }
    if (previous != nullptr) {
        *previous = handle->callback;
    }
    // Affects this handle and children opened afterwards; existing children keep the callback they
    // copied.
    handle->callback = callback;
    return true;
}

bool InternetCanonicalizeUrl(const char* url, char* buffer, uint32_t* length, uint32_t flags) {
    if (url == nullptr) {
        return Fail(plat::kErrorInvalidParameter);
    }
    std::string text(url);
    size_t first = text.find_first_not_of(" \t\r\n");
    size_t last = text.find_last_not_of(" \t\r\n");
    text = first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    std::string scheme, authority, rest;
    if (!SplitAtAuthority(text, &scheme, &authority, &rest)) {
        return Fail(ERROR_INTERNET_INVALID_URL);
    }
    // Query and fragment are split off so that dots in them survive: "/a/../b?x=../c" becomes
    // "/b?x=../c".
    size_t tailStart = rest.find_first_of("?#");
    std::string path = rest.substr(0, tailStart);
    std::string tail = tailStart == std::string::npos ? std::string() : rest.substr(tailStart);
    path = plat::WithSlashSeparators(path);
    if (!path.empty()) {
        path = RemoveDotSegments(path);
    }
    // Browser mode leaves query and fragment unescaped; without it they are encoded like the path.
    if ((flags & ICU_BROWSER_MODE) == 0) {
        tail = PercentEncodeUnsafe(tail);
    }
    return CopyOut(scheme + "://" + authority + PercentEncodeUnsafe(path) + tail, buffer, length);
}

bool InternetCrackUrl(const char* url, UrlComponents* components) {
    if (url == nullptr || components == nullptr) {
        return Fail(plat::kErrorInvalidParameter);
    }
    std::string scheme, authority, rest;
    if (!SplitAtAuthority(url, &scheme, &authority, &rest)) {
        return Fail(ERROR_INTERNET_INVALID_URL);
    }
    // Filled locally and copied out at the end, so a failure leaves the caller's structure
    // untouched.
    UrlComponents parts;
    parts.schemeName = scheme;
    parts.scheme = SchemeNumber(scheme);
    if (parts.scheme == INTERNET_SCHEME_UNKNOWN) {
        return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    }
    std::string hostPort = authority;
    // The last '@' counts, so a password may contain one: "u:p@q@h" gives user "u", password "p@q"
    // and host "h".
    size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        std::string userInfo = authority.substr(0, at);
        hostPort = authority.substr(at + 1);
        size_t colon = userInfo.find(':');
        parts.userName = userInfo.substr(0, colon);
        parts.password = colon == std::string::npos ? std::string() : userInfo.substr(colon + 1);
    }
    size_t portColon = hostPort.rfind(':');
    // In "[::1]" a bracket follows the last colon, so there is no port; in "[::1]:81" none
    // follows, and the port is 81. The host name keeps its brackets.
    if (portColon != std::string::npos && hostPort.find(']', portColon) != std::string::npos) {
        portColon = std::string::npos;  // a colon inside an IPv6 literal
    }
    parts.hostName = hostPort.substr(0, portColon);
    parts.port = DefaultPort(parts.scheme);
    if (portColon != std::string::npos) {
        std::string digits = hostPort.substr(portColon + 1);
        // At most five digits are let through, so the conversion cannot overflow; 99999 is then
        // refused by the range check. A colon with nothing behind it is an error, not the default
        // port.
        if (digits.empty() || digits.size() > 5 ||
            !std::all_of(digits.begin(), digits.end(), [](unsigned char c) { return std::isdigit(c); })) {
            return Fail(ERROR_INTERNET_INVALID_URL);
        }
        long port = std::atol(digits.c_str());
        if (port < 1 || port > 65535) {
            return Fail(ERROR_INTERNET_INVALID_URL);
        }
        parts.port = static_cast<uint16_t>(port);
    }
    if (parts.hostName.empty()) {
        return Fail(ERROR_INTERNET_INVALID_URL);
    }
    parts.urlPath = rest;
    *components = parts;
    return true;
}

HINTERNET InternetConnect(HINTERNET root, const char* hostName, uint16_t port, uint32_t service,
                          uintptr_t context) {
    auto* parent = HandleOf<RootHandle>(root, HandleKind::kRoot);
    if (parent == nullptr) {
        return nullptr;
    }
    if (service != INTERNET_SERVICE_HTTP) {
        plat::SetLastError(plat::kErrorInvalidParameter);
        return nullptr;
    }
    if (hostName == nullptr || *hostName == '\0') {
        plat::SetLastError(ERROR_INTERNET_INVALID_URL);
        return nullptr;
    }
    auto* connection = new ConnectionHandle;
    // Copied now, so the status callback has to be set on the root before connecting. No socket is
    // opened here; that waits for HttpSendRequest.
    connection->callback = parent->callback;
    connection->context = context;
    connection->agent = parent->agent;
    connection->hostName = hostName;
    connection->port = port == 0 ? 80 : port;
    return connection;
}

HINTERNET HttpOpenRequest(HINTERNET connection, const char* verb, const char* objectName, uint32_t,
                          uintptr_t context) {
    auto* parent = HandleOf<ConnectionHandle>(connection, HandleKind::kConnection);
    if (parent == nullptr) {
        return nullptr;
    }
    std::string object = objectName != nullptr ? objectName : "";
    // The object must start with a slash to follow the port: "" becomes "/", "a" becomes "/a" and
    // "?x" becomes "/?x".
    if (object.empty() || (object[0] != '/' && object[0] != '?')) {
        object = "/" + object;
    } else if (object[0] == '?') {
        object = "/" + object;
    }
    auto* request = new RequestHandle;
    request->callback = parent->callback;
    request->context = context;
    request->currentHost = parent->hostName;
    request->url =
        "http://" + parent->hostName + ":" + std::to_string(parent->port) + PercentEncodeUnsafe(object);
    // A null verb or "GET" keeps libcurl's default method; another verb only replaces the method
    // name.
    if (!SetupTransfer(*request, parent->agent) ||
        (verb != nullptr && std::strcmp(verb, "GET") != 0 &&
         curl_easy_setopt(request->easy, CURLOPT_CUSTOMREQUEST, verb) != CURLE_OK)) {
        // Deleted before the error is set, so that the cleanup cannot overwrite the code.
        delete request;
        plat::SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return nullptr;
    }
    return request;
}

bool InternetSetAbortFlag(HINTERNET handle, const std::atomic<bool>* abort) {
    auto* request = HandleOf<RequestHandle>(handle, HandleKind::kRequest);
    if (request == nullptr) {
        return false;
    }
    // Null switches aborting off. The flag is polled between rounds of the transfer, so another
    // thread may raise it while a send or read is blocking.
    request->abort = abort;
    return true;
}

bool HttpSendRequest(HINTERNET handle) {
    auto* request = HandleOf<RequestHandle>(handle, HandleKind::kRequest);
    if (request == nullptr) {
        return false;
    }
    // A request can be sent once; a second try needs a new handle.
    if (request->sent) {
        return Fail(ERROR_INTERNET_INTERNAL_ERROR);
    }
    request->sent = true;
    // Reported before libcurl gets the transfer, so it precedes the reports made from its
    // callbacks.
    request->Report(INTERNET_STATUS_RESOLVING_NAME, request->currentHost);
    if (curl_multi_add_handle(request->multi, request->easy) != CURLM_OK) {
        return Fail(ERROR_INTERNET_INTERNAL_ERROR);
    }
    while (!request->headersDone && !request->finished) {
        if (Aborted(*request)) {
            return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        }
        Drive(*request);
    }
    // A transfer that broke after its headers still counts as sent; the reads report the error
    // once the buffered bytes are used up. A status such as 404 is a success here, and callers
    // query it.
    if (request->finished && request->result != CURLE_OK && !request->headersDone) {
        return Fail(ErrorOf(request->result));
    }
    if (request->statusCode == 0) {
        return Fail(ERROR_INTERNET_CONNECTION_ABORTED);
    }
    return true;
}

bool HttpQueryInfo(HINTERNET handle, uint32_t query, char* buffer, uint32_t* length) {
    auto* request = HandleOf<RequestHandle>(handle, HandleKind::kRequest);
    if (request == nullptr) {
        return false;
    }
    // The status is 0 until a status line has arrived, so there is nothing to query before that.
    if (!request->sent || request->statusCode == 0) {
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    }
    switch (query) {
        case HTTP_QUERY_STATUS_CODE:
            return CopyOut(std::to_string(request->statusCode), buffer, length);
        case HTTP_QUERY_CONTENT_LENGTH:
            // A reply may come without a length, for example a chunked one; callers can tell this
            // by the error code.
            if (!request->hasContentLength) {
                return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
            }
            return CopyOut(request->contentLength, buffer, length);
        default:
            return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
    }
}

bool InternetReadFile(HINTERNET handle, void* buffer, uint32_t toRead, uint32_t* read) {
    auto* request = HandleOf<RequestHandle>(handle, HandleKind::kRequest);
    if (request == nullptr) {
        return false;
    }
    if (read == nullptr || (buffer == nullptr && toRead > 0)) {
        return Fail(plat::kErrorInvalidParameter);
    }
    *read = 0;
    if (!request->sent) {
        return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    }
    for (;;) {
        size_t waiting = request->body.size() - request->bodyOffset;
        // Buffered bytes are handed out before an end, error or abort is looked at. A read may
        // return less than asked: 10000 waiting bytes read in blocks of 4096 give 4096, 4096 and
        // 1808.
        if (waiting > 0 || toRead == 0) {
            uint32_t count = static_cast<uint32_t>(std::min<size_t>(waiting, toRead));
            std::memcpy(buffer, request->body.data() + request->bodyOffset, count);
            request->bodyOffset += count;
            *read = count;
            if (request->paused && request->bodyOffset == request->body.size()) {
                // Cleared before resuming, because libcurl may call OnBody from within
                // curl_easy_pause, and OnBody may set it again.
                request->paused = false;
                curl_easy_pause(request->easy, CURLPAUSE_CONT);
            }
            return true;
        }
        // Success with a count of 0 marks the end of the body.
        if (request->finished) {
            // Bytes missing from an announced length surface here as a failed read.
            return request->result == CURLE_OK ? true : Fail(ErrorOf(request->result));
        }
        if (Aborted(*request)) {
            return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
        }
        Drive(*request);
    }
}

bool InternetCloseHandle(HINTERNET handle) {
    if (handle == nullptr) {
        return Fail(plat::kErrorInvalidHandle);
    }
    // Closing a request in mid-transfer cancels it, and unread body bytes are lost.
    delete handle;
    return true;
}

void InternetSetMaxConnectionsPerServer(uint32_t perHttp11Server, uint32_t perHttp10Server) {
    // libcurl has one limit for both protocol versions, so the stricter one is kept: 4 and 2 give
    // 2.
    g_maxConnectionsPerServer = std::min(perHttp11Server, perHttp10Server);
}

}  // namespace DOWNANT::inet
