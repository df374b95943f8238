#pragma once
// After a self patch: a folder named "client" (in any letter case) delivered inside the launcher
// folder is copied file by file over the game's folder of the same name one level up, skipping
// files whose MD5 already matches. Runs on the self-patch worker while it still counts as busy.
void SyncClientFolder();
