// Windows command lines: splitting by the C runtime's rules (backslashes count only before a
// quote; "" inside quotes is a literal quote), quoting as their inverse, and this process's own
// text, which a parent using this layer hands over in kCommandLineVariable.
#include <stdlib.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/base/FolderLock.h"
#include "platform/base/Process.h"
#include "platform/base/internal/CommandLineCarrier.h"

namespace plat {

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// The program name starting at `i`: quotes group, backslashes are plain characters. Returns the
// index after it.
size_t ReadProgramName(const std::string& commandLine, size_t i, std::string& program) {
    // Quotes may open and close anywhere in the name and are dropped: "/opt/my app"/run x gives
    // /opt/my app/run and the index of the blank before x. A quote left open takes the rest of the
    // text.
    bool quoted = false;
    for (; i < commandLine.size(); ++i) {
        char c = commandLine[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (IsBlank(c) && !quoted) {
            break;
        } else {
            program += c;
        }
    }
    return i;
}

// Guards the two variables below.
std::mutex g_commandLineMutex;
std::string g_commandLine;
bool g_commandLineKnown = false;

std::vector<std::string> ReadOwnArgv() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> arguments;
    std::string argument;
    // Each argument in this file ends with a zero byte, so an empty argument still comes out as an
    // empty string.
    while (std::getline(in, argument, '\0'))
        arguments.push_back(argument);
    return arguments;
}

// The carried text is used only when it still describes this process's arguments; a variable left
// behind by a process that is not ours (a shell between us) would describe another one.
bool Describes(const std::string& commandLine, const std::vector<std::string>& argv) {
    std::vector<std::string> split = SplitCommandLine(commandLine);
    if (split.size() != argv.size() || argv.empty())
        return false;
    // Starts at 1: the program name may differ between the two, but the number of arguments and
    // each later one must match exactly.
    for (size_t i = 1; i < argv.size(); ++i) {
        if (split[i] != argv[i])
            return false;
    }
    return true;
}
}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
    std::vector<std::string> arguments;
    size_t i = 0;
    const size_t n = commandLine.size();
    while (i < n && IsBlank(commandLine[i]))
        ++i;
    // Blank text gives an empty list, without even a program name.
    if (i >= n)
        return arguments;

    std::string program;
    i = ReadProgramName(commandLine, i, program);
    arguments.push_back(program);

    for (;;) {
        while (i < n && IsBlank(commandLine[i]))
            ++i;
        if (i >= n)
            break;
        std::string argument;
        bool inQuotes = false;
        // A blank ends the argument outside quotes only. An unclosed quote therefore runs to the
        // end of the text.
        while (i < n && (inQuotes || !IsBlank(commandLine[i]))) {
            char c = commandLine[i];
            if (c == '\\') {
                size_t count = 0;
                while (i < n && commandLine[i] == '\\') {
                    ++count;
                    ++i;
                }
                // Each pair of backslashes before a quote gives one backslash, and an odd one left
                // over makes the quote literal. Three and a quote give \" as text. Two and a quote
                // give one backslash, and the quote is left for the next pass, which treats it as
                // a delimiter.
                if (i < n && commandLine[i] == '"') {
                    argument.append(count / 2, '\\');
                    if (count % 2 == 1) {
                        argument += '"';
                        ++i;
                    }
                } else {
                    argument.append(count, '\\');
                }
                continue;
            }
            if (c == '"') {
                // The doubled quote adds one quote and the quoted state goes on, so "a""b c" is
                // the single argument a"b c.
                if (inQuotes && i + 1 < n && commandLine[i + 1] == '"') {
                    argument += '"';
                    i += 2;
                    continue;
                }
                inQuotes = !inQuotes;
                ++i;
                continue;
            }
            argument += c;
            ++i;
        }
        // Added even when empty: a bare pair of quotes enters the loop above, adds no character
        // and still counts as an argument.
        arguments.push_back(std::move(argument));
    }
    return arguments;
}

std::string QuoteArgument(const std::string& argument) {
    // An empty argument needs quotes or it would vanish when split. Backslashes alone need none,
    // because they are plain characters when no quote follows.
    if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos)
        return argument;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // The run before a quote is doubled and one more backslash escapes the quote itself,
            // so a\"b is written with three backslashes before its quote.
            quoted.append(backslashes * 2 + 1, '\\');
        } else {
            quoted.append(backslashes, '\\');
        }
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    quoted += '"';
    return quoted;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
    std::string joined;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            joined += ' ';
        // The program name has no escapes: quotes only group it.
        joined += i == 0 && arguments[0].find_first_of(" \t") != std::string::npos
                      ? "\"" + arguments[0] + "\""
                      : QuoteArgument(arguments[i]);
    }
    return joined;
}

void InitProcess(int argc, char** argv) {
    std::vector<std::string> arguments(argv, argv + argc);
    std::lock_guard<std::mutex> lock(g_commandLineMutex);
    const char* carried = getenv(kCommandLineVariable);
    // The carried text keeps the parent's exact quoting and spacing, which a text rebuilt from
    // argv cannot. It is copied before unsetenv, since the pointer refers to the environment.
    if (carried != nullptr && Describes(carried, arguments)) {
        g_commandLine = carried;
    } else {
        g_commandLine = JoinCommandLine(arguments);
    }
    // Removed in either case, so that child processes do not inherit a text describing this one.
    unsetenv(kCommandLineVariable);
    g_commandLineKnown = true;
    detail::KeepHandedFolderLock();
}

const std::string& GetCommandLine() {
    std::lock_guard<std::mutex> lock(g_commandLineMutex);
    // Reached when InitProcess has not run yet; the text is then built once from the system's
    // record and kept.
    if (!g_commandLineKnown) {
        g_commandLine = JoinCommandLine(ReadOwnArgv());
        g_commandLineKnown = true;
    }
    return g_commandLine;
}

std::string GetArgumentText() {
    const std::string commandLine = GetCommandLine();
    size_t i = 0;
    while (i < commandLine.size() && IsBlank(commandLine[i]))
        ++i;
    std::string program;
    i = ReadProgramName(commandLine, i, program);
    while (i < commandLine.size() && IsBlank(commandLine[i]))
        ++i;
    // Returns the rest as written, with no splitting or unquoting: app  "a b" c gives "a b" c.
    // Without arguments the index equals the length and the result is empty.
    return commandLine.substr(i);
}

}  // namespace plat
