// The rules by which cookies are kept: none past 4,096 bytes or with a domain or path past 1,024
// bytes, at most 180 a host and 3,000 in all, all together no more than 3,000 such cookies take,
// the oldest dropped first, a domain cookie counted with its host.
#include "platform/ui/webkit/CookieLimits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plat::webkit {
namespace {

// `count` cookies of `host` with the ages first, first + step, ...
void Add(std::vector<CookieFacts>& cookies, const std::string& host, size_t count, uint64_t first,
         uint64_t step = 1) {
    for (size_t i = 0; i < count; ++i) {
        cookies.push_back(CookieFacts{host, first + i * step});
    }
}

TEST(CookieLimits, TheOldestGoBeyondAHostsLimitThenBeyondTheLimitInAll) {
    struct Row {
        const char* name;
        std::vector<CookieFacts> cookies;
        std::vector<size_t> dropped;
    };
    std::vector<Row> rows;
    {
        Row row{"within both limits", {}, {}};
        Add(row.cookies, "a.example", 180, 1);
        Add(row.cookies, "b.example", 10, 1000);
        rows.push_back(row);
    }
    {
        // Set in turn: a's three oldest go, b keeps its few.
        Row row{"one host over its limit", {}, {0, 2, 4}};
        for (uint64_t age = 0; age < 183; ++age) {
            row.cookies.push_back(CookieFacts{"a.example", age * 2});
            if (age < 5) {
                row.cookies.push_back(CookieFacts{"b.example", age * 2 + 1});
            }
        }
        // Indices of a's ages 0, 2 and 4 in that interleaving.
        row.dropped = {0, 2, 4};
        rows.push_back(row);
    }
    {
        // 20 hosts of 160: the 200 oldest of all go, whichever host they belong to.
        Row row{"all together over the limit", {}, {}};
        for (size_t host = 0; host < 20; ++host) {
            Add(row.cookies, "h" + std::to_string(host) + ".example", 160, host, 20);
        }
        for (size_t index = 0; index < row.cookies.size(); ++index) {
            if (row.cookies[index].age < 200) {
                row.dropped.push_back(index);
            }
        }
        rows.push_back(row);
    }
    {
        // A host's excess goes first and does not count towards the limit in all.
        Row row{"both limits", {}, {}};
        Add(row.cookies, "big.example", 400, 10000);  // newest of all: keeps 180
        for (size_t host = 0; host < 17; ++host) {
            Add(row.cookies, "h" + std::to_string(host) + ".example", 170, host, 17);
        }
        // 2,890 others + 180 = 3,070: the 70 oldest others go too.
        for (size_t index = 0; index < row.cookies.size(); ++index) {
            const CookieFacts& cookie = row.cookies[index];
            if ((cookie.host == "big.example" && cookie.age < 10220) ||
                (cookie.host != "big.example" && cookie.age < 70)) {
                row.dropped.push_back(index);
            }
        }
        rows.push_back(row);
    }
    for (const Row& row : rows) {
        EXPECT_EQ(CookiesOverTheLimits(row.cookies), row.dropped) << row.name;
    }
}

TEST(CookieLimits, ACookiePastItsSizeGoesAndAllTogetherStayWithinWhatTheLargestThreeThousandTake) {
    std::vector<CookieFacts> cookies;
    // Newest of all, one too large, one just within.
    cookies.push_back(CookieFacts{"a.example", 5000, 4097, 4120});
    cookies.push_back(CookieFacts{"a.example", 5001, 4096, 4119});
    EXPECT_EQ(CookiesOverTheLimits(cookies), std::vector<size_t>{0});
    // A domain or a path past 1,024 bytes, and both at 1,024.
    cookies.push_back(CookieFacts{"a.example", 5002, 10, 1035, 1025, 0});
    cookies.push_back(CookieFacts{"a.example", 5003, 10, 1036, 1, 1025});
    cookies.push_back(CookieFacts{"a.example", 5004, 10, 2058, 1024, 1024});
    EXPECT_EQ(CookiesOverTheLimits(cookies), (std::vector<size_t>{0, 2, 3}));

    // 2,000 cookies of 8,000 bytes each (long paths), on 20 hosts: 16 MB, more than 3,000 of
    // 4,096 bytes take. The newest that fit stay; every older one goes, whatever its host.
    cookies.clear();
    for (size_t i = 0; i < 2000; ++i) {
        cookies.push_back(CookieFacts{"h" + std::to_string(i % 20) + ".example", i, 100, 8000});
    }
    const size_t fitting = kCookieBytesInAll / 8000;
    std::vector<size_t> oldest(2000 - fitting);
    for (size_t i = 0; i < oldest.size(); ++i) {
        oldest[i] = i;
    }
    EXPECT_EQ(CookiesOverTheLimits(cookies), oldest);
}

TEST(CookieLimits, CookiesOfEqualAgeGoInTheirOrderAndDomainCookiesCountWithTheirHost) {
    std::vector<CookieFacts> cookies;
    Add(cookies, CookieHost(".Shop.Example"), 100, 7, 0);
    Add(cookies, CookieHost("shop.example"), 100, 7, 0);
    // 200 of one host, all of one age: the first 20 listed are the oldest.
    std::vector<size_t> first20;
    for (size_t i = 0; i < 20; ++i) {
        first20.push_back(i);
    }
    EXPECT_EQ(CookiesOverTheLimits(cookies), first20);
    EXPECT_EQ(CookieHost(".WWW.Example.COM"), "www.example.com");
    EXPECT_EQ(CookieHost("127.0.0.1"), "127.0.0.1");
}

}  // namespace
}  // namespace plat::webkit
