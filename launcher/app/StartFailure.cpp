#include "launcher/app/StartFailure.h"

#include "platform/base/Text.h"

namespace {

// About as many characters as the box's text area shows on two lines.
constexpr size_t kLongestFolderShown = 70;
constexpr size_t kFolderTailShown = 40;

// The folder as the box shows it: shortened in its middle when long.
std::wstring FolderShown(const std::string& folder) {
    const std::wstring text = plat::Utf8ToWide(folder);
    if (text.size() <= kLongestFolderShown) {
        return text;
    }
    const size_t head = kLongestFolderShown - kFolderTailShown - 1;
    return text.substr(0, head) + L"\u2026" + text.substr(text.size() - kFolderTailShown);
}

}  // namespace

std::wstring FolderNotWritableText(const std::string& folder) {
    return L"The launcher folder cannot be written:\r\n" + FolderShown(folder) +
           L"\r\nThe launcher cannot start.";
}

std::wstring AlreadyRunningText(const std::string& folder) {
    return L"The launcher already runs from this folder:\r\n" + FolderShown(folder);
}

std::wstring NotEndedText(const std::string& folder, uint32_t seconds) {
    return L"The earlier launcher has not ended in " + std::to_wstring(seconds) + L" seconds:\r\n" +
           FolderShown(folder) + L"\r\nStart it again in a moment.";
}
