// Posting records to the telemetry service, against the loopback server.
#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "platform/base/Text.h"
#include "telemetry/BiEvent.h"
#include "telemetry/BiPost.h"
#include "telemetry/BiRecord.h"
#include "telemetry/BuildSettings.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tests/support/Sandbox.h"

namespace {

// Serves both to set the server's reply and to pick the telemetry posts out of its recorded
// requests.
constexpr const char* kServicePath = "/wq-bi-log-service/UploadHttpServlet";

using velmora::test::FaultRule;
using velmora::test::LoopbackServer;

// The key a post carries as long as no test sets BiAppKey.
constexpr const char* kAppKey = "9283746501928";

FaultRule Reply(int status, std::string body) {
    FaultRule rule;
    rule.status = status;
    rule.body = std::move(body);
    return rule;
}

// Gives each test a running loopback server that accepts posts by default. The build settings and
// the abort flag outlive a single test, so both are put back before and after it.
class BiPostTest : public testing::Test {
protected:
    void SetUp() override {
        ResetBuildSettings();
        SetBiPostsAborted(false);
        // The server has to run before its base URL can be stored as the setting.
        ASSERT_NE(server_.Start(), 0);
        SetBuildSetting(BuildSetting::BiBaseUrl, server_.BaseUrl());
        server_.SetRule(kServicePath, Reply(200, "0"));
    }
    void TearDown() override {
        // The order matters: stalled replies are released first so that events still under way can
        // end, and the server stops only after they have been waited for. Otherwise a late post
        // could reach into the next test.
        server_.ReleaseStalls();
        EXPECT_TRUE(WaitForBiEvents(20000));
        server_.Stop();
        SetBiPostsAborted(false);
        ResetBuildSettings();
    }

    std::vector<velmora::test::RecordedRequest> ServiceRequests() {
        std::vector<velmora::test::RecordedRequest> posts;
        for (auto& request : server_.Requests()) {
            if (request.path == kServicePath)
                posts.push_back(request);
        }
        return posts;
    }

