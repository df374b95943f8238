// The update sources that each procedure reads from launcher.ini, with the built-in defaults, and
// the addresses it derives from them.
#include <gtest/gtest.h>

#include <string>

#include "Procedure/ProcedureGameInstall.h"
#include "Procedure/ProcedureGamePatch.h"
#include "Procedure/ProcedureGameRepair.h"
#include "Procedure/ProcedureSelfPatch.h"
#include "Procedure/UpdateSources.h"
#include "tests/support/Sandbox.h"

namespace {

// Opens the derived addresses of the file-list procedures to the test.
template <typename Repair>
struct RepairProbe : Repair {
    using Repair::m_strListPrefixUrl;
    using Repair::m_strVersionUrl;
};

// The using declarations make the inherited members public. The install keeps a page prefix where
// the file-list procedures keep a list prefix, so it needs its own probe.
struct InstallProbe : ProcedureGameInstall {
    using ProcedureInstall::m_strPagePrefixUrl;
    using ProcedureInstall::m_strVersionUrl;
};

TEST(UpdateSources, MissingOrEmptyKeysGiveTheBuiltInDefaults) {
    velmora::test::WriteSandboxFile("work/launcher.ini",
                                    "[repaire]\nrepaireUrl=\nrepaireback1Url=http://mirror/R\n"
                                    "[launcher]\nlauncherUrl=http://own/L\n");
    // Index 0 is the primary source, and indexes 1 and 2 are the backups, which share one built-in
    // default.
    const std::string primaryPc = BuiltInPrimaryBaseUrl(kRepairSource);
    const std::string backupPc = BuiltInBackupBaseUrl(kRepairSource);
    EXPECT_EQ(primaryPc.substr(0, 7), "http://");
    // The suffix "/TIDEWATCH/PC" has 13 characters, so only the scheme and the ending of the
    // default are fixed here, not the host.
    EXPECT_EQ(primaryPc.substr(primaryPc.size() - 13), "/TIDEWATCH/PC");
    EXPECT_EQ(backupPc.substr(backupPc.size() - 13), "/TIDEWATCH/PC");
    // The launcher's backup default is three characters longer than the repair's, so cutting at
    // the repair's length leaves just "/EN".
    EXPECT_EQ(BuiltInBackupBaseUrl(kLauncherSource).substr(backupPc.size()), "/EN");

    struct Row {
        const UpdateSource* source;
        int index;
        std::string expected;
    };
    // An empty value, a missing key and a missing section must all fall back in the same way,
    // while a value that is present is returned unchanged.
    const Row rows[] = {
        {&kRepairSource, 0, primaryPc},  // present but empty
        {&kRepairSource, 1, "http://mirror/R"},
        {&kRepairSource, 2, backupPc},    // missing key
        {&kInstallSource, 0, primaryPc},  // missing section
        {&kUpdateSource, 2, backupPc},
        {&kLauncherSource, 0, "http://own/L"},
        {&kLauncherSource, 1, BuiltInBackupBaseUrl(kLauncherSource)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ReadBaseUrl(*row.source, row.index, kLauncherSettingsPath), row.expected)
            << row.source->section << " " << row.index;
    }
}

TEST(UpdateSources, LongValuesAreCutTo259Characters) {
    const std::string longUrl = "http://h/" + std::string(291, 'x');
    velmora::test::WriteSandboxFile("work/launcher.ini", "[update]\nupdateUrl=" + longUrl + "\n");
    EXPECT_EQ(ReadBaseUrl(kUpdateSource, 0, kLauncherSettingsPath), longUrl.substr(0, 259));
}

TEST(ProcedureInit, EachProcedureDerivesItsAddressesFromItsOwnSection) {
    velmora::test::WriteSandboxFile("work/launcher.ini",
                                    "[launcher]\nlauncherUrl=http://a/L\nlauncherback1Url=http://b/L\n"
                                    "launcherback2Url=http://c/L/\n"
                                    "[repaire]\nrepaireUrl=http://a/R\n"
                                    "[install]\ninstallUrl=http://a/I\n");
    RepairProbe<ProcedureSelfPatch> self;
    self.Init(nullptr, kLauncherSettingsPath);
    // The derived parts are joined with backslashes, even after a base written with forward
    // slashes.
    EXPECT_EQ(self.m_strVersionUrl[0], "http://a/L\\LauncherVersion\\version");
    EXPECT_EQ(self.m_strListPrefixUrl[1], "http://b/L\\LauncherVersion\\Launcher_");
    // A base ending with a slash is used as given.
    EXPECT_EQ(self.m_strVersionUrl[2], "http://c/L/\\LauncherVersion\\version");

    RepairProbe<ProcedureGameRepair> repair;
    repair.Init(nullptr, kLauncherSettingsPath);
    EXPECT_EQ(repair.m_strListPrefixUrl[0], "http://a/R\\GameVersion\\Game_");
    // The [repaire] section sets only its primary key, so index 1 is built from the default backup
    // and not from the launcher's backup keys.
    EXPECT_EQ(repair.m_strVersionUrl[1], BuiltInBackupBaseUrl(kRepairSource) + "\\GameVersion\\version");

    InstallProbe install;
    install.Init(nullptr, kLauncherSettingsPath);
    EXPECT_EQ(install.m_strVersionUrl[0], "http://a/I\\InstallVersion\\version");
    // Called after Init, the setter must rebuild the addresses derived from source 2. Source 1 has
    // no key in [install] and keeps its default.
    install.SetBackUrl2("http://z/I");
    EXPECT_EQ(install.m_strPagePrefixUrl[2], "http://z/I\\InstallVersion\\InstallPage_");
    EXPECT_EQ(install.m_strVersionUrl[1], BuiltInBackupBaseUrl(kInstallSource) + "\\InstallVersion\\version");

    // SetUrl replaces only the primary source.
    self.SetUrl("http://new/L");
    // The new primary takes effect without another Init, and the backup read from the file stays
    // as it was.
    EXPECT_EQ(self.m_strVersionUrl[0], "http://new/L\\LauncherVersion\\version");
    EXPECT_EQ(self.m_strVersionUrl[1], "http://b/L\\LauncherVersion\\version");
}

}  // namespace
