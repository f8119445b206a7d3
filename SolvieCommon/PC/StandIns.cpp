#include "StandIns.h"

// ---- stand-in: call log ----
// Fixed size: the frame must not allocate; a full log stops recording.
static const char* standInCalls[STANDIN_MAX_CALLS];
static int32 nmbrOfStandInCalls = 0;

void StandIn_Record(const char* name)
{
    if (nmbrOfStandInCalls < STANDIN_MAX_CALLS)
        standInCalls[nmbrOfStandInCalls++] = name;
}

int32 StandIn_GetCallCount()
{
    return nmbrOfStandInCalls;
}

const char* StandIn_GetCall(int32 index)
{
    return (index >= 0 && index < nmbrOfStandInCalls) ? standInCalls[index] : NULL;
}

void StandIn_ClearCalls()
{
    nmbrOfStandInCalls = 0;
}

// Constant-initialised, so registrations from other files' static initialisers find it ready.
#define STANDIN_MAX_RESETS 32
static StandInResetFn standInResets[STANDIN_MAX_RESETS];
static int32 nmbrOfStandInResets = 0;

bool StandIn_AddReset(StandInResetFn reset)
{
    if (nmbrOfStandInResets < STANDIN_MAX_RESETS)
        standInResets[nmbrOfStandInResets++] = reset;
    return true;
}

void StandIn_ResetAll()
{
    StandIn_ClearCalls();
    for (int32 i = 0; i < nmbrOfStandInResets; i++)
        standInResets[i]();
}
// ---- end call log ----
