// The device id: its form, its store in the user hive, its reuse between threads and processes,
// and the campaign id beside it.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <regex>
#include <thread>

#include "engine/core/KoChecksum_SHA1.h"
#include "platform/base/Device.h"
#include "platform/base/Files.h"
#include "platform/base/Process.h"
#include "platform/base/Registry.h"
#include "platform/base/Text.h"
#include "telemetry/BiRecord.h"
#include "telemetry/DeviceId.h"
#include "telemetry/DeviceIdCreationLock.h"
#include "telemetry/DiskSerial.h"
#include "telemetry/RegValueText.h"
#include "tests/support/Sandbox.h"

namespace {

// The game's own key in the user hive, as the game itself names it.
constexpr const wchar_t* kGameKey = L"SOFTWARE\\Norvane\\Velmora";

std::string Narrow(const std::wstring& text) {
    return plat::WideToUtf8(text);
}

// What the hardware part must be, from the platform's sources directly.
std::string ExpectedHardwareId() {
    // Works the hardware part out again without GetHardwareId, so that the two can be compared. A
    // MAC text such as 00-1A-2B-3C-4D-5E has 17 characters, and anything longer is cut there. With
    // no adapter the hash covers the serial alone.
    std::vector<std::string> macs = plat::GetMacAddresses();
    std::string mac = macs.empty() ? "" : macs.front().substr(0, 17);
    std::string serial;
    GetDiskSerialText(serial);
    std::string hex;
    KoChecksum_SHA1::GetInstance()->MakeStringHex(mac + serial, &hex);
    return hex;
}

// Reads the value straight from the registry, past the code under test. When the key or the value
// is absent it returns a marker text, which shows up readably in a failed comparison.
std::string StoredDeviceIdBytes(uint32_t& type) {
    plat::RegKeyPtr key;
    if (plat::RegOpenKey(plat::Hive::CurrentUser, kGameKey, 0, key) != 0)
        return "<no key>";
    char data[512] = {};
    // Holds the buffer's capacity on the way in and the value's length on the way out. The text is
    // built from that length, so a stored terminator would count as an extra byte and fail the
    // comparison.
    uint32_t size = sizeof data;
    if (key->QueryValue(L"deviceid_h1602965840", &type, data, &size) != 0)
        return "<no value>";
    return std::string(data, size);
}

TEST(DeviceId, HasThePrefixTheHardwareIdAndALowerCaseGuid) {
    std::string id = Narrow(GetDeviceId());
    std::string hardware = ExpectedHardwareId();
    std::smatch parts;
    // The empty alternative in the first group lets an id without a hardware part match too. The
    // length checks further down therefore apply only when there is one.
    ASSERT_TRUE(std::regex_match(id, parts, std::regex("DARAZOD\x02([0-9a-f]{40}|)\x02([0-9a-f-]{36})")))
        << id;
    EXPECT_EQ(parts[1].str(), hardware);
    EXPECT_TRUE(std::regex_match(
        parts[2].str(), std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}")));
    if (!hardware.empty()) {
        // 7 letters, a separator, 40 hash digits, a separator and 36 GUID characters make 85. The
        // separators thus stand at index 7 and at 7 + 1 + 40 = 48.
        EXPECT_EQ(id.size(), 85u);
        EXPECT_EQ(id[7], '\x02');  // the 8th and the 49th character
        EXPECT_EQ(id[48], '\x02');
    }
}

// One machine worked out by hand: MAC text and disk serial (trailing blanks kept, a byte that is
// not UTF-8 read as U+FFFD) joined, and their SHA-1.
TEST(HardwareId, AFixedMacAndSerialGiveAFixedId) {
    velmora::test::WriteSandboxFile("sys/class/net/eth0/type", "1\n");
    velmora::test::WriteSandboxFile("sys/class/net/eth0/address", "00:1a:2b:3c:4d:5e\n");
    velmora::test::WriteSandboxFile("sys/class/net/eth0/device/vendor", "0x8086\n");
    velmora::test::WriteSandboxFile("sys/block/sda/device/serial", "WD-WCC\xB5X1  \n");
    plat::SetDeviceSourceRoot((velmora::test::SandboxDir() / "sys").string());
    // The id is taken into a variable so that the source root can be put back before the check.
    // Later tests in this process would otherwise read the sandbox's adapters and disk.
    const std::wstring hardwareId = GetHardwareId();
    plat::SetDeviceSourceRoot("/sys");
    // sha1("00-1A-2B-3C-4D-5EWD-WCC\xEF\xBF\xBDX1  ")
    EXPECT_EQ(Narrow(hardwareId), "a921b5b580ebfb804099feac39fbe8d81319af35");
}

TEST(DeviceId, IsStoredOnceAsUtf8BytesAndReadBackEveryTime) {
    std::wstring first = GetDeviceId();
    uint32_t type = 0;
    EXPECT_EQ(StoredDeviceIdBytes(type), Narrow(first));  // no terminator
    EXPECT_EQ(type, plat::kRegBinary);
    EXPECT_EQ(GetDeviceId(), first);
    EXPECT_NE(NewDeviceId(), first);  // a new GUID every time
}

TEST(DeviceId, UsesAStoredValueOfAnyReadableFormAndReplacesAnUnreadableOne) {
    // The code stores its id as binary, but a text value under the same name must be accepted as
    // it stands, even without the usual prefix.
    ASSERT_TRUE(RegWriteValueText(L"deviceid_h1602965840", L"typed-as-text", plat::kRegSz, kGameKey));
    EXPECT_EQ(GetDeviceId(), L"typed-as-text");

    plat::RegKeyPtr key;
    ASSERT_EQ(plat::RegOpenKey(plat::Hive::CurrentUser, kGameKey, 0, key), 0);
    // 300 bytes are more than the 256 that RegReadValueText accepts, so this value counts as
    // unreadable. It still fits the 512-byte buffer of StoredDeviceIdBytes, so a value left in
    // place would be seen there.
    std::string overlong(300, 'x');
    ASSERT_EQ(key->SetValue(L"deviceid_h1602965840", plat::kRegBinary, overlong.data(), 300), 0);
    std::wstring replaced = GetDeviceId();
    EXPECT_EQ(replaced.rfind(L"DARAZOD\x02", 0), 0u);
    uint32_t type = 0;
    EXPECT_EQ(StoredDeviceIdBytes(type), Narrow(replaced));
}

TEST(DeviceId, ThreadsCreatingTheFirstIdTogetherAllGetTheStoredOne) {
    constexpr int kThreads = 8;
    std::promise<void> go;
    // A shared future can be copied into each lambda, so one set_value releases all the threads
    // together.
    std::shared_future<void> started = go.get_future().share();
    std::vector<std::future<std::wstring>> ids;
    for (int i = 0; i < kThreads; ++i) {
        // The async policy forces a thread for each call. A deferred call would run only inside
        // get(), one after the other, and there would be no race.
        ids.push_back(std::async(std::launch::async, [started] {
            started.wait();
            return GetDeviceId();
        }));
    }
    go.set_value();
    // A future gives its result only once, so the first one is kept here and the loop starts at 1.
    std::wstring first = ids.front().get();
    for (int i = 1; i < kThreads; ++i)
        EXPECT_EQ(ids[i].get(), first) << "thread " << i;
    uint32_t type = 0;
    EXPECT_EQ(StoredDeviceIdBytes(type), Narrow(first));
}

// Only text closed by a newline counts as a line: "a\nb" gives just "a". The child ends every id
// with a newline, so nothing of its output is lost.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

std::vector<std::string> RunChild(const std::string& arguments) {
    std::string output;
    // Starts as a failure, so a child that never ran cannot pass for one that ended well. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    uint32_t exitCode = 1;
    std::string commandLine = plat::QuoteArgument(DEVICE_ID_CHILD) + " " + arguments;
    EXPECT_TRUE(plat::RunHidden(commandLine, 20000, output, &exitCode)) << commandLine;
    EXPECT_EQ(exitCode, 0u) << commandLine << "\n" << output;
    return Lines(output);
}

TEST(DeviceId, TwoProcessesStartingTogetherStoreAndUseOneId) {
    // The gate file does not exist yet. Each child polls for it every millisecond, so creating it
    // lets both ask for their first id almost at once.
    std::string gate = (velmora::test::SandboxDir() / "go").string();
    auto runAfterGate = [&] { return RunChild("-after " + plat::QuoteArgument(gate)); };
    auto first = std::async(std::launch::async, runAfterGate);
    auto second = std::async(std::launch::async, runAfterGate);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // both children are waiting
    velmora::test::WriteSandboxFile("go", "");
    std::vector<std::string> a = first.get();
    std::vector<std::string> b = second.get();
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(Narrow(GetDeviceId()), a[0]);  // this process reads the same stored id
}

TEST(DeviceId, AProcessThatCannotStoreItsIdKeepsUsingIt) {
    velmora::test::WriteSandboxFile("blocked", "a file where the user hive's folder would be");
    // A path below a regular file can never be created as a folder, whatever rights the user has.
    // Without a store, making a fresh GUID for each call would give two different ids.
    std::string unusable = (velmora::test::SandboxDir() / "blocked" / "config").string();
    std::vector<std::string> ids = RunChild("-unstorable " + plat::QuoteArgument(unusable));
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0].rfind("DARAZOD\x02", 0), 0u);
    EXPECT_EQ(ids[0], ids[1]);
}

