#pragma once
// What the starter tells the user when it cannot make its working copy: the launcher folder cannot
// be written (a read-only folder, a Launch.bin that cannot be replaced). Reentrant.
#include <string>

// The box's text, naming the folder; a long folder is shortened in its middle so that its start
// and its own name stay in the box.
std::wstring FolderNotWritableText(const std::string& folder);
