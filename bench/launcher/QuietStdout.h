#pragma once
// Sends this process's standard output, and with it its children's, to /dev/null until Restore:
// the launcher echoes its log there, which must not mix with the benchmark's result lines.
namespace velmora::bench {

class QuietStdout {
public:
    QuietStdout();
    ~QuietStdout();
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;
    void Restore();

private:
    int saved_ = -1;
};

}  // namespace velmora::bench
