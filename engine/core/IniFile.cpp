/*
 * Load turns the file into sections and items line by line, in one pass, with one section being
 * current at a time. Comment and blank lines pile up until the next header or item takes them
 * over. Lookups then find the section by a linear search and the key through that section's index.
 * The comment prefix has to be set before Load, since parsing depends on it. Failures leave their
 * text in the last error, which a later success does not clear.
 */
#include "engine/core/IniFile.h"

#include <cstdio>

#include "engine/core/TextConvert.h"
#include "platform/base/Files.h"

namespace {

// The range from tab to carriage return also covers line feed, vertical tab and form feed.
// Trimming therefore removes the carriage return that a Windows line ending leaves behind.
bool IsAsciiSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string Trim(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && IsAsciiSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && IsAsciiSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// Reads one line up to its line feed (not kept); false at the end of the file.
bool ReadLine(FILE* file, std::string& line) {
    line.clear();
    char chunk[4096];
    // A line longer than the chunk arrives in several pieces, which are joined until one ends in a
    // line feed.
    while (fgets(chunk, sizeof(chunk), file) != nullptr) {
        line += chunk;
        if (!line.empty() && line.back() == '\n') {
            line.pop_back();
            return true;
        }
    }
    // A last line without a line feed still counts as a line.
    return !line.empty();
}

}  // namespace

IniFile::~IniFile() {
    Clear();
}

void IniFile::Clear() {
    m_fileName.clear();
    m_sections.clear();
}

IniSection* IniFile::FindSection(const std::string& name) const {
    for (const auto& section : m_sections) {
        if (section->name == name) {
            return section.get();
        }
    }
    return nullptr;
}

int IniFile::Load(const std::string& path) {
    Clear();
    m_fileName = path;
    FILE* file = plat::OpenFile(path, "rb");
    if (file == nullptr) {
        m_lastError = "open" + path + " file failed";
        return kOpenFailed;
    }
    // Items that stand before the first header go into this unnamed section, so there is a current
    // section from the start.
    m_sections.push_back(std::make_unique<IniSection>());
    IniSection* current = m_sections.back().get();
    std::string comment;
    std::string rightComment;
    std::string raw;
    int result = kOk;
    while (result == kOk && ReadLine(file, raw)) {
        const std::string line = Trim(raw);
        if (line.empty()) {
            // Blank lines are kept as bare line feeds in the comment of whatever follows.
            comment += '\n';
            continue;
        }
        const bool hasPrefix = !m_commentPrefix.empty();
        if (hasPrefix && line.compare(0, m_commentPrefix.size(), m_commentPrefix) == 0) {
            comment += line + '\n';
            continue;
        }
        std::string content = line;
        rightComment.clear();
        // The first prefix anywhere in the line cuts it, even inside a value. With the prefix ";",
        // the line "a=1 ; x" gives the content "a=1" and the right comment "x".
        const size_t commentAt = hasPrefix ? line.find(m_commentPrefix) : std::string::npos;
        if (commentAt != std::string::npos) {
            content = Trim(line.substr(0, commentAt));
            rightComment = Trim(line.substr(commentAt + m_commentPrefix.size()));
        }
        if (!content.empty() && content[0] == '[') {
            const size_t close = content.find(']');
            if (close == std::string::npos) {
                m_lastError = "no matched ] found";
                result = kNoClosingBracket;
                break;
            }
            if (close == 1) {
                m_lastError = "section name is empty";
                result = kEmptySectionName;
                break;
            }
            const std::string name = Trim(content.substr(1, close - 1));
            if (FindSection(name) != nullptr) {
                m_lastError = "section " + name + "already exist";
                result = kSectionExists;
                break;
            }
            auto section = std::make_unique<IniSection>();
            section->name = name;
            section->comment = comment;
            section->rightComment = rightComment;
            // The pointer is taken before the move. It stays valid when the vector grows, because
            // only the owning pointers are moved and not the sections themselves.
            current = section.get();
            m_sections.push_back(std::move(section));
        } else {
            // The first equals sign divides the line, so "k = a=b" gives the key "k" and the value
            // "a=b". An empty key or value is accepted.
            const size_t equals = content.find('=');
            if (equals == std::string::npos) {
                m_lastError = "parse line failed:" + line;
                result = kParseLineFailed;
                break;
            }
            IniItem item{Trim(content.substr(0, equals)), Trim(content.substr(equals + 1)), comment,
                         rightComment};
            // The size before the append is the index of the new item. For a repeated key emplace
            // keeps the earlier index, so the first item wins while the later ones stay in the
            // list. This has to come before the move, which empties the item's key.
            current->firstItemOfKey.emplace(item.key, current->items.size());
            current->items.push_back(std::move(item));
        }
        // Reached only after a header or an item has taken the comments; comment and blank lines
        // skip it and keep collecting.
        comment.clear();
        rightComment.clear();
    }
    fclose(file);
    return result;
}

// On failure both outputs keep what the caller had in them.
int IniFile::GetValue(const std::string& section, const std::string& key, std::string& value,
                      std::string& comment) {
    const IniSection* found = FindSection(section);
    if (found == nullptr) {
        m_lastError = "not find the section " + section;
        return kSectionNotFound;
    }
    const auto item = found->firstItemOfKey.find(key);
    if (item == found->firstItemOfKey.end()) {
        m_lastError = "not find the key " + key;
        return kKeyNotFound;
    }
    value = found->items[item->second].value;
    comment = found->items[item->second].comment;
    return kOk;
}

// Unlike GetValue, this also sets the output on failure, to 0, so only the result tells a missing
// key from a stored zero.
int IniFile::GetIntValue(const std::string& section, const std::string& key, int& value) {
    std::string text;
    std::string comment;
    const int result = GetValue(section, key, text, comment);
    value = result == kOk ? ParseLeadingInt(text) : 0;
    return result;
}
