// Programs stay startable after every way the launcher writes game and launcher files: install,
// each patch step (whole files and diffs), repair and self patch, all through real downloads.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "Procedure/ProcedureMessages.h"
#include "tests/Procedure/EndToEndSupport.h"
#include "tests/fixtures/server/LoopbackServer.h"
#include "tools/tree-builder/TreeBuilder.h"

namespace {

namespace fs = std::filesystem;
using velmora::test::FileSet;
using velmora::test::NoiseBytes;
using velmora::test::RunDriver;
using velmora::test::WriteFileSet;

// The first seven bytes of an ELF file. The literal is split after \x7f because E is a hex digit
// and would otherwise be read as part of the escape.
const std::string kElf = std::string(
    "\x7f"
    "ELF\x02\x01\x01",
    7);

// Two programs, one recognised by its ELF header and one by "#!", beside two data files.
// Launch.cfg is the near miss: it starts with "#" but not with "#!", so it must stay without
// execute bits.
FileSet GameV1() {
    return {
        {"client/Velmora.exe", kElf + NoiseBytes(50000, 1)},
        {"client/tools/run.sh", "#!/bin/sh\nexit 0\n"},
        {"client/data/a.dat", "data" + NoiseBytes(20000, 2)},
        {"client/Launch.cfg", "#comment, not a script\n"},
    };
}

FileSet GameV2() {
    FileSet files = GameV1();
    // Swaps 64 bytes for 64 others, so the size and the ELF header stay the same and only the
    // content differs. The two entries below are new, one a program and one plain data; the other
    // files carry over from 1.0.
    files["client/Velmora.exe"].replace(2000, 64, NoiseBytes(64, 20));  // a diff
    files["client/tools/new.sh"] = "#!/bin/sh\necho new\n";
    files["client/data/b.dat"] = "more data";
    return files;
}

// Whether each file below `folder` that `files` names has execute bits.
std::map<std::string, bool> ExecuteBits(const fs::path& folder, const FileSet& files) {
    std::map<std::string, bool> bits;
    for (const auto& [path, content] : files) {
        struct stat st {};
        EXPECT_EQ(stat((folder / path).c_str(), &st), 0) << path;
        // True only when owner, group and others may all execute: mode 0755 gives 0111 and counts,
        // mode 0744 gives 0100 and does not.
        bits[path] = (st.st_mode & 0111) == 0111;
    }
    return bits;
}

// What the bits must be: programs (ELF header or "#!") executable, the rest not.
std::map<std::string, bool> ExpectedBits(const FileSet& files) {
    std::map<std::string, bool> bits;
    // rfind with position 0 can match only at the start, so this is a prefix test. Four bytes of
    // kElf, up to the F, are enough to mark a program.
    for (const auto& [path, content] : files)
        bits[path] = content.rfind(kElf.substr(0, 4), 0) == 0 || content.rfind("#!", 0) == 0;
    return bits;
}

class ProgramBitsEndToEnd : public testing::Test {
protected:
    void SetUp() override {
        WriteFileSet("versions/1.0", GameV1());
        WriteFileSet("versions/2.0", GameV2());
        fs::create_directories(kLauncher);
    }

    // Builds the update tree from the version folders that SetUp wrote, serves it, and points the
    // launcher's settings at the server. The order matters: the server needs the finished tree,
    // and the settings need the address of the started server.
    void Publish(const std::string& launcherVersion, const std::string& launcherFolder) {
        velmora::tools::TreeSpec spec;
        spec.outputRoot = fs::absolute("srv").string();
        spec.launcherVersion = launcherVersion;
        spec.launcherFolder = fs::absolute(launcherFolder).string();
        for (const char* version : {"1.0", "2.0"})
            spec.gameVersions.push_back({version, fs::absolute(fs::path("versions") / version).string()});
        // Installing gives 1.0 although 2.0 is published too, which leaves the patch stage a real
        // step to carry out.
        spec.installVersion = "1.0";
        std::string error;
        ASSERT_TRUE(velmora::tools::BuildUpdateTree(spec, nullptr, &error)) << error;
        server_ = std::make_unique<velmora::test::LoopbackServer>(fs::absolute("srv"));
        ASSERT_NE(server_->Start(), 0);
        velmora::test::WriteLauncherIni(kLauncher, server_->BaseUrl(), server_->BaseUrl(),
                                        server_->BaseUrl());
    }

