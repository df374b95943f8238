// The suite's generated artwork: every picture the windows name exists at the size they expect,
// masks are black and white only, and pure white appears only where a shape is meant to have a
// hole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/ui/Image.h"

namespace velmora::test {
namespace {

// Checks a table of expected pictures against the PNG files in the build folder. AllArt builds the
// table from single entries, from button groups expanded by Button, and from one 64 by 64 picture
// with id 128 for each of three programs. The first test loads each entry from the folder that
// ArtFolder gives, compares its size and counts its pixels as white, black or other; the entry's
// Kind decides which counts are allowed. The second test takes a few pictures from the linked
// resources instead of from files.
enum class Kind { Picture, Mask, PictureWithHoles };

struct Art {
    const char* program;
    int id;
    int width, height;
    Kind kind;
};

// Expands one button into rows of the same size: a Picture for each id in `pictures`, then a
// single Mask. Button("launcher", 147, 44, {137, 142}, 141) gives 137 and 142 as pictures and 141
// as their mask.
std::vector<Art> Button(const char* program, int width, int height, std::initializer_list<int> pictures,
                        int mask) {
    std::vector<Art> arts;
    for (int id : pictures) {
        arts.push_back(Art{program, id, width, height, Kind::Picture});
    }
    arts.push_back(Art{program, mask, width, height, Kind::Mask});
    return arts;
}

// An entry is known by program and id together, since ids repeat between programs: 130 is a 1280
// by 720 picture with holes for the launcher but a 760 by 424 mask for uninstall.
std::vector<Art> AllArt() {
    std::vector<Art> all = {
        {"launcher", 130, 1280, 720, Kind::PictureWithHoles},
        {"launcher", 131, 969, 12, Kind::Picture},
        {"launcher", 132, 509, 264, Kind::Picture},
        {"setup", 160, 1280, 720, Kind::Picture},
        {"setup", 161, 1280, 720, Kind::Picture},
        {"setup", 162, 1190, 17, Kind::Picture},
        {"setup", 164, 1190, 17, Kind::Picture},
        {"setup", 163, 1190, 17, Kind::Mask},
        {"setup", 154, 509, 264, Kind::PictureWithHoles},
        {"uninstall", 129, 760, 424, Kind::Picture},
        {"uninstall", 130, 760, 424, Kind::Mask},
        {"uninstall", 141, 700, 14, Kind::Picture},
        {"uninstall", 142, 700, 14, Kind::Picture},
        {"uninstall", 143, 700, 14, Kind::Mask},
        {"uninstall", 150, 486, 272, Kind::Picture},
        {"uninstall", 151, 486, 272, Kind::Mask},
    };
    const std::vector<std::vector<Art>> buttons = {
        Button("launcher", 147, 44, {137, 142}, 141),      Button("launcher", 147, 44, {134, 140}, 139),
        Button("launcher", 147, 44, {199, 200}, 198),      Button("launcher", 147, 44, {196, 197}, 195),
        Button("launcher", 188, 55, {145, 146, 143}, 144), Button("launcher", 37, 37, {148, 149}, 147),
        Button("launcher", 37, 37, {151, 152}, 150),       Button("launcher", 181, 44, {160, 161}, 159),
        Button("launcher", 37, 36, {154, 155}, 153),       Button("launcher", 37, 36, {157, 158}, 156),
        Button("launcher", 37, 36, {163, 164}, 162),       Button("launcher", 37, 36, {166, 167}, 165),
        Button("launcher", 37, 36, {169, 170}, 168),       Button("launcher", 37, 36, {222, 223}, 221),
        Button("launcher", 37, 36, {228, 229}, 227),       Button("setup", 37, 37, {135, 136}, 134),
        Button("setup", 37, 37, {132, 133}, 131),          Button("setup", 239, 69, {139, 140, 137}, 138),
        Button("setup", 214, 38, {145, 146}, 144),         Button("setup", 15, 13, {142, 143}, 141),
        Button("setup", 147, 44, {152, 153}, 151),         Button("setup", 147, 44, {149, 150}, 148),
        Button("uninstall", 15, 16, {147}, 146),           Button("uninstall", 17, 4, {149}, 148),
        Button("uninstall", 160, 48, {140}, 139),          Button("uninstall", 160, 48, {138}, 137),
        Button("uninstall", 160, 48, {145}, 144),          Button("uninstall", 160, 48, {153}, 152),
    };
    for (const auto& button : buttons) {
        all.insert(all.end(), button.begin(), button.end());
    }
    for (const char* program : {"launcher", "setup", "uninstall"}) {
        all.push_back(Art{program, 128, 64, 64, Kind::Picture});
    }
    return all;
}

std::string ArtFolder() {
    const char* build = std::getenv("VELMORA_TEST_BINARY_DIR");
    // A std::string must not be built from a null pointer, so an unset variable gives an empty
    // string, which the test reports as a failure.
    return build != nullptr ? std::string(build) + "/assets/art" : std::string();
}

TEST(ArtworkTest, EveryPictureHasItsSizeAndFollowsTheMaskRule) {
    const std::string folder = ArtFolder();
    ASSERT_FALSE(folder.empty()) << "VELMORA_TEST_BINARY_DIR is not set";
    for (const Art& art : AllArt()) {
        SCOPED_TRACE(testing::Message() << art.program << " " << art.id);
        const plat::Image image =
            plat::Image::LoadFile(folder + "/" + art.program + "/" + std::to_string(art.id) + ".png");
        ASSERT_FALSE(image.IsNull());
        EXPECT_EQ(image.Width(), art.width);
        EXPECT_EQ(image.Height(), art.height);
        int white = 0;
        int black = 0;
        int other = 0;
        for (int y = 0; y < image.Height(); ++y) {
            for (int x = 0; x < image.Width(); ++x) {
                // Each pixel goes into exactly one counter, by exact colour: an almost white (254,
                // 255, 255) counts as other, so a softened edge makes a mask fail.
                const plat::COLORREF c = image.GetPixel(x, y);
                (c == plat::RGB(255, 255, 255) ? white : c == 0 ? black : other)++;
            }
        }
        switch (art.kind) {
            case Kind::Mask:
                EXPECT_EQ(other, 0);
                EXPECT_GT(black, 0);
                break;
            case Kind::Picture:
                EXPECT_EQ(white, 0);
                break;
            case Kind::PictureWithHoles:
                // Only the rounded corners are holes.
                EXPECT_GT(white, 0);
                // The limit is 1600 pixels, four corner squares of 20 by 20, out of 921,600 in a
                // 1280 by 720 picture.
                EXPECT_LT(white, 4 * 20 * 20);
                EXPECT_EQ(image.GetPixel(0, 0), plat::RGB(255, 255, 255));
                EXPECT_NE(image.GetPixel(art.width / 2, art.height / 2), plat::RGB(255, 255, 255));
                break;
        }
    }
}

TEST(ArtworkTest, TheLinkedPicturesAreTheLaunchersOwn) {
    for (uint32_t id : {130u, 131u, 132u, 137u, 141u, 196u}) {
        EXPECT_FALSE(plat::Image::LoadResource(id).IsNull()) << id;
    }
    // The width tells whose picture was linked: the launcher's 132 is 509 wide, while setup's 132
    // is a button face of 37.
    EXPECT_EQ(plat::Image::LoadResource(132).Width(), 509);
}

}  // namespace
}  // namespace velmora::test
