#pragma once
// What a publisher puts on the update server for the journey: three versions of a small game whose
// Velmora.exe is the sample game stamped with its version, a launcher folder that differs from
// the one setup installs (its Launcher.exe carries a new stamp, so the self patch replaces it), the
// update-server tree of both made by the tree builder, and the launcher's and the legal pages.
// Single-threaded.
#include <map>
#include <string>
#include <vector>

namespace velmora::tools {

inline constexpr const char* kGameVersions[] = {"1.0.1", "1.0.2", "1.0.3"};
inline constexpr const char* kInstallVersion = "1.0.1";
inline constexpr const char* kNewestVersion = "1.0.3";
inline constexpr const char* kPublishedLauncherVersion = "2.0.0";

struct PublishSpec {
    std::string siteFolder;   // the server's root: the tree goes below TIDEWATCH/PC (and PC/EN)
    std::string workFolder;   // the version folders are written below it
    std::string gameProgram;  // the sample game
    std::string pagesFolder;  // the pages to serve, copied as they stand
    // The launcher folder as setup installs it: relative path ('/') -> file.
    std::map<std::string, std::string> launcherFiles;
};

// Writes the version folders and the whole site. False with a reason in `error`.
bool PublishSite(const PublishSpec& spec, std::string* error);

// The folder of one published game version (its files below "client/").
std::string GameVersionFolder(const PublishSpec& spec, const std::string& version);
// The folder of the published launcher version.
std::string PublishedLauncherFolder(const PublishSpec& spec);

}  // namespace velmora::tools
