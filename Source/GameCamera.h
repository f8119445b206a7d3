// The cameras of a show: the game camera it is seen through, with the fixed camera points of the level's camera
// file ("%sCameras.lv2") and, in the demo show, the camera path of "Intromovie.lv2"; and the free fly-through
// camera of debugging, steered by keys and mouse. Each holds its own view.
#pragma once

#include "DirectLight.h"
#include "GameData.h"
#include "Spline.h"
#include "Types.h"
#include "Vector.h"
#include "View.h"

#define GAMECAMERA_POINTS 9 // point 0 (the chase camera) and up to eight from the camera file
#define GAMECAMERA_PATH_NODES 50
#define GAMECAMERA_DEMO_FILE "Intromovie.lv2"
#define GAMECAMERA_NAME_SIZE 64

class Skater;

struct GameCameraPoint
{
    int32 cameraType; // as the file gives it; nothing chooses by it
    Vector position;
};

class GameCamera
{
  public:
    View cameraView;
    Vector eyePosition;    // the smoothed position; the skater reads it before each of her updates
    Vector followPosition; // the point the eye chases
    Vector lookTarget;
    float skaterYaw;
    int32 cutCamera; // 0 the chase camera, else a fixed camera point
    int32 cameraCount;
    GameCameraPoint cameraPoints[GAMECAMERA_POINTS];
    Spline cameraPath; // the demo show's
    float pathTime;
    uint8 bIntro; // no current profile when the cameras were loaded: the demo show
    Skater* pSkater;

    // The demo show's camera path, or the level's camera points; the view and its light; then Reset.
    void LoadCameras();
    // Gives back the camera path's points.
    void Deinit();
    // Back to the chase camera, the eye at the follow point.
    void Reset();
    // One camera step (every factor is per update): the demo show rides the camera path at pathTime; otherwise
    // the chase camera on its rope behind the skater, kept out of the walls, Space cutting between the fixed
    // points. Then the eye eases towards its point and the view looks at lookTarget from at most 7 units.
    void Update(float dt);
    // Makes the camera's view current for the frame: cleared, the level's clip planes and fog.
    void Apply();
};

// The level's camera file name: the first nine characters of its filenameLevel, then "Cameras.lv2". pName has room
// for GAMECAMERA_NAME_SIZE.
void GameCamera_GetFileName(char* pName, const LevelData* pLevel);
// The [CAMERA] points of the file into pPoints (room for GAMECAMERA_POINTS - 1): each "pos" line places the point
// being read, each "CameraType" line gives its type and closes it. Further points are ignored. Returns the number
// read; a missing file reads none.
int32 GameCamera_ReadCameraPoints(const char* pFileName, GameCameraPoint* pPoints);
// The [CAMERAPATH] waypoints of the file, added in order to the path (made by the caller); a missing file or one
// without waypoints is a fatal check naming it. Returns the number of points the path holds.
int32 GameCamera_ReadCameraPath(const char* pFileName, Spline* pPath);

class FreeCamera
{
  public:
    Vector position;
    Vector rotation;       // pitch, yaw, roll in use
    Vector targetRotation; // eased towards
    Vector lookDirection;  // unit forward of the last update
    uint8 bInvertMouse;
    float flySpeed;
    View view;

    // Clear, the view, and the level's clip planes.
    void Init();
    // All 0 but lookDirection (0, 0, 1) and bInvertMouse 1; the view is kept.
    void Clear();
    // Keys W, S, A, D, K, ";", O, L and I, and the mouse while its right button is held.
    void Update(float dt);
    void Apply();
};
