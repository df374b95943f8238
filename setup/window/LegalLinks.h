#pragma once
// The addresses of the agreement and privacy pages that the installer's links open: the build
// setting LegalPagesBaseUrl followed by each page's path. Any thread.
#include <string>

std::wstring AgreementPageUrl();
std::wstring PrivacyPageUrl();
