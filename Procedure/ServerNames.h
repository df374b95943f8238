#pragma once
// Checks on texts from the update server before they name a file or folder of ours: a version
// text becomes part of a folder name, a package name a file in the step folder. Pure functions.
#include <string_view>

// True when the text can stand inside one path component: no separator, no drive or stream colon,
// no NUL. An empty text passes (it adds nothing to the name it is part of).
bool IsNamePart(std::string_view text);

// True when the text is a whole file name of its own: a non-empty name part that is not "." or "..".
bool IsPlainFileName(std::string_view text);
