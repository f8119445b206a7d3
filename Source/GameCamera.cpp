/*
 * Places the view for the skating levels with a camera that follows the skater, and offers a
 * second one flown by keyboard and mouse. LoadCameras reads either the demo show's path or the
 * level's fixed points; Update then moves a follow point, lets the eye drift after it and builds
 * the view from the eye and the look target, and Apply puts that view into use for drawing. The
 * free camera has the same split between Update and Apply. Movement is a fixed amount or fraction
 * per update, so its speed depends on the update rate.
 */
#include "GameCamera.h"

#include "Assert.h"
#include "Collision.h"
#include "Model.h"
#include "PlayerData.h"
#include "Skater.h"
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

// The chase camera's tuning, in world units and fractions per update.
#define GAMECAMERA_ROPE 9.0f
#define GAMECAMERA_FOLLOW_HEIGHT 3.0f
#define GAMECAMERA_LOOK_HEIGHT 1.0f
#define GAMECAMERA_WALL_HEIGHT 6.0f // over a wall between the camera and the skater
#define GAMECAMERA_SWING 0.05f
#define GAMECAMERA_EASE 0.075f
#define GAMECAMERA_VIEW_DISTANCE 7.0f
#define GAMECAMERA_VIEW_FLOOR 0.5f // lowest view of a fixed camera point
#define GAMECAMERA_DEMO_SLIDE 0.7f // half the look point's slide to the skater's side
#define GAMECAMERA_KEY_CUT 32      // Space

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
    // Player -1 means the demo show, the same test that sets bIntro in LoadCameras.
    const int32 level = GameData::GetCurrentPlayer() == -1 ? GAMECAMERA_DEMO_LEVEL : GameData::GetCurrentLevel();
    return GameData::GetLevel(level);
}

// Takes at most the first nine characters of the level's file name: Level_01_Rink.lv2 would give
// Level_01_Cameras.lv2. pName must have room for GAMECAMERA_NAME_SIZE bytes.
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
    // Stops one short of GAMECAMERA_POINTS because the caller passes the array from entry 1 on;
    // entry 0 stands for the chase camera.
    for (; pLine && count < GAMECAMERA_POINTS - 1; pLine = pLine->GetNext())
    {
        if (PathFile_IsKey(pLine, "pos"))
            PathFile_ReadPoint(pLine, true, &pPoints[count].position);
        else if (PathFile_IsKey(pLine, "CameraType"))
        {
            // The CameraType line completes an entry, so it has to follow its pos line. A pos
            // without one is overwritten by the next pos, or is left out of the count at the end.
            PathFile_ReadInt(pLine, &pPoints[count].cameraType);
            count++;
        }
    }
    return count;
}

