/*
 * Starts the program, brings the engine's modules up and down in a fixed order, and serves the
 * main window's messages. WinMain fills in the settings, lets the game adjust the defaults, turns
 * away a second instance and then runs start-up, the game's loop and shutdown. The window must
 * exist before the device, and the device before the switch to full screen. gVNDefaults and
 * DisplaySettings hold the settings, gSystem the handles and window flags. The window procedure
 * sets those flags, and the message pump reads them to hold the program while it is inactive.
 */
#include "System_local.h"

#include "Animation.h"
#include "Assert.h"
#include "Camera.h"
#include "Collision.h"
#include "Debug.h"
#include "Font.h"
#include "DebugInfo.h"
#include "DebugOptions.h"
#include "DirectLight.h"
#include "Heap.h"
#include "File.h"
#include "FileSys.h"
#include "Input.h"
#include "Material.h"
#include "Model.h"
#include "Texture.h"
#include "StandIns.h"
#include "Str.h"
#include "SystemLanguage.h"
#include "Translation.h"
#include "VNGrass_PC.h"
#include "View.h"
#include "VNAnimScript.h"
#include "VNSound_FMod.h"

#include <shellapi.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#define WINDOW_CLASS_NAME "Common Class"
#define IDI_MAIN_ICON 102

// The values are matched to VNDefaults by position, so a field added or moved in System.h needs
// the same change here. This constant copy stays untouched, which lets System_ResetState restore
// gVNDefaults after the game has written to it.
static const VNDefaults vnDefaultsInitial = {
    NULL,      // application title
    "Vandrel", // application name
    1,         // bAllowLeaveFullscreen
    512,       // maximum materials
    0,         // default material type
    0,         // default material flags
    1,         // default material blend
    INT32_MIN, // default material id
    0.5f,      // default alpha reference
    2500,      // maximum model instances
    256,       // maximum model templates
    {16384},   // mdl.maxVerticesArray
    5500,      // heap size
    {200, 300, 100, 50, 30, 100},
    {"Solid", "Unfogged", "Untextured", "Wireframe", "Point", "UploadOnly", "NoUploads", "Strips", "VertexNormals",
     "FaceNormals", NULL},
};
VNDefaults gVNDefaults = vnDefaultsInitial;

// Also matched by position. The stop frame of -1 means that step mode does not switch on by
// itself.
static const DisplaySettingsRecord displaySettingsInitial = {
    60.0f, 1.0f / 60.0f, 640, 480, NULL, 640.0f, 512.0f, 1, 1, 8, 1, -1, 1, 1, 1,
};
DisplaySettingsRecord DisplaySettings = displaySettingsInitial;

SystemState gSystem;
Camera* gpDebugCamera = NULL;
// Raw, aligned room for the debug camera, which System_InitModules constructs in place, so the
// camera takes no heap memory and must not be deleted.
alignas(Camera) static unsigned char debugCameraStorage[sizeof(Camera)];
static Font* pSystemDebugFont = NULL;

static char droppedFiles[MAX_DROPPED_FILES][256];
static int32 nmbrOfDroppedFiles = 0;
static void (*pDropNotify)(int32 count) = NULL; // none installed in this system

// The refresh rate stays at 60 whatever is asked for. WinMain calls this before the window exists,
// so the handle is copied only when there is one; System_CreateWindow fills it in later.
void System_SetDisplaySettings(int32 mode, int32 width, int32 height, int32 unused, int32 depth)
{
    (void)mode;
    (void)unused;
    (void)depth;
    DisplaySettings.refreshRate = 60.0f;
    DisplaySettings.frameTime = 1.0f / 60.0f;
    DisplaySettings.displayWidth = width;
    DisplaySettings.displayHeight = height;
    if (gSystem.hWnd)
        DisplaySettings.hWnd = gSystem.hWnd;
}

// The virtual 2D screen is separate from the display size: WinMain uses 640 by 512 here against a
// display of 640 by 480.
void System_SetScreenSize(int32 width, int32 height)
{
    DisplaySettings.screenWidth = (float)width;
    DisplaySettings.screenHeight = (float)height;
}

// Clears the records without releasing what they refer to: window, mutex and Direct3D handles are
// simply forgotten, so shutdown has to come first.
void System_ResetState()
{
    gVNDefaults = vnDefaultsInitial;
    DisplaySettings = displaySettingsInitial;
    std::memset(&gSystem, 0, sizeof(gSystem));
    gpDebugCamera = NULL;
    pSystemDebugFont = NULL;
    nmbrOfDroppedFiles = 0;
    std::memset(&gDevice, 0, sizeof(gDevice));
    cullingDisabled = 0;
    verticeListCursor = 0;
    System_ResetLoopState();
}

