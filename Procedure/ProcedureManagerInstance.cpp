/*
 * Defines the global manager separately, so the class links without it.
 */
#include "Procedure/ProcedureManager.h"

ProcedureManager theProcedureManager;