    const fs::path kLauncher = "inst/Launcher";
    // A member, so that the server goes on running after Publish returns, for all the driver runs
    // of the test.
    std::unique_ptr<velmora::test::LoopbackServer> server_;
};

// The stages run on one sandbox and build on each other: self patch, install of 1.0, patch to 2.0,
// repair of 2.0. Hence the ASSERT on each stage's last procedure id, since a later stage means
// nothing after a failed one.
TEST_F(ProgramBitsEndToEnd, EveryWritePathLeavesProgramsExecutableAndDataPlain) {
    const FileSet launcherV2 = {
        {"Launcher.exe", kElf + NoiseBytes(30000, 50)},
        {"repair.sh", "#!/bin/sh\n./Launcher.exe -repaire\n"},
        {"res/skin.bmp", "BM" + NoiseBytes(4000, 51)},
    };
    WriteFileSet("launcher2", launcherV2);
    Publish("2.0", "launcher2");

    // Self patch from an installed launcher 1.0 whose files are all stale.
    {
        std::string text;
        std::string error;
        for (const auto& [path, content] : launcherV2) {
            fs::create_directories((kLauncher / path).parent_path());
            // The stale content starts with "old ", so it is neither ELF nor script, and a plain
            // stream sets no execute bits. Bits found after the self patch must therefore come
            // from the patch.
            std::ofstream(kLauncher / path, std::ios::binary) << "old " << path;
        }
        // The list describes the folder as version 1.0, so it is made only after the stale files
        // are in place.
        ASSERT_TRUE(velmora::tools::MakeFileListText(fs::absolute(kLauncher).string(), "1.0", &text, &error));
        ASSERT_TRUE(velmora::tools::WriteListFile((kLauncher / "GameInfo.ini").string(), text, true, &error));
    }
    ASSERT_EQ(RunDriver("self", kLauncher).ProcedureIds().back(), WM_PROC_SELF_DONE);
    EXPECT_EQ(ExecuteBits(kLauncher, launcherV2), ExpectedBits(launcherV2)) << "self patch";
    // The self patch removed what the new launcher does not list, the settings too.
    velmora::test::WriteLauncherIni(kLauncher, server_->BaseUrl(), server_->BaseUrl(), server_->BaseUrl());

    ASSERT_EQ(RunDriver("install", kLauncher).ProcedureIds().back(), WM_PROC_INSTALL_DONE);
    EXPECT_EQ(ExecuteBits("inst", GameV1()), ExpectedBits(GameV1())) << "install";

    ASSERT_EQ(RunDriver("patch", kLauncher).ProcedureIds().back(), WM_PROC_PATCH_DONE);
    EXPECT_EQ(ExecuteBits("inst", GameV2()), ExpectedBits(GameV2())) << "patch";

    // Repair replaces damaged and missing files, programs among them, with downloaded ones.
    {
        // Opening for both reading and writing keeps the content. Four bytes at offset 100 change
        // while size and header stay, so only a check of the content can find the damage. The
        // block closes the stream before the repair starts.
        std::fstream exe("inst/client/Velmora.exe", std::ios::in | std::ios::out | std::ios::binary);
        exe.seekp(100);
        exe.write("XXXX", 4);
    }
    fs::remove("inst/client/tools/new.sh");
    fs::remove("inst/client/data/b.dat");
    ASSERT_EQ(RunDriver("repair", kLauncher).ProcedureIds().back(), WM_PROC_REPAIR_DONE);
    EXPECT_EQ(ExecuteBits("inst", GameV2()), ExpectedBits(GameV2())) << "repair";
}

}  // namespace
