/*
 * Parses INI text into a list of lines, answers lookups on it, edits it and writes it back. A line
 * keeps its original text beside the parsed kind, name and value, so lines that are not edited are
 * written out with their own spacing and comments. Value lookups go through an index of line
 * numbers that is built on demand; each edit clears indexed_, since inserting or erasing a line
 * shifts those numbers. Loading also records the byte-order mark and line ending so that saving
 * can reproduce them.
 */
#include "platform/base/internal/ProfileDocument.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/base/LastError.h"
#include "platform/base/Text.h"
#include "platform/base/internal/PathErrors.h"

namespace plat::detail {

namespace {
std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n\v\f";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

std::string StripQuotes(const std::string& value) {
    // The size check keeps a lone quote from counting as its own partner. "a b" in double quotes
    // loses them, while a value that opens with ' and ends with " stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

ProfileDocument::Line ProfileDocument::Parse(const std::string& text) {
    Line line;
    line.text = text;
    std::string trimmed = Trim(text);
    if (trimmed.empty() || trimmed[0] == ';')
        return line;
    if (trimmed[0] == '[') {
        size_t close = trimmed.find(']');
        line.kind = Line::Section;
        // Text after the bracket is ignored, so "[ Main ] x" is named "Main". Without a closing
        // bracket the rest of the line is the name.
        line.name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
        return line;
    }
    line.kind = Line::Entry;
    size_t equals = trimmed.find('=');
    // A line without "=" is still an entry, with an empty value.
    if (equals == std::string::npos) {
        line.name = trimmed;
    } else {
        // The first "=" splits the line: "a = b=c" gives the name "a" and the value "b=c".
        line.name = Trim(trimmed.substr(0, equals));
        line.value = StripQuotes(Trim(trimmed.substr(equals + 1)));
    }
    return line;
}

bool ProfileDocument::Load(const std::string& nativePath) {
    lines_.clear();
    indexed_ = false;
    int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file counts as an empty document, so a caller can load, set values and save to
        // create it.
        if (errno == ENOENT || errno == ENOTDIR)
            return true;
        SetPathError(errno, nativePath);
        return false;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The error is recorded before close, which may change errno.
            SetPathError(errno, nativePath);
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    LoadText(std::move(text));
    return true;
}

void ProfileDocument::LoadText(std::string text) {
    lines_.clear();
    indexed_ = false;
    utf16_ = utf8Bom_ = false;
    lineEnd_ = "\r\n";
    if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') {
        utf16_ = true;
        text = WideToUtf8(Utf16LeToWide(std::string_view(text).substr(2)));
    } else if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        utf8Bom_ = true;
        text.erase(0, 3);
    }
    // CRLF is the default, also for text without any line break; LF is chosen only when the text
    // has LF and no CRLF at all.
    if (text.find("\r\n") == std::string::npos && text.find('\n') != std::string::npos)
        lineEnd_ = "\n";
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines_.push_back(Parse(line));
        // When the last line has no line break, end is the text size and start passes it, which
        // ends the loop. A final line break adds no empty line.
        start = end + 1;
    }
}

std::string ProfileDocument::Text() const {
    std::string text;
    // Each line gets the one recorded ending, so mixed endings become uniform and an unterminated
    // last line gains one.
    for (const Line& line : lines_)
        text += line.text + lineEnd_;
    if (utf16_)
        return "\xFF\xFE" + WideToUtf16Le(Utf8ToWide(text));
    if (utf8Bom_)
        return "\xEF\xBB\xBF" + text;
    return text;
}

bool ProfileDocument::Save(const std::string& nativePath) const {
    const std::string text = Text();
    struct stat st {};
    // mkostemp creates a file only its owner can use, so the mode of the file being replaced is
    // read here and applied below; a new file gets 0644.
    mode_t mode = stat(nativePath.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    // The temporary file lies beside the target because rename cannot cross file systems. Readers
    // see either the old content or the complete new one.
    std::string temporary = nativePath + ".velmora-ini-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        SetPathError(errno, nativePath);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // The first failure is the one kept; later steps still run but do not overwrite it, and rename
    // happens only when nothing failed.
    int err = done == text.size() ? 0 : errno;
    if (fchmod(fd, mode) != 0 && err == 0)
        err = errno;
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && rename(temporary.c_str(), nativePath.c_str()) != 0)
        err = errno;
    if (err != 0) {
        unlink(temporary.c_str());
        SetLastError(err == ENOSPC ? kErrorDiskFull : ErrorFromErrno(err));
        return false;
    }
    return true;
}

