#pragma once
// A small in-memory INI reader: the whole file becomes ordered sections of ordered key/value
// items, with the comment lines above each and the comment after each on its line. Names are
// case-sensitive; lookups find the first match. Single-threaded; owned by value by its user.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct IniItem {
    std::string key;
    std::string value;
    std::string comment;
    std::string rightComment;
};

struct IniSection {
    std::string name;
    std::string comment;
    std::string rightComment;
    std::vector<IniItem> items;
    // Index of the first item of each key, so lookups in long lists stay fast.
    std::unordered_map<std::string, size_t> firstItemOfKey;
};

class IniFile {
public:
    // Load results; GetValue gives 0, 8 or 9.
    enum : int {
        kOk = 0,
        kNoClosingBracket = 2,
        kEmptySectionName = 3,
        kSectionExists = 4,
        kParseLineFailed = 5,
        kOpenFailed = 6,
        kKeyNotFound = 8,
        kSectionNotFound = 9,
    };

    IniFile() = default;
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Lines starting with the prefix are comments, and the prefix starts a comment on a line;
    // an empty prefix (the default) means no comments.
    void SetCommentPrefix(const std::string& prefix) { m_commentPrefix = prefix; }
    // Reads the file; a failing load keeps what was read before the failing line.
    int Load(const std::string& path);
    int GetValue(const std::string& section, const std::string& key, std::string& value,
                 std::string& comment);
    // The decimal number the value begins with (0 when none or when the lookup fails).
    int GetIntValue(const std::string& section, const std::string& key, int& value);
    void Clear();

    const std::string& GetLastErrMsg() const { return m_lastError; }
    const std::vector<std::unique_ptr<IniSection>>& Sections() const { return m_sections; }

private:
    IniSection* FindSection(const std::string& name) const;

    std::string m_fileName;
    std::string m_commentPrefix;
    std::string m_lastError;
    std::vector<std::unique_ptr<IniSection>> m_sections;
};
