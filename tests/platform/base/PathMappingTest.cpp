/*
 * Checks how Windows-style paths are mapped onto names in a case-sensitive tree, and how a path is
 * split into file name and folder. The mapping test builds a small tree, moves into a folder
 * beside it and compares ToNativePath with a table. The splitting test compares plain strings and
 * sets up no files.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/base/Files.h"
#include "tests/support/Sandbox.h"

using namespace plat;
using velmora::test::WriteSandboxFile;

TEST(PathMapping, WindowsPathsFindExactThenCaseInsensitiveEntries) {
    WriteSandboxFile("work/Client/Velmora.exe", "x");
    WriteSandboxFile("work/GameInfo.ini", "x");
    // Data and data exist side by side, so "DATA" matches neither exactly; 'D' (0x44) sorts before
    // 'd' (0x64), which makes Data the answer.
    WriteSandboxFile("work/Data/file", "exact");
    WriteSandboxFile("work/data/file", "other case");
    std::filesystem::create_directories("Launcher");
    // The relative paths in the table start here, so "..\\" leads back to the tree written above.
    std::filesystem::current_path("Launcher");

    struct Case {
        const char* windowsPath;
        const char* expected;
    };
    const Case cases[] = {
        {"..\\client\\VELMORA.EXE", "../Client/Velmora.exe"},
        {"..\\gameinfo.ini", "../GameInfo.ini"},
        {"..\\Data\\file", "../Data/file"},                // the exact name wins over a case variant
        {"..\\DATA\\file", "../Data/file"},                // several variants: the first in byte order
        {"..\\client\\new\\Sub\\", "../Client/new/Sub/"},  // new names are kept as given
        {".\\launcher.ini", "launcher.ini"},
        {"a\\\\b", "a/b"},
        {"..\\Missing\\..\\GameInfo.ini", "../Missing/../GameInfo.ini"},
        {"", ""},
        {".", "."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToNativePath(c.windowsPath), c.expected) << c.windowsPath;

    const std::string absolute = (velmora::test::SandboxDir() / "work/client/velmora.exe").string();
    EXPECT_EQ(ToNativePath(absolute), (velmora::test::SandboxDir() / "work/Client/Velmora.exe").string());
}

TEST(PathMapping, FileNameAndFolderParts) {
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
    };
    // Both separators split a path. The separator is dropped from the folder, except where it is
    // the root itself.
    const Case cases[] = {
        {"C:\\Velmora\\Launcher\\Launcher.exe", "Launcher.exe", "C:\\Velmora\\Launcher"},
        {"../client/Velmora.exe", "Velmora.exe", "../client"},
        {"Launch.bin", "Launch.bin", ""},
        {"/Launch.bin", "Launch.bin", "/"},
        {"folder\\", "", "folder"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
    }
}
