// Weak no-ops for the two debug-options calls the translation module makes, so the fuzzers link without the
// debug-options module.
#include "DebugOptions.h"

__attribute__((weak)) DebugMenu* DebugOptions_GetEngineMenu()
{
    return NULL;
}

__attribute__((weak)) DebugOption* DebugOptions_CreateList(DebugMenu*, const char*, DebugOptionCallback, int32*,
                                                           const char**, void*)
{
    return NULL;
}
