// A fake game for the engine's tests: supplies the six Game_* hooks, notes each call in the stand-in call log
// and counts them, and quits or runs a callback on the update step a test asks for.
#pragma once

#include "Types.h"

void FakeGame_Reset();
// The mutex name Game_SetAppInfo sets (NULL: none, the default).
void FakeGame_SetAppTitle(const char* title);
// Game_Update returns true on its n-th call (counted from 1); 0 never.
void FakeGame_QuitAtUpdate(int32 n);
// Called at the start of every Game_Update with the call's number (from 1).
void FakeGame_SetUpdateCallback(void (*callback)(int32 n));
// Game_PauseUpdate returns true (asks to end the program).
void FakeGame_SetPauseUpdateQuits(bool bOn);
// Game_Draw leaves no view current (as a game drawing outside any view would).
void FakeGame_SetDrawClearsView(bool bOn);

int32 FakeGame_GetUpdateCount();
int32 FakeGame_GetPauseUpdateCount();
int32 FakeGame_GetDrawCount();
int32 FakeGame_GetInitCount();
int32 FakeGame_GetDeinitCount();
