#pragma once
// The two short threads the installer window starts when it opens: one stores the campaign id
// found in the installer's own file name ("setup.a.b.c.<id>.exe": the fifth dot-separated part
// when there are more than five), one sends the install-start event. Any thread.
#include <cstdint>
#include <string>
#include <vector>

// Appends the non-empty parts of `text` between separators; returns their number.
size_t SplitString(const std::wstring& text, const std::wstring& separator, std::vector<std::wstring>& parts);

// The campaign id in a file name, or empty when it has five parts or fewer.
std::wstring CampaignIdOfFileName(const std::wstring& fileName);
// The id with every character other than ASCII letters, digits, '-', '_' and '~' percent-encoded
// (as UTF-8 bytes): records are posted unencoded, so a '&' or '=' must not reach them as such.
std::wstring EncodeCampaignId(const std::wstring& campaignId);

// Stores the encoded campaign id of `fileName` as "gclidshort" (REG_SZ) under the game's user
// key; a name without one leaves any earlier value as it is.
void SaveGclidFromFileName(const std::wstring& fileName);
// The threads' bodies; both give 1.
uint32_t SaveGclidThreadProc();
uint32_t SendInstallStartThreadProc();
