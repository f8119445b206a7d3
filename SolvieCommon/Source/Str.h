// Temporary strings: results live in a 16 KB rotating cache until later results come round to them.
#pragma once

#include <cstdarg>

#define STR_CACHE_SIZE 16384

char* Str_Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
char* Str_VPrintf(const char* format, va_list args);
char* Str_CopyN(const char* text, int n);
char* Str_FindChar(const char* text, int c);
// Whether a result of `length` characters fits the cache at the cursor (else taking it is the fatal check).
bool Str_Fits(int length);

// Byte offset of the next result in the cache (for tests).
int Str_GetCursor();
void Str_ResetCursor();