// Gives the header's position and the position just past the section's last line, which is the
// next header or the end. Only the first section of a name is found.
std::optional<std::pair<size_t, size_t>> ProfileDocument::FindSection(const std::string& section) const {
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (lines_[i].kind != Line::Section || !EqualsIgnoreCaseAscii(lines_[i].name, Trim(section)))
            continue;
        size_t end = i + 1;
        while (end < lines_.size() && lines_[end].kind != Line::Section)
            ++end;
        return std::make_pair(i, end);
    }
    return std::nullopt;
}

namespace {
std::string IndexKey(const std::string& section, const std::string& key) {
    // The zero byte keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise
    // give the same key.
    return ToLowerAscii(section) + '\0' + ToLowerAscii(key);
}
}  // namespace

void ProfileDocument::BuildIndex() const {
    index_.clear();
    std::unordered_map<std::string, bool> seenSections;  // only the first section of a name counts
    bool current = false;
    std::string section;
    for (size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        if (line.kind == Line::Section) {
            section = line.name;
            // A repeated section name fails to insert, so current turns false and the entries
            // below it are skipped.
            current = seenSections.emplace(ToLowerAscii(section), true).second;
        } else if (line.kind == Line::Entry && current) {
            // emplace leaves an existing element alone, so the first of several equal keys wins.
            index_.emplace(IndexKey(section, line.name), i);
        }
    }
    indexed_ = true;
}

std::optional<std::string> ProfileDocument::Value(const std::string& section, const std::string& key) const {
    if (!indexed_)
        BuildIndex();
    auto found = index_.find(IndexKey(Trim(section), Trim(key)));
    if (found == index_.end())
        return std::nullopt;
    return lines_[found->second].value;
}

std::vector<std::string> ProfileDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (line.kind == Line::Section)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> ProfileDocument::KeyNames(const std::string& section) const {
    std::vector<std::string> names;
    auto range = FindSection(section);
    if (!range)
        return names;
    for (size_t i = range->first + 1; i < range->second; ++i) {
        if (lines_[i].kind == Line::Entry)
            names.push_back(lines_[i].name);
    }
    return names;
}

void ProfileDocument::SetValue(const std::string& section, const std::string& key, const std::string& value) {
    indexed_ = false;
    // Going through Parse keeps the stored value equal to what a reload would give: a quoted value
    // keeps its quotes in the text and loses them in the value.
    Line entry = Parse(key + "=" + value);
    auto range = FindSection(section);
    if (!range) {
        lines_.push_back(Parse("[" + section + "]"));
        lines_.push_back(entry);
        return;
    }
    // Starting at the header puts the first key of an empty section directly below it.
    size_t lastEntry = range->first;
    for (size_t i = range->first + 1; i < range->second; ++i) {
        if (lines_[i].kind != Line::Entry)
            continue;
        if (EqualsIgnoreCaseAscii(lines_[i].name, Trim(key))) {
            lines_[i] = entry;
            return;
        }
        lastEntry = i;
    }
    // After the section's last entry, so blank lines and comments that separate sections stay.
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), entry);
}

void ProfileDocument::DeleteKey(const std::string& section, const std::string& key) {
    indexed_ = false;
    auto range = FindSection(section);
    if (!range)
        return;
    for (size_t i = range->first + 1; i < range->second; ++i) {
        if (lines_[i].kind == Line::Entry && EqualsIgnoreCaseAscii(lines_[i].name, Trim(key))) {
            // Only the first match goes; a later entry of the same name is then the one that
            // lookups find.
            lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void ProfileDocument::DeleteSection(const std::string& section) {
    indexed_ = false;
    auto range = FindSection(section);
    if (!range)
        return;
    // Takes the header and everything up to the next header, comments and blank lines included.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(range->first),
                 lines_.begin() + static_cast<std::ptrdiff_t>(range->second));
}

}  // namespace plat::detail
