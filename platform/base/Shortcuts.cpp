// Shortcuts as freedesktop desktop entries. The Exec line is built for desktops to run; the exact
// fields given are kept in X-Velmora-* keys so that reading a shortcut back returns them unchanged.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <sstream>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "platform/base/internal/PathErrors.h"

namespace plat {

namespace {
const char* const kGroup = "[Desktop Entry]";

// The string escapes of desktop entry values.
std::string EscapeValue(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == ' ' && i == 0) {
            out += "\\s";
        } else {
            out += c;
        }
    }
    return out;
}

std::string UnescapeValue(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        char c = text[++i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

// One Exec argument: always quoted, with the characters the Exec rules reserve escaped.
std::string ExecArgument(const std::string& argument) {
    std::string out = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            out += '\\';
        if (c == '%')
            out += '%';
        out += c;
    }
    return out + "\"";
}

std::string ExecLine(const Shortcut& shortcut) {
    std::string line = ExecArgument(ToNativePath(shortcut.target));
    std::vector<std::string> arguments = SplitCommandLine("x " + shortcut.arguments);
    for (size_t i = 1; i < arguments.size(); ++i)
        line += " " + ExecArgument(arguments[i]);
    return line;
}

std::string BaseName(const std::string& file) {
    std::string name = FileNameOf(file);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::map<std::string, std::string> ReadEntry(const std::string& native) {
    std::map<std::string, std::string> fields;
    std::ifstream in(native);
    std::string line;
    bool inGroup = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inGroup = line == kGroup;
            continue;
        }
        size_t equals = line.find('=');
        if (!inGroup || equals == std::string::npos || line[0] == '#')
            continue;
        fields.emplace(line.substr(0, equals), UnescapeValue(line.substr(equals + 1)));
    }
    return fields;
}

// The Exec line's arguments by its quoting rules (for entries this layer did not write).
std::vector<std::string> SplitExec(const std::string& exec) {
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false, any = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            current += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !current.empty())
                arguments.push_back(current);
            current.clear();
            any = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            if (exec[++i] == '%')
                current += '%';  // field codes such as %u are dropped
        } else {
            current += c;
        }
    }
    if (any || !current.empty())
        arguments.push_back(current);
    return arguments;
}
}  // namespace

std::string ShortcutFileOf(const std::string& path) {
    static const std::string kLink = ".lnk";
    if (path.size() >= kLink.size() && EqualsIgnoreCaseAscii(path.substr(path.size() - kLink.size()), kLink))
        return path.substr(0, path.size() - kLink.size()) + ".desktop";
    return path;
}

bool CreateShortcut(const std::string& path, const Shortcut& shortcut) {
    std::string native = ToNativePath(ShortcutFileOf(path));
    if (detail::IsReadOnlyFile(native)) {
        SetLastError(kErrorAccessDenied);
        return false;
    }
    std::ostringstream entry;
    entry << kGroup << "\n"
          << "Type=Application\n"
          << "Version=1.0\n"
          << "Name=" << EscapeValue(BaseName(native)) << "\n";
    if (!shortcut.description.empty())
        entry << "Comment=" << EscapeValue(shortcut.description) << "\n";
    entry << "Exec=" << EscapeValue(ExecLine(shortcut)) << "\n";
    if (!shortcut.workingFolder.empty())
        entry << "Path=" << EscapeValue(ToNativePath(shortcut.workingFolder)) << "\n";
    if (!shortcut.iconPath.empty())
        entry << "Icon=" << EscapeValue(ToNativePath(shortcut.iconPath)) << "\n";
    entry << "Terminal=false\n"
          << "X-Velmora-Target=" << EscapeValue(shortcut.target) << "\n"
          << "X-Velmora-Arguments=" << EscapeValue(shortcut.arguments) << "\n"
          << "X-Velmora-WorkingFolder=" << EscapeValue(shortcut.workingFolder) << "\n"
          << "X-Velmora-Icon=" << EscapeValue(shortcut.iconPath) << "\n";
    const std::string text = entry.str();

    std::string temporary = native + ".velmora-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        detail::SetPathError(errno, native);
        return false;
    }
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = fchmod(fd, 0755) == 0 && ok;  // desktops run only entries marked executable
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), native.c_str()) == 0;
    if (!ok) {
        detail::SetPathError(errno ? errno : EIO, native);
        unlink(temporary.c_str());
    }
    return ok;
}

bool ReadShortcut(const std::string& path, Shortcut& shortcut) {
    std::string native = ToNativePath(ShortcutFileOf(path));
    struct stat st {};
    if (!detail::StatPath(native, &st))
        return false;
    std::map<std::string, std::string> fields = ReadEntry(native);
    auto exec = fields.find("Exec");
    if (exec == fields.end()) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    shortcut = Shortcut{};
    shortcut.description = fields["Comment"];
    if (fields.count("X-Velmora-Target")) {
        shortcut.target = fields["X-Velmora-Target"];
        shortcut.arguments = fields["X-Velmora-Arguments"];
        shortcut.workingFolder = fields["X-Velmora-WorkingFolder"];
        shortcut.iconPath = fields["X-Velmora-Icon"];
        return true;
    }
    std::vector<std::string> arguments = SplitExec(exec->second);
    if (!arguments.empty()) {
        shortcut.target = arguments[0];
        arguments.erase(arguments.begin());
        for (size_t i = 0; i < arguments.size(); ++i)
            shortcut.arguments += (i ? " " : "") + QuoteArgument(arguments[i]);
    }
    shortcut.workingFolder = fields["Path"];
    shortcut.iconPath = fields["Icon"];
    return true;
}

bool DeleteShortcut(const std::string& path) {
    return DeleteFile(ShortcutFileOf(path));
}

}  // namespace plat
