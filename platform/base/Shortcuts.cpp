// Shortcuts as freedesktop desktop entries, written and read with GLib's key files. The Exec line is
// built for desktops to run; the exact fields given are kept in X-Velmora-* keys so that reading a
// shortcut back returns them unchanged. An entry this layer did not write is read from its Exec
// line, split by GLib's shell rules.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>

#include <memory>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/Shell.h"
#include "platform/base/Text.h"
#include "platform/base/internal/PathErrors.h"

namespace plat {

namespace {
const char* const kGroup = "Desktop Entry";
constexpr mode_t kEntryMode = 0755;  // desktops run only entries marked executable

struct KeyFileDeleter {
    void operator()(GKeyFile* file) const { g_key_file_free(file); }
};
using KeyFilePtr = std::unique_ptr<GKeyFile, KeyFileDeleter>;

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

void SetText(GKeyFile* file, const char* key, const std::string& value) {
    g_key_file_set_string(file, kGroup, key, value.c_str());
}

// The key's value, unescaped; "" when it is missing.
std::string GetText(GKeyFile* file, const char* key) {
    gchar* value = g_key_file_get_string(file, kGroup, key, nullptr);
    std::string text = value != nullptr ? value : "";
    g_free(value);
    return text;
}

// An argument with its field codes taken out: "%%" is a percent sign, the others (%u, %f, ...)
// stand for what a desktop passes and are dropped.
std::string WithoutFieldCodes(const std::string& argument) {
    std::string out;
    for (size_t i = 0; i < argument.size(); ++i) {
        if (argument[i] != '%' || i + 1 == argument.size()) {
            out += argument[i];
        } else if (argument[++i] == '%') {
            out += '%';
        }
    }
    return out;
}

// The Exec line's arguments by its quoting rules (for entries this layer did not write); false
// when the line cannot be split.
bool SplitExec(const std::string& exec, std::vector<std::string>& arguments) {
    gint count = 0;
    gchar** parts = nullptr;
    if (!g_shell_parse_argv(exec.c_str(), &count, &parts, nullptr))
        return false;
    for (gint i = 0; i < count; ++i) {
        const std::string argument = parts[i];
        const std::string plain = WithoutFieldCodes(argument);
        if (!plain.empty() || argument.empty())
            arguments.push_back(plain);
    }
    g_strfreev(parts);
    return true;
}

// The desktop entry of the shortcut file `file`; its Name is the file's own.
std::string EntryText(const std::string& file, const Shortcut& shortcut) {
    const KeyFilePtr entry(g_key_file_new());
    SetText(entry.get(), "Type", "Application");
    SetText(entry.get(), "Version", "1.0");
    SetText(entry.get(), "Name", BaseName(file));
    if (!shortcut.description.empty())
        SetText(entry.get(), "Comment", shortcut.description);
    SetText(entry.get(), "Exec", ExecLine(shortcut));
    if (!shortcut.workingFolder.empty())
        SetText(entry.get(), "Path", ToNativePath(shortcut.workingFolder));
    if (!shortcut.iconPath.empty())
        SetText(entry.get(), "Icon", ToNativePath(shortcut.iconPath));
    g_key_file_set_boolean(entry.get(), kGroup, "Terminal", FALSE);
    SetText(entry.get(), "X-Velmora-Target", shortcut.target);
    SetText(entry.get(), "X-Velmora-Arguments", shortcut.arguments);
    SetText(entry.get(), "X-Velmora-WorkingFolder", shortcut.workingFolder);
    SetText(entry.get(), "X-Velmora-Icon", shortcut.iconPath);
    gsize length = 0;
    gchar* data = g_key_file_to_data(entry.get(), &length, nullptr);
    const std::string text(data, length);
    g_free(data);
    return text;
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
    const std::string text = EntryText(native, shortcut);

    std::string temporary = native + ".velmora-XXXXXX";
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        detail::SetPathError(errno, native);
        return false;
    }
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = fchmod(fd, kEntryMode) == 0 && ok;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), native.c_str()) == 0;
    if (!ok) {
        detail::SetPathError(errno ? errno : EIO, native);
        unlink(temporary.c_str());
    }
    return ok;
}

bool CreateShortcutIn(FolderTree& folder, const std::string& path, const Shortcut& shortcut) {
    const std::string file = ShortcutFileOf(path);
    const std::string text = EntryText(file, shortcut);
    return folder.WriteNewFile(file, text.data(), text.size(), kEntryMode) == 0;
}

bool ReadShortcut(const std::string& path, Shortcut& shortcut) {
    std::string native = ToNativePath(ShortcutFileOf(path));
    struct stat st {};
    if (!detail::StatPath(native, &st))
        return false;
    const KeyFilePtr entry(g_key_file_new());
    if (!g_key_file_load_from_file(entry.get(), native.c_str(), G_KEY_FILE_NONE, nullptr) ||
        !g_key_file_has_key(entry.get(), kGroup, "Exec", nullptr)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    shortcut = Shortcut{};
    shortcut.description = GetText(entry.get(), "Comment");
    if (g_key_file_has_key(entry.get(), kGroup, "X-Velmora-Target", nullptr)) {
        shortcut.target = GetText(entry.get(), "X-Velmora-Target");
        shortcut.arguments = GetText(entry.get(), "X-Velmora-Arguments");
        shortcut.workingFolder = GetText(entry.get(), "X-Velmora-WorkingFolder");
        shortcut.iconPath = GetText(entry.get(), "X-Velmora-Icon");
        return true;
    }
    std::vector<std::string> arguments;
    if (!SplitExec(GetText(entry.get(), "Exec"), arguments)) {
        SetLastError(kErrorInvalidParameter);
        return false;
    }
    if (!arguments.empty()) {
        shortcut.target = arguments[0];
        arguments.erase(arguments.begin());
        for (size_t i = 0; i < arguments.size(); ++i)
            shortcut.arguments += (i ? " " : "") + QuoteArgument(arguments[i]);
    }
    shortcut.workingFolder = GetText(entry.get(), "Path");
    shortcut.iconPath = GetText(entry.get(), "Icon");
    return true;
}

bool DeleteShortcut(const std::string& path) {
    return DeleteFile(ShortcutFileOf(path));
}

}  // namespace plat
