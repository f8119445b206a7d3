#include <windows.h>

#include "Win32Local.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    (void)hWnd;
    const char* caption = lpCaption ? lpCaption : "";
    const char* text = lpText ? lpText : "";
    std::fprintf(stderr, "%s\n%s\n", caption, text);
    std::fflush(stderr);

    const bool yesNo = (uType & 0x0Fu) == MB_YESNO;
    const int defaultAnswer = yesNo ? IDNO : IDOK;
    // Test control: SOLVIE_MESSAGEBOX=stderr shows nothing but the text, even with a display.
    const char* mode = std::getenv("SOLVIE_MESSAGEBOX");
    if (!Win32_HaveDisplay() || (mode && std::strcmp(mode, "stderr") == 0))
        return defaultAnswer;

    std::string utf8Caption = Win32_ToUtf8(caption);
    std::string utf8Text = Win32_ToUtf8(text);
    SDL_MessageBoxButtonData buttons[2];
    int nmbrOfButtons = 0;
    if (yesNo)
    {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"};
        buttons[1] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"};
        nmbrOfButtons = 2;
    }
    else
    {
        buttons[0] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"};
        nmbrOfButtons = 1;
    }
    SDL_MessageBoxData data = {};
    data.flags = (uType & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    data.title = utf8Caption.c_str();
    data.message = utf8Text.c_str();
    data.numbuttons = nmbrOfButtons;
    data.buttons = buttons;
    int answer = defaultAnswer;
    if (SDL_ShowMessageBox(&data, &answer) != 0 || answer < 0)
        return defaultAnswer;
    return answer;
}
