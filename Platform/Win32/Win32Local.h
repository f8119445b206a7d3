// What the Win32 stand-in's files share among themselves; nothing outside Platform includes it.
#pragma once

#include <string>

// Whether a display can be opened (DISPLAY or WAYLAND_DISPLAY set, or SDL already has a video driver).
bool Win32_HaveDisplay();

// The data's 8-bit code page (Windows-1252) to UTF-8, for SDL.
std::string Win32_ToUtf8(const char* text);
