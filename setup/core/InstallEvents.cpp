/*
 * Reads the last error before sending the event and restores it afterwards, since sending may
 * overwrite it.
 */
#include "setup/core/InstallEvents.h"

#include "platform/base/LastError.h"
#include "telemetry/BiEvent.h"

void SendInstallFail(const std::wstring& detail) {
    const uint32_t error = plat::GetLastError();
    SendBiEvent(kInstallFailEvent, detail);
    plat::SetLastError(error);
}
