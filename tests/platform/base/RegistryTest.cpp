/*
 * Checks a registry kept in store files, one per hive: the user's under the home folder, the
 * machine's in the machine folder. Keys are opened or created by path, and values are then set,
 * read and deleted through the returned key object. Results are Windows error codes, with 0 for
 * success. The later tests cover a damaged store, a folder without write permission, and several
 * processes or threads using the same hives at once. Names match without regard to case
 * throughout, so tests often reopen a key under another spelling.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "tests/support/Sandbox.h"
#include "tests/support/WithoutPermissionOverride.h"

using namespace plat;
using velmora::test::ReadWholeFile;
using velmora::test::SandboxDir;
namespace fs = std::filesystem;

namespace {
const std::wstring kGameKey = L"SOFTWARE\\Norvane\\Velmora";
}

TEST(Registry, TypedValuesWithTheCallersSizeLimit) {
    RegKeyPtr key;
    // Error 2 is "not found". The check below must come before the key is created, since creating
    // it is what makes the store file.
    EXPECT_EQ(RegOpenKey(Hive::CurrentUser, kGameKey, 0, key), 2);
    EXPECT_FALSE(fs::exists(SandboxDir() / "home/.config/velmora/registry.db"));  // reading creates nothing
    ASSERT_EQ(RegCreateKey(Hive::CurrentUser, kGameKey, 0, key), 0);
    EXPECT_TRUE(fs::exists(SandboxDir() / "home/.config/velmora/registry.db"));

    // The literal is split because a, b and c are hex digits and would join the \x02 escape. It
    // holds 7 + 1 + 3 = 11 bytes, the size expected below.
    const std::string id =
        "DARAZOD\x02"
        "abc";
    ASSERT_EQ(key->SetValue(L"deviceid_h1602965840", kRegBinary, id.data(), uint32_t(id.size())), 0);
    // Stored as UTF-16 whatever the width of wchar_t: 4 characters and the NUL make 5 units, or 10
    // bytes.
    ASSERT_EQ(key->SetString(L"gclidshort", L"\u5FAEabc"), 0);
    ASSERT_EQ(key->SetDword(L"Count", 0x01020304), 0);

    RegKeyPtr reopened;
    // The 32-bit view flag and the other spelling lead to the same key, so values written without
    // the flag are found with it.
    ASSERT_EQ(RegOpenKey(Hive::CurrentUser, L"software\\NORVANE\\velmora", kKeyWow64_32Key, reopened), 0);
    struct Case {
        const wchar_t* name;
        uint32_t bufferSize;
        int32_t result;
        uint32_t type;
        uint32_t size;
    };
    const Case cases[] = {
        {L"DEVICEID_H1602965840", 256, 0, kRegBinary, 11},
        {L"deviceid_h1602965840", 11, 0, kRegBinary, 11},
        {L"deviceid_h1602965840", 10, 234, kRegBinary, 11},  // too small: the size needed
        {L"gclidshort", 256, 0, kRegSz, 10},                 // UTF-16 with its NUL
        {L"count", 4, 0, kRegDword, 4},
        {L"missing", 256, 2, 0, 256},
    };
    for (const Case& c : cases) {
        // One extra byte behind the stated size keeps its 0xAA only if the call respects that
        // size.
        std::vector<unsigned char> buffer(c.bufferSize + 1, 0xAA);
        // A missing value leaves both variables alone, which is why its row expects type 0 and
        // size 256.
        uint32_t type = 0, size = c.bufferSize;
        EXPECT_EQ(reopened->QueryValue(c.name, &type, buffer.data(), &size), c.result) << c.bufferSize;
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(buffer[c.bufferSize], 0xAA) << "wrote past the caller's size";
    }
    uint32_t size = 0;
    // Without a buffer the call only reports the size needed and succeeds, unlike a buffer that is
    // too small, which gives 234.
    EXPECT_EQ(reopened->QueryValue(L"deviceid_h1602965840", nullptr, nullptr, &size), 0);
    EXPECT_EQ(size, 11u);

    std::wstring text;
    uint32_t number = 0;
    EXPECT_EQ(reopened->GetString(L"GCLIDSHORT", text), 0);
    EXPECT_EQ(text, L"\u5FAEabc");
    EXPECT_EQ(reopened->GetDword(L"Count", number), 0);
    EXPECT_EQ(number, 0x01020304u);
    // The value exists but is a string, so the typed read fails with 1630 and does not convert it.
    EXPECT_EQ(reopened->GetDword(L"gclidshort", number), 1630);

    EXPECT_EQ(reopened->DeleteValue(L"COUNT"), 0);
    EXPECT_EQ(reopened->DeleteValue(L"Count"), 2);
    EXPECT_EQ(reopened->GetDword(L"Count", number), 2);
    // The hives are apart.
    EXPECT_EQ(RegOpenKey(Hive::LocalMachine, kGameKey, 0, key), 2);
}

TEST(Registry, TreesSubKeysAndDeletedKeys) {
    const std::wstring uninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    RegKeyPtr key;
    // Creates the missing parents too: nothing has made the Uninstall path before this line.
    ASSERT_EQ(RegCreateKey(Hive::LocalMachine, uninstall + L"\\{5C0A9D21}", kKeyWow64_32Key, key), 0);
    ASSERT_EQ(key->SetString(L"DisplayName", L"Velmora"), 0);
    RegKeyPtr sibling, deeper, similar;
    ASSERT_EQ(RegCreateKey(Hive::LocalMachine, uninstall + L"\\Other", 0, sibling), 0);
    // The parent already exists under another spelling. It must be reused, so the list below shows
    // it once, with the spelling it was first given.
    ASSERT_EQ(RegCreateKey(Hive::LocalMachine, uninstall + L"\\{5c0a9d21}\\Deeper\\Still", 0, deeper), 0);
    ASSERT_EQ(RegCreateKey(Hive::LocalMachine, uninstall + L"\\{5C0A9D21}x", 0, similar), 0);
    ASSERT_EQ(similar->SetDword(L"Kept", 1), 0);
    EXPECT_TRUE(fs::exists(SandboxDir() / "machine/registry.db"));

    RegKeyPtr parent;
    ASSERT_EQ(RegOpenKey(Hive::LocalMachine, uninstall, 0, parent), 0);
    std::vector<std::wstring> names;
    ASSERT_EQ(parent->EnumSubKeys(names), 0);
    // The names come back sorted, not in the order of creation: Other was made after the key in
    // braces but stands first.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Other", L"{5C0A9D21}", L"{5C0A9D21}x"}));

    std::wstring name;
    EXPECT_EQ(parent->EnumKey(2, name), 0);
    EXPECT_EQ(name, L"{5C0A9D21}x");
    // Index 3 is one past the last of the three names; 259 tells a caller's loop that there are no
    // more.
    EXPECT_EQ(parent->EnumKey(3, name), 259);

    EXPECT_EQ(RegDeleteKey(Hive::LocalMachine, uninstall + L"\\{5C0A9D21}", 0), 5);  // it has sub-keys
    EXPECT_EQ(RegDeleteTree(Hive::LocalMachine, uninstall + L"\\{5c0a9d21}", 0), 0);
    EXPECT_EQ(RegDeleteTree(Hive::LocalMachine, uninstall + L"\\{5c0a9d21}", 0), 2);
    ASSERT_EQ(parent->EnumSubKeys(names), 0);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Other", L"{5C0A9D21}x"}));
    uint32_t kept = 0;
    EXPECT_EQ(similar->GetDword(L"Kept", kept), 0);  // a key whose name only begins the same survives
    // A key deleted while open says so.
    std::wstring text;
    // The object was opened before the tree was deleted. It must report 1018 on reading and on
    // writing, and must not bring the key back.
    EXPECT_EQ(key->GetString(L"DisplayName", text), 1018);
    EXPECT_EQ(key->SetString(L"DisplayName", L"x"), 1018);
    EXPECT_EQ(RegOpenKey(Hive::LocalMachine, uninstall + L"\\{5C0A9D21}\\Deeper", 0, key), 2);
    // The name of 300 characters is over the 255 that Windows allows for a key name, and it is
    // refused as an invalid parameter.
    EXPECT_EQ(RegCreateKey(Hive::LocalMachine, std::wstring(300, L'k'), 0, key), 87);
}

TEST(Registry, BrokenHiveFailsWithoutBeingTouched) {
    const fs::path hive = SandboxDir() / "home/.config/velmora/registry.db";
    fs::create_directories(hive.parent_path());
    // A block of equal bytes that is no valid store. The file is closed before the first registry
    // call, so the layer finds it complete on disk.
    const std::string garbage(5000, '\x5A');
    {
        FILE* f = fopen(hive.c_str(), "wb");
        fwrite(garbage.data(), 1, garbage.size(), f);
        fclose(f);
    }

    RegKeyPtr key;
    EXPECT_EQ(RegOpenKey(Hive::CurrentUser, kGameKey, 0, key), 1009);
    EXPECT_EQ(RegCreateKey(Hive::CurrentUser, kGameKey, 0, key), 1009);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(RegDeleteTree(Hive::CurrentUser, kGameKey, 0), 1009);
    // The damaged file must keep its bytes and must not be replaced by an empty store, even after
    // the attempts to create and delete.
    EXPECT_EQ(ReadWholeFile(hive), garbage);
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(hive.parent_path()))
        files.push_back(entry.path().filename());
    // No second file may appear beside the store, such as a backup or a journal.
    EXPECT_EQ(files, std::vector<std::string>{"registry.db"});
}

// The machine hive in a folder this user may not write (a folder of the machine's that an
// administrator keeps, say), opened by a process that never had it open, as an uninstaller is: what
// it holds is read, a change is refused as access denied and changes nothing; once the folder may
// be written again, so may the hive.
TEST(Registry, HiveInAFolderThatCannotBeWrittenIsReadAndRefusesChanges) {
    // The value is written by a helper process, so this process meets the machine hive for the
    // first time after the folder has been closed to writing.
    std::string output;
    uint32_t exitCode = 99;
    ASSERT_TRUE(RunHidden(QuoteArgument(HELPER_PROGRAM) + " machine-set kept", 20000, output, &exitCode));
    ASSERT_EQ(exitCode, 0u);
    const fs::path folder = getenv(velmora::test::kMachineStateVariable);
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename());
        return names;
    };
    const std::vector<std::string> before = listing();
    const std::string storeBefore = ReadWholeFile(folder / "registry.db");
    // Takes the write bit from owner, group and others alike, whichever of them this user falls
    // under.
    fs::permissions(folder, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    std::string why;
    // Root ignores permission bits, so the checks run without that privilege. Where this cannot be
    // arranged the call returns false with the reason, and the test is skipped. A failed ASSERT
    // inside leaves only the lambda.
    const bool ran = velmora::test::RunWithoutPermissionOverride(
        [&] {
            RegKeyPtr key;
            ASSERT_EQ(RegOpenKey(Hive::LocalMachine, L"Shared", 0, key), 0);
            std::wstring value;
            EXPECT_EQ(key->GetString(L"Value", value), 0);
            EXPECT_EQ(value, L"kept");
            EXPECT_EQ(key->SetString(L"Value", L"changed"), 5);
            EXPECT_EQ(RegDeleteKey(Hive::LocalMachine, L"Shared", 0), 5);
            EXPECT_EQ(RegDeleteTree(Hive::LocalMachine, L"Shared", 0), 5);
            RegKeyPtr created;
            EXPECT_EQ(RegCreateKey(Hive::LocalMachine, L"Other", 0, created), 5);
            EXPECT_EQ(key->GetString(L"Value", value), 0);
            EXPECT_EQ(value, L"kept");
        },
        why);
    // Given back before the skip and the checks below, so the folder does not stay locked on
    // either path.
    fs::permissions(folder, fs::perms::owner_write, fs::perm_options::add);
    if (!ran)
        GTEST_SKIP() << why;
    EXPECT_EQ(listing(), before);
    EXPECT_EQ(ReadWholeFile(folder / "registry.db"), storeBefore);

    // The earlier refusal must not stick: the same process can change the value once the folder
    // allows it.
    RegKeyPtr key;
    ASSERT_EQ(RegOpenKey(Hive::LocalMachine, L"Shared", 0, key), 0);
    EXPECT_EQ(key->SetString(L"Value", L"changed"), 0);
    std::wstring value;
    EXPECT_EQ(key->GetString(L"Value", value), 0);
    EXPECT_EQ(value, L"changed");
}

// Two processes (an installer and a launcher) creating the same key and value at once: every read
// sees one whole value written by one of them.
TEST(Registry, ProcessesWritingOneValueAtOnceLeaveOneWholeValue) {
    std::vector<std::unique_ptr<Process>> writers;
    for (char fill : {'A', 'B', 'C'}) {
        writers.push_back(CreateProcess(std::string(HELPER_PROGRAM) + " set-value " + fill + " 15", ""));
        ASSERT_NE(writers.back(), nullptr);
    }
    int reads = 0;
    // Watches only the first and last writer; the middle one is waited for after the loop with the
    // others.
    while (writers.front()->IsRunning() || writers.back()->IsRunning()) {
        RegKeyPtr key;
        // Early rounds may come before a writer has made the key or the value, so a failed open or
        // query is simply tried again.
        if (RegOpenKey(Hive::CurrentUser, L"race", 0, key) != 0)
            continue;
        // Larger than the 65536 bytes of the value, so a query cannot fail for lack of room.
        std::string data(70000, '\0');
        uint32_t type = 0, size = uint32_t(data.size());
        if (key->QueryValue(L"blob", &type, data.data(), &size) != 0)
            continue;
        ASSERT_EQ(size, 65536u);
        data.resize(size);
        // A whole value consists of one repeated letter. Parts from two writers would differ from
        // the first byte somewhere.
        EXPECT_EQ(data, std::string(size, data[0]));
        ++reads;
    }
    for (auto& writer : writers) {
        ASSERT_EQ(writer->Wait(60000), kWaitObject0);
        EXPECT_EQ(writer->ExitCode(), 0u);
    }
    RegKeyPtr key;
    ASSERT_EQ(RegOpenKey(Hive::CurrentUser, L"Race", 0, key), 0);
    std::vector<std::wstring> names;
    RegKeyPtr root;
    // An empty path opens the root of the hive, whose sub-keys are the top-level names.
    ASSERT_EQ(RegOpenKey(Hive::CurrentUser, L"", 0, root), 0);
    ASSERT_EQ(root->EnumSubKeys(names), 0);
    EXPECT_EQ(names, std::vector<std::wstring>{L"Race"});  // created once
}

TEST(Registry, ThreadsOfOneProcessShareTheHives) {
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    // Odd threads use the user's hive and even ones the machine's, each with a key of its own, so
    // three threads share each store without touching the same value.
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 20; ++i) {
                RegKeyPtr key;
                std::wstring path = L"Threads\\T" + std::to_wstring(t);
                uint32_t read = 0;
                // The calls stop at the first failure, so a round counts once at most. The value
                // is read back in the same round under another spelling and must be the number
                // just written.
                if (RegCreateKey(t % 2 ? Hive::CurrentUser : Hive::LocalMachine, path, 0, key) != 0 ||
                    key->SetDword(L"N", uint32_t(i)) != 0 || key->GetDword(L"n", read) != 0 ||
                    read != uint32_t(i))
                    ++failures;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    RegKeyPtr user, machine;
    std::vector<std::wstring> userKeys, machineKeys;
    ASSERT_EQ(RegOpenKey(Hive::CurrentUser, L"threads", 0, user), 0);
    ASSERT_EQ(RegOpenKey(Hive::LocalMachine, L"THREADS", 0, machine), 0);
    ASSERT_EQ(user->EnumSubKeys(userKeys), 0);
    ASSERT_EQ(machine->EnumSubKeys(machineKeys), 0);
    // Each hive must hold exactly the keys of its own threads, with none lost and none in the
    // wrong store.
    EXPECT_EQ(userKeys, (std::vector<std::wstring>{L"T1", L"T3", L"T5"}));
    EXPECT_EQ(machineKeys, (std::vector<std::wstring>{L"T0", L"T2", L"T4"}));
}
