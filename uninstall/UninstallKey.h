#pragma once
// Where the installation is registered: the key name shared with the installer, kept in one
// process-wide text that the program's start-up sets before anything reads it.
#include <string>

// UNINSTALL_GUID and the key path it is written under, shared with the installer.
#include "skin/InstallContract.h"

// Set once at start-up, before any worker runs; read by the removal.
void SetUninstallKeyName(const std::wstring& name);
const std::wstring& GetUninstallKeyName();
