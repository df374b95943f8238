// The cookie store as the browser finds it at the start: a link, a fifo or a socket in its place,
// and anything but a file beside it, is removed with one line (a link's target left alone), a store SQLite
// cannot read is moved aside with one line in the log, and what an earlier run left beyond the limits (too
// many, too large, expired) is gone, the file shrunk.
#include "platform/ui/webkit/CookieStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ui/webkit/CookieLimits.h"
#include "tests/platform/ui/CookieTable.h"
#include "tests/platform/ui/OddEntries.h"
#include "tests/support/MountNamespace.h"
#include "tests/support/Sandbox.h"

namespace plat::webkit {
namespace {

namespace fs = std::filesystem;

struct Cookie {
    std::string name;
    size_t valueBytes = 1;
    std::string host = "127.0.0.1";
    long long expiry = std::time(nullptr) + 86400;
    std::string path = "/";
};

// A store as the browser writes it, with `cookies` in that order.
void WriteStore(const fs::path& file, const std::vector<Cookie>& cookies) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, (std::string(test::kCreateCookieTable) + "BEGIN").c_str(), nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "INSERT INTO moz_cookies VALUES(NULL, ?1, ?2, ?3, ?5, ?4, NULL, 0, 0, 0)", -1,
                           &insert, nullptr),
        SQLITE_OK);
    for (const Cookie& cookie : cookies) {
        const std::string value(cookie.valueBytes, 'v');
        sqlite3_bind_text(insert, 1, cookie.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, cookie.host.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, cookie.expiry);
        sqlite3_bind_text(insert, 5, cookie.path.c_str(), -1, SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The names in the store, in its order; {"<unreadable>"} when SQLite cannot read it.
std::vector<std::string> StoredNames(const fs::path& file) {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    std::vector<std::string> names;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT name FROM moz_cookies ORDER BY id", -1, &select, nullptr) !=
            SQLITE_OK) {
        names = {"<unreadable>"};
    }
    while (select != nullptr && sqlite3_step(select) == SQLITE_ROW) {
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)));
    }
    sqlite3_finalize(select);
    sqlite3_close(db);
    return names;
}

class CookieStoreTest : public testing::Test {
protected:
    PreparedCookieStore Prepare() {
        return PrepareCookieStore(store.string(),
                                  [this](const std::string& line) { logged.push_back(line); });
    }

    const fs::path store = velmora::test::SandboxDir() / "cache" / "cookies.sqlite";
    std::vector<std::string> logged;

    void SetUp() override { fs::create_directories(store.parent_path()); }
};

TEST_F(CookieStoreTest, ALinkInItsPlaceIsReplacedAndItsTargetLeftAsItWas) {
    const fs::path outside = velmora::test::SandboxDir() / "elsewhere.sqlite";
    std::vector<Cookie> many;
    for (int i = 0; i < 400; ++i) {
        many.push_back(Cookie{"c" + std::to_string(i)});
    }
    WriteStore(outside, many);
    const std::string before = velmora::test::ReadWholeFile(outside);
    fs::create_symlink(outside, store);

    Prepare();
    EXPECT_FALSE(fs::is_symlink(store));
    EXPECT_TRUE(fs::is_regular_file(store));
    EXPECT_EQ(StoredNames(store), std::vector<std::string>{});
    EXPECT_EQ(velmora::test::ReadWholeFile(outside), before) << "the link's target was written";
    EXPECT_EQ(logged, std::vector<std::string>{
                          store.string() + " was a link: it was removed before the cookie store was opened"});
}

// A fifo, a socket or a link in the store's place holds no cookies of its own; SQLite would wait
// forever on a fifo.
TEST_F(CookieStoreTest, AFifoASocketOrALinkInItsPlaceGoesAndANewStoreStarts) {
    const fs::path outside = velmora::test::SandboxDir() / "elsewhere";
    for (const test::OddEntry& entry : test::OddEntries(false, false)) {
        SCOPED_TRACE(entry.kind);
        fs::remove(store);
        logged.clear();
        entry.make(store, outside);

        EXPECT_TRUE(Prepare().usable);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(store)));
        EXPECT_EQ(StoredNames(store), std::vector<std::string>{});
        EXPECT_EQ(logged, std::vector<std::string>{store.string() + " was " + entry.kind +
                                                   ": it was removed before the cookie store was opened"});
    }
}

