// The cookie store as the browser finds it at the start: a link in its place is replaced and its
// target left alone, a store SQLite cannot read is moved aside with one line in the log, and what
// an earlier run left beyond the limits (too many, too large, expired) is gone, the file shrunk.
#include "platform/ui/webkit/CookieStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/ui/CookieTable.h"
#include "tests/support/Sandbox.h"

namespace plat::webkit {
namespace {

namespace fs = std::filesystem;

struct Cookie {
    std::string name;
    size_t valueBytes = 1;
    std::string host = "127.0.0.1";
    long long expiry = std::time(nullptr) + 86400;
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
        sqlite3_prepare_v2(db, "INSERT INTO moz_cookies VALUES(NULL, ?1, ?2, ?3, '/', ?4, NULL, 0, 0, 0)", -1,
                           &insert, nullptr),
        SQLITE_OK);
    for (const Cookie& cookie : cookies) {
        const std::string value(cookie.valueBytes, 'v');
        sqlite3_bind_text(insert, 1, cookie.name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, value.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, cookie.host.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 4, cookie.expiry);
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
    size_t Prepare() {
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
    EXPECT_TRUE(logged.empty());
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
    EXPECT_EQ(Prepare(), 20u + 1 + 1 + 20);
    std::vector<std::string> kept{"edge"};
    for (int i = 20; i < 200; ++i) {
        kept.push_back("n" + std::to_string(i));
    }
    EXPECT_EQ(StoredNames(store), kept);
    EXPECT_LT(fs::file_size(store), 1000u * 1000);
    EXPECT_TRUE(logged.empty());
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
    EXPECT_EQ(Prepare(), 0u);
    EXPECT_EQ(StoredNames(store), names);
}

}  // namespace
}  // namespace plat::webkit
