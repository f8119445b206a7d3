// Least stand-ins for the engine modules that are not built yet, so that start-up, the frame and shutdown run.
// Each block carries the real module's names and goes when that module lands. Every call is noted in one call
// log that tests read.
#pragma once

#include "PtrListDL.h"
#include "Types.h"

// ---- stand-in: call log ----
#define STANDIN_MAX_CALLS 4096
void StandIn_Record(const char* name);
int32 StandIn_GetCallCount();
const char* StandIn_GetCall(int32 index);
void StandIn_ClearCalls();
// Each stand-in with state registers how to put it back to its start (from a static initialiser).
typedef void (*StandInResetFn)();
bool StandIn_AddReset(StandInResetFn reset);
// Every stand-in, engine and game, back to its starting state, and the log emptied.
void StandIn_ResetAll();
// ---- end call log ----
