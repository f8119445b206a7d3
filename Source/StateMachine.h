// A small state machine over a constant table of states, one row per state, each row's handlers getting the
// owner. A change asked for with RequestState is carried out at the start of the machine's next update.
#pragma once

#include "Assert.h"
#include "Types.h"

#define INVALID_STATE (-1)

template <class T> struct tState
{
    int32 id;
    const char* name;
    void (*enter)(T* pClass);
    void (*update)(T* pClass, float dt);
    void (*draw)(T* pClass);
    void (*exit)(T* pClass);
};

template <class T> class tStateMachine
{
  public:
    void Init(T* pOwner, const tState<T>* pStates, int32 nmbrOfStates)
    {
        if (NULL == pOwner)
        {
            Assert_Fail("(NULL != pClass)", "NULL pClass in SM:Init", __FILE__, __LINE__);
            return;
        }
        if (NULL == pStates)
        {
            Assert_Fail("(NULL != pStateList)", "0 states in SM:Init", __FILE__, __LINE__);
            return;
        }
        pStateList = pStates;
        pCurrent = &pStates[0];
        pClass = pOwner;
        nStates = nmbrOfStates;
        bInitialised = 1;
        nNext = INVALID_STATE;
        nPrevious = INVALID_STATE;
        nCurrent = 0;
        if (pCurrent->enter)
            pCurrent->enter(pClass);
    }

    // The change happens at the start of the next Update; a later request replaces this one.
    void RequestState(int32 nNewState)
    {
        if (!bInitialised)
            return;
        if (!InRange(nNewState))
            return;
        nNext = nNewState;
    }

    // Changes at once; returns the state left when the new one was entered, else INVALID_STATE.
    int32 SetState(int32 nNewState)
    {
        if (!bInitialised)
            return INVALID_STATE;
        if (!InRange(nNewState))
            return INVALID_STATE;
        nNext = INVALID_STATE;
        if (pCurrent && pCurrent->exit)
            pCurrent->exit(pClass);
        nPrevious = nCurrent;
        nCurrent = nNewState;
        pCurrent = &pStateList[nNewState];
        if (pCurrent->enter && nPrevious != nNewState)
        {
            pCurrent->enter(pClass);
            return nPrevious;
        }
        return INVALID_STATE;
    }

    void Update(float dt)
    {
        if (!bInitialised || !pCurrent)
            return;
        if (nNext != INVALID_STATE)
            SetState(nNext);
        if (pCurrent->update)
            pCurrent->update(pClass, dt);
    }

    void Draw()
    {
        if (bInitialised && pCurrent && pCurrent->draw)
            pCurrent->draw(pClass);
    }

    // Leaves the fields as they are: the owner is going away.
    void ExitCurrent()
    {
        if (bInitialised && pCurrent && pCurrent->exit)
            pCurrent->exit(pClass);
    }

    uint8 bInitialised = 0;
    int32 nCurrent = 0;
    int32 nPrevious = INVALID_STATE;
    int32 nNext = INVALID_STATE;
    int32 nStates = 0;
    const tState<T>* pStateList = NULL;
    const tState<T>* pCurrent = NULL;
    T* pClass = NULL;

  private:
    // False after the report, for the case where the assertion handler returns (its box already open).
    bool InRange(int32 nNewState) const
    {
        if (nNewState >= 0 && nNewState < nStates)
            return true;
        // The condition text is the one every state-range report has carried.
        Assert_Fail("(nNewState <= nStates) || (nNewState > INVALID_STATE)",
                    "tStateMachine: Setting state out of bounds", __FILE__, __LINE__);
        return false;
    }
};
