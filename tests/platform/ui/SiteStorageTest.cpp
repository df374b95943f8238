// What the pages' site storage takes on disk, by the site that stored it, and which sites go when
// it passes the cap: never the pages' own unless it alone passes it; the others least recently
// used first, until the rest fit.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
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
    EXPECT_EQ(usage.framedHosts, std::set<std::string>{"localhost"}) << "a frame of 127.0.0.1's page";
    // A host last wrote when its newest file was written.
    const auto when = std::filesystem::file_time_type::clock::now() + std::chrono::hours(1);
    fs::last_write_time(cache / "localstorage/http_127.0.0.1_40145.localstorage", when);
    const int64_t later =
        MeasureSiteStorage(cache.string(), (cache / "tmp").string()).lastWriteOfHost.at("127.0.0.1");
    EXPECT_GT(later, usage.lastWriteOfHost.at("127.0.0.1") + 3000LL * 1000 * 1000);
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

TEST(SiteStorageShares, ThePagesOwnSiteKeepsItsDataAndTheOthersGoLeastRecentlyUsedFirst) {
    constexpr uint64_t kMB = 1024 * 1024;
    constexpr uint64_t kCap = 50 * kMB;
    // Sites named by their age: "t1" last wrote at time 1, and so on.
    const struct {
        const char* name;
        std::vector<SiteBytes> sites;
        uint64_t bytesOfNoSite;
        std::vector<std::string> dropped;
    } rows[] = {
        {"within the cap", {{"own", 8 * kMB, 1}, {"t2", 42 * kMB, 2}}, 0, {}},
        {"a flood beside the news", {{"own", 8 * kMB, 1}, {"t2", 43 * kMB, 2}}, 0, {"t2"}},
        {"the own site the largest, among many small",
         {{"own", 9 * kMB, 1},
          {"t2", 6 * kMB, 2},
          {"t3", 6 * kMB, 3},
          {"t4", 6 * kMB, 4},
          {"t5", 6 * kMB, 5},
          {"t6", 6 * kMB, 6},
          {"t7", 6 * kMB, 7},
          {"t8", 6 * kMB, 8},
          {"t9", 6 * kMB, 9}},
         0,
         {"t2", "t3"}},
        {"the own site the oldest and largest", {{"t3", 30 * kMB, 3}, {"own", 40 * kMB, 1}}, 0, {"t3"}},
        {"the own site alone past the cap", {{"own", 51 * kMB, 1}, {"t2", 1 * kMB, 2}}, 0, {"own"}},
        {"the oldest go first, whatever their size",
         {{"t4", 5 * kMB, 4}, {"t1", 20 * kMB, 1}, {"t2", 30 * kMB, 2}, {"t3", 2 * kMB, 3}},
         0,
         {"t1"}},
        {"a site past what the own site leaves goes before older ones",
         {{"own", 10 * kMB, 5}, {"t1", 3 * kMB, 1}, {"t9", 41 * kMB, 9}},
         0,
         {"t9"}},
        {"what no site holds makes no site go", {{"own", 8 * kMB, 1}}, 60 * kMB, {}},
        {"nor the others once all have gone", {{"t1", 1 * kMB, 1}, {"t2", 0, 2}}, 60 * kMB, {"t1"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SitesToDrop(row.sites, "own", row.bytesOfNoSite, kCap), row.dropped) << row.name;
    }
    // No own site known: the others' rules alone.
    EXPECT_EQ(SitesToDrop({{"t1", 30 * kMB, 1}, {"t2", 30 * kMB, 2}}, "", 0, kCap),
              std::vector<std::string>{"t1"});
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

// The guard names the pages' own site from the host of their addresses as written; the browser
// names its records in lower case. A capital in the host once cost the news page its data.
TEST(SiteStorageShares, ThePagesOwnSiteIsNamedWhateverTheHostsLetterCaseAndKeepsItsData) {
    constexpr uint64_t kMB = 1024 * 1024;
    constexpr uint64_t kCap = 50 * kMB;
    const std::vector<std::string> records{"example.com", "localhost", "127.0.0.1", "other.org"};
    const struct {
        const char* pagesHost;
        const char* ownSite;
    } rows[] = {
        {"localhost", "localhost"},
        {"LOCALHOST", "localhost"},
        {"Localhost", "localhost"},
        {"localhost.", "localhost"},
        {"news.example.com", "example.com"},
        {"News.Example.COM.", "example.com"},
        {"127.0.0.1", "127.0.0.1"},
        {"example.co", ""},
        {"", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pagesHost);
        const std::string ownSite = SiteOfHost(row.pagesHost, records);
        EXPECT_EQ(ownSite, row.ownSite);
        if (ownSite.empty()) {
            continue;
        }
        // Its 9.6 MB, the oldest, stay while twelve other sites of 6 MB each pass the cap.
        std::vector<SiteBytes> sites{{ownSite, 9619684, 0}};
        for (int site = 1; site <= 12; ++site) {
            sites.push_back({"t" + std::to_string(site), 6 * kMB, site});
        }
        const std::vector<std::string> dropped = SitesToDrop(sites, ownSite, 0, kCap);
        EXPECT_FALSE(dropped.empty());
        EXPECT_EQ(std::count(dropped.begin(), dropped.end(), ownSite), 0);
    }
}

}  // namespace
}  // namespace plat::webkit
