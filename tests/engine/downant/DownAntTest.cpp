// The transfer worker run directly on the test thread against the loopback server: its events,
// their texts, the part file, and URL cracking.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/CurlGlobal.h"
#include "engine/downant/DownAnt.h"
#include "engine/downant/DownAntTrace.h"
#include "platform/ui/Window.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tests/support/Sandbox.h"

namespace {

namespace fs = std::filesystem;
using DOWNANT::CDownAnt;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;
using velmora::test::ContentLengthMode;
using velmora::test::FaultRule;
using velmora::test::LoopbackServer;
using velmora::test::ReadWholeFile;
using velmora::test::SandboxDir;
using velmora::test::WriteSandboxFile;

// Runs CDownAnt synchronously on the test thread and checks the story it tells through its
// callback. RunAnt prepares an ant with RecordEvent and a log, runs it to its end, and returns one
// AntEvent per callback; the tests then compare that log with the part file and with the requests
// the loopback server saw. Faults are set on the server before the run. A second group needs no
// server: it calls the static CrackUrl with URLs and checks the pieces.
struct AntEvent {
    int event;
    int eventClass;
    std::string message;
    int64_t received;
};

// The void pointer is the log handed to Prepare. The ant's event, text and byte count change as it
// works, so they are copied at the moment of the callback.
void RecordEvent(void* log, CDownAnt* ant) {
    static_cast<std::vector<AntEvent>*>(log)->push_back(
        {ant->GetEvent(), ant->GetClass(), ant->GetMessage(), ant->GetBytesReceived()});
}

// The i / 977 term breaks the 256-byte period that i * 131 alone would have. Byte 0 is 0 and byte
// 4096 is 4, so swapped or repeated blocks change the content.
std::string Body(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        body[i] = static_cast<char>((i * 131 + i / 977) & 0xFF);
    }
    return body;
}

std::vector<int> EventsOf(const std::vector<AntEvent>& log) {
    std::vector<int> events;
    for (const AntEvent& entry : log) {
        events.push_back(entry.event);
    }
    return events;
}

// Counts both kinds of ending, success (kClassOver) and failure (kClassFailed), so a run that
// reports one after the other gives 2 and fails the check in RunAnt.
size_t EndingEvents(const std::vector<AntEvent>& log) {
    return std::count_if(log.begin(), log.end(), [](const AntEvent& entry) {
        return entry.eventClass == CDownAnt::kClassOver || entry.eventClass == CDownAnt::kClassFailed;
    });
}

// Gives each test its own server on the sandbox's site folder. Derived tests only place files and
// rules and call RunAnt.
class DownAntTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(curl_.Ok());
        // The folder is made before the server that is rooted in it.
        fs::create_directories(SandboxDir() / "site");
        server_ = std::make_unique<LoopbackServer>(SandboxDir() / "site");
        // Start gives 0 on failure, and without a server every later check would fail for the
        // wrong reason.
        ASSERT_NE(server_->Start(), 0);
    }

    // Prepares and runs one ant to its end; returns its events.
    std::vector<AntEvent> RunAnt(const std::string& url, const std::string& partPath = "part.0") {
        // The ant writes to this log through a raw pointer, so the log has to live until Run has
        // returned.
        std::vector<AntEvent> log;
        auto ant = std::make_unique<CDownAnt>();
        EXPECT_TRUE(ant->Prepare(url.c_str(), partPath.c_str(), &log, RecordEvent));
        // Run works on this thread and returns only when the transfer is over, so the log is
        // complete afterwards without any waiting.
        ant->Run(0);
        EXPECT_EQ(EndingEvents(log), 1u) << "exactly one ending event";
        // The comparison relies on kClassOver and the failure class being the highest classes. The
        // empty check comes first because back() on an empty log is undefined.
        EXPECT_TRUE(!log.empty() && log.back().eventClass >= CDownAnt::kClassOver)
            << "the ending event is last";
        return log;
    }

    // Declared before server_, so it is set up earlier and destroyed later; the ants, local to
    // RunAnt, live entirely within its lifetime.
    CurlGlobal curl_;
    std::unique_ptr<LoopbackServer> server_;
};

