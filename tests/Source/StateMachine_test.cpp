/*
 * Checks a table-driven state machine with handlers that do little more than write their name and
 * state number to a log, so a test can compare the order of exit, enter, update and draw calls.
 * Owner holds both the log and the machine, and the handlers receive it as their argument, which
 * lets an update handler request a change from the machine that is calling it. Apart from the test
 * of use before Init, the machine is given the table first and then driven. Fatal cases run as
 * death tests, judged by the child's exit code and error output.
 */
#include "StateMachine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
struct Owner
{
    std::vector<std::string> log;
    // Held inside the owner it calls back, so Init must be given the address of this same Owner.
    tStateMachine<Owner> machine;
    // State to request from inside the update handler of state 1, or INVALID_STATE.
    int32 requestFromUpdate = INVALID_STATE;
};

template <int N> void Enter(Owner* pOwner)
{
    pOwner->log.push_back("enter " + std::to_string(N));
}
template <int N> void Exit(Owner* pOwner)
{
    pOwner->log.push_back("exit " + std::to_string(N));
}
// Only state 1 acts on requestFromUpdate. The entry after the request shows that the handler ran
// on to its end, with no exit or enter call in between.
template <int N> void Update(Owner* pOwner, float)
{
    pOwner->log.push_back("update " + std::to_string(N));
    if (N == 1 && pOwner->requestFromUpdate != INVALID_STATE)
    {
        pOwner->machine.RequestState(pOwner->requestFromUpdate);
        pOwner->log.push_back("after request");
        // Cleared so that the request is made once; a later update of state 1 would otherwise ask
        // again.
        pOwner->requestFromUpdate = INVALID_STATE;
    }
}
template <int N> void Draw(Owner* pOwner)
{
    pOwner->log.push_back("draw " + std::to_string(N));
}

// Row 0 is the empty NONE row; row 3 has no update handler and row 4 only an update.
const tState<Owner> states[] = {
    {0, "TEST_NONE", NULL, NULL, NULL, NULL},
    {1, "TEST_ONE", Enter<1>, Update<1>, Draw<1>, Exit<1>},
    {2, "TEST_TWO", Enter<2>, Update<2>, Draw<2>, Exit<2>},
    {3, "TEST_THREE", Enter<3>, NULL, NULL, Exit<3>},
    {4, "TEST_FOUR", NULL, Update<4>, NULL, NULL},
};
// Also the first index past the table, 5 here, which the death tests use as an invalid state.
const int32 STATE_COUNT = sizeof(states) / sizeof(states[0]);

typedef std::vector<std::string> Log;
} // namespace

TEST(StateMachine, InitEntersTheNoneRowWithoutCallsAndNothingPending)
{
    Owner owner;
    owner.machine.Init(&owner, states, STATE_COUNT);
    EXPECT_EQ(1, owner.machine.bInitialised);
    EXPECT_EQ(0, owner.machine.nCurrent);
    EXPECT_EQ(INVALID_STATE, owner.machine.nPrevious);
    EXPECT_EQ(INVALID_STATE, owner.machine.nNext);
    EXPECT_EQ(&states[0], owner.machine.pCurrent);
    owner.machine.Update(1.0f / 60.0f);
    owner.machine.Draw();
    EXPECT_EQ(Log{}, owner.log);
}

// The request must leave nNext at INVALID_STATE too, so that nothing asked for before Init is
// still waiting afterwards.
TEST(StateMachine, OperationsBeforeInitDoNothing)
{
    Owner owner;
    EXPECT_EQ(INVALID_STATE, owner.machine.SetState(1));
    owner.machine.RequestState(2);
    owner.machine.Update(1.0f / 60.0f);
    owner.machine.Draw();
    owner.machine.ExitCurrent();
    EXPECT_EQ(Log{}, owner.log);
    EXPECT_EQ(0, owner.machine.bInitialised);
    EXPECT_EQ(INVALID_STATE, owner.machine.nNext);
}

// Each case: the state set directly after Init, the calls made before the next update (a request is positive,
// a direct change negative), and every handler call from those calls to the end of that update.
struct SequenceCase
{
    const char* what;
    int32 first;
    // A 0 counts as a request, so row 0 can't be set directly through this list.
    std::vector<int32> calls;
    Log expected;
    int32 current;
};

TEST(StateMachine, RequestsTakeEffectAtTheNextUpdate)
{
    // Worked example for {2, -3} from state 1: the request for 2 only waits, SetState(3) logs
    // "exit 1" and "enter 3" at once and drops the request, and the update adds nothing because
    // row 3 has no update handler.
    const SequenceCase cases[] = {
        {"request then update: exit, enter, new update", 1, {2}, {"exit 1", "enter 2", "update 2"}, 2},
        {"two requests: only the second", 1, {2, 3}, {"exit 1", "enter 3"}, 3},
        {"request then direct change: the direct change stands", 1, {2, -3}, {"exit 1", "enter 3"}, 3},
        {"request for the current state: exit without enter", 1, {1}, {"exit 1", "update 1"}, 1},
        {"to the none row: only the old exit", 2, {0}, {"exit 2"}, 0},
        {"into a row with only an update", 3, {4}, {"exit 3", "update 4"}, 4},
        {"out of a row with no handlers", 4, {1}, {"enter 1", "update 1"}, 1},
    };
    for (const SequenceCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Owner owner;
        owner.machine.Init(&owner, states, STATE_COUNT);
        owner.machine.SetState(c.first);
        // Drops the entries made by reaching the first state, so that the expected log starts with
        // the calls under test.
        owner.log.clear();
        for (int32 call : c.calls)
        {
            if (call < 0)
                owner.machine.SetState(-call);
            else
                owner.machine.RequestState(call);
        }
        owner.machine.Update(1.0f / 60.0f);
        EXPECT_EQ(c.expected, owner.log);
        EXPECT_EQ(c.current, owner.machine.nCurrent);
        EXPECT_EQ(INVALID_STATE, owner.machine.nNext);
    }
}

