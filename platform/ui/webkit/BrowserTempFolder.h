#pragma once
// Internal to plat_ui_webkit: the browser's cache folder and its temporary folder. The cache folder
// is a real folder of the launcher folder, never a link to somewhere else nor anything but a folder. The
// browser's processes write their temporary files in a folder of it (a third-party frame's IndexedDB keeps
// its Blobs in them, and WebKit leaves them behind), so that they count against the site storage cap and
// never land in the user's temporary folder.
#include <string>

namespace plat::webkit {

// Makes the cache folder when it is missing, after removing whatever else stands in its place (a
// link, its target left as it is, a file, a fifo, a socket, a device); true when it is a real folder
// then, with `note` saying what was removed, if anything. Otherwise false with `note` saying why.
bool SettleCacheFolder(const std::string& cacheFolder, std::string* note);

// Empties "tmp" in the settled cache folder (what an earlier run left; links are removed, not
// followed, and no mount is entered), together with what earlier runs could not empty, and points
// TMPDIR at it for the browser's processes (MoveLibrariesTempFolder). When "tmp" cannot be emptied,
// a new folder "tmp-XXXXXX" beside it takes its place, and the next start tries again. Before the
// browser starts. The folder; empty, with `why`, when none can be made: TMPDIR then names no
// folder at all ("/dev/null"), so the browser's processes spill nothing anywhere.
std::string PrepareBrowserTempFolder(const std::string& cacheFolder, std::string* why);

}  // namespace plat::webkit