TEST_F(DownAntTest, FetchesTheWholeBodyReportingEveryStep) {
    // Three full blocks and a rest of 100 bytes, so the last read is a short one.
    const std::string body = Body(3 * CDownAnt::kBlockSize + 100);
    WriteSandboxFile("site/pack/a.bin", body);

    std::vector<AntEvent> log = RunAnt(server_->Url("/pack/a.bin?rand=7"));

    std::vector<int> events = EventsOf(log);
    // Seven fixed steps, at least one data event and the ending make 9. It is an ASSERT because
    // the indexing below needs those entries.
    ASSERT_GE(events.size(), 9u);
    EXPECT_THAT(
        std::vector<int>(events.begin(), events.begin() + 7),
        ElementsAre(CDownAnt::kPrepared, CDownAnt::kRequestOpened, CDownAnt::kResolving, CDownAnt::kResolved,
                    CDownAnt::kConnecting, CDownAnt::kConnected, CDownAnt::kSizeQueried));
    EXPECT_EQ(log[6].message, "FileSize: " + std::to_string(body.size()));
    EXPECT_EQ(log[2].message, "127.0.0.1");
    EXPECT_EQ(events.back(), CDownAnt::kFinished);
    // One data event before the first read, then one per block received.
    auto firstData = std::find(events.begin(), events.end(), CDownAnt::kData);
    ASSERT_NE(firstData, events.end());
    // Iterators into events serve as indexes into log, since EventsOf keeps one entry per logged
    // event in the same order.
    EXPECT_EQ(log[firstData - events.begin()].received, 0);
    // The last entry is the ending, so the one before it is the final data event, which must
    // already count the whole body.
    EXPECT_EQ(log[log.size() - 2].received, static_cast<int64_t>(body.size()));
    EXPECT_TRUE(std::all_of(firstData, events.end() - 1, [](int e) { return e == CDownAnt::kData; }));
    EXPECT_TRUE(ReadWholeFile("part.0") == body) << "content of "
                                                 << "part.0";

    auto requests = server_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The query string has to reach the server unchanged.
    EXPECT_EQ(requests[0].target, "/pack/a.bin?rand=7");
    EXPECT_EQ(requests[0].Header("User-Agent"), "DOWN_ANT_BY_TOLV");
    // No Range header: the ant asks for the whole file, not for a piece of it.
    EXPECT_EQ(requests[0].Header("Range"), "");
}

TEST_F(DownAntTest, ReplyWithoutLengthIsFetchedWithTheSizeUnknown) {
    const std::string body = Body(10000);
    WriteSandboxFile("site/a.bin", body);
    FaultRule rule;
    rule.contentLength = ContentLengthMode::Omitted;
    server_->SetRule("/a.bin", rule);

    std::vector<AntEvent> log = RunAnt(server_->Url("/a.bin"));

    // With no announced size the ant cannot compare what it received with a total, so the end of
    // the body alone has to count as success.
    EXPECT_EQ(log.back().event, CDownAnt::kFinished);
    EXPECT_TRUE(ReadWholeFile("part.0") == body) << "content of "
                                                 << "part.0";
}

TEST_F(DownAntTest, FollowsARedirectAndReportsIt) {
    WriteSandboxFile("site/new.bin", "moved here");
    FaultRule rule;
    rule.redirectTo = "/new.bin";
    server_->SetRule("/old.bin", rule);

    std::vector<AntEvent> log = RunAnt(server_->Url("/old.bin"));

    std::vector<int> events = EventsOf(log);
    auto redirect = std::find(events.begin(), events.end(), CDownAnt::kRedirected);
    ASSERT_NE(redirect, events.end());
    // The rule names only a path, yet the event carries the full URL with host and port.
    EXPECT_EQ(log[redirect - events.begin()].message, server_->Url("/new.bin"));
    EXPECT_EQ(events.back(), CDownAnt::kFinished);
    EXPECT_EQ(ReadWholeFile("part.0"), "moved here");
}

// One reply or URL that makes the ant fail, with the event it must end with. The message is
// compared only at its start, so a varying error number can follow.
struct FailureCase {
    const char* name;
    int status;                          // a status rule on /f.bin, or 0
    std::optional<uint64_t> closeAfter;  // the connection closes after this many body bytes
    bool https;
    int event;
    const char* message;  // expected message start; nullptr: the text before the reply stays
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

class DownAntFailureTest : public DownAntTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(DownAntFailureTest, EndsWithItsEventAndText) {
    const FailureCase& c = GetParam();
    WriteSandboxFile("site/f.bin", Body(50000));
    FaultRule rule;
    rule.status = c.status;
    rule.closeAfterBytes = c.closeAfter;
    server_->SetRule("/f.bin", rule);
    std::string url = server_->Url("/f.bin");
    if (c.https) {
        url.replace(0, 4, "https");
    }

