#include "Str.h"

#include "Assert.h"

#include <cstdio>
#include <cstring>

static char strCache[STR_CACHE_SIZE];
static int strCursor = 0;

// Where the slot of a result of `length` characters would end.
static int Str_SlotEnd(int length)
{
    return strCursor + ((length + 1 + 15) & ~15);
}

bool Str_Fits(int length)
{
    return Str_SlotEnd(length) < STR_CACHE_SIZE;
}

// Takes the slot for a result of `length` characters. Returns the space the result may use there: the
// whole result, or, when the fatal check returned (a second failure while the first box is open), what
// is left of the cache, so the caller writes a cut string inside it.
static int Str_TakeSlot(int length, char** ppDest)
{
    *ppDest = strCache + strCursor;
    int temp = Str_SlotEnd(length);
    if (temp >= STR_CACHE_SIZE)
    {
        Assert_Fail("temp<STR_CACHE_SIZE", "Str_Printf error", __FILE__, __LINE__);
        int room = STR_CACHE_SIZE - strCursor;
        strCursor = 0;
        return room;
    }
    strCursor = temp;
    if (strCursor + 1024 > STR_CACHE_SIZE)
        strCursor = 0;
    return length + 1;
}

char* Str_VPrintf(const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int length = std::vsnprintf(NULL, 0, format, measure);
    va_end(measure);
    if (length < 0)
        length = 0;
    char* pDest;
    int room = Str_TakeSlot(length, &pDest);
    std::vsnprintf(pDest, (size_t)room, format, args);
    return pDest;
}

char* Str_Printf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    char* result = Str_VPrintf(format, args);
    va_end(args);
    return result;
}

char* Str_CopyN(const char* text, int n)
{
    int length = 0;
    while (length < n && text[length] != 0)
        length++;
    char* pDest;
    int room = Str_TakeSlot(length, &pDest);
    if (length > room - 1)
        length = room - 1;
    std::memcpy(pDest, text, (size_t)length);
    pDest[length] = 0;
    return pDest;
}

char* Str_FindChar(const char* text, int c)
{
    for (const signed char* p = (const signed char*)text; *p != 0; p++)
    {
        if (*p == c)
            return (char*)p;
    }
    return NULL;
}

int Str_GetCursor()
{
    return strCursor;
}
void Str_ResetCursor()
{
    strCursor = 0;
}
