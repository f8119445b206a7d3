// A weak display-settings record for the fuzzers, which link the animation module without the system module.
#include "System.h"

__attribute__((weak))
DisplaySettingsRecord DisplaySettings = {60.0f, 1.0f / 60.0f, 640, 480, NULL, 640.0f, 480.0f, 0, 0, 0, 0, 0, 0, 0, 0};
