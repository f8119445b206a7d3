// The two calls of the debug-options module that the translation module makes to put its "Language" list
// into the engine's options menu. The debug-options module defines them.
#pragma once

#include "Types.h"

struct DebugMenu;

DebugMenu* DebugOptions_GetEngineMenu();
void DebugOptions_CreateList(DebugMenu* menu, const char* description, void (*callback)(void*), int32* pIndex,
                             const char** strings, void* pData2);
