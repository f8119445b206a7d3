// Calls of chosen engine and game functions, real modules and stand-ins alike, recorded in order by wrappers that
// the test programs put in front of them with the linker (--wrap, tests/cmake/CallTrace.cmake). Order tests read
// this trace, so they hold whether a module is real or still a stand-in, and whatever else a module calls.
#pragma once

#include <string>
#include <vector>

void CallTrace_Record(const char* name);
void CallTrace_Clear();
std::vector<std::string> CallTrace_Get();
// The calls of the trace that are among the names, in order.
std::vector<std::string> CallTrace_Among(const std::vector<std::string>& names);
// "" when every name occurs in the trace and their first calls come in this order; else what is out of place.
std::string CallTrace_CheckOrder(const std::vector<std::string>& order);

// Defines the wrapper of a function by its linker name: it records the label, then calls the function.
#define CALLTRACE_WRAP(result, linkName, label, params, args)                                                          \
    extern "C" result __real_##linkName params;                                                                        \
    extern "C" result __wrap_##linkName params                                                                         \
    {                                                                                                                  \
        CallTrace_Record(label);                                                                                       \
        return __real_##linkName args;                                                                                 \
    }
