/*
 * Turns INI text into a read-only index with two hash tables, one for section names and one for
 * keys within a section. Reading decodes the text to UTF-8, stores it, then makes one pass that
 * records names and values as offsets into it, and a second step that fills the tables. Lookups
 * trim the names they are given, find the section first and then probe for the key with the
 * section's number as part of the hash. Offsets rather than views are stored because they stay
 * right when the index and its text are moved.
 */
#include "platform/base/ProfileIndex.h"

#include <algorithm>

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/Files.h"
#include "platform/base/Text.h"
#include "platform/base/internal/PathErrors.h"

namespace plat {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\v\f";

// What is left stays a view into `text`, even when empty: the index keeps offsets into its text.
std::string_view Trim(std::string_view text) {
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return text.substr(0, 0);
    }
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string_view StripQuotes(std::string_view value) {
    // Both ends must carry the same quote, and only one pair is removed.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// FNV-1a over the ASCII-lowered name, mixed with a seed (the section of a key).
uint64_t HashName(std::string_view name, uint64_t seed) {
    // The seed makes equal key names in different sections start from different hashes, so common
    // names do not pile up in one chain of slots.
    uint64_t hash = 1469598103934665603ull ^ (seed * 0x9E3779B97F4A7C15ull);
    for (char c : name) {
        hash = (hash ^ static_cast<unsigned char>(Lower(c))) * 1099511628211ull;
    }
    return hash;
}

// A table of at least twice as many slots as entries, a power of two.
size_t TableSize(size_t entries) {
    // A power of two lets a mask replace the modulo. At most half the slots are filled, so each
    // probe meets a free slot and ends: 8 entries take 16 slots, 9 take 32.
    size_t size = 16;
    while (size < entries * 2) {
        size *= 2;
    }
    return size;
}

bool ReadWhole(const std::string& path, std::string& text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is an ordinary case and leaves the last error untouched.
        if (errno != ENOENT && errno != ENOTDIR) {
            detail::SetPathError(errno, path);
        }
        return false;
    }
    struct stat st {};
    // The size is only a hint to avoid regrowing; the loop below reads until the end of the file
    // whatever it says.
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        text.reserve(static_cast<size_t>(st.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            detail::SetPathError(errno, path);
            close(fd);
            return false;
        }
        if (n == 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return true;
}

}  // namespace

ProfileIndex ProfileIndex::Read(const std::string& fileName) {
    return ReadNative(ToNativePath(fileName));
}

ProfileIndex ProfileIndex::ReadNative(const std::string& nativePath) {
    std::string text;
    if (!ReadWhole(nativePath, text)) {
        // A read that fails midway may have left part of the file here, and half a file must not
        // be indexed.
        text.clear();
    }
    return FromText(std::move(text));
}

ProfileIndex ProfileIndex::FromText(std::string text) {
    ProfileIndex index;
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') {
        text = WideToUtf8(Utf16LeToWide(std::string_view(text).substr(2)));
    } else if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    }
    // Spans hold 32-bit offsets, so the limit applies to the decoded text they point into, not to
    // the bytes read.
    if (text.size() > UINT32_MAX) {
        text.clear();  // far beyond any file the callers accept
    }
    // The text must be in its final place before Build, which measures offsets from the start of
    // text_.
    index.text_ = std::move(text);
    index.Build();
    return index;
}

void ProfileIndex::Build() {
    const std::string_view all(text_);
    const auto spanOf = [&all](std::string_view part) {
        // The part must be a view into text_, since its offset is the distance between the two
        // pointers.
        return Span{static_cast<uint32_t>(part.data() - all.data()), static_cast<uint32_t>(part.size())};
    };
    // A key to each "=" in a usual file: reserved at once, the index never holds two copies of its keys.
    keys_.reserve(static_cast<size_t>(std::count(all.begin(), all.end(), '=')) + 1);
    bool inSection = false;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string_view::npos) {
            end = all.size();
        }
        const std::string_view line = Trim(all.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == ';') {
            continue;
        }
        if (line.front() == '[') {
            const size_t close = line.find(']');
            sections_.push_back(
                spanOf(Trim(line.substr(1, close == std::string_view::npos ? line.npos : close - 1))));
            inSection = true;
            continue;
        }
        if (!inSection) {
            continue;  // keys before any section belong to none
        }
        const size_t equals = line.find('=');
        Key key;
        // inSection guarantees at least one section here, so the subtraction cannot wrap.
        key.section = static_cast<uint32_t>(sections_.size() - 1);
        if (equals == std::string_view::npos) {
            key.name = spanOf(line);
            key.value = Span{key.name.offset, 0};
        } else {
            key.name = spanOf(Trim(line.substr(0, equals)));
            const std::string_view value = StripQuotes(Trim(line.substr(equals + 1)));
            // An empty value is a span of length zero, so a lookup returns an empty view, which
            // differs from the nullopt of a missing key.
            key.value = value.empty() ? Span{key.name.offset, 0} : spanOf(value);
        }
        keys_.push_back(key);
    }

    // Sections: the first of each name; keys: the first of each name in those sections only.
    sectionTable_.assign(TableSize(sections_.size()), 0);
    // Marks the sections that own their name. Keys of a repeated section stay in keys_ but are
    // kept out of the key table.
    std::vector<bool> counts(sections_.size(), false);
    for (uint32_t i = 0; i < sections_.size(); ++i) {
        const std::string_view name = View(sections_[i]);
        const size_t mask = sectionTable_.size() - 1;
        size_t slot = HashName(name, 0) & mask;
        // Stops at a free slot or at an equal name. Only a free slot is filled, so the earliest
        // section keeps the name.
        while (sectionTable_[slot] != 0 &&
               !EqualsIgnoreCaseAscii(View(sections_[sectionTable_[slot] - 1]), name)) {
            slot = (slot + 1) & mask;
        }
        if (sectionTable_[slot] == 0) {
            sectionTable_[slot] = i + 1;
            counts[i] = true;
        }
    }
    keyTable_.assign(TableSize(keys_.size()), 0);
    for (uint32_t i = 0; i < keys_.size(); ++i) {
        const Key& key = keys_[i];
        if (!counts[key.section]) {
            continue;
        }
        const std::string_view name = View(key.name);
        const size_t mask = keyTable_.size() - 1;
        size_t slot = HashName(name, key.section + 1) & mask;
        while (keyTable_[slot] != 0) {
            const Key& other = keys_[keyTable_[slot] - 1];
            // The section is compared too, because keys of different sections share one table and
            // may meet in a chain.
            if (other.section == key.section && EqualsIgnoreCaseAscii(View(other.name), name)) {
                break;
            }
            slot = (slot + 1) & mask;
        }
        if (keyTable_[slot] == 0) {
            keyTable_[slot] = i + 1;
        }
    }
}

