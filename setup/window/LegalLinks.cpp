/*
 * Builds both addresses anew on each call by joining the base setting and a page path that starts
 * with a slash, so the setting should end without one.
 */
#include "setup/window/LegalLinks.h"

#include "platform/base/Text.h"
#include "telemetry/BuildSettings.h"

namespace {

std::wstring LegalPage(const char* path) {
    return plat::Utf8ToWide(GetBuildSetting(BuildSetting::LegalPagesBaseUrl) + path);
}

}  // namespace

std::wstring AgreementPageUrl() {
    return LegalPage("/legaldoc/9283746501928/en/agreement.html");
}

std::wstring PrivacyPageUrl() {
    return LegalPage("/legaldoc/9283746501928/en/privacy.html");
}