TEST_F(CookieStoreTest, AStoreSQLiteCannotReadIsMovedAsideWithOneLineAndANewOneStarts) {
    const struct {
        const char* name;
        void (*damage)(const fs::path& file);
    } rows[] = {
        {"cut short", [](const fs::path& file) { fs::resize_file(file, fs::file_size(file) / 2 + 100); }},
        {"random bytes written into it",
         [](const fs::path& file) {
             std::string bytes = velmora::test::ReadWholeFile(file);
             for (size_t at = 0; at < bytes.size(); at += 7) {
                 bytes[at] = static_cast<char>(at * 131 + 17);
             }
             velmora::test::WriteSandboxFile(fs::relative(file, velmora::test::SandboxDir()).string(), bytes);
         }},
        {"not a database",
         [](const fs::path& file) {
             velmora::test::WriteSandboxFile(fs::relative(file, velmora::test::SandboxDir()).string(),
                                             std::string(5000, 'x'));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(store);
        fs::remove(store.string() + ".damaged");
        logged.clear();
        std::vector<Cookie> cookies;
        for (int i = 0; i < 300; ++i) {
            cookies.push_back(Cookie{"login" + std::to_string(i), 200});
        }
        WriteStore(store, cookies);
        row.damage(store);
        const std::string damaged = velmora::test::ReadWholeFile(store);

        Prepare();
        EXPECT_EQ(StoredNames(store), std::vector<std::string>{}) << "the damaged store is still in use";
        EXPECT_EQ(velmora::test::ReadWholeFile(store.string() + ".damaged"), damaged);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find("could not be read"), std::string::npos) << logged[0];
        // Later starts find the new store fine and say nothing more.
        Prepare();
        EXPECT_EQ(logged.size(), 1u);
    }
}

TEST_F(CookieStoreTest, WhatAnEarlierRunLeftBeyondTheLimitsGoesAndTheFileShrinks) {
    // Twenty cookies of a megabyte each: each passes 4,096 bytes with its name.
    std::vector<Cookie> cookies;
    for (int i = 0; i < 20; ++i) {
        cookies.push_back(Cookie{"big" + std::to_string(i), 1000 * 1000});
    }
    cookies.push_back(Cookie{"edge", 4096 - 4, "other.example"});  // name and value: 4,096 bytes
    cookies.push_back(Cookie{"over", 4096 - 3, "other.example"});  // 4,097 bytes
    cookies.push_back(Cookie{"expired", 10, "127.0.0.1", std::time(nullptr) - 10});
    for (int i = 0; i < 200; ++i) {
        cookies.push_back(Cookie{"n" + std::to_string(i), 10});
    }
    WriteStore(store, cookies);
    ASSERT_GT(fs::file_size(store), 20u * 1000 * 1000);

    // The large ones, "over", "expired", and beyond the host's 180 newest n0 to n19.
    EXPECT_EQ(Prepare().dropped, 20u + 1 + 1 + 20);
    std::vector<std::string> kept{"edge"};
    for (int i = 20; i < 200; ++i) {
        kept.push_back("n" + std::to_string(i));
    }
    EXPECT_EQ(StoredNames(store), kept);
    EXPECT_LT(fs::file_size(store), 1000u * 1000);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("(41 beyond the limits, the oldest first, and 1 expired)"), std::string::npos)
        << logged[0];
}

TEST_F(CookieStoreTest, AStoreWithinTheLimitsKeepsEveryCookie) {
    std::vector<Cookie> cookies;
    std::vector<std::string> names;
    for (int host = 0; host < 5; ++host) {
        for (int i = 0; i < 100; ++i) {
            names.push_back("h" + std::to_string(host) + "c" + std::to_string(i));
            cookies.push_back(Cookie{names.back(), 4000, "h" + std::to_string(host) + ".example"});
        }
    }
    WriteStore(store, cookies);
    const PreparedCookieStore prepared = Prepare();
    EXPECT_TRUE(prepared.usable);
    EXPECT_EQ(prepared.dropped, 0u);
    EXPECT_EQ(StoredNames(store), names);
    EXPECT_TRUE(logged.empty());
    // The running browser learns their order from it: the order they were set in.
    ASSERT_EQ(prepared.cookies.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(prepared.cookies[i].key, CookieKey(cookies[i].host, "/", names[i]));
    }
}

