#pragma once
// Where the main window's controls stand (window pixels) and which pictures skin its buttons, in
// the order normal, pressed, hover, disabled, mask. Buttons take the size of their normal picture.
#include <cstdint>

#include "platform/ui/Window.h"

struct LabelPlace {
    uint32_t id;
    int x, y, width, height;
};

// The labels 1015 to 1018 lie below the 720-pixel window and are cut off by it.
inline constexpr LabelPlace kLabelPlaces[] = {
    {1011, 33, 678, 100, 20}, {1012, 140, 678, 170, 20}, {1013, 430, 678, 100, 20}, {1014, 530, 678, 70, 20},
    {1015, 33, 735, 100, 20}, {1016, 150, 735, 170, 20}, {1017, 430, 735, 100, 20}, {1018, 530, 735, 70, 20},
    {1021, 33, 625, 250, 20}, {1019, 430, 625, 100, 20}, {1020, 530, 625, 150, 20},
};
inline constexpr LabelPlace kProgressPlace{1002, 33, 645, 842, 15};

struct ButtonPlace {
    uint32_t id;
    int x, y;
    uint16_t normal, pressed, hover, disabled, mask;
};

inline constexpr ButtonPlace kStartButtonPlace{1024, 985, 633, 145, 146, 146, 143, 144};
inline constexpr ButtonPlace kCloseButtonPlace{1007, 1218, 23, 148, 149, 148, 148, 147};
// The buttons made at run time, in the order of their creation.
inline constexpr ButtonPlace kRunTimeButtons[] = {
    {400000, 1165, 23, 151, 152, 151, 151, 150},  {500001, 1210, 110, 154, 155, 154, 154, 153},
    {500002, 990, 571, 160, 161, 160, 160, 159},  {500003, 1210, 200, 157, 158, 157, 157, 156},
    {500004, 1210, 380, 163, 164, 163, 163, 162}, {500005, 1210, 245, 169, 170, 169, 169, 168},
    {500006, 1210, 155, 166, 167, 166, 166, 165}, {500008, 1210, 290, 222, 223, 222, 222, 221},
    {500009, 1210, 335, 228, 229, 228, 228, 227},
};

// The embedded pages (x 25, y 180, 391 × 225 and x 25, y 411, 391 × 140).
inline constexpr plat::Rect kBannerPage{25, 180, 25 + 391, 180 + 225};
inline constexpr plat::Rect kNewsPage{25, 411, 25 + 391, 411 + 140};
inline constexpr const char* kBannerPath = "/actv/launcher/launcherbanner/index.html?lan=en";
inline constexpr const char* kNewsPath = "/actv/launcher/launchernews/index.html?lan=en";
