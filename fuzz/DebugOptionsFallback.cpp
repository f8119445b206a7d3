// Weak no-ops for the two debug-options calls the translation module makes, so the fuzzers link without the
// debug-options module.
#include "DebugOptionsLink.h"

__attribute__((weak)) DebugMenu* DebugOptions_GetEngineMenu()
{
    return NULL;
}

__attribute__((weak)) void DebugOptions_CreateList(DebugMenu*, const char*, void (*)(void*), int32*, const char**,
                                                   void*)
{
}
