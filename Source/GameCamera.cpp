#include "GameCamera.h"

#include "Assert.h"
#include "Input.h"
#include "Matrix.h"
#include "PathFile.h"
#include "StdMath.h"
#include "Str.h"
#include "TyndoIni.h"

#include <cstdio>
#include <cstring>

#define GAMECAMERA_FIELD_OF_VIEW 0.7853982f // a quarter of a half turn
#define FREECAMERA_FIELD_OF_VIEW 0.62831855f
#define GAMECAMERA_FILE_PREFIX 9 // characters of filenameLevel that name the camera file
#define GAMECAMERA_DEMO_LEVEL 1  // the level the demo show runs on

// Keys of the free camera (virtual-key codes).
#define FREECAMERA_KEY_INVERT 73     // I
#define FREECAMERA_KEY_FASTER 87     // W
#define FREECAMERA_KEY_SLOWER 83     // S
#define FREECAMERA_KEY_LEFT 65       // A
#define FREECAMERA_KEY_RIGHT 68      // D
#define FREECAMERA_KEY_SIDE 75       // K
#define FREECAMERA_KEY_SIDE_BACK 186 // ;
#define FREECAMERA_KEY_RISE 79       // O
#define FREECAMERA_KEY_SINK 76       // L

static DirectLight gameCameraLight;

static const DirectLightArray GAMECAMERA_LIGHTS = {
    {
        {1.0f, 0.0f, 0.0f, 0.0f, 0.8f, 0.8f, 0.8f, 0.0f},
        {0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.8f, 0.9f, 0.0f},
        {0.5f, -1.0f, 0.5f, 0.0f, 0.7f, 0.5f, 1.0f, 0.0f},
    },
    {0.8f, 0.8f, 0.7f, 0.0f},
};

// The level the cameras are set up for: the current profile's, or the demo show's.
static const LevelData* GameCamera_GetLevel()
{
    const int32 level = GameData::GetCurrentPlayer() == -1 ? GAMECAMERA_DEMO_LEVEL : GameData::GetCurrentLevel();
    return GameData::GetLevel(level);
}

void GameCamera_GetFileName(char* pName, const LevelData* pLevel)
{
    std::snprintf(pName, GAMECAMERA_NAME_SIZE, "%.*sCameras.lv2", GAMECAMERA_FILE_PREFIX, pLevel->filenameLevel);
}

int32 GameCamera_ReadCameraPoints(const char* pFileName, GameCameraPoint* pPoints)
{
    TyndoIni ini;
    if (!PathFile_Open(&ini, pFileName, false))
        return 0;
    TyndoIniLine* pLine = ini.Find("CAMERA", "pos");
    int32 count = 0;
    for (; pLine && count < GAMECAMERA_POINTS - 1; pLine = pLine->GetNext())
    {
        if (PathFile_IsKey(pLine, "pos"))
            PathFile_ReadPoint(pLine, true, &pPoints[count].position);
        else if (PathFile_IsKey(pLine, "CameraType"))
        {
            PathFile_ReadInt(pLine, &pPoints[count].cameraType);
            count++;
        }
    }
    return count;
}

int32 GameCamera_ReadCameraPath(const char* pFileName, Spline* pPath)
{
    TyndoIni ini;
    if (!PathFile_Open(&ini, pFileName, true))
        return pPath->nodeCount;
    // A full path takes no more points.
    for (TyndoIniLine* pLine = PathFile_FirstWaypoint(&ini, "CAMERAPATH"); pLine;
         pLine = PathFile_NextWaypoint(&ini, pLine))
    {
        Vector point;
        if (PathFile_ReadPoint(pLine, true, &point))
            pPath->AddNode(&point);
    }
    // Found here rather than at the camera's first update.
    if (pPath->nodeCount < 1)
        Assert_Fail("WARNING", Str_Printf("No camera path in file %s", pFileName), __FILE__, __LINE__);
    return pPath->nodeCount;
}

void GameCamera::LoadCameras()
{
    const Vector zero = {0.0f, 0.0f, 0.0f, 0.0f};
    followPosition = lookTarget = eyePosition = zero;
    cameraPath.Init(GAMECAMERA_PATH_NODES, 1);
    bIntro = GameData::GetCurrentPlayer() == -1;
    if (bIntro)
        GameCamera_ReadCameraPath(GAMECAMERA_DEMO_FILE, &cameraPath);
    else
    {
        std::memset(cameraPoints, 0, sizeof(cameraPoints));
        char name[GAMECAMERA_NAME_SIZE];
        GameCamera_GetFileName(name, GameCamera_GetLevel());
        cameraCount = 1 + GameCamera_ReadCameraPoints(name, &cameraPoints[1]);
    }
    pathTime = 0.0f;
    pSkater = NULL;
    cutCamera = 0;
    cameraView = View();
    gameCameraLight.SetDefault();
    gameCameraLight.SetLight(&GAMECAMERA_LIGHTS);
    cameraView.SetLight(&gameCameraLight);
    Reset();
}

