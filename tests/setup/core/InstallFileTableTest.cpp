// The file table: which paths may be joined to the install folder, whole and partial records,
// empty, missing and hostile tables.
#include "setup/core/InstallFileTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/setup/support/SetupTestSupport.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Checks the way from raw table bytes to usable records in three layers. IsSafeTablePath judges
// single texts, first as a string and then out of a record's fixed buffer; it refuses a `..` step
// even in `Launcher/../x`, which would still end inside the folder. AppendInstallRecords gets
// bytes directly, from PackRecord or from a separate packer, to pin the record layout.
// ReadInstallTable is reached through a payload's finder, where one bad path refuses the whole
// table.
TEST(InstallFileTableTest, OnlyPathsThatStayBelowTheFolderPass) {
    struct Case {
        std::string path;
        bool safe;
    };
    const Case cases[] = {
        {"Launcher\\Launcher.exe", true},
        {"Launcher\\locales\\en-US.pak", true},
        {"Launcher/swiftshader/libEGL.dll", true},
        {"Launcher\\.\\x", true},
        {"Launcher\\..x\\y..", true},  // dots inside a name are no step up
        {std::string(259, 'a'), true},
        {"", false},
        {"..", false},
        {"Launcher\\..\\..\\x", false},
        {"Launcher/../x", false},
        {"Launcher\\..", false},
        {"\\Windows\\x", false},
        {"/etc/passwd", false},
        {"C:\\x", false},
        {"C:x", false},
        {"Launcher\\file:stream", false},
        {std::string(260, 'a'), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeTablePath(c.path), c.safe) << "'" << c.path << "'";
        if (c.path.size() < kInstallPathBytes) {
            InstallFileRecord record;
            // The copy adds no terminator, so the rest of the record's path bytes must already be
            // zero for the text to end where the case does. The size check above keeps out a path
            // that would leave no room for that zero.
            std::copy(c.path.begin(), c.path.end(), record.relativePath);
            EXPECT_EQ(IsSafeTablePath(record.relativePath), c.safe) << "record '" << c.path << "'";
        }
    }
}

TEST(InstallFileTableTest, RecordsAreReadWholeAndAPartialTailIsIgnored) {
    const std::string table =
        PackRecord(189, "Launcher\\GameInfo.ini") + PackRecord(0x100BE, "Launcher\\Launcher.exe");
    struct Case {
        const char* name;
        std::string bytes;
        size_t count;
    };
    // A record takes 264 bytes, 4 for the id and 260 for the path. Two make 528, so 628 bytes
    // still hold two with 100 left over, and 263 bytes fall one short of the first.
    const Case cases[] = {
        {"two records", table, 2},
        {"a partial third", table + std::string(100, 'x'), 2},
        {"only a partial one", std::string(263, 'y'), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<InstallFileRecord> records(1);  // appended to, not replaced
        ASSERT_TRUE(AppendInstallRecords(c.bytes.data(), c.bytes.size(), records));
        ASSERT_EQ(records.size(), 1 + c.count);
        if (c.count == 2) {
            EXPECT_EQ(RecordPath(records[1]), "Launcher\\GameInfo.ini");
            // The id is kept in full and only the resource name drops its upper half: 0x100BE &
            // 0xFFFF = 0xBE = 190.
            EXPECT_EQ(records[2].resourceId, 0x100BEu);
            EXPECT_EQ(RecordResourceName(records[2]), 190u);  // the low 16 bits name the resource
        }
    }
}

TEST(InstallFileTableTest, ATablePackedByPythonReadsBack) {
    // An independent writer of the records: little-endian id, then the path padded to 260 bytes.
    const fs::path table = SandboxDir() / "table.bin";
    // Four backslashes here reach the shell as two and Python as one. Python keeps that one
    // because `\G`, `\l` and `\z` are no escapes of its own; a name starting with `n` or `t` would
    // become a control character instead.
    const std::string command =
        "python3 -c \"import struct,sys; open(sys.argv[1],'wb').write("
        "struct.pack('<I260s',189,'Launcher\\\\GameInfo.ini'.encode())+"
        "struct.pack('<I260s',0x200BE,'Launcher\\\\locales\\\\zh-CN.pak'.encode()))\" " +
        table.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string bytes = ReadWholeFile(table);
    ASSERT_EQ(bytes.size(), 2 * kInstallRecordSize);
    std::vector<InstallFileRecord> records;
    ASSERT_TRUE(AppendInstallRecords(bytes.data(), bytes.size(), records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].resourceId, 189u);
    EXPECT_EQ(RecordPath(records[0]), "Launcher\\GameInfo.ini");
    EXPECT_EQ(RecordResourceName(records[1]), 190u);
    EXPECT_EQ(RecordPath(records[1]), "Launcher\\locales\\zh-CN.pak");
}

TEST(InstallFileTableTest, EmptyMissingAndHostileTables) {
    // Keeps the 4 id bytes and fills all 260 path bytes, so no zero ends the path inside the
    // record.
    std::string unterminated = PackRecord(190, "");
    std::fill(unterminated.begin() + 4, unterminated.end(), 'a');
    struct Case {
        const char* name;
        bool missing;
        std::string bytes;
        bool read;
    };
    const Case cases[] = {
        {"empty", false, "", true},
        {"missing", true, "", false},
        {"a step out", false, PackRecord(189, "Launcher\\a") + PackRecord(190, "Launcher\\..\\..\\x"), false},
        {"absolute", false, PackRecord(189, "/tmp/x"), false},
        {"drive", false, PackRecord(189, "D:\\x"), false},
        {"no terminator", false, unterminated, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestPayload payload;
        payload.SetTableBytes(c.bytes);
        // A table of no bytes is a valid one with no records, while a table that cannot be found
        // is a failure; both leave the list empty, so only the result tells them apart.
        if (c.missing) {
            payload.DropTable();
        }
        std::vector<InstallFileRecord> records;
        EXPECT_EQ(ReadInstallTable(records, payload.Finder()), c.read);
        EXPECT_TRUE(records.empty());  // nothing of a hostile table is taken
    }
}

}  // namespace
}  // namespace velmora::test
