// Start and stop the engine in the test's own process on the null Direct3D device, with every layer and stand-in
// reset in between.
#pragma once

#include "Types.h"

#include <string>
#include <vector>

// Resets the platform layer, the stand-ins, the engine's records and the fake game.
void SystemTest_ResetAll();
// WinMain's steps up to and including the module start-up (window class, display settings, app info).
void SystemTest_Start(const char* commandLine);
// Module shutdown and a full reset.
void SystemTest_Stop();

// The stand-in call log, in order.
std::vector<std::string> SystemTest_Calls();
// Calls that are one of the names, in order.
std::vector<std::string> SystemTest_CallsAmong(const std::vector<std::string>& names);
int32 SystemTest_CountCalls(const char* name);
// Sets the test clock so that the frame loop's current tick is lastTick + delta (no busy-wait).
void SystemTest_AdvanceTicks(uint32 delta);

struct DebugMenu;
// The lines a debug menu shows: option descriptions, and submenu titles in brackets.
std::vector<std::string> SystemTest_MenuLines(DebugMenu* pMenu);
// How many texts the stand-in fonts drew with exactly that text.
int32 SystemTest_CountTexts(const char* pText);
// The texts the stand-in fonts drew, in order.
std::vector<std::string> SystemTest_Texts();

// The first joystick as the pad of port 8, on SDL's virtual joystick (after SystemTest_Start): attached and found
// by a new Input_Init; false when it cannot be attached.
bool SystemTest_AttachPad();
// Holds or lets go of a pad button (ids 0-15, any value but 0 holds it) or sets a stick (ids 16-19) to 0..255.
void SystemTest_SetPad(int32 id, int32 value);
// What a frame does before its update: the message pump, then Input_Update.
void SystemTest_ReadInput();

struct DX8Vertex;
// The draws since the log was last cleared, each as "<primitive type> <primitive count>" (LINELIST, LINESTRIP,
// TRIANGLELIST, TRIANGLESTRIP, TRIANGLEFAN, POINTLIST).
std::vector<std::string> SystemTest_Draws();
// The first shared-buffer vertex of a draw of the log.
const DX8Vertex* SystemTest_DrawVertices(size_t drawIndex);
