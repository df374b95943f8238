// The fixed tables and small rules of the procedures: result messages, record order, the checks
// on server texts and the version file.
#include <gtest/gtest.h>

#include <string>

#include "Procedure/ProcedureMessages.h"
#include "Procedure/ProcedureRepair.h"
#include "Procedure/ProcedureTypes.h"
#include "Procedure/ResultMessages.h"
#include "Procedure/ServerNames.h"
#include "Procedure/VersionFile.h"
#include "tests/support/Sandbox.h"

namespace {

TEST(ResultMessages, EveryWorkerTableMapsItsResults) {
    struct Row {
        int type;
        int result;
        plat::UINT message;
    };
    const Row rows[] = {
        {PROC_SELF_PATCH, REPAIR_ERR_DOWN_VERSION, 0x492D},
        {PROC_SELF_PATCH, REPAIR_ERR_REPLACE_GAMEINFO, 0x4934},
        {PROC_SELF_PATCH, REPAIR_NO_NEED, 0x4935},
        {PROC_SELF_PATCH, REPAIR_DONE, 0x4936},
        {PROC_GAME_REPAIR, REPAIR_ERR_DOWN_VERSION, 0x4949},
        {PROC_GAME_REPAIR, REPAIR_ERR_CMP_GAMEINFO, 0x494C},
        {PROC_GAME_REPAIR, REPAIR_NO_NEED, 0x4951},
        {PROC_GAME_REPAIR, REPAIR_DONE, 0x4952},
        {PROC_GAME_PATCH, PATCH_ERR_CHECK_GAMEINFO, 0x493E},
        {PROC_GAME_PATCH, PATCH_ERR_DOWNLOAD, 0x4940},
        {PROC_GAME_PATCH, PATCH_ERR_PARSE_PATCH_LIST, 0x4940},  // shares the message of 10
        {PROC_GAME_PATCH, PATCH_ERR_CLIENT_VERSION, 0x4942},
        {PROC_GAME_PATCH, PATCH_DONE, 0x4947},
        {PROC_GAME_INSTALL, INSTALL_DONE, 0x495A},
        {PROC_GAME_INSTALL, INSTALL_ERR_DOWN_VERSION, 0x495B},
        {PROC_GAME_INSTALL, INSTALL_ERR_PACKAGE_INFO, 0x4960},
        {PROC_GAME_INSTALL, INSTALL_ERR_DOWN_PACKAGE, 0x4958},  // out of line with the others
        {PROC_GAME_INSTALL, INSTALL_ERR_UNPACK, 0x4961},
        // Results outside a worker's table send nothing.
        {PROC_GAME_INSTALL, 0, 0},
        {PROC_GAME_INSTALL, 10, 0},
        {PROC_GAME_PATCH, 7, 0},
        {PROC_GAME_PATCH, 18, 0},
        {PROC_SELF_PATCH, 5, 0},
        {PROC_GAME_REPAIR, 16, 0},
        {4, REPAIR_DONE, 0},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ResultMessageOf(row.type, row.result), row.message)
            << "type " << row.type << " result " << row.result;
    }
}

TEST(RepairFileRecordGreater, OrdersPathsByUnsignedBytesLongerLast) {
    struct Row {
        const char* a;
        const char* b;
        bool aGreater;
    };
    const Row rows[] = {
        {"b", "a", true},
        {"a", "b", false},
        {"a", "a", false},
        {"ab", "a", true},  // the longer path with the shorter as prefix is greater
        {"a", "ab", false},
        {"a", "B", true},             // letter case counts: 'a' (0x61) > 'B' (0x42)
        {"\xE4\xB8\xAD", "z", true},  // bytes compare unsigned
        {"data\\x", "data\\X", true},
    };
    for (const Row& row : rows) {
        RepairFileRecord a;
        a.path = row.a;
        RepairFileRecord b;
        b.path = row.b;
        EXPECT_EQ(RepairFileRecordGreater(a, b), row.aGreater) << row.a << " vs " << row.b;
    }
}

TEST(ServerNames, VersionsAndPackageNamesMustStayInsideTheirFolder) {
    struct Row {
        const char* text;
        bool namePart;
        bool plainFileName;
    };
    const Row rows[] = {
        {"1.0.2", true, true},     {"", true, false},     {"patch_1.zip", true, true},
        {"..", true, false},       {".", true, false},    {"..\\..\\evil", false, false},
        {"../evil", false, false}, {"a/b", false, false}, {"C:evil", false, false},
        {"\\abs", false, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(IsNamePart(row.text), row.namePart) << row.text;
        EXPECT_EQ(IsPlainFileName(row.text), row.plainFileName) << row.text;
    }
    EXPECT_FALSE(IsNamePart(std::string("1.0\0x", 5)));
}

TEST(ReadVersionFile, ReadsUpTo63BytesWithoutBlanks) {
    struct Row {
        std::string content;
        bool ok;
        const char* version;
    };
    const Row rows[] = {
        {"1.2.3\r\n  ", true, "1.2.3"},
        {" 1.0 .2\t\r\n", true, "1.0.2"},  // blanks inside the text go too
        {"", true, ""},
        {std::string(63, '7'), true, "777777777777777777777777777777777777777777777777777777777777777"},
        {std::string(64, '7'), false, ""},
        {std::string("4.5\0garbage", 11), true, "4.5"},  // up to the first NUL
    };
    int index = 0;
    for (const Row& row : rows) {
        const std::string name = "version" + std::to_string(index++);
        velmora::test::WriteSandboxFile("work/" + name, row.content);
        std::string version;
        EXPECT_EQ(ReadVersionFile(name, version), row.ok) << name;
        if (row.ok) {
            EXPECT_EQ(version, row.version) << name;
        }
    }
    std::string version;
    EXPECT_FALSE(ReadVersionFile("missing", version));
}

}  // namespace