    LoopbackServer server_{velmora::test::SandboxDir() / "www"};
};

TEST_F(BiPostTest, SendsTheFormAsUtf8WithoutAnyEncoding) {
    // The record holds what form encoding would change: a percent sign, an ampersand, an equals
    // sign, spaces, control characters and a non-ASCII letter. The body must carry them as plain
    // UTF-8 bytes.
    const std::wstring record =
        L"2024-05-01 13:45:07\x01"
        L"DARAZOD\x02"
        L"ab\x02"
        L"cd\x01"
        L"50% & a=b \u00e9";
    EXPECT_TRUE(PostBiLog(L"adevent", record));

    auto posts = ServiceRequests();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(posts[0].body,
              std::string("appkey=") + kAppKey + "&type=adevent&log=" + plat::WideToUtf8(record));
}

TEST_F(BiPostTest, AcceptsAnyReplyHoldingTheDigitZero) {
    struct Case {
        int status;
        std::string body;
        bool accepted;
    } cases[] = {
        {200, "0", true},          {500, "Internal Server Error 500", true},  // the status is not looked at
        {200, "OK", false},        {200, "", false},
        {404, "not found", false},
    };
    // The 500 reply passes because its text contains zeros, while "not found" fails although its
    // status 404 has one: the digit must be in the body.
    for (const Case& c : cases) {
        server_.SetRule(kServicePath, Reply(c.status, c.body));
        EXPECT_EQ(PostBiLog(L"adevent", L"r"), c.accepted) << c.status << " \"" << c.body << "\"";
    }
}

TEST_F(BiPostTest, TheLogLineStartsAtTheTypeAndNeverHoldsTheKey) {
    SetBuildSetting(BuildSetting::BiAppKey, "1111222233334");
    // `%s%d` would be garbled or worse if the record were ever used as a format string, so it must
    // come out of the log unchanged.
    PostBiLog(L"adevent", L"rec%s%d&x=1");
    SendBiEvent(L"LE_LauncherStart", L"100%");
    // The event is posted in the background, so its log line is looked for after the wait.
    ASSERT_TRUE(WaitForBiEvents(20000));

    std::string log = velmora::test::ReadWholeFile("Launch.log");
    EXPECT_NE(log.find("]: type=adevent&log=rec%s%d&x=1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\x01LE_LauncherStart\x01"
                       "100%\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("1111222233334"), std::string::npos);
    EXPECT_EQ(log.find("appkey"), std::string::npos);
    // `rfind` with position 0 tests for a prefix: the key left out of the log must still lead the
    // body of each post.
    for (auto& post : ServiceRequests())
        EXPECT_EQ(post.body.rfind("appkey=1111222233334&type=", 0), 0u);
}

TEST_F(BiPostTest, AnEventIsPostedUntilAcceptedAtMostFiveTimes) {
    struct Case {
        std::string reply;
        size_t expectedPosts;
    } cases[] = {{"OK", 5}, {"0", 1}};
    // "OK" holds no zero, so it is refused until the five attempts are used up; "0" ends the event
    // at the first.
    for (const Case& c : cases) {
        server_.ClearRequests();
        server_.SetRule(kServicePath, Reply(200, c.reply));
        SendBiEvent(L"LE_GamePatchNoNeed", L"");
        ASSERT_TRUE(WaitForBiEvents(20000));
        auto posts = ServiceRequests();
        ASSERT_EQ(posts.size(), c.expectedPosts) << c.reply;
        // A record built anew for each attempt could carry a later time, and the bodies would
        // differ.
        for (auto& post : posts)
            EXPECT_EQ(post.body, posts.front().body) << "the record is built once";
        // The name's 18 characters and two separators make 20. The parameter is empty, so the body
        // ends with the separator.
        EXPECT_EQ(posts.front().body.substr(posts.front().body.size() - 20), "\x01LE_GamePatchNoNeed\x01");
    }
}

TEST_F(BiPostTest, EventsSentBackToBackEachPostTheirOwnRecord) {
    SendBiEvent(L"LE_A", L"1");
    SendBiEvent(L"LE_B", L"2");
    ASSERT_TRUE(WaitForBiEvents(20000));
    // A set, because the two events may arrive in either order.
    std::set<std::string> endings;
    // The last 7 characters are separator, four-letter name, separator and the one-digit
    // parameter.
    for (auto& post : ServiceRequests())
        endings.insert(post.body.substr(post.body.size() - 7));
    EXPECT_EQ(endings, (std::set<std::string>{"\x01LE_A\x01"
                                              "1",
                                              "\x01LE_B\x01"
                                              "2"}));
}

TEST_F(BiPostTest, AStalledServiceEndsAPostWithinTheTimeOut) {
    FaultRule stall = Reply(200, "0");
    stall.stallAfterBytes = 0;  // headers, then nothing until released
    server_.SetRule(kServicePath, stall);
    SetBuildSetting(BuildSetting::BiTotalTimeoutMs, "300");

    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(PostBiLog(L"adevent", L"r"));
    // Five seconds leaves room for a slow machine yet stays well under the default total of 20000
    // ms, so passing shows that the 300 ms setting took effect.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(BiPostTest, WaitingAtExitStopsPostsThatOutliveTheWait) {
    FaultRule stall = Reply(200, "0");
    stall.stallAfterBytes = 0;
    server_.SetRule(kServicePath, stall);
    // With a limit of ten minutes, the post cannot end by its own time-out during this test.
    SetBuildSetting(BuildSetting::BiTotalTimeoutMs, "600000");
    SendBiEvent(L"LE_LauncherStart", L"");
    // Makes sure the post is under way and hanging before the wait begins.
    ASSERT_TRUE(server_.WaitUntilStalled(std::chrono::seconds(10)));

    auto start = std::chrono::steady_clock::now();
    // True although the service never answered: once the 100 ms are over the post is stopped, and
    // that counts as finished.
    EXPECT_TRUE(WaitForBiEvents(100));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(ServiceRequests().size(), 1u) << "no attempt follows the stop";
}

}  // namespace
