/*
 * Decides whether a page's address may be opened, testing its form first and then the times of
 * earlier opens. Only allowed calls are recorded, so a refused or dropped call does not lengthen
 * the wait.
 */
#include "launcher/window/PageUrlLimit.h"

#include "engine/core/Log.h"
#include "platform/base/Clock.h"
#include "platform/base/Text.h"

namespace {

constexpr uint32_t kMillisecondsBetweenOpens = 1000;
constexpr uint32_t kMinute = 60 * 1000;
constexpr size_t kOpensPerMinute = 10;

// An absolute http or https address with a host and no blanks or line breaks: a page may only send
// the user to a web address, never start a program or open a file.
bool IsWebAddress(const std::string& url) {
    const std::string lower = plat::ToLowerAscii(url.substr(0, 8));
    size_t host = 0;
    if (lower.rfind("http://", 0) == 0) {
        host = 7;
    } else if (lower.rfind("https://", 0) == 0) {
        host = 8;
    } else {
        return false;
    }
    return host < url.size() && std::string("/?#@:").find(url[host]) == std::string::npos &&
           url.find_first_of(" \t\r\n") == std::string::npos;
}

}  // namespace

PageUrlLimit::PageUrlLimit(std::function<uint32_t()> clock)
    : clock_(clock ? std::move(clock) : std::function<uint32_t()>(plat::GetTickCount)) {}

bool PageUrlLimit::Allow(const std::string& url) {
    const uint32_t now = clock_();
    if (!IsWebAddress(url)) {
        if (const uint32_t count = refusals_.Pass(now)) {
            WriteLog("FILE=%s,LINE=%d ,gotoUrl refused: not a web address%s", __FILE__, __LINE__,
                     plat::LogThrottle::Times(count).c_str());
        }
        return false;
    }
    // Unsigned subtraction stays right when the tick count wraps: an open 500 ms before the wrap
    // is 1100 ms old at tick 600. Pruning must come before the size test.
    while (!opens_.empty() && now - opens_.front() >= kMinute) {
        opens_.pop_front();
    }
    const bool tooSoon = !opens_.empty() && now - opens_.back() < kMillisecondsBetweenOpens;
    // With ten opens held, the next is dropped until the oldest is 60000 ms old.
    if (tooSoon || opens_.size() >= kOpensPerMinute) {
        if (const uint32_t count = drops_.Pass(now)) {
            WriteLog(
                "FILE=%s,LINE=%d ,gotoUrl dropped: a page may open one address a second and ten a minute%s",
                __FILE__, __LINE__, plat::LogThrottle::Times(count).c_str());
        }
        return false;
    }
    opens_.push_back(now);
    return true;
}
