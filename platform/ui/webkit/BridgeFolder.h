#pragma once
// Internal to the WebKit module: the folder the web processes load their extension from. WebKit
// shows that folder inside every web process's sandbox, so it holds a copy of the bridge module
// and nothing else: never the folder the module comes from, with its cache, log and settings.
// Any thread; reads and writes the disk.
#include <string>

namespace plat::webkit {

// Makes the folder anew below the layer's private temporary folder, one per folder the module
// lies in (a launcher runs alone in its folder), with a copy of `bridgeModule` in it. Returns the
// folder, or an empty text with the reason in `why`.
std::string MakeBridgeFolder(const std::string& bridgeModule, std::string* why);

}  // namespace plat::webkit