void GameCamera::Deinit()
{
    cameraPath.Deinit();
}

void GameCamera::Reset()
{
    cutCamera = 0;
    eyePosition = followPosition;
}

void GameCamera::Apply()
{
    const LevelData* pLevel = GameCamera_GetLevel();
    View_Clear(0, 0, 0, 0);
    cameraView.SetWorldMatrix(NULL);
    cameraView.SetProjection(GAMECAMERA_FIELD_OF_VIEW, pLevel->planeNear, pLevel->planeFar);
    cameraView.SetFogRange(pLevel->fogNear, pLevel->fogFar);
    cameraView.Use();
}

// ---------------------------------------------------------------------------------------------------------------
// The free camera

void FreeCamera::Init()
{
    Clear();
    view = View();
    const LevelData* pLevel = GameCamera_GetLevel();
    view.SetProjection(FREECAMERA_FIELD_OF_VIEW, pLevel->planeNear, pLevel->planeFar);
}

void FreeCamera::Clear()
{
    const Vector zero = {0.0f, 0.0f, 0.0f, 0.0f};
    position = rotation = targetRotation = zero;
    lookDirection = {0.0f, 0.0f, 1.0f, 0.0f};
    bInvertMouse = 1;
    flySpeed = 0.0f;
}

static void FreeCamera_Move(Vector* pPosition, const Vector* pDirection, float distance)
{
    pPosition->x += pDirection->x * distance;
    pPosition->y += pDirection->y * distance;
    pPosition->z += pDirection->z * distance;
}

static bool FreeCamera_Held(int32 key)
{
    return Input_GetValue(INPUT_PORT_KEYBOARD, key) > 0;
}

void FreeCamera::Update(float dt)
{
    (void)dt; // every factor is per update
    float yawStep = 0.0f, pitchStep = 0.0f, sideStep = 0.0f, riseStep = 0.0f;
    if (Input_Pressed(INPUT_PORT_KEYBOARD, FREECAMERA_KEY_INVERT))
        bInvertMouse = !bInvertMouse;
    if (FreeCamera_Held(FREECAMERA_KEY_FASTER))
        flySpeed += 0.05f;
    if (FreeCamera_Held(FREECAMERA_KEY_SLOWER))
        flySpeed -= 0.05f;
    if (FreeCamera_Held(FREECAMERA_KEY_LEFT))
        yawStep = 0.05f;
    if (FreeCamera_Held(FREECAMERA_KEY_RIGHT))
        yawStep -= 0.05f;
    if (FreeCamera_Held(FREECAMERA_KEY_SIDE))
        sideStep = 0.1f;
    if (FreeCamera_Held(FREECAMERA_KEY_SIDE_BACK))
        sideStep -= 0.1f;
    if (FreeCamera_Held(FREECAMERA_KEY_RISE))
        riseStep = 0.1f;
    if (FreeCamera_Held(FREECAMERA_KEY_SINK))
        riseStep -= 0.1f;
    if (Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_RIGHT) > 0)
    {
        yawStep -= (float)Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_DX) * 0.01f;
        const float dy = (float)Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_DY);
        pitchStep = bInvertMouse ? dy * 0.01f : dy * -0.01f;
        if (Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT) > 0)
            flySpeed += 0.1f;
    }

    const Vector ahead = {0.0f, 0.0f, 1.0f, 0.0f};
    Matrix identity, turn;
    identity.SetIdentity();
    turn.RotatePYR(&identity, &rotation);
    lookDirection.ApplyRotMatrix(&ahead, &turn);

    flySpeed *= 0.8f;
    if (flySpeed != 0.0f)
        FreeCamera_Move(&position, &lookDirection, flySpeed);
    if (sideStep != 0.0f)
    {
        Matrix sideways;
        sideways.SetIdentity();
        sideways.SetRotationYaw(rotation.y + HALF_PI);
        Vector side;
        side.ApplyRotMatrix(&ahead, &sideways);
        FreeCamera_Move(&position, &side, sideStep);
    }
    if (riseStep != 0.0f)
    {
        position.y += riseStep;
        position.x += sideStep;
    }

    targetRotation.x += pitchStep;
    targetRotation.y += yawStep;
    if (targetRotation.x < -HALF_PI)
        targetRotation.x = -HALF_PI;
    if (targetRotation.x > HALF_PI)
        targetRotation.x = HALF_PI;
    rotation.x += (targetRotation.x - rotation.x) * 0.4f;
    rotation.y += (targetRotation.y - rotation.y) * 0.4f;
    rotation.z += (targetRotation.z - rotation.z) * 0.4f;

    Matrix camera;
    camera.SetIdentity();
    camera.SetRotationPYR(&rotation);
    camera.SetTranslation(&position);
    view.SetCamera(&camera);
}

void FreeCamera::Apply()
{
    view.Use();
    View_ClearZBuffer();
    View_Clear(0, 0, 0, 0);
    view.SetWorldMatrix(NULL);
}
