#include "launcher/app/StartFailure.h"

#include "platform/base/Text.h"

namespace {

// About as many characters as the box's text area shows on two lines.
constexpr size_t kLongestFolderShown = 70;
constexpr size_t kFolderTailShown = 40;

std::wstring ShortenedInItsMiddle(const std::wstring& text) {
    if (text.size() <= kLongestFolderShown) {
        return text;
    }
    const size_t head = kLongestFolderShown - kFolderTailShown - 1;
    return text.substr(0, head) + L"\u2026" + text.substr(text.size() - kFolderTailShown);
}

}  // namespace

std::wstring FolderNotWritableText(const std::string& folder) {
    return L"The launcher folder cannot be written:\r\n" + ShortenedInItsMiddle(plat::Utf8ToWide(folder)) +
           L"\r\nThe launcher cannot start.";
}
