// The installer window's second page as the window shows it (which controls are shown and hidden,
// which picture is painted), and the free-space text against what the file system reports.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/base/Text.h"
#include "platform/ui/DisplayHost.h"
#include "platform/ui/Image.h"
#include "platform/ui/ShellDialogs.h"
#include "tests/setup/window/WindowTestSupport.h"
#include "tests/support/Sandbox.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

struct Control {
    uint32_t id;
    int x, y, width, height;  // 0 × 0: sized from its text, left out of the picture check
};
const Control kControls[] = {
    {10001, 1155, 35, 37, 37},  {10002, 1210, 35, 37, 37}, {10003, 524, 454, 239, 69},
    {10004, 735, 653, 214, 38}, {10030, 420, 535, 15, 13}, {10032, 440, 530, 0, 0},
    {10033, 635, 530, 0, 0},    {10034, 750, 530, 0, 0},   {10035, 780, 530, 0, 0},
    {10051, 305, 625, 0, 0},    {10052, 475, 625, 0, 0},   {10053, 720, 625, 300, 22},
    {10054, 322, 660, 300, 20}, {10055, 58, 589, 0, 0},    {10056, 58, 633, 1190, 22},
};

// Points of the background away from every control (a text label's box reaches at most 400
// pixels to its right and 30 below its place) where the two page pictures differ.
std::vector<plat::Point> PointsWhereThePagesDiffer(const plat::Image& choose, const plat::Image& installing) {
    std::vector<plat::Point> points;
    for (int y = 3; y < 720; y += 7) {
        for (int x = 3; x < 1280; x += 7) {
            bool nearControl = false;
            for (const Control& c : kControls) {
                const int right = c.x + (c.width > 0 ? c.width : 400);
                const int bottom = c.y + (c.height > 0 ? c.height : 30);
                nearControl |= x >= c.x - 4 && x < right + 4 && y >= c.y - 4 && y < bottom + 4;
            }
            if (!nearControl && choose.GetPixel(x, y) != installing.GetPixel(x, y)) {
                points.push_back(plat::Point{x, y});
            }
        }
    }
    return points;
}

// Waits until the window's own image shows `picture` at every point.
bool WindowShows(plat::HWND window, const plat::Image& picture, const std::vector<plat::Point>& points) {
    return WaitFor([&] {
        const plat::Image image = plat::WindowImage(window).Clone();
        if (image.IsNull()) {
            return false;
        }
        for (plat::Point p : points) {
            if (image.GetPixel(p.x, p.y) != picture.GetPixel(p.x, p.y)) {
                return false;
            }
        }
        return true;
    });
}

class PagesAndFreeSpaceTest : public testing::Test {
protected:
    TelemetryService telemetry;
};

TEST_F(PagesAndFreeSpaceTest, TheInstallingPageShowsOnlyItsControlsOnPicture161) {
    const plat::Image choose = plat::Image::LoadResource(160);
    const plat::Image installing = plat::Image::LoadResource(161);
    ASSERT_FALSE(choose.IsNull() || installing.IsNull());
    const std::vector<plat::Point> points = PointsWhereThePagesDiffer(choose, installing);
    ASSERT_GE(points.size(), 10u);

    RunningInstaller installer;
    ASSERT_TRUE(WindowShows(installer.Window(), choose, points));  // the control: page 0 first

    // The worker is held at its second file, so the window stays on the installing page.
    std::atomic<bool> held{false};
    std::atomic<bool> release{false};
    InstallJob& job = installer.Dialog().Job();
    job.find = [&, calls = 0](uint32_t id, const std::string& type) mutable {
        if (id != kInstallTableId && ++calls == 2) {
            held = true;
            while (!release && !job.ending) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        return plat::FindResource(id, type);
    };
    installer.Command(10003);
    ASSERT_TRUE(WaitFor([&] { return held.load(); }));

    const struct {
        uint32_t id;
        bool shown;
    } rows[] = {
        {10001, true},  {10002, true},  {10003, false}, {10004, false}, {10030, false},
        {10032, false}, {10033, false}, {10034, false}, {10035, false}, {10051, false},
        {10052, false}, {10053, false}, {10054, false}, {10055, true},  {10056, true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(installer.Visible(row.id), row.shown) << row.id;
    }
    EXPECT_TRUE(WindowShows(installer.Window(), installing, points));
    release = true;
    ASSERT_TRUE(installer.WaitEnded());
}

// "Remaining Storage Space: " and the free bytes of the folder's file system (its nearest folder
// that exists) as a size text; the number is read back and compared with statvfs, allowing for
// what other programs write meanwhile.
void ExpectFreeSpaceOf(const std::wstring& label, const fs::path& folder) {
    SCOPED_TRACE(folder.string());
    const std::wstring prefix = L"Remaining Storage Space: ";
    ASSERT_EQ(label.rfind(prefix, 0), 0u) << plat::WideToUtf8(label);
    const std::string text = plat::WideToUtf8(label.substr(prefix.size()));
    struct Unit {
        const char* name;
        double bytes;
    };
    const Unit units[] = {{"GB", 1073741824.0}, {"MB", 1048576.0}, {"KB", 1024.0}, {"Byte", 1.0}};
    double shown = -1;
    for (const Unit& unit : units) {
        const size_t at = text.size() - std::string(unit.name).size();
        if (text.size() > std::string(unit.name).size() &&
            text.compare(at, std::string::npos, unit.name) == 0) {
            shown = std::strtod(text.substr(0, at).c_str(), nullptr) * unit.bytes;
            break;
        }
    }
    ASSERT_GE(shown, 0) << text;
    fs::path existing = folder;
    while (!fs::is_directory(existing)) {
        existing = existing.parent_path();
    }
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(existing.c_str(), &vfs), 0);
    // The bytes this user may still take there.
    const double free = static_cast<double>(vfs.f_bavail) * static_cast<double>(vfs.f_frsize);
    EXPECT_NEAR(shown, free, free * 0.01 + 64.0 * 1048576.0) << text;
}

TEST_F(PagesAndFreeSpaceTest, TheFreeSpaceIsThatOfTheFileSystemAlsoAfterAFolderChange) {
    const fs::path chosen = SandboxDir() / "not" / "made";
    plat::SetFolderBrowserAnswer(
        [&](plat::HWND) -> std::optional<std::wstring> { return plat::Utf8ToWide(chosen.string()); });
    RunningInstaller installer;
    ExpectFreeSpaceOf(installer.LabelText(10053), fs::path(std::getenv("HOME")) / "Velmora");
    installer.Command(10004);
    EXPECT_EQ(installer.LabelText(10054), plat::Utf8ToWide((chosen / "Velmora").string()));
    ExpectFreeSpaceOf(installer.LabelText(10053), chosen / "Velmora");
    plat::SetFolderBrowserAnswer(nullptr);
}

}  // namespace
}  // namespace velmora::test