TEST(DeviceId, ALockLeftBehindByAnEndedProcessDelaysTheFirstIdOnlyBriefly) {
    // The lock is a folder in the temp folder. Creating it here without an owner imitates a
    // process that ended while holding it, and the assertion also proves that no lock was there
    // before.
    std::string lock = plat::GetTempFolder() + DeviceIdCreationLock::kLockName;
    ASSERT_TRUE(plat::CreateDirectory(lock));

    auto start = std::chrono::steady_clock::now();
    std::wstring id = GetDeviceId();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(id.rfind(L"DARAZOD\x02", 0), 0u);
    EXPECT_FALSE(plat::PathExists(lock)) << "the lock is taken over and released";
}

TEST(CampaignId, IsGclidAndTheStoredTextOrPcWhenNoneOrEmpty) {
    EXPECT_EQ(GetGclidText(), L"");
    EXPECT_EQ(GetGclidOrPc(), L"pc");
    // The expected literals are split after \x02 because a hex escape takes in all hex digits that
    // follow: written in one piece, "\x02cmp42" would begin with the single character \x02c.
    struct Case {
        std::wstring stored;
        std::wstring expected;
    } cases[] = {
        {L"", L"pc"},
        {L"cmp42",
         L"gclid\x02"
         L"cmp42"},
        {L"a&b=c%",
         L"gclid\x02"
         L"a&b=c%"},
    };
    for (const Case& c : cases) {
        // Each round overwrites the same value. The last case shows that &, = and % come back
        // unescaped.
        ASSERT_TRUE(RegWriteValueText(L"gclidshort", c.stored, plat::kRegSz, kGameKey));
        EXPECT_EQ(GetGclidOrPc(), c.expected) << Narrow(c.stored);
    }
}

}  // namespace