// The message box has no owner window because a start can fail before the main window is made.
// Callers go straight on to use what has just failed to appear, so they depend on Assert_Exit not
// returning.
void System_StartupFailure(const char* text, UINT extraStyle)
{
    MessageBoxA(NULL, text, Translation_GetString(TEXT_ID_MBOXERROR, "TEXT_MBoxError"),
                MB_ICONERROR | MB_OK | extraStyle);
    // A failed start must not read as success to whoever started the program.
    Assert_Exit();
}

void System_StartupFailureText(int id, const char* tag, UINT extraStyle)
{
    System_StartupFailure(Translation_GetString(id, tag), extraStyle);
}

void System_RegisterWindowClass(HINSTANCE hInstance)
{
    WNDCLASSA wc;
    wc.style = 0;
    wc.lpfnWndProc = System_WindowProc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIconA(hInstance, MAKEINTRESOURCEA(IDI_MAIN_ICON));
    wc.hCursor = NULL;
    // Without a background brush Windows has nothing to erase with; the window procedure answers
    // WM_ERASEBKGND itself.
    wc.hbrBackground = NULL;
    wc.lpszMenuName = NULL;
    wc.lpszClassName = WINDOW_CLASS_NAME;
    RegisterClassA(&wc);
}

// The options receive the addresses of the loop's own variables, which therefore have to outlive
// the menus. DebugOptions_Init must have run.
static void System_CreateDebugOptions()
{
    DebugMenu* pEngineMenu = DebugOptions_GetEngineMenu();
    DebugOptions_CreateToggle(pEngineMenu, "Debug Mode", NULL, &gLoop.bDebugMode, NULL);
    DebugMenu* pMenu = DebugOptions_CreateMenu(pEngineMenu, "Debug Mode Menu");
    DebugOptions_CreateToggle(pMenu, "Show Debug Info", NULL, &gLoop.bShowDebugInfo, NULL);
    DebugOptions_CreateToggle(pMenu, "Game Paused In Debug Mode", NULL, &DisplaySettings.bPauseInDebugMode, NULL);
    DebugOptions_Create(pMenu, "Num Frames To Single Step", NULL, &DisplaySettings.framesToSingleStep, 1, NULL);
}

static void System_CreateWindow()
{
    // CreateWindowExA sends WM_CREATE and other messages to System_WindowProc before it returns,
    // so the procedure already runs while gSystem.hWnd is still NULL.
    HWND hWnd = CreateWindowExA(0, WINDOW_CLASS_NAME, gVNDefaults.appName, WS_POPUP | WS_VISIBLE, 0, 0,
                                DisplaySettings.displayWidth, DisplaySettings.displayHeight, GetDesktopWindow(), NULL,
                                gSystem.hInstance, NULL);
    ASSERT(hWnd, "Unable to create window");
    gSystem.hWnd = hWnd;
    DisplaySettings.hWnd = hWnd;
    ShowWindow(hWnd, SW_SHOWDEFAULT);
}

