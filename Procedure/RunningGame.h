#pragma once
// The question before touching the game's files: when "Velmora.exe" runs, the user is asked to
// close it ("Client is running!\r\nClose client?", titled "Attention", owned by the main window) and
// the process is ended on Confirm. Any thread; the box runs on the calling thread.
#include "Procedure/AskUser.h"
#include "platform/ui/Messages.h"

// True when no game runs, or the user agreed and the game was ended (the call does not wait for it
// to exit). False when the user declined, could not be asked (no `askUser`) or the game could not
// be ended (that is logged).
bool CloseRunningGame(plat::HWND owner, AskUserFunction askUser);
