/*
 * Carries out one HTTP GET and writes the body to a part file, reporting its steps through a
 * callback. Prepare checks and splits the address and must succeed before Run, which performs the
 * whole transfer on the calling thread. Steps record their outcome in m_event and m_message;
 * Notify derives the class from the event, releases the handles once the transfer is over or
 * failed, and then calls the client. A stop request is seen through m_stop, which is tested
 * between steps and after every block.
 */
#include "engine/downant/DownAnt.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdlib>
#include <vector>

#include "engine/downant/DownAntTrace.h"
#include "platform/base/Files.h"
#include "platform/base/LastError.h"

namespace DOWNANT {

namespace {

constexpr const char* kUserAgent = "DOWN_ANT_BY_TOLV";
constexpr uint32_t kCanonicalBufferSize = 2084;
constexpr uint32_t kQueryBufferSize = 32;

int LastErrorCode() {
    return static_cast<int>(plat::GetLastError());
}

std::string Cut(const char* text, size_t limit) {
    std::string copy = text != nullptr ? text : "";
    if (copy.size() > limit) {
        copy.resize(limit);
    }
    return copy;
}

}  // namespace

// Classes are ranges of event numbers, so the numeric order of the constants matters: a new event
// belongs to whichever class its number falls in.
int CDownAnt::ClassOf(int event) {
    if (event <= kPrepareFailed) {
        return kClassIdle;
    }
    if (event <= kData) {
        return kClassBusy;
    }
    if (event <= 12) {
        return kClassOver;
    }
    return kClassFailed;
}

CDownAnt::~CDownAnt() {
    CloseAll();
}

bool CDownAnt::CrackUrl(const std::string& url, inet::UrlComponents* parts) {
    std::vector<char> canonical(kCanonicalBufferSize);
    uint32_t length = kCanonicalBufferSize;
    if (!inet::InternetCanonicalizeUrl(url.c_str(), canonical.data(), &length, inet::ICU_BROWSER_MODE)) {
        // Only a buffer that is too small is worth a second try; the first call has then left the
        // needed size in length.
        if (plat::GetLastError() != plat::kErrorInsufficientBuffer) {
            return false;
        }
        canonical.resize(length);
        if (!inet::InternetCanonicalizeUrl(url.c_str(), canonical.data(), &length, inet::ICU_BROWSER_MODE)) {
            return false;
        }
    }
    if (!inet::InternetCrackUrl(canonical.data(), parts)) {
        return false;
    }
    // The fixed buffers the cracked parts go into.
    return parts->hostName.size() <= kMaxText && parts->urlPath.size() <= kMaxUrl &&
           parts->scheme >= inet::INTERNET_SCHEME_FTP && parts->scheme <= inet::INTERNET_SCHEME_MAILTO;
}

bool CDownAnt::Prepare(const char* url, const char* partPath, void* clientData, AntCallback callback) {
    // The address is cut before it is parsed, so the shortened text is also what gets requested. A
    // null pointer becomes empty and fails the check below.
    m_url = Cut(url, kMaxUrl);
    m_partPath = Cut(partPath, kMaxPath);
    m_clientData = clientData;
    m_callback = callback;
    if (m_url.empty() || m_partPath.empty()) {
        SetMessage("下载地址和本地文件地址不能为空");
        SetEvent(kPrepareFailed);
        Notify();
        return false;
    }
    inet::UrlComponents parts;
    if (!CrackUrl(m_url, &parts)) {
        SetMessage("地址解析错误: %s", m_url.c_str());
        SetEvent(kPrepareFailed);
        Notify();
        return false;
    }
    m_hostName = parts.hostName;
    m_urlPath = parts.urlPath;
    m_port = parts.port;
    m_scheme = parts.scheme;
    SetEvent(kPrepared);
    Notify();
    return true;
}

// Transfer can return from many places with just an event set; this one Notify reports the end for
// all of them and closes what is still open.
void CDownAnt::Run(int) {
    Transfer();
    Notify();
}

void CDownAnt::Transfer() {
    // Opening the file first means a bad local path fails before any network use. "wb" empties an
    // existing file, and a failed try leaves what it wrote on disk, since CloseAll closes but does
    // not delete.
    m_partFile = plat::OpenFile(m_partPath, "wb");
    if (m_partFile == nullptr) {
        SetMessage("本地文件创建失败: %s, Error:%d", m_partPath.c_str(), LastErrorCode());
        return SetEvent(kFileCreateFailed);
    }
    m_root = inet::InternetOpen(kUserAgent);
    if (m_root == nullptr) {
        SetMessage("(::InternetOpen) Error:%d\n", LastErrorCode());
        return SetEvent(kOpenFailed);
    }
    if (CheckAbort()) {
        return;
    }
    DownAntTrace(0, 0, "After ::InternetOpen");
    // Installed before connecting so that name lookup and connection progress can reach OnStatus.
    if (!inet::InternetSetStatusCallback(m_root, OnInetStatus)) {
        SetMessage("(::InternetSetStatusCallback), Error:%d\n", LastErrorCode());
        return SetEvent(kCallbackFailed);
    }
    if (CheckAbort()) {
        return;
    }
    // The scheme number goes in as the service: only plain http connects.
    m_connection = inet::InternetConnect(m_root, m_hostName.c_str(), m_port, static_cast<uint32_t>(m_scheme),
                                         reinterpret_cast<uintptr_t>(this));
    if (m_connection == nullptr) {
        SetMessage("(::InternetConnect), Error:%d\n", LastErrorCode());
        return SetEvent(kConnectFailed);
    }
    if (CheckAbort()) {
        return;
    }
    DownAntTrace(0, 0, "After ::InternetConnect");
    m_request = inet::HttpOpenRequest(m_connection, "GET", m_urlPath.c_str(), inet::INTERNET_FLAG_RELOAD,
                                      reinterpret_cast<uintptr_t>(this));
    if (m_request == nullptr) {
        SetMessage("(::HttpOpenRequest), Error:%d\n", LastErrorCode());
        return SetEvent(kOpenRequestFailed);
    }
    inet::InternetSetAbortFlag(m_request, &m_stop);
    if (CheckAbort()) {
        return;
    }
    DownAntTrace(0, 0, "After ::HttpOpenRequest");
    SetEvent(kRequestOpened);
    Notify();

    if (!inet::HttpSendRequest(m_request)) {
        // A stop may itself make the send fail, so it is checked first and recorded as kCancelled
        // instead of a network error.
        if (CheckAbort()) {
            return;
        }
        SetMessage("(::HttpSendRequest), Error:%d\n", LastErrorCode());
        return SetEvent(kSendFailed);
    }
    if (CheckAbort()) {
        return;
    }
    char text[kQueryBufferSize] = {};
    uint32_t length = sizeof(text);
    if (!inet::HttpQueryInfo(m_request, inet::HTTP_QUERY_STATUS_CODE, text, &length)) {
        SetMessage("Failed in call to HttpQueryInfo for HTTP query status code, Error:%d\n", LastErrorCode());
        return SetEvent(kStatusQueryFailed);
    }
    const int status = std::atoi(text);
    if (status == 407 || status == 401) {
        SetMessage("Authentication errors, Status Code:%d\n", status);
        return SetEvent(status == 407 ? kProxyAuthentication : kAuthentication);
    }
    // Only 200 goes on to the body; a 206, for instance, ends as kBadStatus.
    if (status != 200) {
        return SetEvent(kBadStatus);
    }
    if (CheckAbort()) {
        return;
    }
    DownAntTrace(0, 0, "After ::HttpQueryInfo(HTTP_QUERY_STATUS_CODE)");
    // The status query has stored its text length here, so the full capacity must be set again
    // before the buffer is reused.
    length = sizeof(text);
    // A reply without a content length is no error; the transfer goes on without setting
    // m_sizeKnown.
    if (inet::HttpQueryInfo(m_request, inet::HTTP_QUERY_CONTENT_LENGTH, text, &length)) {
        m_sizeKnown = true;
        m_fileSize = std::strtoll(text, nullptr, 10);
        SetMessage("FileSize: %" PRId64, m_fileSize);
    }
    SetEvent(kSizeQueried);
    Notify();
    if (CheckAbort()) {
        return;
    }
    m_received = 0;
    SetEvent(kData);
    Notify();
    if (!ReceiveBody()) {
        return;
    }
    // The member is cleared before fclose because the stream is gone even when closing fails, and
    // CloseAll would otherwise close it a second time.
    FILE* file = m_partFile;
    m_partFile = nullptr;
    // The last buffered bytes reach the disk here; losing them is a failed write.
    if (std::fclose(file) != 0) {
        plat::SetLastErrorFromErrno();
        SetMessage("写本地文件是发生异常, Error:%d", LastErrorCode());
        return SetEvent(kWriteFailed);
    }
    SetEvent(kFinished);
}

// Returns true at the end of the body. On false the event is already set, so Transfer returns
// without adding one of its own.
bool CDownAnt::ReceiveBody() {
    char block[kBlockSize];
    for (;;) {
        uint32_t read = 0;
        if (!inet::InternetReadFile(m_request, block, kBlockSize, &read)) {
            if (CheckAbort()) {
                return false;
            }
            SetMessage("(::InternetReadFile), Error:%d\n", LastErrorCode());
            SetEvent(kReadFailed);
            return false;
        }
        if (read == 0) {
            return true;
        }
        if (std::fwrite(block, 1, read, m_partFile) != read) {
            // This must come before SetMessage, whose LastErrorCode argument reads the platform
            // error and not errno.
            plat::SetLastErrorFromErrno();
            SetMessage("写本地文件是发生异常, Error:%d", LastErrorCode());
            SetEvent(kWriteFailed);
            return false;
        }
        m_received += read;
        // The event is still kData, a busy class, so this reports the new byte count and leaves
        // the handles open. A stop requested inside the callback takes effect at the check that
        // follows.
        Notify();
        if (CheckAbort()) {
            return false;
        }
    }
}

// Sets the event but sends no notice; callers must return at once so that Run's final Notify
// reports the cancellation.
bool CDownAnt::CheckAbort() {
    if (!m_stop) {
        return false;
    }
    SetEvent(kCancelled);
    return true;
}

// The context is the this pointer given to InternetConnect and HttpOpenRequest, which leads the
// plain function back to its object.
void CDownAnt::OnInetStatus(inet::HINTERNET, uintptr_t context, uint32_t status, const void* info, uint32_t) {
    reinterpret_cast<CDownAnt*>(context)->OnStatus(status, info);
}

void CDownAnt::OnStatus(uint32_t status, const void* info) {
    int event;
    switch (status) {
        case inet::INTERNET_STATUS_RESOLVING_NAME:
            event = kResolving;
            break;
        case inet::INTERNET_STATUS_NAME_RESOLVED:
            event = kResolved;
            break;
        case inet::INTERNET_STATUS_CONNECTING_TO_SERVER:
            event = kConnecting;
            break;
        case inet::INTERNET_STATUS_CONNECTED_TO_SERVER:
            event = kConnected;
            break;
        case inet::INTERNET_STATUS_REDIRECT:
            event = kRedirected;
            break;
        default:
            return;
    }
    // For the five statuses accepted above, info is read as zero-terminated text; null gives an
    // empty message.
    m_message = Cut(static_cast<const char*>(info), kMaxText);
    SetEvent(event);
    Notify();
}

void CDownAnt::Notify() {
    m_class = ClassOf(m_event);
    if (m_class == kClassFailed) {
        DownAntTrace(0, 0, "%s", m_message.c_str());
    }
    // Closing comes before the callback, so a client told of the end finds the part file already
    // closed and may move or delete it.
    if (m_class == kClassOver || m_class == kClassFailed) {
        CloseAll();
    }
    if (m_callback != nullptr) {
        m_callback(m_clientData, this);
    }
}

void CDownAnt::SetMessage(const char* format, ...) {
    char text[kMaxText + 1];
    va_list args;
    va_start(args, format);
    // Longer text is cut to kMaxText bytes; the extra element holds the terminator.
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_message = text;
}

void CDownAnt::CloseAll() {
    if (m_partFile != nullptr) {
        std::fclose(m_partFile);
        m_partFile = nullptr;
    }
    // Handles close from the request up to the root that the others were opened from. Looping over
    // addresses lets each member be set to null, so a second call, such as the destructor's after
    // Notify, does nothing.
    for (inet::HINTERNET* handle : {&m_request, &m_connection, &m_root}) {
        if (*handle != nullptr) {
            inet::InternetCloseHandle(*handle);
            *handle = nullptr;
        }
    }
}

}  // namespace DOWNANT