// The command line is parsed first because the steps below ask for its options. A NULL command
// line skips the parsing.
void System_InitModules(const char* commandLine)
{
    gLoop.lastTick = System_GetTick();
    gLoop.fillModeIndex = 0;
    cullingDisabled = 0;

    // Parsing also comes before Heap_Initialise, so it cannot count on the engine heap.
    if (commandLine)
        System_ParseCommandLine(commandLine);

    Heap_Initialise(gVNDefaults.heapSize);

    if (System_GetCommandLineOption("-DebugMode"))
    {
        gLoop.bDebugMode = 1;
        gLoop.bShowDebugInfo = 1;
    }

    gpDebugCamera = new (debugCameraStorage) Camera();
    if (const char* pCamera = System_GetCommandLineOption("-DebugModeCamera"))
    {
        // "1,2,3,4,5,6" puts the camera at (1, 2, 3) looking at (4, 5, 6), while "1,2,3" yields
        // only three numbers and changes nothing.
        Vector position = {0.0f, 0.0f, 0.0f, 0.0f};
        Vector target = {0.0f, 0.0f, 0.0f, 0.0f};
        // Only a complete position and target move the camera.
        if (std::sscanf(pCamera, "%g,%g,%g,%g,%g,%g", &position.x, &position.y, &position.z, &target.x, &target.y,
                        &target.z) == 6)
            gpDebugCamera->Reposition(CM_NO_TARGET, &position, &target);
    }

    if (const char* pStopFrame = System_GetCommandLineOption("-StopFrame"))
    {
        // A number beyond the int range is clamped, not wrapped (strtoll clamps beyond its own range).
        long long value = std::strtoll(pStopFrame, NULL, 10);
        // "3000000000" becomes 2147483647. Text without digits gives 0, not the -1 that stands for
        // no stop frame.
        DisplaySettings.stopFrame = value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : (int32)value;
    }

    Debug_Init();
    DebugOptions_Init();
    System_CreateDebugOptions();

    FileSys_Init();
    System_BuildFileIndex();
    FileSys_SetLoadHook(System_LoadLooseFile);
    FileSys_SetExistsHook(System_LooseFileExists);

    // The language comes up before the checks below, since their failure messages are fetched
    // through Translation_GetString.
    System_InitLanguage();

    // The screen's own device context tells the desktop's colour depth. An 8-bit desktop ends the
    // start here, before any window appears.
    HDC hDC = GetDC(NULL);
    int bitsPerPixel = GetDeviceCaps(hDC, BITSPIXEL);
    ReleaseDC(NULL, hDC);
    if (bitsPerPixel < 16)
        System_StartupFailureText(TEXT_ID_WRONGDESKTOPBITDEPTH01, "TEXT_WrongDesktopBitdepth01", 0);

    FileMonitor_Init();

    System_CreateWindow();

    // Device creation takes gSystem.hWnd, and the render states after it need the device, so these
    // three steps cannot change places.
    System_InitDirect3D();

    System_SetDefaultRenderStates();
    Font_Init();
    DirectLight_Init();
    View_Init();

    // Goes through the window procedure exactly as Alt+Enter would.
    if (!System_GetCommandLineOption("-windowed"))
        SendMessageA(gSystem.hWnd, WM_SYSKEYUP, VK_RETURN, 0);

    Input_Init();
    Texture_Init();
    Material_InitModule();
    Grass_Init("grass_types.ini");
    Model_InitModule();
    Animation_Init();
    VNAnimScript_InitModule();
    Camera::InitControls();
    Collision_InitDebug();
    Sound_Init();

    DebugMenu* pEngineMenu = DebugOptions_GetEngineMenu();
    // The list of names ends at its NULL entry, and index 0, set at the top of this function,
    // selects "Solid".
    DebugOptions_CreateList(pEngineMenu, "RenderState FillMode", NULL, &gLoop.fillModeIndex, gVNDefaults.fillModeNames,
                            NULL);
    DebugOptions_CreateToggle(pEngineMenu, "Exit Game", NULL, &gLoop.bExitGame, NULL);

    gLoop.updateCount = 0;

    // Holds the 94 printable characters from '!' (33) to '~' (126) and the closing zero; the blank
    // is not among them.
    char charMap[95];
    for (int i = 0; i < 94; i++)
        charMap[i] = (char)('!' + i);
    charMap[94] = 0;
    pSystemDebugFont = Font::Create("DebugFont1", charMap, 1.0f, 1.8f, 0.0f);
    Debug_SetFont(pSystemDebugFont);

    DebugInfo_Init();
}

// The debug font is destroyed while the font module and the device are still up, and
// Debug_SetFont(NULL) drops the last pointer to it. The heap goes after the modules, and Direct3D
// can follow it because its shutdown only releases interfaces and the library.
void System_DeinitModules()
{
    DebugInfo_Deinit();
    if (pSystemDebugFont)
    {
        pSystemDebugFont->Destroy();
        pSystemDebugFont = NULL;
    }
    Debug_SetFont(NULL);
    Sound_Deinit();
    Collision_DeinitDebug();
    Translation_Deinit();
    Model_DeinitModule();
    VNAnimScript_DeinitModule();
    Animation_Deinit();
    Grass_Deinit();
    Material_DeinitModule();
    Texture_Deinit();
    View_Deinit();
    DirectLight_Deinit();
    Font_Deinit();
    FileMonitor_Deinit();
    System_FreeFileIndex();
    DebugOptions_Deinit();
    System_FreeCommandLine();
    Debug_Deinit();
    Heap_Deinitialise();
    System_DeinitDirect3D();
}

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    (void)hPrevInstance;
    (void)nCmdShow;
    gSystem.hInstance = hInstance;
    System_RegisterWindowClass(hInstance);

    System_SetDisplaySettings(1, 640, 480, 0, 24);
    System_SetScreenSize(640, 512);

    // Has to precede the mutex and the module start, which read the title, the window caption and
    // the other defaults.
    Game_SetAppInfo();

    if (gVNDefaults.appTitle)
    {
        // An existing mutex of this name still yields a handle, so only the error code reveals the
        // first instance; it must be read before another call can change it. Asking for ownership
        // lets this thread release the mutex at the end.
        gSystem.hMutex = CreateMutexA(NULL, TRUE, gVNDefaults.appTitle);
        if (GetLastError() == ERROR_ALREADY_EXISTS)
            return 0;
    }

    System_InitModules(lpCmdLine);

    Game_Init();
    System_MainLoop();
    Game_Deinit();

    System_DeinitModules();
    if (gSystem.hMutex)
    {
        ReleaseMutex(gSystem.hMutex);
        CloseHandle(gSystem.hMutex);
        gSystem.hMutex = NULL;
    }
    return 0;
}

