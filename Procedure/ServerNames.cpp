/*
 * Tests server texts character by character, without touching the disk.
 */
#include "Procedure/ServerNames.h"

bool IsNamePart(std::string_view text) {
    // The explicit length 4 keeps the NUL in the searched set; a plain literal would end before
    // it.
    return text.find_first_of(std::string_view("\\/:\0", 4)) == std::string_view::npos;
}

bool IsPlainFileName(std::string_view text) {
    return !text.empty() && text != "." && text != ".." && IsNamePart(text);
}
