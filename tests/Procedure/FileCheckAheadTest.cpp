// The repair's check of local files against their records, as the file loop receives it from the
// helpers that run ahead of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Procedure/FileCheckAhead.h"
#include "engine/core/KoChecksum_CRC.h"
#include "tests/Procedure/ProcedureTestSupport.h"

namespace {

RepairFileRecord Record(const std::string& path, int size, const std::string& content) {
    RepairFileRecord record;
    record.path = path;
    record.size = size;
    if (!content.empty()) {
        KoChecksum_CRC::GetInstance()->MakeStringHex(content, &record.crc);
    }
    return record;
}

TEST(FileCheckAhead, AnswersEveryRecordInTheLoopsOrder) {
    velmora::test::WriteWorkFile("root/a.bin", "alpha");
    velmora::test::WriteWorkFile("root/sub/c.bin", "gamma");
    velmora::test::WriteWorkFile("root/empty.cfg", "");
    struct Row {
        RepairFileRecord record;
        bool correct;
    };
    const std::vector<Row> rows = {
        {Record("a.bin", 5, "alpha"), true},
        {Record("a.bin", 4, "alph"), false},  // wrong size
        {Record("sub\\c.bin", 5, "gamma"), true},
        {Record("sub\\c.bin", 5, "GAMMA"), false},  // same size, other CRC; listed twice, checked in the loop
        {Record("empty.cfg", 0, ""), true},         // size 0 needs no digest
        {Record("missing.cfg", 0, ""), false},      // a missing file has no size
        {Record("gone.bin", 3, "abc"), false},
    };
    std::vector<RepairFileRecord> records;
    for (const Row& row : rows) {
        records.push_back(row.record);
    }
    const std::string root = "root\\";
    FileCheckAhead checks(records, root);
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(checks.IsCorrect(i), rows[i].correct) << i << " " << rows[i].record.path;
    }
}

TEST(FileCheckAhead, APathListedTwiceSeesTheEarlierFetch) {
    velmora::test::WriteWorkFile("root/a.bin", "old!!");
    const std::vector<RepairFileRecord> records = {Record("a.bin", 5, "alpha"), Record("a.bin", 5, "alpha")};
    const std::string root = "root\\";
    FileCheckAhead checks(records, root);
    EXPECT_FALSE(checks.IsCorrect(0));
    velmora::test::WriteWorkFile("root/a.bin", "alpha");  // what the loop's fetch does
    EXPECT_TRUE(checks.IsCorrect(1));
}

}  // namespace
