// The diagnostic trace: the record a monitor window receives, and no effect without one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/downant/DownAntTrace.h"
#include "platform/ui/Window.h"

namespace {

// Opens a window with the class and title that DownAntTrace looks for, keeps a copy of each
// WM_COPYDATA record it is sent, and compares the bytes. The tests cover the layout of a record,
// the cut of a long text, and calls made before a monitor opens and after it closes.
struct Received {
    plat::WPARAM wParam;
    uintptr_t kind;
    std::vector<uint8_t> bytes;
};

class DownAntTraceTest : public testing::Test {
protected:
    plat::HWND OpenMonitor() {
        plat::WindowSpec spec;
        spec.className = "TRACE_MONITOR";
        spec.title = kDownAntTraceWindowTitle;
        spec.messageOnly = true;
        return plat::CreateWindow(
            spec,
            [this](plat::HWND, plat::UINT message, plat::WPARAM wParam,
                   plat::LPARAM lParam) -> plat::LRESULT {
                // The sender's buffer is valid only while the message is handled, so the bytes are
                // copied out.
                if (message == plat::WM_COPYDATA) {
                    auto* data = reinterpret_cast<const plat::COPYDATASTRUCT*>(lParam);
                    auto* bytes = static_cast<const uint8_t*>(data->lpData);
                    received_.push_back(
                        {wParam, data->dwData, std::vector<uint8_t>(bytes, bytes + data->cbData)});
                }
                return 0;
            });
    }

    std::vector<Received> received_;
};

TEST_F(DownAntTraceTest, SendsOneRecordPerCallToTheMonitor) {
    plat::HWND monitor = OpenMonitor();
    ASSERT_NE(monitor, nullptr);

    DownAntTrace(0, 1, "OnAntWorkOver[%d] [%d,%d)", 0, 0, 0);
    DownAntTrace(7, 0, "%s", std::string(3000, 'x').c_str());

    ASSERT_EQ(received_.size(), 2u);
    const std::string text = "OnAntWorkOver[0] [0,0)";
    // The explicit length 4 keeps the zero bytes of the header, which would otherwise end the
    // string. With 22 characters of text and 5 closing zeros the record has 31 bytes.
    const std::string record = std::string("\x01\0\x01\0", 4) + text + std::string(5, '\0');
    const std::vector<uint8_t> expected(record.begin(), record.end());
    EXPECT_EQ(received_[0].bytes, expected);
    EXPECT_EQ(received_[0].wParam, 0u);
    EXPECT_EQ(received_[0].kind, 0u);
    // A long text is cut at 2047 characters.
    ASSERT_EQ(received_[1].bytes.size(), 2047u + 9);
    // Byte 1 of the header carries the first argument: 0 in the first record, 7 here.
    EXPECT_EQ(received_[1].bytes[1], 7);
    EXPECT_EQ(received_[1].bytes[4 + 2047], 0);

    plat::DestroyWindow(monitor);
    DownAntTrace(0, 0, "after the monitor closed");
    EXPECT_EQ(received_.size(), 2u);
}

TEST_F(DownAntTraceTest, DoesNothingWithoutAMonitor) {
    DownAntTrace(0, 0, "nobody listens %d", 1);
    plat::HWND monitor = OpenMonitor();
    ASSERT_NE(monitor, nullptr);
    DownAntTrace(0, 0, "now someone does");
    // The earlier call was dropped, not kept for later, and the monitor's absence then does not
    // stop this call from finding it.
    EXPECT_EQ(received_.size(), 1u);
    plat::DestroyWindow(monitor);
}

}  // namespace
