#pragma once
// Putting a finished work file at its place in the game folder in one rename, so a game file is
// never half written and a link standing at the target is replaced, not written through.
#include <string>

// Puts `source` at `target`: renamed directly when both lie on one file system and the source is
// not needed again, else copied complete beside the target and renamed over it. False when the
// target could not be replaced; a copy beside it is removed again.
bool PlaceFile(const std::string& source, const std::string& target, bool keepSource);

// The name of the file written beside `target` before it is renamed over it.
std::string BesidePath(const std::string& target);
