#pragma once
// Internal to plat_ui_webkit: the browser's temporary folder, "tmp" in its cache folder. The
// browser's processes write their temporary files there (a third-party frame's IndexedDB keeps its
// Blobs in them, and WebKit leaves them behind), so that they count against the site storage cap
// and never pile up outside the launcher folder.
#include <string>

namespace plat::webkit {

std::string BrowserTempFolder(const std::string& cacheFolder);

// Empties the folder (what an earlier run left; links are removed, not followed), makes it if
// need be and points TMPDIR at it for the browser's processes (MoveLibrariesTempFolder). Before
// the browser starts; false when the folder cannot be made (the browser's processes then keep the
// user's TMPDIR).
bool ResetBrowserTempFolder(const std::string& folder);

}  // namespace plat::webkit