// Whatever stands where SQLite keeps its journal or log and is no regular file goes before the
// store is opened: a fifo there made the open wait forever, and a folder made the good store look
// unreadable, so that it was moved aside with every cookie in it.
TEST_F(CookieStoreTest, AnythingButAFileBesideAGoodStoreIsRemovedAndTheStoreKeptWithItsCookies) {
    std::vector<Cookie> cookies;
    std::vector<std::string> names;
    for (int i = 0; i < 50; ++i) {
        names.push_back("login" + std::to_string(i));
        cookies.push_back(Cookie{names.back(), 100});
    }
    const fs::path outside = velmora::test::WriteSandboxFile("outside/theirs.txt", "theirs\n").parent_path();
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        for (const test::OddEntry& entry : test::OddEntries(true, false)) {
            SCOPED_TRACE(std::string(suffix) + ": " + entry.kind);
            fs::remove(store);
            logged.clear();
            WriteStore(store, cookies);
            const fs::path beside = store.string() + suffix;
            entry.make(beside, outside);

            EXPECT_TRUE(Prepare().usable);
            EXPECT_FALSE(fs::exists(fs::symlink_status(beside)));
            EXPECT_EQ(velmora::test::ReadWholeFile(outside / "theirs.txt"), "theirs\n");
            EXPECT_EQ(StoredNames(store), names);
            EXPECT_FALSE(fs::exists(store.string() + ".damaged"));
            EXPECT_EQ(logged,
                      std::vector<std::string>{beside.string() + " was " + entry.kind +
                                               ": it was removed before the cookie store was opened"});
        }
    }
}

// Writes a store of 300 cookies and cuts it short: SQLite cannot read it.
std::string WriteDamagedStore(const fs::path& file) {
    fs::remove(file);
    std::vector<Cookie> cookies;
    for (int i = 0; i < 300; ++i) {
        cookies.push_back(Cookie{"login" + std::to_string(i), 200});
    }
    WriteStore(file, cookies);
    fs::resize_file(file, fs::file_size(file) / 2 + 100);
    return velmora::test::ReadWholeFile(file);
}

TEST_F(CookieStoreTest, ADamagedStoreNeverStaysInUseAndNoneKeptAsideIsOverwritten) {
    // A second damaged store goes beside the first.
    const std::string first = WriteDamagedStore(store);
    Prepare();
    const std::string second = WriteDamagedStore(store);
    EXPECT_TRUE(Prepare().usable);
    EXPECT_EQ(velmora::test::ReadWholeFile(store.string() + ".damaged"), first);
    EXPECT_EQ(velmora::test::ReadWholeFile(store.string() + ".damaged.2"), second);
    EXPECT_EQ(StoredNames(store), std::vector<std::string>{});
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[1].find("moved to " + store.string() + ".damaged.2 and a new one"), std::string::npos)
        << logged[1];

    // The first name a folder: the next one is taken, the folder left as it was.
    fs::remove(store.string() + ".damaged");
    fs::remove(store.string() + ".damaged.2");
    fs::create_directories(store.string() + ".damaged");
    velmora::test::WriteSandboxFile("cache/cookies.sqlite.damaged/theirs.txt", "theirs");
    logged.clear();
    const std::string damaged = WriteDamagedStore(store);
    EXPECT_TRUE(Prepare().usable);
    EXPECT_EQ(velmora::test::ReadWholeFile(store.string() + ".damaged/theirs.txt"), "theirs");
    EXPECT_EQ(velmora::test::ReadWholeFile(store.string() + ".damaged.2"), damaged);
    EXPECT_EQ(StoredNames(store), std::vector<std::string>{});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("moved to " + store.string() + ".damaged.2"), std::string::npos) << logged[0];

    // Every name aside taken: the damaged store is removed, and the line says so.
    fs::remove(store.string() + ".damaged.2");
    for (int number = 2; number <= 100; ++number) {
        fs::create_directories(store.string() + ".damaged." + std::to_string(number));
    }
    logged.clear();
    WriteDamagedStore(store);
    EXPECT_TRUE(Prepare().usable);
    EXPECT_EQ(StoredNames(store), std::vector<std::string>{});
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("nor moved aside"), std::string::npos) << logged[0];
    EXPECT_NE(logged[0].find("it was removed and a new one started"), std::string::npos) << logged[0];
}