// Adds to the nodes the path already has, so the path must be initialised first. If the file does
// not open, the count it had is returned.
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
    // Initialised in both modes, though only the demo show fills it, so that Deinit can release it
    // either way.
    cameraPath.Init(GAMECAMERA_PATH_NODES, 1);
    bIntro = GameData::GetCurrentPlayer() == -1;
    if (bIntro)
        GameCamera_ReadCameraPath(GAMECAMERA_DEMO_FILE, &cameraPath);
    else
    {
        std::memset(cameraPoints, 0, sizeof(cameraPoints));
        char name[GAMECAMERA_NAME_SIZE];
        GameCamera_GetFileName(name, GameCamera_GetLevel());
        // The count includes the chase camera at index 0: three points read from the file give 4,
        // with the fixed points at 1 to 3.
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

// Puts the eye straight onto the follow point, so the next update does not glide in from the old
// place. The path time and the follow point are kept.
void GameCamera::Reset()
{
    cutCamera = 0;
    eyePosition = followPosition;
}

// Covers a fraction of the remaining distance, so it slows down on approach. At 0.075 each update
// leaves 92.5 percent of the gap, and after ten updates about 46 percent is left.
static void GameCamera_Ease(Vector* pPosition, const Vector* pTarget, float fraction)
{
    pPosition->x += (pTarget->x - pPosition->x) * fraction;
    pPosition->y += (pTarget->y - pPosition->y) * fraction;
    pPosition->z += (pTarget->z - pPosition->z) * fraction;
}

// The point as far ahead of the skater as the follow point is behind her, pushed away from a little.
static void GameCamera_SwingBehind(Vector* pFollow, const Vector* pLook, float yaw)
{
    Vector toLook = {pLook->x - pFollow->x, pLook->y - pFollow->y, pLook->z - pFollow->z, 0.0f};
    const float length = toLook.Magnitude();
    Matrix identity, turn;
    identity.SetIdentity();
    turn.RotateYaw(&identity, yaw);
    const Vector ahead = {0.0f, 0.0f, 1.0f, 0.0f};
    Vector forward;
    forward.ApplyRotMatrix(&ahead, &turn);
    const Vector front = {pLook->x + length * forward.x, pLook->y + length * forward.y, pLook->z + length * forward.z,
                          0.0f};
    // Moves the follow point by 5 percent of its offset from the point in front, which swings it
    // round to her back. With her at the origin facing +z and the camera at (9, 0, 0), the front
    // point is (0, 0, 9) and the camera goes to (9.45, 0, -0.45). The next update's rope brings
    // the distance back.
    pFollow->x += (pFollow->x - front.x) * GAMECAMERA_SWING;
    pFollow->y += (pFollow->y - front.y) * GAMECAMERA_SWING;
    pFollow->z += (pFollow->z - front.z) * GAMECAMERA_SWING;
}

void GameCamera::Update(float dt)
{
    (void)dt; // every factor is per update
    if (bIntro)
    {
        // pathTime is read here but not advanced, so the camera moves along the path only as
        // pathTime is changed from outside Update.
        followPosition = cameraPath.GetPosition(pathTime);
        lookTarget.y = GAMECAMERA_LOOK_HEIGHT;
        if (pSkater && pSkater->pModel)
        {
            // The sine starts at its lowest point, which makes the slide begin and end gently:
            // demoFade 0 gives 0, 0.5 gives 0.7 and 1 gives 1.4 units along the first row of the
            // skater's matrix.
            const float slide = (FastSin(pSkater->demoFade * PI + 3.0f * HALF_PI) + 1.0f) * GAMECAMERA_DEMO_SLIDE;
            const float* pSide = pSkater->pModel->pMatrices[0].m[0];
            lookTarget.x += slide * pSide[0];
            lookTarget.y += slide * pSide[1];
            lookTarget.z += slide * pSide[2];
        }
    }
    else
    {
        // The rope is rigid and works both ways: a follow point 12 units away is drawn in to 9,
        // and one 4 units away is pushed out to 9. The fixed heights are set after that, so the
        // final distance can differ a little from 9.
        Vector rope = {followPosition.x - lookTarget.x, followPosition.y - lookTarget.y,
                       followPosition.z - lookTarget.z, 0.0f};
        rope.Normalise(&rope);
        followPosition.x = lookTarget.x + GAMECAMERA_ROPE * rope.x;
        followPosition.y = lookTarget.y + GAMECAMERA_ROPE * rope.y;
        followPosition.z = lookTarget.z + GAMECAMERA_ROPE * rope.z;
        followPosition.y = GAMECAMERA_FOLLOW_HEIGHT;
        lookTarget.y = GAMECAMERA_LOOK_HEIGHT;

        GameCamera_SwingBehind(&followPosition, &lookTarget, skaterYaw);

        // The ray runs level at look height, from the camera to the skater, so the raised follow
        // point does not let it pass over low walls.
        const Vector from = {followPosition.x, GAMECAMERA_LOOK_HEIGHT, followPosition.z, 0.0f};
        const Vector to = {lookTarget.x, GAMECAMERA_LOOK_HEIGHT, lookTarget.z, 0.0f};
        CollisionResult hit;
        if (Collision_RayCollide(&from, &to, &hit, COLLISION_RAY_STATIC, 0))
        {
            // On a hit the follow point moves to the wall and up to 6 units, to look over it. The
            // new x and z carry into the next update's rope, while the height is set back to 3
            // there.
            followPosition.x = hit.position.x;
            followPosition.z = hit.position.z;
            followPosition.y = GAMECAMERA_WALL_HEIGHT;
        }

        if (Input_Pressed(INPUT_PORT_KEYBOARD, GAMECAMERA_KEY_CUT))
        {
            // With a cameraCount of 4 the key steps through 0, 1, 2, 3 and back to 0. With no
            // fixed points the count is 1 and the index returns to 0 at once.
            cutCamera++;
            if (cutCamera > cameraCount - 1)
                cutCamera = 0;
        }
    }
    // Once the skater has finished, the chase camera takes over again, whatever was chosen.
    if (pSkater && pSkater->bFinished)
        cutCamera = 0;

    // The fixed points take the eye only while a saved show is watched.
    const int32 current = GameData::GetCurrentPlayer();
    // -1 is not a profile index, so the demo show must not look one up.
    const PlayerData* pProfile = current == -1 ? NULL : GameData::GetPlayer(current);
    // Both branches ease the same eye and differ only in the target, so a change of camera is a
    // glide and not a hard cut.
    if (pProfile && pProfile->mode == PLAYERMODE_REPLAY && cutCamera != 0)
        GameCamera_Ease(&eyePosition, &cameraPoints[cutCamera].position, GAMECAMERA_EASE);
    else
        GameCamera_Ease(&eyePosition, &followPosition, GAMECAMERA_EASE);

    // The distance limits below shape only the position given to the view. eyePosition keeps its
    // real place, so the easing goes on undisturbed.
    Vector view = {eyePosition.x - lookTarget.x, eyePosition.y - lookTarget.y, eyePosition.z - lookTarget.z, 0.0f};
    Vector position;
    if (cutCamera > 0)
    {
        // A fixed point gives just the direction: the view stands exactly 7 units from the look
        // target, whether the eye is 20 or 5 away. The floor then keeps it from sinking below 0.5.
        view.Normalise(&view);
        position = {lookTarget.x + GAMECAMERA_VIEW_DISTANCE * view.x, lookTarget.y + GAMECAMERA_VIEW_DISTANCE * view.y,
                    lookTarget.z + GAMECAMERA_VIEW_DISTANCE * view.z, 0.0f};
        if (position.y < GAMECAMERA_VIEW_FLOOR)
            position.y = GAMECAMERA_VIEW_FLOOR;
    }
    else
    {
        // Here 7 units is only an upper limit: an eye 20 away is drawn in to 7, but one 5 away
        // stays at 5.
        if (view.Magnitude() > GAMECAMERA_VIEW_DISTANCE)
        {
            view.Normalise(&view);
            view.x *= GAMECAMERA_VIEW_DISTANCE;
            view.y *= GAMECAMERA_VIEW_DISTANCE;
            view.z *= GAMECAMERA_VIEW_DISTANCE;
        }
        position = {lookTarget.x + view.x, lookTarget.y + view.y, lookTarget.z + view.z, 0.0f};
    }
    cameraView.SetLookAt(&position, &lookTarget);
}

void GameCamera::Apply()
{
    // The level is looked up at each call, so the clip planes and fog follow a change of player or
    // level without another LoadCameras.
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
    // Unlike the chase camera, the projection is set once, here, so a new level's clip planes need
    // another Init.
    Clear();
    view = View();
    const LevelData* pLevel = GameCamera_GetLevel();
    view.SetProjection(FREECAMERA_FIELD_OF_VIEW, pLevel->planeNear, pLevel->planeFar);
}

void FreeCamera::Clear()
{
    const Vector zero = {0.0f, 0.0f, 0.0f, 0.0f};
    // rotation and targetRotation must start equal, or the view would turn by itself until the
    // easing closed the gap.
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
    // Steps are gathered first and applied further down, so opposite keys cancel: left and right
    // together give 0.05 - 0.05 = 0.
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
        // The mouse steers only while the right button is held, and adds to the keys: a DX of 10
        // turns the target by -0.1 radians. The left button speeds up only together with the right
        // one.
        yawStep -= (float)Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_DX) * 0.01f;
        const float dy = (float)Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_DY);
        pitchStep = bInvertMouse ? dy * 0.01f : dy * -0.01f;
        if (Input_GetValue(INPUT_PORT_MOUSE, INPUT_BID_MOUSE_LEFT) > 0)
            flySpeed += 0.1f;
    }

    const Vector ahead = {0.0f, 0.0f, 1.0f, 0.0f};
    Matrix identity, turn;
    identity.SetIdentity();
    // Uses the rotation from the end of the last update, so the flight direction follows a turn
    // one update later than the view.
    turn.RotatePYR(&identity, &rotation);
    lookDirection.ApplyRotMatrix(&ahead, &turn);

    // Drag limits the speed and stops the flight once the keys are released. Holding W settles at
    // 0.2 units per update, as (0.2 + 0.05) * 0.8 = 0.2.
    flySpeed *= 0.8f;
    if (flySpeed != 0.0f)
        FreeCamera_Move(&position, &lookDirection, flySpeed);
    if (sideStep != 0.0f)
    {
        Matrix sideways;
        sideways.SetIdentity();
        // Built from the yaw alone, a quarter turn from the heading, so sideways movement stays
        // level even when the camera looks up or down.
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
    // Pitch stops at straight up and straight down, so the view cannot tip over; yaw is unlimited.
    // Limiting the target is enough, because the eased rotation only approaches it.
    if (targetRotation.x < -HALF_PI)
        targetRotation.x = -HALF_PI;
    if (targetRotation.x > HALF_PI)
        targetRotation.x = HALF_PI;
    // Closes 40 percent of the gap per update: a yaw step of 0.05 from rest turns the view by 0.02
    // at first and the rest over the following updates.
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
    // Update gives the view its camera matrix, so it has to run between Init and the first Apply.
    view.Use();
    View_ClearZBuffer();
    View_Clear(0, 0, 0, 0);
    view.SetWorldMatrix(NULL);
}
