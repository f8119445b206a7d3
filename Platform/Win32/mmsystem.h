// The multimedia timer the engine's frame loop reads.
#pragma once

#include <windows.h>

// Milliseconds since the layer started (wraps after 49.7 days, as a DWORD does). Tests can step it by hand.
DWORD timeGetTime();
