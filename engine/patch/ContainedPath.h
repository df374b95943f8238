#pragma once
// The check every path from a package, a description or a file list passes before it is joined to
// a folder: it must name something inside that folder. Pure function; any thread.
#include <string_view>

// True when `relativePath` is non-empty, not absolute (no leading `\` or `/`), has no drive or
// stream form (no `:`), no NUL and no `..` component (separators `\` and `/`).
bool IsContainedPath(std::string_view relativePath);