void System_OnDropFiles(HWND hWnd, HDROP hDrop)
{
    (void)hWnd;
    // The index 0xFFFFFFFF asks for the number of files. Files beyond MAX_DROPPED_FILES are
    // ignored, paths are cut to 255 characters, and each drop replaces the previous list.
    UINT count = DragQueryFileA(hDrop, 0xFFFFFFFFu, NULL, 0);
    nmbrOfDroppedFiles = 0;
    for (UINT i = 0; i < count && i < MAX_DROPPED_FILES; i++)
    {
        DragQueryFileA(hDrop, i, droppedFiles[i], sizeof(droppedFiles[i]));
        nmbrOfDroppedFiles++;
    }
    // Frees the drop's memory, so it must follow the last query.
    DragFinish(hDrop);
    if (pDropNotify)
        pDropNotify(nmbrOfDroppedFiles);
}

int32 System_GetDroppedFileCount()
{
    return nmbrOfDroppedFiles;
}

// The text stays in the static list and is overwritten by the next drop. An index outside the list
// gives NULL.
const char* System_GetDroppedFile(int32 index)
{
    return (index >= 0 && index < nmbrOfDroppedFiles) ? droppedFiles[index] : NULL;
}

// The system commands that would move, size or otherwise disturb a full-screen window.
static bool System_IsSwallowedSysCommand(WPARAM command)
{
    return command == SC_SIZE || command == SC_MOVE || command == SC_MAXIMIZE || command == SC_KEYMENU ||
           command == SC_MONITORPOWER;
}

// Cases that break still reach DefWindowProcA; those that return keep the message from it.
LRESULT CALLBACK System_WindowProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_CREATE:
        DragAcceptFiles(hWnd, TRUE);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        DragAcceptFiles(hWnd, FALSE);
        break;
    case WM_PAINT:
        // Marks the window as painted, otherwise Windows would go on sending WM_PAINT. The frame
        // loop does the drawing.
        ValidateRect(hWnd, NULL);
        break;
    case WM_ERASEBKGND:
        // Reports the background as erased.
        return 1;
    case WM_ACTIVATEAPP:
        // wParam is 0 when another program becomes active. The flag makes System_PumpMessages
        // wait.
        gSystem.bWindowInactive = wParam == 0;
        if (gSystem.bWindowInactive)
            Sound_PauseAll();
        else
            Sound_ResumeAll();
        break;
    case WM_NCHITTEST:
        if (gSystem.bFullscreen)
            return HTCLIENT;
        break;
    case WM_SYSCOMMAND:
        if (gSystem.bFullscreen && System_IsSwallowedSysCommand(wParam))
            return 1;
        break;
    case WM_SYSKEYUP:
        // With bAllowLeaveFullscreen at 0, a window can still go full screen but not come back.
        if (wParam == VK_RETURN && !(gSystem.bFullscreen && !gVNDefaults.bAllowLeaveFullscreen))
        {
            // The flag is flipped first because System_ToggleFullscreen reads it as the mode to
            // enter.
            gSystem.bFullscreen = !gSystem.bFullscreen;
            System_ToggleFullscreen();
        }
        break;
    case WM_DROPFILES:
        System_OnDropFiles(hWnd, (HDROP)wParam);
        break;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// Returns true when the program should quit, false once the queue is empty and the window is
// active.
bool System_PumpMessages()
{
    MSG msg;
    // An inactive window holds the program here, waiting for messages, until it is active again or quits.
    while (PeekMessageA(&msg, NULL, 0, 0, PM_NOREMOVE) || gSystem.bWindowInactive)
    {
        // The peek left the message in the queue, and this call removes it. With an empty queue
        // and an inactive window it blocks, so the program uses no processor time.
        BOOL result = GetMessageA(&msg, NULL, 0, 0);
        // GetMessageA gives 0 for WM_QUIT and -1 for an error; both end the program.
        if (result <= 0 || msg.message == WM_QUIT)
            return true;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return false;
}
