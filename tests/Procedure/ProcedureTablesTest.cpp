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
    // Every row of the three tables, by value, with the message numbers as the main window knows them.
    const Row rows[] = {
        // The self patch and the repair share their results 6 to 15.
        {PROC_SELF_PATCH, 6, 0x492D},
        {PROC_GAME_REPAIR, 6, 0x4949},
        {PROC_SELF_PATCH, 7, 0x492E},
        {PROC_GAME_REPAIR, 7, 0x494A},
        {PROC_SELF_PATCH, 8, 0x492F},
        {PROC_GAME_REPAIR, 8, 0x494B},
        {PROC_SELF_PATCH, 9, 0x4930},
        {PROC_GAME_REPAIR, 9, 0x494C},
        {PROC_SELF_PATCH, 10, 0x4931},
        {PROC_GAME_REPAIR, 10, 0x494D},
        {PROC_SELF_PATCH, 11, 0x4932},
        {PROC_GAME_REPAIR, 11, 0x494E},
        {PROC_SELF_PATCH, 12, 0x4933},
        {PROC_GAME_REPAIR, 12, 0x494F},
        {PROC_SELF_PATCH, 13, 0x4934},
        {PROC_GAME_REPAIR, 13, 0x4950},
        {PROC_SELF_PATCH, 14, 0x4935},
        {PROC_GAME_REPAIR, 14, 0x4951},
        {PROC_SELF_PATCH, 15, 0x4936},
        {PROC_GAME_REPAIR, 15, 0x4952},
        // The game patch: 10 and 11 share one message.
        {PROC_GAME_PATCH, 8, 0x493E},
        {PROC_GAME_PATCH, 9, 0x493F},
        {PROC_GAME_PATCH, 10, 0x4940},
        {PROC_GAME_PATCH, 11, 0x4940},
        {PROC_GAME_PATCH, 12, 0x4942},
        {PROC_GAME_PATCH, 13, 0x4943},
        {PROC_GAME_PATCH, 14, 0x4944},
        {PROC_GAME_PATCH, 15, 0x4945},
        {PROC_GAME_PATCH, 16, 0x4946},
        {PROC_GAME_PATCH, 17, 0x4947},
        // The game install: 8 is out of line with the others.
        {PROC_GAME_INSTALL, 1, 0x495A},
        {PROC_GAME_INSTALL, 2, 0x495B},
        {PROC_GAME_INSTALL, 3, 0x495C},
        {PROC_GAME_INSTALL, 4, 0x495D},
        {PROC_GAME_INSTALL, 5, 0x495E},
        {PROC_GAME_INSTALL, 6, 0x495F},
        {PROC_GAME_INSTALL, 7, 0x4960},
        {PROC_GAME_INSTALL, 8, 0x4958},
        {PROC_GAME_INSTALL, 9, 0x4961},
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
