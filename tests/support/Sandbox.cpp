#include "tests/support/Sandbox.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "tests/support/ChildProcesses.h"

namespace velmora::test {
namespace fs = std::filesystem;

namespace {
fs::path g_root;
fs::path g_current;
fs::path g_originalCwd;
// Folders of passed tests, removed at their end; what processes those tests started may still
// write there until the program ends.
std::vector<fs::path> g_passed;

// Where the process's root is made: $VELMORA_TEST_TMP, else $TMPDIR, else the system's temporary
// folder, as the process found them (each test points TMPDIR into its own folder).
const fs::path& Base() {
    static const fs::path base = [] {
        for (const char* name : {"VELMORA_TEST_TMP", "TMPDIR"}) {
            const char* value = getenv(name);
            if (value != nullptr && *value != '\0') {
                return fs::path(value);
            }
        }
        return fs::path(P_tmpdir);
    }();
    return base;
}

const fs::path& Root() {
    if (g_root.empty()) {
        std::string pattern = (Base() / "velmora-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            perror("mkdtemp");
            abort();
        }
        g_root = pattern;
    }
    return g_root;
}

std::string SafeName(const std::string& name) {
    std::string out;
    for (char c : name)
        out += (isalnum(static_cast<unsigned char>(c)) || c == '-') ? c : '_';
    return out;
}

// The process's root goes once nothing is kept in it; a later test makes a new one.
void RemoveRootWhenEmpty() {
    std::error_code ec;
    if (!g_root.empty() && fs::remove(g_root, ec)) {
        g_root.clear();
    }
}

void SetVariable(const char* name, const fs::path& value) {
    fs::create_directories(value);
    setenv(name, value.c_str(), 1);
}
}  // namespace

const fs::path& SandboxDir() {
    return g_current;
}

fs::path WriteSandboxFile(const std::string& relativePath, const std::string& content) {
    fs::path path = g_current / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

std::string ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void EnterSandbox(const std::string& testName) {
    static int counter = 0;
    g_current = Root() / (std::to_string(++counter) + "-" + SafeName(testName));
    fs::create_directories(g_current / "work");
    SetVariable("HOME", g_current / "home");
    SetVariable("XDG_CONFIG_HOME", g_current / "home/.config");
    SetVariable("XDG_DATA_HOME", g_current / "home/.local/share");
    SetVariable("XDG_CACHE_HOME", g_current / "home/.cache");
    SetVariable("XDG_STATE_HOME", g_current / "home/.local/state");
    SetVariable("XDG_DESKTOP_DIR", g_current / "home/Desktop");
    SetVariable("XDG_RUNTIME_DIR", g_current / "run");
    fs::permissions(g_current / "run", fs::perms::owner_all);
    SetVariable("TMPDIR", g_current / "tmp");
    SetVariable(kMachineStateVariable, g_current / "machine");
    if (g_originalCwd.empty())
        g_originalCwd = fs::current_path();
    fs::current_path(g_current / "work");
}

void LeaveSandbox(bool keep) {
    std::error_code ec;
    fs::current_path(g_originalCwd, ec);
    if (keep) {
        fprintf(stderr, "test folder kept: %s\n", g_current.c_str());
    } else {
        fs::remove_all(g_current, ec);
        g_passed.push_back(g_current);
    }
    RemoveRootWhenEmpty();
}

void EndSandboxes() {
    // A browser's helper processes, for one, outlive the test that started them and write into its
    // folder (caches, cookies) until they end.
    EndDescendants();
    std::error_code ec;
    for (const fs::path& folder : g_passed) {
        fs::remove_all(folder, ec);
        // A late writer may have made an earlier root again; it goes when nothing else is in it.
        fs::remove(folder.parent_path(), ec);
    }
    g_passed.clear();
    RemoveRootWhenEmpty();
}

}  // namespace velmora::test
