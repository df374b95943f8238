// tree-builder: writes an update-server tree from folders of game versions and a launcher folder.
// Usage and the tree's layout: TreeBuilder.h.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/base/Process.h"
#include "tools/tree-builder/TreeBuilder.h"

namespace {

const char* kUsage =
    "usage: tree-builder --out DIR [--launcher VERSION=FOLDER] --game VERSION=FOLDER [--game ...]\n"
    "                    [--install VERSION] [--plain-lists] [--plain-patchinfo] [--no-lzma] [--no-diffs]\n"
    "                    [--block-size BYTES] [--lzma-level 0-9] [--lzma-end-mark] [--files-per-package N]\n";

// Splits at the first '=', so "1.0=/data/a=b" gives version "1.0" and folder "/data/a=b". Both
// sides must be non-empty; otherwise it returns false and leaves the outputs unchanged.
bool SplitPair(const std::string& text, std::string* version, std::string* folder) {
    size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
        return false;
    }
    *version = text.substr(0, equals);
    *folder = text.substr(equals + 1);
    return true;
}

// For mistakes on the command line: prints the message with the usage text and returns the exit
// code for main to pass on.
int Fail(const std::string& message) {
    std::fprintf(stderr, "tree-builder: %s\n%s", message.c_str(), kUsage);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    plat::InitProcess(argc, argv);
    velmora::tools::TreeSpec spec;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        bool hasValue = i + 1 < argc;
        // Advances `i` past the argument it returns, so it must be called once per option and only
        // after `hasValue` was tested. The next argument is taken as it stands, even if it begins
        // with "--".
        auto value = [&]() { return std::string(argv[++i]); };
        if (option == "--out" && hasValue) {
            spec.outputRoot = value();
        } else if (option == "--launcher" && hasValue) {
            if (!SplitPair(value(), &spec.launcherVersion, &spec.launcherFolder)) {
                return Fail("--launcher needs VERSION=FOLDER");
            }
        } else if (option == "--game" && hasValue) {
            velmora::tools::VersionFolder version;
            if (!SplitPair(value(), &version.version, &version.folder)) {
                return Fail("--game needs VERSION=FOLDER");
            }
            // Each --game adds a version in command-line order, which becomes the patch order.
            // Repeating --out, --launcher or --install replaces the earlier value.
            spec.gameVersions.push_back(version);
        } else if (option == "--install" && hasValue) {
            spec.installVersion = value();
        } else if (option == "--block-size" && hasValue) {
            // Text without leading digits becomes 0, which the range check after the loop refuses.
            spec.options.lzmaBlockSize = std::strtoull(value().c_str(), nullptr, 10);
        } else if (option == "--lzma-level" && hasValue) {
            spec.options.lzmaLevel = std::atoi(value().c_str());
        } else if (option == "--files-per-package" && hasValue) {
            spec.options.filesPerPackage = std::strtoull(value().c_str(), nullptr, 10);
        } else if (option == "--plain-lists") {
            spec.options.encipherFileLists = false;
        } else if (option == "--plain-patchinfo") {
            spec.options.encipherPatchInfo = false;
        } else if (option == "--no-lzma") {
            spec.options.lzmaPack = false;
        } else if (option == "--lzma-end-mark") {
            spec.options.lzmaEndMark = true;
        } else if (option == "--no-diffs") {
            spec.options.useDiffs = false;
        } else {
            // An option that lacks its value also ends here, because its branch requires
            // `hasValue`.
            return Fail("unknown or incomplete option " + option);
        }
    }
    // A launcher folder alone is enough; without game versions the builder writes only the
    // LauncherVersion part.
    if (spec.outputRoot.empty() || (spec.gameVersions.empty() && spec.launcherFolder.empty())) {
        return Fail("--out and at least one --game or --launcher are needed");
    }
    if (spec.options.lzmaBlockSize == 0 || spec.options.lzmaLevel < 0 || spec.options.lzmaLevel > 9) {
        return Fail("--block-size must be positive and --lzma-level 0 to 9");
    }
    std::string error;
    // No step summary is wanted here, so the result is null. Build errors are printed without the
    // usage text, since the command line itself was accepted.
    if (!velmora::tools::BuildUpdateTree(spec, nullptr, &error)) {
        std::fprintf(stderr, "tree-builder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
