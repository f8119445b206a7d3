// The debug step mode's text overlay: the game state, the update count and the cameras.
#include "System_local.h"

#include "Blitter.h"
#include "Camera.h"
#include "Debug.h"
#include "Font.h"
#include "Material.h"
#include "View.h"
#include "Str.h"

#define OVERLAY_COLOUR 0x40808080u
#define OVERLAY_LINE 20.0f
#define OVERLAY_CAMERA_SPHERE_RADIUS 10.0f

// Draws a marker sphere at the camera's position and then the text lines. Without a debug font the
// sphere still appears and only the text is left out.
void System_DrawDebugInfo()
{
    if (!gLoop.bShowDebugInfo)
        return;
    // The view the game's draw left current.
    View* pView = gLoop.pOverlayView ? gLoop.pOverlayView : View_GetCurrent();
    // The fourth row of the camera matrix holds its position.
    const float* pCameraPosition = pView->camera.m[3];
    const Vector cameraPosition = {pCameraPosition[0], pCameraPosition[1], pCameraPosition[2], 0.0f};

    BlitterSphere sphere;
    sphere.x = cameraPosition.x;
    sphere.y = cameraPosition.y;
    sphere.z = cameraPosition.z;
    sphere.radius = OVERLAY_CAMERA_SPHERE_RADIUS;
    sphere.colour = Vector{1.0f, 1.0f, 1.0f, 1.0f};
    pView->SetWorldMatrix(NULL);
    Material_ResetCurrent(-1);
    sphere.Draw(1);

    if (!gpDebugFont)
        return;
    const char* pState = "Running";
    if (DisplaySettings.bPauseInDebugMode)
        pState = gLoop.stepsLeft > 0 ? "Single Step" : "Paused";
    // The texts are all formatted before the first is drawn, so the results of the Str_Printf
    // calls must stay valid side by side.
    struct Line
    {
        float x;
        const char* pText;
    } lines[] = {
        {10.0f, "Debug Mode"},
        {15.0f, Str_Printf("Game State: %s", pState)},
        {15.0f, Str_Printf("Frame: %d", gLoop.updateCount)},
        {15.0f, "Game Camera:"},
        {20.0f, Str_Printf("pos: %s", Camera_VectorText(&cameraPosition))},
    };
    // The five lines land at 20, 40, 60, 80 and 100, so the debug camera's own text starts at 120.
    // It gets y by address and can move it on.
    float y = 20.0f;
    for (const Line& line : lines)
    {
        gpDebugFont->DrawText(line.pText, line.x, y, 1.0f, 1.0f, 0, OVERLAY_COLOUR);
        y += OVERLAY_LINE;
    }
    if (gpDebugCamera)
        gpDebugCamera->DrawDebug(15.0f, &y);
}
