/*
 * Downloads one URL through a libcurl easy handle into a temporary file and then moves that file
 * to its destination. Start opens the handle and the file and leaves the job ready; Run performs
 * the transfer, checks status and length, and places the result. During the transfer libcurl calls
 * back into WriteBlock for data and Progress for counts, both on the thread that called Run. The
 * atomic state in the notify record steers it all: Run begins only from the ready state, and
 * setting it to idle makes the next progress callback abort the transfer.
 */
#include "engine/core/AutoDownload_Curl.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "engine/core/FileHelpers.h"
#include "engine/core/Log.h"
#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/LastError.h"

namespace {

// With the terminator this fills the 260 bytes of m_tempPath exactly.
constexpr size_t kMaxTempPath = 259;
constexpr uint32_t kSampleIntervalMs = 1000;
// Larger receive blocks than libcurl's 16 KiB: fewer reads and writes for multi-gigabyte packages
// (each block is written straight through the file stream).
constexpr long kReceiveBufferSize = 256 * 1024;

// The file name of a path without folder and without extension.
std::string BaseNameOf(const std::string& path) {
    std::string name = plat::FileNameOf(path);
    // Only the last extension goes: "data/pack.tar.gz" gives "pack.tar". Local paths that differ
    // only in folder or last extension therefore share one temporary name.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) {
        name.erase(dot);
    }
    return name;
}

CURL* Easy(void* handle) {
    return static_cast<CURL*>(handle);
}

}  // namespace

CAutoDownload_Curl::CAutoDownload_Curl() = default;

CAutoDownload_Curl::~CAutoDownload_Curl() {
    CloseTransfer();
}

DownloadState CAutoDownload_Curl::GetState() {
    return static_cast<DownloadState>(m_notify->state.load());
}

bool CAutoDownload_Curl::GetProgress(int64_t* total, int64_t* done) {
    if (DownloadStateClassOf(m_notify->state.load()) == DOWNLOAD_CLASS_IDLE) {
        return false;
    }
    *total = m_sampleTotal.load();
    *done = m_sampleDone.load();
    return *total != 0;
}

int CAutoDownload_Curl::GetSpeed() {
    return m_speed.load();
}

void CAutoDownload_Curl::SetLowSpeedLimit(long seconds, long bytesPerSecond) {
    m_lowSpeedTime = seconds;
    m_lowSpeedLimit = bytesPerSecond;
}

void CAutoDownload_Curl::SetSizeLimit(int64_t maxBytes) {
    m_sizeLimit = maxBytes;
}

bool CAutoDownload_Curl::Start(const char* url, const char* localPath, plat::HWND notifyWindow,
                               int userValue) {
    // Refused before anything is touched, because the steps below close the handle and file a busy
    // transfer is using.
    if (IsDownloadBusy(m_notify->state.load())) {
        return false;
    }
    if (url == nullptr || *url == '\0' || localPath == nullptr || *localPath == '\0') {
        NotifyState(DOWNLOAD_START_FAILED);
        return false;
    }
    CloseTransfer();  // a Start that was never run leaves its handle and file behind
    m_curl = curl_easy_init();
    if (m_curl == nullptr) {
        NotifyState(DOWNLOAD_START_FAILED);
        return false;
    }
    // From here on the new window gets the reports; the failures above go to the window of an
    // earlier Start, if there was one.
    m_notify->url = url;
    m_notify->localPath = localPath;
    m_notify->notifyWindow = notifyWindow;
    m_notify->userValue = userValue;
    m_sampleTick = 0;
    m_sampleTotal = 0;
    m_sampleDone = 0;
    m_speed = 0;
    // WriteBlock adds to this count and holds it against the size limit, so a total left from the
    // previous transfer would cut this one short.
    m_written = 0;
    if (!Prepare()) {
        CloseTransfer();
        NotifyState(DOWNLOAD_START_FAILED);
        return false;
    }
    NotifyState(DOWNLOAD_READY);
    return true;
}