    std::vector<AntEvent> log = RunAnt(url);

    EXPECT_EQ(log.back().event, c.event);
    if (c.message != nullptr) {
        EXPECT_THAT(log.back().message, StartsWith(c.message));
    } else {
        // With fewer than two entries, size() - 2 would wrap around to a huge index.
        ASSERT_GE(log.size(), 2u);
        // A bad status sets no text of its own, so the ending still shows the message of the event
        // before it.
        EXPECT_EQ(log.back().message, log[log.size() - 2].message);
    }
}

// 401 and 407 have their own events and texts, while other bad statuses share kBadStatus. An https
// URL already fails at the connect step; the cut body, 20000 of 50000 bytes, fails while reading,
// after the status was accepted.
INSTANTIATE_TEST_SUITE_P(
    Replies, DownAntFailureTest,
    testing::Values(
        FailureCase{"NotFound", 404, {}, false, CDownAnt::kBadStatus, nullptr},
        FailureCase{"ServerError", 500, {}, false, CDownAnt::kBadStatus, nullptr},
        FailureCase{"Unauthorized",
                    401,
                    {},
                    false,
                    CDownAnt::kAuthentication,
                    "Authentication errors, Status Code:401\n"},
        FailureCase{"ProxyAuthentication",
                    407,
                    {},
                    false,
                    CDownAnt::kProxyAuthentication,
                    "Authentication errors, Status Code:407\n"},
        FailureCase{"Https", 0, {}, true, CDownAnt::kConnectFailed, "(::InternetConnect), Error:87\n"},
        FailureCase{"BodyCutShort", 0, 20000, false, CDownAnt::kReadFailed, "(::InternetReadFile), Error:"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(DownAntTest, RedirectToHttpsFailsTheRequest) {
    FaultRule rule;
    // An https target met through a redirect fails in the request step, not in the connect step as
    // a direct https URL does, because the connection to the first address already stands.
    rule.redirectTo = "https://127.0.0.1:" + std::to_string(server_->Port()) + "/f.bin";
    server_->SetRule("/f.bin", rule);

    std::vector<AntEvent> log = RunAnt(server_->Url("/f.bin"));

    EXPECT_EQ(log.back().event, CDownAnt::kSendFailed);
    EXPECT_THAT(log.back().message, StartsWith("(::HttpSendRequest), Error:"));
}

TEST_F(DownAntTest, StepsAndTheFailureTextGoToTheTraceMonitor) {
    std::vector<std::string> lines;
    plat::WindowSpec spec;
    spec.className = "TRACE_MONITOR";
    spec.title = kDownAntTraceWindowTitle;
    spec.messageOnly = true;
    // The window belongs to this thread, as does the ant, so the handler fills lines while RunAnt
    // is still running.
    plat::HWND monitor = plat::CreateWindow(
        spec, [&lines](plat::HWND, plat::UINT message, plat::WPARAM, plat::LPARAM lParam) -> plat::LRESULT {
            if (message == plat::WM_COPYDATA) {
                auto* data = reinterpret_cast<const plat::COPYDATASTRUCT*>(lParam);
                // The text starts after a 4-byte header and ends with a zero byte. It is copied
                // because the data is valid only during the message.
                lines.emplace_back(static_cast<const char*>(data->lpData) + 4);
            }
            return 0;
        });
    ASSERT_NE(monitor, nullptr);
    FaultRule rule;
    rule.status = 401;
    server_->SetRule("/f.bin", rule);

    RunAnt(server_->Url("/f.bin"));
    // The handler refers to the local lines, so the window is destroyed while that vector still
    // exists.
    plat::DestroyWindow(monitor);

    EXPECT_THAT(lines, ElementsAre("After ::InternetOpen", "After ::InternetConnect",
                                   "After ::HttpOpenRequest", "Authentication errors, Status Code:401\n"));
}

TEST_F(DownAntTest, PartFileThatCannotBeCreatedFailsBeforeAnyRequest) {
    WriteSandboxFile("site/f.bin", "x");

    // The missing folder makes creating the part impossible. The file comes before any network
    // step, so the server sees no request at all.
    std::vector<AntEvent> log = RunAnt(server_->Url("/f.bin"), "missing/part.0");

    EXPECT_EQ(log.back().event, CDownAnt::kFileCreateFailed);
    EXPECT_THAT(log.back().message, StartsWith("本地文件创建失败: missing/part.0, Error:"));
    EXPECT_TRUE(server_->Requests().empty());
}

TEST_F(DownAntTest, PrepareRefusesEmptyArgumentsAndUncrackableUrls) {
    struct Case {
        const char* url;
        const char* path;
        const char* message;
    };
    for (const Case& c : {Case{"", "part.0", "下载地址和本地文件地址不能为空"},
                          Case{"http://127.0.0.1/a", "", "下载地址和本地文件地址不能为空"},
                          Case{"no-scheme/a.bin", "part.0", "地址解析错误: no-scheme/a.bin"},
                          Case{"web://host/a.bin", "part.0", "地址解析错误: web://host/a.bin"}}) {
        std::vector<AntEvent> log;
        CDownAnt ant;
        EXPECT_FALSE(ant.Prepare(c.url, c.path, &log, RecordEvent)) << c.url;
        // The refusal is the only event: a failed Prepare must not report kPrepared as well. An
        // empty URL and an empty path share one text, while a bad URL is repeated in its text.
        ASSERT_EQ(log.size(), 1u) << c.url;
        EXPECT_EQ(log[0].event, CDownAnt::kPrepareFailed) << c.url;
        EXPECT_EQ(log[0].message, c.message) << c.url;
    }
}

// The first rows show the canonical form: dot segments are resolved, backslashes become slashes,
// and a blank becomes %20 in the path but stays as it is in the query. The fragment remains part
// of urlPath, and user and password do not reach the host. A missing port becomes 80, 443 or 21 by
// scheme. Ports run from 1 to 65535, so 0, 99999 and 8a are refused, as are an unknown or missing
// scheme and an empty host.
TEST(DownAntCrackTest, CanonicalisesAndSplitsUrls) {
    struct Case {
        const char* url;
        bool cracks;
        int scheme;
        const char* host;
        uint16_t port;
        const char* path;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8080/a/../b/./c.bin?x=1 2#f", true, 3, "127.0.0.1", 8080, "/b/c.bin?x=1 2#f"},
        {"http://host/dir name/f.bin", true, 3, "host", 80, "/dir%20name/f.bin"},
        {"http://host\\dir\\f.bin", true, 3, "host", 80, "/dir/f.bin"},
        {"HTTP://user:pw@host:81/p", true, 3, "host", 81, "/p"},
        {"https://host/x", true, 4, "host", 443, "/x"},
        {"ftp://host/x", true, 1, "host", 21, "/x"},
        {"http://host:65535", true, 3, "host", 65535, ""},
        {"web://host/x", false, 0, "", 0, ""},
        {"host/x", false, 0, "", 0, ""},
        {"http:///x", false, 0, "", 0, ""},
        {"http://host:0/x", false, 0, "", 0, ""},
        {"http://host:99999/x", false, 0, "", 0, ""},
        {"http://host:8a/x", false, 0, "", 0, ""},
    };
    for (const Case& c : cases) {
        DOWNANT::inet::UrlComponents parts;
        ASSERT_EQ(CDownAnt::CrackUrl(c.url, &parts), c.cracks) << c.url;
        if (c.cracks) {
            EXPECT_EQ(parts.scheme, c.scheme) << c.url;
            EXPECT_EQ(parts.hostName, c.host) << c.url;
            EXPECT_EQ(parts.port, c.port) << c.url;
            EXPECT_EQ(parts.urlPath, c.path) << c.url;
        }
    }
}

TEST(DownAntCrackTest, CanonicalFormBeyondTheFirstBufferStillCracksWithinThePathLimit) {
    // Every blank becomes three characters: the canonical form outgrows the first buffer.
    DOWNANT::inet::UrlComponents parts;
    // 693 blanks give a path of 1 + 2079 + 1 = 2081 characters, which is accepted; one blank more
    // gives 2084 and is refused.
    ASSERT_TRUE(CDownAnt::CrackUrl("http://host/" + std::string(693, ' ') + "x", &parts));
    EXPECT_EQ(parts.urlPath.size(), 1 + 693 * 3 + 1u);
    EXPECT_FALSE(CDownAnt::CrackUrl("http://host/" + std::string(694, ' ') + "x", &parts));
}

}  // namespace
