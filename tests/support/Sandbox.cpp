#include "tests/support/Sandbox.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

namespace velmora::test {
namespace fs = std::filesystem;

namespace {
fs::path g_root;
fs::path g_current;
fs::path g_originalCwd;

const fs::path& Root() {
    if (g_root.empty()) {
        const char* base = getenv("VELMORA_TEST_TMP");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmora-test-XXXXXX";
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
    }
    // The process's root goes too once nothing is kept in it; a later test makes a new one.
    if (fs::remove(g_root, ec)) {
        g_root.clear();
    }
}

}  // namespace velmora::test