TEST(StateMachine, RequestFromAHandlerWaitsUntilTheHandlerAndUpdateAreDone)
{
    Owner owner;
    owner.machine.Init(&owner, states, STATE_COUNT);
    owner.machine.SetState(1);
    owner.requestFromUpdate = 2;
    owner.machine.Update(1.0f / 60.0f);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Log{"enter 1", "update 1", "after request"}), owner.log);
    EXPECT_EQ(1, owner.machine.nCurrent);
    EXPECT_EQ(2, owner.machine.nNext);
    // A pending request does not affect drawing: state 1 is still drawn, and the next update first
    // changes the state and then updates state 2 in the same call.
    owner.machine.Draw();
    owner.machine.Update(1.0f / 60.0f);
    owner.machine.Draw();
    EXPECT_EQ((Log{"enter 1", "update 1", "after request", "draw 1", "exit 1", "enter 2", "update 2", "draw 2"}),
              owner.log);
    EXPECT_EQ(1, owner.machine.nPrevious);
}

TEST(StateMachine, SetStateReturnsThePreviousStateOnlyWhenItEntersOne)
{
    Owner owner;
    owner.machine.Init(&owner, states, STATE_COUNT);
    // Each step starts from the state the one before it left. Going to 2 twice enters nothing the
    // second time, and rows 4 and 0 have no enter handler, so these three return INVALID_STATE
    // although the change is made.
    const struct
    {
        int32 to;
        int32 returned;
    } steps[] = {{1, 0}, {2, 1}, {2, INVALID_STATE}, {4, INVALID_STATE}, {0, INVALID_STATE}, {3, 0}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.to);
        int32 before = owner.machine.nCurrent;
        EXPECT_EQ(step.returned, owner.machine.SetState(step.to));
        // nPrevious is written even when the return value is INVALID_STATE: after the step from 2
        // to 2 it holds 2.
        EXPECT_EQ(before, owner.machine.nPrevious);
        EXPECT_EQ(&states[step.to], owner.machine.pCurrent);
    }
}

// Leaving through ExitCurrent is not a change of state: the current state stays 2 and the request
// for 3 stays pending.
TEST(StateMachine, ExitCurrentCallsTheExitAndKeepsTheFields)
{
    Owner owner;
    owner.machine.Init(&owner, states, STATE_COUNT);
    owner.machine.SetState(2);
    owner.machine.RequestState(3);
    owner.log.clear();
    owner.machine.ExitCurrent();
    EXPECT_EQ(Log{"exit 2"}, owner.log);
    EXPECT_EQ(2, owner.machine.nCurrent);
    EXPECT_EQ(3, owner.machine.nNext);
}

TEST(StateMachineDeathTest, StatesOutsideTheTableAndMissingArgumentsAreFatal)
{
    const int32 outside[] = {-1, STATE_COUNT, STATE_COUNT + 1, -2};
    for (int32 state : outside)
    {
        SCOPED_TRACE(state);
        // The statement runs in a child process, so it builds its own machine, and the exit with
        // code 1 does not end the test program.
        EXPECT_EXIT(
            {
                Owner owner;
                owner.machine.Init(&owner, states, STATE_COUNT);
                owner.machine.SetState(state);
            },
            ::testing::ExitedWithCode(1), "nNewState <= nStates[^\n]*\ntStateMachine: Setting state out of bounds");
        // No update follows the request, so the bounds check has to happen when the request is
        // made.
        EXPECT_EXIT(
            {
                Owner owner;
                owner.machine.Init(&owner, states, STATE_COUNT);
                owner.machine.RequestState(state);
            },
            ::testing::ExitedWithCode(1), "tStateMachine: Setting state out of bounds");
    }
    EXPECT_EXIT(
        {
            Owner owner;
            owner.machine.Init(NULL, states, STATE_COUNT);
        },
        ::testing::ExitedWithCode(1), "NULL != pClass[^\n]*\nNULL pClass in SM:Init");
    EXPECT_EXIT(
        {
            Owner owner;
            owner.machine.Init(&owner, NULL, STATE_COUNT);
        },
        ::testing::ExitedWithCode(1), "NULL != pStateList[^\n]*\n0 states in SM:Init");
}

// Expectations that fail in the child would not reach the parent, so the result travels as the
// exit code: 3 for unchanged, 4 for changed, both distinct from the 1 of a fatal report.
TEST(StateMachineDeathTest, OutOfRangeChangeAfterAReportedFailureChangesNothing)
{
    // With the first report's box open the handler returns; the machine must not index past its table.
    EXPECT_EXIT(
        {
            Owner owner;
            owner.machine.Init(&owner, states, STATE_COUNT);
            owner.machine.SetState(1);
            owner.log.clear();
            Assert_TestMarkReported();
            bool unchanged = owner.machine.SetState(STATE_COUNT) == INVALID_STATE;
            owner.machine.RequestState(-1);
            unchanged =
                unchanged && owner.machine.nCurrent == 1 && owner.machine.nNext == INVALID_STATE && owner.log.empty();
            std::fprintf(stderr, unchanged ? "unchanged\n" : "changed\n");
            std::exit(unchanged ? 3 : 4);
        },
        ::testing::ExitedWithCode(3), "unchanged");
}