TEST_F(CookieStoreTest, AStoreThatCannotBeWrittenOrADamagedOneThatCannotBeMovedIsNotUsedAndTheLineSaysSo) {
    std::vector<Cookie> cookies;
    for (int i = 0; i < 50; ++i) {
        cookies.push_back(Cookie{"login" + std::to_string(i), 100});
    }
    const struct {
        const char* name;
        bool damaged;
        bool wholeFolder;  // else the store's file alone is read-only
        const char* said;
    } rows[] = {
        {"a read-only store", false, false, "cannot be written"},
        {"a store in a read-only folder", false, true, "cannot be written"},
        {"a damaged store in a read-only folder", true, true, "nor removed"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(store.parent_path());
        fs::create_directories(store.parent_path());
        logged.clear();
        if (row.damaged) {
            WriteDamagedStore(store);
        } else {
            WriteStore(store, cookies);
        }
        const std::string before = velmora::test::ReadWholeFile(store);
        PreparedCookieStore prepared;
        prepared.usable = true;
        std::string why;
        // Permission bits alone do not stop root: a read-only bind mount does.
        const std::string readOnly = row.wholeFolder ? store.parent_path().string() : store.string();
        const bool ran = velmora::test::RunInOwnMountNamespace(
            [&] {
                ASSERT_EQ(mount(readOnly.c_str(), readOnly.c_str(), nullptr, MS_BIND, nullptr), 0);
                ASSERT_EQ(
                    mount(nullptr, readOnly.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
                prepared = Prepare();
            },
            why);
        if (!ran) {
            GTEST_SKIP() << why;
        }
        EXPECT_FALSE(prepared.usable);
        EXPECT_EQ(velmora::test::ReadWholeFile(store), before);
        ASSERT_EQ(logged.size(), 1u);
        EXPECT_NE(logged[0].find(row.said), std::string::npos) << logged[0];
        EXPECT_NE(logged[0].find("the pages' cookies last for this run alone"), std::string::npos)
            << logged[0];
        EXPECT_EQ(logged[0].find("a new one started"), std::string::npos) << logged[0];
    }
}

TEST_F(CookieStoreTest, TheTrimCountsDomainAndPathTowardsTheBytesInAllAndDropsExpiredAndOverlongCookies) {
    // 3,000 cookies of 4,000 bytes with 200-byte paths, on 20 hosts of 14 bytes: 4,214 bytes each,
    // 12.6 MB in all. 2,915 fit in 3,000 × 4,096 bytes (2,916 would take 12,288,024): the oldest
    // 85 go, though their names and values alone would fit.
    std::vector<Cookie> cookies;
    const std::string path = "/" + std::string(199, 'p');
    for (int i = 0; i < 3000; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "c%04d", i);
        char host[16];
        std::snprintf(host, sizeof host, "host%02d.example", i % 20);
        cookies.push_back(Cookie{name, 4000 - 5, host, std::time(nullptr) + 86400, path});
    }
    // An expired cookie, its host's only one; a domain and a path past 1,024 bytes, and a path of
    // 1,024 bytes that is kept. All newer than the rest.
    cookies.push_back(Cookie{"expired", 10, "gone.example", std::time(nullptr) - 10});
    cookies.push_back(
        Cookie{"longpath", 10, "long.example", std::time(nullptr) + 86400, "/" + std::string(1024, 'p')});
    cookies.push_back(Cookie{"longdomain", 10, std::string(1021, 'd') + ".example"});
    cookies.push_back(
        Cookie{"edgepath", 10, "edge.example", std::time(nullptr) + 86400, "/" + std::string(1023, 'p')});
    WriteStore(store, cookies);

    const PreparedCookieStore prepared = Prepare();
    EXPECT_EQ(prepared.dropped, 85u + 3);
    std::vector<std::string> kept;
    for (int i = 85; i < 3000; ++i) {
        kept.push_back(cookies[static_cast<size_t>(i)].name);
    }
    kept.push_back("edgepath");
    EXPECT_EQ(StoredNames(store), kept);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("(87 beyond the limits, the oldest first, and 1 expired)"), std::string::npos)
        << logged[0];
}

}  // namespace
}  // namespace plat::webkit
