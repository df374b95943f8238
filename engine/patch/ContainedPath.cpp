/*
 * Judges the path by its text alone, first by single characters and then component by component,
 * without touching the disk.
 */
#include "engine/patch/ContainedPath.h"

bool IsContainedPath(std::string_view relativePath) {
    if (relativePath.empty() || relativePath.front() == '\\' || relativePath.front() == '/') {
        return false;
    }
    if (relativePath.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos) {
        return false;
    }
    size_t start = 0;
    while (start <= relativePath.size()) {
        size_t end = relativePath.find_first_of("\\/", start);
        if (end == std::string_view::npos) {
            end = relativePath.size();
        }
        // Only a whole component counts: `a\..\b` is refused, `a..b` passes.
        if (relativePath.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}
