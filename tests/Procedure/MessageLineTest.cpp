// The driver's printed form of the messages it receives: numbers, texts and counts records.
#include <gtest/gtest.h>

#include <string>

#include "Procedure/ProcedureMessages.h"
#include "engine/patch/PatchMessages.h"
#include "tools/procedure-run/MessageLine.h"

namespace {

// The id decides how each parameter is printed: as a number, as quoted text behind a pointer, or
// as a record in braces. A text parameter of 0 prints as null without quotes, as the
// WM_PROC_CUR_VERSION row shows, while the same 0 in WM_PROC_PATCH_DONE stays a number.
TEST(FormatMessageLine, PrintsTextsWhereTheMessageCarriesThem) {
    const char version[] = "3.0";
    const char total[] = "1024.000000";
    const char path[] = "client\\data\\a b.dat";
    // Four different values, so that two swapped fields would show in the printed {7,2,3,1}.
    const PatchPhaseCounts counts{7, 2, 3, 1};
    struct Row {
        plat::UINT id;
        plat::WPARAM wParam;
        plat::LPARAM lParam;
        const char* line;
    };
    const Row rows[] = {
        {WM_PROC_NEW_VERSION, reinterpret_cast<plat::WPARAM>(version), 0, "0x4927 \"3.0\" 0"},
        {WM_PROC_REPAIR_FILE_NAME, reinterpret_cast<plat::WPARAM>(path), 0,
         "0x492B \"client\\data\\a b.dat\" 0"},
        {WM_PROC_INSTALL_TOTAL, 0, reinterpret_cast<plat::LPARAM>(total), "0x4954 0 \"1024.000000\""},
        {WM_PATCH_PHASE_TOTALS, 0, reinterpret_cast<plat::LPARAM>(&counts), "0x4509 0 {7,2,3,1}"},
        {WM_PROC_REPAIR_FILE_STEP, 4, 12, "0x492A 4 12"},
        {WM_PROC_CUR_VERSION, 0, 0, "0x4928 null 0"},
        {WM_PROC_PATCH_DONE, 0, 0, "0x4947 0 0"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FormatMessageLine(row.id, row.wParam, row.lParam), row.line);
    }
}

}  // namespace