// The temporary file and the easy options of one transfer.
bool CAutoDownload_Curl::Prepare() {
    const std::string tempPath = "temp_d/~Ko.temp." + BaseNameOf(m_notify->localPath);
    if (tempPath.size() > kMaxTempPath) {
        return false;
    }
    std::memcpy(m_tempPath, tempPath.c_str(), tempPath.size() + 1);
    // Opening with "wb" empties whatever an earlier failed transfer left under this name.
    m_tempFile = plat::OpenFile(m_tempPath, "wb");
    if (m_tempFile == nullptr) {
        return false;
    }
    CURL* curl = Easy(m_curl);
    // An announced length past the limit fails before the body (0 would mean no limit to curl).
    if (m_sizeLimit > 0 &&
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(m_sizeLimit)) != CURLE_OK) {
        return false;
    }
    // The first option that is refused ends the chain and makes Start fail. NOPROGRESS must be 0,
    // or libcurl never calls OnProgress and Stop could not reach a running transfer. Both
    // callbacks get this job as their user data.
    return curl_easy_setopt(curl, CURLOPT_WRITEDATA, this) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &CAutoDownload_Curl::WriteBlock) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_URL, m_notify->url.c_str()) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &CAutoDownload_Curl::OnProgress) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_XFERINFODATA, this) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, m_lowSpeedTime) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, m_lowSpeedLimit) == CURLE_OK &&
           curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReceiveBufferSize) == CURLE_OK &&
           // The transfer runs on a worker thread: libcurl must not use signals there.
           curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
}

void CAutoDownload_Curl::Reset() {
    try {
        // An exception from the notification ends here; the state is already idle by then, since
        // NotifyState stores before it sends.
        Stop();
    } catch (...) {
    }
}

void CAutoDownload_Curl::Stop() {
    // Only the state changes here. A running transfer notices at its next progress callback,
    // curl_easy_perform then returns an error, and Run ends through Fail.
    NotifyState(DOWNLOAD_IDLE);
}

bool CAutoDownload_Curl::Wait(bool) {
    // Run is synchronous, so there is nothing left to wait for.
    return true;
}

void CAutoDownload_Curl::Run() {
    if (m_notify->state.load() != DOWNLOAD_READY) {
        return;
    }
    NotifyState(DOWNLOAD_RUNNING);
    CURL* curl = Easy(m_curl);
    if (curl_easy_perform(curl) != CURLE_OK) {
        Fail();
        return;
    }
    // Stays -1 when the server announces no length. A received size is never -1 at the comparison
    // below, so such a body ends as a size mismatch.
    curl_off_t announced = -1;
    long responseCode = 0;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &responseCode);
    // Stored before the check, so the window can read a 404, say, when the failure is reported.
    // libcurl counts such a reply as CURLE_OK here, hence the separate test for 200.
    m_responseCode = static_cast<int>(responseCode);
    if (responseCode != 200) {
        Fail();
        return;
    }
    // Closing flushes the stream, without which the size on disk could fall short. The getinfo
    // calls had to come first, as this also frees the handle.
    CloseTransfer();
    const int64_t received = plat::GetFileSize(m_tempPath);
    if (received < 0) {
        NotifyState(DOWNLOAD_FAILED);
        return;
    }
    if (received != announced) {
        WriteLog("file len not mate httpLen = %lld,downedlen = %lld", static_cast<long long>(announced),
                 static_cast<long long>(received));
        NotifyState(DOWNLOAD_SIZE_MISMATCH);
        return;
    }
    CheckAndPlace();
}

