// The host of the pages' own addresses, as the launcher hands it to the browser's storage guard.
#include "launcher/pages/PagesHost.h"

#include <gtest/gtest.h>

namespace {

TEST(PagesHostTest, TheHostWithoutSchemePortPathOrQueryAsWritten) {
    const struct {
        const char* url;
        const char* host;
    } rows[] = {
        {"http://LOCALHOST:8080/news.html", "LOCALHOST"},
        {"http://localhost:8080", "localhost"},
        {"https://news.example.com/a/b?c=d#e", "news.example.com"},
        {"https://News.Example.COM./", "News.Example.COM."},
        {"http://127.0.0.1:80?x", "127.0.0.1"},
        {"localhost:9/", "localhost"},
        {"", ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(HostOfUrl(row.url), row.host) << row.url;
    }
}

}  // namespace
