// The in-game screen ("Ingame"): loads the level and the skater, runs one step of the show per update (the
// commentator, keys, the pause overlay and the try-again box, the skater, effects, camera and music), draws the
// rink, the skater, the props and the overlays, and ends a show by rating it, marking the profile's progress and
// asking for the next screen. Without a current profile it plays the demo show; with a profile watching a replay
// it plays the stored input back.
#pragma once

#include "CharacterParticles.h"
#include "Confirmation.h"
#include "GameCamera.h"
#include "PauseMenu.h"
#include "ScreenManager.h"
#include "Types.h"
#include "Vector.h"

class Material;
class Model;
class ObjectManager;
class Skater;

#define GAMESCREEN_NAME "Ingame"
#define GAMESCREEN_SPEED_BARS 5
#define GAMESCREEN_PLACEMENTS 20 // prop placement points that fit the profile's table

class GameScreen
{
  public:
    Screen screen;
    Model* pRink;
    Model* pBarrier; // prop placement points, collision, ice lighting
    Model* pSky;
    Skater* pSkater;              // owned
    ObjectManager* pLevelObjects; // owned; NULL when the level has none
    Material* speedBarMaterials[GAMESCREEN_SPEED_BARS];
    Material* pFlowerA; // the freeskate clock's time left
    Material* pFlowerB; // and its time gone
    int32 frameCounter; // frames drawn since the last restart
    GameCamera gameCamera;
    float speedBarAlpha;
    FreeCamera freeCamera;
    uint8 bFreeCameraOn; // draw through the free camera
    uint8 bFreeMode;     // no current profile: the demo show
    int32 placementCount;
    Vector placementObjects[GAMESCREEN_PLACEMENTS];
    Vector placementCameras[GAMESCREEN_PLACEMENTS]; // the point each prop faces away from
    RoseParticles roses;
    int32 soundBank;
    uint8 bReplayViewing;
    PauseMenu pauseMenu;
    Confirmation retryBox;
    uint8 bRetryAsked; // the try-again box opened during this show

    // Fills the screen record; this object is the one the handlers work on.
    void Register();
    static GameScreen* Get();

    static void Init();
    static void Deinit();
    // Back to the start line: the skater, the camera, the roses and the recording start afresh.
    static void Restart();
    static void Update(float dt);
    static void Draw();
    static void Clear();
    static void OpenRetryConfirmation();
    static void CloseRetryConfirmation();
    static void DrawSpeedBar();
    // The 210-second clock of a freeskate show: a disc in the top left corner that empties.
    static void DrawFreeskateClock();
};
