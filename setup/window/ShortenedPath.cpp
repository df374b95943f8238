/*
 * Shortens a path around its middle and searches for the longest form that a caller's test
 * accepts.
 */
#include "setup/window/ShortenedPath.h"

namespace {
constexpr wchar_t kEllipsis[] = L"…";
}  // namespace

std::wstring ShortenInMiddle(const std::wstring& path, size_t keep) {
    if (path.size() <= keep) {
        return path;
    }
    // With `keep` 5 the head is 2 and the tail 3, so C:\a\file.txt becomes C:…txt.
    const size_t head = keep / 2;
    const size_t tail = keep - head;
    return path.substr(0, head) + kEllipsis + path.substr(path.size() - tail);
}

std::wstring LongestFittingForm(const std::wstring& path,
                                const std::function<bool(const std::wstring&)>& fits) {
    if (fits(path)) {
        return path;
    }
    // The most characters kept with the form still fitting: at least `low`, fewer than `high`.
    size_t low = 0;
    size_t high = path.size();
    // Halving keeps the bounds true: for 10 characters of which 6 fit, it tries 5, 7 and 6.
    while (high - low > 1) {
        const size_t middle = low + (high - low) / 2;
        if (fits(ShortenInMiddle(path, middle))) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return ShortenInMiddle(path, low);
}