// Puts the received file at the local path: renamed over it when possible (no second copy of a
// large package), else copied; the temporary file is gone afterwards either way.
void CAutoDownload_Curl::CheckAndPlace() {
    const std::string& localPath = m_notify->localPath;
    const uint32_t attributes = plat::GetFileAttributes(localPath);
    if (attributes != plat::kInvalidFileAttributes && (attributes & plat::kAttributeReadOnly) != 0) {
        plat::SetFileAttributes(localPath, attributes & ~plat::kAttributeReadOnly);
    }
    if (plat::MoveFile(m_tempPath, localPath, true)) {
        NotifyState(DOWNLOAD_DONE);
        return;
    }
    const bool copied = CopyFileForce(m_tempPath, localPath);
    // Read before DeleteFile, which may replace the error code of the failed copy.
    const uint32_t error = plat::GetLastError();
    plat::DeleteFile(m_tempPath);
    if (copied) {
        NotifyState(DOWNLOAD_DONE);
        return;
    }
    WriteLog("FILE =%s, Line =%d,DownFile Error MoveFile Error ErrorCode =%d", "AutoDownload_Curl", 222,
             static_cast<int>(error));
    NotifyState(DOWNLOAD_COPY_FAILED);
}

void CAutoDownload_Curl::Fail() {
    // Handle and file are released before the window is told. The temporary file itself stays on
    // disk.
    CloseTransfer();
    NotifyState(DOWNLOAD_FAILED);
}

void CAutoDownload_Curl::CloseTransfer() {
    // Clearing both pointers makes repeated calls harmless; Start, Run, Fail and the destructor
    // all come through here.
    if (m_tempFile != nullptr) {
        fclose(m_tempFile);
        m_tempFile = nullptr;
    }
    if (m_curl != nullptr) {
        curl_easy_cleanup(Easy(m_curl));
        m_curl = nullptr;
    }
}

size_t CAutoDownload_Curl::WriteBlock(char* data, size_t size, size_t count, void* userData) {
    auto* job = static_cast<CAutoDownload_Curl*>(userData);
    const size_t bytes = size * count;
    // A body without a length, or longer than announced, is stopped at its first block past the
    // limit: a short return makes libcurl abort the transfer.
    job->m_written += static_cast<int64_t>(bytes);
    // With a limit of 1000 and 900 bytes counted, a block of 200 makes 1100 and is refused whole.
    // A limit of 0 refuses the first byte; negative means no limit.
    if (job->m_sizeLimit >= 0 && job->m_written > job->m_sizeLimit) {
        return 0;
    }
    // fwrite counts items, libcurl expects bytes. A short write, as on a full disk, differs from
    // the block size and aborts the transfer too.
    return fwrite(data, size, count, job->m_tempFile) * size;
}

int CAutoDownload_Curl::OnProgress(void* userData, int64_t total, int64_t received, int64_t, int64_t) {
    return static_cast<CAutoDownload_Curl*>(userData)->Progress(total, received);
}

int CAutoDownload_Curl::Progress(int64_t total, int64_t received) {
    if (DownloadStateClassOf(m_notify->state.load()) == DOWNLOAD_CLASS_IDLE) {
        return 1;  // stopped: libcurl aborts the transfer
    }
    // Nothing is sampled or reported before the first byte, nor at all while the total is unknown.
    if (received == 0 || total == 0) {
        return 0;
    }
    const uint32_t now = plat::GetTickCount();
    if (m_sampleTick == 0) {
        m_sampleTick = now;
        m_sampleTotal = total;
        m_sampleDone = received;
    } else if (now - m_sampleTick > kSampleIntervalMs) {
        // Unsigned subtraction keeps the interval right when the tick count wraps around.
        const int64_t elapsedMs = now - m_sampleTick;
        // 3,000,000 more bytes in 1500 ms give 2,000,000 bytes per second. This has to run before
        // m_sampleDone is overwritten below. A count that went backwards gives 0, and large values
        // are capped to fit an int.
        const int64_t speed = (received - m_sampleDone.load()) * 1000 / elapsedMs;
        m_speed = speed < 0 ? 0 : static_cast<int>(std::min<int64_t>(speed, INT32_MAX));
        m_sampleTick = now;
        m_sampleTotal = total;
        m_sampleDone = received;
    }
    NotifyProgress();
    return 0;
}
