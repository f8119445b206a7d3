// Weak stand-ins for the two debug-options calls the translation module makes, so the engine tests link
// before the debug-options module is there; the real module's definitions replace them.
#include "DebugOptionsLink.h"

__attribute__((weak)) DebugMenu* DebugOptions_GetEngineMenu()
{
    return NULL;
}

__attribute__((weak)) void DebugOptions_CreateList(DebugMenu*, const char*, void (*)(void*), int32*, const char**,
                                                   void*)
{
}
