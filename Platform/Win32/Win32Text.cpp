/*
 * Converts the data's 8-bit text to UTF-8 and single UTF-8 characters back through one shared
 * table, compares names without regard to ASCII case, and tells whether a display can be opened.
 * The conversions and the comparison keep no state. The display check asks SDL first and reads the
 * environment only while SDL's video is not running.
 */
#include "Win32Local.h"

#include <SDL.h>

#include <cstdlib>

bool Win32_HaveDisplay()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return Win32_VideoHasGL();
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

// Windows-1252 code points of 0x80..0x9F; 0 marks the five bytes the code page leaves undefined.
static const unsigned short cp1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                              0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                              0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                              0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// NULL gives an empty string. Undefined bytes become U+FFFD. Byte 0x80 maps to 0x20AC and is
// written as E2 82 AC.
std::string Win32_ToUtf8(const char* text)
{
    std::string out;
    for (const unsigned char* p = (const unsigned char*)text; p && *p; p++)
    {
        unsigned int cp = *p;
        if (cp >= 0x80 && cp < 0xA0)
            cp = cp1252High[cp - 0x80] ? cp1252High[cp - 0x80] : 0xFFFD;
        if (cp < 0x80)
            out += (char)cp;
        else if (cp < 0x800)
        {
            out += (char)(0xC0 | (cp >> 6));
            out += (char)(0x80 | (cp & 0x3F));
        }
        else
        {
            out += (char)(0xE0 | (cp >> 12));
            out += (char)(0x80 | ((cp >> 6) & 0x3F));
            out += (char)(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

// Callers must stop at the terminator themselves; here it would be read as a character and stepped
// over.
int Win32_FromUtf8Char(const char** ppText)
{
    const unsigned char* p = (const unsigned char*)*ppText;
    unsigned int cp = *p++;
    // A stray continuation byte is consumed alone, so a caller's loop still advances.
    if (cp >= 0x80 && cp < 0xC0)
    {
        *ppText = (const char*)p;
        return 0;
    }
    int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra)
        cp &= 0x3F >> extra;
    // The terminator is no continuation byte, so a cut-off sequence ends here.
    for (; extra > 0 && (*p & 0xC0) == 0x80; extra--)
        cp = (cp << 6) | (*p++ & 0x3F);
    *ppText = (const char*)p;
    if (extra > 0)
        return 0;
    if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100))
        return (int)cp;
    // The table's zero entries cannot match, since cp is at least 0x80 by now.
    for (int i = 0; i < 32; i++)
        if (cp1252High[i] == cp)
            return 0x80 + i;
    return 0;
}

bool Win32_NameEquals(const char* a, const char* b)
{
    for (;; a++, b++)
    {
        int ca = (unsigned char)*a, cb = (unsigned char)*b;
        if (ca >= 'a' && ca <= 'z')
            ca -= 32;
        if (cb >= 'a' && cb <= 'z')
            cb -= 32;
        if (ca != cb)
            return false;
        if (ca == 0)
            return true;
    }
}
