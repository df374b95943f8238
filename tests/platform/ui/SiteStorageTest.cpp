// What the pages' site storage takes on disk, by the site that stored it, and which sites go when
// it passes the cap: the ones that hold the most, until the rest fit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/webkit/SiteStorageShares.h"
#include "platform/ui/webkit/SiteStorageUsage.h"
#include "tests/support/Sandbox.h"

namespace plat::webkit {
namespace {

namespace fs = std::filesystem;

// WebKit's encoding of a string and of a present port.
std::string Encoded(const std::string& text) {
    const auto length = static_cast<uint32_t>(text.size());
    return std::string(reinterpret_cast<const char*>(&length), 4) + '\x01' + text;
}
std::string OriginFile(const std::string& topHost, const std::string& host) {
    const std::string port("\x01\xcb\x89", 3);
    return Encoded("http") + Encoded(topHost) + port + Encoded("http") + Encoded(host) + port;
}

TEST(SiteStorageUsage, EachFileCountsOnceForTheHostOfTheOriginThatStoredIt) {
    const fs::path cache = velmora::test::SandboxDir() / "cache";
    const auto write = [&](const std::string& path, size_t bytes) {
        return velmora::test::WriteSandboxFile("cache/" + path, std::string(bytes, 'd'));
    };
    write("databases/indexeddb/v1/http_127.0.0.1_40145/AB12/IndexedDB.sqlite3", 1000);
    const fs::path blob = write("databases/indexeddb/v1/http_127.0.0.1_40145/AB12/1.blob", 5000);
    write("databases/indexeddb/v1/https_news.example.com_0/CD34/IndexedDB.sqlite3", 300);
    write("localstorage/http_127.0.0.1_40145.localstorage", 200);
    write("localstorage/https_news.example.com_0.localstorage-wal", 30);
    velmora::test::WriteSandboxFile("cache/storage/salt", "12345678");
    velmora::test::WriteSandboxFile("cache/storage/S/T/O/origin", OriginFile("127.0.0.1", "localhost"));
    write("storage/S/T/O/FileSystem/data", 700);
    write("CacheStorage/S/T/O/records/r1", 40);  // no origin file above it
    write("tmp/Blob-aaaaaa", 9000);
    // The same Blob under a second name, and a link out of the storage: neither counts again.
    fs::create_hard_link(blob, cache / "tmp" / "Blob-bbbbbb");
    fs::create_symlink(velmora::test::WriteSandboxFile("outside.bin", std::string(100000, 'o')),
                       cache / "tmp" / "link");
    // What is not site storage: the HTTP cache, the cookies.
    write("WebKitCache/Version 17/Records/x", 100000);
    write("cookies.sqlite", 100000);

    const SiteStorageUsage usage = MeasureSiteStorage(cache.string(), (cache / "tmp").string());
    const std::map<std::string, uint64_t> expected{
        {"127.0.0.1", 1000 + 5000 + 200}, {"news.example.com", 330}, {"localhost", 52 + 700}};
    EXPECT_EQ(usage.bytesOfHost, expected);
    EXPECT_EQ(usage.bytesOfNoHost, 8u + 40);
    EXPECT_EQ(usage.temporaryBytes, 9000u);
    EXPECT_EQ(usage.hostsWithDatabases, (std::set<std::string>{"127.0.0.1", "news.example.com"}));
    EXPECT_EQ(usage.Total(), 6200u + 330 + 752 + 9048);
}

TEST(SiteStorageUsage, OriginNamesAndFilesGiveTheirHostAndNothingElseDoes) {
    EXPECT_EQ(HostOfOriginName("http_127.0.0.1_40145"), "127.0.0.1");
    EXPECT_EQ(HostOfOriginName("https_a_b.example_0.localstorage-shm"), "a_b.example");
    EXPECT_EQ(HostOfOriginName("salt"), std::nullopt);
    EXPECT_EQ(HostOfOriginName("http__80"), std::nullopt);
    EXPECT_EQ(HostOfOriginFile(OriginFile("top.example", "frame.example")), "frame.example");
    const std::string whole = OriginFile("a", "b");
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        EXPECT_EQ(HostOfOriginFile(whole.substr(0, cut)), std::nullopt) << cut;
    }
    EXPECT_EQ(HostOfOriginFile(whole + "x"), std::nullopt);
    EXPECT_EQ(HostOfOriginFile(std::string("\xff\xff\xff\x7f\x01", 5)), std::nullopt);
}

TEST(SiteStorageShares, TheSitesHoldingTheMostGoUntilTheRestFit) {
    constexpr uint64_t kMB = 1024 * 1024;
    constexpr uint64_t kCap = 50 * kMB;
    const struct {
        const char* name;
        std::vector<SiteBytes> sites;
        uint64_t bytesOfNoSite;
        std::vector<std::string> dropped;
    } rows[] = {
        {"within the cap", {{"news", 8 * kMB}, {"flood", 42 * kMB}}, 0, {}},
        {"a flood beside the news", {{"news", 8 * kMB}, {"flood", 43 * kMB}}, 0, {"flood"}},
        {"one site alone over the cap", {{"one", 51 * kMB}}, 0, {"one"}},
        {"three alike: one goes", {{"a", 20 * kMB}, {"b", 20 * kMB}, {"c", 20 * kMB}}, 0, {"a"}},
        {"the two largest",
         {{"s", 5 * kMB}, {"l", 40 * kMB}, {"m", 30 * kMB}, {"n", 28 * kMB}},
         0,
         {"l", "m"}},
        {"what no site holds is not charged to the small", {{"news", 8 * kMB}}, 60 * kMB, {"news"}},
        {"nothing to drop", {{"empty", 0}}, 60 * kMB, {}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SitesToDrop(row.sites, row.bytesOfNoSite, kCap), row.dropped) << row.name;
    }
}

TEST(SiteStorageShares, AHostCountsForTheSiteNamedLikeItOrLikeADomainAboveIt) {
    const std::vector<std::string> sites{"example.com", "news.example.com", "127.0.0.1", "localhost"};
    EXPECT_EQ(SiteOfHost("example.com", sites), "example.com");
    EXPECT_EQ(SiteOfHost("www.example.com", sites), "example.com");
    EXPECT_EQ(SiteOfHost("a.news.example.com", sites), "news.example.com");
    EXPECT_EQ(SiteOfHost("badexample.com", sites), "");
    EXPECT_EQ(SiteOfHost("27.0.0.1", sites), "");
    EXPECT_EQ(SiteOfHost("localhost", sites), "localhost");
}

}  // namespace
}  // namespace plat::webkit
