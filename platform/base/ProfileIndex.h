#pragma once
// A profile (INI) file read once, in one pass, into an index of its sections and keys, for callers
// that look up many keys of one file (a patch history, a package list): a lookup costs one hash
// probe and never reads or walks the file again. The reading rules are those of Profile.h: names
// compare case-insensitively (ASCII), the first section of a name counts and in it the first key
// of a name, values are trimmed and lose one pair of surrounding quotes, ';' lines are comments,
// a UTF-8 or UTF-16LE byte-order mark is honoured. Read-only once made; any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class ProfileIndex {
public:
    // Reads the file (a path as in Files.h); a missing or unreadable file gives an empty index.
    static ProfileIndex Read(const std::string& fileName);
    // The same for a path of this system, used as it is; an unreadable file (other than a
    // missing one) also sets the last error.
    static ProfileIndex ReadNative(const std::string& nativePath);
    // Indexes the text of a file.
    static ProfileIndex FromText(std::string text);

    // The value, viewing the index's own text (valid as long as the index); nullopt when the
    // section or key is missing.
    std::optional<std::string_view> Value(std::string_view section, std::string_view key) const;
    // The value as GetPrivateProfileString gives it into a buffer of `size`: cut to size - 1
    // characters, the default (without trailing blanks) when missing.
    std::string Text(std::string_view section, std::string_view key, std::string_view defaultValue,
                     uint32_t size) const;
    // The value as GetPrivateProfileInt reads it.
    uint32_t Int(std::string_view section, std::string_view key, int32_t defaultValue) const;
    // Every section name, in file order (repeated names included).
    std::vector<std::string> SectionNames() const;
    // The key names of the first section of that name, in file order; empty when it is missing.
    std::vector<std::string> KeyNames(std::string_view section) const;

private:
    struct Span {
        uint32_t offset = 0;
        uint32_t length = 0;
    };
    struct Key {
        uint32_t section = 0;  // index into sections_
        Span name;
        Span value;
    };

    void Build();
    std::string_view View(Span span) const {
        return std::string_view(text_).substr(span.offset, span.length);
    }
    // Open-addressed tables of (index + 1), 0 for a free slot.
    std::optional<uint32_t> FindSection(std::string_view name) const;

    std::string text_;
    std::vector<Span> sections_;
    std::vector<Key> keys_;
    std::vector<uint32_t> sectionTable_;  // first section of each name
    std::vector<uint32_t> keyTable_;      // first key of each name in each first section
};

// GetPrivateProfileInt's reading of a value: an optional sign and decimal digits; an empty value
// gives the default, a value without digits 0.
uint32_t ParseProfileInt(std::string_view value, int32_t defaultValue);

}  // namespace plat
