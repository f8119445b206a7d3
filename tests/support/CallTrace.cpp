/*
 * Keeps one program-wide list of call names that wrappers append to and order tests clear, copy,
 * filter or check.
 */
#include "CallTrace.h"

#include <algorithm>

// Built on first use, so a call recorded during static initialisation already finds a list.
static std::vector<std::string>& CallTrace_Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

void CallTrace_Record(const char* name)
{
    CallTrace_Calls().push_back(name);
}

void CallTrace_Clear()
{
    CallTrace_Calls().clear();
}

std::vector<std::string> CallTrace_Get()
{
    return CallTrace_Calls();
}

std::vector<std::string> CallTrace_Among(const std::vector<std::string>& names)
{
    std::vector<std::string> calls;
    for (const std::string& call : CallTrace_Calls())
        if (std::find(names.begin(), names.end(), call) != names.end())
            calls.push_back(call);
    return calls;
}

std::string CallTrace_CheckOrder(const std::vector<std::string>& order)
{
    const std::vector<std::string>& calls = CallTrace_Calls();
    size_t previous = 0;
    for (size_t i = 0; i < order.size(); i++)
    {
        // Searches from the start each time, so only first calls count: with the trace A, B, A and
        // the order B, A, the result is "A came before B".
        auto found = std::find(calls.begin(), calls.end(), order[i]);
        if (found == calls.end())
            return order[i] + " was not called";
        size_t at = (size_t)(found - calls.begin());
        if (i > 0 && at < previous)
            return order[i] + " came before " + order[i - 1];
        previous = at;
    }
    return "";
}
