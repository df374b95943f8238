#pragma once
// A file that nobody, root included, can remove or rename while it is marked immutable (where the
// file system and the process's privileges allow the mark); the mark is taken off when the object
// goes, so that the test's folder can be removed.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/Sandbox.h"

namespace plat::test {

class ImmutableFile {
public:
    // Writes the sandbox file and marks it.
    explicit ImmutableFile(const std::string& relativePath)
        : file_(velmora::test::WriteSandboxFile(relativePath, "stuck")) {
        marked_ = Mark(true);
    }
    ~ImmutableFile() {
        if (marked_) {
            Mark(false);
        }
    }
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;

    bool Marked() const { return marked_; }

private:
    bool Mark(bool immutable) const {
        const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                          (flags = immutable ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                           ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0) {
            ::close(fd);
        }
        return done;
    }

    const std::filesystem::path file_;
    bool marked_ = false;
};

}  // namespace plat::test