std::optional<uint32_t> ProfileIndex::FindSection(std::string_view name) const {
    name = Trim(name);
    const size_t mask = sectionTable_.size() - 1;
    for (size_t slot = HashName(name, 0) & mask; sectionTable_[slot] != 0; slot = (slot + 1) & mask) {
        // Different names can share a slot, so the stored name decides, not the hash.
        if (EqualsIgnoreCaseAscii(View(sections_[sectionTable_[slot] - 1]), name)) {
            return sectionTable_[slot] - 1;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> ProfileIndex::Value(std::string_view section, std::string_view key) const {
    const std::optional<uint32_t> found = FindSection(section);
    if (!found) {
        return std::nullopt;
    }
    key = Trim(key);
    const size_t mask = keyTable_.size() - 1;
    // The seed must be the one Build used, section number plus one, or the probe would start in
    // the wrong place.
    for (size_t slot = HashName(key, *found + 1) & mask; keyTable_[slot] != 0; slot = (slot + 1) & mask) {
        const Key& candidate = keys_[keyTable_[slot] - 1];
        if (candidate.section == *found && EqualsIgnoreCaseAscii(View(candidate.name), key)) {
            return View(candidate.value);
        }
    }
    return std::nullopt;
}

std::string ProfileIndex::Text(std::string_view section, std::string_view key, std::string_view defaultValue,
                               uint32_t size) const {
    // Without this check size - 1 would wrap round and cut nothing.
    if (size == 0) {
        return std::string();
    }
    std::string_view text;
    if (const std::optional<std::string_view> value = Value(section, key)) {
        text = *value;
    } else {
        text = defaultValue;
        // Only the default is trimmed here; a stored value was trimmed when indexed, and blanks
        // inside its quotes are kept.
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
            text.remove_suffix(1);
        }
    }
    // Leaves room for a terminator: "hello" with size 4 gives "hel".
    return std::string(text.substr(0, size - 1));
}

uint32_t ProfileIndex::Int(std::string_view section, std::string_view key, int32_t defaultValue) const {
    const std::optional<std::string_view> value = Value(section, key);
    // A missing key is passed on as an empty value, so both give the default.
    return ParseProfileInt(value ? *value : std::string_view(), defaultValue);
}

std::vector<std::string> ProfileIndex::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Span& section : sections_) {
        names.emplace_back(View(section));
    }
    return names;
}

std::vector<std::string> ProfileIndex::KeyNames(std::string_view section) const {
    std::vector<std::string> names;
    const std::optional<uint32_t> found = FindSection(section);
    if (!found) {
        return names;
    }
    // Keys lie in file order, so a section's keys are one run of them.
    auto first = std::lower_bound(keys_.begin(), keys_.end(), *found,
                                  [](const Key& key, uint32_t wanted) { return key.section < wanted; });
    for (auto key = first; key != keys_.end() && key->section == *found; ++key) {
        names.emplace_back(View(key->name));
    }
    return names;
}

uint32_t ParseProfileInt(std::string_view value, int32_t defaultValue) {
    if (value.empty()) {
        return static_cast<uint32_t>(defaultValue);
    }
    size_t i = 0;
    bool negative = false;
    if (value[i] == '-' || value[i] == '+') {
        negative = value[i++] == '-';
    }
    int64_t number = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        number = number * 10 + (value[i] - '0');
        // Capping at each digit keeps the 64-bit number from overflowing however long the value
        // is: "4294967296" gives 4294967295.
        if (number > 0xFFFFFFFFll) {
            number = 0xFFFFFFFFll;  // more digits change nothing further
        }
    }
    // A negative number wraps into the unsigned result: "-5" gives 4294967291. Reading stops at
    // the first non-digit, so "12abc" gives 12.
    return static_cast<uint32_t>(negative ? -number : number);
}

}  // namespace plat
