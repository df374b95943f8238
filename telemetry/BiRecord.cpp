/*
 * Joins an event and its surroundings into one text whose fields are known by position alone, so
 * an empty field still keeps its place. A missing id file or campaign gives an empty text or a
 * default and does not stop the record.
 */
#include "telemetry/BiRecord.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/base/Text.h"
#include "telemetry/DeviceId.h"

// The time is read last, after a first creation of the device id that may take a moment.
std::wstring BuildBiRecord(const std::wstring& eventName, const std::wstring& parameter) {
    std::wstring biId = ReadBiIdFile();
    std::wstring campaign = GetGclidOrPc();
    std::wstring deviceId = GetDeviceId();
    std::wstring time = GetBiTimeText();
    // The order is the record's format. With too few entries this would still compile and leave
    // empty fields at the end.
    const std::array<std::wstring, kBiFieldCount> fields = {
        time, deviceId, L"9239814763", L"0", L"0", L"pc", campaign, L"0x0",    L"network",
        L"0", L"1000",  L"v1.8",       L"",  L"",  L"",   biId,     eventName, parameter,
    };
    std::wstring record;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            record += kBiFieldSeparator;
        record += fields[i];
    }
    return record;
}

std::wstring GetBiTimeText() {
    plat::LocalTime now = plat::GetLocalTime();
    char text[32] = {};
    int length = std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", now.year, now.month,
                               now.day, now.hour, now.minute, now.second);
    // snprintf returns the length the whole text needs, so 32 or more means it was cut; the usual
    // text has 19 characters.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof text)
        return L"";
    return plat::Utf8ToWide(text);
}

std::wstring ReadBiIdFile() {
    FILE* file = plat::OpenFile(kBiIdFileName, "rb");
    if (file == nullptr)
        return L"";
    std::string content;
    char block[4096];
    size_t count = 0;
    while ((count = std::fread(block, 1, sizeof block, file)) > 0)
        content.append(block, count);
    // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must
    // be asked before the file is closed.
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
        return L"";
    // Without a NUL, find returns npos, the largest size_t, and min keeps the full size.
    content.resize(std::min(content.size(), content.find('\0')));
    return plat::Utf8ToWide(content);
}

std::wstring GetGclidOrPc() {
    std::wstring campaign = GetGclidText();
    return campaign.empty() ? L"pc" : campaign;
}
