#pragma once
// The tables that turn a procedure's integer result into the one message its worker sends last.
// Pure functions; any thread.
#include "platform/ui/Messages.h"

// The result message of `result` for the worker of `procedureType` (a ProcedureType), or 0 when
// the result is not in that worker's table (then the worker sends no result message).
plat::UINT ResultMessageOf(int procedureType, int result);
