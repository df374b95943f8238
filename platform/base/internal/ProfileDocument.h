#pragma once
// Inside the layer only: one profile (INI) file as lines, with the lookups and edits of the
// GetPrivateProfileString family. Not thread-safe; Profile.cpp serialises access.
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace plat::detail {

class ProfileDocument {
public:
    // Reads the file; a missing file is an empty document. False (and the last error) when the
    // file exists but cannot be read.
    bool Load(const std::string& nativePath);
    // The content of a file, as Load reads it after opening.
    void LoadText(std::string text);
    // Writes the document beside the file and renames it over, keeping mode and line endings.
    bool Save(const std::string& nativePath) const;
    // What Save writes.
    std::string Text() const;

    std::optional<std::string> Value(const std::string& section, const std::string& key) const;
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeyNames(const std::string& section) const;

    void SetValue(const std::string& section, const std::string& key, const std::string& value);
    void DeleteKey(const std::string& section, const std::string& key);
    void DeleteSection(const std::string& section);

private:
    struct Line {
        enum Kind { Other, Section, Entry } kind = Other;
        std::string name;   // section name or key, trimmed
        std::string value;  // trimmed value of an entry
        std::string text;   // the line as read, without its line end
    };
    // [first, end) of the first section with this name (header included); nullopt when absent.
    std::optional<std::pair<size_t, size_t>> FindSection(const std::string& section) const;
    static Line Parse(const std::string& text);
    // Lookups go through an index of the first value of each (section, key), made on first use:
    // descriptions with tens of thousands of keys are read key by key.
    void BuildIndex() const;

    std::vector<Line> lines_;
    mutable std::unordered_map<std::string, size_t> index_;  // lower section NUL lower key -> line
    mutable bool indexed_ = false;
    std::string lineEnd_ = "\r\n";
    bool utf8Bom_ = false;
    bool utf16_ = false;
};

}  // namespace plat::detail
