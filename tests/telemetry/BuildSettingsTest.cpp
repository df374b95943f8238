// The build settings: compiled-in defaults, the machine-hive overrides and the process setter.
#include <gtest/gtest.h>

#include "telemetry/BuildSettings.h"

namespace {

// Values set by a test last for the whole process, so they are dropped on both sides of each test.
class BuildSettingsTest : public testing::Test {
protected:
    void SetUp() override { ResetBuildSettings(); }
    void TearDown() override { ResetBuildSettings(); }
};

TEST_F(BuildSettingsTest, DefaultsAreTheCompiledInValues) {
    EXPECT_EQ(GetBuildSetting(BuildSetting::BiAppKey), "9283746501928");
    EXPECT_EQ(GetBuildSetting(BuildSetting::BiBaseUrl).rfind("http://", 0), 0u);
    // The service path brings its own leading slash, so one at the end here would double it.
    EXPECT_NE(GetBuildSetting(BuildSetting::BiBaseUrl).back(), '/');
    std::string store = GetBuildSetting(BuildSetting::StoreUrl);
    EXPECT_EQ(store.substr(store.size() - 4), "#/vl");
    EXPECT_EQ(GetBuildSettingNumber(BuildSetting::BiConnectTimeoutMs), 10000u);
    // `Count` stands behind the last setting, so a newly added setting is checked too; the name in
    // the message tells which one is empty.
    for (int i = 0; i < static_cast<int>(BuildSetting::Count); ++i) {
        auto setting = static_cast<BuildSetting>(i);
        EXPECT_FALSE(GetBuildSetting(setting).empty()) << BuildSettingName(setting);
    }
}

TEST_F(BuildSettingsTest, MachineOverridesReplaceDefaultsAndTheSetterReplacesBoth) {
    ASSERT_TRUE(SaveBuildSettingOverride(BuildSetting::BiBaseUrl, "http://127.0.0.1:8080"));
    ASSERT_TRUE(SaveBuildSettingOverride(BuildSetting::PublisherName, "Someone Else"));
    ResetBuildSettings();  // the next use reads the machine hive again
    EXPECT_EQ(GetBuildSetting(BuildSetting::BiBaseUrl), "http://127.0.0.1:8080");
    EXPECT_EQ(GetBuildSetting(BuildSetting::PublisherName), "Someone Else");
    // A setting without an override keeps its default even when others have one.
    EXPECT_EQ(GetBuildSetting(BuildSetting::BiAppKey), "9283746501928");

    SetBuildSetting(BuildSetting::BiBaseUrl, "http://127.0.0.1:9090");
    EXPECT_EQ(GetBuildSetting(BuildSetting::BiBaseUrl), "http://127.0.0.1:9090");
    // Drops the value from the setter but not the saved override, so the machine hive's address
    // comes back and not the default.
    ResetBuildSettings();
    EXPECT_EQ(GetBuildSetting(BuildSetting::BiBaseUrl), "http://127.0.0.1:8080");
}

TEST_F(BuildSettingsTest, ANumberSettingThatIsNotANumberFallsBackToItsDefault) {
    // Covers no digits at all, digits followed by a unit, a sign, and a number too large for 32
    // bits. None is read in part: "12ms" gives the default, not 12.
    for (const char* junk : {"", "abc", "12ms", "-5", "99999999999"}) {
        SetBuildSetting(BuildSetting::BiTotalTimeoutMs, junk);
        EXPECT_EQ(GetBuildSettingNumber(BuildSetting::BiTotalTimeoutMs), 20000u) << junk;
    }
    // A proper number after the bad ones shows that the fallback does not stick.
    SetBuildSetting(BuildSetting::BiTotalTimeoutMs, "250");
    EXPECT_EQ(GetBuildSettingNumber(BuildSetting::BiTotalTimeoutMs), 250u);
}

}  // namespace
